// The menu bar's SDL input and drawing.

#include <SDL.h>

#include "platform/version.h"
#include "text/printer.h"
#include "ui/menu.h"

namespace orel {

// An Escape with no menu open is formatted like other keys and passed on with isEscape false.
bool menuBar::keyboardEvent(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN) return false;
  // Formatting is only needed when the key is not Escape closing a menu.
  bool isEscape = e.key.keysym.sym == SDLK_ESCAPE;
  if (shown() && isEscape) return keyPressed("", false, true);
  return keyPressed(formatKeyEvent(e.key, false), e.key.repeat != 0, false);
}

void menuBar::mouseMotion(const SDL_Event& e) { pointerMoved(e.motion.x, e.motion.y); }

void menuBar::mouseButton(const SDL_Event& e) {
  // Releases are ignored, and a press of any mouse button counts because the button's number is
  // not checked.
  if (e.type == SDL_MOUSEBUTTONDOWN) pointerPressed(e.button.x, e.button.y);
}

void menuBar::draw(printer& p, SDL_Renderer* r) {
  // Keeps front() below from being called on an empty vector; the version text is then not drawn
  // either.
  if (menus.empty()) return;
  SDL_Rect view;
  SDL_RenderGetViewport(r, &view);
  const int32_t margin = theme.margin;
  auto bg = theme.bg2;
  SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, bg.a);
  SDL_Rect bar{0, 0, view.w, menus.front().rect.h};
  SDL_RenderFillRect(r, &bar);
  for (const auto& m : menus) {
    p.draw(r, m.label, m.rect.x + margin, m.rect.y + margin);
    if (!m.shown) continue;
    SDL_Rect panel{m.dropdown.x, m.dropdown.y, m.dropdown.w, m.dropdown.h};
    // Uses the colour set for the bar, so printer::draw must leave the renderer's draw colour
    // unchanged.
    SDL_RenderFillRect(r, &panel);
    for (const auto& item : m.items) p.draw(r, item.text, item.rect.x + margin, item.rect.y);
  }
  const std::string version = "v" + std::string(appVersion);
  // Right-aligned at one cell per byte: a view 800 wide, margin 5, cells 10 wide and four
  // characters give x = 800 - 5 - 40 = 755.
  p.draw(r, version, view.w - margin - static_cast<int32_t>(version.size()) * p.cell.w, margin);
}

}  // namespace orel
