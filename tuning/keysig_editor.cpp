/*
 * Collects a key signature in a working copy, so the keymap being edited stays as it was until
 * applyKeySig returns a changed copy. Computer keys and MIDI messages are first resolved to a
 * pitch, then both go through handleKeySigKey, which updates the classes or their offsets and has
 * rebuildLine remake the prompt text.
 */
#include "tuning/keysig_editor.h"

#include <algorithm>
#include <cmath>

#include "platform/format.h"

namespace orel {

namespace {

void rebuildLine(keySigEditor& ed) {
  std::string line;
  for (double n : ed.keySigNotes) {
    double a = n;
    // The offset may come from the keymap's own signature, not only from accidentals entered here.
    if (auto it = ed.keySig.find(n); it != ed.keySig.end() && it->second) a = n + it->second->semitones();
    std::string word = ed.keymap ? ed.keymap->notatePitch(false, a) : "";
    if (word.empty()) word = formatFloat2(a);
    line += (line.empty() ? "" : " ") + word;
  }
  ed.line = line;
}

}  // namespace

keySigEditor newKeySigEditor(std::shared_ptr<keymap> km) {
  keySigEditor ed;
  if (km) ed.keySig = copyKeySig(km->keySig);
  ed.keymap = std::move(km);
  return ed;
}

bool handleKeySigKey(keySigEditor& ed, const pitchSrc& p, bool isMod) {
  if (isMod) {
    for (double n : ed.keySigNotes) {
      auto& held = ed.keySig[n];
      // Offsets add up: a modifier of +1 entered twice gives +2. The stored pitch is const, so a
      // new one replaces it.
      held = sharePitch((held ? *held : pitchSrc{}).add(p));
    }
  } else {
    double pc = foldPitchClass(p.semitones());
    if (std::isnan(pc)) return false;  // no class (an infinite or undefined pitch) to sign
    if (std::find(ed.keySigNotes.begin(), ed.keySigNotes.end(), pc) != ed.keySigNotes.end()) return false;
    ed.keySigNotes.push_back(pc);
  }
  rebuildLine(ed);
  return true;
}

bool handleKeySigKeyText(keySigEditor& ed, std::string_view keyText) {
  if (!ed.keymap) return false;
  const keyInfo* k = ed.keymap->find(keyText);
  if (!k) return false;
  handleKeySigKey(ed, k->pitch(), k->IsMod);
  return true;
}

bool handleKeySigMidi(keySigEditor& ed, std::span<const uint8_t> message) {
  if (!ed.keymap || message.size() < 2) return false;
  uint8_t n = message[1];
  // The row is tried first because only a row can carry IsMod; the map holds bare semitones.
  if (const keyInfo* k = ed.keymap->find(strprintf("m%d", n))) {
    handleKeySigKey(ed, k->pitch(), k->IsMod);
    return true;
  }
  if (n > 127) return false;  // a status byte where a note should be: no note of the map
  handleKeySigKey(ed, plainPitch(ed.keymap->midimap[n]), false);
  return true;
}

std::shared_ptr<keymap> applyKeySig(const keySigEditor& ed) {
  if (!ed.keymap) return nullptr;
  auto km = std::make_shared<keymap>(*ed.keymap);
  km->keySig = ed.keySig;
  return km;
}

}  // namespace orel
