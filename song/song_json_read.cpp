// Decoding the song's JSON straight into the model (no document tree in
// between, so that large songs read fast). The rules are those of the stored
// form: keys match without regard to case, unknown keys and their values are
// skipped, null leaves a field as it is (or empties a list), and a value of the
// wrong type or a number that does not fit its field is an error.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <deque>
#include <istream>
#include <limits>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/format.h"
#include "song/song_file.h"
#include "tuning/keymap.h"

namespace orel {

namespace {

using json = nlohmann::json;

// Fills a song record directly from JSON parser callbacks while the text is still being pulled
// from its source. pullBuffer feeds the parser filtered chunks; songReader keeps a stack of open
// containers and the current field, which together decide where the next value goes. A callback
// that returns false ends the parse, and the first error text is kept. decodeSongJSON connects the
// two and afterwards turns their separate error states into one fault, with the buffer's states
// taking precedence over the reader's. After a failure the record may be partly filled.
enum class frameKind : uint8_t { top, songObj, tracks, trackObj, events, eventObj, keymapObj, items, keyObj, pitchObj, ints, skip };

enum class fieldId : uint8_t {
  unknown, title, tracks, keymap, midiMode,                   // song
  channel, events, trackName, mute, solo,                     // track
  tick, type, floatData, byte1, byte2, byte3, textData,       // event
  kmName, items,                                              // keymap
  key, isMod, interval, keyName, pitchSrc,                    // key
  pFloat, pInts, pIsEdx,                                      // pitch
};

struct fieldName {
  const char* name;
  fieldId id;
};

constexpr fieldName songFields[] = {{"Title", fieldId::title}, {"Tracks", fieldId::tracks},
                                    {"Keymap", fieldId::keymap}, {"MidiMode", fieldId::midiMode}};
constexpr fieldName trackFields[] = {{"Channel", fieldId::channel}, {"Events", fieldId::events},
                                     {"Name", fieldId::trackName},  {"Mute", fieldId::mute},
                                     {"Solo", fieldId::solo}};
constexpr fieldName eventFields[] = {{"Tick", fieldId::tick},           {"Type", fieldId::type},
                                     {"FloatData", fieldId::floatData}, {"ByteData1", fieldId::byte1},
                                     {"ByteData2", fieldId::byte2},     {"ByteData3", fieldId::byte3},
                                     {"TextData", fieldId::textData}};
constexpr fieldName keymapFields[] = {{"Name", fieldId::kmName}, {"Items", fieldId::items}};
constexpr fieldName keyFields[] = {{"Key", fieldId::key},           {"IsMod", fieldId::isMod},
                                   {"Interval", fieldId::interval}, {"Name", fieldId::keyName},
                                   {"PitchSrc", fieldId::pitchSrc}};
constexpr fieldName pitchFields[] = {{"Float", fieldId::pFloat}, {"Ints", fieldId::pInts}, {"IsEdx", fieldId::pIsEdx}};

// Folds ASCII letters only; other bytes must match exactly. b ends at its zero byte, and both
// lengths have to agree: "Tic" against "Tick" passes the loop but fails the last test, while
// "Ticks" fails inside the loop when b runs out.
bool equalFold(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (y == 0) return false;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return b[i] == 0;
}

template <size_t N>
fieldId lookup(std::string_view k, const fieldName (&table)[N]) {
  for (const auto& f : table)
    if (equalFold(k, f.name)) return f.id;
  return fieldId::unknown;
}

const char* displayName(fieldId f) {
  for (const auto& t : songFields) if (t.id == f) return t.name;
  for (const auto& t : trackFields) if (t.id == f) return t.name;
  for (const auto& t : eventFields) if (t.id == f) return t.name;
  for (const auto& t : keymapFields) if (t.id == f) return t.name;
  for (const auto& t : keyFields) if (t.id == f) return t.name;
  for (const auto& t : pitchFields) if (t.id == f) return t.name;
  return "?";
}

class songReader {
 public:
  // The top frame goes in first and is never popped, so frames_.back() is valid in every callback.
  songReader(song& s, const songLimits& limits) : s_(s), limits_(limits) { frames_.push_back(frameKind::top); }

  const std::string& errorText() const { return err_; }
  // Whether the error is a limit passed, or a first value that is no song at all.
  bool tooLarge() const { return tooLarge_; }
  bool notASong() const { return notASong_; }

