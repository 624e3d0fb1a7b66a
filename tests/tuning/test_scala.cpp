#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "support/test_support.h"
#include "tuning/scala.h"

namespace orel {
namespace {

std::shared_ptr<keymap> imported(const std::string& text) {
  auto km = keymapFromScl(text, "t");
  EXPECT_TRUE(km.ok()) << km.err().text;
  return km.ok() ? *km : newEmptyKeymap("failed");
}

TEST(Scala, NotePitches) {
  struct tc {
    const char* text;
    pitchSrc want;
  };
  const tc cases[] = {
      {"701.955", plainPitch(701.955 / 100)},
      {" \t701.955 fifth", plainPitch(701.955 / 100)},
      {"3/2", ratioPitch(3, 2)},
      {"3/2 ! 3/2", ratioPitch(3, 2)},
      {"3/2 fifth", ratioPitch(3, 2)},
      {"2", ratioPitch(2, 1)},
      {"2 ! the octave", ratioPitch(2, 1)},
      {"-5.0", plainPitch(-0.05)},
      {"100.", plainPitch(1)},
      {".5", plainPitch(0.005)},
      {"1.5/2", plainPitch(0.015)},  // a period makes it cents
      {"99999999999999999999/1", plainPitch(12 * std::log(1e20) / std::log(2.0))},
  };
  for (const auto& c : cases) {
    auto p = parseScalaPitch(c.text);
    ASSERT_TRUE(p.ok()) << c.text;
    EXPECT_EQ(*p, c.want) << c.text;
  }
  for (const char* bad : {"-3/2", "-2", "abc", "", " ", ".", "/2", "3/", "0/1", "3/0", "fifth 3/2", "!3/2"}) {
    auto p = parseScalaPitch(bad);
    ASSERT_FALSE(p.ok()) << bad;
    EXPECT_EQ(p.err().text, "invalid scale file") << bad;
  }
}

TEST(Scala, LaysOutTheScale) {
  auto km = imported(
      "! five.scl\r\n!\r\nA pentatonic scale\r\n 5\r\n!\r\n 9/8\r\n 5/4\r\n 3/2 fifth\r\n 1400.0\r\n 2\r\nmore text\r\n");
  EXPECT_EQ(km->Name, "t");
  const pitchSrc degrees[] = {ratioPitch(1, 1), ratioPitch(9, 8), ratioPitch(5, 4), ratioPitch(3, 2), plainPitch(14),
                              ratioPitch(2, 1)};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(km->Items[i].Key, keyboardRows[1][i]);
    EXPECT_EQ(km->Items[i].pitch(), degrees[i]);
  }
  EXPECT_EQ(km->find("Z")->pitch(), ratioPitch(1, 2));  // the period is the last note
  EXPECT_EQ(km->midimap[65], 12);
}

TEST(Scala, RefusesIncompleteFiles) {
  const char* bad[] = {
      "",                                       // no description
      "desc\n",                                 // ends before the count
      "! only comments\n",                      //
      "desc\nabc\n3/2\n",                       // count not a number
      "desc\n0\n",                              // no notes
      "desc\n65536\n3/2\n",                     // more than 16 bits
      "desc\n-1\n3/2\n",                        //
      "desc\n3\n9/8\n5/4\n",                    // fewer notes than declared
      "desc\n3\n9/8\n\n2/1\n",                  // an empty line counts, and is no note
      "desc\n2\n9/8\nfifth\n",                  //
  };
  for (const char* text : bad) {
    auto km = keymapFromScl(text, "t");
    ASSERT_FALSE(km.ok()) << text;
    EXPECT_EQ(km.err().text, "invalid scale file") << text;
  }
  // A line longer than 65536 bytes ends the reading.
  std::string longNote = "desc\n2\n9/8\n2/1" + std::string(70000, ' ') + "\n";
  EXPECT_FALSE(keymapFromScl(longNote, "t").ok());
  std::string longTail = "desc\n1\n2/1\n" + std::string(70000, '!') + "\n";
  EXPECT_TRUE(keymapFromScl(longTail, "t").ok());
  EXPECT_TRUE(keymapFromScl("desc\n1\n2/1" + std::string(65000, ' '), "t").ok());
}

TEST(Scala, FilesInTheKeymapsDirectory) {
  auto old = std::filesystem::current_path();
  std::string dir = testing::makeTempDir();
  std::filesystem::create_directories(dir + "/config/keymaps");
  std::ofstream(dir + "/config/keymaps/my.scale.scl") << "desc\n1\n3/1\n";
  std::filesystem::current_path(dir);
  auto km = keymapFromSclFile("my.scale.scl");
  auto missing = keymapFromSclFile("none.scl");
  std::filesystem::current_path(old);
  auto direct = keymapFromSclPath(dir + "/config/keymaps/my.scale.scl");
  std::filesystem::remove_all(dir);

  ASSERT_TRUE(km.ok()) << km.err().text;
  EXPECT_EQ((*km)->Name, "my.scale");
  EXPECT_EQ((*km)->find("W")->pitch(), ratioPitch(3, 1));
  EXPECT_EQ((*km)->find("X")->pitch(), ratioPitch(1, 1));  // one period (3/1) below W
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.err().text, "open config/keymaps/none.scl: No such file or directory");
  ASSERT_TRUE(direct.ok());
  EXPECT_EQ((*direct)->Name, "my.scale");
}

