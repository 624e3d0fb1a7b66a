#pragma once
// Decoding of incoming MIDI messages into the raw form the program queues.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orel {

// One MIDI 1.0 message as the program keeps it, or nothing for what is not
// queued: system real-time messages, messages without a status byte, truncated
// or malformed ones. A note-on with velocity 0 comes back as a note-off
// (0x8n, same key, velocity 0). Extra bytes after a channel message are dropped.
std::optional<std::vector<uint8_t>> decodeMidiInput(std::span<const uint8_t> message);

}  // namespace orel
