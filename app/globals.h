#pragma once
// Process-wide values, set once at start-up from the settings and read by many parts.

#include <atomic>
#include <cstdint>
#include <string>

namespace orel {

enum class midiInputChannels : uint8_t { ignore = 0, octaves = 1 };

struct settings;

namespace globals {

inline midiInputChannels midiInputChannelMode = midiInputChannels::ignore;
inline std::atomic<bool> running{true};
inline bool keyjazz = false;
// The names offered by the file commands; empty at start.
inline std::string saveFilename, exportFilename;

}  // namespace globals

// Sets midiInputChannelMode from the settings. Returns false when
// MidiInputChannels names no mode (the mode then stays ignore).
bool applyProcessValues(const settings& s);

}  // namespace orel
