#pragma once
// Scala keyboard mappings (.kbm): which scale degree each MIDI key plays, and
// the frequency of a reference key. Reading, applying to a scale, and writing a
// keymap back out as a .scl and .kbm pair.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "tuning/keymap.h"

namespace orel {

struct keyboardMapping {
  int size = 0;  // keys in one repetition of the pattern; 0 is the linear mapping
  int firstKey = 0;
  int lastKey = 127;
  int middleKey = 60;  // plays the first entry of the pattern
  int referenceKey = 69;
  double referenceFreq = 440.0;
  int octaveDegree = 0;      // the degree one repetition moves by; 0 means the scale's period
  std::vector<int> degrees;  // per pattern position, -1 for "x"; missing entries are unmapped
  // The file lines of the octave degree and of each entry, for the fit check.
  int octaveLine = 0;
  std::vector<int> degreeLines;
};

// Reads the text of a .kbm file; a bad value is named with its line:
// invalid keyboard mapping file, line 4: "abc".
result<keyboardMapping> parseKeyboardMapping(std::string_view text);

// The MIDI rows "m0" to "m127" that the mapping gives a scale (s holds the degrees
// from the unison to the period), with offsets from the editor's reference pitch
// taken as MIDI key 60. One repetition of the pattern is written when the
// keymap's MIDI map can repeat it; else every key gets a row. A degree or octave
// degree beyond the scale is refused with its line named. Rows name the degrees
// that no name of `names` (those of the earlier entries) gives.
result<std::vector<keyInfo>> keyboardMappingRows(const std::vector<pitchSrc>& s, const keyboardMapping& m,
                                                 std::set<std::string> names);

// A keymap's pitches as a Scala scale and its MIDI map as a keyboard mapping,
// which import reads back to the same MIDI map (and, for keymaps laid out from a
// scale, the same keymap).
struct scalaFiles {
  std::string scl;
  std::string kbm;
};
scalaFiles exportScala(const keymap& km);

// The frequency in hertz of a pitch on the MIDI key scale (69 is 440 Hz), and back.
double pitchToHz(double pitch);
double hzToPitch(double hz);

}  // namespace orel
