// Edits that would take the song past what a song file may hold are refused,
// with a message, and change nothing; edits that remove are always done.

#include "editor/test_editing_fixture.h"

namespace orel {
namespace {

class editLimits : public testing::editorTest {
 protected:
  void SetUp() override {
    editorTest::SetUp();
    ed.limits = songLimits{.events = 6, .tracks = 5, .keys = 10, .textBytes = 20};
    ed.refused = [this](const std::string& text) { told.push_back(text); };
  }
  std::vector<std::string> told;
};

using testing::ev;

TEST_F(editLimits, PasteInsertAndTextPastALimitAreRefusedWithAMessage) {
  for (int64_t t = 0; t < 4; t++) put(0, ev(t * 240, noteOnEvent, 60, 100));
  select(0, 0, 0, 720);
  ed.copy();
  std::string before = dump();
  int history = ed.history.length();

  select(1, 0, 1, 0);
  ed.paste(false);  // 4 + 4 events: over 6
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(ed.history.length(), history);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "Not done: the song would hold more than 6 events, the most a song may hold.");

  select(0, 0, 1, 0);
  ed.insertTracks();  // 4 + 2 tracks: over 5
  EXPECT_EQ(s->Tracks.size(), 4u);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1], "Not done: the song would hold more than 5 tracks, the most a song may hold.");

  select(2, 0, 2, 0);
  ed.writeEvent(ev(0, textEvent, 0, 1, 0, 0, std::string(21, 'x')));
  EXPECT_TRUE(s->Tracks[2]->Events.empty());
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[2], "Not done: the song would hold more than 20 bytes of text, the most a song may hold.");

  // Within the limits, and removing, edits go on as ever.
  trackEvent note = ev(0, noteOnEvent, 62, 100);
  note.track = 2;
  ed.writeEvent(note);
  EXPECT_EQ(s->Tracks[2]->Events.size(), 1u);
  ed.limits.events = 1;
  select(0, 0, 0, 720);
  ed.deleteSelectedEvents();
  EXPECT_TRUE(s->Tracks[0]->Events.empty());
  EXPECT_EQ(told.size(), 3u);
  EXPECT_TRUE(ed.undo().ok());  // back to five events, as the song was
  EXPECT_EQ(s->Tracks[0]->Events.size(), 4u);
}

}  // namespace
}  // namespace orel
