/*
 * Checks settings from the text of a CSV record to the typed field, and back to text. Records are
 * applied one at a time over the values already there, so a bad one costs a warning and leaves its
 * field as it was, while a file that does not parse applies none of its records. The tests on disk
 * run loadSettings in a temporary working directory, where built-in values, an installed file and
 * the user's own file are laid over each other in that order. Both the working directory and the
 * data tree belong to the whole process, so these tests set them up before loading.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "settings/settings.h"
#include "support/test_support.h"

namespace orel {
namespace {

using testing::builtinSettings;

// Applies the text to s and returns the warnings in the order they came. The text must be valid
// CSV; records that parse but do not fit a setting are what the callers look at.
std::vector<std::string> apply(settings& s, const std::string& text) {
  std::vector<std::string> warnings;
  auto records = parseCSV(text);
  EXPECT_TRUE(records.ok()) << records.err().text;
  s.applyRecords(*records, [&](const std::string& w) { warnings.push_back(w); });
  return warnings;
}

TEST(Settings, BuiltinValues) {
  settings s = builtinSettings();
  EXPECT_EQ(s.ColorBg1, 0xf0f0f0ffu);
  EXPECT_EQ(s.ColorPlayPos, 0x10101008u);
  EXPECT_EQ(s.DefaultKeymap, "12edo-trad.csv");
  EXPECT_EQ(s.Font, "RobotoMono-Regular.ttf");
  EXPECT_EQ(s.FontSize, 12);
  EXPECT_EQ(s.MidiInPortNumber, -1);
  EXPECT_EQ(s.MidiOutPortNumber, "synth");
  EXPECT_EQ(s.AudioBufferFrames, 256);
  EXPECT_EQ(s.SoundFont, "/usr/share/sounds/sf2/default-GM.sf2");
  EXPECT_EQ(s.SynthGain, 0.5);
  EXPECT_EQ(s.UndoBufferSize, 10000000);
  EXPECT_EQ(s.WindowWidth, 1280);
  EXPECT_EQ(s.WindowHeight, 720);
  EXPECT_EQ(s.AutosaveSeconds, 60);
  // The record form round-trips through the dialect in field order.
  settings again;
  // Starts from a plain settings object, not the built-in one, so the comparison shows that
  // records() carries the values by itself.
  again.applyRecords(s.records(), [](const std::string& w) { FAIL() << w; });
  EXPECT_EQ(again.records(), s.records());
  EXPECT_EQ(s.records().front(), (csvRecord{"AudioBufferFrames", "256"}));
}

TEST(Settings, RecordsAndTheirWarnings) {
  struct warnCase {
    std::string text;
    std::vector<std::string> warnings;
  };
  // The warning shows the fields as read, joined by a space. The space after a comma is dropped
  // but one at the end of a value stays, so "1280 " is not a number. Keys are case-sensitive, and
  // values too big for their type are refused, not cut: ten hex digits do not fit a 32-bit color.
  const warnCase cases[] = {
      {"WindowWidth, 1280 \n", {"bad settings record: [WindowWidth 1280 ]"}},
      {"fontsize, 14\n", {"bad settings record: [fontsize 14]"}},
      {"NoSuchKey, 1\n", {"bad settings record: [NoSuchKey 1]"}},
      {"ColorBg1, #0123456789\n", {"bad settings record: [ColorBg1 #0123456789]"}},
      {"ColorBg1, #\n", {"bad settings record: [ColorBg1 #]"}},
      {"ColorBg1, #ggg\n", {"bad settings record: [ColorBg1 #ggg]"}},
      {"FontSize, 1.5\n", {"bad settings record: [FontSize 1.5]"}},
      {"FontSize, 99999999999999999999\n", {"bad settings record: [FontSize 99999999999999999999]"}},
      {"FontSize\n", {"bad settings record: [FontSize]"}},
      {"FontSize, 14, x\n", {"bad settings record: [FontSize 14 x]"}},
      {"SynthGain, loud\n", {"bad settings record: [SynthGain loud]"}},
      {"SynthGain, nan\n", {"bad settings record: [SynthGain nan]"}},
  };
  for (const auto& c : cases) {
    settings s = builtinSettings();
    EXPECT_EQ(apply(s, c.text), c.warnings) << c.text;
    EXPECT_EQ(s.records(), builtinSettings().records()) << "a bad record changes nothing: " << c.text;
  }
}

TEST(Settings, ValuesConvertByType) {
  settings s = builtinSettings();
  EXPECT_TRUE(apply(s, "ColorBg1, #fff\nColorFg, f0f0f0ff\nFontSize, 14\nFontSize, +16\nMidiOutPortNumber, 1 0\n")
                  .empty());
  // The digits are one plain hex number, so #fff fills only the low 12 bits; it is not widened as
  // a web color would be.
  EXPECT_EQ(s.ColorBg1, 0x00000fffu);
  EXPECT_EQ(s.ColorFg, 0x00f0f0ffu);  // the first character is dropped whatever it is
  EXPECT_EQ(s.FontSize, 16);         // a key written twice takes the later value
  EXPECT_EQ(s.MidiOutPortNumber, "1 0");
}

TEST(Settings, MidiOutPortNumbers) {
  settings s;
  const midiOutChoice synth{.synth = true};
  auto port = [](int64_t n) { return midiOutChoice{.port = n}; };
  // The order of entries is kept, and -1 stays in the list as an entry of its own. Entries are
  // separated by exactly one space, so two spaces or a comma make the whole value fail, as does an
  // empty one.
  const std::pair<std::string, std::vector<midiOutChoice>> good[] = {
      {"0 2", {port(0), port(2)}}, {"-1", {port(-1)}}, {"1 0", {port(1), port(0)}},
      {"synth", {synth}},          {"synth 0", {synth, port(0)}}, {"1 synth", {port(1), synth}}};
  for (const auto& [text, want] : good) {
    s.MidiOutPortNumber = text;
    auto got = s.parsedMidiOutPortNumbers();
    ASSERT_TRUE(got.ok()) << text;
    EXPECT_EQ(*got, want) << text;
  }
  for (const char* bad : {"0,1", "", "0  1", "a", "Synth", "synth,0"}) {
    s.MidiOutPortNumber = bad;
    EXPECT_FALSE(s.parsedMidiOutPortNumbers().ok()) << bad;
  }
}

// One word per MidiOutPortNumber entry; missing and unknown words are bend, unknown ones warned about.
TEST(Settings, MidiOutTuningWords) {
  settings s;
  auto warnings = apply(s, "MidiOutTuning, mts bend mtss mts\n");
  EXPECT_EQ(warnings, std::vector<std::string>{"bad settings record: [MidiOutTuning mtss]"});
  using t = tuningMethod;
  // The unknown third word still holds its place as bend; if it were skipped, the fourth entry's
  // mts would move to the third. Entries five and six have no word and get bend.
  EXPECT_EQ(s.midiOutTunings(6), (std::vector<t>{t::mts, t::bend, t::bend, t::mts, t::bend, t::bend}));
  EXPECT_EQ(s.midiOutTunings(1), std::vector<t>{t::mts});
  s.MidiOutTuning = "";
  EXPECT_EQ(s.midiOutTunings(2), (std::vector<t>{t::bend, t::bend}));
}

// Without ports, output indices count the entries that open something: a -1 entry
// keeps its word but is no output.
TEST(Settings, OutputTuningsSkipEntriesThatOpenNothing) {
  using t = tuningMethod;
  settings s;
  s.MidiOutTuning = "mts bend mts";
  s.MidiOutPortNumber = "synth";
  EXPECT_EQ(s.outputTunings(), std::vector<t>{t::mts});
  s.MidiOutPortNumber = "-1 synth 3";
  // The first mts belongs to the -1 entry and goes with it. The synthesizer becomes output 0 with
  // bend, and port 3 becomes output 1 with the last mts.
  EXPECT_EQ(s.outputTunings(), (std::vector<t>{t::bend, t::mts}));
  s.MidiOutPortNumber = "0 x";
  // A port setting that does not parse opens nothing, so there are no tunings either.
  EXPECT_EQ(s.outputTunings(), std::vector<t>{});
}

// The metronome and recording: defaults, and values that cannot work refused with their range.
TEST(Settings, MetronomeAndRecording) {
  settings s = builtinSettings();
  EXPECT_EQ(s.MetronomeBeatsPerBar, 4);
  EXPECT_EQ(s.MetronomeKeys, "76 77");
  EXPECT_EQ(s.RecordQuantize, 1);
  EXPECT_EQ(parseKeyPair(s.MetronomeKeys), (std::pair<uint8_t, uint8_t>{76, 77}));
  EXPECT_TRUE(apply(s, "MetronomeKeys, 0 127\nMetronomeBeatsPerBar, 7\nRecordQuantize, 0\n").empty());
  EXPECT_EQ(s.MetronomeKeys, "0 127");
  for (const char* bad : {"MetronomeKeys, 76", "MetronomeKeys, 76 128", "MetronomeKeys, 76  77",
                          "MetronomeKeys, 76 77 78", "MetronomeKeys, a b", "MetronomeBeatsPerBar, 0",
                          "RecordQuantize, 2"}) {
    // The qualified name is needed: the std::string argument would bring std::apply into the
    // lookup, and that template fits a temporary string better than the function above.
    auto warnings = orel::apply(s, std::string(bad) + "\n");
    ASSERT_EQ(warnings.size(), 1u) << bad;
    EXPECT_NE(warnings[0].find("must be in range"), std::string::npos) << warnings[0];
  }
  // Refused values leave what the good records set before, not the defaults: 7 beats stay 7 and do
  // not go back to 4.
  EXPECT_EQ(s.MetronomeKeys, "0 127");
  EXPECT_EQ(s.MetronomeBeatsPerBar, 7);
  EXPECT_EQ(s.RecordQuantize, 0);
}

TEST(Settings, OneSettingWrittenKeepsEveryOtherLine) {
  struct row {
    std::string before, value, after;
  } rows[] = {
      // Replaced in place, comments, blank lines and line ends kept; only the first record changes.
      {"# my settings\r\nFontSize, 14\r\n\r\nSoundFont, old.sf2\r\nSoundFont, older.sf2\r\n", "new.sf2",
       "# my settings\r\nFontSize, 14\r\n\r\nSoundFont, new.sf2\r\nSoundFont, older.sf2\r\n"},
      // A commented-out record is not the record; one is added, with the file's line ends.
      {"#SoundFont, a.sf2\nFontSize, 14", "/x/b.sf2", "#SoundFont, a.sf2\nFontSize, 14\n" "SoundFont, /x/b.sf2\n"},
      {"", "my, font.sf2", "SoundFont, \"my, font.sf2\"\r\n"},
      {"  SoundFont, a.sf2\n", " lead.sf2", "SoundFont, \" lead.sf2\"\n"},
  };
  for (const auto& r : rows) {
    // Works on the text of the file, not on parsed records, so comments and other lines survive. A
    // last line without an end gets one before the new record, and an empty file gets CRLF. Values
    // with a comma or a leading space are quoted, because the reader would split the one and strip
    // the other.
    std::string got = withSetting(r.before, "SoundFont", r.value);
    EXPECT_EQ(got, r.after) << r.before;
    // What is written reads back as the value.
    auto records = parseCSV(got);
    ASSERT_TRUE(records.ok()) << got;
    settings s;
    s.applyRecords(*records, [](const std::string&) {});
    // The first row is left out: its second SoundFont record is untouched, and since the later
    // record wins, reading back gives older.sf2.
    if (r.before.find("older") == std::string::npos) {
      EXPECT_EQ(s.SoundFont, r.value);
    }
  }
}

class SettingsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::makeTempDir();
    std::filesystem::create_directories(dir_ + "/config");
    // loadSettings opens config/settings.csv relative to the working directory; without this
    // change it would read whatever file lies where the tests were started.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void write(const std::string& text) { std::ofstream(dir_ + "/config/settings.csv") << text; }
  std::vector<std::string> load(settings& out) {
    std::vector<std::string> warnings;
    // Assigns a whole new object, so a second load into the same settings keeps nothing from the
    // first.
    out = loadSettings([&](const std::string& w) { warnings.push_back(w); });
    return warnings;
  }
  std::string dir_;
};

TEST_F(SettingsOnDisk, DiskFileOverridesRecordByRecord) {
  write("FontSize, 14\r\n");
  settings s;
  EXPECT_TRUE(load(s).empty());
  EXPECT_EQ(s.FontSize, 14);
  settings expected = builtinSettings();
  expected.FontSize = 14;
  EXPECT_EQ(s.records(), expected.records());
}

TEST_F(SettingsOnDisk, BrokenFileAppliesNothing) {
  // The third line has three fields. The file is parsed to its end before anything is applied, so
  // the two good lines above it have no effect either.
  write("FontSize, 14\nWindowWidth, 800\nWindowHeight, 600, 3\n");
  settings s;
  EXPECT_EQ(load(s), std::vector<std::string>{"record on line 3: wrong number of fields"});
  EXPECT_EQ(s.records(), builtinSettings().records());

  // A # starts a comment only as the first character of a line. After a space it begins an
  // ordinary record, here with one field instead of two.
  write("FontSize, 14\n # not a comment\n");
  auto warnings = load(s);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "record on line 2: wrong number of fields");
  EXPECT_EQ(s.FontSize, 12);
}

TEST_F(SettingsOnDisk, MissingFileWarnsOnce) {
  std::filesystem::remove_all(dir_ + "/config");
  settings s;
  auto warnings = load(s);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "open config/settings.csv: No such file or directory");
  EXPECT_EQ(s.records(), builtinSettings().records());
}

TEST_F(SettingsOnDisk, InstalledDefaultsComeBetweenBuiltInAndOwn) {
  std::string shared = dir_ + "/share";
  std::filesystem::create_directories(shared + "/config");
  // Sets the installed tree for the whole process, so it is reset at the end; otherwise later
  // loads would read this directory's defaults too.
  setDataTree({"", shared, dataTree::origin::workDir});
  std::ofstream(shared + "/config/settings.csv") << "FontSize, 14\nWindowWidth, 800\n";
  write("FontSize, 16\n");
  settings s;
  EXPECT_TRUE(load(s).empty());
  EXPECT_EQ(s.FontSize, 16);
  EXPECT_EQ(s.WindowWidth, 800);

  // A broken installed file is dropped as a whole, so WindowWidth falls back to the built-in 1280,
  // while the user's own file still applies and keeps FontSize at 16. The warning carries the path
  // to tell which of the two files is meant.
  std::ofstream(shared + "/config/settings.csv") << "FontSize, 14\nWindowWidth\n";
  auto warnings = load(s);
  EXPECT_EQ(warnings, std::vector<std::string>{shared + "/config/settings.csv: record on line 2: wrong number of fields"});
  EXPECT_EQ(s.FontSize, 16);
  EXPECT_EQ(s.WindowWidth, 1280);
  setDataTree({});
}

}  // namespace
}  // namespace orel
