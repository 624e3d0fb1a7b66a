#pragma once
// Names pitches by a keymap's entries and modifiers (the notation of notatePitch),
// with the entries indexed by pitch class so that naming many events stays fast.
// Valid while the keymap it was built from is unchanged.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tuning/keymap.h"

namespace orel {

// Naming through modifiers considers this many modifier entries of a keymap,
// alone and in pairs: real keymaps have a handful, and a file with thousands
// must not make every note name cost millions of tries.
inline constexpr size_t maxNamingModifiers = 32;

// The modifiers notation tries, in Items order.
std::vector<const keyInfo*> namingModifiers(const keymap& km);

// The note name with its octave number: "C" in octave 5 gives "C5", a name that
// ends in a digit is kept apart from the number ("w1-5").
std::string withOctave(const std::string& name, double y);

class noteNamer {
 public:
  explicit noteNamer(const keymap& km);
  // Same result as keymap::notatePitch.
  std::string notatePitch(bool octave, double x) const;

 private:
  struct entry {
    double cls;     // pitch class of the entry's pitch
    uint32_t item;  // index in Items
    bool named;
  };
  struct match {
    uint32_t named = UINT32_MAX, any = UINT32_MAX;  // first positions in entries_
  };
  static constexpr int bucketCount = 600;  // classes by 0.02 semitones

  match probe(double y) const;

  const keymap& km_;
  std::vector<const keyInfo*> mods_;
  std::vector<double> modSteps_;  // semitones of mods_
  std::vector<entry> entries_;    // the note entries in Items order
  // Positions in entries_ by bucket, ascending within each: bucket b holds
  // byBucket_[bucketStart_[b]] up to bucketStart_[b + 1].
  std::array<uint32_t, bucketCount + 1> bucketStart_{};
  std::vector<uint32_t> byBucket_;
  std::array<bool, bucketCount> nearEntries_{};  // an entry within two buckets
};

}  // namespace orel
