// orelune-tool render: a song to a WAV or FLAC file through the built-in synthesizer.

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "settings/settings.h"
#include "audio/render.h"
#include "audio/sound_file.h"
#include "platform/numbers.h"
#include "playback/export.h"
#include "song/song_file.h"
#include "tools/tool.h"

namespace orel::tool {
namespace {

int runRender(const args& a) {
  const char* usage = "usage: orelune-tool render SONG OUT.wav|OUT.flac [--soundfont F] [--rate 48000]";
  std::vector<std::string> pos;
  synthOptions options;
  options.soundFontPath = "/usr/share/sounds/sf2/default-GM.sf2";
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i].rfind("--", 0) != 0) {
      pos.push_back(a[i]);
      continue;
    }
    if (i + 1 >= a.size()) return fail(usage);
    const std::string& value = a[++i];
    if (a[i - 1] == "--soundfont") {
      options.soundFontPath = value;
    } else if (a[i - 1] == "--rate") {
      // FluidSynth's range of sample rates.
      auto n = parseInt(value, 8000, 96000);
      if (!n.ok()) return fail("--rate needs a sample rate from 8000 to 96000 Hz, not " + value);
      options.sampleRate = static_cast<double>(n.value);
    } else {
      return fail(usage);
    }
  }
  if (pos.size() != 2) return fail(usage);
  if (auto f = soundFileFormatFor(pos[1]); !f.ok()) return fail(f.err().text);
  settings cfg = loadSettings([](const std::string& w) { std::cerr << w << "\n"; });
  auto s = newSong();
  if (error e = readSongFile(*s, pos[0]); e.failed()) return fail(e.text);

  if (std::string note = silentTracksNote(*s); !note.empty()) std::cerr << note << "\n";
  renderProgress progress;
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  const std::string& out = pos[1];
  if (terminal) progress.onPercent = [&out](int p) { std::fprintf(stderr, "\rRendering %s: %d%%", out.c_str(), p); };
  // Each output is tuned as MidiOutTuning says, as the export and the window's render tune it.
  playerOptions play{.pitchBendSemitones = cfg.PitchBendSemitones, .tunings = cfg.outputTunings()};
  error e = renderSong(*s, pos[1], options, play, &progress);
  if (terminal) std::fprintf(stderr, "\n");
  if (progress.written) std::cout << out << "\n";
  std::cout.flush();
  if (e.failed()) return fail(e.text);
  return 0;
}

const registration renderReg({"render", "SONG OUT.wav|OUT.flac [--soundfont F] [--rate 48000]",
                              "render a song to a 24-bit WAV or FLAC file with the built-in synthesizer",
                              runRender, silentTracksHelp});

}  // namespace
}  // namespace orel::tool
