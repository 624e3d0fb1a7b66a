// The MIDI ports and real-time playback against a private JACK server: the
// program's output ports connect to recording clients through the same port
// selection the settings use, and a MIDI keyboard feeds its input port.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <thread>

#include "app/midi_ports.h"
#include "integration/jack_support.h"
#include "platform/format.h"
#include "playback/player.h"
#include "playback/system_messages.h"
#include "settings/settings.h"
#include "song/song_file.h"
#include "support/test_support.h"

namespace orel {
namespace {

using namespace std::chrono_literals;
using testing::midiKeyboard;
using testing::midiRecorder;
using testing::uniqueClientName;

std::string hex(const std::vector<uint8_t>& m) {
  std::string out;
  for (uint8_t b : m) out += strprintf(out.empty() ? "%02X" : " %02X", b);
  return out;
}

std::vector<std::string> portNames(const result<std::vector<std::shared_ptr<midiOutPort>>>& ports) {
  std::vector<std::string> names;
  if (ports.ok())
    for (const auto& p : *ports) names.push_back(p->name());
  return names;
}

std::vector<std::string> portNames(const result<std::vector<std::shared_ptr<midiInPort>>>& ports) {
  std::vector<std::string> names;
  if (ports.ok())
    for (const auto& p : *ports) names.push_back(p->name());
  return names;
}

settings portSettings(int64_t in, const std::string& out) {
  settings cfg;
  cfg.MidiInPortNumber = in;
  cfg.MidiOutPortNumber = out;
  return cfg;
}

// The program's ports with the recorder's port as the output entry after those cfg
// names already; an error when the recorder's port is not listed.
result<std::unique_ptr<midiPorts>> openPortsTo(const midiRecorder& synth, settings cfg = portSettings(-1, "")) {
  midiDriver driver(midiApi::jack);
  int index = testing::indexOf(portNames(driver.outputs()), synth.portName());
  if (index < 0) return error(synth.portName() + " is not among the outputs");
  cfg.MidiOutPortNumber += (cfg.MidiOutPortNumber.empty() ? "" : " ") + std::to_string(index);
  return openMidiPorts(cfg, [](const std::string& m) { FAIL() << m; });
}

TEST(JackPorts, OutputsOpenInSettingsOrderAndReceiveTheSystemOnFirst) {
  NEED_JACK();
  midiRecorder a(uniqueClientName("synthA")), b(uniqueClientName("synthB"));
  midiDriver driver(midiApi::jack);
  auto names = portNames(driver.outputs());
  int ia = testing::indexOf(names, a.portName()), ib = testing::indexOf(names, b.portName());
  ASSERT_GE(ia, 0) << a.portName();
  ASSERT_GE(ib, 0) << b.portName();

  std::vector<std::string> messages;
  auto ports = openMidiPorts(portSettings(-1, strprintf("%d 99 %d", ib, ia)),
                             [&](const std::string& m) { messages.push_back(m); });
  ASSERT_TRUE(ports.ok()) << ports.err().text;
  EXPECT_EQ(messages, std::vector<std::string>{strprintf("MIDI output port index 99 out of range [0, %zu].",
                                                         names.size() - 1)});
  ASSERT_EQ((*ports)->writers.size(), 2u);
  // The General MIDI system-on is each port's first message, and is not lost.
  ASSERT_TRUE(a.waitFor(1, 2s));
  ASSERT_TRUE(b.waitFor(1, 2s));
  EXPECT_EQ(hex(a.entries()[0].bytes), "F0 7E 7F 09 01 F7");
  EXPECT_EQ(hex(b.entries()[0].bytes), "F0 7E 7F 09 01 F7");
  // One client carries both ports, so the program wakes once a JACK cycle.
  const std::string client = (*ports)->outPorts.at(0)->clientName();
  EXPECT_EQ((*ports)->outPorts.at(1)->clientName(), client);
  auto ours = portNames(driver.inputs());
  EXPECT_GE(testing::indexOf(ours, client + ":out"), 0);
  EXPECT_GE(testing::indexOf(ours, client + ":out-2"), 0);
  // Output index 0 is port ib, index 1 port ia.
  auto outs = (*ports)->outputList();
  outs[0]->setChannel(2);
  outs[0]->noteOn(60, 100);
  outs[1]->setChannel(3);
  outs[1]->noteOn(61, 90);
  outs[1]->noteOn(61, 90);  // the port writer does not repeat a sounding key
  outs[1]->noteOff(61);
  ASSERT_TRUE(b.waitFor(2, 2s));
  ASSERT_TRUE(a.waitFor(3, 2s));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(b.size(), 2u);
  EXPECT_EQ(hex(b.entries()[1].bytes), "92 3C 64");
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(hex(a.entries()[1].bytes), "93 3D 5A");
  EXPECT_EQ(hex(a.entries()[2].bytes), "93 3D 00");

  // The listing names every port, numbered as the settings count them.
  std::string listing;
  dialogMidiOutputs([&](const std::string& m) { listing = m; }, (*ports)->driver.get(), "x.sf2");
  EXPECT_EQ(listing.rfind("Available MIDI outputs:\n", 0), 0u) << listing;
  EXPECT_NE(listing.find(strprintf("\n[%d] %s", ia, a.portName().c_str())), std::string::npos) << listing;
  EXPECT_NE(listing.find(strprintf("\n[%d] %s", ib, b.portName().c_str())), std::string::npos) << listing;
  (*ports)->close();
  (*ports)->close();  // closing twice is harmless
}

// A JACK output plays each message at the time it belongs to, never before one sent
// earlier, and closing lets what it still holds leave first.
TEST(JackPorts, AnOutputPlaysEachMessageAtItsTimeInOrderAndDrainsOnClose) {
  NEED_JACK();
  midiRecorder synth(uniqueClientName("synth"));
  midiDriver driver(midiApi::jack);
  auto outs = driver.outputs();
  ASSERT_TRUE(outs.ok()) << outs.err().text;
  int index = testing::indexOf(portNames(outs), synth.portName());
  ASSERT_GE(index, 0);
  auto port = (*outs)[static_cast<size_t>(index)];
  ASSERT_TRUE(port->open().ok());

  using clock = std::chrono::steady_clock;
  auto t0 = clock::now() + 50ms;
  auto send = [&](uint8_t key, clock::time_point at) {
    std::vector<uint8_t> m{0x90, key, 100};
    ASSERT_TRUE(port->send(m, at).ok());
  };
  send(1, {});             // no time: at once
  send(2, t0);
  send(3, t0 + 60ms);
  send(4, t0 + 30ms);      // stamped before the one sent ahead of it: waits for it
  send(5, t0 - 1s);        // long past: as soon as the ones before it have left
  send(6, t0 + 300ms);     // still queued when the port closes
  port->close();

  auto got = synth.entries();
  ASSERT_EQ(got.size(), 6u);
  for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i].bytes[1], i + 1) << "message " << i;
  auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  // Spacing follows the stamps; the lead is the same for every message. Bounds are
  // loose: a loaded machine runs JACK's cycles late.
  EXPECT_LT(ms(got[0].at - (t0 - 50ms)), 40.0);
  EXPECT_GT(ms(got[1].at - got[0].at), 30.0);
  EXPECT_NEAR(ms(got[2].at - got[1].at), 60.0, 15.0);
  EXPECT_LT(ms(got[4].at - got[2].at), 5.0);
  EXPECT_NEAR(ms(got[5].at - got[1].at), 300.0, 30.0);
}

