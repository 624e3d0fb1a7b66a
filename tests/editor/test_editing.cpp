/*
 * Checks the pattern editor's writing, deleting, clipboard, track and division edits on a small
 * four-track song. A test seeds events straight into the song, sets the selection, calls one or
 * more edits on the editor, and then looks at the song's events or its text dump. Seeding bypasses
 * the history, so history lengths count just the edits made through the editor. An edit acts on
 * the selection current when it is called, so the selection has to be set first. Many tests also
 * undo and compare with a dump taken before the edit.
 */
#include <thread>

#include "editor/test_editing_fixture.h"

namespace orel {
namespace {

using testing::ev;

// Gives the tests their own suite name. GoogleTest builds a new fixture for each test, so song,
// selection, clipboard and history do not carry over.
class editingTest : public testing::editorTest {};

TEST_F(editingTest, ANoteOffOnThreeSelectedTracksIsOneUndoStep) {
  select(0, 480, 2, 960);
  ed.writeEvent(ev(0, noteOffEvent));
  // The event was built with tick 0 but lands at 480, the first row of the selection.
  for (int k = 0; k < 3; k++) EXPECT_EQ(at(k, 480).size(), 1u) << k;
  EXPECT_TRUE(s->Tracks[3]->Events.empty());
  EXPECT_EQ(ed.history.length(), 1);
  ASSERT_TRUE(ed.undo().ok());
  for (const auto& t : s->Tracks) EXPECT_TRUE(t->Events.empty());
}

TEST_F(editingTest, WritingReplacesTheEventsItFindsAndUndoRestoresExactlyThem) {
  put(1, ev(240, controlChangeEvent, 0, 7, 10));
  put(2, ev(240, programChangeEvent, 0, 5));
  put(2, ev(480, noteOffEvent));
  std::string before = dump();
  select(0, 240, 2, 240);
  ed.writeEvent(ev(0, channelPressureEvent, 0, 50));
  for (int k = 0; k < 3; k++) {
    auto here = at(k, 240);
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(here[0].Type, channelPressureEvent);
  }
  // The two replaced events are the controller on track 1 and the program change on track 2. Track
  // 0 had nothing at 240, and the note-off at 480 lies outside the selected row.
  EXPECT_EQ(ed.history.entry(0).beforeEvents.size(), 2u);
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(at(0, 240).empty());
  ASSERT_TRUE(ed.redo().ok());
  EXPECT_EQ(at(2, 240)[0].Type, channelPressureEvent);
}

TEST_F(editingTest, NotesAndDrumNotesGoOnlyToTheirOwnTrack) {
  select(0, 0, 3, 0);
  auto note = ev(0, noteOnEvent, 64, 90);
  note.track = 2;
  ed.writeEvent(note);
  auto drum = ev(0, drumNoteEvent, 0, 36, 100);
  drum.track = 1;
  ed.writeEvent(drum);
  // An event reads tick/type/FloatData/ByteData1/ByteData2. The note has its key 64 in FloatData
  // and 90 in ByteData1, while the drum note has 36 and 100 in the two bytes.
  EXPECT_EQ(dump(), "[ch0:][ch0: 0/5/0.000000/36/100][ch0: 0/1/64.000000/90/0][ch0:]");
  // A chord note placed past the last track is dropped.
  note.track = 4;
  // Track 4 is one past the last index, 3. The dropped note leaves no history entry either, so the
  // count stays at the two earlier writes.
  ed.writeEvent(note);
  EXPECT_EQ(ed.history.length(), 2);
}

TEST_F(editingTest, EveryWrittenEventIsSentToThePlayerAsACopy) {
  playerSignalQueue q;
  ed.audition = auditionOn(q);
  std::vector<playerSignal> got;
  std::thread player([&] {
    // One signal is expected for each of the three selected tracks, so the thread ends by itself
    // without the queue being closed.
    for (int i = 0; i < 3; i++) got.push_back(*q.receive());
  });
  select(1, 240, 3, 240);
  ed.writeEvent(ev(0, controlChangeEvent, 0, 7, 100));
  // The join must come before got is read, since the vector has no lock of its own.
  player.join();
  ASSERT_EQ(got.size(), 3u);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(got[i].typ, signalPlayEvent);
    ASSERT_TRUE(got[i].event);
    EXPECT_EQ(got[i].event->track, i + 1);
    EXPECT_EQ(got[i].event->Tick, 240);
    EXPECT_EQ(got[i].event->ByteData2, 100);
  }
  // No player: nothing is sent and the edit is still made.
  ed.audition = nullptr;
  ed.writeEvent(ev(0, noteOffEvent));
  EXPECT_EQ(at(1, 240)[0].Type, noteOffEvent);
}

TEST_F(editingTest, DeleteTakesTheSelectedRectangleWithBothEnds) {
  for (int k = 0; k < 4; k++)
    for (int64_t t : {0, 240, 480, 720}) put(k, ev(t, noteOffEvent));
  std::string before = dump();
  // The corners are given backwards, as when dragging up and to the left. The rectangle is still
  // tracks 1 to 2 and ticks 240 to 480, four events in all.
  select(2, 480, 1, 240);
  ed.deleteSelectedEvents();
  EXPECT_EQ(at(1, 240).size() + at(1, 480).size() + at(2, 240).size() + at(2, 480).size(), 0u);
  EXPECT_EQ(s->Tracks[1]->Events.size(), 2u);
  EXPECT_EQ(s->Tracks[0]->Events.size(), 4u);
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), before);
}

