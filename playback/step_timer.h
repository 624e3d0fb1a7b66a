#pragma once
// The thread that wakes the player for its next playback step: it sleeps until
// the step's time and hands the step's signal to the player's queue. One step
// is pending at a time; scheduling another replaces it. The thread asks for
// real-time scheduling, so it wakes on time while other threads are busy.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "playback/signal.h"

namespace orel {

class stepTimer {
 public:
  using clock = std::chrono::steady_clock;

  explicit stepTimer(playerSignalQueue& queue);
  // The queue must be closed first if the thread may be waiting on it.
  ~stepTimer();
  stepTimer(const stepTimer&) = delete;
  stepTimer& operator=(const stepTimer&) = delete;

  void schedule(clock::time_point at, const playerSignal& s);
  void cancel();

 private:
  void loop();

  playerSignalQueue& queue_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::optional<std::pair<clock::time_point, playerSignal>> pending_;
  uint64_t generation_ = 0;  // raised by every schedule and cancel
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace orel
