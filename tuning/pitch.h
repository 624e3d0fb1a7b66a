#pragma once
// Exact pitch offsets: a ratio (3/2), an equal-division step (7\12) or plain semitones.
// Values are immutable and shared; every operation returns a new value.

#include <cstdint>
#include <memory>
#include <string>

namespace orel {

struct pitchSrc;
using pitchPtr = std::shared_ptr<const pitchSrc>;

struct pitchSrc {
  double Float = 0;          // plain: semitones; step: size of the divided interval
  int64_t Ints[2] = {0, 0};  // ratio: numerator, denominator; step: step, divisions
  bool IsEdx = false;        // set for the step form

  // Implemented with the pitch arithmetic in tuning/pitch.cpp.
  double semitones() const;
};

}  // namespace orel
