// The track's edits keep its tick index exactly as a fresh reading of the list
// would make it, and do to the list what the plain vector operations would.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "song/song.h"

namespace orel {
namespace {

constexpr int64_t big = INT64_MAX, small = INT64_MIN;

trackEvent tagged(int64_t tick, int tag) {
  trackEvent e;
  e.Tick = tick;
  e.FloatData = tag;  // tells equal ticks apart
  return e;
}

// What the edits are meant to do, on a plain list.
struct model {
  std::vector<trackEvent> events;

  void eraseFirstAt(const std::vector<int64_t>& ticks) {
    for (int64_t t : ticks) {
      auto it = std::find_if(events.begin(), events.end(), [t](const trackEvent& e) { return e.Tick == t; });
      if (it != events.end()) events.erase(it);
    }
  }
  void shiftTicks(int64_t from, int64_t offset) {
    for (auto& e : events)
      if (e.Tick >= from) {
        int64_t out;
        e.Tick = __builtin_add_overflow(e.Tick, offset, &out) ? (offset > 0 ? big : small) : out;
      }
  }
};

void expectSame(const track& t, const model& m, const std::string& where) {
  ASSERT_EQ(t.Events.size(), m.events.size()) << where;
  for (size_t i = 0; i < m.events.size(); i++) {
    ASSERT_EQ(t.Events[i].Tick, m.events[i].Tick) << where << ", event " << i;
    ASSERT_EQ(t.Events[i].FloatData, m.events[i].FloatData) << where << ", event " << i;
  }
  tickIndex fresh;
  fresh.build(t.Events);
  ASSERT_TRUE(t.ticks() == fresh) << where;
}

TEST(TickIndex, EditsKeepItAsAFreshReadingWouldHaveIt) {
  for (unsigned seed = 1; seed <= 30; seed++) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Few distinct ticks, so that many events share one; now and then one near the ends of the range.
    auto tick = [&]() -> int64_t {
      switch (pick(12)) {
        case 0: return big - pick(3);
        case 1: return small + pick(3);
        default: return (pick(40) - 8) * 60;
      }
    };
    track t;
    model m;
    int tag = 0;
    for (int step = 0; step < 300; step++) {
      std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      switch (pick(7)) {
        case 0:
        case 1: {  // a note written, or a paste of several
          std::vector<trackEvent> list;
          for (int n = pick(3) ? 1 : pick(12); n > 0; n--) list.push_back(tagged(tick(), tag++));
          t.append(list);
          m.events.insert(m.events.end(), list.begin(), list.end());
          break;
        }
        case 2:
        case 3: {  // events removed, a tick listed more often than it is held, or not held at all
          std::vector<int64_t> ticks;
          for (int n = pick(4) ? 1 : pick(40); n > 0; n--)
            ticks.push_back(!m.events.empty() && pick(4) ? m.events[static_cast<size_t>(pick(static_cast<int>(m.events.size())))].Tick
                                                         : tick());
          t.eraseFirstAt(ticks);
          m.eraseFirstAt(ticks);
          break;
        }
        case 4:
        case 5: {  // time inserted or deleted; shifts that overflow hold the ticks at the ends
          int64_t from = tick(), offset = pick(5) ? (pick(9) - 4) * 60 : (pick(2) ? big : small);
          t.shiftTicks(from, offset);
          m.shiftTicks(from, offset);
          break;
        }
        default:  // a change straight to the list, as a file read makes it
          t.Events.push_back(tagged(tick(), tag++));
          if (pick(2)) t.changed();
          m.events.push_back(t.Events.back());
          break;
      }
      expectSame(t, m, where);
    }
  }
}

TEST(TickIndex, LookupsByTick) {
  track t;
  t.append({tagged(20, 0), tagged(10, 1), tagged(30, 2), tagged(10, 3), tagged(20, 4)});
  EXPECT_EQ(t.getEventAtTick(10)->FloatData, 1);  // the first in list order
  EXPECT_EQ(t.getEventAtTick(25), nullptr);
  std::vector<uint32_t> in;
  t.ticks().positionsIn(10, 20, in);
  EXPECT_EQ(in, (std::vector<uint32_t>{0, 1, 3, 4}));  // in list order
  t.ticks().positionsIn(21, 20, in);
  EXPECT_TRUE(in.empty());
  int64_t next = 0;
  ASSERT_TRUE(t.ticks().nextTick(10, next));
  EXPECT_EQ(next, 20);
  EXPECT_FALSE(t.ticks().nextTick(30, next));
  // A copy of the track (an edit's record) carries an index that holds for its list.
  track copy = t;
  copy.eraseFirstAt({10});
  EXPECT_EQ(copy.getEventAtTick(10)->FloatData, 3);
  EXPECT_EQ(t.getEventAtTick(10)->FloatData, 1);
}

}  // namespace
}  // namespace orel
