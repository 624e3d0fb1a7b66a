#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "platform/processors.h"

namespace orel {

// Far beyond any machine's processors a render would want, and FluidSynth's limit.
constexpr int maxProcessors = 256;

int usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::clamp(CPU_COUNT(&set), 1, maxProcessors);
}

void lowerThisThreadPriority() {
  // On Linux the nice value belongs to each thread, and its id names it alone.
  constexpr int backgroundNice = 10;
  auto self = static_cast<id_t>(::syscall(SYS_gettid));
  if (::getpriority(PRIO_PROCESS, self) < backgroundNice) ::setpriority(PRIO_PROCESS, self, backgroundNice);
}

}  // namespace orel
