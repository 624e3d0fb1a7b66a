#pragma once
// What a MIDI file's messages tell of a channel's pitch: the bend range (RPN 0, 0),
// the bend, the tuning program and bank (RPN 3 and 4) and the scale/octave tuning;
// the tuning programs that MIDI Tuning Standard messages fill; the system-on messages.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace orel {

using keyTuning = std::array<double, 128>;  // the pitch of every key, in semitones

struct channelTuning {
  enum controlResult { consumed, kept, tuningChanged };

  uint8_t rpnMsb = 127, rpnLsb = 127;  // the selected registered parameter
  bool nrpn = false;                   // a non-registered parameter was selected after it
  double bendSemis = 2, bendCents = 0;
  int bend = 0;  // -8192 ... 8191
  uint8_t bankMsb = 0, bankLsb = 0;
  uint8_t program = 0, bank = 0;        // the tuning program and bank
  const keyTuning* table = nullptr;     // that program's tuning, when a message set one
  std::array<double, 12> octave{};      // scale/octave offsets by pitch class, semitones

  void setBendRange(double semitones) { bendSemis = semitones, bendCents = 0; }
  double range() const { return bendSemis + bendCents / 100; }
  double bendSemitones() const { return bend * range() / 8192; }
  double keyPitch(uint8_t key) const { return (table ? (*table)[key & 127] : (key & 127)) + octave[key % 12]; }
  // Follows a control change: parameter selection, data entry and bank select are
  // taken here; any other controller is kept for the song.
  controlResult controller(uint8_t number, uint8_t value);
};

// What a tuning message changed: the tables, or (scale/octave) the offsets of channels.
struct tuningChange {
  uint16_t channelMask = 0;
  std::array<double, 12> octave{};
};

class tuningTables {
 public:
  const keyTuning* find(uint8_t bank, uint8_t program) const;
  // Applies a MIDI Tuning Standard message (the bytes between 0xF0 and 0xF7): bulk
  // dump, single-note changes with and without bank, scale/octave in one and two
  // bytes. None when it is no such message, or too short for what it announces.
  std::optional<tuningChange> apply(std::string_view body);

 private:
  keyTuning& table(uint8_t bank, uint8_t program);
  std::unordered_map<int, std::unique_ptr<keyTuning>> tables_;
};

// The MIDI mode a system-on message (the bytes between 0xF0 and 0xF7) puts a device
// in: GM 0, GS 1, XG 2; -1 for any other message.
int64_t systemOnMode(std::string_view body);

}  // namespace orel
