/*
 * Checks the editor commands that rewrite the values of selected events: transposing, scaling,
 * random variation, filling rows between two events, the reference pitch and snapping to a keymap.
 * A test puts events on tracks, selects a range by track and tick, runs a command on the shared
 * editor, then reads the events back. Undo is checked against a text dump taken beforehand, so
 * that dump must precede the first command. The history's length and the events in its entries
 * show what a command recorded.
 */
#include <cmath>

#include "editor/test_editing_fixture.h"
#include "formats/csv.h"
#include "tuning/keymap.h"
#include "tuning/keymap_generators.h"

namespace orel {
namespace {

using testing::ev;

class transformTest : public testing::editorTest {};

TEST_F(transformTest, TransposeMovesNotesAndBendsWithinTheRange) {
  put(0, ev(0, noteOnEvent, 150, 100));
  put(0, ev(240, pitchBendEvent, -20));
  put(0, ev(480, controlChangeEvent, 0, 7, 9));
  put(0, ev(720, drumNoteEvent, 0, 36, 100));
  put(0, ev(960, tempoChangeEvent, 120));
  std::string before = dump();
  select(0, 0, 0, 960);
  ed.transposeSelection(5);
  // 150 + 5 is 155, so the note stops at the upper limit of 151, while the bend moves freely from
  // -20 to -15.
  EXPECT_EQ(at(0, 0)[0].FloatData, 151);
  EXPECT_EQ(at(0, 0)[0].uiString, "on 151.00 100");  // the display text follows
  EXPECT_EQ(at(0, 240)[0].FloatData, -15);
  EXPECT_EQ(at(0, 480)[0].ByteData2, 9);
  EXPECT_EQ(at(0, 720)[0].ByteData1, 36);
  EXPECT_EQ(at(0, 960)[0].FloatData, 120);
  // Of the five selected events only the note and the bend enter the history; the controller, drum
  // note and tempo have no pitch to move.
  EXPECT_EQ(ed.history.entry(0).afterEvents.size(), 2u);
  ed.transposeSelection(-200);
  // 151 - 200 is -49, which stops at the lower limit of -24.
  EXPECT_EQ(at(0, 0)[0].FloatData, -24);
  ASSERT_TRUE(ed.undo().ok());
  // Both steps went through a limit, so transposing back could not restore 150; undo has to bring
  // back the stored events.
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(at(0, 0)[0].FloatData, 150);
}

// Limits differ by kind: bytes stay within 0 to 127 (100 x 1.5 gives 127, 40 x -1 gives 0), while
// the release length stays a fraction. Controller numbers, drum keys, note pitches and program
// numbers are not scaled, so a program change keeps its 10 even at factor 2.
TEST_F(transformTest, MultiplyRoundsAndLimitsEachKindsValue) {
  struct {
    trackEvent e;
    double factor;
    int byte1, byte2;
    double f;
  } cases[] = {
      {ev(0, noteOnEvent, 60, 100), 1.5, 127, 0, 60},
      {ev(0, noteOnEvent, 60, 100), 0.333, 33, 0, 60},
      {ev(0, noteOnEvent, 60, 3), 0.5, 2, 0, 60},  // 1.5 rounds away from zero
      {ev(0, keyPressureEvent, 0, 40), -1, 0, 0, 0},
      {ev(0, channelPressureEvent, 0, 40), 2, 80, 0, 0},
      {ev(0, controlChangeEvent, 0, 7, 50), 3, 7, 127, 0},
      {ev(0, drumNoteEvent, 0, 36, 100), 0.5, 36, 50, 0},
      {ev(0, releaseLenEvent, 0.5), 3, 0, 0, 1.5},
      {ev(0, programChangeEvent, 0, 10), 2, 10, 0, 0},
  };
  for (const auto& c : cases) {
    // Clearing the events leaves the history alone, so its entries pile up over the cases; the
    // check after the loop therefore compares with a count taken there, not with a fixed number.
    s->Tracks[0]->Events.clear();
    put(0, c.e);
    select(0, 0, 0, 0);
    ed.multiplySelection(c.factor);
    auto e = at(0, 0)[0];
    EXPECT_EQ(e.ByteData1, c.byte1) << int(c.e.Type) << " x" << c.factor;
    EXPECT_EQ(e.ByteData2, c.byte2) << int(c.e.Type) << " x" << c.factor;
    EXPECT_DOUBLE_EQ(e.FloatData, c.f) << int(c.e.Type) << " x" << c.factor;
  }
  // A factor that is no number changes nothing.
  int entries = ed.history.length();
  ed.multiplySelection(NAN);
  EXPECT_EQ(ed.history.length(), entries);
}

TEST_F(transformTest, VaryStaysWithinTheMagnitudeAndRecordsEvenWhenZero) {
  for (int i = 0; i < 50; i++) put(0, ev(i * 240, noteOnEvent, 60, 64));
  put(1, ev(0, releaseLenEvent, 1.0));
  put(1, ev(240, noteOffEvent));
  std::string before = dump();
  select(0, 0, 1, 50 * 240);
  ed.varySelection(0);
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(ed.history.length(), 1);
  // Fifty velocities and one release length make 51; the selected note-off has no value to vary
  // and stays out of the entry.
  EXPECT_EQ(ed.history.entry(0).afterEvents.size(), 51u);

  ed.varySelection(10);
  bool changed = false;
  for (const auto& e : s->Tracks[0]->Events) {
    // A magnitude of 10 around velocity 64 allows 54 to 74, both ends included.
    EXPECT_GE(e.ByteData1, 54);
    EXPECT_LE(e.ByteData1, 74);
    changed |= e.ByteData1 != 64;
  }
  EXPECT_TRUE(changed);
  double rel = at(1, 0)[0].FloatData;
  // The release length starts at 1.0 and may move by -10 up to, but not including, +10. Negative
  // results are accepted, so no limit at zero is expected here.
  EXPECT_GE(rel, -9.0);
  EXPECT_LT(rel, 11.0);
}

TEST_F(transformTest, InterpolatingControllersFillsTheRowsBothWays) {
  put(0, ev(0, controlChangeEvent, 0, 7, 0));
  put(0, ev(960, controlChangeEvent, 0, 7, 100));
  put(1, ev(0, controlChangeEvent, 0, 7, 100));
  put(1, ev(960, controlChangeEvent, 0, 7, 0));
  select(0, 0, 1, 960);
  ed.interpolateSelection();
  // The span of 960 ticks holds four rows of 240, so each row moves the value by 25; the events at
  // both ends stay and only the three rows between are filled.
  int up[] = {25, 50, 75}, down[] = {75, 50, 25};
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(at(0, 240 * (i + 1)).size(), 1u);
    EXPECT_EQ(at(0, 240 * (i + 1))[0].ByteData2, up[i]);
    EXPECT_EQ(at(0, 240 * (i + 1))[0].ByteData1, 7);
    EXPECT_EQ(at(1, 240 * (i + 1))[0].ByteData2, down[i]);
  }
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(s->Tracks[0]->Events.size(), 2u);
}

TEST_F(transformTest, InterpolatingRoundsTowardsTheStartAndSkipsRepeats) {
  // 3 to 4 over four rows: 3.25, 3.5, 3.75 all round down to the start's 3.
  put(0, ev(0, channelPressureEvent, 0, 3));
  put(0, ev(960, channelPressureEvent, 0, 4));
  // 4 to 3: all round up to the start's 4.
  put(1, ev(0, keyPressureEvent, 0, 4));
  put(1, ev(960, keyPressureEvent, 0, 3));
  // At division 8, 0 to 2 gives 0 0 0 1 1 1 1 (over 7 rows): only the first 1 is new.
  select(0, 0, 1, 960);
  ed.interpolateSelection();
  EXPECT_EQ(s->Tracks[0]->Events.size(), 2u);
  EXPECT_EQ(s->Tracks[1]->Events.size(), 2u);

  put(2, ev(0, programChangeEvent, 0, 0));
  put(2, ev(960, programChangeEvent, 0, 2));
  // Rows are now 120 ticks and each adds 0.25. The value reaches 1 exactly at the fourth row, tick
  // 480, and the later 1.25 to 1.75 round back to 1, so a single event is added.
  ed.division = 8;
  select(2, 0, 2, 960);
  ed.interpolateSelection();
  ASSERT_EQ(s->Tracks[2]->Events.size(), 3u);
  EXPECT_EQ(at(2, 480)[0].ByteData1, 1);
}

TEST_F(transformTest, TwoNotesBecomeANoteAndAGlide) {
  put(0, ev(0, noteOnEvent, 60, 100));
  put(0, ev(960, noteOnEvent, 64, 90));
  put(0, ev(500, controlChangeEvent, 0, 1, 1));  // between: removed
  std::string before = dump();
  select(0, 0, 0, 960);
  ed.interpolateSelection();
  // Fields of the dump are tick, type, float value and the two bytes; type 6 is a pitch bend. The
  // second note turns into the glide's last bend at 64 and loses its velocity of 90, so no second
  // attack remains.
  EXPECT_EQ(dump(), "[ch0: 0/1/60.000000/100/0 240/6/61.000000/0/0 480/6/62.000000/0/0 720/6/63.000000/0/0 "
                    "960/6/64.000000/0/0][ch0:][ch0:][ch0:]");
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), before);
}

