/*
 * Drives the editor's undo history through edits and checks the song after stepping back and
 * forth. An edit acts on the current selection, so the tests set that first, or hand the editor an
 * action built by hand. What is recorded holds the events or tracks of both sides of the edit, or
 * the shift applied, and undo and redo play it in one direction or the other. The tests also pin
 * what an entry costs against the size limit, which entries are dropped when it is exceeded, and
 * which track revisions an edit renews.
 */
#include "editor/test_editing_fixture.h"
#include "song/event_text.h"

namespace orel {
namespace {

using testing::ev;

// Adds nothing to the shared fixture; TEST_F takes the suite's name from the class, so the type
// sets these tests apart.
class historyTest : public testing::editorTest {};

TEST_F(historyTest, UndoAndRedoOfAWrittenNote) {
  select(0, 240, 0, 240);
  // The selection decides where the event lands: its own tick is 0, yet it is found at 240.
  ed.writeEvent(ev(0, noteOnEvent, 60, 100));
  ASSERT_EQ(ed.history.length(), 1);
  // The cell was empty, so the entry holds no event from before, only the written one: 16 + 8 =
  // 24.
  EXPECT_EQ(ed.history.entry(0).size, 24);
  EXPECT_EQ(ed.history.total(), 24);
  ASSERT_EQ(at(0, 240).size(), 1u);

  EXPECT_TRUE(ed.undo().ok());
  EXPECT_TRUE(at(0, 240).empty());
  EXPECT_EQ(ed.undo().text, "nothing to undo");
  EXPECT_TRUE(ed.redo().ok());
  ASSERT_EQ(at(0, 240).size(), 1u);
  EXPECT_EQ(at(0, 240)[0].FloatData, 60);
  EXPECT_EQ(ed.redo().text, "nothing to redo");
  // Undo and redo move only the index.
  EXPECT_EQ(ed.history.length(), 1);
}

// Display texts are made under the keymap of their time; what undo, redo and
// paste put back is named by the keymap in force.
TEST_F(historyTest, EventsPutBackAreNamedByTheKeymapInForce) {
  s->Keymap = newKeymap("12edo-trad.csv").first;
  trackEvent note = newTrackEvent(ev(0, noteOnEvent, 61, 100), s->Keymap.get());
  ASSERT_EQ(note.uiString, "C#5 100");
  select(0, 0, 0, 0);
  ed.writeEvent(note);
  ed.copy();
  ed.deleteSelectedEvents();
  s->Keymap = newKeymap("meantone.csv").first;
  // The note has just been deleted, so this cannot reach it: only the history and the clipboard
  // hold it now, still with the text "C#5 100". Whatever puts it back has to name it anew.
  renameNotes(*s);
  const std::string current = "on 61.00 100";
  ASSERT_EQ(newTrackEvent(note, s->Keymap.get()).uiString, current);

  ASSERT_TRUE(ed.undo().ok());  // the delete
  EXPECT_EQ(at(0, 0).at(0).uiString, current);
  ASSERT_TRUE(ed.undo().ok());  // the write
  ASSERT_TRUE(ed.redo().ok());
  EXPECT_EQ(at(0, 0).at(0).uiString, current);
  select(1, 0, 1, 0);
  ed.paste(false);
  EXPECT_EQ(at(1, 0).at(0).uiString, current);

  // Tracks a deletion took come back named the same way.
  s->Keymap = newKeymap("12edo-trad.csv").first;
  renameNotes(*s);
  ASSERT_EQ(at(1, 0).at(0).uiString, "C#5 100");
  // The whole track goes into the history while its note is named "C#5 100"; the keymap then
  // changes before the undo brings the track back.
  select(1, 0, 1, 0);
  ed.deleteTracks();
  s->Keymap = newKeymap("meantone.csv").first;
  renameNotes(*s);
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(at(1, 0).at(0).uiString, current);
}

TEST_F(historyTest, ANewEditDropsWhatCouldBeRedone) {
  ed.writeEvent(ev(0, noteOffEvent));
  select(0, 240, 0, 240);
  ed.writeEvent(ev(0, noteOffEvent));
  ASSERT_TRUE(ed.undo().ok());
  select(0, 480, 0, 480);
  ed.writeEvent(ev(0, noteOffEvent));
  // The undone write at 240 gives way to the one at 480. Two entries of 24 remain, so the total
  // must lose the dropped entry's size too.
  EXPECT_EQ(ed.history.length(), 2);
  EXPECT_EQ(ed.redo().text, "nothing to redo");
  EXPECT_TRUE(at(0, 240).empty());
  EXPECT_EQ(ed.history.total(), 48);
}

// An action that holds nothing must not take up an undo step, or the user would press undo and see
// no change. The index of an empty history is -1.
TEST_F(historyTest, EmptyActionsAreNeitherRecordedNorApplied) {
  ed.deleteSelectedEvents();  // nothing there
  ed.paste(false);            // empty clipboard
  ed.doNewEditAction(editAction{});
  EXPECT_EQ(ed.history.length(), 0);
  EXPECT_EQ(ed.history.index(), -1);
}

TEST_F(historyTest, TheSizeLimitKeepsOnlyTheNewestEntries) {
  ed.history.setLimit(100);
  for (int i = 0; i < 6; i++) {
    select(0, i * 240, 0, i * 240);
    ed.writeEvent(ev(0, noteOffEvent));  // 24 each
  }
  // Four entries make 96; a fifth would make 120, over the limit of 100, so the oldest goes with
  // each further write.
  EXPECT_EQ(ed.history.length(), 4);
  EXPECT_EQ(ed.history.total(), 96);
  for (int i = 0; i < 4; i++) EXPECT_TRUE(ed.undo().ok());
  EXPECT_EQ(ed.undo().text, "nothing to undo");
  // The two oldest writes stay in the song.
  EXPECT_EQ(s->Tracks[0]->Events.size(), 2u);

  // An edit larger than the whole limit is applied and leaves nothing to undo.
  select(0, 0, 3, 0);
  ed.writeEvent(ev(0, noteOffEvent));  // 16 + 8 * (4 + 1) = 56, plus the ones kept
  ed.history.setLimit(40);
  select(0, 960, 3, 960);
  // Tick 960 was emptied by the undos above, so this entry holds four new events and costs 16 + 8
  // * 4 = 48, more than the 40 allowed. The song must still get them.
  ed.writeEvent(ev(0, noteOffEvent));
  EXPECT_EQ(at(3, 960).size(), 1u);
  EXPECT_EQ(ed.history.length(), 0);
  EXPECT_EQ(ed.undo().text, "nothing to undo");
}

// Zero and negative limits behave alike. The second pass writes to the same cell as the first and
// replaces its event, hence one event at the end.
TEST_F(historyTest, AHistoryWithoutRoomStillAppliesEdits) {
  for (int64_t limit : {0, -5}) {
    ed.history.setLimit(limit);
    ed.writeEvent(ev(0, noteOffEvent));
    EXPECT_EQ(ed.history.length(), 0);
    EXPECT_EQ(ed.history.index(), -1);
  }
  EXPECT_EQ(at(0, 0).size(), 1u);
}

TEST_F(historyTest, ManyDroppedEntriesKeepTheCountsRight) {
  ed.history.setLimit(24 * 50);
  for (int i = 0; i < 5000; i++) {
    select(0, i * 240, 0, i * 240);
    ed.writeEvent(ev(0, noteOffEvent));
  }
  EXPECT_EQ(ed.history.length(), 50);
  EXPECT_EQ(ed.history.index(), 49);
  EXPECT_EQ(ed.history.total(), 24 * 50);
  int undone = 0;
  while (ed.undo().ok()) undone++;
  EXPECT_EQ(undone, 50);
  // Only the newest 50 writes could be undone. The other 4950 stay in the song, at ticks 0 to 4949
  // * 240.
  EXPECT_EQ(s->Tracks[0]->Events.size(), 4950u);
  EXPECT_EQ(at(0, 4950 * 240).size(), 0u);
  EXPECT_EQ(at(0, 4949 * 240).size(), 1u);

  // Cleared (as the editor's reset does), the history starts over.
  ed.history.clear();
  // The selection is still on the last row written, which the undos emptied, so this entry has no
  // earlier event to hold and costs 24 again.
  ed.writeEvent(ev(0, noteOffEvent));
  EXPECT_EQ(ed.history.length(), 1);
  EXPECT_EQ(ed.history.total(), 24);
}

TEST_F(historyTest, EntriesHoldCopiesAndCanBeAppliedAgain) {
  ed.writeEvent(ev(0, noteOnEvent, 60, 100));
  // Changing the song's event does not reach the history.
  s->Tracks[0]->Events[0].FloatData = 1;
  EXPECT_EQ(ed.history.entry(0).afterEvents[0].FloatData, 60);
  // Going round twice shows that applying an entry does not use it up: if the events were moved
  // out of it, the second redo would have nothing to put back.
  ASSERT_TRUE(ed.undo().ok());
  ASSERT_TRUE(ed.redo().ok());
  ASSERT_TRUE(ed.undo().ok());
  ASSERT_TRUE(ed.redo().ok());
  ASSERT_EQ(s->Tracks[0]->Events.size(), 1u);
  EXPECT_EQ(s->Tracks[0]->Events[0].FloatData, 60);
}

// The song has tracks 0 to 3. The indices 9, -1 and 17 name none of them, and the shift's range
// runs past both ends; applying these must neither fail nor touch the song.
TEST_F(historyTest, RecordsNamingMissingTracksChangeNothing) {
  editAction a;
  a.beforeEvents.push_back(ev(0, noteOffEvent));
  a.beforeEvents.back().track = 9;
  a.afterEvents.push_back(ev(0, noteOffEvent));
  a.afterEvents.back().track = -1;
  a.beforeTracks.push_back(trackRecord(0, 17));
  a.tickShift = tickShift{-3, 40, 0, 240};
  std::string before = dump();
  ed.doNewEditAction(a);
  EXPECT_EQ(dump(), before);
  // The action is not empty, so it was recorded although it changed nothing. Its undo meets the
  // same bad indices with the two sides swapped.
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), before);
}

