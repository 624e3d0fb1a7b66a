#pragma once
// The Keymap menu's commands: load, save, import, remap, generate, show and key-sign.

#include <memory>

namespace orel {

struct dialog;
struct song;
struct patternEditor;
struct keymap;

// Makes k the song's keymap: the notes are named again and the root's text follows.
void installKeymap(song& s, patternEditor& ed, std::shared_ptr<keymap> k);

void dialogLoadKeymap(dialog& d, song& s, patternEditor& ed);
void dialogSaveKeymap(dialog& d, song& s);
void dialogImportScala(dialog& d, song& s, patternEditor& ed);
// Writes the keymap as NAME.scl and NAME.kbm in the keymaps directory.
void dialogExportScala(dialog& d, song& s);
void dialogRemapKey(dialog& d, song& s, patternEditor& ed);
void dialogGenerateEqualDivision(dialog& d, song& s, patternEditor& ed);
void dialogGenerateRank2(dialog& d, song& s, patternEditor& ed);
void dialogGenerateIsomorphic(dialog& d, song& s, patternEditor& ed);
void dialogDisplayKeymap(dialog& d, song& s);
// The keymap's pitches in one period beside 12-EDO, in a panel any key closes.
void dialogShowTuning(dialog& d, song& s);
void dialogKeySignature(dialog& d, song& s);

}  // namespace orel
