// Muted and soloed tracks: which tracks sound, what a silent track still plays,
// and the note a track that falls silent was sounding.

#include <gtest/gtest.h>

#include <set>

#include "playback/export.h"
#include "playback/player.h"
#include "playback_test_util.h"

namespace orel {
namespace {

using testing::add;
using testing::ev;
using testing::hexAll;
using testing::note;

using strings = std::vector<std::string>;

// The keys of the note-ons with a velocity.
std::set<int> keysOn(const std::vector<std::vector<uint8_t>>& ms) {
  auto keys = testing::noteOnKeys(ms);
  return {keys.begin(), keys.end()};
}

struct silentTracks : ::testing::Test {
  std::unique_ptr<song> s = newSong();
  recordingWriter out;

  void playSong() {
    auto p = newPlayer(*s, {&out}, false);
    playerSignal start;
    start.typ = signalPlayFrom;
    p->handle(start);
  }
};

TEST_F(silentTracks, ATrackSoundsUnmutedWhenNoneOrItIsSoloed) {
  struct {
    const char* flags;  // per track: '-' none, 'm' muted, 's' soloed, 'b' both
    std::set<int> heard;  // the keys: track i plays key 60 + i, a drum note on track 3
    const char* leftOut;
  } cases[] = {
      {"----", {60, 61, 62, 36}, ""},
      {"-m--", {60, 62, 36}, "1 silent track left out"},
      {"--s-", {62}, "3 silent tracks left out"},
      {"s-bs", {60, 36}, "2 silent tracks left out"},  // muted wins over soloed
      {"mmmm", {}, "4 silent tracks left out"},
  };
  for (const auto& c : cases) {
    s = newSong();
    out.clear();
    for (int i = 0; i < 3; i++) {
      add(*s, i, note(0, 60 + i));
      add(*s, i, ev(960, noteOffEvent));
    }
    add(*s, 3, ev(480, drumNoteEvent, 0, 36, 100));
    for (int i = 0; i < 4; i++) {
      s->Tracks[i]->Mute = c.flags[i] == 'm' || c.flags[i] == 'b';
      s->Tracks[i]->Solo = c.flags[i] == 's' || c.flags[i] == 'b';
    }
    playSong();
    EXPECT_EQ(keysOn(out.messages()), c.heard) << c.flags;
    EXPECT_EQ(silentTracksNote(*s), c.leftOut) << c.flags;
  }
}

// A silent track's other events keep its channel's state, so another track on the
// channel, and the track itself once it sounds again, play as the song says.
TEST_F(silentTracks, ASilentTrackKeepsItsChannelStateAndSoundsRightWhenUnmuted) {
  add(*s, 0, ev(0, programChangeEvent, 0, 40));
  add(*s, 0, ev(0, controlChangeEvent, 0, 7, 90));
  add(*s, 0, note(0, 60));
  add(*s, 1, note(480, 64));
  add(*s, 0, note(960, 62));
  add(*s, 0, ev(1440, noteOffEvent));
  s->Tracks[0]->Mute = true;
  auto p = newPlayer(*s, {&out}, false);
  p->playTrackEvents(0, 0, 0);
  p->playTrackEvents(1, 480, 480);
  EXPECT_EQ(hexAll(out.messages()), (strings{"B0 07 5A", "B0 00 00", "B0 20 00", "C0 28", "90 40 64"}));
  out.clear();
  s->Tracks[0]->Mute = false;  // unmuted between two steps
  p->playTrackEvents(0, 960, 960);
  EXPECT_EQ(hexAll(out.messages()), (strings{"B1 07 5A", "B1 00 00", "B1 20 00", "C1 28", "91 3E 64"}));
}

TEST_F(silentTracks, ATrackThatFallsSilentEndsItsNoteAtOnceAndNoOther) {
  add(*s, 0, note(0, 60));
  add(*s, 1, note(0, 64));
  add(*s, 2, note(0, 67));
  auto p = newPlayer(*s, {&out}, false);
  for (int i = 0; i < 3; i++) p->playTrackEvents(i, 0, 0);
  out.clear();
  s->Tracks[0]->Mute = true;
  s->Tracks[2]->Solo = true;  // track 1 falls silent too; track 2 sounds on
  playerSignal silence;
  silence.typ = signalSilence;
  p->handle(silence);
  EXPECT_EQ(hexAll(out.messages()), (strings{"90 3C 00", "91 40 00"}));
  // A note the silent track would start only ends the note it sounds.
  out.clear();
  playerSignal audition;
  audition.typ = signalPlayEvent;
  audition.event = note(0, 72);
  p->handle(audition);  // what the editor sounds is heard whatever the flags
  EXPECT_EQ(keysOn(out.messages()), (std::set<int>{72}));
  out.clear();
  p->playTrackEvents(0, 0, 0);
  ASSERT_EQ(out.messages().size(), 1u);
  EXPECT_EQ(out.messages()[0][1], 72);
  EXPECT_EQ(out.messages()[0][2], 0);
}

}  // namespace
}  // namespace orel
