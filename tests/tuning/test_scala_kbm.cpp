#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "formats/csv.h"
#include "platform/files.h"
#include "platform/format.h"
#include "support/test_support.h"
#include "tuning/scala.h"
#include "tuning/scala_kbm.h"

namespace orel {
namespace {

const char* const justPentatonic = "just pentatonic\n 5\n 9/8\n 5/4\n 3/2\n 5/3\n 2/1\n";
const char* const twelveEdo = "12edo\n12\n100.\n200.\n300.\n400.\n500.\n600.\n700.\n800.\n900.\n1000.\n1100.\n2/1\n";

std::shared_ptr<keymap> withMapping(const char* scl, const std::string& kbm) {
  auto km = keymapFromScl(scl, "t", kbm);
  EXPECT_TRUE(km.ok()) << km.err().text;
  return km.ok() ? *km : newEmptyKeymap("failed");
}

std::string header(int size, int first, int last, int middle, int ref, double hz, int octave) {
  return strprintf("! a mapping\n%d\n%d\n%d\n%d\n%d\n%f\n!\n%d\n", size, first, last, middle, ref, hz, octave);
}

// The pentatonic scale on the white keys of a piano, A at 440 Hz: worked by hand.
TEST(ScalaKbm, HandWorkedMapping) {
  auto km = withMapping(justPentatonic, header(12, 0, 127, 60, 69, 440, 5) +
                                            "0\nx\n1\nx\n2\nx\nx\n3\nx\n4\nx\nx\n");
  const auto& m = km->midimap;
  // A (degree 4, 5/3 = 8.8436 semitones) sounds 440 Hz, so every key is 0.1564 higher than its degree.
  const double shift = 9 - 12 * std::log2(5.0 / 3.0);
  EXPECT_NEAR(m[69], 9, 1e-6);
  EXPECT_NEAR(m[60], shift, 1e-6);
  EXPECT_NEAR(m[62], 12 * std::log2(9.0 / 8) + shift, 1e-6);
  EXPECT_NEAR(m[67], 12 * std::log2(1.5) + shift, 1e-6);
  EXPECT_NEAR(m[72], 12 + shift, 1e-6);  // the next repetition, one formal octave up
  EXPECT_NEAR(m[48], shift - 12, 1e-6);
  EXPECT_NEAR(m[127], 60 + 12 * std::log2(1.5) + shift, 1e-6);
  for (int black : {1, 61, 63, 66, 68, 70, 73, 126}) EXPECT_TRUE(std::isnan(m[black])) << black;
  // The computer keys keep the scale from the editor's reference pitch.
  EXPECT_EQ(km->find("Q")->pitch(), ratioPitch(1, 1));
  EXPECT_EQ(km->find("Y")->pitch(), ratioPitch(2, 1));
  // Unmapped rows are written "x" and read back as such.
  auto again = keymapFromRecords("t", *parseCSV(km->String()));
  EXPECT_TRUE(again.second.ok()) << again.second.text;
  for (int k = 0; k < 128; k++) {
    if (std::isnan(m[k])) EXPECT_TRUE(std::isnan(again.first->midimap[k])) << k;
    else EXPECT_NEAR(again.first->midimap[k], m[k], 1e-6) << k;
  }
}

TEST(ScalaKbm, ReferenceFrequencyShiftsTheMidiRows) {
  struct tc {
    int ref;
    double hz;
    double shift;
  };
  const tc cases[] = {
      {69, 440, 0},                              // the 12-EDO frequency of A: nothing moves
      {69, 432, 12 * std::log2(432.0 / 440)},    // A at 432 Hz
      {60, 256, 12 * std::log2(256 / pitchToHz(60))},  // the middle key itself
      {61, pitchToHz(61) * 1.01, 12 * std::log2(1.01)},  // an unmapped key: its 12-EDO frequency counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ref);
    auto km = withMapping(twelveEdo, header(12, 0, 127, 60, c.ref, c.hz, 12) + "0\nx\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n");
    EXPECT_NEAR(km->midimap[60], c.shift, 1e-6);
    EXPECT_NEAR(km->midimap[79], 19 + c.shift, 1e-6);
    EXPECT_NEAR(km->midimap[0], -60 + c.shift, 1e-6);
    EXPECT_TRUE(std::isnan(km->midimap[61]));
    EXPECT_EQ(km->find("Q")->pitch().semitones(), 0);  // the computer keys do not move
  }
}

TEST(ScalaKbm, NonMonotonicMappingsAndKeyRanges) {
  // Three keys per repetition playing degrees 2, 0, 1 of a three-note scale; C# is the reference.
  auto km = withMapping("three\n3\n400.\n700.\n2/1\n", header(3, 0, 127, 60, 61, pitchToHz(61), 3) + "2\n0\n1\n");
  const auto& m = km->midimap;
  EXPECT_NEAR(m[61], 1, 1e-6);
  EXPECT_NEAR(m[60], 8, 1e-6);
  EXPECT_NEAR(m[62], 5, 1e-6);
  EXPECT_NEAR(m[63], 20, 1e-6);
  EXPECT_NEAR(m[58], -11, 1e-6);
  // Keys outside the first and last key play nothing; entries left out at the end are unmapped.
  auto ranged = withMapping(twelveEdo, header(12, 50, 70, 60, 69, 440, 0) + "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n");
  EXPECT_TRUE(std::isnan(ranged->midimap[49]));
  EXPECT_NEAR(ranged->midimap[50], -10, 1e-6);
  EXPECT_NEAR(ranged->midimap[69], 9, 1e-6);
  EXPECT_TRUE(std::isnan(ranged->midimap[70]));  // the 11th entry is missing
  EXPECT_TRUE(std::isnan(ranged->midimap[71]));
  EXPECT_TRUE(std::isnan(ranged->midimap[127]));
}

TEST(ScalaKbm, BadFilesNameTheirLine) {
  struct tc {
    std::string kbm;
    const char* want;
  };
  const tc cases[] = {
      {"abc\n", "invalid keyboard mapping file, line 1: \"abc\""},
      {"! size\n12\n0\n128\n", "invalid keyboard mapping file, line 4: \"128\""},
      {"12\n0\n127\n60\n69\n0\n12\n", "invalid keyboard mapping file, line 6: \"0\""},
      {"12\n70\n60\n", "invalid keyboard mapping file, line 3: \"60\""},  // last key below the first
      {"12\n0\n127\n60\n69\n440\n12\n0\n1\nfive\n", "invalid keyboard mapping file, line 10: \"five\""},
      {"12\n0\n127\n60\n", "invalid keyboard mapping file, line 4: the file ends early"},
      {header(3, 0, 127, 60, 69, 440, 5) + "0\n1\n6\n",
       "keyboard mapping does not fit the scale, line 12: degree 6, but the scale has 5 notes"},
      {header(2, 0, 127, 60, 69, 440, 9) + "0\n1\n",
       "keyboard mapping does not fit the scale, line 9: degree 9, but the scale has 5 notes"},
  };
  for (const auto& c : cases) {
    auto km = keymapFromScl(justPentatonic, "t", c.kbm);
    ASSERT_FALSE(km.ok()) << c.kbm;
    EXPECT_EQ(km.err().text, c.want);
  }
}

// Beside the .scl on disk; a bad one refuses the import and names its file.
TEST(ScalaKbm, FoundBesideTheScale) {
  std::string dir = testing::makeTempDir();
  std::ofstream(dir + "/p.scl") << justPentatonic;
  std::ofstream(dir + "/p.kbm") << header(0, 0, 127, 60, 60, pitchToHz(60), 0);
  std::ofstream(dir + "/bad.scl") << justPentatonic;
  std::ofstream(dir + "/bad.kbm") << "12\n0\n";
  auto km = keymapFromSclPath(dir + "/p.scl");
  auto bad = keymapFromSclPath(dir + "/bad.scl");
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(km.ok()) << km.err().text;
  EXPECT_NEAR((*km)->midimap[65], 12, 1e-6);  // linear: the sixth key is the period
  EXPECT_EQ((*km)->find("m60")->pitch(), ratioPitch(1, 1));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.err().text, dir + "/bad.kbm: invalid keyboard mapping file, line 2: the file ends early");
}

bool ascending(const keymap& km) {
  double last = -INFINITY;
  for (const auto& k : km.Items) {
    if (!isMidiRowKey(k.Key)) continue;
    if (!(k.pitch().semitones() > last)) return false;
    last = k.pitch().semitones();
  }
  return true;
}

void expectSameMap(const keymap& a, const keymap& b) {
  for (int k = 0; k < 128; k++) {
    if (std::isnan(a.midimap[k])) {
      EXPECT_TRUE(std::isnan(b.midimap[k])) << k;
    } else {
      EXPECT_NEAR(a.midimap[k], b.midimap[k], 1e-6) << k;
    }
  }
}

// Every real scale with a linear mapping: degree 0 on the middle key, the period at
// the formal octave; and every scale written out as .scl and .kbm reads back the same.
TEST(ScalaKbm, RealFilesMapLinearlyAndRoundTrip) {
  std::string data = testing::sharedTestdataDir();
  if (data.empty()) GTEST_SKIP() << "shared test data not found";
  for (const auto& f : std::filesystem::directory_iterator(data + "/scala")) {
    if (f.path().extension() != ".scl") continue;
    SCOPED_TRACE(f.path().filename().string());
    auto text = readFile(f.path().string());
    ASSERT_TRUE(text.ok());
    auto plain = keymapFromScl(*text, "s");
    ASSERT_TRUE(plain.ok());
    // A scale of more than 67 notes has rows that start below key 0 (m-12 ...), which no mapping writes.
    if ((*plain)->find("m-1")) continue;
    auto km = withMapping(text->c_str(), header(0, 0, 127, 62, 62, pitchToHz(62) * 1.5, 0));
    const double fifth = 12 * std::log2(1.5);
    const auto& m = km->midimap;
    EXPECT_NEAR(m[62], 2 + fifth, 1e-6);  // degree 0, shifted by the reference's fifth
    const auto& period = (*plain)->midimap;
    // One repetition of the plain import's rows is the period.
    int lo = 0;
    while (!(*plain)->find(strprintf("m%d", lo))) lo++;
    int n = 0;
    while ((*plain)->find(strprintf("m%d", lo + n + 1))) n++;
    double p = period[lo + n] - period[lo];
    if (62 + n <= 127) {
      EXPECT_NEAR(m[62 + n] - m[62], p, 1e-6);
    }
    if (62 - n >= 0) {
      EXPECT_NEAR(m[62] - m[62 - n], p, 1e-6);
    }
    for (int j = 0; j <= n && 62 + j <= 127; j++) EXPECT_NEAR(m[62 + j] - m[62], period[lo + j] - period[lo], 1e-6);

    for (const auto& k : {*plain, km}) {
      auto files = exportScala(*k);
      auto back = keymapFromScl(files.scl, "s", files.kbm);
      ASSERT_TRUE(back.ok()) << back.err().text << "\n" << files.kbm;
      expectSameMap(*k, **back);
    }
    if (!ascending(**plain)) continue;
    auto files = exportScala(**plain);
    auto back = keymapFromScl(files.scl, "s", files.kbm);
    ASSERT_EQ((*back)->Items.size(), (*plain)->Items.size());
    for (size_t i = 0; i < (*plain)->Items.size(); i++) {
      const keyInfo &a = (*plain)->Items[i], &b = (*back)->Items[i];
      EXPECT_EQ(a.Key, b.Key);
      EXPECT_EQ(a.Name, b.Name) << a.Key;
      if (a.pitch().isRatio()) EXPECT_EQ(a.pitch(), b.pitch()) << a.Key;
      else EXPECT_NEAR(a.pitch().semitones(), b.pitch().semitones(), 1e-6) << a.Key;
    }
  }
}

TEST(ScalaKbm, BuiltInKeymapsRoundTrip) {
  for (const char* name : {"12edo-trad.csv", "hexany1357.csv", "magic19.csv", "pythcomma.csv", "diamond7.csv"}) {
    SCOPED_TRACE(name);
    auto [km, err] = newKeymap(name);
    ASSERT_TRUE(err.ok()) << err.text;
    auto files = exportScala(*km);
    auto back = keymapFromScl(files.scl, "s", files.kbm);
    ASSERT_TRUE(back.ok()) << back.err().text << "\n" << files.scl << files.kbm;
    expectSameMap(*km, **back);
  }
  // The twelve steps come back as the scale on the keys.
  auto [km, err] = newKeymap("12edo-trad.csv");
  auto files = exportScala(*km);
  EXPECT_NE(files.scl.find("\n 12\n!\n 100.000000\n"), std::string::npos) << files.scl;
  auto back = keymapFromScl(files.scl, "s", files.kbm);
  EXPECT_NEAR((*back)->find("U")->pitch().semitones(), 12, 1e-6);
}

}  // namespace
}  // namespace orel
