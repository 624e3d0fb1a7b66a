#include "playback/track_index.h"

#include <algorithm>
#include <limits>

namespace orel {

void trackIndex::build(const song& s) {
  tracks_.assign(s.Tracks.size(), {});
  for (size_t t = 0; t < s.Tracks.size(); t++) {
    const auto& events = s.Tracks[t]->Events;
    auto& idx = tracks_[t];
    idx.reserve(events.size());
    for (size_t i = 0; i < events.size(); i++) idx.emplace_back(events[i].Tick, static_cast<uint32_t>(i));
    std::sort(idx.begin(), idx.end());
  }
}

bool trackIndex::nextTick(size_t track, int64_t after, int64_t& tick) const {
  if (track >= tracks_.size()) return false;
  const auto& idx = tracks_[track];
  auto it = std::upper_bound(idx.begin(), idx.end(), std::pair{after, std::numeric_limits<uint32_t>::max()});
  if (it == idx.end()) return false;
  tick = it->first;
  return true;
}

void trackIndex::positionsIn(size_t track, int64_t first, int64_t last, std::vector<uint32_t>& out) const {
  out.clear();
  if (track >= tracks_.size() || first > last) return;
  const auto& idx = tracks_[track];
  auto it = std::lower_bound(idx.begin(), idx.end(), std::pair{first, uint32_t{0}});
  for (; it != idx.end() && it->first <= last; ++it) out.push_back(it->second);
  // Events of several ticks play in list order, as a scan of the track would play them.
  if (out.size() > 1) std::sort(out.begin(), out.end());
}

}  // namespace orel
