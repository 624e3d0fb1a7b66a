// The player's signals and steps: starting, the chase, stopping, stale steps,
// the stop acknowledgement, real-time steps on the player's thread, and the
// tick index that replaces track scans.

#include <gtest/gtest.h>

#include <cmath>

#include <random>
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

// The world number matters only for signalContinue here: a step counts when it carries the
// player's current world. Starts and stops leave it at 0 and still take effect.
playerSignal signalOf(playerSignalType t, int64_t tick = 0, int64_t world = 0) {
  playerSignal s;
  s.typ = t;
  s.tick = tick;
  s.world = world;
  return s;
}

// With 960 ticks to the beat, a tick lasts 60e9 / (960 * bpm) ns. Half a beat at 90 BPM is
// 333,333,333.3 ns and gives 333,333,333.
TEST(DurationFromTicks, NanosecondsAtTheTempo) {
  EXPECT_EQ(durationFromTicks(960, 120.0), 500'000'000);
  EXPECT_EQ(durationFromTicks(480, 90.0), 333'333'333);
  EXPECT_EQ(durationFromTicks(1, 120.0), 520'833);
  EXPECT_EQ(durationFromTicks(0, 120.0), 0);
  // Far ticks do not overflow; tempos that cannot be waited out wait longest.
  EXPECT_EQ(durationFromTicks(1'000'000'000, 120.0), 520'833'333'333'333);
  // The longest wait is taken from a tempo of zero instead of being written out, so the limit can
  // change without touching the lines below.
  int64_t longest = durationFromTicks(1, 0.0);
  // 2^50 ticks at 120 BPM would be about 5.9e20 ns, beyond the 9.2e18 an int64_t can hold, so the
  // result has to be clamped.
  EXPECT_EQ(durationFromTicks(int64_t{1} << 50, 120.0), longest);
  EXPECT_GT(longest, int64_t{1'000'000'000} * 3600);
  EXPECT_EQ(durationFromTicks(1, -60.0), longest);
  EXPECT_EQ(durationFromTicks(1, std::nan("")), longest);
  // Here the quotient, about 5.8e326, is beyond even a double and becomes infinity; it must be
  // clamped before the conversion to an integer.
  EXPECT_EQ(durationFromTicks(INT64_MAX, 1e-300), longest);
}

// The song, the writer and the redraw flag belong to the fixture, so they outlive the player each
// test makes, which works on them by reference or pointer.
struct playerSteps : ::testing::Test {
  std::unique_ptr<song> s = newSong();
  recordingWriter out;
  redrawFlag redraw;

  // A player made with true plays only what is due and leaves the next step pending. Without run()
  // no timer fires, so the tests send the signalContinue steps by hand.
  std::unique_ptr<player> realtimePlayer() {
    auto p = newPlayer(*s, {&out}, true);
    p->redrawChan = &redraw;
    return p;
  }
};

TEST_F(playerSteps, AStartPlaysItsTickAtOnceInTrackOrderThenWaitsForTheNextEvent) {
  add(*s, 1, note(0, 62));
  add(*s, 0, note(0, 60));
  add(*s, 0, note(960, 64));
  auto p = realtimePlayer();
  p->handle(signalOf(signalPlayFrom, 0));
  // Track 0 comes first and gets the first channel, although its note was added after the one on
  // track 1.
  EXPECT_EQ(hexAll(out.messages()), (strings{"90 3C 64", "91 3E 64"}));
  EXPECT_EQ(p->lastTick, 0);
  EXPECT_EQ(p->pendingStepNs(), 500'000'000);
  EXPECT_TRUE(redraw);
}

// The events before tick 960 lie on different tracks and virtual channels. The tempo counts for
// the whole song whatever the track; the controller and the program reach the note because tracks
// 0, 2 and 3 share a virtual channel.
TEST_F(playerSteps, TheChaseCarriesControllersProgramsAndTempoToTheStart) {
  s->Tracks[1]->Channel = 1;
  add(*s, 0, ev(0, controlChangeEvent, 0, 1, 77));
  add(*s, 1, ev(100, tempoChangeEvent, 140.0));
  add(*s, 2, ev(200, programChangeEvent, 0, 12));
  add(*s, 0, ev(300, channelPressureEvent, 0, 50));  // pressure is not chased
  add(*s, 3, ev(960, noteOnEvent, 60.0, 100));        // exactly at the start: played by the start
  add(*s, 0, note(1920, 62));
  auto p = realtimePlayer();
  p->handle(signalOf(signalPlayFrom, 960));
  EXPECT_EQ(p->bpm, 140.0);
  EXPECT_EQ(p->pendingStepNs(), durationFromTicks(960, 140.0));
  strings atStart = {"B0 01 4D", "B0 00 00", "B0 20 00", "C0 0C", "90 3C 64"};
  EXPECT_EQ(hexAll(out.messages()), atStart);
  // The step the timer would send: channel 2 gets the chased values before its
  // note-on; the song ends there, ending both notes.
  p->handle(signalOf(signalContinue, 1920, p->world));
  // The first five messages were compared above, so only those the step added are looked at. They
  // go to channel 2 because track 3's note still holds channel 1.
  auto all = hexAll(out.messages());
  EXPECT_EQ(strings(all.begin() + 5, all.end()),
            (strings{"B1 01 4D", "B1 00 00", "B1 20 00", "C1 0C", "91 3E 64", "91 3E 00", "90 3C 00"}));
}

TEST_F(playerSteps, RepeatedStartsDoNotCompoundARatioTempoBeforeTheStart) {
  add(*s, 0, ev(10, tempoChangeEvent, 0, 3, 2));
  add(*s, 0, note(960, 60));
  auto p = realtimePlayer();
  p->handle(signalOf(signalPlayFrom, 500));
  // The ratio 3:2 makes 180 of the starting 120. A second start that went on from 180 would reach
  // 270, so each start has to begin from the song's own tempo again.
  EXPECT_EQ(p->bpm, 180.0);
  p->handle(signalOf(signalPlayFrom, 500));
  EXPECT_EQ(p->bpm, 180.0);
}

TEST_F(playerSteps, AnEmptySongStopsAtItsFirstStep) {
  s->Tracks.resize(1);
  auto p = realtimePlayer();
  p->handle(signalOf(signalPlayFrom, 0));
  EXPECT_EQ(p->world, 2);  // started, then stopped by the first step
  EXPECT_TRUE(out.messages().empty());
}

TEST_F(playerSteps, StoppingTwiceIsHarmlessAndStaleStepsPlayNothing) {
  add(*s, 0, note(0, 60));
  add(*s, 0, note(480, 62));
  auto p = realtimePlayer();
  p->handle(signalOf(signalPlayFrom, 0));
  // Kept from before the stop: the stop moves the player to another world, which is what makes a
  // step carrying this number stale.
  int64_t playing = p->world;
  p->handle(signalOf(signalStop));
  p->handle(signalOf(signalStop));
  EXPECT_EQ(hexAll(out.messages()), (strings{"90 3C 64", "90 3C 00"}));
  // The start has already set the flag, so it is cleared to show that the stale step sets it by
  // itself.
  redraw = false;
  p->handle(signalOf(signalContinue, 480, playing));
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(p->lastTick, 0);
  EXPECT_TRUE(redraw);  // a stale step still asks for a frame
  // A new start abandons the steps of the one before it, too.
  p->handle(signalOf(signalPlayFrom, 0));
  size_t n = out.size();
  p->handle(signalOf(signalContinue, 480, playing));
  EXPECT_EQ(out.size(), n);
}

TEST_F(playerSteps, RealTimeStepsArriveNoEarlierThanTheirTimeAndTheSongEndStopsIt) {
  // 600 BPM: 96 ticks are 10 ms.
  for (int i = 0; i < 4; i++) add(*s, 0, note(i * 96, 60 + i));
  add(*s, 0, ev(4 * 96, noteOffEvent));
  auto p = realtimePlayer();
  // Set before the thread starts, so the end of the song is sure to be announced; the receive()
  // below waits for that announcement instead of sleeping for a guessed time.
  p->sendStopping = true;  // acknowledge the stop at the end of the song
  add(*s, 1, ev(0, tempoChangeEvent, 600.0));
  std::thread t([&] { p->run(); });
  ASSERT_TRUE(p->signal.send(signalOf(signalPlayFrom, 0)));
  ASSERT_TRUE(p->stopping.receive());
  p->close();
  t.join();
  std::vector<recordingWriter::entry> notes;
  // A note-off is sent as a note-on with velocity 0, so the status byte alone would count the
  // note-offs too.
  for (const auto& e : out.entries())
    if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) notes.push_back(e);
  ASSERT_EQ(notes.size(), 4u);
  // Only the lower bound is checked, measured from the first note: a busy machine may play note 3
  // later than 30 ms, but not earlier.
  for (size_t i = 1; i < notes.size(); i++)
    EXPECT_GE(notes[i].at - notes[0].at, std::chrono::milliseconds(10 * i)) << "note " << i;
  EXPECT_EQ(p->lastTick, 4 * 96);
  EXPECT_EQ(s->Tracks[0]->activeNote, 255);
}

TEST_F(playerSteps, StopAlwaysReturnsEvenWhenTheSongEndsMeanwhile) {
  // At this tempo a tick lasts about 6 ns, so the song ends almost as soon as it starts and its
  // own end competes with the calls to stop().
  add(*s, 0, ev(0, tempoChangeEvent, 1e7));
  for (int i = 0; i < 3; i++) add(*s, 0, note(i, 60));
  auto p = realtimePlayer();
  std::thread t([&] { p->run(); });
  // A second caller stops at the same time, so two threads may wait for an acknowledgement at
  // once. A lost one would show as a test that hangs, not as a failed comparison.
  std::thread other([&] {
    for (int i = 0; i < 200; i++) p->stop();
  });
  for (int i = 0; i < 200; i++) {
    ASSERT_TRUE(p->signal.send(signalOf(signalPlayFrom, 0)));
    // Every third round gives the song time to end before the stop; the other rounds stop it right
    // after the start signal.
    if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    p->stop();
  }
  // This thread still calls stop(), so it is joined while the player's thread is there to answer,
  // before close().
  other.join();
  p->close();
  t.join();
  EXPECT_EQ(s->Tracks[0]->activeNote, 255);
}

TEST_F(playerSteps, CleanupEndsEveryNoteAndSendsTheBendRangeAgain) {
  add(*s, 0, note(0, 60));
  add(*s, 1, note(0, 64));
  // The event a beat later keeps the song from ending at tick 0, so both notes still sound when
  // cleanup() comes.
  add(*s, 2, ev(960, noteOffEvent));
  auto p = realtimePlayer();
  p->handle(signalOf(signalPlayFrom, 0));
  p->close();
  out.clear();
  p->cleanup();
  auto m = hexAll(out.messages());
  ASSERT_EQ(m.size(), 2u + 96u);
  EXPECT_EQ(m[0], "90 3C 00");
  EXPECT_EQ(m[1], "91 40 00");
  // Controller 101 with value 0 begins the selection of the bend range parameter, and controller 6
  // then sets it to 0x18, 24 semitones.
  EXPECT_EQ(m[2], "B0 65 00");
  EXPECT_EQ(m[4], "B0 06 18");
}

// A song with every kind of event at random ticks, some out of order, some on one tick.
std::unique_ptr<song> randomSong(unsigned seed) {
  // The generator starts from the seed alone, so two calls with one seed give equal songs; the
  // test with edits relies on this for its two copies.
  std::mt19937 rng(seed);
  // Gives 0 to n - 1; n must not be 0, as the remainder would be undefined.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto s = newSong();
  s->Tracks.resize(6);
  for (int t = 0; t < 6; t++) {
    if (!s->Tracks[t]) s->Tracks[t] = newTrack(t);
    // Six tracks on three virtual channels, so that some must share one.
    s->Tracks[t]->Channel = static_cast<uint8_t>(pick(3));
  }
  // The sixteen entries match pick(16) below; noteOnEvent stands twice to come up twice as often.
  const trackEventType kinds[] = {noteOnEvent,        noteOnEvent,     noteOffEvent,         controlChangeEvent,
                                  programChangeEvent, tempoChangeEvent, drumNoteEvent,       pitchBendEvent,
                                  keyPressureEvent,   channelPressureEvent, textEvent,        releaseLenEvent,
                                  midiRangeEvent,     midiOutputEvent, mt32ReverbEvent,      midiModeEvent};
  for (int i = 0; i < 400; i++) {
    // Ticks run from -200 to 2160 in steps of 40. With 400 events on 60 possible ticks, many fall
    // together. The first data byte goes up to 129, so values beyond 127 occur too.
    trackEvent e = ev(pick(60) * 40 - 200, kinds[pick(16)], 40 + pick(400) / 10.0, static_cast<uint8_t>(pick(130)),
                      static_cast<uint8_t>(pick(5)), static_cast<uint8_t>(pick(3)));
    if (e.Type == tempoChangeEvent && pick(2)) e = ev(e.Tick, tempoChangeEvent, 0, 3, 2);
    if (e.Type == midiOutputEvent) e.ByteData1 = static_cast<uint8_t>(pick(3));
    if (e.Type == midiModeEvent) e.ByteData1 = static_cast<uint8_t>(pick(6));
    add(*s, pick(6), e);
  }
  return s;
}

TEST(TrackIndex, StepsThroughTheIndexPlayExactlyWhatTrackScansPlay) {
  for (unsigned seed = 1; seed <= 20; seed++) {
    auto s = randomSong(seed);
    recordingWriter scanned, indexed;
    // The player that scans the tracks is the reference; the indexed one has to send the same
    // messages in the same order.
    auto a = newPlayer(*s, {&scanned}, false);
    a->useIndex = false;
    auto b = newPlayer(*s, {&indexed}, false);
    ASSERT_TRUE(b->useIndex);
    // The start at 600 adds the chase over the many events before it. The recordings are not
    // cleared in between, so the second comparison covers both runs.
    for (int64_t from : {int64_t{0}, int64_t{600}}) {
      // The tracks' run-time fields are shared through the song: both start alike.
      for (auto* p : {a.get(), b.get()}) {
        for (auto& t : s->Tracks) {
          t->activeNote = t->midiChannel = 255;
          t->pressure = 0;
        }
        p->handle(signalOf(signalPlayFrom, from));
      }
      ASSERT_EQ(scanned.messages(), indexed.messages()) << "seed " << seed << " from " << from;
      EXPECT_EQ(a->lastTick, b->lastTick);
      EXPECT_EQ(a->polyErrCount, b->polyErrCount);
    }
  }
}

// Edits of the kinds the editor makes, on a song during playback: events added
// anywhere, removed, ticks shifted, tracks inserted, removed and swapped.
void editSong(song& s, std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // The reference may dangle once case 4 has erased its track, so nothing after the switch may use
  // it.
  track& t = *s.Tracks[static_cast<size_t>(pick(static_cast<int>(s.Tracks.size())))];
  switch (pick(6)) {
    case 0:
    case 1:
      t.Events.push_back(ev(pick(60) * 40 - 200, pick(2) ? noteOnEvent : noteOffEvent, 40 + pick(40)));
      // Every edit of a track's events here is followed by changed(), and every edit by
      // renumberTracks() at the end.
      t.changed();
      break;
    case 2:
      // The check for an empty list also keeps pick() from being called with 0.
      if (!t.Events.empty()) t.Events.erase(t.Events.begin() + pick(static_cast<int>(t.Events.size())));
      t.changed();
      break;
    case 3:
      for (auto& e : t.Events)
        if (e.Tick >= 800) e.Tick += 120;
      t.changed();
      break;
    case 4:
      // With two tracks left one is added instead of removed, so the song keeps at least two and
      // the choice of a track above has something to choose from.
      if (s.Tracks.size() > 2) s.Tracks.erase(s.Tracks.begin() + pick(static_cast<int>(s.Tracks.size())));
      else s.Tracks.push_back(newTrack(0));
      break;
    default:
      std::swap(s.Tracks.front(), s.Tracks.back());
      break;
  }
  s.renumberTracks();
}

TEST(TrackIndex, EditsDuringRealTimePlaybackPlayExactlyWhatTrackScansPlay) {
  for (unsigned seed = 1; seed <= 20; seed++) {
    // Two equal songs edited alike: the tracks' run-time fields live in the song.
    auto a = randomSong(seed), b = randomSong(seed);
    recordingWriter scanned, indexed;
    auto pa = newPlayer(*a, {&scanned}, true), pb = newPlayer(*b, {&indexed}, true);
    pa->useIndex = false;
    // Two generators with one seed, each used for one song only, so both songs get the same edits
    // in the same order.
    std::mt19937 ra(seed), rb(seed);
    // No event of the random song lies before -200, so this start has nothing to chase.
    pa->handle(signalOf(signalPlayFrom, -200));
    pb->handle(signalOf(signalPlayFrom, -200));
    for (int64_t tick = -160; tick <= 2600; tick += 40) {
      for (int k = 0; k < 3; k++) {
        // Both locks are released at the end of each round, before handle() is called.
        std::lock_guard la(a->mu), lb(b->mu);
        editSong(*a, ra);
        editSong(*b, rb);
      }
      pa->handle(signalOf(signalContinue, tick, pa->world));
      pb->handle(signalOf(signalContinue, tick, pb->world));
      ASSERT_EQ(scanned.messages(), indexed.messages()) << "seed " << seed << " at " << tick;
      // A wrong next tick shows up here at once, before it leads to a wrong message.
      ASSERT_EQ(pa->pendingStepNs(), pb->pendingStepNs()) << "seed " << seed << " at " << tick;
    }
  }
}

}  // namespace
}  // namespace orel
