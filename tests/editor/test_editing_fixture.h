#pragma once
// A pattern editor on a small song, and helpers to look at the song, for the
// editing, history and transform tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editor/patedit.h"
#include "playback/signal.h"
#include "song/song.h"
#include "tuning/keymap.h"

#include "support/test_support.h"

namespace orel::testing {



class editorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = newSong();
    ed.song = s.get();
    ed.history.setLimit(10000000);
  }

  void select(int track0, int64_t tick0, int track1, int64_t tick1) {
    ed.cursorTrackClick = track0;
    ed.cursorTickClick = tick0;
    ed.cursorTrackDrag = track1;
    ed.cursorTickDrag = tick1;
  }

  // Puts an event straight into the song, as a loaded file would have it.
  void put(int trackIndex, trackEvent e) {
    e.track = trackIndex;
    s->Tracks[static_cast<size_t>(trackIndex)]->Events.push_back(e);
  }

  // The song as text, each track's events sorted by tick (their list order carries no meaning).
  std::string dump() const {
    std::string out;
    for (const auto& t : s->Tracks) {
      out += "[ch" + std::to_string(t->Channel) + ":";
      auto events = t->Events;
      std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.Tick < b.Tick; });
      for (const auto& e : events)
        out += " " + std::to_string(e.Tick) + "/" + std::to_string(e.Type) + "/" + std::to_string(e.FloatData) + "/" +
               std::to_string(e.ByteData1) + "/" + std::to_string(e.ByteData2);
      out += "]";
    }
    return out;
  }

  // Every track's index is its position and every event's track its track's index.
  void expectNumbered() const {
    for (size_t i = 0; i < s->Tracks.size(); i++) {
      EXPECT_EQ(s->Tracks[i]->index, static_cast<int>(i));
      for (const auto& e : s->Tracks[i]->Events) EXPECT_EQ(e.track, static_cast<int>(i));
    }
  }

  // The events of a track at a tick.
  std::vector<trackEvent> at(int trackIndex, int64_t tick) const {
    std::vector<trackEvent> out;
    for (const auto& e : s->Tracks[static_cast<size_t>(trackIndex)]->Events)
      if (e.Tick == tick) out.push_back(e);
    return out;
  }

  std::unique_ptr<song> s;
  patternEditor ed;
};

}  // namespace orel::testing
