/*
 * Keeps an unsorted list of notes that playback must skip, each marked for the current or the next
 * loop pass. Equal entries may coexist, and each one cancels a single note.
 */
#include "playback/heard_notes.h"

#include <algorithm>

namespace orel {

void heardNotes::heard(int track, int64_t tick, bool nextPass) { notes_.push_back({track, tick, nextPass}); }

bool heardNotes::takes(int track, int64_t tick) {
  auto it = std::find_if(notes_.begin(), notes_.end(),
                         [&](const note& n) { return !n.nextPass && n.track == track && n.tick == tick; });
  if (it == notes_.end()) return false;
  notes_.erase(it);
  return true;
}

void heardNotes::passed(int64_t tick) {
  std::erase_if(notes_, [&](const note& n) { return !n.nextPass && n.tick <= tick; });
}

// The order matters: clearing the marks first would erase the carried notes too.
void heardNotes::seam() {
  std::erase_if(notes_, [](const note& n) { return !n.nextPass; });
  for (auto& n : notes_) n.nextPass = false;
}

}  // namespace orel
