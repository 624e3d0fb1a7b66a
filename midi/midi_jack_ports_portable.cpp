/*
 * Answers for a build without its own JACK client: haveOwnJackClient returns false, which sends
 * JACK ports through RtMidi, the port list is empty, and both functions that would give a client
 * or port return an error.
 */
#include "midi/midi_jack_ports.h"

namespace orel {

bool haveOwnJackClient() { return false; }

std::vector<std::string> ownJackPortNames(bool, const std::string&) { return {}; }
void noteJackMessage(const char*) {}
uint64_t jackClientsFreed() { return 0; }

namespace {

error noOwnClient() { return error("this build has no JACK client of its own: its JACK ports go through RtMidi"); }

}  // namespace

result<std::shared_ptr<jackMidiClient>> keptOwnJackClient(std::shared_ptr<jackMidiClient>&) { return noOwnClient(); }

result<std::unique_ptr<ownJackPort>> openOwnJackPort(const std::shared_ptr<jackMidiClient>&, bool,
                                                     const std::string&, midiReceiveFunc, std::string&) {
  return noOwnClient();
}

}  // namespace orel
