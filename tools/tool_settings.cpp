// orelune-tool settings: the settings in force, one "Key, value" line per field.

#include <iostream>

#include "settings/settings.h"
#include "tools/tool.h"

namespace orel::tool {
namespace {

int runSettings(const args& a) {
  if (!a.empty()) return fail("usage: orelune-tool settings");
  auto s = loadSettings([](const std::string& w) { std::cerr << w << "\n"; });
  for (const auto& r : s.records()) std::cout << r[0] << ", " << r[1] << "\n";
  return 0;
}

const registration reg({"settings", "", "print the settings in force (warnings on standard error)", runSettings,
                        "One \"Key, value\" line per setting: the built-in values, overridden by the "
                        "installed defaults and then by config/settings.csv of the data tree."});

}  // namespace
}  // namespace orel::tool
