/*
 * Builds the command table over a new song, editor, dialog and session state, binds the shortcuts
 * from the config file and checks the result. One test compares the menus, counts and item texts
 * with fixed values; the other sends key presses to the menu bar and looks for their effect in the
 * editor, dialog and state.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/commands.h"
#include "app/session_state.h"
#include "editor/patedit.h"
#include "ui/dialog.h"

namespace orel {
namespace {

class CommandTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.song = s.get();
    bar.menus = buildCommandTable(targets);
    // The path is relative, so the tests must run from the directory that holds config.
    auto records = readCSV("config/shortcuts.csv", true);
    ASSERT_TRUE(records.ok());
    bar.applyRecords(*records);
    bar.layout(7, 16);
  }
  // Points into bar.menus, so the result holds only until the menus are rebuilt; null when no
  // label matches.
  menuItem* item(const std::string& menuLabel, const std::string& label) {
    for (auto& m : bar.menus)
      if (m.label == menuLabel)
        for (auto& i : m.items)
          if (i.label == label) return &i;
    return nullptr;
  }
  std::unique_ptr<song> s = newSong();
  patternEditor ed;
  dialog d;
  sessionState state;
  // Members are initialised in declaration order, so s has to stay above this line, which
  // dereferences it.
  commandTargets targets{d, *s, ed, state};
  menuBar bar;
};

TEST_F(CommandTable, MenusItemsAndDefaultShortcuts) {
  std::vector<std::string> labels;
  size_t items = 0, withoutShortcut = 0;
  std::set<std::string> repeating;
  for (const auto& m : bar.menus) {
    labels.push_back(m.label);
    for (const auto& i : m.items) {
      items++;
      if (i.shortcuts.empty()) withoutShortcut++;
      if (i.repeat) repeating.insert(m.label + "/" + i.label);
      EXPECT_TRUE(i.action) << m.label << " / " << i.label;
    }
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"File", "Play", "Select", "Insert", "Edit", "Status", "Keymap", "Track",
                                               "MIDI"}));
  // These totals depend on the table and the shortcut file together, so a new command or shortcut
  // means updating them.
  EXPECT_EQ(items, 84u);
  EXPECT_EQ(withoutShortcut, 13u);
  EXPECT_EQ(bar.bindings.size(), 77u);
  EXPECT_EQ(repeating, (std::set<std::string>{"Select/Previous division", "Select/Next division",
                                              "Select/Previous track", "Select/Next track", "Edit/Undo", "Edit/Redo",
                                              "Status/Decrease octave", "Status/Increase octave",
                                              "Status/Decrease division", "Status/Increase division",
                                              "Track/Move left", "Track/Move right"}));
  EXPECT_EQ(item("Select", "Previous track")->text, "Previous track (Left, Shift+Left, Shift+Tab)");
  EXPECT_EQ(item("Insert", "Note off")->text, "Note off (`)");
}

TEST_F(CommandTable, StatusCommandsWork) {
  EXPECT_TRUE(bar.keyPressed("Escape", false, true));
  EXPECT_TRUE(state.keyjazz);
  EXPECT_TRUE(bar.keyPressed("Ctrl+=", false, false));
  EXPECT_TRUE(bar.keyPressed("Ctrl+=", true, false));  // repeats
  EXPECT_EQ(ed.division, 6);
  // At 1 the decrease has nowhere to go: the division must stay there and not reach 0.
  ed.division = 1;
  bar.keyPressed("Ctrl+-", false, false);
  EXPECT_EQ(ed.division, 1);
  EXPECT_FALSE(bar.keyPressed("Ctrl+D", true, false));  // a dialog command does not repeat
  EXPECT_TRUE(bar.keyPressed("Ctrl+D", false, false));
  EXPECT_TRUE(d.shown);
  EXPECT_EQ(d.prompt.front(), "Division:");
  EXPECT_TRUE(state.running);
  // The dialog is still shown here, and the menu bar must act on the key all the same.
  bar.keyPressed("Ctrl+Q", false, false);
  EXPECT_FALSE(state.running);
}

}  // namespace
}  // namespace orel
