#pragma once
// The File menu's commands that touch files or replace the song.

namespace orel {

struct dialog;
struct song;
struct patternEditor;
struct player;

void dialogNew(dialog& d, song& s, patternEditor& ed, player& p);
void dialogOpen(dialog& d, song& s, patternEditor& ed, player& p);
void dialogSaveAs(dialog& d, song& s);
void dialogExportMidi(dialog& d, song& s, player& p);

}  // namespace orel
