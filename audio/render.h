#pragma once
// Rendering a song to an audio file: the export player's messages for every output
// of the song, each output on a synthesizer of its own, placed at the sample of their
// tick through the song-wide tempo map and mixed into one 24-bit WAV or FLAC file.
// The synthesizers render on threads of their own, ahead of the file.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "audio/synth.h"
#include "platform/error.h"
#include "playback/player.h"
#include "song/song.h"

namespace orel {

// Songs that play longer are refused before anything is rendered (a 6-hour render
// is a 4 GB WAV file at 48 kHz).
constexpr int64_t maxRenderSeconds = 6 * 3600;
// The most threads a render takes (FluidSynth's limit for one synthesizer).
constexpr int maxRenderThreads = 256;
// How long the sound may ring on after the last event.
constexpr int64_t maxTailSeconds = 10;

// Shared with the thread that watches a render.
struct renderProgress {
  std::atomic<bool> cancel{false};  // set to stop the render; the target stays as it was
  std::atomic<int> percent{0};
  std::atomic<bool> written{false};  // the file is complete and in place (also with a polyphony error)
  // Called on the rendering thread whenever `percent` grows.
  std::function<void(int)> onPercent;
};

// The text a render returns when it was cancelled.
extern const char* const renderCancelled;

// Renders the song from tick 0 into the file at `path` (".flac" writes FLAC, any other
// name WAV) with the synthesizer options (their rate is the file's), played as the
// export player with the player options plays it. The file replaces
// the target only once complete. A polyphony error is returned after the file is
// written. The caller must not hold the song's mutex, and nothing may change the song
// meanwhile (render a copy of a song being edited).
// The synthesizers render on `threads` threads (0: one per processor the process may
// use) while the calling thread mixes and writes; the file is the same for any number.
error renderSong(song& s, const std::string& path, const synthOptions& options, const playerOptions& play = {},
                 renderProgress* progress = nullptr, int threads = 0);

}  // namespace orel
