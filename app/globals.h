#pragma once
// Process-wide values, set once at start-up from the settings and read by many parts.

#include <atomic>
#include <cstdint>
#include <string>

namespace orel {

struct rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  static rgba fromU32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
  }
};

enum class midiInputChannels : uint8_t { ignore = 0, octaves = 1 };

struct settings;

namespace globals {

inline rgba colorBeat, colorBg1, colorBg2, colorFg, colorPlayPos, colorSelect, textColor;
inline midiInputChannels midiInputChannelMode = midiInputChannels::ignore;
inline int32_t margin = 6;
inline std::atomic<bool> running{true};
inline bool keyjazz = false;
// The names offered by the file commands; empty at start.
inline std::string saveFilename, exportFilename;

}  // namespace globals

// Sets the colours, textColor and margin from the settings.
// Returns false when MidiInputChannels names no mode (the mode then stays ignore).
bool applyProcessValues(const settings& s);

}  // namespace orel
