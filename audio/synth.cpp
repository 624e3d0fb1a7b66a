/*
 * Wraps one FluidSynth instance: open() checks the SoundFont path, builds settings and synthesizer
 * and loads the font, then send() feeds it whole MIDI messages and render() pulls stereo frames. A
 * counter of quiet frames links these calls: channel messages and sysex set it to zero, render()
 * advances it while nothing is heard, and idle() compares it with a window fixed in open().
 * FluidSynth's log handler is shared by the process, but the text it captures is kept per thread.
 */
#include "audio/synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace orel {

namespace {

// FluidSynth logs through one process-wide handler. While a thread opens a synthesizer its
// errors are collected for the message; otherwise they are dropped, so the audio thread
// never writes to a file.
thread_local std::string* logCapture = nullptr;

void fluidLog(int level, const char* message, void*) {
  // The first error says what is wrong; the ones after it only follow from it.
  if (logCapture && logCapture->empty() && message && (level == FLUID_PANIC || level == FLUID_ERR))
    *logCapture = message;
}

// Synthesizers may be opened on several threads, so call_once keeps the process-wide handler from
// being installed twice or concurrently.
void installLogHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, fluidLog, nullptr);
  });
}

// Below half a step of 24-bit audio the output is silence at any depth we write.
constexpr float quietLevel = 0x1p-24f;
// Longer than the chorus's delay line, so a quiet run means the effects have died out.
constexpr double quietSeconds = 0.1;
// FluidSynth's range of synth.cpu-cores.
constexpr int maxThreads = 256;

}  // namespace

result<std::unique_ptr<synth>> synth::open(const synthOptions& o) {
  installLogHandler();
  const std::string& path = o.soundFontPath;
  std::error_code ec;
  // With an error code these checks do not throw; a path that cannot be examined counts as not
  // found.
  if (!std::filesystem::exists(path, ec))
    return error("SoundFont " + path + " not found.");
  if (std::filesystem::is_directory(path, ec))
    return error("SoundFont " + path + " is a directory, not a SoundFont file.");
  if (!fluid_is_soundfont(path.c_str()))
    return error("SoundFont " + path + " is not a SoundFont (.sf2) file.");

  // From here the destructor frees whatever was created when a later step returns early, which is
  // why it tests both pointers for null.
  std::unique_ptr<synth> s(new synth());
  s->settings_ = new_fluid_settings();
  if (!s->settings_) return error("SoundFont " + path + ": the synthesizer could not start.");
  fluid_settings_setint(s->settings_, "synth.threadsafe-api", 0);
  fluid_settings_setnum(s->settings_, "synth.sample-rate", o.sampleRate);
  fluid_settings_setnum(s->settings_, "synth.gain", std::clamp(o.gain, 0.0, 10.0));
  fluid_settings_setint(s->settings_, "synth.reverb.active", o.effects ? 1 : 0);
  fluid_settings_setint(s->settings_, "synth.chorus.active", o.effects ? 1 : 0);
  fluid_settings_setint(s->settings_, "synth.cpu-cores", std::clamp(o.threads, 1, maxThreads));
  s->fluid_ = new_fluid_synth(s->settings_);
  if (!s->fluid_) return error("SoundFont " + path + ": the synthesizer could not start.");

  std::string why;
  // Points at a local string, so it must be cleared before any return below.
  logCapture = &why;
  int id = fluid_synth_sfload(s->fluid_, path.c_str(), 1);
  logCapture = nullptr;
  if (id == FLUID_FAILED)
    return error("SoundFont " + path + " could not be loaded" + (why.empty() ? "" : ": " + why) +
                 ".");
  s->quietWindow_ = std::lround(quietSeconds * o.sampleRate);
  // A new synthesizer starts with the window already full, so it is idle until something is sent.
  s->quietFrames_ = s->quietWindow_;
  return s;
}

synth::~synth() {
  // The synthesizer uses the settings it was created from, so it goes first.
  if (fluid_) delete_fluid_synth(fluid_);
  if (settings_) delete_fluid_settings(settings_);
}

