#include "platform/realtime.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/log.h"

namespace orel {
namespace {

// The kernel's sched_attr (linux/sched/types.h), which glibc does not declare.
struct schedAttr {
  uint32_t size;
  uint32_t policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime;
  uint64_t deadline;
  uint64_t period;
};

// Without real-time scheduling, a short time slice of the ordinary scheduler:
// kernels from 6.12 on let a thread that asks for one (any thread may) take the
// core from a longer-sliced one, such as the drawing, as soon as it wakes.
// Older kernels take it as a hint or refuse it; either way nothing else changes.
void askForShortSlice() {
  schedAttr attr{};
  // The thread's own attributes (its nice value) stay as they are.
  if (::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0 || attr.policy != SCHED_OTHER) return;
  attr.size = sizeof attr;
  attr.flags = 0;
  attr.runtime = 100'000;  // ns: the shortest slice the kernel accepts
  (void)::syscall(SYS_sched_setattr, 0, &attr, 0);
}

}  // namespace

bool requestRealtimeScheduling() {
  // Low among real-time priorities: above every ordinary thread (the drawing), and
  // below the threads of JACK's clients (the server's priority less 5, so 5 by
  // default), so a step never holds up a JACK cycle on a shared core. A JACK output
  // places a step's messages at the frames of their time, so the player need not
  // run before the cycle that takes them.
  sched_param param{};
  param.sched_priority = 4;
  int err = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  if (err == 0) return true;
  askForShortSlice();
  static std::atomic<bool> logged{false};
  if (!logged.exchange(true))
    logLine(std::string("playback runs without real-time scheduling: ") + std::strerror(err));
  return false;
}

void nameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

}  // namespace orel
