#pragma once
// The live audio device (SDL audio, 48 kHz stereo float): its callback plays the built-in
// synthesizer outputs. The callback takes no lock, allocates nothing of ours and touches
// no file. This file belongs with the ports (it needs SDL), not with the model.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"

namespace orel {

class synthOutput;

struct liveAudioOptions {
  int bufferFrames = 256;  // setting AudioBufferFrames
  int sampleRate = 48000;
  // Keep the callback's thread CPU time of this many buffers (for the benchmark).
  size_t measuredBuffers = 0;
};

class liveAudio {
 public:
  // Opens the default device, paused; the error says why it could not be opened.
  static result<std::unique_ptr<liveAudio>> open(const liveAudioOptions& o);
  // Stops the callback before anything it uses goes away.
  ~liveAudio();
  liveAudio(const liveAudio&) = delete;
  liveAudio& operator=(const liveAudio&) = delete;

  // Before start: the outputs the callback plays, mixed. They must outlive the device.
  void add(synthOutput* o);
  void start();
  // Stops the callback (it returns once the callback has finished).
  void stop();

  int sampleRate() const { return rate_; }
  int bufferFrames() const { return frames_; }
  // A message is played this long after the time it carries: two buffers.
  int64_t latencyNs() const { return latencyNs_; }

  // The callback's thread CPU time per buffer as a share of the buffer's duration, for the
  // buffers measured so far (at most measuredBuffers); read after stop.
  std::vector<double> callbackLoad() const;

  // The callback's work for one buffer (public for the benchmark and tests).
  void fill(float* out, int frames);

 private:
  liveAudio() = default;
  void track(int64_t nowNs, int frames);

  uint32_t device_ = 0;
  bool started_ = false;
  int rate_ = 48000, frames_ = 256;
  int64_t latencyNs_ = 0;
  std::vector<synthOutput*> outputs_;
  // The time of the current buffer (callback thread only).
  bool haveTime_ = false;
  bool scheduled_ = false;
  double bufferNs_ = 0, lastLengthNs_ = 0;
  // Measurement storage, allocated at open.
  std::vector<float> load_;
  std::atomic<size_t> loadCount_{0};
};

}  // namespace orel
