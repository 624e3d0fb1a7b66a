#include "ui/dialog.h"

#include <algorithm>

#include "platform/format.h"

namespace orel {

namespace {

constexpr int32_t keyReturn = '\r', keyEscape = 27, keyBackspace = 8, keyTab = '\t';

// Removes the last UTF-8 character, continuation bytes and all.
void popLastCharacter(std::string& s) {
  if (s.empty()) return;
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) i--;
  s.erase(i);
}

}  // namespace

void dialog::open(const std::string& text, int fieldSize, std::function<void(const std::string&)> onConfirm) {
  prompt = splitAll(text, '\n');
  input.clear();
  size = fieldSize;
  action = std::move(onConfirm);
  mode = textMode;
  dir.clear();
  ext.clear();
  rejectEmpty = false;
  targets.reset();
  curTargets.clear();
  targetsFor = nullptr;
  keySig.reset();
  chart.reset();
  // Until the main loop's next pass, so that the key which opened it (also one
  // answering a previous prompt) is not typed into it.
  accept = false;
  shown = true;
}

void dialog::confirm() {
  close();
  // The action may open the dialog again, so it gets its own copies.
  if (auto act = action) act(std::string(input));
}

void dialog::keyPressed(int32_t keyCode, bool ctrlHeld) {
  switch (mode) {
    case textMode:
      if (keyCode == keyBackspace) {
        if (ctrlHeld) input.clear();
        else popLastCharacter(input);
        updateCurTargets();
      } else if (keyCode == keyTab) {
        if (!curTargets.empty()) {
          input = curTargets.front().display;
          updateCurTargets();
        }
      } else if (keyCode == keyReturn) {
        if (!(rejectEmpty && input.empty())) confirm();
      } else if (keyCode == keyEscape) {
        close();
      }
      break;
    case yesNoMode:
      if (keyCode == keyReturn || keyCode == 'y') confirm();
      else if (keyCode == keyEscape || keyCode == 'n') close();
      break;
    case keyMode:
      if (keyCode == keyEscape) close();
      break;
    case keySigMode:
      if (keyCode == keyEscape) close();
      else if (keyCode == keyReturn) confirm();
      break;
    case chartMode:
      close();
      break;
  }
}

void dialog::keyAnswered(const std::string& keyText) {
  if (mode == keySigMode && keySig) {
    if (handleKeySigKeyText(*keySig, keyText)) prompt = {std::string(keySigPrompt), keySig->line};
    return;
  }
  if (mode != keyMode) return;
  input = keyText;
  confirm();
}

void dialog::midiEvent(const std::vector<uint8_t>& msg) {
  if (mode == keySigMode && keySig) {
    if (handleKeySigMidi(*keySig, msg)) prompt = {std::string(keySigPrompt), keySig->line};
    return;
  }
  if (mode != keyMode || msg.size() < 3) return;
  if ((msg[0] & 0xF0) == 0x90 && msg[2] > 0) keyAnswered("m" + std::to_string(msg[1]));
}

void dialog::editKeySig(std::shared_ptr<keymap> km, std::function<void(const keySigEditor&)> onEnter) {
  auto editor = newKeySigEditor(std::move(km));
  open(std::string(keySigPrompt) + "\n" + editor.line, 0, [this, onEnter](const std::string&) {
    if (onEnter && keySig) onEnter(*keySig);
  });
  keySig = std::move(editor);
  mode = keySigMode;
}

void dialog::typed(const std::string& text) {
  if (mode != textMode || !accept) return;
  if (input.size() + text.size() > static_cast<size_t>(std::max(0, size.load()))) return;
  input += text;
  updateCurTargets();
}

dialogLayout dialog::layout(int32_t vw, int32_t vh, int32_t cw, int32_t ch, int32_t m) const {
  dialogLayout l;
  const int n = static_cast<int>(prompt.size());
  const int fieldSize = size;
  for (const auto& line : prompt) l.widestLine = std::max(l.widestLine, cw * static_cast<int32_t>(line.size()));
  const int32_t c = l.widestLine;
  auto height = [&](int j) {
    int32_t h = m + (ch + m) * ((n + j - 1) / j);
    if (fieldSize > 0) h += ch + 2 * m;
    return h;
  };
  // The fewest columns that fit the window; past one line per column, stop.
  int j = 1;
  while (height(j) + 4 > vh && j < std::max(1, n)) j++;
  l.columns = j;
  int32_t h = height(j);
  // Room for the completion rows, sized by the whole list so that the box keeps
  // its height while the user types.
  // A negative FontSize gives a negative margin; a row must not be 0 pixels high.
  int rows = ch + m > 0 ? vh / (ch + m) : 0;
  l.completionRows = std::min(rows - 7, 20);
  if (targets) {
    int shown = std::min<int>(l.completionRows, static_cast<int>(targets->size()));
    h += (ch + m) * std::max(0, shown) + 2 * m;
  }
  l.fieldWidth = cw * fieldSize;
  const int32_t t = l.fieldWidth;
  int32_t w = c < m + t ? t + 3 * m : m + j * (c + m);
  l.box = {vw / 2 - w / 2, vh / 2 - h / 2, w, h};
  l.linesPerColumn = (n + j - 1) / j;
  int32_t y = l.box.y + m;
  for (int k = 0; k < n; k++) {
    int column = l.linesPerColumn > 0 ? k / l.linesPerColumn : 0;
    if (l.linesPerColumn > 0 && k % l.linesPerColumn == 0) y = l.box.y + m;
    int32_t x = vw / 2 + column * (c + m) - (c * j) / 2 - ((j - 1) * m) / 2;
    l.linePositions.emplace_back(x, y);
    y += ch + m;
  }
  // The field sits below the last prompt line.
  l.fieldY = y;
  return l;
}

}  // namespace orel
