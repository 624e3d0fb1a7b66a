// What an output sends again after a cycle that the server may have discarded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/cycle_replay.h"
#include "platform/format.h"

namespace orel {
namespace {

using bytes = std::vector<uint8_t>;

std::string hex(std::span<const uint8_t> m) {
  std::string out;
  for (uint8_t b : m) out += strprintf(out.empty() ? "%02X" : " %02X", b);
  return out;
}

// Everything left to replay, taken as the process callback takes it.
std::vector<std::string> drain(cycleReplay& r) {
  std::vector<std::string> out;
  for (auto m = r.next(); !m.empty(); m = r.next()) {
    out.push_back(hex(m));
    r.replayed();
  }
  return out;
}

TEST(CycleReplay, RepeatsWhatIsHarmlessToRepeatInOrder) {
  struct row {
    const char* what;
    std::vector<bytes> cycle;
    std::vector<std::string> replay;
  };
  const row rows[] = {
      {"system-on and the bend range",
       {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {0xB3, 0x65, 0x00}, {0xB3, 0x64, 0x00}, {0xB3, 0x06, 0x18}},
       {"F0 7E 7F 09 01 F7", "B3 65 00", "B3 64 00", "B3 06 18"}},
      {"program, bend and pressure", {{0xC1, 0x05}, {0xE1, 0x00, 0x40}, {0xD1, 0x30}, {0xA1, 0x3C, 0x10}},
       {"C1 05", "E1 00 40", "D1 30", "A1 3C 10"}},
      // A note-on is never struck twice; its note-off is repeated, and so is a
      // note-off as a note-on of velocity 0.
      {"notes", {{0xE2, 0x00, 0x40}, {0x92, 0x3C, 0x64}, {0x82, 0x3C, 0x00}, {0x92, 0x3E, 0x00}},
       {"E2 00 40", "82 3C 00", "92 3E 00"}},
      // A note-off followed by a new note-on of its key would end the new note.
      {"a key struck again", {{0x90, 0x3C, 0x00}, {0x91, 0x3C, 0x00}, {0x90, 0x3C, 0x50}},
       {"91 3C 00"}},
      {"nothing", {}, {}},
  };
  for (const auto& r : rows) {
    cycleReplay replay;
    replay.startCycle(false);
    for (const auto& m : r.cycle) replay.wrote(m);
    EXPECT_TRUE(replay.next().empty()) << r.what;
    replay.startCycle(true);
    EXPECT_EQ(drain(replay), r.replay) << r.what;
    // A cycle that was not lost is not sent again.
    replay.startCycle(false);
    EXPECT_TRUE(replay.next().empty()) << r.what;
  }
}

// A replay that did not fit in its cycle goes on in the next one; when that cycle may
// be lost as well, what it sent of the replay comes again, then the rest, in order.
TEST(CycleReplay, AReplayCutShortByAnotherChangeKeepsItsOrder) {
  cycleReplay replay;
  replay.startCycle(false);
  for (uint8_t v = 0; v < 4; v++) replay.wrote(bytes{0xB0, 0x07, v});
  replay.startCycle(true);
  replay.replayed();  // B0 07 00 and B0 07 01 fit; the buffer was full then
  replay.replayed();
  replay.startCycle(true);
  EXPECT_EQ(drain(replay), (std::vector<std::string>{"B0 07 00", "B0 07 01", "B0 07 02", "B0 07 03"}));
  // What the last cycle sent, new messages after the replay included, is what comes next.
  replay.wrote(bytes{0xB0, 0x07, 0x04});
  replay.startCycle(true);
  EXPECT_EQ(drain(replay).back(), "B0 07 04");
}

// A cycle of more messages than a run holds is sent again as far as it was kept.
TEST(CycleReplay, ACycleBeyondTheCapacityIsReplayedAsAPrefix) {
  auto replay = std::make_unique<cycleReplay>();
  replay->startCycle(false);
  const size_t n = messageRun::countCapacity + 10;
  for (size_t i = 0; i < n; i++) replay->wrote(bytes{0xB0, uint8_t(i >> 7 & 0x7F), uint8_t(i & 0x7F)});
  replay->startCycle(true);
  auto again = drain(*replay);
  ASSERT_EQ(again.size(), messageRun::countCapacity);
  EXPECT_EQ(again.front(), "B0 00 00");
  EXPECT_EQ(again.back(), strprintf("B0 %02X 7F", unsigned((messageRun::countCapacity - 1) >> 7)));
}

}  // namespace
}  // namespace orel
