// The undo history: the recorded edit actions, the current position among them,
// and their total estimated size under a limit.

#include "editor/history.h"

#include <algorithm>

namespace orel {

// Keeps edits as reversible records and walks an index along them. Undo builds the mirror image of
// the current entry and moves the index back; redo hands out the next entry itself. The running
// total must change by exactly the stored size of each entry that comes, goes or grows.
bool editAction::isNop() const {
  return beforeTracks.empty() && afterTracks.empty() && beforeEvents.empty() && afterEvents.empty() &&
         !trackShift && !tickShift;
}

int64_t editAction::estimateSize() const {
  auto entries = beforeTracks.size() + afterTracks.size() + beforeEvents.size() + afterEvents.size();
  // One event replaced by another lists two entries: 16 + 8 * 2 = 32. The result is never 0, so 0
  // can mark a size not yet computed.
  return 16 + 8 * static_cast<int64_t>(entries);
}

// The range moves along with the block: tracks 2 to 4 shifted by +1 now lie at 3 to 5, and go back
// by -1.
trackShift reverseTrackShift(const trackShift& s) { return {s.min + s.offset, s.max + s.offset, -s.offset}; }

tickShift reverseTickShift(const tickShift& s) { return {s.trackMin, s.trackMax, s.position, -s.offset}; }

editAction editAction::reverse() const {
  editAction r;
  r.beforeTracks = afterTracks;
  r.afterTracks = beforeTracks;
  r.beforeEvents = afterEvents;
  r.afterEvents = beforeEvents;
  if (trackShift) r.trackShift = reverseTrackShift(*trackShift);
  if (tickShift) r.tickShift = reverseTickShift(*tickShift);
  return r;
}

track trackRecord(uint8_t channel, int index) {
  track t;
  t.Channel = channel;
  t.index = index;
  return t;
}

void undoHistory::record(editAction a) {
  // Drop everything that could still be redone, then append.
  while (entries_.size() > static_cast<size_t>(index_ + 1)) {
    total_ -= entries_.back().size;
    entries_.pop_back();
  }
  if (a.size == 0) a.size = a.estimateSize();
  total_ += a.size;
  entries_.push_back(std::move(a));
  index_++;
  // The oldest entries go until the history fits its limit; a deque drops them
  // from the front without moving the rest.
  while (total_ > limit_ && !entries_.empty()) {
    // The index drops with each entry to stay on the same action. An action larger than the limit
    // empties the history, itself included, leaving -1.
    total_ -= entries_.front().size;
    entries_.pop_front();
    index_--;
  }
}

void undoHistory::extendCurrent(const editAction& a) {
  if (index_ < 0) return;
  editAction& cur = entries_[static_cast<size_t>(index_)];
  for (const auto& gone : a.beforeEvents) {
    auto added = std::find_if(cur.afterEvents.begin(), cur.afterEvents.end(), [&](const trackEvent& e) {
      return e.track == gone.track && e.Tick == gone.Tick;
    });
    // An event this entry added was not in the song before it, so undo must not bring it back; any
    // other removed event must return.
    if (added != cur.afterEvents.end()) cur.afterEvents.erase(added);
    else cur.beforeEvents.push_back(gone);
  }
  cur.afterEvents.insert(cur.afterEvents.end(), a.afterEvents.begin(), a.afterEvents.end());
  total_ -= cur.size;
  cur.size = cur.estimateSize();
  total_ += cur.size;
  // Unlike in record, one entry always stays.
  while (total_ > limit_ && entries_.size() > 1) {
    total_ -= entries_.front().size;
    entries_.pop_front();
    index_--;
  }
}

std::optional<editAction> undoHistory::stepBack() {
  if (index_ < 0) return std::nullopt;
  // The entry stays stored for redo, now at index_ + 1, where undone() finds it.
  return entries_[static_cast<size_t>(index_--)].reverse();
}

editAction* undoHistory::stepForward() {
  if (index_ + 1 >= length()) return nullptr;
  return &entries_[static_cast<size_t>(++index_)];
}

void undoHistory::clear() {
  entries_.clear();
  index_ = -1;
  total_ = 0;
}

}  // namespace orel
