#pragma once
// Subcommands of orelune-tool. Each file registers its own with a static toolRegistration.

#include <functional>
#include <string>
#include <vector>

namespace orel::tool {

using args = std::vector<std::string>;

struct command {
  std::string name;
  std::string usage;  // the arguments, as shown by --help
  std::string help;   // one line
  std::function<int(const args&)> run;  // returns the exit status
  std::string details = "";  // more paragraphs for COMMAND --help and the manual page, "\n\n" between
};

std::vector<command>& registry();

struct registration {
  explicit registration(command c) { registry().push_back(std::move(c)); }
};

// The help of the commands that play a song: what they leave out.
constexpr const char* silentTracksHelp =
    "Muted tracks, and while a track is soloed the tracks that are not, send no notes (their other events "
    "still play); standard error says how many tracks were left out.";

// Prints "orelune-tool: " and the text to standard error; returns 1.
int fail(const std::string& text);

}  // namespace orel::tool
