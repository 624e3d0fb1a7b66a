// orelune-tool export, play and ports: the playback side of the program without a window.

#include <algorithm>
#include <iostream>
#include <thread>

#include "app/midi_ports.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "playback/export.h"
#include "playback/player.h"
#include "settings/settings.h"
#include "song/song_file.h"
#include "tools/tool.h"

namespace orel::tool {
namespace {

// Exports a song to MIDI files, plays one in real time, or lists the ports, all from the command
// line. Export and play go the same way at first: arguments are split, settings supply the
// defaults, options replace them, and only then is the song read. Playing runs the player on a
// second thread while the calling thread watches for its end. Results go to standard output,
// warnings to standard error, and failures return through fail.
void warn(const std::string& w) { std::cerr << w << "\n"; }

// Splits positional arguments from "--name value" options; false on a bad option.
bool splitArgs(const args& a, const std::vector<std::string>& names, std::vector<std::string>& positional,
               std::vector<std::pair<std::string, std::string>>& options) {
  // Options keep their order and may repeat; the callers apply them one after another, so the last
  // one wins.
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i].rfind("--", 0) != 0) {
      positional.push_back(a[i]);
      continue;
    }
    // The argument after a known name is its value whatever it looks like: in "--from --out", the
    // text "--out" is the value of --from.
    if (std::find(names.begin(), names.end(), a[i]) == names.end() || i + 1 >= a.size()) return false;
    options.emplace_back(a[i], a[i + 1]);
    i++;
  }
  return true;
}

int runExport(const args& a) {
  const char* usage = "usage: orelune-tool export SONG OUT.mid [--bend N] [--tuning LIST]";
  std::vector<std::string> pos;
  std::vector<std::pair<std::string, std::string>> opts;
  if (!splitArgs(a, {"--bend", "--tuning"}, pos, opts) || pos.size() != 2) return fail(usage);
  settings cfg = loadSettings(warn);
  playerOptions options{.pitchBendSemitones = cfg.PitchBendSemitones, .tunings = cfg.outputTunings()};
  for (const auto& [name, value] : opts) {
    if (name == "--tuning") {
      // Methods by output index, as MidiOutTuning words.
      settings words;
      // A separate settings value, used just to convert the words, so cfg keeps its own. "bend
      // mts" has two words and asks for the methods of two outputs.
      words.MidiOutTuning = value;
      for (const auto& w : splitAll(value, ' '))
        if (w != "bend" && w != "mts") return fail("--tuning needs the words bend and mts, not " + w);
      options.tunings = words.midiOutTunings(splitAll(value, ' ').size());
      continue;
    }
    // Only --bend gets this far: splitArgs refused other names and --tuning has continued. Unlike
    // the import command, 0 is accepted here, and the number must be whole.
    auto n = parseInt(value, 0, 127);
    if (!n.ok()) return fail("--bend needs a number of semitones from 0 to 127, not " + value);
    options.pitchBendSemitones = n.value;
  }
  auto s = newSong();
  if (error e = readSongFile(*s, pos[0]); e.failed()) return fail(e.text);
  if (std::string note = silentTracksNote(*s); !note.empty()) warn(note);
  std::vector<std::string> written;
  error e = exportSMF(*s, pos[1], &written, options);
  // Listed before the error is looked at, so files recorded before a failure are still reported;
  // the flush puts them out ahead of the error message.
  for (const auto& f : written) std::cout << f << "\n";
  std::cout.flush();
  if (e.failed()) return fail(e.text);
  return 0;
}

// Why no output port was opened, for a song that then cannot be heard.
std::string nothingToPlayTo(const std::vector<std::string>& problems, const std::string& outList) {
  std::string why = "nothing was played: ";
  // This return also guards the call of back() below, which needs at least one problem.
  if (problems.empty()) return why + "no MIDI output port is chosen (MidiOutPortNumber " + outList + ")";
  for (size_t i = 0; i < problems.size(); i++) why += (i ? " " : "") + problems[i];
  // An empty port list usually means no MIDI system at all.
  if (problems.back().find("[0, -1]") != std::string::npos)
    why += " (there are no MIDI output ports: is a JACK server or the ALSA sequencer running?)";
  return why;
}

