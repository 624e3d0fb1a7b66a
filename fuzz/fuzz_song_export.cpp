// Reads a song from arbitrary bytes (first byte even) or from a valid zlib stream
// of arbitrary content (first byte odd), then exports every output it uses, as
// Export MIDI does. An export either fails with a reason or gives a whole file
// within the writer's limits; nothing may abort or allocate without bound.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/song_input.h"
#include "midi/smf_writer.h"
#include "playback/export.h"
#include "song/song.h"

namespace {

uint32_t be32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; i++) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string input = songInput(data, size);
  auto s = orel::newSong();
  if (s->read(input).failed()) return 0;
  std::vector<int> outputs;
  {
    std::lock_guard lock(s->mu);
    outputs = s->usedOutputs();
  }
  for (int k : outputs) {
    auto file = orel::renderSMF(*s, k);
    if (file.failed()) {
      if (file.err().text.empty()) abort();
      continue;
    }
    const std::string& f = file->bytes;
    if (f.size() < 22 || f.compare(0, 4, "MThd") != 0 || f.compare(14, 4, "MTrk") != 0) abort();
    if (be32(f, 18) != f.size() - 22 || f.size() > orel::smfWriter::maxTrackBytes + 22) abort();
    if (f.compare(f.size() - 3, 3, std::string("\xFF\x2F\x00", 3)) != 0) abort();
  }
  return 0;
}
