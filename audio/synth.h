#pragma once
// The built-in synthesizer: one FluidSynth instance playing a SoundFont, fed whole MIDI
// messages as a port would get them. No SDL here: the live device and the renderer drive it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/error.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace orel {

struct synthOptions {
  std::string soundFontPath;  // resolved path of the .sf2
  double gain = 0.5;          // master gain (setting SynthGain)
  double sampleRate = 48000;
  bool effects = true;        // reverb and chorus (off for pitch measurements in tests)
  // Threads FluidSynth renders the voices on (its synth.cpu-cores); the calling thread
  // is one of them. 1 for the live synthesizer, whose callback must not wait on others.
  int threads = 1;
};

// One FluidSynth instance, used by one thread only (its thread-safe API is switched off).
class synth {
 public:
  // Loads the SoundFont; the error names the file and says what is wrong.
  static result<std::unique_ptr<synth>> open(const synthOptions& o);
  ~synth();
  synth(const synth&) = delete;
  synth& operator=(const synth&) = delete;

  // One whole MIDI message as a port would get it (status first; sysex F0 ... F7).
  // Malformed or unknown messages are ignored.
  void send(const uint8_t* data, size_t size);
  // Renders `frames` frames of interleaved stereo float (L R L R ...), overwriting `out`.
  void render(float* out, int frames);
  // True when no voice sounds and the effects have decayed (render would give silence).
  bool idle() const { return quietFrames_ >= quietWindow_; }
  // All notes off on every channel (a clean stop).
  void allNotesOff();
  // Takes over the other's channels: bank and program, bend range, bend, pressure and
  // the controllers that hold a state (not pedals, parameter numbers or channel modes).
  void copyChannelsFrom(const synth& other);

 private:
  synth() = default;

  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* fluid_ = nullptr;
  // Frames rendered in a row with no voice and an output below audibility; idle once the
  // run covers the effects' longest gap (chorus delay), counted from the last message.
  long quietFrames_ = 0;
  long quietWindow_ = 0;
};

}  // namespace orel
