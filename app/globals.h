#pragma once
// Process-wide values, set once at start-up from the settings and read by many parts.

#include <cstdint>

namespace orel {

enum class midiInputChannels : uint8_t { ignore = 0, octaves = 1 };

struct settings;

namespace globals {

inline midiInputChannels midiInputChannelMode = midiInputChannels::ignore;

}  // namespace globals

// Sets midiInputChannelMode from the settings. Returns false when
// MidiInputChannels names no mode (the mode then stays ignore).
bool applyProcessValues(const settings& s);

}  // namespace orel
