#include "midi/midi_jack.h"
#include "midi/midi_jack_ports.h"

namespace orel {

namespace {

class jackPortOfClient : public ownJackPort {
 public:
  explicit jackPortOfClient(std::unique_ptr<jackMidiPort> port) : port_(std::move(port)) {}
  error send(std::span<const uint8_t> message, std::chrono::steady_clock::time_point at) override {
    return port_->send(message, at);
  }
  void close() override { port_->close(); }
  bool serverGone() const override { return port_->serverGone(); }
  std::chrono::nanoseconds latency() const override { return port_->latency(); }

 private:
  std::unique_ptr<jackMidiPort> port_;
};

}  // namespace

bool haveOwnJackClient() { return true; }

std::vector<std::string> ownJackPortNames(bool sources, const std::string& clientName) {
  return jackMidiPortNames(sources, clientName);
}

result<std::shared_ptr<jackMidiClient>> keptOwnJackClient(std::shared_ptr<jackMidiClient>& kept) {
  if (!kept || kept->serverGone()) {
    auto opened = jackMidiClient::open(freeJackClientName());
    if (opened.failed()) return opened.err();
    kept = *opened;
  }
  return kept;
}

result<std::unique_ptr<ownJackPort>> openOwnJackPort(const std::shared_ptr<jackMidiClient>& client, bool output,
                                                     const std::string& peer, midiReceiveFunc receive,
                                                     std::string& clientName) {
  auto port = output ? client->openOutput(peer) : client->openInput(peer, std::move(receive));
  if (port.failed()) return port.err();
  clientName = client->name();
  return std::unique_ptr<ownJackPort>(std::make_unique<jackPortOfClient>(std::move(*port)));
}

}  // namespace orel
