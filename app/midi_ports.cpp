/*
 * Opens the MIDI input, MIDI outputs and synthesizer outputs the settings ask for, and moves input
 * to the main loop. Each output kept adds one entry to writers, latencies and tunings, so one
 * index serves all three. Input goes from RtMidi's thread into inputQueue, and drainMidiInput
 * later passes it to the dialog or the keymap. Synthesizer outputs share one audio device, started
 * after the last of them is added. An early error return frees the ports object, whose destructor
 * closes what was opened.
 */
#include "app/midi_ports.h"

#include <algorithm>
#include <thread>

#include "platform/format.h"
#include "midi/midi_decode.h"
#include "playback/system_messages.h"
#include "settings/settings.h"

namespace orel {

std::vector<midiWriter*> midiPorts::outputList() const { return writers; }

bool midiPorts::outputServerGone() const {
  return std::any_of(outPorts.begin(), outPorts.end(), [](const auto& p) { return p->serverGone(); });
}

// With two outputs, index 5 reads entry 1. An empty list or a null function, as the fallback
// output of openMidiPorts has, gives zero.
std::chrono::nanoseconds midiPorts::latencyOf(size_t output) const {
  if (latencies.empty()) return {};
  auto& f = latencies[std::min(output, latencies.size() - 1)];
  return f ? f() : std::chrono::nanoseconds{};
}

// The input is cancelled here, before the destructor frees the members, because its callback holds
// a bare pointer to this object. Resetting audio leaves it null, which the synthesizer latency
// functions and synthCanSound test, so they can still be called afterwards.
void midiPorts::close() {
  audio.reset();
  for (auto it = outPorts.rbegin(); it != outPorts.rend(); ++it) (*it)->close();
  if (input) {
    input->cancel();
    input->close();
  }
  if (driver) driver->close();
}

namespace {

midiWriter* discarding(midiPorts& ports) {
  ports.ownWriters.push_back(std::make_unique<discardingWriter>());
  return ports.ownWriters.back().get();
}

// One synthesizer output; the audio device is opened with the first. Without a device the
// output is the discarding writer; without its SoundFont it discards until one loads.
midiWriter* openSynthOutput(midiPorts& ports, const settings& cfg, const messageFunc& message, bool& audioTried) {
  // One attempt for all entries: a device that fails is reported once, and later synth entries go
  // straight to a discarding writer.
  if (!audioTried) {
    audioTried = true;
    // Clamped before the narrowing cast: -5 becomes -1, and 2000000 becomes 1048576.
    auto opened = liveAudio::open({.bufferFrames = static_cast<int>(std::clamp<int64_t>(cfg.AudioBufferFrames, -1, 1 << 20))});
    if (opened.ok()) ports.audio = std::move(*opened);
    else message(opened.err().text);
  }
  if (!ports.audio) return discarding(ports);
  auto s = synth::open({.soundFontPath = ports.soundFont, .gain = cfg.SynthGain,
                        .sampleRate = double(ports.audio->sampleRate())});
  if (!s.ok()) message(s.err().text);
  // A failed SoundFont still gets an output, holding no synth, so that loadSoundFont can fill it
  // later through replace.
  ports.synths.push_back(std::make_unique<synthOutput>(s.ok() ? std::move(*s) : nullptr, ports.soundFont));
  synthOutput& out = *ports.synths.back();
  ports.audio->add(&out);
  sendSystemOn(out.writer(), 0);
  return &out.writer();
}

// A port of the program itself would feed what it plays back into it.
template <class Port>
std::string ownPortMessage(const char* direction, int64_t index, const Port& port) {
  return strprintf("MIDI %s port index %lld is this program's own port (%s); it was not opened.", direction,
                   static_cast<long long>(index), port.name().c_str());
}

}  // namespace

result<std::unique_ptr<midiPorts>> openMidiPorts(const settings& cfg, const messageFunc& message) {
  auto made = midiDriver::create();
  if (made.failed()) return made.err();
  auto ports = std::make_unique<midiPorts>();
  ports->driver = std::move(*made);
  midiDriver& driver = *ports->driver;

  if (cfg.MidiInPortNumber >= 0) {
    auto ins = driver.inputs();
    if (ins.failed()) return ins.err();
    int64_t count = static_cast<int64_t>(ins->size());
    auto port = cfg.MidiInPortNumber < count ? (*ins)[static_cast<size_t>(cfg.MidiInPortNumber)] : nullptr;
    if (port && port->owner() == portOwner::thisProgram) {
      message(ownPortMessage("input", cfg.MidiInPortNumber, *port));
    } else if (port) {
      // The port is stored between open and listen, so that close() also reaches it when listening
      // fails.
      if (error e = port->open(); e.failed()) return e;
      ports->input = port;
      // RtMidi's thread only decodes and offers; a full queue drops the message.
      midiPorts* owner = ports.get();
      // The push comes before the wake-up, so the woken loop finds the message; input that does
      // not decode or does not fit causes no wake-up.
      if (error e = port->listen([owner](std::span<const uint8_t> m, std::chrono::steady_clock::time_point at) {
            if (auto decoded = decodeMidiInput(m); decoded && owner->inputQueue.tryPush({std::move(*decoded), at}))
              if (auto wake = owner->onInput.load()) wake();
          });
          e.failed())
        return e;
    } else {
      message(strprintf("MIDI input port index %lld out of range [%d, %lld].",
                        static_cast<long long>(cfg.MidiInPortNumber), 0, static_cast<long long>(count - 1)));
    }
  }

  ports->soundFont = cfg.soundFontPath();
  ports->synthGain = cfg.SynthGain;
  bool audioTried = false;
  std::vector<midiOutChoice> numbers;
  if (auto parsed = cfg.parsedMidiOutPortNumbers(); parsed.ok()) numbers = *parsed;
  else message("Could not parse MidiOutPortNumber setting.");

  // Tunings go by settings entry, not by writer: with three entries and the second skipped, writer
  // 1 gets entryTunings[2].
  auto entryTunings = cfg.midiOutTunings(numbers.size());
  for (size_t entry = 0; entry < numbers.size(); entry++) {
    const midiOutChoice& choice = numbers[entry];
    if (choice.synth) {
      ports->writers.push_back(openSynthOutput(*ports, cfg, message, audioTried));
      // Read through the ports at call time: close() frees the audio device.
      midiPorts* owner = ports.get();
      ports->latencies.push_back(
          [owner] { return std::chrono::nanoseconds(owner->audio ? owner->audio->latencyNs() : 0); });
      ports->tunings.push_back(entryTunings[entry]);
      continue;
    }
    int64_t n = choice.port;
    if (n < 0) continue;
    auto outs = driver.outputs();
    if (outs.failed()) return outs.err();
    int64_t count = static_cast<int64_t>(outs->size());
    if (n >= count) {
      message(strprintf("MIDI output port index %lld out of range [%d, %lld].", static_cast<long long>(n), 0,
                        static_cast<long long>(count - 1)));
      continue;
    }
    auto port = (*outs)[static_cast<size_t>(n)];
    if (port->owner() == portOwner::thisProgram) {
      message(ownPortMessage("output", n, *port));
      continue;
    }
    if (error e = port->open(); e.failed()) return e;
    ports->outPorts.push_back(port);
    auto writer = std::make_unique<portWriter>(
        [port](std::span<const uint8_t> m, std::chrono::steady_clock::time_point at) { return port->send(m, at); });
    sendSystemOn(*writer, 0);
    // The bare pointer is taken before ownWriters receives the writer, since the move leaves the
    // local one null.
    ports->writers.push_back(writer.get());
    ports->latencies.push_back([port] { return port->latency(); });
    ports->ownWriters.push_back(std::move(writer));
    ports->tunings.push_back(entryTunings[entry]);
  }
  // When no entry gave an output, one discarding writer stands in, so the player still gets a list
  // with an output in it.
  if (ports->writers.empty()) {
    ports->writers.push_back(discarding(*ports));
    ports->latencies.push_back(nullptr);
    ports->tunings.push_back(tuningMethod::bend);
  }
  if (ports->audio) ports->audio->start();
  return ports;
}

bool midiPorts::synthCanSound() const {
  return audio && std::any_of(synths.begin(), synths.end(), [](const auto& o) { return !o->soundFontPath().empty(); });
}

void midiPorts::waitForSynthSilence(std::chrono::milliseconds limit) const {
  if (!audio) return;
  // The deadline is set before the first sleep, which counts towards it: with a limit of 2000 ms
  // and a latency of 10 ms, 20 ms are slept and 1980 ms remain for polling.
  auto until = std::chrono::steady_clock::now() + limit;
  // The callback may not have seen the last messages yet: give it the latency first.
  std::this_thread::sleep_for(std::chrono::nanoseconds(2 * audio->latencyNs()));
  while (std::chrono::steady_clock::now() < until &&
         !std::all_of(synths.begin(), synths.end(), [](const auto& o) { return o->silent(); }))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// All synths are loaded before any is replaced, so a failure on the second leaves the first
// unchanged too. With no synthesizer outputs, the one loaded is dropped at the end and only the
// path is kept.
error midiPorts::loadSoundFont(const std::string& path) {
  const double rate = audio ? audio->sampleRate() : 48000;
  // Without a synthesizer output the file is still loaded once, so a bad one is refused.
  std::vector<std::unique_ptr<synth>> loaded;
  for (size_t i = 0; i < std::max<size_t>(synths.size(), 1); ++i) {
    auto s = synth::open({.soundFontPath = path, .gain = synthGain, .sampleRate = rate});
    if (!s.ok()) return s.err();
    loaded.push_back(std::move(*s));
  }
  soundFont = path;
  for (size_t i = 0; i < synths.size(); ++i) synths[i]->replace(std::move(loaded[i]), path);
  return {};
}

void drainMidiInput(boundedQueue<timedMidiBytes>& queue, const midiInputSinks& sinks) {
  while (auto m = queue.tryPop()) {
    if (m->bytes.empty()) continue;
    // Asked for each message, since one given to the dialog may close it, and the next then
    // belongs to the keymap.
    if (sinks.dialogShown && sinks.dialogShown()) {
      if (sinks.toDialog) sinks.toDialog(m->bytes);
      if (sinks.requestRedraw) sinks.requestRedraw();
      continue;
    }
    // The low four bits are the channel: 0x93 gives 0x90, a note-on, and passes; 0xB3 gives 0xB0
    // and is dropped.
    uint8_t kind = m->bytes[0] & 0xF0;
    if ((kind == 0x80 || kind == 0x90) && sinks.toKeymap) sinks.toKeymap(*m);
  }
}

namespace {

// Serves both port kinds. A failed listing shows its error alone, without lastLine.
template <class Port>
void showPorts(const messageFunc& message, const result<std::vector<std::shared_ptr<Port>>>& ports,
               const char* heading, const std::string& lastLine = "") {
  if (ports.failed()) {
    message(ports.err().text);
    return;
  }
  std::string text = heading;
  for (const auto& p : *ports)
    text += strprintf("\n[%u] %s%s", p->number(), p->name().c_str(), ownerMark(p->owner()).c_str());
  if (!lastLine.empty()) text += "\n" + lastLine;
  message(text);
}

}  // namespace

void dialogMidiInputs(const messageFunc& message, midiDriver& driver) {
  showPorts(message, driver.inputs(), "Available MIDI inputs:");
}

void dialogMidiOutputs(const messageFunc& message, midiDriver* driver, const std::string& soundFont) {
  const std::string synthLine = "[synth] built-in synthesizer, SoundFont " + soundFont;
  // The synthesizer is no port of the driver, so its line is shown even without one.
  if (!driver) return message("Available MIDI outputs:\n" + synthLine);
  showPorts(message, driver->outputs(), "Available MIDI outputs:", synthLine);
}

}  // namespace orel
