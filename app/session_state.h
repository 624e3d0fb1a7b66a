#pragma once
// The state of one run of the program that the commands share: owned by the
// entry routine and handed to the commands.

#include <atomic>
#include <string>

#include "app/song_file_state.h"

namespace orel {

struct sessionState {
  std::atomic<bool> running{true};  // Quit clears it; the main loop ends
  bool keyjazz = false;             // note entry sounds notes without writing them
  // The names offered by the file commands; empty at start.
  std::string saveFilename, exportFilename;
  // The file the song belongs to and whether it has unsaved changes.
  songFileState songFile;
};

}  // namespace orel