  bool null() {
    awaitingValue_ = false;
    switch (frames_.back()) {
      case frameKind::skip: return true;
      case frameKind::tracks: return addTrack();
      case frameKind::events: return addEvent();
      case frameKind::items: return addKey();
      case frameKind::ints: intsAt_++; return true;
      case frameKind::top: return true;  // a null song decodes to the empty record
      default: break;
    }
    switch (field_) {
      case fieldId::tracks: clearTracks(); break;
      case fieldId::keymap: if (s_.Keymap) keys_ -= s_.Keymap->Items.size(); s_.Keymap.reset(); break;
      case fieldId::events: events_ -= curTrack()->Events.size(); curTrack()->Events.clear(); break;
      case fieldId::items: keys_ -= s_.Keymap->Items.size(); s_.Keymap->Items.clear(); break;
      case fieldId::pitchSrc: curKey().PitchSrc.reset(); break;
      default: break;
    }
    return true;
  }

  bool boolean(bool v) {
    awaitingValue_ = false;
    if (frames_.back() == frameKind::skip) return true;
    if (frames_.back() == frameKind::keyObj && field_ == fieldId::isMod) {
      curKey().IsMod = v;
      return true;
    }
    if (frames_.back() == frameKind::pitchObj && field_ == fieldId::pIsEdx) {
      pitch_->IsEdx = v;
      return true;
    }
    if (frames_.back() == frameKind::trackObj && (field_ == fieldId::mute || field_ == fieldId::solo)) {
      (field_ == fieldId::mute ? curTrack()->Mute : curTrack()->Solo) = v;
      return true;
    }
    if (isUnknownMember()) return true;
    return mismatch(v ? "true" : "false");
  }

  // The sign travels apart from the bits: -1 reaches integerValue as negative with all 64 bits
  // set, and casting back to int64_t gives -1 again.
  bool number_integer(int64_t v) { return integerValue(v < 0, static_cast<uint64_t>(v)); }
  bool number_unsigned(uint64_t v) { return integerValue(false, v); }

  bool number_float(double v, const std::string& text) {
    awaitingValue_ = false;
    if (frames_.back() == frameKind::skip || isUnknownMember()) return true;
    if (double* d = floatField()) {
      *d = v;
      return true;
    }
    if (const char* expected = integerExpected())
      return fail(strprintf("%s: expected %s, found the number %s", path().c_str(), expected, text.c_str()));
    return mismatch("the number " + text);
  }

  bool string(std::string& v) {
    awaitingValue_ = false;
    if (frames_.back() == frameKind::skip || isUnknownMember()) return true;
    std::string* target = nullptr;
    switch (frames_.back()) {
      case frameKind::songObj: if (field_ == fieldId::title) target = &s_.Title; break;
      case frameKind::trackObj:
        if (field_ == fieldId::trackName) {
          if (std::string why = trackNameProblem(v); !why.empty()) return fail(path() + ": " + why);
          target = &curTrack()->Name;
        }
        break;
      case frameKind::eventObj: if (field_ == fieldId::textData) target = &curEvent().TextData; break;
      case frameKind::keymapObj: if (field_ == fieldId::kmName) target = &s_.Keymap->Name; break;
      case frameKind::keyObj:
        if (field_ == fieldId::key) target = &curKey().Key;
        if (field_ == fieldId::keyName) target = &curKey().Name;
        break;
      default: break;
    }
    if (!target) return mismatch("a string");
    // A repeated key replaces its text; the replaced text is still counted, which errs on the safe side.
    text_ += v.size();
    if (text_ > limits_.textBytes) return over("more than " + describeTextLimit(limits_));
    *target = std::move(v);
    return true;
  }

  bool binary(json::binary_t&) { return mismatch("binary data"); }

  bool start_object(size_t) {
    awaitingValue_ = false;
    frameKind f = frames_.back();
    if (f == frameKind::skip) return enterSkip();
    if (f == frameKind::top) return enter(frameKind::songObj);
    if (f == frameKind::tracks) return addTrack() && enter(frameKind::trackObj);
    if (f == frameKind::events) return addEvent() && enter(frameKind::eventObj);
    if (f == frameKind::items) return addKey() && enter(frameKind::keyObj);
    if (isUnknownMember()) return enterSkip();
    if (f == frameKind::songObj && field_ == fieldId::keymap) {
      if (!s_.Keymap) s_.Keymap = newEmptyKeymap("");
      return enter(frameKind::keymapObj);
    }
    if (f == frameKind::keyObj && field_ == fieldId::pitchSrc) {
      auto p = std::make_shared<pitchSrc>();
      pitch_ = p.get();
      curKey().PitchSrc = std::move(p);
      return enter(frameKind::pitchObj);
    }
    return mismatch("an object");
  }

