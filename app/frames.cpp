#include "app/frames.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "editor/patedit.h"

namespace orel {

frameKeeper::frameKeeper(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
  SDL_RendererInfo info;
  inWindow_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
              SDL_RenderGetWindow(renderer) == window;
  if (inWindow_) {
    screen_.emplace(window);
    if (!screen_->available()) screen_.reset();
  }
}

frameKeeper::~frameKeeper() { dropTextures(); }

void frameKeeper::dropTextures() {
  for (SDL_Texture* t : {canvas_, spare_})
    if (t) SDL_DestroyTexture(t);
  canvas_ = spare_ = nullptr;
}

bool frameKeeper::begin() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w != width_ || h != height_) {
    kept_ = false;
    under_.drop();
    width_ = w;
    height_ = h;
    dropTextures();
  }
  if (inWindow_) return kept_;
  if (!canvas_) {
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (canvas_) SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
  }
  onCanvas_ = canvas_ && SDL_SetRenderTarget(renderer_, canvas_) == 0;
  return kept_ && onCanvas_;
}

moved frameKeeper::scroll(SDL_Rect area, int dy) {
  if (!kept_) return moved::nowhere;
  if (inWindow_) {
    if (screen_) {
      screen_->move(area, dy);
      stale_ = true;
      under_.drop();
      return moved::screen;
    }
    SDL_Surface* pixels = SDL_GetWindowSurface(window_);
    if (stale_ || !pixels || pixels->w != width_ || pixels->h != height_) return moved::nowhere;
    SDL_RenderFlush(renderer_);  // what was drawn before is in the pixels
    scrollPixels(pixels, area, dy);
    return moved::pixels;
  }
  // A texture cannot be drawn into itself: the frame is copied, moved, into a
  // second one, which then is the kept frame.
  if (!onCanvas_) return moved::nowhere;
  if (!spare_) {
    spare_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!spare_) return moved::nowhere;
    SDL_SetTextureBlendMode(spare_, SDL_BLENDMODE_NONE);
  }
  if (SDL_SetRenderTarget(renderer_, spare_) != 0) {
    SDL_SetRenderTarget(renderer_, canvas_);
    return moved::nowhere;
  }
  SDL_Rect above{0, 0, width_, area.y}, below{0, area.y + area.h, width_, height_ - area.y - area.h};
  for (const SDL_Rect& r : {above, below})
    if (r.h > 0) SDL_RenderCopy(renderer_, canvas_, &r, &r);
  const int n = area.h - std::abs(dy);
  SDL_Rect from{area.x, area.y + std::max(dy, 0), area.w, n}, to{area.x, area.y + std::max(-dy, 0), area.w, n};
  SDL_RenderCopy(renderer_, canvas_, &from, &to);
  std::swap(canvas_, spare_);
  return moved::pixels;
}

SDL_Surface* frameKeeper::pixels() {
  if (!inWindow_ || !kept_ || stale_) return nullptr;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || surface->w != width_ || surface->h != height_) return nullptr;
  SDL_RenderFlush(renderer_);
  return surface;
}

void frameKeeper::showWhole() {
  under_.drop();
  stale_ = false;
  if (!inWindow_ && onCanvas_) {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer_);
  kept_ = inWindow_ || onCanvas_;
}

bool frameKeeper::showRows(std::span<const SDL_Rect> rows) {
  if (rows.empty()) {  // nothing on the screen changed: the kept frame is still shown
    if (!inWindow_) SDL_SetRenderTarget(renderer_, nullptr);
    return true;
  }
  if (!inWindow_) {
    showWhole();
    return true;
  }
  // The renderer has drawn into the window's pixels once its queue is flushed.
  SDL_RenderFlush(renderer_);
  SDL_UpdateWindowSurfaceRects(window_, rows.data(), static_cast<int>(rows.size()));
  if (!screen_ || screen_->movedWhole()) return true;
  kept_ = false;
  return false;
}

