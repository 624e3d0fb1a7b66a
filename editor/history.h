#pragma once
// One undoable edit of the song: the events and tracks it removes and adds,
// and the shifts it applies; and the history of them. The records belong to the
// history: applying an action adds copies of them to the song, so an entry can
// be applied any number of times. Applying is the pattern editor's
// (editor/patedit_apply.cpp).

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "song/song.h"

namespace orel {

// A block of tracks moved by one place: +1 to the right, -1 to the left.
struct trackShift {
  int min = 0, max = 0;
  int offset = 0;
};

// The events of some tracks at or after a tick, moved in time.
struct tickShift {
  int trackMin = 0, trackMax = 0;
  int64_t position = 0;
  int64_t offset = 0;
};

struct editAction {
  // Channel and index, and for removed and inserted tracks their name and flags.
  std::vector<track> beforeTracks;
  std::vector<track> afterTracks;   // inserted tracks take their Events as their own
  std::vector<trackEvent> beforeEvents;  // identified by track and Tick
  std::vector<trackEvent> afterEvents;   // each added to the track its track field names
  std::optional<orel::trackShift> trackShift;
  std::optional<orel::tickShift> tickShift;
  int64_t size = 0;  // estimated bytes; 0 until first computed

  bool isNop() const;
  // The estimate the history's size limit counts: 16 per action, 8 per listed track or event.
  int64_t estimateSize() const;
  // The action that undoes this one.
  editAction reverse() const;
};

// A track record of an action: the channel and index of a track, nothing else.
track trackRecord(uint8_t channel, int index);

trackShift reverseTrackShift(const trackShift& s);
tickShift reverseTickShift(const tickShift& s);

// The actions done, oldest first, and how far back undo has gone. Their total
// estimated size stays within the limit: the oldest entries go first.
class undoHistory {
 public:
  // Appends an action done after the current one; whatever could be redone goes.
  void record(editAction a);
  // Adds the events of an action done after the current entry to that entry, so that
  // one undo takes both back (a recorded take). An event it removes that the entry
  // had added cancels out. Nothing happens before the first entry.
  void extendCurrent(const editAction& a);
  // Steps back over the current entry: the action that undoes it, or none at the start.
  std::optional<editAction> stepBack();
  // Steps forward: the entry to do again, or null when there is none.
  editAction* stepForward();
  void clear();

  void setLimit(int64_t bytes) { limit_ = bytes; }
  int64_t limit() const { return limit_; }
  int64_t total() const { return total_; }
  int length() const { return static_cast<int>(entries_.size()); }
  int index() const { return index_; }  // the current entry; -1 before the first
  const editAction& entry(int i) const { return entries_[static_cast<size_t>(i)]; }
  // The entry just undone (after stepBack), whose records may learn what the tracks it removed carried.
  editAction& undone() { return entries_[static_cast<size_t>(index_ + 1)]; }

 private:
  std::deque<editAction> entries_;
  int index_ = -1;
  int64_t total_ = 0;
  int64_t limit_ = 0;
};

}  // namespace orel
