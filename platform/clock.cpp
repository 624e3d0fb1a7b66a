#include "platform/clock.h"

#include <pthread.h>
#include <sched.h>

namespace orel {

bool raiseTimingPriority() {
  // Low among real-time priorities: above every ordinary thread, below JACK's
  // and the system's own real-time threads. These threads only sleep and wake.
  sched_param p{};
  p.sched_priority = 10;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

}  // namespace orel
