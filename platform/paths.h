#pragma once
// Paths of the data tree and file-name suffix helpers.

#include <string>
#include <vector>

#include "platform/error.h"

namespace orel {

// Joins with "/" and cleans lexically: doubled separators and "." elements go,
// and an element followed by ".." goes with it. Empty parts are skipped.
std::string joinPath(const std::vector<std::string>& parts);
std::string cleanPath(const std::string& path);

// The last element of a path (its file name).
std::string baseName(const std::string& path);

// Where the data tree lives, and where an installed program keeps its
// installed defaults (the files it falls back on before the built-in copy).
struct dataTree {
  enum class origin { workDir, besideExe, chosen, user };

  std::string root;    // empty: the working directory, and paths stay relative
  std::string shared;  // <prefix>/share/orelune beside an installed executable, else empty
  origin from = origin::workDir;

  std::string join(const std::vector<std::string>& parts) const;
  // The same entry among the installed defaults; empty when there are none.
  std::string joinShared(const std::vector<std::string>& parts) const;
  // The trees chosen on purpose (--data, ORELUNE_DATA) or made for the user are
  // created on first start, and keep the fatal start-up message.
  bool ownsItsFiles() const { return from == origin::chosen || from == origin::user; }
};

// What the choice of the data tree depends on.
struct treeInputs {
  std::string exePath;      // the executable, links resolved; empty when unknown
  std::string explicitDir;  // --data or ORELUNE_DATA; empty when not given
  std::string xdgDataHome;  // $XDG_DATA_HOME as set; used only when absolute
  std::string home;         // the user's home directory
};

// The root, in this order: the explicit directory; the executable's directory
// when it holds an entry named "config"; the user's $XDG_DATA_HOME/orelune
// (default ~/.local/share/orelune) when the program is installed (its
// directory has ../share/orelune beside it) and the working directory holds no
// "config"; else the working directory.
dataTree chooseDataTree(const treeInputs& in);

// The inputs of the running process: its executable, ORELUNE_DATA, XDG_DATA_HOME
// and HOME. An executable that cannot be found is posted as a status message.
treeInputs processTreeInputs();

// Fixes the process's data tree; call it before the first joinTreePath.
// Without it the first look-up chooses from processTreeInputs().
void setDataTree(dataTree tree);
dataTree currentDataTree();

// Creates saves/, exports/ and config/keymaps/ in the tree, and a settings file
// of comments saying where the defaults are, unless they exist.
error createDataTree(const dataTree& tree);

// The path of a data-tree entry below the process's root.
std::string joinTreePath(const std::vector<std::string>& parts);

// The entry among the installed defaults; empty when the program is not installed.
std::string joinSharedPath(const std::vector<std::string>& parts);

// The first of the data tree and the installed defaults that holds the entry;
// the data-tree path when neither does (so errors name the user's file).
std::string findTreeFile(const std::vector<std::string>& parts);

// "~" and a leading "~/" stand for the user's home directory ($HOME, else the
// password database); any other path is returned as it is ("~user" included).
std::string expandHome(const std::string& path);

// The process's working directory; "." when it cannot be read.
std::string workingDirectory();

// The name unchanged when it ends with the suffix (ignoring letter case), else name + suffix.
std::string addSuffixIfMissing(const std::string& name, const std::string& suffix);

// The name with a final oldSuffix (compared with case) replaced by newSuffix.
std::string replaceSuffix(const std::string& name, const std::string& oldSuffix, const std::string& newSuffix);

}  // namespace orel
