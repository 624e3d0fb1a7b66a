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
class songLoader;

// Each remembers the file names in the session state that the next ones offer.
void dialogNew(dialog& d, sessionState& ss, song& s, patternEditor& ed, player& p);
// Open loads the song in the background (app/song_loader.h).
void dialogOpen(dialog& d, sessionState& ss, song& s, songLoader& loader);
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