TEST_F(transformTest, FloatKindsInterpolateLinearly) {
  put(0, ev(0, tempoChangeEvent, 100));
  put(0, ev(960, tempoChangeEvent, 140));
  put(1, ev(0, pitchBendEvent, 60));
  put(1, ev(960, noteOnEvent, 62, 5));  // a bend into a note: the note becomes a bend
  select(0, 0, 1, 960);
  ed.interpolateSelection();
  // Tempo rises by 10 a row, from 100 to 140, and the bend by 0.5; float values are not rounded as
  // bytes are.
  EXPECT_EQ(at(0, 480)[0].FloatData, 120);
  EXPECT_EQ(at(0, 720)[0].FloatData, 130);
  EXPECT_EQ(at(1, 960)[0].Type, pitchBendEvent);
  EXPECT_EQ(at(1, 240)[0].FloatData, 60.5);
}

TEST_F(transformTest, InterpolationBetweenUnrelatedKindsOnlyClearsBetween) {
  put(0, ev(0, noteOnEvent, 60, 100));
  put(0, ev(480, noteOffEvent));
  put(0, ev(960, controlChangeEvent, 0, 7, 100));
  put(1, ev(0, noteOffEvent));  // kinds without a value get no new rows
  put(1, ev(960, noteOffEvent));
  select(0, 0, 1, 960);
  ed.interpolateSelection();
  // The note-off at 480 is gone although nothing replaces it, and both end events keep their type
  // and values.
  EXPECT_EQ(dump(), "[ch0: 0/1/60.000000/100/0 960/2/0.000000/7/100][ch0: 0/0/0.000000/0/0 960/0/0.000000/0/0]"
                    "[ch0:][ch0:]");
}

