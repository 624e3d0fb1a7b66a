#pragma once
// A private JACK server for one test program, and MIDI clients written on libjack,
// apart from the program's own port code, that stand for a synthesizer (a recorder)
// and a keyboard.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

namespace orel::testing {

// jackd --no-realtime --sync -d dummy, under a server name unique to this
// process. Starting it also points every client of this process at it (the
// program's clients included) and keeps clients from starting servers.
class jackServer {
 public:
  ~jackServer();
  // The path of jackd, or empty when it is not installed.
  static std::string jackdPath();
  // Empty on success, else why the server could not be started.
  std::string start(int rate = 48000, int period = 32);
  void stop();
  const std::string& name() const { return name_; }
  std::string log() const;

 private:
  pid_t pid_ = -1;
  std::string name_, logDir_, logPath_;
};

// The one server of this test program, started on first use and stopped when
// the tests end. Empty when it runs, else why there is none.
const std::string& sharedJackProblem();
inline const std::string jackdMissing = "jackd is not installed";

// Skips the current test when jackd is not installed; fails it when the server
// would not start.
#define NEED_JACK()                                                             \
  do {                                                                          \
    const std::string& why = ::orel::testing::sharedJackProblem();              \
    if (why == ::orel::testing::jackdMissing) GTEST_SKIP() << why;              \
    ASSERT_TRUE(why.empty()) << why;                                            \
  } while (0)

// A client name unique to this process and purpose.
std::string uniqueClientName(const std::string& purpose);

// A JACK client with one port, closed the safe way: deactivated before it goes.
// A derived class closes it in its own destructor, before its members that the
// process callback uses are destroyed.
class jackTestClient {
 public:
  ~jackTestClient();
  std::string portName() const;

 protected:
  // Opens the client, registers the port and activates it; ASSERTs on failure.
  void open(const std::string& clientName, const char* port, bool input, int (*process)(uint32_t, void*));
  // Deactivates and closes the client: no process callback runs after it returns.
  void close();
  _jack_client* client_ = nullptr;
  _jack_port* port_ = nullptr;
  uint64_t freedAtOpen_ = 0;  // libjack frees every client after the server dropped one
};

// A JACK input port that keeps every message with its arrival time: the start of
// the process cycle that brought it (steady clock) plus its frame offset.
class midiRecorder : public jackTestClient {
 public:
  using clock = std::chrono::steady_clock;
  struct entry {
    std::vector<uint8_t> bytes;
    clock::time_point at;
  };
  explicit midiRecorder(const std::string& clientName);
  ~midiRecorder() { close(); }
  std::vector<entry> entries() const;
  size_t size() const;
  void clear();
  // Waits until at least n messages arrived or the timeout passed.
  bool waitFor(size_t n, std::chrono::milliseconds timeout) const;

 private:
  static int process(uint32_t frames, void* self);
  mutable std::mutex mu_;
  std::vector<entry> entries_;
};

// A JACK output port standing for a MIDI keyboard.
class midiKeyboard : public jackTestClient {
 public:
  explicit midiKeyboard(const std::string& clientName);
  ~midiKeyboard() { close(); }
  void send(const std::vector<uint8_t>& message);

 private:
  static int process(uint32_t frames, void* self);
  std::mutex mu_;
  std::vector<std::vector<uint8_t>> pending_;
};

// The index of the port with that name in a listing, or -1.
int indexOf(const std::vector<std::string>& names, const std::string& name);

}  // namespace orel::testing
