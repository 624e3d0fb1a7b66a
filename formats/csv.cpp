/*
 * Turns CSV text into records of strings and back. The parser walks a view of the text once:
 * parseAll asks readRecord for one record at a time, readRecord pulls physical lines through
 * nextLine, and they share the read position, line counter and end flag. formatCSV quotes fields
 * that the reader would otherwise split, trim or reject, so both sides use the same test for
 * leading white space. The file functions add loading, error texts that name the path, and
 * writing.
 */
#include "formats/csv.h"

#include <sys/stat.h>

#include "platform/embedded.h"
#include "platform/files.h"
#include "platform/format.h"

namespace orel {

namespace {

bool isSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

// Leading white space as the reader drops it: ASCII spaces and the
// Unicode spaces U+0085, U+00A0 and those of the U+2000 block.
size_t leadingSpaceLength(std::string_view s, size_t i) {
  size_t start = i;
  while (i < s.size()) {
    // The line feed is left in place although isSpaceByte accepts it, because it marks the end of
    // the record.
    if (isSpaceByte(s[i]) && s[i] != '\n') {
      i++;
      continue;
    }
    // Plain char may be signed, so the range tests need unsigned bytes. Each test checks the
    // remaining length first; a sequence cut off at the end of the text just ends the run.
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 == 0xC2 && i + 1 < s.size()) {
      auto b1 = static_cast<unsigned char>(s[i + 1]);
      if (b1 == 0x85 || b1 == 0xA0) {
        i += 2;
        continue;
      }
    }
    // E2 80 80 to E2 80 8A encode U+2000 to U+200A; the rest are U+2028, U+2029, U+202F and
    // U+205F.
    if (i + 2 < s.size() && b0 == 0xE2) {
      auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
      bool space = (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) ||
                   (b1 == 0x81 && b2 == 0x9F);
      if (space) {
        i += 3;
        continue;
      }
    }
    // U+3000, the ideographic space.
    if (i + 2 < s.size() && b0 == 0xE3 && s[i + 1] == '\x80' && s[i + 2] == '\x80') {
      i += 3;
      continue;
    }
    // U+1680, the ogham space mark.
    if (i + 2 < s.size() && b0 == 0xE1 && s[i + 1] == '\x9A' && s[i + 2] == '\x80') {
      i += 3;
      continue;
    }
    break;
  }
  return i - start;
}

// Reads records line by line; lines keep their end so quoted fields may span them.
class csvParser {
 public:
  explicit csvParser(std::string_view text) : text_(text) {}

  result<csvRecords> parseAll() {
    csvRecords records;
    size_t fieldsPerRecord = 0;
    for (;;) {
      csvRecord record;
      int startLine = 0;
      auto err = readRecord(record, startLine);
      if (err.failed()) return err;
      // A record that was read has at least one field, so an empty one here means the text has
      // ended.
      if (done_ && record.empty()) break;
      if (records.empty()) fieldsPerRecord = record.size();
      else if (record.size() != fieldsPerRecord)
        return error(strprintf("record on line %d: wrong number of fields", startLine));
      records.push_back(std::move(record));
      if (done_) break;
    }
    return records;
  }

 private:
  // The next physical line with its end normalised to "\n" (absent at the end of text).
  bool nextLine(std::string& line) {
    // Leaves the caller's line untouched at the end of text; readRecord still inspects it to place
    // an unclosed quote.
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) {
      line.assign(text_.substr(pos_));
      pos_ = text_.size();
    } else {
      line.assign(text_.substr(pos_, end - pos_));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      line += '\n';
      pos_ = end + 1;
    }
    lineNo_++;
    return true;
  }

  // Lines and columns count from 1, columns in bytes. The record's first line is named only when
  // the fault lies on a later one.
  error parseErr(int startLine, int line, size_t column, const char* what) {
    if (startLine != line)
      return error(strprintf("record on line %d; parse error on line %d, column %zu: %s", startLine, line,
                             column, what));
    return error(strprintf("parse error on line %d, column %zu: %s", line, column, what));
  }

