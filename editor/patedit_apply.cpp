// Applying edit actions to the song, the one place that takes the song's mutex
// for an edit; recording them in the undo history, undo and redo.

#include <algorithm>
#include <mutex>
#include <map>

#include "editor/patedit.h"
#include "song/event_text.h"

namespace orel {

namespace {

// Why the action would take the song past the limits, or empty. Only growth is
// refused, so an edit that removes is always possible.
std::string passesLimits(const orel::song& s, const editAction& a, const songLimits& limits) {
  songSize now;
  now.tracks = s.Tracks.size();
  for (const auto& t : s.Tracks) now.events += t->Events.size();
  size_t addedEvents = a.afterEvents.size(), addedText = 0, removedText = 0;
  for (const auto& t : a.afterTracks) addedEvents += t.Events.size();
  for (const auto& e : a.afterEvents) addedText += textBytesOf(e);
  for (const auto& t : a.afterTracks)
    for (const auto& e : t.Events) addedText += textBytesOf(e);
  for (const auto& e : a.beforeEvents) removedText += textBytesOf(e);
  songSize after;
  after.events = now.events + addedEvents - std::min(now.events + addedEvents, a.beforeEvents.size());
  after.tracks = now.tracks + a.afterTracks.size() - std::min(now.tracks + a.afterTracks.size(), a.beforeTracks.size());
  // Counting the song's text means a pass over all its events: only for edits that add text.
  if (addedText > removedText) after.textBytes = measureSong(s).textBytes + addedText - removedText;
  if (after.events <= now.events) after.events = 0;
  if (after.tracks <= now.tracks) after.tracks = 0;
  return overLimit(after, limits);
}

}  // namespace

error patternEditor::refuseOverLimits(const editAction& a) {
  if (std::string why = passesLimits(*song, a, limits); !why.empty()) {
    error refusal("Not done: the song would hold " + why + ", the most a song may hold.");
    if (refused) refused(refusal.text);
    return refusal;
  }
  return {};
}

error patternEditor::doNewEditAction(editAction a) {
  if (a.isNop()) return {};
  if (error refusal = refuseOverLimits(a); refusal.failed()) return refusal;
  doEditAction(a);
  history.record(std::move(a));
  // A take goes on only in its own entry: after another one, the next recorded note
  // begins a new step, however the history's indexes come out.
  takeEntry_ = -1;
  return {};
}

void patternEditor::nameByKeymap(editAction& a) const {
  const keymap* km = song->Keymap.get();
  renameEvents(a.afterEvents, km);
  for (auto& t : a.afterTracks) renameEvents(t.Events, km);
}

error patternEditor::undo() {
  std::optional<editAction> reversed = history.stepBack();
  if (!reversed) return error("nothing to undo");
  takeEntry_ = -1;
  nameByKeymap(*reversed);
  doEditAction(*reversed);
  // The tracks the undo removed come back with their names and flags on redo.
  auto& inserted = history.undone().afterTracks;
  for (size_t k = 0; k < inserted.size() && k < reversed->beforeTracks.size(); k++)
    inserted[k].takeLabels(reversed->beforeTracks[k]);
  return {};
}

error patternEditor::redo() {
  editAction* again = history.stepForward();
  if (!again) return error("nothing to redo");
  takeEntry_ = -1;
  nameByKeymap(*again);
  doEditAction(*again);
  return {};
}

namespace {

// Removes the listed events, once per track: for each, the first event of its
// track at its tick that is still there goes.
void removeEvents(orel::song& s, const std::vector<trackEvent>& list) {
  std::map<int, std::vector<int64_t>> ticks;
  for (const auto& e : list)
    if (e.track >= 0 && static_cast<size_t>(e.track) < s.Tracks.size()) ticks[e.track].push_back(e.Tick);
  for (const auto& [t, each] : ticks) s.Tracks[static_cast<size_t>(t)]->eraseFirstAt(each);
}

// Appends each listed event to the track it names, once per track: each track
// gets its events in the order listed.
void addEvents(orel::song& s, const std::vector<trackEvent>& list) {
  if (list.empty()) return;
  // Mostly all go to one track (a note written, a paste into one track): no copy to sort them out.
  int first = list[0].track;
  bool oneTrack = std::all_of(list.begin(), list.end(), [first](const trackEvent& e) { return e.track == first; });
  if (oneTrack) {
    if (first >= 0 && static_cast<size_t>(first) < s.Tracks.size()) s.Tracks[static_cast<size_t>(first)]->append(list);
    return;
  }
  std::map<int, std::vector<trackEvent>> events;
  for (const auto& e : list)
    if (e.track >= 0 && static_cast<size_t>(e.track) < s.Tracks.size()) events[e.track].push_back(e);
  for (const auto& [t, each] : events) s.Tracks[static_cast<size_t>(t)]->append(each);
}

bool hasIndex(const std::vector<track>& records, int index) {
  return std::any_of(records.begin(), records.end(), [&](const track& r) { return r.index == index; });
}

}  // namespace

void patternEditor::removeTrack(track& record, int indexCorrection) {
  int pos = record.index - indexCorrection;
  auto& tracks = song->Tracks;
  // A song keeps at least one track, whatever an action says.
  if (pos < 0 || static_cast<size_t>(pos) >= tracks.size() || tracks.size() <= 1) return;
  record.takeLabels(*tracks[static_cast<size_t>(pos)]);
  tracks.erase(tracks.begin() + pos);
  fixCursor();
}

void patternEditor::addTrack(const track& record) {
  auto& tracks = song->Tracks;
  int pos = record.index;
  if (pos < 0 || static_cast<size_t>(pos) > tracks.size()) return;
  auto t = newTrack(pos);
  t->Channel = record.Channel;
  t->takeLabels(record);
  t->append(record.Events);  // copies: the record stays in the history
  tracks.insert(tracks.begin() + pos, std::move(t));
}

void patternEditor::applyTickShift(const tickShift& s) {
  int last = static_cast<int>(song->Tracks.size()) - 1;
  for (int i = std::max(0, s.trackMin); i <= std::min(s.trackMax, last); i++)
    song->Tracks[static_cast<size_t>(i)]->shiftTicks(s.position, s.offset);
}

void patternEditor::applyTrackShift(int min, int max, int offset) {
  auto& tracks = song->Tracks;
  int n = static_cast<int>(tracks.size());
  if (min > max) return;
  if (offset == -1) {
    if (min <= 0 || max >= n) return;
    for (int i = min - 1; i <= max - 1; i++) std::swap(tracks[static_cast<size_t>(i)], tracks[static_cast<size_t>(i) + 1]);
  } else if (offset == 1) {
    if (min < 0 || max >= n - 1) return;
    for (int i = max + 1; i >= min + 1; i--) std::swap(tracks[static_cast<size_t>(i)], tracks[static_cast<size_t>(i) - 1]);
  } else {
    return;
  }
  for (int* corner : {&cursorTrackClick, &cursorTrackDrag})
    if (*corner >= min && *corner <= max) *corner += offset;
}

void patternEditor::doEditAction(editAction& a) {
  applyEditAction(a);
  if (edited) edited();
}

void patternEditor::applyEditAction(editAction& a) {
  std::lock_guard lock(song->mu);

  removeEvents(*song, a.beforeEvents);

  int removed = 0;
  for (auto& r : a.beforeTracks) {
    if (hasIndex(a.afterTracks, r.index)) continue;
    size_t before = song->Tracks.size();
    removeTrack(r, removed);
    if (song->Tracks.size() < before) removed++;
  }

  for (const auto& r : a.afterTracks) {
    if (hasIndex(a.beforeTracks, r.index)) {
      if (r.index >= 0 && static_cast<size_t>(r.index) < song->Tracks.size())
        song->Tracks[static_cast<size_t>(r.index)]->Channel = r.Channel;
    } else {
      addTrack(r);
    }
  }

  if (a.tickShift) applyTickShift(*a.tickShift);
  addEvents(*song, a.afterEvents);
  if (a.trackShift) applyTrackShift(a.trackShift->min, a.trackShift->max, a.trackShift->offset);

  if (a.trackShift || !a.beforeTracks.empty() || !a.afterTracks.empty()) song->renumberTracks();
  song->markChanged();
}

}  // namespace orel
