#pragma once
// MIDI Tuning Standard words: the pitch a key is retuned to, as a semitone and a
// 14-bit fraction of it (100/16384 cent steps), and the real-time single-note
// tuning change that carries it.

#include <cstdint>
#include <vector>

namespace orel {

struct mtsWord {
  uint8_t semitone = 0;
  uint16_t fraction = 0;  // 0 ... 16383

  // The pitch in semitones on the MIDI key scale.
  double pitch() const { return semitone + fraction / 16384.0; }
  bool operator==(const mtsWord&) const = default;
};

// The nearest word to a pitch: the fraction rounded (a fraction that rounds up to
// a whole semitone carries), limited to 0.0 ... 127 + 16382/16384, because the
// word 7F 7F 7F means "no change". A pitch that is not a number gives 0.
mtsWord mtsTuningWord(double pitch);

// The bytes between 0xF0 and 0xF7 of a real-time single-note tuning change of one
// key in a tuning program, for all devices: 7F 7F 08 02 program 01 key semitone msb lsb.
std::vector<uint8_t> mtsSingleNoteTuning(uint8_t program, uint8_t key, mtsWord w);

}  // namespace orel
