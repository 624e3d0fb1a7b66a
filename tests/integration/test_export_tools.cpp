// Exported files read back by an independent reader (mido), and the export,
// play and ports subcommands of orelune-tool.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "integration/jack_support.h"
#include "playback/export.h"
#include "song/song_file.h"
#include "support/smf_builder.h"
#include "support/test_support.h"

namespace orel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::runCommand;

// A final newline adds no empty entry. Empty text gives an empty vector, on which back() must not
// be called.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) out.push_back(l);
  return out;
}

const std::string python = "/usr/bin/python3";

// A missing interpreter fails this check just as a missing module does.
bool haveMido() { return runCommand(python + " -c 'import mido'").status == 0; }

// mido's reading of a file: the header line, then the messages after the
// pitch-bend range on all 16 channels (96 control changes at time 0), which is checked here.
std::vector<std::string> midoRead(const std::string& path) {
  auto r = runCommand(python + " " + orel::testing::sourceDir() + "/tests/integration/mido_dump.py '" + path + "'");
  if (r.status != 0) return {"mido failed: " + r.err};
  auto all = lines(r.out);
  // One header line and 96 control changes make 97. Shorter output is returned whole, so that the
  // caller's comparison shows what was read.
  if (all.size() < 97) return all;
  std::vector<std::string> out = {all[0]};
  for (size_t i = 1; i <= 96; i++) {
    int ch = static_cast<int>((i - 1) / 6);
    // The space after the number keeps channel=1 from matching channel=10. A mismatch is returned
    // as text, so the caller's comparison fails and shows the line.
    if (all[i].rfind("0 control_change channel=" + std::to_string(ch) + " ", 0) != 0) return {"no bend range: " + all[i]};
  }
  out.insert(out.end(), all.begin() + 97, all.end());
  return out;
}

const std::string header = "type=0 tracks=1 ticks_per_beat=960";

// Gives each test its own directory. gtest calls TearDown() after a skip in SetUp() too, so the
// directory is removed either way.
struct exportFiles : ::testing::Test {
  std::string dir = orel::testing::makeTempDir();
  void SetUp() override {
    if (!haveMido()) GTEST_SKIP() << "python3-mido is not installed for " << python;
  }
  void TearDown() override { fs::remove_all(dir); }
};

using testing::ev;

// Compares the whole message list, so the order within a tick counts as well. 60.5 becomes note 61
// bent half a semitone down: -170 fits a range of 24 semitones, as 0.5 / 24 * 8192 = 170.7 with
// the fraction cut. Tempos are in microseconds per beat: 60000000 / 90 gives 666667, and 180 BPM
// gives 333333.
TEST_F(exportFiles, MidoReadsRetuningTempoTextAndSystemExclusive) {
  auto s = newSong();
  auto& t0 = s->Tracks[0]->Events;
  t0.push_back(ev(0, textEvent, 0, 3));
  t0.back().TextData = "Lead";
  t0.push_back(ev(0, noteOnEvent, 60.5, 100));
  t0.push_back(ev(480, tempoChangeEvent, 90.0));
  t0.push_back(ev(960, noteOffEvent));
  s->Tracks[1]->Events.push_back(ev(960, tempoChangeEvent, 0, 2, 1));  // 90 x 2
  // One event yields three messages, carrying 3, 5 and 7 in turn. The closing byte brings the sum
  // of the last five to 128, as in 16 + 0 + 1 + 3 + 108.
  s->Tracks[1]->Events.push_back(ev(1440, mt32ReverbEvent, 0, 3, 5, 7));
  // A drum note needs no note-off event: its on and off are both expected at tick 1440, on channel
  // 9.
  s->Tracks[2]->Events.push_back(ev(1440, drumNoteEvent, 0, 36, 120));
  s->renumberTracks();
  ASSERT_TRUE(exportSMF(*s, dir + "/song.mid").ok());
  EXPECT_EQ(midoRead(dir + "/song.mid"),
            (std::vector<std::string>{header, "0 track_name name=Lead", "0 pitchwheel channel=0 pitch=-170",
                                      "0 note_on channel=0 note=61 velocity=100", "480 set_tempo tempo=666667",
                                      "960 note_on channel=0 note=61 velocity=0", "960 set_tempo tempo=333333",
                                      "1440 sysex data=[65, 16, 22, 18, 16, 0, 1, 3, 108]",
                                      "1440 sysex data=[65, 16, 22, 18, 16, 0, 2, 5, 105]",
                                      "1440 sysex data=[65, 16, 22, 18, 16, 0, 3, 7, 102]",
                                      "1440 note_on channel=9 note=36 velocity=120",
                                      "1440 note_on channel=9 note=36 velocity=0", "1440 end_of_track"}));
}

