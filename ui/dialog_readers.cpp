// The dialog's typed readers.

#include <algorithm>
#include <cmath>

#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "ui/dialog.h"

namespace orel {

namespace {

bool hasAsciiLetter(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::string intRangeMessage(int64_t lo, int64_t hi) {
  return strprintf("Value must be in range [%lld, %lld].", static_cast<long long>(lo), static_cast<long long>(hi));
}

}  // namespace

void dialog::getInt(const std::string& prompt, int64_t lowest, int64_t highest, std::function<void(int64_t)> onValue) {
  // The field fits the longer bound: for [-5, 100] that is 3 cells. open makes this the limit on
  // typed bytes as well.
  int width = static_cast<int>(std::max(std::to_string(lowest).size(), std::to_string(highest).size()));
  open(prompt, width, [this, lowest, highest, onValue](const std::string& text) {
    auto r = parseInt(text, lowest, highest);
    if (r.err == numError::syntax) return message("Invalid syntax.");
    if (r.err == numError::range) return message(intRangeMessage(lowest, highest));
    if (onValue) onValue(r.value);
  });
}

void dialog::getFloat(const std::string& prompt, double lowest, double highest, std::function<void(double)> onValue) {
  open(prompt, 8, [this, lowest, highest, onValue](const std::string& text) {
    auto r = parseFloat(text);
    if (r.err == numError::syntax) return message("Invalid syntax.");
    // Not-a-number lies in no range.
    if (r.err == numError::range || !(r.value >= lowest && r.value <= highest))
      return message("Value must be in range [" + formatFloat2(lowest) + ", " + formatFloat2(highest) + "].");
    if (onValue) onValue(r.value);
  });
}

void dialog::getNamedInts(const std::string& prompt, std::vector<int64_t> lowest, std::vector<tabTarget> completions,
                          std::function<void(std::vector<int64_t>)> onValues) {
  size_t longest = 0;
  for (const auto& t : completions) longest = std::max(longest, t.display.size());
  int width = static_cast<int>(std::max<size_t>(3, longest + 1));
  open(prompt, width, [this, lowest, onValues](const std::string& typed) {
    // Only text with a letter is taken as a name and replaced by its best match. Plain numbers
    // stay as typed, so "12" cannot turn into an entry that merely contains it.
    std::string text = (!curTargets.empty() && hasAsciiLetter(typed)) ? curTargets.front().value : typed;
    std::vector<int64_t> values;
    std::string pending;
    auto pieces = splitAll(text, ' ');
    // Pieces pair with the lower bounds by position, each with a range of 128 values; surplus
    // pieces are ignored, and fewer pieces give onValues a shorter list. With bounds 1 and 0, "5
    // 200" keeps 5 and fails on 200, which lies outside [0, 127].
    for (size_t i = 0; i < lowest.size() && i < pieces.size(); i++) {
      auto r = parseInt(pieces[i], lowest[i], lowest[i] + 127);
      if (r.ok()) values.push_back(r.value);
      else pending = r.err == numError::syntax ? "Invalid syntax." : intRangeMessage(lowest[i], lowest[i] + 127);
    }
    if (values.empty()) return message("Invalid syntax.");
    // One bad piece rejects the whole answer even when others are good; the last bad one supplies
    // the message.
    if (!pending.empty()) return message(pending);
    if (onValues) onValues(values);
  });
  // Set after open, which clears both lists. The input is empty at this point, so the current list
  // starts as the full one.
  targets = completions;
  curTargets = std::move(completions);
}

void dialog::getPath(const std::string& prompt, const std::string& dirName, const std::string& suffix, bool complete,
                     std::function<void(const std::string&)> onPath) {
  open(prompt, 50, [this, complete, onPath](const std::string& typed) {
    // With complete set, the typed text counts only when nothing matches; otherwise the best match
    // is the answer.
    std::string answer = (complete && !curTargets.empty()) ? curTargets.front().value : typed;
    if (onPath) onPath(answer);
  });
  dir = joinTreePath({dirName});
  ext = suffix;
  targets = treePathTargets(dirName, ext);
  curTargets = *targets;
  // The current list starts out full, so without this, Enter on an empty field would pick the
  // first entry when complete is set.
  rejectEmpty = true;
}

void dialog::getTempo(const std::string& prompt, double lowest, double highest, std::function<void(double)> onTempo,
                      std::function<void(uint64_t, uint64_t)> onRatio) {
  open(prompt, 8, [this, lowest, highest, onTempo, onRatio](const std::string& text) {
    auto f = parseFloat(text);
    double v = f.err == numError::syntax ? 0 : f.value;
    if (f.ok() && v >= lowest && v <= highest) {
      if (onTempo) onTempo(v);
      return;
    }
    // Reached when the text is not a number within the bounds. The bounds apply to plain numbers;
    // a parsed pair goes to onRatio as it is.
    auto ratio = parseRatio(text);
    if (ratio.ok()) {
      if (onRatio) onRatio(ratio->first, ratio->second);
      return;
    }
    // Tells the kinds of failure apart by the start of the error text, so this string must stay in
    // step with the wording parseRatio uses.
    bool tooLarge = !ratio.err().text.starts_with("could not parse ratio");
    if (!(v >= lowest && v <= highest) || tooLarge)
      return message("Value must be in range [" + formatFloat2(lowest) + ", " + formatFloat2(highest) + "].");
    message(ratio.err().text);
  });
}

void dialog::getInterval(const std::string& prompt, const keymap* km, std::function<void(pitchPtr)> onInterval) {
  // km is kept as a plain pointer until the answer comes, so the keymap must live as long as the
  // prompt.
  open(prompt, pitchFieldSize, [this, km, onInterval](const std::string& text) {
    auto p = parsePitch(text, km);
    if (!p.ok()) return message(p.err().text);
    if (onInterval) onInterval(*p);
  });
}

void dialog::askKey(const std::string& prompt, std::function<void(const std::string&)> onKey) {
  open(prompt, 0, std::move(onKey));
  // open sets textMode, so the mode has to be changed after it.
  mode = keyMode;
}

void dialog::askYesNo(const std::string& question, std::function<void()> onYes) {
  open(question, 0, [onYes](const std::string&) {
    if (onYes) onYes();
  });
  mode = yesNoMode;
}

void dialog::showChart(tuningChart c) {
  open("", 0, nullptr);
  mode = chartMode;
  chart = std::move(c);
}

}  // namespace orel
