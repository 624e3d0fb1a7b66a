// Naming every note of a large song after a keymap change, and generating a rank-2 scale.

#include <benchmark/benchmark.h>

#include <random>

#include "song/event_text.h"
#include "tuning/keymap.h"
#include "tuning/keymap_generators.h"

namespace orel {
namespace {

// 100,000 events over four tracks: notes on the keymap's keys (through up to two
// of its modifiers) and pitch bends anywhere around them, which mostly have no
// name and so make the namer try every modifier and pair.
std::unique_ptr<song> bigSong(const std::shared_ptr<keymap>& km) {
  auto s = newSong(km);
  std::mt19937 rng(7);
  std::vector<double> notes, mods{0};
  for (const auto& k : km->Items) (k.IsMod ? mods : notes).push_back(k.pitch().semitones());
  std::uniform_int_distribution<size_t> note(0, notes.size() - 1), mod(0, mods.size() - 1);
  std::uniform_real_distribution<double> bend(-1, 1);
  for (int i = 0; i < 100000; i++) {
    trackEvent e;
    e.Tick = i / 4 * (ticksPerBeat / 4);
    double p = 60 + notes[note(rng)] + mods[mod(rng)] + (i % 3 == 0 ? mods[mod(rng)] : 0);
    e.Type = i % 2 ? pitchBendEvent : noteOnEvent;
    e.FloatData = i % 2 ? p + bend(rng) : p;
    e.ByteData1 = 100;
    s->Tracks[i % 4]->Events.push_back(e);
  }
  return s;
}

void renameAll(benchmark::State& state, std::shared_ptr<keymap> km) {
  auto s = bigSong(km);
  for (auto _ : state) {
    renameNotes(*s);
    benchmark::DoNotOptimize(s->Tracks[0]->Events[0].uiString.data());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_RenameNotesPythcomma(benchmark::State& state) { renameAll(state, newKeymap("pythcomma.csv").first); }
void BM_RenameNotes41edo(benchmark::State& state) { renameAll(state, genEqualDivisionKeymap(41, 12)); }

// The same song named one event at a time (each call builds its own naming table).
void BM_SetUiStringEachPythcomma(benchmark::State& state) {
  auto km = newKeymap("pythcomma.csv").first;
  auto s = bigSong(km);
  for (auto _ : state)
    for (auto& t : s->Tracks)
      for (auto& e : t->Events) setUiString(e, km.get());
  state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_GenRank2Keymap127(benchmark::State& state) {
  for (auto _ : state) {
    auto km = genRank2Keymap(ratioPitch(2, 1), ratioPitch(3, 2), 127);
    benchmark::DoNotOptimize(km);
  }
}

BENCHMARK(BM_RenameNotesPythcomma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameNotes41edo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetUiStringEachPythcomma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenRank2Keymap127)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orel
