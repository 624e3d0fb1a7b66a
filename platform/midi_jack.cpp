#include "platform/midi_jack.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/midi_rtmidi.h"

namespace orel {
namespace {

// libjack prints every failed connection to standard error; a server that went away
// is no news to the user, so its words are dropped.
void dropMessage(const char*) {}
void silenceJack() {
  jack_set_error_function(&dropMessage);
  jack_set_info_function(&dropMessage);
}

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

jack_client_t* openClient(const std::string& name) {
  silenceJack();
  jack_status_t status{};
  return jack_client_open(name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
}

}  // namespace

jackMidiPort::jackMidiPort(direction dir, receiveFunc receive) : dir_(dir), receive_(std::move(receive)) {}

jackMidiPort::~jackMidiPort() { close(); }

result<std::unique_ptr<jackMidiPort>> jackMidiPort::openOutput(const std::string& clientName,
                                                               const std::string& peer) {
  std::unique_ptr<jackMidiPort> p(new jackMidiPort(direction::out, {}));
  if (error e = p->open(clientName, peer); e.failed()) return e;
  return p;
}

result<std::unique_ptr<jackMidiPort>> jackMidiPort::openInput(const std::string& clientName,
                                                              const std::string& peer, receiveFunc receive) {
  std::unique_ptr<jackMidiPort> p(new jackMidiPort(direction::in, std::move(receive)));
  if (error e = p->open(clientName, peer); e.failed()) return e;
  return p;
}

error jackMidiPort::open(const std::string& clientName, const std::string& peer) {
  client_ = openClient(clientName);
  if (!client_) return error("no JACK server is running, or it refused the client " + clientName);
  bool out = dir_ == direction::out;
  port_ = jack_port_register(client_, out ? "out" : "in", JACK_DEFAULT_MIDI_TYPE,
                             out ? JackPortIsOutput : JackPortIsInput, 0);
  if (!port_) {
    close();
    return error("JACK refused to register the port");
  }
  rate_ = jack_get_sample_rate(client_);
  onPeriod(jack_get_buffer_size(client_), this);
  jack_set_buffer_size_callback(client_, &jackMidiPort::onPeriod, this);
  jack_set_process_callback(client_, &jackMidiPort::onProcess, this);
  jack_on_shutdown(client_, &jackMidiPort::onShutdown, this);
  if (jack_activate(client_) != 0) {
    close();
    return error("JACK would not activate the client");
  }
  active_ = true;
  const char* own = jack_port_name(port_);
  int connected = out ? jack_connect(client_, own, peer.c_str()) : jack_connect(client_, peer.c_str(), own);
  if (connected != 0 && connected != EEXIST) {
    std::string what = out ? std::string(own) + " to " + peer : peer + " to " + own;
    close();
    return error("JACK could not connect " + what);
  }
  // A message sent in the cycle in which the connection was made can be lost.
  if (out) waitCycles(2, std::chrono::seconds(2));
  return {};
}

error jackMidiPort::send(std::span<const uint8_t> message, clock::time_point at) {
  if (message.empty()) return {};
  if (gone_) return error("the JACK server has gone away");
  int64_t atNs = at == clock::time_point{} ? nowNs()
                                           : std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                 at.time_since_epoch())
                                                 .count();
  int64_t due = std::max(atNs + leadNs_.load(std::memory_order_relaxed), lastDueNs_);
  if (!queue_.push(due, message)) {
    if (message.size() > timedMessageQueue::maxMessage)
      return error("a MIDI message of " + std::to_string(message.size()) + " bytes is too long for a JACK port");
    return error("the JACK port's queue is full: the server is not taking messages");
  }
  lastDueNs_ = due;
  return {};
}

int jackMidiPort::onProcess(jack_nframes_t frames, void* self) {
  auto* p = static_cast<jackMidiPort*>(self);
  if (p->dir_ == direction::out) p->playDue(frames);
  else p->deliverArrived(frames);
  p->cycles_.fetch_add(1, std::memory_order_release);
  return 0;
}

void jackMidiPort::playDue(jack_nframes_t frames) {
  void* buffer = jack_port_get_buffer(port_, frames);
  jack_midi_clear_buffer(buffer);
  if (frames == 0) return;
  // The cycle's frames span one period from now. JACK's own estimate of when the
  // cycle began (jack_get_cycle_times) strays by milliseconds from when it runs under
  // a driver without a sound card's clock, and the clients after us in the graph
  // take the frames as of when they run.
  const int64_t start = nowNs();
  const int64_t end = start + int64_t{1'000'000'000} * frames / std::max<jack_nframes_t>(rate_, 1);
  jack_nframes_t last = 0;
  for (;;) {
    if (!holding_) {
      if (!queue_.pop(held_)) return;
      holding_ = true;
    }
    if (held_.atNs >= end) return;  // a later cycle's
    jack_nframes_t frame = 0;
    if (held_.atNs > start)
      frame = static_cast<jack_nframes_t>(static_cast<double>(held_.atNs - start) * frames / static_cast<double>(end - start));
    frame = std::clamp(frame, last, frames - 1);
    // A full buffer keeps the message for the next cycle.
    if (jack_midi_event_write(buffer, frame, held_.bytes, held_.size) != 0) return;
    last = frame;
    holding_ = false;
  }
}

void jackMidiPort::deliverArrived(jack_nframes_t frames) {
  void* buffer = jack_port_get_buffer(port_, frames);
  jack_nframes_t count = jack_midi_get_event_count(buffer);
  for (jack_nframes_t i = 0; i < count; i++) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0 && receive_)
      receive_(std::span<const uint8_t>(event.buffer, event.size));
  }
}

