#pragma once
// The command table: the nine menus of the menu bar, each item with its label,
// whether it repeats while its key is held, and the action bound to the
// objects it works on.

#include <functional>
#include <memory>
#include <vector>

#include "audio/synth.h"

#include "ui/menu.h"

namespace orel {

struct dialog;
struct song;
struct patternEditor;
struct player;
class noteEntry;
struct recorder;
struct sessionState;
class midiDriver;
struct midiPorts;
class backgroundRender;
class songLoader;

// The long-lived objects the actions work on; owned by the entry routine.
struct commandTargets {
  dialog& dlg;
  song& sng;
  patternEditor& editor;
  sessionState& state;
  player* play = nullptr;         // absent only in tests
  midiDriver* driver = nullptr;   // absent when no MIDI system could be opened
  noteEntry* songEntry = nullptr;  // note entry on the song's keymap and on the percussion keymap
  noteEntry* percEntry = nullptr;
  midiPorts* ports = nullptr;      // absent only in tests
  backgroundRender* render = nullptr;  // absent only in tests
  std::function<synthOptions()> renderSynth;  // the SoundFont and gain in use now
  recorder* rec = nullptr;  // record mode and where recorded notes go; absent only in tests
  songLoader* loader = nullptr;  // absent only in tests
};

std::vector<menu> buildCommandTable(commandTargets& t);

}  // namespace orel
