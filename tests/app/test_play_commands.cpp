// Loop's time range from the selection, and the signals the play commands send.

#include <gtest/gtest.h>

#include <thread>

#include "app/play_commands.h"
#include "editor/note_entry.h"
#include "editor/patedit.h"
#include "playback/player.h"
#include "ui/dialog.h"

namespace orel {
namespace {

// A range starts at the upper end of the selection and stops one row after its lower end. With 4
// rows to a beat a row is 240 ticks, so 960 to 1680 loops until 1680 + 240 = 1920. A selection of
// one row runs on to the end of the row holding the last event: 3900 lies in the row from 3840 to
// 4080, or to 4160 with rows of 320 ticks.
TEST(LoopRange, FromTheSelectionsFirstRowToTheEndOfItsLast) {
  struct row {
    int64_t from, to;  // the selection's rows, as ticks
    int division;
    std::optional<std::pair<int64_t, int64_t>> range;
  } rows[] = {
      {960, 1680, 4, std::pair<int64_t, int64_t>{960, 1920}},
      {1680, 960, 4, std::pair<int64_t, int64_t>{960, 1920}},  // dragged upwards
      {0, 0, 4, std::pair<int64_t, int64_t>{0, 4080}},      // one row: to the end of the last event's row (3900)
      {0, 0, 3, std::pair<int64_t, int64_t>{0, 4160}},      // rows of 320 ticks
      {3899, 3899, 4, std::pair<int64_t, int64_t>{3899, 4080}},
      {3900, 4800, 4, std::nullopt},                      // starts at the last event
      {5000, 5000, 4, std::nullopt},
  };
  auto s = newSong();
  s->Tracks[0]->Events.push_back({.Tick = 0, .Type = noteOnEvent, .FloatData = 60});
  // The last event is on another track than the first, so the end must be sought beyond track 0.
  s->Tracks[2]->Events.push_back({.Tick = 3900, .Type = noteOnEvent, .FloatData = 62});
  patternEditor ed;
  ed.song = s.get();
  for (const auto& r : rows) {
    ed.division = r.division;
    ed.cursorTickClick = r.from;
    ed.cursorTickDrag = r.to;
    auto [range, why] = loopRangeOf(*s, ed);
    EXPECT_EQ(range, r.range) << r.from << " " << r.to;
    // A reason is given exactly when there is no range.
    EXPECT_EQ(why.empty(), r.range.has_value());
  }
  auto empty = newSong();
  ed.song = empty.get();
  EXPECT_FALSE(loopRangeOf(*empty, ed).first);
}

TEST(PlayCommands, LoopOfNothingIsToldAndSendsNothingAndRecordModeCountsIn) {
  auto s = newSong();
  s->Tracks[0]->Events.push_back({.Tick = 960, .Type = noteOnEvent, .FloatData = 60});
  patternEditor ed;
  ed.song = s.get();
  ed.cursorTickClick = ed.cursorTickDrag = 1920;
  dialog d;
  auto p = newPlayer(*s, {}, false);
  std::vector<playerSignal> got;
  // Takes the signals in the player's place, until close() makes receive() come back empty.
  std::thread taker([&] {
    while (auto sig = p->signal.receive()) got.push_back(*sig);
  });
  recorder rec;
  // The cursor at 1920 is past the only note, so this shows a message and must send nothing.
  playLoop(d, *s, ed, *p, &rec);
  EXPECT_TRUE(d.shown);
  ed.cursorTickClick = ed.cursorTickDrag = 0;
  rec.on = true;
  playLoop(d, *s, ed, *p, &rec);
  playFrom(*p, 480, nullptr);
  p->close();
  // After the join no other thread touches got, so it can be read without a lock.
  taker.join();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].typ, signalPlayLoop);
  EXPECT_EQ(got[0].tick, 0);
  // The note at 960 fills the row up to 960 + 240 = 1200.
  EXPECT_EQ(got[0].loopEnd, 1200);
  EXPECT_TRUE(got[0].countIn);
  EXPECT_EQ(got[1].typ, signalPlayFrom);
  EXPECT_EQ(got[1].tick, 480);
  EXPECT_FALSE(got[1].countIn);
}

}  // namespace
}  // namespace orel
