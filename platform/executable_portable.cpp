/*
 * Records the start name and directory under a mutex, then searches for the executable from them
 * on each request.
 */
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/executable.h"
#include "platform/status.h"

namespace orel {

namespace {

struct startedAs {
  std::mutex mu;
  std::string argv0, workDir;
};

// Built on first use, so it is ready however early a caller arrives.
startedAs& started() {
  static startedAs s;
  return s;
}

}  // namespace

void rememberProgramName(const char* argv0) {
  std::error_code ec;
  // Taken now because a later change of directory would make a relative argv0 resolve elsewhere.
  auto dir = std::filesystem::current_path(ec);
  std::lock_guard lock(started().mu);
  started().argv0 = argv0 ? argv0 : "";
  started().workDir = ec ? "" : dir.string();
}

std::string executablePath() {
  std::string argv0, workDir;
  {
    // Copied under the lock, so the file system search runs without holding it.
    std::lock_guard lock(started().mu);
    argv0 = started().argv0;
    workDir = started().workDir;
  }
  // A program that kept no name (a test program) has no executable to look beside.
  if (argv0.empty()) return "";
  const char* path = std::getenv("PATH");
  std::string found = findExecutable(argv0, workDir, path ? path : "");
  if (found.empty()) postStatus("the executable " + argv0 + " was not found from " + workDir + " or the PATH");
  return found;
}

}  // namespace orel
