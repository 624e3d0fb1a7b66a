#pragma once
// The CSV dialect of every configuration and keymap file: "#" comment lines,
// leading white space of fields dropped, the same number of fields in every
// record, CRLF line ends when written.

#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace orel {

using csvRecord = std::vector<std::string>;
using csvRecords = std::vector<csvRecord>;

// Parses a whole file's text. Any error fails the whole text.
result<csvRecords> parseCSV(std::string_view text);

// The text of the records as writeCSV stores it.
std::string formatCSV(const csvRecords& records);

// Reads one file: with builtin set, a slash-separated path inside the built-in
// configuration; otherwise a path on disk.
result<csvRecords> readCSV(const std::string& path, bool builtin);

// Reads a file on disk that may be absent: no records when the path is empty or
// names nothing; a file that is there and fails to read is an error naming it.
result<csvRecords> readOptionalCSV(const std::string& path);

// Writes a whole file, replacing it only once everything was written.
error writeCSV(const std::string& path, const csvRecords& records);

}  // namespace orel
