#include "midi/midi_jack.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <thread>

#include "midi/midi_rtmidi.h"

namespace orel {
namespace {

std::atomic<uint64_t> clientsFreed{0};

// libjack prints every failed connection to standard error; its words are dropped,
// but for the one that says it freed every client.
void dropMessage(const char* text) { noteJackMessage(text); }

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

jack_client_t* openClient(const std::string& name) {
  watchJackMessages();
  jack_status_t status{};
  return jack_client_open(name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
}

}  // namespace

void watchJackMessages() {
  jack_set_error_function(&dropMessage);
  jack_set_info_function(&dropMessage);
}

void noteJackMessage(const char* text) {
  // jack2's words when a client opens after the server dropped one of the process.
  if (text && std::string_view(text).starts_with("Jack server was closed but clients are still allocated"))
    clientsFreed.fetch_add(1);
}

uint64_t jackClientsFreed() { return clientsFreed.load(); }

// ---- the client ----

result<std::shared_ptr<jackMidiClient>> jackMidiClient::open(const std::string& name) {
  std::shared_ptr<jackMidiClient> c(new jackMidiClient(name));
  c->client_ = openClient(name);
  if (!c->client_) return error("no JACK server is running, or it refused the client " + name);
  // Clients freed within this open were older ones.
  c->freedAtOpen_ = clientsFreed.load();
  c->rate_ = jack_get_sample_rate(c->client_);
  onPeriod(jack_get_buffer_size(c->client_), c.get());
  jack_set_buffer_size_callback(c->client_, &jackMidiClient::onPeriod, c.get());
  jack_set_process_callback(c->client_, &jackMidiClient::onProcess, c.get());
  jack_on_shutdown(c->client_, &jackMidiClient::onShutdown, c.get());
  if (jack_activate(c->client_) != 0) return error("JACK would not activate the client " + name);
  return c;
}

jackMidiClient::~jackMidiClient() {
  if (!client_ || freedByLibrary()) return;
  if (!gone_) jack_deactivate(client_);
  // A client the server dropped is closed too: libjack frees it without the server.
  jack_client_close(client_);
}

result<std::unique_ptr<jackMidiPort>> jackMidiClient::openOutput(const std::string& peer) {
  return openPort(true, peer, {});
}

result<std::unique_ptr<jackMidiPort>> jackMidiClient::openInput(const std::string& peer, receiveFunc receive) {
  return openPort(false, peer, std::move(receive));
}

result<std::unique_ptr<jackMidiPort>> jackMidiClient::openPort(bool output, const std::string& peer,
                                                               receiveFunc receive) {
  std::unique_ptr<jackMidiPort> p(new jackMidiPort(shared_from_this(), output, std::move(receive)));
  {
    std::lock_guard lock(mu_);
    if (serverGone()) return error("the JACK server has gone away");
    auto free = std::find(ports_.begin(), ports_.end(), nullptr);
    if (free == ports_.end()) return error("a JACK client of this program has no room for another port");
    unsigned n = ++(output ? outputsMade_ : inputsMade_);
    std::string shortName = std::string(output ? "out" : "in") + (n > 1 ? "-" + std::to_string(n) : "");
    p->port_ = jack_port_register(client_, shortName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                  output ? JackPortIsOutput : JackPortIsInput, 0);
    if (!p->port_) return error("JACK refused to register the port " + shortName);
    p->slot_ = static_cast<size_t>(free - ports_.begin());
    p->seenPeriodChanges_ = periodChanges_.load(std::memory_order_acquire);
    free->store(p.get(), std::memory_order_release);
  }
  const char* own = jack_port_name(p->port_);
  int connected = output ? jack_connect(client_, own, peer.c_str()) : jack_connect(client_, peer.c_str(), own);
  if (connected != 0 && connected != EEXIST) {
    std::string what = output ? std::string(own) + " to " + peer : peer + " to " + own;
    p->close();
    return error("JACK could not connect " + what);
  }
  // A message sent in the cycle in which the connection was made can be lost.
  if (output) waitCycles(2, std::chrono::seconds(2));
  return p;
}

int jackMidiClient::onProcess(jack_nframes_t frames, void* self) {
  auto* c = static_cast<jackMidiClient*>(self);
  for (auto& slot : c->ports_)
    if (jackMidiPort* p = slot.load(std::memory_order_acquire)) p->process(frames);
  c->cycles_.fetch_add(1, std::memory_order_release);
  return 0;
}

int jackMidiClient::onPeriod(jack_nframes_t frames, void* self) {
  auto* c = static_cast<jackMidiClient*>(self);
  int64_t period = c->rate_ > 0 ? int64_t{1'000'000'000} * frames / c->rate_ : 0;
  c->leadNs_ = period + std::chrono::duration_cast<std::chrono::nanoseconds>(lateRoom).count();
  if (c->periodFrames_.exchange(frames) != frames) c->periodChanges_.fetch_add(1, std::memory_order_release);
  return 0;
}

void jackMidiClient::onShutdown(void* self) { static_cast<jackMidiClient*>(self)->gone_ = true; }

bool jackMidiClient::freedByLibrary() const { return freedAtOpen_ != clientsFreed.load(); }

void jackMidiClient::waitCycles(int cycles, std::chrono::milliseconds limit) {
  uint64_t until = cycles_.load(std::memory_order_acquire) + static_cast<uint64_t>(cycles);
  auto deadline = clock::now() + limit;
  while (cycles_.load(std::memory_order_acquire) < until && !serverGone() && clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void jackMidiClient::remove(jackMidiPort& port) {
  std::lock_guard lock(mu_);
  // Disconnected first, while the callback still clears its buffer: a buffer no
  // callback clears would be read again by the peer every cycle.
  if (!serverGone()) jack_port_disconnect(client_, port.port_);
  waitCycles(2, std::chrono::seconds(1));
  ports_[port.slot_].store(nullptr, std::memory_order_release);
  // A cycle that began before the store may still be in the port: once two more have
  // run, none is.
  waitCycles(2, std::chrono::seconds(1));
  if (!serverGone()) jack_port_unregister(client_, port.port_);
  port.port_ = nullptr;
}

// ---- a port ----

jackMidiPort::~jackMidiPort() { close(); }

error jackMidiPort::send(std::span<const uint8_t> message, clock::time_point at) {
  if (message.empty()) return {};
  if (client_->serverGone()) return error("the JACK server has gone away");
  int64_t atNs = at == clock::time_point{} ? nowNs()
                                           : std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                 at.time_since_epoch())
                                                 .count();
  int64_t due = std::max(atNs + client_->leadNs_.load(std::memory_order_relaxed), lastDueNs_);
  if (!queue_.push(due, message)) {
    if (message.size() > timedMessageQueue::maxMessage)
      return error("a MIDI message of " + std::to_string(message.size()) + " bytes is too long for a JACK port");
    return error("the JACK port's queue is full: the server is not taking messages");
  }
  lastDueNs_ = due;
  return {};
}

void jackMidiPort::process(jack_nframes_t frames) {
  void* buffer = jack_port_get_buffer(port_, frames);
  if (output_) playDue(buffer, frames);
  else deliverArrived(buffer, frames);
}

bool jackMidiPort::periodChanged(jack_nframes_t frames) {
  // The cycle's own size tells first; the announcement also tells of a change and its
  // return between two of this port's cycles.
  uint64_t changes = client_->periodChanges_.load(std::memory_order_acquire);
  bool changed = (lastFrames_ != 0 && frames != lastFrames_) || changes != seenPeriodChanges_;
  lastFrames_ = frames;
  seenPeriodChanges_ = changes;
  return changed;
}

void jackMidiPort::playDue(void* buffer, jack_nframes_t frames) {
  jack_midi_clear_buffer(buffer);
  if (frames == 0) return;
  replay_.startCycle(periodChanged(frames));
  // What is sent again goes first, at the cycle's first frame; anything new waits for it.
  for (auto m = replay_.next(); !m.empty(); m = replay_.next()) {
    if (jack_midi_event_write(buffer, 0, m.data(), m.size()) != 0) return;
    replay_.replayed();
  }
  // The cycle's frames span one period from now. JACK's own estimate of when the
  // cycle began (jack_get_cycle_times) strays by milliseconds from when it runs under
  // a driver without a sound card's clock, and the clients after us in the graph
  // take the frames as of when they run.
  const int64_t start = nowNs();
  const int64_t end = start + int64_t{1'000'000'000} * frames / std::max<jack_nframes_t>(client_->rate_, 1);
  jack_nframes_t last = 0;
  for (;;) {
    if (!holding_) {
      if (!queue_.pop(held_)) return;
      holding_ = true;
    }
    if (held_.atNs >= end) return;  // a later cycle's
    jack_nframes_t frame = 0;
    if (held_.atNs > start)
      frame = static_cast<jack_nframes_t>(static_cast<double>(held_.atNs - start) * frames /
                                          static_cast<double>(end - start));
    frame = std::clamp(frame, last, frames - 1);
    // A full buffer keeps the message for the next cycle.
    if (jack_midi_event_write(buffer, frame, held_.bytes, held_.size) != 0) return;
    replay_.wrote(std::span<const uint8_t>(held_.bytes, held_.size));
    last = frame;
    holding_ = false;
  }
}

void jackMidiPort::deliverArrived(void* buffer, jack_nframes_t frames) {
  jack_nframes_t count = jack_midi_get_event_count(buffer);
  if (count == 0) return;  // most cycles bring nothing: spare them the clock read
  // What a cycle delivers arrived during the period before it.
  const int64_t now = nowNs();
  const double nsPerFrame = 1e9 / std::max<jack_nframes_t>(client_->rate_, 1);
  for (jack_nframes_t i = 0; i < count; i++) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0 && receive_) {
      auto ago = static_cast<int64_t>((frames - std::min(event.time, frames)) * nsPerFrame);
      receive_(std::span<const uint8_t>(event.buffer, event.size), clock::time_point(std::chrono::nanoseconds(now - ago)));
    }
  }
}

void jackMidiPort::close() {
  std::lock_guard lock(closeMu_);
  if (!port_) return;
  if (output_ && !client_->serverGone()) {
    // What is queued leaves at its time: wait for the last one's, then for the cycle
    // that took it to be over.
    auto lastDue = clock::time_point(std::chrono::nanoseconds(lastDueNs_));
    auto deadline = std::max(lastDue, clock::now()) + std::chrono::seconds(1);
    int64_t probe;
    while ((queue_.peekTime(probe) || holding_) && !client_->serverGone() && clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  client_->remove(*this);
}

std::vector<std::string> ownJackPortNames(bool sources, const std::string& clientName) {
  watchJackMessages();  // this open may free the clients of a server that went away
  jack_status_t status{};
  jack_client_t* c = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  if (!c) return {};
  std::vector<std::string> names;
  if (const char** ports = jack_get_ports(c, nullptr, JACK_DEFAULT_MIDI_TYPE, sources ? JackPortIsOutput : JackPortIsInput)) {
    for (const char** p = ports; *p; p++) names.emplace_back(*p);
    jack_free(ports);
  }
  jack_client_close(c);
  return names;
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
