// Note entry through a keymap: computer keys and MIDI notes become edits of the
// pattern and notes sounded through the editor's audition.

#include "editor/note_entry.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "editor/patedit.h"
#include "platform/numbers.h"
#include "song/event_text.h"
#include "text/key_text.h"
#include "tuning/keymap.h"
#include "tuning/retune.h"

namespace orel {

namespace {

// Turns computer key presses and MIDI messages into note events pitched through the keymap, and
// remembers each held note until its release or until another note takes its track. Both inputs
// meet in noteOn, which picks a chord slot, spreads the notes of a chord over the selected tracks,
// and either sounds the note or writes it to the pattern. The two tables of held notes share the
// slots. Sounding goes through the editor's audition callback and is skipped when none is set.
void sendPlayEvent(patternEditor& ed, const trackEvent& e) {
  if (ed.audition) ed.audition(e);
}

// An SDL event's time (milliseconds of SDL_GetTicks when SDL queued it) on the steady clock.
recorder::clock::time_point sdlEventTime(uint32_t stamp) {
  auto now = recorder::clock::now();
  uint32_t ago = SDL_GetTicks() - stamp;  // wraps as the stamps do
  if (ago > 60'000) ago = 0;              // not an SDL stamp (a synthetic event)
  return now - std::chrono::milliseconds(ago);
}

}  // namespace

std::optional<midiInputChannels> midiInputChannelsNamed(std::string_view text) {
  if (text == "ignore") return midiInputChannels::ignore;
  if (text == "octaves") return midiInputChannels::octaves;
  return std::nullopt;
}

std::optional<double> pitchFromString(const keymap& km, std::string_view key, double base) {
  // A key whose offset is not a number (a keymap entry "nan") plays nothing.
  auto limit = [](double x) -> std::optional<double> {
    // The test comes before the clamp because std::clamp hands a NaN back unchanged.
    if (std::isnan(x)) return std::nullopt;
    return std::clamp(x, -24.0, 151.0);
  };
  if (const keyInfo* k = km.find(key)) return limit(km.adjustPerKeySig(k->pitch().semitones()) + base);
  if (key.size() > 1 && key[0] == 'm') {
    // A name such as "m60" takes the pitch of MIDI key 60; the digit check turns away a sign or
    // other stray characters.
    auto n = parseInt(key.substr(1), 0, 127);
    bool digitsOnly = std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (n.ok() && digitsOnly) return limit(km.adjustPerKeySig(km.midimap[static_cast<size_t>(n.value)]) + base);
  }
  return std::nullopt;
}

noteEntry::noteEntry(const std::shared_ptr<keymap>* source, bool percussion, midiInputChannels channels)
    : source_(source), percussion_(percussion), channels_(channels) {}

void noteEntry::freeSlot(uint8_t slot) {
  if (slot < chordSlots) activeNotes_[slot] = false;
}

// Ends the held note: the player gets a note-off for its track; a recorded note
// gets its note-off written.
void noteEntry::releaseHeld(const std::shared_ptr<trackEvent>& held, patternEditor& ed, recorder::clock::time_point at) {
  sendPlayEvent(ed, trackEvent{.Type = noteOffEvent, .track = held->track});
  freeSlot(held->chordIndex);
  if (held->Tick >= 0) recordRelease(*held, ed, at);
}

std::optional<int64_t> noteEntry::recordTick(const patternEditor& ed, recorder::clock::time_point at) const {
  if (!recorder_ || !recorder_->on || !recorder_->tickAt) return std::nullopt;
  auto heard = recorder_->tickAt(at);
  if (!heard) return std::nullopt;
  int64_t t = std::max<int64_t>(*heard, 0);
  if (recorder_->quantize) t = ed.roundTickToDivision(t);
  // Rounded up to a loop's end, a note belongs to the start of the next pass.
  if (auto loop = recorder_->loopRange ? recorder_->loopRange() : std::nullopt; loop && t >= loop->second)
    t = loop->first + (t - loop->first) % (loop->second - loop->first);
  return t;
}

// Where the key went up, and (quantized) at least one division after the note's own
// row. A key held over a loop's seam has had its note ended there: nothing is written;
// a note rounded up to the start of the next pass ends a division after it.
void noteEntry::recordRelease(const trackEvent& held, patternEditor& ed, recorder::clock::time_point at) const {
  if (!recorder_ || !recorder_->on || !recorder_->tickAt) return;
  auto heard = recorder_->tickAt(at);
  if (!heard) return;
  int64_t t = *heard;
  auto loop = recorder_->loopRange ? recorder_->loopRange() : std::nullopt;
  if (loop) {
    int64_t half = (loop->second - loop->first) / 2;
    if (held.Tick - t > half) return;
    // A note rounded up to the next pass's start, released before the seam.
    if (t - held.Tick > half) t = held.Tick;
  }
  int64_t row = ticksPerBeat / std::max(ed.division, 1);
  if (recorder_->quantize) t = std::max(ed.roundTickToDivision(t), held.Tick + row);
  else t = std::max(t, held.Tick + 1);
  if (loop) t = std::min(t, loop->second);
  ed.recordEvent(trackEvent{.Type = noteOffEvent, .track = held.track}, t);
}

int noteEntry::firstFreeChordIndex() const {
  for (int i = 0; i < chordSlots; i++)
    if (!activeNotes_[static_cast<size_t>(i)]) return i;
  // With all slots taken the note gets slot 0, and so displaces whatever is held on the first
  // selected track.
  return 0;
}

void noteEntry::noteOn(trackEvent& e, patternEditor& ed, bool keyjazz, recorder::clock::time_point at) {
  int lo = std::min(ed.cursorTrackClick, ed.cursorTrackDrag), hi = std::max(ed.cursorTrackClick, ed.cursorTrackDrag);
  int a = firstFreeChordIndex();
  e.chordIndex = static_cast<uint8_t>(a);
  e.track = lo + a;
  if (e.track > hi) {
    e.chordIndex = static_cast<uint8_t>(a - (e.track - hi));
    e.track = hi;
  }
  if (e.chordIndex < chordSlots) activeNotes_[e.chordIndex] = true;
  // The new note takes over its track from any note still held there.
  for (auto it = keyNotes_.begin(); it != keyNotes_.end(); ++it)
    if (it->second->track == e.track) {
      freeSlot(it->second->chordIndex);
      keyNotes_.erase(it);
      break;
    }
  for (auto& held : midiNotes_)
    if (held && held->track == e.track) {
      freeSlot(held->chordIndex);
      held.reset();
      break;
    }
  std::optional<int64_t> recorded = keyjazz ? std::nullopt : recordTick(ed, at);
  if (keyjazz) sendPlayEvent(ed, e);
  else if (recorded) ed.recordEvent(e, *recorded);
  else ed.writeEvent(e);
  // The held copy keeps the tick it was recorded at; -1: not recorded.
  e.Tick = recorded.value_or(-1);
}

void noteEntry::key(const std::string& keyText, bool pressed, bool repeat, bool shiftHeld, patternEditor& ed,
                    bool keyjazz, recorder::clock::time_point at) {
  if (repeat) return;
  const keymap& km = playing();
  std::string k = keyText;
  if (auto pos = k.find("Shift+"); pos != std::string::npos) k.erase(pos, 6);
  auto pitch = pitchFromString(km, k, ed.refPitch);
  if (!pitch) return;
  if (!pressed) {
    auto it = keyNotes_.find(k);
    if (it == keyNotes_.end()) return;
    auto held = it->second;
    keyNotes_.erase(it);
    releaseHeld(held, ed, at);
    return;
  }
  const keyInfo* entry = km.find(k);
  if (!entry) return;
  if (entry->IsMod) {
    if (shiftHeld) ed.modifyRefPitch(*pitch - ed.refPitch);
    else ed.transposeSelection(*pitch - ed.refPitch);
    return;
  }
  if (percussion_ != shiftHeld) return;
  trackEvent e;
  if (percussion_) {
    e.Type = drumNoteEvent;
    e.ByteData1 = nearestKey(*pitch);
    e.ByteData2 = ed.velocity;
  } else {
    e.Type = noteOnEvent;
    e.FloatData = *pitch;
    e.ByteData1 = ed.velocity;
  }
  setUiString(e, &km);
  noteOn(e, ed, keyjazz, at);
  keyNotes_[k] = std::make_shared<trackEvent>(e);
}

void noteEntry::midi(const std::vector<uint8_t>& msg, bool shiftHeld, patternEditor& ed, bool keyjazz,
                     recorder::clock::time_point at) {
  if (msg.empty()) return;
  const keymap& km = playing();
  uint8_t status = msg[0];
  bool isNoteOn = (status & 0xF0) == 0x90, isNoteOff = (status & 0xF0) == 0x80;
  if ((isNoteOn && msg.size() < 3) || (isNoteOff && msg.size() < 2) || (!isNoteOn && !isNoteOff)) return;
  uint8_t n = msg[1] & 0x7F;
  uint8_t v = msg.size() > 2 ? msg[2] : 0;
  int c = channels_ == midiInputChannels::octaves ? status & 0x0F : 0;
  if (isNoteOn && v > 0) {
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
    noteOn(e, ed, keyjazz, at);
    midiNotes_[n] = std::make_shared<trackEvent>(e);
    return;
  }
  if (auto held = midiNotes_[n]) {
    midiNotes_[n].reset();
    releaseHeld(held, ed, at);
  }
}

void noteEntry::keyboardEvent(const SDL_Event& e, patternEditor& ed, bool keyjazz) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
  key(formatKeyEvent(e.key, true), e.type == SDL_KEYDOWN, e.key.repeat != 0, (e.key.keysym.mod & KMOD_SHIFT) != 0, ed,
      keyjazz, sdlEventTime(e.key.timestamp));
}

void noteEntry::midiEvent(const std::vector<uint8_t>& msg, patternEditor& ed, bool keyjazz,
                          recorder::clock::time_point at) {
  midi(msg, (SDL_GetModState() & KMOD_SHIFT) != 0, ed, keyjazz, at);
}

}  // namespace orel
