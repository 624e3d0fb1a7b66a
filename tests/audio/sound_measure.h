#pragma once
// Reading rendered audio back and measuring it: the frequency of a partial and the
// onset of a sound, for the rendering tests.

#include <cstdint>
#include <string>
#include <vector>

namespace orel::testing {

struct sound {
  int rate = 0, channels = 0, format = 0;  // format: libsndfile's major and subtype bits
  std::vector<double> mono;                // the channels' mean, frame by frame
};

// The whole file through libsndfile; channels 0 when it could not be read.
sound readSound(const std::string& path);

// The frequency in Hz of the strongest partial within `searchCents` of `nearHz` in the
// frames [from, to): a coarse search of the spectrum, refined by the phase advance of
// that partial between overlapping windows (accurate to well under a cent).
double measureFrequency(const std::vector<double>& x, int rate, int64_t from, int64_t to, double nearHz,
                        double searchCents = 60);

// The first frame at or after `from` whose magnitude exceeds `threshold`, or -1.
int64_t onsetAfter(const std::vector<double>& x, int64_t from, double threshold);

// The size of an interval in cents.
double cents(double fromHz, double toHz);

}  // namespace orel::testing