TEST_F(transformTest, InterpolationWithOneRowOrNoRowStepChangesNothing) {
  put(0, ev(0, noteOnEvent, 60, 100));
  put(0, ev(960, noteOnEvent, 64, 100));
  // Click and drag on the same tick select one row, which leaves no span to fill, so no history
  // entry is made.
  select(0, 960, 0, 960);
  ed.interpolateSelection();
  EXPECT_EQ(ed.history.length(), 0);

  ed.division = 1000;  // a row of 0 ticks
  select(0, 0, 0, 960);
  ed.interpolateSelection();
  // No row can be placed between the ends, yet the second note still becomes a bend as in any
  // glide between two notes.
  EXPECT_EQ(at(0, 960)[0].Type, pitchBendEvent);
  EXPECT_EQ(s->Tracks[0]->Events.size(), 2u);
}

TEST_F(transformTest, TheReferencePitchStaysInRangeAndIsCapturedFromNotes) {
  ed.refPitch = -20;
  ed.modifyRefPitch(-12);
  // -20 - 12 is -32, held at -24; the next step, -24 + 200, is held at 151.
  EXPECT_EQ(ed.refPitch, -24);
  ed.modifyRefPitch(200);
  EXPECT_EQ(ed.refPitch, 151);
  EXPECT_EQ(ed.refPitchDisplay, "151.00");  // the keymap "none" names nothing

  put(1, ev(240, controlChangeEvent, 0, 1, 1));
  put(1, ev(240, pitchBendEvent, 61.5));
  put(1, ev(240, noteOnEvent, 70, 1));
  // The drag runs from track 2 back to track 1, so the capture has to accept corners in either
  // order. At tick 240 it passes over the controller and takes the bend, which was put before the
  // note at 70.
  select(2, 240, 1, 480);
  ed.captureRefPitch();
  EXPECT_EQ(ed.refPitch, 61.5);
  EXPECT_EQ(ed.refPitchDisplay, "61.50");
  select(0, 240, 0, 240);
  ed.captureRefPitch();
  // Nothing lies at this place on track 0, so the earlier pitch is kept rather than reset.
  EXPECT_EQ(ed.refPitch, 61.5);
}

}  // namespace
}  // namespace orel

