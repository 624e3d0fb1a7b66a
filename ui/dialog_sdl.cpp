// The dialog's SDL input and drawing.

#include <SDL.h>

#include <chrono>

#include "text/printer.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/tuning_chart.h"

namespace orel {

namespace {

void setColor(SDL_Renderer* r, rgba c) { SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a); }

void fill(SDL_Renderer* r, int32_t x, int32_t y, int32_t w, int32_t h) {
  SDL_Rect rc{x, y, w, h};
  SDL_RenderFillRect(r, &rc);
}

}  // namespace

namespace {

bool isModifierKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LSHIFT: case SDLK_RSHIFT:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
      return true;
    default:
      return false;
  }
}

}  // namespace

void dialog::keyboardEvent(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN) return;
  // A key held since before the question (Ctrl+N that asked it) must not answer it.
  if (mode == yesNoMode && e.key.repeat) return;
  SDL_Keycode sym = e.key.keysym.sym;
  if (mode == chartMode) {
    if (!isModifierKey(sym)) close();  // any key, but a modifier alone, closes the picture
    return;
  }
  // In keyMode Return is a possible answer like other keys, but in keySigMode it must reach
  // keyPressed to confirm. Escape passes through in both modes and closes the dialog.
  bool capturesKeys = mode == keyMode || (mode == keySigMode && sym != SDLK_RETURN);
  if (capturesKeys && sym != SDLK_ESCAPE) {
    // A modifier pressed alone is swallowed, so that the user can go on to a combination such as
    // Ctrl+N.
    if (!isModifierKey(sym)) keyAnswered(formatKeyEvent(e.key, true));
    return;
  }
  keyPressed(sym, (e.key.keysym.mod & KMOD_CTRL) != 0);
}

void dialog::textInput(const SDL_Event& e) { typed(e.text.text); }

void dialog::draw(printer& p, SDL_Renderer* r) {
  if (!shown) return;
  int vw = 0, vh = 0;
  SDL_Rect view;
  SDL_RenderGetViewport(r, &view);
  vw = view.w;
  vh = view.h;
  const int32_t m = theme.margin;
  if (mode == chartMode && chart) return drawTuningChart(p, r, theme, *chart);
  dialogLayout l = layout(vw, vh, p.cell.w, p.cell.h, m);

  // The larger rectangle is painted first; the background over it leaves a 2-pixel frame on each
  // side.
  setColor(r, theme.fg);
  fill(r, l.box.x - 2, l.box.y - 2, l.box.w + 4, l.box.h + 4);
  setColor(r, theme.bg1);
  fill(r, l.box.x, l.box.y, l.box.w, l.box.h);

  for (size_t k = 0; k < prompt.size(); k++) p.draw(r, prompt[k], l.linePositions[k].first, l.linePositions[k].second);

  if (size > 0) {
    int32_t x0 = vw / 2 - l.fieldWidth / 2;
    setColor(r, theme.bg2);
    fill(r, x0 - m / 2, l.fieldY, l.fieldWidth + m, m + p.cell.h);
    std::string text = input;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    // The cursor shows in every other half second: at 1200 ms the quotient is 2 and it is drawn,
    // at 1700 ms it is 3 and it is not. A full field has no cell left for it.
    if (static_cast<int>(input.size()) < size && (ms / 500) % 2 == 0) text += "_";
    p.draw(r, text, x0, l.fieldY + m / 2);

    // The matching completions, best first; the last row says when there are more.
    int32_t y = l.fieldY + p.cell.h + 3 * m;
    // May be zero or negative in a low window; then the loop draws nothing.
    const int rows = l.completionRows;
    const size_t width = static_cast<size_t>(size.load());
    for (int k = 0; k < static_cast<int>(curTargets.size()) && k < rows; k++) {
      std::string entry = curTargets[static_cast<size_t>(k)].display;
      // With 20 rows and 25 matches, 19 names are drawn and the last row is this mark.
      if (k == rows - 1 && static_cast<int>(curTargets.size()) > rows) entry = "...";
      // At width 10 a 14-byte entry keeps 7 bytes and the dots. The test for more than 2 keeps the
      // unsigned width - 3 from wrapping.
      if (width > 2 && entry.size() > width) entry = entry.substr(0, width - 3) + "...";
      p.draw(r, entry, x0, y);
      y += p.cell.h + m;
    }
  }
}

}  // namespace orel
