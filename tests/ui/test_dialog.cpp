#include <gtest/gtest.h>

#include "ui/dialog.h"

namespace orel {
namespace {

constexpr int32_t keyReturn = '\r', keyEscape = 27, keyBackspace = 8;

TEST(Dialog, MessageOpensWithoutAField) {
  dialog d;
  EXPECT_FALSE(d.shown);
  d.message("first\nsecond line");
  EXPECT_TRUE(d.shown);
  EXPECT_EQ(d.prompt, (std::vector<std::string>{"first", "second line"}));
  EXPECT_EQ(d.size, 0);
  d.accept = true;
  d.typed("x");  // no field: no text
  EXPECT_TRUE(d.input.empty());
  d.keyPressed(keyReturn, false);
  EXPECT_FALSE(d.shown);
  d.message("again");
  d.keyPressed(keyEscape, false);
  EXPECT_FALSE(d.shown);
  d.messageIfErr(error());
  EXPECT_FALSE(d.shown);
  d.messageIfErr(error("boom"));
  EXPECT_EQ(d.prompt, std::vector<std::string>{"boom"});
}

TEST(Dialog, TextFieldTakesInputAfterTheOpeningPass) {
  dialog d;
  std::string got;
  d.open("Name:", 3, [&](const std::string& s) { got = s; });
  d.typed("a");  // the key that opened it: accept is still false
  EXPECT_TRUE(d.input.empty());
  d.accept = true;
  d.typed("ab");
  d.typed("\xc3\xa9");  // two bytes would exceed the field
  EXPECT_EQ(d.input, "ab");
  d.typed("c");
  EXPECT_EQ(d.input, "abc");
  d.keyPressed(keyBackspace, false);
  EXPECT_EQ(d.input, "ab");
  d.keyPressed(keyBackspace, true);
  EXPECT_EQ(d.input, "");
  d.typed("\xc3\xa9");
  d.keyPressed(keyBackspace, false);  // the whole character goes
  EXPECT_EQ(d.input, "");
  d.typed("ok");
  d.keyPressed(keyReturn, false);
  EXPECT_FALSE(d.shown);
  EXPECT_EQ(got, "ok");
}

TEST(Dialog, ActionMayOpenTheDialogAgain) {
  dialog d;
  d.open("first", 5, [&](const std::string&) { d.message("second"); });
  d.keyPressed(keyReturn, false);
  EXPECT_TRUE(d.shown);
  EXPECT_EQ(d.prompt, std::vector<std::string>{"second"});
  d.rejectEmpty = true;
  d.open("path", 5, [](const std::string&) { FAIL(); });
  d.rejectEmpty = true;
  d.keyPressed(keyReturn, false);
  EXPECT_TRUE(d.shown);
}

TEST(Dialog, PromptOpenedByAnAnswerKeyDoesNotTakeThatKeysText) {
  // Remap key...: the key Q answers the key prompt and opens the interval
  // prompt; the text "q" of the same key press follows in the same pass.
  dialog d;
  std::string got;
  d.askKey("Remap key...", [&](const std::string&) { d.open("Interval:", 7, [&](const std::string& s) { got = s; }); });
  d.accept = true;  // the key prompt has been shown for a pass
  d.keyAnswered("Q");
  d.typed("q");
  EXPECT_EQ(d.input, "");
  d.accept = true;  // the next pass
  d.typed("3/2");
  d.keyPressed(keyReturn, false);
  EXPECT_EQ(got, "3/2");
}

TEST(Dialog, LayoutCentresTheBox) {
  dialog d;
  d.message("Hello");
  auto l = d.layout(800, 600, 7, 16, 6);
  EXPECT_EQ(l.columns, 1);
  int32_t c = 35, w = 6 + (c + 6), h = 6 + (16 + 6);
  EXPECT_EQ(l.box, (rect{400 - w / 2, 300 - h / 2, w, h}));
  EXPECT_EQ(l.linePositions[0], std::make_pair(400 - c / 2, 300 - h / 2 + 6));

  d.open("Beat:", 8, nullptr);
  l = d.layout(800, 600, 7, 16, 6);
  int32_t t = 7 * 8;
  EXPECT_EQ(l.box.w, t + 18);  // the field is wider than the prompt
  EXPECT_EQ(l.box.h, 6 + 22 + 16 + 12);
  EXPECT_EQ(l.fieldY, l.box.y + 6 + 22);
}

TEST(Dialog, LongMessagesUseColumns) {
  dialog d;
  std::string text;
  for (int i = 0; i < 100; i++) text += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
  d.message(text);
  auto l = d.layout(800, 600, 7, 16, 6);
  // 100 lines of 22 pixels need 4 columns to fit 600 pixels.
  EXPECT_EQ(l.columns, 4);
  EXPECT_LE(l.box.h + 4, 600);
  EXPECT_EQ(l.linesPerColumn, 25);
  EXPECT_EQ(l.linePositions[25].second, l.linePositions[0].second);
  EXPECT_GT(l.linePositions[25].first, l.linePositions[0].first);

  // A completion list adds rows for its whole length, at most 20.
  std::vector<tabTarget> names;
  for (int i = 0; i < 30; i++) names.push_back({"name " + std::to_string(i), std::to_string(i)});
  d.getNamedInts("Program:", {0}, names, nullptr);
  l = d.layout(800, 600, 7, 16, 6);
  EXPECT_EQ(l.completionRows, 20);
  EXPECT_EQ(l.box.h, 6 + 22 + (16 + 12) + 22 * 20 + 12);
  d.getNamedInts("Program:", {0}, {{"a", "1"}}, nullptr);
  EXPECT_EQ(d.layout(800, 600, 7, 16, 6).box.h, 6 + 22 + (16 + 12) + 22 + 12);

  // A window too low for even one line per column stops at one column per line.
  d.message("a\nb\nc");
  l = d.layout(800, 10, 7, 16, 6);
  EXPECT_EQ(l.columns, 3);

  // A negative font size gives a negative margin that can cancel the cell height.
  d.getNamedInts("Program:", {0}, names, nullptr);
  EXPECT_EQ(d.layout(800, 600, 1, 2, -2).completionRows, -7);
}

}  // namespace
}  // namespace orel
