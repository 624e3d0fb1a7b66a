#include "app/loop_wait.h"

namespace orel {

// SDL waits for the next event; a wake-up from another thread is an SDL_USEREVENT
// pushed into SDL's queue (SDL_PushEvent may be called from any thread).
void wakeMainLoop() {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
}

loopWait::loopWait(SDL_Window*) {}

loopWait::~loopWait() = default;

bool loopWait::next(SDL_Event& e, int timeoutMs) { return SDL_WaitEventTimeout(&e, timeoutMs) != 0; }

}  // namespace orel
