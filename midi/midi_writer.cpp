/*
 * Encodes each MIDI call into one complete message and hands it to the virtual write, where the
 * writer decides what becomes of it. Channel messages go through channelMessage, which merges the
 * current channel into the status byte. portWriter drops redundant note messages and passes the
 * rest to its send function with the time last set. recordingWriter stores a copy with the current
 * time, under a lock that its readers take too.
 */
#include "midi/midi_writer.h"

#include <algorithm>

namespace orel {
namespace {

uint8_t data(unsigned v) { return static_cast<uint8_t>(std::min(v, 127u)); }

}  // namespace

error midiWriter::channelMessage(uint8_t statusHigh, uint8_t d1) {
  const uint8_t m[2] = {static_cast<uint8_t>(statusHigh | channel_), data(d1)};
  return write(m);
}

error midiWriter::channelMessage(uint8_t statusHigh, uint8_t d1, uint8_t d2) {
  const uint8_t m[3] = {static_cast<uint8_t>(statusHigh | channel_), data(d1), data(d2)};
  return write(m);
}

error midiWriter::noteOn(uint8_t key, uint8_t velocity) { return channelMessage(0x90, key, velocity); }

error midiWriter::noteOff(uint8_t key) { return channelMessage(0x90, key, 0); }

error midiWriter::controlChange(uint8_t controller, uint8_t value) {
  return channelMessage(0xB0, controller, value);
}

error midiWriter::programChange(uint8_t program) { return channelMessage(0xC0, program); }

error midiWriter::pitchBend(int bend) {
  // The centre becomes 8192, sent as two 7-bit halves, low half first: bend 0 gives 0 and 64,
  // -8192 gives 0 and 0, and 8191 gives 16383, so 127 and 127.
  unsigned v = static_cast<unsigned>(std::clamp(bend, -8192, 8191) + 8192);
  return channelMessage(0xE0, v & 0x7F, v >> 7);
}

error midiWriter::channelPressure(uint8_t pressure) { return channelMessage(0xD0, pressure); }

error midiWriter::keyPressure(uint8_t key, uint8_t pressure) { return channelMessage(0xA0, key, pressure); }

error midiWriter::rpn(uint8_t paramMsb, uint8_t paramLsb, uint8_t valueMsb, uint8_t valueLsb) {
  // Each step is written even when an earlier one failed: a port that fails receives nothing anyway.
  error first;
  // The order matters: controllers 101 and 100 select the parameter before 6 and 38 set its value.
  // The closing 127 on both keeps a later data entry from changing it.
  for (auto [c, v] : {std::pair<uint8_t, uint8_t>{101, paramMsb}, {100, paramLsb}, {6, valueMsb},
                      {38, valueLsb}, {101, 127}, {100, 127}})
    if (error e = controlChange(c, v); e.failed() && first.ok()) first = e;
  return first;
}

error midiWriter::sysex(std::span<const uint8_t> body) {
  std::vector<uint8_t> m;
  m.reserve(body.size() + 2);
  m.push_back(0xF0);
  for (uint8_t b : body) m.push_back(data(b));
  m.push_back(0xF7);
  return write(m);
}

error portWriter::write(std::span<const uint8_t> message) {
  uint8_t status = message[0];
  uint8_t kind = status & 0xF0;
  if ((kind == 0x80 || kind == 0x90) && message.size() >= 3) {
    auto& keys = sounding_[status & 0x0F];
    // The encoder has limited the key to 127, which keeps it within the 128 bits; bitset::test
    // throws beyond them.
    uint8_t key = message[1];
    bool on = kind == 0x90 && message[2] > 0;
    if (on == keys.test(key)) return {};  // already sounding, or nothing to end
    keys.set(key, on);
  }
  return send_(message, at_);
}

error recordingWriter::write(std::span<const uint8_t> message) {
  std::lock_guard lock(mu_);
  entries_.push_back({{message.begin(), message.end()}, clock::now()});
  return {};
}

std::vector<std::vector<uint8_t>> recordingWriter::messages() const {
  std::lock_guard lock(mu_);
  std::vector<std::vector<uint8_t>> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.bytes);
  return out;
}

std::vector<recordingWriter::entry> recordingWriter::entries() const {
  std::lock_guard lock(mu_);
  return entries_;
}

size_t recordingWriter::size() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

void recordingWriter::clear() {
  std::lock_guard lock(mu_);
  entries_.clear();
}

}  // namespace orel