  bool end_object() {
    if (leaveSkip()) return true;
    frames_.pop_back();
    field_ = fieldId::unknown;
    return true;
  }

  bool start_array(size_t) {
    awaitingValue_ = false;
    frameKind f = frames_.back();
    if (f == frameKind::skip) return enterSkip();
    if (isUnknownMember()) return enterSkip();
    if (f == frameKind::songObj && field_ == fieldId::tracks) {
      clearTracks();
      return enter(frameKind::tracks);
    }
    if (f == frameKind::trackObj && field_ == fieldId::events) {
      events_ -= curTrack()->Events.size();
      curTrack()->Events.clear();
      pending_.clear();
      return enter(frameKind::events);
    }
    if (f == frameKind::keymapObj && field_ == fieldId::items) {
      keys_ -= s_.Keymap->Items.size();
      s_.Keymap->Items.clear();
      return enter(frameKind::items);
    }
    if (f == frameKind::pitchObj && field_ == fieldId::pInts) {
      pitch_->Ints[0] = pitch_->Ints[1] = 0;
      intsAt_ = 0;
      return enter(frameKind::ints);
    }
    return mismatch("an array");
  }

  // Events reach their track only here, so a list cut off by a fault leaves the track with none of
  // them. pending_ ends up empty for the next track.
  bool end_array() {
    if (leaveSkip()) return true;
    if (frames_.back() == frameKind::events) {
      // The track's list is made once at its full size, and the blocks of the
      // pending events are freed as they move: no list is ever held twice over.
      auto& events = curTrack()->Events;
      events.reserve(pending_.size());
      for (; !pending_.empty(); pending_.pop_front()) events.push_back(std::move(pending_.front()));
    }
    frames_.pop_back();
    field_ = fieldId::unknown;
    return true;
  }

  bool key(std::string& k) {
    awaitingValue_ = frames_.back() != frameKind::skip;
    if (frames_.back() == frameKind::skip) return true;
    switch (frames_.back()) {
      case frameKind::songObj: field_ = lookup(k, songFields); break;
      case frameKind::trackObj: field_ = lookup(k, trackFields); break;
      case frameKind::eventObj: field_ = lookup(k, eventFields); break;
      case frameKind::keymapObj: field_ = lookup(k, keymapFields); break;
      case frameKind::keyObj: field_ = lookup(k, keyFields); break;
      case frameKind::pitchObj: field_ = lookup(k, pitchFields); break;
      default: field_ = fieldId::unknown;
    }
    return true;
  }

  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& ex) {
    std::string what = ex.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (!what.empty() && what[0] == '[') {
      auto close = what.find("] ");
      if (close != std::string::npos) what = what.substr(close + 2);
    }
    // Nothing of a song before the first fault: some other kind of text.
    if (frames_.size() == 1 && frames_.back() == frameKind::top) notASong_ = true;
    // A fault within the value of a member (a name that is not UTF-8): say which.
    if (awaitingValue_ && !isUnknownMember()) what = path() + ": " + what;
    if (err_.empty()) err_ = "song file: " + what;
    return false;
  }

 private:
  // The frame has to be checked too: field_ is also unknown directly inside a list, and there the
  // value is an element, not something to ignore.
  bool isUnknownMember() const {
    frameKind f = frames_.back();
    bool inObject = f == frameKind::songObj || f == frameKind::trackObj || f == frameKind::eventObj ||
                    f == frameKind::keymapObj || f == frameKind::keyObj || f == frameKind::pitchObj;
    return inObject && field_ == fieldId::unknown;
  }

  bool enter(frameKind f) {
    frames_.push_back(f);
    field_ = fieldId::unknown;
    return true;
  }

