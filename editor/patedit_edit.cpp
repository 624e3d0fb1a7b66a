// Writing events at the cursor, deleting the selected events, and inserting or
// deleting time in the selected tracks. Each operation is one edit action.

#include <algorithm>

#include "editor/patedit.h"

namespace orel {

namespace {

// The selected tracks that exist: [first, last], empty when first > last.
std::pair<int, int> selectedTracks(const patternEditor& ed, const selection& s) {
  int last = static_cast<int>(ed.song->Tracks.size()) - 1;
  return {std::max(0, s.minTrack), std::min(s.maxTrack, last)};
}

}  // namespace

void patternEditor::writeEvent(trackEvent e) {
  selection s = getSelection();
  e.Tick = s.minTick;
  editAction a;
  if (e.Type == noteOnEvent || e.Type == drumNoteEvent) {
    // Note entry places each chord note in its own track.
    writeSingleEvent(e, e.track, a);
  } else {
    auto [first, last] = selectedTracks(*this, s);
    for (int k = first; k <= last; k++) writeSingleEvent(e, k, a);
  }
  doNewEditAction(std::move(a));
}

void patternEditor::writeSingleEvent(const trackEvent& e, int trackIndex, editAction& a, bool recorded) {
  if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= song->Tracks.size()) return;
  if (const trackEvent* old = song->Tracks[static_cast<size_t>(trackIndex)]->getEventAtTick(e.Tick))
    a.beforeEvents.push_back(old->clone());
  trackEvent written = e.clone();
  written.track = trackIndex;
  a.afterEvents.push_back(written);
  // Heard at once. Sent before the edit is applied, so never while holding the song's
  // mutex, and so that the player knows of a recorded note before it can reach it.
  if (recorded && auditionRecorded) auditionRecorded(written);
  else if (audition) audition(written);
}

void patternEditor::recordEvent(trackEvent e, int64_t tick) {
  e.Tick = tick;
  editAction a;
  writeSingleEvent(e, e.track, a, true);
  if (a.isNop()) return;
  // A take goes on in its own entry as long as nothing was undone or done since
  // (which ends the take).
  if (takeEntry_ >= 0 && takeEntry_ == history.index() && takeEntry_ < history.length()) {
    if (refuseOverLimits(a).failed()) return;
    doEditAction(a);
    history.extendCurrent(a);
    takeEntry_ = history.index();
    return;
  }
  if (!doNewEditAction(std::move(a)).failed()) takeEntry_ = history.index();
}

void patternEditor::deleteSelectedEvents() {
  selection s = getSelection();
  editAction a;
  auto [first, last] = selectedTracks(*this, s);
  std::vector<uint32_t> in;
  for (int k = first; k <= last; k++) {
    const track& t = *song->Tracks[static_cast<size_t>(k)];
    t.ticks().positionsIn(s.minTick, s.maxTick, in);
    for (uint32_t p : in) a.beforeEvents.push_back(t.Events[p].clone());
  }
  doNewEditAction(std::move(a));
}

void patternEditor::insertDivision() { doNewTickShift(+1); }

void patternEditor::deleteDivision() { doNewTickShift(-1); }

void patternEditor::doNewTickShift(int direction) {
  selection s = getSelection();
  int64_t step = ticksPerBeat / division;
  int64_t span = s.maxTick - s.minTick;
  int64_t length = std::max(step, span);
  editAction a;
  if (direction < 0) {
    // The deleted time's events go first, so that later events move only into emptied time.
    auto [first, last] = selectedTracks(*this, s);
    for (int k = first; k <= last; k++)
      for (const auto& e : song->Tracks[static_cast<size_t>(k)]->Events)
        if (e.Tick >= s.minTick && e.Tick - s.minTick < length) a.beforeEvents.push_back(e.clone());
  }
  a.tickShift = tickShift{s.minTrack, s.maxTrack, s.minTick, direction < 0 ? -length : length};
  doNewEditAction(std::move(a));
}

}  // namespace orel
