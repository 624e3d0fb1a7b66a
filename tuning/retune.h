#pragma once
// Retuning a pitch on a MIDI key: the nearest key and the pitch bend that moves
// it to the pitch, for the bend range of the channel.

#include <cstdint>

namespace orel {

// The distance in semitones that the largest bend (8192) reaches from the key.
struct bendRange {
  int64_t semitones = 2;
};

struct midiPitch {
  uint8_t key = 0;
  int16_t bend = 0;
};

// The key nearest to the pitch, limited to 0 ... 127 (0 for a pitch that is not a number).
uint8_t nearestKey(double pitch);

// The bend value for an offset in semitones from a key, truncated toward zero
// and limited to -8192 ... 8191.
int16_t bendForOffset(double semitones, bendRange range);

// The nearest key and the bend that retunes it to the pitch.
midiPitch pitchToMidi(double pitch, bendRange range);

}  // namespace orel
