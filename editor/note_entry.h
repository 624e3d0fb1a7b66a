#pragma once
// Note entry: computer keys and MIDI keys played like an instrument through a
// keymap. Chords spread over the selected tracks; modifier keys transpose.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;

namespace orel {

struct keymap;
struct patternEditor;
struct trackEvent;

// The pitch a key plays: its offset under the key signature plus base, limited
// to -24 ... 151; "m<n>" names a MIDI row. Nothing when the keymap lacks the key.
std::optional<double> pitchFromString(const keymap& km, std::string_view key, double base);

int getFirstFreeChordIndex(const keymap& km);
void clearActiveNotes(keymap& km);

// Places a new note in the chord (its track and chord slot are set), then writes
// it, or with keyjazz only sounds it.
void processKeymapNoteOn(keymap& km, trackEvent& e, patternEditor& ed, bool keyjazz);

// A computer key by its text (modifiers joined with "+", scancode name last).
void keymapKey(keymap& km, const std::string& keyText, bool pressed, bool repeat, bool shiftHeld, patternEditor& ed,
               bool keyjazz);
// One MIDI message from the input port; shiftHeld is the computer keyboard's Shift state.
void keymapMidi(keymap& km, const std::vector<uint8_t>& msg, bool shiftHeld, patternEditor& ed, bool keyjazz);

// SDL entry points of the main loop.
void keymapKeyboardEvent(keymap& km, const SDL_Event& e, patternEditor& ed, bool keyjazz);
void keymapMidiEvent(keymap& km, const std::vector<uint8_t>& msg, patternEditor& ed, bool keyjazz);

}  // namespace orel
