#include "app/termination.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include "app/loop_wait.h"

namespace orel {

namespace {

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void blockTerminationSignals() {
  sigset_t set = terminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

terminationWatch::terminationWatch() : thread_([this] { run(); }) {}

terminationWatch::~terminationWatch() {
  stopping_ = true;
  // The watcher waits for the signal; sending it to that thread alone wakes it.
  pthread_kill(thread_.native_handle(), SIGTERM);
  thread_.join();
}

void terminationWatch::run() {
  sigset_t set = terminationSignals();
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    if (stopping_) return;
    if (requested_.exchange(true)) continue;  // one quit request is enough
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    wakeMainLoop();
  }
}

}  // namespace orel
