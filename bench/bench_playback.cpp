// Export of large songs as MIDI files (the whole song played without waiting),
// at two sizes to show the cost grows with the events; and the steps of the
// real-time player, whose cost must not grow with the song.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include <filesystem>
#include <memory>
#include <string>

#include "editor/patedit.h"
#include "playback/export.h"
#include "playback/player.h"
#include "bench_songs.h"
#include "song/song.h"

namespace orel {
namespace {

void BM_ExportSMF(benchmark::State& state) {
  auto s = exportSong(static_cast<int>(state.range(0)));
  std::string path = (std::filesystem::temp_directory_path() / "orelune_bench_export.mid").string();
  for (auto _ : state) {
    error e = exportSMF(*s, path);
    if (e.failed()) state.SkipWithError(e.text.c_str());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ExportSMF)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

double threadCpuMicroseconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// One real-time step after another through the song, as the player's timer
// sends them (the waits themselves are not run). With edit set, one track gets
// a new event through the editor before every step, as when the user writes
// during playback.
// The hold counters: how long one step took (an upper bound of its hold of the
// song's mutex, which it takes once, and hands the next step to the timer after).
void playerSteps(benchmark::State& state, bool edit) {
  auto s = exportSong(static_cast<int>(state.range(0)));
  auto p = newPlayer(*s, {}, true);
  patternEditor ed;
  ed.song = s.get();
  int64_t end = static_cast<int64_t>(state.range(0)) / 16 * 120;
  int64_t tick = 0;
  std::vector<double> holds, cpu;
  auto start = [&] {
    playerSignal from;
    from.typ = signalPlayFrom;
    p->handle(from);
    tick = 0;
  };
  start();
  int k = 0;
  for (auto _ : state) {
    if (tick + 120 >= end) {
      state.PauseTiming();
      start();
      state.ResumeTiming();
    }
    if (edit) {
      // As the editor applies an edit, which takes the song's mutex.
      editAction a;
      trackEvent& e = a.afterEvents.emplace_back();
      e.Tick = end + k;  // past the end: changes nothing that plays
      e.track = k++ % 16;
      ed.doEditAction(a);
    }
    tick += 120;
    playerSignal step;
    step.typ = signalContinue;
    step.tick = tick;
    step.world = p->world;
    auto t0 = std::chrono::steady_clock::now();
    double c0 = threadCpuMicroseconds();
    p->handle(step);
    cpu.push_back(threadCpuMicroseconds() - c0);
    holds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  // Wall time includes the thread being preempted on a busy machine; CPU time is the work alone.
  std::sort(holds.begin(), holds.end());
  std::sort(cpu.begin(), cpu.end());
  state.counters["hold_max_us"] = holds.back();
  state.counters["hold_p999_us"] = holds[holds.size() * 999 / 1000];
  state.counters["hold_cpu_max_us"] = cpu.back();
  state.counters["hold_cpu_p999_us"] = cpu[cpu.size() * 999 / 1000];
}

void BM_PlayerStep(benchmark::State& state) { playerSteps(state, false); }
void BM_PlayerStepAfterAnEdit(benchmark::State& state) { playerSteps(state, true); }
BENCHMARK(BM_PlayerStep)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerStepAfterAnEdit)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orel
