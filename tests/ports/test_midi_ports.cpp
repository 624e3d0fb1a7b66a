// Opening the ports on a machine without any (a JACK client with no server),
// and where drained input goes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/midi_ports.h"
#include "playback/playback_test_util.h"
#include "support/test_support.h"
#include "settings/settings.h"

// RtMidi's JACK client makes a ring buffer on every try to reach a server and
// keeps none when there is no server; that library leak is not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:jack_ringbuffer_create\n"; }

namespace orel {
namespace {

using testing::hex;

// Points RtMidi at a JACK server that does not exist: no ports at all.
struct noMidiSystem : ::testing::Test {
  // The variables must be set before a test opens a driver or calls openMidiPorts. The process id
  // in the server name keeps it from matching a real server. GoogleTest allows one stderr capture
  // at a time, so each SetUp needs the TearDown below to end it.
  void SetUp() override {
    ::setenv("ORELUNE_MIDI_API", "jack", 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    ::setenv("JACK_DEFAULT_SERVER", ("orelune-none-" + std::to_string(::getpid())).c_str(), 1);
    ::testing::internal::CaptureStderr();  // libjack and RtMidi complain about the missing server
  }
  // Ends the capture and drops its text, so anything a test here writes to stderr is not shown.
  // Unsetting the variable leaves the choice of MIDI system open for the tests that follow.
  void TearDown() override {
    ::testing::internal::GetCapturedStderr();
    ::unsetenv("ORELUNE_MIDI_API");
  }
};

// A port that cannot be opened is a message, not a failure: openMidiPorts still succeeds, without
// an input and with one output that accepts notes. Callers can therefore send to the first output
// without asking whether a port exists.
TEST_F(noMidiSystem, EveryOutputSettingEndsWithTheDiscardingWriter) {
  struct row {
    int64_t in;
    std::string out;
    std::vector<std::string> messages;
  };
  // With no ports the valid range runs from 0 to the count less one, which prints as [0, -1]. An
  // index of -1 asks for nothing and gives no message, so "2 -1 3" reports 2 and 3 only, in the
  // order written. A setting that does not parse gives one message for the whole value.
  const row rows[] = {
      {-1, "0", {"MIDI output port index 0 out of range [0, -1]."}},
      {0, "-1", {"MIDI input port index 0 out of range [0, -1]."}},
      {-1, "-1", {}},
      {-1, "0,1", {"Could not parse MidiOutPortNumber setting."}},
      {-1, "", {"Could not parse MidiOutPortNumber setting."}},
      {-1, "2 -1 3", {"MIDI output port index 2 out of range [0, -1].", "MIDI output port index 3 out of range [0, -1]."}},
  };
  for (const auto& r : rows) {
    settings cfg;
    cfg.MidiInPortNumber = r.in;
    cfg.MidiOutPortNumber = r.out;
    std::vector<std::string> messages;
    auto ports = openMidiPorts(cfg, [&](const std::string& m) { messages.push_back(m); });
    ASSERT_TRUE(ports.ok()) << ports.err().text;
    EXPECT_EQ(messages, r.messages) << r.out;
    EXPECT_FALSE((*ports)->input);
    // An assertion that stops the test, because the next line indexes the list.
    ASSERT_EQ((*ports)->outputList().size(), 1u);
    EXPECT_TRUE((*ports)->outputList()[0]->noteOn(60, 100).ok());
  }
}

TEST_F(noMidiSystem, ListingsShowTheirHeadingsAndTheSynthesizer) {
  midiDriver driver(midiApi::jack);
  std::string in, out, noDriver;
  dialogMidiInputs([&](const std::string& m) { in = m; }, driver);
  dialogMidiOutputs([&](const std::string& m) { out = m; }, &driver, "/sf/a.sf2");
  // A null driver lists the same as a driver without ports: the heading, then the synthesizer
  // line, which does not depend on a MIDI system.
  dialogMidiOutputs([&](const std::string& m) { noDriver = m; }, nullptr, "/sf/a.sf2");
  EXPECT_EQ(in, "Available MIDI inputs:");
  EXPECT_EQ(out, "Available MIDI outputs:\n[synth] built-in synthesizer, SoundFont /sf/a.sf2");
  EXPECT_EQ(noDriver, out);
}

// The synthesizer output when its SoundFont or the audio device fails: a message, an output
// that discards what it gets, and everything else as it would be.
TEST_F(noMidiSystem, ASynthesizerThatCannotSoundIsAMessageAndDiscards) {
  std::string dir = orel::testing::makeTempDir();
  // The temporary stream closes at the end of the statement, so the bytes are on disk before
  // anything loads them. The file starts like a SoundFont, but its four dots stand where RIFF
  // keeps the size and read as a number far beyond the file's real length.
  std::ofstream(dir + "/damaged.sf2") << "RIFF....sfbk nothing more";
  struct row {
    std::string soundFont, driver, out;
    std::vector<std::string> messages;
    bool sounds;
  } rows[] = {
      {"/usr/share/sounds/sf2/TimGM6mb.sf2", "dummy", "synth", {}, true},
      {dir + "/absent.sf2", "dummy", "synth", {"SoundFont " + dir + "/absent.sf2 not found."}, false},
      {dir + "/damaged.sf2", "dummy", "synth", {"SoundFont " + dir + "/damaged.sf2 could not be loaded: SoundFont file size mismatch."},
       false},
      {"/usr/share/sounds/sf2/TimGM6mb.sf2", "no-such-driver", "synth",
       {"Audio device could not be opened: Audio target 'no-such-driver' not available"}, false},
      // The synthesizer takes output index 0, the missing port takes none.
      {"/usr/share/sounds/sf2/TimGM6mb.sf2", "dummy", "synth 0", {"MIDI output port index 0 out of range [0, -1]."},
       true},
  };
  // Each row sets the audio driver before opening, since SDL reads the variable when its audio
  // starts, and closes the ports before the next row picks another driver.
  for (const auto& r : rows) {
    ::setenv("SDL_AUDIODRIVER", r.driver.c_str(), 1);
    settings cfg;
    cfg.MidiInPortNumber = -1;
    cfg.MidiOutPortNumber = r.out;
    cfg.SoundFont = r.soundFont;
    cfg.SynthGain = 0.5;
    cfg.AudioBufferFrames = 256;
    std::vector<std::string> messages;
    auto ports = openMidiPorts(cfg, [&](const std::string& m) { messages.push_back(m); });
    ASSERT_TRUE(ports.ok()) << ports.err().text;
    EXPECT_EQ(messages, r.messages) << r.soundFont << " " << r.driver;
    // synthCanSound tells a working synthesizer from the discarding output. The checks below
    // cannot: in both cases there is one output and its noteOn succeeds.
    EXPECT_EQ((*ports)->synthCanSound(), r.sounds) << r.soundFont << " " << r.driver;
    ASSERT_EQ((*ports)->outputList().size(), 1u);
    EXPECT_TRUE((*ports)->outputList()[0]->noteOn(60, 100).ok());
    (*ports)->close();
  }
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Starts with a synthesizer that has no SoundFont, then loads others into the open ports. A failed
// load must leave the remembered path alone, and a good one must make the same ports sound without
// opening them again.
TEST_F(noMidiSystem, AnotherSoundFontLoadsAtOnceOrChangesNothing) {
  settings cfg;
  cfg.MidiInPortNumber = -1;
  cfg.MidiOutPortNumber = "synth";
  cfg.SoundFont = "/no/such.sf2";
  cfg.AudioBufferFrames = 256;
  auto ports = openMidiPorts(cfg, [](const std::string&) {});
  ASSERT_TRUE(ports.ok());
  midiPorts& p = **ports;
  EXPECT_FALSE(p.synthCanSound());
  EXPECT_EQ(p.loadSoundFont("/no/other.sf2").text, "SoundFont /no/other.sf2 not found.");
  EXPECT_EQ(p.soundFont, "/no/such.sf2");
  EXPECT_TRUE(p.loadSoundFont("/usr/share/sounds/sf2/TimGM6mb.sf2").ok());
  EXPECT_TRUE(p.synthCanSound());
  EXPECT_EQ(p.soundFont, "/usr/share/sounds/sf2/TimGM6mb.sf2");
  p.close();
}

// The part before the first colon is compared as a whole, so "Orelune-c2x" is not "Orelune-c2" and
// "x:Orelune-c2:in" belongs to "x". The program's own names have to win over the general pattern,
// because "Orelune-c2" also has the form of another window's name.
TEST(PortOwner, ByTheClientNameBeforeTheColon) {
  const std::vector<std::string> own{"Orelune-c2", "Orelune-c5"};
  const struct {
    const char* name;
    portOwner owner;
  } rows[] = {
      {"Orelune-c2:in", portOwner::thisProgram},
      {"Orelune-c5:out", portOwner::thisProgram},
      {"Orelune-c3:in", portOwner::orelune},       // another window
      {"Orelune-c2-01:in", portOwner::orelune},    // JACK renamed a taken name
      {"Orelune:in 129:0", portOwner::orelune},    // ALSA
      {"Orelune-c:in", portOwner::other},
      {"Orelune-c2x:in", portOwner::other},
      {"Orelune Synth:in", portOwner::other},
      {"fluidsynth:midi_00", portOwner::other},
      {"Orelune-c2", portOwner::other},            // no port part
      {"x:Orelune-c2:in", portOwner::other},
  };
  for (const auto& r : rows) EXPECT_EQ(ownerOfPort(r.name, own, "Orelune"), r.owner) << r.name;
  EXPECT_EQ(ownerMark(portOwner::thisProgram), " (this program)");
  EXPECT_EQ(ownerMark(portOwner::orelune), " (Orelune)");
  EXPECT_EQ(ownerMark(portOwner::other), "");
}

// Does not use the fixture, so it sets the variable for each case and unsets it itself. An unknown
// name is an error that quotes the value, not a quiet fallback to one of the two systems.
TEST(MidiApiChoice, EnvironmentChoosesAndABadValueIsAnError) {
  ::setenv("ORELUNE_MIDI_API", "jack", 1);
  EXPECT_EQ(*chooseMidiApi(), midiApi::jack);
  ::setenv("ORELUNE_MIDI_API", "alsa", 1);
  EXPECT_EQ(*chooseMidiApi(), midiApi::alsa);
  ::setenv("ORELUNE_MIDI_API", "coreaudio", 1);
  auto bad = chooseMidiApi();
  ASSERT_TRUE(bad.failed());
  EXPECT_EQ(bad.err().text, "ORELUNE_MIDI_API must be alsa or jack, not \"coreaudio\"");
  ::unsetenv("ORELUNE_MIDI_API");
}

TEST(DrainMidiInput, NotesToTheKeymapEverythingToAShownDialog) {
  boundedQueue<timedMidiBytes> queue(midiPorts::inputQueueCapacity);
  // One message of each kind that matters: note-off, note-on on the fourth channel, controller,
  // pitch bend and system exclusive. With no dialog shown, only the first two reach the keymap and
  // the other three are taken from the queue and dropped.
  const midiBytes input[] = {{0x80, 60, 0}, {0x93, 62, 100}, {0xB0, 1, 2}, {0xE0, 0, 64}, {0xF0, 1, 0xF7}};
  std::vector<std::string> keymap, dialog;
  int redraws = 0;
  bool shown = false;
  // The sinks capture by reference, so changing shown later changes what the same sinks answer,
  // and the copy made below still fills the same lists.
  midiInputSinks sinks{[&] { return shown; }, [&](const midiBytes& m) { dialog.push_back(hex(m)); },
                       [&](const timedMidiBytes& m) { keymap.push_back(hex(m.bytes)); }, [&] { redraws++; }};
  for (const auto& m : input) queue.tryPush({m});
  drainMidiInput(queue, sinks);
  EXPECT_EQ(keymap, (std::vector<std::string>{"80 3C 00", "93 3E 64"}));
  EXPECT_TRUE(dialog.empty());
  EXPECT_EQ(redraws, 0);
  EXPECT_EQ(queue.size(), 0u);

  // A shown dialog takes all five messages, with a redraw for each, and the keymap stays at its
  // two from before: notes go to one place or the other, not both.
  shown = true;
  for (const auto& m : input) queue.tryPush({m});
  drainMidiInput(queue, sinks);
  EXPECT_EQ(dialog.size(), 5u);
  EXPECT_EQ(redraws, 5);
  EXPECT_EQ(keymap.size(), 2u);

  // The dialog closing on one message sends the rest to the keymap.
  dialog.clear();
  // Whether the dialog is shown has to be asked again for each message. The note-off closes it, so
  // the note-on behind it goes to the keymap as its third entry and the last three messages are
  // dropped.
  midiInputSinks closing = sinks;
  closing.toDialog = [&](const midiBytes& m) {
    dialog.push_back(hex(m));
    shown = false;
  };
  for (const auto& m : input) queue.tryPush({m});
  drainMidiInput(queue, closing);
  EXPECT_EQ(dialog, std::vector<std::string>{"80 3C 00"});
  EXPECT_EQ(keymap.size(), 3u);
  EXPECT_EQ(keymap.back(), "93 3E 64");
}

}  // namespace
}  // namespace orel
