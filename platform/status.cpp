/*
 * Formatted and ready-made texts alike reach the status bar through postStatus, which tries to put
 * them on one process-wide queue; warnf also prints them.
 */
#include "platform/status.h"

#include <cstdarg>
#include <cstdio>

#include "platform/format.h"

namespace orel {

boundedQueue<std::string>& statusQueue() {
  static boundedQueue<std::string> queue(10);
  return queue;
}

void postStatus(std::string text) { statusQueue().tryPush(std::move(text)); }

void statusf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postStatus(vstrprintf(fmt, args));
  va_end(args);
}

void warnf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vstrprintf(fmt, args);
  va_end(args);
  // Printed first, because the move below gives the text away.
  std::fprintf(stderr, "%s\n", text.c_str());
  postStatus(std::move(text));
}

}  // namespace orel
