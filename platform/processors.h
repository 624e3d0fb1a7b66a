#pragma once
// The processors a process may use, and the priority of background work on them.

namespace orel {

// The processors this process may run on (its affinity, as `taskset` sets it), at least 1.
int usableProcessors();

// Lowers the calling thread below ordinary threads, for long background work (a render)
// that should leave the processors to the threads that keep time and draw. Threads it
// starts afterwards inherit the lower priority. Where the system refuses, nothing changes.
void lowerThisThreadPriority();

}  // namespace orel
