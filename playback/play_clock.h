#pragma once
// Which tick of the song sounded at a moment: the player notes where each step
// began (its ideal time, its tick and the tempo after it), and a reader on another
// thread turns a moment into a tick from the step before it. Recording places a
// key press with it.

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace orel {

class playClock {
 public:
  using clock = std::chrono::steady_clock;

  // Playback begins (or loops back to `tick`): the range [loopStart, loopEnd) when
  // looping, an empty range otherwise. Earlier steps are forgotten.
  void started(clock::time_point at, int64_t tick, double bpm, int64_t loopStart = 0, int64_t loopEnd = 0);
  // A step at its ideal time, with the tempo in force after it.
  void step(clock::time_point at, int64_t tick, double bpm);
  void stopped();

  // The tick sounding at `t`, to the nearest tick; nothing while stopped. A moment
  // before the first step gives the start; in a loop, ticks past its end wrap.
  std::optional<int64_t> tickAt(clock::time_point t) const;
  // The loop range while looping, else nothing.
  std::optional<std::pair<int64_t, int64_t>> loopRange() const;

 private:
  struct anchor {
    int64_t ns = 0;  // steady clock
    int64_t tick = 0;
    double ticksPerNs = 0;
  };
  // Key presses reach back a few steps at most (the output's latency and the main
  // loop's pass): the last 64 steps are kept.
  static constexpr size_t kept = 64;

  mutable std::mutex mu_;
  std::array<anchor, kept> ring_{};
  size_t count_ = 0, next_ = 0;
  bool playing_ = false;
  int64_t loopStart_ = 0, loopEnd_ = 0;
};

}  // namespace orel
