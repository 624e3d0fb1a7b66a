/*
 * Starts one jackd with the dummy driver for the test program and offers libjack clients that
 * record or send MIDI through it. The first call to sharedJackProblem() starts the server, and
 * start() sets the environment that points clients at it before opening its first probe. A
 * client's constructor opens and activates its port; from then on libjack calls process() on its
 * own thread, and a vector under a mutex carries messages between that thread and the test.
 */
#include "integration/jack_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "midi/midi_jack_ports.h"
#include "support/test_support.h"

namespace orel::testing {
namespace {

// Server and client names draw on the same count, so two names made in this process differ even
// for the same purpose.
std::atomic<int> counter{0};

// Both pass libjack's words on to the program's watch, which must see them all.
void quietJack(const char* text) { noteJackMessage(text); }
void loudJack(const char* text) {
  noteJackMessage(text);
  std::fprintf(stderr, "%s\n", text);
}

// The server answers clients once a client can open on it. Until then libjack's
// complaints about the missing server are expected and kept quiet.
bool serverAnswers(const std::string& probeName) {
  jack_status_t status{};
  jack_client_t* c = jack_client_open(probeName.c_str(), JackNoStartServer, &status);
  if (!c) return false;
  jack_client_close(c);
  return true;
}

jackServer* shared = nullptr;

// Stops the shared server after the last test.
class sharedServerStop : public ::testing::Environment {
 public:
  void TearDown() override {
    delete shared;
    shared = nullptr;
  }
};
const auto* registered = ::testing::AddGlobalTestEnvironment(new sharedServerStop);

}  // namespace

const std::string& sharedJackProblem() {
  // The initializer of a local static runs once, so a failed start is not tried again: later tests
  // get the same text, and the skip notice is printed a single time.
  static const std::string problem = [] {
    shared = new jackServer;
    std::string why = shared->start();
    if (why == jackdMissing) std::fprintf(stderr, "JACK tests are skipped: %s\n", why.c_str());
    return why;
  }();
  return problem;
}

std::string uniqueClientName(const std::string& purpose) {
  return "orel" + std::to_string(::getpid()) + "-" + purpose + std::to_string(counter++);
}

jackServer::~jackServer() {
  stop();
  if (!logDir_.empty()) std::filesystem::remove_all(logDir_);
}

std::string jackServer::jackdPath() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? std::string(path) + ":/usr/bin:/usr/sbin" : "/usr/bin:/usr/sbin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string p = dir + "/jackd";
    if (!dir.empty() && ::access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

std::string jackServer::start(int rate, int period) {
  std::string jackd = jackdPath();
  if (jackd.empty()) return jackdMissing;
  name_ = "orelune-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  ::setenv("JACK_NO_START_SERVER", "1", 1);
  ::setenv("ORELUNE_MIDI_API", "jack", 1);
  ::setenv("ORELUNE_MIDI_CLIENT_NAME", uniqueClientName("prog").c_str(), 1);
  if (logDir_.empty()) logDir_ = makeTempDir();
  logPath_ = logDir_ + "/jackd.log";

  // A long client timeout: a client slowed down by a loaded machine (or a
  // sanitizer) is waited for instead of being thrown out with its connections.
  std::vector<std::string> argv = {jackd, "--no-realtime", "--sync", "-t", "10000", "-d", "dummy",
                                   "-r", std::to_string(rate), "-p", std::to_string(period)};
  // Built before fork() because the child of a threaded process should not allocate before exec.
  // The pointers lead into argv, which must stay unchanged until then.
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  // Close-on-exec shuts this descriptor in jackd, while the copies dup2() makes at 1 and 2 stay
  // open.
  int logFd = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) {
    pid_ = -1;
    return "could not start jackd: " + std::string(strerror(errno));
  }
  if (pid_ == 0) {
    // The server ends with the test program, even when that dies.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died between fork() and prctl(), no death signal will come; a changed parent
    // pid shows that, and the child quits.
    if (::getppid() != parent) ::_exit(1);
    if (logFd >= 0) {
      ::dup2(logFd, 1);
      ::dup2(logFd, 2);
    }
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, 0);
    ::execv(jackd.c_str(), cargv.data());
    ::_exit(127);
  }
  if (logFd >= 0) ::close(logFd);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  jack_set_error_function(quietJack);
  // Puts the loud handler back on each way out of the loop, the early returns included.
  struct restore {
    ~restore() { jack_set_error_function(loudJack); }
  } restoreErrors;
  while (std::chrono::steady_clock::now() < until) {
    int st = 0;
    // Notices a server that quit, or a failed exec, at once instead of after 20 s. The process is
    // reaped by then, so pid_ is cleared to keep stop() from signalling a pid that may be reused.
    if (::waitpid(pid_, &st, WNOHANG) == pid_) {
      pid_ = -1;
      return "jackd ended at start:\n" + log();
    }
    if (serverAnswers(uniqueClientName("probe"))) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stop();
  return "jackd did not answer within 20 s:\n" + log();
}

void jackServer::stop() {
  // Also keeps -1 away from kill(), where it would mean every process the user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int st = 0;
  // Zero means the child still runs. After 10 s SIGKILL follows, and the blocking wait reaps the
  // process.
  while (::waitpid(pid_, &st, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &st, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

std::string jackServer::log() const {
  std::ifstream f(logPath_);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

jackTestClient::~jackTestClient() { close(); }

void jackTestClient::close() {
  if (!client_) return;
  // A changed count means libjack has already freed this client, so the handle is only forgotten;
  // using it would touch freed memory.
  if (freedAtOpen_ == jackClientsFreed()) {
    jack_deactivate(client_);
    jack_client_close(client_);
  }
  client_ = nullptr;
  port_ = nullptr;
}

void jackTestClient::open(const std::string& clientName, const char* port, bool input,
                          int (*process)(uint32_t, void*)) {
  jack_status_t status{};
  client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  ASSERT_NE(client_, nullptr) << "JACK refused client " << clientName;
  freedAtOpen_ = jackClientsFreed();
  port_ = jack_port_register(client_, port, JACK_DEFAULT_MIDI_TYPE, input ? JackPortIsInput : JackPortIsOutput, 0);
  ASSERT_NE(port_, nullptr);
  // JACK takes a process callback only while the client is inactive, so this precedes
  // jack_activate(). It is given this object's address, so the object must not move before
  // close().
  jack_set_process_callback(client_, process, this);
  ASSERT_EQ(jack_activate(client_), 0);
}

std::string jackTestClient::portName() const { return port_ ? jack_port_name(port_) : ""; }

// open() runs in the constructor body, when the mutex and the vector exist, as process() may be
// called before it returns.
midiRecorder::midiRecorder(const std::string& clientName) { open(clientName, "in", true, &midiRecorder::process); }

int midiRecorder::process(uint32_t frames, void* self) {
  auto* r = static_cast<midiRecorder*>(self);
  auto now = clock::now();
  void* buffer = jack_port_get_buffer(r->port_, frames);
  jack_nframes_t rate = jack_get_sample_rate(r->client_);
  jack_nframes_t n = jack_midi_get_event_count(buffer);
  std::lock_guard lock(r->mu_);
  for (jack_nframes_t i = 0; i < n; i++) {
    jack_midi_event_t e;
    if (jack_midi_event_get(&e, buffer, i) != 0) continue;
    // At 48000 Hz an event at frame 24 comes 500000 ns after the cycle start. max() avoids
    // dividing by a zero rate.
    auto offset = std::chrono::nanoseconds(int64_t{1'000'000'000} * e.time / std::max<jack_nframes_t>(rate, 1));
    r->entries_.push_back({{e.buffer, e.buffer + e.size}, now + offset});
  }
  return 0;
}

std::vector<midiRecorder::entry> midiRecorder::entries() const {
  std::lock_guard lock(mu_);
  return entries_;
}

size_t midiRecorder::size() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

void midiRecorder::clear() {
  std::lock_guard lock(mu_);
  entries_.clear();
}

bool midiRecorder::waitFor(size_t n, std::chrono::milliseconds timeout) const {
  auto until = clock::now() + timeout;
  // Counts what arrived since the last clear(), not since this call; n = 0 returns true at once.
  while (size() < n) {
    if (clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

midiKeyboard::midiKeyboard(const std::string& clientName) { open(clientName, "keys", false, &midiKeyboard::process); }

int midiKeyboard::process(uint32_t frames, void* self) {
  auto* k = static_cast<midiKeyboard*>(self);
  void* buffer = jack_port_get_buffer(k->port_, frames);
  // Needed in each cycle, even when the lock is missed below, or old buffer contents could go out
  // again.
  jack_midi_clear_buffer(buffer);
  std::unique_lock lock(k->mu_, std::try_to_lock);
  if (!lock) return 0;  // the next cycle takes them
  size_t sent = 0;
  for (; sent < k->pending_.size(); sent++)
    if (jack_midi_event_write(buffer, 0, k->pending_[sent].data(), k->pending_[sent].size()) != 0) break;
  // A full buffer ends the loop early: with 5 messages waiting and 3 written, the other 2 keep
  // their order for the next cycle.
  k->pending_.erase(k->pending_.begin(), k->pending_.begin() + static_cast<std::ptrdiff_t>(sent));
  return 0;
}

void midiKeyboard::send(const std::vector<uint8_t>& message) {
  std::lock_guard lock(mu_);
  pending_.push_back(message);
}

int indexOf(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); i++)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace orel::testing
