/*
 * Holds the song's tracks and keeps each track's tick index in step with its events. Edits bring
 * the index up to date, change the events, then update the index in place instead of building it
 * anew; lookups build it on demand if the events have changed since. Whole-song operations copy,
 * swap, renumber and query the tracks.
 */
#include "song/song.h"

#include <utf8proc.h>

#include <algorithm>
#include <utility>

#include "tuning/keymap.h"

namespace orel {

const char* midiModeName(int64_t mode) {
  switch (mode) {
    case modeGM: return "GM";
    case modeGS: return "GS";
    case modeXG: return "XG";
    case modeMT32: return "MT-32";
    case modeMPE: return "MPE";
    default: return "Unknown";
  }
}

uint64_t newTrackRevision() {
  // One counter serves all tracks, and being atomic it gives no two callers the same number; the
  // first is 1.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

bool isUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  auto left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
    // utf8proc_iterate returns the length of the character read, or a negative error for malformed
    // bytes. Empty text never enters the loop and counts as valid.
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

std::string trackNameProblem(std::string_view name) {
  if (name.size() > maxTrackNameBytes) return "longer than " + std::to_string(maxTrackNameBytes) + " bytes";
  if (!isUtf8(name)) return "not valid UTF-8";
  return "";
}

std::unique_ptr<track> newTrack(int index) {
  auto t = std::make_unique<track>();
  t->index = index;
  return t;
}

// The events are left out; song::copy adds them itself.
std::unique_ptr<track> track::clone() const {
  auto t = newTrack(index);
  t->Channel = Channel;
  t->takeLabels(*this);
  return t;
}

const tickIndex& track::ticks() const {
  // A const call may build the index here, so even a lookup can write to the track; indexTracks
  // does this work ahead of time.
  if (!ticksCurrent()) {
    ticks_.build(Events);
    ticksRevision_ = revision;
  }
  return ticks_;
}

const trackEvent* track::getEventAtTick(int64_t tick) const {
  int64_t p = ticks().firstAt(tick);
  return p < 0 ? nullptr : &Events[static_cast<size_t>(p)];
}

void track::append(const std::vector<trackEvent>& list) {
  if (list.empty()) return;
  ticks();  // current first, so that only the appended events are read
  size_t from = Events.size();
  Events.insert(Events.end(), list.begin(), list.end());
  ticks_.appended(Events, from);
  keptInStep();
}

void track::eraseFirstAt(const std::vector<int64_t>& list) {
  if (list.empty()) return;
  ticks();
  std::vector<uint32_t> gone = ticks_.takeFirstAt(list);
  if (gone.empty()) return;
  // The events left close up in their order, as one erase after another would leave them.
  size_t w = gone[0], next = 0;
  // This relies on the positions in gone being in ascending order. Erasing 1 and 3 of five events
  // moves 2 to 1 and 4 to 2, and w ends at 3, the new size.
  for (size_t r = gone[0]; r < Events.size(); r++) {
    if (next < gone.size() && gone[next] == r) {
      next++;
      continue;
    }
    Events[w++] = std::move(Events[r]);
  }
  Events.erase(Events.begin() + static_cast<std::ptrdiff_t>(w), Events.end());
  keptInStep();
}

namespace {

// Adds without overflow: a tick near the ends of the range stays at the end.
int64_t addTicks(int64_t tick, int64_t offset) {
  int64_t out;
  // A sum can overflow only when both numbers have the same sign, so the sign of the offset tells
  // which end was passed.
  if (__builtin_add_overflow(tick, offset, &out)) return offset > 0 ? INT64_MAX : INT64_MIN;
  return out;
}

}  // namespace

void track::shiftTicks(int64_t from, int64_t offset) {
  // Done before any tick moves, so that retimed starts from an index that matches the old ticks.
  ticks();
  for (auto& e : Events)
    if (e.Tick >= from) e.Tick = addTicks(e.Tick, offset);
  ticks_.retimed(Events, from);
  keptInStep();
}

// Only tracks on channels 0 to 15 count. Without an event on them the result is empty, which
// differs from a last event at tick 0.
std::optional<int64_t> song::lastPlayedTick() const {
  std::optional<int64_t> last;
  for (const auto& t : Tracks)
    if (t->Channel <= 15)
      for (const auto& e : t->Events)
        if (!last || e.Tick > *last) last = e.Tick;
  return last;
}

bool song::anySoloed() const {
  return std::any_of(Tracks.begin(), Tracks.end(), [](const auto& t) { return t->Solo; });
}

int song::silentTrackCount() const {
  // Whether a track sounds depends on a solo anywhere in the song, so that is settled once before
  // counting.
  bool solo = anySoloed();
  return static_cast<int>(std::count_if(Tracks.begin(), Tracks.end(), [solo](const auto& t) { return !t->sounds(solo); }));
}

std::vector<int> song::usedOutputs() const {
  // Output 0 is listed first even if no event names it; the others follow in the order they are
  // first met.
  std::vector<int> outputs{0};
  for (const auto& t : Tracks)
    for (const auto& e : t->Events)
      if (e.Type == midiOutputEvent && std::find(outputs.begin(), outputs.end(), e.ByteData1) == outputs.end())
        outputs.push_back(e.ByteData1);
  return outputs;
}

std::unique_ptr<song> song::copy() const {
  auto c = std::make_unique<song>();
  c->Title = Title;
  for (const auto& t : Tracks) {
    auto ct = t->clone();
    ct->Events = t->Events;
    c->Tracks.push_back(std::move(ct));
  }
  // The keymap is shared, not copied: playing a song never reads it.
  c->Keymap = Keymap;
  c->MidiMode.store(MidiMode.load());
  return c;
}

void song::replaceContents(song&& other) {
  std::swap(Title, other.Title);
  std::swap(Tracks, other.Tracks);
  std::swap(Keymap, other.Keymap);
  // The inner exchange hands this song's mode to the other and returns the other's old one, so
  // both sides are swapped as the fields above are.
  MidiMode.store(other.MidiMode.exchange(MidiMode.load()));
  indexTracks();
  markChanged();
}

void song::indexTracks() const {
  for (const auto& t : Tracks) t->ticks();
}

void song::renumberTracks() {
  for (size_t i = 0; i < Tracks.size(); i++) {
    Tracks[i]->index = static_cast<int>(i);
    // Events carry their track's number too, so this must run again whenever tracks are added,
    // removed or reordered.
    for (auto& e : Tracks[i]->Events) e.track = static_cast<int>(i);
  }
}

std::unique_ptr<song> newSong(std::shared_ptr<keymap> km) {
  auto s = std::make_unique<song>();
  // Without a keymap the song gets an empty one, so its Keymap need not be null for want of an
  // argument.
  s->Keymap = km ? std::move(km) : newEmptyKeymap("none");
  for (int i = 0; i < 4; i++) s->Tracks.push_back(newTrack(i));
  return s;
}

}  // namespace orel
