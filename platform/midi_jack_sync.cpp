// Waiting for JACK process cycles. A message sent in the JACK cycle in which its
// port was connected can be lost, and the first message on a port is the
// system-on at start-up; messages still queued when a port closes are lost too. RtMidi keeps its JACK client to itself,
// so a short-lived client of our own reads the server's period; libjack is
// already loaded with RtMidi and is looked up at run time, not linked again.

#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "platform/midi_rtmidi.h"

namespace orel {
namespace {

using clientOpenFn = void* (*)(const char*, int, int*, ...);
using clientCloseFn = int (*)(void*);
using framesFn = uint32_t (*)(void*);
using portByNameFn = void* (*)(void*, const char*);
using uuidForNameFn = char* (*)(void*, const char*);
using freeFn = void (*)(void*);
using messageFn = void (*)(const char*);
using setMessageFn = void (*)(messageFn);

// libjack prints every failed connection to standard error; a server that went
// away is no news to the user, so its words are dropped.
void dropMessage(const char*) {}
void silenceJack(void* lib) {
  for (const char* setter : {"jack_set_error_function", "jack_set_info_function"})
    if (auto set = reinterpret_cast<setMessageFn>(::dlsym(lib, setter))) set(&dropMessage);
}

constexpr int jackNoStartServer = 0x01;
// Used when the period cannot be read: longer than two periods of common setups.
constexpr auto fallbackWait = std::chrono::milliseconds(100);

}  // namespace

void waitForJackCycles() {
  void* lib = ::dlopen("libjack.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!lib) lib = ::dlopen("libjack.so.0", RTLD_NOW);
  if (!lib) {
    std::this_thread::sleep_for(fallbackWait);
    return;
  }
  auto open = reinterpret_cast<clientOpenFn>(::dlsym(lib, "jack_client_open"));
  auto close = reinterpret_cast<clientCloseFn>(::dlsym(lib, "jack_client_close"));
  auto bufferSize = reinterpret_cast<framesFn>(::dlsym(lib, "jack_get_buffer_size"));
  auto sampleRate = reinterpret_cast<framesFn>(::dlsym(lib, "jack_get_sample_rate"));
  auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(fallbackWait);
  if (open && close && bufferSize && sampleRate) {
    silenceJack(lib);
    int status = 0;
    std::string name = nextClientName(midiApi::jack);
    if (void* client = open(name.c_str(), jackNoStartServer, &status)) {
      uint32_t frames = bufferSize(client), rate = sampleRate(client);
      close(client);
      if (frames > 0 && rate > 0)
        wait = std::chrono::nanoseconds(2'000'000'000LL * frames / rate) + std::chrono::milliseconds(1);
    }
  }
  ::dlclose(lib);
  std::this_thread::sleep_for(wait);
}

bool jackPortAlive(const std::string& fullName) {
  void* lib = ::dlopen("libjack.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return false;
  auto open = reinterpret_cast<clientOpenFn>(::dlsym(lib, "jack_client_open"));
  auto close = reinterpret_cast<clientCloseFn>(::dlsym(lib, "jack_client_close"));
  auto byName = reinterpret_cast<portByNameFn>(::dlsym(lib, "jack_port_by_name"));
  bool alive = false;
  if (open && close && byName) {
    silenceJack(lib);
    int status = 0;
    std::string name = nextClientName(midiApi::jack);
    if (void* client = open(name.c_str(), jackNoStartServer, &status)) {
      alive = byName(client, fullName.c_str()) != nullptr;
      close(client);
    }
  }
  ::dlclose(lib);
  return alive;
}

std::string freeJackClientName() {
  std::string name = nextClientName(midiApi::jack);
  void* lib = ::dlopen("libjack.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!lib) lib = ::dlopen("libjack.so.0", RTLD_NOW);
  if (!lib) return name;
  auto open = reinterpret_cast<clientOpenFn>(::dlsym(lib, "jack_client_open"));
  auto close = reinterpret_cast<clientCloseFn>(::dlsym(lib, "jack_client_close"));
  auto uuidFor = reinterpret_cast<uuidForNameFn>(::dlsym(lib, "jack_get_uuid_for_client_name"));
  auto release = reinterpret_cast<freeFn>(::dlsym(lib, "jack_free"));
  if (open && close && uuidFor && release) {
    silenceJack(lib);
    int status = 0;
    if (void* probe = open(nextClientName(midiApi::jack).c_str(), jackNoStartServer, &status)) {
      // Another program of the same client name numbers its clients the same way.
      for (int tries = 0; tries < 1000; tries++) {
        char* uuid = uuidFor(probe, name.c_str());
        if (!uuid) break;
        release(uuid);
        name = nextClientName(midiApi::jack);
      }
      close(probe);
    }
  }
  ::dlclose(lib);
  return name;
}

}  // namespace orel
