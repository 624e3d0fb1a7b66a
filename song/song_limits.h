#pragma once
// What a song may hold. The same limits bound reading a file, editing and
// saving, so a song that was saved always opens again; they lie far above real
// songs (ten times a song of a million events) and keep a hostile file from
// making the program hold more than about a gigabyte.

#include <cstddef>
#include <cstdint>
#include <string>

namespace orel {

struct song;
struct trackEvent;

struct songLimits {
  size_t events = 10'000'000;        // all tracks together
  size_t tracks = 10'000;
  size_t keys = 100'000;             // keys of the song's keymap
  size_t textBytes = size_t(64) << 20;  // all texts together; also the longest text a file may hold
  uint64_t contentBytes = uint64_t(2) << 30;  // the decompressed file
};

inline constexpr songLimits defaultSongLimits{};

// What a song holds, counted as the limits count it.
struct songSize {
  size_t events = 0, tracks = 0, keys = 0, textBytes = 0;
};

songSize measureSong(const song& s);
// The text bytes of an event, as the text limit counts them.
size_t textBytesOf(const trackEvent& e);

// The first limit the size passes, as "more than 10,000,000 events", or empty.
std::string overLimit(const songSize& size, const songLimits& limits = defaultSongLimits);
// A number of bytes as "64 MiB" or "2 GiB" where it is a whole number of them.
std::string describeBytes(uint64_t n);
// The wording of one limit, such as "10,000,000 events" or "64 MiB of text".
std::string describeEventLimit(const songLimits& limits = defaultSongLimits);
std::string describeTextLimit(const songLimits& limits = defaultSongLimits);
std::string describeContentLimit(const songLimits& limits = defaultSongLimits);

}  // namespace orel
