#include "app/screen_scroll.h"

#include <SDL_syswm.h>

#include <cstdlib>

namespace orel {

screenScroll::screenScroll(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* d = info.info.x11.display;
  XGCValues values{};
  values.graphics_exposures = True;  // a part that could not be copied is reported
  GC gc = XCreateGC(d, info.info.x11.window, GCGraphicsExposures, &values);
  if (!gc) return;
  display_ = d;
  window_ = info.info.x11.window;
  gc_ = gc;
}

screenScroll::~screenScroll() {
  if (gc_) XFreeGC(static_cast<Display*>(display_), static_cast<GC>(gc_));
}

void screenScroll::move(SDL_Rect area, int dy) {
  const int n = area.h - std::abs(dy);
  if (!gc_ || dy == 0 || n <= 0) return;
  XCopyArea(static_cast<Display*>(display_), window_, window_, static_cast<GC>(gc_), area.x,
            area.y + (dy > 0 ? dy : 0), static_cast<unsigned>(area.w), static_cast<unsigned>(n), area.x,
            area.y + (dy < 0 ? -dy : 0));
}

bool screenScroll::movedWhole() {
  if (!gc_) return true;
  // The server answers each copy with NoExpose, or with GraphicsExpose for each
  // part it could not copy: taken here, before SDL reads the events.
  auto* d = static_cast<Display*>(display_);
  bool whole = true;
  XEvent e;
  while (XCheckTypedWindowEvent(d, window_, GraphicsExpose, &e)) whole = false;
  while (XCheckTypedWindowEvent(d, window_, NoExpose, &e)) {
  }
  return whole;
}

}  // namespace orel
