/*
 * Gives the tests their built-in settings, paths, temporary folders and a way to run programs.
 * runTool goes through runCommand, which makes a temporary folder for each call to catch standard
 * error and removes it after reading.
 */
#include "support/test_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "formats/csv.h"
#include "settings/settings.h"

namespace orel::testing {

settings builtinSettings() {
  settings s;
  // The callback turns each warning into a test failure but lets the loading go on, so one run
  // reports them all.
  s.applyRecords(*readCSV("config/settings.csv", true), [](const std::string& w) { ADD_FAILURE() << w; });
  return s;
}

std::string sourceDir() { return ORELUNE_SOURCE_DIR; }

std::string fontPath() { return sourceDir() + "/assets/RobotoMono-Regular.ttf"; }

std::string sharedTestdataDir() {
  namespace fs = std::filesystem;
  // A variable that names no existing folder is passed over, and the fixed places are tried next.
  if (const char* env = std::getenv("ORELUNE_TESTDATA"); env && fs::is_directory(env)) return env;
  for (const auto& candidate : {fs::path(sourceDir()) / ".." / "shared" / "testdata",
                                fs::path("/work/shared/testdata")})
    if (fs::is_directory(candidate)) return fs::canonical(candidate).string();
  return "";
}

std::string makeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "orelune-test-XXXXXX").string();
  char* dir = mkdtemp(tmpl.data());
  return dir ? std::string(dir) : std::string();
}

commandResult runTool(const std::string& args) {
  return runCommand(std::string(ORELUNE_BINARY_DIR) + "/orelune-tool " + args);
}

commandResult runCommand(const std::string& command) {
  commandResult r;
  std::string dir = makeTempDir();
  // The pipe carries standard output alone, so standard error goes through a file.
  FILE* p = ::popen((command + " 2>" + dir + "/stderr").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // The output is read to its end first; closing earlier could cut off a command that is still
  // writing.
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::stringstream err;
  err << std::ifstream(dir + "/stderr").rdbuf();
  r.err = err.str();
  std::filesystem::remove_all(dir);
  return r;
}

}  // namespace orel::testing
