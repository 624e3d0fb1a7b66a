// Settings files from arbitrary bytes: the CSV dialect, then the settings records.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/csv.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto records = orel::parseCSV(text);
  if (records.failed()) return 0;
  // What is read is written back and read again to the same records, except
  // that a line break inside a quoted field always reads back as LF.
  auto expected = *records;
  for (auto& record : expected)
    for (auto& field : record)
      for (size_t at = 0; (at = field.find("\r\n", at)) != std::string::npos; at++) field.erase(at, 1);
  auto again = orel::parseCSV(orel::formatCSV(*records));
  if (again.failed() || *again != expected) __builtin_trap();
  orel::settings s;
  s.applyRecords(*records, [](const std::string&) {});
  (void)s.parsedMidiOutPortNumbers();
  return 0;
}
