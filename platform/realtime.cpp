#include "platform/realtime.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/log.h"

namespace orel {

bool requestRealtimeScheduling() {
  // Low among real-time priorities: above every ordinary thread, below the audio
  // server's own threads, which the MIDI output depends on.
  sched_param param{};
  param.sched_priority = 10;
  int err = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  if (err == 0) return true;
  static std::atomic<bool> logged{false};
  if (!logged.exchange(true))
    logLine(std::string("playback runs without real-time scheduling: ") + std::strerror(err));
  return false;
}

void nameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

}  // namespace orel
