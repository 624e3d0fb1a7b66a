#include "audio/live_audio.h"

#include <SDL.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "audio/live_audio_thread.h"
#include "audio/synth_output.h"

namespace orel {

namespace {

int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// POSIX (macOS has it too; Windows would need GetThreadTimes).
int64_t threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void callback(void* self, Uint8* stream, int len) {
  static_cast<liveAudio*>(self)->fill(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

result<std::unique_ptr<liveAudio>> liveAudio::open(const liveAudioOptions& o) {
  if (o.bufferFrames < 16 || o.bufferFrames > 16384)
    return error("AudioBufferFrames must be from 16 to 16384, not " + std::to_string(o.bufferFrames) + ".");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return error(std::string("Audio device could not be opened: ") + SDL_GetError());
  std::unique_ptr<liveAudio> a(new liveAudio());
  a->rate_ = o.sampleRate;
  a->frames_ = o.bufferFrames;
  a->latencyNs_ = std::llround(2.0 * o.bufferFrames * 1e9 / o.sampleRate);
  a->load_.resize(o.measuredBuffers);
  SDL_AudioSpec want{}, have{};
  want.freq = o.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(o.bufferFrames);
  want.callback = callback;
  want.userdata = a.get();
  // No changes allowed: SDL converts to what the device takes, so the synthesizer's rate
  // and the buffer length stay what the settings say.
  a->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (a->device_ == 0) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return error("Audio device could not be opened: " + why);
  }
  return a;
}

liveAudio::~liveAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (device_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void liveAudio::add(synthOutput* o) { outputs_.push_back(o); }

void liveAudio::start() {
  if (started_ || !device_) return;
  started_ = true;
  SDL_PauseAudioDevice(device_, 0);
}

void liveAudio::stop() {
  if (!device_ || !started_) return;
  // Pausing takes the device's lock, so the callback has returned when this does.
  SDL_PauseAudioDevice(device_, 1);
  started_ = false;
}

std::vector<double> liveAudio::callbackLoad() const {
  size_t n = std::min(loadCount_.load(std::memory_order_acquire), load_.size());
  return {load_.begin(), load_.begin() + static_cast<std::ptrdiff_t>(n)};
}

// The time of this buffer from the callback's wake-up time. A wake-up later than the
// previous buffer's time plus its length is taken as late, by up to one buffer: the buffer
// keeps the expected time. An earlier one, or one later still (a stall, or a device that
// has no clock of its own, as SDL's disk driver), sets the time afresh.
void liveAudio::track(int64_t nowNs, int frames) {
  const double length = frames * 1e9 / rate_;
  const double now = static_cast<double>(nowNs);
  const double expected = bufferNs_ + lastLengthNs_;
  bufferNs_ = (haveTime_ && now > expected && now < expected + length) ? expected : now;
  haveTime_ = true;
  lastLengthNs_ = length;
}

void liveAudio::fill(float* out, int frames) {
  if (!scheduled_) {
    scheduled_ = true;
    raiseAudioCallbackThread();
  }
  const int64_t cpuStart = load_.empty() ? 0 : threadCpuNs();
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  track(steadyNs(), frames);
  const double nsPerFrame = 1e9 / rate_;
  const auto firstFrameNs = static_cast<int64_t>(bufferNs_) - latencyNs_;
  for (synthOutput* o : outputs_) o->render(out, frames, firstFrameNs, nsPerFrame);
  if (!load_.empty()) {
    size_t i = loadCount_.load(std::memory_order_relaxed);
    if (i < load_.size()) {
      load_[i] = static_cast<float>((threadCpuNs() - cpuStart) / (frames * 1e9 / rate_));
      loadCount_.store(i + 1, std::memory_order_release);
    }
  }
}

}  // namespace orel
