// Importing a Standard MIDI File: the file's events are followed in time across its
// tracks, each channel's bend range, bend and tuning with them, into notes of exact
// pitch and the channel's other events; then the notes are laid out over tracks.

#include "song/midi_import.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <iterator>
#include <queue>
#include <unordered_map>

#include "midi/smf_reader.h"
#include "midi/smf_writer.h"
#include "platform/files.h"
#include "platform/format.h"
#include "song/event_text.h"
#include "song/midi_import_tuning.h"
#include "tuning/keymap.h"

namespace orel {
namespace {

constexpr uint8_t drumChannel = 9;

// The text as UTF-8: as it stands when it is UTF-8, else read as Latin-1, the
// encoding older MIDI files use for their names and lyrics.
std::string asUtf8(std::string_view text) {
  if (isUtf8(text)) return std::string(text);
  std::string out;
  for (unsigned char b : text) {
    if (b < 0x80) out.push_back(static_cast<char>(b));
    else out += {static_cast<char>(0xC0 | b >> 6), static_cast<char>(0x80 | (b & 0x3F))};
  }
  return out;
}

// A track name from UTF-8 text: its first line, cut at a character to the longest a name may be.
std::string trackNameOf(const std::string& text) {
  std::string name = text.substr(0, text.find_first_of("\r\n"));
  if (name.size() <= maxTrackNameBytes) return name;
  size_t end = maxTrackNameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) end--;
  return name.substr(0, end);
}
__extension__ typedef unsigned __int128 wide;  // ticks times a division, exactly
constexpr uint32_t noIndex = UINT32_MAX;

struct noteRec {
  int64_t start = 0;
  int64_t end = -1;       // -1 while it sounds
  double tuned = 0;       // the key's tuned pitch at the note-on, before the bend
  double pitch = 0;       // with the bend
  uint8_t key = 0;
  uint8_t velocity = 0;
  uint8_t channel = 0;
  uint32_t firstAttached = noIndex, lastAttached = noIndex;
};

// A pitch bend (a glide) or a key pressure of one sounding note.
struct attachedRec {
  int64_t tick = 0;
  trackEventType type = pitchBendEvent;
  double pitch = 0;
  uint8_t value = 0;
  uint32_t next = noIndex;
};

// A channel's controller, program or pressure, an output index, or a tempo or text.
struct plainRec {
  int64_t tick = 0;
  trackEventType type = controlChangeEvent;
  double value = 0;
  uint8_t b1 = 0, b2 = 0, b3 = 0;
  std::string text;
  int fileTrack = -1;  // texts: the file track they came from
};

// The notes sounding on one key, oldest first. Nothing is allocated until a note
// sounds; the list is emptied whenever its last note ends.
class soundingNotes {
 public:
  bool empty() const { return head_ == notes_.size(); }
  uint32_t front() const { return notes_[head_]; }
  void push(uint32_t note) { notes_.push_back(note); }
  void pop() {
    if (++head_ == notes_.size()) notes_.clear(), head_ = 0;
  }
  auto begin() const { return notes_.begin() + static_cast<std::ptrdiff_t>(head_); }
  auto end() const { return notes_.end(); }

 private:
  std::vector<uint32_t> notes_;
  size_t head_ = 0;
};

struct channelFlow {
  channelTuning tuning;
  int output = -1;  // the port of the first file track that plays on the channel
  std::array<soundingNotes, 128> on;  // by key
  std::bitset<128> keysOn;
};

class importer {
 public:
  importer(smfFile& f, const midiImportOptions& o)
      : file_(f), options_(o), ports_(f.tracks.size(), 0), trackChannels_(f.tracks.size(), -1) {
    for (auto& c : channels_) c.tuning.setBendRange(o.bendSemitones);
  }

  error followFile();
  result<midiImport> build(std::shared_ptr<keymap> km);

