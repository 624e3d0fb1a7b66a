#pragma once
// The default configuration folder, compiled into the program.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orel {

struct embeddedFile {
  std::string_view path;  // slash-separated, e.g. "config/settings.csv"
  std::string_view data;
};

const std::vector<embeddedFile>& embeddedFiles();

// The contents of the built-in file at a slash-separated path.
std::optional<std::string_view> builtinFile(std::string_view path);

// The names of the built-in files directly inside a slash-separated directory.
std::vector<std::string> builtinDirEntries(std::string_view dir);

}  // namespace orel
