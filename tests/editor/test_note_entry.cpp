#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>

#include "editor/note_entry.h"
#include "editor/patedit.h"
#include "playback/signal.h"
#include "tuning/keymap.h"

namespace orel {
namespace {

// Note entry into a song of six tracks with 12edo-trad as both keymaps; the
// signals the player would get are collected.
class NoteEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 4; i < 6; i++) s->Tracks.push_back(newTrack(i));
    s->Keymap = newKeymap("12edo-trad.csv").first;
    perc = newKeymap("12edo-trad.csv").first;
    ed.song = s.get();
    ed.history.setLimit(10000000);
    ed.audition = auditionOn(signals);
    receiver = std::thread([this] {
      while (auto sig = signals.receive()) {
        std::lock_guard lock(mu);
        received.push_back(*sig);
      }
    });
  }
  void TearDown() override {
    signals.close();
    receiver.join();
  }
  void select(int lo, int hi) {
    ed.cursorTrackClick = lo;
    ed.cursorTrackDrag = hi;
  }
  void key(const std::string& k, bool pressed, bool shift = false, bool repeat = false, bool keyjazz = false) {
    songEntry.key(k, pressed, repeat, shift, ed, keyjazz);
    percEntry.key(k, pressed, repeat, shift, ed, keyjazz);
  }
  const trackEvent* eventOn(int t) {
    auto& events = s->Tracks[t]->Events;
    return events.empty() ? nullptr : &events.back();
  }
  // The signals so far. A send returns once the receiver took the signal, which it
  // records right after, so a short quiet spell means every one is recorded.
  std::vector<playerSignal> sent() {
    size_t seen = SIZE_MAX;
    for (int i = 0; i < 100; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::lock_guard lock(mu);
      if (received.size() == seen) break;
      seen = received.size();
    }
    std::lock_guard lock(mu);
    return received;
  }

  std::unique_ptr<song> s = newSong();
  std::shared_ptr<keymap> perc;
  noteEntry songEntry{&s->Keymap, false};
  noteEntry percEntry{&perc, true};
  patternEditor ed;
  playerSignalQueue signals;
  std::mutex mu;
  std::vector<playerSignal> received;
  std::thread receiver;
};

TEST_F(NoteEntry, ChordOnOneTrackReplacesTheHeldNote) {
  select(0, 0);
  key("Q", true);
  ASSERT_NE(eventOn(0), nullptr);
  EXPECT_EQ(eventOn(0)->Type, noteOnEvent);
  EXPECT_EQ(eventOn(0)->FloatData, 60);
  EXPECT_EQ(eventOn(0)->ByteData1, 100);
  key("W", true);
  EXPECT_EQ(eventOn(0)->FloatData, 62);
  EXPECT_EQ(s->Tracks[0]->Events.size(), 1u);  // one event per tick: W replaced Q
  size_t before = sent().size();
  key("Q", false);  // Q's track was taken over: its release sends nothing
  EXPECT_EQ(sent().size(), before);
  key("W", false);
  ASSERT_EQ(sent().size(), before + 1);
  EXPECT_EQ(sent().back().event->Type, noteOffEvent);
  EXPECT_EQ(sent().back().event->track, 0);
}

TEST_F(NoteEntry, ChordSpreadsOverTheSelectedTracks) {
  select(2, 5);
  for (const char* k : {"Q", "W", "E", "R", "T"}) key(k, true);
  EXPECT_EQ(eventOn(2)->FloatData, 60);
  EXPECT_EQ(eventOn(3)->FloatData, 62);
  EXPECT_EQ(eventOn(4)->FloatData, 64);
  EXPECT_EQ(eventOn(5)->FloatData, 67);  // the fifth note replaced the fourth on the last track
  key("Y", true);
  EXPECT_EQ(eventOn(5)->FloatData, 69);
  EXPECT_EQ(eventOn(1), nullptr);
}

