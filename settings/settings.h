#pragma once
// The settings record, read from the built-in and the disk "config/settings.csv".

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "formats/csv.h"
#include "platform/error.h"
#include "settings/tuning_method.h"

namespace orel {

// One entry of MidiOutPortNumber: the built-in synthesizer (the word "synth") or a port number.
struct midiOutChoice {
  bool synth = false;
  int64_t port = 0;
  bool operator==(const midiOutChoice&) const = default;
};

struct settings {
  int64_t AudioBufferFrames = 0;
  int64_t AutosaveSeconds = 0;
  uint32_t ColorBeat = 0;
  uint32_t ColorBg1 = 0;
  uint32_t ColorBg2 = 0;
  uint32_t ColorFg = 0;
  uint32_t ColorPlayPos = 0;
  uint32_t ColorSelect = 0;
  std::string DefaultKeymap;
  std::string PercussionKeymap;
  std::string Font;
  int64_t FontSize = 0;
  int64_t MessageDuration = 0;
  int64_t MetronomeBeatsPerBar = 0;
  std::string MetronomeKeys;  // the accent's key and the other beats' key
  int64_t MidiInPortNumber = 0;
  std::string MidiInputChannels;
  std::string MidiOutPortNumber;
  std::string MidiOutTuning;  // one method per MidiOutPortNumber entry: "bend" or "mts"
  int64_t OffDivisionAlpha = 0;
  int64_t PitchBendSemitones = 0;
  int64_t RecordQuantize = 0;  // recorded notes: 1 to the editor's division, 0 to the nearest tick
  int64_t ShiftScrollMult = 0;
  std::string SoundFont;
  double SynthGain = 0;
  int64_t UndoBufferSize = 0;
  int64_t WindowHeight = 0;
  int64_t WindowWidth = 0;

  using warnFunc = std::function<void(const std::string&)>;

  void applyRecords(const csvRecords& records, const warnFunc& warn);
  result<std::vector<midiOutChoice>> parsedMidiOutPortNumbers() const;
  // The method of each MidiOutPortNumber entry in order (skipped entries included);
  // entries without a word, and words that name no method, get bend.
  std::vector<tuningMethod> midiOutTunings(size_t entries) const;
  // The method of each output by output index, for exports and renders made without
  // opening ports: the outputs are the entries of MidiOutPortNumber that name a port
  // (not -1) or the synthesizer, in order. Empty when MidiOutPortNumber does not parse.
  std::vector<tuningMethod> outputTunings() const;
  // The SoundFont file: SoundFont as written when absolute, else in the data tree's assets.
  std::string soundFontPath() const;

  // Every field as a record (key, value) in field order; colours as "#rrggbbaa".
  csvRecords records() const;
};

// "76 77": two MIDI keys 0 to 127 separated by a single space.
std::optional<std::pair<uint8_t, uint8_t>> parseKeyPair(std::string_view text);

// The settings path on disk, from the data tree.
const std::string& settingsPath();

// A SoundFont setting as a path: absolute as written, else in the data tree's assets.
std::string soundFontFile(const std::string& setting);

// Built-in values first, then the disk file; problems go to warn.
settings loadSettings(const settings::warnFunc& warn);

// The settings file's text with the record of `key` set to `value`: the first record of
// that key is replaced in place, or one is added at the end; every other line (records,
// comments, blank lines) stays as it was, line ends included.
std::string withSetting(const std::string& fileText, const std::string& key, const std::string& value);
// Writes one setting into the settings file on disk that way (creating it if absent).
error saveSetting(const std::string& key, const std::string& value);

}  // namespace orel
