#pragma once
// The File menu's commands that touch files or replace the song.

#include <functional>
#include <string>

#include "audio/synth.h"

#include "platform/error.h"

namespace orel {

struct dialog;
struct song;
struct patternEditor;
struct player;
struct sessionState;
class backgroundRender;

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
// Replaces the song by a MIDI file's, after the unsaved-changes question: a name
// alone from exports/, a path from the working directory; then asks the bend range
// the file's channels have until it sets one. The song keeps its keymap.
void dialogImportMidi(dialog& d, sessionState& ss, song& s, patternEditor& ed, player& p);
// Renders a copy of the song, taken on confirmation, to NAME.wav or NAME.flac in the
// background, with the SoundFont and gain that synthNow gives then and the player's options.
void dialogExportAudio(dialog& d, sessionState& ss, song& s, player& p, backgroundRender& r,
                       const std::function<synthOptions()>& synthNow);

}  // namespace orel
