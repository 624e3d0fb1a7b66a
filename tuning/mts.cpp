/*
 * Turns pitches into tuning words and packs those words into message bytes.
 */
#include "tuning/mts.h"

#include <cmath>

namespace orel {

mtsWord mtsTuningWord(double pitch) {
  constexpr double highest = 127 + 16382 / 16384.0;
  if (!(pitch > 0)) return {};  // below the range, or not a number
  if (pitch >= highest) return {127, 16382};
  double whole = std::floor(pitch);
  auto fraction = static_cast<int>(std::lround((pitch - whole) * 16384));
  int semitone = static_cast<int>(whole);
  // For example, 60.99999 rounds to 16384 steps, one more than 14 bits hold, so it becomes
  // semitone 61 with fraction 0.
  if (fraction == 16384) semitone++, fraction = 0;
  if (semitone == 127 && fraction > 16382) fraction = 16382;
  return {static_cast<uint8_t>(semitone), static_cast<uint16_t>(fraction)};
}

std::vector<uint8_t> mtsSingleNoteTuning(uint8_t program, uint8_t key, mtsWord w) {
  // The fraction is split into two 7-bit halves: 8192 gives 64 and 0.
  return {0x7F, 0x7F, 0x08, 0x02, static_cast<uint8_t>(program & 0x7F), 0x01, static_cast<uint8_t>(key & 0x7F),
          w.semitone, static_cast<uint8_t>(w.fraction >> 7), static_cast<uint8_t>(w.fraction & 0x7F)};
}

}  // namespace orel