TEST_F(NoteEntry, RepeatsUnknownKeysAndDrums) {
  select(0, 0);
  key("Q", true, false, true);  // an auto-repeat enters nothing
  key("F12", true);
  EXPECT_EQ(eventOn(0), nullptr);
  key("Shift+Q", true, true);  // Shift plays the percussion keymap only
  ASSERT_NE(eventOn(0), nullptr);
  EXPECT_EQ(eventOn(0)->Type, drumNoteEvent);
  EXPECT_EQ(eventOn(0)->ByteData1, 60);
  EXPECT_EQ(s->Tracks[0]->Events.size(), 1u);
  key("Shift+Q", false, true);
  EXPECT_EQ(sent().back().event->Type, noteOffEvent);
}

TEST_F(NoteEntry, PitchesAreLimitedAndMidiIsNot) {
  ed.refPitch = 150;
  EXPECT_EQ(pitchFromString(*s->Keymap, "I", ed.refPitch), 151);
  EXPECT_EQ(pitchFromString(*s->Keymap, "m60", 0), 0);
  EXPECT_FALSE(pitchFromString(*s->Keymap, "m128", 0));
  EXPECT_FALSE(pitchFromString(*s->Keymap, "m+1", 0));
  EXPECT_FALSE(pitchFromString(*s->Keymap, "F12", 0));
  s->Keymap->Items.push_back({.Key = "F11", .PitchSrc = sharePitch(plainPitch(NAN))});
  EXPECT_FALSE(pitchFromString(*s->Keymap, "F11", 0));

  select(0, 1);
  noteEntry byOctaves(&s->Keymap, false, midiInputChannels::octaves);
  byOctaves.midi({0x92, 60, 90}, false, ed, false);
  EXPECT_EQ(eventOn(0)->FloatData, 150 + 24);  // channel 3 sounds two octaves up, unlimited
  EXPECT_EQ(eventOn(0)->ByteData1, 90);
  byOctaves.midi({0x90, 60, 0}, false, ed, false);  // velocity 0 ends it
  EXPECT_EQ(sent().back().event->Type, noteOffEvent);
  byOctaves.midi({0x90, 38, 70}, true, ed, false);  // Shift: the drum note itself
  EXPECT_EQ(eventOn(0)->Type, drumNoteEvent);
  EXPECT_EQ(eventOn(0)->ByteData1, 38);
  byOctaves.midi({0x90, 38}, false, ed, false);  // too short: ignored
  byOctaves.midi({0xB0, 1, 2}, false, ed, false);
}

TEST_F(NoteEntry, KeyjazzOnlySounds) {
  select(0, 0);
  key("Q", true, false, false, true);
  EXPECT_EQ(eventOn(0), nullptr);
  ASSERT_FALSE(sent().empty());
  EXPECT_EQ(sent().back().typ, signalPlayEvent);
  EXPECT_EQ(sent().back().event->FloatData, 60);
  key("Q", false, false, false, true);
  EXPECT_EQ(sent().back().event->Type, noteOffEvent);
  songEntry.clearActiveNotes();
  EXPECT_EQ(songEntry.firstFreeChordIndex(), 0);
}

// Recording: a fake clock on which the tick heard is the milliseconds since t0.
class Recording : public NoteEntry {
 protected:
  void SetUp() override {
    NoteEntry::SetUp();
    rec.on = true;
    rec.tickAt = [this](recorder::clock::time_point at) -> std::optional<int64_t> {
      if (!playing) return std::nullopt;
      return std::chrono::duration_cast<std::chrono::milliseconds>(at - t0).count();
    };
    rec.loopRange = [this] { return loop; };
    songEntry.setRecorder(&rec);
    percEntry.setRecorder(&rec);
  }
  void keyAt(const std::string& k, bool pressed, int64_t tick, bool keyjazz = false) {
    auto at = t0 + std::chrono::milliseconds(tick);
    songEntry.key(k, pressed, false, false, ed, keyjazz, at);
    percEntry.key(k, pressed, false, false, ed, keyjazz, at);
  }
  std::vector<std::pair<int64_t, trackEventType>> eventsOf(int t) {
    std::vector<std::pair<int64_t, trackEventType>> out;
    for (const auto& e : s->Tracks[t]->Events) out.push_back({e.Tick, e.Type});
    std::sort(out.begin(), out.end());
    return out;
  }
  recorder rec;
  recorder::clock::time_point t0 = recorder::clock::now();
  bool playing = true;
  std::optional<std::pair<int64_t, int64_t>> loop;
};

