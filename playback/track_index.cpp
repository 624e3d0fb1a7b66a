#include "playback/track_index.h"

#include <algorithm>
#include <limits>

namespace orel {

bool trackIndex::current(const entry& e, const track& t) {
  return e.source == &t && e.revision == t.revision && e.size == t.Events.size();
}

void trackIndex::read(entry& e, const track& t) {
  e.source = &t;
  e.revision = t.revision;
  e.size = t.Events.size();
  e.order.clear();
  e.order.reserve(t.Events.size());
  for (size_t i = 0; i < t.Events.size(); i++) e.order.emplace_back(t.Events[i].Tick, static_cast<uint32_t>(i));
  // Most tracks are in tick order but for the events written since (appended
  // at the end): only those are sorted, then merged in, in linear time.
  auto byTick = [](const auto& a, const auto& b) { return a.first < b.first; };
  auto sortedEnd = std::is_sorted_until(e.order.begin(), e.order.end(), byTick);
  if (sortedEnd == e.order.end()) return;
  std::sort(sortedEnd, e.order.end());
  std::inplace_merge(e.order.begin(), sortedEnd, e.order.end());
}

void trackIndex::build(const song& s) {
  tracks_.assign(s.Tracks.size(), {});
  for (size_t t = 0; t < s.Tracks.size(); t++) read(tracks_[t], *s.Tracks[t]);
}

void trackIndex::refresh(const song& s) {
  tracks_.resize(s.Tracks.size());
  for (size_t t = 0; t < s.Tracks.size(); t++)
    if (!current(tracks_[t], *s.Tracks[t])) read(tracks_[t], *s.Tracks[t]);
}

bool trackIndex::nextTick(size_t track, int64_t after, int64_t& tick) const {
  if (track >= tracks_.size()) return false;
  const auto& idx = tracks_[track].order;
  auto it = std::upper_bound(idx.begin(), idx.end(), after, [](int64_t t, const auto& x) { return t < x.first; });
  if (it == idx.end()) return false;
  tick = it->first;
  return true;
}

void trackIndex::positionsIn(size_t track, int64_t first, int64_t last, std::vector<uint32_t>& out) const {
  out.clear();
  if (track >= tracks_.size() || first > last) return;
  const auto& idx = tracks_[track].order;
  auto it = std::lower_bound(idx.begin(), idx.end(), first, [](const auto& x, int64_t t) { return x.first < t; });
  for (; it != idx.end() && it->first <= last; ++it) out.push_back(it->second);
  // Events of several ticks play in list order, as a scan of the track would play them.
  if (out.size() > 1) std::sort(out.begin(), out.end());
}

}  // namespace orel
