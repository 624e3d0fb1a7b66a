#include "platform/processors.h"

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace orel {

// Far below what the operating system schedules, and what FluidSynth accepts.
constexpr int maxProcessors = 256;

int usableProcessors() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::clamp(CPU_COUNT(&set), 1, maxProcessors);
#endif
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, maxProcessors);
}

void lowerThisThreadPriority() {
#ifdef __linux__
  // On Linux the nice value belongs to each thread; the thread's id names it alone.
  constexpr int backgroundNice = 10;
  auto self = static_cast<id_t>(::syscall(SYS_gettid));
  int now = ::getpriority(PRIO_PROCESS, self);
  if (now < backgroundNice) ::setpriority(PRIO_PROCESS, self, backgroundNice);
#endif
}

}  // namespace orel
