/*
 * Finds the running executable through the kernel's /proc link, so the start name is not needed.
 */
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/executable.h"
#include "platform/status.h"

namespace orel {

void rememberProgramName(const char*) {}

std::string executablePath() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so one byte is kept back for it.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) {
    postStatus(std::string("readlink /proc/self/exe: ") + std::strerror(errno));
    return "";
  }
  buf[n] = '\0';
  // Given a null buffer, realpath allocates the result, which must be freed here.
  char* real = ::realpath(buf, nullptr);
  if (!real) {
    postStatus(std::string("lstat ") + buf + ": " + std::strerror(errno));
    return "";
  }
  std::string path = real;
  std::free(real);
  return path;
}

}  // namespace orel
