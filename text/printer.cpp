#include "text/printer.h"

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

error printer::prerenderGlyph(SDL_Renderer* renderer, uint32_t codePoint) {
  SDL_Surface* surface = TTF_RenderGlyph_Blended(font, static_cast<Uint16>(codePoint), color);
  if (!surface) return error(TTF_GetError());
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (!texture) return error(SDL_GetError());
  textures.emplace(codePoint, texture);
  return {};
}

void printer::drawAlpha(SDL_Renderer* renderer, std::string_view text, int32_t x, int32_t y, uint8_t alpha) {
  SDL_Rect dst{x, y, cell.w, cell.h};
  const SDL_Rect src{0, 0, cell.w, cell.h};
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = nextCodePoint(text, i);
    auto it = textures.find(cp);
    if (it == textures.end()) {
      if (auto err = prerenderGlyph(renderer, cp)) logLine(err.text);
      it = textures.find(cp);
    }
    if (it != textures.end()) {
      SDL_SetTextureAlphaMod(it->second, alpha);
      SDL_RenderCopy(renderer, it->second, &src, &dst);
    }
    dst.x += cell.w;
  }
}

void printer::destroy() {
  for (auto& [cp, texture] : textures) SDL_DestroyTexture(texture);
  textures.clear();
}

}  // namespace orel
