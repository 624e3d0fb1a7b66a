/*
 * Builds key names with the modifiers in one fixed order, so equal presses give equal text that
 * can be looked up as a shortcut.
 */
#include "text/key_text.h"

#include <SDL.h>

namespace orel {

std::string formatKey(bool win, bool ctrl, bool alt, bool shift, const std::string& keyName) {
  std::string s;
  if (win) s += "Win+";
  if (ctrl) s += "Ctrl+";
  if (alt) s += "Alt+";
  if (shift) s += "Shift+";
  return s + keyName;
}

std::string formatKeyEvent(const SDL_KeyboardEvent& e, bool scancodeName) {
  Uint16 mod = e.keysym.mod;
  std::string name = scancodeName ? SDL_GetScancodeName(e.keysym.scancode) : SDL_GetKeyName(e.keysym.sym);
  // Each mask covers the left and right modifier keys alike.
  return formatKey(mod & KMOD_GUI, mod & KMOD_CTRL, mod & KMOD_ALT, mod & KMOD_SHIFT, name);
}

}  // namespace orel
