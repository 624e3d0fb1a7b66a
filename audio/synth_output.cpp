/*
 * Plays queued, time-stamped MIDI messages into the audio callback's buffer, alternating between
 * rendering up to a message's frame and applying the message. A new synthesizer travels through
 * two atomic pointers: replace() puts it in pending_, the callback makes it current_ and returns
 * the old one in retired_, so the callback itself frees nothing.
 */
#include "audio/synth_output.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace orel {

namespace {
constexpr int scratchFrames = 1024;
}

// path_ is declared before current_, so s is tested before release() empties it.
synthOutput::synthOutput(std::unique_ptr<synth> s, std::string soundFontPath)
    : path_(s ? std::move(soundFontPath) : std::string()), current_(s.release()),
      scratch_(2 * scratchFrames) {}

synthOutput::~synthOutput() {
  delete pending_.exchange(nullptr);
  delete retired_.exchange(nullptr);
  delete current_;
}

void synthOutput::replace(std::unique_ptr<synth> s, std::string soundFontPath, std::chrono::milliseconds wait) {
  path_ = s ? std::move(soundFontPath) : std::string();
  // A replacement the callback never took is ours to free.
  delete pending_.exchange(s.release(), std::memory_order_acq_rel);
  auto until = std::chrono::steady_clock::now() + wait;
  // If no callback runs, the wait times out and the synthesizer stays in pending_ for a later
  // buffer.
  while (pending_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  delete retired_.exchange(nullptr, std::memory_order_acq_rel);
}

void synthOutput::takeReplacement() {
  // Taking another now would overwrite a pointer that is still to be freed.
  if (retired_.load(std::memory_order_acquire)) return;
  synth* next = pending_.exchange(nullptr, std::memory_order_acq_rel);
  if (!next) return;
  if (current_) next->copyChannelsFrom(*current_);
  // From this store on the main thread may delete the old synthesizer, so its channels are copied
  // before.
  retired_.store(current_, std::memory_order_release);
  current_ = next;
}

void synthOutput::renderUpTo(float* out, int& done, int upto) {
  // An idle synthesizer would render silence: the frames stay as they are.
  while (done < upto && current_ && !current_->idle()) {
    int n = std::min(upto - done, scratchFrames);
    current_->render(scratch_.data(), n);
    float* o = out + 2 * done;
    for (int i = 0; i < 2 * n; ++i) o[i] += scratch_[i];
    done += n;
  }
  done = std::max(done, upto);
}

void synthOutput::render(float* out, int frames, int64_t firstFrameNs, double nsPerFrame) {
  takeReplacement();
  int done = 0;
  int64_t at;
  while (queue_.peekTime(at)) {
    int frame = 0;
    if (at > firstFrameNs) {
      // At 48 kHz a frame lasts about 20833 ns, so a message 1 ms into the buffer lands on frame
      // 48.
      double f = std::round(static_cast<double>(at - firstFrameNs) / nsPerFrame);
      if (f >= frames) break;  // due in a later buffer
      frame = static_cast<int>(f);
    }
    renderUpTo(out, done, frame);
    queue_.pop(message_);
    if (!current_) continue;
    // An empty message is the stop mark pushed by playbackStopped().
    if (message_.size == 0) current_->allNotesOff();
    else current_->send(message_.bytes, message_.size);
  }
  renderUpTo(out, done, frames);
  silent_.store(!queue_.peekTime(at) && (!current_ || current_->idle()), std::memory_order_relaxed);
}

}  // namespace orel
