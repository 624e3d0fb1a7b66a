// Drawing a full frame of the pattern grid: a song of 100,000 events scrolled
// to its middle, against the same screen holding only the visible events; and
// the frames of playback drawn over the last one, the view still (the rows the
// play band left and reached) or following the play position (the pixels moved
// with the view, the rows that came into view drawn).

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "app/frames.h"
#include "editor/patedit.h"
#include "text/printer.h"

namespace orel {
namespace {

constexpr int tracks = 16, eventsPerTrack = 100000 / tracks;
constexpr int64_t step = 240;  // one event per row at division 4

struct frame {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  TTF_Font* font = nullptr;
  printer prn;
  std::unique_ptr<song> s = newSong();
  patternEditor ed;

  explicit frame(bool visibleOnly) {
    TTF_Init();
    font = TTF_OpenFont(ORELUNE_SOURCE_DIR "/assets/RobotoMono-Regular.ttf", 12);
    if (!font) {
      std::fprintf(stderr, "font missing: run scripts/fetch-font.sh\n");
      std::exit(1);
    }
    prn = *newPrinter(font, SDL_Color{0x10, 0x10, 0x10, 0xff});
    s->Tracks.clear();
    for (int t = 0; t < tracks; t++) s->Tracks.push_back(newTrack(t));
    ed.song = s.get();
    ed.printer = &prn;
    ed.style = {rgba::fromU32(0xf0f0f0ff), rgba::fromU32(0xe0e0e0ff), rgba::fromU32(0x10101008),
                rgba::fromU32(0x10101010), 6};
    ed.computeSizes(prn.cell.w, prn.cell.h);
    // The middle of the song on screen.
    int64_t middle = eventsPerTrack / 2 * step;
    ed.scrollY = static_cast<int32_t>(middle * ed.beatHeight / 960);
    int64_t firstVisible = middle - 2 * step, lastVisible = middle + 720 * 960 / ed.beatHeight + 2 * step;
    for (auto& t : s->Tracks)
      for (int i = 0; i < eventsPerTrack; i++) {
        int64_t tick = i * step;
        if (visibleOnly && (tick < firstVisible || tick > lastVisible)) continue;
        t->Events.push_back({.Tick = tick, .Type = noteOnEvent, .FloatData = 60, .ByteData1 = 100,
                             .uiString = "C-5 100"});
      }
  }
  ~frame() {
    prn.destroy();
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    TTF_Quit();
  }
  void draw(int64_t playPos = 0) {
    SDL_SetRenderDrawColor(renderer, 0xf0, 0xf0, 0xf0, 0xff);
    SDL_RenderClear(renderer);
    ed.draw(renderer, area, playPos, true);
  }
  const rect area{0, 0, 1280, 720};
};

void drawFrame(benchmark::State& state, bool visibleOnly) {
  frame f(visibleOnly);
  f.draw();  // fill the glyph cache
  for (auto _ : state) f.draw();
}

void BM_GridFrameFullSong(benchmark::State& state) { drawFrame(state, false); }
void BM_GridFrameVisibleOnly(benchmark::State& state) { drawFrame(state, true); }

// One step of 16ths a frame, over 20 rows in the view (the view still) or 400
// rows of the song's middle (following); each round starts on a whole frame.
void BM_GridFramePlayBand(benchmark::State& state) {
  frame f(false);
  const int64_t first = f.ed.scrollY * int64_t{960} / f.ed.beatHeight + 960;
  int64_t play = first;
  f.draw(play);
  bandUnder under;
  for (auto _ : state) {
    play = play + step < first + 20 * step ? play + step : first;
    redrawPlayBands(f.renderer, f.ed, f.area, play, rgba::fromU32(0xf0f0f0ff), f.surface, under);
    SDL_RenderFlush(f.renderer);
  }
}

void BM_GridFrameFollowing(benchmark::State& state) {
  frame f(false);
  f.ed.followSong = true;
  const int64_t first = eventsPerTrack / 2 * step;
  int64_t play = first;
  f.draw(play);
  bandUnder under;
  auto scroll = [&f](SDL_Rect a, int dy) {
    SDL_RenderFlush(f.renderer);
    scrollPixels(f.surface, a, dy);
    return moved::pixels;
  };
  for (auto _ : state) {
    play += step;
    if (play >= first + 400 * step) {
      state.PauseTiming();
      play = first;
      f.draw(play);
      under.drop();
      state.ResumeTiming();
      continue;
    }
    if (!redrawFollowing(f.renderer, f.ed, f.area, play, rgba::fromU32(0xf0f0f0ff), scroll, f.surface, under))
      state.SkipWithError("drawn whole");
    SDL_RenderFlush(f.renderer);
  }
}

BENCHMARK(BM_GridFramePlayBand)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GridFrameFollowing)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GridFrameFullSong)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GridFrameVisibleOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace orel
