// Scala keyboard mappings applied to a scale, and the keymap they make written
// back out as a scale and a mapping.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tuning/scala.h"
#include "tuning/scala_kbm.h"
#include "tuning/tuning_chart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orel;
  static const char* const scale = "seven\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
  auto km = keymapFromScl(scale, "fuzz", std::string_view(reinterpret_cast<const char*>(data), size));
  if (km.failed()) return 0;
  auto files = exportScala(**km);
  (void)keymapFromScl(files.scl, "again", files.kbm);
  (void)newTuningChart(**km);
  return 0;
}
