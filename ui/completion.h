#pragma once
// Completion of names and paths in the dialog.

#include <string>
#include <vector>

#include "song/tab_target.h"

namespace orel {

// The names in a directory that end with the suffix (every name for an empty
// suffix), at most 1000, in the order the system lists them; none when unreadable.
std::vector<tabTarget> pathTargets(const std::string& dir, const std::string& suffix);

// The same for a data-tree directory: its own names, then the installed
// defaults' names that it does not already have.
std::vector<tabTarget> treePathTargets(const std::string& dirName, const std::string& suffix);

// The entries of the directory a typed path is in (the text up to its last '/',
// "~" standing for the home directory), written as typed: its subdirectories
// with a '/' after them, then its names that end with the suffix, each group by
// name. Hidden names only when the typed last element starts with '.'. "~" alone
// offers "~/".
std::vector<tabTarget> typedPathTargets(const std::string& typed, const std::string& suffix);

// Whether a typed name is a path of the user's, taken against the working directory
// (it holds a '/' or starts with '~'), rather than a name of a data-tree directory.
inline bool isTypedPath(const std::string& typed) { return typed.find('/') != std::string::npos || typed.starts_with('~'); }

// Adds the program's built-in files of a data-tree directory that end with the
// suffix and that no entry already names, shown as "NAME (built-in)".
void addBuiltinTargets(std::vector<tabTarget>& targets, const std::string& dirName, const std::string& suffix);

// The entries matching the input, best first: exact, prefix, contained, then by
// the starts of consecutive words; case is ignored.
std::vector<tabTarget> matchTargets(const std::vector<tabTarget>& targets, const std::string& input);

// Lower-case words: a word starts at an upper-case letter or digit after a
// non-start character, or at a letter or digit after a non-word character.
std::vector<std::string> splitWords(const std::string& text);
bool canBeWord(char32_t c);
bool canStartWord(char32_t c);

// Full Unicode lower-casing of UTF-8 text.
std::string toLowerUtf8(const std::string& text);

}  // namespace orel
