/*
 * Holds one pending step under mu_. schedule and cancel change it, raise generation_ and wake the
 * thread; loop sleeps until the step's time, starts over if the generation has moved, and
 * otherwise takes the step out and sends it.
 */
#include "playback/step_timer.h"

#include "platform/realtime.h"

namespace orel {

// thread_ is declared last, so loop finds the other members constructed.
stepTimer::stepTimer(playerSignalQueue& queue) : queue_(queue), thread_([this] { loop(); }) {}

stepTimer::~stepTimer() {
  {
    std::lock_guard lock(mu_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void stepTimer::schedule(clock::time_point at, const playerSignal& s) {
  {
    std::lock_guard lock(mu_);
    pending_.emplace(at, s);
    generation_++;
  }
  wake_.notify_all();
}

void stepTimer::cancel() {
  {
    std::lock_guard lock(mu_);
    pending_.reset();
    generation_++;
  }
  wake_.notify_all();
}

void stepTimer::loop() {
  nameThisThread("step timer");
  requestRealtimeScheduling();
  std::unique_lock lock(mu_);
  while (!quit_) {
    if (!pending_) {
      wake_.wait(lock, [&] { return quit_ || pending_.has_value(); });
      continue;
    }
    uint64_t gen = generation_;
    clock::time_point at = pending_->first;
    // Woken early when the step is replaced or cancelled, or at exit.
    if (wake_.wait_until(lock, at, [&] { return quit_ || generation_ != gen; })) continue;
    if (clock::now() < at) continue;
    playerSignal s = pending_->second;
    pending_.reset();
    // send can block until the player receives; schedule and cancel must not have to wait for
    // that.
    lock.unlock();
    bool delivered = queue_.send(s);
    lock.lock();
    if (!delivered) break;  // the queue was closed
  }
}

}  // namespace orel
