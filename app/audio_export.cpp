/*
 * Hands a song copy to a render thread and reports the outcome on the calling thread. The worker
 * fills result_, then sets done_; poll sees that flag, joins the thread and posts the message. A
 * joinable thread counts as busy, so that state outlasts the render itself until poll or stop
 * joins.
 */
#include "app/audio_export.h"

#include "platform/processors.h"
#include "platform/status.h"
#include "playback/export.h"
#include "song/song.h"
#include "ui/dialog.h"

namespace orel {

void backgroundRender::start(std::unique_ptr<song> copy, const std::string& path, const std::string& name,
                             const synthOptions& synth, const playerOptions& play) {
  // Assigning to a joinable std::thread would end the program, and a running render still uses
  // song_ and progress_.
  stop();
  song_ = std::move(copy);
  name_ = name;
  leftOut_ = silentTracksNote(*song_);
  result_ = {};
  done_ = false;
  progress_ = std::make_unique<renderProgress>();
  progress_->onPercent = [this](int) { redraw_ = true; };
  thread_ = std::thread([this, path, synth, play] {
    // The render takes every processor; playing and drawing go first (its threads inherit this).
    lowerThisThreadPriority();
    result_ = renderSong(*song_, path, synth, play, progress_.get());
    done_ = true;
    redraw_ = true;
  });
}

void backgroundRender::cancel() {
  if (busy()) progress_->cancel = true;
}

void backgroundRender::poll(dialog& d) {
  // While a dialog is open the ended render stays unjoined, so its report waits for a later pass.
  if (!busy() || !done_ || d.shown) return;
  thread_.join();
  song_.reset();
  std::string note = leftOut_.empty() ? "" : " (" + leftOut_ + ")";
  if (result_.text == renderCancelled) postStatus(result_.text);
  else if (result_.failed()) d.message(result_.text + note);
  else statusf("Wrote %s%s.", name_.c_str(), note.c_str());
  redraw_ = true;
}

void backgroundRender::stop() {
  cancel();
  if (busy()) thread_.join();
  song_.reset();
}

std::string backgroundRender::statusText() const {
  if (!busy()) return "";
  return "Rendering " + name_ + ": " + std::to_string(progress_->percent.load()) + "%";
}

}  // namespace orel
