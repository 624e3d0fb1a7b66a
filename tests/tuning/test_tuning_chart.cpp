#include <gtest/gtest.h>

#include <cmath>

#include "tuning/keymap_generators.h"
#include "tuning/scala.h"
#include "tuning/tuning_chart.h"

namespace orel {
namespace {

TEST(TuningChart, PitchesOfOnePeriodWithKeysNamesAndCents) {
  auto [km, err] = newKeymap("12edo-trad.csv");
  ASSERT_TRUE(err.ok());
  tuningChart c = newTuningChart(*km);
  EXPECT_EQ(c.name, "12edo-trad");
  EXPECT_DOUBLE_EQ(c.periodCents, 1200);
  ASSERT_EQ(c.marks.size(), 12u);
  for (int i = 0; i < 12; i++) EXPECT_NEAR(c.marks[i].cents, 100 * i, 1e-9);
  EXPECT_EQ(c.marks[0].keys, "Q I 1");  // computer keys first, at most three
  EXPECT_EQ(c.marks[0].name, "C");
  EXPECT_EQ(c.marks[7].keys, "T B");
  EXPECT_EQ(c.marks[7].name, "G");
  ASSERT_EQ(c.reference.size(), 12u);
  EXPECT_EQ(c.reference[1].name, "C#");
  EXPECT_EQ(c.reference[11].cents, 1100);

  auto [centaur, e2] = newKeymap("centaur.csv");
  tuningChart j = newTuningChart(*centaur);
  ASSERT_EQ(j.marks.size(), 12u);
  EXPECT_NEAR(j.marks[7].cents, 1200 * std::log2(1.5), 1e-6);
  EXPECT_EQ(j.marks[7].name, "G-");
}

TEST(TuningChart, PeriodsOtherThanTheOctaveAndKeysThatPlayNothing) {
  // 13 divisions of the tritave: the period is the tritave, 12-EDO goes on to 1900 cents.
  tuningChart t = newTuningChart(*genEqualDivisionKeymap(13, 12 * std::log2(3.0)));
  EXPECT_NEAR(t.periodCents, 1200 * std::log2(3.0), 1e-6);
  // The 13 steps, and the octave keys "1" and "A" (2/1 and 1/2) folded into the tritave.
  ASSERT_EQ(t.marks.size(), 15u);
  auto keysAt = [&](double cents) {
    for (const auto& m : t.marks)
      if (std::fabs(m.cents - cents) < 1e-6) return m.keys;
    return std::string("none");
  };
  EXPECT_EQ(keysAt(t.periodCents - 1200), "A");
  EXPECT_EQ(keysAt(1200), "1");
  EXPECT_EQ(t.reference.size(), 20u);
  EXPECT_EQ(t.reference.back().name, "G");
  // A mapping's unmapped keys and the modifiers are left out; a degree only a MIDI row
  // plays is named by its row.
  auto km = keymapFromScl("t\n2\n3/2\n2/1\n", "t", std::string_view("3\n0\n127\n60\n69\n440\n2\n0\nx\n1\n"));
  ASSERT_TRUE(km.ok()) << km.err().text;
  (*km)->Items.push_back(keyInfo{"=", true, 0, "#", sharePitch(ratioPitch(9, 8))});
  tuningChart m = newTuningChart(**km);
  EXPECT_NEAR(m.periodCents, 1200, 1e-6);
  std::vector<std::string> keys;
  for (const auto& mark : m.marks) keys.push_back(mark.keys);
  // The rows are shifted by the mapping's reference: their pitches are marks of their own.
  EXPECT_EQ(keys.front(), "Q E 1");
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "="), 0);
  for (const auto& mark : m.marks) EXPECT_TRUE(std::isfinite(mark.cents));
}

}  // namespace
}  // namespace orel
