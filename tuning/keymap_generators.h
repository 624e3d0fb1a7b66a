#pragma once
// Keymaps made from scales: equal divisions, rank-2 scales, isomorphic layouts.
// (Scala files: tuning/scala.h.)

#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tuning/keymap.h"

namespace orel {

// Lays a scale out on the keyboard: s holds the degrees from the unison up to and
// including the period. Adds MIDI rows and the octave keys "1" and "A"; the caller
// then fills in the lower octave and builds the MIDI map.
std::shared_ptr<keymap> genScaleKeymap(const std::string& name, const std::vector<pitchSrc>& s);

// n equal divisions of an interval of x semitones, named like "12edo" or "13edt".
std::shared_ptr<keymap> genEqualDivisionKeymap(int64_t n, double x);

// The letters that name the divided interval: "o" for the octave, "t" for the tritave, ...
std::string getEdxChar(double x);

// The scale of n notes made by stacking a generator within a period that divides the octave.
result<std::shared_ptr<keymap>> genRank2Keymap(const pitchSrc& period, const pitchSrc& generator, int64_t n);

// Every key's pitch from its position: a steps to the right, b steps up and to the right.
std::shared_ptr<keymap> genIsoKeymap(const pitchSrc& a, const pitchSrc& b);

}  // namespace orel