namespace {

// Full-width rows of the body, kept sorted, those that overlap or touch joined.
void addRows(std::vector<SDL_Rect>& rows, SDL_Rect r) {
  if (r.w <= 0 || r.h <= 0) return;
  for (auto it = rows.begin(); it != rows.end();) {
    if (r.y <= it->y + it->h && it->y <= r.y + r.h) {
      int top = std::min(r.y, it->y), bottom = std::max(r.y + r.h, it->y + it->h);
      r = {std::min(r.x, it->x), top, std::max(r.w, it->w), bottom - top};
      it = rows.erase(it);
    } else {
      ++it;
    }
  }
  rows.insert(std::find_if(rows.begin(), rows.end(), [&](const SDL_Rect& o) { return o.y > r.y; }), r);
}

SDL_Rect sdlRect(rect r) { return {r.x, r.y, r.w, r.h}; }

// Draws the rows as a whole frame cleared to bg draws them.
void drawRows(SDL_Renderer* renderer, patternEditor& editor, rect grid, int64_t playPos, rgba bg,
              const std::vector<SDL_Rect>& rows) {
  for (const SDL_Rect& clip : rows) {
    SDL_RenderSetClipRect(renderer, &clip);
    SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderFillRect(renderer, &clip);
    editor.draw(renderer, grid, playPos, bg == editor.style.colorBg1);
  }
  SDL_RenderSetClipRect(renderer, nullptr);
}

bool overlaps(const SDL_Rect& a, const SDL_Rect& b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }

bool inside(const SDL_Rect& r, const SDL_Rect& area) {
  return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w && r.y + r.h <= area.y + area.h;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

uint8_t* pixelAt(SDL_Surface* s, int x, int y) {
  return static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch + x * s->format->BytesPerPixel;
}

// Copies the rows' pixels into under (nothing when they are not all on the surface).
void keepUnder(SDL_Surface* s, SDL_Rect rows, bandUnder& under) {
  under.drop();
  if (rows.w <= 0 || rows.h <= 0 || !inside(rows, {0, 0, s->w, s->h})) return;
  const size_t bytes = static_cast<size_t>(rows.w) * s->format->BytesPerPixel;
  under.pixels.resize(bytes * static_cast<size_t>(rows.h));
  for (int y = 0; y < rows.h; y++) std::memcpy(&under.pixels[bytes * y], pixelAt(s, rows.x, rows.y + y), bytes);
  under.rows = rows;
}

void putBack(SDL_Surface* s, const bandUnder& under) {
  const SDL_Rect& r = under.rows;
  const size_t bytes = static_cast<size_t>(r.w) * s->format->BytesPerPixel;
  for (int y = 0; y < r.h; y++) std::memcpy(pixelAt(s, r.x, r.y + y), &under.pixels[bytes * y], bytes);
}

// Puts back what is under the band's rows left (`left`, where they are now) when
// under holds it, else adds them to those to draw; keeps what is under the rows it
// reaches when they show the kept frame as it is (none of them drawn again this
// frame but by the band, none showing the band still), and adds them to those
// to draw. Returns the rows put back (empty: none).
SDL_Rect moveBand(SDL_Renderer* renderer, SDL_Surface* pixels, bandUnder& under, SDL_Rect left, SDL_Rect reached,
                  SDL_Rect area, std::vector<SDL_Rect>& rows) {
  SDL_Rect back{0, 0, 0, 0};
  if (pixels) SDL_RenderFlush(renderer);  // what was drawn before is in the pixels
  if (pixels && under.rows.h > 0 && sameRect(under.rows, left) && inside(left, area)) {
    putBack(pixels, under);
    back = left;
  } else {
    addRows(rows, left);
  }
  under.drop();
  if (pixels && reached.h > 0 && inside(reached, area) &&
      std::none_of(rows.begin(), rows.end(), [&](const SDL_Rect& r) { return overlaps(r, reached); }))
    keepUnder(pixels, reached, under);
  addRows(rows, reached);
  return back;
}

}  // namespace

void scrollPixels(SDL_Surface* surface, SDL_Rect area, int dy) {
  SDL_Rect all{0, 0, surface->w, surface->h};
  if (!SDL_IntersectRect(&area, &all, &area) || dy == 0 || std::abs(dy) >= area.h) return;
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  const size_t bytes = static_cast<size_t>(area.w) * surface->format->BytesPerPixel;
  auto row = [&](int y) { return pixels + static_cast<ptrdiff_t>(y) * surface->pitch + area.x * surface->format->BytesPerPixel; };
  const int n = area.h - std::abs(dy);
  if (dy > 0)
    for (int y = area.y; y < area.y + n; y++) std::memmove(row(y), row(y + dy), bytes);
  else
    for (int y = area.y + area.h - 1; y >= area.y - dy; y--) std::memmove(row(y), row(y + dy), bytes);
}

std::vector<SDL_Rect> redrawPlayBands(SDL_Renderer* renderer, patternEditor& editor, rect grid, int64_t playPos,
                                      rgba bg, SDL_Surface* pixels, bandUnder& under) {
  std::vector<SDL_Rect> rows;
  const SDL_Rect body{grid.x, grid.y + editor.headerHeight, grid.w, grid.h - editor.headerHeight};
  SDL_Rect back = moveBand(renderer, pixels, under, sdlRect(editor.playBandRows(editor.prevPlayPos)),
                           sdlRect(editor.playBandRows(playPos)), body, rows);
  drawRows(renderer, editor, grid, playPos, bg, rows);
  addRows(rows, back);
  return rows;
}

std::optional<std::vector<SDL_Rect>> redrawFollowing(SDL_Renderer* renderer, patternEditor& editor, rect grid,
                                                     int64_t playPos, rgba bg,
                                                     const std::function<moved(SDL_Rect, int)>& scroll,
                                                     SDL_Surface* pixels, bandUnder& under) {
  // Where the frame's draw will scroll the view to.
  const int32_t before = editor.scrollY;
  if (playPos != editor.prevPlayPos) editor.scrollToTick(playPos);
  const int dy = editor.scrollY - before;
  if (dy == 0) return redrawPlayBands(renderer, editor, grid, playPos, bg, pixels, under);
  const SDL_Rect body{grid.x, grid.y + editor.headerHeight, grid.w, grid.h - editor.headerHeight};
  const moved how = std::abs(dy) >= body.h ? moved::nowhere : scroll(body, dy);
  if (how == moved::nowhere) {
    editor.scrollY = before;
    under.drop();
    return std::nullopt;
  }
  if (how == moved::pixels) {
    under.rows.y -= dy;  // what it holds moved with the pixels
  } else {  // the pixels did not move: nothing of them is used
    under.drop();
    pixels = nullptr;
  }
  // An event just above the body is not drawn, though its text would reach into
  // it: the top rows as far as a text reaches are drawn again, as well as where
  // the last frame's top rows moved to.
  const int reach = editor.textReach();
  std::vector<SDL_Rect> rows;
  // The rows that scrolled into view; the band where it was and is.
  if (dy > 0) addRows(rows, {body.x, body.y + body.h - dy, body.w, dy});
  addRows(rows, {body.x, body.y, body.w, std::min(reach + std::max(-dy, 0), body.h)});
  SDL_Rect back = moveBand(renderer, pixels, under, sdlRect(editor.playBandRows(editor.prevPlayPos)),
                           sdlRect(editor.playBandRows(playPos)), body, rows);
  drawRows(renderer, editor, grid, playPos, bg, rows);
  if (how == moved::pixels) return std::vector<SDL_Rect>{body};
  addRows(rows, back);
  return rows;
}

}  // namespace orel
