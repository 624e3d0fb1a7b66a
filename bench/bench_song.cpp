// Load and save of a large song, an edit into a large song with a full history,
// note entry into a song of a million events, interpolation over a long
// selection, and a mix paste of many events.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench_songs.h"
#include "editor/patedit.h"
#include "song/song.h"
#include "tuning/keymap.h"

namespace orel {
namespace {

constexpr int eventCount = 100000;

// 100,000 events of mixed kinds on eight tracks, and a keymap of 41 keys.
std::unique_ptr<song> bigSong() {
  auto km = newEmptyKeymap("bench");
  for (int i = 0; i < 41; i++) {
    auto p = std::make_shared<pitchSrc>();
    p->Float = 12;
    p->Ints[0] = i;
    p->Ints[1] = 41;
    p->IsEdx = true;
    km->Items.push_back({"K" + std::to_string(i), i % 10 == 9, 0, "n" + std::to_string(i), p});
  }
  auto s = newSong(km);
  s->Title = "A big song & more";
  s->Tracks.clear();
  for (int t = 0; t < 8; t++) s->Tracks.push_back(newTrack(t));
  for (int i = 0; i < eventCount; i++) {
    trackEvent e;
    e.Tick = static_cast<int64_t>(i / 8) * 240;
    e.track = i % 8;
    switch (i % 4) {
      case 0: e.Type = noteOnEvent; e.FloatData = 48 + (i % 37) * 0.29268292682926833; e.ByteData1 = 100; break;
      case 1: e.Type = controlChangeEvent; e.ByteData1 = 7; e.ByteData2 = static_cast<uint8_t>(i % 128); break;
      case 2: e.Type = pitchBendEvent; e.FloatData = 60.123456789 + i % 5; break;
      case 3: e.Type = textEvent; e.ByteData1 = 1; e.TextData = "lyric <" + std::to_string(i) + ">"; break;
    }
    s->Tracks[static_cast<size_t>(e.track)]->Events.push_back(e);
  }
  return s;
}

void BM_SongWrite(benchmark::State& state) {
  auto s = bigSong();
  for (auto _ : state) {
    std::string sink;
    if (s->write(sink).failed()) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(sink.data());
  }
}
BENCHMARK(BM_SongWrite)->Unit(benchmark::kMillisecond);

void BM_SongRead(benchmark::State& state) {
  auto s = bigSong();
  std::string file;
  (void)s->write(file);
  state.counters["fileBytes"] = static_cast<double>(file.size());
  auto target = newSong();
  for (auto _ : state)
    if (target->read(file).failed()) state.SkipWithError("read failed");
}
BENCHMARK(BM_SongRead)->Unit(benchmark::kMillisecond);

// A song of 1,000,000 events on 16 tracks with the 12-tone keymap, read as Open reads it.
void BM_SongReadMillion(benchmark::State& state) {
  auto s = exportSong(1000000);
  s->Keymap = newKeymap("12edo-trad.csv").first;
  std::string file;
  (void)s->write(file);
  state.counters["fileBytes"] = static_cast<double>(file.size());
  for (auto _ : state) {
    auto target = newSong();
    if (target->read(file).failed()) state.SkipWithError("read failed");
  }
}
BENCHMARK(BM_SongReadMillion)->Unit(benchmark::kMillisecond);

// A note written into the big song while the history holds entries up to its default limit.
void BM_EditIntoFullHistory(benchmark::State& state) {
  auto s = bigSong();
  patternEditor ed;
  ed.song = s.get();
  ed.history.setLimit(10000000);
  trackEvent note;
  note.Type = noteOnEvent;
  note.FloatData = 60;
  note.ByteData1 = 100;
  int64_t tick = 0;
  auto write = [&] {
    ed.cursorTickClick = ed.cursorTickDrag = tick;
    // Over the events of the song, however many runs there are, so that every run does the same work.
    tick = (tick + 240) % (eventCount / 8 * 240);
    note.track = static_cast<int>(tick / 240 % 8);
    ed.writeEvent(note);
  };
  // Fill the history with small entries that change nothing (a time shift of no tracks).
  editAction filler;
  filler.tickShift = tickShift{1, 0, 0, 0};
  while (ed.history.total() + 16 <= ed.history.limit()) ed.doNewEditAction(filler);
  for (auto _ : state) write();
  state.counters["historyEntries"] = ed.history.length();
}
BENCHMARK(BM_EditIntoFullHistory)->Unit(benchmark::kMicrosecond);

// Notes written over events anywhere in a song of 1,000,000 events on 16 tracks,
// as note entry writes them: the event at the tick found, erased, the note appended.
void BM_NoteEntryInAMillionEvents(benchmark::State& state) {
  auto s = exportSong(1000000);
  patternEditor ed;
  ed.song = s.get();
  ed.history.setLimit(100000000);
  trackEvent note{.Type = noteOnEvent, .FloatData = 60, .ByteData1 = 100};
  uint64_t k = 1;
  for (auto _ : state) {
    k = k * 6364136223846793005u + 1442695040888963407u;
    ed.cursorTickClick = ed.cursorTickDrag = static_cast<int64_t>((k >> 33) % (1000000 / 16)) * 120;
    note.track = static_cast<int>(k >> 60);
    ed.writeEvent(note);
  }
}
BENCHMARK(BM_NoteEntryInAMillionEvents)->Unit(benchmark::kMicrosecond);

// Interpolation of controllers and of two notes over 100,000 ticks, at division 4
// and at division 960 (one row per tick), undone after each run.
void BM_InterpolateLongSelection(benchmark::State& state) {
  auto s = newSong();
  patternEditor ed;
  ed.song = s.get();
  ed.history.setLimit(10000000);
  ed.division = static_cast<int>(state.range(0));
  for (int t = 0; t < 4; t++) {
    trackEvent a, b;
    a.Type = b.Type = t % 2 ? controlChangeEvent : noteOnEvent;
    a.ByteData1 = b.ByteData1 = 7;
    a.ByteData2 = 0;
    b.ByteData2 = 127;
    a.FloatData = 48;
    b.FloatData = 72;
    a.Tick = 0;
    b.Tick = 100000;
    a.track = b.track = t;
    s->Tracks[static_cast<size_t>(t)]->Events = {a, b};
  }
  ed.cursorTrackClick = 0;
  ed.cursorTrackDrag = 3;
  ed.cursorTickClick = 0;
  ed.cursorTickDrag = 100000;
  for (auto _ : state) {
    ed.interpolateSelection();
    state.PauseTiming();
    (void)ed.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InterpolateLongSelection)->Arg(4)->Arg(960)->Unit(benchmark::kMillisecond);

// 100,000 events mixed into a track of 100,000 (every other tick taken), undone after each run.
void BM_MixPaste(benchmark::State& state) {
  auto s = newSong();
  patternEditor ed;
  ed.song = s.get();
  ed.history.setLimit(100000000);
  auto& events = s->Tracks[0]->Events;
  for (int i = 0; i < 100000; i++) {
    trackEvent e;
    e.Type = controlChangeEvent;
    e.Tick = int64_t{i} * 240;
    events.push_back(e);
  }
  ed.clipboard.tracks.assign(1, {});
  for (int i = 0; i < 100000; i++) {
    trackEvent e;
    e.Type = noteOnEvent;
    e.FloatData = 60;
    e.Tick = int64_t{i} * 120;
    ed.clipboard.tracks[0].push_back(e);
  }
  ed.clipboard.ticks = 100000 * 120;
  for (auto _ : state) {
    ed.paste(true);
    state.PauseTiming();
    (void)ed.undo();
    state.ResumeTiming();
  }
  state.counters["events"] = static_cast<double>(events.size());
}
BENCHMARK(BM_MixPaste)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orel
