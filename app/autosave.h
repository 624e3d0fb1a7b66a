#pragma once
// The autosave: after changes, at most once per interval, a copy of the song is
// encoded and written to saves/autosave.orel on a thread of its own, so the
// window never waits for it. The file is a song file whose first member,
// "AutosaveOf", names the file the song belongs to (empty for a new song); the
// song reader ignores it, so the autosave opens like any song.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/error.h"

namespace orel {

struct song;

// A copy of what a song file stores, taken under the song's mutex.
std::unique_ptr<song> copyForAutosave(const song& s);

// The autosave's bytes for a copy: the song file with the leading "AutosaveOf" member.
result<std::string> encodeAutosave(song& copy, const std::string& owner);

// The file an autosave belongs to, read from its first bytes; nothing when the
// bytes do not start an autosave.
std::optional<std::string> autosaveOwner(std::string_view fileStart);

// At start-up: moves an autosave left by an earlier session to `previous`,
// before this session writes one. Returns the status text that says so, or
// nothing when there was none.
std::optional<std::string> keepPreviousAutosave(const std::string& autosave, const std::string& previous);

class autosaver {
 public:
  explicit autosaver(std::string path);
  // Finishes the job in hand (a last write or the removal), then joins.
  ~autosaver();
  autosaver(const autosaver&) = delete;
  autosaver& operator=(const autosaver&) = delete;

  // Each job replaces one not yet started: write the copy...
  void write(std::unique_ptr<song> copy, std::string owner);
  // ... or remove the autosave (the song has no unsaved changes).
  void remove();
  bool busy() const;

 private:
  struct job {
    std::unique_ptr<song> copy;  // none: remove the file
    std::string owner;
  };
  void submit(job j);
  void run();

  std::string path_;
  mutable std::mutex mu_;
  std::condition_variable wake_;
  std::optional<job> pending_;
  bool working_ = false, stop_ = false;
  std::thread thread_;
};

// When to hand the autosaver a copy: after changes, at most once per interval.
struct autosaveSchedule {
  using clock = std::chrono::steady_clock;
  clock::duration interval{};  // zero: never
  clock::time_point last = clock::now();
  uint64_t lastChanges = 0;

  bool due(clock::time_point now, uint64_t changes, bool unsaved) const {
    return interval > clock::duration::zero() && unsaved && changes != lastChanges && now - last >= interval;
  }
  // When the next copy is due, while there are changes to save.
  std::optional<clock::time_point> nextDue(uint64_t changes, bool unsaved) const {
    if (interval <= clock::duration::zero() || !unsaved || changes == lastChanges) return std::nullopt;
    return last + interval;
  }
  void handedOver(clock::time_point now, uint64_t changes) {
    last = now;
    lastChanges = changes;
  }
};

struct songFileState;

// One main-loop pass: hands over a copy when one is due and the last is done.
void autosaveIfDue(autosaver& saver, autosaveSchedule& schedule, const song& s, const songFileState& file);

}  // namespace orel
