// The clipboard: copy, cut, and paste with or without mixing into the existing events.

#include "editor/clipboard.h"

#include <algorithm>

#include "editor/patedit.h"

namespace orel {

// Copying stores clones of the selected events with ticks counted from the selection's start, in
// one list per existing track; a track without events still gets an empty list, so the spacing
// between tracks survives. Pasting does not touch the song directly: it builds an edit action,
// which the editor names by the keymap and then carries out.
void clipboard::take(const song& s, const selection& sel) {
  ticks = sel.maxTick - sel.minTick;
  tracks.clear();
  int last = static_cast<int>(s.Tracks.size()) - 1;
  std::vector<uint32_t> in;
  for (int k = std::max(0, sel.minTrack); k <= std::min(sel.maxTrack, last); k++) {
    auto& list = tracks.emplace_back();
    const track& t = *s.Tracks[static_cast<size_t>(k)];
    t.ticks().positionsIn(sel.minTick, sel.maxTick, in);
    for (uint32_t p : in) {
      trackEvent c = t.Events[p].clone();
      c.Tick -= sel.minTick;
      list.push_back(std::move(c));
    }
  }
}

// The clipboard's lists go to tracks k0, k0 + 1 and so on; those past the song's last track are
// dropped.
editAction clipboard::pasteAction(const song& s, int k0, int64_t t0, bool mix) const {
  int trackCount = static_cast<int>(s.Tracks.size());
  int n = static_cast<int>(tracks.size());
  editAction a;
  if (!mix) {
    // Clear the area the clipboard covers.
    for (int k = k0; k < k0 + n && k < trackCount; k++)
      for (const auto& e : s.Tracks[static_cast<size_t>(k)]->Events)
        if (e.Tick >= t0 && e.Tick - t0 <= ticks) a.beforeEvents.push_back(e.clone());
  }
  for (int i = 0; i < n && k0 + i < trackCount; i++) {
    // A mix keeps the events already there: it skips the ticks they hold.
    const track& t = *s.Tracks[static_cast<size_t>(k0 + i)];
    for (const auto& e : tracks[static_cast<size_t>(i)]) {
      trackEvent c = e.clone();
      // An event copied at tick 720 from a selection starting at 480 is held as 240; pasted at 960
      // it lands on 1200.
      c.Tick += t0;
      c.track = k0 + i;
      if (mix && t.getEventAtTick(c.Tick)) continue;
      a.afterEvents.push_back(std::move(c));
    }
  }
  return a;
}

void patternEditor::copy() { clipboard.take(*song, getSelection()); }

void patternEditor::cut() {
  copy();
  deleteSelectedEvents();
}

void patternEditor::paste(bool mix) {
  selection s = getSelection();
  editAction a = clipboard.pasteAction(*song, std::max(0, s.minTrack), s.minTick, mix);
  nameByKeymap(a);
  doNewEditAction(std::move(a));
}

}  // namespace orel
