#pragma once
// Whole-file reading, reading as a stream, and safe replacing.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace orel {

// The text of the error number as the operating system words it, with the path.
error osError(const std::string& op, const std::string& path, int errnum);

result<std::string> readFile(const std::string& path);

// A file open for reading, read piece by piece; closed when it goes.
class inputFile {
 public:
  static result<inputFile> open(const std::string& path);
  inputFile(inputFile&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) { o.fd_ = -1; }
  inputFile& operator=(inputFile&&) = delete;
  ~inputFile();

  // Up to n bytes into buf; 0 at the end of the file.
  result<size_t> read(char* buf, size_t n);
  const std::string& path() const { return path_; }

 private:
  inputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

// Replaces the file the path names with the data, atomically: the data goes to a
// temporary file beside that file (symbolic links followed), which is flushed and
// renamed over it, so an interrupted write never destroys the old file. The old
// file's mode and, where permitted, owner are kept; a new file gets 0666 less the
// umask. A path that names something other than a regular file is refused.
// Temporary files of this naming left by killed writes more than an hour ago are
// removed from that directory afterwards. (A hard link to the old file keeps the
// old content: any atomic replacement gives it up.)
error writeFileAtomic(const std::string& path, std::string_view data);

// The replacing of writeFileAtomic for data written piece by piece: create makes the
// temporary file (or refuses the path), the caller writes to fd(), and commit flushes
// it and renames it over the target. Dropped without commit, the temporary file is
// removed and the target stays as it was.
class replacingFile {
 public:
  static result<replacingFile> create(const std::string& path);
  replacingFile(replacingFile&& o) noexcept;
  replacingFile& operator=(replacingFile&&) = delete;
  ~replacingFile();

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  error commit();

 private:
  replacingFile(std::string path, std::string target, std::string tmp, int fd)
      : path_(std::move(path)), target_(std::move(target)), tmp_(std::move(tmp)), fd_(fd) {}
  void discard();

  std::string path_, target_, tmp_;
  int fd_ = -1;
};

// The temporary name used for a target ("NAME.tmp-" and six letters or digits),
// and whether a directory entry has that form.
bool isTemporaryName(std::string_view name);

// Removes the temporary files in the directory that are older than maxAgeSeconds
// and that no write holds (a write locks its temporary file until it is renamed).
void removeStaleTemporaries(const std::string& dir, long maxAgeSeconds = 3600);

}  // namespace orel
