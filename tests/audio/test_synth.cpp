// The FluidSynth wrapper: opening SoundFonts, messages as bytes, idle detection, a clean stop.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "audio/synth.h"
#include "audio_test_util.h"
#include "support/test_support.h"

namespace orel {
namespace {

using namespace audiotest;

TEST(Synth, OpeningFailsWithTheFileNamedAndTheReason) {
  std::string dir = testing::makeTempDir();
  const char riff[] = "RIFF\x40\0\0\0sfbkLIST\x30\0\0\0INFOifil garbage that ends early";
  std::ofstream(dir + "/damaged.sf2").write(riff, sizeof riff - 1);
  std::ofstream(dir + "/text.sf2") << "not a soundfont at all\n";
  struct row {
    std::string path, reason;
  } rows[] = {
      {dir + "/absent.sf2", "not found"},
      {dir, "is a directory"},
      {dir + "/text.sf2", "is not a SoundFont"},
      {dir + "/damaged.sf2", "could not be loaded"},
  };
  for (const auto& r : rows) {
    auto s = synth::open({r.path});
    ASSERT_FALSE(s.ok()) << r.path;
    EXPECT_NE(s.err().text.find(r.path), std::string::npos) << s.err().text;
    EXPECT_NE(s.err().text.find(r.reason), std::string::npos) << s.err().text;
  }
}

TEST(Synth, SoundsANoteThenFallsIdleAndSilentAfterItsRelease) {
  for (bool effects : {false, true}) {
    auto s = openSmall(effects);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->idle());
    send(*s, {0x90, 69, 100});
    EXPECT_FALSE(s->idle());
    EXPECT_GT(peak(renderSeconds(*s, 0.3)), 0.01);
    send(*s, {0x80, 69, 0});
    double seconds = secondsUntilIdle(*s, 10);
    EXPECT_GT(seconds, 0) << "effects " << effects;
    EXPECT_LT(peak(renderSeconds(*s, 0.5)), 6e-8) << "effects " << effects;  // half a 24-bit step
  }
}

TEST(Synth, IgnoresMalformedMessagesWithoutSounding) {
  auto s = openSmall(false);
  ASSERT_TRUE(s);
  const std::vector<std::vector<uint8_t>> bad = {
      {},                     // nothing
      {69, 100},              // running status is not a whole message
      {0x90, 69},             // note-on cut short
      {0x90, 69, 100, 1},     // one byte too many
      {0x90, 0x80, 100},      // a status byte where data belongs
      {0xF0, 0x7E, 0x7F},     // sysex without its end
      {0xF0, 0x7E, 0x90, 0xF7},  // sysex with a status byte inside
      {0xF8},                 // real-time clock: nothing to play
  };
  for (const auto& m : bad) send(*s, m);
  EXPECT_TRUE(s->idle());
  EXPECT_EQ(peak(renderSeconds(*s, 0.2)), 0);
}

TEST(Synth, PitchBendBytesAndTheBendRangeRpnRetuneTheNote) {
  // Flute (program 74), dry; key 69 bent by +1 semitone with a range of 12 semitones set by RPN 0.
  auto measure = [](bool bend) {
    auto s = openSmall(false);
    send(*s, {0xC0, 73});
    for (std::vector<uint8_t> m : std::vector<std::vector<uint8_t>>{
             {0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 12}, {0xB0, 38, 0}, {0xB0, 101, 127}, {0xB0, 100, 127}})
      send(*s, m);
    // +1/12 of the upward range: 8192 + 683 = 8875 = 0x22AB -> LSB 0x2B, MSB 0x45.
    if (bend) send(*s, {0xE0, 8875 & 0x7F, 8875 >> 7});
    send(*s, {0x90, 69, 100});
    return frequency(renderSeconds(*s, 0.6), 300, 600);
  };
  double plain = measure(false), bent = measure(true);
  double cents = 1200 * std::log2(bent / plain);
  EXPECT_NEAR(cents, 100.0 * 683 / 8191 * 12, 2.0) << plain << " -> " << bent;
}

TEST(Synth, AllNotesOffEndsHeldAndSustainedNotes) {
  auto s = openSmall(true);
  ASSERT_TRUE(s);
  send(*s, {0xC1, 48});          // strings, which sustain while held
  send(*s, {0xB1, 64, 127});     // sustain pedal down
  send(*s, {0x91, 60, 100});
  send(*s, {0x91, 64, 100});
  send(*s, {0x81, 60, 0});       // released, but the pedal holds it
  renderSeconds(*s, 0.2);
  s->allNotesOff();
  EXPECT_GT(secondsUntilIdle(*s, 8), 0);
}

TEST(Synth, SysexReachesTheSynthesizer) {
  // MIDI Tuning Standard scale/octave tuning, 1-byte form (real-time), channel 1: every
  // pitch class 50 cents up (0x40 is no change).
  auto measure = [](bool retune) {
    auto s = openSmall(false);
    send(*s, {0xC0, 73});
    if (retune) {
      std::vector<uint8_t> m = {0xF0, 0x7F, 0x7F, 0x08, 0x08, 0x00, 0x00, 0x01};
      m.insert(m.end(), 12, 0x40 + 50);
      m.push_back(0xF7);
      send(*s, m);
    }
    send(*s, {0x90, 69, 100});
    return frequency(renderSeconds(*s, 0.6), 300, 600);
  };
  double plain = measure(false), tuned = measure(true);
  EXPECT_NEAR(1200 * std::log2(tuned / plain), 50, 2) << plain << " -> " << tuned;
}

// A render's synthesizer renders its voices on several threads: not a sample of the
// sound may change, with reverb and chorus, programs, drums and a GM reset.
TEST(Synth, VoicesRenderedOnThreadsSoundTheSame) {
  auto play = [](int threads) {
    auto opened = synth::open({smallFont, 0.5, rate, true, threads});
    if (!opened.ok()) {
      ADD_FAILURE() << opened.err().text;
      return std::vector<float>{};
    }
    synth& s = **opened;
    std::vector<float> out;
    auto hear = [&](double seconds) {
      auto part = renderSeconds(s, seconds);
      out.insert(out.end(), part.begin(), part.end());
    };
    const std::vector<std::vector<uint8_t>> steps = {
        {0xC0, 48},      {0x90, 60, 100}, {0xC1, 73},      {0x91, 67, 90}, {0x92, 64, 80}, {0x99, 38, 120},
        {0xE0, 0, 70},   {0x90, 72, 100}, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {0x90, 55, 100}, {0x80, 55, 0}};
    for (const auto& m : steps) {
      send(s, m);
      hear(0.15);
    }
    hear(1);
    return out;
  };
  auto expected = play(1);
  ASSERT_GT(peak(expected), 0.01);
  EXPECT_TRUE(play(3) == expected);
}

}  // namespace
}  // namespace orel
