/*
 * Turns key and value records into typed settings and back, with one table of member pointers
 * deciding how a key is converted, bounded and written. loadSettings lays up to three sources over
 * each other in a fixed order, so a later source overrides only the keys it sets successfully, and
 * a rejected value leaves what the earlier source gave. Lists kept as text, such as the output
 * ports and their tuning methods, are split only when asked for. Saving works on the text of the
 * settings file instead of on the table, which lets comments and unrelated lines survive.
 */
#include "settings/settings.h"

#include <cmath>
#include <filesystem>
#include <variant>

#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace orel {

namespace {

// The field kinds are separate types even where the member type is the same, because setField
// picks the conversion by type: a text field takes any string, a key pair is checked first.
struct colorField {
  uint32_t settings::*member;
};
struct intField {
  int64_t settings::*member;
  // Values outside these bounds cannot work (a 5000-point font, a window 0 pixels wide).
  int64_t lowest = INT64_MIN, highest = INT64_MAX;
};
struct textField {
  std::string settings::*member;
};
struct numberField {
  double settings::*member;
};
// Two MIDI keys separated by a single space (the metronome's accent and beat).
struct keyPairField {
  std::string settings::*member;
};
// The table entry for one key. A new kind in this variant needs an overload in setField's visitor
// to compile, and a branch in settings::records, whose last branch takes whatever is left for a
// textField and would throw.
struct fieldInfo {
  const char* key;
  std::variant<colorField, intField, textField, numberField, keyPairField> field;
};

// The fields in record order.
const std::vector<fieldInfo>& fields() {
  // Built on the first call and shared from then on. Fields listed without bounds accept the whole
  // int64_t range.
  static const std::vector<fieldInfo> table = {
      {"AudioBufferFrames", intField{&settings::AudioBufferFrames}},
      {"AutosaveSeconds", intField{&settings::AutosaveSeconds, 0, 86400}},
      {"ColorBeat", colorField{&settings::ColorBeat}},
      {"ColorBg1", colorField{&settings::ColorBg1}},
      {"ColorBg2", colorField{&settings::ColorBg2}},
      {"ColorFg", colorField{&settings::ColorFg}},
      {"ColorPlayPos", colorField{&settings::ColorPlayPos}},
      {"ColorSelect", colorField{&settings::ColorSelect}},
      {"DefaultKeymap", textField{&settings::DefaultKeymap}},
      {"PercussionKeymap", textField{&settings::PercussionKeymap}},
      {"Font", textField{&settings::Font}},
      {"FontSize", intField{&settings::FontSize, 4, 200}},
      {"MessageDuration", intField{&settings::MessageDuration}},
      {"MetronomeBeatsPerBar", intField{&settings::MetronomeBeatsPerBar, 1, 64}},
      {"MetronomeKeys", keyPairField{&settings::MetronomeKeys}},
      {"MidiInPortNumber", intField{&settings::MidiInPortNumber}},
      {"MidiInputChannels", textField{&settings::MidiInputChannels}},
      {"MidiOutPortNumber", textField{&settings::MidiOutPortNumber}},
      {"MidiOutTuning", textField{&settings::MidiOutTuning}},
      {"OffDivisionAlpha", intField{&settings::OffDivisionAlpha}},
      {"PitchBendSemitones", intField{&settings::PitchBendSemitones, 1, 127}},
      {"RecordQuantize", intField{&settings::RecordQuantize, 0, 1}},
      {"ShiftScrollMult", intField{&settings::ShiftScrollMult}},
      {"SoundFont", textField{&settings::SoundFont}},
      {"SynthGain", numberField{&settings::SynthGain}},
      {"UndoBufferSize", intField{&settings::UndoBufferSize}},
      {"WindowHeight", intField{&settings::WindowHeight, 100, 16384}},
      {"WindowWidth", intField{&settings::WindowWidth, 100, 16384}},
  };
  return table;
}

// Sets the field from the text; false when the text does not convert or lies
// outside the field's range, which is then named in outOfRange.
bool setField(settings& s, const fieldInfo& info, const std::string& value, std::string& outOfRange) {
  struct visitor {
    settings& s;
    const std::string& value;
    std::string& outOfRange;
    bool operator()(colorField f) const {
      // An empty value must leave here, since substr(1) on it would throw.
      if (value.empty()) return false;
      // The first character (written "#") is dropped whatever it is.
      size_t skip = 1;
      while (skip < value.size() && (static_cast<unsigned char>(value[skip]) & 0xC0) == 0x80) skip++;
      // Continuation bytes of a multi-byte first character are skipped with it, so "#ff8000ff"
      // parses as ff8000ff, and a two-byte character in place of "#" gives the same digits.
      auto r = parseHex(std::string_view(value).substr(skip), 32);
      if (!r.ok()) return false;
      s.*f.member = static_cast<uint32_t>(r.value);
      return true;
    }
    bool operator()(intField f) const {
      auto r = parseInt(value);
      if (!r.ok()) return false;
      // Both bounds are allowed values: FontSize takes 4 and 200, while 3 fails with "[4, 200]"
      // for the warning.
      if (r.value < f.lowest || r.value > f.highest) {
        outOfRange = strprintf("[%lld, %lld]", static_cast<long long>(f.lowest), static_cast<long long>(f.highest));
        return false;
      }
      s.*f.member = r.value;
      return true;
    }
    bool operator()(textField f) const {
      s.*f.member = value;
      return true;
    }
    bool operator()(keyPairField f) const {
      // The pair is checked here but stored as text, so records() gives it back exactly as it was
      // written.
      if (!parseKeyPair(value)) {
        outOfRange = "two keys in [0, 127]";
        return false;
      }
      s.*f.member = value;
      return true;
    }
    bool operator()(numberField f) const {
      auto r = parseFloat(value);
      // Text that converts to an infinity or NaN is refused, so a numberField set from a record is
      // always finite.
      if (!r.ok() || !std::isfinite(r.value)) return false;
      s.*f.member = r.value;
      return true;
    }
  };
  return std::visit(visitor{s, value, outOfRange}, info.field);
}

}  // namespace

