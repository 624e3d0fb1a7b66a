#pragma once
// The Play menu's commands that take more than one signal: the starts (which count
// in a bar while recording), Loop over the selection's time range, and Stop.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace orel {

struct dialog;
struct song;
struct patternEditor;
struct player;
struct recorder;

// The time range [start, end) Loop plays: the selection's rows from the first to the
// end of the last; a selection of one row reaches to the end of the last event's
// row. Nothing, with the reason, when the range starts at or after the last event.
std::pair<std::optional<std::pair<int64_t, int64_t>>, std::string> loopRangeOf(const song& s, const patternEditor& ed);

// Playback from a tick; in record mode a start from a stop counts in one bar first.
void playFrom(player& p, int64_t tick, const recorder* rec);
void playLoop(dialog& d, const song& s, const patternEditor& ed, player& p, const recorder* rec);

}  // namespace orel