int jackMidiPort::onPeriod(jack_nframes_t frames, void* self) {
  auto* p = static_cast<jackMidiPort*>(self);
  int64_t period = p->rate_ > 0 ? int64_t{1'000'000'000} * frames / p->rate_ : 0;
  p->leadNs_ = period + std::chrono::duration_cast<std::chrono::nanoseconds>(lateRoom).count();
  return 0;
}

void jackMidiPort::onShutdown(void* self) { static_cast<jackMidiPort*>(self)->gone_ = true; }

void jackMidiPort::waitCycles(int cycles, std::chrono::milliseconds limit) {
  uint64_t until = cycles_.load(std::memory_order_acquire) + static_cast<uint64_t>(cycles);
  auto deadline = clock::now() + limit;
  while (cycles_.load(std::memory_order_acquire) < until && !gone_ && clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void jackMidiPort::close() {
  std::lock_guard lock(closeMu_);
  if (!client_) return;
  if (active_ && !gone_) {
    if (dir_ == direction::out) {
      // What is queued leaves at its time: wait for the last one's, then for the cycle
      // that took it to be over.
      auto lastDue = clock::time_point(std::chrono::nanoseconds(lastDueNs_));
      auto deadline = std::max(lastDue, clock::now()) + std::chrono::seconds(1);
      int64_t probe;
      while ((queue_.peekTime(probe) || holding_) && !gone_ && clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      waitCycles(2, std::chrono::seconds(1));
    }
    jack_deactivate(client_);
  }
  active_ = false;
  // A client the server dropped or left behind is closed too: libjack frees it without
  // the server, and no callback runs any more.
  jack_client_close(client_);
  client_ = nullptr;
  port_ = nullptr;
}

std::string freeJackClientName() {
  std::string name = nextClientName(midiApi::jack);
  jack_client_t* probe = openClient(nextClientName(midiApi::jack));
  if (!probe) return name;
  // Another program of the same client name numbers its clients the same way.
  for (int tries = 0; tries < 1000; tries++) {
    char* uuid = jack_get_uuid_for_client_name(probe, name.c_str());
    if (!uuid) break;
    jack_free(uuid);
    name = nextClientName(midiApi::jack);
  }
  jack_client_close(probe);
  return name;
}

}  // namespace orel