// The player re-reads a track only when its revision changes: every kind of
// event change must renew it, and only on the tracks it touches.
TEST_F(historyTest, EveryEventChangeRenewsTheRevisionOfItsTracksOnly) {
  for (int k = 0; k < 3; k++) put(k, ev(0, noteOffEvent));
  put(1, ev(240, noteOffEvent));
  // A recorded event carries the number of its track, and that number decides which track the edit
  // changes.
  auto withTrack = [](trackEvent e, int k) {
    e.track = k;
    return e;
  };
  editAction removeOne, removeTwo, add, shift;
  removeOne.beforeEvents = {withTrack(ev(0, noteOffEvent), 0)};
  removeTwo.beforeEvents = {withTrack(ev(0, noteOffEvent), 1), withTrack(ev(240, noteOffEvent), 1)};
  add.afterEvents = {withTrack(ev(480, noteOffEvent), 2)};
  // Track 3 holds no events, yet its revision is expected to change: being in the range of the
  // shift is enough.
  shift.tickShift = tickShift{3, 3, 0, 240};
  const std::pair<editAction*, int> cases[] = {{&removeOne, 0}, {&removeTwo, 1}, {&add, 2}, {&shift, 3}};
  for (auto [action, touched] : cases) {
    // Taken anew before each action, so that renewals by earlier actions do not count.
    std::vector<uint64_t> before;
    for (const auto& t : s->Tracks) before.push_back(t->revision);
    ed.doNewEditAction(*action);
    for (int k = 0; k < 4; k++)
      EXPECT_EQ(s->Tracks[static_cast<size_t>(k)]->revision != before[static_cast<size_t>(k)], k == touched)
          << "track " << k << " after the edit of track " << touched;
  }
}

