#pragma once
// The system messages of the MIDI modes: system-on, Roland system exclusive
// with its checksum, and the pitch-bend range.

#include <cstdint>
#include <span>
#include <vector>

#include "playback/channel_state.h"

namespace orel {

// The bytes between 0xF0 and 0xF7 of a mode's system-on message; empty for MPE
// and for numbers without one.
std::span<const uint8_t> systemOnMessage(int64_t mode);

// (128 - sum of the bytes modulo 128) modulo 128: the bytes and it add up to a multiple of 128.
uint8_t calcRolandChecksum(std::span<const uint8_t> bytes);

// One system-exclusive message. In MT-32 mode a message of more than 4 bytes
// gets the Roland checksum of its bytes from the fifth on. A failed write is
// reported on standard error.
void sysex(std::vector<uint8_t> bytes, midiWriter& w, int64_t mode);

// Resets the device of a writer for a mode: the system-on message; MT-32 adds
// its partial reserve, MPE configures a lower zone of 15 member channels.
void sendSystemOn(midiWriter& w, int64_t mode);

// Pitch-bend sensitivity (RPN 0,0) on each of the 16 channels in turn.
void sendPitchBendRPN(midiOutput& o, int64_t semitones, int64_t cents);

// Tuning program select (RPN 0,3) on each of the 16 channels: channel c plays program c.
void sendTuningProgramRPN(midiOutput& o);

}  // namespace orel
