#include "midi/midi_jack_ports.h"

namespace orel {

bool haveOwnJackClient() { return false; }

result<std::unique_ptr<ownJackPort>> openOwnJackPort(std::shared_ptr<jackMidiClient>&, bool, const std::string&,
                                                     std::function<void(std::span<const uint8_t>)>,
                                                     std::string&) {
  return error("this build has no JACK client of its own: its JACK ports go through RtMidi");
}

}  // namespace orel
