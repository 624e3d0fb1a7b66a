#include "app/picture_events.h"

namespace orel {

bool eventChangesPicture(const SDL_Event& e, bool dialogShown, bool menuShown) {
  switch (e.type) {
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return dialogShown;
    case SDL_MOUSEMOTION:
      // A dialog takes no motion; outside one, motion opens another menu of an
      // open menu bar, or drags the editor's cursor.
      return !dialogShown && (menuShown || (e.motion.state & SDL_BUTTON_LMASK) != 0);
    default:
      return true;
  }
}

}  // namespace orel
