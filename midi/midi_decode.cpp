#include "midi/midi_decode.h"

#include <algorithm>

namespace orel {
namespace {

// Data bytes after the status byte, or -1 for a status that is not kept.
int dataLength(uint8_t status) {
  switch (status & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: return 2;
    case 0xC0: case 0xD0: return 1;
    default: break;
  }
  switch (status) {
    case 0xF1: case 0xF3: return 1;  // time code quarter frame, song select
    case 0xF2: return 2;             // song position
    case 0xF6: return 0;             // tune request
    default: return -1;              // real-time, undefined, or a stray end of exclusive
  }
}

bool allData(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b < 0x80; });
}

}  // namespace

std::optional<std::vector<uint8_t>> decodeMidiInput(std::span<const uint8_t> message) {
  if (message.empty() || message[0] < 0x80) return std::nullopt;
  uint8_t status = message[0];
  if (status == 0xF0) {
    // System exclusive: the data, then 0xF7 closing it.
    auto end = std::find(message.begin() + 1, message.end(), uint8_t{0xF7});
    if (end == message.end() || !allData({message.begin() + 1, end})) return std::nullopt;
    return std::vector<uint8_t>(message.begin(), end + 1);
  }
  int n = dataLength(status);
  if (n < 0 || message.size() < static_cast<size_t>(n) + 1) return std::nullopt;
  std::vector<uint8_t> out(message.begin(), message.begin() + n + 1);
  if (!allData(std::span(out).subspan(1))) return std::nullopt;
  if ((status & 0xF0) == 0x90 && out[2] == 0) out[0] = static_cast<uint8_t>(0x80 | (status & 0x0F));
  return out;
}

}  // namespace orel
