#pragma once
// Snapping pitches onto a keymap: the pitches its MIDI map gives at a root.

#include <vector>

#include "platform/error.h"

namespace orel {

struct keymap;

class pitchSnapper {
 public:
  // The mapped keys' pitches at the root; an error naming the keymap when it maps no key.
  static result<pitchSnapper> of(const keymap& km, double root);
  // The nearest of them, nearest in cents; halfway between two, the higher.
  double nearest(double pitch) const;

 private:
  std::vector<double> pitches_;  // ascending, each once
};

}  // namespace orel