TEST(JackPorts, KeyboardInputIsDecodedQueuedAndDrainedToDialogOrKeymap) {
  NEED_JACK();
  midiKeyboard keys(uniqueClientName("keys"));
  midiDriver driver(midiApi::jack);
  auto names = portNames(driver.inputs());
  int ik = testing::indexOf(names, keys.portName());
  ASSERT_GE(ik, 0) << keys.portName();

  std::vector<std::string> messages;
  auto bad = openMidiPorts(portSettings(50, "-1"), [&](const std::string& m) { messages.push_back(m); });
  ASSERT_TRUE(bad.ok());
  EXPECT_EQ(messages, std::vector<std::string>{strprintf("MIDI input port index 50 out of range [0, %zu].",
                                                         names.size() - 1)});
  EXPECT_FALSE((*bad)->input);

  auto ports = openMidiPorts(portSettings(ik, "-1"), [](const std::string&) {});
  ASSERT_TRUE(ports.ok()) << ports.err().text;
  ASSERT_TRUE((*ports)->input);
  std::this_thread::sleep_for(30ms);  // the new connection carries messages from the next cycle on
  auto& queue = (*ports)->inputQueue;
  auto sendAll = [&] {
    keys.send({0x90, 60, 0});   // velocity 0: a note-off
    keys.send({0xF8});          // timing clock: not queued
    keys.send({0x91, 62, 64});
    keys.send({0xFE});          // active sensing: not queued
    keys.send({0xB0, 1, 5});
  };
  auto waitQueued = [&](size_t n) {
    for (int i = 0; i < 400 && queue.size() < n; i++) std::this_thread::sleep_for(5ms);
    return queue.size();
  };
  auto sent = std::chrono::steady_clock::now();
  sendAll();
  ASSERT_EQ(waitQueued(3), 3u);
  auto queued = std::chrono::steady_clock::now();
  std::vector<std::string> toKeymap, toDialog;
  int redraws = 0;
  bool shown = false;
  // Each message carries the moment it arrived: after it was sent (less the JACK
  // period the frame stands for) and before it was seen queued.
  std::vector<std::chrono::steady_clock::time_point> arrivals;
  midiInputSinks sinks{[&] { return shown; }, [&](const midiBytes& m) { toDialog.push_back(hex(m)); },
                       [&](const timedMidiBytes& m) {
                         toKeymap.push_back(hex(m.bytes));
                         arrivals.push_back(m.at);
                       },
                       [&] { redraws++; }};
  drainMidiInput(queue, sinks);
  ASSERT_EQ(arrivals.size(), 2u);
  for (auto at : arrivals) {
    EXPECT_GE(at, sent - 5ms);
    EXPECT_LE(at, queued);
  }
  EXPECT_EQ(toKeymap, (std::vector<std::string>{"80 3C 00", "91 3E 40"}));
  EXPECT_TRUE(toDialog.empty());
  shown = true;
  sendAll();
  ASSERT_EQ(waitQueued(3), 3u);
  drainMidiInput(queue, sinks);
  EXPECT_EQ(toDialog, (std::vector<std::string>{"80 3C 00", "91 3E 40", "B0 01 05"}));
  EXPECT_EQ(redraws, 3);
  EXPECT_EQ(queue.size(), 0u);

  // A burst beyond the queue's capacity loses the excess.
  for (int i = 0; i < 150; i++) keys.send({0x90, static_cast<uint8_t>(i % 128), 1});
  waitQueued(100);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(queue.size(), midiPorts::inputQueueCapacity);
  (*ports)->close();
}

