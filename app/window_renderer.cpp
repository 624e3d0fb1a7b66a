#include "app/window_renderer.h"

#include <SDL_opengl.h>

#include <cstring>
#include <string>

namespace orel {

namespace {

constexpr Uint32 acceleratedFlags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;

// The GL_RENDERER of the renderer's context, or "" when it has none.
std::string glRendererOf(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return "";
  if (!SDL_GL_GetCurrentContext()) return "";
  using getString = const GLubyte*(APIENTRY*)(GLenum);
  auto get = reinterpret_cast<getString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = get ? get(GL_RENDERER) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

int softwareDriverIndex() {
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; i++)
    if (SDL_RendererInfo info; SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0)
      return i;
  return -1;
}

}  // namespace

bool rasterizesOnCpu(std::string_view glRenderer) {
  for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR (", "GDI Generic",
                               "Apple Software Renderer"})
    if (glRenderer.find(cpu) != std::string_view::npos) return true;
  return false;
}

result<SDL_Renderer*> createWindowRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, acceleratedFlags);
  if (!renderer) return error(std::string("SDL_CreateRenderer: ") + SDL_GetError());
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if ((chosen && *chosen) || !rasterizesOnCpu(glRendererOf(renderer))) return renderer;
  int software = softwareDriverIndex();
  if (software < 0) return renderer;
  SDL_DestroyRenderer(renderer);
  // The window's own pixels, sent to the screen as they are: not through a
  // texture of an accelerated renderer, which would be the same GL again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if ((renderer = SDL_CreateRenderer(window, software, 0))) return renderer;
  // Where the window has no pixels of its own, the accelerated renderer after all.
  renderer = SDL_CreateRenderer(window, -1, acceleratedFlags);
  if (!renderer) return error(std::string("SDL_CreateRenderer: ") + SDL_GetError());
  return renderer;
}

}  // namespace orel
