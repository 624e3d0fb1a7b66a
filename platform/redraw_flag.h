#pragma once
// A frame asked for, from any thread. The main loop sleeps until an event
// arrives, so a request from another thread also calls `wake` (set before the
// other threads start) when it is the first since the loop last took it.

#include <atomic>

namespace orel {

struct redrawFlag {
  std::atomic<bool> asked{false};
  void (*wake)() = nullptr;

  void store(bool v) {
    if (!v) asked.store(false);
    else if (!asked.exchange(true) && wake) wake();
  }
  redrawFlag& operator=(bool v) {
    store(v);
    return *this;
  }
  operator bool() const { return asked.load(); }
  // Whether a frame was asked for, clearing the request.
  bool take() { return asked.exchange(false); }
};

}  // namespace orel
