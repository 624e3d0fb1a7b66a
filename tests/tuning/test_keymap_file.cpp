/*
 * Checks how keymaps are read from CSV, filled out with a lower octave, extended over the MIDI
 * notes and saved again. Most tests load a built-in keymap or parse one from text, then compare
 * entries, the MIDI map and the records generated for saving. Tests that need files on disk run in
 * a temporary working directory, because keymaps are looked up by a path relative to it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "formats/csv.h"
#include "platform/embedded.h"
#include "platform/files.h"
#include "support/test_support.h"
#include "tuning/keymap.h"

namespace orel {
namespace {

// Fails the test on an error but still returns the keymap. Tests that expect a failure call
// newKeymap themselves.
std::shared_ptr<keymap> load(const std::string& name) {
  auto [km, err] = newKeymap(name);
  EXPECT_TRUE(err.ok()) << name << ": " << err.text;
  return km;
}

// A missing key fails the test and gives a default pitch, so the checks that follow still run
// without following a null pointer.
pitchSrc pitchOf(const keymap& km, const std::string& key) {
  const keyInfo* k = km.find(key);
  EXPECT_TRUE(k) << "no entry " << key;
  return k ? k->pitch() : pitchSrc{};
}

// Text that is not valid CSV fails the test, while errors in single records are handed to the
// caller through err, since some tests expect them.
std::shared_ptr<keymap> fromText(const std::string& text, error* err = nullptr) {
  auto records = parseCSV(text);
  EXPECT_TRUE(records.ok()) << records.err().text;
  auto [km, e] = keymapFromRecords("test", records.ok() ? *records : csvRecords{});
  if (err) *err = e;
  return km;
}

// Runs a test in a fresh data tree: the working directory is a temporary one
// with config/keymaps (the test program's own directory holds no config).
class dataTreeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = testing::makeTempDir();
    std::filesystem::create_directories(dir_ + "/config/keymaps");
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The working directory belongs to the whole process, so it is put back for later tests, and
    // before the folder it points to is removed.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  void put(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/config/keymaps/" + name, std::ios::binary) << text;
  }
  std::string get(const std::string& name) { return *readFile(dir_ + "/config/keymaps/" + name); }

  std::filesystem::path old_;
  std::string dir_;
};

TEST(Keymap, TwelveEdoTradFillsTheLowerOctave) {
  auto km = load("12edo-trad.csv");
  EXPECT_EQ(km->Name, "12edo-trad");
  ASSERT_EQ(km->Items.size(), 41u);
  const char* lower[] = {"Z", "S", "X", "D", "C", "V", "G", "B", "H", "N", "J", "M", ","};
  for (int i = 0; i < 13; i++) {
    // The file's 28 records come first and the 13 filled-in keys follow. Z (i = 0) is step -12, an
    // octave below Q, and the comma key (i = 12) is step 0, the same pitch as Q.
    const keyInfo& k = km->Items[28 + i];
    EXPECT_EQ(k.Key, lower[i]);
    EXPECT_EQ(k.Name, "");
    EXPECT_EQ(k.pitch(), stepPitch(i - 12, 12)) << k.Key;
  }
  // The MIDI rows refer to the keys' own values.
  EXPECT_EQ(km->find("m67")->PitchSrc.get(), km->find("T")->PitchSrc.get());
  // The rows m60 to m72 set a period of 12 notes and 12 semitones, repeated both ways. Note 59 is
  // 71 one period down, 11 - 12 = -1; note 127 is 67 five periods up, 7 + 60 = 67.
  const std::pair<int, double> midi[] = {{60, 0}, {61, 1}, {72, 12}, {48, -12}, {59, -1}, {0, -60}, {127, 67}};
  for (auto [n, want] : midi) EXPECT_EQ(km->midimap[n], want) << n;
  EXPECT_TRUE(km->areOctavesDuplicated());
}

TEST(Keymap, SavedRecordsLeaveOutTheRepeatedOctave) {
  auto km = load("12edo-trad.csv");
  auto records = km->genRecords();
  // The 41 entries less the 13 filled in on loading, which the next load makes again.
  ASSERT_EQ(records.size(), 28u);
  EXPECT_EQ(records[0], (csvRecord{"Q", "C", "0\\12"}));
  EXPECT_EQ(records[13], (csvRecord{"1", "", "2/1"}));
  EXPECT_EQ(records[15], (csvRecord{"m60", "", "0\\12"}));
  std::string s = km->String();
  EXPECT_EQ(s.substr(0, 19), "Q,C,0\\12\n2,C#,1\\12\n");
  EXPECT_EQ(s.substr(s.size() - 10), "m72,,12\\12");
}

TEST(Keymap, BuiltInFiles) {
  auto names = builtinDirEntries("config/keymaps");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"12edo-trad.csv", "centaur.csv", "diamond7.csv", "hexany1357.csv",
                                             "magic19.csv", "meantone.csv", "pythcomma.csv", "wicki-hayden.csv",
                                             "yaza.csv"}));
  // Counts of records in the files, before any octave is filled in: 12edo-trad has 28 here but 41
  // entries once loaded.
  const std::pair<const char*, size_t> sizes[] = {{"12edo-trad.csv", 28}, {"centaur.csv", 28}, {"meantone.csv", 28},
                                                  {"pythcomma.csv", 24},  {"hexany1357.csv", 14}, {"diamond7.csv", 16},
                                                  {"magic19.csv", 41},    {"wicki-hayden.csv", 40}, {"yaza.csv", 42}};
  for (auto [name, count] : sizes) {
    SCOPED_TRACE(name);
    std::string text(*builtinFile(std::string("config/keymaps/") + name));
    // One comment line, then "key, name, pitch" lines with CRLF ends.
    ASSERT_EQ(text.substr(0, 2), "# ");
    size_t lines = 0;
    // Stepping one past each line feed found keeps the search from finding it again. The total is
    // one above the record count because of the comment line, which the parser leaves out.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at++, lines++)
      EXPECT_EQ(text[at - 1], '\r');
    EXPECT_EQ(lines, count + 1);
    EXPECT_EQ(text.find(",,"), std::string::npos);
    auto [km, err] = newKeymap(name);
    EXPECT_TRUE(err.ok()) << err.text;
    auto records = parseCSV(text);
    ASSERT_TRUE(records.ok());
    EXPECT_EQ(records->size(), count);
  }
  EXPECT_EQ(std::string(*builtinFile("config/keymaps/12edo-trad.csv")).substr(0, 29), "# 12edo, traditional layout\r\n");
  // The comma key has to be quoted, or it would be read as a field separator.
  EXPECT_NE(std::string(*builtinFile("config/keymaps/yaza.csv")).find("\r\n\",\", g1, 81/20\r\n"), std::string::npos);
}

TEST(Keymap, RatioAndDecimalScalesGetTheirLowerOctave) {
  auto centaur = load("centaur.csv");
  // The lower octave of a ratio is again a ratio, so Q's 1/1 becomes exactly 1/2 on Z.
  EXPECT_EQ(pitchOf(*centaur, "Z"), ratioPitch(1, 2));
  EXPECT_EQ(pitchOf(*centaur, ","), ratioPitch(1, 1));
  EXPECT_TRUE(centaur->areOctavesDuplicated());

  auto meantone = load("meantone.csv");
  pitchSrc s = pitchOf(*meantone, "S");
  EXPECT_TRUE(s.isPlain());
  // A decimal pitch is in semitones, so its lower octave is 12 less.
  EXPECT_EQ(s.Float, 0.76 - 12);
  EXPECT_FALSE(meantone->areOctavesDuplicated());
  // As the octaves do not count as duplicated, nothing is left out: 28 records and 13 filled-in
  // keys are all saved.
  EXPECT_EQ(meantone->genRecords().size(), 41u);
  EXPECT_EQ(meantone->genRecords()[1], (csvRecord{"2", "C#", "0.760000"}));
}

TEST(Keymap, LayoutsOfTheirOwn) {
  auto diamond = load("diamond7.csv");
  EXPECT_EQ(diamond->Items.size(), 16u);  // defines Z and Q itself: nothing filled in
  for (double v : diamond->midimap) EXPECT_EQ(v, 0);
  // Ratios are not reduced: D is saved as 3/3, not as 1/1.
  EXPECT_EQ(diamond->genRecords()[6], (csvRecord{"D", "", "3/3"}));

  auto pyth = load("pythcomma.csv");
  EXPECT_EQ(pyth->Items.size(), 32u);
  // 243/128 taken down an octave.
  EXPECT_EQ(pitchOf(*pyth, "M"), ratioPitch(243, 256));
  EXPECT_FALSE(pyth->areOctavesDuplicated());  // "/" is there without its partner P
  EXPECT_EQ(pyth->genRecords().size(), 32u);
  // The leading asterisk marks the entry as a modifier (IsMod) and must survive saving; the pitch
  // is what follows it.
  EXPECT_EQ(pyth->genRecords()[10], (csvRecord{"-", "b", "*2048/2187"}));
  EXPECT_TRUE(pyth->find("=")->IsMod);
}

TEST(Keymap, MidiPatterns) {
  auto magic = load("magic19.csv");  // rows m60 to m79: a period of 19 notes
  EXPECT_EQ(magic->midimap[79], 12);
  // 41 is m60 one period of 19 down, 0 - 12. Likewise 81 is 62 one period up, so it adds 12 to the
  // five steps of 41 that 62 holds.
  EXPECT_EQ(magic->midimap[41], -12);
  EXPECT_DOUBLE_EQ(magic->midimap[81], 12 + 5 * 12.0 / 41);

  auto hexany = load("hexany1357.csv");  // odd notes have no row and keep 0
  EXPECT_EQ(hexany->midimap[61], 0);
  // The period here is 12 notes, and 61, having no row, counts as 0, so 73 becomes 0 + 12. 74
  // takes the 7/6 of note 62 in the same way.
  EXPECT_EQ(hexany->midimap[73], 12);
  EXPECT_DOUBLE_EQ(hexany->midimap[74], 12 + 12 * std::log2(7.0 / 6));

  error err;
  // An "m" without a note number from 0 to 127 after it is no error: the entry is kept, but it
  // neither sets a note nor widens the period, which m60 and m72 alone make 12.
  auto km = fromText("m60, , 0\nm72, , 2/1\nm200, , 5\nm128, , 5\nmx, , 5\nm, , 5\n", &err);
  EXPECT_TRUE(err.ok());
  EXPECT_EQ(km->Items.size(), 6u);
  EXPECT_EQ(km->midimap[0], -60);
  EXPECT_EQ(km->midimap[127], 60);  // 67 has no row: it repeats 67's own 0

  // All rows on one note: no period; the map keeps what the rows set.
  auto single = fromText("m64, , 3/2\nm64, , 4\n");
  // The later row wins in the MIDI map, whereas find returns the first entry of a key.
  EXPECT_EQ(single->midimap[64], 4);
  EXPECT_EQ(single->midimap[63], 0);
}

TEST(Keymap, BadRecordsKeepTheGoodOnes) {
  error err;
  // The unknown reference and the negative ratio are each reported, in record order, and R after
  // them still loads. Its quoted name holds a comma without splitting the field.
  auto km = fromText("Q, C, 1/1\nQ, D, 9/8\nW, C, @X\nE, C, -3/2\nR, \"x,y\", 3/2\n", &err);
  EXPECT_EQ(err.text,
            "bad keymap record: [\"W\" \"C\" \"@X\"]\nbad keymap record: [\"E\" \"C\" \"-3/2\"]");
  ASSERT_EQ(km->find("Q")->Name, "C");  // two records for Q: lookups take the first
  EXPECT_EQ(km->find("R")->pitch(), ratioPitch(3, 2));
  auto records = km->genRecords();
  // Both Q records are saved, though lookups only ever reach the first.
  EXPECT_EQ(std::count_if(records.begin(), records.end(), [](auto& r) { return r[0] == "Q"; }), 2);

  // Two fields in every row make valid CSV, so the text parses and each record is refused on its
  // own.
  fromText("Q, C\nW, D\n", &err);
  EXPECT_EQ(err.text, "bad keymap record: [\"Q\" \"C\"]\nbad keymap record: [\"W\" \"D\"]");

  // A reference sees only earlier records, and the first entry of a key.
  auto forward = fromText("Q, C, @W\nW, D, 9/8\nW, E, 5/4\nE, , *@W\n", &err);
  EXPECT_EQ(err.text, "bad keymap record: [\"Q\" \"C\" \"@W\"]");
  // The refused Q leaves no entry, so Items[0] is the first W. Comparing pointers shows that E
  // shares W's value instead of holding an equal copy.
  EXPECT_EQ(forward->find("E")->PitchSrc.get(), forward->Items[0].PitchSrc.get());
  EXPECT_TRUE(forward->find("E")->IsMod);
  // Entries already in the keymap count as earlier records.
  EXPECT_TRUE(forward->applyRecords({{"R", "", "@E"}}).empty());
  // R refers to E, which itself refers to W, so it ends at 9/8.
  EXPECT_EQ(forward->find("R")->pitch(), ratioPitch(9, 8));
}

TEST_F(dataTreeFixture, DiskCopiesOverrideBuiltInOnes) {
  put("12edo-trad.csv", "Q, mine, 3/2\n");
  auto km = load("12edo-trad.csv");
  EXPECT_EQ(km->find("Q")->Name, "mine");
  EXPECT_EQ(km->Items.size(), 2u);  // plus the filled-in Z

  // A disk file that does not parse: the built-in copy, if there is one.
  put("yaza.csv", "a, b\nc\n");
  EXPECT_EQ(load("yaza.csv")->Items.size(), 42u);
  put("own.csv", "a, b\nc\n");
  // With no built-in copy to fall back on, the parse error is returned along with an empty-handed
  // "none" keymap, so the pointer can be used even after a failure.
  auto [broken, brokenErr] = newKeymap("own.csv");
  EXPECT_EQ(broken->Name, "none");
  EXPECT_NE(brokenErr.text.find("wrong number of fields"), std::string::npos) << brokenErr.text;

  auto [missing, err] = newKeymap("nothing.csv");
  EXPECT_EQ(missing->Name, "none");
  EXPECT_TRUE(missing->Items.empty());
  EXPECT_EQ(err.text, "open config/keymaps/nothing.csv: file does not exist");

  EXPECT_EQ(newKeymap("a.csv.csv").first->Name, "none");
  put("a.csv.csv", "Q, , 1/1\n");
  // Only the last ".csv" is taken off to make the name.
  EXPECT_EQ(load("a.csv.csv")->Name, "a.csv");
}

TEST_F(dataTreeFixture, WriteAndReadBack) {
  auto pyth = load("pythcomma.csv");
  ASSERT_TRUE(pyth->write("p.csv").ok());
  std::string text = get("p.csv");
  // Written files end their lines with CRLF, while String() uses a bare line feed.
  EXPECT_EQ(text.substr(0, 10), "Q,C,1/1\r\nW");
  EXPECT_NE(text.find("\r\n\",\",,1/1\r\n"), std::string::npos);  // the filled-in "," key, quoted
  auto again = load("p.csv");
  // The filled-in keys were saved too, so reading back must not fill them in a second time; equal
  // sizes also let the entries be compared by index.
  ASSERT_EQ(again->Items.size(), pyth->Items.size());
  for (size_t i = 0; i < pyth->Items.size(); i++) {
    EXPECT_EQ(again->Items[i].Key, pyth->Items[i].Key);
    EXPECT_EQ(again->Items[i].IsMod, pyth->Items[i].IsMod);
    EXPECT_EQ(again->Items[i].pitch(), pyth->Items[i].pitch());
  }
  // Missing folders are not created; the write reports failure.
  EXPECT_TRUE(pyth->write("no/such/dir.csv").failed());
}

}  // namespace
}  // namespace orel
