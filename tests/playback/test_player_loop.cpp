// Looping a range, the metronome and the count-in, on the interactive player
// driven step by step; and the clock that turns a moment into the tick heard.

#include <gtest/gtest.h>

#include "playback/player.h"
#include "playback_test_util.h"

namespace orel {
namespace {

using testing::add;
using testing::ev;
using testing::hexAll;
using testing::note;
using strings = std::vector<std::string>;
using namespace std::chrono_literals;

struct loopSteps : ::testing::Test {
  std::unique_ptr<song> s = newSong();
  recordingWriter out;

  std::unique_ptr<player> realtimePlayer(playerOptions o = {}) { return newPlayer(*s, {&out}, true, o); }
  // The step the player waits for, handled now (as its time had come).
  static void step(player& p, int64_t tick) {
    playerSignal c;
    c.typ = signalContinue;
    c.tick = tick;
    c.world = p.world;
    p.handle(c);
  }
  static void loop(player& p, int64_t start, int64_t end, bool countIn = false) {
    p.handle({.typ = signalPlayLoop, .tick = start, .loopEnd = end, .countIn = countIn});
  }
  strings since(size_t& seen) {
    auto all = hexAll(out.messages());
    strings fresh(all.begin() + static_cast<ptrdiff_t>(seen), all.end());
    seen = all.size();
    return fresh;
  }
};

TEST_F(loopSteps, EachPassStartsOneLengthLaterWithTheStartsStateAndNothingAtTheEnd) {
  add(*s, 0, ev(0, releaseLenEvent, 1.0));            // a note still releases a beat after its end
  add(*s, 0, ev(0, controlChangeEvent, 0, 7, 90));    // before the range: chased into every pass
  add(*s, 0, note(480, 60));
  add(*s, 1, ev(960, controlChangeEvent, 0, 7, 30));  // inside: heard on both channels, then undone by the chase
  add(*s, 1, note(960, 64));
  add(*s, 0, note(1440, 67));                         // at the end: never played
  add(*s, 0, note(3000, 69));
  auto p = realtimePlayer();
  size_t seen = 0;
  loop(*p, 240, 1440);
  EXPECT_TRUE(p->looping);
  EXPECT_EQ(p->lastTick, 240);
  EXPECT_EQ(p->pendingStepNs(), 125'000'000);  // the note at 480
  step(*p, 480);
  step(*p, 960);
  EXPECT_EQ(since(seen), (strings{"B0 07 5A", "90 3C 64", "B0 07 1E", "B1 07 1E", "91 40 64"}));
  EXPECT_EQ(p->pendingStepNs(), 625'000'000);  // the seam at 1440, not the note there
  for (int pass = 1; pass <= 3; pass++) {
    step(*p, 1440);
    // Both notes end at the seam; the pass begins as the range's start: the chased
    // controller reaches the channel the next note takes, which is neither of the two
    // still releasing.
    EXPECT_EQ(p->lastTick, 240) << pass;
    auto ended = since(seen);
    ASSERT_EQ(ended.size(), 2u) << pass;
    EXPECT_EQ(ended[0].substr(2), " 3C 00");
    EXPECT_EQ(ended[1].substr(2), " 40 00");
    EXPECT_EQ(p->pendingStepNs(), pass * 625'000'000 + 125'000'000) << pass;
    step(*p, 480);
    auto heard = since(seen);
    ASSERT_EQ(heard.size(), 2u) << pass;
    EXPECT_EQ(heard[0].substr(2), " 07 5A");
    EXPECT_EQ(heard[1].substr(2), " 3C 64");
    EXPECT_NE(heard[1][1], ended[0][1]);
    EXPECT_NE(heard[1][1], ended[1][1]);
    step(*p, 960);
    since(seen);
  }
  p->handle({.typ = signalStop});
  EXPECT_FALSE(p->looping);
}

TEST_F(loopSteps, TheMetronomeClicksEveryBeatAccentingTheBarAndEndsItsLastClick) {
  add(*s, 0, note(0, 60));
  add(*s, 0, note(2400, 62));
  add(*s, 0, note(4800, 64));
  auto p = realtimePlayer({.beatsPerBar = 3});
  p->metronome = true;
  size_t seen = 0;
  p->handle({.typ = signalPlayFrom, .tick = 0});
  EXPECT_EQ(since(seen), (strings{"90 3C 64", "99 4C 6E"}));  // accent: key 76, velocity 110
  EXPECT_EQ(p->pendingStepNs(), 500'000'000);                // the next beat, before the next note
  step(*p, 960);
  EXPECT_EQ(since(seen), (strings{"99 4C 00", "99 4D 50"}));  // beat: key 77, velocity 80
  step(*p, 1920);
  step(*p, 2400);
  EXPECT_EQ(since(seen), (strings{"99 4D 00", "99 4D 50", "90 3C 00", "91 3E 64"}));
  step(*p, 2880);
  EXPECT_EQ(since(seen), (strings{"99 4D 00", "99 4C 6E"}));  // beat 3: a new bar
  p->metronome = false;
  step(*p, 3840);
  p->handle({.typ = signalStop});
  auto last = since(seen);
  EXPECT_EQ(std::count(last.begin(), last.end(), "99 4C 00"), 1);
  EXPECT_EQ(std::count_if(last.begin(), last.end(), [](const std::string& m) { return m.starts_with("99 4D"); }), 0);
}

TEST_F(loopSteps, ACountInClicksOneBarAtTheStartBeforeTheStartTickSounds) {
  add(*s, 0, note(960, 60));
  add(*s, 0, note(1200, 62));
  auto p = realtimePlayer({.beatsPerBar = 3});
  size_t seen = 0;
  loop(*p, 960, 1440, true);
  EXPECT_EQ(since(seen), (strings{"99 4C 6E"}));
  for (int beat = 1; beat < 3; beat++) {
    EXPECT_EQ(p->pendingStepNs(), beat * 500'000'000);
    step(*p, 960);
    EXPECT_EQ(since(seen), (strings{beat == 1 ? "99 4C 00" : "99 4D 00", "99 4D 50"}));
    EXPECT_EQ(p->lastTick, 960);
  }
  step(*p, 960);
  EXPECT_EQ(since(seen), (strings{"99 4D 00", "90 3C 64"}));  // the metronome itself is off
  EXPECT_EQ(p->pendingStepNs(), 1'500'000'000 + 125'000'000);
  // A start while playing counts in no more.
  loop(*p, 960, 1440, true);
  EXPECT_EQ(since(seen).back(), "91 3C 64");
}

TEST_F(loopSteps, ThePlayersClockRunsAtTheTempoItsStartTickSets) {
  add(*s, 0, ev(0, tempoChangeEvent, 240.0));
  add(*s, 0, note(9600, 60));
  auto p = realtimePlayer();
  auto before = playClock::clock::now();
  p->handle({.typ = signalPlayFrom, .tick = 0});
  auto heard = p->clock.tickAt(before + 500ms);  // 1920 ticks at 240 BPM (960 at 120)
  ASSERT_TRUE(heard);
  EXPECT_GT(*heard, 1800);
  EXPECT_LE(*heard, 1920);
  p->handle({.typ = signalStop});
  EXPECT_FALSE(p->clock.tickAt(before + 500ms));
}

TEST(PlayClock, TheTickHeardAtAMomentFromTheStepBeforeIt) {
  using clk = playClock::clock;
  playClock c;
  clk::time_point t0 = clk::now();
  EXPECT_FALSE(c.tickAt(t0));
  c.started(t0, 960, 120.0, 960, 1920);  // 1.92 ticks a millisecond
  EXPECT_EQ(c.tickAt(t0 - 5ms), 960);    // before the start (a count-in): the start
  EXPECT_EQ(c.tickAt(t0 + 100ms), 1152);
  c.step(t0 + 250ms, 1440, 60.0);         // a tempo change halves the rate from here
  EXPECT_EQ(c.tickAt(t0 + 100ms), 1152);  // a key from before the step still finds its own
  EXPECT_EQ(c.tickAt(t0 + 350ms), 1536);
  EXPECT_EQ(c.tickAt(t0 + 750ms), 960);   // past the loop's end: the next pass
  EXPECT_EQ(c.loopRange(), (std::pair<int64_t, int64_t>{960, 1920}));
  c.stopped();
  EXPECT_FALSE(c.tickAt(t0 + 100ms));
  EXPECT_FALSE(c.loopRange());
}

}  // namespace
}  // namespace orel
