/*
 * Works out where the program's data files live and turns entry names into paths there. One
 * dataTree per process, kept behind a mutex, is set through setDataTree or chosen from the
 * executable, the environment and the home directory at the first look-up. joinTreePath,
 * joinSharedPath and findTreeFile each take a copy of it and build their paths from that. Path
 * cleaning is purely textual; the disk is consulted just to choose a tree, to create one and to
 * find a file.
 */
#include "platform/paths.h"

// POSIX: lstat and stat (exists, isDirectory), getpwuid and getuid (homeDirectory).
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/executable.h"
#include "platform/files.h"
#include "platform/status.h"

namespace orel {

std::string cleanPath(const std::string& path) {
  if (path.empty()) return ".";
  bool rooted = path[0] == '/';
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string elem = path.substr(i, j - i);
    i = j + 1;
    if (elem.empty() || elem == ".") continue;
    if (elem == "..") {
      // A ".." removes the element before it, unless that is itself a kept "..": "a/../../b" gives
      // "../b". With nothing left to remove, a rooted path drops it, so "/../a" gives "/a".
      if (!out.empty() && out.back() != "..") out.pop_back();
      else if (!rooted) out.push_back("..");
      continue;
    }
    out.push_back(elem);
  }
  std::string result = rooted ? "/" : "";
  for (size_t k = 0; k < out.size(); k++) result += (k ? "/" : "") + out[k];
  return result.empty() ? "." : result;
}

// A later part with a leading "/" does not restart the path: "a" and "/b" give "a/b". When every
// part is empty the result is empty, where cleanPath alone would give ".".
std::string joinPath(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += p;
  }
  return joined.empty() ? "" : cleanPath(joined);
}

// Trailing slashes are ignored, so "a/b//" gives "b"; "/" alone gives an empty name.
std::string baseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

namespace {

// lstat does not follow a link, so a symbolic link counts as existing even when its target is
// gone.
bool exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string directoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string userDataHome(const treeInputs& in) {
  if (in.xdgDataHome.starts_with('/')) return in.xdgDataHome;  // relative values are ignored (XDG)
  return joinPath({in.home.empty() ? "/" : in.home, ".local", "share"});
}

}  // namespace

std::string dataTree::join(const std::vector<std::string>& parts) const {
  std::vector<std::string> all{root};
  all.insert(all.end(), parts.begin(), parts.end());
  return joinPath(all);
}

// The early return matters: joinPath skips empty parts, so an empty shared would otherwise yield a
// path relative to the working directory.
std::string dataTree::joinShared(const std::vector<std::string>& parts) const {
  if (shared.empty()) return "";
  std::vector<std::string> all{shared};
  all.insert(all.end(), parts.begin(), parts.end());
  return joinPath(all);
}

// When no branch applies, t keeps its defaults: an empty root and origin workDir. The shared
// directory is set independently of which root wins.
dataTree chooseDataTree(const treeInputs& in) {
  dataTree t;
  std::string exeDir = in.exePath.empty() ? "" : directoryOf(in.exePath);
  // For an executable in /usr/bin this tests /usr/bin/../share/orelune and stores
  // /usr/share/orelune.
  if (!exeDir.empty() && isDirectory(exeDir + "/../share/orelune"))
    t.shared = cleanPath(exeDir + "/../share/orelune");
  if (!in.explicitDir.empty()) {
    t.root = cleanPath(in.explicitDir);
    t.from = dataTree::origin::chosen;
  } else if (!exeDir.empty() && exists(exeDir + "/config")) {
    t.root = exeDir;
    t.from = dataTree::origin::besideExe;
  } else if (!t.shared.empty() && !exists("config")) {
    t.root = joinPath({userDataHome(in), "orelune"});
    t.from = dataTree::origin::user;
  }
  return t;
}

