#include "song/tick_index.h"

#include <algorithm>

#include "song/song.h"

namespace orel {

void tickIndex::build(const std::vector<trackEvent>& events) {
  order_.clear();
  order_.reserve(events.size());
  for (size_t i = 0; i < events.size(); i++) order_.push_back({events[i].Tick, static_cast<uint32_t>(i)});
  // Most lists are in tick order but for the events written since (appended
  // at the end): only those are sorted, then merged in, in linear time.
  mergeFrom(static_cast<size_t>(std::is_sorted_until(order_.begin(), order_.end()) - order_.begin()));
}

void tickIndex::mergeFrom(size_t from) {
  auto mid = order_.begin() + static_cast<std::ptrdiff_t>(from);
  if (mid == order_.end()) return;
  if (!std::is_sorted(mid, order_.end())) std::sort(mid, order_.end());
  if (mid == order_.begin() || !(*mid < *(mid - 1))) return;
  // One new entry (a note written) moves into place without a merge buffer.
  if (order_.end() - mid == 1) {
    std::rotate(std::upper_bound(order_.begin(), mid, *mid), mid, order_.end());
    return;
  }
  std::inplace_merge(order_.begin(), mid, order_.end());
}

void tickIndex::appended(const std::vector<trackEvent>& events, size_t from) {
  for (size_t i = from; i < events.size(); i++) order_.push_back({events[i].Tick, static_cast<uint32_t>(i)});
  mergeFrom(from);
}

std::vector<uint32_t> tickIndex::takeFirstAt(std::vector<int64_t> ticks) {
  std::sort(ticks.begin(), ticks.end());
  // The entries to take out, ascending: the first ones of each tick, as many as it is listed.
  std::vector<size_t> taken;
  for (size_t i = 0; i < ticks.size();) {
    size_t j = i;
    while (j < ticks.size() && ticks[j] == ticks[i]) j++;
    auto it = std::lower_bound(order_.begin(), order_.end(), entry{ticks[i], 0});
    for (size_t n = j - i; n > 0 && it != order_.end() && it->tick == ticks[i]; n--, ++it)
      taken.push_back(static_cast<size_t>(it - order_.begin()));
    i = j;
  }
  std::vector<uint32_t> removed;
  removed.reserve(taken.size());
  for (size_t k : taken) removed.push_back(order_[k].position);
  std::sort(removed.begin(), removed.end());
  if (removed.empty()) return removed;
  // The entries between those taken move down in blocks.
  auto at = [this](size_t k) { return order_.begin() + static_cast<std::ptrdiff_t>(k); };
  size_t w = taken[0];
  for (size_t j = 0; j < taken.size(); j++) {
    size_t from = taken[j] + 1, to = j + 1 < taken.size() ? taken[j + 1] : order_.size();
    std::copy(at(from), at(to), at(w));
    w += to - from;
  }
  order_.resize(w);
  // Each position left moves down by the number of positions taken out below it:
  // found by a search among a few, by a table of all positions among many.
  if (removed.size() == 1) {
    for (auto& e : order_) e.position -= e.position > removed[0];
  } else if (removed.size() <= 16) {
    for (auto& e : order_)
      e.position -= static_cast<uint32_t>(std::lower_bound(removed.begin(), removed.end(), e.position) - removed.begin());
  } else {
    std::vector<uint32_t> below(order_.size() + removed.size());
    for (size_t p = 0, k = 0; p < below.size(); p++) {
      below[p] = static_cast<uint32_t>(k);
      if (k < removed.size() && removed[k] == p) k++;
    }
    for (auto& e : order_) e.position -= below[e.position];
  }
  return removed;
}

void tickIndex::retimed(const std::vector<trackEvent>& events, int64_t from) {
  for (auto it = std::lower_bound(order_.begin(), order_.end(), entry{from, 0}); it != order_.end(); ++it)
    it->tick = events[it->position].Tick;
  // Moved back, events may pass earlier ones, and ticks held at the end of the
  // range may meet: rare, and then the whole index is sorted again.
  if (!std::is_sorted(order_.begin(), order_.end())) std::sort(order_.begin(), order_.end());
}

int64_t tickIndex::firstAt(int64_t tick) const {
  auto it = std::lower_bound(order_.begin(), order_.end(), entry{tick, 0});
  return it != order_.end() && it->tick == tick ? static_cast<int64_t>(it->position) : -1;
}

bool tickIndex::nextTick(int64_t after, int64_t& tick) const {
  auto it = std::upper_bound(order_.begin(), order_.end(), after, [](int64_t t, const entry& x) { return t < x.tick; });
  if (it == order_.end()) return false;
  tick = it->tick;
  return true;
}

void tickIndex::positionsIn(int64_t first, int64_t last, std::vector<uint32_t>& out) const {
  out.clear();
  if (first > last) return;
  auto it = std::lower_bound(order_.begin(), order_.end(), entry{first, 0});
  for (; it != order_.end() && it->tick <= last; ++it) out.push_back(it->position);
  // Events of several ticks come in list order, as a scan of the list meets them.
  if (out.size() > 1) std::sort(out.begin(), out.end());
}

}  // namespace orel
