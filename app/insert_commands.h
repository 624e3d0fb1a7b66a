#pragma once
// The Insert menu's commands, which ask for values in the prompt dialog and
// write one event at the cursor, and "Set controller...". A null player means
// the song's MIDI mode stands for the mode of every track.

#include <cstdint>

namespace orel {

struct dialog;
struct patternEditor;
struct player;

// The MIDI mode of the virtual channel of the track under the cursor
// (cursorTrackClick); the song's mode without a player.
int64_t cursorMidiMode(const patternEditor& ed, player* p);

void dialogInsertNote(dialog& d, patternEditor& ed, player* p);
void dialogInsertDrumNote(dialog& d, patternEditor& ed, player* p);
void insertNoteOff(dialog& d, patternEditor& ed, player* p);
void dialogInsertPitchBend(dialog& d, patternEditor& ed, player* p);
void dialogInsertProgramChange(dialog& d, patternEditor& ed, player* p);
void dialogInsertTempoChange(dialog& d, patternEditor& ed, player* p);
void dialogInsertControlChange(dialog& d, patternEditor& ed, player* p);
void dialogInsertAftertouch(dialog& d, patternEditor& ed, player* p);
void dialogInsertText(dialog& d, patternEditor& ed, player* p);
void dialogInsertReleaseLen(dialog& d, patternEditor& ed, player* p);
void dialogInsertMidiRange(dialog& d, patternEditor& ed, player* p);
void dialogInsertMidiOutput(dialog& d, patternEditor& ed, player* p);
void dialogInsertMidiMode(dialog& d, patternEditor& ed, player* p);
void dialogInsertMt32Reverb(dialog& d, patternEditor& ed, player* p);
void dialogSetController(dialog& d, patternEditor& ed, player* p);

}  // namespace orel
