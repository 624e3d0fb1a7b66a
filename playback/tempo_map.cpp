/*
 * Converts ticks to nanoseconds through segments of constant tempo. The map is built by putting
 * the tempo changes in playing order and adding up the waits between them; a lookup then needs
 * only the segment holding the tick.
 */
#include "playback/tempo_map.h"

#include <algorithm>
#include <limits>

#include "playback/player.h"

namespace orel {
namespace {

constexpr int64_t maxNs = std::numeric_limits<int64_t>::max();

int64_t addNs(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_add_overflow(a, b, &r) ? maxNs : r;
}

}  // namespace

double applyTempoChange(double bpm, const trackEvent& e) {
  // bpm comes first, so the ratio is not an integer division: 120 with bytes 3 and 2 gives 180.
  return e.FloatData != 0 ? e.FloatData : bpm * e.ByteData1 / e.ByteData2;
}

tempoMap tempoMap::of(const song& s) {
  struct change {
    int64_t tick;
    size_t track;
    const trackEvent* e;
  };
  std::vector<change> changes;
  for (size_t i = 0; i < s.Tracks.size(); i++) {
    const track& t = *s.Tracks[i];
    if (t.Channel > 15) continue;  // the player plays nothing of such a track
    for (const auto& e : t.Events)
      if (e.Type == tempoChangeEvent) changes.push_back({e.Tick, i, &e});
  }
  // The player applies the events of a tick track by track, each track in list order.
  std::stable_sort(changes.begin(), changes.end(), [](const change& a, const change& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
  });
  tempoMap m;
  for (const auto& c : changes) {
    segment& last = m.segments_.back();
    if (c.tick > last.tick) {
      m.segments_.push_back({c.tick, addNs(last.ns, durationFromTicks(c.tick - last.tick, last.bpm)), last.bpm});
    }
    // back() is read again because push_back may have moved the segments and left last dangling.
    // Changes at one tick compound in one segment.
    m.segments_.back().bpm = applyTempoChange(m.segments_.back().bpm, *c.e);
  }
  return m;
}

int64_t tempoMap::nsAt(int64_t tick) const {
  if (tick <= 0) return 0;
  auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                [](int64_t t, const segment& s) { return t < s.tick; });
  // There is a segment before after, since the first starts at 0 and tick is positive. With 120
  // BPM changing to 60 at tick 960, tick 1440 gives 500,000,000 + 500,000,000 ns.
  const segment& s = *(after - 1);
  return addNs(s.ns, durationFromTicks(tick - s.tick, s.bpm));
}

}  // namespace orel