// A song of 16th notes on four tracks at 140 BPM, retuned to quarter tones.
std::unique_ptr<song> sixteenths(int seconds) {
  auto s = newSong();
  trackEvent tempo;
  tempo.Type = tempoChangeEvent;
  tempo.FloatData = 140.0;
  s->Tracks[0]->Events.push_back(tempo);
  int steps = seconds * 140 * 4 / 60;
  for (int t = 0; t < 4; t++) {
    for (int k = 0; k < steps; k++) {
      trackEvent n;
      n.Tick = k * 240;
      n.Type = noteOnEvent;
      n.FloatData = 60 + 3 * t + (k % 4) * 0.5;
      n.ByteData1 = 90;
      s->Tracks[t]->Events.push_back(n);
    }
    trackEvent off;
    off.Tick = steps * 240;
    off.Type = noteOffEvent;
    s->Tracks[t]->Events.push_back(off);
  }
  s->renumberTracks();
  return s;
}

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// What a port should receive: the song played offline through a port writer, after
// the system-on that opening the port sends.
std::vector<std::string> offlineMessages(song& s, const playerOptions& options = {}) {
  std::vector<std::string> expected = {"F0 7E 7F 09 01 F7"};
  portWriter offline([&](std::span<const uint8_t> m, auto) {
    expected.push_back(hex({m.begin(), m.end()}));
    return error();
  });
  auto p = newPlayer(s, {&offline}, false, options);
  p->broadcastPitchBendRPN();
  playerSignal start;
  start.typ = signalPlayFrom;
  p->handle(start);
  EXPECT_EQ(p->polyErrCount, 0);
  for (auto& t : s.Tracks) t->midiChannel = 255;
  return expected;
}

