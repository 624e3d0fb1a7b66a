#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "support/test_support.h"

namespace orel {
namespace {

TEST(Paths, JoinCleansLexically) {
  EXPECT_EQ(joinPath({"config", "keymaps", "yaza.csv"}), "config/keymaps/yaza.csv");
  EXPECT_EQ(joinPath({"a//b", "./c", "d/../e"}), "a/b/c/e");
  EXPECT_EQ(joinPath({"/opt/orelune", "/abs"}), "/opt/orelune/abs");
  EXPECT_EQ(joinPath({"..", "x"}), "../x");
  EXPECT_EQ(cleanPath("/../a"), "/a");
  EXPECT_EQ(baseName("songs/take2.orel"), "take2.orel");
  EXPECT_EQ(baseName("take2.orel"), "take2.orel");
}

TEST(Paths, TreeRootIsBesideTheExecutableOnlyWithConfig) {
  std::string dir = testing::makeTempDir();
  std::filesystem::create_directories(dir + "/bin");
  std::ofstream(dir + "/bin/orelune") << "";

  auto without = dataTree::forExecutable(dir + "/bin/orelune");
  EXPECT_FALSE(without.besideExe);
  EXPECT_EQ(without.join({"config", "settings.csv"}), "config/settings.csv");

  std::ofstream(dir + "/bin/config") << "";  // any kind of entry counts
  auto with = dataTree::forExecutable(dir + "/bin/orelune");
  EXPECT_TRUE(with.besideExe);
  EXPECT_EQ(with.join({"config", "settings.csv"}), dir + "/bin/config/settings.csv");
  EXPECT_EQ(with.join({"assets", "RobotoMono-Regular.ttf"}), dir + "/bin/assets/RobotoMono-Regular.ttf");
}

TEST(Paths, SuffixHelpers) {
  EXPECT_EQ(addSuffixIfMissing("Take1.MID", ".mid"), "Take1.MID");
  EXPECT_EQ(addSuffixIfMissing("take1", ".mid"), "take1.mid");
  EXPECT_EQ(addSuffixIfMissing("", ".csv"), ".csv");
  EXPECT_EQ(replaceSuffix("a.orel", ".orel", ".mid"), "a.mid");
  EXPECT_EQ(replaceSuffix("A.OREL", ".orel", ".mid"), "A.OREL");
  EXPECT_EQ(replaceSuffix("notes.txt", ".orel", ".mid"), "notes.txt");
}

}  // namespace
}  // namespace orel
