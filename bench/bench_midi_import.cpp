// Import of a MIDI file of many notes, read and built into a song in memory: the
// file of bench/million_notes_mid.py (each note retuned by a bend, 15 channels).

#include <benchmark/benchmark.h>

#include <string>

#include "song/midi_import.h"

namespace orel {
namespace {

std::string varLen(uint64_t v) {
  std::string out(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

std::string be(uint64_t v, int n) {
  std::string out;
  for (int i = n - 1; i >= 0; i--) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

std::string manyNotesFile(int64_t n) {
  std::string track;
  uint64_t delta = 0;
  auto channelOf = [](int64_t i) { int c = static_cast<int>(i % 15); return c >= 9 ? c + 1 : c; };
  for (int64_t i = 0; i < n + 8; i++) {
    if (i >= 8) {
      int64_t j = i - 8;
      track += varLen(delta) + char(0x80 | channelOf(j)) + char(36 + j % 61) + '\0';
      delta = 0;
    }
    if (i < n) {
      int bend = 8192 + static_cast<int>((i * 37) % 4096) - 2048;
      track += varLen(delta) + char(0xE0 | channelOf(i)) + char(bend & 0x7F) + char(bend >> 7);
      track += std::string(1, '\0') + char(0x90 | channelOf(i)) + char(36 + i % 61) + char(1 + i % 127);
      delta = 0;
    }
    delta += 60;
  }
  track += std::string("\0\xFF\x2F\0", 4);
  std::string tempo("\0\xFF\x51\x03\x07\xA1\x20\0\xFF\x2F\0", 11);
  return "MThd" + be(6, 4) + be(1, 2) + be(2, 2) + be(960, 2) + "MTrk" + be(tempo.size(), 4) + tempo + "MTrk" +
         be(track.size(), 4) + track;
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
