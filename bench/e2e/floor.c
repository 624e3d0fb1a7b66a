/* The floor of the display path: a window of the given size, the renderer the
 * program makes (the first accelerated one with vertical sync; SDL's software
 * renderer on the window's own pixels where that is an OpenGL rasterizing on
 * the CPU, unless SDL_RENDER_DRIVER is set), an empty frame presented RATE
 * times a second, and events drained between frames.
 *   floor WIDTH HEIGHT RATE */
#include <SDL.h>
#include <SDL_opengl.h>
#include <stdlib.h>
#include <string.h>

static int on_cpu(SDL_Renderer* r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) != 0 || strncmp(info.name, "opengl", 6) != 0) return 0;
  const GLubyte* (APIENTRY * get)(GLenum) = SDL_GL_GetProcAddress("glGetString");
  const char* name = get ? (const char*)get(GL_RENDERER) : NULL;
  const char* cpu[] = {"llvmpipe", "softpipe", "Software Rasterizer", "SWR (", "GDI Generic", "Apple Software Renderer"};
  for (size_t i = 0; name && i < sizeof cpu / sizeof cpu[0]; i++)
    if (strstr(name, cpu[i])) return 1;
  return 0;
}

int main(int argc, char** argv) {
  int w = argc > 1 ? atoi(argv[1]) : 1280, h = argc > 2 ? atoi(argv[2]) : 720;
  double rate = argc > 3 ? atof(argv[3]) : 60;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                     SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!win || !r) return 1;
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (!(chosen && *chosen) && on_cpu(r)) {
    SDL_DestroyRenderer(r);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!(r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE))) return 1;
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(r, &info);
  SDL_Log("renderer %s", info.name);
  Uint64 freq = SDL_GetPerformanceFrequency(), next = SDL_GetPerformanceCounter();
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) return 0;
    SDL_SetRenderDrawColor(r, 0x20, 0x20, 0x20, 0xff);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    next += (Uint64)(freq / rate);
    Uint64 now = SDL_GetPerformanceCounter();
    if (next > now) SDL_Delay((Uint32)((next - now) * 1000 / freq));
  }
}
