#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <mutex>
#include <optional>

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

std::string joinPath(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += p;
  }
  return joined.empty() ? "" : cleanPath(joined);
}

std::string baseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

dataTree dataTree::forExecutable(const std::string& resolvedExePath) {
  dataTree t;
  auto slash = resolvedExePath.rfind('/');
  t.exeDir = slash == std::string::npos ? "." : slash == 0 ? "/" : resolvedExePath.substr(0, slash);
  struct stat st{};
  t.besideExe = ::lstat((t.exeDir + "/config").c_str(), &st) == 0;
  return t;
}

std::string dataTree::join(const std::vector<std::string>& parts) const {
  if (!besideExe) return joinPath(parts);
  std::vector<std::string> all{exeDir};
  all.insert(all.end(), parts.begin(), parts.end());
  return joinPath(all);
}

namespace {

// The resolved path of the running executable, or the reason it is unknown.
bool resolveExecutable(std::string& path) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) {
    postStatus(std::string("readlink /proc/self/exe: ") + std::strerror(errno));
    return false;
  }
  buf[n] = '\0';
  char* real = ::realpath(buf, nullptr);
  if (!real) {
    postStatus(std::string("lstat ") + buf + ": " + std::strerror(errno));
    return false;
  }
  path = real;
  std::free(real);
  return true;
}

}  // namespace

std::string joinTreePath(const std::vector<std::string>& parts) {
  static std::mutex mu;
  static std::optional<dataTree> tree;
  std::lock_guard lock(mu);
  if (!tree) {
    std::string exe;
    if (resolveExecutable(exe)) tree = dataTree::forExecutable(exe);
  }
  return tree ? tree->join(parts) : joinPath(parts);
}

namespace {

bool endsWithFold(const std::string& s, const std::string& suffix) {
  if (suffix.size() > s.size()) return false;
  for (size_t i = 0; i < suffix.size(); i++) {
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

std::string replaceSuffix(const std::string& name, const std::string& oldSuffix, const std::string& newSuffix) {
  if (!name.ends_with(oldSuffix)) return name;
  return name.substr(0, name.size() - oldSuffix.size()) + newSuffix;
}

}  // namespace orel
