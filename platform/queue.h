#pragma once
// The two queue kinds the program's threads talk through.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace orel {

// A queue with a fixed capacity whose senders never wait: a value that finds
// the queue full is dropped. Receivers never wait either.
template <class T>
class boundedQueue {
 public:
  explicit boundedQueue(size_t capacity) : capacity_(capacity) {}

  // Returns false when the queue was full and the value was dropped.
  bool tryPush(T value) {
    std::lock_guard lock(mu_);
    if (items_.size() >= capacity_) return false;
    items_.push_back(std::move(value));
    return true;
  }

  std::optional<T> tryPop() {
    std::lock_guard lock(mu_);
    if (items_.empty()) return std::nullopt;
    T v = std::move(items_.front());
    items_.pop_front();
    return v;
  }

  size_t size() const {
    std::lock_guard lock(mu_);
    return items_.size();
  }

 private:
  mutable std::mutex mu_;
  std::deque<T> items_;
  size_t capacity_;
};

// An unbuffered rendezvous channel: send returns once a receiver has taken
// the value. After close, sends fail at once and receives return nothing.
template <class T>
class chan {
 public:
  // Returns false when the channel was closed before a receiver took the value.
  bool send(T value) {
    std::unique_lock lock(mu_);
    senderTurn_.wait(lock, [&] { return closed_ || !slot_; });
    if (closed_) return false;
    slot_ = std::move(value);
    uint64_t ticket = ++sent_;
    receiverTurn_.notify_one();
    taken_.wait(lock, [&] { return closed_ || taken_count_ >= ticket; });
    return taken_count_ >= ticket;
  }

  // Waits for a value; nothing once the channel is closed.
  std::optional<T> receive() {
    std::unique_lock lock(mu_);
    receiverTurn_.wait(lock, [&] { return closed_ || slot_.has_value(); });
    if (!slot_) return std::nullopt;
    return takeLocked();
  }

  // Waits for a value until the deadline; nothing when the deadline passes first
  // or the channel is closed (closed() tells which).
  template <class Clock, class Duration>
  std::optional<T> receiveUntil(std::chrono::time_point<Clock, Duration> deadline) {
    std::unique_lock lock(mu_);
    if (!receiverTurn_.wait_until(lock, deadline, [&] { return closed_ || slot_.has_value(); })) return std::nullopt;
    if (!slot_) return std::nullopt;
    return takeLocked();
  }

  bool closed() {
    std::lock_guard lock(mu_);
    return closed_;
  }

  // Takes a value only if a sender is waiting now.
  std::optional<T> tryReceive() {
    std::lock_guard lock(mu_);
    if (!slot_) return std::nullopt;
    return takeLocked();
  }

  void close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    senderTurn_.notify_all();
    receiverTurn_.notify_all();
    taken_.notify_all();
  }

 private:
  T takeLocked() {
    T v = std::move(*slot_);
    slot_.reset();
    taken_count_++;
    taken_.notify_all();
    senderTurn_.notify_one();
    return v;
  }

  std::mutex mu_;
  std::condition_variable senderTurn_, receiverTurn_, taken_;
  std::optional<T> slot_;
  uint64_t sent_ = 0, taken_count_ = 0;
  bool closed_ = false;
};

}  // namespace orel