 private:
  error handle(const smfEvent& e, int fileTrack, int64_t tick);
  void channelMessage(const smfEvent& e, int fileTrack, int64_t tick);
  void startNote(uint8_t c, uint8_t key, uint8_t velocity, int64_t tick);
  bool endNote(uint8_t c, uint8_t key, int64_t tick);
  void attach(uint32_t note, const attachedRec& a);
  void systemExclusive(std::string_view body);
  result<int64_t> songTick(uint64_t fileTick) const;
  error checkCount() const;

  smfFile& file_;
  const midiImportOptions& options_;
  std::vector<uint8_t> ports_;  // by file track
  std::vector<int> trackChannels_;  // by file track, the channel of its first channel message, or -1
  std::array<channelFlow, 16> channels_;
  tuningTables tables_;
  std::vector<noteRec> notes_;
  std::vector<attachedRec> attached_;
  std::array<std::vector<plainRec>, 16> control_;
  std::vector<plainRec> meta_;
  std::string sysexPacket_;  // a system-exclusive message continued in escape packets
  bool inPacket_ = false;
  int64_t lastTick_ = 0;
  int64_t mode_ = -1;
  size_t dropped_ = 0;
  size_t textBytes_ = 0;
};

result<int64_t> importer::songTick(uint64_t fileTick) const {
  const smfHeader& h = file_.header;
  wide num = fileTick, den;
  if (h.ticksPerQuarter > 0) {
    num *= ticksPerBeat;
    den = static_cast<unsigned>(h.ticksPerQuarter);
  } else {
    // Real time, laid out at 120 BPM: 1920 ticks a second; 29 frames stand for 29.97.
    num *= 2 * ticksPerBeat;
    den = static_cast<unsigned>(h.smpteFps * h.ticksPerFrame);
    if (h.smpteFps == 29) num *= 1001, den = static_cast<unsigned>(30000 * h.ticksPerFrame);
  }
  wide t = (2 * num + den) / (2 * den);  // the nearest tick, halves up
  if (t > smfWriter::maxTicks)
    return error(strprintf("it lasts longer than a song may (%llu ticks, about 18 years at 120 BPM)",
                           static_cast<unsigned long long>(smfWriter::maxTicks)));
  return static_cast<int64_t>(t);
}

error importer::checkCount() const {
  songSize n;
  n.events = notes_.size() + attached_.size() + meta_.size();
  for (const auto& c : control_) n.events += c.size();
  n.textBytes = textBytes_;
  std::string over = overLimit(n, options_.limits);
  if (!over.empty()) return error("it would make a song of " + over + ", the most a song may hold");
  return {};
}

error importer::followFile() {
  if (file_.tracks.size() > options_.limits.tracks) {
    return error(strprintf("it has %zu tracks, more than the %zu a song may hold", file_.tracks.size(),
                           options_.limits.tracks));
  }
  // The tracks' next events, earliest first; at one tick the earlier track first.
  struct head {
    smfEvent e;
    int track;
  };
  auto later = [](const head& a, const head& b) { return a.e.tick != b.e.tick ? a.e.tick > b.e.tick : a.track > b.track; };
  std::priority_queue<head, std::vector<head>, decltype(later)> heads(later);
  for (int i = 0; i < static_cast<int>(file_.tracks.size()); i++) {
    head h{{}, i};
    if (file_.tracks[i].next(h.e)) heads.push(h);
    else if (file_.tracks[i].failure().failed()) return file_.tracks[i].failure();
  }
  std::vector<head> batch;
  std::vector<bool> ended;
  size_t handled = 0;
  while (!heads.empty()) {
    uint64_t fileTick = heads.top().e.tick;
    batch.clear();
    while (!heads.empty() && heads.top().e.tick == fileTick) {
      head h = heads.top();
      heads.pop();
      batch.push_back(h);
      smfTrackCursor& c = file_.tracks[h.track];
      if (c.next(h.e)) heads.push(h);
      else if (c.failure().failed()) return c.failure();
    }
    auto tick = songTick(fileTick);
    if (tick.failed()) return tick.err();
    lastTick_ = *tick;
    // At one tick the notes that end go first, so that the notes that start may take their tracks.
    // A note-off that finds no note may end one that starts before it at this tick (a hit).
    auto isNoteOff = [](const smfEvent& e) {
      uint8_t kind = e.status & 0xF0;
      return e.kind == smfEventKind::channel && (kind == 0x80 || (kind == 0x90 && e.data2 == 0));
    };
    ended.assign(batch.size(), false);
    for (size_t i = 0; i < batch.size(); i++)
      if (isNoteOff(batch[i].e)) ended[i] = endNote(batch[i].e.status & 0x0F, batch[i].e.data1, *tick);
    for (size_t i = 0; i < batch.size(); i++) {
      const smfEvent& e = batch[i].e;
      if (isNoteOff(e) && !ended[i]) endNote(e.status & 0x0F, e.data1, *tick);
      if (error err = handle(e, batch[i].track, *tick); err.failed()) return err;
    }
    // The records grow with the file; the song's limits bound them.
    if ((handled += batch.size()) >= 4096) {
      handled = 0;
      if (error err = checkCount(); err.failed()) return err;
    }
  }
  return checkCount();
}

error importer::handle(const smfEvent& e, int fileTrack, int64_t tick) {
  switch (e.kind) {
    case smfEventKind::channel:
      channelMessage(e, fileTrack, tick);
      return {};
    case smfEventKind::sysex:
      sysexPacket_.assign(e.data);
      inPacket_ = !e.data.ends_with('\xF7');
      if (!inPacket_) systemExclusive(std::string_view(sysexPacket_).substr(0, sysexPacket_.size() - 1));
      return {};
    case smfEventKind::escape:
      if (!inPacket_) {
        dropped_++;  // bytes sent as they stand: nothing a song can hold
        return {};
      }
      sysexPacket_.append(e.data);
      inPacket_ = !e.data.ends_with('\xF7');
      if (!inPacket_) systemExclusive(std::string_view(sysexPacket_).substr(0, sysexPacket_.size() - 1));
      return {};
    case smfEventKind::meta:
      break;
  }
  uint8_t type = e.data1;
  if (type == 0x51 && e.data.size() >= 3 && file_.header.ticksPerQuarter > 0) {
    uint32_t us = static_cast<uint8_t>(e.data[0]) << 16 | static_cast<uint8_t>(e.data[1]) << 8 | static_cast<uint8_t>(e.data[2]);
    meta_.push_back({tick, tempoChangeEvent, 60000000.0 / us});
  } else if (type >= 1 && type <= 9) {
    std::string text = asUtf8(e.data);
    textBytes_ += text.size();
    meta_.push_back({tick, textEvent, 0, type, 0, 0, std::move(text), fileTrack});
  } else if (type == 0x21 && !e.data.empty()) {
    ports_[static_cast<size_t>(fileTrack)] = static_cast<uint8_t>(e.data[0]);
  }
  return {};
}

void importer::channelMessage(const smfEvent& e, int fileTrack, int64_t tick) {
  uint8_t c = e.status & 0x0F;
  channelFlow& ch = channels_[c];
  if (ch.output < 0) ch.output = ports_[static_cast<size_t>(fileTrack)];
  if (trackChannels_[static_cast<size_t>(fileTrack)] < 0) trackChannels_[static_cast<size_t>(fileTrack)] = c;
  switch (e.status & 0xF0) {
    case 0x80:
      return;  // ended before the rest of the moment
    case 0x90:
      if (e.data2 > 0) startNote(c, e.data1, e.data2, tick);
      return;
    case 0xA0:
      if (c == drumChannel) return;
      for (uint32_t n : ch.on[e.data1]) attach(n, {tick, keyPressureEvent, 0, e.data2});
      return;
    case 0xB0:
      switch (ch.tuning.controller(e.data1, e.data2)) {
        case channelTuning::consumed:
          return;
        case channelTuning::tuningChanged:
          ch.tuning.table = tables_.find(ch.tuning.bank, ch.tuning.program);
          return;
        case channelTuning::kept:
          control_[c].push_back({tick, controlChangeEvent, 0, e.data1, e.data2});
          return;
      }
      return;
    case 0xC0:
      control_[c].push_back({tick, programChangeEvent, 0, e.data1, ch.tuning.bankMsb, ch.tuning.bankLsb});
      return;
    case 0xD0:
      control_[c].push_back({tick, channelPressureEvent, 0, e.data1});
      return;
    case 0xE0: {
      ch.tuning.bend = (e.data1 | e.data2 << 7) - 8192;
      if (c == drumChannel) return;
      for (size_t k = ch.keysOn._Find_first(); k < 128; k = ch.keysOn._Find_next(k))
        for (uint32_t n : ch.on[k]) attach(n, {tick, pitchBendEvent, notes_[n].tuned + ch.tuning.bendSemitones()});
      return;
    }
  }
}

void importer::startNote(uint8_t c, uint8_t key, uint8_t velocity, int64_t tick) {
  channelFlow& ch = channels_[c];
  noteRec n;
  n.start = tick;
  n.key = key;
  n.velocity = velocity;
  n.channel = c;
  n.tuned = ch.tuning.keyPitch(key);
  n.pitch = n.tuned + ch.tuning.bendSemitones();
  ch.on[key].push(static_cast<uint32_t>(notes_.size()));
  ch.keysOn.set(key);
  notes_.push_back(n);
}

bool importer::endNote(uint8_t c, uint8_t key, int64_t tick) {
  channelFlow& ch = channels_[c];
  auto& q = ch.on[key & 127];
  if (q.empty()) return false;  // a note-off of no note
  notes_[q.front()].end = tick;
  q.pop();
  if (q.empty()) ch.keysOn.reset(key & 127);
  return true;
}

// A note holds one event a tick: a bend at its note-on retunes the note itself, and
// of two events at one tick the bend stays.
void importer::attach(uint32_t note, const attachedRec& a) {
  noteRec& n = notes_[note];
  if (a.tick == n.start) {
    if (a.type == pitchBendEvent) n.pitch = a.pitch;
    return;
  }
  if (n.lastAttached != noIndex) {
    attachedRec& last = attached_[n.lastAttached];
    if (last.tick == a.tick) {
      if (a.type == pitchBendEvent || last.type == keyPressureEvent) {
        last.type = a.type, last.pitch = a.pitch, last.value = a.value;
      }
      return;
    }
  }
  uint32_t i = static_cast<uint32_t>(attached_.size());
  attached_.push_back(a);
  if (n.lastAttached == noIndex) n.firstAttached = i;
  else attached_[n.lastAttached].next = i;
  n.lastAttached = i;
}

void importer::systemExclusive(std::string_view body) {
  if (int64_t m = systemOnMode(body); m >= 0) {
    if (mode_ < 0) mode_ = m;
    return;
  }
  if (auto changed = tables_.apply(body)) {
    for (int c = 0; c < 16; c++) {
      if (changed->channelMask & (1u << c)) channels_[c].tuning.octave = changed->octave;
      channels_[c].tuning.table = tables_.find(channels_[c].tuning.bank, channels_[c].tuning.program);
    }
    return;
  }
  dropped_++;
}

result<midiImport> importer::build(std::shared_ptr<keymap> km) {
  // Notes still sounding at the end end there; a note that ends where it starts
  // (as an export's last notes do) holds its track for a tick.
  for (auto& n : notes_) {
    if (n.end < 0) n.end = lastTick_;
    if (n.end == n.start && n.start < lastTick_) n.end = n.start + 1;  // a hit with its note-off at once
  }
  auto heldUntil = [](const noteRec& n) { return std::max(n.end, n.start + 1); };

  std::vector<std::unique_ptr<track>> conductor, tracks;
  const size_t trackLimit = options_.limits.tracks;
  size_t madeTracks = 0;
  auto tooManyTracks = [&] {
    songSize n;
    n.tracks = trackLimit + 1;
    return error("it would make a song of " + overLimit(n, options_.limits) + ", the most a song may hold");
  };
  size_t madeEvents = 0;

  // Plain records go into as many tracks as there are records at one tick, the
  // k-th record of a tick into the k-th track, so that each track holds one event a tick.
  auto layOutPlain = [&](const std::vector<plainRec>& recs, uint8_t channel,
                         std::vector<std::unique_ptr<track>>& into) -> error {
    size_t first = into.size();
    for (size_t i = 0, slot = 0; i < recs.size(); i++) {
      slot = i > 0 && recs[i].tick == recs[i - 1].tick ? slot + 1 : 0;
      if (first + slot >= into.size()) {
        if (++madeTracks > trackLimit) return tooManyTracks();
        into.push_back(newTrack(0));
        into.back()->Channel = channel;
      }
      trackEvent e;
      e.Tick = recs[i].tick;
      e.Type = recs[i].type;
      e.FloatData = recs[i].value;
      e.ByteData1 = recs[i].b1, e.ByteData2 = recs[i].b2, e.ByteData3 = recs[i].b3;
      e.TextData = recs[i].text;
      into[first + slot]->Events.push_back(std::move(e));
      madeEvents++;
    }
    return {};
  };
  // The texts of a file track that plays a channel (its name, lyrics, markers) go with
  // that channel's controllers; tempo changes and the rest lead the song.
  std::vector<plainRec> lead;
  std::array<std::vector<plainRec>, 16> texts;
  if (file_.header.ticksPerQuarter == 0) lead.push_back(plainRec{0, tempoChangeEvent, 120.0});
  // The first track name of a channel's file tracks names its song tracks too.
  std::array<std::string, 17> names;  // the leading tracks', then by channel
  for (auto& r : meta_) {
    int c = r.fileTrack >= 0 ? trackChannels_[static_cast<size_t>(r.fileTrack)] : -1;
    if (r.type == textEvent && r.b1 == 3 && names[static_cast<size_t>(c + 1)].empty())
      names[static_cast<size_t>(c + 1)] = trackNameOf(r.text);
    (c < 0 ? lead : texts[static_cast<size_t>(c)]).push_back(std::move(r));
  }
  for (size_t c = 0; c < 16; c++) {
    if (texts[c].empty()) continue;
    std::vector<plainRec> merged;
    merged.reserve(control_[c].size() + texts[c].size());
    std::merge(std::make_move_iterator(control_[c].begin()), std::make_move_iterator(control_[c].end()),
               std::make_move_iterator(texts[c].begin()), std::make_move_iterator(texts[c].end()),
               std::back_inserter(merged), [](const plainRec& a, const plainRec& b) { return a.tick < b.tick; });
    control_[c] = std::move(merged);
  }
  if (error e = layOutPlain(lead, 0, conductor); e.failed()) return e;

  std::array<std::vector<uint32_t>, 16> byChannel;
  for (uint32_t i = 0; i < notes_.size(); i++) byChannel[notes_[i].channel].push_back(i);

  for (uint8_t c = 0; c < 16; c++) {
    channelFlow& ch = channels_[c];
    if (ch.output > 0 && (!byChannel[c].empty() || !control_[c].empty()))
      control_[c].insert(control_[c].begin(), plainRec{0, midiOutputEvent, 0, static_cast<uint8_t>(ch.output)});
    if (error e = layOutPlain(control_[c], c, tracks); e.failed()) return e;

    // Each note in the first track of the channel that no note holds.
    size_t first = tracks.size();
    using busy = std::pair<int64_t, uint32_t>;  // held until, track
    std::priority_queue<busy, std::vector<busy>, std::greater<>> held;
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> free;
    std::vector<uint32_t> lastNote;  // by track, the note before
    for (uint32_t ni : byChannel[c]) {
      const noteRec& n = notes_[ni];
      while (!held.empty() && held.top().first <= n.start) {
        free.push(held.top().second);
        held.pop();
      }
      uint32_t t;
      if (!free.empty()) {
        t = free.top();
        free.pop();
      } else {
        if (++madeTracks > trackLimit) return tooManyTracks();
        t = static_cast<uint32_t>(lastNote.size());
        lastNote.push_back(noIndex);
        tracks.push_back(newTrack(0));
        tracks.back()->Channel = c;
      }
      held.push({heldUntil(n), t});
      auto& events = tracks[first + t]->Events;
      // The note before ends with a note-off unless this note starts where it ends.
      if (uint32_t p = lastNote[t]; p != noIndex && notes_[p].end < n.start && notes_[p].end > notes_[p].start) {
        trackEvent off;
        off.Tick = notes_[p].end;
        events.push_back(std::move(off));
        madeEvents++;
      }
      lastNote[t] = ni;
      trackEvent on;
      on.Tick = n.start;
      if (c == drumChannel) {
        on.Type = drumNoteEvent;
        on.ByteData1 = n.key;
        on.ByteData2 = n.velocity;
      } else {
        on.Type = noteOnEvent;
        on.FloatData = n.pitch;
        on.ByteData1 = n.velocity;
      }
      events.push_back(std::move(on));
      madeEvents++;
      for (uint32_t a = n.firstAttached; a != noIndex; a = attached_[a].next) {
        if (attached_[a].tick >= n.end) break;
        trackEvent e;
        e.Tick = attached_[a].tick;
        e.Type = attached_[a].type;
        e.FloatData = attached_[a].pitch;
        e.ByteData1 = attached_[a].value;
        events.push_back(std::move(e));
        madeEvents++;
      }
      if (madeEvents > options_.limits.events) break;
    }
    for (uint32_t t = 0; t < lastNote.size(); t++)
      if (uint32_t p = lastNote[t]; p != noIndex && notes_[p].end > notes_[p].start) {
        trackEvent off;
        off.Tick = notes_[p].end;
        tracks[first + t]->Events.push_back(std::move(off));
        madeEvents++;
      }
    if (madeEvents > options_.limits.events) {
      songSize n;
      n.events = madeEvents;
      return error("it would make a song of " + overLimit(n, options_.limits) + ", the most a song may hold");
    }
  }

  midiImport out;
  out.song = newSong(std::move(km));
  auto& s = *out.song;
  for (auto& t : conductor) t->Name = names[0];
  for (auto& t : tracks) t->Name = names[t->Channel + 1u];
  s.Tracks = std::move(conductor);
  for (auto& t : tracks) s.Tracks.push_back(std::move(t));
  if (s.Tracks.empty()) s.Tracks.push_back(newTrack(0));
  s.MidiMode.store(mode_ < 0 ? 0 : mode_);
  s.renumberTracks();
  for (auto& t : s.Tracks)
    for (auto& e : t->Events)
      if (e.Type != noteOnEvent && e.Type != pitchBendEvent) setUiString(e, nullptr);
  renameNotes(s);
  s.indexTracks();
  out.notes = notes_.size();
  out.droppedSysex = dropped_;
  return out;
}

}  // namespace

result<midiImport> importMidi(std::string_view bytes, std::shared_ptr<keymap> km, const midiImportOptions& options) {
  auto file = readSMF(bytes);
  if (file.failed()) return file.err();
  importer im(*file, options);
  if (error e = im.followFile(); e.failed()) return e;
  return im.build(std::move(km));
}

result<midiImport> importMidiFile(const std::string& path, std::shared_ptr<keymap> km, const midiImportOptions& options,
                                  const std::string& shownName) {
  const std::string& name = shownName.empty() ? path : shownName;
  auto bytes = readFile(path);
  if (bytes.failed()) return error(name + ": " + bytes.err().text);
  auto m = importMidi(*bytes, std::move(km), options);
  if (m.failed()) return error(name + ": " + m.err().text);
  return m;
}

std::string describeImport(const midiImport& m, const std::string& shownName) {
  std::string text = strprintf("Imported %s: %zu note(s) on %zu track(s).", shownName.c_str(), m.notes,
                               m.song ? m.song->Tracks.size() : size_t(0));
  if (m.droppedSysex > 0) text += strprintf(" %zu system-exclusive message(s) dropped.", m.droppedSysex);
  return text;
}

}  // namespace orel
