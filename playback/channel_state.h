#pragma once
// Channel states (a virtual channel of the song, or a real MIDI channel of an
// output), the outputs, and the pure rules of channel choice.

#include <array>
#include <cstdint>
#include <optional>

#include "midi/midi_writer.h"
#include "tuning/retune.h"
#include "settings/tuning_method.h"
#include "tuning/mts.h"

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
  uint16_t notesOn = 0;  // output: notes sounding on the channel (more than one when shared)
};

extern const std::array<uint8_t, 16> mt32Programs;
extern const std::array<uint8_t, 16> mt32Pans;

// Default state of a channel for a mode; a mode without its own values (any
// number but 2, 3 and 4) gives the plain defaults.
channelState newChannelState(int64_t mode, int channel);

// What an output knows of one key of one of its channels.
struct keyState {
  uint8_t sounding = 0;     // notes on the key now
  int64_t lastNoteOff = 0;  // end of its last note plus the release length
  std::optional<mtsWord> tuned;  // the pitch an MTS output last tuned it to; none: not known
};
using channelKeys = std::array<keyState, 128>;

struct midiOutput {
  midiWriter* writer = nullptr;
  std::array<channelState, 16> channels;
  int64_t midiMode = 0;
  tuningMethod tuning = tuningMethod::bend;
  std::array<channelKeys, 16> keys;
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

// When every channel of the range is busy: a busy channel whose program,
// controllers, pressure and bend are those the note needs (v's, and `bend`), on
// which `key` is not sounding (any key, when `key` is above 127). The channel
// with the fewest notes wins, then the lowest. Never MIDI channel 10, nor in MPE.
std::optional<uint8_t> findSharableChannel(const midiOutput& o, const channelState& v, uint8_t lowest,
                                           uint8_t highest, int16_t bend, int key);

// The key an MTS note of the word sounds on: the key nearest to its pitch that no note
// holds and that is free (its last note and release are over) or already tuned to
// the pitch. None when every key is held or releasing at another pitch.
std::optional<uint8_t> pickMtsKey(const channelKeys& keys, mtsWord word, int64_t tick);

// Whether notes of a virtual channel on this output are tuned by MTS: drum
// channels, MPE and MT-32 stay on bends.
bool usesMts(const midiOutput& o, const channelState& v);

}  // namespace orel
