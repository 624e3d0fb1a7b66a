/*
 * Unsaved changes are found by comparing the song's change count with the one remembered at the
 * last open or save; the window title and the discard question both rely on it.
 */
#include "app/song_file_state.h"

#include "platform/paths.h"
#include "song/song.h"
#include "ui/dialog.h"

namespace orel {

bool songFileState::unsaved(const song& s) const { return s.changes.load() != savedChanges; }

void songFileState::opened(const song& s, std::string filePath) {
  path = std::move(filePath);
  savedChanges = s.changes.load();
}

// The caller passes the count, so later edits stay unsaved: saved at 7 with the song now at 9
// still differs.
void songFileState::saved(uint64_t changes, std::string filePath) {
  path = std::move(filePath);
  savedChanges = changes;
}

std::string windowTitle(const songFileState& f, const song& s) {
  std::string name = f.path.empty() ? "New song" : baseName(f.path);
  return (f.unsaved(s) ? "*" : "") + name + " - Orelune";
}

void askBeforeDiscarding(dialog& d, const songFileState& f, const song& s, std::function<void()> discard) {
  if (!f.unsaved(s)) return discard();
  d.askYesNo("Discard unsaved changes? (y/n)", std::move(discard));
}

}  // namespace orel
