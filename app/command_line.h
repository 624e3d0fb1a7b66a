#pragma once
// The program's command line: options, then at most one song path.

#include <optional>
#include <string>

namespace orel {

struct commandLine {
  bool help = false;
  bool version = false;
  std::string dataDir;                  // --data DIR; empty when not given
  std::optional<std::string> songPath;  // the first argument that is not an option
  std::string problem;                  // a bad command line in words; empty when fine
};

// Options may come anywhere before "--"; arguments after the song path are ignored.
commandLine parseCommandLine(int argc, const char* const* argv);

std::string usageText();
std::string versionText();

// Answers --help, --version and a bad command line on the standard streams:
// the exit status when the program ends here, else nothing.
std::optional<int> answerCommandLine(const commandLine& cl);

// Chooses this run's data tree (--data, then ORELUNE_DATA, then the usual
// rules) and fixes it for the process. A tree chosen on purpose or made for
// the user is created where missing and receives the fatal start-up message;
// failing to create it is fatal.
void useDataTree(const commandLine& cl);

}  // namespace orel
