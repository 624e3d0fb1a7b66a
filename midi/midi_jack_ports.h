#pragma once
// JACK ports on the program's own libjack client (midi/midi_jack.h), which plays each
// message at the frame of its time, in the builds that have it: Linux builds
// (midi_jack_ports_linux.cpp). The portable build has none (midi_jack_ports_portable.cpp):
// its JACK ports go through RtMidi's JACK backend, which sends every message at once.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/error.h"

namespace orel {

class jackMidiClient;

// Takes each message that arrives on an input, with the moment it arrived.
using midiReceiveFunc = std::function<void(std::span<const uint8_t>, std::chrono::steady_clock::time_point)>;

// Whether this build has the program's own JACK client.
bool haveOwnJackClient();

// A port of the own client.
class ownJackPort {
 public:
  virtual ~ownJackPort() = default;
  // As midiOutPort::send: the message plays at `at` plus the client's lead.
  virtual error send(std::span<const uint8_t> message, std::chrono::steady_clock::time_point at) = 0;
  // An output first lets what it holds leave; then the port goes from the client.
  virtual void close() = 0;
  // Whether the JACK server of the port's client went away.
  virtual bool serverGone() const = 0;
  // How long after its time an output plays a message.
  virtual std::chrono::nanoseconds latency() const = 0;
};

// The full names of the JACK MIDI ports that send (sources) or receive, in the server's
// order; none without a server. Only in the builds that have the own client. The
// temporary client `clientName` is never activated: jack2 can leave a client that is
// activated and closed at once in its graph, which a synchronous server then waits for
// every cycle.
std::vector<std::string> ownJackPortNames(bool sources, const std::string& clientName);

// Counts libjack's word that it closed and freed every client of the process (it does
// so when a client opens after the server dropped one), for a caller with an error
// function of its own; the own client's ports leave a freed client alone.
void noteJackMessage(const char* text);
// How often libjack has freed every client of this process.
uint64_t jackClientsFreed();

// The client the driver keeps in `kept`: opened first when there is none or its server
// went away, and then kept there for the next port.
result<std::shared_ptr<jackMidiClient>> keptOwnJackClient(std::shared_ptr<jackMidiClient>& kept);

// Opens a port ("out"/"in") on the client, connected to `peer` (a full port name);
// `clientName` gets the client's name. An input delivers what arrives to `receive` on
// JACK's thread.
result<std::unique_ptr<ownJackPort>> openOwnJackPort(const std::shared_ptr<jackMidiClient>& client, bool output,
                                                     const std::string& peer, midiReceiveFunc receive,
                                                     std::string& clientName);

}  // namespace orel
