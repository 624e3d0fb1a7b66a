#pragma once
// The colours and the spacing of the window: one value, built from the settings
// at start-up, that the menu bar, status bar, dialog and editor draw with.

#include <cstdint>

namespace orel {

struct settings;

struct rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  // From 0xRRGGBBAA, the form of the colour settings.
  static rgba fromU32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
  }
  bool operator==(const rgba&) const = default;
};

struct theme {
  rgba beat, bg1, bg2, fg, playPos, select;
  rgba text;           // the printer's colour: the foreground
  int32_t margin = 6;  // half the font size
};

theme newTheme(const settings& s);

}  // namespace orel
