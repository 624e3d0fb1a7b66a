/*
 * Lays out a menu bar, binds key texts to its items and runs their actions on key presses and
 * clicks. menuBar::init reads the shortcut records first and computes the layout after them,
 * because an item's width includes its shortcuts. The bindings hold pointers to items, so items
 * must stay in place once bound. The shown flags of the menus decide how pointer events and Escape
 * are taken.
 */
#include "ui/menu.h"

#include <algorithm>

#include "platform/format.h"
#include "platform/log.h"
#include "text/printer.h"

namespace orel {

// Returns the bottom right corner, from which menu::init stacks the next item and widens the
// panel.
std::pair<int32_t, int32_t> menuItem::init(int32_t cellW, int32_t cellH, int32_t margin, int32_t x, int32_t y) {
  text = label;
  if (!shortcuts.empty()) {
    text += " (";
    for (size_t i = 0; i < shortcuts.size(); i++) text += (i ? ", " : "") + shortcuts[i];
    text += ")";
  }
  rect = {x, y, cellW * static_cast<int32_t>(text.size()) + 2 * margin, cellH + margin};
  return {rect.x + rect.w, rect.y + rect.h};
}

int32_t menu::init(int32_t cellW, int32_t cellH, int32_t margin, int32_t x) {
  rect = {x, 0, cellW * static_cast<int32_t>(label.size()) + 2 * margin, cellH + 2 * margin};
  dropdown = {x, rect.h, 0, 0};
  int32_t y = rect.h + margin, right = x;
  for (auto& item : items) {
    auto [r, b] = item.init(cellW, cellH, margin, x, y);
    right = std::max(right, r);
    y = b;
  }
  dropdown.w = right - x;
  // The panel runs from just below the label, one margin above the first item.
  dropdown.h = y - dropdown.y;
  return x + rect.w;
}

bool menuBar::shown() const {
  return std::any_of(menus.begin(), menus.end(), [](const menu& m) { return m.shown; });
}

void menuBar::init(const printer& p, const std::string& diskShortcutsPath, const std::string& sharedShortcutsPath) {
  bindings.clear();
  // Later sources override earlier ones, so the order is built-in, shared, disk. A source that
  // fails is logged and the others still apply.
  if (auto builtin = readCSV("config/shortcuts.csv", true); builtin.ok()) applyRecords(*builtin);
  else logLine(builtin.err().text);
  if (auto shared = readOptionalCSV(sharedShortcutsPath); shared.ok()) applyRecords(*shared);
  else logLine(shared.err().text);
  if (auto disk = readCSV(diskShortcutsPath, false); disk.ok()) applyRecords(*disk);
  else logLine(disk.err().text);
  layout(p.cell.w, p.cell.h);
}

void menuBar::layout(int32_t cellW, int32_t cellH) {
  int32_t x = 0;
  for (auto& m : menus) x = m.init(cellW, cellH, theme.margin, x);
}

menuItem* menuBar::findItem(const std::string& menuLabel, const std::string& itemLabel) {
  for (auto& m : menus) {
    if (m.label != menuLabel) continue;
    for (auto& item : m.items)
      if (item.label == itemLabel) return &item;
  }
  return nullptr;
}

void menuBar::applyRecords(const csvRecords& records) {
  for (const auto& record : records) {
    // A record holds the shortcut, the menu label and the item label; one of another length or for
    // an unknown item is logged and skipped.
    menuItem* item = record.size() == 3 ? findItem(record[1], record[2]) : nullptr;
    if (!item) {
      logLine("bad shortcut config record: " + quoteList(record));
      continue;
    }
    const std::string& shortcut = record[0];
    if (shortcut.empty()) {
      // An empty shortcut removes all of the item's bindings.
      for (const auto& s : item->shortcuts) {
        auto it = bindings.find(s);
        if (it != bindings.end() && it->second == item) bindings.erase(it);
      }
      item->shortcuts.clear();
      continue;
    }
    // The last record for a shortcut wins, and the item that had it loses it from its list too.
    // Adding before removing also handles a repeated record: the item briefly holds the shortcut
    // twice, and one copy is erased.
    item->shortcuts.push_back(shortcut);
    if (auto it = bindings.find(shortcut); it != bindings.end()) {
      auto& old = it->second->shortcuts;
      if (auto pos = std::find(old.begin(), old.end(), shortcut); pos != old.end()) old.erase(pos);
    }
    bindings[shortcut] = item;
  }
}

void menuBar::closeAll() {
  for (auto& m : menus) m.shown = false;
}

bool menuBar::keyPressed(const std::string& keyText, bool isRepeat, bool isEscape) {
  if (shown() && isEscape) {
    closeAll();
    return true;
  }
  auto it = bindings.find(keyText);
  if (it == bindings.end()) return false;
  menuItem* item = it->second;
  // False tells the caller that the key ran nothing; a held key repeats only items that allow it.
  if (!item->action || (isRepeat && !item->repeat)) return false;
  item->action();
  return true;
}

void menuBar::pointerMoved(int32_t x, int32_t y) {
  if (!shown()) return;
  for (auto& m : menus)
    if (m.rect.contains(x, y)) {
      // Closing all first leaves just one menu open as the pointer moves along the bar.
      closeAll();
      m.shown = true;
      return;
    }
}

void menuBar::pointerPressed(int32_t x, int32_t y) {
  for (auto& m : menus)
    if (m.rect.contains(x, y)) {
      m.shown = !m.shown;
      return;
    }
  // Collect first: an action may change the menus' state.
  std::vector<std::function<void()>> actions;
  for (auto& m : menus) {
    // A click outside the drawn panel only closes the menu.
    if (!m.shown || !m.dropdown.contains(x, y)) continue;
    // Item rectangles are only as wide as their own text, so a click beside a short item finds no
    // action and just closes the menu.
    for (auto& item : m.items)
      if (item.rect.contains(x, y) && item.action) actions.push_back(item.action);
  }
  closeAll();
  for (auto& a : actions) a();
}

}  // namespace orel
