#pragma once
// The main loop's wait for its next event, and its wake-up from other threads.
// Linux builds (loop_wait_linux.cpp), on X11, poll the display's connection together
// with an eventfd that a wake-up writes to: SDL's own wait is woken by an X event
// sent through the server and back, X11 I/O on the waking thread (the real-time
// player's among them) at several times the cost. Elsewhere, and in the portable
// build (loop_wait_portable.cpp), SDL waits and a wake-up pushes an SDL_USEREVENT.

#include <SDL.h>

namespace orel {

// Any thread: the main loop's wait returns.
void wakeMainLoop();

class loopWait {
 public:
  explicit loopWait(SDL_Window* window);
  loopWait(const loopWait&) = delete;
  loopWait& operator=(const loopWait&) = delete;
  ~loopWait();

  // Waits up to timeoutMs (-1: no limit) for an event; returns whether e holds
  // one. A wake-up or the end of the time returns false.
  bool next(SDL_Event& e, int timeoutMs);

 private:
  int displayFd_ = -1;  // the X connection polled (Linux builds on X11), else -1
};

}  // namespace orel