TEST_F(editingTest, CopyKeepsTicksRelativeToTheSelection) {
  put(0, ev(240, noteOffEvent));
  put(0, ev(480, noteOnEvent, 60, 1));
  put(0, ev(960, noteOnEvent, 62, 2));
  put(1, ev(720, controlChangeEvent, 0, 1, 2));
  select(0, 480, 1, 960);
  ed.copy();
  // The length is 960 - 480 = 480, and ticks count from the selection's start: 480 becomes 0, 720
  // becomes 240 and 960 becomes 480. The event at 240 lies before the selection and is left out.
  EXPECT_EQ(ed.clipboard.ticks, 480);
  ASSERT_EQ(ed.clipboard.tracks.size(), 2u);
  ASSERT_EQ(ed.clipboard.tracks[0].size(), 2u);
  EXPECT_EQ(ed.clipboard.tracks[0][0].Tick, 0);
  EXPECT_EQ(ed.clipboard.tracks[0][1].Tick, 480);
  ASSERT_EQ(ed.clipboard.tracks[1].size(), 1u);
  EXPECT_EQ(ed.clipboard.tracks[1][0].Tick, 240);
  EXPECT_EQ(ed.history.length(), 0);

  ed.cut();
  EXPECT_EQ(s->Tracks[0]->Events.size(), 1u);
  EXPECT_TRUE(s->Tracks[1]->Events.empty());
  EXPECT_EQ(ed.history.length(), 1);
}

TEST_F(editingTest, PlainPasteReplacesTheCoveredRowsAndMixPasteOnlyFillsFreeTicks) {
  put(0, ev(0, noteOnEvent, 60, 100));
  put(0, ev(240, noteOnEvent, 62, 100));
  select(0, 0, 0, 240);
  ed.copy();

  put(1, ev(960, controlChangeEvent, 0, 7, 1));
  put(1, ev(1440, controlChangeEvent, 0, 7, 2));  // beyond the clipboard's length
  put(1, ev(1200, controlChangeEvent, 0, 7, 3));  // on the clipboard's last row
  std::string before = dump();
  select(1, 960, 1, 960);
  // The clipboard is 240 ticks long, so pasting at 960 covers 960 to 1200 with both ends included,
  // although just one row is selected. The controller at 1440 survives.
  ed.paste(false);
  EXPECT_EQ(dump(), "[ch0: 0/1/60.000000/100/0 240/1/62.000000/100/0][ch0: 960/1/60.000000/100/0 "
                    "1200/1/62.000000/100/0 1440/2/0.000000/7/2][ch0:][ch0:]");
  expectNumbered();
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), before);

  put(2, ev(960, controlChangeEvent, 0, 7, 1));
  select(2, 960, 2, 960);
  ed.paste(true);
  EXPECT_EQ(at(2, 960)[0].Type, controlChangeEvent);
  EXPECT_EQ(at(2, 960).size(), 1u);
  EXPECT_EQ(at(2, 1200)[0].FloatData, 62);

  // Onto occupied ticks only: nothing to record.
  int entries = ed.history.length();
  // The mix paste before this one filled 1200, and 960 still holds its controller, so neither tick
  // is free now.
  ed.paste(true);
  EXPECT_EQ(ed.history.length(), entries);
}

TEST_F(editingTest, PastingThreeTracksAtTheLastTrackPastesOnlyTheFirst) {
  for (int k = 0; k < 3; k++) put(k, ev(0, controlChangeEvent, 0, 1, static_cast<uint8_t>(k)));
  select(0, 0, 2, 0);
  ed.copy();
  select(3, 480, 3, 480);
  ed.paste(false);
  ASSERT_EQ(at(3, 480).size(), 1u);
  // ByteData2 was seeded with the source track's number, so 0 shows that the event came from the
  // first clipboard track.
  EXPECT_EQ(at(3, 480)[0].ByteData2, 0);
  EXPECT_EQ(at(3, 480)[0].track, 3);
  EXPECT_EQ(ed.history.entry(0).afterEvents.size(), 1u);
}

TEST_F(editingTest, TrackChannelIsSetOnTheSelectedTracksAndUndone) {
  select(1, 0, 2, 0);
  ed.setTrackChannel(9);
  EXPECT_EQ(dump(), "[ch0:][ch9:][ch9:][ch0:]");
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), "[ch0:][ch0:][ch0:][ch0:]");
}

