#pragma once
// The events of each track ordered by tick, so the player finds the next event
// time and the events of a step without scanning whole tracks. It reflects the
// song as it was when built: build it again after the song changes.

#include <cstdint>
#include <utility>
#include <vector>

#include "song/song.h"

namespace orel {

class trackIndex {
 public:
  void build(const song& s);
  bool empty() const { return tracks_.empty(); }

  // The smallest tick above `after` among the track's events, or false.
  bool nextTick(size_t track, int64_t after, int64_t& tick) const;
  // Positions in the track's event list of the events with first <= Tick <= last, in list order.
  void positionsIn(size_t track, int64_t first, int64_t last, std::vector<uint32_t>& out) const;

 private:
  std::vector<std::vector<std::pair<int64_t, uint32_t>>> tracks_;  // (tick, position), sorted
};

}  // namespace orel
