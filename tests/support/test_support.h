#pragma once
// Shared helpers for the unit tests.

#include <string>

#include "song/song.h"

namespace orel {
struct settings;
}

namespace orel::testing {

// An event of a kind with its data fields, all others zero.
inline trackEvent ev(int64_t tick, trackEventType type, double f = 0, uint8_t b1 = 0, uint8_t b2 = 0,
                     uint8_t b3 = 0, std::string text = "") {
  trackEvent e;
  e.Tick = tick;
  e.Type = type;
  e.FloatData = f;
  e.ByteData1 = b1;
  e.ByteData2 = b2;
  e.ByteData3 = b3;
  e.TextData = std::move(text);
  return e;
}

// The settings of the built-in config/settings.csv; a warning fails the test.
settings builtinSettings();

// The repository's source folder.
std::string sourceDir();

// The font the program ships with (assets/RobotoMono-Regular.ttf).
std::string fontPath();

// The shared test data folder (real files no one here wrote), or empty when absent.
std::string sharedTestdataDir();

// A fresh empty directory for one test.
std::string makeTempDir();

// A command's exit status (-1 when it did not exit) and what it printed.
struct commandResult {
  int status = -1;
  std::string out, err;
};

// Runs a shell command line, keeping its standard output and error apart.
commandResult runCommand(const std::string& command);
// Runs build/orelune-tool with the arguments, written as for the shell.
commandResult runTool(const std::string& args);

}  // namespace orel::testing
