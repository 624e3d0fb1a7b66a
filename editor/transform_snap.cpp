// Snap to keymap: the selected notes moved onto the pitches of the keymap in force.

#include "editor/transform.h"
#include "tuning/keymap.h"
#include "tuning/pitch_snap.h"

namespace orel {

error patternEditor::snapSelectionToKeymap() {
  if (!song->Keymap) return error("the song has no keymap to snap to");
  auto snapper = pitchSnapper::of(*song->Keymap, refPitch);
  if (snapper.failed()) return snapper.err();
  editAction a;
  forEventsInSelection(*this, [&](int, const trackEvent& e) {
    if (e.Type != noteOnEvent) return;
    double to = clampPitch(snapper->nearest(e.FloatData));
    if (to == e.FloatData) return;
    trackEvent c = e.clone();
    c.FloatData = to;
    addChangedEvent(*this, a, e, std::move(c));
  });
  return doNewEditAction(std::move(a));
}

}  // namespace orel
