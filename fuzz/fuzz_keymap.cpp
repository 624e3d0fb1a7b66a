// Keymap files: the CSV reader, then the records applied as newKeymap applies them.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/csv.h"
#include "tuning/keymap.h"
#include "tuning/keysig_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orel;
  auto records = parseCSV(std::string_view(reinterpret_cast<const char*>(data), size));
  if (records.failed()) return 0;
  auto [km, err] = keymapFromRecords("fuzz", *records);
  (void)km->String();
  (void)km->areOctavesDuplicated();
  for (double x : {60.0, 61.13685, -1.0, 1e300}) (void)km->notatePitch(true, x);
  // A key-signature dialog over the first keys, as a user might press them.
  auto ed = newKeySigEditor(km);
  for (size_t i = 0; i < km->Items.size() && i < 8; i++) handleKeySigKeyText(ed, km->Items[i].Key);
  (void)applyKeySig(ed)->adjustPerKeySig(62);
  return 0;
}
