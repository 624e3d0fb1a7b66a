// The editor changes the song while a player thread reads it, both under the
// song's mutex, and the player takes the signals of written events. Run under
// ThreadSanitizer this shows that the edits and the reads do not race.

#include <atomic>
#include <thread>

#include "editor/test_editing_fixture.h"

namespace orel {
namespace {

using testing::ev;

class editConcurrencyTest : public testing::editorTest {};

TEST_F(editConcurrencyTest, APlayerReadsTheSongWhileTheEditorEdits) {
  playerSignalQueue q;
  ed.audition = auditionOn(q);
  std::atomic<bool> done{false};
  std::atomic<int64_t> signals{0}, scans{0};

  // Like the player: each signal is handled under the song's mutex, reading every
  // track and event and writing the tracks' run-time fields.
  std::thread player([&] {
    while (auto sig = q.receive()) {
      std::lock_guard lock(s->mu);
      signals++;
      int64_t sum = 0;
      for (auto& t : s->Tracks) {
        t->activeNote = static_cast<uint8_t>(sig->event ? sig->event->ByteData1 : 0);
        for (const auto& e : t->Events) sum += e.Tick + e.track;
      }
      scans += sum > 0;
    }
  });
  // Like a playback step: reads the tracks' tick indexes between signals, which
  // the edits keep current, so that the step only reads them as the editor does.
  std::thread stepper([&] {
    std::vector<uint32_t> in;
    while (!done) {
      std::lock_guard lock(s->mu);
      for (const auto& t : s->Tracks) t->ticks().positionsIn(0, 960, in);
    }
  });

  int writes = 0;
  for (int i = 0; i < 400; i++) {
    int64_t tick = (i % 40) * 240;
    select(i % 4, tick, (i + 1) % 4, tick + 480);
    switch (i % 8) {
      case 0: ed.writeEvent(ev(0, controlChangeEvent, 0, 7, static_cast<uint8_t>(i % 128))); writes++; break;
      case 1: ed.insertTracks(); break;
      case 2: ed.shiftTracks(i % 3 == 0 ? -1 : 1); break;
      case 3: ed.insertDivision(); break;
      case 4: ed.copy(); ed.paste(i % 16 == 4); break;
      case 5: ed.deleteDivision(); break;
      case 6: ed.deleteTracks(); break;
      case 7: (void)ed.undo(); (void)ed.undo(); (void)ed.redo(); break;
    }
  }
  done = true;
  q.close();
  player.join();
  stepper.join();
  EXPECT_GE(signals.load(), writes);
  std::lock_guard lock(s->mu);
  expectNumbered();
}

}  // namespace
}  // namespace orel