TEST_F(historyTest, TrackShiftsMoveTheBlockAndTheCursorAndUndoBack) {
  // The channel serves as a label that travels with its track, so the dump shows the order.
  for (int i = 0; i < 4; i++) s->Tracks[i]->Channel = static_cast<uint8_t>(i);
  put(2, ev(0, noteOffEvent));
  select(1, 0, 2, 0);
  ed.shiftTracks(-1);
  EXPECT_EQ(dump(), "[ch1:][ch2: 0/0/0.000000/0/0][ch0:][ch3:]");
  EXPECT_EQ(ed.cursorTrackClick, 0);
  EXPECT_EQ(ed.cursorTrackDrag, 1);
  expectNumbered();
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), "[ch0:][ch1:][ch2: 0/0/0.000000/0/0][ch3:]");
  EXPECT_EQ(ed.cursorTrackClick, 1);
  EXPECT_EQ(ed.cursorTrackDrag, 2);
  expectNumbered();

  // The undo put the selection back on tracks 1 to 2, so this moves ch1 and ch2 past ch3.
  ed.shiftTracks(+1);
  EXPECT_EQ(dump(), "[ch0:][ch3:][ch1:][ch2: 0/0/0.000000/0/0]");
  EXPECT_EQ(ed.cursorTrackDrag, 3);
  expectNumbered();
}

TEST_F(historyTest, TrackShiftsAtTheEndsChangeNothingEvenWhenUndone) {
  struct {
    int min, max, offset;
  } cases[] = {{0, 0, -1}, {0, 1, -1}, {3, 3, +1}, {2, 3, +1}, {0, 3, -1}, {0, 3, +1}};
  for (const auto& c : cases) {
    for (int i = 0; i < 4; i++) s->Tracks[i]->Channel = static_cast<uint8_t>(i);
    select(c.min, 0, c.max, 0);
    std::string before = dump();
    ed.shiftTracks(c.offset);
    EXPECT_EQ(dump(), before) << c.min << ".." << c.max << " " << c.offset;
    EXPECT_EQ(ed.history.length(), 1);  // recorded all the same
    // The undo of a shift that could not happen must not move anything either. With tracks 0 to 1
    // and offset -1, moving the block by +1 here would bring ch2 to the front.
    ASSERT_TRUE(ed.undo().ok());
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(ed.cursorTrackClick, c.min);
    EXPECT_EQ(ed.cursorTrackDrag, c.max);
    ed.history.clear();
  }
}

}  // namespace
}  // namespace orel
