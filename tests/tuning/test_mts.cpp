/*
 * Checks the conversion of a pitch in semitones to a MIDI tuning word and the bytes of a
 * single-note change. A word is a whole semitone plus a fraction in steps of 1/16384, and the
 * bytes exclude the F0 and F7 that frame a SysEx message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tuning/mts.h"

namespace orel {
namespace {

TEST(Mts, TuningWordsRoundTheFractionAndStayInRange) {
  struct tc {
    double pitch;
    mtsWord want;
  };
  const double step = 1 / 16384.0;
  const tc cases[] = {
      {60, {60, 0}},
      {60.5, {60, 8192}},
      {60 + 0.49 * step, {60, 0}},
      {60 + 0.5 * step, {60, 1}},        // halves round up
      {60 + 16383.6 * step, {61, 0}},    // a fraction that rounds to a whole semitone carries
      {61 - 1e-12, {61, 0}},
      {0, {0, 0}},
      {-3.2, {0, 0}},                    // below key 0
      {127.5, {127, 8192}},
      {127 + 16382.4 * step, {127, 16382}},
      {127 + 16383 * step, {127, 16382}},  // 7F 7F 7F would mean "no change"
      {131, {127, 16382}},
      {NAN, {0, 0}},
  };
  for (const auto& c : cases) {
    mtsWord w = mtsTuningWord(c.pitch);
    EXPECT_EQ(w.semitone, c.want.semitone) << c.pitch;
    EXPECT_EQ(w.fraction, c.want.fraction) << c.pitch;
  }
  // 0.01 * 16384 is 163.84, so the stored fraction is 164.
  EXPECT_EQ(mtsTuningWord(69.01).pitch(), 69 + std::round(0.01 * 16384) / 16384);
}

TEST(Mts, SingleNoteTuningChangeBytes) {
  // The fraction is split into two 7-bit bytes: 8192 is 64 * 128 + 0, sent as 40 00.
  EXPECT_EQ(mtsSingleNoteTuning(3, 61, {60, 8192}),
            (std::vector<uint8_t>{0x7F, 0x7F, 0x08, 0x02, 0x03, 0x01, 0x3D, 0x3C, 0x40, 0x00}));
  EXPECT_EQ(mtsSingleNoteTuning(15, 127, {127, 16382}),
            (std::vector<uint8_t>{0x7F, 0x7F, 0x08, 0x02, 0x0F, 0x01, 0x7F, 0x7F, 0x7F, 0x7E}));
  EXPECT_EQ(mtsSingleNoteTuning(0, 0, {0, 1}),
            (std::vector<uint8_t>{0x7F, 0x7F, 0x08, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01}));
}

}  // namespace
}  // namespace orel
