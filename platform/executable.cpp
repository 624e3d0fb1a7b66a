/*
 * Resolves a program name to a real path much as a shell would, testing each candidate on disk
 * until one is an executable regular file.
 */
#include "platform/executable.h"

#include <filesystem>

namespace orel {

namespace {

namespace fs = std::filesystem;

// The file, links resolved, when it is a regular file someone may execute.
std::string executableFile(const fs::path& path) {
  // With an error code, a missing or unreadable candidate yields an empty string instead of an
  // exception, and the search moves on.
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  if (ec || !fs::is_regular_file(real, ec)) return "";
  const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  if ((fs::status(real, ec).permissions() & exec) == fs::perms::none) return "";
  return real.string();
}

}  // namespace

std::string findExecutable(const std::string& argv0, const std::string& workDir, const std::string& searchPath) {
  if (argv0.empty()) return "";
  if (argv0.find('/') != std::string::npos) {
    fs::path p(argv0);
    return executableFile(p.is_absolute() ? p : fs::path(workDir) / p);
  }
  // With workDir /home/u, the path "/usr/bin::bin" tries /usr/bin, /home/u and /home/u/bin in that
  // order. An empty search path still tries workDir once.
  size_t start = 0;
  for (;;) {
    size_t end = searchPath.find(':', start);
    std::string dir = searchPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
    fs::path d = dir.empty() ? fs::path(workDir) : fs::path(dir);
    if (!d.is_absolute()) d = fs::path(workDir) / d;
    if (auto found = executableFile(d / argv0); !found.empty()) return found;
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

}  // namespace orel
