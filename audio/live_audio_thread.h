#pragma once
// The priority of the live audio callback's thread: real-time scheduling where the
// system grants it, above the player's thread, for a late callback is heard as a gap.
// Linux builds ask for SCHED_FIFO (live_audio_thread_linux.cpp); the portable build
// asks through SDL's thread API (live_audio_thread_portable.cpp). A refusal leaves the
// thread as it was, unlogged.

namespace orel {

// On the callback's thread, once.
void raiseAudioCallbackThread();

}  // namespace orel
