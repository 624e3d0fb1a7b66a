/*
 * Drives the dialog's typed questions the way a user would: a test asks a question, submits text
 * or presses keys, then checks the value handed to the callback or the message that took the
 * question's place. Rejected input must leave the callback uncalled. The dialog and the captured
 * result are shared by the steps of a test, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/dialog_driver.h"
#include "ui/dialog.h"

namespace orel {
namespace {

constexpr int32_t keyTab = '\t';
const double inf = INFINITY;

using testing::answer;
using testing::shownMessage;

TEST(DialogReaders, GetInt) {
  dialog d;
  std::optional<int64_t> got;
  // Asked anew before each answer, because an answer ends the question either with an error
  // message or by closing the dialog.
  auto ask = [&] { d.getInt("Velocity:", 1, 127, [&](int64_t v) { got = v; }); };
  ask();
  EXPECT_EQ(d.size, 3);
  answer(d, "abc");
  EXPECT_EQ(shownMessage(d), "Invalid syntax.");
  ask();
  answer(d, "200");
  EXPECT_EQ(shownMessage(d), "Value must be in range [1, 127].");
  ask();
  // Larger than the biggest int64_t, 9223372036854775807, yet still reported as out of range and
  // not as bad syntax.
  answer(d, "12345678901234567890");
  EXPECT_EQ(shownMessage(d), "Value must be in range [1, 127].");
  EXPECT_FALSE(got);
  ask();
  answer(d, "64");
  EXPECT_EQ(got, 64);
  EXPECT_FALSE(d.shown);
}

TEST(DialogReaders, GetFloat) {
  dialog d;
  std::optional<double> got;
  // NaN compares false with both bounds, so a plain "below min or above max" test would let it
  // through.
  for (const char* bad : {"-1", "nan"}) {
    d.getFloat("Beat:", 0, inf, [&](double v) { got = v; });
    EXPECT_EQ(d.size, 8);
    answer(d, bad);
    EXPECT_EQ(shownMessage(d), "Value must be in range [0.00, +Inf].") << bad;
  }
  d.getFloat("Beat:", 0, inf, [&](double v) { got = v; });
  answer(d, "x");
  EXPECT_EQ(shownMessage(d), "Invalid syntax.");
  d.getFloat("Beat:", 0, inf, [&](double v) { got = v; });
  answer(d, "2.5");
  EXPECT_EQ(got, 2.5);
}

TEST(DialogReaders, GetNamedInts) {
  dialog d;
  std::vector<int64_t> got;
  auto ask = [&] {
    // Cleared so that a result left from the previous round can't satisfy the next check.
    got.clear();
    d.getNamedInts("Program:", {0, 0}, {{"Acoustic Grand Piano", "0"}, {"Bright Piano", "1 5"}},
                   [&](std::vector<int64_t> v) { got = v; });
  };
  // Numbers past the two defaults are dropped, fewer are not padded, and a name prefix in any case
  // yields that entry's numbers.
  const std::pair<const char*, std::vector<int64_t>> good[] = {{"5 7", {5, 7}}, {"5", {5}}, {"5 7 9", {5, 7}},
                                                             {"bright", {1, 5}}, {"acou", {0}}};
  for (const auto& [text, want] : good) {
    ask();
    answer(d, text);
    EXPECT_EQ(got, want) << text;
  }
  const std::pair<const char*, const char*> bad[] = {
      {"5 -", "Invalid syntax."}, {"200", "Invalid syntax."}, {"5 200", "Value must be in range [0, 127]."}};
  for (const auto& [text, want] : bad) {
    ask();
    answer(d, text);
    EXPECT_EQ(shownMessage(d), want) << text;
    EXPECT_TRUE(got.empty());
  }
  ask();
  EXPECT_EQ(d.size, 21);
  EXPECT_EQ(d.curTargets.size(), 2u);
}

TEST(DialogReaders, TabCompletesTheBestEntry) {
  dialog d;
  d.getNamedInts("Drum:", {0}, {{"Metronome Click", "33"}, {"Metronome Bell", "34"}}, nullptr);
  d.accept = true;
  // Both names match "met", but only "Metronome Bell" has a "b", which leaves one target for Tab
  // to complete.
  d.typed("met b");
  ASSERT_EQ(d.curTargets.size(), 1u);
  d.keyPressed(keyTab, false);
  EXPECT_EQ(d.input, "Metronome Bell");
  EXPECT_EQ(d.curTargets.front().display, "Metronome Bell");
}

TEST(DialogReaders, YesNo) {
  dialog d;
  int yes = 0;
  d.askYesNo("Create new song? (y/n)", [&] { yes++; });
  d.keyPressed('x', false);
  EXPECT_TRUE(d.shown);
  d.keyPressed('y', false);
  EXPECT_EQ(yes, 1);
  // The counter is kept from the first question, so a value still at 1 proves that "n" ran
  // nothing.
  d.askYesNo("again?", [&] { yes++; });
  d.keyPressed('n', false);
  EXPECT_FALSE(d.shown);
  EXPECT_EQ(yes, 1);
}

}  // namespace
}  // namespace orel
