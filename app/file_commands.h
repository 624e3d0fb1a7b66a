#pragma once
// The File menu's commands that touch files or replace the song.

#include <string>

#include "platform/error.h"

namespace orel {

struct dialog;
struct song;
struct patternEditor;
struct player;
struct sessionState;

// Reads the song file at the path into the song as Open does: once the file is
// open playback stops; after a successful decode the editor is reset and the
// outputs get the system-on messages of the song's mode and the bend range.
// Messages name the file as shown (the path when no name is given).
error loadSongFile(const std::string& path, song& s, patternEditor& ed, player& p, const std::string& shownName = "");

// Each remembers the file names in the session state that the next ones offer.
void dialogNew(dialog& d, sessionState& ss, song& s, patternEditor& ed, player& p);
void dialogOpen(dialog& d, sessionState& ss, song& s, patternEditor& ed, player& p);
void dialogSaveAs(dialog& d, sessionState& ss, song& s);
void dialogExportMidi(dialog& d, sessionState& ss, song& s, player& p);

}  // namespace orel
