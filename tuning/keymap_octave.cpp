// The lower zigzag of keys as a repetition of the upper one an octave down.

#include "tuning/keymap.h"

namespace orel {

bool keymap::areOctavesDuplicated() const {
  const pitchSrc octave = ratioPitch(2, 1);
  for (size_t i = 0; i < upperKeys.size(); i++) {
    const keyInfo* lower = find(lowerKeys[i]);
    const keyInfo* upper = find(upperKeys[i]);
    if (!lower && !upper) continue;
    if (!lower || !upper) return false;
    if (!(lower->pitch().add(octave) == upper->pitch())) return false;
  }
  return true;
}

void keymap::duplicateOctave(const pitchSrc& octave) {
  const pitchSrc down = octave.multiply(-1);
  for (size_t i = 0; i < upperKeys.size(); i++)
    if (find(upperKeys[i]) && find(lowerKeys[i])) return;  // the keymap lays out its lower rows itself
  for (size_t i = 0; i < upperKeys.size(); i++) {
    const keyInfo* upper = find(upperKeys[i]);
    if (!upper) continue;
    keyInfo lower{std::string(lowerKeys[i]), upper->IsMod, 0, "", sharePitch(upper->pitch().add(down))};
    Items.push_back(std::move(lower));  // may move Items; upper is not used after this
  }
}

}  // namespace orel
