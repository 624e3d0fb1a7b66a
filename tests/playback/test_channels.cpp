// Channel states, channel choice and the retuning arithmetic.

#include <gtest/gtest.h>

#include <cmath>

#include "playback/channel_state.h"
#include "song/song.h"

namespace orel {
namespace {

TEST(PitchToMidi, NearestKeyAndTheBendThatRetunesIt) {
  struct row {
    int64_t range;
    int64_t mode;
    double pitch;
    int key, bend;
  };
  const row rows[] = {
      {24, modeGM, 60.5, 61, -170},  // halves round away from zero
      {24, modeGM, 60.25, 60, 85},
      {2, modeGM, 60.5, 61, -2048},
      {24, modeGM, 60.0, 60, 0},
      {24, modeMT32, 60.5, 61, -341},  // MT-32 bends over 12 semitones whatever the setting
      {24, modeGM, -30.0, 0, -8192},   // below the keys: key 0, bent as far as it goes
      {24, modeGM, 200.0, 127, 8191},
      {24, modeGM, 127.4, 127, 136},
      {0, modeGM, 60.3, 60, 8191},  // a zero range bends to the limit, not to a division by zero
      {0, modeGM, 60.0, 60, 0},
  };
  for (const auto& r : rows) {
    auto p = pitchToMidi(r.pitch, {getBendSemitones(r.mode, r.range)});
    EXPECT_EQ(p.key, r.key) << r.pitch << " range " << r.range;
    EXPECT_EQ(p.bend, r.bend) << r.pitch << " range " << r.range;
  }
  EXPECT_EQ(pitchToMidi(std::nan(""), {24}).key, 0);
}

TEST(PickInactiveChannel, LongestSilentFreeChannelOfTheRange) {
  std::array<channelState, 16> ch;
  for (int c = 0; c < 16; c++) ch[c] = newChannelState(modeGM, c);
  // All equally old: the lowest wins, never channel 10.
  EXPECT_EQ(pickInactiveChannel(ch, 0, 15, modeGM).channel, 0);
  EXPECT_EQ(pickInactiveChannel(ch, 9, 15, modeGM).channel, 10);
  ch[0].lastNoteOff = 500;
  ch[1].lastNoteOff = -1;  // sounding
  ch[2].lastNoteOff = 100;
  for (int c = 3; c < 16; c++) ch[c].lastNoteOff = 200;
  EXPECT_EQ(pickInactiveChannel(ch, 0, 15, modeGM).channel, 2);
  EXPECT_FALSE(pickInactiveChannel(ch, 0, 15, modeGM).noneFree);
  // Only the sounding channel in range: none free, the lowest of the range.
  auto p = pickInactiveChannel(ch, 1, 1, modeGM);
  EXPECT_TRUE(p.noneFree);
  EXPECT_EQ(p.channel, 1);
  // Channel 10 alone is never given to a pitched note.
  p = pickInactiveChannel(ch, 9, 9, modeGM);
  EXPECT_TRUE(p.noneFree);
  EXPECT_EQ(p.channel, 9);
  // Bytes beyond 15 from a file stay within the sixteen channels.
  p = pickInactiveChannel(ch, 200, 255, modeGM);
  EXPECT_EQ(p.channel, 15);
}

TEST(PickInactiveChannel, Mt32AndMpeRanges) {
  std::array<channelState, 16> ch;
  for (int c = 0; c < 16; c++) ch[c] = newChannelState(modeGM, c);
  // MT-32: 1 to 16 is used as 2 to 9.
  std::vector<int> got;
  for (int i = 0; i < 9; i++) {
    auto p = pickInactiveChannel(ch, 0, 15, modeMT32);
    got.push_back(p.channel);
    ch[p.channel].lastNoteOff = -1;
  }
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 1}));
  // MPE: 1 to 16 is used as 2 to 16, channel 10 excluded.
  for (int c = 0; c < 16; c++) ch[c] = newChannelState(modeGM, c);
  got.clear();
  for (int i = 0; i < 15; i++) {
    auto p = pickInactiveChannel(ch, 0, 15, modeMPE);
    got.push_back(p.channel);
    ch[p.channel].lastNoteOff = -1;
  }
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 1}));
}

TEST(NewChannelState, DefaultsByMode) {
  auto gm = newChannelState(modeGM, 0);
  EXPECT_EQ(gm.midiMin, 0);
  EXPECT_EQ(gm.midiMax, 15);
  EXPECT_EQ(gm.controllers[7], 100);
  EXPECT_EQ(gm.controllers[10], 64);
  EXPECT_EQ(gm.controllers[11], 127);
  EXPECT_EQ(gm.controllers[100], 127);
  EXPECT_EQ(gm.controllers[101], 127);
  EXPECT_EQ(gm.controllers[74], 0);
  EXPECT_EQ(gm.lastNoteOff, 0);
  auto xg = newChannelState(modeXG, 3);
  EXPECT_EQ(xg.controllers[71], 64);
  EXPECT_EQ(xg.controllers[74], 64);
  EXPECT_EQ(xg.controllers[91], 40);
  auto mt = newChannelState(modeMT32, 2);
  EXPECT_EQ(mt.program, 48u);
  EXPECT_EQ(mt.controllers[10], 80);
  auto mpe = newChannelState(modeMPE, 5);
  EXPECT_EQ(mpe.pressure, 64);
  EXPECT_EQ(mpe.controllers[74], 64);
  // Unknown and negative modes give the plain defaults.
  for (int64_t m : {int64_t{9}, int64_t{-3}}) {
    auto u = newChannelState(m, 1);
    EXPECT_EQ(u.program, 0u);
    EXPECT_EQ(u.controllers[10], 64);
    EXPECT_EQ(u.midiMode, m);
  }
}

}  // namespace
}  // namespace orel
