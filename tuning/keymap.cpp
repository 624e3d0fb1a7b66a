#include "tuning/keymap.h"

namespace orel {

std::shared_ptr<keymap> newEmptyKeymap(const std::string& name) {
  auto k = std::make_shared<keymap>();
  k->Name = name;
  return k;
}

}  // namespace orel

namespace orel {

// Placeholder until the MIDI rows are implemented: every note at its own key.
void keymap::setMidiPattern() {
  for (size_t i = 0; i < midimap.size(); i++) midimap[i] = static_cast<double>(i) - 60;
}

}  // namespace orel
