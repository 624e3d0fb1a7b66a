#pragma once
// What "Show tuning" draws: a keymap's pitches folded into one period, each with
// its keys, its note name and its cents from the root, and 12-EDO beside them.

#include <string>
#include <vector>

#include "tuning/keymap.h"

namespace orel {

struct chartMark {
  double cents = 0;  // from the root, within the period
  std::string keys;  // the computer keys that play it (at most three), else its first MIDI row
  std::string name;  // the first name an entry of it has; may be empty
};

struct tuningChart {
  std::string name;
  double periodCents = 1200;
  std::vector<chartMark> marks;      // the keymap's, ascending
  std::vector<chartMark> reference;  // 12-EDO's steps within the period, named C to B
};

// The period is the span of the keymap's MIDI rows (the octave without rows).
// Modifiers and keys that play nothing are left out.
tuningChart newTuningChart(const keymap& km);

}  // namespace orel
