/*
 * Keeps recent steps as anchors in a ring under a mutex and extrapolates from one of them to turn
 * a moment into a tick. At 120 bpm, 250 ms after an anchor adds 480 ticks; a tempo of zero or less
 * holds the tick still.
 */
#include "playback/play_clock.h"

#include <cmath>

namespace orel {

namespace {

int64_t nsOf(playClock::clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// 960 ticks a beat.
double ticksPerNs(double bpm) { return bpm > 0 ? bpm * 960.0 / 60e9 : 0; }

}  // namespace

void playClock::started(clock::time_point at, int64_t tick, double bpm, int64_t loopStart, int64_t loopEnd) {
  std::lock_guard lock(mu_);
  count_ = next_ = 0;
  playing_ = true;
  loopStart_ = loopStart;
  loopEnd_ = loopEnd;
  ring_[next_] = {nsOf(at), tick, ticksPerNs(bpm)};
  next_ = 1;
  count_ = 1;
}

void playClock::step(clock::time_point at, int64_t tick, double bpm) {
  std::lock_guard lock(mu_);
  if (!playing_) return;
  ring_[next_] = {nsOf(at), tick, ticksPerNs(bpm)};
  next_ = (next_ + 1) % kept;
  if (count_ < kept) count_++;
}

void playClock::stopped() {
  std::lock_guard lock(mu_);
  playing_ = false;
  count_ = 0;
}

std::optional<int64_t> playClock::tickAt(clock::time_point t) const {
  std::lock_guard lock(mu_);
  if (!playing_ || count_ == 0) return std::nullopt;
  int64_t ns = nsOf(t);
  // The newest step at or before t; before all of them, the oldest kept.
  const anchor* a = nullptr;
  // Walks back from the newest entry, which sits just before next_; adding kept avoids unsigned
  // wraparound. With next_ at 0, k = 1 reads slot 63. Stopping at the first match relies on steps
  // arriving in time order.
  for (size_t k = 1; k <= count_; k++) {
    a = &ring_[(next_ + kept - k) % kept];
    if (a->ns <= ns) break;
  }
  if (ns < a->ns) return a->tick;
  int64_t tick = a->tick + static_cast<int64_t>(std::llround(static_cast<double>(ns - a->ns) * a->ticksPerNs));
  // In a loop from 960 to 4800, tick 5000 becomes 960 + 4040 % 3840 = 1160.
  if (loopEnd_ > loopStart_ && tick >= loopEnd_) tick = loopStart_ + (tick - loopStart_) % (loopEnd_ - loopStart_);
  return tick;
}

std::optional<std::pair<int64_t, int64_t>> playClock::loopRange() const {
  std::lock_guard lock(mu_);
  if (!playing_ || loopEnd_ <= loopStart_) return std::nullopt;
  return std::pair{loopStart_, loopEnd_};
}

}  // namespace orel
