/*
 * An error that is not ok is printed, copied to the error file and ends the process through _exit,
 * so no destructors or atexit handlers run.
 */
#include "app/must.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace orel {

namespace {

// Only the main thread sets and reads it, during start-up.
std::string& fatalErrorFile() {
  static std::string path = "error.txt";
  return path;
}

}  // namespace

void setFatalErrorFile(std::string path) { fatalErrorFile() = std::move(path); }

void must(const error& err) {
  if (err.ok()) return;
  std::string line = err.text + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  int fd = ::open(fatalErrorFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
    ::close(fd);
  }
  // _exit does not flush stdio buffers, so output still pending on stdout would be lost without
  // this.
  std::fflush(stdout);
  ::_exit(1);
}

}  // namespace orel
