#include "midi/cycle_replay.h"

#include <bitset>
#include <cstring>
#include <utility>

namespace orel {

bool messageRun::push(std::span<const uint8_t> message) {
  const size_t start = ends_[count_];
  if (count_ == countCapacity || byteCapacity - start < message.size()) return false;
  if (!message.empty()) std::memcpy(&bytes_[start], message.data(), message.size());
  ends_[count_ + 1] = static_cast<uint32_t>(start + message.size());
  count_++;
  return true;
}

std::span<const uint8_t> messageRun::at(size_t i) const {
  return std::span<const uint8_t>(&bytes_[ends_[i]], ends_[i + 1] - ends_[i]);
}

namespace {

bool isNoteOn(std::span<const uint8_t> m) { return m.size() >= 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0; }
bool isNoteOff(std::span<const uint8_t> m) {
  return m.size() >= 3 && ((m[0] & 0xF0) == 0x80 || ((m[0] & 0xF0) == 0x90 && m[2] == 0));
}
size_t keyOf(std::span<const uint8_t> m) { return (m[0] & 0x0Fu) * 128u + (m[1] & 0x7Fu); }

}  // namespace

void cycleReplay::startCycle(bool lastMayBeLost) {
  if (lastMayBeLost) {
    // From the end: a note-off is repeated only while no later note-on of the cycle
    // struck its key again, or the repeat would end the new note.
    std::bitset<16 * 128> struckLater;
    std::array<bool, messageRun::countCapacity> repeat{};
    for (size_t i = cycle_.size(); i-- > 0;) {
      auto m = cycle_.at(i);
      if (isNoteOn(m)) {
        struckLater.set(keyOf(m));
      } else {
        repeat[i] = !isNoteOff(m) || !struckLater.test(keyOf(m));
      }
    }
    spare_->clear();
    for (size_t i = 0; i < cycle_.size(); i++)
      if (repeat[i]) spare_->push(cycle_.at(i));
    // A replay not yet through comes after the cycle that sent part of it.
    for (size_t i = replayAt_; i < replay_->size(); i++) spare_->push(replay_->at(i));
    std::swap(replay_, spare_);
    replayAt_ = 0;
  }
  cycle_.clear();
  cycleFull_ = false;
}

std::span<const uint8_t> cycleReplay::next() const {
  return replayAt_ < replay_->size() ? replay_->at(replayAt_) : std::span<const uint8_t>{};
}

void cycleReplay::replayed() {
  recordCycle(replay_->at(replayAt_));
  replayAt_++;
}

void cycleReplay::wrote(std::span<const uint8_t> message) { recordCycle(message); }

void cycleReplay::recordCycle(std::span<const uint8_t> message) {
  // Once a message did not fit, none after it is kept either: a replay is a prefix of
  // the cycle, in order.
  if (!cycleFull_ && !cycle_.push(message)) cycleFull_ = true;
}

}  // namespace orel
