/*
 * Checks the path helpers on plain strings, then the choice, creation and use of the data tree,
 * and last the search for the program's own executable. The tree and executable tests work on real
 * files below a temporary directory, because the answers depend on what exists there. The tree
 * tests also change state shared by the whole process, the working directory and the tree held by
 * setDataTree, so their fixture resets both. chooseDataTree and findExecutable take their other
 * inputs as arguments, which lets each table row stand for a different environment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formats/csv.h"
#include "platform/executable.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/test_support.h"

namespace orel {
namespace {

TEST(Paths, JoinCleansLexically) {
  EXPECT_EQ(joinPath({"config", "keymaps", "yaza.csv"}), "config/keymaps/yaza.csv");
  EXPECT_EQ(joinPath({"a//b", "./c", "d/../e"}), "a/b/c/e");
  // A later element with a leading slash does not restart the path, as operator/ of
  // std::filesystem::path would, giving "/abs".
  EXPECT_EQ(joinPath({"/opt/orelune", "/abs"}), "/opt/orelune/abs");
  EXPECT_EQ(joinPath({"..", "x"}), "../x");
  // Above the root there is nothing to climb to, so ".." vanishes; a relative path has to keep it,
  // as in "../x".
  EXPECT_EQ(cleanPath("/../a"), "/a");
  EXPECT_EQ(baseName("songs/take2.orel"), "take2.orel");
  EXPECT_EQ(baseName("take2.orel"), "take2.orel");
}

// A scratch directory with a build folder, an installed prefix and two working
// directories, one of them holding config/ as a repository does.
class TreeChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir = testing::makeTempDir();
    for (const char* d : {"build", "prefix/bin", "prefix/share/orelune", "work", "repo/config"})
      std::filesystem::create_directories(dir + "/" + d);
    std::filesystem::current_path(dir + "/work");
  }
  void TearDown() override {
    // The tree is global: left set, it would point later tests at a directory removed below.
    setDataTree({});
    // Leave the scratch directory before deleting it, or the process would be left with a working
    // directory that no longer exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path old_;
  std::string dir;
};

TEST_F(TreeChoice, RootInOrder) {
  using origin = dataTree::origin;
  const std::string built = dir + "/build/orelune", installed = dir + "/prefix/bin/orelune";
  const std::string shared = dir + "/prefix/share/orelune";
  struct row {
    const char* what;
    // In order: the executable's path, an explicitly chosen directory, XDG_DATA_HOME and the home
    // directory. An empty string means not given.
    treeInputs in;
    const char* cwd;
    bool configBesideExe;
    std::string root;
    origin from;
  } rows[] = {
      {"built, run elsewhere", {built, "", "", "/h"}, "work", false, "", origin::workDir},
      {"built, config beside it", {built, "", "", "/h"}, "work", true, dir + "/build", origin::besideExe},
      {"installed, run elsewhere", {installed, "", "/x/data", "/h"}, "work", false, "/x/data/orelune", origin::user},
      {"installed, no XDG_DATA_HOME", {installed, "", "", "/h"}, "work", false, "/h/.local/share/orelune",
       origin::user},
      {"installed, relative XDG_DATA_HOME", {installed, "", "rel", "/h"}, "work", false,
       "/h/.local/share/orelune", origin::user},
      {"installed, run in a repository", {installed, "", "/x", "/h"}, "repo", false, "", origin::workDir},
      {"installed, config beside it", {installed, "", "/x", "/h"}, "work", true, dir + "/prefix/bin",
       origin::besideExe},
      {"explicit over everything", {installed, "/my//data/", "/x", "/h"}, "repo", true, "/my/data", origin::chosen},
      {"executable unknown", {"", "", "/x", "/h"}, "work", false, "", origin::workDir},
  };
  for (const auto& r : rows) {
    std::filesystem::current_path(dir + "/" + r.cwd);
    // The rows share one set of directories, so both places are filled or cleared each time; a
    // config entry left by an earlier row would decide the next one.
    for (const char* d : {"/build/config", "/prefix/bin/config"}) {
      if (r.configBesideExe) std::ofstream(dir + d) << "";  // any kind of entry counts
      else std::filesystem::remove(dir + d);
    }
    auto t = chooseDataTree(r.in);
    EXPECT_EQ(t.root, r.root) << r.what;
    EXPECT_EQ(t.from, r.from) << r.what;
    // The shared directory follows from the executable alone: the installed one yields it
    // whichever root won, the built or unknown one yields none.
    EXPECT_EQ(t.shared, r.in.exePath == installed ? shared : "") << r.what;
  }
  // Relies on the last row having left the working directory at work/ and no config beside the
  // executable; otherwise the user's tree would not be chosen.
  auto t = chooseDataTree({installed, "", "/x", "/h"});
  EXPECT_EQ(t.join({"config", "settings.csv"}), "/x/orelune/config/settings.csv");
  EXPECT_EQ(t.joinShared({"assets", "f.ttf"}), shared + "/assets/f.ttf");
  EXPECT_EQ(dataTree{}.join({"config", "settings.csv"}), "config/settings.csv");
  // Without a shared directory the result is empty, not "config", which would name an entry in the
  // working directory.
  EXPECT_EQ(dataTree{}.joinShared({"config"}), "");
}

TEST_F(TreeChoice, CreatedTreeAndLookUpOrder) {
  // Not even the parent home/ exists yet, so the whole chain of directories has to be made.
  dataTree t{dir + "/home/data", dir + "/prefix/share/orelune", dataTree::origin::user};
  ASSERT_TRUE(createDataTree(t).ok());
  for (const char* d : {"saves", "exports", "config/keymaps"})
    EXPECT_TRUE(std::filesystem::is_directory(t.root + "/" + d)) << d;
  // The settings file starts as comments naming the installed defaults: no records.
  auto settingsText = readFile(t.root + "/config/settings.csv");
  ASSERT_TRUE(settingsText.ok());
  EXPECT_NE(settingsText->find(t.shared + "/config/settings.csv"), std::string::npos) << *settingsText;
  auto records = parseCSV(*settingsText);
  ASSERT_TRUE(records.ok());
  EXPECT_TRUE(records->empty());
  // A second start keeps what the user wrote.
  std::ofstream(t.root + "/config/settings.csv") << "FontSize, 14\n";
  ASSERT_TRUE(createDataTree(t).ok());
  EXPECT_EQ(*readFile(t.root + "/config/settings.csv"), "FontSize, 14\n");

  // The free functions below take no tree argument and work on the one set here.
  setDataTree(t);
  std::ofstream(t.shared + "/both.csv") << "";
  std::ofstream(t.root + "/both.csv") << "";
  std::ofstream(t.shared + "/shared.csv") << "";
  // The user's copy hides the installed one, which is used only where the user has none. A name
  // found in neither gives its path under the root.
  EXPECT_EQ(findTreeFile({"both.csv"}), t.root + "/both.csv");
  EXPECT_EQ(findTreeFile({"shared.csv"}), t.shared + "/shared.csv");
  EXPECT_EQ(findTreeFile({"none.csv"}), t.root + "/none.csv");
  EXPECT_EQ(joinTreePath({"saves", "a.orel"}), t.root + "/saves/a.orel");
  EXPECT_EQ(joinSharedPath({"config"}), t.shared + "/config");

  std::ofstream(dir + "/file") << "";
  // A directory cannot be made below a plain file, so this fails whatever rights the test runs
  // with.
  EXPECT_TRUE(createDataTree({dir + "/file/below", "", dataTree::origin::chosen}).failed());
}

TEST(Paths, SuffixHelpers) {
  // An existing suffix is recognised whatever its case, whereas replaceSuffix below matches case
  // exactly and returns other names unchanged.
  EXPECT_EQ(addSuffixIfMissing("Take1.MID", ".mid"), "Take1.MID");
  EXPECT_EQ(addSuffixIfMissing("take1", ".mid"), "take1.mid");
  EXPECT_EQ(addSuffixIfMissing("", ".csv"), ".csv");
  EXPECT_EQ(replaceSuffix("a.orel", ".orel", ".mid"), "a.mid");
  EXPECT_EQ(replaceSuffix("A.OREL", ".orel", ".mid"), "A.OREL");
  EXPECT_EQ(replaceSuffix("notes.txt", ".orel", ".mid"), "notes.txt");
}

}  // namespace
}  // namespace orel

namespace orel {
namespace {

// The executable from the name it was started by, as a shell finds it: relative
// names from the working directory, bare names along the search path (the first
// executable one wins; a file that may not be executed is passed over), links
// resolved to the file itself.
TEST(Executable, FoundFromItsNameAsTheShellFindsIt) {
  namespace fs = std::filesystem;
  const std::string dir = testing::makeTempDir();
  for (const char* d : {"work", "bin1", "bin2", "prefix/bin"}) fs::create_directories(dir + "/" + d);
  auto program = [&](const std::string& path, fs::perms mode) {
    std::ofstream(dir + "/" + path) << "#!/bin/sh\n";
    // The mode replaces the one the file was created with, so the umask has no say in which
    // programs are executable.
    fs::permissions(dir + "/" + path, mode);
  };
  const auto exec = fs::perms::owner_all, plain = fs::perms::owner_read | fs::perms::owner_write;
  program("prefix/bin/orelune", exec);
  program("bin1/orelune-tool", plain);
  program("bin2/orelune-tool", exec);
  program("work/orelune", exec);
  // work/ has a separate file of the same name, so the result shows which place was searched; this
  // link must come back as its target under prefix/bin.
  fs::create_symlink(dir + "/prefix/bin/orelune", dir + "/bin1/orelune");
  const std::string work = dir + "/work", path = dir + "/bin1:" + dir + "/bin2";
  struct row {
    const char* what;
    std::string argv0, searchPath, expected;
  } rows[] = {
      {"absolute", dir + "/prefix/bin/orelune", path, dir + "/prefix/bin/orelune"},
      {"relative to the working directory", "../prefix/bin/./orelune", path, dir + "/prefix/bin/orelune"},
      {"./ in the working directory", "./orelune", "", work + "/orelune"},
      {"along the path, through a link", "orelune", path, dir + "/prefix/bin/orelune"},
      {"past a file that may not be executed", "orelune-tool", path, dir + "/bin2/orelune-tool"},
      {"an empty path element is the working directory", "orelune", ":" + dir + "/bin1", work + "/orelune"},
      {"a relative path element from the working directory", "orelune-tool", "../bin2", dir + "/bin2/orelune-tool"},
      {"a bare name not on the path", "orelune", dir + "/bin2", ""},
      {"a directory is no executable", "../prefix/bin", path, ""},
      {"a missing file", "./gone", path, ""},
      {"no name", "", path, ""},
  };
  // The working directory is passed in, so the process stays where it is and relative names still
  // resolve against work/.
  for (const row& r : rows) EXPECT_EQ(findExecutable(r.argv0, work, r.searchPath), r.expected) << r.what;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orel
