#include "platform/files.h"

// POSIX throughout, for what the standard library does not offer: open/openat with
// O_CLOEXEC and O_NOFOLLOW, read, write, fsync, fstat/fstatat/lstat/stat, fchmod and
// fchown (keeping the mode and owner), flock (the lock on a write's temporary file),
// readlink, rename, unlink/unlinkat, opendir/readdir/dirfd/closedir.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <random>

namespace orel {

error osError(const std::string& op, const std::string& path, int errnum) {
  return error(op + " " + path + ": " + std::strerror(errnum));
}

result<inputFile> inputFile::open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return osError("open", path, errno);
  struct stat st{};
  // Opening a directory for reading succeeds and only the read would fail, so that error is given
  // here already.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return osError("read", path, EISDIR);
  }
  return inputFile(fd, path);
}

inputFile::~inputFile() {
  if (fd_ >= 0) ::close(fd_);
}

result<size_t> inputFile::read(char* buf, size_t n) {
  // A signal can interrupt the read before any data arrives; it is then simply repeated. A result
  // of 0 means the end of the file.
  for (;;) {
    ssize_t got = ::read(fd_, buf, n);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) return osError("read", path_, errno);
  }
}

result<std::string> readFile(const std::string& path) {
  auto file = inputFile::open(path);
  if (file.failed()) return file.err();
  std::string data;
  char buf[65536];
  for (;;) {
    auto n = file->read(buf, sizeof buf);
    if (n.failed()) return n.err();
    if (*n == 0) return data;
    data.append(buf, *n);
  }
}

namespace {

constexpr std::string_view tempMark = ".tmp-";
constexpr size_t tempLetters = 6;
constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string dirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // The slash is kept, so a name can be appended directly: "a/b" gives "a/". A bare name gives
  // ".", to which nothing can be appended without a slash.
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// The file a path names: symbolic links in its last element followed, as many
// as the kernel would follow. A link to nothing names the file it would create.
result<std::string> resolveLinks(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops < 40; hops++) {
    struct stat st{};
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno == ENOENT) return p;
      return osError("open", path, errno);
    }
    if (!S_ISLNK(st.st_mode)) return p;
    char target[PATH_MAX];
    ssize_t n = ::readlink(p.c_str(), target, sizeof target);
    if (n < 0) return osError("open", path, errno);
    // readlink cuts a long target short without an error, so a completely filled buffer counts as
    // too long.
    if (static_cast<size_t>(n) == sizeof target) return osError("open", path, ENAMETOOLONG);
    std::string t(target, static_cast<size_t>(n));
    // A relative target counts from the link's own directory: "a/link" pointing to "../b" becomes
    // "a/../b". A link without a slash in its path is replaced by the target as it stands.
    p = t.front() == '/' ? t : (p.find('/') == std::string::npos ? t : dirOf(p) + t);
  }
  return osError("open", path, ELOOP);
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// Creates a fresh temporary file beside the target and locks it, so that no
// sweep of another writer removes it before it is renamed.
result<int> createTemporary(const std::string& target, mode_t mode, std::string& name) {
  std::random_device seed;
  std::mt19937 gen(seed());
  // Both bounds are inclusive and sizeof counts the final zero byte: 62 letters give 63, so the
  // last index is 61.
  std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
  for (int attempt = 0; attempt < 100; attempt++) {
    name = target + std::string(tempMark);
    for (size_t i = 0; i < tempLetters; i++) name += letters[pick(gen)];
    // With O_EXCL an existing name, even a link, makes the open fail instead of being written
    // through; the loop then tries another name.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return osError("open", target, errno);
    ::flock(fd, LOCK_EX);
    return fd;
  }
  return osError("open", target, EEXIST);
}

error writeAll(int fd, std::string_view data, const std::string& path) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    // A write may take only part of the data, so the loop goes on from the offset reached.
    if (n < 0) {
      if (errno == EINTR) continue;
      return osError("write", path, errno);
    }
    off += static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

