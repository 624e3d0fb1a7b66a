#pragma once
// The player: turns the song into MIDI messages in time. It is driven only by
// signals on its queue; each is handled completely, under the song's mutex,
// before the next. The interactive player waits in real time between steps and
// writes to the opened ports; the export player runs its steps without waiting.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/queue.h"
#include "platform/redraw_flag.h"
#include "playback/channel_state.h"
#include "playback/heard_notes.h"
#include "playback/play_clock.h"
#include "playback/signal.h"
#include "song/song.h"

namespace orel {

// The wait for n ticks at a tempo: n x 60,000,000,000 / 960 ns at 1 BPM, divided
// by the tempo and truncated. Tempos that are not positive wait as long as possible.
int64_t durationFromTicks(int64_t ticks, double bpm);

// What a player is made with, from the settings.
struct playerOptions {
  int64_t pitchBendSemitones = 24;  // the bend range of every mode but MT-32
  std::vector<tuningMethod> tunings;  // by output index; bend for outputs beyond the list
  // The metronome's clicks: GM drum keys of a bar's first beat and of the others, their
  // velocities, and the beats of a bar (counted from tick 0).
  int64_t beatsPerBar = 4;
  uint8_t accentKey = 76, beatKey = 77;
  uint8_t accentVelocity = 110, beatVelocity = 80;
  // The method of an output index; an index beyond the outputs plays on the last one.
  tuningMethod tuningOf(int output) const {
    if (tunings.empty()) return tuningMethod::bend;
    return tunings[std::min<size_t>(static_cast<size_t>(std::max(output, 0)), tunings.size() - 1)];
  }
};

struct player {
  orel::song& song;
  const bool realtime;
  const playerOptions options;
  std::atomic<int64_t> lastTick{0};  // the play position; the main loop reads it to draw
  int64_t lastEvtTick = 0;
  // Per track index, the next event tick after lastTick. Steps are scheduled on
  // the player's own thread, so nothing else reads it and it needs no lock.
  std::vector<int64_t> horizon;
  double bpm = 120.0;
  playerSignalQueue signal;
  chan<bool> stopping;
  // The stop that the end of the song causes is acknowledged on `stopping` too
  // (for callers that start playback and wait for it to end).
  std::atomic<bool> sendStopping{false};
  std::vector<midiOutput> outputs;
  std::array<channelState, 16> virtChannels;
  redrawFlag* redrawChan = nullptr;
  std::atomic<int64_t> polyErrCount{0};
  std::optional<int> exportOutput;
  int64_t world = 0;
  // A click on every beat while playing, on the drum channel of output 0; set by the
  // main thread, read at each step. The interactive player only: exports never click.
  std::atomic<bool> metronome{false};
  // Set while a loop plays (the status bar shows it).
  std::atomic<bool> looping{false};
  // Where playback is in time, for placing recorded notes.
  playClock clock;
  // Steps find events through the tracks' tick indexes instead of scanning the
  // tracks (off only to compare).
  bool useIndex = true;

  player(orel::song& s, const std::vector<midiWriter*>& writers, bool realtimePlayer, playerOptions opts = {});
  ~player();
  player(const player&) = delete;
  player& operator=(const player&) = delete;

  // The task body: the bend range to every output, then every signal until close.
  // The interactive player asks for real-time scheduling for its thread first.
  void run();
  // Ends run once the signal in hand is handled; senders fail from then on.
  void close();
  // Returns once playback has ended (the player acknowledged this very stop).
  void stop();
  // At exit, with run finished: ends every note and sends the bend range again.
  void cleanup();

  // Handles one signal (under the song's mutex), then the signals it caused
  // itself; in the export player that is the whole song from a start.
  void handle(const playerSignal& s);

  void broadcastPitchBendRPN();
  void playEvent(const trackEvent& e);
  void noteOff(int trackIndex, int64_t tick);
  void findTrackHorizon(int trackIndex);
  void findHorizon();
  std::pair<int64_t, bool> ticksToHorizon() const;
  // Plays the track's events in the range; a track that does not sound (muted, or
  // not soloed while another is) sends no note-ons, its other events still play.
  void playTrackEvents(int trackIndex, int64_t first, int64_t last);
  void determineVirtualChannelStates(int64_t tick);
  int trackOutput(const channelState& v) const;
  bendRange bendRangeOf(int64_t mode) const { return {getBendSemitones(mode, options.pitchBendSemitones)}; }
  bool trackOutputEnabled(const channelState& v) const;

  // When the pending step is due, in nanoseconds from the start of playback.
  int64_t pendingStepNs() const { return idealNs_; }

 private:
  bool handleLocked(const playerSignal& s);
  void stampOutputs(std::chrono::steady_clock::time_point t);
  void scheduleStep(bool afterEdit = false);
  // A note or drum note of a track that is not heard only ends the track's note.
  void playEventOn(const trackEvent& e, int trackIndex, bool heard = true);
  bool playable(int trackIndex);
  void playModeEvent(const trackEvent& e, channelState& v, midiOutput& o);
  void recordedNoteHeard(const trackEvent& e);
  void followEdit();
  // Whether the song's note is one that sounded already when it was recorded.
  bool heardAlready(const trackEvent& e, int trackIndex);
  void start(const playerSignal& s);
  void loopSeam();
  void playStartTick(bool nextPass = false);
  void countInStep();
  bool clicks() const { return realtime && metronome.load(); }
  void click(bool accent);
  void endClick();

  std::deque<playerSignal> followUps_;  // signals the player gives itself
  // The pending step of the interactive player and when it is due; run waits for it.
  std::optional<std::pair<std::chrono::steady_clock::time_point, playerSignal>> timed_;
  discardingWriter fallback_;
  std::vector<uint32_t> positions_;
  bool anySoloed_ = false;  // of the song, as the signal in hand found it
  std::set<int> warnedTracks_;  // tracks with a bad channel, reported once per playback
  std::chrono::steady_clock::time_point playStart_{};
  int64_t idealNs_ = 0;  // time of the pending step, from the start of playback
  // The last step played: its time and tick. After an edit, lastTick may lie further on.
  int64_t stepNs_ = 0;
  int64_t stepTick_ = 0;
  bool playing_ = false;
  // The range of the loop playing: [start, end); none while playing straight.
  std::optional<std::pair<int64_t, int64_t>> loop_;
  int64_t countInLeft_ = 0;     // clicks of the count-in still to come
  bool startAfterCountIn_ = false;  // the next step plays the start tick
  int clickKey_ = -1;           // the click still sounding on output 0, or -1
  heardNotes heard_;            // recorded notes ahead of the play position, sounded already
};

// A player for the song with one output per writer (a discarding one when the
// list is empty).
std::unique_ptr<player> newPlayer(orel::song& s, const std::vector<midiWriter*>& writers, bool realtime,
                                  playerOptions options = {});

// Channel-state predicates.
bool isPercussionChannel(const channelState& v);

}  // namespace orel
