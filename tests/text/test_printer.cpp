#include <gtest/gtest.h>

#include "support/sdl_canvas.h"
#include "text/printer.h"

namespace orel {
namespace {

using testing::canvas;

class Printer : public testing::fontTest {
 protected:
  printer make() {
    auto p = newPrinter(font_, SDL_Color{0x10, 0x10, 0x10, 0xff});
    EXPECT_TRUE(p.ok());
    return *p;
  }
};

TEST_F(Printer, CellIsTheSizeOfA) {
  printer p = make();
  int w = 0, h = 0;
  TTF_SizeUTF8(font_, "A", &w, &h);
  EXPECT_EQ(p.cell, (rect{0, 0, w, h}));
  EXPECT_GT(w, 0);
}

TEST_F(Printer, CachesEachCharacterOnceInOneAtlas) {
  canvas c(200, 50);
  printer p = make();
  p.draw(c.renderer, "ab", 0, 0);
  p.draw(c.renderer, "ba", 0, 20);
  EXPECT_EQ(p.glyphs.size(), 2u);
  SDL_Rect a = p.glyphs.at('a');
  SDL_Texture* atlas = p.atlas;
  p.drawAlpha(c.renderer, "a", 0, 0, 64);
  p.draw(c.renderer, "a", 0, 0);
  EXPECT_TRUE(SDL_RectEquals(&p.glyphs.at('a'), &a));
  p.draw(c.renderer, "", 0, 0);
  EXPECT_EQ(p.glyphs.size(), 2u);
  EXPECT_EQ(p.atlas, atlas);
  // More glyphs than the first atlas holds: it grows, and the first glyphs stay where they were.
  for (uint32_t cp = 0x400; cp < 0x400 + 300; cp++) {
    char utf8[3] = {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F)), 0};
    p.draw(c.renderer, utf8, 0, 0);
  }
  EXPECT_EQ(p.glyphs.size(), 302u);
  EXPECT_TRUE(SDL_RectEquals(&p.glyphs.at('a'), &a));
  p.destroy();
}

// The atlas draws exactly what a texture per glyph, its alpha set per draw, drew.
TEST_F(Printer, PixelsAreThoseOfATexturePerGlyph) {
  const SDL_Color ink{0x10, 0x10, 0x10, 0xff};
  for (uint8_t alpha : {uint8_t{255}, uint8_t{64}}) {
    canvas drawn(300, 60), reference(300, 60);
    drawn.clear(0xf0e0d0ff);
    reference.clear(0xf0e0d0ff);
    printer p = make();
    const char* texts[] = {"C-5 100", "\xc3\xa9\xe2\x82\xac|_gW", "\xff@Q"};
    for (int k = 0; k < 3; k++) {
      p.drawAlpha(drawn.renderer, texts[k], 3, 2 + k * 18, alpha);
      std::string_view t = texts[k];
      SDL_Rect dst{3, 2 + k * 18, p.cell.w, p.cell.h};
      const SDL_Rect src{0, 0, p.cell.w, p.cell.h};
      for (size_t i = 0; i < t.size(); dst.x += p.cell.w) {
        SDL_Surface* s = TTF_RenderGlyph_Blended(font_, static_cast<Uint16>(nextCodePoint(t, i)), ink);
        ASSERT_NE(s, nullptr);
        SDL_Texture* tex = SDL_CreateTextureFromSurface(reference.renderer, s);
        SDL_SetTextureAlphaMod(tex, alpha);
        SDL_RenderCopy(reference.renderer, tex, &src, &dst);
        SDL_DestroyTexture(tex);
        SDL_FreeSurface(s);
      }
    }
    EXPECT_TRUE(drawn.sameRegion(reference, {0, 0, 300, 60})) << "alpha " << int{alpha};
    p.destroy();
  }
}

