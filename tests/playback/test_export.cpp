// Export as Standard MIDI Files: names, contents per output, tempo and text
// meta-events, the end of the song, and the polyphony error.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "playback/export.h"
#include "playback_test_util.h"
#include "support/test_support.h"

namespace orel {
namespace {

using testing::add;
using testing::ev;
using testing::hex;
using testing::note;
using testing::readSMF;
using testing::smfEvent;
namespace fs = std::filesystem;

// "time: bytes" for each event of a file after the bend range at its start.
std::vector<std::string> eventsOf(const std::string& path) {
  auto data = readFile(path);
  // Failures come back as a single entry naming the file, so the caller's comparison fails and
  // prints the cause.
  if (data.failed()) return {"unreadable " + path};
  auto f = readSMF(*data);
  // At 960 ticks to the quarter note, the times expected below are the song's own ticks.
  if (!f.ok || f.format != 0 || f.tracks != 1 || f.division != 960) return {"bad file " + path};
  std::vector<std::string> out;
  for (const auto& e : testing::withoutBendRange(f.events)) out.push_back(std::to_string(e.time) + ": " + hex(e.bytes));
  return out;
}

struct exportTest : ::testing::Test {
  std::string dir = orel::testing::makeTempDir();
  std::unique_ptr<song> s = newSong();
  void TearDown() override { fs::remove_all(dir); }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(AppendToFilename, InsertsBeforeTheExtensionOfTheLastElement) {
  EXPECT_EQ(appendToFilename("song.mid", "_0"), "song_0.mid");
  EXPECT_EQ(appendToFilename("exports/song.mid", "_2"), "exports/song_2.mid");
  // A dot in a directory name starts no extension, and a backslash separates directories just as a
  // slash does.
  EXPECT_EQ(appendToFilename("exports/a.b/song", "_1"), "exports/a.b/song_1");
  EXPECT_EQ(appendToFilename("a\\b.c\\song", "_1"), "a\\b.c\\song_1");
  EXPECT_EQ(appendToFilename("x.tar.mid", "_1"), "x.tar_1.mid");
  EXPECT_EQ(appendToFilename("song", "_3"), "song_3");
}

TEST_F(exportTest, OneFileAtThePathWithoutOutputEvents) {
  add(*s, 0, note(0, 60));
  add(*s, 0, ev(960, noteOffEvent));
  std::vector<std::string> written;
  ASSERT_TRUE(exportSMF(*s, dir + "/song.mid", &written).ok());
  EXPECT_EQ(written, std::vector<std::string>{dir + "/song.mid"});
  EXPECT_EQ(files(), std::vector<std::string>{"song.mid"});
  // A quarter note: note-on at 0, its note-off 960 ticks later, then the end.
  EXPECT_EQ(eventsOf(dir + "/song.mid"), (std::vector<std::string>{"0: 90 3C 64", "960: 90 3C 00", "960: FF 2F"}));
  // The bend range opens the file on all 16 channels.
  auto f = readSMF(*readFile(dir + "/song.mid"));
  // Six controller messages on each of 16 channels make 96 events. The third sets the range, hex
  // 18 being 24 semitones, and the last deselects the parameter on channel 16.
  ASSERT_GE(f.events.size(), 96u);
  EXPECT_EQ(hex(f.events[2].bytes), "B0 06 18");
  EXPECT_EQ(hex(f.events[95].bytes), "BF 64 7F");
}

TEST_F(exportTest, OneFilePerUsedOutputEachWithTheWholeTempoMap) {
  // Channels of their own let these tracks move to other outputs while track 0 stays on output 0.
  s->Tracks[1]->Channel = 1;
  s->Tracks[2]->Channel = 2;
  add(*s, 1, ev(0, midiOutputEvent, 0, 1));
  add(*s, 2, ev(0, midiOutputEvent, 0, 3));
  add(*s, 1, ev(480, tempoChangeEvent, 90.0));  // on output 1, and song-wide
  add(*s, 0, note(0, 60));
  add(*s, 1, note(0, 64));
  add(*s, 2, note(960, 67));  // the last event is a note-on: its note-off ends the file
  add(*s, 0, ev(960, textEvent, 0, 3));
  s->Tracks[0]->Events.back().TextData = "Lead";
  std::vector<std::string> written;
  ASSERT_TRUE(exportSMF(*s, dir + "/song.mid", &written).ok());
  // The suffix is the output's number, not a running count: output 2 is unused, so there is no
  // song_2.mid.
  EXPECT_EQ(files(), (std::vector<std::string>{"song_0.mid", "song_1.mid", "song_3.mid"}));
  EXPECT_EQ(written.size(), 3u);
  // The tempo is in microseconds per quarter note: 60000000 / 90 rounds to 666667, hex 0A2C2B. It
  // is in all three files, but the text only in that of its track's output. readSMF drops the
  // length byte of meta-events.
  EXPECT_EQ(eventsOf(dir + "/song_0.mid"),
            (std::vector<std::string>{"0: 90 3C 64", "480: FF 51 0A 2C 2B", "960: FF 03 4C 65 61 64", "960: 90 3C 00",
                                      "960: FF 2F"}));
  EXPECT_EQ(eventsOf(dir + "/song_1.mid"),
            (std::vector<std::string>{"0: 90 40 64", "480: FF 51 0A 2C 2B", "960: 90 40 00", "960: FF 2F"}));
  EXPECT_EQ(eventsOf(dir + "/song_3.mid"),
            (std::vector<std::string>{"480: FF 51 0A 2C 2B", "960: 90 43 64", "960: 90 43 00", "960: FF 2F"}));
}

TEST_F(exportTest, RatioTempoIsReckonedFromTheStartingTempo) {
  // The ratio 3/2 raises the starting 120 to 180 beats per minute: 60000000 / 180 is 333333, hex
  // 051615.
  add(*s, 0, ev(0, tempoChangeEvent, 0, 3, 2));
  add(*s, 0, note(480, 60));
  add(*s, 0, ev(960, noteOffEvent));
  ASSERT_TRUE(exportSMF(*s, dir + "/t.mid").ok());
  EXPECT_EQ(eventsOf(dir + "/t.mid"),
            (std::vector<std::string>{"0: FF 51 05 16 15", "480: 90 3C 64", "960: 90 3C 00", "960: FF 2F"}));
}

TEST_F(exportTest, PolyphonyErrorKeepsItsFileAndSkipsLaterOutputs) {
  s->Tracks[3]->Channel = 1;
  add(*s, 3, ev(0, midiOutputEvent, 0, 1));
  // Limits the notes to the first two channels. Pitches 60, 60.75 and 61.5 lie 0, 0.25 and 0.5
  // below their nearest keys, hence three different bends.
  add(*s, 0, ev(0, midiRangeEvent, 0, 0, 1));
  // Three bends on two channels: the third note can share neither.
  for (int t = 0; t < 3; t++) add(*s, t, note(0, 60 + t * 0.75));
  // Gives output 1 something to play, so that the absence of p_1.mid shows the export stopped
  // after the error.
  add(*s, 3, note(0, 70));
  std::vector<std::string> written;
  error e = exportSMF(*s, dir + "/p.mid", &written);
  EXPECT_EQ(e.text, "polyphony limit exceeded by 1 note(s)");
  // The name keeps its suffix although one file was written, since the song uses two outputs.
  EXPECT_EQ(files(), std::vector<std::string>{"p_0.mid"});
  EXPECT_EQ(written, std::vector<std::string>{dir + "/p_0.mid"});
  EXPECT_EQ(eventsOf(dir + "/p_0.mid").size(), 9u);  // three notes on, two bends, three off, the end
}

TEST_F(exportTest, ReplacesAnOlderFileWholeAndReportsAMissingDirectory) {
  // Far longer than the new file: leftover bytes would make readSMF reject it, as the track must
  // end exactly where the data does.
  ASSERT_TRUE(writeFileAtomic(dir + "/old.mid", std::string(5000, 'x')).ok());
  add(*s, 0, note(0, 60));
  ASSERT_TRUE(exportSMF(*s, dir + "/old.mid").ok());
  // A note without a note-off is ended at the song's last event, here its own tick 0.
  EXPECT_EQ(eventsOf(dir + "/old.mid"), (std::vector<std::string>{"0: 90 3C 64", "0: 90 3C 00", "0: FF 2F"}));
  EXPECT_TRUE(exportSMF(*s, dir + "/missing/x.mid").failed());
  // The failed export leaves nothing behind, and the replacement no temporary file either.
  EXPECT_EQ(files(), std::vector<std::string>{"old.mid"});
}

}  // namespace
}  // namespace orel
