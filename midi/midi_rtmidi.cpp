#include "midi/midi_rtmidi.h"

#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <type_traits>

#include "platform/format.h"
#include "midi/midi_jack_ports.h"

namespace orel {

// What RtMidi reported through its error callback since the last look. With the
// callback set RtMidi never throws; it only reports here.
struct rtErrorLog {
  std::mutex mu;
  std::string text;
  bool failed = false;  // an error, not only a warning

  static void callback(RtMidiError::Type type, const std::string& message, void* self) {
    auto* log = static_cast<rtErrorLog*>(self);
    std::lock_guard lock(log->mu);
    if (log->text.empty()) log->text = message;
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) log->failed = true;
  }
  // The first report since the last call, and whether it was more than a warning.
  std::pair<std::string, bool> take() {
    std::lock_guard lock(mu);
    auto r = std::pair{std::move(text), failed};
    text.clear();
    failed = false;
    return r;
  }
};

struct openPortList {
  std::mutex mu;
  std::vector<std::weak_ptr<midiInPort>> ins;
  std::vector<std::weak_ptr<midiOutPort>> outs;
  std::shared_ptr<jackMidiClient> jack;  // the one own JACK client of the driver's ports
};

namespace {

RtMidi::Api rtApi(midiApi api) { return api == midiApi::jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA; }

}  // namespace

result<midiApi> chooseMidiApi() {
  if (const char* env = std::getenv("ORELUNE_MIDI_API"); env && *env) {
    std::string v = env;
    if (v == "alsa") return midiApi::alsa;
    if (v == "jack") return midiApi::jack;
    return error("ORELUNE_MIDI_API must be alsa or jack, not " + quote(v));
  }
  // Without the sequencer device RtMidi's ALSA client cannot open (and says so
  // loudly); JACK may still be there.
  if (::access("/dev/snd/seq", R_OK | W_OK) != 0) return midiApi::jack;
  try {
    RtMidiOut probe(RtMidi::LINUX_ALSA, midiClientName());
    return midiApi::alsa;
  } catch (const std::exception&) {
    return midiApi::jack;
  }
}

std::string midiClientName() {
  if (const char* env = std::getenv("ORELUNE_MIDI_CLIENT_NAME"); env && *env) return env;
  return "Orelune";
}

std::string nextClientName(midiApi api) {
  static std::atomic<unsigned> clients{0};
  if (api != midiApi::jack) return midiClientName();
  // "-c" keeps the names apart from servers named like "base-1": JACK's server
  // and client sockets share one set of names.
  return midiClientName() + "-c" + std::to_string(++clients);
}

namespace {

// The RtMidi clients of this process's open ports, by name.
struct clientNames {
  std::mutex mu;
  std::vector<std::string> names;
};

clientNames& openClients() {
  static clientNames c;
  return c;
}

void clientOpened(const std::string& name) {
  std::lock_guard lock(openClients().mu);
  openClients().names.push_back(name);
}

void clientClosed(const std::string& name) {
  auto& c = openClients();
  std::lock_guard lock(c.mu);
  if (auto it = std::find(c.names.begin(), c.names.end(), name); it != c.names.end()) c.names.erase(it);
}

std::vector<std::string> openClientNames() {
  std::lock_guard lock(openClients().mu);
  return openClients().names;
}

}  // namespace

portOwner ownerOfPort(const std::string& portName, const std::vector<std::string>& ownClients,
                      const std::string& base) {
  size_t colon = portName.find(':');
  if (colon == std::string::npos) return portOwner::other;
  std::string client = portName.substr(0, colon);
  if (std::find(ownClients.begin(), ownClients.end(), client) != ownClients.end()) return portOwner::thisProgram;
  if (!client.starts_with(base)) return portOwner::other;
  // What may follow the base: "-cN", then JACK's "-NN" for a name that was taken.
  std::string_view rest = std::string_view(client).substr(base.size());
  auto digits = [&rest](std::string_view prefix) {
    if (!rest.starts_with(prefix)) return false;
    size_t n = prefix.size();
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') n++;
    if (n == prefix.size()) return false;
    rest.remove_prefix(n);
    return true;
  };
  if (digits("-c")) digits("-");
  return rest.empty() ? portOwner::orelune : portOwner::other;
}

