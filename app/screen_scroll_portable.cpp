#include "app/screen_scroll.h"

namespace orel {

// Without the X server's copy the frame keeper moves the pixels itself (or a
// texture, with other renderers): nothing is ever moved on the screen here.
screenScroll::screenScroll(SDL_Window*) {}

screenScroll::~screenScroll() = default;

void screenScroll::move(SDL_Rect, int) {}

bool screenScroll::movedWhole() { return true; }

}  // namespace orel
