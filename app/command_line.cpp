/*
 * Turns the arguments into a commandLine, answers those that end the program at once, and selects
 * the data tree for the rest. Parsing only records what it finds, a problem included;
 * answerCommandLine() does the printing and returns an exit status, or nothing when start-up
 * should go on to useDataTree().
 */
#include "app/command_line.h"

#include <cstdio>
#include <string_view>

#include "app/must.h"
#include "platform/paths.h"
#include "platform/version.h"

namespace orel {

commandLine parseCommandLine(int argc, const char* const* argv) {
  commandLine cl;
  bool options = true;
  for (int i = 1; i < argc; i++) {
    std::string_view arg = argv[i];
    // An empty argument and a lone "-" count as song paths, as does anything after "--". The first
    // path is kept and later ones are passed over.
    if (!options || arg.empty() || arg == "-" || arg[0] != '-') {
      if (!cl.songPath) cl.songPath = std::string(arg);
      continue;
    }
    if (arg == "--") {
      options = false;
    } else if (arg == "--help" || arg == "-h") {
      cl.help = true;
    } else if (arg == "--version") {
      cl.version = true;
    } else if (arg == "--data" || arg.starts_with("--data=")) {
      // "--data" has 6 characters, so a longer argument carries its value after the "=":
      // "--data=x" gives "x" from position 7. "--data=" gives an empty value, refused below just
      // like an empty separate argument.
      bool joined = arg.size() > 6;
      if (!joined && i + 1 >= argc) {
        cl.problem = "--data needs a directory";
        return cl;
      }
      cl.dataDir = joined ? std::string(arg.substr(7)) : argv[++i];
      if (cl.dataDir.empty()) {
        cl.problem = "--data needs a directory";
        return cl;
      }
    } else {
      cl.problem = "unknown option " + std::string(arg);
      return cl;
    }
  }
  return cl;
}

std::string usageText() {
  return R"(usage: orelune [--data DIR] [SONG.orel]
       orelune --help | --version

Orelune is a tracker-style MIDI sequencer for microtonal music. It opens the
song file SONG.orel when one is given.

options:
  --data DIR   use DIR as the data tree (settings, keymaps, songs, exports);
               the environment variable ORELUNE_DATA does the same
  --help, -h   print this help and exit
  --version    print the version and exit
  --           end of options: the next argument is the song

Without --data the data tree is the executable's directory when it holds
config/; else, for an installed program started where the working directory
holds no config/, $XDG_DATA_HOME/orelune (by default ~/.local/share/orelune);
else the working directory. A file missing from the data tree is taken from
the installed defaults (share/orelune), then from the copy built into the
program. See orelune(1).
)";
}

std::string versionText() { return "orelune " + std::string(appVersion) + "\n"; }

// A problem is answered before help, and help before the version, so "--help --bogus" exits with
// 2.
std::optional<int> answerCommandLine(const commandLine& cl) {
  if (!cl.problem.empty()) {
    std::fprintf(stderr, "orelune: %s\nTry 'orelune --help'.\n", cl.problem.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::fputs(versionText().c_str(), stdout);
    return 0;
  }
  return std::nullopt;
}

void useDataTree(const commandLine& cl) {
  auto inputs = processTreeInputs();
  // A directory given on the command line replaces whatever explicitDir held.
  if (!cl.dataDir.empty()) inputs.explicitDir = cl.dataDir;
  dataTree tree = chooseDataTree(inputs);
  setDataTree(tree);
  if (!tree.ownsItsFiles()) return;
  setFatalErrorFile(tree.join({"error.txt"}));
  must(createDataTree(tree));
}

}  // namespace orel
