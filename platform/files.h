#pragma once
// Whole-file reading and safe replacing.

#include <string>
#include <string_view>

#include "platform/error.h"

namespace orel {

// The text of the error number as the operating system words it, with the path.
error osError(const std::string& op, const std::string& path, int errnum);

result<std::string> readFile(const std::string& path);

// Writes the data to a temporary file in the target's directory, flushes it and
// renames it over the target, so an interrupted write never destroys the old file.
error writeFileAtomic(const std::string& path, std::string_view data);

}  // namespace orel
