// Track edits: channel, insertion, deletion and moving a block of tracks; the
// names and flags of tracks.

#include <algorithm>
#include <mutex>

#include "editor/patedit.h"

namespace orel {

void patternEditor::setTrackChannel(uint8_t channel) {
  selection s = getSelection();
  editAction a;
  int last = static_cast<int>(song->Tracks.size()) - 1;
  for (int i = std::max(0, s.minTrack); i <= std::min(s.maxTrack, last); i++) {
    // Each track is entered twice at the same index, with its present channel and with the new
    // one.
    a.beforeTracks.push_back(trackRecord(song->Tracks[static_cast<size_t>(i)]->Channel, i));
    a.afterTracks.push_back(trackRecord(channel, i));
  }
  doNewEditAction(std::move(a));
}

// Adds as many tracks as are selected: with tracks 2 and 3 selected, the new ones are entered at 2
// and 3.
void patternEditor::insertTracks() {
  selection s = getSelection();
  editAction a;
  int last = static_cast<int>(song->Tracks.size()) - 1;
  // Each new track takes the channel of the track that stood at its index.
  for (int i = std::max(0, s.minTrack); i <= std::min(s.maxTrack, last); i++)
    a.afterTracks.push_back(trackRecord(song->Tracks[static_cast<size_t>(i)]->Channel, i));
  doNewEditAction(std::move(a));
}

void patternEditor::deleteTracks() {
  selection s = getSelection();
  editAction a;
  // The song is not changed inside the loop, so the count and indices stay those from before the
  // deletion. With three tracks all selected, the first two are entered and the third is kept.
  int count = static_cast<int>(song->Tracks.size());
  for (int i = std::max(0, s.minTrack); i <= std::min(s.maxTrack, count - 1); i++) {
    // One track always remains.
    if (count - static_cast<int>(a.beforeTracks.size()) < 2) break;
    const track& t = *song->Tracks[static_cast<size_t>(i)];
    a.beforeTracks.push_back(trackRecord(t.Channel, i));
    // The track's events are copied into the action too, so that it holds all that goes with the
    // track.
    for (const auto& e : t.Events) a.beforeEvents.push_back(e.clone());
  }
  doNewEditAction(std::move(a));
}

void patternEditor::shiftTracks(int offset) {
  selection s = getSelection();
  editAction a;
  a.trackShift = trackShift{s.minTrack, s.maxTrack, offset};
  doNewEditAction(std::move(a));
}

// Sets the flag on the whole selection if at least one track lacks it, and clears it only when all
// have it: one muted and one unmuted track both become muted, and a second call unmutes both. The
// change is made directly on the song, not through an edit action.
void patternEditor::toggleFlag(bool track::*flag) {
  selection s = getSelection();
  int first = std::max(0, s.minTrack), last = std::min(s.maxTrack, static_cast<int>(song->Tracks.size()) - 1);
  if (first > last) return;
  bool set = false;
  for (int i = first; i <= last; i++) set = set || !(song->Tracks[static_cast<size_t>(i)].get()->*flag);
  {
    // The player reads the flags while it plays.
    std::lock_guard lock(song->mu);
    for (int i = first; i <= last; i++) song->Tracks[static_cast<size_t>(i)].get()->*flag = set;
  }
  song->markChanged();
}

void patternEditor::toggleMute() { toggleFlag(&track::Mute); }
void patternEditor::toggleSolo() { toggleFlag(&track::Solo); }

error patternEditor::setTrackName(const std::string& name) {
  // Checked before anything is touched, so a refused name leaves every track as it was.
  if (std::string why = trackNameProblem(name); !why.empty()) return error("Track name not set: " + why + ".");
  selection s = getSelection();
  int first = std::max(0, s.minTrack), last = std::min(s.maxTrack, static_cast<int>(song->Tracks.size()) - 1);
  // With no track selected this counts as success, and the song is not marked changed.
  if (first > last) return {};
  {
    // Assigning a string may free its old buffer, so another thread must not be reading the name
    // meanwhile.
    std::lock_guard lock(song->mu);
    for (int i = first; i <= last; i++) song->Tracks[static_cast<size_t>(i)]->Name = name;
  }
  song->markChanged();
  return {};
}

}  // namespace orel
