// The names and the mute and solo flags of tracks: set on the selection, kept out of
// the undo history, and carried by the tracks through delete, undo and redo.

#include "editor/test_editing_fixture.h"

namespace orel {
namespace {

class trackLabels : public testing::editorTest {
 protected:
  std::string labels() const {
    std::string out;
    for (const auto& t : s->Tracks)
      out += "[" + t->Name + (t->Mute ? " M" : "") + (t->Solo ? " S" : "") + "]";
    return out;
  }
};

TEST_F(trackLabels, MuteAndSoloSetTheSelectionAllAlikeAndAreNoStepsOfTheHistory) {
  s->Tracks[1]->Mute = true;
  select(0, 0, 2, 0);
  uint64_t changes = s->changes;
  ed.toggleMute();  // one of them unmuted: all become muted
  EXPECT_EQ(labels(), "[ M][ M][ M][]");
  ed.toggleMute();
  EXPECT_EQ(labels(), "[][][][]");
  select(3, 0, 2, 0);
  ed.toggleSolo();
  ed.toggleMute();
  EXPECT_EQ(labels(), "[][][ M S][ M S]");
  EXPECT_EQ(s->changes, changes + 4);
  EXPECT_EQ(ed.history.length(), 0);
  EXPECT_EQ(ed.undo().text, "nothing to undo");
}

TEST_F(trackLabels, NamesAreCheckedAndAnEmptyNameClears) {
  select(1, 0, 2, 0);
  ASSERT_TRUE(ed.setTrackName("Strings \xc3\xa9").ok());
  EXPECT_EQ(labels(), "[][Strings \xc3\xa9][Strings \xc3\xa9][]");
  std::string longest;
  for (int i = 0; i < 32; i++) longest += "\xc3\xa9";  // 64 bytes, 32 characters
  select(0, 0, 0, 0);
  ASSERT_TRUE(ed.setTrackName(longest).ok());
  uint64_t changes = s->changes;
  EXPECT_EQ(ed.setTrackName(longest + "x").text, "Track name not set: longer than 64 bytes.");
  EXPECT_EQ(ed.setTrackName("ab\xc3(").text, "Track name not set: not valid UTF-8.");
  EXPECT_EQ(ed.setTrackName("\xed\xa0\x80").text, "Track name not set: not valid UTF-8.");  // a surrogate
  EXPECT_EQ(s->Tracks[0]->Name, longest);
  EXPECT_EQ(s->changes, changes);
  select(2, 0, 2, 0);
  ASSERT_TRUE(ed.setTrackName("").ok());
  EXPECT_EQ(s->Tracks[2]->Name, "");
  EXPECT_EQ(ed.history.length(), 0);
}

TEST_F(trackLabels, NamesAndFlagsTravelWithTracksThroughDeleteUndoAndRedo) {
  s->Tracks[0]->Name = "A";
  s->Tracks[0]->Mute = true;
  s->Tracks[1]->Name = "B";
  s->Tracks[1]->Solo = true;
  s->Tracks[2]->Name = "C";
  select(0, 0, 1, 0);
  ed.deleteTracks();
  EXPECT_EQ(labels(), "[C][]");
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(labels(), "[A M][B S][C][]");

  // Changed after the undo: the tracks come back as they were when they went.
  s->Tracks[0]->Name = "A2";
  s->Tracks[0]->Mute = false;
  ASSERT_TRUE(ed.redo().ok());
  EXPECT_EQ(labels(), "[C][]");
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(labels(), "[A2][B S][C][]");

  // A track inserted, named, undone and redone keeps its name.
  select(1, 0, 1, 0);
  ed.insertTracks();
  ASSERT_TRUE(ed.setTrackName("new").ok());
  ed.toggleSolo();
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(labels(), "[A2][B S][C][]");
  ASSERT_TRUE(ed.redo().ok());
  EXPECT_EQ(labels(), "[A2][new S][B S][C][]");

  // Moving and channel changes leave them with their tracks.
  select(1, 0, 1, 0);
  ed.shiftTracks(1);
  ed.setTrackChannel(5);
  EXPECT_EQ(labels(), "[A2][B S][new S][C][]");
  ASSERT_TRUE(ed.undo().ok());
  ASSERT_TRUE(ed.undo().ok());
  EXPECT_EQ(labels(), "[A2][new S][B S][C][]");
}

}  // namespace
}  // namespace orel
