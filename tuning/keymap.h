#pragma once
// A keymap: a tuning and keyboard layout. The song holds one; so does the
// percussion keymap. A keymap is a plain value: a change builds a new one, which
// is swapped in.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/csv.h"
#include "platform/error.h"
#include "tuning/pitch.h"

namespace orel {

struct keyInfo {
  std::string Key;    // the key's name, compared exactly
  bool IsMod = false; // a modifier key (written with a leading "*")
  double Interval = 0; // semitones of PitchSrc as of the last song save
  std::string Name;   // for notation; may be empty
  pitchPtr PitchSrc;  // may be shared with other entries

  // The offset; the all-zero value if PitchSrc is missing.
  const pitchSrc& pitch() const;
};

// Pitch classes in semitones ([0, 12)) to the offsets that shift them.
using keySignature = std::map<double, pitchPtr>;

// The keyboard layout: four rows of ten keys, top to bottom.
inline constexpr std::array<std::array<std::string_view, 10>, 4> keyboardRows{{
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
    {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"},
    {"A", "S", "D", "F", "G", "H", "J", "K", "L", ";"},
    {"Z", "X", "C", "V", "B", "N", "M", ",", ".", "/"},
}};
// The zigzags over the top two rows and the bottom two rows; lowerKeys[i] is
// the key one octave below upperKeys[i].
inline constexpr std::array<std::string_view, 19> upperKeys{"Q", "2", "W", "3", "E", "4", "R", "5", "T", "6",
                                                            "Y", "7", "U", "8", "I", "9", "O", "0", "P"};
inline constexpr std::array<std::string_view, 19> lowerKeys{"Z", "S", "X", "D", "C", "F", "V", "G", "B", "H",
                                                            "N", "J", "M", "K", ",", "L", ".", ";", "/"};

// Where keymap files live below the data tree (and inside the built-in configuration).
inline constexpr std::string_view keymapsDir = "config/keymaps";

struct keymap {
  std::string Name;
  std::vector<keyInfo> Items;
  std::array<double, 128> midimap{};
  keySignature keySig;

  // The first entry with exactly this key, or null. Every lookup by key uses this.
  const keyInfo* find(std::string_view key) const;
  keyInfo* find(std::string_view key);

  // Appends the good records as entries; returns one "bad keymap record: %q" text per bad one.
  std::vector<std::string> applyRecords(const csvRecords& records);
  // The records that represent the keymap in a file.
  csvRecords genRecords() const;
  // Writes genRecords to the file in the keymaps directory.
  error write(const std::string& fileName) const;
  // genRecords as CSV text with LF line ends and no final line feed.
  std::string String() const;

  // Whether the lower zigzag merely repeats the upper zigzag an octave lower.
  bool areOctavesDuplicated() const;
  // Fills in the lower zigzag from the upper one, unless the keymap lays out both.
  void duplicateOctave(const pitchSrc& octave);

  // Rebuilds midimap from the MIDI rows ("m0" to "m127").
  void setMidiPattern();
  void repeatMidiPattern(int lo, int hi);

  // The note name of a pitch in semitones (with the octave number if asked), or
  // empty when the keymap cannot name it. See tuning/notation.cpp.
  std::string notatePitch(bool octave, double x) const;
  std::string notatePitchHelper(bool pitchText, bool octave, double x) const;
  std::string notatePitchWithMods(bool pitchText, bool octave, const std::vector<const keyInfo*>& mods,
                                  double x) const;
  // The pitch or offset shifted by the key signature.
  double adjustPerKeySig(double x) const;
};

// The note number of a MIDI row key ("m" and decimal digits, at most 255), or -1.
int midiRowNumber(std::string_view key);
// A key that names a MIDI row "m0" to "m127".
inline bool isMidiRowKey(std::string_view key) {
  int n = midiRowNumber(key);
  return n >= 0 && n < 128;
}

// An empty keymap of the given name.
std::shared_ptr<keymap> newEmptyKeymap(const std::string& name);

// Loads a keymap file: the copy on disk in the keymaps directory, else the
// built-in copy. A keymap is always returned (named "none" and empty when
// neither reads); the error lists the bad records, one per line.
std::pair<std::shared_ptr<keymap>, error> newKeymap(const std::string& fileName);

// The records of a keymap file as newKeymap finds them.
result<csvRecords> readKeymapRecords(const std::string& fileName);

// What newKeymap does with the records it read: apply them, fill in the lower
// octave, build the MIDI map.
std::pair<std::shared_ptr<keymap>, error> keymapFromRecords(const std::string& name, const csvRecords& records);

// The keymap name of a file name: its last path element with the first ".csv" removed.
std::string keymapNameOf(const std::string& fileName);

// A copy of a key signature with copied values.
keySignature copyKeySig(const keySignature& m);

}  // namespace orel
