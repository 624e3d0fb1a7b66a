#pragma once
// The display text of events (their uiString), as the pattern grid shows it.

#include <cstdint>
#include <string>

#include "song/song.h"

namespace orel {

struct keymap;

// Note names of the twelve pitch classes, from C.
extern const char* const pitchClassNames[12];

// Name of a text event's meta-event type (1 to 9); "UNKNOWN" for any other.
const char* textTypeName(uint8_t type);

// A drum key as pitch class and octave with no separator: 36 is "C3", 42 "F#3".
std::string formatDrumPitch(uint8_t key);

// Sets uiString from the event's kind and data. Notes and pitch bends are named
// by the keymap when it can; without a keymap their text is left as it was.
void setUiString(trackEvent& e, const keymap* km);

// Names a note or pitch bend by the keymap ("C5 100", "bend C#5"). When the
// keymap has no name for the pitch the event is left as it was and the result is false.
bool renameNote(trackEvent& e, const keymap& km);

// The event after setUiString.
trackEvent newTrackEvent(trackEvent e, const keymap* km);

// setUiString with the song's keymap for every note and pitch bend. The caller
// holds the song's mutex (the player reads the events).
void renameNotes(song& s);

// setUiString with the keymap for every note and pitch bend of the list; without
// a keymap the texts stay.
void renameEvents(std::vector<trackEvent>& events, const keymap* km);

}  // namespace orel
