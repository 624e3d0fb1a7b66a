// A JACK output across changes of the server's buffer size while messages flow: the
// server switches between 1024 and 64 frames twenty times, and a recorder counts what
// arrives. Nothing may be lost or reordered, and no note struck twice, both where the
// server keeps every cycle (jackd with --sync) and where it discards the cycle written
// before a change, as a server may that clears the ports' buffers before the peer read
// them: the recorder then plays that server and drops the cycle itself.

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "integration/jack_support.h"
#include "midi/midi_jack.h"

namespace orel {
namespace {

using namespace std::chrono_literals;
using testing::uniqueClientName;

class cycleRecorder : public testing::jackTestClient {
 public:
  cycleRecorder(const std::string& name, bool dropCycleBeforeChange) : drop_(dropCycleBeforeChange) {
    open(name, "in", true, &cycleRecorder::process);
  }
  ~cycleRecorder() { close(); }
  std::vector<std::vector<uint8_t>> kept() const {
    std::lock_guard lock(mu_);
    return kept_;
  }
  int cyclesAt(jack_nframes_t frames) const {
    std::lock_guard lock(mu_);
    auto it = cycles_.find(frames);
    return it == cycles_.end() ? 0 : it->second;
  }
  int dropped() const {
    std::lock_guard lock(mu_);
    return dropped_;
  }

 private:
  static int process(uint32_t frames, void* self) {
    auto* r = static_cast<cycleRecorder*>(self);
    void* buffer = jack_port_get_buffer(r->port_, frames);
    std::lock_guard lock(r->mu_);
    // The last cycle is kept once this one shows it was not the one before a change.
    if (r->drop_ && frames != r->lastFrames_ && r->lastFrames_ != 0) {
      r->dropped_ += static_cast<int>(r->pending_.size());
    } else {
      r->kept_.insert(r->kept_.end(), r->pending_.begin(), r->pending_.end());
    }
    r->pending_.clear();
    r->lastFrames_ = frames;
    r->cycles_[frames]++;
    jack_nframes_t n = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < n; i++) {
      jack_midi_event_t e;
      if (jack_midi_event_get(&e, buffer, i) == 0) r->pending_.emplace_back(e.buffer, e.buffer + e.size);
    }
    return 0;
  }

  const bool drop_;
  mutable std::mutex mu_;
  std::vector<std::vector<uint8_t>> kept_, pending_;
  std::map<jack_nframes_t, int> cycles_;
  jack_nframes_t lastFrames_ = 0;
  int dropped_ = 0;
};

// The flow: a numbered controller message every step, a note-on every fourth step and
// its note-off two steps later; keys come round again after 128 notes.
std::vector<uint8_t> controllerOf(int step) {
  return {uint8_t(0xB0 | ((step >> 14) & 0x0F)), uint8_t((step >> 7) & 0x7F), uint8_t(step & 0x7F)};
}
int stepOf(const std::vector<uint8_t>& m) { return ((m[0] & 0x0F) << 14) | (m[1] << 7) | m[2]; }
uint8_t keyOf(int step) { return uint8_t((step / 4) % 128); }

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(JackBufferSize, MessagesFlowingAcrossTwentyChangesArriveInOrderAndNoNoteTwice) {
  NEED_JACK();
  jack_status_t status{};
  jack_client_t* control = jack_client_open(uniqueClientName("bufsize").c_str(), JackNoStartServer, &status);
  ASSERT_NE(control, nullptr);
  const jack_nframes_t before = jack_get_buffer_size(control);
  struct restore {
    jack_client_t* c;
    jack_nframes_t size;
    ~restore() {
      jack_set_buffer_size(c, size);
      jack_client_close(c);
    }
  } restoreSize{control, before};

  for (bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "the server drops the cycle before a change" : "the server keeps every cycle");
    ASSERT_EQ(jack_set_buffer_size(control, 1024), 0);
    cycleRecorder recorder(uniqueClientName("synth"), drop);
    auto client = jackMidiClient::open(uniqueClientName("out"));
    ASSERT_TRUE(client.ok()) << client.err().text;
    auto port = (*client)->openOutput(recorder.portName());
    ASSERT_TRUE(port.ok()) << port.err().text;

    std::atomic<bool> flowing{true};
    std::atomic<int> steps{0};
    std::thread sender([&] {
      for (int step = 0; flowing; step++) {
        (void)(*port)->send(controllerOf(step));
        if (step % 4 == 0) (void)(*port)->send(std::vector<uint8_t>{0x91, keyOf(step), 100});
        if (step % 4 == 2) (void)(*port)->send(std::vector<uint8_t>{0x81, keyOf(step), 0});
        steps = step + 1;
        std::this_thread::sleep_for(200us);  // the pace of the flow
      }
    });
    // Each size runs a few cycles before the next change, so every change is one the
    // output's cycles go through.
    for (int change = 0; change < 20; change++) {
      const jack_nframes_t size = change % 2 ? 1024 : 64;
      const int seen = recorder.cyclesAt(size);
      ASSERT_EQ(jack_set_buffer_size(control, size), 0);
      ASSERT_TRUE(waitUntil([&] { return recorder.cyclesAt(size) >= seen + 3; }, 10s)) << "size " << size;
    }
    flowing = false;
    sender.join();
    // The last note of the flow may still be sounding: end it, and wait for it.
    const int last = steps - 1;
    if (last % 4 < 2) {
      ASSERT_TRUE((*port)->send(std::vector<uint8_t>{0x81, keyOf(last - last % 4), 0}).ok());
    }
    ASSERT_TRUE((*port)->send(controllerOf(last + 1)).ok());
    ASSERT_TRUE(waitUntil([&] {
      auto got = recorder.kept();
      return !got.empty() && (got.back()[0] & 0xF0) == 0xB0 && stepOf(got.back()) == last + 1;
    }, 10s));
    (*port)->close();

    // Controllers: each arrives, first in the order sent; a repeat is harmless.
    std::set<int> arrived;
    int lost = 0, reordered = 0, repeated = 0, struckTwice = 0, notes = 0;
    int newest = -1;
    std::array<bool, 128> sounding{};
    for (const auto& m : recorder.kept()) {
      if ((m[0] & 0xF0) == 0xB0) {
        int step = stepOf(m);
        if (!arrived.insert(step).second) {
          repeated++;
          continue;
        }
        if (step < newest) reordered++;
        newest = std::max(newest, step);
      } else if (m[0] == 0x91) {
        notes++;
        if (sounding[m[1]]) struckTwice++;
        sounding[m[1]] = true;
      } else if (m[0] == 0x81) {
        sounding[m[1]] = false;
      }
    }
    for (int step = 0; step <= last + 1; step++) lost += !arrived.count(step);
    const int sentNotes = (last + 4) / 4;
    std::printf("%s: %d steps, %d messages dropped by the recorder; controllers lost %d, reordered %d, repeated %d; "
                "notes %d of %d, struck twice %d\n",
                drop ? "dropping" : "keeping", last + 2, recorder.dropped(), lost, reordered, repeated, notes,
                sentNotes, struckTwice);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(reordered, 0);
    EXPECT_EQ(struckTwice, 0);
    for (int key = 0; key < 128; key++) EXPECT_FALSE(sounding[key]) << "key " << key << " left sounding";
    // A kept cycle is never sent again, so every note arrives; a dropped one loses its
    // note-ons rather than strike a note twice.
    if (!drop) {
      EXPECT_EQ(notes, sentNotes);
    }
  }
}

}  // namespace
}  // namespace orel
