// Fuzzes song::read with arbitrary bytes (first byte even) and with valid zlib
// streams of arbitrary content (first byte odd), which reach the JSON decoder.
// A failed read must leave the song as it was; a song that reads and writes
// must read back to the same file.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/song_input.h"
#include "song/song.h"
#include "song/song_file.h"
#include "tuning/keymap.h"

namespace {

std::string snapshot(const orel::song& s) {
  std::string out;
  (void)orel::encodeSongJSON(s, out);
  return out + s.Keymap->Name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string input = songInput(data, size);

  auto s = orel::newSong();
  s->Title = "unchanged";
  std::string before = snapshot(*s);
  if (auto err = s->read(input); err.failed()) {
    if (err.text.empty() || snapshot(*s) != before) abort();
    return 0;
  }
  if (s->Tracks.empty() || !s->Keymap) abort();
  for (size_t i = 0; i < s->Tracks.size(); i++)
    for (const auto& e : s->Tracks[i]->Events)
      if (e.track != static_cast<int>(i)) abort();

  std::string file;
  if (s->write(file).failed()) return 0;  // a pitch without a finite number of semitones cannot be saved
  auto again = orel::newSong();
  if (again->read(file).failed()) abort();
  std::string second;
  if (again->write(second).failed() || second != file) abort();
  return 0;
}
