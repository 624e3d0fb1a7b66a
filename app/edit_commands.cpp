/*
 * Opens a prompt for each command and returns at once; the callback applies the confirmed value to
 * the editor later. The dialog and the editor are captured by reference, so both must outlive the
 * open prompt.
 */
#include "app/edit_commands.h"

#include <cmath>

#include "editor/note_entry.h"
#include "editor/patedit.h"
#include "tuning/keymap.h"
#include "ui/dialog.h"

namespace orel {

namespace {
const double unbounded = INFINITY;
}

void dialogGoToBeat(dialog& d, patternEditor& ed) {
  d.getFloat("Beat:", 1, unbounded, [&ed](double beat) { ed.goToBeat(beat); });
}

void dialogSetDivision(dialog& d, patternEditor& ed) {
  d.getInt("Division:", 1, 960, [&ed](int64_t v) {
    // The cursor was placed for the old division, so it is fitted again after the change.
    ed.division = static_cast<int>(v);
    ed.fixCursor();
  });
}

void dialogSetVelocity(dialog& d, patternEditor& ed) {
  d.getInt("Velocity:", 0, 127, [&ed](int64_t v) { ed.velocity = static_cast<uint8_t>(v); });
}

void dialogTrackSetChannel(dialog& d, patternEditor& ed) {
  // Channels are shown as 1 to 16 but stored as 0 to 15: an answer of 10 sets 9.
  d.getInt("Channel:", 1, 16, [&ed](int64_t v) { ed.setTrackChannel(static_cast<uint8_t>(v - 1)); });
}

void dialogTrackName(dialog& d, patternEditor& ed) {
  d.open("Track name:", static_cast<int>(maxTrackNameBytes),
         [&d, &ed](const std::string& name) { d.messageIfErr(ed.setTrackName(name)); });
  // The preset follows open, when the input belongs to this prompt. A selection outside the track
  // list presets nothing.
  selection s = ed.getSelection();
  if (s.minTrack >= 0 && static_cast<size_t>(s.minTrack) < ed.song->Tracks.size())
    d.input = ed.song->Tracks[static_cast<size_t>(s.minTrack)]->Name;
}

void dialogTranspose(dialog& d, patternEditor& ed) {
  d.askKey("Transpose selection by key...", [&d, &ed](const std::string& key) {
    // The pressed key's pitch in the song's keymap serves as the interval.
    auto interval = pitchFromString(*ed.song->Keymap, key, 0);
    if (!interval) return d.message("Key not in keymap.");
    ed.transposeSelection(*interval);
  });
}

void dialogMultiply(dialog& d, patternEditor& ed) {
  d.getFloat("Multiply selection by:", 0, unbounded, [&ed](double f) { ed.multiplySelection(f); });
}

void dialogVary(dialog& d, patternEditor& ed) {
  d.getFloat("Vary selection by:", 0, unbounded, [&ed](double f) { ed.varySelection(f); });
}

}  // namespace orel