// Plays the whole song in real time on the player's own thread; returns when it ended.
void playToTheEnd(player& p) {
  p.sendStopping = true;
  std::thread t([&] { p.run(); });
  playerSignal start;
  start.typ = signalPlayFrom;
  EXPECT_TRUE(p.signal.send(start));
  EXPECT_TRUE(p.stopping.receive());
  p.close();
  t.join();
}

// The program's own ports are marked in both listings and never opened: an index that
// names one is a message. Another Orelune program's port is marked too, and opens.
TEST(JackPorts, OwnPortsAreMarkedAndRefused) {
  NEED_JACK();
  midiKeyboard keys(uniqueClientName("keys"));
  midiRecorder otherProgram(midiClientName() + "-c9000");
  midiDriver probe(midiApi::jack);
  int ik = testing::indexOf(portNames(probe.inputs()), keys.portName());
  auto first = openMidiPorts(portSettings(ik, "-1"), [](const std::string&) {});
  ASSERT_TRUE(first.ok()) << first.err().text;
  ASSERT_TRUE((*first)->input);
  const std::string ownIn = (*first)->input->clientName() + ":in";
  auto outNames = portNames(probe.outputs());
  int iOwn = testing::indexOf(outNames, ownIn), iOther = testing::indexOf(outNames, otherProgram.portName());
  ASSERT_GE(iOwn, 0) << ownIn;
  ASSERT_GE(iOther, 0);
  std::string listing;
  dialogMidiOutputs([&](const std::string& m) { listing = m; }, (*first)->driver.get(), "x.sf2");
  EXPECT_NE(listing.find(strprintf("\n[%d] %s (this program)\n", iOwn, ownIn.c_str())), std::string::npos) << listing;
  EXPECT_NE(listing.find(strprintf("\n[%d] %s (Orelune)\n", iOther, otherProgram.portName().c_str())),
            std::string::npos) << listing;

  std::vector<std::string> messages;
  auto second = openMidiPorts(portSettings(-1, strprintf("%d %d", iOwn, iOther)),
                              [&](const std::string& m) { messages.push_back(m); });
  ASSERT_TRUE(second.ok()) << second.err().text;
  EXPECT_EQ(messages, std::vector<std::string>{strprintf(
                          "MIDI output port index %d is this program's own port (%s); it was not opened.", iOwn,
                          ownIn.c_str())});
  ASSERT_EQ((*second)->outPorts.size(), 1u);
  EXPECT_EQ((*second)->outPorts[0]->name(), otherProgram.portName());
  EXPECT_TRUE(otherProgram.waitFor(1, 2s));

  const std::string ownOut = (*second)->outPorts[0]->clientName() + ":out";
  int iOwnOut = testing::indexOf(portNames(probe.inputs()), ownOut);
  ASSERT_GE(iOwnOut, 0) << ownOut;
  dialogMidiInputs([&](const std::string& m) { listing = m; }, *(*first)->driver);
  EXPECT_NE(listing.find(strprintf("\n[%d] %s (this program)", iOwnOut, ownOut.c_str())), std::string::npos) << listing;
  EXPECT_NE(listing.find(strprintf("\n[%d] %s\n", ik, keys.portName().c_str())), std::string::npos) << listing;
  messages.clear();
  auto third = openMidiPorts(portSettings(iOwnOut, "-1"), [&](const std::string& m) { messages.push_back(m); });
  ASSERT_TRUE(third.ok()) << third.err().text;
  EXPECT_FALSE((*third)->input);
  EXPECT_EQ(messages, std::vector<std::string>{strprintf(
                          "MIDI input port index %d is this program's own port (%s); it was not opened.", iOwnOut,
                          ownOut.c_str())});
}

