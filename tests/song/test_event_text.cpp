/*
 * Pins the display text that track events carry in uiString. newTrackEvent fills it in when an
 * event is made, setUiString sets it on an existing event, and renameNote and renameNotes redo it
 * from a keymap. Notes and bends take their names from the keymap and fall back to a number where
 * it has none, while the other kinds are formatted from the event's own data.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "song/event_text.h"
#include "tuning/keymap.h"

#include "support/test_support.h"

namespace orel {
namespace {

// An event at tick 0.
template <class... Args>
trackEvent ev(trackEventType type, Args... args) {
  return testing::ev(0, type, args...);
}

TEST(EventText, EveryKind) {
  // The arguments after the type are the float, three bytes and the text. Programs and channels
  // are shown counted from one, so program 0 reads 1, the range 0 to 15 reads "1 16", and program
  // 255 wraps round to 0. A tempo whose float is zero is shown as the ratio of its first two
  // bytes.
  const std::pair<trackEvent, const char*> cases[] = {
      {ev(noteOffEvent), "off"},
      {ev(noteOnEvent, 60.5, 100), "on 60.50 100"},
      {ev(controlChangeEvent, 0, 7, 100), "cc 7 100"},
      {ev(programChangeEvent, 0, 0, 0, 0), "prog 1 0 0"},
      {ev(programChangeEvent, 0, 255, 1, 2), "prog 0 1 2"},
      {ev(tempoChangeEvent, 90), "tempo 90.00"},
      {ev(tempoChangeEvent, 0, 3, 2), "tempo 3:2"},
      {ev(tempoChangeEvent), "tempo 0:0"},
      {ev(drumNoteEvent, 0, 36, 90), "dr C3 90"},
      {ev(pitchBendEvent, 60.5), "bend 60.50"},
      {ev(pitchBendEvent, INFINITY), "bend +Inf"},
      {ev(keyPressureEvent, 0, 5), "kp 5"},
      {ev(channelPressureEvent, 0, 6), "af 6"},
      {ev(textEvent, 0, 3, 0, 0, "Intro"), "title \"Intro\""},
      {ev(textEvent, 0, 0, 0, 0, "x"), "UNKNOWN \"x\""},
      {ev(textEvent, 0, 10, 0, 0, ""), "UNKNOWN \"\""},
      {ev(textEvent, 0, 9, 0, 0, "Synth"), "device \"Synth\""},
      {ev(releaseLenEvent, 0.25), "@rel 0.25"},
      {ev(midiRangeEvent, 0, 0, 15), "@chn 1 16"},
      {ev(midiOutputEvent, 0, 2), "@out 2"},
      {ev(mt32ReverbEvent, 0, 1, 2, 3), "rv 1 2 3"},
      {ev(midiModeEvent, 0, 3), "@mode MT-32"},
      {ev(midiModeEvent, 0, 7), "@mode Unknown"},
      {ev(static_cast<trackEventType>(15)), "UNKNOWN"},
      {ev(static_cast<trackEventType>(255)), "UNKNOWN"},
  };
  auto none = newEmptyKeymap("none");
  for (const auto& [e, want] : cases) {
    EXPECT_EQ(newTrackEvent(e, none.get()).uiString, want);
    // Notes and bends are left out because their text isn't set without a keymap; the other kinds
    // must read the same with or without one.
    if (e.Type != noteOnEvent && e.Type != pitchBendEvent) {
      EXPECT_EQ(newTrackEvent(e, nullptr).uiString, want);
    }
  }
}

TEST(EventText, DrumKeyNames) {
  // The octave is key / 12 with no offset: 36 / 12 gives C3, and 255 = 21 * 12 + 3 gives D#21.
  const std::pair<int, const char*> cases[] = {{36, "C3"}, {42, "F#3"}, {60, "C5"}, {127, "G10"}, {0, "C0"}, {255, "D#21"}};
  for (auto [key, want] : cases) EXPECT_EQ(formatDrumPitch(static_cast<uint8_t>(key)), want);
}

TEST(EventText, NotesAndBendsAreNamedByTheKeymap) {
  auto [trad, err] = newKeymap("12edo-trad.csv");
  ASSERT_TRUE(err.ok());
  trackEvent note = newTrackEvent(ev(noteOnEvent, 60, 100), trad.get());
  EXPECT_EQ(note.uiString, "C5 100");
  EXPECT_EQ(newTrackEvent(ev(pitchBendEvent, 61), trad.get()).uiString, "bend C#5");
  // 60.5 lies between two keys of this keymap, so the text is the numeric form.
  EXPECT_EQ(newTrackEvent(ev(noteOnEvent, 60.5, 100), trad.get()).uiString, "on 60.50 100");

  // renameNote leaves an unnamed event as it was.
  trackEvent quarter = ev(noteOnEvent, 60.5, 1);
  quarter.uiString = "before";
  // False means that the keymap had no name for the pitch.
  EXPECT_FALSE(renameNote(quarter, *trad));
  EXPECT_EQ(quarter.uiString, "before");
  // Without a keymap the text of notes and bends stays.
  setUiString(quarter, nullptr);
  EXPECT_EQ(quarter.uiString, "before");
}

TEST(EventText, RenameNotesOfASong) {
  auto [trad, err] = newKeymap("12edo-trad.csv");
  auto s = newSong(trad);
  s->Tracks[0]->Events = {newTrackEvent(ev(noteOnEvent, 60, 100), trad.get()),
                          newTrackEvent(ev(drumNoteEvent, 0, 38, 100), nullptr),
                          newTrackEvent(ev(pitchBendEvent, 67.02), trad.get())};
  s->Tracks[2]->Events = {newTrackEvent(ev(noteOnEvent, 61, 90), trad.get())};
  // The bend has no name in the first keymap and gains one in the second; the note at 61 goes the
  // other way.
  EXPECT_EQ(s->Tracks[0]->Events[2].uiString, "bend 67.02");

  auto [pyth, perr] = newKeymap("pythcomma.csv");
  ASSERT_TRUE(perr.ok());
  // renameNotes takes just the song and reads its Keymap, so the new one must be set before the
  // call.
  s->Keymap = pyth;
  renameNotes(*s);
  EXPECT_EQ(s->Tracks[0]->Events[0].uiString, "C5 100");
  EXPECT_EQ(s->Tracks[0]->Events[1].uiString, "dr D3 100");  // drum notes never depend on a keymap
  EXPECT_EQ(s->Tracks[0]->Events[2].uiString, "bend G5");
  EXPECT_EQ(s->Tracks[2]->Events[0].uiString, "on 61.00 90");  // pythcomma has no name for 61
}

}  // namespace
}  // namespace orel
