/*
 * Passes records between two threads through a byte ring, using two counters that only grow and
 * are masked down to ring positions. The producer copies a record in and then advances head_; the
 * consumer copies it out and then advances tail_.
 */
#include "midi/timed_message_queue.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orel {

// The mask needs a power-of-two size. The minimum is 2 * (10 + 1024) = 2068 bytes, which rounds up
// to 4096.
timedMessageQueue::timedMessageQueue(size_t capacityBytes)
    : ring_(std::bit_ceil(std::max(capacityBytes, 2 * (headerSize + maxMessage)))), mask_(ring_.size() - 1) {}

// A range may run past the end of the ring: with 4096 bytes, 10 bytes at 4090 go as 6 at the end
// and 4 at the start.
void timedMessageQueue::copyIn(size_t at, const void* src, size_t n) {
  const auto* s = static_cast<const uint8_t*>(src);
  size_t first = std::min(n, ring_.size() - (at & mask_));
  std::memcpy(&ring_[at & mask_], s, first);
  std::memcpy(&ring_[0], s + first, n - first);
}

void timedMessageQueue::copyOut(size_t at, void* dst, size_t n) const {
  auto* d = static_cast<uint8_t*>(dst);
  size_t first = std::min(n, ring_.size() - (at & mask_));
  std::memcpy(d, &ring_[at & mask_], first);
  std::memcpy(d + first, &ring_[0], n - first);
}

bool timedMessageQueue::push(int64_t atNs, std::span<const uint8_t> bytes) {
  const size_t need = headerSize + bytes.size();
  const size_t head = head_.load(std::memory_order_relaxed);
  // Acquire pairs with the release in pop, so the consumer has finished reading any space reused
  // here.
  const size_t tail = tail_.load(std::memory_order_acquire);
  if (bytes.size() > maxMessage || ring_.size() - (head - tail) < need) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  const auto size = static_cast<uint16_t>(bytes.size());
  copyIn(head, &atNs, sizeof atNs);
  copyIn(head + sizeof atNs, &size, sizeof size);
  if (!bytes.empty()) copyIn(head + headerSize, bytes.data(), bytes.size());
  // Stored last, so a consumer that sees the new head also sees the whole record.
  head_.store(head + need, std::memory_order_release);
  return true;
}

bool timedMessageQueue::peekTime(int64_t& atNs) const {
  const size_t tail = tail_.load(std::memory_order_relaxed);
  if (head_.load(std::memory_order_acquire) == tail) return false;
  copyOut(tail, &atNs, sizeof atNs);
  return true;
}

bool timedMessageQueue::pop(message& out) {
  const size_t tail = tail_.load(std::memory_order_relaxed);
  if (head_.load(std::memory_order_acquire) == tail) return false;
  copyOut(tail, &out.atNs, sizeof out.atNs);
  copyOut(tail + sizeof out.atNs, &out.size, sizeof out.size);
  copyOut(tail + headerSize, out.bytes, out.size);
  tail_.store(tail + headerSize + out.size, std::memory_order_release);
  return true;
}

}  // namespace orel
