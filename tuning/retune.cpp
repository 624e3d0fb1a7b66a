/*
 * Splits a pitch into a MIDI key, rounded first, and a bend covering the signed remainder.
 */
#include "tuning/retune.h"

#include <algorithm>
#include <cmath>

namespace orel {

uint8_t nearestKey(double pitch) {
  return static_cast<uint8_t>(std::isnan(pitch) ? 0.0 : std::round(std::clamp(pitch, 0.0, 127.0)));
}

int16_t bendForOffset(double semitones, bendRange range) {
  double b = std::trunc(semitones * 8192.0 / static_cast<double>(range.semitones));
  // Clamp would pass NaN through, and casting it to an integer is undefined.
  if (std::isnan(b)) return 0;
  // With range 2, an offset of 2 gives 8192, cut to 8191.
  return static_cast<int16_t>(std::clamp(b, -8192.0, 8191.0));
}

midiPitch pitchToMidi(double pitch, bendRange range) {
  midiPitch p;
  p.key = nearestKey(pitch);
  p.bend = bendForOffset(pitch - p.key, range);
  return p;
}

}  // namespace orel
