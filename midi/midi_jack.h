#pragma once
// JACK MIDI on libjack itself rather than through RtMidi. One client carries all the
// ports a driver opens, so the program wakes once a JACK cycle however many ports it
// has. An output places each message at the frame of the time it belongs to, so
// playback keeps the song's time to the frame however late the player thread woke.
// A port leaves the process callback before it is unregistered, and the client is
// deactivated before it closes, so no callback ever runs on freed memory. A change of
// the server's buffer size clears the ports' buffers, and with them, on some servers,
// a cycle that the peer has not read yet: an output then sends that cycle again
// (midi/cycle_replay.h).
// Once the server has dropped any client of the process, libjack closes and frees
// every client the process still has when it next opens one (and says so); a client
// of ours that libjack freed is never touched again.

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "midi/cycle_replay.h"
#include "midi/midi_jack_ports.h"
#include "midi/timed_message_queue.h"
#include "platform/error.h"

namespace orel {

class jackMidiPort;

class jackMidiClient : public std::enable_shared_from_this<jackMidiClient> {
 public:
  using clock = std::chrono::steady_clock;
  // Runs on JACK's process thread for each message that arrives on an input, with
  // the moment it arrived (its frame in the period before the cycle that delivers it).
  using receiveFunc = midiReceiveFunc;

  // How far behind its time an output plays a message, beyond one period: room for a
  // player step that woke or ran late to still land on its frame.
  static constexpr std::chrono::microseconds lateRoom{2000};
  // Ports one client carries at once.
  static constexpr size_t maxPorts = 64;

  // Opens and activates client `name` on the running server.
  static result<std::shared_ptr<jackMidiClient>> open(const std::string& name);
  ~jackMidiClient();
  jackMidiClient(const jackMidiClient&) = delete;
  jackMidiClient& operator=(const jackMidiClient&) = delete;

  const std::string& name() const { return name_; }
  // Whether the server shut down or dropped this client, or libjack freed it.
  bool serverGone() const { return gone_.load() || freedByLibrary(); }

  // A new port, "out" (then "out-2", ...) or "in", connected to `peer` (a full port
  // name, "client:port"). An output returns once the connection carries messages,
  // so the first one is not lost.
  result<std::unique_ptr<jackMidiPort>> openOutput(const std::string& peer);
  result<std::unique_ptr<jackMidiPort>> openInput(const std::string& peer, receiveFunc receive);

 private:
  friend class jackMidiPort;
  explicit jackMidiClient(std::string name) : name_(std::move(name)) {}
  result<std::unique_ptr<jackMidiPort>> openPort(bool output, const std::string& peer, receiveFunc receive);
  static int onProcess(jack_nframes_t frames, void* self);
  static int onPeriod(jack_nframes_t frames, void* self);
  static void onShutdown(void* self);
  // Takes the port out of the process callback and unregisters it.
  void remove(jackMidiPort& port);
  // Waits until the process callback has run `cycles` more times, or the server is gone.
  void waitCycles(int cycles, std::chrono::milliseconds limit);
  bool freedByLibrary() const;

  std::string name_;
  jack_client_t* client_ = nullptr;
  jack_nframes_t rate_ = 0;
  std::atomic<int64_t> leadNs_{0};  // one period plus lateRoom
  std::atomic<jack_nframes_t> periodFrames_{0};
  std::atomic<uint64_t> periodChanges_{0};  // changes of the buffer size the server announced
  std::array<std::atomic<jackMidiPort*>, maxPorts> ports_{};
  std::atomic<uint64_t> cycles_{0};
  std::atomic<bool> gone_{false};  // the server shut down or dropped this client
  uint64_t freedAtOpen_ = 0;       // jackClientsFreed() when the client opened
  std::mutex mu_;                  // opening and removing ports
  unsigned outputsMade_ = 0, inputsMade_ = 0;
};

// One port of a jackMidiClient; it keeps its client open.
class jackMidiPort : public ownJackPort {
 public:
  using clock = jackMidiClient::clock;
  ~jackMidiPort() override;
  jackMidiPort(const jackMidiPort&) = delete;
  jackMidiPort& operator=(const jackMidiPort&) = delete;

  // Output, one thread at a time. The message leaves at `at` plus the lead, at once
  // when that has passed, and never before a message sent earlier; `at` of the epoch
  // means now. Refused once the server has gone away.
  error send(std::span<const uint8_t> message, clock::time_point at = {}) override;
  // How long after its time an output plays a message: one period and the room for a late step.
  std::chrono::nanoseconds latency() const override { return std::chrono::nanoseconds(client_->leadNs_.load()); }
  // An output first lets what it holds leave; then the port goes from the client.
  void close() override;
  // Whether the server shut down or dropped the port's client.
  bool serverGone() const override { return client_->serverGone(); }

 private:
  friend class jackMidiClient;
  jackMidiPort(std::shared_ptr<jackMidiClient> client, bool output, jackMidiClient::receiveFunc receive)
      : client_(std::move(client)), output_(output), receive_(std::move(receive)) {}
  // The process callback's part, for this port.
  void process(jack_nframes_t frames);
  void playDue(void* buffer, jack_nframes_t frames);
  // Whether the server changed its buffer size since the last cycle.
  bool periodChanged(jack_nframes_t frames);
  void deliverArrived(void* buffer, jack_nframes_t frames);

  std::shared_ptr<jackMidiClient> client_;
  bool output_;
  jackMidiClient::receiveFunc receive_;
  jack_port_t* port_ = nullptr;
  size_t slot_ = 0;
  int64_t lastDueNs_ = 0;  // the sending thread's
  timedMessageQueue queue_{1 << 18};
  // The process callback's own: a message taken from the queue that is not due yet.
  timedMessageQueue::message held_;
  std::atomic<bool> holding_{false};
  cycleReplay replay_;
  jack_nframes_t lastFrames_ = 0;
  uint64_t seenPeriodChanges_ = 0;
  std::mutex closeMu_;
};

// Routes libjack's error and information messages to noteJackMessage (and drops
// them: a server that went away is no news to the user). Done before every client
// opened here, the own client and the listing's.
void watchJackMessages();
// ownJackPortNames, noteJackMessage and jackClientsFreed: midi/midi_jack_ports.h.

// The next client name (nextClientName) that no client of the running JACK server
// has: JACK would give a client whose name is taken another one, and the program
// finds its own ports by the names it chose.
std::string freeJackClientName();

}  // namespace orel
