// Rendering a song to a WAV file: four tracks of 16th notes at 120 BPM, one, two and
// four minutes long, to show the cost is linear in the song's length; the one-minute
// song on 1, 2 and 4 threads, with its tracks on one output and on four. The same song
// (bench/sixteenths_song.py) is compared with FluidSynth's own file renderer by
// bench/render_vs_fluidsynth.sh.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "audio/render.h"
#include "song/song.h"

namespace orel {
namespace {

// As bench/sixteenths_song.py writes it: piano, strings, flute and bass, each with a
// bar-long pattern of retuned pitches.
std::unique_ptr<song> sixteenths(int minutes, int outputs) {
  const double steps[] = {0, 7, 12, 3.86, 5, 9.69, 2.04, 10.88};
  const struct {
    uint8_t program;
    double base;
  } parts[] = {{0, 60}, {48, 55}, {73, 72}, {32, 40}};
  const int notes = minutes * 120 * 4;
  auto s = newSong();
  for (int t = 0; t < 4; t++) {
    track& tr = *s->Tracks[t];
    tr.Channel = static_cast<uint8_t>(t);
    if (t % outputs) tr.Events.push_back({.Tick = 0, .Type = midiOutputEvent, .ByteData1 = static_cast<uint8_t>(t % outputs)});
    if (parts[t].program) tr.Events.push_back({.Tick = 0, .Type = programChangeEvent, .ByteData1 = parts[t].program});
    for (int n = 0; n < notes; n++)
      tr.Events.push_back({.Tick = n * ticksPerBeat / 4, .Type = noteOnEvent,
                           .FloatData = parts[t].base + steps[(n + t) % 8], .ByteData1 = 90});
    tr.Events.push_back({.Tick = notes * ticksPerBeat / 4, .Type = noteOffEvent});
  }
  s->renumberTracks();
  return s;
}

// Arguments: minutes, threads, outputs.
void BM_RenderSixteenths(benchmark::State& state) {
  auto s = sixteenths(static_cast<int>(state.range(0)), static_cast<int>(state.range(2)));
  std::string path = (std::filesystem::temp_directory_path() / "orelune-bench-render.wav").string();
  synthOptions o;
  o.soundFontPath = "/usr/share/sounds/sf2/default-GM.sf2";
  for (auto _ : state) {
    error e = renderSong(*s, path, o, {}, nullptr, static_cast<int>(state.range(1)));
    if (e.failed()) state.SkipWithError(e.text.c_str());
  }
  state.counters["song_minutes"] = static_cast<double>(state.range(0));
  state.counters["threads"] = static_cast<double>(state.range(1));
  state.counters["outputs"] = static_cast<double>(state.range(2));
  std::filesystem::remove(path);
}
BENCHMARK(BM_RenderSixteenths)
    ->ArgNames({"minutes", "threads", "outputs"})
    ->Args({1, 1, 1})->Args({1, 2, 1})->Args({1, 4, 1})
    ->Args({2, 4, 1})->Args({4, 4, 1})
    ->Args({1, 1, 4})->Args({1, 4, 4})
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace orel
