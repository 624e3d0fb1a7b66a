// The audio callback's work per buffer while the 16-track benchmark song plays through the
// built-in synthesizer in real time: thread CPU time of each callback at 256 frames, as a
// share of the buffer's duration (median and maximum). SDL's dummy driver calls the
// callback at the real rate without a sound card, unless SDL_AUDIODRIVER names another.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "audio/live_audio.h"
#include "audio/synth_output.h"
#include "bench_songs.h"
#include "playback/player.h"

namespace orel {
namespace {

void BM_AudioCallbackWhilePlaying(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const double seconds = 20;
  const char* font = "/usr/share/sounds/sf2/default-GM.sf2";
  for (auto _ : state) {
    auto audio = liveAudio::open({.bufferFrames = 256, .measuredBuffers = 16384});
    if (!audio.ok()) return state.SkipWithError(audio.err().text.c_str());
    auto s = synth::open({.soundFontPath = font, .gain = 0.5, .sampleRate = 48000});
    if (!s.ok()) return state.SkipWithError(s.err().text.c_str());
    synthOutput out(std::move(*s), font);
    (*audio)->add(&out);
    auto song = exportSong(16 * 640);  // 640 steps: about 40 s at the song's tempos
    auto p = newPlayer(*song, {&out.writer()}, true);
    std::thread playerThread([&] { p->run(); });
    (*audio)->start();
    p->signal.send({.typ = signalPlayFrom});
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    p->stop();
    (*audio)->stop();
    p->close();
    playerThread.join();

    std::vector<double> load = (*audio)->callbackLoad();
    if (load.empty()) return state.SkipWithError("the callback never ran");
    // The first notes of each program touch their samples for the first time.
    const size_t settled = std::min(load.size(), static_cast<size_t>(2 * 48000 / 256));
    const double laterMax =
        settled < load.size() ? *std::max_element(load.begin() + static_cast<std::ptrdiff_t>(settled), load.end()) : 0;
    std::sort(load.begin(), load.end());
    state.counters["buffers"] = static_cast<double>(load.size());
    state.counters["median_pct"] = 100 * load[load.size() / 2];
    state.counters["p99_pct"] = 100 * load[load.size() * 99 / 100];
    state.counters["max_pct"] = 100 * load.back();
    state.counters["max_after_2s_pct"] = 100 * laterMax;
  }
}
BENCHMARK(BM_AudioCallbackWhilePlaying)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orel