// A song file on disk for the tool.
std::string writeSong(const std::string& dir, song& s) {
  // Renumbers the caller's own song. A failed write is recorded with EXPECT, as ASSERT cannot be
  // used in a function that returns a value, and the path is returned regardless.
  s.renumberTracks();
  std::string path = dir + "/song.orel";
  error e = writeSongFile(s, path);
  EXPECT_TRUE(e.ok()) << e.text;
  return path;
}

const std::string tool = ORELUNE_TOOL;

// Track 1 moves to output 2 while track 0 stays on output 0, so out.mid turns into out_0.mid and
// out_2.mid. The tempo change sits on track 1 but must show in both files. Track 1's note has no
// note-off and ends at 960, the song's last event.
TEST_F(exportFiles, ToolExportWritesOneFilePerOutputAndPrintsTheirNames) {
  auto s = newSong();
  s->Tracks[1]->Channel = 1;
  s->Tracks[0]->Events.push_back(ev(0, noteOnEvent, 60.5, 100));
  s->Tracks[1]->Events.push_back(ev(0, midiOutputEvent, 0, 2));
  s->Tracks[1]->Events.push_back(ev(0, noteOnEvent, 64, 80));
  s->Tracks[1]->Events.push_back(ev(480, tempoChangeEvent, 90.0));
  s->Tracks[0]->Events.push_back(ev(960, noteOffEvent));
  std::string song = writeSong(dir, *s);
  auto r = runCommand(tool + " export '" + song + "' '" + dir + "/out.mid' --bend 2");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{dir + "/out_0.mid", dir + "/out_2.mid"}));
  // Each file carries the tempo map of the whole song.
  auto zero = midoRead(dir + "/out_0.mid");
  // With --bend 2 the half semitone takes a quarter of the range: 0.5 / 2 * 8192 = 2048.
  EXPECT_EQ(zero, (std::vector<std::string>{header, "0 pitchwheel channel=0 pitch=-2048",
                                            "0 note_on channel=0 note=61 velocity=100", "480 set_tempo tempo=666667",
                                            "960 note_on channel=0 note=61 velocity=0", "960 end_of_track"}));
  auto two = midoRead(dir + "/out_2.mid");
  EXPECT_EQ(two, (std::vector<std::string>{header, "0 note_on channel=0 note=64 velocity=80",
                                           "480 set_tempo tempo=666667", "960 note_on channel=0 note=64 velocity=0",
                                           "960 end_of_track"}));
  // The bend range told to the synthesizer is the one asked for.
  auto all = lines(runCommand(python + " " + orel::testing::sourceDir() + "/tests/integration/mido_dump.py '" + dir +
                              "/out_0.mid'").out);
  // midoRead() strips the range messages, so the raw dump is read here. The size check guards
  // index 3, the third control change of channel 0.
  ASSERT_GT(all.size(), 3u);
  EXPECT_EQ(all[3], "0 control_change channel=0 control=6 value=2");
}

