#include "app/loop_wait.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace orel {

namespace {

// Made once and kept open for the whole run, so that a thread waking the loop
// while the program ends never writes to a closed (or reused) descriptor.
int wakeFd() {
  static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

std::atomic<bool> polling{false};  // a loopWait polls the X11 connection and the eventfd

}  // namespace

void wakeMainLoop() {
  if (polling.load()) {
    const uint64_t one = 1;
    if (write(wakeFd(), &one, sizeof one) == sizeof one) return;
  }
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
}

loopWait::loopWait(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (wakeFd() < 0 || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  displayFd_ = ConnectionNumber(info.info.x11.display);
  polling = true;
}

loopWait::~loopWait() { polling = false; }

bool loopWait::next(SDL_Event& e, int timeoutMs) {
  if (displayFd_ < 0) return SDL_WaitEventTimeout(&e, timeoutMs) != 0;
  // Reading the connection takes every event the X library holds, so that the
  // poll below sleeps only when none is waiting.
  if (SDL_PollEvent(&e) != 0) return true;
  // Events that SDL's own threads push wake nothing here: a look at least every second.
  const int limit = timeoutMs < 0 || timeoutMs > 1000 ? 1000 : timeoutMs;
  pollfd fds[2] = {{displayFd_, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
  if (poll(fds, 2, limit) > 0 && (fds[1].revents & POLLIN) != 0) {
    uint64_t count;
    if (read(wakeFd(), &count, sizeof count) < 0) count = 0;
  }
  return SDL_PollEvent(&e) != 0;
}

}  // namespace orel
