// Drawing of the pattern grid and the SDL mouse entry points of the editor.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "editor/patedit.h"
#include "text/printer.h"

namespace orel {

namespace {

void setColor(SDL_Renderer* r, rgba c) { SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a); }

void fill(SDL_Renderer* r, int32_t x, int32_t y, int32_t w, int32_t h) {
  SDL_Rect rc{x, y, w, h};
  SDL_RenderFillRect(r, &rc);
}

void fillBlended(SDL_Renderer* r, int32_t x, int32_t y, int32_t w, int32_t h) {
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  fill(r, x, y, w, h);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
}

bool shiftHeld() { return (SDL_GetModState() & KMOD_SHIFT) != 0; }

bool isSoftware(SDL_Renderer* r) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// A pixel of the rectangle that the renderer's clip lets through, if any.
bool drawnPixel(SDL_Renderer* r, SDL_Rect rc, SDL_Point& at) {
  if (SDL_RenderIsClipEnabled(r)) {
    SDL_Rect clip;
    SDL_RenderGetClipRect(r, &clip);
    if (!SDL_IntersectRect(&rc, &clip, &rc)) return false;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  SDL_Rect all{0, 0, w, h};
  if (!SDL_IntersectRect(&rc, &all, &rc)) return false;
  at = {rc.x, rc.y};
  return true;
}

// The first code points of a text that fill at most `cells` cells, one cell each
// as the printer draws them; a longer text ends in "...".
std::string cutToCells(std::string_view text, int cells) {
  std::vector<size_t> starts;  // where each code point begins
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    nextCodePoint(text, i);
  }
  if (static_cast<int>(starts.size()) <= cells) return std::string(text);
  if (cells <= 3) return std::string(static_cast<size_t>(std::max(cells, 0)), '.');
  return std::string(text.substr(0, starts[static_cast<size_t>(cells - 3)])) + "...";
}

// Silent tracks' headers are drawn at this opacity.
constexpr uint8_t silentHeaderAlpha = 128;

}  // namespace

trackHeader trackHeaderOf(const track& t, int cells) {
  trackHeader h;
  if (t.Mute) h.marks += 'M';
  if (t.Solo) h.marks += 'S';
  int room = h.marks.empty() ? cells : cells - static_cast<int>(h.marks.size()) - 1;
  h.label = cutToCells(t.Name.empty() ? "channel " + std::to_string(t.Channel + 1) : t.Name, room);
  return h;
}

void patternEditor::fillPlayBand(SDL_Renderer* r, int32_t y, int32_t h, bool onBg1) {
  // On plain colorBg1 the band's pixels are all one colour: the first band
  // drawn blended there is read back, and later ones are filled with that colour
  // opaque. Only the software renderer, whose blending is per pixel and the
  // same everywhere, and whose pixels are read back at no cost.
  onBg1 = onBg1 && viewport.x == 0 && isSoftware(r);
  auto& known = playBandOnBg1_;
  if (onBg1 && known.renderer == r && known.under == style.colorBg1 && known.over == style.colorPlayPos) {
    setColor(r, known.blended);
    fill(r, 0, y, viewport.w, h);
    return;
  }
  setColor(r, style.colorPlayPos);
  fillBlended(r, 0, y, viewport.w, h);
  SDL_Point at;
  if (!onBg1 || !drawnPixel(r, {0, y, viewport.w, h}, at)) return;
  uint8_t px[4];
  SDL_Rect one{at.x, at.y, 1, 1};
  if (SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, px, 4) != 0) return;
  known = {r, style.colorBg1, style.colorPlayPos, {px[0], px[1], px[2], px[3]}};
}

