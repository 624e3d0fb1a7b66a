/*
 * Opens a synthesizer, feeds it raw MIDI bytes and reduces its output to numbers a test can
 * compare. Samples are interleaved stereo at 48000 Hz, and each render continues where the last
 * one stopped, so notes must be sent before the render that should contain them.
 */
#pragma once
// Helpers for the synthesizer tests: a small SoundFont, rendering, level and pitch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/synth.h"

namespace orel::audiotest {

inline const char* smallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
inline constexpr int rate = 48000;

inline std::unique_ptr<synth> openSmall(bool effects) {
  auto s = synth::open({smallFont, 0.5, rate, effects});
  // The failure is recorded without ending the test, so callers must check for null.
  if (!s.ok()) ADD_FAILURE() << s.err().text;
  return s.ok() ? std::move(*s) : nullptr;
}

inline void send(synth& s, std::vector<uint8_t> bytes) { s.send(bytes.data(), bytes.size()); }

inline std::vector<float> renderSeconds(synth& s, double seconds) {
  std::vector<float> out(2 * static_cast<size_t>(seconds * rate));
  // The last block may be shorter: half a second is 93 blocks of 256 frames and one of 192.
  for (size_t at = 0; at < out.size(); at += 2 * 256)
    s.render(out.data() + at, static_cast<int>(std::min<size_t>(256, (out.size() - at) / 2)));
  return out;
}

inline double peak(const std::vector<float>& v) {
  double p = 0;
  for (float x : v) p = std::max(p, static_cast<double>(std::fabs(x)));
  return p;
}

// Seconds of rendering until the synthesizer reports idle, or -1 after `limit` seconds.
inline double secondsUntilIdle(synth& s, double limit) {
  std::vector<float> buf(2 * 256);
  for (int n = 0; n * 256 < limit * rate; ++n) {
    if (s.idle()) return n * 256.0 / rate;
    s.render(buf.data(), 256);
  }
  return -1;
}

// The fundamental of the left channel, from the autocorrelation peak (parabolic refinement).
inline double frequency(const std::vector<float>& stereo, double lowHz, double highHz) {
  std::vector<double> x;
  // Starts 4800 frames in, leaving out the first tenth of a second; the even index keeps to the
  // left channel.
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
  // The vertex of a parabola through the best lag and its neighbours gives a fractional period;
  // equal neighbours give no shift.
  double a = corr(best - 1), b = bestValue, c = corr(best + 1);
  double shift = 0.5 * (a - c) / (a - 2 * b + c);
  return rate / (best + shift);
}

}  // namespace orel::audiotest
