#pragma once
// The one prompt dialog: messages, one line of typed input, a key to capture,
// or a yes/no question, drawn over the middle of the window.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/geometry.h"
#include "text/theme.h"
#include "tuning/keysig_editor.h"
#include "tuning/pitch.h"
#include "tuning/tuning_chart.h"
#include "ui/completion.h"

union SDL_Event;
struct SDL_Renderer;

namespace orel {

struct printer;
struct keymap;

enum inputMode : uint8_t { textMode = 0, keyMode = 1, yesNoMode = 2, keySigMode = 3, chartMode = 4 };

// Cells of a field that takes a pitch or an interval: room for ratios such as
// 1200/1199 and decimals such as 701.9550 with room to spare.
constexpr int pitchFieldSize = 32;

// Where the parts of the dialog go for a viewport and a cell size.
struct dialogLayout {
  rect box;
  int columns = 1;
  int linesPerColumn = 0;
  int32_t widestLine = 0;  // c: the widest prompt line in pixels
  int32_t fieldWidth = 0;  // t: cell width x size
  std::vector<std::pair<int32_t, int32_t>> linePositions;  // top-left of every prompt line
  int32_t fieldY = 0;      // top of the input field, below the last prompt line
  int completionRows = 0;  // r: the most completion entries listed
};

struct dialog {
  std::vector<std::string> prompt;
  std::string input;
  std::atomic<int> size{0};  // field width in cells and the most bytes input may hold
  std::function<void(const std::string&)> action;
  std::atomic<bool> shown{false};
  bool accept = false;
  inputMode mode = textMode;
  std::string dir, ext;
  bool rejectEmpty = false;
  std::optional<std::vector<tabTarget>> targets;  // the completion list, if the prompt has one
  std::vector<tabTarget> curTargets;              // the entries matching the input, best first
  // When set, the completion list depends on the input (a path's directory) and is
  // made afresh from it before each match.
  std::function<std::vector<tabTarget>(const std::string&)> targetsFor;
  std::optional<keySigEditor> keySig;             // key-signature mode only
  std::optional<tuningChart> chart;               // chart mode only: the panel of "Show tuning"
  orel::theme theme;

  // Opens the dialog for a new purpose, replacing its whole state.
  void open(const std::string& text, int fieldSize, std::function<void(const std::string&)> onConfirm);
  void message(const std::string& text) { open(text, 0, nullptr); }
  void messageIfErr(const error& err) {
    if (err.failed()) message(err.text);
  }

  void updateCurTargets() {
    if (targetsFor) targets = targetsFor(input);
    curTargets = targets ? matchTargets(*targets, input) : std::vector<tabTarget>{};
  }

  // Typed readers: each checks the confirmed input and shows its own error message.
  void getInt(const std::string& prompt, int64_t lowest, int64_t highest, std::function<void(int64_t)> onValue);
  void getFloat(const std::string& prompt, double lowest, double highest, std::function<void(double)> onValue);
  void getNamedInts(const std::string& prompt, std::vector<int64_t> lowest, std::vector<tabTarget> completions,
                    std::function<void(std::vector<int64_t>)> onValues);
  void getPath(const std::string& prompt, const std::string& dirName, const std::string& suffix, bool complete,
               std::function<void(const std::string&)> onPath);
  void getTempo(const std::string& prompt, double lowest, double highest, std::function<void(double)> onTempo,
                std::function<void(uint64_t, uint64_t)> onRatio);
  void getInterval(const std::string& prompt, const keymap* km, std::function<void(pitchPtr)> onInterval);
  // A prompt answered by the next key (or MIDI note-on) pressed; Escape cancels.
  void askKey(const std::string& prompt, std::function<void(const std::string&)> onKey);
  // The key-signature editor on a keymap; Enter runs the action with the editor's result.
  void editKeySig(std::shared_ptr<keymap> km, std::function<void(const keySigEditor&)> onEnter);
  // A picture of a keymap's tuning in place of the prompt, closed by any key.
  void showChart(tuningChart c);
  // A yes/no question: "y" or Enter runs the action.
  void askYesNo(const std::string& question, std::function<void()> onYes);

  // Key handling without SDL: keyCode is an SDL key code, ctrlHeld the Control state.
  void keyPressed(int32_t keyCode, bool ctrlHeld);
  void typed(const std::string& text);
  // In keyMode: the key's text (as note entry names it) answers the prompt.
  void keyAnswered(const std::string& keyText);
  // MIDI input while shown: in keyMode a note-on answers with "m<note>".
  void midiEvent(const std::vector<uint8_t>& message);

  // SDL entry points while shown.
  void keyboardEvent(const SDL_Event& e);
  void textInput(const SDL_Event& e);

  dialogLayout layout(int32_t viewW, int32_t viewH, int32_t cellW, int32_t cellH, int32_t margin) const;
  void draw(printer& p, SDL_Renderer* renderer);

 private:
  void close() { shown = false; }
  void confirm();
};

}  // namespace orel
