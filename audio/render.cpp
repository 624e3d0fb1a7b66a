#include "audio/render.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "audio/sound_file.h"
#include "platform/format.h"
#include "platform/processors.h"
#include "midi/midi_writer.h"
#include "playback/export.h"
#include "playback/player.h"
#include "playback/system_messages.h"
#include "playback/tempo_map.h"

namespace orel {

const char* const renderCancelled = "Render cancelled.";

namespace {

// Frames rendered at most between two looks at the messages.
constexpr int chunkFrames = 4096;

// Keeps the messages one output gets, each with the sample it is due at: the sample
// of the tick the player was at when it wrote the message.
class timedRecorder : public midiWriter {
 public:
  struct message {
    int64_t sample;
    size_t offset, size;  // in bytes
  };

  timedRecorder(const tempoMap& map, double rate) : map_(map), samplesPerNs_(rate / 1e9) {}
  void watch(const player* p) { player_ = p; }

  std::vector<message> messages;
  std::vector<uint8_t> bytes;

 protected:
  error write(std::span<const uint8_t> m) override {
    // Every event handler of the player sets lastEvtTick before it writes.
    int64_t tick = player_ ? player_->lastEvtTick : 0;
    if (tick != tick_) {
      tick_ = tick;
      sample_ = std::llround(static_cast<double>(map_.nsAt(tick)) * samplesPerNs_);
    }
    messages.push_back({sample_, bytes.size(), m.size()});
    bytes.insert(bytes.end(), m.begin(), m.end());
    return {};
  }

