#pragma once
// A completion entry: the name lists of the insert commands and the file lists
// of the path prompts are made of these.

#include <string>

namespace orel {

struct tabTarget {
  std::string display;  // shown, matched, and copied into the input by Tab
  std::string value;    // what a reader uses when the entry is chosen
};

}  // namespace orel
