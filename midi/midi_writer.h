#pragma once
// MIDI message writers: one encoder with a current channel, and the places the
// messages go (a port, nowhere, a list kept for tests). Every message is written
// whole with its status byte; data bytes above 127 go out as 127.

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "platform/error.h"

namespace orel {

class smfWriter;

class midiWriter {
 public:
  virtual ~midiWriter() = default;

  void setChannel(uint8_t channel) { channel_ = channel & 0x0F; }
  uint8_t channel() const { return channel_; }

  error noteOn(uint8_t key, uint8_t velocity);
  // A note-off goes out as a note-on of velocity 0.
  error noteOff(uint8_t key);
  error controlChange(uint8_t controller, uint8_t value);
  error programChange(uint8_t program);
  // bend is -8192 ... 8191 around the centre; values outside are limited.
  error pitchBend(int bend);
  error channelPressure(uint8_t pressure);
  error keyPressure(uint8_t key, uint8_t pressure);
  // A registered parameter: select it, set the data entry MSB and LSB, deselect.
  error rpn(uint8_t paramMsb, uint8_t paramLsb, uint8_t valueMsb, uint8_t valueLsb);
  // One system-exclusive message: 0xF0, the body, 0xF7.
  error sysex(std::span<const uint8_t> body);

  // The Standard MIDI File writer answers itself; every other writer null.
  virtual smfWriter* asSMF() { return nullptr; }

  // The time the next messages belong to (a playback step's ideal time). Only a writer
  // that schedules its messages itself uses it; a port sends at once.
  virtual void setTime(std::chrono::steady_clock::time_point) {}
  // Playback stopped: a writer that can silence everything at once does so.
  virtual void playbackStopped() {}

 protected:
  // Takes one complete message.
  virtual error write(std::span<const uint8_t> message) = 0;

 private:
  error channelMessage(uint8_t statusHigh, uint8_t d1);
  error channelMessage(uint8_t statusHigh, uint8_t d1, uint8_t d2);
  uint8_t channel_ = 0;
};

// Accepts and drops everything: output index 0 when no port could be opened.
class discardingWriter : public midiWriter {
 protected:
  error write(std::span<const uint8_t>) override { return {}; }
};

// Writes to one port through a send function, with the time each message belongs
// to (the epoch until a time is set), for a port that schedules. It keeps the keys
// sounding on each channel: a note-on for a key already sounding on its channel and
// a note-off for a key that is not sounding are not sent.
class portWriter : public midiWriter {
 public:
  using sendFunc = std::function<error(std::span<const uint8_t>, std::chrono::steady_clock::time_point)>;
  explicit portWriter(sendFunc send) : send_(std::move(send)) {}

  void setTime(std::chrono::steady_clock::time_point t) override { at_ = t; }

 protected:
  error write(std::span<const uint8_t> message) override;

 private:
  sendFunc send_;
  std::chrono::steady_clock::time_point at_{};
  std::array<std::bitset<128>, 16> sounding_;
};

// Keeps every message with the time it was written; for tests. Safe to read
// from another thread while a player writes.
class recordingWriter : public midiWriter {
 public:
  using clock = std::chrono::steady_clock;
  struct entry {
    std::vector<uint8_t> bytes;
    clock::time_point at;
  };

  std::vector<std::vector<uint8_t>> messages() const;
  std::vector<entry> entries() const;
  size_t size() const;
  void clear();

 protected:
  error write(std::span<const uint8_t> message) override;

 private:
  mutable std::mutex mu_;
  std::vector<entry> entries_;
};

}  // namespace orel
