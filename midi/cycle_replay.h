#pragma once
// What an output wrote in its last JACK cycle, kept so that it can be sent again when
// the server may have discarded that cycle: a buffer-size change clears every port's
// buffer, and a server (PipeWire's JACK among them) may do so before the peer has read
// what was written there. Sending again must not change what the peer ends up with, so
// a replay holds the messages that are harmless to repeat: controllers, programs, bends,
// pressure and system messages, and the note-offs of keys that the cycle did not strike
// again after them. A note-on is never sent twice: a sounding note would be struck again.
// Fixed storage, no allocation after construction: the process callback uses it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orel {

// Messages in order, in fixed storage.
class messageRun {
 public:
  // As much as one JACK MIDI buffer carries in a cycle.
  static constexpr size_t byteCapacity = 1 << 15;
  static constexpr size_t countCapacity = 1 << 12;

  // False, and nothing kept, when the run is full.
  bool push(std::span<const uint8_t> message);
  size_t size() const { return count_; }
  std::span<const uint8_t> at(size_t i) const;
  void clear() { count_ = 0; }

 private:
  std::array<uint8_t, byteCapacity> bytes_{};
  std::array<uint32_t, countCapacity + 1> ends_{};  // ends_[i + 1]: where message i ends
  size_t count_ = 0;
};

class cycleReplay {
 public:
  cycleReplay() = default;
  cycleReplay(const cycleReplay&) = delete;
  cycleReplay& operator=(const cycleReplay&) = delete;

  // Begins a cycle. When the last one may have been discarded, its messages that are
  // harmless to repeat are sent again first, before what remains of an earlier replay.
  void startCycle(bool lastMayBeLost);
  // The next message to send again, empty when none is left. Nothing new may be sent
  // before it: the replay keeps the order.
  std::span<const uint8_t> next() const;
  // The message of next() was written into this cycle.
  void replayed();
  // A new message was written into this cycle.
  void wrote(std::span<const uint8_t> message);

 private:
  void recordCycle(std::span<const uint8_t> message);

  messageRun cycle_;  // what this cycle wrote, in order
  messageRun runA_, runB_;
  messageRun* replay_ = &runA_;  // what is to be sent again
  messageRun* spare_ = &runB_;   // the next replay while it is built
  size_t replayAt_ = 0;
  bool cycleFull_ = false;  // past the run's capacity nothing more of the cycle is kept
};

}  // namespace orel