// Every real file imports, and the keymap relates to its scale the same way.
TEST(Scala, RealFiles) {
  std::string data = testing::sharedTestdataDir();
  if (data.empty()) GTEST_SKIP() << "shared test data not found";
  int files = 0;
  for (const auto& f : std::filesystem::directory_iterator(data + "/scala")) {
    if (f.path().extension() != ".scl") continue;
    files++;
    SCOPED_TRACE(f.path().filename().string());
    auto km = keymapFromSclPath(f.path().string());
    ASSERT_TRUE(km.ok()) << km.err().text;
    EXPECT_EQ((*km)->Name, f.path().stem().string());
    std::vector<const keyInfo*> rows;
    for (const auto& k : (*km)->Items)
      if (k.Key[0] == 'm') rows.push_back(&k);
    ASSERT_GE(rows.size(), 2u);
    const size_t n = rows.size() - 1;
    EXPECT_EQ(rows.front()->pitch(), ratioPitch(1, 1));  // degree 0 is the unison
    const pitchSrc& period = rows.back()->pitch();
    EXPECT_GT(period.semitones(), 0);
    EXPECT_EQ(rows.back()->Name, "");  // the period repeats the unison's name
    // The first key holds the unison; the lower zigzag lies one period below the upper one.
    EXPECT_EQ((*km)->Items[0].pitch(), ratioPitch(1, 1));
    if (n < 20) {
      for (size_t i = 0; i < upperKeys.size(); i++) {
        const keyInfo* u = (*km)->find(upperKeys[i]);
        const keyInfo* l = (*km)->find(lowerKeys[i]);
        ASSERT_EQ(u == nullptr, l == nullptr) << upperKeys[i];
        if (u) {
          EXPECT_NEAR(l->pitch().semitones(), u->pitch().semitones() - period.semitones(), 1e-9);
        }
      }
    }
    // The MIDI map repeats the scale with the period.
    int lo = std::stoi(rows.front()->Key.substr(1));
    if (lo >= 0 && lo + 2 * n <= 127) {
      EXPECT_NEAR((*km)->midimap[lo + n + 1], period.semitones() + rows[1]->pitch().semitones(), 1e-9);
    }
  }
  EXPECT_GE(files, 30);

  // Bare integers are ratios, text after a value is ignored.
  auto majraj = keymapFromSclPath(data + "/scala/majraj1.scl");
  EXPECT_EQ((*majraj)->find("m72")->pitch(), ratioPitch(2, 1));
  auto edo70 = keymapFromSclPath(data + "/scala/edo-70.scl");
  EXPECT_EQ((*edo70)->find("2")->pitch(), plainPitch(17.142857 / 100));
  auto fractal = keymapFromSclPath(data + "/scala/fractal-09-durationplex.scl");
  // 128 notes: the rows start six octaves lower, at -12, so that they end before 127.
  EXPECT_TRUE((*fractal)->find("m116"));
  EXPECT_FALSE((*fractal)->find("m117"));
}

}  // namespace
}  // namespace orel
