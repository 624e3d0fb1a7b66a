#include <gtest/gtest.h>

#include <cmath>

#include "platform/embedded.h"
#include "tuning/keymap.h"
#include "tuning/keymap_generators.h"
#include "tuning/keysig_editor.h"
#include "tuning/note_namer.h"

namespace orel {
namespace {

std::shared_ptr<keymap> load(const std::string& name) {
  auto [km, err] = newKeymap(name);
  EXPECT_TRUE(err.ok()) << err.text;
  return km;
}

double st(const keymap& km, const std::string& key) { return km.find(key)->pitch().semitones(); }

const double apotome = ratioPitch(2187, 2048).semitones();

TEST(Notation, NamesThroughModifiers) {
  auto pyth = load("pythcomma.csv");
  EXPECT_EQ(pyth->notatePitch(true, 60), "C5");
  EXPECT_EQ(pyth->notatePitch(true, 72), "C6");
  EXPECT_EQ(pyth->notatePitch(true, 60 + apotome), "C#5");
  EXPECT_EQ(pyth->notatePitch(true, 60 + st(*pyth, "R") + 2 * apotome), "F##5");
  EXPECT_EQ(pyth->notatePitch(false, 60 + st(*pyth, "T") - apotome), "Gb");
  EXPECT_EQ(pyth->notatePitch(true, 60 + st(*pyth, "E") + ratioPitch(80, 81).semitones()), "E-5");

  EXPECT_EQ(load("yaza.csv")->notatePitch(true, 60), "w1-5");  // a name ending in a digit
  EXPECT_EQ(load("diamond7.csv")->notatePitch(true, 60 + ratioPitch(3, 2).semitones()), "3/2-5");

  auto trad = load("12edo-trad.csv");
  EXPECT_EQ(trad->notatePitch(true, 60.5), "");
  EXPECT_EQ(trad->notatePitch(true, -1), "B0");
  EXPECT_EQ(trad->notatePitch(true, 11), "B0");
  EXPECT_EQ(trad->notatePitch(true, -13), "B-1");
  EXPECT_EQ(trad->notatePitch(true, 60.009), "C5");
  EXPECT_EQ(trad->notatePitch(true, 59.995), "C5");  // a class just below 12 is C, counted in the next octave
  EXPECT_EQ(trad->notatePitch(true, 1e300), trad->notatePitch(true, 1e300));  // no overflow
}

TEST(Notation, FortyOneEdoNamesLowerRowsAndMidiRows) {
  auto km = genEqualDivisionKeymap(41, 12);
  EXPECT_EQ(km->notatePitch(true, 60 - 12.0 / 41), "41'4");
  EXPECT_EQ(km->notatePitch(true, 60 - 24.0 / 41), "40'4");
  EXPECT_EQ(km->notatePitch(true, 60 + 19 * 12.0 / 41), "20'5");
  EXPECT_EQ(km->notatePitch(false, 21 * 12.0 / 41), "22'");
}

// The indexed namer must give what the plain search of every entry and
// modifier pair gives, over many pitches of every kind of keymap.
TEST(Notation, NamerMatchesThePlainSearch) {
  std::vector<std::shared_ptr<keymap>> maps;
  for (const auto& name : builtinDirEntries("config/keymaps")) maps.push_back(load(name));
  maps.push_back(genEqualDivisionKeymap(41, 12));
  maps.push_back(genIsoKeymap(ratioPitch(3, 2), ratioPitch(5, 4)));
  maps.push_back(*genRank2Keymap(ratioPitch(2, 1), stepPitch(18, 31), 31));
  for (const auto& km : maps) {
    SCOPED_TRACE(km->Name);
    // A sweep, and the pitches of every entry moved by up to two modifiers,
    // right at and just inside the matching distance.
    std::vector<double> pitches;
    for (double x = -30; x < 160; x += 0.0731) pitches.push_back(x);
    std::vector<double> mods{0};
    for (const auto* m : namingModifiers(*km)) mods.push_back(m->pitch().semitones());
    for (const auto& k : km->Items)
      for (double a : mods)
        for (double b : mods)
          for (double d : {0.0, 0.00999, -0.00999, 0.01})
            pitches.push_back(60 + k.pitch().semitones() + a + b + d);
    noteNamer namer(*km);
    int named = 0;
    for (size_t i = 0; i < pitches.size(); i++) {
      const bool octave = i % 2 == 0;
      std::string plain = km->notatePitchHelper(false, octave, pitches[i]);
      if (plain.empty()) plain = km->notatePitchHelper(true, octave, pitches[i]);
      ASSERT_EQ(namer.notatePitch(octave, pitches[i]), plain) << pitches[i];
      named += !plain.empty();
    }
    EXPECT_GT(named, 0);
  }
}

TEST(Notation, ModifierSearchIsBounded) {
  // Thousands of modifiers: only the first ones are tried, alone and in pairs.
  auto km = newEmptyKeymap("mods");
  km->Items.push_back({"Q", false, 0, "C", sharePitch(ratioPitch(1, 1))});
  for (int i = 0; i < 3000; i++)
    km->Items.push_back({"k" + std::to_string(i), true, 0, "", sharePitch(plainPitch(0.05 * (i + 1)))});
  EXPECT_EQ(km->notatePitch(false, 0.15), "Ck2");
  EXPECT_EQ(km->notatePitch(false, 5), "");  // only the 100th modifier alone would reach it
  EXPECT_EQ(km->notatePitchHelper(false, false, 5), "");
}

TEST(KeySignature, AdjustAndCopy) {
  auto pyth = load("pythcomma.csv");
  const double f = st(*pyth, "R");
  pyth->keySig[f] = sharePitch(ratioPitch(2187, 2048));
  EXPECT_DOUBLE_EQ(pyth->adjustPerKeySig(f), f + apotome);
  EXPECT_DOUBLE_EQ(pyth->adjustPerKeySig(60 + f + 0.009), 60 + f + 0.009 + apotome);
  EXPECT_EQ(pyth->adjustPerKeySig(f + 0.011), f + 0.011);
  EXPECT_EQ(pyth->adjustPerKeySig(2), 2);

  keySignature sig{{1.0, sharePitch(ratioPitch(6, 4))}};
  auto copy = copyKeySig(sig);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_NE(copy[1.0].get(), sig[1.0].get());
  EXPECT_EQ(*copy[1.0], ratioPitch(3, 2));
}

struct keySigDialog : ::testing::Test {
  std::shared_ptr<keymap> km = load("pythcomma.csv");
  keySigEditor ed = newKeySigEditor(km);
  void keys(std::initializer_list<const char*> ks) {
    for (const char* k : ks) EXPECT_TRUE(handleKeySigKeyText(ed, k)) << k;
  }
};

TEST_F(keySigDialog, SharpsApplyToTheNotesEnteredSoFar) {
  EXPECT_EQ(ed.line, "...");
  keys({"R", "="});
  EXPECT_EQ(ed.line, "F#");
  keys({"T", "="});
  EXPECT_EQ(ed.line, "F## G#");

  keySigEditor again = newKeySigEditor(km);
  keys({});
  for (const char* k : {"R", "T", "="}) handleKeySigKeyText(again, k);
  EXPECT_EQ(again.line, "F# G#");
}

TEST_F(keySigDialog, RepeatsUnknownKeysAndEscape) {
  keys({"R"});
  EXPECT_FALSE(handleKeySigKey(ed, km->find("R")->pitch(), false));  // entered once only
  EXPECT_FALSE(handleKeySigKey(ed, plainPitch(INFINITY), false));
  EXPECT_EQ(ed.keySigNotes.size(), 1u);
  EXPECT_FALSE(handleKeySigKeyText(ed, "Shift+R"));
  EXPECT_FALSE(handleKeySigKeyText(ed, "F13"));
  keys({"="});
  EXPECT_TRUE(km->keySig.empty());  // nothing reaches the keymap before Enter

  keySigEditor empty = newKeySigEditor(km);
  EXPECT_TRUE(handleKeySigKey(empty, ratioPitch(2187, 2048), true));
  EXPECT_EQ(empty.line, "");
  EXPECT_TRUE(empty.keySig.empty());

  // A class the keymap cannot name shows as a number.
  keySigEditor trad = newKeySigEditor(load("12edo-trad.csv"));
  EXPECT_TRUE(handleKeySigKey(trad, plainPitch(0.5), false));
  EXPECT_EQ(trad.line, "0.50");
}

TEST_F(keySigDialog, EnterSetsTheKeySignature) {
  keys({"R", "="});
  auto original = km;
  km = applyKeySig(ed);
  const double f = st(*km, "R");
  EXPECT_DOUBLE_EQ(original->adjustPerKeySig(f), f);  // a new keymap: the old one stays as it was
  EXPECT_DOUBLE_EQ(km->adjustPerKeySig(f), f + apotome);          // R enters F#
  EXPECT_DOUBLE_EQ(km->adjustPerKeySig(km->midimap[65]), f + apotome);  // so does the MIDI note of F

  // Opened again: new accidentals apply to new notes only.
  keySigEditor next = newKeySigEditor(km);
  const uint8_t noteG[] = {0x90, 67, 100};
  EXPECT_TRUE(handleKeySigMidi(next, noteG));
  EXPECT_TRUE(handleKeySigKeyText(next, "-"));
  EXPECT_EQ(next.line, "Gb");
  km = applyKeySig(next);
  EXPECT_DOUBLE_EQ(km->adjustPerKeySig(f), f + apotome);
  EXPECT_DOUBLE_EQ(km->adjustPerKeySig(st(*km, "T")), st(*km, "T") - apotome);

  const uint8_t noRow[] = {0x90, 61, 1}, shortMsg[] = {0xF8}, badNote[] = {0x90, 0xF0};
  EXPECT_TRUE(handleKeySigMidi(next, noRow));  // no row m61: the MIDI map's offset
  EXPECT_FALSE(handleKeySigMidi(next, shortMsg));
  EXPECT_FALSE(handleKeySigMidi(next, badNote));
}

}  // namespace
}  // namespace orel
