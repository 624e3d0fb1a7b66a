#include "playback/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/realtime.h"
#include "platform/status.h"
#include "playback/system_messages.h"
#include "playback/tempo_map.h"
#include "midi/smf_writer.h"

namespace orel {
namespace {

constexpr int64_t noHorizon = std::numeric_limits<int64_t>::max();
// The longest wait of one step (about 115 days): bounds every sum of waits.
constexpr int64_t maxWaitNs = int64_t{10'000'000} * 1'000'000'000;

}  // namespace

int64_t durationFromTicks(int64_t ticks, double bpm) {
  if (ticks <= 0) return 0;
  if (!(bpm > 0)) return maxWaitNs;
  // 60,000,000,000 / 960 is exactly 62,500,000 ns per tick at 1 BPM.
  constexpr int64_t nsPerTick = 62'500'000;
  double num = ticks < std::numeric_limits<int64_t>::max() / nsPerTick ? static_cast<double>(ticks * nsPerTick)
                                                                        : static_cast<double>(ticks) * nsPerTick;
  double ns = num / bpm;
  if (!(ns < static_cast<double>(maxWaitNs))) return maxWaitNs;
  return static_cast<int64_t>(ns);
}

bool isPercussionChannel(const channelState& v) { return v.midiMin == 9 && v.midiMax == 9; }

player::player(orel::song& s, const std::vector<midiWriter*>& writers, bool realtimePlayer, playerOptions opts)
    : song(s), realtime(realtimePlayer), options(opts) {
  int64_t mode = s.MidiMode.load();
  std::vector<midiWriter*> ws = writers;
  if (ws.empty()) ws.push_back(&fallback_);
  for (midiWriter* w : ws) {
    midiOutput o;
    o.writer = w;
    for (int c = 0; c < 16; c++) o.channels[c] = newChannelState(mode, c);
    o.midiMode = mode;
    o.tuning = options.tuningOf(static_cast<int>(outputs.size()));
    outputs.push_back(o);
  }
  for (int c = 0; c < 16; c++) virtChannels[c] = newChannelState(mode, c);
}

player::~player() { close(); }

std::unique_ptr<player> newPlayer(orel::song& s, const std::vector<midiWriter*>& writers, bool realtime,
                                  playerOptions options) {
  return std::make_unique<player>(s, writers, realtime, options);
}

void player::run() {
  if (realtime) {
    nameThisThread("player");
    requestRealtimeScheduling();
  }
  {
    std::lock_guard lock(song.mu);
    broadcastPitchBendRPN();
  }
  for (;;) {
    std::optional<playerSignal> s;
    if (timed_) {
      // The step waits on this thread: a timer thread handing it over would add a
      // second wake-up, on another core, to every step. A step that is due goes
      // before any signal waiting.
      if (std::chrono::steady_clock::now() < timed_->first) s = signal.receiveUntil(timed_->first);
      if (!s && signal.closed()) return;
      if (!s) {
        s = timed_->second;
        timed_.reset();
      }
    } else {
      s = signal.receive();
      if (!s) return;
    }
    handle(*s);
  }
}

void player::close() {
  signal.close();
  stopping.close();
}

void player::stop() {
  playerSignal s;
  s.typ = signalStop;
  s.ackStop = true;
  if (signal.send(s)) stopping.receive();
}

void player::cleanup() {
  std::lock_guard lock(song.mu);
  stampOutputs(std::chrono::steady_clock::now());
  for (int i = 0; i < static_cast<int>(song.Tracks.size()); i++) noteOff(i, lastTick);
  broadcastPitchBendRPN();
}

void player::handle(const playerSignal& first) {
  playerSignal s = first;
  for (;;) {
    bool ack;
    {
      std::lock_guard lock(song.mu);
      ack = handleLocked(s);
    }
    // Acknowledged outside the song's mutex: the waiting caller may take it next.
    if (ack) stopping.send(true);
    if (redrawChan) redrawChan->store(true);
    if (followUps_.empty()) return;
    s = followUps_.front();
    followUps_.pop_front();
  }
}

void player::stampOutputs(std::chrono::steady_clock::time_point t) {
  for (auto& o : outputs) o.writer->setTime(t);
}

// Returns whether a stop must be acknowledged.
bool player::handleLocked(const playerSignal& s) {
  // What sounds, for the signals that play the song's notes or end them.
  if (s.typ == signalContinue || s.typ == signalPlayFrom || s.typ == signalPlayLoop || s.typ == signalSilence)
    anySoloed_ = song.anySoloed();
  // What the interactive player writes belongs to a time: a step's ideal time, the key
  // press of an auditioned note, or now. Writers that schedule their messages use it.
  if (realtime) {
    auto now = std::chrono::steady_clock::now();
    if (s.typ == signalContinue) stampOutputs(playStart_ + std::chrono::nanoseconds(idealNs_));
    else if (s.typ == signalPlayEvent && s.at != std::chrono::steady_clock::time_point{}) stampOutputs(s.at);
    else stampOutputs(now);
  }
  switch (s.typ) {
    case signalContinue: {
      if (s.world < world) return false;  // a step of an abandoned playback
      if (countInLeft_ > 0) {
        countInStep();
        return false;
      }
      if (startAfterCountIn_) {
        startAfterCountIn_ = false;
        endClick();
        playStartTick();
        heard_.passed(lastTick);
        findHorizon();
        scheduleStep();
        return false;
      }
      for (auto& o : outputs)
        if (smfWriter* smf = o.writer->asSMF()) smf->setPendingDelta(s.tick - lastEvtTick);
      int64_t from = lastTick + 1;
      if (loop_ && s.tick >= loop_->second) {
        loopSeam();
        return false;
      }
      for (int i = 0; i < static_cast<int>(song.Tracks.size()); i++) playTrackEvents(i, from, s.tick);
      if (clicks() && s.tick > lastTick && s.tick % ticksPerBeat == 0)
        click((s.tick / ticksPerBeat) % std::max<int64_t>(options.beatsPerBar, 1) == 0);
      lastTick = s.tick;
      heard_.passed(lastTick);
      if (realtime) clock.step(playStart_ + std::chrono::nanoseconds(idealNs_), s.tick, bpm);
      findHorizon();
      scheduleStep();
      return false;
    }
    case signalPlayFrom:
    case signalPlayLoop:
      start(s);
      return false;
    case signalStop:
      world++;
      timed_.reset();
      playing_ = false;
      loop_.reset();
      looping = false;
      countInLeft_ = 0;
      startAfterCountIn_ = false;
      clock.stopped();
      heard_.clear();
      endClick();
      for (int i = 0; i < static_cast<int>(song.Tracks.size()); i++) noteOff(i, lastTick);
      for (auto& o : outputs) o.writer->playbackStopped();
      return s.ackStop;
    case signalPlayEvent:
      if (!s.event) return false;
      if (s.recorded) recordedNoteHeard(*s.event);
      playEvent(*s.event);
      return false;
    case signalBendRPN:
      broadcastPitchBendRPN();
      return false;
    case signalSystemOn: {
      int64_t mode = song.MidiMode.load();
      for (auto& o : outputs) {
        sendSystemOn(*o.writer, mode);
        for (int c = 0; c < 16; c++) o.channels[c] = newChannelState(mode, c);
        o.keys = {};
      }
      for (int c = 0; c < 16; c++) virtChannels[c] = newChannelState(mode, c);
      return false;
    }
    case signalResetVirtual:
      for (int c = 0; c < 16; c++) virtChannels[c] = newChannelState(virtChannels[c].midiMode, c);
      return false;
    case signalEdited:
      followEdit();
      return false;
    case signalSilence:
      for (int i = 0; i < static_cast<int>(song.Tracks.size()); i++)
        if (!song.Tracks[i]->sounds(anySoloed_)) noteOff(i, lastTick);
      return false;
    case signalCycleMode: {
      // A mode read from a file may be any 64-bit number: step without overflowing.
      int64_t m = song.MidiMode.load();
      song.MidiMode.store(m < 0 ? (m + 1) % midiModeCount : (m % midiModeCount + 1) % midiModeCount);
      song.markChanged();
      playerSignal on, bend;
      on.typ = signalSystemOn;
      bend.typ = signalBendRPN;
      followUps_.push_back(on);
      followUps_.push_back(bend);
      return false;
    }
  }
  return false;
}

// A start (playFrom) or a loop (playLoop): the chase to the start tick, then the
// start tick at once, or after a bar of count-in clicks when asked from a stop.
void player::start(const playerSignal& s) {
  bool countIn = s.countIn && !playing_ && realtime;
  world++;
  timed_.reset();
  warnedTracks_.clear();
  heard_.clear();
  endClick();
  playing_ = true;
  // Only in real time: an export's steps follow one another at once and would never end.
  if (s.typ == signalPlayLoop && realtime && s.loopEnd > s.tick) loop_ = std::pair{s.tick, s.loopEnd};
  else loop_.reset();
  looping = loop_.has_value();
  // Every start begins at the song's own tempo, so the tempo found by the chase
  // does not depend on where earlier playbacks stopped.
  bpm = 120.0;
  for (auto& o : outputs) {
    for (auto& c : o.channels) c.lastNoteOff = 0;
    for (auto& keys : o.keys)
      for (auto& k : keys) k.lastNoteOff = 0;
  }
  determineVirtualChannelStates(s.tick);
  lastTick = s.tick;
  findHorizon();
  // Steps are due at their times from here, when the start tick sounds.
  playStart_ = std::chrono::steady_clock::now();
  idealNs_ = 0;
  if (realtime) stampOutputs(playStart_);
  countInLeft_ = countIn ? std::max<int64_t>(options.beatsPerBar, 1) : 0;
  startAfterCountIn_ = false;
  if (!countIn) playStartTick();
  // The first step plays nothing (or the count-in's first click); it starts the
  // chain of timed steps.
  playerSignal kick;
  kick.typ = signalContinue;
  kick.tick = s.tick;
  kick.world = world;
  followUps_.push_back(kick);
}

// The events at the start tick, at the pending step's time; from here the clock runs
// (a loop's next pass only notes its step: keys played just before the seam still
// find the end of the range).
void player::playStartTick(bool nextPass) {
  for (int i = 0; i < static_cast<int>(song.Tracks.size()); i++) playTrackEvents(i, lastTick, lastTick);
  if (clicks() && lastTick % ticksPerBeat == 0)
    click((lastTick / ticksPerBeat) % std::max<int64_t>(options.beatsPerBar, 1) == 0);
  // With the tempo the start tick set.
  if (realtime) {
    auto at = playStart_ + std::chrono::nanoseconds(idealNs_);
    int64_t loopStart = loop_ ? loop_->first : 0, loopEnd = loop_ ? loop_->second : 0;
    if (nextPass) clock.step(at, lastTick, bpm);
    else clock.started(at, lastTick, bpm, loopStart, loopEnd);
  }
}

// One click of the count-in, the first accented; one beat at the chased tempo
// later comes the next, and after the last the start tick.
void player::countInStep() {
  int64_t beats = std::max<int64_t>(options.beatsPerBar, 1);
  click(countInLeft_ == beats);
  countInLeft_--;
  if (countInLeft_ == 0) startAfterCountIn_ = true;
  idealNs_ = std::min(idealNs_ + durationFromTicks(ticksPerBeat, bpm), maxWaitNs * 16);
  playerSignal next;
  next.typ = signalContinue;
  next.tick = lastTick;
  next.world = world;
  timed_.emplace(playStart_ + std::chrono::nanoseconds(idealNs_), next);
}

// The end of a loop's range: what lies before it, every note ended there, and the
// next pass begun as a start from the range's first tick would begin it, one range
// length after the last in ideal time. Channels keep their release times, so a
// channel whose note still releases is not the first taken.
void player::loopSeam() {
  auto [first, end] = *loop_;
  for (int i = 0; i < static_cast<int>(song.Tracks.size()); i++) playTrackEvents(i, lastTick + 1, end - 1);
  for (int i = 0; i < static_cast<int>(song.Tracks.size()); i++) noteOff(i, end);
  heard_.seam();
  endClick();
  bpm = 120.0;
  determineVirtualChannelStates(first);
  lastTick = first;
  findHorizon();
  playStartTick(true);
  heard_.passed(lastTick);
  scheduleStep();
}

// A metronome click on the drum channel of output 0; the one before it ends first.
void player::click(bool accent) {
  if (outputs.empty()) return;
  endClick();
  midiWriter& w = *outputs[0].writer;
  uint8_t key = accent ? options.accentKey : options.beatKey;
  w.setChannel(9);
  w.noteOn(key, accent ? options.accentVelocity : options.beatVelocity);
  clickKey_ = key;
}

void player::endClick() {
  if (clickKey_ < 0 || outputs.empty()) return;
  midiWriter& w = *outputs[0].writer;
  w.setChannel(9);
  w.noteOff(static_cast<uint8_t>(clickKey_));
  clickKey_ = -1;
}

// The step after the one just played: at the next event time, or the end of the song.
// After an edit, the step after the last one played comes earlier.
void player::scheduleStep(bool afterEdit) {
  if (!afterEdit) {
    stepNs_ = idealNs_;
    stepTick_ = lastTick;
  }
  auto [n, found] = ticksToHorizon();
  // A loop turns at its end whatever lies beyond; the metronome needs a step on every beat.
  if (loop_ && (!found || lastTick + n > loop_->second)) {
    n = loop_->second - lastTick;
    found = true;
  }
  if (found && clicks()) {
    int64_t beat = (lastTick / ticksPerBeat + 1) * ticksPerBeat;
    if (lastTick >= 0 && beat - lastTick < n) n = beat - lastTick;
  }
  playerSignal next;
  if (!found) {
    next.typ = signalStop;
    next.ackStop = sendStopping.load();
    followUps_.push_back(next);
    return;
  }
  next.typ = signalContinue;
  next.tick = lastTick + n;
  next.world = world;
  if (!realtime) {
    followUps_.push_back(next);
    return;
  }
  // Each step is due at its ideal time from the start of playback, so time spent
  // playing and oversleeping does not add up; the tempo now in force sets this wait.
  idealNs_ = std::min(stepNs_ + durationFromTicks(next.tick - stepTick_, bpm), maxWaitNs * 16);
  timed_.emplace(playStart_ + std::chrono::nanoseconds(idealNs_), next);
}

// The song was edited while playing. Events it gained between the last step and the
// pending one are heard when the play position reaches them: the pending step comes
// earlier if one lies ahead of the position now, and those already behind it are
// passed over, as a step there that plays nothing would pass them.
void player::followEdit() {
  if (!playing_ || !timed_ || countInLeft_ > 0 || startAfterCountIn_) return;
  const int64_t pending = timed_->second.tick;
  // Until the pending step the tempo after the last one holds.
  auto since = std::chrono::steady_clock::now() - (playStart_ + std::chrono::nanoseconds(stepNs_));
  double ticks = std::floor(static_cast<double>(since.count()) * bpm * ticksPerBeat / 60e9);
  int64_t position = stepTick_ + (ticks > 0 ? static_cast<int64_t>(std::min(ticks, 4e18)) : 0);
  position = std::min(position, pending - 1);
  if (position > lastTick) {
    lastTick = position;
    heard_.passed(position);
  }
  findHorizon();
  auto [n, found] = ticksToHorizon();
  if (found && lastTick + n < pending) scheduleStep(true);
}

void player::broadcastPitchBendRPN() {
  for (auto& o : outputs) {
    sendPitchBendRPN(o, bendRangeOf(o.midiMode).semitones, 0);
    if (o.tuning == tuningMethod::mts) sendTuningProgramRPN(o);
  }
}

void player::findTrackHorizon(int i) {
  if (i < 0) return;
  if (horizon.size() <= static_cast<size_t>(i)) horizon.resize(static_cast<size_t>(i) + 1, noHorizon);
  int64_t h = noHorizon;
  int64_t last = lastTick;
  // A track that is not played (a channel beyond 16) has no next event either.
  if (i < static_cast<int>(song.Tracks.size()) && song.Tracks[i]->Channel < 16) {
    if (useIndex) {
      int64_t t;
      if (song.Tracks[i]->ticks().nextTick(last, t)) h = t;
    } else {
      for (const auto& e : song.Tracks[i]->Events)
        if (e.Tick > last && e.Tick < h) h = e.Tick;
    }
  }
  horizon[static_cast<size_t>(i)] = h;
}

void player::findHorizon() {
  for (int i = 0; i < static_cast<int>(song.Tracks.size()); i++) findTrackHorizon(i);
}

// Entries of deleted tracks keep their last value; one of them can cause a step that plays nothing.
std::pair<int64_t, bool> player::ticksToHorizon() const {
  int64_t last = lastTick;
  int64_t best = noHorizon;
  for (int64_t h : horizon)
    if (h > last && h < best) best = h;
  if (best == noHorizon) return {0, false};
  return {best - last, true};
}

bool player::playable(int i) {
  const track& t = *song.Tracks[i];
  if (t.Channel < 16) return true;
  if (warnedTracks_.insert(i).second)
    warnf("track %d has channel %d, beyond 16: its events are not played", i + 1, t.Channel + 1);
  return false;
}

void player::playTrackEvents(int i, int64_t first, int64_t last) {
  if (i < 0 || i >= static_cast<int>(song.Tracks.size()) || !playable(i)) return;
  const auto& events = song.Tracks[i]->Events;
  const bool heard = song.Tracks[i]->sounds(anySoloed_);
  if (useIndex) {
    song.Tracks[i]->ticks().positionsIn(first, last, positions_);
    for (uint32_t p : positions_)
      if (!heardAlready(events[p], i)) playEventOn(events[p], i, heard);
    return;
  }
  for (const auto& e : events)
    if (e.Tick >= first && e.Tick <= last && !heardAlready(e, i)) playEventOn(e, i, heard);
}

bool player::heardAlready(const trackEvent& e, int trackIndex) {
  if (heard_.empty() || (e.Type != noteOnEvent && e.Type != drumNoteEvent)) return false;
  return heard_.takes(trackIndex, e.Tick);
}

// A note recorded while playing sounds as its key goes down. Where the play position
// has yet to reach its tick (it was rounded up to the next row, or the count-in is
// still on), it is left out there once.
void player::recordedNoteHeard(const trackEvent& e) {
  if (!playing_ || (e.Type != noteOnEvent && e.Type != drumNoteEvent)) return;
  const bool countingIn = countInLeft_ > 0 || startAfterCountIn_;
  const int64_t last = lastTick, played = countingIn ? last - 1 : last;
  if (e.Tick > played) return heard_.heard(e.track, e.Tick, false);
  // A note rounded up to a loop's end is written at its start: ahead, in the next pass.
  if (loop_ && !countingIn) {
    auto [first, end] = *loop_;
    if (e.Tick >= first && last - e.Tick > (end - first) / 2) heard_.heard(e.track, e.Tick, true);
  }
}

void player::determineVirtualChannelStates(int64_t t) {
  struct earlier {
    int64_t tick;
    int track;
    const trackEvent* e;
  };
  std::vector<earlier> events;
  for (int i = 0; i < static_cast<int>(song.Tracks.size()); i++) {
    const track& tr = *song.Tracks[i];
    if (tr.Channel > 15) continue;
    for (const auto& e : tr.Events)
      if (e.Tick < t && (e.Type == controlChangeEvent || e.Type == programChangeEvent || e.Type == tempoChangeEvent))
        events.push_back({e.Tick, i, &e});
  }
  std::stable_sort(events.begin(), events.end(), [](const earlier& a, const earlier& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
  });
  for (const auto& x : events) {
    const trackEvent& e = *x.e;
    channelState& v = virtChannels[song.Tracks[x.track]->Channel];
    switch (e.Type) {
      case controlChangeEvent:
        v.controllers[std::min<uint8_t>(e.ByteData1, 127)] = e.ByteData2;
        break;
      case programChangeEvent:
        v.program = e.ByteData1 + 256u * e.ByteData2 + 65536u * e.ByteData3;
        break;
      case tempoChangeEvent:
        bpm = applyTempoChange(bpm, e);
        break;
      default:
        break;
    }
  }
}

int player::trackOutput(const channelState& v) const {
  int n = static_cast<int>(outputs.size());
  return v.output < n && v.output >= 0 ? v.output : n - 1;
}

bool player::trackOutputEnabled(const channelState& v) const { return !exportOutput || v.output == *exportOutput; }

}  // namespace orel
