#pragma once
// The song's file as the session knows it: the file the song was last opened
// from or saved to, and whether the song changed since then (or since New).

#include <cstdint>
#include <functional>
#include <string>

namespace orel {

struct song;
struct dialog;

struct songFileState {
  std::string path;           // as opened or saved; empty for a new song
  uint64_t savedChanges = 0;  // the song's change count when it was opened, saved or made new

  bool unsaved(const song& s) const;
  // After an open or New: the song as it stands is the file's content.
  void opened(const song& s, std::string filePath);
  // After a save of the song as it stood when its change count was `changes`.
  void saved(uint64_t changes, std::string filePath);
};

// "take1.orel - Orelune", with a leading "*" while there are unsaved changes;
// a song without a file is called "New song".
std::string windowTitle(const songFileState& f, const song& s);

// Runs `discard` at once when the song has no unsaved changes; otherwise asks
// "Discard unsaved changes? (y/n)" first and runs it on yes.
void askBeforeDiscarding(dialog& d, const songFileState& f, const song& s, std::function<void()> discard);

}  // namespace orel
