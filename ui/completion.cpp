/*
 * Collects candidate names from directories and the built-in files, and ranks candidates against
 * what the user typed. An entry has a shown text and a value: matchTargets compares the shown
 * text, while duplicates are found by value. Matching works on lower-cased UTF-8, and where a
 * plain text search fails it falls back to the word starts that splitWords finds.
 */
#include "ui/completion.h"

#include <dirent.h>
#include <sys/stat.h>
#include <utf8proc.h>

#include <algorithm>
#include <memory>

#include "platform/embedded.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace orel {

std::vector<tabTarget> pathTargets(const std::string& dir, const std::string& suffix) {
  std::vector<tabTarget> out;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) return out;
  // A directory of any size offers at most 1000 names.
  for (int read = 0; read < 1000; read++) {
    dirent* entry = readdir(d.get());
    if (!entry) break;
    std::string name = entry->d_name;
    if (name == "." || name == "..") {
      read--;
      continue;
    }
    if (suffix.empty() || name.ends_with(suffix)) out.push_back({name, name});
  }
  return out;
}

std::vector<tabTarget> treePathTargets(const std::string& dirName, const std::string& suffix) {
  auto out = pathTargets(joinTreePath({dirName}), suffix);
  std::string shared = joinSharedPath({dirName});
  if (shared.empty()) return out;
  for (auto& t : pathTargets(shared, suffix))
    if (std::none_of(out.begin(), out.end(), [&t](const tabTarget& o) { return o.value == t.value; }))
      out.push_back(std::move(t));
  return out;
}

std::vector<tabTarget> typedPathTargets(const std::string& typed, const std::string& suffix) {
  if (typed == "~") return {{"~/", "~/"}};
  size_t slash = typed.rfind('/');
  std::string dirPart = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
  // For "songs/.a" dirPart is "songs/" and the character tested is the '.' after it. When the text
  // ends in '/', the position equals the size, which compare accepts, and hidden stays false.
  bool hidden = typed.compare(dirPart.size(), 1, ".") == 0;
  std::string dir = dirPart.empty() ? "." : expandHome(dirPart);
  std::vector<tabTarget> dirs, files;
  // Asks for names of any ending, because a directory must be offered even when it lacks the
  // suffix; files are filtered below.
  for (auto& t : pathTargets(dir, "")) {
    if (t.value.starts_with('.') && !hidden) continue;
    // Keeps the text as typed, "~/" included, since matchTargets compares it with the input; only
    // stat gets the expanded path.
    std::string shown = dirPart + t.value;
    struct stat st {};
    // Links are followed: a link to a directory is entered like one.
    if (::stat((dir + "/" + t.value).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) dirs.push_back({shown + "/", shown + "/"});
    else if (t.value.ends_with(suffix)) files.push_back({shown, shown});
  }
  auto byName = [](const tabTarget& a, const tabTarget& b) { return a.display < b.display; };
  std::sort(dirs.begin(), dirs.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  dirs.insert(dirs.end(), files.begin(), files.end());
  return dirs;
}

void addBuiltinTargets(std::vector<tabTarget>& targets, const std::string& dirName, const std::string& suffix) {
  // The comparison is by value, as the shown text carries an extra mark; a file already listed
  // thus hides the built-in one of that name.
  for (auto& name : builtinDirEntries(dirName))
    if (name.ends_with(suffix) &&
        std::none_of(targets.begin(), targets.end(), [&name](const tabTarget& t) { return t.value == name; }))
      targets.push_back({name + " (built-in)", name});
}

namespace {

// Calls f for every code point; an invalid byte is U+FFFD.
template <class F>
void forEachCodePoint(const std::string& text, F f) {
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
    // Stepping over a single byte guarantees progress, so a bad byte costs one U+FFFD and the
    // valid text after it is still read.
    if (n <= 0) {
      cp = 0xFFFD;
      n = 1;
    }
    f(static_cast<char32_t>(cp));
    p += n;
    left -= n;
  }
}

void appendUtf8(std::string& out, char32_t cp) {
  utf8proc_uint8_t buf[4];
  auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

bool isLetter(char32_t c) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

bool isDigit(char32_t c) { return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ND; }

bool matchesWords(const std::vector<std::string>& typed, const std::string& display) {
  auto words = splitWords(display);
  // Tries each run of consecutive words: "sh tu" fits "Show tuning" because "show" starts with
  // "sh" and "tuning" with "tu". With more typed pieces than words the loop does not run.
  for (size_t i = 0; i + typed.size() <= words.size(); i++) {
    bool all = true;
    for (size_t k = 0; k < typed.size() && all; k++) all = words[i + k].starts_with(typed[k]);
    if (all) return true;
  }
  return false;
}

}  // namespace

bool canBeWord(char32_t c) { return isLetter(c) || isDigit(c); }

bool canStartWord(char32_t c) {
  return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_LU || isDigit(c);
}

std::string toLowerUtf8(const std::string& text) {
  std::string out;
  forEachCodePoint(text, [&](char32_t c) { appendUtf8(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)))); });
  return out;
}

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string current;
  char32_t prev = U' ';
  bool first = true;
  forEachCodePoint(text, [&](char32_t c) {
    // A run of capitals and digits stays together: "saveAs2" gives "save", "as" and "2", but
    // "MIDI2" stays one word. The first character cannot end a word, as nothing precedes it.
    bool boundary = !first && ((canStartWord(c) && !canStartWord(prev)) || (canBeWord(c) && !canBeWord(prev)));
    first = false;
    if (boundary) {
      words.push_back(toLowerUtf8(current));
      current.clear();
    }
    if (canBeWord(c)) appendUtf8(current, c);
    prev = c;
  });
  if (!current.empty()) words.push_back(toLowerUtf8(current));
  return words;
}

std::vector<tabTarget> matchTargets(const std::vector<tabTarget>& targets, const std::string& input) {
  std::string q = toLowerUtf8(input);
  std::vector<std::string> typed = splitAll(q, ' ');
  std::vector<tabTarget> exact, prefix, contained, byWords;
  for (const auto& t : targets) {
    std::string d = toLowerUtf8(t.display);
    // The tests go from strict to loose, and the first that holds decides the group. Empty input
    // is a prefix of any text, so it leaves the list unfiltered. matchesWords gets the original
    // spelling, because splitWords needs the capitals.
    if (d == q) exact.push_back(t);
    else if (d.starts_with(q)) prefix.push_back(t);
    else if (d.find(q) != std::string::npos) contained.push_back(t);
    else if (typed.size() > 1 && matchesWords(typed, t.display)) byWords.push_back(t);
  }
  for (auto* group : {&prefix, &contained, &byWords}) exact.insert(exact.end(), group->begin(), group->end());
  return exact;
}

}  // namespace orel
