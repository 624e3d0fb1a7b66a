#pragma once
// The status message queue: texts for the status bar, capacity 10; posting never waits.

#include <string>

#include "platform/format.h"
#include "platform/queue.h"

namespace orel {

boundedQueue<std::string>& statusQueue();

// Posts a text as it stands (use for texts the caller did not write, such as errors).
void postStatus(std::string text);

// Formats like printf and posts the result; a full queue drops it.
template <class... Args>
void statusf(const char* fmt, Args... args) {
  postStatus(strprintf(fmt, args...));
}

}  // namespace orel
