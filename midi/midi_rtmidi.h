#pragma once
// The thin layer over the MIDI APIs: choosing the API, listing ports, opening them,
// receiving and sending raw messages. ALSA ports go through RtMidi, JACK ports through
// a client of our own (midi/midi_jack_ports.h) where the build has it, else through
// RtMidi's JACK backend. RtMidi's exceptions and error reports become error values;
// nothing here throws.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "midi/midi_jack_ports.h"
#include "platform/error.h"

class RtMidiIn;
class RtMidiOut;

namespace orel {

enum class midiApi { alsa, jack };

// ORELUNE_MIDI_API ("alsa" or "jack") when set; else ALSA when its sequencer
// device exists; else JACK (machines without an ALSA sequencer, such as containers).
result<midiApi> chooseMidiApi();

// The client name of the program's RtMidi clients: ORELUNE_MIDI_CLIENT_NAME when
// set (so parallel runs can keep their JACK clients apart), else "Orelune".
std::string midiClientName();

// The name for one more client. JACK clients each get a name of their own
// ("Orelune-c3"): a client reusing the name of one that is just closing can lose
// its connection to the server, whose sockets go by client name.
std::string nextClientName(midiApi api);

struct rtErrorLog;
struct openPortList;

// Whose a listed port is: this process's (the client of one of its open ports, through
// any driver), another Orelune program's (a client named as Orelune names its
// clients), or anyone else's.
enum class portOwner { other, orelune, thisProgram };

// A port name carries its client's name before the first ':' (JACK "client:port",
// ALSA "client:port 128:0"). ownClients are the clients of this process's open
// ports; base is midiClientName(), which JACK clients follow with "-cN" (and JACK
// with "-NN" when a name was taken). Under ALSA every client of ours has the base
// name, so there any Orelune program's port counts as this program's.
portOwner ownerOfPort(const std::string& portName, const std::vector<std::string>& ownClients,
                      const std::string& base);

// The listing's mark of a port: " (this program)", " (Orelune)", or nothing.
std::string ownerMark(portOwner owner);

// One input port by number. It opens a client of its own on the port.
class midiInPort : public std::enable_shared_from_this<midiInPort> {
 public:
  using receiveFunc = midiReceiveFunc;

  midiInPort(midiApi api, unsigned number, std::string name, std::shared_ptr<openPortList> registry,
             portOwner owner = portOwner::other);
  ~midiInPort();

  unsigned number() const { return number_; }
  const std::string& name() const { return name_; }
  // Whose the port was when it was listed.
  portOwner owner() const { return owner_; }
  bool isOpen() const;
  // The name of the client this port opened; empty while closed.
  std::string clientName() const;

  // Opening a port that is open does nothing and succeeds.
  error open();
  // Every message that arrives, with nothing ignored, goes to receive on the MIDI
  // API's own thread.
  error listen(receiveFunc receive);
  void cancel();
  void close();

 private:
  static void onMessage(double, std::vector<unsigned char>* message, void* self);
  void deliver(std::span<const uint8_t> message, std::chrono::steady_clock::time_point at);

  midiApi api_;
  unsigned number_;
  std::string name_;
  portOwner owner_;
  std::weak_ptr<openPortList> registry_;
  std::shared_ptr<rtErrorLog> errors_;
  std::unique_ptr<RtMidiIn> in_;     // ALSA
  std::unique_ptr<ownJackPort> jack_;  // JACK, on the program's own client
  std::string client_;  // the client's name
  bool listening_ = false;
  mutable std::mutex mu_;
  // The API's thread reads the receive function, which listen() and cancel() change:
  // only under this lock.
  std::mutex receiveMu_;
  receiveFunc receive_;
};

// One output port by number, with a client of its own.
class midiOutPort : public std::enable_shared_from_this<midiOutPort> {
 public:
  midiOutPort(midiApi api, unsigned number, std::string name, std::shared_ptr<openPortList> registry,
             portOwner owner = portOwner::other);
  ~midiOutPort();

  unsigned number() const { return number_; }
  const std::string& name() const { return name_; }
  // Whose the port was when it was listed.
  portOwner owner() const { return owner_; }
  bool isOpen() const;
  // The name of the client this port opened; empty while closed.
  std::string clientName() const;

  // Opening a port that is open does nothing and succeeds. With JACK it returns
  // once the new connection carries messages, so the first one is not lost.
  error open();
  // `at` is the time the message belongs to. A JACK port on the program's own client
  // plays it at that time (plus its lead, the same for every message); an ALSA port,
  // and a JACK port through RtMidi (the portable build), sends it at once.
  error send(std::span<const uint8_t> message, std::chrono::steady_clock::time_point at = {});
  // How long after the time it belongs to a message is heard: a JACK port's lead; an
  // ALSA port sends at once.
  std::chrono::nanoseconds latency() const;
  // With JACK, the last messages (the note-offs at exit) leave before the port goes.
  void close();
  // With JACK, whether the server of the open port shut down or dropped it.
  bool serverGone() const;

 private:
  midiApi api_;
  unsigned number_;
  std::string name_;
  portOwner owner_;
  std::weak_ptr<openPortList> registry_;
  std::shared_ptr<rtErrorLog> errors_;
  std::unique_ptr<RtMidiOut> out_;      // ALSA
  std::unique_ptr<ownJackPort> jack_;  // JACK, on the program's own client
  std::string client_;  // the client's name
  mutable std::mutex mu_;
};

// The one object through which ports are listed and opened. It remembers the
// ports opened through it and closes those still open when it is closed.
class midiDriver {
 public:
  static result<std::unique_ptr<midiDriver>> create();
  explicit midiDriver(midiApi api);
  ~midiDriver();
  midiDriver(const midiDriver&) = delete;
  midiDriver& operator=(const midiDriver&) = delete;

  midiApi api() const { return api_; }

  // A temporary client reads the count and the names; every port is a fresh object.
  result<std::vector<std::shared_ptr<midiInPort>>> inputs();
  result<std::vector<std::shared_ptr<midiOutPort>>> outputs();

  void close();

 private:
  midiApi api_;
  std::shared_ptr<openPortList> opened_;
};

}  // namespace orel
