/*
 * Drives the keymap dialogs the way a user would: a command opens a dialog, the test types answers
 * or presses keys, and the song's keymap, the status queue or the message shown is checked. The
 * fixture's one song, editor and dialog serve a whole test, so each step starts from the keymap
 * that the step before it left. Names are used as evidence of what was loaded, which is why some
 * steps first install an empty keymap called "none".
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/keymap_commands.h"
#include "editor/patedit.h"
#include "platform/status.h"
#include "song/event_text.h"
#include "support/test_support.h"
#include "tuning/keymap.h"
#include "support/dialog_driver.h"
#include "ui/dialog.h"

namespace orel {
namespace {

constexpr int32_t keyReturn = '\r';

// The commands run in a working directory that is the data tree.
class KeymapCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directories must exist before chdir, which moves the whole process and so decides where
    // relative paths lead.
    dir = testing::makeTempDir();
    std::filesystem::create_directories(dir + "/config/keymaps");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // The new tree holds no keymap file yet, so this keymap cannot come from config/keymaps.
    s->Keymap = newKeymap("12edo-trad.csv").first;
    ed.song = s.get();
    // The queue outlives the fixture; a message left by an earlier test would be popped first and
    // fail the checks below.
    while (statusQueue().tryPop()) {
    }
  }
  void answer(const std::string& text) { testing::answer(d, text); }
  std::string shownMessage() const { return testing::shownMessage(d); }

  std::string dir;
  // Owns the song that ed points to; being declared first, it is destroyed after ed.
  std::unique_ptr<song> s = newSong();
  patternEditor ed;
  dialog d;
};

TEST_F(KeymapCommands, LoadTakesTheBestCompletionOrTheTypedName) {
  // Puts one keymap on disk, so that the list holds both a file and built-in entries.
  std::filesystem::copy_file(testing::sourceDir() + "/config/keymaps/12edo-trad.csv",
                             dir + "/config/keymaps/12edo-trad.csv");
  s->Keymap = newEmptyKeymap("none");
  dialogLoadKeymap(d, *s, ed);
  answer("12ed");
  EXPECT_FALSE(d.shown);
  EXPECT_EQ(s->Keymap->Name, "12edo-trad");

  // The built-in keymaps are offered after the files on disk, marked where no file
  // overrides them; choosing one loads it by its name without the mark.
  dialogLoadKeymap(d, *s, ed);
  // One file on disk plus eight marked built-in keymaps.
  ASSERT_EQ(d.curTargets.size(), 9u);
  EXPECT_EQ(d.curTargets[0].display, "12edo-trad.csv");
  for (size_t i = 1; i < d.curTargets.size(); i++)
    EXPECT_EQ(d.curTargets[i].display, d.curTargets[i].value + " (built-in)");
  d.input = "yaz";
  // Assigning input bypasses the key handling, so the completions are recomputed before Tab uses
  // them.
  d.updateCurTargets();
  d.keyPressed('\t', false);
  EXPECT_EQ(d.input, "yaza.csv (built-in)");
  answer(d.input);
  EXPECT_EQ(s->Keymap->Name, "yaza");
  EXPECT_EQ(shownMessage(), "");

  dialogLoadKeymap(d, *s, ed);
  // Nothing completes this, so the typed name is tried with .csv added; the failed load keeps the
  // current keymap.
  answer("nothing");
  EXPECT_NE(shownMessage().find("nothing.csv"), std::string::npos) << shownMessage();
  EXPECT_EQ(s->Keymap->Name, "yaza");
}

// A name alone is a file of config/keymaps; a path with '/' or '~' is the user's,
// from the working directory, and its directories are completed.
TEST_F(KeymapCommands, ImportScalaTakesNamesFromTheKeymapsAndPathsFromTheWorkingDirectory) {
  // Writes a minimal Scala file: a comment, a description, the note count 1 and one ratio, which
  // doubles as the description.
  auto scale = [](const std::string& path, const std::string& note) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "! x\n" << note << "\n1\n" << note << "\n";
  };
  scale(dir + "/config/keymaps/inkeymaps.scl", "2/1");
  scale(dir + "/mine/fifths.scl", "3/2");
  scale(dir + "/home/tritave.scl", "3/1");
  std::filesystem::create_directories(dir + "/mine/deeper");
  const char* oldHome = std::getenv("HOME");
  // Copied because setenv may invalidate the pointer from getenv; afterwards oldHome tells only
  // whether HOME was set.
  std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", (dir + "/home").c_str(), 1);

  dialogImportScala(d, *s, ed);
  EXPECT_EQ(d.prompt.at(1), "A name is looked up in config/keymaps;");
  EXPECT_EQ(d.prompt.at(2), "a path (./x.scl, ~/x.scl, /x.scl) is taken from " + dir + ".");
  answer("inkey");
  EXPECT_EQ(s->Keymap->Name, "inkeymaps");

  dialogImportScala(d, *s, ed);
  d.input = "mine/";
  d.updateCurTargets();
  std::vector<std::string> shown;
  for (const auto& t : d.curTargets) shown.push_back(t.display);
  EXPECT_EQ(shown, (std::vector<std::string>{"mine/deeper/", "mine/fifths.scl"}));
  answer("mine/fif");
  EXPECT_EQ(s->Keymap->Name, "fifths");

  // Choosing a directory enters it.
  dialogImportScala(d, *s, ed);
  // The dialog stays open with the completed path, "./" kept, and lists nothing because deeper is
  // empty.
  answer("./mine/dee");
  EXPECT_TRUE(d.shown);
  EXPECT_EQ(d.input, "./mine/deeper/");
  EXPECT_TRUE(d.curTargets.empty());

  for (const std::string& typed : {std::string("~/tritave"), dir + "/home/tritave.scl"}) {
    // Reset on each pass, or the second path could pass on the keymap loaded by the first.
    s->Keymap = newEmptyKeymap("none");
    dialogImportScala(d, *s, ed);
    answer(typed);
    EXPECT_EQ(s->Keymap->Name, "tritave") << typed;
  }
  // A name alone is not looked for in the working directory.
  dialogImportScala(d, *s, ed);
  answer("fifths");
  EXPECT_NE(shownMessage().find("config/keymaps/fifths.scl"), std::string::npos) << shownMessage();
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
  else ::unsetenv("HOME");
}

TEST_F(KeymapCommands, RemapRenamesTheKeymapAndItsNotes) {
  // Pitch 60 reads as C5 in this keymap. The note exists before the remap, so its text can be
  // checked afterwards.
  s->Tracks[0]->Events.push_back(newTrackEvent({.Type = noteOnEvent, .FloatData = 60, .ByteData1 = 100}, s->Keymap.get()));
  dialogRemapKey(d, *s, ed);
  EXPECT_EQ(d.mode, keyMode);
  // In keyMode the answer is a key's name, and it leads on to the interval prompt in the same
  // dialog.
  d.keyAnswered("Q");
  EXPECT_EQ(d.prompt.front(), "Interval:");
  answer("3/2");
  const keyInfo* q = s->Keymap->find("Q");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->PitchSrc->String(), "3/2");
  EXPECT_TRUE(q->Name.empty());
  EXPECT_FALSE(q->IsMod);
  EXPECT_EQ(s->Keymap->Name, "12edo-trad*");
  // Popping removes the message, so the next pop finds the one from saving.
  EXPECT_EQ(statusQueue().tryPop(), "Remapped Q.");
  EXPECT_EQ(s->Tracks[0]->Events[0].uiString.substr(0, 2), "C5");  // still named, by I

  dialogSaveKeymap(d, *s);
  // The star that marks the changed keymap is part of its name and goes into the proposed file
  // name too.
  EXPECT_EQ(d.input, "12edo-trad*.csv");
  answer(d.input);
  EXPECT_TRUE(std::filesystem::exists(dir + "/config/keymaps/12edo-trad*.csv"));
  EXPECT_EQ(statusQueue().tryPop(), "Wrote 12edo-trad*.csv.");

  dialogRemapKey(d, *s, ed);
  d.keyAnswered("F12");
  // The leading * makes the key a modifier, unlike the plain 3/2 given to Q.
  answer("*81/80");
  EXPECT_TRUE(s->Keymap->find("F12")->IsMod);
  dialogRemapKey(d, *s, ed);
  d.keyAnswered("W");
  answer("bad");
  EXPECT_EQ(shownMessage(), "invalid pitch syntax");
}

TEST_F(KeymapCommands, GeneratorsChainTheirPrompts) {
  dialogGenerateRank2(d, *s, ed);
  answer("2/1");
  answer("3/2");
  answer("7");
  EXPECT_EQ(s->Keymap->Name, "gen-rank2");
  dialogGenerateRank2(d, *s, ed);
  // 5\12 is five steps of twelve to the octave, 500 cents; 1200 / 500 = 2.4 is not whole, so the
  // same chain of prompts now ends in an error.
  answer("5\\12");
  answer("3/2");
  answer("7");
  EXPECT_EQ(shownMessage(), "octave must be divisible by period");

  dialogGenerateEqualDivision(d, *s, ed);
  answer("2/1");
  answer("19");
  EXPECT_EQ(s->Keymap->Name, "19edo");
  dialogGenerateIsomorphic(d, *s, ed);
  answer("2\\19");
  answer("3\\19");
  EXPECT_FALSE(d.shown);
  EXPECT_FALSE(s->Keymap->Items.empty());
}

TEST_F(KeymapCommands, DisplayAndKeySignature) {
  dialogDisplayKeymap(d, *s);
  EXPECT_EQ(d.prompt.size(), 28u);

  s->Keymap = newKeymap("pythcomma.csv").first;
  dialogKeySignature(d, *s);
  EXPECT_EQ(d.mode, keySigMode);
  EXPECT_EQ(d.prompt.at(1), "...");
  // The two keys build a single entry, F#, where "..." stood for an empty signature; Return then
  // closes the dialog with one entry in keySig.
  d.keyAnswered("R");
  d.keyAnswered("=");
  EXPECT_EQ(d.prompt.at(1), "F#");
  d.keyPressed(keyReturn, false);
  EXPECT_FALSE(d.shown);
  EXPECT_EQ(s->Keymap->keySig.size(), 1u);
}

}  // namespace
}  // namespace orel
