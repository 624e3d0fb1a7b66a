#pragma once
// The text form of key presses, as shortcuts, keymaps and the dialog name keys.

#include <string>

struct SDL_KeyboardEvent;

namespace orel {

// The text form of modifiers and a key name: "Win", "Ctrl", "Alt", "Shift" joined by "+".
std::string formatKey(bool win, bool ctrl, bool alt, bool shift, const std::string& keyName);

// The text form of a key press ("Ctrl+Shift+Z"); the scancode's name instead of the key's when asked.
std::string formatKeyEvent(const SDL_KeyboardEvent& e, bool scancodeName);

}  // namespace orel
