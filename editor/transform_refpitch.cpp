// The reference pitch from which note entry measures its intervals, and its display text.

#include "editor/transform.h"
#include "platform/format.h"
#include "tuning/keymap.h"

namespace orel {

// A sum beyond the limits stops at them: 150 plus 5 gives 151.
void patternEditor::modifyRefPitch(double delta) {
  double p = refPitch + delta;
  // Clamping would let a NaN through, so the old pitch stays instead.
  if (std::isnan(p)) return;
  refPitch = clampPitch(p);
  updateRefPitchDisplay();
}

void patternEditor::captureRefPitch() {
  selection s = getSelection();
  if (s.minTrack < 0 || static_cast<size_t>(s.minTrack) >= song->Tracks.size()) return;
  for (const auto& e : song->Tracks[static_cast<size_t>(s.minTrack)]->Events) {
    // The first match in list order wins; without one, pitch and text stay as they were.
    if (e.Tick != s.minTick || (e.Type != noteOnEvent && e.Type != pitchBendEvent)) continue;
    refPitch = clampPitch(e.FloatData);
    updateRefPitchDisplay();
    return;
  }
}

void patternEditor::updateRefPitchDisplay() {
  // An empty name, from a missing keymap or from notatePitch, falls back to the number.
  std::string name = song && song->Keymap ? song->Keymap->notatePitch(true, refPitch) : std::string();
  refPitchDisplay = name.empty() ? formatFloat2(refPitch) : name;
}

}  // namespace orel
