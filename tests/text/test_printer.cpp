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

TEST_F(Printer, CachesOneTexturePerCharacter) {
  canvas c(200, 50);
  printer p = make();
  p.draw(c.renderer, "ab", 0, 0);
  p.draw(c.renderer, "ba", 0, 20);
  EXPECT_EQ(p.textures.size(), 2u);
  SDL_Texture* a = p.textures.at('a');
  p.drawAlpha(c.renderer, "a", 0, 0, 64);
  p.draw(c.renderer, "a", 0, 0);
  EXPECT_EQ(p.textures.at('a'), a);
  p.draw(c.renderer, "", 0, 0);
  EXPECT_EQ(p.textures.size(), 2u);
  p.destroy();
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
  EXPECT_EQ(p1.textures.count(0xE9), 1u);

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
