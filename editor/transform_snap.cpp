// Snap to keymap: the selected notes moved onto the pitches of the keymap in force.

#include "editor/transform.h"
#include "song/note_bends.h"
#include "tuning/keymap.h"
#include "tuning/pitch_snap.h"

namespace orel {

error patternEditor::snapSelectionToKeymap() {
  if (!song->Keymap) return error("the song has no keymap to snap to");
  auto snapper = pitchSnapper::of(*song->Keymap, refPitch);
  if (snapper.failed()) return snapper.err();
  editAction a;
  forEventsInSelection(*this, [&](int k, const trackEvent& e) {
    if (e.Type != noteOnEvent) return;
    double to = clampPitch(snapper->nearest(e.FloatData));
    if (to == e.FloatData) return;
    const track& t = *song->Tracks[static_cast<size_t>(k)];
    // The note's glides move with it.
    for (uint32_t p : bendsOfNote(t, static_cast<uint32_t>(&e - t.Events.data()))) {
      trackEvent bend = t.Events[p].clone();
      bend.FloatData = clampPitch(bend.FloatData + to - e.FloatData);
      addChangedEvent(*this, a, t.Events[p], std::move(bend));
    }
    trackEvent c = e.clone();
    c.FloatData = to;
    addChangedEvent(*this, a, e, std::move(c));
  });
  return doNewEditAction(std::move(a));
}

}  // namespace orel