  // A whole skipped value shares one frame and a depth count. For an unknown key holding [[1]],
  // the first bracket pushes the frame at depth 1, the second only raises the depth to 2, and the
  // frame leaves when the count is back at 0.
  bool enterSkip() {
    // Unknown values are skipped, but not without end: the parser keeps a state per level.
    if (skipDepth_ >= maxSkipDepth) return fail(strprintf("%s: values nested more than %d deep", path().c_str(), maxSkipDepth));
    if (frames_.back() != frameKind::skip) frames_.push_back(frameKind::skip);
    skipDepth_++;
    return true;
  }

  bool addTrack() {
    if (s_.Tracks.size() >= limits_.tracks) return over(overLimit({.tracks = limits_.tracks + 1}, limits_));
    s_.Tracks.push_back(newTrack(0));
    return true;
  }
  bool addEvent() {
    if (events_ >= limits_.events) return over("more than " + describeEventLimit(limits_));
    events_++;
    pending_.emplace_back();
    return true;
  }
  bool addKey() {
    if (keys_ >= limits_.keys) return over(overLimit({.keys = limits_.keys + 1}, limits_));
    keys_++;
    s_.Keymap->Items.emplace_back();
    return true;
  }
  // Dropping tracks drops their events too, so they are counted off while the tracks still exist.
  void clearTracks() {
    for (const auto& t : s_.Tracks) events_ -= t->Events.size();
    s_.Tracks.clear();
  }
  // The flag is set before fail() runs, since fail() leaves out the "song file: " prefix for a
  // passed limit.
  bool over(const std::string& what) {
    tooLarge_ = true;
    return fail(what);
  }

  // Tried first by both closing callbacks; true means that the bracket closed part of a skipped
  // value and no frame of the song.
  bool leaveSkip() {
    if (frames_.back() != frameKind::skip) return false;
    if (--skipDepth_ == 0) {
      frames_.pop_back();
      field_ = fieldId::unknown;
    }
    return true;
  }

  // These three accessors may be used only while the matching frame is open, when the last element
  // is the one being read.
  track* curTrack() { return s_.Tracks.back().get(); }
  trackEvent& curEvent() { return pending_.back(); }
  keyInfo& curKey() { return s_.Keymap->Items.back(); }

  // Used for integers as well, so that a whole number such as 3 is accepted where a floating-point
  // value is stored.
  double* floatField() {
    switch (frames_.back()) {
      case frameKind::eventObj: return field_ == fieldId::floatData ? &curEvent().FloatData : nullptr;
      case frameKind::keyObj: return field_ == fieldId::interval ? &curKey().Interval : nullptr;
      case frameKind::pitchObj: return field_ == fieldId::pFloat ? &pitch_->Float : nullptr;
      default: return nullptr;
    }
  }

  // What the integer field at the current position holds, or null when it is no integer field.
  const char* integerExpected() const {
    frameKind f = frames_.back();
    if (f == frameKind::ints) return "a 64-bit integer";
    if (f == frameKind::songObj && field_ == fieldId::midiMode) return "a 64-bit integer";
    if (f == frameKind::trackObj && field_ == fieldId::channel) return "an integer from 0 to 255";
    if (f == frameKind::eventObj) {
      if (field_ == fieldId::tick) return "a 64-bit integer";
      if (field_ == fieldId::type || field_ == fieldId::byte1 || field_ == fieldId::byte2 || field_ == fieldId::byte3)
        return "an integer from 0 to 255";
    }
    return nullptr;
  }

  // A number written without fraction or exponent. Integer fields take it when it fits.
  bool integerValue(bool negative, uint64_t bits) {
    awaitingValue_ = false;
    // The number's text, only needed for an error.
    auto text = [&] { return negative ? std::to_string(static_cast<int64_t>(bits)) : std::to_string(bits); };
    if (frames_.back() == frameKind::skip || isUnknownMember()) return true;
    if (double* d = floatField()) {
      *d = negative ? static_cast<double>(static_cast<int64_t>(bits)) : static_cast<double>(bits);
      return true;
    }
    const char* expected = integerExpected();
    if (!expected) return mismatch("the number " + text());
    bool fitsInt64 = negative || bits <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    bool fitsByte = !negative && bits <= 255;
    auto v = static_cast<int64_t>(bits);
    auto b = static_cast<uint8_t>(bits);
    bool ok = false;
    switch (frames_.back()) {
      case frameKind::ints:
        ok = fitsInt64;
        if (ok && intsAt_ < 2) pitch_->Ints[intsAt_] = v;
        intsAt_++;
        break;
      case frameKind::songObj:
        ok = fitsInt64;
        if (ok) s_.MidiMode.store(v);
        break;
      case frameKind::trackObj:
        ok = fitsByte;
        if (ok) curTrack()->Channel = b;
        break;
      case frameKind::eventObj: {
        auto& e = curEvent();
        ok = field_ == fieldId::tick ? fitsInt64 : fitsByte;
        if (!ok) break;
        switch (field_) {
          case fieldId::tick: e.Tick = v; break;
          case fieldId::type: e.Type = static_cast<trackEventType>(b); break;
          case fieldId::byte1: e.ByteData1 = b; break;
          case fieldId::byte2: e.ByteData2 = b; break;
          default: e.ByteData3 = b; break;
        }
        break;
      }
      default: break;
    }
    if (ok) return true;
    return fail(strprintf("%s: expected %s, found the number %s", path().c_str(), expected, text().c_str()));
  }

