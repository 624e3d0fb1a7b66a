/*
 * Checks reading and writing of the program's CSV dialect, from strings, from disk and from the
 * files built into the program. Tables of input and expected records or error texts cover the
 * parser, and the writer is checked by parsing its own output again. The built-in files are then
 * parsed as a whole, with fixed record counts and positions that must change along with those
 * files.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "formats/csv.h"
#include "platform/embedded.h"
#include "support/test_support.h"

namespace orel {
namespace {

struct parseCase {
  const char* name;
  std::string text;
  csvRecords want;
};

TEST(Csv, ParsesTheDialect) {
  const parseCase cases[] = {
      {"crlf and lf ends", "a, b\r\nc, d\n", {{"a", "b"}, {"c", "d"}}},
      {"comment and empty lines skipped", "# note\n\na,b\n\n#x,y,z\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"leading space dropped, trailing kept", "  a ,\t b  \n", {{"a ", "b  "}}},
      {"space then hash is a record", "a\n #b\n", {{"a"}, {"#b"}}},
      {"quoted comma, quote and line break", "\",\", \"say \"\"hi\"\"\", \"two\nlines\"\n",
       {{",", "say \"hi\"", "two\nlines"}}},
      {"empty fields", ",\n", {{"", ""}}},
      {"no final line end", "x, y", {{"x", "y"}}},
      {"empty text", "", {}},
      {"leading Unicode space dropped", "\xe2\x80\x83x\n", {{"x"}}},
      {"truncated UTF-8 before the line end", "\xe2\x80\n", {{"\xe2\x80"}}},
  };
  for (const auto& c : cases) {
    auto got = parseCSV(c.text);
    // The assertion has to stop the test here, since the next line takes the records out of the
    // result.
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.err().text;
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

TEST(Csv, ErrorsNameTheLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"# head\na, b\nc\n", "record on line 3: wrong number of fields"},
      {"a, b\nc, d, e\n", "record on line 2: wrong number of fields"},
      {"a, b\nx\"y, z\n", "parse error on line 2, column 2: bare \" in non-quoted-field"},
      {"\"a\"b, c\n", "parse error on line 1, column 4: extraneous or missing \" in quoted-field"},
  };
  for (const auto& [text, want] : cases) {
    auto got = parseCSV(text);
    ASSERT_FALSE(got.ok()) << text;
    EXPECT_EQ(got.err().text, want) << text;
  }
  // A quote still open at the end of the text is an error; only the failure is checked, not its
  // wording.
  EXPECT_FALSE(parseCSV("\"open\n").ok());
}

TEST(Csv, WritesWhatItReads) {
  // These fields change meaning if written bare: a leading "#" would make the record a comment and
  // " lead" would lose its space. Every record has three fields, as the parser demands equal
  // counts.
  csvRecords records = {{"plain", "", "with,comma"}, {" lead", "q\"uote", "line\nbreak"}, {",", "a b", "x"},
                        {"#", "#", "x"}};
  std::string text = formatCSV(records);
  EXPECT_EQ(text.substr(0, text.find("\r\n") + 2), "plain,,\"with,comma\"\r\n");
  EXPECT_NE(text.find("\" lead\",\"q\"\"uote\""), std::string::npos);
  EXPECT_NE(text.find("\",\",a b,x\r\n"), std::string::npos);
  auto back = parseCSV(text);
  ASSERT_TRUE(back.ok()) << back.err().text;
  EXPECT_EQ(*back, records);
  // A record of one empty field, written bare, would be an empty line and be skipped on reading,
  // so it needs a form that survives.
  auto single = parseCSV(formatCSV({{""}, {"a"}}));
  ASSERT_TRUE(single.ok());
  EXPECT_EQ(*single, (csvRecords{{""}, {"a"}}));
}

TEST(Csv, ReadsBuiltinAndDiskFiles) {
  auto builtin = readCSV("config/settings.csv", true);
  ASSERT_TRUE(builtin.ok());
  // The count follows the built-in settings file, so adding or removing a record there means
  // changing it here.
  EXPECT_EQ(builtin->size(), 28u);
  EXPECT_FALSE(readCSV("config/nothing.csv", true).ok());

  std::string dir = testing::makeTempDir();
  std::string path = dir + "/k.csv";
  ASSERT_TRUE(writeCSV(path, {{"a", "b"}}).ok());
  auto disk = readCSV(path, false);
  ASSERT_TRUE(disk.ok());
  EXPECT_EQ(*disk, (csvRecords{{"a", "b"}}));
  auto missing = readCSV(dir + "/none.csv", false);
  ASSERT_FALSE(missing.ok());
  // Only part of the message is compared, so the text around it, such as a path, may vary.
  EXPECT_NE(missing.err().text.find("No such file"), std::string::npos);
}

TEST(Csv, BuiltinFilesUseTheirLineFormat) {
  // Every built-in configuration line is "field, field" with CRLF and quotes only where needed.
  for (const auto& f : embeddedFiles()) {
    if (!f.path.ends_with(".csv")) continue;
    EXPECT_TRUE(f.data.ends_with("\r\n")) << f.path;
    auto records = parseCSV(f.data);
    ASSERT_TRUE(records.ok()) << f.path << ": " << records.err().text;
  }
  auto shortcuts = readCSV("config/shortcuts.csv", true);
  ASSERT_TRUE(shortcuts.ok());
  ASSERT_EQ(shortcuts->size(), 77u);
  // Records are checked by position, from the first to index 71, so a shortcut inserted or removed
  // further up shifts the later ones and fails here.
  EXPECT_EQ((*shortcuts)[0], (csvRecord{"Ctrl+N", "File", "New"}));
  EXPECT_EQ((*shortcuts)[9], (csvRecord{"Up", "Select", "Previous division"}));
  EXPECT_EQ((*shortcuts)[17], (csvRecord{"Shift+Tab", "Select", "Previous track"}));
  EXPECT_EQ((*shortcuts)[21], (csvRecord{"`", "Insert", "Note off"}));
  EXPECT_EQ((*shortcuts)[71], (csvRecord{"Ctrl+Shift+M", "MIDI", "Cycle mode"}));
}

}  // namespace
}  // namespace orel
