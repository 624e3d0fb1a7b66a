#pragma once
// The clipboard: the events Copy took, by track, with their ticks counted from
// the start of the copied span.

#include <cstdint>
#include <vector>

#include "editor/history.h"
#include "song/song.h"

namespace orel {

struct selection;

struct clipboard {
  int64_t ticks = 0;  // the length of the copied span
  std::vector<std::vector<trackEvent>> tracks;

  // Takes the selected events of the song's tracks that exist.
  void take(const song& s, const selection& sel);
  // The action that pastes at a track and tick: it replaces what the span covers
  // there, or with mix keeps the events already at the ticks it would take.
  editAction pasteAction(const song& s, int track, int64_t tick, bool mix) const;
};

}  // namespace orel
