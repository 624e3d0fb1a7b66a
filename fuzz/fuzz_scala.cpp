// Scala scale files imported as keymaps.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tuning/scala.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orel;
  auto km = keymapFromScl(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  // Rejected text is an ordinary outcome; only a keymap that was built gets printed and notates a
  // pitch between two whole numbers.
  if (km.failed()) return 0;
  (void)(*km)->String();
  (void)(*km)->notatePitch(true, 61.5);
  return 0;
}
