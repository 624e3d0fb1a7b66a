/*
 * Finds built-in files by scanning the table that embeddedFiles returns; directories exist only as
 * prefixes of the paths.
 */
#include "platform/embedded.h"

namespace orel {

std::optional<std::string_view> builtinFile(std::string_view path) {
  for (const auto& f : embeddedFiles())
    if (f.path == path) return f.data;
  return std::nullopt;
}

std::vector<std::string> builtinDirEntries(std::string_view dir) {
  std::vector<std::string> names;
  std::string prefix(dir);
  // The slash keeps "config" from matching "config2/a". An empty directory name lists the files
  // without a slash.
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  for (const auto& f : embeddedFiles()) {
    if (!f.path.starts_with(prefix)) continue;
    auto rest = f.path.substr(prefix.size());
    if (rest.find('/') == std::string_view::npos) names.emplace_back(rest);
  }
  return names;
}

}  // namespace orel
