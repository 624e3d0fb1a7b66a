// The song-wide tempo map: changes of every track, in the player's order.

#include <gtest/gtest.h>

#include "playback/playback_test_util.h"
#include "playback/tempo_map.h"

namespace orel::testing {
namespace {

constexpr int64_t beat = ticksPerBeat;
constexpr int64_t second = 1'000'000'000;

TEST(TempoMap, AppliesChangesOfEveryTrackInTickThenTrackOrder) {
  auto s = newSong();
  // At beat 2: 3:2 on track 0, then 90 on track 1, then 2:1 on track 1: the player
  // plays them in that order, so the tempo after beat 2 is 180.
  add(*s, 1, ev(2 * beat, tempoChangeEvent, 90));
  add(*s, 1, ev(2 * beat, tempoChangeEvent, 0, 2, 1));
  add(*s, 0, ev(2 * beat, tempoChangeEvent, 0, 3, 2));
  // Tracks beyond channel 16 are not played; nor are their tempo changes.
  s->Tracks[3]->Channel = 16;
  add(*s, 3, ev(beat, tempoChangeEvent, 30));
  auto m = tempoMap::of(*s);
  EXPECT_EQ(m.nsAt(0), 0);
  EXPECT_EQ(m.nsAt(2 * beat), second);
  EXPECT_EQ(m.nsAt(5 * beat), second + second);  // 3 beats at 180 BPM
  EXPECT_EQ(m.nsAt(-beat), 0);
}

TEST(TempoMap, ChangesBeforeTickZeroSetTheStartingTempo) {
  auto s = newSong();
  add(*s, 2, ev(-5, tempoChangeEvent, 60));
  add(*s, 0, ev(-1, tempoChangeEvent, 0, 1, 2));
  EXPECT_EQ(tempoMap::of(*s).nsAt(3 * beat), 6 * second);  // 30 BPM from the start
}

}  // namespace
}  // namespace orel::testing
