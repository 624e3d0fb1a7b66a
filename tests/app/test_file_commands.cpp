/*
 * Runs the file commands end to end: a dialog takes a name, the command reads or writes real files
 * under saves/ and exports/, and the test checks the disk, the song, the remembered names and the
 * status line. The names live in the session state, where a save, an export or an import also
 * fills in the name that the other commands offer next. Opening a song and rendering audio go on
 * in the background, so their results count only after a poll has taken them in.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/audio_export.h"
#include "app/file_commands.h"
#include "app/session_state.h"
#include "app/song_loader.h"
#include "editor/patedit.h"
#include "platform/files.h"
#include "platform/status.h"
#include "playback/player.h"
#include "support/dialog_driver.h"
#include "support/smf_builder.h"
#include "support/test_support.h"
#include "tuning/keymap.h"
#include "ui/dialog.h"

namespace orel {
namespace {

namespace fs = std::filesystem;
using testing::smfBytes;
using testing::smfTrack;
constexpr int32_t keyReturn = '\r', keyEscape = 27;

// The file commands in a working directory that is the data tree, with a
// running player on the discarding output.
class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing::makeTempDir();
    // The commands use relative paths such as saves/ and exports/, so the working directory
    // decides where their files land.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    s->Keymap = newKeymap("12edo-trad.csv").first;
    ed.song = s.get();
    ed.history.setLimit(1000);
    p = newPlayer(*s, {}, true);
    ed.audition = auditionOn(p->signal);
    playerThread = std::thread([this] { p->run(); });
    loader = std::make_unique<songLoader>(*s, ed, *p, redraw);
    // The status queue is shared by the whole process; a message left by an earlier test would
    // otherwise be popped by this one's checks.
    while (statusQueue().tryPop()) {
    }
  }
  void TearDown() override {
    // The loader works on the player and goes first. Closing the player then lets run() return,
    // without which join() would wait forever.
    loader.reset();
    p->close();
    playerThread.join();
  }
  void answer(const std::string& text) { testing::answer(d, text); }
  std::string shownMessage() const { return testing::shownMessage(d); }
  // Goes through the editor rather than straight into the track, so the song counts as having
  // unsaved changes.
  void addNote() {
    ed.writeEvent(trackEvent{.Type = noteOnEvent, .FloatData = 60, .ByteData1 = 100, .uiString = "C5 100"});
  }

  std::string dir;
  std::unique_ptr<song> s = newSong();
  patternEditor ed;
  dialog d;
  sessionState ss;
  std::unique_ptr<player> p;
  std::thread playerThread;
  redrawFlag redraw;
  std::unique_ptr<songLoader> loader;
};

TEST_F(FileCommands, SaveAsWritesIntoSavesAndRemembersNames) {
  addNote();
  dialogSaveAs(d, ss, *s);
  EXPECT_EQ(d.input, "");
  d.keyPressed(keyReturn, false);  // an empty name is refused
  EXPECT_TRUE(d.shown);
  // The missing suffix is added, and as no export name is set yet, one is derived from the same
  // stem.
  answer("mix");
  EXPECT_TRUE(fs::exists(dir + "/saves/mix.orel"));
  EXPECT_EQ(statusQueue().tryPop(), "Wrote mix.orel.");
  EXPECT_EQ(ss.saveFilename, "mix.orel");
  EXPECT_EQ(ss.exportFilename, "mix.mid");

  dialogSaveAs(d, ss, *s);
  EXPECT_EQ(d.input, "mix.orel");  // the remembered name is offered
  ss.exportFilename.clear();
  // The suffix is recognised in capitals too, so no second one is added.
  answer("Mix.OREL");
  EXPECT_TRUE(fs::exists(dir + "/saves/Mix.OREL"));
  EXPECT_EQ(ss.exportFilename, "Mix.OREL");

  dialogSaveAs(d, ss, *s);
  answer("no/such/dir/take");
  EXPECT_NE(shownMessage().find("No such file or directory"), std::string::npos) << shownMessage();
  // The typed name is remembered although the write failed.
  EXPECT_EQ(ss.saveFilename, "no/such/dir/take.orel");
}

TEST_F(FileCommands, OpenTakesTheBestCompletionAndFailsSafely) {
  fs::create_directories(dir + "/saves");
  addNote();
  std::string data;
  ASSERT_TRUE(s->write(data).ok());
  ASSERT_TRUE(writeFileAtomic(dir + "/saves/take1.orel", data).ok());
  ASSERT_TRUE(writeFileAtomic(dir + "/saves/take2.orel", data).ok());
  std::ofstream(dir + "/saves/junk.orel") << "not a song";

  // Empties the song after its bytes went to disk, so the one note found later can only have come
  // from the file.
  auto fresh = newSong(s->Keymap);
  s->replaceContents(std::move(*fresh));
  dialogOpen(d, ss, *s, *loader);  // the song changed: Open asks first
  EXPECT_EQ(d.prompt.front(), "Discard unsaved changes? (y/n)");
  d.keyPressed('n', false);
  EXPECT_FALSE(d.shown);
  dialogOpen(d, ss, *s, *loader);
  d.keyPressed('y', false);
  // Both take1.orel and take2.orel complete this, and the test leaves open which one wins: it
  // checks the first four letters, then derives the other names from the one chosen.
  answer("tak");
  // Passing true makes poll wait for the decoding to end, then the song is swapped in.
  EXPECT_TRUE(loader->poll(d, true));
  EXPECT_FALSE(d.shown) << shownMessage();
  ASSERT_EQ(s->Tracks[0]->Events.size(), 1u);
  EXPECT_EQ(ss.saveFilename.substr(0, 4), "take");
  EXPECT_EQ(ss.exportFilename, ss.saveFilename.substr(0, 5) + ".mid");
  EXPECT_FALSE(ss.songFile.unsaved(*s));
  EXPECT_EQ(ss.songFile.path, "saves/" + ss.saveFilename);

  std::string before = ss.saveFilename;
  dialogOpen(d, ss, *s, *loader);
  // No question came first this time, as the song just loaded has no changes.
  answer("junk.orel");
  EXPECT_TRUE(loader->poll(d, true));
  EXPECT_FALSE(shownMessage().empty());
  EXPECT_EQ(s->Tracks[0]->Events.size(), 1u);  // the song stays
  EXPECT_EQ(ss.saveFilename, before);

  dialogOpen(d, ss, *s, *loader);
  // A file that cannot be opened fails at once, without a poll, unlike the junk file, which fails
  // only when decoded.
  answer("missing");
  EXPECT_NE(shownMessage().find("missing.orel"), std::string::npos);
}

TEST_F(FileCommands, ImportMidiCompletesMidiFilesAndKeepsTheSongOnABadFile) {
  fs::create_directories(dir + "/exports");
  smfTrack t;
  // The bend bytes 0, 0x50 give 0x50 * 128 = 10240, which is 2048 above the centre of 8192, and
  // 2048 / 8192 is a quarter.
  t.at(0, {0xE0, 0, 0x50}).at(0, {0x90, 60, 100}).at(960, {0x80, 60, 0});  // a quarter of the range up
  std::ofstream(dir + "/exports/tune.smf", std::ios::binary) << smfBytes({t});
  std::ofstream(dir + "/exports/other.midi", std::ios::binary) << smfBytes({t});
  std::ofstream(dir + "/exports/bad.mid") << "junk";
  std::ofstream(dir + "/exports/notes.txt") << "junk";
  addNote();
  dialogImportMidi(d, ss, *s, ed, *p);
  EXPECT_EQ(d.prompt.front(), "Discard unsaved changes? (y/n)");
  d.keyPressed('y', false);
  std::vector<std::string> offered;
  for (const auto& c : d.curTargets) offered.push_back(c.value);
  // Sorted because the order of the offers is not what is tested; notes.txt must be missing from
  // them.
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, (std::vector<std::string>{"bad.mid", "other.midi", "tune.smf"}));
  answer("bad");
  EXPECT_EQ(d.input, "2");  // the bend range until the file sets one
  answer("2");
  EXPECT_NE(shownMessage().find("exports/bad.mid: not a MIDI file"), std::string::npos) << shownMessage();
  ASSERT_EQ(s->Tracks[0]->Events.size(), 1u);  // the song stays
  EXPECT_EQ(s->Tracks[0]->Events[0].FloatData, 60);

  dialogImportMidi(d, ss, *s, ed, *p);
  d.keyPressed('y', false);
  answer("tune");
  // With a range of 12 semitones the quarter bend is 3, so note 60 comes in as 63.
  answer("12");
  EXPECT_FALSE(d.shown) << shownMessage();
  ASSERT_EQ(s->Tracks.size(), 1u);
  EXPECT_EQ(s->Tracks[0]->Events[0].FloatData, 63);
  EXPECT_EQ(s->Keymap->Name, "12edo-trad");  // the keymap stays
  EXPECT_EQ(statusQueue().tryPop(), "Imported exports/tune.smf: 1 note(s) on 1 track(s).");
  // The imported song has no song file of its own yet; tune.orel is only the name to be offered.
  EXPECT_TRUE(ss.songFile.unsaved(*s));
  EXPECT_EQ(ss.saveFilename, "tune.orel");
  // An index of -1 means there is no step to undo, so undo cannot reach back into the replaced
  // song.
  EXPECT_EQ(ed.history.index(), -1);
}

TEST_F(FileCommands, NewAsksFirst) {
  addNote();
  ss.saveFilename = "a.orel";
  dialogNew(d, ss, *s, ed, *p);
  EXPECT_EQ(d.prompt.front(), "Discard unsaved changes? (y/n)");  // the note is unsaved
  d.keyPressed(keyEscape, false);
  EXPECT_EQ(s->Tracks[0]->Events.size(), 1u);
  dialogNew(d, ss, *s, ed, *p);
  d.keyPressed('y', false);
  EXPECT_TRUE(s->Tracks[0]->Events.empty());
  EXPECT_EQ(s->Tracks.size(), 4u);
  EXPECT_EQ(s->Keymap->Name, "12edo-trad");  // the keymap stays
  EXPECT_EQ(ed.history.index(), -1);
  EXPECT_TRUE(ss.saveFilename.empty());
  EXPECT_FALSE(ss.songFile.unsaved(*s));
  // Even with nothing to lose the command asks, but with another question.
  dialogNew(d, ss, *s, ed, *p);
  EXPECT_EQ(d.prompt.front(), "Create new song? (y/n)");
}

TEST_F(FileCommands, ExportWritesIntoExports) {
  addNote();
  dialogExportMidi(d, ss, *s, *p);
  answer("demo");
  EXPECT_TRUE(fs::exists(dir + "/exports/demo.mid")) << shownMessage();
  EXPECT_EQ(statusQueue().tryPop(), "Wrote demo.mid.");
  EXPECT_EQ(ss.saveFilename, "demo.orel");
  // The note is on track 0, so soloing track 2 silences tracks 0, 1 and 3, the three counted in
  // the message.
  s->Tracks[2]->Solo = true;
  dialogExportMidi(d, ss, *s, *p);
  answer("demo");
  EXPECT_EQ(statusQueue().tryPop(), "Wrote demo.mid (3 silent tracks left out).");
  dialogSaveAs(d, ss, *s);
  EXPECT_EQ(d.input, "demo.orel");
}

// Export audio shares the export name: NAME.wav is offered, .flac writes FLAC, other
// suffixes are refused; the render goes on in the background until the loop polls its end.
TEST_F(FileCommands, ExportAudioSharesTheExportNameAndRendersInTheBackground) {
  redrawFlag redraw;
  backgroundRender r(redraw);
  auto font = [] { return synthOptions{.soundFontPath = "/usr/share/sounds/sf2/TimGM6mb.sf2", .effects = false}; };
  // The render ends for the dialog and the status queue only through poll, so waiting must keep
  // polling rather than just sleep.
  auto finish = [&] {
    while (r.busy()) {
      r.poll(d);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  addNote();

  dialogExportAudio(d, ss, *s, *p, r, font);
  EXPECT_EQ(d.input, "");
  answer("take.mid");
  EXPECT_EQ(shownMessage(), "Cannot write audio to take.mid: the name must end in .wav or .flac.");
  EXPECT_FALSE(r.busy());
  EXPECT_EQ(ss.exportFilename, "");

  d.shown = false;
  dialogExportAudio(d, ss, *s, *p, r, font);
  answer("take");
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // progress after it open.
  EXPECT_EQ(r.statusText().rfind("Rendering take.wav: ", 0), 0u) << r.statusText();
  finish();
  EXPECT_EQ(statusQueue().tryPop(), "Wrote take.wav.");
  EXPECT_EQ(r.statusText(), "");
  EXPECT_EQ(readFile(dir + "/exports/take.wav")->substr(0, 4), "RIFF");
  // The shared name is kept with .mid whatever was rendered, and the audio dialog swaps in .wav
  // when it offers it.
  EXPECT_EQ(ss.exportFilename, "take.mid");
  EXPECT_EQ(ss.saveFilename, "take.orel");

  dialogExportAudio(d, ss, *s, *p, r, font);
  EXPECT_EQ(d.input, "take.wav");
  s->Tracks[1]->Mute = true;
  // The suffix picks the format in any letter case, and the file keeps the name as typed.
  answer("Take.FLAC");
  finish();
  EXPECT_EQ(statusQueue().tryPop(), "Wrote Take.FLAC (1 silent track left out).");
  EXPECT_EQ(readFile(dir + "/exports/Take.FLAC")->substr(0, 4), "fLaC");
  EXPECT_EQ(ss.exportFilename, "Take.mid");
  dialogExportMidi(d, ss, *s, *p);
  EXPECT_EQ(d.input, "Take.mid");
}

}  // namespace
}  // namespace orel
