/*
 * Pins the lists of choices offered for programs, drums, controllers, text types and MIDI modes.
 * Some tests check counts and known entries by hand; others walk whole lists and check that each
 * display text agrees with its value. A program value is three numbers: the program counted from
 * 1, the bank MSB and the bank LSB. The GM lists act as the reference: GS and XG programs are
 * matched to their GM families, and the drum lists of GS, XG and MPE to the GM keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/numbers.h"
#include "song/song.h"
#include "song/targets.h"

namespace orel {
namespace {

// SIZE_MAX stands for no list at all, so that a null pointer can't pass for the empty list that
// MPE has for programs.
size_t sizeOf(const std::vector<tabTarget>* list) { return list ? list->size() : SIZE_MAX; }

// The numbers of a value text, which must be decimal integers separated by single spaces.
std::vector<int64_t> numbers(const std::string& value) {
  std::vector<int64_t> out;
  size_t start = 0;
  for (;;) {
    // For "17 0 40" the pieces are 17, 0 and 40; after the last, no space is found and the loop
    // returns. The range 0 to 255 is wider than a program or bank may be, so the test that calls
    // this checks the narrower limits itself.
    size_t space = value.find(' ', start);
    auto r = parseInt(value.substr(start, space == std::string::npos ? std::string::npos : space - start), 0, 255);
    EXPECT_TRUE(r.ok()) << value;
    out.push_back(r.value);
    if (space == std::string::npos) return out;
    start = space + 1;
  }
}

// Gives the first match in list order. The pointer leads into the list, so it holds only while the
// list does.
const tabTarget* findDisplay(const std::vector<tabTarget>& list, const std::string& suffix) {
  for (const auto& t : list)
    if (t.display.size() >= suffix.size() && t.display.ends_with(suffix)) return &t;
  return nullptr;
}

TEST(Targets, CountsPerMode) {
  struct row {
    int64_t mode;
    size_t programs, drums, controllers;
  };
  for (auto r : {row{modeGM, 128, 47, 7}, row{modeGS, 222, 61, 20}, row{modeXG, 439, 72, 34},
                 row{modeMT32, 128, 30, 9}, row{modeMPE, 0, 47, 1}}) {
    EXPECT_EQ(sizeOf(programTargets(r.mode)), r.programs) << r.mode;
    EXPECT_EQ(sizeOf(drumTargets(r.mode)), r.drums) << r.mode;
    EXPECT_EQ(sizeOf(controllerTargets(r.mode)), r.controllers) << r.mode;
  }
  // -1 and 5 lie just outside the five modes. An unknown mode gives null, not an empty list.
  for (int64_t mode : {-1, 5, 7, 127}) {
    EXPECT_EQ(programTargets(mode), nullptr) << mode;
    EXPECT_EQ(drumTargets(mode), nullptr) << mode;
    EXPECT_EQ(controllerTargets(mode), nullptr) << mode;
  }
  EXPECT_EQ(textTypeTargets().size(), 9u);
}

TEST(Targets, ProgramDisplayTexts) {
  const auto& gm = *programTargets(modeGM);
  const auto& gs = *programTargets(modeGS);
  const auto& xg = *programTargets(modeXG);
  const auto& mt32 = *programTargets(modeMT32);
  EXPECT_EQ(gm[0].display, "Piano / Acoustic Grand Piano");
  EXPECT_EQ(gm[0].value, "1 0 0");
  EXPECT_EQ(gm[127].display, "Sound Effects / Gunshot");
  EXPECT_EQ(gs[1].display, "Piano / Acoustic Grand Piano / Piano 1w");
  EXPECT_EQ(gs[1].value, "1 8 0");
  EXPECT_EQ(mt32[0].display, "Piano / Acoustic Piano 1");
  EXPECT_EQ(mt32[127].display, "Percussion (ct'd) and Effects / Jungle Tune");
  EXPECT_EQ(mt32[127].value, "128 0 0");
  // A name with a double quote in it.
  ASSERT_NE(findDisplay(xg, "16+2\"2/3"), nullptr);
  EXPECT_EQ(findDisplay(xg, "16+2\"2/3")->value, "17 0 40");
}

// Every entry of every program list: values in range, families by program, GS
// variations in the bank MSB, XG ones in the bank LSB.
TEST(Targets, ProgramListsAgreeWithTheirValues) {
  const auto& gm = *programTargets(modeGM);
  for (size_t i = 0; i < gm.size(); i++) {
    EXPECT_EQ(gm[i].value, std::to_string(i + 1) + " 0 0");
    // Each family takes eight programs in a row, so entry 127 falls in family 127 / 8 = 15.
    EXPECT_TRUE(gm[i].display.starts_with(std::string(gmCategories[i / 8]) + " / ")) << gm[i].display;
  }
  const auto& mt32 = *programTargets(modeMT32);
  for (size_t i = 0; i < mt32.size(); i++) {
    EXPECT_EQ(mt32[i].value, std::to_string(i + 1) + " 0 0");
    EXPECT_TRUE(mt32[i].display.starts_with(std::string(mt32Categories[i / 8]) + " / ")) << mt32[i].display;
  }
  for (int64_t mode : {modeGS, modeXG}) {
    for (const auto& t : *programTargets(mode)) {
      auto v = numbers(t.value);
      ASSERT_EQ(v.size(), 3u) << t.value;
      // Fatal, because v[0] - 1 is an index below: a 0 would wrap to a huge size_t.
      ASSERT_GE(v[0], 1);
      ASSERT_LE(v[0], 128);
      EXPECT_LE(v[1], 127);
      EXPECT_LE(v[2], 127);
      // Each of the two sets varies one bank byte, so the other must be 0: "1 8 0" fits GS, "17 0
      // 40" fits XG.
      EXPECT_EQ(mode == modeGS ? v[2] : v[1], 0) << t.display;
      const std::string& family = gm[static_cast<size_t>(v[0] - 1)].display;
      EXPECT_TRUE(t.display.starts_with(family + " / ")) << t.display;
      // The 3 is the length of " / ", so a name of at least one character must follow the family.
      EXPECT_GT(t.display.size(), family.size() + 3) << t.display;
    }
  }
}

// The XG entries that repeat the program and bank of another entry keep them.
TEST(Targets, XgDuplicateValuesAreKept) {
  const auto& xg = *programTargets(modeXG);
  struct row {
    const char* name;
    const char* value;
  };
  // The first six rows form pairs with the same value, so a value alone doesn't tell an entry; the
  // name must.
  for (auto r : {row{"Organ Ba", "17 0 65"}, row{"70sDrOr2", "17 0 65"}, row{"RotaryOr", "19 0 65"},
                 row{"SloRotar", "19 0 65"}, row{"Voice Ld", "86 0 0"}, row{"SynthAah", "86 0 0"},
                 row{"Heaven2", "91 0 64"}, row{"Itopia", "91 0 66"}, row{"CC Pad", "91 0 67"}}) {
    // The separator makes the name match as a whole last part, not as the ending of a longer name.
    const tabTarget* t = findDisplay(xg, std::string(" / ") + r.name);
    ASSERT_NE(t, nullptr) << r.name;
    EXPECT_EQ(t->value, r.value) << r.name;
  }
  EXPECT_EQ(findDisplay(xg, " / Heaven2")->display, "Synth Pad / Pad 3 (polysynth) / Heaven2");
}

TEST(Targets, DrumLists) {
  const auto& gm = *drumTargets(modeGM);
  EXPECT_EQ(gm.front().display, "Acoustic Bass Drum");
  EXPECT_EQ(gm.front().value, "35");
  EXPECT_EQ(gm.back().value, "81");
  // Keys 35 to 81 without a gap make the 47 entries counted above.
  for (size_t i = 0; i < gm.size(); i++) EXPECT_EQ(gm[i].value, std::to_string(35 + i));
  // GS and XG start with the GM keys; MPE is the GM list.
  for (int64_t mode : {modeGS, modeXG, modeMPE}) {
    const auto& list = *drumTargets(mode);
    for (size_t i = 0; i < gm.size(); i++) {
      EXPECT_EQ(list[i].display, gm[i].display);
      EXPECT_EQ(list[i].value, gm[i].value);
    }
  }
  // Index 47 is the first entry after the 47 GM ones. Its key, 27, is below theirs, so the list
  // isn't in key order.
  EXPECT_EQ((*drumTargets(modeGS))[47].display, "High Q");
  EXPECT_EQ((*drumTargets(modeGS))[47].value, "27");
  EXPECT_EQ((*drumTargets(modeXG))[47].display, "Surdo Mute");
  EXPECT_EQ((*drumTargets(modeXG))[47].value, "13");
  EXPECT_EQ(drumTargets(modeXG)->back().display, "Bell Tree");
  const auto& mt32 = *drumTargets(modeMT32);
  for (const auto& t : mt32) EXPECT_NE(t.value, "36");
  ASSERT_NE(findDisplay(mt32, "High Agogô"), nullptr);
  EXPECT_EQ(findDisplay(mt32, "High Agogô")->value, "67");
}

TEST(Targets, ControllerLists) {
  std::vector<std::pair<std::string, std::string>> gm;
  // Value first, as pairs, so that one comparison covers texts, order and count.
  for (const auto& t : *controllerTargets(modeGM)) gm.emplace_back(t.value, t.display);
  EXPECT_EQ(gm, (std::vector<std::pair<std::string, std::string>>{{"1", "Modulation"},
                                                                  {"7", "Volume"},
                                                                  {"10", "Pan"},
                                                                  {"11", "Expression"},
                                                                  {"64", "Sustain"},
                                                                  {"121", "Reset All Controllers"},
                                                                  {"123", "All Notes Off"}}));
  EXPECT_EQ(controllerTargets(modeMPE)->front().display, "Timbre");
  EXPECT_EQ(controllerTargets(modeMPE)->front().value, "74");
  EXPECT_EQ(controllerTargets(modeXG)->back().display, "POLY");
  EXPECT_EQ(controllerTargets(modeXG)->back().value, "127");
  EXPECT_EQ(controllerTargets(modeGS)->front().display, "Bank Select MSB");
  EXPECT_EQ(controllerTargets(modeMT32)->at(1).display, "Data Entry");
}

TEST(Targets, TextTypesAndModes) {
  const auto& types = textTypeTargets();
  // Text types count from 1, the modes below from 0.
  for (size_t i = 0; i < types.size(); i++) EXPECT_EQ(types[i].value, std::to_string(i + 1));
  EXPECT_EQ(types.front().display, "Text");
  EXPECT_EQ(types[2].display, "Track Name");
  EXPECT_EQ(types.back().display, "Device Name");

  auto modes = midiModeTargets();
  // Fatal, because the loop reads names by the same index, and names holds five.
  ASSERT_EQ(modes.size(), 5u);
  const char* names[] = {"GM", "GS", "XG", "MT-32", "MPE"};
  for (size_t i = 0; i < modes.size(); i++) {
    EXPECT_EQ(modes[i].display, names[i]);
    EXPECT_EQ(modes[i].value, std::to_string(i));
  }
  // A fresh list each time: changing one leaves the next alone.
  modes[0].display = "changed";
  EXPECT_EQ(midiModeTargets()[0].display, "GM");
}

}  // namespace
}  // namespace orel
