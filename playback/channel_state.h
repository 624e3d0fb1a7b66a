#pragma once
// Channel states (a virtual channel of the song, or a real MIDI channel of an
// output), the outputs, and the pure rules of channel choice.

#include <array>
#include <cstdint>

#include "platform/midi_writer.h"
#include "tuning/retune.h"

namespace orel {

struct channelState {
  int64_t lastNoteOff = 0;  // end of the last note plus release; -1 while a note sounds
  uint32_t program = 0;     // program in bits 0-7, bank MSB in 8-15, bank LSB in 16-23
  std::array<uint8_t, 128> controllers{};
  int16_t bend = 0;
  uint8_t pressure = 0;
  std::array<uint8_t, 128> keyPressure{};
  int64_t releaseLen = 0;
  uint8_t midiMin = 0;
  uint8_t midiMax = 15;
  int output = 0;
  int64_t midiMode = 0;
};

extern const std::array<uint8_t, 16> mt32Programs;
extern const std::array<uint8_t, 16> mt32Pans;

// Default state of a channel for a mode; a mode without its own values (any
// number but 2, 3 and 4) gives the plain defaults.
channelState newChannelState(int64_t mode, int channel);

struct midiOutput {
  midiWriter* writer = nullptr;
  std::array<channelState, 16> channels;
  int64_t midiMode = 0;
};

// 12 semitones in MT-32 mode, the player's pitchBendSemitones otherwise.
int64_t getBendSemitones(int64_t mode, int64_t pitchBendSemitones);

struct channelPick {
  uint8_t channel = 0;
  bool noneFree = false;
};

// The free channel of the range that has been silent longest, never MIDI
// channel 10; MT-32 keeps to channels 2 to 9 and MPE to 2 to 16.
channelPick pickInactiveChannel(const std::array<channelState, 16>& channels, uint8_t lowest, uint8_t highest,
                                int64_t mode);

}  // namespace orel