TEST_F(editingTest, InsertedTracksTakeTheChannelsOfTheTracksAtTheirIndex) {
  for (int i = 0; i < 4; i++) s->Tracks[i]->Channel = static_cast<uint8_t>(i);
  put(1, ev(0, noteOffEvent));
  put(3, ev(240, noteOffEvent));
  std::string before = dump();
  select(1, 0, 2, 0);
  ed.insertTracks();
  // Two selected tracks insert two empty ones at index 1, with channels 1 and 2. The old tracks 1
  // to 3 move to 3 to 5 with their events.
  EXPECT_EQ(dump(), "[ch0:][ch1:][ch2:][ch1: 0/0/0.000000/0/0][ch2:][ch3: 240/0/0.000000/0/0]");
  expectNumbered();
  for (const auto& t : s->Tracks) {
    EXPECT_EQ(t->activeNote, 255);
    EXPECT_EQ(t->midiChannel, 255);
  }
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), before);
  expectNumbered();
}

TEST_F(editingTest, DeletingAllTracksKeepsTheLastAndUndoBringsThemBack) {
  for (int i = 0; i < 4; i++) {
    s->Tracks[i]->Channel = static_cast<uint8_t>(i + 4);
    put(i, ev(240 * i, controlChangeEvent, 0, 7, static_cast<uint8_t>(i)));
  }
  std::string before = dump();
  select(0, 0, 3, 0);
  ed.deleteTracks();
  EXPECT_EQ(dump(), "[ch7: 720/2/0.000000/7/3]");
  // The old cursor reached track 3, which no longer exists once a single track is left.
  EXPECT_EQ(ed.cursorTrackClick, 0);
  EXPECT_EQ(ed.cursorTrackDrag, 0);
  expectNumbered();
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), before);
  expectNumbered();
  ASSERT_TRUE(ed.redo().ok());
  EXPECT_EQ(s->Tracks.size(), 1u);

  // With one track left there is nothing to delete.
  ed.deleteTracks();
  EXPECT_EQ(ed.history.length(), 1);
}

TEST_F(editingTest, DeletingTracksInTheMiddleRenumbersTheRest) {
  for (int i = 0; i < 4; i++) put(i, ev(0, noteOnEvent, 60 + i, 1));
  select(1, 0, 2, 0);
  ed.deleteTracks();
  EXPECT_EQ(dump(), "[ch0: 0/1/60.000000/1/0][ch0: 0/1/63.000000/1/0]");
  expectNumbered();
}

TEST_F(editingTest, InsertDivisionMovesOnlyTheSelectedTracks) {
  for (int k = 0; k < 3; k++) {
    put(k, ev(0, noteOffEvent));
    put(k, ev(240, noteOffEvent));
    put(k, ev(960, noteOffEvent));
  }
  std::string before = dump();
  select(0, 240, 1, 240);
  // A one-row selection inserts one division of 240 ticks: 240 moves to 480 and 960 to 1200, while
  // the event at 0 stays before the insertion point.
  ed.insertDivision();
  for (int k = 0; k < 2; k++) {
    EXPECT_EQ(at(k, 0).size(), 1u);
    EXPECT_EQ(at(k, 480).size(), 1u);
    EXPECT_EQ(at(k, 1200).size(), 1u);
    EXPECT_TRUE(at(k, 240).empty());
  }
  EXPECT_EQ(at(2, 240).size(), 1u);
  EXPECT_EQ(at(2, 960).size(), 1u);
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), before);

  // A selection over several rows inserts the ticks from its first row to its last.
  select(0, 240, 0, 960);
  // The shift is 960 - 240 = 720 ticks, so 240 moves to 960 and 960 to 1680.
  ed.insertDivision();
  EXPECT_EQ(at(0, 960).size(), 1u);
  EXPECT_EQ(at(0, 1680).size(), 1u);
}

TEST_F(editingTest, DeleteDivisionRemovesTheRowAndPullsLaterEventsUp) {
  for (int k = 0; k < 2; k++) {
    put(k, ev(240, noteOnEvent, 60, 1));
    put(k, ev(300, controlChangeEvent, 0, 1, 1));  // off the division, within the row
    put(k, ev(480, noteOnEvent, 62, 1));
    put(k, ev(960, noteOffEvent));
  }
  std::string before = dump();
  select(1, 240, 1, 240);
  // The row runs from 240 up to but not including 480, so the events at 240 and 300 go. Later ones
  // move up by 240: 480 to 240 and 960 to 720. Track 0 is not selected and keeps its events.
  ed.deleteDivision();
  EXPECT_EQ(dump(), "[ch0: 240/1/60.000000/1/0 300/2/0.000000/1/1 480/1/62.000000/1/0 960/0/0.000000/0/0]"
                    "[ch0: 240/1/62.000000/1/0 720/0/0.000000/0/0][ch0:][ch0:]");
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), before);
  ASSERT_TRUE(ed.redo().ok());
  EXPECT_EQ(at(1, 720).size(), 1u);
}

}  // namespace
}  // namespace orel
