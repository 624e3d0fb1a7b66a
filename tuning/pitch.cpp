#include "tuning/pitch.h"

#include <cmath>

namespace orel {

double pitchSrc::semitones() const {
  if (Ints[1] == 0) return Float;
  if (IsEdx) return static_cast<double>(Ints[0]) * Float / static_cast<double>(Ints[1]);
  return 12 * std::log(static_cast<double>(Ints[0]) / static_cast<double>(Ints[1])) / std::log(2.0);
}

}  // namespace orel
