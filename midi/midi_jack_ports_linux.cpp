/*
 * Opens JACK ports on a client that they share. A caller first gets the client from
 * keptOwnJackClient, then passes it to openOwnJackPort; a failure of either comes back as an error
 * value.
 */
#include "midi/midi_jack.h"
#include "midi/midi_jack_ports.h"

namespace orel {

bool haveOwnJackClient() { return true; }

result<std::shared_ptr<jackMidiClient>> keptOwnJackClient(std::shared_ptr<jackMidiClient>& kept) {
  if (!kept || kept->serverGone()) {
    auto opened = jackMidiClient::open(freeJackClientName());
    if (opened.failed()) return opened.err();
    // A failed open returns before this line, so kept is unchanged and the next call tries again.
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
  return std::unique_ptr<ownJackPort>(std::move(*port));
}

}  // namespace orel
