#pragma once
// Paths of the data tree and file-name suffix helpers.

#include <string>
#include <vector>

namespace orel {

// Joins with "/" and cleans lexically: doubled separators and "." elements go,
// and an element followed by ".." goes with it. Empty parts are skipped.
std::string joinPath(const std::vector<std::string>& parts);
std::string cleanPath(const std::string& path);

// The last element of a path (its file name).
std::string baseName(const std::string& path);

// Where the data tree lives: the executable's directory when that holds an
// entry named "config", else the working directory.
struct dataTree {
  std::string exeDir;   // empty until the executable's path is known
  bool besideExe = false;

  static dataTree forExecutable(const std::string& resolvedExePath);
  std::string join(const std::vector<std::string>& parts) const;
};

// The path of a data-tree entry below the process's root, which is fixed by
// the first successful look-up of the running executable.
std::string joinTreePath(const std::vector<std::string>& parts);

// The name unchanged when it ends with the suffix (ignoring letter case), else name + suffix.
std::string addSuffixIfMissing(const std::string& name, const std::string& suffix);

// The name with a final oldSuffix (compared with case) replaced by newSuffix.
std::string replaceSuffix(const std::string& name, const std::string& oldSuffix, const std::string& newSuffix);

}  // namespace orel
