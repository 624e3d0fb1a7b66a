// Drawing the "Show tuning" panel.

#include <SDL.h>

#include "text/printer.h"
#include "ui/tuning_chart.h"

namespace orel {

namespace {

void setColor(SDL_Renderer* r, rgba c) { SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a); }

void fill(SDL_Renderer* r, rect box) {
  SDL_Rect rc{box.x, box.y, box.w, box.h};
  SDL_RenderFillRect(r, &rc);
}

}  // namespace

void drawTuningChart(printer& p, SDL_Renderer* r, const theme& t, const tuningChart& c) {
  SDL_Rect view;
  SDL_RenderGetViewport(r, &view);
  const int32_t m = t.margin;
  // Computed anew on each call, so the panel follows the current viewport and cell size.
  tuningChartLayout l = layoutTuningChart(c, view.w, view.h, p.cell.w, p.cell.h, m);
  setColor(r, t.fg);
  // Filled before the box itself: the smaller bg1 fill on top leaves a frame two pixels wide in
  // the foreground colour.
  fill(r, {l.box.x - 2, l.box.y - 2, l.box.w + 4, l.box.h + 4});
  setColor(r, t.bg1);
  fill(r, l.box);

  setColor(r, t.fg);
  SDL_RenderDrawLine(r, l.referenceX, l.rulerTop, l.referenceX, l.rulerBottom);
  SDL_RenderDrawLine(r, l.keymapX, l.rulerTop, l.keymapX, l.rulerBottom);
  for (int32_t y : l.referenceY) SDL_RenderDrawLine(r, l.referenceX - m / 2, y, l.referenceX, y);
  // There can be fewer labels than ticks, hence the bounds check below. Labels are paired with
  // ticks by index, so the layout must keep both in the order of the marks. A leader starts at the
  // tick's outer end and stops one margin short of the text, at half its height.
  for (size_t i = 0; i < l.markY.size(); i++) {
    int32_t y = l.markY[i];
    SDL_RenderDrawLine(r, l.keymapX, y, l.keymapX + m, y);
    // A leader from the tick to its label, where the label was pushed away from it.
    if (i < l.labels.size())
      SDL_RenderDrawLine(r, l.keymapX + m, y, l.labels[i].x - m, l.labels[i].y + p.cell.h / 2);
  }
  p.draw(r, l.title.text, l.title.x, l.title.y);
  for (const auto& label : l.referenceLabels) p.draw(r, label.text, label.x, label.y);
  for (const auto& label : l.labels) p.draw(r, label.text, label.x, label.y);
}

}  // namespace orel