// A server that goes away and comes back (a restarted jackd or PipeWire): libjack
// frees the clients of the old one when the next client opens, and the ports of the
// old one then close without touching them, while the new server's ports work.
TEST(JackPorts, PortsOfAServerThatWentAwayCloseSafelyAfterItCameBack) {
  NEED_JACK();
  struct restoreEnvironment {
    std::string server = std::getenv("JACK_DEFAULT_SERVER"), client = midiClientName();
    ~restoreEnvironment() {
      ::setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
      ::setenv("ORELUNE_MIDI_CLIENT_NAME", client.c_str(), 1);
    }
  } restore;
  testing::jackServer first;
  ASSERT_EQ(first.start(), "");
  auto oldSynth = std::make_unique<midiRecorder>(uniqueClientName("old"));
  auto oldPorts = openPortsTo(*oldSynth);
  ASSERT_TRUE(oldPorts.ok()) << oldPorts.err().text;
  ASSERT_TRUE(oldSynth->waitFor(1, 2s));
  first.stop();
  auto oldPort = (*oldPorts)->outPorts.at(0);
  const std::vector<uint8_t> note{0x90, 60, 100};
  for (int i = 0; i < 500 && oldPort->send(note).ok(); i++) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(oldPort->send(note).ok()) << "the port did not notice that its server went away";

  testing::jackServer second;  // its first client frees the old ones
  ASSERT_EQ(second.start(), "");
  midiRecorder synth(uniqueClientName("new"));
  auto ports = openPortsTo(synth);
  ASSERT_TRUE(ports.ok()) << ports.err().text;
  EXPECT_TRUE(synth.waitFor(1, 2s));
  (*oldPorts)->close();
  oldSynth.reset();
  ASSERT_TRUE((*ports)->outPorts.at(0)->send(note).ok());
  EXPECT_TRUE(synth.waitFor(2, 2s));
  EXPECT_EQ(hex(synth.entries().back().bytes), "90 3C 64");
  (*ports)->close();
}

