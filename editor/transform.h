#pragma once
// Helpers shared by the selection transforms (editor/transform_*.cpp).

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "editor/patedit.h"

namespace orel {

// The lowest and highest pitch the transforms and the reference pitch hold.
constexpr double minPitch = -24, maxPitch = 151;

// Calls fn(track index, event) for every event of the selected tracks whose tick
// lies in the selected range (both ends included), in each track's list order.
template <class F>
void forEventsInSelection(const patternEditor& ed, F&& fn) {
  selection s = ed.getSelection();
  int last = static_cast<int>(ed.song->Tracks.size()) - 1;
  std::vector<uint32_t> in;
  for (int k = std::max(0, s.minTrack); k <= std::min(s.maxTrack, last); k++) {
    const track& t = *ed.song->Tracks[static_cast<size_t>(k)];
    t.ticks().positionsIn(s.minTick, s.maxTick, in);
    for (uint32_t p : in) fn(k, t.Events[p]);
  }
}

// round() half away from zero, limited to a MIDI data byte; NaN gives 0.
inline uint8_t roundToByte(double v) {
  v = std::round(v);
  if (!(v >= 0)) return 0;
  if (v > 127) return 127;
  return static_cast<uint8_t>(v);
}

inline double clampPitch(double p) { return std::clamp(p, minPitch, maxPitch); }

// Enters a changed event into the action: the old one to remove, the new one,
// with its display text recomputed, to add.
void addChangedEvent(patternEditor& ed, editAction& a, const trackEvent& before, trackEvent after);

}  // namespace orel
