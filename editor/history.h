#pragma once
// One undoable edit of the song: the events and tracks it removes and adds,
// and the shifts it applies. The records belong to the history: applying an
// action adds copies of them to the song, so an entry can be applied any
// number of times. Applying, recording and undoing are methods of the pattern
// editor (editor/history.cpp).

#include <cstdint>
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
  std::vector<track> beforeTracks;  // only Channel and index are used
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

}  // namespace orel
