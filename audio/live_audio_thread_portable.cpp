/*
 * Asks SDL for its time-critical priority and drops the result.
 */
#include "audio/live_audio_thread.h"

#include <SDL.h>

namespace orel {

void raiseAudioCallbackThread() { SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL); }

}  // namespace orel
