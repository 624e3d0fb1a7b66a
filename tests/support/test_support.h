#pragma once
// Shared helpers for the unit tests.

#include <string>

namespace orel::testing {

// The repository's source folder.
std::string sourceDir();

// The font the program ships with (assets/RobotoMono-Regular.ttf).
std::string fontPath();

// The shared test data folder (real files no one here wrote), or empty when absent.
std::string sharedTestdataDir();

// A fresh empty directory for one test.
std::string makeTempDir();

}  // namespace orel::testing
