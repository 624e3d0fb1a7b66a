#pragma once
// The process-wide log: standard error, each line prefixed with the local date and time.

#include <string_view>

namespace orel {

void logLine(std::string_view message);

}  // namespace orel
