/*
 * Converts the packed colour settings and the font size into the theme used for drawing.
 */
#include "text/theme.h"

#include "settings/settings.h"

namespace orel {

theme newTheme(const settings& s) {
  theme t;
  t.beat = rgba::fromU32(s.ColorBeat);
  t.bg1 = rgba::fromU32(s.ColorBg1);
  t.bg2 = rgba::fromU32(s.ColorBg2);
  t.fg = rgba::fromU32(s.ColorFg);
  t.playPos = rgba::fromU32(s.ColorPlayPos);
  t.select = rgba::fromU32(s.ColorSelect);
  t.text = t.fg;
  // Rounds down: a font size of 13 gives 6.
  t.margin = static_cast<int32_t>(s.FontSize / 2);
  return t;
}

}  // namespace orel
