// A render that fails leaves the earlier file of its name as it was: full disk,
// unwritable directory, cancel, songs too long to render, SoundFonts that do not load.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/render.h"
#include "playback/playback_test_util.h"
#include "support/test_support.h"

namespace orel::testing {
namespace {

const char* smallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const std::string earlier = "the earlier file";

synthOptions fast() { return {smallFont, 0.5, 48000, false}; }

// Notes for `beats` beats at 120 BPM.
std::unique_ptr<song> notes(int beats) {
  auto s = newSong();
  for (int b = 0; b < beats; b++) add(*s, 0, note(b * ticksPerBeat, 60 + b % 12));
  return s;
}

std::string dirWithEarlierFile(const std::string& name) {
  std::string dir = makeTempDir();
  std::ofstream(dir + "/" + name) << earlier;
  return dir;
}

// The earlier file unchanged and nothing else in its directory.
bool onlyEarlierFile(const std::string& dir, const std::string& name) {
  std::stringstream content;
  content << std::ifstream(dir + "/" + name).rdbuf();
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) entries++, (void)e;
  return content.str() == earlier && entries == 1;
}

void expectOnlyEarlierFile(const std::string& dir, const std::string& name) {
  EXPECT_TRUE(onlyEarlierFile(dir, name)) << "the earlier file changed or a temporary file was left in " << dir;
}

// A write that fails half way, as on a full disk: the system refuses to let the file grow.
TEST(RenderFailures, AWriteThatFailsKeepsTheEarlierFile) {
  std::string dir = dirWithEarlierFile("full.wav");
  auto s = notes(8);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 100 * 1024;
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  error e = renderSong(*s, dir + "/full.wav", fast());
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(e.text.find("full.wav: File too large"), std::string::npos) << e.text;
  expectOnlyEarlierFile(dir, "full.wav");
}

// Root may write anywhere, so the render runs in a child process without privileges.
// The child is a fresh run of this program: FluidSynth's OpenMP threads do not survive a fork.
TEST(RenderFailures, AnUnwritableDirectoryKeepsTheEarlierFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string dir = dirWithEarlierFile("song.flac");
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  // The statement runs in the child (which makes a directory of its own): it checks there.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
        auto s = notes(2);
        error e = renderSong(*s, dir + "/song.flac", fast());
        if (e.text.find("song.flac: Permission denied") == std::string::npos) std::_Exit(1);
        std::_Exit(onlyEarlierFile(dir, "song.flac") ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  chmod(dir.c_str(), 0755);
}

TEST(RenderFailures, ACancelledRenderKeepsTheEarlierFile) {
  std::string dir = dirWithEarlierFile("stopped.wav");
  auto s = notes(16);
  renderProgress progress;
  progress.onPercent = [&progress](int p) {
    if (p >= 30) progress.cancel = true;
  };
  error e = renderSong(*s, dir + "/stopped.wav", fast(), {}, &progress);
  EXPECT_EQ(e.text, renderCancelled);
  EXPECT_FALSE(progress.written);
  expectOnlyEarlierFile(dir, "stopped.wav");
}

// Refused before anything is written.
TEST(RenderFailures, SongsTooLongAndSoundFontsThatDoNotLoadAreRefused) {
  std::string dir = dirWithEarlierFile("x.wav");
  std::ofstream(dir + "/bad.sf2") << "not a SoundFont";
  auto tooLong = notes(1);
  add(*tooLong, 1, note((6 * 3600 + 1) * 2 * ticksPerBeat, 60));  // at 6 hours and a second
  auto s = notes(1);
  struct row {
    orel::song* song;
    std::string soundFont;
    std::string error;
  } rows[] = {
      {tooLong.get(), smallFont, "the song lasts 6:00:01; a render may last at most 6:00:00"},
      {s.get(), dir + "/bad.sf2", "SoundFont " + dir + "/bad.sf2 is not a SoundFont (.sf2) file."},
      {s.get(), dir + "/missing.sf2", "SoundFont " + dir + "/missing.sf2 not found."},
  };
  for (const auto& r : rows) {
    synthOptions o = fast();
    o.soundFontPath = r.soundFont;
    EXPECT_EQ(renderSong(*r.song, dir + "/x.wav", o).text, r.error);
  }
  std::filesystem::remove(dir + "/bad.sf2");
  expectOnlyEarlierFile(dir, "x.wav");
}

}  // namespace
}  // namespace orel::testing