TEST_F(Recording, NotesLandOnTheTickHeardQuantizedOrNotAndOneTakeIsOneUndoStep) {
  using evs = std::vector<std::pair<int64_t, trackEventType>>;
  for (bool quantize : {true, false}) {
    SCOPED_TRACE(quantize);
    s->Tracks[0]->Events.clear();
    s->Tracks[1]->Events.clear();
    s->Tracks[0]->changed();
    s->Tracks[1]->changed();
    ed.history.clear();
    ed.endTake();
    rec.quantize = quantize;
    s->Tracks[0]->Events.push_back({.Tick = 240, .Type = textEvent, .track = 0});  // written over
    s->Tracks[0]->Events.push_back({.Tick = 1200, .Type = textEvent, .track = 0}); // left alone
    s->Tracks[0]->changed();
    select(0, 1);
    ed.cursorTickClick = ed.cursorTickDrag = 2000;  // the cursor does not matter
    keyAt("Q", true, 250);
    keyAt("E", true, 370);  // a chord: the second selected track
    keyAt("Q", false, 300);
    keyAt("E", false, 1000);
    if (quantize) {
      EXPECT_EQ(eventsOf(0), (evs{{240, noteOnEvent}, {480, noteOffEvent}, {1200, textEvent}}));
      EXPECT_EQ(eventsOf(1), (evs{{480, noteOnEvent}, {960, noteOffEvent}}));
    } else {
      EXPECT_EQ(eventsOf(0),
                (evs{{240, textEvent}, {250, noteOnEvent}, {300, noteOffEvent}, {1200, textEvent}}));
      EXPECT_EQ(eventsOf(1), (evs{{370, noteOnEvent}, {1000, noteOffEvent}}));
    }
    EXPECT_EQ(ed.history.length(), 1);
    EXPECT_TRUE(ed.undo().ok());
    EXPECT_EQ(eventsOf(0), (evs{{240, textEvent}, {1200, textEvent}}));
    EXPECT_TRUE(eventsOf(1).empty());
    EXPECT_TRUE(ed.redo().ok());
    EXPECT_EQ(eventsOf(1).size(), 2u);
  }
}

TEST_F(Recording, AWriteOverTheTakesOwnEventUndoesCleanlyAndAStopEndsTheTake) {
  using evs = std::vector<std::pair<int64_t, trackEventType>>;
  rec.quantize = false;
  select(0, 0);
  keyAt("Q", true, 100);
  keyAt("Q", false, 200);
  keyAt("W", true, 200);  // over the note-off just recorded
  EXPECT_EQ(eventsOf(0), (evs{{100, noteOnEvent}, {200, noteOnEvent}}));
  EXPECT_EQ(ed.history.length(), 1);
  ed.endTake();  // Stop
  keyAt("W", false, 500);
  EXPECT_EQ(ed.history.length(), 2);
  EXPECT_TRUE(ed.undo().ok());
  EXPECT_TRUE(ed.undo().ok());
  EXPECT_TRUE(eventsOf(0).empty());
  EXPECT_FALSE(ed.undo().ok());
}

