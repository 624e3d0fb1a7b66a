#pragma once
// Which input events can change the picture, so that the main loop asks for a
// frame only for those: a key released or text typed outside a dialog (note
// entry only ends the note it auditioned) and the mouse moving with no button
// held and no menu open change nothing on the screen.

#include <SDL.h>

namespace orel {

bool eventChangesPicture(const SDL_Event& e, bool dialogShown, bool menuShown);

}  // namespace orel