bool isTemporaryName(std::string_view name) {
  size_t tail = tempMark.size() + tempLetters;
  // The name must be longer than the 11 bytes of mark and letters, since a temporary starts with
  // its target's name.
  if (name.size() <= tail || name.substr(name.size() - tail, tempMark.size()) != tempMark) return false;
  // strchr also finds the terminating zero, hence the separate test for it.
  for (char c : name.substr(name.size() - tempLetters))
    if (!std::strchr(letters, c) || c == 0) return false;
  return true;
}

void removeStaleTemporaries(const std::string& dir, long maxAgeSeconds) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  int dfd = ::dirfd(d);
  time_t now = ::time(nullptr);
  while (dirent* e = ::readdir(d)) {
    if (!isTemporaryName(e->d_name)) continue;
    struct stat before{};
    // The type is checked before opening, so that pipes and devices are skipped. The inode and
    // device are compared again after opening, in case the name has come to mean another file.
    if (::fstatat(dfd, e->d_name, &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode)) continue;
    int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st{};
    // A write in progress holds the lock; the age is read only once the lock is ours.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && now - st.st_mtime > maxAgeSeconds &&
        st.st_ino == before.st_ino && st.st_dev == before.st_dev)
      ::unlinkat(dfd, e->d_name, 0);
    ::close(fd);
  }
  ::closedir(d);
}

result<replacingFile> replacingFile::create(const std::string& path) {
  auto resolved = resolveLinks(path);
  if (resolved.failed()) return resolved.err();
  const std::string& target = *resolved;
  struct stat old{};
  bool exists = ::stat(target.c_str(), &old) == 0;
  // The rename in commit would put a plain file in place of a device, pipe or socket.
  if (exists && !S_ISREG(old.st_mode))
    return error(path + " is " + kindOf(old.st_mode) + ", not a regular file; it was left as it is");

  // A new file gets 0666 less the umask from open itself; a replaced file keeps
  // its mode, and stays private while it is written.
  std::string tmp;
  auto fd = createTemporary(target, exists ? 0600 : 0666, tmp);
  if (fd.failed()) return fd.err();
  // From here the object owns the descriptor and the temporary, so an early return removes both.
  replacingFile file(path, target, std::move(tmp), *fd);
  if (exists) {
    // Only root may give a file away; a user may still keep the group.
    if (::fchown(*fd, old.st_uid, old.st_gid) != 0) (void)::fchown(*fd, static_cast<uid_t>(-1), old.st_gid);
    // Set after the owner, because changing the owner can clear the set-user-ID and set-group-ID
    // bits.
    if (::fchmod(*fd, old.st_mode & 07777) != 0) return osError("write", path, errno);
  }
  return file;
}

replacingFile::replacingFile(replacingFile&& o) noexcept
    : path_(std::move(o.path_)), target_(std::move(o.target_)), tmp_(std::move(o.tmp_)), fd_(o.fd_) {
  // Otherwise the destructor of the moved-from object would delete the temporary that the new
  // owner is still writing.
  o.fd_ = -1;
}

replacingFile::~replacingFile() { discard(); }

void replacingFile::discard() {
  if (fd_ < 0) return;
  ::unlink(tmp_.c_str());
  ::close(fd_);
  fd_ = -1;
}

error replacingFile::commit() {
  if (fd_ < 0) return osError("write", path_, EBADF);
  error e;
  // Synced before the rename, so that a crash does not leave the target's name on data that never
  // reached the disk. EINVAL means the file does not support syncing and is let pass.
  if (::fsync(fd_) != 0 && errno != EINVAL) e = osError("write", path_, errno);
  else if (::rename(tmp_.c_str(), target_.c_str()) != 0) e = osError("rename", path_, errno);
  if (e.failed()) {
    discard();
    return e;
  }
  // Closed only after the rename, so the lock keeps a sweep away until then.
  ::close(fd_);
  fd_ = -1;
  removeStaleTemporaries(dirOf(target_));
  return {};
}

error writeFileAtomic(const std::string& path, std::string_view data) {
  auto file = replacingFile::create(path);
  if (file.failed()) return file.err();
  // On failure the destructor discards the temporary, and the old file stays untouched.
  if (error e = writeAll(file->fd(), data, path); e.failed()) return e;
  return file->commit();
}

}  // namespace orel
