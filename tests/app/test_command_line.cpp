/*
 * Tests how arguments become a commandLine and how that is answered. parse builds an argument
 * array as main would get it, a table of rows checks every field of the result, and the last test
 * checks the exit codes and texts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/command_line.h"

namespace orel {
namespace {

commandLine parse(std::vector<const char*> args) {
  // The program's name takes the first place, as in argv, so the rows list only what follows it.
  // args is a copy, which leaves the row unchanged.
  args.insert(args.begin(), "orelune");
  return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, OptionsAndTheSong) {
  struct row {
    std::vector<const char*> args;
    bool help, version;
    std::string dataDir;
    std::optional<std::string> song;
    std::string problem;
  } rows[] = {
      {{}, false, false, "", std::nullopt, ""},
      {{"a.orel", "ignored.orel"}, false, false, "", "a.orel", ""},
      {{"--help"}, true, false, "", std::nullopt, ""},
      {{"-h", "--version"}, true, true, "", std::nullopt, ""},
      {{"--data", "d", "s.orel"}, false, false, "d", "s.orel", ""},
      {{"s.orel", "--data=/x y"}, false, false, "/x y", "s.orel", ""},
      {{"--", "--help"}, false, false, "", "--help", ""},
      {{"-"}, false, false, "", "-", ""},
      {{"--data"}, false, false, "", std::nullopt, "--data needs a directory"},
      {{"--data="}, false, false, "", std::nullopt, "--data needs a directory"},
      {{"--datax"}, false, false, "", std::nullopt, "unknown option --datax"},
      {{"-v"}, false, false, "", std::nullopt, "unknown option -v"},
  };
  for (const auto& r : rows) {
    auto cl = parse(r.args);
    // Names the row in a failure by its first argument; "--data" starts two rows.
    std::string what = r.args.empty() ? "(none)" : r.args[0];
    EXPECT_EQ(cl.help, r.help) << what;
    EXPECT_EQ(cl.version, r.version) << what;
    EXPECT_EQ(cl.dataDir, r.dataDir) << what;
    EXPECT_EQ(cl.songPath, r.song) << what;
    EXPECT_EQ(cl.problem, r.problem) << what;
  }
}

TEST(CommandLine, AnswersEndTheProgram) {
  EXPECT_EQ(answerCommandLine(parse({"--help"})), 0);
  EXPECT_EQ(answerCommandLine(parse({"--version"})), 0);
  // A bad option ends with 2, help and version with 0; no value means the program goes on.
  EXPECT_EQ(answerCommandLine(parse({"--nope"})), 2);
  EXPECT_EQ(answerCommandLine(parse({"a.orel"})), std::nullopt);
  EXPECT_EQ(versionText(), "orelune " ORELUNE_VERSION "\n");
  // Searching back from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(usageText().rfind("usage: orelune ", 0), 0u);
}

}  // namespace
}  // namespace orel
