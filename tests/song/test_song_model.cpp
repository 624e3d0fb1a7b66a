/*
 * Checks the song model in memory: what a new song starts with, what a cloned track keeps, which
 * outputs a song uses, and how tracks are renumbered after a reorder. Each test builds its own
 * song or track, so none depends on another. Events go straight into the Events lists, and lookups
 * must still find them.
 */
#include <gtest/gtest.h>

#include "song/song.h"
#include "tuning/keymap.h"

namespace orel {
namespace {

TEST(SongModel, NewSong) {
  auto s = newSong();
  ASSERT_EQ(s->Tracks.size(), 4u);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(s->Tracks[i]->index, i);
    EXPECT_EQ(s->Tracks[i]->Channel, 0);
    EXPECT_TRUE(s->Tracks[i]->Events.empty());
    EXPECT_EQ(s->Tracks[i]->activeNote, 255);
    EXPECT_EQ(s->Tracks[i]->midiChannel, 255);
  }
  EXPECT_EQ(s->MidiMode, 0);
  EXPECT_TRUE(s->Title.empty());
  ASSERT_TRUE(s->Keymap);
  EXPECT_EQ(s->Keymap->Name, "none");

  auto km = newEmptyKeymap("mine");
  EXPECT_EQ(newSong(km)->Keymap, km);
}

TEST(SongModel, TrackCloneAndLookup) {
  auto t = newTrack(2);
  t->Channel = 5;
  t->activeNote = 60;
  t->Events.push_back({.Tick = 10, .Type = noteOnEvent, .FloatData = 60});
  t->Events.push_back({.Tick = 20, .Type = noteOffEvent});
  t->Events.push_back({.Tick = 10, .Type = controlChangeEvent});
  auto c = t->clone();
  EXPECT_EQ(c->Channel, 5);
  EXPECT_EQ(c->index, 2);
  EXPECT_TRUE(c->Events.empty());
  EXPECT_EQ(c->activeNote, 255);
  ASSERT_NE(t->getEventAtTick(10), nullptr);
  EXPECT_EQ(t->getEventAtTick(10)->Type, noteOnEvent);  // the first in list order
  EXPECT_EQ(t->getEventAtTick(15), nullptr);
}

TEST(SongModel, UsedOutputs) {
  auto s = newSong();
  EXPECT_EQ(s->usedOutputs(), std::vector<int>{0});
  // The outputs come back sorted and each once, gathered over all tracks: 2, 0, 2 and 7 give 0, 2,
  // 7.
  for (uint8_t out : {2, 0, 2}) s->Tracks[1]->Events.push_back({.Type = midiOutputEvent, .ByteData1 = out});
  s->Tracks[3]->Events.push_back({.Type = midiOutputEvent, .ByteData1 = 7});
  EXPECT_EQ(s->usedOutputs(), (std::vector<int>{0, 2, 7}));
}

TEST(SongModel, ModeNamesAndRenumbering) {
  const std::pair<int64_t, const char*> names[] = {{0, "GM"}, {1, "GS"}, {2, "XG"}, {3, "MT-32"}, {4, "MPE"}, {5, "Unknown"}, {-1, "Unknown"}};
  for (auto [mode, name] : names) EXPECT_STREQ(midiModeName(mode), name);

  auto s = newSong();
  s->Tracks[3]->Events.push_back({.Tick = 1});
  // The swapped tracks carry their old indexes along, 3 now standing first, until renumberTracks
  // sets index and the event's track from the position.
  std::swap(s->Tracks[0], s->Tracks[3]);
  s->renumberTracks();
  EXPECT_EQ(s->Tracks[0]->index, 0);
  EXPECT_EQ(s->Tracks[0]->Events[0].track, 0);
  EXPECT_EQ(s->Tracks[3]->index, 3);
}

}  // namespace
}  // namespace orel