// An entry that is not the take's own ends the take, even where it takes the index the
// take had: after an undo, once the history is full, and after the editor's reset.
TEST_F(Recording, AnotherEntryEndsTheTakeWhereverTheIndexesFall) {
  const std::function<void()> ways[] = {[this] { (void)ed.undo(); },
                                        [this] { ed.history.setLimit(30); },  // room for one entry
                                        [this] { ed.reset(); }};
  for (size_t way = 0; way < std::size(ways); way++) {
    SCOPED_TRACE(way);
    ed.history.setLimit(10000000);
    ed.reset();
    for (auto& t : s->Tracks) {
      t->Events.clear();
      t->changed();
    }
    rec.quantize = false;
    select(0, 0);
    keyAt("Q", true, 100);  // the take's entry
    ways[way]();
    ed.cursorTickClick = ed.cursorTickDrag = 2000;
    ed.writeEvent(trackEvent{.Type = textEvent, .track = 0});  // an entry of its own
    keyAt("W", true, 300);
    ASSERT_TRUE(ed.undo().ok());  // the new take only
    ASSERT_NE(s->Tracks[0]->getEventAtTick(2000), nullptr);
    EXPECT_EQ(s->Tracks[0]->getEventAtTick(300), nullptr);
  }
}

TEST_F(Recording, NothingInKeyjazzOrWhileStoppedAndALoopsEndWraps) {
  using evs = std::vector<std::pair<int64_t, trackEventType>>;
  select(0, 0);
  keyAt("Q", true, 250, true);
  keyAt("Q", false, 300, true);
  EXPECT_TRUE(eventsOf(0).empty());
  playing = false;  // step entry at the cursor as ever
  ed.cursorTickClick = ed.cursorTickDrag = 720;
  keyAt("Q", true, 250);
  keyAt("Q", false, 300);
  EXPECT_EQ(eventsOf(0), (evs{{720, noteOnEvent}}));
  playing = true;
  loop = std::pair<int64_t, int64_t>{0, 960};
  keyAt("W", true, 900);  // rounds to the end: the start of the next pass
  keyAt("W", false, 950);
  EXPECT_EQ(eventsOf(0), (evs{{0, noteOnEvent}, {240, noteOffEvent}, {720, noteOnEvent}}));
  keyAt("E", true, 480);
  keyAt("E", false, 100);  // held over the seam: the note was ended there
  EXPECT_EQ(eventsOf(0).size(), 4u);
}

// The player is told which notes are being recorded, with their ticks (it has heard
// them when it reaches them), and of every edit (it finds again what comes next).
TEST_F(Recording, ARecordedNoteSoundsAsRecordedAtItsTickAndEveryEditIsTold) {
  ed.auditionRecorded = auditionOn(signals, true);
  int edits = 0;
  ed.edited = [&edits] { edits++; };
  select(0, 0);
  keyAt("Q", true, 370);   // rounds up to the row at 480
  keyAt("Q", false, 600);  // a row after the note, at 720
  playing = false;
  ed.cursorTickClick = ed.cursorTickDrag = 1200;
  keyAt("W", true, 0);  // step entry
  std::vector<std::tuple<trackEventType, bool, int64_t>> heard;
  for (const auto& sig : sent())
    if (sig.typ == signalPlayEvent) heard.emplace_back(sig.event->Type, sig.recorded, sig.event->Tick);
  EXPECT_EQ(heard, (std::vector<std::tuple<trackEventType, bool, int64_t>>{
                       {noteOnEvent, true, 480}, {noteOffEvent, false, 0}, {noteOffEvent, true, 720},
                       {noteOnEvent, false, 1200}}));
  EXPECT_EQ(edits, 3);
}

TEST(MidiInputChannels, TheSettingNamesAMode) {
  EXPECT_EQ(midiInputChannelsNamed("ignore"), midiInputChannels::ignore);
  EXPECT_EQ(midiInputChannelsNamed("octaves"), midiInputChannels::octaves);
  EXPECT_EQ(midiInputChannelsNamed("Octaves"), std::nullopt);
  EXPECT_EQ(midiInputChannelsNamed(""), std::nullopt);
}

}  // namespace
}  // namespace orel
