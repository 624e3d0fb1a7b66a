// orelune-tool: the command-line companion of Orelune.

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "tools/tool.h"

namespace orel::tool {

std::vector<command>& registry() {
  static std::vector<command> commands;
  return commands;
}

int fail(const std::string& text) {
  std::cerr << "orelune-tool: " << text << "\n";
  return 1;
}

namespace {

void printHelp() {
  auto commands = registry();
  std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::cout << "usage: orelune-tool COMMAND [ARGS...]\n\ncommands:\n";
  for (const auto& c : commands) {
    std::string line = "  " + c.name + (c.usage.empty() ? "" : " " + c.usage);
    std::cout << line;
    if (line.size() < 40) std::cout << std::string(40 - line.size(), ' ');
    else std::cout << "\n" << std::string(40, ' ');
    std::cout << c.help << "\n";
  }
}

}  // namespace
}  // namespace orel::tool

int main(int argc, char** argv) {
  using namespace orel::tool;
  std::ios::sync_with_stdio(false);
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h" ||
      std::string(argv[1]) == "help") {
    printHelp();
    return argc < 2 ? 1 : 0;
  }
  std::string name = argv[1];
  for (const auto& c : registry())
    if (c.name == name) {
      int status = c.run(args(argv + 2, argv + argc));
      std::cout.flush();
      return status;
    }
  return fail("unknown command " + name + " (see orelune-tool --help)");
}
