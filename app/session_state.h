#pragma once
// The state of one run of the program that the commands share: owned by the
// entry routine and handed to the commands.

#include <atomic>
#include <string>

namespace orel {

struct sessionState {
  std::atomic<bool> running{true};  // Quit clears it; the main loop ends
  bool keyjazz = false;             // note entry sounds notes without writing them
  // The names offered by the file commands; empty at start.
  std::string saveFilename, exportFilename;
};

}  // namespace orel