// A text laid out once and copied whole gives the pixels its glyphs' quads give,
// in the window's pixel formats, at any alpha, over any background, cut by a
// clip rectangle on any side, for texts with characters the font lacks,
// invalid bytes, texts too long to lay out, and the same text drawn again.
TEST_F(Printer, LaidOutTextsGiveThePixelsOfTheirGlyphs) {
  const char* texts[] = {"C-5 100", "\xc3\xa9\xe2\x82\xac|_gW", "\xff@Q", "\xf0\x9f\x8e\xb9 x", "C-5 100",
                         "0123456789012345678901234567890123456789012345678901234567890123"};
  for (uint32_t format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA8888}) {
    auto draw = [&](bool layOut) {
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 520, 140, 32, format);
      SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
      // A background of every shade, so that blending shows everywhere.
      auto* px = static_cast<uint32_t*>(surface->pixels);
      for (int y = 0; y < surface->h; y++)
        for (int x = 0; x < surface->w; x++) px[y * surface->pitch / 4 + x] = 0x01030507u * static_cast<uint32_t>(x + 7 * y);
      printer p = make();
      p.layOutTexts = layOut;
      int row = 0;
      for (uint8_t alpha : {uint8_t{255}, uint8_t{64}, uint8_t{0}})
        for (const char* t : texts) {
          p.drawAlpha(r, t, 3 + row % 2, 2 + (row % 7) * 19, alpha);
          row++;
        }
      SDL_Rect clip{40, 23, 300, 60};
      SDL_RenderSetClipRect(r, &clip);
      for (int k = 0; k < 6; k++) p.drawAlpha(r, texts[k], 20 + 3 * k, 15 + 12 * k, 200);
      SDL_RenderSetClipRect(r, nullptr);
      SDL_RenderFlush(r);
      std::vector<uint32_t> out(px, px + surface->pitch / 4 * surface->h);
      p.destroy();
      SDL_DestroyRenderer(r);
      SDL_FreeSurface(surface);
      return out;
    };
    EXPECT_EQ(draw(true), draw(false)) << SDL_GetPixelFormatName(format);
  }
}

TEST_F(Printer, CodePointsTakeOneCellEach) {
  // "éx" draws x one cell to the right, as "ax" does.
  canvas c(100, 30);
  c.clear(0xffffffff);
  printer p1 = make();
  p1.draw(c.renderer, "\xc3\xa9x", 0, 0);
  auto accented = c.snapshot();
  c.clear(0xffffffff);
  p1.draw(c.renderer, "ax", 0, 0);
  SDL_Rect second{p1.cell.w, 0, p1.cell.w, p1.cell.h};
  EXPECT_TRUE(c.sameRegion(accented, second));
  EXPECT_EQ(p1.glyphs.count(0xE9), 1u);

  // An invalid byte is one replacement character of one byte.
  size_t i = 0;
  EXPECT_EQ(nextCodePoint("\xff" "a", i), 0xFFFDu);
  EXPECT_EQ(i, 1u);
  EXPECT_EQ(nextCodePoint("\xff" "a", i), static_cast<uint32_t>('a'));
  i = 0;
  EXPECT_EQ(nextCodePoint("\xe2\x82", i), 0xFFFDu);  // truncated sequence
  EXPECT_EQ(i, 1u);
  p1.destroy();
}

TEST_F(Printer, AlphaIsAppliedAtDrawTime) {
  canvas c(100, 30);
  c.clear(0xffffffff);
  printer p = make();
  p.drawAlpha(c.renderer, "W", 0, 0, 64);
  p.draw(c.renderer, "W", 50, 0);
  auto strongAt = [&](int x, int y) { return c.pixel(x + 50, y); };
  // Find the darkest pixel of the opaque glyph; the faint one is lighter there.
  int bx = 0, by = 0;
  uint32_t darkest = 0xffffffff;
  for (int y = 0; y < p.cell.h; y++)
    for (int x = 0; x < p.cell.w; x++)
      if (strongAt(x, y) < darkest) darkest = strongAt(x, y), bx = x, by = y;
  EXPECT_LT(darkest >> 24, 0x40u);
  EXPECT_GT(c.pixel(bx, by) >> 24, 0xB0u);
  p.destroy();
}

}  // namespace
}  // namespace orel
