#pragma once
// The events of each track ordered by tick, so the player finds the next event
// time and the events of a step without scanning whole tracks. Each track's
// entry remembers the track object and revision it was read from; refresh
// re-reads only the tracks that changed, moved or are new since.

#include <cstdint>
#include <utility>
#include <vector>

#include "song/song.h"

namespace orel {

class trackIndex {
 public:
  // Reads every track anew.
  void build(const song& s);
  // Reads again the tracks whose entry no longer matches the song.
  void refresh(const song& s);
  bool empty() const { return tracks_.empty(); }

  // The smallest tick above `after` among the track's events, or false.
  bool nextTick(size_t track, int64_t after, int64_t& tick) const;
  // Positions in the track's event list of the events with first <= Tick <= last, in list order.
  void positionsIn(size_t track, int64_t first, int64_t last, std::vector<uint32_t>& out) const;

 private:
  struct entry {
    const track* source = nullptr;
    uint64_t revision = 0;
    size_t size = 0;  // also catches a change made without a new revision that adds or removes events
    std::vector<std::pair<int64_t, uint32_t>> order;  // (tick, position), sorted
  };
  static bool current(const entry& e, const track& t);
  static void read(entry& e, const track& t);

  std::vector<entry> tracks_;
};

}  // namespace orel
