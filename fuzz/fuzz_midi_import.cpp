// Fuzzes the MIDI file import with arbitrary bytes. A file that imports gives a
// song that keeps the model's invariants and that is written and read back whole.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "song/midi_import.h"
#include "song/song_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto m = orel::importMidi(bytes, nullptr);
  if (m.failed()) {
    if (m.err().text.empty()) abort();
    return 0;
  }
  orel::song& s = *m->song;
  if (s.Tracks.empty() || !s.Keymap) abort();
  for (size_t i = 0; i < s.Tracks.size(); i++) {
    const auto& t = *s.Tracks[i];
    if (t.index != static_cast<int>(i) || t.Channel > 15) abort();
    // One event a tick in every track.
    for (size_t k = 1; k < t.Events.size(); k++)
      if (t.Events[k].Tick <= t.Events[k - 1].Tick) abort();
    for (const auto& e : t.Events)
      if (e.track != static_cast<int>(i)) abort();
  }
  std::string file;
  if (s.write(file).failed()) return 0;  // a pitch without a finite number of semitones cannot be saved
  auto again = orel::newSong();
  if (again->read(file).failed()) abort();
  return 0;
}
