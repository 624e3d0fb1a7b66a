#pragma once
// All text drawing: every character one cell (the size of "A") wide, rendered
// once into a glyph atlas (one texture), and each text drawn as one batch of
// quads from it, the alpha in the vertex colours: drawing changes no texture
// or alpha state, so the renderer can merge the texts of a frame.

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/error.h"
#include "platform/geometry.h"

namespace orel {

struct printer {
  TTF_Font* font = nullptr;
  rect cell;  // x = y = 0, w and h = the size of "A"
  SDL_Color color{};  // the colour every glyph is rendered in
  // The atlas: glyph slots of one cell each in rows of atlasColumns, kept on a
  // surface too, so it can grow into a bigger texture.
  SDL_Texture* atlas = nullptr;
  SDL_Surface* atlasPixels = nullptr;
  std::unordered_map<uint32_t, SDL_Rect> glyphs;  // code point -> its pixels in the atlas
  static constexpr int atlasColumns = 32;
  // With SDL's software renderer, which copies each glyph's quad on its own, a
  // text (of up to maxLaidOut code points) is drawn as one copy of its glyphs,
  // laid out once side by side in a texture of its own: the same pixels.
  bool layOutTexts = true;
  static constexpr size_t maxLaidOut = 48, maxTexts = 4096;

  void drawAlpha(SDL_Renderer* renderer, std::string_view text, int32_t x, int32_t y, uint8_t alpha);
  void draw(SDL_Renderer* renderer, std::string_view text, int32_t x, int32_t y) {
    drawAlpha(renderer, text, x, y, 255);
  }
  error prerenderGlyph(SDL_Renderer* renderer, uint32_t codePoint);
  // The same font, cell and colour with nothing rendered yet, for another
  // renderer (what is rendered belongs to one).
  printer fresh() const {
    printer p;
    p.font = font;
    p.cell = cell;
    p.color = color;
    p.layOutTexts = layOutTexts;
    return p;
  }
  void destroy();

 private:
  error makeRoom(SDL_Renderer* renderer, const SDL_PixelFormat& format, int rows);
  bool drawLaidOut(SDL_Renderer* renderer, std::string_view text, int32_t x, int32_t y, uint8_t alpha);
  SDL_Texture* layOut(SDL_Renderer* renderer, std::string_view text);
  void dropTexts();
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  struct textHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, SDL_Texture*, textHash, std::equal_to<>> texts_;  // null: not laid out
};

// Measures the cell from the font; glyphs are rendered in the given colour.
result<printer> newPrinter(TTF_Font* font, SDL_Color color);

// Decodes the UTF-8 code point at text[i] and advances i; an invalid byte is
// one replacement character (U+FFFD) of one byte.
uint32_t nextCodePoint(std::string_view text, size_t& i);

}  // namespace orel