TEST_F(exportFiles, ToolExportReportsThePolyphonyErrorAndKeepsTheFile) {
  auto s = newSong();
  // Limits the notes to two channels. The pitches 60, 61.25, 62.5 and 63.75 have four different
  // fractions, so each needs a bend of its own and two notes are over the limit.
  s->Tracks[0]->Events.push_back(ev(0, midiRangeEvent, 0, 0, 1));
  // Four bends on two channels: two notes can share neither.
  for (int t = 0; t < 4; t++) s->Tracks[t]->Events.push_back(ev(0, noteOnEvent, 60 + t * 1.25, 100));
  std::string song = writeSong(dir, *s);
  auto r = runCommand(tool + " export '" + song + "' '" + dir + "/poly.mid'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("polyphony limit exceeded by 2 note(s)"), std::string::npos) << r.err;
  // Despite status 1 the file's name is printed, and the file must run from its header to the end
  // of the track.
  EXPECT_EQ(lines(r.out), std::vector<std::string>{dir + "/poly.mid"});
  auto got = midoRead(dir + "/poly.mid");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], header);
  EXPECT_EQ(got.back(), "0 end_of_track");

  // A song that cannot be read, in contrast, must leave no output file.
  r = runCommand(tool + " export '" + dir + "/missing.orel' '" + dir + "/x.mid'");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(dir + "/x.mid"));
}

// What is exported is what is heard: the notes of muted tracks and, while a track
// is soloed, of the others are left out, and the tool says how many tracks went.
TEST_F(exportFiles, ToolExportLeavesOutTheSilentTracksNotesAndSaysHowMany) {
  // Track 1 alone is soloed, so tracks 0, 2 and 3 are the 3 silent ones, though track 3 holds just
  // a note-off. That note-off still puts the song's end at 960. Track 0's program is set at tick 0
  // but goes out right before the first heard note, at 480.
  auto s = newSong();
  s->Tracks[0]->Events.push_back(ev(0, programChangeEvent, 0, 40));  // still sets the channel's program
  s->Tracks[0]->Events.push_back(ev(0, noteOnEvent, 60, 100));
  s->Tracks[1]->Events.push_back(ev(480, noteOnEvent, 64, 90));
  s->Tracks[2]->Events.push_back(ev(480, noteOnEvent, 67, 80));
  s->Tracks[3]->Events.push_back(ev(960, noteOffEvent));
  s->Tracks[0]->Mute = true;
  s->Tracks[1]->Solo = true;
  std::string song = writeSong(dir, *s);
  auto r = runCommand(tool + " export '" + song + "' '" + dir + "/solo.mid'");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(lines(r.err).back(), "3 silent tracks left out");  // after any warning about the settings
  EXPECT_EQ(midoRead(dir + "/solo.mid"),
            (std::vector<std::string>{header, "480 control_change channel=0 control=0 value=0",
                                      "480 control_change channel=0 control=32 value=0",
                                      "480 program_change channel=0 program=40",
                                      "480 note_on channel=0 note=64 velocity=90",
                                      "960 note_on channel=0 note=64 velocity=0", "960 end_of_track"}));
}

// Events far apart once made the export allocate without bound and abort.
TEST_F(exportFiles, ToolExportRefusesASongTooLongForAMidiFile) {
  // Both gaps exceed the limit of 1099511627776 ticks. At 960 ticks per beat and 120 BPM a minute
  // takes 115200 ticks, which makes the limit about 18 years.
  for (int64_t gap : {int64_t{100000000000000000}, int64_t{1000000000000000}}) {
    auto s = newSong();
    s->Tracks[0]->Events.push_back(ev(0, noteOnEvent, 60, 100));
    s->Tracks[0]->Events.push_back(ev(gap, noteOffEvent));
    std::string song = writeSong(dir, *s);
    auto r = runCommand(tool + " export '" + song + "' '" + dir + "/far.mid'");
    EXPECT_EQ(r.status, 1) << gap;
    EXPECT_EQ(lines(r.err).back() + "\n", "orelune-tool: Could not export " + dir + "/far.mid: the song lasts too long for a MIDI file (an event at tick " +
                         std::to_string(gap) + "; a file holds at most 1099511627776 ticks, about 18 years at 120 BPM)\n");
    // Unlike the polyphony error, this one must print no name and leave no file.
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir + "/far.mid"));
  }
}

