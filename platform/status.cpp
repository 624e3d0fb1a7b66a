#include "platform/status.h"

namespace orel {

boundedQueue<std::string>& statusQueue() {
  static boundedQueue<std::string> queue(10);
  return queue;
}

void postStatus(std::string text) { statusQueue().tryPush(std::move(text)); }

}  // namespace orel
