#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>

namespace orel::testing {

std::string sourceDir() { return ORELUNE_SOURCE_DIR; }

std::string fontPath() { return sourceDir() + "/assets/RobotoMono-Regular.ttf"; }

std::string sharedTestdataDir() {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("ORELUNE_TESTDATA"); env && fs::is_directory(env)) return env;
  for (const auto& candidate : {fs::path(sourceDir()) / ".." / "shared" / "testdata",
                                fs::path("/work/shared/testdata")})
    if (fs::is_directory(candidate)) return fs::canonical(candidate).string();
  return "";
}

std::string makeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "orelune-test-XXXXXX").string();
  char* dir = mkdtemp(tmpl.data());
  return dir ? std::string(dir) : std::string();
}

}  // namespace orel::testing