void synth::send(const uint8_t* d, size_t n) {
  if (n == 0 || d[0] < 0x80) return;
  const uint8_t status = d[0];
  if (status == 0xF0) {
    if (n < 2 || d[n - 1] != 0xF7) return;
    for (size_t i = 1; i + 1 < n; ++i)
      if (d[i] >= 0x80) return;
    // FluidSynth takes the sysex without its F0 and F7: a 6-byte message passes on 4 bytes from d
    // + 1.
    fluid_synth_sysex(fluid_, reinterpret_cast<const char*>(d + 1), static_cast<int>(n - 2),
                      nullptr, nullptr, nullptr, 0);
    quietFrames_ = 0;
    return;
  }
  if (status == 0xFF) {
    fluid_synth_system_reset(fluid_);
    return;
  }
  if (status >= 0xF0) return;
  const int kind = status & 0xF0, chan = status & 0x0F;
  // Program change and channel pressure carry one data byte, the other kinds two; a longer or
  // shorter message is dropped whole.
  const size_t want = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
  if (n != want) return;
  for (size_t i = 1; i < n; ++i)
    if (d[i] >= 0x80) return;
  switch (kind) {
    case 0x80: fluid_synth_noteoff(fluid_, chan, d[1]); break;
    case 0x90: fluid_synth_noteon(fluid_, chan, d[1], d[2]); break;
    case 0xA0: fluid_synth_key_pressure(fluid_, chan, d[1], d[2]); break;
    case 0xB0: fluid_synth_cc(fluid_, chan, d[1], d[2]); break;
    case 0xC0: fluid_synth_program_change(fluid_, chan, d[1]); break;
    case 0xD0: fluid_synth_channel_pressure(fluid_, chan, d[1]); break;
    // Low seven bits come first: 00 40 gives 64 << 7 = 8192, the centre.
    case 0xE0: fluid_synth_pitch_bend(fluid_, chan, d[1] | (d[2] << 7)); break;
  }
  // Any message may start or change sound; the quiet run starts again.
  quietFrames_ = 0;
}

void synth::render(float* out, int frames) {
  if (frames <= 0) return;
  // Left and right share one buffer, starting at 0 and 1 and both stepping by 2, which interleaves
  // them.
  fluid_synth_write_float(fluid_, frames, out, 0, 2, out, 1, 2);
  if (fluid_synth_get_active_voice_count(fluid_) > 0) {
    quietFrames_ = 0;
    return;
  }
  // With no voice left, reverb and chorus may still ring, so the samples themselves decide. At
  // 48000 Hz the window is 4800 frames: two silent chunks of 4096 count 4096, then 8192 capped to
  // 4800, which is idle.
  float peak = 0;
  for (int i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::fabs(out[i]));
  if (peak < quietLevel)
    quietFrames_ = std::min(quietFrames_ + frames, quietWindow_);
  else
    quietFrames_ = 0;
}

void synth::allNotesOff() {
  // Pedals held down would keep released notes sounding.
  for (int chan = 0; chan < 16; ++chan) {
    fluid_synth_cc(fluid_, chan, 64, 0);
    fluid_synth_cc(fluid_, chan, 66, 0);
  }
  fluid_synth_all_notes_off(fluid_, -1);
  quietFrames_ = 0;
}

void synth::copyChannelsFrom(const synth& other) {
  // Bank select (0, 32) is left to the program step below; replayed data entry (6, 38) would
  // change whichever parameter is selected.
  auto skipped = [](int cc) {
    return cc == 0 || cc == 32 || cc == 6 || cc == 38 || (cc >= 64 && cc <= 69) || (cc >= 96 && cc <= 101) ||
           cc >= 120;
  };
  for (int chan = 0; chan < 16; ++chan) {
    int sfont = 0, bank = 0, preset = 0, value = 0;
    for (int cc = 0; cc < 120; ++cc)
      if (!skipped(cc) && fluid_synth_get_cc(other.fluid_, chan, cc, &value) == FLUID_OK)
        fluid_synth_cc(fluid_, chan, cc, value);
    if (fluid_synth_get_program(other.fluid_, chan, &sfont, &bank, &preset) == FLUID_OK) {
      // The bank goes first, because the program change looks up its preset in the bank selected
      // at that moment.
      fluid_synth_bank_select(fluid_, chan, bank);
      fluid_synth_program_change(fluid_, chan, preset);
    }
    if (fluid_synth_get_pitch_wheel_sens(other.fluid_, chan, &value) == FLUID_OK)
      fluid_synth_pitch_wheel_sens(fluid_, chan, value);
    if (fluid_synth_get_pitch_bend(other.fluid_, chan, &value) == FLUID_OK)
      fluid_synth_pitch_bend(fluid_, chan, value);
  }
  quietFrames_ = 0;
}

}  // namespace orel
