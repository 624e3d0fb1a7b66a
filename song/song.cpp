#include "song/song.h"

#include <algorithm>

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
  static std::atomic<uint64_t> last{0};
  return ++last;
}

std::unique_ptr<track> newTrack(int index) {
  auto t = std::make_unique<track>();
  t->index = index;
  return t;
}

std::unique_ptr<track> track::clone() const {
  auto t = newTrack(index);
  t->Channel = Channel;
  return t;
}

trackEvent* track::getEventAtTick(int64_t tick) {
  for (auto& e : Events)
    if (e.Tick == tick) return &e;
  return nullptr;
}

std::vector<int> song::usedOutputs() const {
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
  Title = std::move(other.Title);
  Tracks = std::move(other.Tracks);
  Keymap = std::move(other.Keymap);
  MidiMode.store(other.MidiMode.load());
  markChanged();
}

void song::renumberTracks() {
  for (size_t i = 0; i < Tracks.size(); i++) {
    Tracks[i]->index = static_cast<int>(i);
    for (auto& e : Tracks[i]->Events) e.track = static_cast<int>(i);
  }
}

std::unique_ptr<song> newSong(std::shared_ptr<keymap> km) {
  auto s = std::make_unique<song>();
  s->Keymap = km ? std::move(km) : newEmptyKeymap("none");
  for (int i = 0; i < 4; i++) s->Tracks.push_back(newTrack(i));
  return s;
}

}  // namespace orel
