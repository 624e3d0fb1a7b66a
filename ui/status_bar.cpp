#include "ui/status_bar.h"

#include <SDL.h>

#include <algorithm>

#include "platform/status.h"
#include "text/printer.h"

namespace orel {

statusBar newStatusBar(std::vector<std::function<std::string()>> funcs, int64_t messageSeconds) {
  statusBar b;
  b.funcs = std::move(funcs);
  // Bounded so that the duration fits the clock's range; negative counts as 0.
  constexpr int64_t tenYears = 10LL * 366 * 24 * 3600;
  b.msgDuration = std::chrono::seconds(std::clamp<int64_t>(messageSeconds, 0, tenYears));
  return b;
}

std::string statusBar::currentMessage(clock::time_point now) {
  if (msgTime && now - *msgTime < msgDuration) return msg;
  if (auto next = statusQueue().tryPop()) {
    // Shown from the next frame on, for the whole duration.
    msg = std::move(*next);
    msgTime = now;
    expiryPending = true;
    taken = true;
  }
  return "";
}

void statusBar::pollExpiry(clock::time_point now, std::atomic<bool>& redraw) {
  if (taken) {
    taken = false;
    redraw = true;
  }
  bool showing = msgTime && now - *msgTime < msgDuration;
  if (expiryPending && !showing) {
    expiryPending = false;
    redraw = true;
  }
  // A message posted while none shows (by another thread, or after the last frame) is taken in a frame.
  if (!showing && statusQueue().size() > 0) redraw = true;
}

void statusBar::draw(printer& p, SDL_Renderer* r, std::atomic<bool>& redraw) {
  (void)redraw;  // expiry is reported by pollExpiry from the main loop
  SDL_Rect view;
  SDL_RenderGetViewport(r, &view);
  const int32_t m = theme.margin, W = p.cell.w, H = p.cell.h;
  int32_t y = view.h - (H + m);
  rect = {0, y - m, view.w, 2 * m + H};
  auto bg = theme.bg2;
  SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, bg.a);
  SDL_Rect bar{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderFillRect(r, &bar);
  int32_t x = m;
  for (const auto& f : funcs) {
    std::string text = f();
    if (text.empty()) continue;
    p.draw(r, text, x, y);
    x += W * static_cast<int32_t>(text.size()) + 2 * m;
  }
  std::string shown = currentMessage(clock::now());
  if (!shown.empty()) p.draw(r, shown, view.w - m - W * static_cast<int32_t>(shown.size()), y);
}

}  // namespace orel
