#include "app/globals.h"

#include "settings/settings.h"

namespace orel {

bool applyProcessValues(const settings& s) {
  using namespace globals;
  colorBeat = rgba::fromU32(s.ColorBeat);
  colorBg1 = rgba::fromU32(s.ColorBg1);
  colorBg2 = rgba::fromU32(s.ColorBg2);
  colorFg = rgba::fromU32(s.ColorFg);
  colorPlayPos = rgba::fromU32(s.ColorPlayPos);
  colorSelect = rgba::fromU32(s.ColorSelect);
  textColor = colorFg;
  margin = static_cast<int32_t>(s.FontSize / 2);
  if (s.MidiInputChannels == "ignore") midiInputChannelMode = midiInputChannels::ignore;
  else if (s.MidiInputChannels == "octaves") midiInputChannelMode = midiInputChannels::octaves;
  else return false;
  return true;
}

}  // namespace orel
