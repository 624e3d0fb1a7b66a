/*
 * Drives the edit dialogs as a user would: a test opens one on the shared dialog, types an answer
 * or presses keys, then reads the song, the editor or the message shown. The dialogs act on the
 * editor's cursor and selection, so a test sets those before it opens one. A refused answer must
 * leave the song as it was, which is why several tests go on with the same song after an error.
 */
#include <gtest/gtest.h>

#include "app/edit_commands.h"
#include "editor/patedit.h"
#include "tuning/keymap.h"
#include "support/dialog_driver.h"
#include "ui/dialog.h"

namespace orel {
namespace {

constexpr int32_t keyEscape = 27;

// The leading colons are needed: inside orel a bare testing means the project's own helper
// namespace.
class EditCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    s->Keymap = newKeymap("12edo-trad.csv").first;
    ed.song = s.get();
    ed.history.setLimit(1000);
    ed.style.margin = 6;
    ed.computeSizes(7, 16);
    ed.viewport = {0, 0, 1280, 660};
    ed.hasViewport = true;
  }
  void answer(const std::string& text) { testing::answer(d, text); }
  std::string shownMessage() const { return testing::shownMessage(d); }

  // The editor holds a bare pointer to the song, so the song is declared first and destroyed last.
  std::unique_ptr<song> s = newSong();
  patternEditor ed;
  dialog d;
};

TEST_F(EditCommands, NumberDialogs) {
  // The selection covers tracks 0 and 1. Channels are typed from 1 and stored from 0, so 10
  // becomes 9, and track 2 keeps its 0.
  ed.cursorTrackDrag = 1;
  dialogTrackSetChannel(d, ed);
  answer("10");
  EXPECT_EQ(s->Tracks[0]->Channel, 9);
  EXPECT_EQ(s->Tracks[1]->Channel, 9);
  EXPECT_EQ(s->Tracks[2]->Channel, 0);

  ed.cursorTickClick = ed.cursorTickDrag = 240;
  dialogSetDivision(d, ed);
  answer("961");
  EXPECT_EQ(shownMessage(), "Value must be in range [1, 960].");
  dialogSetDivision(d, ed);
  // Three rows to a beat of 960 ticks are 320 ticks each. The cursor at 240 is off that grid and
  // moves to the nearest row, 320.
  answer("3");
  EXPECT_EQ(ed.division, 3);
  EXPECT_EQ(ed.cursorTickClick, 320);

  dialogSetVelocity(d, ed);
  answer("0");
  EXPECT_EQ(ed.velocity, 0);
}

TEST_F(EditCommands, TrackNamePromptShowsTheNameAndRefusesWhatCannotBeOne) {
  s->Tracks[1]->Name = "Lead";
  ed.cursorTrackClick = ed.cursorTrackDrag = 1;
  dialogTrackName(d, ed);
  EXPECT_EQ(d.prompt, std::vector<std::string>{"Track name:"});
  EXPECT_EQ(d.size, 64);
  EXPECT_EQ(d.input, "Lead");
  answer("Lead \xe2\x99\xaf");
  EXPECT_EQ(s->Tracks[1]->Name, "Lead \xe2\x99\xaf");

  dialogTrackName(d, ed);
  d.accept = true;
  d.keyPressed('\b', true);  // Ctrl+Backspace empties the field
  d.typed(std::string(64, 'x'));
  d.typed("y");  // past the 64 bytes: refused
  EXPECT_EQ(d.input, std::string(64, 'x'));
  answer("\xff\xfe");
  EXPECT_EQ(shownMessage(), "Track name not set: not valid UTF-8.");
  EXPECT_EQ(s->Tracks[1]->Name, "Lead \xe2\x99\xaf");
  dialogTrackName(d, ed);
  answer("");
  EXPECT_EQ(s->Tracks[1]->Name, "");
}

TEST_F(EditCommands, GoToBeat) {
  dialogGoToBeat(d, ed);
  answer("0.5");
  EXPECT_EQ(shownMessage(), "Value must be in range [1.00, +Inf].");
  ed.viewport.h = 100;
  dialogGoToBeat(d, ed);
  // Beats count from 1, so 2.5 lies 1.5 beats in: 1.5 * 960 = 1440 ticks.
  answer("2.5");
  patternEditor want = ed;
  want.scrollToTick(want.roundTickToDivision(1440));
  EXPECT_EQ(ed.scrollY, want.scrollY);
  // Rules out a match in which neither view left the top.
  EXPECT_GT(ed.scrollY, 0);
}

TEST_F(EditCommands, TransposeByKey) {
  s->Tracks[0]->Events.push_back({.Type = noteOnEvent, .FloatData = 60, .ByteData1 = 100});
  dialogTranspose(d, ed);
  d.keyPressed(keyEscape, false);
  EXPECT_FALSE(d.shown);
  EXPECT_EQ(s->Tracks[0]->Events[0].FloatData, 60);

  dialogTranspose(d, ed);
  d.keyAnswered("F12");
  EXPECT_EQ(shownMessage(), "Key not in keymap.");
  dialogTranspose(d, ed);
  d.keyAnswered("T");  // the fifth above the root
  EXPECT_EQ(s->Tracks[0]->Events[0].FloatData, 67);
}

TEST_F(EditCommands, MultiplyAndVary) {
  s->Tracks[0]->Events.push_back({.Type = noteOnEvent, .FloatData = 60, .ByteData1 = 100});
  dialogMultiply(d, ed);
  answer("-1");
  EXPECT_EQ(shownMessage(), "Value must be in range [0.00, +Inf].");
  dialogMultiply(d, ed);
  answer("0");
  EXPECT_EQ(s->Tracks[0]->Events[0].ByteData1, 0);
  dialogVary(d, ed);
  answer("x");
  EXPECT_EQ(shownMessage(), "Invalid syntax.");
}

}  // namespace
}  // namespace orel
