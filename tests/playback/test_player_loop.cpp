// Looping a range, the metronome and the count-in, on the interactive player
// driven step by step; and the clock that turns a moment into the tick heard.

#include <gtest/gtest.h>

#include <thread>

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
  // The keys of the note-ons since `seen`, which moves on as with since().
  std::vector<int> keysSince(size_t& seen) {
    auto all = out.messages();
    std::vector<std::vector<uint8_t>> fresh(all.begin() + static_cast<ptrdiff_t>(seen), all.end());
    seen = all.size();
    return testing::noteOnKeys(fresh);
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

// A note recorded while playing sounds as its key goes down (the audition), and is
// written at the tick heard, to the row. Where that lies ahead of the play position it
// is not sounded again in the same pass; the next pass plays it as any other note.
TEST_F(loopSteps, ARecordedNoteAheadOfThePlayPositionSoundsOnceInItsPass) {
  add(*s, 0, note(0, 48));
  add(*s, 1, note(960, 50));
  add(*s, 1, note(1440, 52));
  while (s->Tracks.size() < 5) s->Tracks.push_back(newTrack(static_cast<int>(s->Tracks.size())));
  auto p = realtimePlayer();
  size_t seen = 0;
  auto record = [&](int track, int64_t tick, double pitch) {
    trackEvent e = note(tick, pitch);
    e.track = track;
    p->handle({.typ = signalPlayEvent, .event = e, .recorded = true});
    add(*s, track, e);
    p->handle({.typ = signalEdited});
    return keysSince(seen);
  };
  loop(*p, 0, 1920);
  EXPECT_EQ(keysSince(seen), (std::vector<int>{48}));
  EXPECT_EQ(record(2, 480, 60), (std::vector<int>{60}));  // rounded up: ahead of tick 0
  EXPECT_EQ(record(3, 0, 62), (std::vector<int>{62}));    // rounded down: behind
  EXPECT_EQ(p->pendingStepNs(), 250'000'000);              // the edit brought the step at 480 forward
  step(*p, 480);
  EXPECT_EQ(keysSince(seen), (std::vector<int>{}));
  step(*p, 960);
  step(*p, 1440);
  EXPECT_EQ(keysSince(seen), (std::vector<int>{50, 52}));
  // Rounded up to the end of the range, it is written at the start: the next pass's.
  EXPECT_EQ(record(4, 0, 64), (std::vector<int>{64}));
  std::vector<std::vector<int>> passes;
  for (int pass = 2; pass <= 3; pass++) {
    step(*p, 1920);
    step(*p, 480);
    passes.push_back(keysSince(seen));
    step(*p, 960);
    step(*p, 1440);
    since(seen);
  }
  EXPECT_EQ(passes, (std::vector<std::vector<int>>{{48, 62, 60}, {48, 62, 64, 60}}));
}

TEST_F(loopSteps, ANoteRecordedAtTheStartDuringTheCountInSoundsOnce) {
  add(*s, 0, note(960, 48));
  auto p = realtimePlayer({.beatsPerBar = 2});
  size_t seen = 0;
  loop(*p, 960, 1920, true);
  step(*p, 960);  // the second click
  trackEvent e = note(960, 60);
  e.track = 1;
  p->handle({.typ = signalPlayEvent, .event = e, .recorded = true});
  add(*s, 1, e);
  p->handle({.typ = signalEdited});
  step(*p, 960);  // the start tick
  EXPECT_EQ(keysSince(seen), (std::vector<int>{76, 77, 60, 48}));
  step(*p, 1920);
  EXPECT_EQ(keysSince(seen), (std::vector<int>{48, 60}));
}

// An edit while playing is heard when the play position reaches it: an event put
// between the last step and the pending one brings the pending step forward, and one
// put behind the position is not played late (the next pass plays it).
TEST_F(loopSteps, AnEditWhilePlayingIsHeardWhenThePlayPositionReachesIt) {
  add(*s, 0, note(0, 48));
  auto p = realtimePlayer();
  size_t seen = 0;
  loop(*p, 0, 38400);  // 20 s; the step pending is the seam
  EXPECT_EQ(p->pendingStepNs(), 20'000'000'000);
  std::this_thread::sleep_for(400ms);  // the play position is past tick 768 now
  add(*s, 1, note(240, 50));
  add(*s, 1, note(19200, 52));
  p->handle({.typ = signalEdited});
  EXPECT_EQ(p->pendingStepNs(), 10'000'000'000);
  EXPECT_GE(p->lastTick, 768);
  EXPECT_EQ(keysSince(seen), (std::vector<int>{48}));
  step(*p, 19200);
  EXPECT_EQ(keysSince(seen), (std::vector<int>{52}));
  EXPECT_EQ(p->pendingStepNs(), 20'000'000'000);
  step(*p, 38400);
  step(*p, 240);
  EXPECT_EQ(keysSince(seen), (std::vector<int>{48, 50}));
}

// A loop started straight after a song is opened hears its soloed track from the first tick.
TEST_F(loopSteps, ALoopsFirstTickFollowsTheSoloState) {
  add(*s, 0, note(0, 48));
  add(*s, 1, note(0, 50));
  s->Tracks[1]->Solo = true;
  auto p = realtimePlayer();
  size_t seen = 0;
  loop(*p, 0, 960);
  EXPECT_EQ(keysSince(seen), (std::vector<int>{50}));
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
