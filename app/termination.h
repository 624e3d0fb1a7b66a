#pragma once
// SIGTERM (a logout) and SIGINT (Ctrl+C in a terminal) end the program without
// questions, after the autosave is written. Both signals are blocked in every
// thread from the start of the entry routine (threads inherit the mask) and
// taken by one watcher thread, which records the request, posts SDL's quit
// event and wakes the main loop, which tells them from a closed window.

#include <atomic>
#include <thread>

namespace orel {

// Call first in the entry routine, before any thread is started.
void blockTerminationSignals();

class terminationWatch {
 public:
  terminationWatch();  // once SDL's events are initialised
  ~terminationWatch();
  terminationWatch(const terminationWatch&) = delete;
  terminationWatch& operator=(const terminationWatch&) = delete;

  bool requested() const { return requested_.load(); }

 private:
  void run();

  std::atomic<bool> requested_{false}, stopping_{false};
  std::thread thread_;
};

}  // namespace orel