std::string ownerMark(portOwner owner) {
  switch (owner) {
    case portOwner::thisProgram: return " (this program)";
    case portOwner::orelune: return " (Orelune)";
    case portOwner::other: break;
  }
  return "";
}

namespace {

// Whether ports of this API go through the program's own JACK client.
bool onOwnJackClient(midiApi api) { return api == midiApi::jack && haveOwnJackClient(); }

// A port on the JACK client that carries the driver's ports, opened with the first of
// them (and again after its server went away); a port outliving its driver gets a
// client of its own.
result<std::unique_ptr<ownJackPort>> openOnDriversClient(const std::weak_ptr<openPortList>& registry, bool output,
                                                        const std::string& peer, midiReceiveFunc receive,
                                                        std::string& clientName) {
  std::shared_ptr<jackMidiClient> client;
  if (auto reg = registry.lock()) {
    std::lock_guard lock(reg->mu);
    auto kept = keptOwnJackClient(reg->jack);
    if (kept.failed()) return kept.err();
    client = *kept;
  } else {
    auto own = keptOwnJackClient(client);
    if (own.failed()) return own.err();
  }
  return openOwnJackPort(client, output, peer, std::move(receive), clientName);
}

// Opens RtMidi port `number` ("in" or "out") on a client of its own, named in
// `client`; its errors go to `errors`.
template <class rtPort>
result<std::unique_ptr<rtPort>> openRtMidiPort(midiApi api, unsigned number, const char* portName,
                                               rtErrorLog& errors, std::string& client) {
  try {
    client = nextClientName(api);
    auto port = std::make_unique<rtPort>(rtApi(api), client);
    port->setErrorCallback(&rtErrorLog::callback, &errors);
    errors.take();
    port->openPort(number, portName);
    auto text = errors.take().first;  // even a warning here means the port is not usable
    if (!text.empty() || !port->isPortOpen()) return error(text.empty() ? "the port did not open" : text);
    return port;
  } catch (const std::exception& e) {
    return error(e.what());
  }
}

}  // namespace

// ---- input ports ----

midiInPort::midiInPort(midiApi api, unsigned number, std::string name, std::shared_ptr<openPortList> registry,
                       portOwner owner)
    : api_(api), number_(number), name_(std::move(name)), owner_(owner), registry_(registry),
      errors_(std::make_shared<rtErrorLog>()) {}

midiInPort::~midiInPort() { close(); }

bool midiInPort::isOpen() const {
  std::lock_guard lock(mu_);
  return in_ || jack_;
}

std::string midiInPort::clientName() const {
  std::lock_guard lock(mu_);
  return in_ || jack_ ? client_ : std::string();
}

error midiInPort::open() {
  std::lock_guard lock(mu_);
  if (in_ || jack_) return {};
  auto fail = [&](const std::string& why) {
    return error(strprintf("can't open MIDI in port %u (%s): %s", number_, name_.c_str(), why.c_str()));
  };
  if (onOwnJackClient(api_)) {
    auto port = openOnDriversClient(
        registry_, false, name_,
        [this](std::span<const uint8_t> m, std::chrono::steady_clock::time_point at) { deliver(m, at); }, client_);
    if (port.failed()) return fail(port.err().text);
    jack_ = std::move(*port);
  } else {
    auto in = openRtMidiPort<RtMidiIn>(api_, number_, "in", *errors_, client_);
    if (in.failed()) return fail(in.err().text);
    (*in)->ignoreTypes(false, false, false);
    in_ = std::move(*in);
  }
  clientOpened(client_);
  if (auto reg = registry_.lock()) {
    std::lock_guard rl(reg->mu);
    reg->ins.push_back(weak_from_this());
  }
  return {};
}

