/*
 * Finds a keymap's entries by exact key, the first of duplicates winning, and gives entries
 * without a pitch a zero offset so that callers need no null check.
 */
#include "tuning/keymap.h"

namespace orel {

const pitchSrc& keyInfo::pitch() const {
  // Static, because the returned reference must outlive the call.
  static const pitchSrc zero;
  return PitchSrc ? *PitchSrc : zero;
}

const keyInfo* keymap::find(std::string_view key) const {
  for (const auto& k : Items)
    if (k.Key == key) return &k;
  return nullptr;
}

keyInfo* keymap::find(std::string_view key) {
  for (auto& k : Items)
    if (k.Key == key) return &k;
  return nullptr;
}

std::shared_ptr<keymap> newEmptyKeymap(const std::string& name) {
  auto k = std::make_shared<keymap>();
  k->Name = name;
  return k;
}

}  // namespace orel
