#include "app/frames.h"

#include <algorithm>

#include "editor/patedit.h"

namespace orel {

frameKeeper::frameKeeper(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
  SDL_RendererInfo info;
  inWindow_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
              SDL_RenderGetWindow(renderer) == window;
}

frameKeeper::~frameKeeper() {
  if (canvas_) SDL_DestroyTexture(canvas_);
}

bool frameKeeper::begin() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w != width_ || h != height_) {
    kept_ = false;
    width_ = w;
    height_ = h;
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
  }
  if (inWindow_) return kept_;
  if (!canvas_) {
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (canvas_) SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
  }
  onCanvas_ = canvas_ && SDL_SetRenderTarget(renderer_, canvas_) == 0;
  return kept_ && onCanvas_;
}

void frameKeeper::showWhole() {
  if (!inWindow_ && onCanvas_) {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer_);
  kept_ = inWindow_ || onCanvas_;
}

void frameKeeper::showRows(std::span<const SDL_Rect> rows) {
  if (rows.empty()) {  // nothing on the screen changed: the kept frame is still shown
    if (!inWindow_) SDL_SetRenderTarget(renderer_, nullptr);
    return;
  }
  if (!inWindow_) return showWhole();
  // The renderer has drawn into the window's pixels once its queue is flushed.
  SDL_RenderFlush(renderer_);
  SDL_UpdateWindowSurfaceRects(window_, rows.data(), static_cast<int>(rows.size()));
}

std::vector<SDL_Rect> redrawPlayBands(SDL_Renderer* renderer, patternEditor& editor, rect grid, int64_t playPos,
                                      rgba bg) {
  std::vector<SDL_Rect> rows;
  for (rect band : {editor.playBandRows(editor.prevPlayPos), editor.playBandRows(playPos)}) {
    if (band.w <= 0 || band.h <= 0) continue;
    SDL_Rect r{band.x, band.y, band.w, band.h};
    // Bands that overlap or touch are drawn as one.
    if (!rows.empty() && r.y <= rows[0].y + rows[0].h && rows[0].y <= r.y + r.h) {
      int top = std::min(r.y, rows[0].y), bottom = std::max(r.y + r.h, rows[0].y + rows[0].h);
      rows[0] = {std::min(r.x, rows[0].x), top, std::max(r.w, rows[0].w), bottom - top};
    } else {
      rows.push_back(r);
    }
  }
  for (const SDL_Rect& clip : rows) {
    SDL_RenderSetClipRect(renderer, &clip);
    SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderFillRect(renderer, &clip);
    editor.draw(renderer, grid, playPos);
  }
  SDL_RenderSetClipRect(renderer, nullptr);
  return rows;
}

}  // namespace orel
