#pragma once
// A software renderer on a surface with the real font, for drawing tests.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/test_support.h"
#include "text/printer.h"

namespace orel::testing {

struct canvas {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;

  canvas(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~canvas() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  canvas(const canvas&) = delete;
  canvas& operator=(const canvas&) = delete;

  void clear(uint32_t rgbaColor) {
    SDL_SetRenderDrawColor(renderer, rgbaColor >> 24, (rgbaColor >> 16) & 0xFF, (rgbaColor >> 8) & 0xFF,
                           rgbaColor & 0xFF);
    SDL_RenderClear(renderer);
  }
  // The pixel as 0xRRGGBBAA.
  uint32_t pixel(int x, int y) const {
    auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
  // A copy of the pixels, so that one renderer (and one glyph cache) can draw
  // both a scene and its reference.
  std::vector<uint32_t> snapshot() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < surface->h; y++)
      for (int x = 0; x < surface->w; x++) out.push_back(pixel(x, y));
    return out;
  }
  bool sameRegion(const std::vector<uint32_t>& shot, SDL_Rect r) const {
    for (int y = r.y; y < r.y + r.h; y++)
      for (int x = r.x; x < r.x + r.w; x++)
        if (pixel(x, y) != shot[static_cast<size_t>(y * surface->w + x)]) return false;
    return true;
  }
  // True when the two canvases agree on every pixel of the rectangle.
  bool sameRegion(const canvas& other, SDL_Rect r) const {
    for (int y = r.y; y < r.y + r.h; y++)
      for (int x = r.x; x < r.x + r.w; x++)
        if (pixel(x, y) != other.pixel(x, y)) return false;
    return true;
  }
  bool uniformRegion(SDL_Rect r, uint32_t color) const {
    for (int y = r.y; y < r.y + r.h; y++)
      for (int x = r.x; x < r.x + r.w; x++)
        if (pixel(x, y) != color) return false;
    return true;
  }
};

// SDL2_ttf with the program's font at the default size, for one test suite.
class fontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(TTF_Init(), 0);
    font_ = TTF_OpenFont(fontPath().c_str(), 12);
    ASSERT_NE(font_, nullptr) << "font missing: " << fontPath() << " (run scripts/fetch-font.sh)";
  }
  static void TearDownTestSuite() {
    TTF_CloseFont(font_);
    TTF_Quit();
  }
  static inline TTF_Font* font_ = nullptr;
};

}  // namespace orel::testing