std::optional<std::pair<uint8_t, uint8_t>> parseKeyPair(std::string_view text) {
  auto words = splitAll(std::string(text), ' ');
  if (words.size() != 2) return std::nullopt;
  auto a = parseInt(words[0], 0, 127), b = parseInt(words[1], 0, 127);
  if (!a.ok() || !b.ok()) return std::nullopt;
  return std::pair{static_cast<uint8_t>(a.value), static_cast<uint8_t>(b.value)};
}

// Applies the records in order, so the last valid record of a repeated key wins. A record without
// exactly two fields, with an unknown key or with a refused value is warned about and skipped, and
// the rest still apply.
void settings::applyRecords(const csvRecords& recs, const warnFunc& warn) {
  for (const auto& record : recs) {
    bool applied = false;
    std::string range;
    if (record.size() == 2) {
      for (const auto& info : fields()) {
        if (record[0] != info.key) continue;
        applied = setField(*this, info, record[1], range);
        break;
      }
    }
    if (!applied) {
      std::string why = range.empty() ? "" : " (" + record[0] + " must be in range " + range + ")";
      warn("bad settings record: " + formatList(record) + why);
      continue;
    }
    // A word that names no method is warned about like a bad record, and stands for bend.
    if (record[0] == "MidiOutTuning")
      for (const auto& word : splitAll(record[1], ' '))
        if (!word.empty() && word != "bend" && word != "mts") warn("bad settings record: " + formatList({record[0], word}));
  }
}

std::vector<tuningMethod> settings::midiOutTunings(size_t entries) const {
  std::vector<tuningMethod> out(entries, tuningMethod::bend);
  auto words = splitAll(MidiOutTuning, ' ');
  // Words pair with entries by position, and surplus words are ignored. With 3 entries and "mts"
  // the result is mts, bend, bend.
  for (size_t i = 0; i < entries && i < words.size(); i++)
    if (words[i] == "mts") out[i] = tuningMethod::mts;
  return out;
}

std::vector<tuningMethod> settings::outputTunings() const {
  auto numbers = parsedMidiOutPortNumbers();
  if (numbers.failed()) return {};
  // Methods are matched to the full entry list before the skipped entries are dropped, which keeps
  // words and ports aligned: ports "0 -1 2" with "bend mts mts" give bend, mts.
  auto words = midiOutTunings(numbers->size());
  std::vector<tuningMethod> out;
  for (size_t i = 0; i < numbers->size(); i++)
    if ((*numbers)[i].synth || (*numbers)[i].port >= 0) out.push_back(words[i]);
  return out;
}

result<std::vector<midiOutChoice>> settings::parsedMidiOutPortNumbers() const {
  std::vector<midiOutChoice> ports;
  for (const auto& piece : splitAll(MidiOutPortNumber, ' ')) {
    if (piece == "synth") {
      ports.push_back({.synth = true});
      continue;
    }
    auto r = parseInt(piece);
    // One bad piece fails the whole list, so callers never get a partial one with shifted
    // positions. Negative numbers are kept as entries.
    if (!r.ok()) return error("invalid port number " + quote(piece));
    ports.push_back({.port = r.value});
  }
  return ports;
}