  // At the top frame the very first value was of the wrong kind, such as 42 or a list, so the text
  // is classed as no song instead of a damaged one.
  bool mismatch(const std::string& what) {
    if (frames_.back() == frameKind::top) notASong_ = true;
    return fail(strprintf("%s: wrong type of value (%s)", path().c_str(), what.c_str()));
  }

  bool fail(const std::string& text) {
    if (err_.empty()) err_ = tooLarge_ ? text : "song file: " + text;
    return false;
  }

  // Where the decoder stands, such as Tracks[1].Events[4].Type.
  std::string path() const {
    // Each open frame may add its part. With the second track and its fifth event open, the sizes
    // 2 and 5 give the indices 1 and 4, and the current field follows at the end.
    std::string p;
    for (frameKind f : frames_) {
      switch (f) {
        case frameKind::tracks: p += "Tracks"; break;
        case frameKind::trackObj: p += strprintf("[%zu]", s_.Tracks.size() - 1); break;
        case frameKind::events: p += ".Events"; break;
        case frameKind::eventObj: p += strprintf("[%zu]", pending_.size() - 1); break;
        case frameKind::keymapObj: p += "Keymap"; break;
        case frameKind::items: p += ".Items"; break;
        case frameKind::keyObj: p += strprintf("[%zu]", s_.Keymap->Items.size() - 1); break;
        case frameKind::pitchObj: p += ".PitchSrc"; break;
        case frameKind::ints: p += strprintf(".Ints[%d]", intsAt_); break;
        default: break;
      }
    }
    frameKind last = frames_.back();
    if (last == frameKind::top) return "song";
    if (last != frameKind::ints && last != frameKind::tracks && last != frameKind::events && last != frameKind::items) {
      if (!p.empty()) p += '.';
      p += displayName(field_);
    }
    return p;
  }

  // Only skipped values need this bound, because the known records nest to a fixed depth.
  static constexpr int maxSkipDepth = 512;

  song& s_;
  const songLimits& limits_;
  size_t events_ = 0, keys_ = 0, text_ = 0;
  std::deque<trackEvent> pending_;  // the events of the list being read
  bool tooLarge_ = false, notASong_ = false;
  std::vector<frameKind> frames_;
  fieldId field_ = fieldId::unknown;
  int skipDepth_ = 0;
  bool awaitingValue_ = false;  // a member's key was read and its value not yet
  int intsAt_ = 0;
  pitchSrc* pitch_ = nullptr;  // the pitch being decoded; owned by the current key
  std::string err_;
};


// Hands the parser the song's text as it is pulled from a source. It watches
// strings on the way, so that no single text, not even one the decoder skips,
// grows past the text limit inside the parser; and it counts the content.
class pullBuffer : public std::streambuf {
 public:
  pullBuffer(const byteSource& pull, const songLimits& limits) : pull_(pull), limits_(limits) {}

  const std::string& sourceError() const { return sourceError_; }
  const std::string& limitPassed() const { return limitPassed_; }

