// Note entry through a keymap: computer keys and MIDI notes become edits of the
// pattern and notes sounded on the player.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/globals.h"
#include "editor/note_entry.h"
#include "editor/patedit.h"
#include "platform/numbers.h"
#include "song/event_text.h"
#include "tuning/keymap.h"
#include "tuning/retune.h"
#include "ui/menu.h"

namespace orel {

namespace {

constexpr int chordSlots = 24;

void sendPlayEvent(patternEditor& ed, const trackEvent& e) {
  if (ed.audition) ed.audition(e);
}

void freeSlot(keymap& km, uint8_t slot) {
  if (slot < chordSlots) km.activeNotes[slot] = false;
}

// Ends the held note: the player gets a note-off for its track.
void releaseHeld(keymap& km, const std::shared_ptr<trackEvent>& held, patternEditor& ed) {
  sendPlayEvent(ed, trackEvent{.Type = noteOffEvent, .track = held->track});
  freeSlot(km, held->chordIndex);
}

}  // namespace

std::optional<double> pitchFromString(const keymap& km, std::string_view key, double base) {
  // A key whose offset is not a number (a keymap entry "nan") plays nothing.
  auto limit = [](double x) -> std::optional<double> {
    if (std::isnan(x)) return std::nullopt;
    return std::clamp(x, -24.0, 151.0);
  };
  if (const keyInfo* k = km.find(key)) return limit(km.adjustPerKeySig(k->pitch().semitones()) + base);
  if (key.size() > 1 && key[0] == 'm') {
    auto n = parseInt(key.substr(1), 0, 127);
    bool digitsOnly = std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (n.ok() && digitsOnly) return limit(km.adjustPerKeySig(km.midimap[static_cast<size_t>(n.value)]) + base);
  }
  return std::nullopt;
}

int getFirstFreeChordIndex(const keymap& km) {
  for (int i = 0; i < chordSlots; i++)
    if (!km.activeNotes[static_cast<size_t>(i)]) return i;
  return 0;
}

void clearActiveNotes(keymap& km) { km.activeNotes.fill(false); }

void processKeymapNoteOn(keymap& km, trackEvent& e, patternEditor& ed, bool keyjazz) {
  int lo = std::min(ed.cursorTrackClick, ed.cursorTrackDrag), hi = std::max(ed.cursorTrackClick, ed.cursorTrackDrag);
  int a = getFirstFreeChordIndex(km);
  e.chordIndex = static_cast<uint8_t>(a);
  e.track = lo + a;
  if (e.track > hi) {
    e.chordIndex = static_cast<uint8_t>(a - (e.track - hi));
    e.track = hi;
  }
  if (e.chordIndex < chordSlots) km.activeNotes[e.chordIndex] = true;
  // The new note takes over its track from any note still held there.
  for (auto it = km.keyNotes.begin(); it != km.keyNotes.end(); ++it)
    if (it->second->track == e.track) {
      freeSlot(km, it->second->chordIndex);
      km.keyNotes.erase(it);
      break;
    }
  for (auto& held : km.midiNotes)
    if (held && held->track == e.track) {
      freeSlot(km, held->chordIndex);
      held.reset();
      break;
    }
  if (keyjazz) sendPlayEvent(ed, e);
  else ed.writeEvent(e);
}

void keymapKey(keymap& km, const std::string& keyText, bool pressed, bool repeat, bool shiftHeld, patternEditor& ed,
               bool keyjazz) {
  if (repeat) return;
  std::string k = keyText;
  if (auto pos = k.find("Shift+"); pos != std::string::npos) k.erase(pos, 6);
  auto pitch = pitchFromString(km, k, ed.refPitch);
  if (!pitch) return;
  if (!pressed) {
    auto it = km.keyNotes.find(k);
    if (it == km.keyNotes.end()) return;
    auto held = it->second;
    km.keyNotes.erase(it);
    releaseHeld(km, held, ed);
    return;
  }
  const keyInfo* entry = km.find(k);
  if (!entry) return;
  if (entry->IsMod) {
    if (shiftHeld) ed.modifyRefPitch(*pitch - ed.refPitch);
    else ed.transposeSelection(*pitch - ed.refPitch);
    return;
  }
  if (km.isPerc != shiftHeld) return;
  trackEvent e;
  if (km.isPerc) {
    e.Type = drumNoteEvent;
    e.ByteData1 = nearestKey(*pitch);
    e.ByteData2 = ed.velocity;
  } else {
    e.Type = noteOnEvent;
    e.FloatData = *pitch;
    e.ByteData1 = ed.velocity;
  }
  setUiString(e, &km);
  processKeymapNoteOn(km, e, ed, keyjazz);
  km.keyNotes[k] = std::make_shared<trackEvent>(e);
}

void keymapMidi(keymap& km, const std::vector<uint8_t>& msg, bool shiftHeld, patternEditor& ed, bool keyjazz) {
  if (msg.empty()) return;
  uint8_t status = msg[0];
  bool noteOn = (status & 0xF0) == 0x90, noteOff = (status & 0xF0) == 0x80;
  if ((noteOn && msg.size() < 3) || (noteOff && msg.size() < 2) || (!noteOn && !noteOff)) return;
  uint8_t n = msg[1] & 0x7F;
  uint8_t v = msg.size() > 2 ? msg[2] : 0;
  int c = globals::midiInputChannelMode == midiInputChannels::octaves ? status & 0x0F : 0;
  if (noteOn && v > 0) {
    trackEvent e;
    if (shiftHeld) {
      e.Type = drumNoteEvent;
      e.ByteData1 = static_cast<uint8_t>((n + 12 * c) % 256);
      e.ByteData2 = v;
    } else {
      // An unmapped key of a Scala keyboard mapping plays nothing.
      if (std::isnan(km.midimap[n])) return;
      e.Type = noteOnEvent;
      e.FloatData = km.adjustPerKeySig(km.midimap[n]) + ed.refPitch + 12.0 * c;
      e.ByteData1 = v;
    }
    setUiString(e, &km);
    processKeymapNoteOn(km, e, ed, keyjazz);
    km.midiNotes[n] = std::make_shared<trackEvent>(e);
    return;
  }
  if (auto held = km.midiNotes[n]) {
    km.midiNotes[n].reset();
    releaseHeld(km, held, ed);
  }
}

void keymapKeyboardEvent(keymap& km, const SDL_Event& e, patternEditor& ed, bool keyjazz) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
  keymapKey(km, formatKeyEvent(e.key, true), e.type == SDL_KEYDOWN, e.key.repeat != 0,
            (e.key.keysym.mod & KMOD_SHIFT) != 0, ed, keyjazz);
}

void keymapMidiEvent(keymap& km, const std::vector<uint8_t>& msg, patternEditor& ed, bool keyjazz) {
  keymapMidi(km, msg, (SDL_GetModState() & KMOD_SHIFT) != 0, ed, keyjazz);
}

}  // namespace orel
