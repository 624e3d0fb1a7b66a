/*
 * Turns the MIDI messages that concern tuning into per-channel state and shared tables of key
 * pitches. Control changes first select a parameter and then set its value, so their order
 * matters; a new tuning program or bank is reported back, for the caller to look the table up
 * again. System-exclusive bodies either fill a table or yield octave offsets, which the caller
 * gives to the channels in the mask.
 */
#include "song/midi_import_tuning.h"

namespace orel {
namespace {

// Reading past the end gives 0, so header bytes can be compared without a length check for each.
uint8_t at(std::string_view b, size_t i) { return i < b.size() ? static_cast<uint8_t>(b[i]) : 0; }

}  // namespace

channelTuning::controlResult channelTuning::controller(uint8_t number, uint8_t value) {
  switch (number) {
    case 0: bankMsb = value; return consumed;
    case 32: bankLsb = value; return consumed;
    case 101: rpnMsb = value, nrpn = false; return consumed;
    case 100: rpnLsb = value, nrpn = false; return consumed;
    case 99: case 98: nrpn = true; return kept;
    case 6: case 38: case 96: case 97: break;
    default: return kept;
  }
  // Data entry for a non-registered parameter stays in the song with the controllers 99 and 98
  // that selected it.
  if (nrpn) return kept;
  if (rpnMsb == 127 && rpnLsb == 127) return kept;  // data entry with nothing selected
  if (rpnMsb != 0) return consumed;
  // The two parts add up in range(): 12 by controller 6 and 50 by controller 38 make 12.5
  // semitones.
  if (rpnLsb == 0 && number == 6) bendSemis = value;
  else if (rpnLsb == 0 && number == 38) bendCents = value;
  else if (rpnLsb == 3 && number == 6) return program = value, tuningChanged;
  else if (rpnLsb == 4 && number == 6) return bank = value, tuningChanged;
  return consumed;
}

const keyTuning* tuningTables::find(uint8_t bank, uint8_t program) const {
  // Bank and program form one number: bank 1, program 3 is 128 + 3 = 131.
  auto it = tables_.find(bank << 7 | program);
  return it == tables_.end() ? nullptr : it->second.get();
}

keyTuning& tuningTables::table(uint8_t bank, uint8_t program) {
  auto& t = tables_[(bank & 127) << 7 | (program & 127)];
  // A new table gives each key its own number as pitch, so keys that no message sets sound as
  // usual. The table is held by pointer because channels keep its address while the map grows.
  if (!t) {
    t = std::make_unique<keyTuning>();
    for (int k = 0; k < 128; k++) (*t)[k] = k;
  }
  return *t;
}

std::optional<tuningChange> tuningTables::apply(std::string_view b) {
  if (b.size() < 4 || (at(b, 0) != 0x7E && at(b, 0) != 0x7F) || at(b, 2) != 0x08) return std::nullopt;
  // A key's pitch: a semitone and a 14-bit fraction; 7F 7F 7F leaves the key as it was.
  auto setKey = [](keyTuning& t, uint8_t key, uint8_t xx, uint8_t yy, uint8_t zz) {
    if (xx == 0x7F && yy == 0x7F && zz == 0x7F) return;
    // 3C 40 00 gives 60 + 8192 / 16384 = 60.5.
    t[key & 127] = xx + ((yy & 127) << 7 | (zz & 127)) / 16384.0;
  };
  auto singleNotes = [&](uint8_t bank, uint8_t program, size_t countAt) -> std::optional<tuningChange> {
    size_t n = at(b, countAt);
    // Checked before the table is touched, so a message cut short changes nothing.
    if (b.size() < countAt + 1 + 4 * n) return std::nullopt;
    keyTuning& t = table(bank, program);
    for (size_t i = 0, p = countAt + 1; i < n; i++, p += 4) setKey(t, at(b, p), at(b, p + 1), at(b, p + 2), at(b, p + 3));
    return tuningChange{};
  };
  auto channels = [&] {
    // Bit 0 is the first channel: byte 6 holds the first seven, byte 5 the next seven, byte 4 the
    // last two.
    return static_cast<uint16_t>((at(b, 4) & 3) << 14 | (at(b, 5) & 127) << 7 | (at(b, 6) & 127));
  };
  switch (at(b, 3)) {
    case 0x01: {  // bulk dump: program, a name of 16 bytes, 128 keys, checksum
      if (b.size() < 5 + 16 + 3 * 128) return std::nullopt;
      keyTuning& t = table(0, at(b, 4));
      for (int k = 0; k < 128; k++) setKey(t, static_cast<uint8_t>(k), at(b, 21 + 3 * k), at(b, 22 + 3 * k), at(b, 23 + 3 * k));
      return tuningChange{};
    }
    case 0x02: return singleNotes(0, at(b, 4), 5);
    case 0x07: return singleNotes(at(b, 4), at(b, 5), 6);
    case 0x08: {  // scale/octave, one byte per pitch class: 0x40 is no change, steps of a cent
      if (b.size() < 7 + 12) return std::nullopt;
      tuningChange c{channels()};
      for (int i = 0; i < 12; i++) c.octave[i] = (at(b, 7 + i) - 64) / 100.0;
      return c;
    }
    case 0x09: {  // scale/octave, two bytes: 0x2000 is no change, +-100 cents over 14 bits
      if (b.size() < 7 + 24) return std::nullopt;
      tuningChange c{channels()};
      // 30 00 gives (6144 - 8192) / 8192 = -0.25 semitones.
      for (int i = 0; i < 12; i++) c.octave[i] = ((at(b, 7 + 2 * i) << 7 | at(b, 8 + 2 * i)) - 8192) / 8192.0;
      return c;
    }
    default: return std::nullopt;
  }
}

int64_t systemOnMode(std::string_view b) {
  // GM system on (09 01) and GM2 system on (09 03), any device.
  if (b.size() == 4 && at(b, 0) == 0x7E && at(b, 2) == 0x09 && (at(b, 3) == 0x01 || at(b, 3) == 0x03)) return 0;
  if (b.size() == 9 && at(b, 0) == 0x41 && b.substr(2, 7) == std::string_view("\x42\x12\x40\x00\x7F\x00\x41", 7)) return 1;
  if (b.size() == 7 && at(b, 0) == 0x43 && (at(b, 1) & 0xF0) == 0x10 && b.substr(2) == std::string_view("\x4C\x00\x00\x7E\x00", 5))
    return 2;
  return -1;
}

}  // namespace orel