void midiInPort::onMessage(double, std::vector<unsigned char>* message, void* self) {
  // ALSA hands the message over as it arrives.
  if (message) static_cast<midiInPort*>(self)->deliver(*message, std::chrono::steady_clock::now());
}

void midiInPort::deliver(std::span<const uint8_t> message, std::chrono::steady_clock::time_point at) {
  std::lock_guard lock(receiveMu_);
  if (receive_) receive_(message, at);
}

error midiInPort::listen(receiveFunc receive) {
  std::lock_guard lock(mu_);
  if (!in_ && !jack_)
    return error(strprintf("can't listen on MIDI in port %u (%s): it is not open", number_, name_.c_str()));
  {
    std::lock_guard rl(receiveMu_);
    receive_ = std::move(receive);
  }
  if (listening_ || jack_) {
    listening_ = true;
    return {};
  }
  errors_->take();
  in_->setCallback(&midiInPort::onMessage, this);
  if (auto [text, failed] = errors_->take(); failed)
    return error(strprintf("can't listen on MIDI in port %u (%s): %s", number_, name_.c_str(), text.c_str()));
  listening_ = true;
  return {};
}

void midiInPort::cancel() {
  std::lock_guard lock(mu_);
  if (in_ && listening_) in_->cancelCallback();
  if (jack_) {
    std::lock_guard rl(receiveMu_);
    receive_ = nullptr;
  }
  listening_ = false;
}

void midiInPort::close() {
  std::unique_ptr<RtMidiIn> in;
  std::unique_ptr<ownJackPort> jack;
  bool listening;
  {
    std::lock_guard lock(mu_);
    in = std::move(in_);
    jack = std::move(jack_);
    listening = listening_;
    listening_ = false;
  }
  if (!in && !jack) return;
  clientClosed(client_);
  // Closing stops the API's thread, so the receive function is idle afterwards.
  if (jack) jack->close();
  if (in) {
    if (listening) in->cancelCallback();
    in->closePort();
  }
}

// ---- output ports ----

midiOutPort::midiOutPort(midiApi api, unsigned number, std::string name, std::shared_ptr<openPortList> registry,
                       portOwner owner)
    : api_(api), number_(number), name_(std::move(name)), owner_(owner), registry_(registry),
      errors_(std::make_shared<rtErrorLog>()) {}

midiOutPort::~midiOutPort() { close(); }

bool midiOutPort::isOpen() const {
  std::lock_guard lock(mu_);
  return out_ || jack_;
}

std::string midiOutPort::clientName() const {
  std::lock_guard lock(mu_);
  return out_ || jack_ ? client_ : std::string();
}

error midiOutPort::open() {
  std::lock_guard lock(mu_);
  if (out_ || jack_) return {};
  auto fail = [&](const std::string& why) {
    return error(strprintf("can't open MIDI out port %u (%s): %s", number_, name_.c_str(), why.c_str()));
  };
  if (onOwnJackClient(api_)) {
    auto port = openOnDriversClient(registry_, true, name_, nullptr, client_);
    if (port.failed()) return fail(port.err().text);
    jack_ = std::move(*port);
  } else {
    auto out = openRtMidiPort<RtMidiOut>(api_, number_, "out", *errors_, client_);
    if (out.failed()) return fail(out.err().text);
    out_ = std::move(*out);
  }
  clientOpened(client_);
  if (auto reg = registry_.lock()) {
    std::lock_guard rl(reg->mu);
    reg->outs.push_back(weak_from_this());
  }
  return {};
}

std::chrono::nanoseconds midiOutPort::latency() const {
  std::lock_guard lock(mu_);
  return jack_ ? jack_->latency() : std::chrono::nanoseconds{};
}

