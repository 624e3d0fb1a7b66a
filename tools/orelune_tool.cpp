// orelune-tool: the command-line companion of Orelune.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

#include "platform/executable.h"
#include "platform/paths.h"
#include "platform/version.h"
#include "tools/tool.h"

namespace orel::tool {

// Dispatches a command line to one of the subcommands that registration objects put in a shared
// list during static initialisation. The list is a local static, built on first use, so it exists
// whichever source file registers first. Main consumes a leading --data pair before anything else,
// so the data tree is chosen before a command runs, then answers version and help requests or
// looks the command up by name. A command's own return value becomes the exit status.
std::vector<command>& registry() {
  static std::vector<command> commands;
  return commands;
}

int fail(const std::string& text) {
  std::cerr << "orelune-tool: " << text << "\n";
  return 1;
}

namespace {

constexpr const char* toolUsage = "usage: orelune-tool [--data DIR] COMMAND [ARGS...]";

void printHelp() {
  // Sorts a copy: the registry keeps its order, which depends on how the files' static objects
  // were initialised.
  auto commands = registry();
  std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::cout << toolUsage << "\n       orelune-tool COMMAND --help | --version\n\ncommands:\n";
  for (const auto& c : commands) {
    std::string line = "  " + c.name + (c.usage.empty() ? "" : " " + c.usage);
    std::cout << line;
    // Help texts start after 40 columns: "  ports" has 7 characters and gets 33 spaces, while a
    // left part of 40 or more pushes its help to the next line.
    if (line.size() < 40) std::cout << std::string(40 - line.size(), ' ');
    else std::cout << "\n" << std::string(40, ' ');
    std::cout << c.help << "\n";
  }
  std::cout << "\n--data DIR (or the environment variable ORELUNE_DATA) chooses the data tree,\n"
               "as for orelune. See orelune-tool(1).\n";
}

// The text in lines of at most 78 columns, broken at spaces; "\n\n" stays a paragraph break.
std::string wrapped(const std::string& text) {
  std::string out;
  size_t lineStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of(" \n", i);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(i, end - i);
    // The 1 counts the joining space: a line of 70 still takes a word of 7 (78 columns) but not
    // one of 8. A word longer than 78 is never split; it gets a line to itself.
    if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > 78) {
      out += '\n';
      lineStart = out.size();
    } else if (out.size() > lineStart) {
      out += ' ';
    }
    out += word;
    if (end < text.size() && text[end] == '\n') {
      while (end < text.size() && text[end] == '\n') out += text[end++];
      lineStart = out.size();
      i = end;
    } else {
      i = end + 1;
    }
  }
  return out;
}

void printCommandHelp(const command& c) {
  std::string summary = c.help;
  if (!summary.empty()) summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
  std::cout << "usage: orelune-tool " << c.name << (c.usage.empty() ? "" : " " + c.usage) << "\n\n"
            << summary << ".\n";
  if (!c.details.empty()) std::cout << "\n" << wrapped(c.details) << "\n";
}

const command* findCommand(const std::string& name) {
  // The pointer leads into the registry's vector, so it holds only until another command is added.
  for (const auto& c : registry())
    if (c.name == name) return &c;
  return nullptr;
}

bool isHelp(const std::string& a) { return a == "--help" || a == "-h"; }

}  // namespace
}  // namespace orel::tool

int main(int argc, char** argv) {
  using namespace orel::tool;
  orel::rememberProgramName(argc > 0 ? argv[0] : nullptr);
  std::ios::sync_with_stdio(false);
  args a(argv + 1, argv + argc);
  // Recognised only in first place and with a value; a lone "--data" falls through and is reported
  // as an unknown command.
  if (a.size() >= 2 && a[0] == "--data") {
    auto inputs = orel::processTreeInputs();
    inputs.explicitDir = a[1];
    orel::setDataTree(orel::chooseDataTree(inputs));
    a.erase(a.begin(), a.begin() + 2);
  }
  // Also reached when --data DIR was all there was. Help that was not asked for counts as a
  // failure, hence status 1.
  if (a.empty()) {
    printHelp();
    return 1;
  }
  if (a[0] == "--version") {
    std::cout << "orelune-tool " << orel::appVersion << "\n";
    return 0;
  }
  if (isHelp(a[0]) || a[0] == "help") {
    if (a.size() < 2) {
      printHelp();
      return 0;
    }
    const command* c = findCommand(a[1]);
    if (!c) return fail("unknown command " + a[1] + " (see orelune-tool --help)");
    printCommandHelp(*c);
    return 0;
  }
  const command* c = findCommand(a[0]);
  if (!c) return fail("unknown command " + a[0] + " (see orelune-tool --help)");
  // Only directly after the command name; a later --help is passed on to the command.
  if (a.size() >= 2 && isHelp(a[1])) {
    printCommandHelp(*c);
    return 0;
  }
  int status = c->run(args(a.begin() + 1, a.end()));
  std::cout.flush();
  return status;
}
