#pragma once
// Import of Scala scale files (.scl).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "tuning/keymap.h"

namespace orel {

// Imports the file of that name from the keymaps directory on disk. A keyboard
// mapping beside it (the name with ".kbm" for ".scl") sets the MIDI rows.
result<std::shared_ptr<keymap>> keymapFromSclFile(const std::string& fileName);

// Imports a file anywhere; the keymap is named after its last path element.
result<std::shared_ptr<keymap>> keymapFromSclPath(const std::string& path);

// Imports the text of a scale file (and of a keyboard mapping) as a keymap of the given name.
result<std::shared_ptr<keymap>> keymapFromScl(std::string_view text, const std::string& name,
                                              std::optional<std::string_view> kbmText = std::nullopt);

// The keymap name of a Scala file name: its last path element with the first ".scl" removed.
std::string sclNameOf(const std::string& fileName);

// One note line: cents ("701.955"), a ratio ("3/2") or a whole number ("2", the
// ratio 2/1). Spaces and tabs around the value and any text after it are ignored.
result<pitchSrc> parseScalaPitch(std::string_view text);

}  // namespace orel
