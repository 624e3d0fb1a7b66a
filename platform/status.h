#pragma once
// The status message queue: texts for the status bar, capacity 10; posting never waits.

#include <string>

#include "platform/queue.h"

namespace orel {

boundedQueue<std::string>& statusQueue();

// Posts a text as it stands (use for texts the caller did not write, such as errors).
void postStatus(std::string text);

// Formats like printf and posts the result; a full queue drops it.
void statusf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A warning from any thread (the player's too): written to standard error as a
// line, and posted to the status bar.
void warnf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orel
