#pragma once
// A JACK MIDI client of our own with one port, on libjack itself rather than through
// RtMidi: an output places each message at the frame of the time it belongs to, so
// playback keeps the song's time to the frame however late the player thread woke;
// and closing deactivates the client before its port and buffers go, so no process
// callback can run on freed memory.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "platform/error.h"
#include "platform/timed_message_queue.h"

namespace orel {

class jackMidiPort {
 public:
  using clock = std::chrono::steady_clock;
  // Runs on JACK's process thread for each message that arrives.
  using receiveFunc = std::function<void(std::span<const uint8_t>)>;

  // How far behind its time an output plays a message, beyond one period: room for a
  // player step that woke or ran late to still land on its frame.
  static constexpr std::chrono::microseconds lateRoom{2000};

  // Opens client `clientName` on the running server with one port, "out" or "in",
  // and connects it to `peer` (a full port name, "client:port"). An output returns
  // once the connection carries messages, so the first one is not lost.
  static result<std::unique_ptr<jackMidiPort>> openOutput(const std::string& clientName, const std::string& peer);
  static result<std::unique_ptr<jackMidiPort>> openInput(const std::string& clientName, const std::string& peer,
                                                         receiveFunc receive);
  ~jackMidiPort();
  jackMidiPort(const jackMidiPort&) = delete;
  jackMidiPort& operator=(const jackMidiPort&) = delete;

  // One thread at a time. The message leaves at `at` plus the lead (one period plus
  // lateRoom), at once when that has passed, and never before a message sent earlier;
  // `at` of the epoch means now. Refused once the server has gone away.
  error send(std::span<const uint8_t> message, clock::time_point at = {});
  // An output first lets what it holds leave. Then the client stops and closes.
  void close();

 private:
  enum class direction { in, out };
  jackMidiPort(direction dir, receiveFunc receive);
  error open(const std::string& clientName, const std::string& peer);
  static int onProcess(jack_nframes_t frames, void* self);
  // The server's period changed (and once at opening): the lead follows it.
  static int onPeriod(jack_nframes_t frames, void* self);
  static void onShutdown(void* self);
  void playDue(jack_nframes_t frames);
  void deliverArrived(jack_nframes_t frames);
  // Waits until the process callback has run `cycles` more times, or the server is gone.
  void waitCycles(int cycles, std::chrono::milliseconds limit);

  direction dir_;
  receiveFunc receive_;
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  jack_nframes_t rate_ = 0;
  std::atomic<int64_t> leadNs_{0};
  int64_t lastDueNs_ = 0;  // the sending thread's
  timedMessageQueue queue_{1 << 18};
  // The process callback's own: a message taken from the queue that is not due yet.
  timedMessageQueue::message held_;
  std::atomic<bool> holding_{false};
  std::atomic<uint64_t> cycles_{0};
  std::atomic<bool> gone_{false};  // the server shut down or dropped this client
  std::atomic<bool> active_{false};
  std::mutex closeMu_;
};

// The next client name (nextClientName) that no client of the running JACK server
// has: JACK would give a client whose name is taken another one, and the program
// finds its own ports by the names it chose.
std::string freeJackClientName();

}  // namespace orel