TEST(JackPlayback, RealTimePlaybackReachesTheRecorderInOrderAndOnTime) {
  NEED_JACK();
  int seconds = 5;
  if (const char* e = std::getenv("ORELUNE_JACK_SONG_SECONDS")) seconds = std::max(1, std::atoi(e));
  auto s = sixteenths(seconds);

  std::vector<std::string> expected = offlineMessages(*s);

  midiRecorder synth(uniqueClientName("synth"));
  auto ports = openPortsTo(synth);
  ASSERT_TRUE(ports.ok()) << ports.err().text;

  // The port's writer, also noting when each note-on left the player.
  std::vector<std::chrono::steady_clock::time_point> sent;
  auto port = (*ports)->outPorts.at(0);
  portWriter timed([&](std::span<const uint8_t> m, std::chrono::steady_clock::time_point at) {
    if ((m[0] & 0xF0) == 0x90 && m[2] > 0) sent.push_back(std::chrono::steady_clock::now());
    return port->send(m, at);
  });
  auto p = newPlayer(*s, {&timed}, true);
  playToTheEnd(*p);
  ASSERT_TRUE(synth.waitFor(expected.size(), 5s)) << synth.size() << " of " << expected.size();
  std::this_thread::sleep_for(50ms);
  (*ports)->close();

  auto got = synth.entries();
  ASSERT_EQ(got.size(), expected.size());
  std::vector<double> errors;
  std::vector<midiRecorder::entry> notes;
  for (size_t i = 0; i < got.size(); i++) {
    ASSERT_EQ(hex(got[i].bytes), expected[i]) << "message " << i;
    if ((got[i].bytes[0] & 0xF0) == 0x90 && got[i].bytes[2] > 0) notes.push_back(got[i]);
  }
  // The k-th note-on belongs to step k / 4; its ideal time follows from the tempo.
  ASSERT_EQ(sent.size(), notes.size());
  std::vector<double> sendErrors;
  for (size_t k = 0; k < notes.size(); k++) {
    double ideal = static_cast<double>(durationFromTicks(static_cast<int64_t>(k / 4) * 240, 140.0)) / 1e6;
    errors.push_back(std::chrono::duration<double, std::milli>(notes[k].at - notes[0].at).count() - ideal);
    sendErrors.push_back(std::chrono::duration<double, std::milli>(sent[k] - sent[0]).count() - ideal);
  }
  auto stats = [](const std::vector<double>& errs) {
    std::vector<double> a;
    for (double e : errs) a.push_back(std::abs(e));
    return std::array<double, 3>{percentile(a, 0.5), percentile(a, 0.99), *std::max_element(a.begin(), a.end())};
  };
  auto [median, p99, worst] = stats(errors);
  auto [sMedian, sP99, sWorst] = stats(sendErrors);
  double drift = errors.back();
  std::printf("JACK playback timing over %d s, %zu note-ons: arrival |error| median %.3f ms, p99 %.3f ms, max %.3f ms; "
              "drift first to last note %.3f ms (leaving the player: median %.3f ms, p99 %.3f ms, max %.3f ms)\n",
              seconds, notes.size(), median, p99, worst, drift, sMedian, sP99, sWorst);
  RecordProperty("median_ms", strprintf("%.3f", median));
  RecordProperty("p99_ms", strprintf("%.3f", p99));
  RecordProperty("max_ms", strprintf("%.3f", worst));
  RecordProperty("drift_ms", strprintf("%.3f", drift));
  // Real time is not asserted tightly here (the figures are measured above); a
  // drift of a whole step would mean the schedule is lost.
  EXPECT_LT(std::abs(drift), 100.0);
}

// A loop of the song's first two beats (at 140 BPM) for three passes and more: every
// pass has the range's notes once, pass n starts n range lengths after the first,
// the first note of a pass is as punctual as the others, and no note hangs.
TEST(JackPlayback, ALoopsPassesFollowOneLengthApartAndEndEveryNote) {
  NEED_JACK();
  auto s = sixteenths(4);
  const int64_t end = 1920, step = 240, perPass = end / step * 4;
  midiRecorder synth(uniqueClientName("synth"));
  auto ports = openPortsTo(synth);
  ASSERT_TRUE(ports.ok()) << ports.err().text;
  auto p = newPlayer(*s, (*ports)->outputList(), true);
  std::thread t([&] { p->run(); });
  ASSERT_TRUE(p->signal.send({.typ = signalPlayLoop, .tick = 0, .loopEnd = end}));
  auto noteOns = [&] {
    auto all = synth.entries();
    std::vector<midiRecorder::entry> ons;
    for (auto& e : all)
      if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) ons.push_back(e);
    return ons;
  };
  for (int i = 0; i < 800 && noteOns().size() < static_cast<size_t>(3 * perPass + 4); i++) std::this_thread::sleep_for(5ms);
  p->stop();
  p->close();
  t.join();
  std::this_thread::sleep_for(50ms);
  (*ports)->close();

  auto ons = noteOns();
  ASSERT_GE(ons.size(), static_cast<size_t>(3 * perPass + 4));
  ons.resize(3 * perPass + 4);  // three whole passes and the first step of the fourth
  // Note-on k is step k / 4 of pass k / perPass; each pass plays the range's pitches in order.
  std::vector<double> errors;
  for (size_t k = 0; k < ons.size(); k++) {
    int64_t pass = static_cast<int64_t>(k) / perPass, inPass = static_cast<int64_t>(k) % perPass;
    EXPECT_EQ(ons[k].bytes[1], ons[static_cast<size_t>(inPass)].bytes[1]) << "note " << k;
    double ideal = static_cast<double>(pass * durationFromTicks(end, 140.0) + durationFromTicks(inPass / 4 * step, 140.0)) / 1e6;
    errors.push_back(std::chrono::duration<double, std::milli>(ons[k].at - ons[0].at).count() - ideal);
  }
  // Every note-on has its note-off on the same channel and key by the end.
  std::map<std::pair<int, int>, int> sounding;
  for (auto& e : synth.entries()) {
    if ((e.bytes[0] & 0xE0) != 0x80) continue;
    bool on = (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0;
    sounding[{e.bytes[0] & 0x0F, e.bytes[1]}] += on ? 1 : -1;
  }
  for (auto& [key, n] : sounding) EXPECT_EQ(n, 0) << "channel " << key.first << " key " << key.second;
  std::vector<double> rest, starts;
  for (size_t k = 0; k < errors.size(); k++) {
    bool passStart = k % static_cast<size_t>(perPass) < 4 && k >= static_cast<size_t>(perPass);
    (passStart ? starts : rest).push_back(std::abs(errors[k]));
  }
  double p99 = percentile(rest, 0.99), worstStart = *std::max_element(starts.begin(), starts.end());
  std::printf("JACK loop timing, %zu note-ons over 3 passes: first notes of passes 2-4 |error| max %.3f ms "
              "(pass 2: %.3f ms); the other notes p99 %.3f ms, max %.3f ms\n",
              ons.size(), worstStart, starts[0], p99, *std::max_element(rest.begin(), rest.end()));
  RecordProperty("pass_start_max_ms", strprintf("%.3f", worstStart));
  RecordProperty("rest_p99_ms", strprintf("%.3f", p99));
  // Loose bounds (the figures are printed above): a pass a step early or late, or
  // waiting on a gap, would be 107 ms off.
  EXPECT_LT(worstStart, 50.0);
  EXPECT_LT(std::abs(errors.back()), 50.0);
}