error midiOutPort::send(std::span<const uint8_t> message, std::chrono::steady_clock::time_point at) {
  std::lock_guard lock(mu_);
  if (jack_) return jack_->send(message, at);
  if (!out_) return error("MIDI out port " + std::to_string(number_) + " is not open");
  out_->sendMessage(message.data(), message.size());
  if (auto [text, failed] = errors_->take(); !text.empty()) return error(text);
  return {};
}

bool midiOutPort::serverGone() const {
  std::lock_guard lock(mu_);
  return jack_ && jack_->serverGone();
}

void midiOutPort::close() {
  std::unique_ptr<RtMidiOut> out;
  std::unique_ptr<ownJackPort> jack;
  {
    std::lock_guard lock(mu_);
    out = std::move(out_);
    jack = std::move(jack_);
  }
  if (!out && !jack) return;
  clientClosed(client_);
  // A JACK port lets the last messages (the note-offs at exit) leave first.
  if (jack) jack->close();
  if (out) out->closePort();
}

// ---- driver ----

result<std::unique_ptr<midiDriver>> midiDriver::create() {
  auto api = chooseMidiApi();
  if (api.failed()) return api.err();
  return std::make_unique<midiDriver>(*api);
}

midiDriver::midiDriver(midiApi api) : api_(api), opened_(std::make_shared<openPortList>()) {}

midiDriver::~midiDriver() { close(); }

namespace {

// Lists the ports of one direction through a temporary client.
template <class Rt, class Port>
result<std::vector<std::shared_ptr<Port>>> listPorts(midiApi api, const std::shared_ptr<openPortList>& registry,
                                                     const char* dir) {
  std::vector<std::string> names;
  if (onOwnJackClient(api)) {
    // Inputs are the ports that send. A missing server leaves no ports, which is not an error here.
    names = ownJackPortNames(std::is_same_v<Port, midiInPort>, nextClientName(api));
  } else {
    rtErrorLog errors;
    std::unique_ptr<Rt> client;
    try {
      client = std::make_unique<Rt>(rtApi(api), nextClientName(api));
    } catch (const std::exception& e) {
      return error(strprintf("can't open default MIDI %s: %s", dir, e.what()));
    }
    client->setErrorCallback(&rtErrorLog::callback, &errors);
    unsigned count = client->getPortCount();
    if (auto [text, failed] = errors.take(); failed)
      return error(strprintf("can't get number of %s ports: %s", dir, text.c_str()));
    for (unsigned i = 0; i < count; i++) {
      names.push_back(client->getPortName(i));
      errors.take();
    }
  }
  std::vector<std::string> own = openClientNames();
  std::string base = midiClientName();
  std::vector<std::shared_ptr<Port>> ports;
  for (unsigned i = 0; i < names.size(); i++) {
    portOwner owner = ownerOfPort(names[i], own, base);
    ports.push_back(std::make_shared<Port>(api, i, std::move(names[i]), registry, owner));
  }
  return ports;
}

}  // namespace

result<std::vector<std::shared_ptr<midiInPort>>> midiDriver::inputs() {
  return listPorts<RtMidiIn, midiInPort>(api_, opened_, "in");
}

result<std::vector<std::shared_ptr<midiOutPort>>> midiDriver::outputs() {
  return listPorts<RtMidiOut, midiOutPort>(api_, opened_, "out");
}

void midiDriver::close() {
  std::vector<std::weak_ptr<midiInPort>> ins;
  std::vector<std::weak_ptr<midiOutPort>> outs;
  {
    std::lock_guard lock(opened_->mu);
    ins.swap(opened_->ins);
    outs.swap(opened_->outs);
  }
  for (auto it = outs.rbegin(); it != outs.rend(); ++it)
    if (auto p = it->lock()) p->close();
  for (auto& w : ins)
    if (auto p = w.lock()) p->close();
  // The JACK client goes once its ports have; it closes here, outside the lock.
  std::shared_ptr<jackMidiClient> jack;
  {
    std::lock_guard lock(opened_->mu);
    jack.swap(opened_->jack);
  }
}

}  // namespace orel
