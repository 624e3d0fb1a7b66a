/*
 * Finds the bends that belong to one note by walking the later events of its track in tick order
 * until another note event ends its reach.
 */
#include "song/note_bends.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "song/song.h"

namespace orel {

std::vector<uint32_t> bendsOfNote(const track& t, uint32_t notePosition) {
  std::vector<uint32_t> after;
  t.ticks().positionsIn(t.Events[notePosition].Tick + 1, std::numeric_limits<int64_t>::max(), after);
  std::vector<std::pair<int64_t, uint32_t>> byTick;
  for (uint32_t p : after) byTick.emplace_back(t.Events[p].Tick, p);
  // The walk stops at the first note event, so the positions must be in tick order first.
  std::stable_sort(byTick.begin(), byTick.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint32_t> bends;
  for (auto [tick, p] : byTick) {
    trackEventType type = t.Events[p].Type;
    if (type == noteOnEvent || type == drumNoteEvent || type == noteOffEvent) break;
    if (type == pitchBendEvent) bends.push_back(p);
  }
  return bends;
}

}  // namespace orel