// The value is the smallest 64-bit integer, which cannot be negated without overflow. No song is
// written first: the tick must be what the tool complains about.
TEST(ToolPlay, RefusesAStartBeforeTickZero) {
  auto r = runCommand(tool + " play song.orel --from -9223372036854775808");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--from needs a tick, not -9223372036854775808"), std::string::npos) << r.err;
}

TEST(ToolJack, PortsListsAndPlaySendsTheSongToTheChosenPort) {
  NEED_JACK();
  // Opened before the listing so that its port appears there. It is an input port in JACK's terms
  // and so shows among the tool's outputs.
  testing::midiRecorder synth(testing::uniqueClientName("toolsynth"));
  std::string env = "ORELUNE_MIDI_CLIENT_NAME=" + testing::uniqueClientName("tool") + " ";
  auto listing = runCommand(env + tool + " ports");
  ASSERT_EQ(listing.status, 0) << listing.err;
  auto ls = lines(listing.out);
  ASSERT_GE(ls.size(), 2u);
  EXPECT_EQ(ls[0], "Available MIDI inputs:");
  auto outputsAt = std::find(ls.begin(), ls.end(), "Available MIDI outputs:");
  ASSERT_NE(outputsAt, ls.end()) << listing.out;
  // In a row such as "[3] name" the name follows "] ", and stoi() reads the digits after the first
  // bracket and stops at the second. Starting below the outputs heading keeps rows for inputs from
  // matching.
  int index = -1;
  for (auto it = outputsAt + 1; it != ls.end(); ++it)
    if (it->size() > 4 && it->substr(it->find("] ") + 2) == synth.portName()) index = std::stoi(it->substr(1));
  ASSERT_GE(index, 0) << listing.out;

  std::string dir = orel::testing::makeTempDir();
  auto s = newSong();
  // Keeps the test short: at 480 BPM a beat of 960 ticks lasts 125 ms, so the stretch from 480 to
  // 960 takes 62.5 ms.
  s->Tracks[0]->Events.push_back(ev(0, tempoChangeEvent, 480.0));
  s->Tracks[0]->Events.push_back(ev(0, noteOnEvent, 60, 100));
  s->Tracks[0]->Events.push_back(ev(480, noteOnEvent, 62.5, 100));
  s->Tracks[0]->Events.push_back(ev(960, noteOffEvent));
  std::string song = writeSong(dir, *s);
  auto played = runCommand(env + tool + " play '" + song + "' --out " + std::to_string(index) + " --from 480");
  EXPECT_EQ(played.status, 0) << played.err;
  // System-on, the bend range, the note from tick 480 (the tempo before it is chased), its end, the range again.
  bool all = synth.waitFor(1 + 96 + 3 + 96, 10s);
  // Copied before the assertion, so that a timeout can report the first bytes of the messages
  // around the place where the note should begin.
  auto got = synth.entries();
  std::string tail;
  for (size_t i = 95; i < got.size() && i < 101; i++) tail += " [" + std::to_string(got[i].bytes[0]) + "]";
  ASSERT_TRUE(all) << synth.size() << tail << "\n" << played.err;
  std::vector<std::string> middle;
  // Entry 0 is system-on and 1 to 96 set the bend range, which leaves 97 to 99 for the bend, the
  // note and its end.
  for (size_t i = 97; i < 100; i++) {
    std::string h;
    for (uint8_t b : got[i].bytes) h += (h.empty() ? "" : " ") + std::to_string(b);
    middle.push_back(h);
  }
  // 62.5 is sent as note 63 bent down: 62 * 128 + 86 = 8022, which is 170 below the centre 8192.
  // The note ends as a note-on with velocity 0.
  EXPECT_EQ(middle, (std::vector<std::string>{"224 86 62", "144 63 100", "144 63 0"}));
  fs::remove_all(dir);
}

