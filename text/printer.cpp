#include "text/printer.h"

#include <algorithm>
#include <string>

#include "platform/log.h"

namespace orel {

uint32_t nextCodePoint(std::string_view text, size_t& i) {
  auto b0 = static_cast<unsigned char>(text[i]);
  size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (len == 1 || len == 0 || i + len > text.size()) {
    i++;
    return len == 1 ? b0 : 0xFFFD;
  }
  uint32_t cp = b0 & (0x7F >> len);
  for (size_t k = 1; k < len; k++) {
    auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      i++;
      return 0xFFFD;
    }
    cp = cp << 6 | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are invalid too.
  static constexpr uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    i++;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

result<printer> newPrinter(TTF_Font* font, SDL_Color color) {
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, "A", &w, &h) != 0) return error(TTF_GetError());
  printer p;
  p.font = font;
  p.cell = {0, 0, w, h};
  p.color = color;
  return p;
}

// Grows the atlas to hold at least `rows` rows of slots: a new surface and
// texture with the glyphs so far copied over.
error printer::makeRoom(SDL_Renderer* renderer, const SDL_PixelFormat& format, int rows) {
  if (atlasPixels && atlasPixels->h >= rows * cell.h) return {};
  int height = std::max(rows, atlasPixels ? 2 * atlasPixels->h / std::max(cell.h, 1) : 8) * cell.h;
  SDL_Surface* grown = SDL_CreateRGBSurfaceWithFormat(0, atlasColumns * cell.w, height, 32, format.format);
  if (!grown) return error(SDL_GetError());
  if (atlasPixels) {
    SDL_SetSurfaceBlendMode(atlasPixels, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(atlasPixels, nullptr, grown, nullptr);
  }
  // Made from the surface as each glyph's own texture was: the same format and blend mode.
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, grown);
  if (!texture) {
    SDL_FreeSurface(grown);
    return error(SDL_GetError());
  }
  if (atlas) SDL_DestroyTexture(atlas);
  if (atlasPixels) SDL_FreeSurface(atlasPixels);
  atlas = texture;
  atlasPixels = grown;
  return {};
}

error printer::prerenderGlyph(SDL_Renderer* renderer, uint32_t codePoint) {
  if (cell.w <= 0 || cell.h <= 0) return error("the font has no cell size");
  SDL_Surface* surface = TTF_RenderGlyph_Blended(font, static_cast<Uint16>(codePoint), color);
  if (!surface) return error(TTF_GetError());
  int slot = static_cast<int>(glyphs.size());
  if (error e = makeRoom(renderer, *surface->format, slot / atlasColumns + 1); e.failed()) {
    SDL_FreeSurface(surface);
    return e;
  }
  // A glyph is drawn from at most one cell of its pixels, as a texture of its own was.
  SDL_Rect at{slot % atlasColumns * cell.w, slot / atlasColumns * cell.h, std::min(surface->w, cell.w),
              std::min(surface->h, cell.h)};
  SDL_Rect from{0, 0, at.w, at.h};
  SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
  int blitted = SDL_BlitSurface(surface, &from, atlasPixels, &at);
  SDL_FreeSurface(surface);
  if (blitted != 0) return error(SDL_GetError());
  auto* pixels = static_cast<const uint8_t*>(atlasPixels->pixels) + at.y * atlasPixels->pitch +
                 at.x * atlasPixels->format->BytesPerPixel;
  if (SDL_UpdateTexture(atlas, &at, pixels, atlasPixels->pitch) != 0) return error(SDL_GetError());
  glyphs.emplace(codePoint, at);
  return {};
}