// An output whose MidiOutTuning word is mts: the port receives the tuning program
// selection and the single-note tuning changes, byte for byte as played offline, and
// 30 notes of one virtual channel sound at once on one MIDI channel.
TEST(JackPlayback, AnMtsOutputReceivesItsTuningMessages) {
  NEED_JACK();
  auto s = newSong();
  for (int t = 0; t < 30; t++) {
    trackEvent n;
    n.Tick = t * 20;
    n.Type = noteOnEvent;
    n.FloatData = 48 + t * 0.5 + (t % 3) * 0.01;
    n.ByteData1 = 90;
    s->Tracks.push_back(newTrack(t));
    s->Tracks[t]->Events.push_back(n);
    trackEvent off;
    off.Tick = 960;
    off.Type = noteOffEvent;
    s->Tracks[t]->Events.push_back(off);
  }
  s->renumberTracks();

  midiRecorder synth(uniqueClientName("mts"));
  // The word goes with its entry: the skipped entry -1 has the first one.
  settings cfg = portSettings(-1, "-1");
  cfg.MidiOutTuning = "bend mts";
  auto ports = openPortsTo(synth, cfg);
  ASSERT_TRUE(ports.ok()) << ports.err().text;
  ASSERT_EQ((*ports)->tunings, std::vector<tuningMethod>{tuningMethod::mts});
  playerOptions options{.tunings = (*ports)->tunings};

  std::vector<std::string> expected = offlineMessages(*s, options);
  auto count = [&](auto&& pred) { return std::count_if(expected.begin(), expected.end(), pred); };
  EXPECT_EQ(count([](const std::string& m) { return m.starts_with("F0 7F 7F 08 02"); }), 30);
  EXPECT_EQ(count([](const std::string& m) { return m.starts_with("90 ") && !m.ends_with(" 00"); }), 30);

  auto p = newPlayer(*s, (*ports)->outputList(), true, options);
  playToTheEnd(*p);
  ASSERT_TRUE(synth.waitFor(expected.size(), 5s)) << synth.size() << " of " << expected.size();
  std::this_thread::sleep_for(50ms);
  (*ports)->close();
  auto got = synth.entries();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(hex(got[i].bytes), expected[i]) << "message " << i;
}

}  // namespace
}  // namespace orel
