#pragma once
// The program's version, from the project version in CMakeLists.txt.

#include <string_view>

namespace orel {

#ifndef ORELUNE_VERSION
#error "ORELUNE_VERSION is set by CMakeLists.txt"
#endif

inline constexpr std::string_view appVersion = ORELUNE_VERSION;

}  // namespace orel