 private:
  const tempoMap& map_;
  double samplesPerNs_;
  const player* player_ = nullptr;
  int64_t tick_ = 0, sample_ = 0;
};

std::string clockTime(int64_t seconds) {
  return strprintf("%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                   static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

struct renderedOutput {
  std::unique_ptr<orel::synth> synth;
  std::unique_ptr<timedRecorder> messages;
  size_t next = 0;  // the first message not yet sent

  // Sends what is due by the sample, before the frames from there are rendered.
  void sendDue(int64_t sample) {
    const auto& ms = messages->messages;
    for (; next < ms.size() && ms[next].sample <= sample; next++)
      synth->send(messages->bytes.data() + ms[next].offset, ms[next].size);
  }
};

void report(renderProgress* progress, int percent) {
  if (!progress || percent <= progress->percent) return;
  progress->percent = percent;
  if (progress->onPercent) progress->onPercent(percent);
}

// Where the render stops to send messages: at every sample at which some output has a
// message due, and chunkFrames apart between them and after the last. Every synthesizer
// is rendered in these same chunks, whichever thread renders it, so the file does not
// depend on the number of threads (also where the chunks matter: when each synthesizer
// counts as idle).
struct chunkPlan {
  std::vector<int64_t> due;  // every sample with a message due, ascending, each once
  int64_t endLimit = 0;      // the render ends here at the latest
};

// Frames of one rendering thread's outputs, rendered ahead of the file.
struct renderedPiece {
  int64_t start = 0;
  int frames = 0;
  std::vector<std::vector<float>> sound;  // interleaved stereo, per output of the thread
  // After the last message, at the start of each chunk: whether the thread's outputs were idle.
  struct look {
    int64_t at;
    bool idle;
  };
  std::vector<look> looks;
  bool last = false;  // the piece ends at the end limit
};

// Frames a rendering thread hands over at once, and how many it may have waiting.
constexpr int pieceFrames = 4 * chunkFrames;
constexpr size_t piecesAhead = 3;

// A thread that renders some of the outputs, piece after piece, a few pieces ahead of
// the thread that mixes them into the file. It stops at the end limit, or when stopped
// (the mixing thread has found the end or stops early).
class renderThread {
 public:
  renderThread(std::vector<renderedOutput*> outputs, const chunkPlan& plan) : outputs_(std::move(outputs)), plan_(plan) {
    ring_.resize(piecesAhead);
    for (auto& p : ring_) p.sound.assign(outputs_.size(), std::vector<float>(2 * pieceFrames));
  }
  ~renderThread() { stop(); }
  renderThread(const renderThread&) = delete;
  renderThread& operator=(const renderThread&) = delete;

  error start() {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
      return error(std::string("the render could not start a thread: ") + e.what());
    }
    return {};
  }
  void stop() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    space_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  // The n-th piece, once rendered (pieces are taken in order, each once).
  const renderedPiece& take(size_t n) {
    std::unique_lock lock(mu_);
    ready_.wait(lock, [&] { return rendered_ > n; });
    return ring_[n % ring_.size()];
  }
  // The n-th piece is mixed: its place is free.
  void release(size_t n) {
    {
      std::lock_guard lock(mu_);
      mixed_ = n + 1;
    }
    space_.notify_all();
  }

 private:
  void run() {
    int64_t pos = 0;
    size_t nextDue = 0;
    for (size_t n = 0;; n++) {
      {
        std::unique_lock lock(mu_);
        space_.wait(lock, [&] { return stopping_ || n - mixed_ < ring_.size(); });
        if (stopping_) return;
      }
      renderedPiece& p = ring_[n % ring_.size()];
      p.start = pos;
      p.frames = 0;
      p.looks.clear();
      p.last = false;
      for (;;) {
        for (auto* o : outputs_) o->sendDue(pos);
        while (nextDue < plan_.due.size() && plan_.due[nextDue] <= pos) nextDue++;
        const bool afterLast = nextDue == plan_.due.size();
        const int64_t until = std::min(pos + chunkFrames, afterLast ? plan_.endLimit : plan_.due[nextDue]);
        if (p.frames + (until - pos) > pieceFrames) break;  // the next piece starts here
        if (afterLast) {
          bool idle = std::all_of(outputs_.begin(), outputs_.end(), [](const auto* o) { return o->synth->idle(); });
          p.looks.push_back({pos, idle});
          if (pos >= plan_.endLimit) {
            p.last = true;
            break;
          }
        }
        const int frames = static_cast<int>(until - pos);
        for (size_t i = 0; i < outputs_.size(); i++) outputs_[i]->synth->render(p.sound[i].data() + 2 * p.frames, frames);
        p.frames += frames;
        pos = until;
      }
      {
        std::lock_guard lock(mu_);
        rendered_ = n + 1;
      }
      ready_.notify_all();
      if (p.last) return;
    }
  }

  std::vector<renderedOutput*> outputs_;
  const chunkPlan& plan_;
  std::vector<renderedPiece> ring_;
  std::mutex mu_;
  std::condition_variable ready_, space_;
  size_t rendered_ = 0, mixed_ = 0;  // pieces, under mu_
  bool stopping_ = false;            // under mu_
  std::thread thread_;
};

}  // namespace

error renderSong(song& s, const std::string& path, const synthOptions& options, const playerOptions& play,
                 renderProgress* progress, int threads) {
  const double rate = options.sampleRate;
  tempoMap map;
  std::vector<int> outputIndices;
  int64_t mode, endNs;
  {
    std::lock_guard lock(s.mu);
    map = tempoMap::of(s);
    outputIndices = s.usedOutputs();
    mode = s.MidiMode;
    endNs = map.nsAt(std::max<int64_t>(s.lastPlayedTick().value_or(0), 0));
  }
  if (endNs > maxRenderSeconds * 1'000'000'000)
    return error(strprintf("the song lasts %s; a render may last at most %s",
                           clockTime(endNs / 1'000'000'000).c_str(), clockTime(maxRenderSeconds).c_str()));

  // Output i renders on thread i % threadCount. Each synthesizer may render its voices on
  // every processor of the budget (four threads per processor in all, at most), so that a
  // busy output takes the processors that quiet ones leave: FluidSynth's threads that find
  // no voice to render wait for the next chunk.
  const int budget = std::clamp(threads > 0 ? threads : usableProcessors(), 1, maxRenderThreads);
  const size_t threadCount = std::min(outputIndices.size(), static_cast<size_t>(budget));
  synthOptions each = options;
  each.threads = threadCount ? std::clamp(4 * budget / static_cast<int>(threadCount), 1, budget) : 1;

  // The synthesizers first: a SoundFont that cannot be loaded costs no file.
  std::vector<renderedOutput> outputs;
  for (size_t i = 0; i < outputIndices.size(); i++) {
    auto opened = synth::open(each);
    if (opened.failed()) return opened.err();
    outputs.push_back({std::move(*opened), std::make_unique<timedRecorder>(map, rate)});
  }
  int64_t polyErrors = 0;
  for (size_t i = 0; i < outputs.size(); i++) {
    timedRecorder& rec = *outputs[i].messages;
    // A port hears the song's system-on before it plays (at start-up and when a song opens).
    sendSystemOn(rec, mode);
    polyErrors += exportPlay(s, rec, outputIndices[i], play, [&rec](const player& p) { rec.watch(&p); });
    rec.watch(nullptr);
  }

  chunkPlan plan;
  int64_t lastSample = 0;
  for (const auto& o : outputs)
    for (const auto& m : o.messages->messages) plan.due.push_back(m.sample);
  std::sort(plan.due.begin(), plan.due.end());
  plan.due.erase(std::unique(plan.due.begin(), plan.due.end()), plan.due.end());
  if (!plan.due.empty()) lastSample = plan.due.back();
  plan.endLimit = lastSample + maxTailSeconds * static_cast<int64_t>(rate);

  auto format = soundFileFormatOf(path).value_or(soundFileFormat::wav);
  auto file = soundFileWriter::create(path, format, static_cast<int>(rate));
  if (!file.ok()) return file.err();

  // Mixed in the order of the outputs, as on one thread.
  std::vector<std::unique_ptr<renderThread>> renderers;
  for (size_t t = 0; t < threadCount; t++) {
    std::vector<renderedOutput*> own;
    for (size_t i = t; i < outputs.size(); i += threadCount) own.push_back(&outputs[i]);
    renderers.push_back(std::make_unique<renderThread>(std::move(own), plan));
  }
  for (auto& r : renderers)
    if (error e = r->start(); e.failed()) return e;

  std::vector<float> mix(outputs.size() > 1 ? 2 * pieceFrames : 0);
  std::vector<const renderedPiece*> pieces(renderers.size());
  for (size_t n = 0; !renderers.empty(); n++) {
    for (size_t t = 0; t < renderers.size(); t++) pieces[t] = &renderers[t]->take(n);
    const renderedPiece& first = *pieces[0];
    // The file ends at the first chunk after the last message at which every output is
    // idle, or at the end limit.
    int frames = first.frames;
    bool end = first.last;
    for (size_t j = 0; j < first.looks.size(); j++) {
      bool idle = std::all_of(pieces.begin(), pieces.end(), [j](const auto* p) { return p->looks[j].idle; });
      if (idle || first.looks[j].at >= plan.endLimit) {
        frames = static_cast<int>(first.looks[j].at - first.start);
        end = true;
        break;
      }
    }
    const float* sound = pieces[0]->sound[0].data();
    if (outputs.size() > 1) {
      std::copy(sound, sound + 2 * frames, mix.begin());
      for (size_t i = 1; i < outputs.size(); i++) {
        const float* part = pieces[i % renderers.size()]->sound[i / renderers.size()].data();
        for (int j = 0; j < 2 * frames; j++) mix[j] += part[j];
      }
      sound = mix.data();
    }
    if (error e = (*file)->write(sound, frames); e.failed()) return e;
    // The pieces are the threads' again from here.
    const int64_t pos = first.start + frames;
    for (auto& r : renderers) r->release(n);
    if (progress) {
      if (progress->cancel) return error(renderCancelled);
      report(progress, static_cast<int>(std::min<int64_t>(99, pos * 100 / std::max<int64_t>(1, lastSample))));
    }
    if (end) break;
  }
  renderers.clear();
  if (error e = (*file)->commit(); e.failed()) return e;
  if (progress) progress->written = true;
  report(progress, 100);
  if (polyErrors > 0) return polyphonyError(polyErrors);
  return {};
}

}  // namespace orel
