/*
 * Turns the raw name tables into completion entries. The first call for programs, drums or
 * controllers builds the lists of every mode in one shared static table, and later calls only pick
 * a list from it by mode number. The GS and XG program lists are derived from the finished GM
 * list, so the order of building matters. Text types have a static list of their own, while the
 * list of MIDI modes is made afresh on each call.
 */
#include "song/targets.h"

#include <array>
#include <string>

#include "song/song.h"
#include "song/targets_data.h"

namespace orel {

const char* const gmCategories[16] = {
    "Piano", "Chromatic Percussion", "Organ", "Guitar", "Bass", "Strings", "Ensemble", "Brass",
    "Reed", "Pipe", "Synth Lead", "Synth Pad", "Synth Effects", "Ethnic", "Percussive", "Sound Effects",
};

const char* const mt32Categories[16] = {
    "Piano", "Organ", "Keyboard", "Synth Brass and Bass", "Synth 1", "Synth 2", "Strings",
    "Strings (ct'd) and Guitar", "Bass", "Wind 1 and 2", "Wind 2 (ct'd)", "Brass", "Brass (ct'd) and Mallet",
    "Mallet (ct'd) and Special", "Percussion", "Percussion (ct'd) and Effects",
};

namespace {

using namespace targetData;

using targetList = std::vector<tabTarget>;

std::string programValue(int program, int msb, int lsb) {
  return std::to_string(program) + " " + std::to_string(msb) + " " + std::to_string(lsb);
}

// A list of 128 programs in order, each prefixed with its family.
targetList numberedPrograms(std::span<const char* const> names, const char* const (&families)[16]) {
  targetList list;
  // i counts from 0 and programs from 1: i = 8 is program 9, whose family is 8 / 8 = 1. With 16
  // families, names may hold at most 128 entries.
  for (size_t i = 0; i < names.size(); i++) {
    int program = static_cast<int>(i) + 1;
    list.push_back({std::string(families[i / 8]) + " / " + names[i], programValue(program, 0, 0)});
  }
  return list;
}

// Variations read as family, GM instrument and variation; gm is the finished GM list.
targetList variationPrograms(std::span<const programVariation> entries, const targetList& gm, bool bankInMsb) {
  targetList list;
  for (const auto& v : entries) {
    // Bank 8 of program 1 becomes "1 8 0" with the bank in the MSB and "1 0 8" with it in the LSB.
    int msb = bankInMsb ? v.bank : 0, lsb = bankInMsb ? 0 : v.bank;
    // The lookup is unchecked, so each program in the table must lie between 1 and the size of gm.
    list.push_back({gm[static_cast<size_t>(v.program - 1)].display + " / " + v.name, programValue(v.program, msb, lsb)});
  }
  return list;
}

targetList named(std::initializer_list<std::span<const namedValue>> parts) {
  targetList list;
  // Parts follow one another unsorted: GS keys 27 to 34 come after GM key 81.
  for (auto part : parts)
    for (const auto& n : part) list.push_back({n.name, std::to_string(n.value)});
  return list;
}

// The lists of every mode, in mode order; built on first use (thread-safe static).
struct modeTables {
  // Indexed by mode number. A list left unfilled, like the programs of MPE, is empty rather than
  // null.
  std::array<targetList, midiModeCount> programs, drums, controllers;

  modeTables() {
    // Must come first, since the GS and XG lists copy their display prefixes from it.
    programs[modeGM] = numberedPrograms(gmPrograms, gmCategories);
    programs[modeGS] = variationPrograms(gsPrograms, programs[modeGM], true);
    programs[modeXG] = variationPrograms(xgPrograms, programs[modeGM], false);
    programs[modeMT32] = numberedPrograms(mt32Programs, mt32Categories);
    // MPE has no program names.

    drums[modeGM] = named({gmDrums});
    drums[modeGS] = named({gmDrums, gsExtraDrums});
    drums[modeXG] = named({gmDrums, xgExtraDrums});
    drums[modeMT32] = named({mt32Drums});
    drums[modeMPE] = drums[modeGM];

    controllers[modeGM] = named({gmControllers});
    controllers[modeGS] = named({gsControllers});
    controllers[modeXG] = named({xgControllers});
    controllers[modeMT32] = named({mt32Controllers});
    controllers[modeMPE] = named({mpeControllers});
  }
};

const modeTables& tables() {
  static const modeTables t;
  return t;
}

const targetList* byMode(const std::array<targetList, midiModeCount>& lists, int64_t mode) {
  // Tested before the cast, so a negative or huge mode cannot turn into a valid index.
  if (mode < 0 || mode >= midiModeCount) return nullptr;
  return &lists[static_cast<size_t>(mode)];
}

}  // namespace

const std::vector<tabTarget>* programTargets(int64_t mode) { return byMode(tables().programs, mode); }
const std::vector<tabTarget>* drumTargets(int64_t mode) { return byMode(tables().drums, mode); }
const std::vector<tabTarget>* controllerTargets(int64_t mode) { return byMode(tables().controllers, mode); }

const std::vector<tabTarget>& textTypeTargets() {
  static const targetList list = {
      {"Text", "1"},   {"Copyright", "2"}, {"Track Name", "3"},   {"Instrument Name", "4"}, {"Lyric", "5"},
      {"Marker", "6"}, {"Cue Point", "7"}, {"Program Name", "8"}, {"Device Name", "9"},
  };
  return list;
}

std::vector<tabTarget> midiModeTargets() {
  targetList list;
  // Every number up to the first one without a name; midiModeName bounds the loop.
  for (int64_t mode = 0; std::string(midiModeName(mode)) != "Unknown"; mode++)
    list.push_back({midiModeName(mode), std::to_string(mode)});
  return list;
}

}  // namespace orel
