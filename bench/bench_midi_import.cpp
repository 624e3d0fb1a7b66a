// Import of a MIDI file of many notes, read and built into a song in memory: the
// file of bench/million_notes_mid.py (each note retuned by a bend, 15 channels).

#include <benchmark/benchmark.h>

#include <string>

#include "song/midi_import.h"
#include "support/smf_builder.h"

namespace orel {
namespace {

std::string manyNotesFile(int64_t n) {
  testing::smfTrack tempo, notes;
  tempo.meta(0, 0x51, "\x07\xA1\x20").meta(0, 0x2F, "");
  uint64_t delta = 0;
  auto channelOf = [](int64_t i) { int c = static_cast<int>(i % 15); return c >= 9 ? c + 1 : c; };
  for (int64_t i = 0; i < n + 8; i++) {
    if (i >= 8) {
      int64_t j = i - 8;
      notes.at(delta, {0x80 | channelOf(j), static_cast<int>(36 + j % 61), 0});
      delta = 0;
    }
    if (i < n) {
      int bend = 8192 + static_cast<int>((i * 37) % 4096) - 2048;
      notes.at(delta, {0xE0 | channelOf(i), bend & 0x7F, bend >> 7})
          .at(0, {0x90 | channelOf(i), static_cast<int>(36 + i % 61), static_cast<int>(1 + i % 127)});
      delta = 0;
    }
    delta += 60;
  }
  notes.meta(0, 0x2F, "");
  return testing::smfBytes({tempo, notes});
}

void BM_ImportMidiNotes(benchmark::State& state) {
  std::string file = manyNotesFile(state.range(0));
  for (auto _ : state) {
    auto m = importMidi(file, nullptr);
    if (m.failed()) state.SkipWithError(m.err().text.c_str());
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportMidiNotes)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace orel
