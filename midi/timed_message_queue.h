#pragma once
// A lock-free single-producer, single-consumer queue of timed MIDI messages, for the
// audio callback and the JACK process callback: fixed storage allocated once, no lock,
// no allocation after construction.
// Each record is a time stamp, a length and the message's bytes, packed into a byte ring.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orel {

class timedMessageQueue {
 public:
  // The longest message a record holds (a long sysex is dropped rather than split).
  static constexpr size_t maxMessage = 1024;

  struct message {
    int64_t atNs = 0;  // steady-clock time it belongs to; 0: as soon as possible
    uint16_t size = 0;
    uint8_t bytes[maxMessage];
  };

  // Capacity in bytes, rounded up to a power of two.
  explicit timedMessageQueue(size_t capacityBytes = 1 << 16);
  timedMessageQueue(const timedMessageQueue&) = delete;
  timedMessageQueue& operator=(const timedMessageQueue&) = delete;

  // Producer side. False when the message is too long or the queue is full (dropped).
  bool push(int64_t atNs, std::span<const uint8_t> bytes);

  // Consumer side: the time of the oldest record, without taking it; false when empty.
  bool peekTime(int64_t& atNs) const;
  // Takes the oldest record into `out`; false when empty.
  bool pop(message& out);

  // Messages dropped because they did not fit (read by tests and the benchmark).
  uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  static constexpr size_t headerSize = sizeof(int64_t) + sizeof(uint16_t);
  void copyIn(size_t at, const void* src, size_t n);
  void copyOut(size_t at, void* dst, size_t n) const;

  std::vector<uint8_t> ring_;
  size_t mask_;
  // Free-running byte counters: written by one side each, read by the other.
  alignas(64) std::atomic<size_t> head_{0};  // producer
  alignas(64) std::atomic<size_t> tail_{0};  // consumer
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace orel
