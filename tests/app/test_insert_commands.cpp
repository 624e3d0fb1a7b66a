/*
 * Calls the insert commands directly on a dialog and a pattern editor, answers their prompts, and
 * compares the stored event's bytes, numbers and display text with what was typed. A command
 * either writes its event at the selection or turns the dialog into a message and leaves the song
 * alone, so refusals are checked by both the message and the event count. The mode of the song
 * decides which names the prompts offer; the last two tests add a player, whose channel state then
 * decides instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/insert_commands.h"
#include "editor/patedit.h"
#include "playback/player.h"
#include "song/song.h"
#include "tuning/keymap.h"
#include "ui/dialog.h"

namespace orel {
namespace {

constexpr int32_t keyReturn = '\r', keyEscape = 27;

using command = std::function<void(dialog&, patternEditor&, player*)>;

// The insert commands on a song of four tracks with the 12edo-trad keymap, the
// cursor at tick 480 of track 1, and no player (the song's mode is the mode).
class InsertCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    s->Keymap = newKeymap("12edo-trad.csv").first;
    ed.song = s.get();
    ed.history.setLimit(10000000);
    select(1, 1);
  }

  // Click and drag are the two ends of the selection. Both lie on the same tick, so only the
  // tracks between them vary, and drag may be the lower one.
  void select(int click, int drag) {
    ed.cursorTrackClick = click;
    ed.cursorTrackDrag = drag;
    ed.cursorTickClick = ed.cursorTickDrag = 480;
  }

  // Types the text into the open prompt and confirms it.
  void answer(const std::string& text) {
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(d.shown);
    ASSERT_EQ(d.mode, textMode);
    ASSERT_GT(d.size, 0) << "no field: " << shownText();
    // Writing the input directly skips the typing path, so the accept flag is set and the matching
    // targets are recomputed by hand before Return is pressed.
    d.accept = true;
    d.input = text;
    d.updateCurTargets();
    d.keyPressed(keyReturn, false);
  }

  // Runs the command and answers its prompts in order.
  void run(const command& c, std::vector<std::string> answers) {
    // The command replaces whatever the dialog still shows, so a test can go on after a refusal
    // without closing it. Giving fewer answers than there are prompts leaves the next prompt open.
    c(d, ed, nullptr);
    for (const auto& a : answers) answer(a);
  }

  // The first prompt line of a message (a dialog without a field); empty otherwise.
  std::string message() const { return d.shown && d.size == 0 && d.mode == textMode ? d.prompt.front() : ""; }
  // Unlike message(), this also reads prompts that have a field.
  std::string shownText() const { return d.prompt.empty() ? "" : d.prompt.front(); }

  std::vector<trackEvent> eventsOf(int t) const { return s->Tracks[static_cast<size_t>(t)]->Events; }
  // The one event of a track.
  trackEvent only(int t) const {
    auto events = eventsOf(t);
    EXPECT_EQ(events.size(), 1u) << "track " << t;
    // The EXPECT above does not stop the test, so an empty track yields a default event instead of
    // a read past the end.
    return events.empty() ? trackEvent{} : events[0];
  }
  // Counts over all tracks, so an event written to the wrong track is noticed too.
  size_t eventCount() const {
    size_t n = 0;
    for (const auto& t : s->Tracks) n += t->Events.size();
    return n;
  }

  std::unique_ptr<song> s = newSong();
  patternEditor ed;
  dialog d;
};

TEST_F(InsertCommands, PromptsAndFields) {
  struct row {
    command c;
    const char* prompt;
    int size;
  };
  const row rows[] = {
      {dialogInsertNote, "Interval:", pitchFieldSize},
      {dialogInsertDrumNote, "Pitch:", 19},  // the longest drum name, "Acoustic Bass Drum", plus 1
      {dialogInsertProgramChange, "Program:", 37},
      {dialogInsertTempoChange, "Tempo (BPM):", 8},
      {dialogInsertControlChange, "Controller value:", 3},
      {dialogInsertAftertouch, "Channel pressure:", 3},
      {dialogInsertText, "Meta-event type:", 16},
      {dialogInsertReleaseLen, "Release length in beats:", 8},
      {dialogInsertMidiRange, "Minimum MIDI channel:", 2},
      {dialogInsertMidiOutput, "Index of MIDI output in settings.csv list:", 3},
      {dialogInsertMidiMode, "MIDI mode:", 6},
      {dialogInsertMt32Reverb, "Mode (0-3 = room, hall, plate, tap delay):", 1},
      {dialogSetController, "Controller index:", 22},
  };
  for (const auto& r : rows) {
    r.c(d, ed, nullptr);
    EXPECT_TRUE(d.shown);
    EXPECT_EQ(shownText(), r.prompt);
    EXPECT_EQ(d.size, r.size) << r.prompt;
  }
  // Kept out of the table because it waits for a key and not for text, so it has no field size to
  // compare.
  dialogInsertPitchBend(d, ed, nullptr);
  EXPECT_EQ(shownText(), "Bend to key...");
  EXPECT_EQ(d.mode, keyMode);
  EXPECT_EQ(eventCount(), 0u);
}

TEST_F(InsertCommands, NoteIsRelativeToTheReferencePitchAndLimited) {
  struct row {
    const char* interval;
    double pitch;
  };
  // Intervals are added to the reference pitch 60: 7\12 is seven of twelve equal steps, giving 67,
  // and @W takes the pitch of a key of the keymap. The last two rows show the limits: 160 is cut
  // to 151 and -40 is raised to -24.
  for (auto r : {row{"0", 60}, row{"7\\12", 67}, row{"-12", 48}, row{"@W", 62}, row{"100", 151}, row{"-100", -24}}) {
    run(dialogInsertNote, {r.interval});
    ASSERT_EQ(eventsOf(1).size(), 1u) << r.interval;
    EXPECT_EQ(only(1).Type, noteOnEvent);
    EXPECT_DOUBLE_EQ(only(1).FloatData, r.pitch) << r.interval;
    EXPECT_EQ(only(1).Tick, 480);
    // Empties the track for the next row, so a command that wrote nothing cannot pass on the
    // previous row's event.
    ed.deleteSelectedEvents();
  }
  // A frequency ratio becomes 12 * log2(3/2), about 7.01955 semitones, above 60.
  run(dialogInsertNote, {"3/2"});
  EXPECT_NEAR(only(1).FloatData, 67.01955, 1e-5);
}

TEST_F(InsertCommands, NoteGoesToTheFirstSelectedTrackWithVelocityAndName) {
  // The drag end is the lower track here, so the note must land on track 1 and not on the clicked
  // track 2.
  select(2, 1);
  ed.velocity = 77;
  ed.refPitch = 72;
  run(dialogInsertNote, {"0"});
  EXPECT_TRUE(eventsOf(2).empty());
  EXPECT_EQ(only(1).ByteData1, 77);
  EXPECT_EQ(only(1).FloatData, 72);
  EXPECT_EQ(only(1).uiString, "C6 77");
}

TEST_F(InsertCommands, NoteRefusesBadIntervals) {
  // "nan" would pass for a number in many parsers and must be refused like plain nonsense, while a
  // well-formed key name gets a message naming the missing key.
  for (auto [text, expected] : {std::pair{"abc", "invalid pitch syntax"}, std::pair{"nan", "invalid pitch syntax"},
                                std::pair{"@F9", "no key \"F9\" in keymap"}}) {
    run(dialogInsertNote, {text});
    EXPECT_EQ(message(), expected) << text;
  }
  EXPECT_EQ(eventCount(), 0u);
}

TEST_F(InsertCommands, DrumNoteByNameInGS) {
  s->MidiMode = modeGS;
  select(3, 0);
  ed.velocity = 90;
  dialogInsertDrumNote(d, ed, nullptr);
  ASSERT_TRUE(d.targets);
  EXPECT_EQ(d.targets->size(), 61u);
  // The list is not indexed by key number: High Q stands at 47, yet its key is 27.
  EXPECT_EQ((*d.targets)[47].display, "High Q");
  answer("High Q");
  auto e = only(0);
  EXPECT_EQ(e.Type, drumNoteEvent);
  // Drum notes keep the key in the first byte and the velocity in the second, whereas plain notes
  // keep the pitch in FloatData and the velocity in the first byte.
  EXPECT_EQ(e.ByteData1, 27);
  EXPECT_EQ(e.ByteData2, 90);
  EXPECT_EQ(e.uiString, "dr D#2 90");
  EXPECT_EQ(eventCount(), 1u);
}

TEST_F(InsertCommands, DrumNoteInMT32OffersNoKey36ButTakesTheNumber) {
  s->MidiMode = modeMT32;
  dialogInsertDrumNote(d, ed, nullptr);
  ASSERT_TRUE(d.targets);
  EXPECT_EQ(d.targets->size(), 30u);
  for (const auto& t : *d.targets) EXPECT_NE(t.value, "36");
  // The targets are suggestions, not a limit: a number missing from the list is still accepted.
  answer("36");
  EXPECT_EQ(only(1).ByteData1, 36);
}

TEST_F(InsertCommands, UnknownModeOpensNoPrompt) {
  s->MidiMode = 7;
  for (const command& c : {command(dialogInsertDrumNote), command(dialogInsertProgramChange),
                           command(dialogSetController)}) {
    c(d, ed, nullptr);
    EXPECT_EQ(message(), "Unknown MIDI mode.");
    // No action may remain behind the message, or confirming it could still run an insert.
    EXPECT_FALSE(d.action);
  }
  // The other prompts do not depend on the mode.
  run(dialogInsertMidiMode, {"GM"});
  EXPECT_EQ(only(1).ByteData1, modeGM);
}

TEST_F(InsertCommands, NoteOffOnEverySelectedTrackIsOneEdit) {
  select(0, 2);
  insertNoteOff(d, ed, nullptr);
  for (int t = 0; t < 3; t++) {
    EXPECT_EQ(only(t).Type, noteOffEvent);
    EXPECT_EQ(only(t).Tick, 480);
    EXPECT_EQ(only(t).uiString, "off");
  }
  EXPECT_TRUE(eventsOf(3).empty());
  // Three tracks are written as a single history entry, so one undo removes all three events.
  EXPECT_EQ(ed.history.length(), 1);
  EXPECT_TRUE(ed.undo().ok());
  EXPECT_EQ(eventCount(), 0u);
}

TEST_F(InsertCommands, PitchBendToAKeyOnEverySelectedTrack) {
  select(0, 1);
  dialogInsertPitchBend(d, ed, nullptr);
  d.keyAnswered("W");
  for (int t = 0; t < 2; t++) {
    EXPECT_EQ(only(t).Type, pitchBendEvent);
    EXPECT_EQ(only(t).FloatData, 62);
    EXPECT_EQ(only(t).uiString, "bend D5");
  }
  ed.deleteSelectedEvents();
  dialogInsertPitchBend(d, ed, nullptr);
  // A MIDI note-on answers the prompt as well as a computer key does: status 0x90, key 61,
  // velocity 100.
  d.midiEvent({0x90, 61, 100});
  EXPECT_EQ(only(0).FloatData, 61);

  ed.deleteSelectedEvents();
  dialogInsertPitchBend(d, ed, nullptr);
  d.keyAnswered("F12");
  EXPECT_EQ(message(), "Key not in keymap.");
  EXPECT_EQ(eventCount(), 0u);
}

TEST_F(InsertCommands, ProgramChange) {
  struct row {
    int64_t mode;
    const char* answer;
    uint8_t program, msb, lsb;
    const char* text;
  };
  // Programs are typed and displayed from 1 but stored from 0, so "5 3" becomes program 4 with
  // bank bytes 3 and 0, shown as "prog 5 3 0". Omitted bank numbers count as 0, and a name brings
  // its own, as Heaven2 does with 0 and 64.
  for (auto r : {row{modeGM, "1", 0, 0, 0, "prog 1 0 0"}, row{modeGM, "Marimba", 12, 0, 0, "prog 13 0 0"},
                 row{modeGS, "Piano 1w", 0, 8, 0, "prog 1 8 0"}, row{modeXG, "Heaven2", 90, 0, 64, "prog 91 0 64"},
                 row{modeGM, "5 3", 4, 3, 0, "prog 5 3 0"}, row{modeGM, "128 127 127", 127, 127, 127, "prog 128 127 127"},
                 row{modeMPE, "13", 12, 0, 0, "prog 13 0 0"}}) {
    s->MidiMode = r.mode;
    run(dialogInsertProgramChange, {r.answer});
    ASSERT_EQ(eventsOf(1).size(), 1u) << r.answer << ": " << message();
    auto e = only(1);
    EXPECT_EQ(e.Type, programChangeEvent);
    EXPECT_EQ(e.ByteData1, r.program) << r.answer;
    EXPECT_EQ(e.ByteData2, r.msb) << r.answer;
    EXPECT_EQ(e.ByteData3, r.lsb) << r.answer;
    EXPECT_EQ(e.uiString, r.text);
    ed.deleteSelectedEvents();
  }
}

TEST_F(InsertCommands, ProgramChangeRefusals) {
  struct row {
    int64_t mode;
    const char* answer;
    const char* msg;
  };
  for (auto r : {row{modeGM, "0", "Invalid syntax."}, row{modeGM, "1 128", "Value must be in range [0, 127]."},
                 row{modeMPE, "Marimba", "Invalid syntax."}}) {
    s->MidiMode = r.mode;
    dialogInsertProgramChange(d, ed, nullptr);
    if (r.mode == modeMPE) {
      // The list exists but is empty in this mode, so a name has nothing to match and fails as a
      // number.
      EXPECT_TRUE(d.targets && d.targets->empty());
    }
    answer(r.answer);
    EXPECT_EQ(message(), r.msg) << r.answer;
  }
  EXPECT_EQ(eventCount(), 0u);
}

TEST_F(InsertCommands, TempoAsNumberOrRatio) {
  run(dialogInsertTempoChange, {"90"});
  EXPECT_EQ(only(1).FloatData, 90);
  EXPECT_EQ(only(1).uiString, "tempo 90.00");
  run(dialogInsertTempoChange, {"3:2"});
  auto e = only(1);
  // A ratio leaves FloatData at 0 and puts its terms in the two bytes; a plain tempo uses
  // FloatData.
  EXPECT_EQ(e.FloatData, 0);
  EXPECT_EQ(e.ByteData1, 3);
  EXPECT_EQ(e.ByteData2, 2);
  EXPECT_EQ(e.uiString, "tempo 3:2");
  // The first term may be 0, while the second starts at 1 because it is the divisor.
  run(dialogInsertTempoChange, {"0:1"});
  EXPECT_EQ(only(1).uiString, "tempo 0:1");
}

// Ratio terms are stored as bytes and the ratio divides; an infinite tempo could not be saved.
TEST_F(InsertCommands, TempoRefusals) {
  for (auto [text, expected] : {std::pair{"abc", "Value must be in range [0.01, +Inf]."},
                                std::pair{"0", "Value must be in range [0.01, +Inf]."},
                                std::pair{"inf", "Invalid syntax."},
                                std::pair{"256:1", "Value must be in range [0, 255]."},
                                std::pair{"3:0", "Value must be in range [1, 255]."},
                                std::pair{"3:256", "Value must be in range [1, 255]."}}) {
    run(dialogInsertTempoChange, {text});
    EXPECT_EQ(message(), expected) << text;
  }
  EXPECT_EQ(eventCount(), 0u);
}

TEST_F(InsertCommands, ControllerChangeUsesTheSetController) {
  EXPECT_EQ(ed.controller, 1);
  run(dialogSetController, {"Volume"});
  EXPECT_EQ(ed.controller, 7);
  // Setting the controller changes the editor only; the song gets an event from the control change
  // command that follows.
  EXPECT_EQ(eventCount(), 0u);
  run(dialogInsertControlChange, {"100"});
  EXPECT_EQ(only(1).uiString, "cc 7 100");

  s->MidiMode = modeXG;
  // Names match regardless of case, and the XG list supplies controller 127 here.
  run(dialogSetController, {"POLY"});
  EXPECT_EQ(ed.controller, 127);
  run(dialogSetController, {"74"});
  EXPECT_EQ(ed.controller, 74);
  run(dialogInsertControlChange, {"128"});
  EXPECT_EQ(message(), "Value must be in range [0, 127].");
  // The refused 128 leaves the earlier event untouched.
  EXPECT_EQ(only(1).uiString, "cc 7 100");
}

TEST_F(InsertCommands, Aftertouch) {
  run(dialogInsertAftertouch, {"64"});
  EXPECT_EQ(only(1).Type, channelPressureEvent);
  EXPECT_EQ(only(1).uiString, "af 64");
  run(dialogInsertAftertouch, {"128"});
  // Too large a pressure is reported as a syntax error, unlike a controller value, which gets the
  // range message.
  EXPECT_EQ(message(), "Invalid syntax.");
}

TEST_F(InsertCommands, TextAsksTypeThenText) {
  dialogInsertText(d, ed, nullptr);
  answer("Lyric");
  EXPECT_EQ(shownText(), "Text:");
  EXPECT_EQ(d.size, 100);
  // The type names must be gone by the second prompt, or the free text could be completed to one
  // of them.
  EXPECT_FALSE(d.targets);
  answer("la la");
  auto e = only(1);
  EXPECT_EQ(e.Type, textEvent);
  EXPECT_EQ(e.ByteData1, 5);
  EXPECT_EQ(e.TextData, "la la");
  EXPECT_EQ(e.uiString, "lyric \"la la\"");
  run(dialogInsertText, {"3", "Intro"});
  EXPECT_EQ(only(1).uiString, "title \"Intro\"");
}

TEST_F(InsertCommands, TextTypeOutsideOneToNineIsRefused) {
  for (const char* type : {"0", "10"}) {
    run(dialogInsertText, {type});
    EXPECT_EQ(message(), "Value must be in range [1, 9].") << type;
    EXPECT_FALSE(d.action);
  }
  EXPECT_EQ(eventCount(), 0u);
}

TEST_F(InsertCommands, ReleaseLength) {
  run(dialogInsertReleaseLen, {"0.5"});
  EXPECT_EQ(only(1).uiString, "@rel 0.50");
  // Negative lengths are accepted; only infinite ones are refused, and they leave the stored -2 in
  // place.
  run(dialogInsertReleaseLen, {"-2"});
  EXPECT_EQ(only(1).FloatData, -2);
  for (const char* bad : {"inf", "-inf"}) {
    run(dialogInsertReleaseLen, {bad});
    EXPECT_EQ(message(), "Invalid syntax.") << bad;
  }
  EXPECT_EQ(only(1).FloatData, -2);
}

TEST_F(InsertCommands, MidiChannelRange) {
  // The first answer becomes the lower bound of the second prompt, so 9 after 10 is refused with
  // [10, 16].
  run(dialogInsertMidiRange, {"10", "9"});
  EXPECT_EQ(message(), "Value must be in range [10, 16].");
  EXPECT_EQ(eventCount(), 0u);
  run(dialogInsertMidiRange, {"10", "10"});
  auto e = only(1);
  EXPECT_EQ(e.Type, midiRangeEvent);
  // Channels are typed and displayed as 1 to 16 but stored as 0 to 15, so 10 becomes 9.
  EXPECT_EQ(e.ByteData1, 9);
  EXPECT_EQ(e.ByteData2, 9);
  EXPECT_EQ(e.uiString, "@chn 10 10");
  run(dialogInsertMidiRange, {"1", "16"});
  EXPECT_EQ(only(1).uiString, "@chn 1 16");
}

TEST_F(InsertCommands, CancellingAChainedPromptWritesNothing) {
  run(dialogInsertMidiRange, {"3"});
  EXPECT_EQ(shownText(), "Maximum MIDI channel:");
  // The event is written only after the last prompt of a chain, so leaving midway changes neither
  // the song nor the history.
  d.keyPressed(keyEscape, false);
  EXPECT_FALSE(d.shown);
  run(dialogInsertMt32Reverb, {"1", "2"});
  d.keyPressed(keyEscape, false);
  EXPECT_EQ(eventCount(), 0u);
  EXPECT_EQ(ed.history.length(), 0);
}

TEST_F(InsertCommands, MidiOutputAndMode) {
  run(dialogInsertMidiOutput, {"3"});
  EXPECT_EQ(only(1).uiString, "@out 3");
  run(dialogInsertMidiOutput, {"128"});
  EXPECT_EQ(message(), "Value must be in range [0, 127].");

  dialogInsertMidiMode(d, ed, nullptr);
  ASSERT_TRUE(d.targets);
  EXPECT_EQ(d.targets->size(), 5u);
  answer("MT-32");
  EXPECT_EQ(only(1).uiString, "@mode MT-32");
  // A mode number outside the five listed is stored as typed and displayed as Unknown.
  run(dialogInsertMidiMode, {"7"});
  EXPECT_EQ(only(1).ByteData1, 7);
  EXPECT_EQ(only(1).uiString, "@mode Unknown");
}

TEST_F(InsertCommands, Mt32ReverbChain) {
  run(dialogInsertMt32Reverb, {"2", "5", "7"});
  auto e = only(1);
  EXPECT_EQ(e.Type, mt32ReverbEvent);
  EXPECT_EQ(e.uiString, "rv 2 5 7");
  // The chain ends at the refused second value: the third prompt never comes, and the event of the
  // first run stays.
  run(dialogInsertMt32Reverb, {"3", "8"});
  EXPECT_EQ(message(), "Value must be in range [0, 7].");
  EXPECT_EQ(only(1).uiString, "rv 2 5 7");
  run(dialogInsertMt32Reverb, {"4"});
  EXPECT_EQ(message(), "Value must be in range [0, 3].");
}

// With a player, the lists follow the mode of the virtual channel of the track under the cursor.
TEST_F(InsertCommands, ModeOfTheVirtualChannelUnderTheCursor) {
  auto p = newPlayer(*s, {}, false);
  s->Tracks[1]->Channel = 3;
  // The channel state can be set directly because run() is not started for this player.
  p->virtChannels[3].midiMode = modeXG;
  select(1, 0);
  EXPECT_EQ(cursorMidiMode(ed, p.get()), modeXG);
  dialogInsertProgramChange(d, ed, p.get());
  ASSERT_TRUE(d.targets);
  EXPECT_EQ(d.targets->size(), 439u);
  // The clicked end of the selection counts as the cursor: (1, 0) read track 1 and its XG channel,
  // while (0, 1) reads track 0, still in GM.
  select(0, 1);
  EXPECT_EQ(cursorMidiMode(ed, p.get()), modeGM);
  EXPECT_EQ(cursorMidiMode(ed, nullptr), modeGM);
}

// A mode event the running player plays puts the channel in a mode without lists.
TEST_F(InsertCommands, ModeEventOfUnknownModeThenDrumNote) {
  auto p = newPlayer(*s, {}, true);
  std::thread task([&] { p->run(); });
  // The audition needs the player thread already running, since the insert below waits for the
  // player to take the event.
  ed.audition = auditionOn(p->signal);
  run(dialogInsertMidiMode, {"7"});  // returns once the player took the event
  // The player handles the signal under the song's mutex, which cursorMidiMode takes.
  for (int i = 0; i < 1000 && cursorMidiMode(ed, p.get()) != 7; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  dialogInsertDrumNote(d, ed, p.get());
  EXPECT_EQ(message(), "Unknown MIDI mode.");
  // run() has to be told to end before the join, which would otherwise wait for ever.
  p->close();
  task.join();
  EXPECT_EQ(eventCount(), 1u);
}

}  // namespace
}  // namespace orel
