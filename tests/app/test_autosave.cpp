/*
 * Tests autosaving from the copy of a song to the file on disk. A song is copied, encoded together
 * with the path of its own file, and read back; the worker and the keeping of an earlier autosave
 * are tried in temporary directories. The schedule is tested with computed times, so no test waits
 * for the clock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/autosave.h"
#include "platform/files.h"
#include "song/song.h"
#include "support/test_support.h"
#include "tuning/keymap.h"

namespace orel {
namespace {

using testing::ev;

std::unique_ptr<song> songWithANote() {
  auto s = newSong(newKeymap("12edo-trad.csv").first);
  // A pitch between two semitones, so that rounding on the way through the file would show.
  s->Tracks[1]->Events.push_back(ev(480, noteOnEvent, 62.5, 100));
  s->MidiMode = 2;
  return s;
}

TEST(Autosave, ACopyOpensAsTheSongAndNamesItsFile) {
  auto s = songWithANote();
  auto copy = copyForAutosave(*s);
  s->Tracks[1]->Events.clear();  // the copy is the song's own
  // The quotes in the path check that the owner's name comes back unchanged from the encoded
  // bytes.
  auto bytes = encodeAutosave(*copy, "saves/a \"b\".orel");
  ASSERT_TRUE(bytes.ok()) << bytes.err().text;
  EXPECT_EQ(autosaveOwner(*bytes), "saves/a \"b\".orel");

  auto back = newSong();
  ASSERT_FALSE(back->read(*bytes).failed());
  ASSERT_EQ(back->Tracks[1]->Events.size(), 1u);
  EXPECT_EQ(back->Tracks[1]->Events[0].FloatData, 62.5);
  EXPECT_EQ(back->MidiMode, 2);
  EXPECT_EQ(back->Keymap->Name, "12edo-trad");

  // A song file that is no autosave, and bytes that are no zlib stream, name nothing.
  std::string plain;
  ASSERT_FALSE(s->write(plain).failed());
  EXPECT_FALSE(autosaveOwner(plain));
  EXPECT_FALSE(autosaveOwner("not a song"));
}

TEST(Autosave, AnEarlierAutosaveIsKeptAsideOnce) {
  std::string dir = testing::makeTempDir();
  std::string autosave = dir + "/autosave.orel", previous = dir + "/autosave-previous.orel";
  // With no autosave there yet, nothing is moved and no message comes back.
  EXPECT_FALSE(keepPreviousAutosave(autosave, previous));

  auto copy = copyForAutosave(*songWithANote());
  // An empty owner stands for a song never saved, which the message below calls "a new song".
  ASSERT_FALSE(writeFileAtomic(autosave, *encodeAutosave(*copy, "")).failed());
  EXPECT_EQ(keepPreviousAutosave(autosave, previous),
            "The last session's autosave (of a new song) is now " + previous + ".");
  EXPECT_FALSE(std::filesystem::exists(autosave));
  EXPECT_TRUE(std::filesystem::exists(previous));
  std::filesystem::remove_all(dir);
}

TEST(Autosave, TheWorkerWritesTheLatestJobAndRemovesOnRequest) {
  std::string dir = testing::makeTempDir();
  std::string path = dir + "/saves/autosave.orel";  // the directory is made when needed
  {
    autosaver saver(path);
    saver.write(copyForAutosave(*songWithANote()), "x.orel");
  }  // the job in hand is done before the worker stops
  auto data = readFile(path);
  ASSERT_TRUE(data.ok());
  EXPECT_EQ(autosaveOwner(*data), "x.orel");
  {
    // Leaving the scope waits for the removal too, so the file can be checked right after.
    autosaver saver(path);
    saver.remove();
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  std::filesystem::remove_all(dir);
}

TEST(Autosave, ScheduleWaitsForChangesAndTheInterval) {
  using namespace std::chrono_literals;
  // A schedule without settings is never due, even an hour on with unsaved changes.
  autosaveSchedule off;
  auto t = autosaveSchedule::clock::now();
  EXPECT_FALSE(off.due(t + 1h, 5, true));
  autosaveSchedule every{.interval = 60s, .last = t};
  EXPECT_FALSE(every.due(t + 59s, 5, true));
  EXPECT_FALSE(every.due(t + 60s, 5, false));  // nothing unsaved
  EXPECT_TRUE(every.due(t + 60s, 5, true));
  every.handedOver(t + 60s, 5);
  // 140 seconds have passed since the handover, so only the unchanged number 5 holds it back; 6
  // makes it due.
  EXPECT_FALSE(every.due(t + 200s, 5, true));  // no change since
  EXPECT_TRUE(every.due(t + 200s, 6, true));
}

}  // namespace
}  // namespace orel
