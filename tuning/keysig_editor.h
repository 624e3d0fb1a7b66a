#pragma once
// The logic of the key-signature dialog: keys and accidentals entered one at a
// time change a working copy of the keymap's key signature, and the second
// prompt line shows the classes entered so far by name. The prompt dialog holds
// one of these while it is in key-signature mode and forwards its keys here.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tuning/keymap.h"

namespace orel {

inline constexpr std::string_view keySigPrompt = "Input keys and accidentals, then press Enter:";

struct keySigEditor {
  std::shared_ptr<orel::keymap> keymap;  // the song's keymap
  keySignature keySig;                   // the working copy, applied on Enter
  std::vector<double> keySigNotes;       // pitch classes entered in this dialog, in order
  std::string line = "...";              // the second prompt line
};

// Opens the editor on a keymap: a copy of its key signature, no classes entered.
keySigEditor newKeySigEditor(std::shared_ptr<keymap> km);

// One key: an accidental (modifier) applies its offset to every class entered so
// far; a note key enters its pitch class once. Returns whether the prompt line
// was rebuilt (a class entered again changes nothing).
bool handleKeySigKey(keySigEditor& ed, const pitchSrc& p, bool isMod);

// A computer key, named as the dialog names keys ("Shift+" kept): the entry with
// that key, if the keymap has one, goes to handleKeySigKey. Returns whether it did.
bool handleKeySigKeyText(keySigEditor& ed, std::string_view keyText);

// A MIDI message of at least two bytes, its second byte the note n: the row "m<n>"
// if the keymap has one, else the MIDI map's offset for n. Returns whether it was taken.
bool handleKeySigMidi(keySigEditor& ed, std::span<const uint8_t> message);

// Enter: a copy of the keymap with the working copy as its key signature, to
// swap in for the keymap.
std::shared_ptr<keymap> applyKeySig(const keySigEditor& ed);

}  // namespace orel
