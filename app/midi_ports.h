#pragma once
// The MIDI ports of the program: opening them at start-up, the input queue
// between RtMidi's thread and the main loop, draining it each pass, the two
// listing commands, and closing everything on exit.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/live_audio.h"
#include "audio/synth_output.h"
#include "platform/error.h"
#include "midi/midi_rtmidi.h"
#include "midi/midi_writer.h"
#include "platform/queue.h"
#include "settings/tuning_method.h"

namespace orel {

struct settings;

using messageFunc = std::function<void(const std::string&)>;
using midiBytes = std::vector<uint8_t>;

// A message from the input port with the moment it arrived.
struct timedMidiBytes {
  midiBytes bytes;
  std::chrono::steady_clock::time_point at{};
};

struct midiPorts {
  static constexpr size_t inputQueueCapacity = 100;

  std::unique_ptr<midiDriver> driver;
  boundedQueue<timedMidiBytes> inputQueue{inputQueueCapacity};
  // Called on RtMidi's thread after a message was queued, once set: wakes the main loop.
  std::atomic<void (*)()> onInput{nullptr};
  std::shared_ptr<midiInPort> input;                    // none, or the port of MidiInPortNumber
  std::vector<std::shared_ptr<midiOutPort>> outPorts;   // in the order opened
  std::vector<midiWriter*> writers;                     // the output list; never empty once opened
  std::vector<tuningMethod> tunings;                    // the MidiOutTuning word of each writer's entry, for the player's options
  // Per writer: how long after the time a message belongs to it is heard (zero for
  // the discarding writer).
  std::vector<std::function<std::chrono::nanoseconds()>> latencies;
  std::vector<std::unique_ptr<midiWriter>> ownWriters;  // the port and discarding writers
  // The built-in synthesizer outputs and the audio device that plays them (the device
  // goes first: its callback uses the outputs).
  std::vector<std::unique_ptr<synthOutput>> synths;
  std::unique_ptr<liveAudio> audio;
  std::string soundFont;  // the SoundFont file the synthesizer outputs load
  double synthGain = 0.5;

  midiPorts() = default;
  midiPorts(const midiPorts&) = delete;
  midiPorts& operator=(const midiPorts&) = delete;
  ~midiPorts() { close(); }

  // The writers for newPlayer, in output-index order.
  std::vector<midiWriter*> outputList() const;
  // Whether the JACK server of some output port shut down or dropped it: what is sent
  // there no longer reaches anyone.
  bool outputServerGone() const;
  // The latency of an output (an index beyond the list: the last one's).
  std::chrono::nanoseconds latencyOf(size_t output) const;
  // The audio device, the output ports in reverse order of opening, then the input (its
  // callback cancelled first), then the driver. Errors are ignored; closing twice is harmless.
  void close();

  // Loads another SoundFont into every synthesizer output at once; on failure they keep
  // the one they have. Main thread.
  error loadSoundFont(const std::string& path);
  // True when some synthesizer output has a SoundFont (and so can sound).
  bool synthCanSound() const;
  // Waits until every synthesizer output has played what it was sent and fallen silent,
  // at most `limit` (a tool ending after the last note).
  void waitForSynthSilence(std::chrono::milliseconds limit) const;
};

// Opens the ports the settings choose. A port list that cannot be read or a
// port that cannot be opened or listened to is returned as the (fatal) error;
// bad indices and an unparsable MidiOutPortNumber only go to `message`. Every
// opened output gets the General MIDI system-on messages. An entry "synth" is the
// built-in synthesizer, played through the audio device; a SoundFont or device that
// fails goes to `message`, and that output discards what it gets.
result<std::unique_ptr<midiPorts>> openMidiPorts(const settings& cfg, const messageFunc& message);

// Where drained input goes during one main-loop pass.
struct midiInputSinks {
  std::function<bool()> dialogShown;
  std::function<void(const midiBytes&)> toDialog;   // every message while the dialog is shown
  std::function<void(const timedMidiBytes&)> toKeymap;  // note-ons and note-offs otherwise
  std::function<void()> requestRedraw;              // after each message given to the dialog
};

// Takes every queued message without waiting.
void drainMidiInput(boundedQueue<timedMidiBytes>& queue, const midiInputSinks& sinks);

// The listing commands: "Available MIDI inputs:" (outputs:) and one "[%d] %s"
// line per port, as one message; a listing that fails shows its error.
void dialogMidiInputs(const messageFunc& message, midiDriver& driver);
// The output listing ends with the built-in synthesizer's line, naming its SoundFont.
void dialogMidiOutputs(const messageFunc& message, midiDriver* driver, const std::string& soundFont);

}  // namespace orel
