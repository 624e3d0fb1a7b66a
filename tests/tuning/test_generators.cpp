/*
 * Checks the keymaps built by rule: equal divisions, rank-2 scales, isomorphic layouts and scale
 * layouts. Each generator result is examined through its Items, where position matters as well as
 * content, so keysOf reads keys by index while at looks them up by name. The MIDI side is checked
 * through the entries whose keys start with "m" and through midimap, which holds semitones
 * relative to note 60.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tuning/keymap.h"
#include "tuning/keymap_generators.h"

namespace orel {
namespace {

// A missing key records a failure without stopping the test, and the static empty entry gives the
// returned reference something that outlives the call.
const keyInfo& at(const keymap& km, const std::string& key) {
  static const keyInfo none;
  const keyInfo* k = km.find(key);
  EXPECT_TRUE(k) << "no entry " << key;
  return k ? *k : none;
}

// Stops at the end of Items, so a keymap that is too short shows up as a shorter list in the
// comparison and not as a read out of range.
std::vector<std::string> keysOf(const keymap& km, size_t from, size_t count) {
  std::vector<std::string> keys;
  for (size_t i = from; i < from + count && i < km.Items.size(); i++) keys.push_back(km.Items[i].Key);
  return keys;
}

// Expects single spaces: two in a row would yield an empty key, while one at the end adds nothing.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0, j; i < s.size(); i = j + 1) {
    j = s.find(' ', i);
    if (j == std::string::npos) j = s.size();
    out.push_back(s.substr(i, j - i));
  }
  return out;
}

TEST(Generators, TwelveEdo) {
  auto km = genEqualDivisionKeymap(12, 12);
  EXPECT_EQ(km->Name, "12edo");
  // Thirteen upper keys, thirteen MIDI rows, two octave keys and thirteen lower keys, in that
  // order. This must be an ASSERT, because the loops below index Items directly.
  ASSERT_EQ(km->Items.size(), 13u + 13 + 2 + 13);
  EXPECT_EQ(keysOf(*km, 0, 13), split("Q 2 W 3 E 4 R 5 T 6 Y 7 U"));
  for (int i = 0; i <= 12; i++) {
    EXPECT_EQ(km->Items[i].pitch(), stepPitch(i, 12));
    // Degrees count from 1 and wrap at the octave, so i = 12 is named "1'" again, like i = 0.
    EXPECT_EQ(km->Items[i].Name, std::to_string(i % 12 + 1) + "'");
    EXPECT_EQ(km->Items[13 + i].Key, "m" + std::to_string(60 + i));
    EXPECT_EQ(km->Items[13 + i].Name, "");
  }
  EXPECT_EQ(keysOf(*km, 26, 2), split("1 A"));
  EXPECT_EQ(keysOf(*km, 28, 13), split("Z S X D C F V G B H N J M"));
  for (int i = 0; i <= 12; i++) {
    // The lower keys start an octave down and end on the unison: Z is step -12 and M is step 0,
    // the same pitch as Q.
    EXPECT_EQ(km->Items[28 + i].pitch(), stepPitch(i - 12, 12));
    EXPECT_EQ(km->Items[28 + i].Name, "");
  }
  // One note is one semitone here, so note 0 lies 60 below middle C and note 127 lies 67 above it.
  EXPECT_EQ(km->midimap[0], -60);
  EXPECT_EQ(km->midimap[127], 67);
}

TEST(Generators, SmallAndNonOctaveDivisions) {
  auto five = genEqualDivisionKeymap(5, 12);
  // Both ends of the octave get a key, so five divisions take six keys, and Y, at step 5, is named
  // as the unison again.
  EXPECT_EQ(keysOf(*five, 0, 6), split("Q W E R T Y"));
  EXPECT_EQ(at(*five, "Y").Name, "1'");
  EXPECT_EQ(at(*five, "Y").pitch(), stepPitch(5, 5));
  for (auto key : split("Z X C V B N")) EXPECT_TRUE(five->find(key)) << key;
  EXPECT_EQ(at(*five, "N").pitch(), stepPitch(0, 5));

  const double tritave = 12 * std::log2(3.0);
  auto edt = genEqualDivisionKeymap(19, tritave);
  EXPECT_EQ(edt->Name, "19edt");
  for (size_t i = 0; i < upperKeys.size(); i++)
    EXPECT_EQ(at(*edt, std::string(upperKeys[i])).pitch(), stepPitch(i, 19, tritave));
  // Z lies one tritave below Q, about -19.02, and is held as plain semitones, not as a step.
  const pitchSrc& z = at(*edt, "Z").pitch();
  EXPECT_TRUE(z.isPlain());
  EXPECT_DOUBLE_EQ(z.Float, -tritave);
  EXPECT_EQ(genEqualDivisionKeymap(13, tritave)->Name, "13edt");
}

TEST(Generators, FortyOneEdoFillsAllFourRows) {
  auto km = genEqualDivisionKeymap(41, 12);
  EXPECT_EQ(km->Name, "41edo");
  EXPECT_EQ(at(*km, "Q").pitch(), stepPitch(0, 41));
  EXPECT_EQ(at(*km, "Q").Name, "1'");
  // With this many degrees the lower rows run downwards from just below Q. Step -1 is degree 40 of
  // the octave below, hence the name "41'".
  EXPECT_EQ(at(*km, "/").pitch(), stepPitch(-1, 41));
  EXPECT_EQ(at(*km, "/").Name, "41'");
  EXPECT_EQ(at(*km, ";").pitch(), stepPitch(-2, 41));
  EXPECT_EQ(at(*km, ";").Name, "40'");
  EXPECT_EQ(at(*km, "Z").Name, "23'");
  // The upper keys cover steps 0 to 18 and the lower ones -1 to -19, which are degrees 40 down to
  // 22. Degrees 19, 20 and 21 have no key, so only their MIDI rows, m79 to m81, carry names; the
  // others stay unnamed so that a name appears once.
  const std::pair<const char*, const char*> rows[] = {{"m60", ""}, {"m78", ""}, {"m79", "20'"},
                                                      {"m80", "21'"}, {"m81", "22'"}, {"m82", ""}, {"m101", ""}};
  for (auto [key, name] : rows) EXPECT_EQ(at(*km, key).Name, name) << key;
  // Q and Z both exist: nothing filled in, 38 keys + 42 rows + 2 octave keys.
  EXPECT_EQ(km->Items.size(), 38u + 42 + 2);
  // Note 101 is 60 + 41, one full octave of steps above middle C.
  EXPECT_EQ(km->midimap[101], 12);
}

TEST(Generators, LargeScalesKeepMidiRowsInRange) {
  auto km = genEqualDivisionKeymap(100, 12);
  // The rows start 36 below middle C, so that they end at 124 instead of passing 127.
  EXPECT_TRUE(km->find("m24"));
  EXPECT_TRUE(km->find("m124"));
  EXPECT_TRUE(km->find("m125") == nullptr);
  // Out-of-range counts are clamped, never divided by zero.
  EXPECT_EQ(genEqualDivisionKeymap(0, 12)->Name, "1edo");
}

// The character that follows "ed" in a keymap name is chosen by interval size with a small
// tolerance: 24.005 still counts as 24, but 7.04, about 0.02 above the fifth of 7.0196, falls to
// "x".
TEST(Generators, EdxChar) {
  const std::pair<double, const char*> cases[] = {
      {12, "o"}, {24, "4"}, {36, "8"}, {24.005, "4"}, {7.02, "f"}, {7.0196, "f"}, {19.02, "t"}, {19.0196, "t"},
      {13, "x"}, {7.04, "x"}};
  for (auto [x, want] : cases) EXPECT_EQ(getEdxChar(x), want) << x;
}

TEST(Generators, Rank2) {
  auto pyth = genRank2Keymap(ratioPitch(2, 1), ratioPitch(3, 2), 7);
  ASSERT_TRUE(pyth.ok()) << pyth.err().text;
  EXPECT_EQ((*pyth)->Name, "gen-rank2");
  // Stacking fifths gives 1, 3/2, 9/4 and so on. Each is folded into the period, 9/4 to 9/8, then
  // the seven are sorted and the period itself closes the list.
  const pitchSrc want[] = {ratioPitch(1, 1),     ratioPitch(9, 8),   ratioPitch(81, 64),   ratioPitch(729, 512),
                           ratioPitch(3, 2),     ratioPitch(27, 16), ratioPitch(243, 128), ratioPitch(2, 1)};
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ((*pyth)->Items[i].pitch(), want[i]) << i;
    EXPECT_EQ((*pyth)->Items[i].Key, keyboardRows[1][i]);
  }
  EXPECT_EQ(at(**pyth, "Z").pitch(), ratioPitch(1, 2));

  auto tritone = genRank2Keymap(stepPitch(6, 12), stepPitch(1, 12), 4);
  ASSERT_TRUE(tritone.ok());
  // The period is half an octave, so four notes mean two in each half: 0 and 1, then 6 and 7, with
  // 12 as the closing octave.
  for (int i = 0; i < 5; i++)
    EXPECT_EQ((*tritone)->Items[i].pitch(), stepPitch(std::array{0, 1, 6, 7, 12}[i], 12)) << i;

  // 127 notes of a ratio generator: powers past 64 bits become plain values, still in order.
  auto many = genRank2Keymap(ratioPitch(2, 1), ratioPitch(3, 2), 127);
  ASSERT_TRUE(many.ok());
  double last = -1;
  for (const auto& k : (*many)->Items) {
    // Only the MIDI rows run through the whole scale in order; the lower-case test does not catch
    // the key M.
    if (k.Key[0] != 'm') continue;
    EXPECT_GE(k.pitch().semitones(), last) << k.Key;
    last = k.pitch().semitones();
  }
  EXPECT_EQ(last, 12);
}

TEST(Generators, Rank2Refusals) {
  // The first check that fails decides the message. 5\12 goes into the octave 2.4 times, so it is
  // refused at once, and so are 0 and NaN; 1/2 divides it evenly, as -1, and is refused only for
  // its sign. 6\12 makes two periods, among which 5 notes cannot be shared equally.
  const std::tuple<pitchSrc, int64_t, std::string> cases[] = {
      {stepPitch(5, 12), 4, "octave must be divisible by period"},
      {plainPitch(0), 4, "octave must be divisible by period"},
      {plainPitch(NAN), 4, "octave must be divisible by period"},
      {ratioPitch(1, 2), 4, "period must be greater than 0"},
      {stepPitch(6, 12), 5, "number of notes must be a multiple of 2, the number of periods in the octave"},
      {stepPitch(1, 12), 6, "number of notes must be a multiple of 12, the number of periods in the octave"},
      {ratioPitch(2, 1), 0, "number of notes must be 1 to 65535"},
  };
  for (const auto& [period, n, message] : cases) {
    auto r = genRank2Keymap(period, ratioPitch(3, 2), n);
    ASSERT_FALSE(r.ok()) << period.String() << " " << n;
    EXPECT_EQ(r.err().text, message);
  }
}

TEST(Generators, IsomorphicLayoutMatchesWickiHayden) {
  auto iso = genIsoKeymap(stepPitch(2, 12), stepPitch(7, 12));
  EXPECT_EQ(iso->Name, "gen-iso");
  ASSERT_EQ(iso->Items.size(), 40u);
  // G is the origin, one key to the right adds 2 steps and one row up adds 7. "/" is six keys
  // right of V in the row below G: 6 * 2 - 7 = 5.
  const std::pair<const char*, int> examples[] = {{"G", 0}, {"H", 2}, {"Y", 7}, {"V", -7}, {"T", 5}, {"/", 5}, {"1", 2}};
  for (auto [key, step] : examples) EXPECT_EQ(at(*iso, key).pitch(), stepPitch(step, 12)) << key;
  EXPECT_EQ(at(*iso, "G").Name, "(0.0)");
  EXPECT_EQ(at(*iso, "V").Name, "(0.-1)");
  EXPECT_EQ(keysOf(*iso, 0, 5), split("G H F Y V"));
  for (double v : iso->midimap) EXPECT_EQ(v, 0);

  auto [wicki, err] = newKeymap("wicki-hayden.csv");
  ASSERT_TRUE(err.ok());
  for (const auto& k : wicki->Items) EXPECT_EQ(at(*iso, k.Key).pitch(), k.pitch()) << k.Key;

  // Entries come by distance from G.
  int prev = 0;
  for (const auto& k : iso->Items) {
    int x, y;
    // The name holds the key's column and row offsets from G, which gives the distance back
    // without knowing the keyboard layout.
    ASSERT_EQ(std::sscanf(k.Name.c_str(), "(%d.%d)", &x, &y), 2);
    EXPECT_GE(std::abs(x) + std::abs(y), prev) << k.Key;
    prev = std::abs(x) + std::abs(y);
  }
}

TEST(Generators, ScaleLayoutWithLongScales) {
  // 20 or more degrees: the lower rows run down from just below the unison.
  std::vector<pitchSrc> s;
  // Both the unison and the octave are in the list, so 23 entries describe 22 degrees.
  for (int i = 0; i <= 22; i++) s.push_back(stepPitch(i, 22));
  auto km = genScaleKeymap("s", s);
  // Entries alternate between the two directions: step 0, -1, 1, -2.
  EXPECT_EQ(keysOf(*km, 0, 4), split("Q / 2 ;"));
  EXPECT_EQ(at(*km, "/").pitch(), stepPitch(-1, 22));
  EXPECT_EQ(at(*km, "/").Name, "22'");
  EXPECT_EQ(at(*km, "Z").pitch(), stepPitch(-19, 22));
  // A degenerate list lays out nothing but the octave keys.
  EXPECT_EQ(keysOf(*genScaleKeymap("one", {ratioPitch(1, 1)}), 0, 5), split("1 A"));
}

}  // namespace
}  // namespace orel