  // At the end of text it succeeds with done_ set and the record empty, leaving startLine alone.
  error readRecord(csvRecord& record, int& startLine) {
    std::string line;
    // Skip comment and empty lines.
    for (;;) {
      if (!nextLine(line)) {
        done_ = true;
        return {};
      }
      // Tested before white space is dropped, so " #x" is data. Lines that continue a quoted field
      // never come through here and may start with "#".
      if (line[0] == '#') continue;
      if (line == "\n") continue;
      break;
    }
    startLine = lineNo_;
    size_t i = 0;
    std::string field;
    for (;;) {
      i += leadingSpaceLength(line, i);
      field.clear();
      // Running past the line end also lands here: "a," without a line feed still gets its empty
      // second field.
      if (i >= line.size() || line[i] != '"') {
        // Unquoted field: up to the next comma or the line end.
        size_t end = i;
        while (end < line.size() && line[end] != ',' && line[end] != '\n') end++;
        std::string_view f(line.data() + i, end - i);
        if (auto q = f.find('"'); q != std::string_view::npos)
          return parseErr(startLine, lineNo_, i + q + 1, "bare \" in non-quoted-field");
        record.emplace_back(f);
        if (end < line.size() && line[end] == ',') {
          i = end + 1;
          continue;
        }
        return {};
      }
      // Quoted field: may continue over several lines.
      i++;
      for (;;) {
        size_t q = line.find('"', i);
        if (q == std::string::npos) {
          // The rest of the line includes its "\n", so a CRLF inside quotes is stored as LF.
          field.append(line, i, std::string::npos);
          if (!nextLine(line)) {
            if (line.empty() || line.back() != '\n') {
              // Text ended inside the quotes.
              return parseErr(startLine, lineNo_, line.size() + 1, "extraneous or missing \" in quoted-field");
            }
            return parseErr(startLine, lineNo_ + 1, 1, "extraneous or missing \" in quoted-field");
          }
          i = 0;
          continue;
        }
        field.append(line, i, q - i);
        // A doubled quote stands for one: "\"a\"\"b\"" gives a"b.
        if (q + 1 < line.size() && line[q + 1] == '"') {
          field += '"';
          i = q + 2;
          continue;
        }
        // A closing quote must be followed directly by a comma or the line end; "\"a\" ,b" fails
        // at column 4.
        if (q + 1 < line.size() && line[q + 1] == ',') {
          record.push_back(field);
          i = q + 2;
          break;
        }
        if (q + 1 >= line.size() || line[q + 1] == '\n') {
          record.push_back(field);
          return {};
        }
        return parseErr(startLine, lineNo_, q + 2, "extraneous or missing \" in quoted-field");
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  int lineNo_ = 0;
  bool done_ = false;
};

bool needsQuotes(const std::string& field) {
  if (field.empty()) return false;
  if (field.find_first_of(",\"\r\n") != std::string::npos) return true;
  // Leading white space would be dropped on reading. Trailing white space is kept by the reader
  // and needs no quotes.
  return leadingSpaceLength(field, 0) > 0 || field[0] == '\n';
}

}  // namespace

result<csvRecords> parseCSV(std::string_view text) { return csvParser(text).parseAll(); }

std::string formatCSV(const csvRecords& records) {
  std::string out;
  for (const auto& record : records) {
    for (size_t i = 0; i < record.size(); i++) {
      if (i) out += ',';
      const auto& f = record[i];
      // A record of one empty field would be an empty line, and a first field
      // starting with "#" a comment: both are quoted so that they read back.
      bool lostUnquoted = i == 0 && ((record.size() == 1 && f.empty()) || f.starts_with('#'));
      if (!needsQuotes(f) && !lostUnquoted) {
        out += f;
        continue;
      }
      out += '"';
      for (char c : f) {
        if (c == '"') out += "\"\"";
        else out += c;
      }
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

result<csvRecords> readCSV(const std::string& path, bool builtin) {
  if (builtin) {
    auto data = builtinFile(path);
    if (!data) return error("open " + path + ": file does not exist");
    return parseCSV(*data);
  }
  auto data = readFile(path);
  if (data.failed()) return data.err();
  return parseCSV(*data);
}

result<csvRecords> readOptionalCSV(const std::string& path) {
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return csvRecords{};
  auto records = readCSV(path, false);
  // Errors that already contain the path pass unchanged; parse errors hold only a position, so the
  // path is put in front.
  if (records.ok() || records.err().text.find(path) != std::string::npos) return records;
  return error(path + ": " + records.err().text);
}

error writeCSV(const std::string& path, const csvRecords& records) {
  return writeFileAtomic(path, formatCSV(records));
}

}  // namespace orel
