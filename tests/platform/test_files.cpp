// Replacing files: links followed, mode and owner kept, other kinds of file
// refused, and temporary files of killed writes swept away.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "song/song_file.h"
#include "support/test_support.h"

namespace orel {
namespace {

namespace fs = std::filesystem;

// Gives every test its own directory and removes it afterwards. Several tests count directory
// entries to find leftovers, so anything added to the setup here changes those counts.
struct replacing : ::testing::Test {
  std::string dir = testing::makeTempDir();
  void TearDown() override { fs::remove_all(dir); }

  // The title marks the content, so titleOf can later tell which song ended up in a file. A failed
  // write is recorded, but the path is still returned and the test goes on.
  std::string song(const std::string& name, const std::string& title) {
    auto s = newSong();
    s->Title = title;
    EXPECT_TRUE(writeSongFile(*s, dir + "/" + name).ok());
    return dir + "/" + name;
  }
  // Returns the error text in place of the title, so a failed read shows its cause in the caller's
  // comparison.
  std::string titleOf(const std::string& path) {
    auto s = newSong();
    if (error e = readSongFile(*s, path); e.failed()) return e.text;
    return s->Title;
  }
};

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits. stat
// follows links, so a link reports its target's mode.
mode_t modeOf(const std::string& path) {
  struct stat st{};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// orelune-tool resave writes as Save as does.
TEST_F(replacing, SavingThroughALinkReplacesTheFileItNamesAndKeepsItsModeAndOwner) {
  std::string real = song("real.orel", "old");
  // Differs from the 0644 a new file gets under a mask of 022, so a replacement that forgot to
  // copy the mode would show.
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  // Giving a file to another owner takes root, so the owner is checked only in that case.
  bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(real.c_str(), 4321, 4321), 0);
  }
  fs::create_directory(dir + "/links");
  // A relative target is resolved from the link's own folder, here links/, and not from the
  // working directory.
  fs::create_symlink("../real.orel", dir + "/links/song.orel");
  std::string in = song("new.orel", "new");

  auto r = testing::runTool("resave '" + in + "' '" + dir + "/links/song.orel'");
  ASSERT_EQ(r.status, 0) << r.err;
  // Renaming a temporary file onto the link's own path would replace the link and leave real.orel
  // old; this check and the next one rule that out.
  EXPECT_TRUE(fs::is_symlink(dir + "/links/song.orel"));
  EXPECT_EQ(titleOf(real), "new");
  EXPECT_EQ(modeOf(real), 0600u);
  if (root) {
    struct stat st{};
    ::stat(real.c_str(), &st);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
  }
  // Nothing is left beside either name.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/links"), fs::directory_iterator()), 1);
  // The three are real.orel, new.orel and links.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);

  // A new file takes the usual mode, through a link to nothing too.
  fs::create_symlink("fresh.orel", dir + "/dangling.orel");
  r = testing::runTool("resave '" + in + "' '" + dir + "/dangling.orel'");
  ASSERT_EQ(r.status, 0) << r.err;
  mode_t mask = ::umask(022);  // the test's own process, to read the mask it gave the tool
  ::umask(mask);
  // umask reports the old mask only by setting another, hence the two calls above. With a mask of
  // 022 the expected mode is 0644.
  EXPECT_EQ(modeOf(dir + "/fresh.orel"), 0666u & ~mask);
  EXPECT_TRUE(fs::is_symlink(dir + "/dangling.orel"));
}

TEST_F(replacing, SomethingThatIsNotARegularFileIsRefusedAndLeftAlone) {
  std::string in = song("in.orel", "x");
  std::string fifo = dir + "/pipe.orel";
  // A plain open of a pipe for writing waits for a reader, and there is none here, so a tool that
  // did this before checking the kind would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(dir + "/folder.orel");
  struct {
    std::string path, kind;
  } cases[] = {{fifo, "a named pipe"}, {dir + "/folder.orel", "a directory"}};
  for (const auto& c : cases) {
    auto r = testing::runTool("resave '" + in + "' '" + c.path + "'");
    EXPECT_EQ(r.status, 1) << c.path;
    // Compares the whole error output, so any extra line fails too.
    EXPECT_EQ(r.err, "orelune-tool: " + c.path + " is " + c.kind + ", not a regular file; it was left as it is\n");
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_directory(dir + "/folder.orel"));
  auto r = testing::runTool("export '" + in + "' '" + fifo + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("a named pipe, not a regular file"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

TEST_F(replacing, OnlyStaleTemporaryFilesThatNoWriteHoldsAreRemoved) {
  // Creates a file and moves its access and modification times back. The stream is a temporary
  // that closes at the end of its statement, so no later write resets the times.
  auto make = [&](const std::string& name, int ageSeconds) {
    std::string p = dir + "/" + name;
    std::ofstream(p) << "leftover";
    struct timespec times[2] = {{::time(nullptr) - ageSeconds, 0}, {::time(nullptr) - ageSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  };
  make("a.orel.tmp-Ab3dE9", 7200);   // left by a killed save
  make("b.orel.tmp-zzzzzz", 600);    // too young: a slow save may still rename it
  make("c.orel.tmp-Held00", 7200);   // a write in progress holds it
  make("d.orel.tmp-abc", 7200);      // not our naming
  make("e.orel.tmp-abcdef.bak", 7200);
  // A flock lock belongs to one open of the file, so a sweep in this same process that opens the
  // file anew still finds it held.
  int held = ::open((dir + "/c.orel.tmp-Held00").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  // Writing song.orel also sweeps its folder, including leftovers of other names. The ages put the
  // limit somewhere between 600 and 7200 seconds.
  ASSERT_TRUE(writeFileAtomic(dir + "/song.orel", "song").ok());
  EXPECT_FALSE(fs::exists(dir + "/a.orel.tmp-Ab3dE9"));
  for (const char* kept : {"b.orel.tmp-zzzzzz", "c.orel.tmp-Held00", "d.orel.tmp-abc", "e.orel.tmp-abcdef.bak"})
    EXPECT_TRUE(fs::exists(dir + "/" + kept)) << kept;
  ::close(held);

  // A temporary name is a non-empty name, then ".tmp-" and six letters or digits at the very end.
  // The second name has nothing before ".tmp-", and the third has a hyphen among its six
  // characters.
  EXPECT_TRUE(isTemporaryName("x.mid.tmp-09azAZ"));
  EXPECT_FALSE(isTemporaryName(".tmp-abcdef"));
  EXPECT_FALSE(isTemporaryName("x.tmp-abc-ef"));
}

}  // namespace
}  // namespace orel
