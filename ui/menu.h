#pragma once
// The menu bar: menus opened with the mouse, items run by a click or by their
// keyboard shortcuts from the shortcut files.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "formats/csv.h"
#include "platform/geometry.h"
#include "text/key_text.h"
#include "text/theme.h"

union SDL_Event;
struct SDL_Renderer;
struct SDL_KeyboardEvent;

namespace orel {

struct printer;

struct menuItem {
  std::string label;
  std::vector<std::string> shortcuts;
  std::string text;
  std::function<void()> action;
  orel::rect rect;
  bool repeat = false;

  // Builds the text and lays the item out; returns its right and bottom edges.
  std::pair<int32_t, int32_t> init(int32_t cellW, int32_t cellH, int32_t margin, int32_t x, int32_t y);
};

struct menu {
  std::string label;
  std::vector<menuItem> items;
  orel::rect rect;
  orel::rect dropdown;
  bool shown = false;

  // Lays the menu out at x; returns the x of the next menu.
  int32_t init(int32_t cellW, int32_t cellH, int32_t margin, int32_t x);
};

struct menuBar {
  std::vector<menu> menus;
  std::map<std::string, menuItem*> bindings;
  orel::theme theme;  // its margin spaces the layout

  bool shown() const;
  int32_t height() const { return menus.empty() ? 0 : menus.front().rect.h; }

  // Reads the built-in and the disk shortcut files and lays the menus out.
  void init(const printer& p, const std::string& diskShortcutsPath, const std::string& sharedShortcutsPath = "");
  void layout(int32_t cellW, int32_t cellH);
  void applyRecords(const csvRecords& records);

  // Input without SDL: the key's text as formatKeyEvent makes it.
  bool keyPressed(const std::string& keyText, bool isRepeat, bool isEscape);
  void pointerMoved(int32_t x, int32_t y);
  void pointerPressed(int32_t x, int32_t y);

  // SDL entry points.
  bool keyboardEvent(const SDL_Event& e);
  void mouseMotion(const SDL_Event& e);
  void mouseButton(const SDL_Event& e);
  void draw(printer& p, SDL_Renderer* renderer);

 private:
  menuItem* findItem(const std::string& menuLabel, const std::string& itemLabel);
  void closeAll();
};

}  // namespace orel
