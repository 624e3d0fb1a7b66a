#include "audio/render.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "audio/sound_file.h"
#include "platform/format.h"
#include "midi/midi_writer.h"
#include "playback/export.h"
#include "playback/player.h"
#include "playback/system_messages.h"
#include "playback/tempo_map.h"

namespace orel {

const char* const renderCancelled = "Render cancelled.";

namespace {

// Frames rendered at most between two looks at the messages, the progress and a cancel.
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

// The tick of the last event the player plays: playback ends there.
int64_t lastEventTick(const song& s) {
  int64_t last = 0;
  for (const auto& t : s.Tracks)
    if (t->Channel <= 15)
      for (const auto& e : t->Events) last = std::max(last, e.Tick);
  return last;
}

std::string clockTime(int64_t seconds) {
  return strprintf("%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                   static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

struct renderedOutput {
  std::unique_ptr<orel::synth> synth;
  std::unique_ptr<timedRecorder> messages;
  size_t next = 0;  // the first message not yet sent
};

void report(renderProgress* progress, int percent) {
  if (!progress || percent <= progress->percent) return;
  progress->percent = percent;
  if (progress->onPercent) progress->onPercent(percent);
}

}  // namespace

error renderSong(song& s, const std::string& path, const synthOptions& options, const playerOptions& play,
                 renderProgress* progress) {
  const double rate = options.sampleRate;
  tempoMap map;
  std::vector<int> outputIndices;
  int64_t mode, endNs;
  {
    std::lock_guard lock(s.mu);
    map = tempoMap::of(s);
    outputIndices = s.usedOutputs();
    mode = s.MidiMode;
    endNs = map.nsAt(lastEventTick(s));
  }
  if (endNs > maxRenderSeconds * 1'000'000'000)
    return error(strprintf("the song lasts %s; a render may last at most %s",
                           clockTime(endNs / 1'000'000'000).c_str(), clockTime(maxRenderSeconds).c_str()));

  // The synthesizers first: a SoundFont that cannot be loaded costs no file.
  std::vector<renderedOutput> outputs;
  for (size_t i = 0; i < outputIndices.size(); i++) {
    auto opened = synth::open(options);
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

  int64_t lastSample = 0;
  for (const auto& o : outputs)
    if (!o.messages->messages.empty()) lastSample = std::max(lastSample, o.messages->messages.back().sample);
  const int64_t endLimit = lastSample + maxTailSeconds * static_cast<int64_t>(rate);

  auto format = soundFileFormatOf(path).value_or(soundFileFormat::wav);
  auto file = soundFileWriter::create(path, format, static_cast<int>(rate));
  if (!file.ok()) return file.err();

  std::vector<float> mix(2 * chunkFrames), part(2 * chunkFrames);
  int64_t pos = 0;
  for (;;) {
    // What is due now is sent before the frames from here are rendered.
    int64_t due = std::numeric_limits<int64_t>::max();
    for (auto& o : outputs) {
      const auto& ms = o.messages->messages;
      const auto& bytes = o.messages->bytes;
      for (; o.next < ms.size() && ms[o.next].sample <= pos; o.next++)
        o.synth->send(bytes.data() + ms[o.next].offset, ms[o.next].size);
      if (o.next < ms.size()) due = std::min(due, ms[o.next].sample);
    }
    int64_t until;
    if (due == std::numeric_limits<int64_t>::max()) {
      // After the last message: until the sound has decayed, within the tail's limit.
      bool idle = std::all_of(outputs.begin(), outputs.end(), [](const auto& o) { return o.synth->idle(); });
      if (idle || pos >= endLimit) break;
      until = std::min(pos + chunkFrames, endLimit);
    } else {
      until = std::min(pos + chunkFrames, due);
    }
    int frames = static_cast<int>(until - pos);
    outputs[0].synth->render(mix.data(), frames);
    for (size_t i = 1; i < outputs.size(); i++) {
      outputs[i].synth->render(part.data(), frames);
      for (int j = 0; j < 2 * frames; j++) mix[j] += part[j];
    }
    if (error e = (*file)->write(mix.data(), frames); e.failed()) return e;
    pos = until;
    if (progress) {
      if (progress->cancel) return error(renderCancelled);
      report(progress, static_cast<int>(std::min<int64_t>(99, pos * 100 / std::max<int64_t>(1, lastSample))));
    }
  }
  if (error e = (*file)->commit(); e.failed()) return e;
  if (progress) progress->written = true;
  report(progress, 100);
  if (polyErrors > 0) return polyphonyError(polyErrors);
  return {};
}

}  // namespace orel
