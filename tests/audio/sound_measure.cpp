#include "audio/sound_measure.h"

#include <sndfile.h>

#include <algorithm>

#include <cmath>
#include <complex>
#include <numbers>

namespace orel::testing {

sound readSound(const std::string& path) {
  sound s;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return s;
  std::vector<double> frames(static_cast<size_t>(info.frames) * info.channels);
  sf_count_t n = sf_readf_double(f, frames.data(), info.frames);
  sf_close(f);
  s.rate = info.samplerate;
  s.channels = info.channels;
  s.format = info.format;
  s.mono.resize(static_cast<size_t>(n));
  for (sf_count_t i = 0; i < n; i++) {
    double sum = 0;
    for (int c = 0; c < info.channels; c++) sum += frames[static_cast<size_t>(i * info.channels + c)];
    s.mono[static_cast<size_t>(i)] = sum / info.channels;
  }
  return s;
}

namespace {

// The Hann-windowed Fourier coefficient at one frequency, phase measured from frame 0.
// Both the window and the wave advance by multiplying phasors (exact enough in double
// precision over a few seconds, and far quicker than a sine per frame).
std::complex<double> coefficient(const std::vector<double>& x, int rate, int64_t from, int64_t length, double hz) {
  const double w = 2 * std::numbers::pi * hz / rate, v = 2 * std::numbers::pi / static_cast<double>(length);
  std::complex<double> wave = std::polar(1.0, -w * static_cast<double>(from)), waveStep = std::polar(1.0, -w);
  std::complex<double> window = std::polar(1.0, v * 0.5), windowStep = std::polar(1.0, v);
  std::complex<double> sum = 0;
  for (int64_t i = 0; i < length; i++) {
    sum += x[static_cast<size_t>(from + i)] * (0.5 - 0.5 * window.real()) * wave;
    wave *= waveStep;
    window *= windowStep;
  }
  return sum;
}

}  // namespace

double measureFrequency(const std::vector<double>& x, int rate, int64_t from, int64_t to, double nearHz,
                        double searchCents) {
  to = std::min<int64_t>(to, static_cast<int64_t>(x.size()));
  if (from < 0 || to - from < rate / 10) return 0;
  // Coarse: the strongest coefficient over the whole span, in steps of one cent.
  double coarse = nearHz, best = -1;
  for (double c = -searchCents; c <= searchCents; c += 1) {
    double hz = nearHz * std::exp2(c / 1200);
    double m = std::abs(coefficient(x, rate, from, to - from, hz));
    if (m > best) best = m, coarse = hz;
  }
  // Fine: windows of 4096 frames every 1024; the phase of the partial at the coarse
  // frequency turns by 2 pi (f - coarse) / rate per frame. A least-squares line through
  // the unwrapped phases gives f.
  const int64_t window = 4096, hop = 1024;
  std::vector<double> t, phase;
  double last = 0;
  for (int64_t at = from; at + window <= to; at += hop) {
    double p = std::arg(coefficient(x, rate, at, window, coarse));
    if (!phase.empty()) {
      while (p - last > std::numbers::pi) p -= 2 * std::numbers::pi;
      while (p - last < -std::numbers::pi) p += 2 * std::numbers::pi;
    }
    last = p;
    t.push_back(static_cast<double>(at));
    phase.push_back(p);
  }
  if (t.size() < 2) return coarse;
  double mt = 0, mp = 0;
  for (size_t i = 0; i < t.size(); i++) mt += t[i], mp += phase[i];
  mt /= static_cast<double>(t.size());
  mp /= static_cast<double>(t.size());
  double num = 0, den = 0;
  for (size_t i = 0; i < t.size(); i++) num += (t[i] - mt) * (phase[i] - mp), den += (t[i] - mt) * (t[i] - mt);
  return coarse + num / den * rate / (2 * std::numbers::pi);
}

int64_t onsetAfter(const std::vector<double>& x, int64_t from, double threshold) {
  for (int64_t i = std::max<int64_t>(from, 0); i < static_cast<int64_t>(x.size()); i++)
    if (std::fabs(x[static_cast<size_t>(i)]) > threshold) return i;
  return -1;
}

double cents(double fromHz, double toHz) { return 1200 * std::log2(toHz / fromHz); }

}  // namespace orel::testing
