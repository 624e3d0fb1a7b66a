/*
 * Turns the editor's selection into a tick range and sends the player its start signals. playLoop
 * takes the range from loopRangeOf and shows the reason in the dialog when there is none.
 */
#include "app/play_commands.h"

#include <algorithm>

#include "editor/note_entry.h"
#include "editor/patedit.h"
#include "playback/player.h"
#include "ui/dialog.h"

namespace orel {

std::pair<std::optional<std::pair<int64_t, int64_t>>, std::string> loopRangeOf(const song& s, const patternEditor& ed) {
  selection sel = ed.getSelection();
  int64_t row = ticksPerBeat / std::max(ed.division, 1);
  auto last = s.lastPlayedTick();
  if (!last || sel.minTick >= *last) return {std::nullopt, "Nothing to loop: the range starts at or after the song's last event."};
  // Integer division rounds the last event down to the start of its row: with rows of 24 ticks and
  // a last event at 100, that is 96, and the range ends at 120.
  int64_t endRow = sel.maxTick > sel.minTick ? sel.maxTick : *last / row * row;
  return {std::pair{sel.minTick, endRow + row}, ""};
}

void playFrom(player& p, int64_t tick, const recorder* rec) {
  p.signal.send({.typ = signalPlayFrom, .tick = tick, .countIn = rec && rec->on});
}

void playLoop(dialog& d, const song& s, const patternEditor& ed, player& p, const recorder* rec) {
  auto [range, why] = loopRangeOf(s, ed);
  if (!range) {
    d.message(why);
    return;
  }
  p.signal.send({.typ = signalPlayLoop, .tick = range->first, .loopEnd = range->second, .countIn = rec && rec->on});
}

}  // namespace orel
