#pragma once
// The completion name tables: programs, drum keys and controllers per MIDI mode,
// meta-event types and MIDI modes, offered by the insert commands' prompts.

#include <cstdint>
#include <vector>

#include "song/tab_target.h"

namespace orel {


// Instrument families of eight programs each, by (program - 1) / 8.
extern const char* const gmCategories[16];
extern const char* const mt32Categories[16];

// The lists of a MIDI mode; null for a mode outside 0 to 4. Built once on first
// use and never changed, so every dialog may share them.
// Programs: value "program msb lsb" with the program 1-based; display texts
// prefixed with the family (and, for GS and XG, the GM instrument).
const std::vector<tabTarget>* programTargets(int64_t mode);
// Drum keys: value the MIDI key.
const std::vector<tabTarget>* drumTargets(int64_t mode);
// Controllers: value the controller number.
const std::vector<tabTarget>* controllerTargets(int64_t mode);

// Meta-event types 1 to 9 of text events.
const std::vector<tabTarget>& textTypeTargets();

// Every mode with a name: display the name, value the mode number. A new list each time.
std::vector<tabTarget> midiModeTargets();

}  // namespace orel
