// Edits of every kind through the editor during real-time playback: the
// player, finding events through the tick indexes the edits keep, plays
// exactly what a player scanning the tracks plays, and each edit leaves every
// index current and equal to a fresh reading of its track.

#include <gtest/gtest.h>

#include <random>

#include "editor/patedit.h"
#include "midi/midi_writer.h"
#include "playback/player.h"

#include "support/test_support.h"

namespace orel {
namespace {

using testing::ev;

// Notes, note-offs and controllers at random ticks (many on one tick) in four tracks.
std::unique_ptr<song> randomSong(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto s = newSong();
  for (int t = 0; t < 4; t++) s->Tracks[static_cast<size_t>(t)]->Channel = static_cast<uint8_t>(t % 2);
  const trackEventType kinds[] = {noteOnEvent, noteOnEvent, noteOffEvent, controlChangeEvent};
  for (int i = 0; i < 160; i++) {
    trackEvent e = ev(pick(40) * 60, kinds[pick(4)], 40 + pick(40), static_cast<uint8_t>(pick(128)));
    e.track = pick(4);
    s->Tracks[static_cast<size_t>(e.track)]->Events.push_back(e);
  }
  s->indexTracks();  // as reading a song file leaves it
  return s;
}

// One edit a user makes, chosen by the random numbers, so that two editors fed
// alike make the same edits.
void userEdit(patternEditor& ed, std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto select = [&] {
    int k = pick(static_cast<int>(ed.song->Tracks.size()));
    ed.cursorTrackClick = k;
    ed.cursorTrackDrag = k + pick(2);
    ed.cursorTickClick = pick(40) * 60;
    ed.cursorTickDrag = ed.cursorTickClick + pick(3) * 240;
  };
  select();
  switch (pick(10)) {
    case 0:
    case 1: {
      trackEvent note = ev(0, pick(3) ? noteOnEvent : noteOffEvent, 40 + pick(40), 100);
      note.track = ed.cursorTrackClick;
      ed.writeEvent(note);  // over an event, or into an empty cell
      break;
    }
    case 2: ed.deleteSelectedEvents(); break;
    case 3: pick(2) ? ed.insertDivision() : ed.deleteDivision(); break;
    case 4: (void)ed.undo(); break;
    case 5: (void)ed.redo(); break;
    case 6:
      ed.copy();
      select();
      ed.paste(pick(2));
      break;
    case 7: pick(2) ? ed.insertTracks() : ed.deleteTracks(); break;
    case 8: ed.shiftTracks(pick(2) ? 1 : -1); break;
    default: ed.writeEvent(ev(0, controlChangeEvent, 0, 7, static_cast<uint8_t>(pick(128)))); break;
  }
}

playerSignal signalOf(playerSignalType t, int64_t tick, int64_t world = 0) {
  playerSignal s;
  s.typ = t;
  s.tick = tick;
  s.world = world;
  return s;
}

TEST(EditsDuringPlayback, PlayExactlyWhatTrackScansPlayAndKeepEveryIndexCurrent) {
  for (unsigned seed = 1; seed <= 20; seed++) {
    // Two equal songs edited alike: the tracks' run-time fields live in the song.
    auto a = randomSong(seed), b = randomSong(seed);
    patternEditor ea, eb;
    ea.song = a.get();
    eb.song = b.get();
    ea.history.setLimit(10000000);
    eb.history.setLimit(10000000);
    recordingWriter scanned, indexed;
    auto pa = newPlayer(*a, {&scanned}, true), pb = newPlayer(*b, {&indexed}, true);
    pa->useIndex = false;
    std::mt19937 ra(seed), rb(seed);
    pa->handle(signalOf(signalPlayFrom, 0));
    pb->handle(signalOf(signalPlayFrom, 0));
    for (int64_t tick = 30; tick <= 3000; tick += 30) {
      for (int k = 0; k < 2; k++) {
        userEdit(ea, ra);
        userEdit(eb, rb);
        for (const auto& t : b->Tracks) {
          ASSERT_TRUE(t->ticksCurrent()) << "seed " << seed << " at " << tick;
          tickIndex fresh;
          fresh.build(t->Events);
          ASSERT_TRUE(t->ticks() == fresh) << "seed " << seed << " at " << tick;
        }
      }
      pa->handle(signalOf(signalContinue, tick, pa->world));
      pb->handle(signalOf(signalContinue, tick, pb->world));
      ASSERT_EQ(scanned.messages(), indexed.messages()) << "seed " << seed << " at " << tick;
      ASSERT_EQ(pa->pendingStepNs(), pb->pendingStepNs()) << "seed " << seed << " at " << tick;
    }
  }
}

}  // namespace
}  // namespace orel
