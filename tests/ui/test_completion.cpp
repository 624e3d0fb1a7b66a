/*
 * Checks the lists a completion field offers for typed text. A target pairs the text shown with
 * the value it stands for; the lists come from directories, built-in files or program names, and
 * matchTargets narrows and orders them by the typed words. Most cases compare only the shown
 * texts, in order, so a change of ranking or sorting fails here as well as a missing entry.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "song/song.h"
#include "song/targets.h"
#include "support/test_support.h"
#include "ui/completion.h"

namespace orel {
namespace {

std::vector<std::string> displays(const std::vector<tabTarget>& t) {
  std::vector<std::string> out;
  for (const auto& e : t) out.push_back(e.display);
  return out;
}

// Display and value are the same text here, so these targets look like plain files, without the
// suffix that built-in ones carry.
std::vector<tabTarget> targetsOf(std::initializer_list<const char*> names) {
  std::vector<tabTarget> t;
  for (const char* n : names) t.push_back({n, n});
  return t;
}

TEST(Completion, SplitWords) {
  using words = std::vector<std::string>;
  EXPECT_EQ(splitWords("Metronome Click"), (words{"metronome", "click"}));
  EXPECT_EQ(splitWords("HighQ"), (words{"high", "q"}));
  EXPECT_EQ(splitWords("MT-32"), (words{"mt", "32"}));
  EXPECT_EQ(splitWords("Seq Click L"), (words{"seq", "click", "l"}));
  // A separator at the start leaves an empty first word, but one at the end adds nothing.
  EXPECT_EQ(splitWords("(x)"), (words{"", "x"}));
  EXPECT_EQ(splitWords("Élan Vital"), (words{"élan", "vital"}));
  EXPECT_EQ(splitWords(""), words{});
}

TEST(Completion, MatchGroupsInOrder) {
  auto metro = targetsOf({"Metronome Click", "Metronome Bell"});
  EXPECT_EQ(displays(matchTargets(metro, "metro")), (std::vector<std::string>{"Metronome Click", "Metronome Bell"}));
  EXPECT_EQ(displays(matchTargets(metro, "bell")), std::vector<std::string>{"Metronome Bell"});
  // Each typed word need only begin a word of the name: "met" fits both names, "cl" fits only
  // "Click".
  EXPECT_EQ(displays(matchTargets(metro, "met cl")), std::vector<std::string>{"Metronome Click"});
  EXPECT_EQ(displays(matchTargets(metro, "METRONOME BELL")), (std::vector<std::string>{"Metronome Bell"}));
  EXPECT_EQ(matchTargets(metro, "").size(), 2u);
  EXPECT_EQ(matchTargets(targetsOf({"Scratch Push", "Scratch Pull"}), "s p").size(), 2u);
  EXPECT_EQ(matchTargets(targetsOf({"HighQ"}), "high q").size(), 1u);
  EXPECT_EQ(matchTargets(targetsOf({"MT-32"}), "x y").size(), 0u);
  // Exact comes before a prefix match earlier in the list.
  EXPECT_EQ(displays(matchTargets(targetsOf({"Bass Drum 1", "Bass"}), "bass")),
            (std::vector<std::string>{"Bass", "Bass Drum 1"}));
}

TEST(Completion, PathTargets) {
  std::string dir = testing::makeTempDir();
  for (const char* name : {"a.csv", "b.CSV", "notes.txt"}) std::ofstream(dir + "/" + name) << "";
  // The extension is compared with its case, so "b.CSV" is left out.
  EXPECT_EQ(displays(pathTargets(dir, ".csv")), std::vector<std::string>{"a.csv"});
  EXPECT_EQ(pathTargets(dir, "").size(), 3u);
  EXPECT_TRUE(pathTargets(dir + "/missing", ".csv").empty());
}

TEST(Completion, TypedPathTargets) {
  std::string dir = testing::makeTempDir();
  std::filesystem::create_directories(dir + "/b-dir");
  std::filesystem::create_directories(dir + "/.hidden-dir");
  std::filesystem::create_directory_symlink(dir + "/b-dir", dir + "/a-link");
  for (const char* name : {"z.scl", "c.scl", "notes.txt", ".h.scl"}) std::ofstream(dir + "/" + name) << "";
  // Directories come first, whatever the extension asked for, and a link to a directory counts as
  // one. Hidden entries are left out.
  EXPECT_EQ(displays(typedPathTargets(dir + "/", ".scl")),
            (std::vector<std::string>{dir + "/a-link/", dir + "/b-dir/", dir + "/c.scl", dir + "/z.scl"}));
  // A dot after the last slash lets hidden entries in, but does not narrow the list: "c.scl" is
  // still there.
  EXPECT_EQ(displays(typedPathTargets(dir + "/.", ".scl")),
            (std::vector<std::string>{dir + "/.hidden-dir/", dir + "/a-link/", dir + "/b-dir/", dir + "/.h.scl",
                                      dir + "/c.scl", dir + "/z.scl"}));
  EXPECT_TRUE(typedPathTargets(dir + "/missing/x", ".scl").empty());
  EXPECT_EQ(displays(typedPathTargets("~", ".scl")), std::vector<std::string>{"~/"});
}

TEST(Completion, BuiltinTargetsAfterTheFilesThatOverrideThem) {
  std::vector<tabTarget> t = targetsOf({"yaza.csv", "mine.csv"});
  addBuiltinTargets(t, "config/keymaps", ".csv");
  // The two files plus eight built-ins; the built-in "yaza.csv" is not added, because the list
  // already holds that name.
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(t[0].display, "yaza.csv");
  // Starts at 2, past the two files, which keep their places and get no suffix.
  for (size_t i = 2; i < t.size(); i++) {
    EXPECT_EQ(t[i].display, t[i].value + " (built-in)");
    EXPECT_NE(t[i].value, "yaza.csv");
  }
  std::vector<tabTarget> none;
  addBuiltinTargets(none, "config/keymaps", ".scl");
  EXPECT_TRUE(none.empty());
}

TEST(Completion, MarimbaInTheProgramNames) {
  auto gm = matchTargets(*programTargets(modeGM), "Marimba");
  ASSERT_FALSE(gm.empty());
  EXPECT_EQ(gm[0].display, "Chromatic Percussion / Marimba");
  EXPECT_EQ(gm[0].value, "13 0 0");
  auto xg = matchTargets(*programTargets(modeXG), "Marimba");
  ASSERT_FALSE(xg.empty());
  EXPECT_EQ(xg[0].display, "Chromatic Percussion / Marimba / Marimba");
  EXPECT_EQ(xg[0].value, "13 0 0");
}

}  // namespace
}  // namespace orel
