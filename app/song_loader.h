#pragma once
// A song file decoded on a thread of its own, so that the window keeps answering
// while a large song loads: the status bar shows how far it got, and the main
// loop swaps the decoded song in once it is complete. The file is opened on the
// main thread first, so that its errors show at once.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/error.h"
#include "platform/redraw_flag.h"

namespace orel {

struct dialog;
struct song;
struct patternEditor;
struct player;
class inputFile;

class songLoader {
 public:
  // The song, editor and player are those the loaded song replaces the contents
  // of; `redraw` is asked for a frame whenever the percentage shown moves.
  songLoader(song& s, patternEditor& ed, player& p, redrawFlag& redraw);
  ~songLoader();
  songLoader(const songLoader&) = delete;
  songLoader& operator=(const songLoader&) = delete;

  // Main thread, for all of these.
  // Opens the file at the path; when that fails the error is returned and nothing
  // changes. Otherwise playback stops and the file is decoded in the background;
  // `shownName` names it in the status bar and in messages (the path when empty),
  // and `loaded` runs once the song is in. A load in hand is given up once the
  // new file is open.
  error start(const std::string& path, const std::string& shownName, std::function<void()> loaded);
  // From start until the song is in or its error was shown.
  bool busy() const { return thread_.joinable(); }
  // Each pass of the main loop: once decoding has ended, swaps the song in as Open
  // does (playback stopped, the old contents freed outside the song's mutex, the
  // editor reset, the outputs given the system-on messages and the bend range) and
  // runs `loaded`, or shows the error in the dialog. With `wait`, waits for the end
  // first. Returns whether a load ended here.
  bool poll(dialog& d, bool wait = false);
  // Gives up the load in hand: the song stays as it is. Returns once its thread ended.
  void cancel();
  // The status bar's field: "Loading NAME... N%" while a load runs, else empty.
  std::string statusText() const;

 private:
  song& song_;
  patternEditor& editor_;
  player& player_;
  redrawFlag& redraw_;
  std::string shown_;
  std::function<void()> loaded_;
  // Shared with the decoding thread; the rest only once it has been joined.
  std::atomic<int> percent_{0};
  std::atomic<bool> cancel_{false}, done_{false};
  std::unique_ptr<song> decoded_;
  error result_;
  std::thread thread_;
};

}  // namespace orel