TEST(ToolJack, PlayFailsWithTheReasonWhenNoPortCouldBeOpened) {
  NEED_JACK();
  std::string dir = orel::testing::makeTempDir();
  auto s = newSong();
  s->Tracks[0]->Events.push_back(ev(0, noteOnEvent, 60, 100));
  std::string song = writeSong(dir, *s);
  std::string env = "ORELUNE_MIDI_API=jack ORELUNE_MIDI_CLIENT_NAME=" + testing::uniqueClientName("noport") + " ";
  struct {
    std::string how, reason;
  } cases[] = {
      {"--out abc", "Could not parse MidiOutPortNumber setting."},
      {"--out 999", "MIDI output port index 999 out of range"},
      {"--out -1", "no MIDI output port is chosen"},
      // No server of that name: no ports at all.
      {"--out 0", "there are no MIDI output ports"},
  };
  for (const auto& c : cases) {
    // Just the last case is pointed at another server, replacing the shared server's name for that
    // one command.
    std::string server = c.how == "--out 0" ? "JACK_DEFAULT_SERVER=orelune-no-such-server " : "";
    auto r = runCommand(env + server + tool + " play '" + song + "' " + c.how);
    EXPECT_EQ(r.status, 1) << c.how << ": " << r.err;
    EXPECT_NE(r.err.find("orelune-tool: nothing was played: "), std::string::npos) << c.how << ": " << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.how << ": " << r.err;
  }
  fs::remove_all(dir);
}

// orelune-tool import: the default bend range given, a snap to a just keymap, and a
// bad file named in the message with nothing written.
TEST(ToolImport, WritesTheSongWithTheBendRangeAndTheSnapAndRefusesABadFile) {
  std::string dir = orel::testing::makeTempDir();
  // With --bend 12, 0x50 stands for 80 * 128 = 10240, which is 2048 above the centre 8192: a
  // quarter of 12 semitones, so 60 becomes 63. 0x60 lies 4096 above, half the range, hence 66.
  orel::testing::smfTrack t;
  t.at(0, {0xE0, 0, 0x50}).at(0, {0x90, 60, 100});  // a quarter of the range up
  t.at(480, {0xE0, 0, 0x60}).at(960, {0x80, 60, 0});  // half: a glide to 66
  {
    // Each stream is a temporary that closes at the end of its statement, so the file is complete
    // before the tool reads it.
    std::ofstream(dir + "/in.mid", std::ios::binary) << orel::testing::smfBytes({t});
    std::ofstream(dir + "/bad.mid", std::ios::binary) << "not MIDI";
  }
  // Gives the pitch of the first event of the type, going track by track. -1 for an unreadable
  // file and -2 for no such event match no expected pitch, so either fails the comparison.
  auto pitchOf = [](const std::string& path, trackEventType type = noteOnEvent) {
    auto s = newSong();
    if (readSongFile(*s, path).failed()) return -1.0;
    for (const auto& tr : s->Tracks)
      for (const auto& e : tr->Events)
        if (e.Type == type) return e.FloatData;
    return -2.0;
  };
  auto r = orel::testing::runTool("import '" + dir + "/in.mid' '" + dir + "/a.orel' --bend 12");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Imported " + dir + "/in.mid: 1 note(s) on 1 track(s).\n");
  EXPECT_DOUBLE_EQ(pitchOf(dir + "/a.orel"), 63.0);
  r = orel::testing::runTool("import '" + dir + "/in.mid' '" + dir + "/b.orel' --bend 12 --snap centaur.csv");
  EXPECT_EQ(r.status, 0) << r.err;
  // 7/6 is 2.67 semitones and 5/4 is 3.86, against the 3 imported without a snap. The glide target
  // keeps its distance of 3 from the note, so 66 becomes about 65.67.
  EXPECT_NEAR(pitchOf(dir + "/b.orel"), 60 + 12 * std::log2(7.0 / 6), 1e-9);  // 7/6 lies nearer than 5/4
  // The glide moves with its note.
  EXPECT_NEAR(pitchOf(dir + "/b.orel", pitchBendEvent), 66 - 63 + 60 + 12 * std::log2(7.0 / 6), 1e-9);
  r = orel::testing::runTool("import '" + dir + "/bad.mid' '" + dir + "/c.orel'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(dir + "/bad.mid: not a MIDI file"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir + "/c.orel"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orel
