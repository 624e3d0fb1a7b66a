#pragma once
// A track's events by tick: (tick, position in the event list) entries, sorted,
// so that finding events by tick needs no scan of the list, which keeps the
// order the events were written in. The track keeps it in step with its list
// (song/song.h); each change costs a pass over the entries, not a new sort.

#include <cstddef>
#include <cstdint>
#include <compare>
#include <vector>

namespace orel {

struct trackEvent;

class tickIndex {
 public:
  // Reads the whole list.
  void build(const std::vector<trackEvent>& events);
  // The list had its events from `from` on appended.
  void appended(const std::vector<trackEvent>& events, size_t from);
  // For each tick listed (repeats allowed), takes out the first entry at that tick
  // in list order that is still there. Returns the positions taken out, ascending;
  // the positions left are numbered as they will be once the list loses those.
  std::vector<uint32_t> takeFirstAt(std::vector<int64_t> ticks);
  // The list's events whose ticks were at or after `from` have new ticks.
  void retimed(const std::vector<trackEvent>& events, int64_t from);

  size_t size() const { return order_.size(); }
  // The position of the first event at the tick in list order, or -1.
  int64_t firstAt(int64_t tick) const;
  // The smallest tick above `after`, or false.
  bool nextTick(int64_t after, int64_t& tick) const;
  // The positions of the events with first <= Tick <= last, in list order.
  void positionsIn(int64_t first, int64_t last, std::vector<uint32_t>& out) const;
  // Equal when they hold the same entries: an index kept in step equals one read anew.
  bool operator==(const tickIndex&) const = default;

 private:
  // Plain data, so that moving entries is a memmove.
  struct entry {
    int64_t tick;
    uint32_t position;
    auto operator<=>(const entry&) const = default;
  };
  // Sorts the entries from `from` on and merges them with the sorted ones before.
  void mergeFrom(size_t from);

  std::vector<entry> order_;
};

}  // namespace orel
