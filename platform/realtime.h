#pragma once
// Real-time scheduling for the threads that keep musical time: SCHED_FIFO on
// Linux builds (realtime_linux.cpp); none in the portable build
// (realtime_portable.cpp), which logs the refusal as Linux does.

namespace orel {

// Asks the system to run the calling thread under a fixed real-time priority,
// above every ordinary thread (the drawing, other programs). Where that is not
// allowed the thread runs on under the ordinary scheduler with a short time
// slice, which lets it take its core soon after it wakes on kernels that honour
// it, and the first refusal in the process is logged in one line. Returns
// whether real-time scheduling was granted.
bool requestRealtimeScheduling();

// Names the calling thread (15 characters at most show), for profilers and top.
void nameThisThread(const char* name);

}  // namespace orel
