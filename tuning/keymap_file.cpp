// Keymap files: CSV records of key, name and pitch.

#include <algorithm>
#include <map>
#include <string_view>

#include "platform/embedded.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "tuning/keymap.h"

namespace orel {

std::vector<std::string> keymap::applyRecords(const csvRecords& records) {
  // Key references resolve through an index of first entries, so that a long
  // file of references does not cost a scan of all entries for each.
  std::map<std::string, size_t, std::less<>> first;
  for (size_t i = 0; i < Items.size(); i++) first.try_emplace(Items[i].Key, i);
  auto lookup = [&](std::string_view key) -> pitchPtr {
    auto it = first.find(key);
    return it == first.end() ? nullptr : Items[it->second].PitchSrc;
  };
  std::vector<std::string> problems;
  for (const auto& r : records) {
    if (r.size() == 3) {
      // A key reference sees only the entries of earlier records. A MIDI row
      // may be "x", unmapped, as a Scala keyboard mapping writes it.
      auto p = isMidiRowKey(r[0]) && r[2] == "x" ? result<pitchPtr>(sharePitch(unmappedPitch()))
                                                 : parsePitch(r[2], lookup);
      if (p.ok()) {
        Items.push_back(keyInfo{r[0], !r[2].empty() && r[2][0] == '*', 0, r[1], *p});
        first.try_emplace(r[0], Items.size() - 1);
        continue;
      }
    }
    problems.push_back("bad keymap record: " + quoteList(r));
  }
  return problems;
}

csvRecords keymap::genRecords() const {
  bool dup = areOctavesDuplicated();
  csvRecords out;
  for (const auto& k : Items) {
    if (dup && std::find(lowerKeys.begin(), lowerKeys.end(), k.Key) != lowerKeys.end()) continue;
    out.push_back({k.Key, k.Name, (k.IsMod ? "*" : "") + k.pitch().String()});
  }
  return out;
}

error keymap::write(const std::string& fileName) const {
  return writeCSV(joinTreePath({std::string(keymapsDir), fileName}), genRecords());
}

std::string keymap::String() const {
  std::string out;
  for (const auto& r : genRecords()) {
    std::string line = formatCSV({r});
    line.resize(line.size() - 2);  // the CRLF that formatCSV ends every record with
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

std::string keymapNameOf(const std::string& fileName) {
  std::string name = baseName(fileName);
  if (auto at = name.find(".csv"); at != std::string::npos) name.erase(at, 4);
  return name;
}

result<csvRecords> readKeymapRecords(const std::string& fileName) {
  std::string diskPath = findTreeFile({std::string(keymapsDir), fileName});
  auto data = readFile(diskPath);
  error diskErr;
  if (data.ok()) {
    auto records = parseCSV(*data);
    if (records.ok()) return records;
    diskErr = error(diskPath + ": " + records.err().text);
  }
  auto builtin = readCSV(std::string(keymapsDir) + "/" + fileName, true);
  if (builtin.ok()) return builtin;
  // A file on disk that exists but does not parse says more than "does not exist".
  return diskErr.failed() ? diskErr : builtin.err();
}

std::pair<std::shared_ptr<keymap>, error> keymapFromRecords(const std::string& name, const csvRecords& records) {
  auto km = newEmptyKeymap(name);
  auto problems = km->applyRecords(records);
  km->duplicateOctave(ratioPitch(2, 1));
  km->setMidiPattern();
  std::string text;
  for (const auto& p : problems) text += (text.empty() ? "" : "\n") + p;
  return {km, error(text)};
}

std::pair<std::shared_ptr<keymap>, error> newKeymap(const std::string& fileName) {
  auto records = readKeymapRecords(fileName);
  if (records.failed()) return {newEmptyKeymap("none"), records.err()};
  return keymapFromRecords(keymapNameOf(fileName), *records);
}

}  // namespace orel
