// The clipboard: copy, cut, and paste with or without mixing into the existing events.

#include <algorithm>
#include <unordered_set>

#include "editor/patedit.h"

namespace orel {

void patternEditor::copy() {
  selection s = getSelection();
  copyTicks = s.maxTick - s.minTick;
  copiedEvents.clear();
  int last = static_cast<int>(song->Tracks.size()) - 1;
  for (int k = std::max(0, s.minTrack); k <= std::min(s.maxTrack, last); k++) {
    auto& list = copiedEvents.emplace_back();
    for (const auto& e : song->Tracks[static_cast<size_t>(k)]->Events)
      if (e.Tick >= s.minTick && e.Tick <= s.maxTick) {
        trackEvent c = e.clone();
        c.Tick -= s.minTick;
        list.push_back(std::move(c));
      }
  }
}

void patternEditor::cut() {
  copy();
  deleteSelectedEvents();
}

void patternEditor::paste(bool mix) {
  selection s = getSelection();
  int64_t t0 = s.minTick;
  int k0 = std::max(0, s.minTrack);
  int trackCount = static_cast<int>(song->Tracks.size());
  int n = static_cast<int>(copiedEvents.size());
  editAction a;
  if (!mix) {
    // Clear the area the clipboard covers.
    for (int k = k0; k < k0 + n && k < trackCount; k++)
      for (const auto& e : song->Tracks[static_cast<size_t>(k)]->Events)
        if (e.Tick >= t0 && e.Tick - t0 <= copyTicks) a.beforeEvents.push_back(e.clone());
  }
  for (int i = 0; i < n && k0 + i < trackCount; i++) {
    // A mix keeps the events already there: the ticks they hold, found once per track.
    std::unordered_set<int64_t> taken;
    if (mix) {
      const auto& events = song->Tracks[static_cast<size_t>(k0 + i)]->Events;
      taken.reserve(events.size());
      for (const auto& e : events) taken.insert(e.Tick);
    }
    for (const auto& e : copiedEvents[static_cast<size_t>(i)]) {
      trackEvent c = e.clone();
      c.Tick += t0;
      c.track = k0 + i;
      if (mix && taken.count(c.Tick)) continue;
      a.afterEvents.push_back(std::move(c));
    }
  }
  doNewEditAction(std::move(a));
}

}  // namespace orel
