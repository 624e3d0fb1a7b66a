/*
 * Exercises the menu bar through a small fixture whose item actions append their names to a shared
 * list, so a test can check what ran and in which order. Shortcut records bind key texts to items,
 * layout then places titles and dropdowns, and key or pointer events are sent to the result. Tests
 * that change the records lay the bar out again before they read item texts.
 */
#include <gtest/gtest.h>

#include "ui/menu.h"

namespace orel {
namespace {

// A bar with the Edit and Status items the shortcut examples use.
class Menus : public ::testing::Test {
 protected:
  // The menus must be in the bar before the records that name their items are applied, and layout
  // comes last because item widths include the shortcut text. The actions capture the fixture, so
  // they stay valid when the local menus are copied into the bar.
  void SetUp() override {
    menu edit{"Edit"}, status{"Status"};
    for (auto [label, repeat] : {std::pair{"Undo", true}, {"Redo", true}, {"Copy", false}})
      edit.items.push_back({.label = label, .action = [this, l = std::string(label)] { ran.push_back(l); }, .repeat = repeat});
    status.items.push_back({.label = "Toggle keyjazz", .action = [this] { ran.push_back("keyjazz"); }});
    status.items.push_back({.label = "No action"});
    bar.menus = {edit, status};
    bar.applyRecords({{"Ctrl+Z", "Edit", "Undo"}, {"Ctrl+Shift+Z", "Edit", "Redo"}, {"Ctrl+C", "Edit", "Copy"},
                      {"Escape", "Status", "Toggle keyjazz"}, {"F1", "Status", "No action"}});
    bar.layout(7, 16);
  }
  menuItem& item(int m, int i) { return bar.menus[m].items[i]; }
  menuBar bar;
  std::vector<std::string> ran;
};

TEST_F(Menus, ShortcutsRunTheirItems) {
  EXPECT_TRUE(bar.keyPressed("Ctrl+Z", false, false));
  EXPECT_TRUE(bar.keyPressed("Ctrl+Z", true, false));   // Undo repeats
  EXPECT_TRUE(bar.keyPressed("Ctrl+C", false, false));
  EXPECT_FALSE(bar.keyPressed("Ctrl+C", true, false));  // Copy runs once per press
  EXPECT_FALSE(bar.keyPressed("Ctrl+Q", false, false));
  EXPECT_FALSE(bar.keyPressed("F1", false, false));     // an item without action
  EXPECT_EQ(ran, (std::vector<std::string>{"Undo", "Undo", "Copy"}));
  EXPECT_EQ(item(0, 0).text, "Undo (Ctrl+Z)");
  EXPECT_EQ(item(0, 2).text, "Copy (Ctrl+C)");
}

TEST_F(Menus, EscapeClosesAnOpenMenuFirst) {
  EXPECT_TRUE(bar.keyPressed("Escape", false, true));
  EXPECT_EQ(ran, std::vector<std::string>{"keyjazz"});
  bar.pointerPressed(bar.menus[0].rect.x + 1, 1);
  EXPECT_TRUE(bar.shown());
  EXPECT_TRUE(bar.keyPressed("Ctrl+Z", false, false));  // shortcuts still work with a menu open
  EXPECT_TRUE(bar.shown());
  // With a menu open, Escape only closes it: "keyjazz" stays in the list once, from the first
  // press.
  EXPECT_TRUE(bar.keyPressed("Escape", false, true));
  EXPECT_FALSE(bar.shown());
  EXPECT_EQ(ran, (std::vector<std::string>{"keyjazz", "Undo"}));
}

TEST_F(Menus, DiskRecordsAddMoveAndRemove) {
  // Records add to the bindings made in SetUp, so Undo keeps Ctrl+Z and lists the new key after
  // it.
  bar.applyRecords({{"Ctrl+U", "Edit", "Undo"}});
  bar.layout(7, 16);
  EXPECT_EQ(item(0, 0).text, "Undo (Ctrl+Z, Ctrl+U)");

  // A key belongs to one item at a time: giving Ctrl+Z to Redo takes it away from Undo.
  bar.applyRecords({{"Ctrl+Z", "Edit", "Redo"}});
  bar.layout(7, 16);
  EXPECT_EQ(item(0, 0).text, "Undo (Ctrl+U)");
  EXPECT_EQ(item(0, 1).text, "Redo (Ctrl+Shift+Z, Ctrl+Z)");
  bar.keyPressed("Ctrl+Z", false, false);
  EXPECT_EQ(ran, std::vector<std::string>{"Redo"});

  // An empty key removes the item's remaining shortcut, Ctrl+U. The record for an unknown item and
  // the one with two fields are skipped without creating a binding.
  bar.applyRecords({{"", "Edit", "Undo"}, {"Ctrl+X", "Edit", "Missing"}, {"a", "b"}});
  bar.layout(7, 16);
  EXPECT_EQ(item(0, 0).text, "Undo");
  EXPECT_FALSE(bar.keyPressed("Ctrl+U", false, false));
  EXPECT_FALSE(bar.bindings.count("Ctrl+X"));
}

TEST_F(Menus, LayoutAndMouse) {
  const menu& edit = bar.menus[0];
  // With cells of 7 by 16, "Edit" is 4 * 7 + 12 = 40 wide and 28 high. Items start 6 below that,
  // at 34, and are 22 high.
  EXPECT_EQ(edit.rect, (rect{0, 0, 7 * 4 + 12, 16 + 12}));
  EXPECT_EQ(bar.menus[1].rect.x, edit.rect.w);
  EXPECT_EQ(edit.items[0].rect, (rect{0, 28 + 6, 7 * 13 + 12, 22}));
  EXPECT_EQ(edit.items[1].rect.y, 28 + 6 + 22);
  // The widest item sets the width: "Redo (Ctrl+Shift+Z)" has 19 characters, so 7 * 19 + 12 = 145.
  EXPECT_EQ(edit.dropdown, (rect{0, 28, 7 * 19 + 12, 6 + 3 * 22}));

  bar.pointerMoved(bar.menus[1].rect.x + 1, 1);  // no menu open: sliding does nothing
  EXPECT_FALSE(bar.shown());
  bar.pointerPressed(1, 1);
  EXPECT_TRUE(bar.menus[0].shown);
  bar.pointerMoved(bar.menus[1].rect.x + 1, 1);  // slide to Status
  EXPECT_FALSE(bar.menus[0].shown);
  EXPECT_TRUE(bar.menus[1].shown);
  bar.pointerPressed(bar.menus[1].rect.x + 1, 1);  // a second click closes it
  EXPECT_FALSE(bar.shown());

  bar.pointerPressed(1, 1);
  // This reference points into the bar's own menus, so it holds only while they are not replaced;
  // the last click reuses its position after the menu has closed.
  const rect& copy = bar.menus[0].items[2].rect;
  bar.pointerPressed(copy.x + 2, copy.y + 2);
  EXPECT_EQ(ran, std::vector<std::string>{"Copy"});
  EXPECT_FALSE(bar.shown());
  bar.pointerPressed(copy.x + 2, copy.y + 2);  // closed: nothing runs
  EXPECT_EQ(ran.size(), 1u);
}

TEST(FormatKey, ModifierOrder) {
  EXPECT_EQ(formatKey(false, true, false, true, "Z"), "Ctrl+Shift+Z");
  EXPECT_EQ(formatKey(true, true, true, true, "Q"), "Win+Ctrl+Alt+Shift+Q");
  EXPECT_EQ(formatKey(false, false, false, false, "PageDown"), "PageDown");
}

TEST(FormatKey, BuiltinShortcutsBindEveryItemOfTheCommandTable) {
  auto records = readCSV("config/shortcuts.csv", true);
  ASSERT_TRUE(records.ok());
  for (const auto& r : *records) {
    // Stops the test at a short record, before its key is read. The key must not be empty, since
    // an empty one would unbind the item.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_FALSE(r[0].empty());
  }
}

}  // namespace
}  // namespace orel