 protected:
  // A stream buffer can only report an end, so a failed pull and a passed limit both look like the
  // end of the text to the parser, and the reason is stored for decodeSongJSON. Either state is
  // final: later calls return the end at once without pulling again.
  int_type underflow() override {
    if (!sourceError_.empty() || !limitPassed_.empty()) return traits_type::eof();
    auto n = pull_(buf_, sizeof buf_);
    if (n.failed()) {
      sourceError_ = n.err().text;
      return traits_type::eof();
    }
    if (*n == 0) return traits_type::eof();
    // Counted before filtering, so white space that is dropped still uses up the content limit.
    content_ += *n;
    if (content_ > limits_.contentBytes) return stop("more than " + describeContentLimit(limits_));
    char* end = filter(buf_, buf_ + *n);
    if (!end) return stop("a text longer than " + describeBytes(limits_.textBytes));
    // A chunk of nothing but dropped white space: read on.
    if (end == buf_) return underflow();
    setg(buf_, buf_, end);
    // The conversion keeps a 0xFF byte distinct from the end marker, which a plain signed char
    // would not.
    return traits_type::to_int_type(buf_[0]);
  }

 private:
  int_type stop(std::string why) {
    limitPassed_ = std::move(why);
    return traits_type::eof();
  }

  // Follows the string state of the JSON text across chunks, and compacts the chunk
  // in place: white space between tokens beyond a run of maxSpaces is dropped (the
  // parser would keep all of it until the next token). Returns the new end, or
  // null once a string passes the text limit.
  char* filter(char* p, char* end) {
    // w never passes p, since each step writes at most the bytes it has read; that lets the chunk
    // shrink in place.
    char* w = p;
    while (p < end) {
      if (escaped_) {
        // The byte after a backslash is copied unexamined, so an escaped quote does not end the
        // string. The flag is a member because the pair may be split between two chunks.
        escaped_ = false;
        *w++ = *p++;
        run_++;
      } else if (inString_) {
        char* q = p;
        while (q < end && *q != '"' && *q != '\\') q++;
        run_ += static_cast<size_t>(q - p);
        if (run_ > limits_.textBytes) return nullptr;
        if (w != p) std::memmove(w, p, static_cast<size_t>(q - p));
        w += q - p;
        p = q;
        if (p == end) break;
        if (*p == '"') inString_ = false;
        else escaped_ = true;
        *w++ = *p++;
      } else {
        // Between tokens: the usual bytes are copied (when anything was dropped) as they come.
        char c = *p;
        while (c != '"' && c != ' ' && c != '\n' && c != '\r' && c != '\t') {
          spaces_ = 0;
          *w++ = c;
          if (++p == end) return w;
          c = *p;
        }
        p++;
        if (c == '"') {
          inString_ = true;
          run_ = 0;
          spaces_ = 0;
        } else if (++spaces_ > maxSpaces) {
          // The 1024th white space byte of a run is still copied and the 1025th is not; what is
          // left still separates the tokens. The count carries on into the next chunk.
          continue;
        }
        *w++ = c;
      }
    }
    return w;
  }

  static constexpr size_t maxSpaces = 1024;
  const byteSource& pull_;
  const songLimits& limits_;
  // These 64 KiB live in the object itself, and so on the stack of decodeSongJSON.
  char buf_[1 << 16];
  uint64_t content_ = 0;
  bool inString_ = false, escaped_ = false;
  size_t run_ = 0, spaces_ = 0;
  std::string sourceError_, limitPassed_;
};

}  // namespace

songReadFailure decodeSongJSON(const byteSource& pull, song& into, const songLimits& limits) {
  songReader reader(into, limits);
  pullBuffer buffer(pull, limits);
  std::istream in(&buffer);
  bool ok = false;
  try {
    // Not strict: like a stream decoder, stop after the first value.
    ok = json::sax_parse(in, &reader, json::input_format_t::json, false);
  } catch (const std::exception& ex) {
    if (reader.errorText().empty()) return {songFault::damaged, std::string("song file: ") + ex.what()};
  }
  // The buffer's reasons come first because the parser took the stop for the end of the text, and
  // its own error would blame the JSON.
  if (!buffer.sourceError().empty()) return {songFault::unreadable, buffer.sourceError()};
  if (!buffer.limitPassed().empty()) return {songFault::tooLarge, buffer.limitPassed()};
  if (ok) return {};
  std::string text = reader.errorText().empty() ? "song file: invalid JSON" : reader.errorText();
  if (reader.tooLarge()) return {songFault::tooLarge, text};
  return {reader.notASong() ? songFault::notSong : songFault::damaged, text};
}

// Runs with the default limits and passes on only the reason of a fault, not its kind.
error decodeSongJSON(std::string_view text, song& into) {
  auto f = decodeSongJSON(memorySource(text), into);
  return f.fault == songFault::none ? error() : error(f.reason);
}

}  // namespace orel
