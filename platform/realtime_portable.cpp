#include "platform/realtime.h"

#include <atomic>

#include "platform/log.h"

namespace orel {

// The standard thread API has no priorities, and the model links nothing that
// has (SDL's thread priorities are for the live audio device): the player runs
// under the ordinary scheduler, and says so once.
bool requestRealtimeScheduling() {
  static std::atomic<bool> logged{false};
  if (!logged.exchange(true))
    logLine("playback runs without real-time scheduling: this build does not ask for it");
  return false;
}

// Thread names have no portable call; profilers show the thread's number.
void nameThisThread(const char*) {}

}  // namespace orel
