#include "audio/live_audio_thread.h"

#include <pthread.h>
#include <sched.h>

namespace orel {

void raiseAudioCallbackThread() {
  // Above the player's priority (4), below JACK's own threads.
  sched_param param{};
  param.sched_priority = 11;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace orel
