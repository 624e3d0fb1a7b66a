/*
 * Counts what a song holds and puts the limits into words. measureSong walks the tracks and the
 * keymap into a songSize; overLimit compares that with a songLimits and returns the first excess
 * as text, or an empty string. It shares its wording with the describe functions, so a limit reads
 * alike in both.
 */
#include "song/song_limits.h"

#include "song/song.h"
#include "tuning/keymap.h"

namespace orel {

namespace {

// 10000000 as "10,000,000".
std::string grouped(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); i++) {
    // With 8 digits the commas go before indexes 2 and 5, where 6 and 3 digits remain; i > 0 keeps
    // a 6-digit number from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string describeBytes(uint64_t n) {
  // Only whole multiples take a unit: 1.5 GiB comes out as "1,536 MiB", and 0 as "0 bytes".
  if (n >= (uint64_t(1) << 30) && n % (uint64_t(1) << 30) == 0) return grouped(n >> 30) + " GiB";
  if (n >= (uint64_t(1) << 20) && n % (uint64_t(1) << 20) == 0) return grouped(n >> 20) + " MiB";
  return grouped(n) + " bytes";
}

size_t textBytesOf(const trackEvent& e) { return e.TextData.size(); }

songSize measureSong(const song& s) {
  songSize n;
  n.tracks = s.Tracks.size();
  n.textBytes = s.Title.size();
  for (const auto& t : s.Tracks) {
    n.events += t->Events.size();
    n.textBytes += t->Name.size();
    for (const auto& e : t->Events) n.textBytes += textBytesOf(e);
  }
  if (s.Keymap) {
    n.keys = s.Keymap->Items.size();
    n.textBytes += s.Keymap->Name.size();
    for (const auto& k : s.Keymap->Items) n.textBytes += k.Key.size() + k.Name.size();
  }
  return n;
}

std::string describeEventLimit(const songLimits& l) { return grouped(l.events) + " events"; }
std::string describeTextLimit(const songLimits& l) { return describeBytes(l.textBytes) + " of text"; }
std::string describeContentLimit(const songLimits& l) { return describeBytes(l.contentBytes) + " of song data"; }

std::string overLimit(const songSize& n, const songLimits& l) {
  // A size equal to its limit passes. contentBytes is not compared, since songSize has no count
  // for it.
  if (n.events > l.events) return "more than " + describeEventLimit(l);
  if (n.tracks > l.tracks) return "more than " + grouped(l.tracks) + " tracks";
  if (n.keys > l.keys) return "more than " + grouped(l.keys) + " keys in its keymap";
  if (n.textBytes > l.textBytes) return "more than " + describeTextLimit(l);
  return "";
}

}  // namespace orel
