#pragma once
// Timing help for the threads that must wake on time (the player and its step timer).

namespace orel {

// Asks the scheduler to run the calling thread ahead of ordinary work when it
// wakes (a low real-time priority), so a busy machine delays its wake-ups less.
// Where that is not allowed the thread keeps its priority; returns whether it was raised.
bool raiseTimingPriority();

}  // namespace orel
