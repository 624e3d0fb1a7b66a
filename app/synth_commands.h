#pragma once
// The MIDI menu's command for the built-in synthesizer.

namespace orel {

struct dialog;
struct midiPorts;

// "Choose SoundFont...": a path prompt completing the SoundFonts in the data tree's assets
// and the system's; the choice loads into every synthesizer output at once and is written
// to config/settings.csv. A SoundFont that does not load changes nothing.
void dialogChooseSoundFont(dialog& d, midiPorts* ports);

}  // namespace orel