namespace orel {
namespace {

class snapTest : public testing::editorTest {};

// The nearest pitch of the MIDI map at the root, nearest in cents with ties going up,
// each note named by the keymap; one undo step puts them back.
TEST_F(snapTest, NotesMoveOntoTheKeymapsPitchesInOneUndoStep) {
  s->Keymap = genEqualDivisionKeymap(19, 12);
  // Snapping looks for pitches in the keymap's MIDI map, so the pattern has to be set after the
  // keymap is generated.
  s->Keymap->setMidiPattern();
  ed.refPitch = 60;
  double step = 12.0 / 19;
  put(0, ev(0, noteOnEvent, 61, 100));      // 1\12 lies nearer 2\19 (1.263) than 1\19 (0.632)
  put(0, ev(240, noteOnEvent, 64, 100));    // 4\12 -> 6\19 (3.789)
  put(0, ev(480, pitchBendEvent, 65));      // the note's glide moves with it
  put(0, ev(720, noteOffEvent));
  put(0, ev(960, pitchBendEvent, 61));      // after the note: stays
  put(1, ev(0, noteOnEvent, 60 + step / 2, 90));  // halfway: up
  std::string before = dump();
  select(0, 0, 1, 960);
  ASSERT_TRUE(ed.snapSelectionToKeymap().ok());
  EXPECT_NEAR(at(0, 0)[0].FloatData, 60 + 2 * step, 1e-9);
  EXPECT_NEAR(at(0, 240)[0].FloatData, 60 + 6 * step, 1e-9);
  // The bend is shifted, not snapped: its note went from 64 to about 63.789, so 65 becomes about
  // 64.789. Snapped by itself it would land on 8\19, about 65.053.
  EXPECT_NEAR(at(0, 480)[0].FloatData, 65 + 6 * step - 4, 1e-9);
  EXPECT_EQ(at(0, 960)[0].FloatData, 61);
  EXPECT_NEAR(at(1, 0)[0].FloatData, 60 + step, 1e-9);
  EXPECT_EQ(ed.history.length(), 1);
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(dump(), before);

  // Just intonation: 4\12 becomes the 5/4 of centaur, named by it.
  auto [centaur, err] = newKeymap("centaur.csv");
  ASSERT_TRUE(err.ok()) << err.text;
  s->Keymap = centaur;
  ASSERT_TRUE(ed.snapSelectionToKeymap().ok());
  // 5/4 is about 3.863 semitones, so 64 moves to about 63.863. The undo above matters: it put the
  // note back at 64, and the selection still stands.
  EXPECT_NEAR(at(0, 240)[0].FloatData, 60 + 12 * std::log2(5.0 / 4), 1e-9);
  EXPECT_EQ(at(0, 240)[0].uiString.substr(0, 2), "E-");
}

TEST_F(snapTest, AKeymapWithoutMappedKeysIsRefused) {
  put(0, ev(0, noteOnEvent, 61, 100));
  std::string before = dump();
  select(0, 0, 0, 0);
  s->Keymap = newEmptyKeymap("bare");
  EXPECT_EQ(ed.snapSelectionToKeymap().text, "keymap \"bare\" maps no MIDI key: there is no pitch to snap to");
  auto unmapped = newEmptyKeymap("holes");
  std::string rows;
  // Thirteen rows name the keys m60 to m72 but leave the pitch empty, so the map has entries and
  // still offers no pitch. It must be refused just like a keymap with no rows.
  for (int k = 60; k <= 72; k++) rows += "m" + std::to_string(k) + ", , x\n";
  unmapped->applyRecords(*parseCSV(rows));
  unmapped->setMidiPattern();
  s->Keymap = unmapped;
  EXPECT_EQ(ed.snapSelectionToKeymap().text, "keymap \"holes\" maps no MIDI key: there is no pitch to snap to");
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(ed.history.length(), 0);
}

}  // namespace
}  // namespace orel