int runPlay(const args& a) {
  const char* usage = "usage: orelune-tool play SONG [--out LIST] [--from TICK]";
  std::vector<std::string> pos;
  std::vector<std::pair<std::string, std::string>> opts;
  if (!splitArgs(a, {"--out", "--from"}, pos, opts) || pos.size() != 1) return fail(usage);
  settings cfg = loadSettings(warn);
  // Set before the ports are opened, since openMidiPorts works from cfg.
  cfg.MidiInPortNumber = -1;  // playing needs no input
  int64_t from = 0;
  for (const auto& [name, value] : opts) {
    if (name == "--out") {
      // Replaces the setting in cfg, so both the opening of the ports and the message about having
      // nothing to play to use the list given here.
      cfg.MidiOutPortNumber = value;
    } else {
      // Playback starts at a tick of the grid, never before 0: the step arithmetic relies on it.
      auto n = parseInt(value, 0);
      if (!n.ok()) return fail("--from needs a tick, not " + value);
      from = n.value;
    }
  }
  auto s = newSong();
  if (error e = readSongFile(*s, pos[0]); e.failed()) return fail(e.text);
  // A port that could not be chosen is the reason nothing plays; the rest are warnings.
  std::vector<std::string> problems;
  auto ports = openMidiPorts(cfg, [&problems](const std::string& text) { problems.push_back(text); });
  if (ports.failed()) return fail(ports.err().text);
  // No open port is fine as long as the synthesizer can sound; only when both are lacking is there
  // nothing to play to.
  if ((*ports)->outPorts.empty() && !(*ports)->synthCanSound())
    return fail(nothingToPlayTo(problems, cfg.MidiOutPortNumber));
  for (const auto& w : problems) warn(w);
  if (std::string note = silentTracksNote(*s); !note.empty()) warn(note);

  // The tunings come from the opened ports, not straight from cfg as in the export.
  auto p = newPlayer(*s, (*ports)->outputList(), true,
                     {.pitchBendSemitones = cfg.PitchBendSemitones, .tunings = (*ports)->tunings});
  p->sendStopping = true;  // the end of the song is acknowledged
  // The thread uses p by reference, so it must be joined before this function returns.
  std::thread t([&] { p->run(); });
  playerSignal start;
  start.typ = signalPlayFrom;
  start.tick = from;
  // Played to the end, unless the server of an output goes away meanwhile: the rest
  // of the song would reach no one.
  bool serverGone = false;
  // If the signal is not accepted, the wait is skipped and the shutdown below runs at once.
  if (p->signal.send(start)) {
    // Each pass waits at most 20 ms for the stop message, so a lost server is noticed within about
    // that time. A closed channel ends the loop too.
    while (!p->stopping.receiveUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(20)) &&
           !p->stopping.closed()) {
      // The assignment is intended: the answer is kept for the code after the loop.
      if ((serverGone = (*ports)->outputServerGone())) break;
    }
  }
  // The order matters: after a lost server the song is still under way, so the player is closed
  // before the join. Cleanup follows the join, when the thread no longer touches the player.
  p->close();
  t.join();
  p->cleanup();
  // Asked once more, because the server may have gone after the last pass of the loop. An earlier
  // yes is kept without asking again.
  serverGone = serverGone || (*ports)->outputServerGone();
  // The synthesizer plays a little behind the player; its last notes ring out first.
  if (!serverGone) (*ports)->waitForSynthSilence(std::chrono::seconds(10));
  (*ports)->close();
  // Reported only after the ports are closed, so this path releases them as a normal end does.
  if (serverGone) return fail("the JACK server went away while the song played; it was not played to its end");
  return 0;
}

int runPorts(const args& a) {
  if (!a.empty()) return fail("usage: orelune-tool ports");
  auto driver = midiDriver::create();
  if (driver.failed()) return fail(driver.err().text);
  auto print = [](const std::string& text) { std::cout << text << "\n"; };
  dialogMidiInputs(print, **driver);
  // The settings are loaded only for the sound font path, which the list of outputs takes along
  // with the driver.
  dialogMidiOutputs(print, driver->get(), loadSettings(warn).soundFontPath());
  return 0;
}

// The shared help is made a std::string because two plain character pointers cannot be added. It
// is a compile-time constant, so it is ready when this object is built during static
// initialisation.
const registration exportReg({"export", "SONG OUT.mid [--bend N] [--tuning LIST]",
                              "export a song as Standard MIDI Files, one per output; prints the files written",
                              runExport,
                              "A song that uses one output is written to OUT.mid; one that uses several "
                              "outputs gets a file for each, the name followed by _0, _1 and so on. --bend N sets the "
                              "pitch-bend range in semitones (0 to 127) that the retuning assumes; by "
                              "default the setting PitchBendSemitones.\n\n" + std::string(silentTracksHelp)});
// At 960 ticks per beat, --from 3840 skips the first four beats.
const registration playReg({"play", "SONG [--out LIST] [--from TICK]",
                            "play a song in real time to MIDI output ports or the built-in synthesizer "
                            "(as MidiOutPortNumber)", runPlay,
                            "--out LIST chooses the outputs, separated by single spaces, as the setting "
                            "MidiOutPortNumber does: port indices (orelune-tool ports lists them) and the "
                            "word synth for the built-in synthesizer, heard through the audio device. "
                            "--from TICK starts at a tick (960 per beat). The command ends when the song "
                            "has played to its end and its sound has died away; when the JACK server of an output goes "
                            "away meanwhile, it ends at once with status 1 and says so.\n\n" +
                                std::string(silentTracksHelp)});
// With empty usage text, the help shows the bare name without a trailing space.
const registration portsReg({"ports", "", "list the MIDI input and output ports and the built-in synthesizer",
                             runPorts,
                             "The indices are those of MidiInPortNumber and MidiOutPortNumber. The ports of "
                             "a running Orelune program are marked (Orelune): its input among the outputs, "
                             "its output among the inputs."});

}  // namespace
}  // namespace orel::tool
