#pragma once
// All text drawing: one cached texture per character, every character one cell
// (the size of "A") wide.

#include <SDL.h>
#include <SDL_ttf.h>

#include <string_view>
#include <unordered_map>

#include "platform/error.h"
#include "platform/geometry.h"

namespace orel {

struct printer {
  TTF_Font* font = nullptr;
  std::unordered_map<uint32_t, SDL_Texture*> textures;
  rect cell;  // x = y = 0, w and h = the size of "A"
  SDL_Color color{};  // the colour every glyph is rendered in

  void drawAlpha(SDL_Renderer* renderer, std::string_view text, int32_t x, int32_t y, uint8_t alpha);
  void draw(SDL_Renderer* renderer, std::string_view text, int32_t x, int32_t y) {
    drawAlpha(renderer, text, x, y, 255);
  }
  error prerenderGlyph(SDL_Renderer* renderer, uint32_t codePoint);
  void destroy();
};

// Measures the cell from the font; glyphs are rendered in the given colour.
result<printer> newPrinter(TTF_Font* font, SDL_Color color);

// Decodes the UTF-8 code point at text[i] and advances i; an invalid byte is
// one replacement character (U+FFFD) of one byte.
uint32_t nextCodePoint(std::string_view text, size_t& i);

}  // namespace orel