std::string soundFontFile(const std::string& setting) {
  if (!setting.empty() && setting[0] == '/') return setting;
  return joinTreePath({"assets", setting});
}

std::string settings::soundFontPath() const { return soundFontFile(SoundFont); }

csvRecords settings::records() const {
  csvRecords out;
  for (const auto& info : fields()) {
    std::string value;
    // Each value is written in a form setField reads back: colours as eight hex digits after "#",
    // and doubles with 17 significant digits, enough to restore the same value.
    if (auto* c = std::get_if<colorField>(&info.field)) value = strprintf("#%08x", this->*c->member);
    else if (auto* i = std::get_if<intField>(&info.field)) value = std::to_string(this->*i->member);
    else if (auto* n = std::get_if<numberField>(&info.field)) value = strprintf("%.17g", this->*n->member);
    else if (auto* k = std::get_if<keyPairField>(&info.field)) value = this->*k->member;
    else value = this->*std::get<textField>(info.field).member;
    out.push_back({info.key, value});
  }
  return out;
}

const std::string& settingsPath() {
  static const std::string path = joinTreePath({"config", "settings.csv"});
  return path;
}

settings loadSettings(const settings::warnFunc& warn) {
  settings s;
  // A source that cannot be read is warned about and the next one is still tried.
  if (auto builtin = readCSV("config/settings.csv", true); builtin.ok()) s.applyRecords(*builtin, warn);
  else warn(builtin.err().text);
  // The installed defaults, where the program is installed.
  if (auto shared = readOptionalCSV(joinSharedPath({"config", "settings.csv"})); shared.ok())
    s.applyRecords(*shared, warn);
  else warn(shared.err().text);
  if (auto disk = readCSV(settingsPath(), false); disk.ok()) s.applyRecords(*disk, warn);
  else warn(disk.err().text);
  return s;
}

namespace {

// The field as the CSV dialect writes it (quoted when it must be).
std::string csvField(const std::string& v) {
  // A leading space needs quotes because withSetting writes a space after the comma, and the two
  // could not be told apart. Quotes inside are doubled: a"b becomes "a""b".
  bool quote = v.find_first_of(",\"\r\n") != std::string::npos || (!v.empty() && std::isspace(
                                                                                   static_cast<unsigned char>(v[0])));
  if (!quote) return v;
  std::string out = "\"";
  for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The key of a settings line, or empty for a comment, a blank line or a quoted key.
std::string_view lineKey(std::string_view line) {
  if (line.empty() || line[0] == '#') return {};
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t comma = line.find(',', start);
  return line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
}

}  // namespace

std::string withSetting(const std::string& text, const std::string& key, const std::string& value) {
  const std::string record = key + ", " + csvField(value);
  std::string out;
  bool replaced = false;
  // An added record takes CRLF if the text has one anywhere or is empty, otherwise LF.
  bool crlf = text.find("\r\n") != std::string::npos || text.empty();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    std::string_view line(text.data() + at, (end == std::string::npos ? text.size() : end) - at);
    // The key is looked up without the trailing CR, which is then put back: "FontSize, 12\r\n" set
    // to 14 becomes "FontSize, 14\r\n".
    std::string_view body = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
    if (!replaced && lineKey(body) == key) {
      out += record;
      out += line.substr(body.size());
      if (end != std::string::npos) out += '\n';
      replaced = true;
    } else {
      out.append(text, at, next - at);
    }
    at = next;
  }
  if (!replaced) {
    // Ends an unterminated last line first, or the new record would be glued to it.
    if (!out.empty() && out.back() != '\n') out += crlf ? "\r\n" : "\n";
    out += record + (crlf ? "\r\n" : "\n");
  }
  return out;
}

error saveSetting(const std::string& key, const std::string& value) {
  std::string text;
  std::error_code ec;
  if (std::filesystem::exists(settingsPath(), ec)) {
    auto read = readFile(settingsPath());
    // Stopping here keeps a file that exists but cannot be read from being replaced by one holding
    // a single record.
    if (!read.ok()) return read.err();
    text = *read;
  } else {
    std::filesystem::create_directories(std::filesystem::path(settingsPath()).parent_path(), ec);
  }
  return writeFileAtomic(settingsPath(), withSetting(text, key, value));
}

}  // namespace orel