void patternEditor::draw(SDL_Renderer* r, rect area, int64_t playPos, bool onBg1) {
  viewport = area;
  hasViewport = true;
  computeSizes(printer->cell.w, printer->cell.h);
  const int32_t X = area.x, Y = area.y, Wd = area.w, Ht = area.h;
  const int32_t m = style.margin, H = printer->cell.h;
  const int32_t bodyTop = Y + headerHeight, bodyBottom = Y + Ht;
  auto pixels = [&](int64_t tick) { return static_cast<int32_t>(tick * beatHeight / ticksPerBeat); };
  // The same offset kept in 64 bits, the tick limited so that the product cannot overflow.
  const int64_t tickLimit = INT64_MAX / std::max<int64_t>(beatHeight, 1);
  auto eventPixels = [&](int64_t tick) { return std::clamp(tick, -tickLimit, tickLimit) * beatHeight / ticksPerBeat; };

  // 1. Follow the play position when it moved.
  if (followSong && playPos != prevPlayPos) scrollToTick(playPos);
  prevPlayPos = playPos;

  // 2. Beat-number column.
  setColor(r, style.colorBg1);
  fill(r, X, Y, beatWidth, Ht);

  // 3. Play position band.
  int32_t h = bodyTop + pixels(playPos) - scrollY;
  if (bodyTop < h + beatHeight / 4 && h < bodyBottom) fillPlayBand(r, h, beatHeight / 4, onBg1);

  // 4. Beat lines and numbers.
  setColor(r, style.colorBeat);
  if (beatHeight > 0) {
    for (int32_t i = scrollY / beatHeight; i < (scrollY + Ht) / beatHeight + 2; i++) {
      int32_t y = (i - 1) * beatHeight + Y + headerHeight - scrollY;
      if (Y >= y + H || y >= Y + Ht) continue;
      int32_t lineY = y + m / 2 + H / 2;
      SDL_RenderDrawLine(r, X, lineY, X + Wd, lineY);
      std::string label = std::to_string(i);
      if (label.size() > 4) label = label.substr(label.size() - 4);
      printer->draw(r, label, X + m, y + m / 2);
    }
  }

  // 5. Selection.
  selection sel = getSelection();
  int32_t selX = X + beatWidth + trackWidth * sel.minTrack - scrollX;
  int32_t selW = trackWidth * (sel.maxTrack - sel.minTrack + 1);
  int32_t selY = bodyTop + pixels(sel.minTick) - scrollY;
  int32_t selH = beatHeight / 4 + pixels(sel.maxTick - sel.minTick);
  if (selX < X + Wd && selX + selW > X + beatWidth && selY < bodyBottom && selY + selH > bodyTop) {
    setColor(r, style.colorSelect);
    fillBlended(r, selX, selY, selW, selH);
  }

  // 6. Header with the name or channel of every visible track and the marks of
  // its flags; the tracks that do not sound are dimmed.
  setColor(r, style.colorBg1);
  fill(r, X, Y, Wd, headerHeight);
  const int32_t trackCount = static_cast<int32_t>(song->Tracks.size());
  const int32_t W = std::max(printer->cell.w, 1);
  const int cells = std::max(1, (trackWidth - m / 2) / W);
  const bool anySoloed = song->anySoloed();
  for (int32_t i = 0; i < trackCount; i++) {
    int32_t x = X + beatWidth - scrollX + i * trackWidth;
    if (x + trackWidth <= X || x >= X + Wd) continue;
    const track& t = *song->Tracks[i];
    trackHeader th = trackHeaderOf(t, cells);
    printer->drawAlpha(r, th.label, x, Y + m, t.sounds(anySoloed) ? 255 : silentHeaderAlpha);
    if (!th.marks.empty()) printer->draw(r, th.marks, x + (cells - static_cast<int32_t>(th.marks.size())) * W, Y + m);
  }

  // 7. Events of the visible tracks: those of the ticks shown (a little more;
  // the test below is exact), found through the tick index in list order, the
  // order a scan of the track draws them in.
  // Within a clip (a frame drawn again in a few rows), only the ticks whose
  // texts reach into its rows.
  int64_t firstTick = INT64_MIN, lastTick = INT64_MAX;
  if (beatHeight > 0 && scrollY >= 0) {
    int64_t top = 0, bottom = bodyBottom - bodyTop;  // pixel rows below the body's top
    if (SDL_Rect clip; SDL_RenderIsClipEnabled(r)) {
      SDL_RenderGetClipRect(r, &clip);
      top = std::max<int64_t>(top, int64_t{clip.y} - bodyTop - m - H);
      bottom = std::min<int64_t>(bottom, int64_t{clip.y} + clip.h - bodyTop);
    }
    auto floorTicks = [&](int64_t px) {  // the tick at a pixel offset, rounded down
      int64_t t = px * ticksPerBeat;
      return t >= 0 ? t / beatHeight : -((-t + beatHeight - 1) / beatHeight);
    };
    firstTick = floorTicks(int64_t{scrollY} + top) - 1;
    lastTick = floorTicks(int64_t{scrollY} + bottom) + 1;
  }
  for (int32_t i = 0; i < trackCount; i++) {
    int32_t x = X + beatWidth - scrollX + i * trackWidth;
    if (x + trackWidth <= X + beatWidth || x >= X + Wd) continue;
    const auto& events = song->Tracks[i]->Events;
    song->Tracks[i]->ticks().positionsIn(firstTick, lastTick, drawPositions_);
    for (uint32_t p : drawPositions_) {
      const trackEvent& e = events[p];
      // In 64 bits: a tick read from a file may lie far beyond the 32-bit pixel range.
      int64_t y = bodyTop + eventPixels(e.Tick) - scrollY;
      if (y < bodyTop || y >= bodyBottom) continue;
      uint8_t alpha = e.Tick == roundTickToDivision(e.Tick) ? 255 : offDivAlphaMod;
      printer->drawAlpha(r, e.uiString, x + m / 2, static_cast<int32_t>(y) + m / 2, alpha);
    }
  }
}

rect patternEditor::playBandRows(int64_t playPos) const {
  const int32_t bodyTop = viewport.y + headerHeight, bodyBottom = viewport.y + viewport.h;
  // As step 3 of draw places the band.
  int32_t h = bodyTop + static_cast<int32_t>(playPos * beatHeight / ticksPerBeat) - scrollY;
  int32_t top = std::max(h, bodyTop), bottom = std::min(h + beatHeight / 4, bodyBottom);
  if (bottom <= top) return {0, 0, 0, 0};
  return {0, top, viewport.w, bottom - top};
}

int32_t patternEditor::textReach() const { return style.margin / 2 + printer->cell.h; }

void patternEditor::mouseButton(const SDL_Event& e) {
  if (e.type != SDL_MOUSEBUTTONDOWN) return;
  pointerPressed(e.button.x, e.button.y, shiftHeld());
}

void patternEditor::mouseMotion(const SDL_Event& e) {
  pointerDragged(e.motion.x, e.motion.y, (e.motion.state & SDL_BUTTON_LMASK) != 0);
}

void patternEditor::mouseWheel(const SDL_Event& e) { wheelScrolled(e.wheel.y, shiftHeld()); }

}  // namespace orel