namespace {

bool isSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace

// The text's glyphs copied side by side into a texture made as the atlas's was
// (the same format and blend mode), so that copying it blends each pixel as the
// glyphs' quads do; null where a glyph is missing or not a whole cell (its
// quad would be stretched).
SDL_Texture* printer::layOut(SDL_Renderer* renderer, std::string_view text) {
  std::vector<SDL_Rect> from;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = nextCodePoint(text, i);
    auto it = glyphs.find(cp);
    if (it == glyphs.end()) {
      if (auto err = prerenderGlyph(renderer, cp); err.failed()) logLine(err.text);
      it = glyphs.find(cp);
      if (it == glyphs.end()) return nullptr;
    }
    if (it->second.w != cell.w || it->second.h != cell.h) return nullptr;
    from.push_back(it->second);
  }
  if (from.empty() || !atlasPixels) return nullptr;
  SDL_Surface* line = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(from.size()) * cell.w, cell.h, 32,
                                                     atlasPixels->format->format);
  if (!line) return nullptr;
  SDL_SetSurfaceBlendMode(atlasPixels, SDL_BLENDMODE_NONE);
  bool copied = true;
  for (size_t k = 0; k < from.size(); k++) {
    SDL_Rect to{static_cast<int>(k) * cell.w, 0, cell.w, cell.h};
    copied = copied && SDL_BlitSurface(atlasPixels, &from[k], line, &to) == 0;
  }
  SDL_Texture* texture = copied ? SDL_CreateTextureFromSurface(renderer, line) : nullptr;
  SDL_FreeSurface(line);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

bool printer::drawLaidOut(SDL_Renderer* renderer, std::string_view text, int32_t x, int32_t y, uint8_t alpha) {
  if (!layOutTexts || text.empty() || text.size() > maxLaidOut || !isSoftware(renderer)) return false;
  auto it = texts_.find(text);
  if (it == texts_.end()) {
    if (texts_.size() >= maxTexts) dropTexts();
    it = texts_.emplace(std::string(text), layOut(renderer, text)).first;
  }
  SDL_Texture* t = it->second;
  if (!t) return false;
  int w = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &w, nullptr);
  SDL_SetTextureAlphaMod(t, alpha);
  SDL_Rect to{x, y, w, cell.h};
  SDL_RenderCopy(renderer, t, nullptr, &to);
  return true;
}

void printer::dropTexts() {
  for (auto& [text, t] : texts_)
    if (t) SDL_DestroyTexture(t);
  texts_.clear();
}

void printer::drawAlpha(SDL_Renderer* renderer, std::string_view text, int32_t x, int32_t y, uint8_t alpha) {
  // A text wholly above or below the clip rectangle would draw no pixel: its
  // geometry is neither built nor sent (a frame redrawn in a few rows skips most).
  if (SDL_RenderIsClipEnabled(renderer)) {
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer, &clip);
    if (y >= clip.y + clip.h || y + cell.h <= clip.y) return;
  }
  if (drawLaidOut(renderer, text, x, y, alpha)) return;
  vertices_.clear();
  indices_.clear();
  const SDL_Color tint{255, 255, 255, alpha};
  float left = static_cast<float>(x);
  const float top = static_cast<float>(y), bottom = static_cast<float>(y + cell.h);
  for (size_t i = 0; i < text.size(); left += static_cast<float>(cell.w)) {
    uint32_t cp = nextCodePoint(text, i);
    auto it = glyphs.find(cp);
    if (it == glyphs.end()) {
      if (auto err = prerenderGlyph(renderer, cp); err.failed()) logLine(err.text);
      it = glyphs.find(cp);
      if (it == glyphs.end()) continue;
    }
    const SDL_Rect& g = it->second;
    const float w = static_cast<float>(atlasPixels->w), h = static_cast<float>(atlasPixels->h);
    const float u0 = static_cast<float>(g.x) / w, u1 = static_cast<float>(g.x + g.w) / w;
    const float v0 = static_cast<float>(g.y) / h, v1 = static_cast<float>(g.y + g.h) / h;
    const float right = left + static_cast<float>(cell.w);
    int first = static_cast<int>(vertices_.size());
    vertices_.push_back({{left, top}, tint, {u0, v0}});
    vertices_.push_back({{right, top}, tint, {u1, v0}});
    vertices_.push_back({{right, bottom}, tint, {u1, v1}});
    vertices_.push_back({{left, bottom}, tint, {u0, v1}});
    for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + k);
  }
  if (vertices_.empty()) return;
  SDL_RenderGeometry(renderer, atlas, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
}

void printer::destroy() {
  dropTexts();
  if (atlas) SDL_DestroyTexture(atlas);
  if (atlasPixels) SDL_FreeSurface(atlasPixels);
  atlas = nullptr;
  atlasPixels = nullptr;
  glyphs.clear();
}

}  // namespace orel