namespace {

// An unset variable and an empty one look the same to the callers.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string homeDirectory() {
  if (auto home = env("HOME"); !home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

// Function-local, so that a look-up during another file's static initialisation finds them made.
std::mutex& treeMutex() {
  static std::mutex mu;
  return mu;
}

// Read and written only with treeMutex held.
std::optional<dataTree>& processTree() {
  static std::optional<dataTree> tree;
  return tree;
}

// The process's tree; chosen on first use and kept once the executable was found.
dataTree lockedTree() {
  // The caller holds treeMutex, which is not recursive, so nothing called from here may look up
  // the tree again.
  auto& kept = processTree();
  if (kept) return *kept;
  auto in = processTreeInputs();
  auto tree = chooseDataTree(in);
  if (!in.exePath.empty()) kept = tree;  // else asked again next time
  return tree;
}

}  // namespace

treeInputs processTreeInputs() {
  // The order must match the fields of treeInputs: they are all strings, so a swap would still
  // compile.
  return {executablePath(), env("ORELUNE_DATA"), env("XDG_DATA_HOME"), homeDirectory()};
}

void setDataTree(dataTree tree) {
  std::lock_guard lock(treeMutex());
  processTree() = std::move(tree);
}

dataTree currentDataTree() {
  std::lock_guard lock(treeMutex());
  return lockedTree();
}

error createDataTree(const dataTree& tree) {
  // Directories that already exist are no error. Making config/keymaps also makes config, which
  // the settings file below needs.
  for (const auto& dir : {tree.join({"saves"}), tree.join({"exports"}), tree.join({"config", "keymaps"})}) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return error("cannot create the data directory " + dir + ": " + ec.message());
  }
  std::string settingsFile = tree.join({"config", "settings.csv"});
  // An existing entry is left alone, so the user's settings survive each later start.
  if (exists(settingsFile)) return {};
  std::string defaults = tree.shared.empty() ? "the built-in ones (orelune-tool settings prints them)"
                                             : joinPath({tree.shared, "config", "settings.csv"});
  std::string text = "# Your settings: one \"Key, value\" record per line. They override the defaults,\r\n# " +
                     defaults + ", record by record. For example:\r\n# FontSize, 14\r\n";
  // A tree without its settings file still works, so a failure here is no error.
  [[maybe_unused]] auto ignored = writeFileAtomic(settingsFile, text);
  return {};
}

std::string expandHome(const std::string& path) {
  if (path != "~" && !path.starts_with("~/")) return path;
  std::string home = homeDirectory();
  // substr(1) keeps the slash: with home /home/u, "~/a" becomes "/home/u/a". Without a known home
  // the path stays as given.
  return home.empty() ? path : home + path.substr(1);
}

std::string workingDirectory() {
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  return ec ? "." : dir.string();
}

std::string joinTreePath(const std::vector<std::string>& parts) { return currentDataTree().join(parts); }

std::string joinSharedPath(const std::vector<std::string>& parts) { return currentDataTree().joinShared(parts); }

std::string findTreeFile(const std::vector<std::string>& parts) {
  // One copy serves both look-ups, so a concurrent setDataTree cannot mix two trees. The user's
  // own file hides the installed one.
  auto tree = currentDataTree();
  std::string own = tree.join(parts);
  if (exists(own)) return own;
  std::string shared = tree.joinShared(parts);
  return !shared.empty() && exists(shared) ? shared : own;
}

namespace {

bool endsWithFold(const std::string& s, const std::string& suffix) {
  // Keeps the index below from wrapping around when the suffix is the longer text.
  if (suffix.size() > s.size()) return false;
  for (size_t i = 0; i < suffix.size(); i++) {
    // std::tolower is undefined for negative values, which a plain char can hold for bytes above
    // 127.
    unsigned char a = static_cast<unsigned char>(s[s.size() - suffix.size() + i]);
    unsigned char b = static_cast<unsigned char>(suffix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

}  // namespace

std::string addSuffixIfMissing(const std::string& name, const std::string& suffix) {
  return endsWithFold(name, suffix) ? name : name + suffix;
}

// Unlike addSuffixIfMissing this respects case: replacing ".mid" leaves "a.MID" unchanged. An
// empty oldSuffix matches any name, so newSuffix is simply appended.
std::string replaceSuffix(const std::string& name, const std::string& oldSuffix, const std::string& newSuffix) {
  if (!name.ends_with(oldSuffix)) return name;
  return name.substr(0, name.size() - oldSuffix.size()) + newSuffix;
}

}  // namespace orel
