#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "app/song_loader.h"
#include "editor/patedit.h"
#include "platform/files.h"
#include "playback/player.h"
#include "song/song.h"
#include "support/dialog_driver.h"
#include "support/test_support.h"
#include "tuning/keymap.h"
#include "ui/dialog.h"

namespace orel {
namespace {

// A song file of `events` notes on one track, titled as given.
std::string songFile(const std::string& title, int events) {
  auto s = newSong();
  s->Title = title;
  for (int i = 0; i < events; i++)
    s->Tracks[0]->Events.push_back(trackEvent{.Tick = i * 240, .Type = noteOnEvent, .FloatData = 60, .ByteData1 = 100});
  std::string data;
  EXPECT_TRUE(s->write(data).ok());
  return data;
}

// The loader over a song with an unsaved edit, an editor and a running player on
// the discarding output.
class SongLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing::makeTempDir();
    s->Title = "old";
    ed.song = s.get();
    ed.history.setLimit(1000);
    ed.writeEvent(trackEvent{.Type = noteOnEvent, .FloatData = 60, .ByteData1 = 100});
    p = newPlayer(*s, {}, true);
    playerThread = std::thread([this] { p->run(); });
    loader = std::make_unique<songLoader>(*s, ed, *p, redraw);
  }
  void TearDown() override {
    loader.reset();
    p->close();
    playerThread.join();
  }
  std::string write(const std::string& name, const std::string& data) {
    std::string path = dir + "/" + name;
    EXPECT_TRUE(writeFileAtomic(path, data).ok());
    return path;
  }
  // Starts a load that records its path in loadedPaths once the song is in.
  error start(const std::string& path, const std::string& shown = "") {
    return loader->start(path, shown, [this, path] { loadedPaths.push_back(path); });
  }

  std::string dir;
  std::unique_ptr<song> s = newSong();
  patternEditor ed;
  dialog d;
  std::unique_ptr<player> p;
  std::thread playerThread;
  redrawFlag redraw;
  std::unique_ptr<songLoader> loader;
  std::vector<std::string> loadedPaths;
};

TEST_F(SongLoader, SwapsTheSongInOnceDecodedAndShowsProgressMeanwhile) {
  std::string path = write("big.orel", songFile("new", 20000));
  ASSERT_TRUE(start(path, "saves/big.orel").ok());
  EXPECT_TRUE(loader->busy());
  EXPECT_TRUE(loader->statusText().starts_with("Loading saves/big.orel... ")) << loader->statusText();
  EXPECT_EQ(s->Title, "old");  // nothing changes before the end
  ASSERT_TRUE(loader->poll(d, true));
  EXPECT_FALSE(d.shown) << testing::shownMessage(d);
  EXPECT_EQ(s->Title, "new");
  EXPECT_EQ(s->Tracks[0]->Events.size(), 20000u);
  EXPECT_TRUE(s->Tracks[0]->ticksCurrent());
  EXPECT_EQ(ed.history.length(), 0u);  // the editor was reset
  EXPECT_EQ(loadedPaths, std::vector<std::string>{path});
  EXPECT_FALSE(loader->busy());
  EXPECT_EQ(loader->statusText(), "");
  EXPECT_FALSE(loader->poll(d, true));
}

TEST_F(SongLoader, ErrorsShowAndLeaveTheSong) {
  // A file that cannot be opened fails at once; one that is no song, once decoded.
  EXPECT_EQ(start(dir + "/missing.orel", "saves/missing.orel").text,
            "Could not open saves/missing.orel (No such file or directory)");
  EXPECT_FALSE(loader->busy());
  std::string junk = write("junk.orel", "not a song");
  ASSERT_TRUE(start(junk, "saves/junk.orel").ok());
  ASSERT_TRUE(loader->poll(d, true));
  EXPECT_EQ(testing::shownMessage(d), "saves/junk.orel is not an Orelune song (zlib: invalid header)");
  std::string cut = songFile("cut", 1000);
  std::string cutPath = write("cut.orel", cut.substr(0, cut.size() / 2));
  ASSERT_TRUE(start(cutPath).ok());
  ASSERT_TRUE(loader->poll(d, true));
  EXPECT_NE(testing::shownMessage(d).find(cutPath + " is cut short"), std::string::npos) << testing::shownMessage(d);
  EXPECT_EQ(s->Title, "old");
  EXPECT_EQ(s->Tracks[0]->Events.size(), 1u);
  EXPECT_EQ(ed.history.length(), 1u);
  EXPECT_TRUE(loadedPaths.empty());
}

TEST_F(SongLoader, ALaterLoadSupersedesOneInHandAndQuittingGivesItUp) {
  std::string big = write("big.orel", songFile("big", 200000));
  std::string small = write("small.orel", songFile("small", 3));
  ASSERT_TRUE(start(big).ok());
  ASSERT_TRUE(start(small).ok());
  ASSERT_TRUE(loader->poll(d, true));
  EXPECT_EQ(s->Title, "small");
  EXPECT_EQ(loadedPaths, std::vector<std::string>{small});

  // Cancelled (the window closed): nothing changes, and no thread is left.
  ASSERT_TRUE(start(big).ok());
  loader->cancel();
  EXPECT_FALSE(loader->busy());
  EXPECT_FALSE(loader->poll(d, true));
  EXPECT_EQ(s->Title, "small");
  // Destroyed during a load, as at exit.
  ASSERT_TRUE(start(big).ok());
  loader.reset();
  EXPECT_EQ(s->Title, "small");
  EXPECT_EQ(loadedPaths.size(), 1u);
}

}  // namespace
}  // namespace orel
