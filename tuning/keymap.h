#pragma once
// A keymap: a tuning and keyboard layout. The song holds one; so does the
// percussion keymap.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tuning/pitch.h"

namespace orel {

struct keyInfo {
  std::string Key;    // the key's name, compared exactly
  bool IsMod = false; // a modifier key (written with a leading "*")
  double Interval = 0; // semitones of PitchSrc as of the last song save
  std::string Name;   // for notation; may be empty
  pitchPtr PitchSrc;  // may be shared with other entries
};

struct keymap {
  std::string Name;
  std::vector<keyInfo> Items;
  std::array<double, 128> midimap{};
  bool isPerc = false;
  std::map<double, pitchPtr> keySig;

  // Rebuilds midimap from the MIDI rows ("m0" to "m127"); implemented in tuning/.
  void setMidiPattern();
};

// An empty keymap of the given name.
std::shared_ptr<keymap> newEmptyKeymap(const std::string& name);

}  // namespace orel
