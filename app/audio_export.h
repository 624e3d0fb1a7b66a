#pragma once
// A render of a song to an audio file on a thread of its own, so that playing and
// editing go on meanwhile; the main loop shows its progress and reports its end.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "audio/render.h"
#include "platform/error.h"
#include "platform/redraw_flag.h"

namespace orel {

struct dialog;
struct song;

class backgroundRender {
 public:
  explicit backgroundRender(redrawFlag& redraw) : redraw_(redraw) {}
  ~backgroundRender() { stop(); }
  backgroundRender(const backgroundRender&) = delete;
  backgroundRender& operator=(const backgroundRender&) = delete;

  // Main thread, for all of these.
  bool busy() const { return thread_.joinable(); }
  const std::string& name() const { return name_; }
  // Renders the song (a copy that nothing else touches) to the path; `name` is shown.
  void start(std::unique_ptr<song> copy, const std::string& path, const std::string& name, const synthOptions& synth,
             const playerOptions& play);
  // Asks the render to stop; the target keeps its earlier file.
  void cancel();
  // Each pass of the main loop: once the render has ended and the dialog is free, reports
  // it ("Wrote %s.", or the error in the dialog as Export MIDI shows it).
  void poll(dialog& d);
  // At exit: cancels and waits, reporting nothing.
  void stop();
  // The status bar's field: "Rendering NAME: N%" while a render runs, else empty.
  std::string statusText() const;

 private:
  redrawFlag& redraw_;
  std::unique_ptr<renderProgress> progress_;
  std::unique_ptr<song> song_;
  std::string name_;
  std::string leftOut_;          // the silent tracks the render leaves out
  error result_;                 // written by the render thread before done_
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace orel
