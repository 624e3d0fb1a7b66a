// What the player sends for each kind of event: channel borrowing, retuning,
// the channel-state differences before a note-on, held channels, drums, MPE.

#include <gtest/gtest.h>

#include "platform/status.h"
#include "playback/player.h"
#include "playback_test_util.h"

namespace orel {
namespace {

using testing::add;
using testing::bendHex;
using testing::ev;
using testing::hexAll;
using testing::note;
using testing::noteOnChannels;

using strings = std::vector<std::string>;

struct playerEvents : ::testing::Test {
  std::unique_ptr<song> s = newSong();
  recordingWriter out;

  // Plays the whole song from tick 0 without waiting, as the export does.
  std::unique_ptr<player> playSong(playerOptions options = {}) {
    auto p = newPlayer(*s, {&out}, false, options);
    playerSignal start;
    start.typ = signalPlayFrom;
    p->handle(start);
    return p;
  }
  static void playNow(player& p, trackEvent e, int trackIndex) {
    e.track = trackIndex;
    playerSignal sig;
    sig.typ = signalPlayEvent;
    sig.event = e;
    p.handle(sig);
  }
};

TEST_F(playerEvents, ConsecutiveNotesTakeChannelsOneToSixteenWithoutTenThenOneAgain) {
  for (int i = 0; i < 16; i++) add(*s, 0, note(i * 960, 60));
  add(*s, 0, ev(16 * 960, noteOffEvent));
  playSong();
  EXPECT_EQ(noteOnChannels(out.messages()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 0}));
}

TEST_F(playerEvents, NoteRetunedByABendJustBeforeItsNoteOn) {
  add(*s, 0, note(0, 60.5, 100));
  add(*s, 0, note(960, 60.25, 90));
  add(*s, 0, ev(1920, noteOffEvent));
  playSong();
  EXPECT_EQ(hexAll(out.messages()),
            (strings{bendHex(0, -170), "90 3D 64",  //
                     "90 3D 00", bendHex(1, 85), "91 3C 5A", "91 3C 00"}));
}

// The bend range the player is made with sets the bends.
TEST_F(playerEvents, TheBendRangeOfThePlayersOptionsRetunesTheNotes) {
  add(*s, 0, note(0, 60.5, 100));
  add(*s, 0, ev(960, noteOffEvent));
  playSong({.pitchBendSemitones = 2});
  EXPECT_EQ(hexAll(out.messages()), (strings{bendHex(0, -2048), "90 3D 64", "90 3D 00"}));
}

TEST_F(playerEvents, StateDifferencesOfTheVirtualChannelReachEachBorrowedChannelOnce) {
  // A controller, a program with bank and a pressure before any note: nothing is sent yet.
  add(*s, 0, ev(0, controlChangeEvent, 0, 7, 90));
  add(*s, 1, ev(0, programChangeEvent, 0, 5, 1, 2));
  add(*s, 2, ev(0, channelPressureEvent, 0, 33));
  add(*s, 3, note(10, 60));
  add(*s, 3, note(20, 62));
  add(*s, 3, note(30, 64));
  add(*s, 3, ev(40, noteOffEvent));
  playSong();
  strings expected = {"B0 07 5A", "B0 00 01", "B0 20 02", "C0 05", "D0 21", "90 3C 64",
                      "90 3C 00", "B1 07 5A", "B1 00 01", "B1 20 02", "C1 05", "D1 21", "91 3E 64",
                      "91 3E 00", "B2 07 5A", "B2 00 01", "B2 20 02", "C2 05", "D2 21", "92 40 64", "92 40 00"};
  EXPECT_EQ(hexAll(out.messages()), expected);
}

TEST_F(playerEvents, ControllersProgramsPressureAndBendsReachEveryHeldChannel) {
  add(*s, 0, note(0, 60));
  add(*s, 1, note(0, 64));
  add(*s, 2, ev(10, programChangeEvent, 0, 9, 0, 0));
  add(*s, 2, ev(20, controlChangeEvent, 0, 1, 50));
  add(*s, 2, ev(30, channelPressureEvent, 0, 70));
  add(*s, 0, ev(40, pitchBendEvent, 61.0));  // relative to the key the note started on
  add(*s, 1, ev(50, keyPressureEvent, 0, 44));
  add(*s, 3, ev(60, pitchBendEvent, 70.0));  // sounds nothing: nothing sent
  add(*s, 1, note(65, 66.25));  // a fresh channel catches up on everything, in order
  add(*s, 0, ev(70, noteOffEvent));
  add(*s, 1, ev(70, noteOffEvent));
  playSong();
  strings expected = {"90 3C 64", "91 40 64",                                            // two borrowed channels
                      "B0 00 00", "B0 20 00", "C0 09", "B1 00 00", "B1 20 00", "C1 09",  // bank 0 0 on both
                      "B0 01 32", "B1 01 32", "D0 46", "D1 46", bendHex(0, 341), "A1 40 2C",
                      "91 40 00", "B2 01 32", "B2 00 00", "B2 20 00", "C2 09", "D2 46", bendHex(2, 85),
                      "A2 42 2C", "92 42 64",  //
                      "90 3C 00", "92 42 00"};
  EXPECT_EQ(hexAll(out.messages()), expected);
}

TEST_F(playerEvents, SeventeenNotesOnOneVirtualChannelOverflowTheRangeByTwo) {
  // Every note has its own bend: no channel can be shared.
  for (int t = 0; t < 17; t++) add(*s, t, note(0, 60 + t + t / 64.0));
  auto p = playSong();
  auto ch = noteOnChannels(out.messages());
  ASSERT_EQ(ch.size(), 17u);
  EXPECT_EQ(ch[15], 0);
  EXPECT_EQ(ch[16], 0);
  EXPECT_EQ(std::count(ch.begin(), ch.end(), 9), 0);
  EXPECT_EQ(p->polyErrCount, 2);
}

TEST_F(playerEvents, ChannelTenAloneAndDrumNotes) {
  s->Tracks.resize(3);
  add(*s, 0, ev(0, midiRangeEvent, 0, 9, 9));
  add(*s, 0, ev(0, programChangeEvent, 0, 25));
  add(*s, 0, note(10, 60));
  add(*s, 1, note(10, 62));  // same virtual channel: channel 10 again, not counted
  add(*s, 2, ev(20, drumNoteEvent, 0, 36, 110));
  add(*s, 0, ev(30, noteOffEvent));
  add(*s, 1, ev(30, noteOffEvent));
  add(*s, 2, ev(30, noteOffEvent));
  auto p = playSong();
  EXPECT_EQ(p->polyErrCount, 0);
  // The one-channel range gives channel 10 to all three tracks at once, so the
  // program reaches it once per track holding it.
  strings expected;
  for (int i = 0; i < 3; i++) expected.insert(expected.end(), {"B9 00 00", "B9 20 00", "C9 19"});
  expected.insert(expected.end(), {"99 3C 64", "99 3E 64",  // program already there: only note-ons
                                   "99 24 6E",              // drum: program already 25
                                   "99 3C 00", "99 3E 00", "99 24 00"});
  EXPECT_EQ(hexAll(out.messages()), expected);
}

TEST_F(playerEvents, DrumNotesSoundOnChannelTenWhateverTheRange) {
  add(*s, 0, ev(0, midiRangeEvent, 0, 2, 4));
  add(*s, 0, ev(0, programChangeEvent, 0, 3, 7, 7));
  add(*s, 0, ev(10, drumNoteEvent, 0, 38, 90));
  add(*s, 0, ev(20, drumNoteEvent, 0, 255, 90));  // a key beyond 127 still gets its note-off
  add(*s, 0, ev(30, noteOffEvent));
  playSong();
  EXPECT_EQ(hexAll(out.messages()), (strings{"C9 03", "99 26 5A", "99 26 00", "99 7F 5A", "99 7F 00"}));
}

TEST_F(playerEvents, AnotherVirtualChannelTakesTheChannelAndItsHolderGivesItUp) {
  s->Tracks[1]->Channel = 1;
  add(*s, 0, ev(0, midiRangeEvent, 0, 4, 4));
  add(*s, 1, ev(0, midiRangeEvent, 0, 4, 4));
  add(*s, 0, note(10, 60));
  add(*s, 1, note(20, 67.5));  // takes channel 5 from track 0, which is still sounding (another bend: no sharing)
  add(*s, 0, ev(30, controlChangeEvent, 0, 1, 9));  // track 0 holds no channel any more
  add(*s, 1, ev(40, noteOffEvent));
  auto p = playSong();
  EXPECT_EQ(hexAll(out.messages()), (strings{"94 3C 64", "94 3C 00", bendHex(4, -170), "94 44 64", "94 44 00"}));
  EXPECT_EQ(s->Tracks[0]->midiChannel, 255);
  EXPECT_EQ(p->polyErrCount, 1);  // track 1's range had no free channel
}

// A one-channel range moves the track at once, but its sounding note ends where it
// sounds, and that channel is free again from then: here the note of another
// virtual channel finds it free, with no polyphony error and no sharing.
TEST_F(playerEvents, ANoteMovedByAChannelRangeEndsOnItsOwnChannel) {
  s->Tracks.resize(2);
  s->Tracks[1]->Channel = 1;
  add(*s, 0, ev(0, midiRangeEvent, 0, 0, 1));
  add(*s, 1, ev(0, midiRangeEvent, 0, 0, 0));
  add(*s, 0, note(10, 60));                   // channel 1
  add(*s, 0, ev(20, midiRangeEvent, 0, 4, 4));  // moved to channel 5 while sounding
  add(*s, 0, ev(25, controlChangeEvent, 0, 1, 9));  // the track's channel is channel 5 now
  add(*s, 0, ev(30, noteOffEvent));
  add(*s, 1, note(40, 64));                   // channel 1 alone: free again
  add(*s, 0, note(50, 62));                   // on channel 5; the next one ends at the stop
  add(*s, 0, ev(60, midiRangeEvent, 0, 6, 6));
  auto p = playSong();
  EXPECT_EQ(hexAll(out.messages()), (strings{"90 3C 64", "B4 01 09", "90 3C 00",  //
                                             "90 40 64", "94 3E 64", "94 3E 00", "90 40 00"}));
  EXPECT_EQ(p->polyErrCount, 0);
  for (int c = 0; c < 16; c++) EXPECT_EQ(p->outputs[0].channels[c].notesOn, 0) << c;
  EXPECT_EQ(p->outputs[0].channels[0].lastNoteOff, 60);  // track 1's note, ended at the stop
}

// A note whose virtual channel is routed to another output while it sounds ends
// on the output it sounds on.
TEST_F(playerEvents, ANoteRoutedElsewhereWhileItSoundsEndsOnItsOwnOutput) {
  recordingWriter second;
  add(*s, 0, note(10, 60));
  add(*s, 0, ev(20, midiOutputEvent, 0, 1));
  add(*s, 0, ev(30, noteOffEvent));
  add(*s, 0, note(40, 62));
  auto p = newPlayer(*s, {&out, &second}, false);
  playerSignal start;
  start.typ = signalPlayFrom;
  p->handle(start);
  EXPECT_EQ(hexAll(out.messages()), (strings{"90 3C 64", "90 3C 00"}));
  EXPECT_EQ(hexAll(second.messages()), (strings{"90 3E 64", "90 3E 00"}));
  for (const auto& o : p->outputs)
    for (const auto& c : o.channels) EXPECT_EQ(c.notesOn, 0);
}

TEST_F(playerEvents, MpeNotesCarryTheirOwnBendPressureAndTimbre) {
  s->MidiMode = modeMPE;
  add(*s, 0, ev(0, controlChangeEvent, 0, 74, 80));  // per-note timbre: to held channels (none yet)
  add(*s, 0, ev(0, controlChangeEvent, 0, 7, 90));   // anything else: manager channel 1
  add(*s, 0, ev(0, programChangeEvent, 0, 4, 1, 0));
  add(*s, 0, note(10, 60.5, 100));
  add(*s, 0, ev(20, noteOffEvent));
  playSong();
  EXPECT_EQ(hexAll(out.messages()),
            (strings{"B0 07 5A", "B0 00 01", "B0 20 00", "C0 04",                                   //
                     bendHex(1, -170), "D1 00", "B1 4A 50", "91 3D 64", bendHex(1, -170), "D1 40",  //
                     "D1 00", "91 3D 00"}));
}

TEST_F(playerEvents, ReleaseLengthDelaysTheReuseOfAChannel) {
  s->Tracks.resize(3);
  s->Tracks[1]->Channel = 1;
  s->Tracks[2]->Channel = 1;
  add(*s, 0, ev(0, releaseLenEvent, 2.0));  // two beats on virtual channel 1 only
  add(*s, 0, ev(0, midiRangeEvent, 0, 0, 1));
  add(*s, 1, ev(0, midiRangeEvent, 0, 0, 1));
  add(*s, 0, note(0, 60));
  add(*s, 1, note(0, 64));
  add(*s, 0, ev(100, noteOffEvent));  // channel 1 free again from 100 + 1920
  add(*s, 1, ev(200, noteOffEvent));  // channel 2 free from 200
  add(*s, 2, note(300, 67));          // so channel 2 is the longer silent
  add(*s, 2, ev(400, noteOffEvent));
  playSong();
  EXPECT_EQ(noteOnChannels(out.messages()), (std::vector<int>{0, 1, 1}));
}

TEST_F(playerEvents, OutputEventsRouteToLaterOutputsAndBeyondTheLastToTheLast) {
  recordingWriter second;
  add(*s, 0, ev(0, midiOutputEvent, 0, 1));
  add(*s, 0, note(10, 60));
  add(*s, 1, note(10, 62));  // same virtual channel: output 1 too
  s->Tracks[2]->Channel = 2;
  add(*s, 2, ev(0, midiOutputEvent, 0, 7));  // beyond the outputs: the last one
  add(*s, 2, note(20, 64));
  add(*s, 0, ev(30, noteOffEvent));
  add(*s, 1, ev(30, noteOffEvent));
  add(*s, 2, ev(30, noteOffEvent));
  auto p = newPlayer(*s, {&out, &second}, false);
  playerSignal start;
  start.typ = signalPlayFrom;
  p->handle(start);
  EXPECT_TRUE(out.messages().empty());
  EXPECT_EQ(hexAll(second.messages()),
            (strings{"90 3C 64", "91 3E 64", "92 40 64", "90 3C 00", "91 3E 00", "92 40 00"}));
}

TEST_F(playerEvents, UnplayableTracksAndUnknownKindsAreSkippedWithoutHarm) {
  s->Tracks[1]->Channel = 200;  // from a damaged file
  add(*s, 1, note(0, 60));
  add(*s, 1, ev(500, controlChangeEvent, 0, 1, 2));
  trackEvent odd = ev(10, noteOnEvent);
  odd.Type = static_cast<trackEventType>(99);
  add(*s, 0, odd);
  add(*s, 0, ev(10, controlChangeEvent, 0, 200, 5));  // a controller number beyond 127
  add(*s, 0, note(20, 60));
  add(*s, 0, ev(30, noteOffEvent));
  while (statusQueue().tryPop()) {
  }
  ::testing::internal::CaptureStderr();
  auto p = playSong();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("unhandled event type in player.playTrackEvents\n"), std::string::npos);
  EXPECT_NE(err.find("track 2 has channel 201, beyond 16: its events are not played\n"), std::string::npos);
  // The warnings reach the status bar too.
  std::vector<std::string> posted;
  while (auto m = statusQueue().tryPop()) posted.push_back(*m);
  EXPECT_EQ(posted, (strings{"track 2 has channel 201, beyond 16: its events are not played",
                             "unhandled event type in player.playTrackEvents"}));
  EXPECT_EQ(hexAll(out.messages()), (strings{"B0 7F 05", "90 3C 64", "90 3C 00"}));
  // The bad track's tick 500 is not waited for: the song ended at tick 30.
  EXPECT_EQ(p->lastTick, 30);
  // An event played at once on a missing track does nothing.
  playNow(*p, note(0, 60), 42);
  EXPECT_EQ(out.size(), 3u);
}

TEST_F(playerEvents, PlayedAtOnceWhetherOrNotPlaybackRuns) {
  auto p = newPlayer(*s, {&out}, false);
  playNow(*p, note(0, 60), 0);
  playNow(*p, ev(0, noteOffEvent), 0);
  playNow(*p, ev(0, pitchBendEvent, 65.0), 0);  // nothing sounding: nothing sent
  EXPECT_EQ(hexAll(out.messages()), (strings{"90 3C 64", "90 3C 00"}));
}

}  // namespace
}  // namespace orel
