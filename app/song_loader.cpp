/*
 * Decodes a song file on a worker thread and puts the result into the live song on the main
 * thread. The worker fills decoded_ and result_ and then sets done_; poll joins it before touching
 * either, so those two need no lock. A joinable thread_ is itself the mark of a load in hand.
 */
#include "app/song_loader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "editor/patedit.h"
#include "platform/files.h"
#include "playback/player.h"
#include "song/song.h"
#include "song/song_file.h"
#include "ui/dialog.h"

namespace orel {

namespace {

// The share of the percentage that reading the file stands for; repairing and
// indexing the decoded song take the rest.
constexpr int readPercent = 90;
constexpr auto framesApart = std::chrono::milliseconds(100);

}  // namespace

songLoader::songLoader(song& s, patternEditor& ed, player& p, redrawFlag& redraw)
    : song_(s), editor_(ed), player_(p), redraw_(redraw) {}

songLoader::~songLoader() { cancel(); }

error songLoader::start(const std::string& path, const std::string& shownName, std::function<void()> loaded) {
  auto opened = openSongFile(path, shownName);
  if (opened.failed()) return opened.err();
  // Comes after the open, so a file that fails to open leaves an earlier load running, and before
  // the fields below are reset, since the old worker still uses them.
  cancel();
  player_.stop();
  player_.signal.send({.typ = signalResetVirtual});
  shown_ = shownName.empty() ? path : shownName;
  loaded_ = std::move(loaded);
  percent_ = 0;
  cancel_ = false;
  done_ = false;
  decoded_ = std::make_unique<song>();
  result_ = {};
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(path, ec);
  auto file = std::make_shared<inputFile>(std::move(*opened));
  thread_ = std::thread([this, file, size = ec ? 0 : size] {
    uint64_t read = 0;
    auto lastFrame = std::chrono::steady_clock::now();
    auto onRead = [this, &read, &lastFrame, size](size_t n) {
      read += n;
      // With size 2000 and 500 bytes read this gives 22. The min keeps it at 90 if more is read
      // than the size taken at start; an unknown size counts as 0 and shows 0.
      int percent = size ? static_cast<int>(std::min<uint64_t>(read, size) * readPercent / size) : 0;
      // A frame for the new percentage now and then: frames take the main thread's
      // time, which a loaded machine would take from the decoding.
      auto now = std::chrono::steady_clock::now();
      // The exchange comes first, so the percentage is stored even when the frame is held back.
      if (percent != percent_.exchange(percent) && now - lastFrame >= framesApart) {
        lastFrame = now;
        redraw_ = true;
      }
      return !cancel_.load();
    };
    result_ = decodeSongFile(*decoded_, *file, shown_, onRead);
    done_ = true;
    redraw_ = true;
  });
  redraw_ = true;
  return {};
}

bool songLoader::poll(dialog& d, bool wait) {
  if (!busy() || (!wait && !done_)) return false;
  thread_.join();
  // Both are moved out first, so the callback may start another load without overwriting the
  // function that is running.
  auto decoded = std::move(decoded_);
  auto loaded = std::move(loaded_);
  redraw_ = true;
  if (result_.failed()) {
    d.message(result_.text);
    return true;
  }
  player_.stop();
  {
    std::lock_guard lock(song_.mu);
    song_.replaceContents(std::move(*decoded));
  }
  decoded.reset();  // the old contents, freed outside the mutex
  editor_.reset();
  player_.signal.send({.typ = signalSystemOn});
  player_.signal.send({.typ = signalBendRPN});
  if (loaded) loaded();
  return true;
}

void songLoader::cancel() {
  if (!busy()) return;
  cancel_ = true;
  thread_.join();
  decoded_.reset();
  loaded_ = nullptr;
}

std::string songLoader::statusText() const {
  if (!busy()) return "";
  return "Loading " + shown_ + "... " + std::to_string(done_ ? 100 : percent_.load()) + "%";
}

}  // namespace orel
