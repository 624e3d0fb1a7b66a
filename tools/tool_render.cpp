// orelune-tool render: a song to a WAV or FLAC file through the built-in synthesizer.

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "settings/settings.h"
#include "audio/render.h"
#include "audio/sound_file.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "playback/export.h"
#include "song/song_file.h"
#include "tools/tool.h"

namespace orel::tool {
namespace {

// Turns a command line into one renderSong call. Options, the number of paths and the output's
// format are checked before the song is read, so a mistake there costs no loading or rendering.
// Warnings, notes and progress go to standard error, which leaves standard output to the path of a
// written file. The registration below ties this function to the name "render".
int runRender(const args& a) {
  const char* usage = "usage: orelune-tool render SONG OUT.wav|OUT.flac [--soundfont F] [--rate 48000] [--threads N]";
  std::vector<std::string> pos;
  synthOptions options;
  int threads = 0;  // one per processor
  options.soundFontPath = "/usr/share/sounds/sf2/default-GM.sf2";
  for (size_t i = 0; i < a.size(); i++) {
    // Paths and options may mix in any order. A path that itself starts with "--" has to be given
    // as "./--name".
    if (a[i].rfind("--", 0) != 0) {
      pos.push_back(a[i]);
      continue;
    }
    if (i + 1 >= a.size()) return fail(usage);
    // The index now stands on the value, so a[i - 1] below is the option's name. A repeated option
    // overwrites the earlier value.
    const std::string& value = a[++i];
    if (a[i - 1] == "--soundfont") {
      options.soundFontPath = value;
    } else if (a[i - 1] == "--rate") {
      // FluidSynth's range of sample rates.
      auto n = parseInt(value, 8000, 96000);
      if (!n.ok()) return fail("--rate needs a sample rate from 8000 to 96000 Hz, not " + value);
      options.sampleRate = static_cast<double>(n.value);
    } else if (a[i - 1] == "--threads") {
      // The lower bound of 1 keeps a typed 0 from passing as the default.
      auto n = parseInt(value, 1, maxRenderThreads);
      if (!n.ok()) return fail(strprintf("--threads needs a number from 1 to %d, not %s", maxRenderThreads, value.c_str()));
      threads = static_cast<int>(n.value);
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
  // The carriage return makes each percentage overwrite the last, which suits a terminal but would
  // clutter a log. The lambda refers to pos[1], so pos must stay unchanged while rendering.
  if (terminal) progress.onPercent = [&out](int p) { std::fprintf(stderr, "\rRendering %s: %d%%", out.c_str(), p); };
  // Each output is tuned as MidiOutTuning says, as the export and the window's render tune it.
  playerOptions play{.pitchBendSemitones = cfg.PitchBendSemitones, .tunings = cfg.outputTunings()};
  error e = renderSong(*s, pos[1], options, play, &progress, threads);
  // Ends the progress line, so that what follows starts on a line of its own.
  if (terminal) std::fprintf(stderr, "\n");
  // Tests written rather than e: the path is printed even when an error is reported after it.
  if (progress.written) std::cout << out << "\n";
  std::cout.flush();
  if (e.failed()) return fail(e.text);
  return 0;
}

const registration renderReg({"render", "SONG OUT.wav|OUT.flac [--soundfont F] [--rate 48000] [--threads N]",
                              "render a song to a 24-bit WAV or FLAC file with the built-in synthesizer",
                              runRender,
                              "Each output is tuned as MidiOutTuning says for it, as export tunes it; the "
                              "SoundFont is the given one, else /usr/share/sounds/sf2/default-GM.sf2."
                              "\n\n--threads N renders on N threads, by default one per processor the "
                              "program may run on (taskset limits them). The file is the same for any number."
                              "\n\n" + std::string(silentTracksHelp)});

}  // namespace
}  // namespace orel::tool
