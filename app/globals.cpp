/*
 * Matches the setting's text exactly against two mode names; any other text leaves the stored mode
 * as it was.
 */
#include "app/globals.h"

#include "settings/settings.h"

namespace orel {

bool applyProcessValues(const settings& s) {
  using namespace globals;
  if (s.MidiInputChannels == "ignore") midiInputChannelMode = midiInputChannels::ignore;
  else if (s.MidiInputChannels == "octaves") midiInputChannelMode = midiInputChannels::octaves;
  else return false;
  return true;
}

}  // namespace orel
