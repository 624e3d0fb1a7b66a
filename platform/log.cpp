/*
 * Stamps a message with the local time and writes it to standard error in one call.
 */
#include "platform/log.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace orel {

void logLine(std::string_view message) {
  static std::mutex mu;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  std::string line = std::string(stamp) + " " + std::string(message) + "\n";
  // Held only for the write, so concurrent lines can land out of stamp order.
  std::lock_guard lock(mu);
  std::fputs(line.c_str(), stderr);
}

}  // namespace orel
