#include "app/midi_ports.h"

#include "platform/format.h"
#include "platform/midi_decode.h"
#include "playback/system_messages.h"
#include "settings/settings.h"

namespace orel {

std::vector<midiWriter*> midiPorts::outputList() const {
  std::vector<midiWriter*> out;
  for (const auto& w : writers) out.push_back(w.get());
  return out;
}

void midiPorts::close() {
  for (auto it = outPorts.rbegin(); it != outPorts.rend(); ++it) (*it)->close();
  if (input) {
    input->cancel();
    input->close();
  }
  if (driver) driver->close();
}

result<std::unique_ptr<midiPorts>> openMidiPorts(const settings& cfg, const messageFunc& message) {
  auto made = midiDriver::create();
  if (!made) return made.err();
  auto ports = std::make_unique<midiPorts>();
  ports->driver = std::move(*made);
  midiDriver& driver = *ports->driver;

  if (cfg.MidiInPortNumber >= 0) {
    auto ins = driver.inputs();
    if (!ins) return ins.err();
    int64_t count = static_cast<int64_t>(ins->size());
    if (cfg.MidiInPortNumber < count) {
      auto port = (*ins)[static_cast<size_t>(cfg.MidiInPortNumber)];
      if (error e = port->open()) return e;
      ports->input = port;
      // RtMidi's thread only decodes and offers; a full queue drops the message.
      midiPorts* owner = ports.get();
      if (error e = port->listen([owner](std::span<const uint8_t> m) {
            if (auto decoded = decodeMidiInput(m); decoded && owner->inputQueue.tryPush(std::move(*decoded)))
              if (auto wake = owner->onInput.load()) wake();
          }))
        return e;
    } else {
      message(strprintf("MIDI input port index %lld out of range [%d, %lld].",
                        static_cast<long long>(cfg.MidiInPortNumber), 0, static_cast<long long>(count - 1)));
    }
  }

  std::vector<int64_t> numbers;
  if (auto parsed = cfg.parsedMidiOutPortNumbers()) numbers = *parsed;
  else message("Could not parse MidiOutPortNumber setting.");

  auto entryTunings = cfg.midiOutTunings(numbers.size());
  for (size_t entry = 0; entry < numbers.size(); entry++) {
    int64_t n = numbers[entry];
    if (n < 0) continue;
    auto outs = driver.outputs();
    if (!outs) return outs.err();
    int64_t count = static_cast<int64_t>(outs->size());
    if (n >= count) {
      message(strprintf("MIDI output port index %lld out of range [%d, %lld].", static_cast<long long>(n), 0,
                        static_cast<long long>(count - 1)));
      continue;
    }
    auto port = (*outs)[static_cast<size_t>(n)];
    if (error e = port->open()) return e;
    ports->outPorts.push_back(port);
    auto writer = std::make_unique<portWriter>([port](std::span<const uint8_t> m) { return port->send(m); });
    sendSystemOn(*writer, 0);
    ports->writers.push_back(std::move(writer));
    ports->tunings.push_back(entryTunings[entry]);
  }
  if (ports->writers.empty()) {
    ports->writers.push_back(std::make_unique<discardingWriter>());
    ports->tunings.push_back(tuningMethod::bend);
  }
  return ports;
}

void drainMidiInput(boundedQueue<midiBytes>& queue, const midiInputSinks& sinks) {
  while (auto m = queue.tryPop()) {
    if (m->empty()) continue;
    if (sinks.dialogShown && sinks.dialogShown()) {
      if (sinks.toDialog) sinks.toDialog(*m);
      if (sinks.requestRedraw) sinks.requestRedraw();
      continue;
    }
    uint8_t kind = (*m)[0] & 0xF0;
    if ((kind == 0x80 || kind == 0x90) && sinks.toKeymap) sinks.toKeymap(*m);
  }
}

namespace {

template <class Port>
void showPorts(const messageFunc& message, const result<std::vector<std::shared_ptr<Port>>>& ports,
               const char* heading) {
  if (!ports) {
    message(ports.err().text);
    return;
  }
  std::string text = heading;
  for (const auto& p : *ports) text += strprintf("\n[%u] %s", p->number(), p->name().c_str());
  message(text);
}

}  // namespace

void dialogMidiInputs(const messageFunc& message, midiDriver& driver) {
  showPorts(message, driver.inputs(), "Available MIDI inputs:");
}

void dialogMidiOutputs(const messageFunc& message, midiDriver& driver) {
  showPorts(message, driver.outputs(), "Available MIDI outputs:");
}

}  // namespace orel
