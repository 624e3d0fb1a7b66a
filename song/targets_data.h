#pragma once
// The raw names behind the completion tables (song/targets_names.cpp,
// song/targets_programs.cpp); song/targets.cpp turns them into tabTargets.

#include <span>

namespace orel::targetData {

struct namedValue {
  int value;
  const char* name;
};

// A GS or XG variation: the program 1-based and the bank byte that selects it
// (bank MSB for GS, bank LSB for XG).
struct programVariation {
  int program;
  int bank;
  const char* name;
};

extern const std::span<const char* const> gmPrograms;    // programs 1 to 128
extern const std::span<const char* const> mt32Programs;  // programs 1 to 128
extern const std::span<const programVariation> gsPrograms;
extern const std::span<const programVariation> xgPrograms;

extern const std::span<const namedValue> gmDrums;
extern const std::span<const namedValue> gsExtraDrums;  // after the GM keys
extern const std::span<const namedValue> xgExtraDrums;  // after the GM keys
extern const std::span<const namedValue> mt32Drums;

extern const std::span<const namedValue> gmControllers;
extern const std::span<const namedValue> gsControllers;
extern const std::span<const namedValue> xgControllers;
extern const std::span<const namedValue> mt32Controllers;
extern const std::span<const namedValue> mpeControllers;

}  // namespace orel::targetData
