/*
 * Collects the finite pitches a keymap's MIDI map gives at a root into a sorted list, which
 * nearest then searches by bisection.
 */
#include "tuning/pitch_snap.h"

#include <algorithm>
#include <cmath>

#include "tuning/keymap.h"

namespace orel {

result<pitchSnapper> pitchSnapper::of(const keymap& km, double root) {
  pitchSnapper s;
  // Without MIDI rows the map is all zeros: every key would snap onto the root.
  bool rows = std::any_of(km.Items.begin(), km.Items.end(), [](const keyInfo& k) { return isMidiRowKey(k.Key); });
  if (rows)
    for (double offset : km.midimap)
      if (std::isfinite(offset + root)) s.pitches_.push_back(root + offset);
  // Past this check the list holds at least one pitch, which nearest relies on when it calls
  // back().
  if (s.pitches_.empty()) return error("keymap \"" + km.Name + "\" maps no MIDI key: there is no pitch to snap to");
  std::sort(s.pitches_.begin(), s.pitches_.end());
  s.pitches_.erase(std::unique(s.pitches_.begin(), s.pitches_.end()), s.pitches_.end());
  return s;
}

double pitchSnapper::nearest(double pitch) const {
  if (!std::isfinite(pitch)) return pitch;
  auto hi = std::lower_bound(pitches_.begin(), pitches_.end(), pitch);
  if (hi == pitches_.end()) return pitches_.back();
  // Returning here keeps hi - 1 below from stepping before the first element.
  if (hi == pitches_.begin()) return *hi;
  double up = *hi, down = *(hi - 1);
  // Between 60 and 61, 60.4 gives 60 and the tie 60.5 gives 61.
  return up - pitch <= pitch - down ? up : down;
}

}  // namespace orel
