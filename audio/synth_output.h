#pragma once
// The built-in synthesizer as an output: to the player a MIDI writer that gets exactly
// the bytes a port gets, each stamped with the time it belongs to; to the audio callback
// a source of samples that plays every message at its time. SDL-free: the live device
// (audio/live_audio) drives render() from its callback.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "midi/timed_message_queue.h"
#include "audio/synth.h"
#include "midi/midi_writer.h"

namespace orel {

class synthOutput {
 public:
  // Without a synthesizer (a SoundFont that failed) the output discards what it gets.
  explicit synthOutput(std::unique_ptr<synth> s, std::string soundFontPath);
  // Only once the callback no longer runs.
  ~synthOutput();
  synthOutput(const synthOutput&) = delete;
  synthOutput& operator=(const synthOutput&) = delete;

  // The writer the player gets. One thread writes at a time (the player, or the main
  // thread before the player starts and after it ends): the queue has one producer.
  midiWriter& writer() { return writer_; }

  // Main thread: hands another synthesizer to the callback, which takes it at its next
  // buffer, with the channels' programs, controllers and bend ranges of the one before.
  // Waits up to `wait` for the hand-over so the old one is freed here, never in the callback.
  void replace(std::unique_ptr<synth> s, std::string soundFontPath,
               std::chrono::milliseconds wait = std::chrono::milliseconds(200));
  // Main thread: the SoundFont in use, empty without a synthesizer.
  const std::string& soundFontPath() const { return path_; }
  // Any thread: the last buffer left nothing queued and nothing sounding.
  bool silent() const { return silent_.load(std::memory_order_relaxed); }

  // The audio callback: adds `frames` frames of interleaved stereo into `out`. A message
  // stamped `firstFrameNs` plays at frame 0, one stamped later at its frame after that,
  // nsPerFrame apart; older ones at frame 0, later ones wait for a following buffer.
  void render(float* out, int frames, int64_t firstFrameNs, double nsPerFrame);

 private:
  class timedWriter : public midiWriter {
   public:
    explicit timedWriter(timedMessageQueue& q) : queue_(q) {}
    void setTime(std::chrono::steady_clock::time_point t) override {
      atNs_ = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    }
    void playbackStopped() override { queue_.push(atNs_, {}); }

   protected:
    error write(std::span<const uint8_t> message) override {
      queue_.push(atNs_, message);
      return {};
    }

   private:
    timedMessageQueue& queue_;
    int64_t atNs_ = 0;
  };

  void takeReplacement();
  void renderUpTo(float* out, int& done, int upto);

  timedMessageQueue queue_;
  timedWriter writer_{queue_};
  std::string path_;
  // Used by the callback alone.
  synth* current_ = nullptr;
  timedMessageQueue::message message_;
  std::vector<float> scratch_;
  // Hand-over between the main thread and the callback: the callback takes `pending_`
  // only while `retired_` is empty, and puts the synthesizer it replaces there.
  std::atomic<synth*> pending_{nullptr};
  std::atomic<synth*> retired_{nullptr};
  std::atomic<bool> silent_{true};
};

}  // namespace orel
