/* The floor of the display path: a window of the given size, the default
 * renderer (as the program makes it), an empty frame presented RATE times a
 * second, and events drained between frames.
 *   floor WIDTH HEIGHT RATE */
#include <SDL.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  int w = argc > 1 ? atoi(argv[1]) : 1280, h = argc > 2 ? atoi(argv[2]) : 720;
  double rate = argc > 3 ? atof(argv[3]) : 60;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                     SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!win || !r) return 1;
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
