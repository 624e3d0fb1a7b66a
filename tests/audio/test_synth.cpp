// The FluidSynth wrapper: opening SoundFonts, messages as bytes, idle detection, a clean stop.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "audio/synth.h"
#include "support/test_support.h"

namespace orel {
namespace {

const char* smallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int rate = 48000;

std::unique_ptr<synth> openSmall(bool effects) {
  auto s = synth::open({smallFont, 0.5, rate, effects});
  if (!s.ok()) ADD_FAILURE() << s.err().text;
  return s.ok() ? std::move(*s) : nullptr;
}

void send(synth& s, std::vector<uint8_t> bytes) { s.send(bytes.data(), bytes.size()); }

std::vector<float> renderSeconds(synth& s, double seconds) {
  std::vector<float> out(2 * static_cast<size_t>(seconds * rate));
  for (size_t at = 0; at < out.size(); at += 2 * 256)
    s.render(out.data() + at, static_cast<int>(std::min<size_t>(256, (out.size() - at) / 2)));
  return out;
}

double peak(const std::vector<float>& v) {
  double p = 0;
  for (float x : v) p = std::max(p, static_cast<double>(std::fabs(x)));
  return p;
}

// Seconds of rendering until the synthesizer reports idle, or -1 after `limit` seconds.
double secondsUntilIdle(synth& s, double limit) {
  std::vector<float> buf(2 * 256);
  for (int n = 0; n * 256 < limit * rate; ++n) {
    if (s.idle()) return n * 256.0 / rate;
    s.render(buf.data(), 256);
  }
  return -1;
}

// The fundamental of the left channel, from the autocorrelation peak (parabolic refinement).
double frequency(const std::vector<float>& stereo, double lowHz, double highHz) {
  std::vector<double> x;
  for (size_t i = rate / 10 * 2; i + 1 < stereo.size(); i += 2) x.push_back(stereo[i]);
  auto corr = [&](int lag) {
    double sum = 0;
    for (size_t i = 0; i + lag < x.size(); ++i) sum += x[i] * x[i + lag];
    return sum;
  };
  int best = 0;
  double bestValue = -1e300;
  for (int lag = static_cast<int>(rate / highHz); lag <= rate / lowHz; ++lag)
    if (double c = corr(lag); c > bestValue) bestValue = c, best = lag;
  double a = corr(best - 1), b = bestValue, c = corr(best + 1);
  double shift = 0.5 * (a - c) / (a - 2 * b + c);
  return rate / (best + shift);
}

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

}  // namespace
}  // namespace orel
