/*
 * Checks pitchSrc, which holds a pitch as a ratio, as a step of an equal division or as plain
 * semitones. parsePitch reads these forms and, given a keymap, references to its keys. Arithmetic
 * keeps the exact integer form while the result has one that fits 64 bits, and otherwise falls
 * back to plain semitones; many cases here sit on that border. parseRatio is a separate, looser
 * reader that picks a ratio out of surrounding text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tuning/keymap.h"
#include "tuning/pitch.h"

namespace orel {
namespace {

// There is no keymap here, so texts with "@" references cannot be read through this helper.
pitchSrc parsed(const std::string& text) {
  auto p = parsePitch(text, nullptr);
  EXPECT_TRUE(p.ok()) << text << ": " << p.err().text;
  return p.ok() ? **p : pitchSrc{};
}

TEST(PitchSyntax, Forms) {
  struct tc {
    std::string text;
    pitchSrc want;
    std::string str;
    double semitones;
  };
  // Ratios and steps stay exact only when both parts have whole values: 2.5\12 becomes 2.5
  // semitones, and 1.5/1 becomes 12 * log2(1.5), about 7.02. Leading blanks, a leading "*" and a
  // final carriage return do not change the value, and 6/4 is not reduced.
  const tc cases[] = {
      {"3/2", ratioPitch(3, 2), "3/2", 7.019550008653875},
      {" *3/2\r", ratioPitch(3, 2), "3/2", 7.019550008653875},
      {"6/4", ratioPitch(6, 4), "6/4", 7.019550008653875},
      {"2/1", ratioPitch(2, 1), "2/1", 12},
      {"1/2", ratioPitch(1, 2), "1/2", -12},
      {"7\\12", stepPitch(7, 12), "7\\12", 7},
      {"-3\\12", stepPitch(-3, 12), "-3\\12", -3},
      {"2.5\\12", plainPitch(2.5), "2.500000", 2.5},
      {"1.5/1", plainPitch(7.019550008653875), "7.019550", 7.019550008653875},
      {"3.86", plainPitch(3.86), "3.860000", 3.86},
      {"-1.5", plainPitch(-1.5), "-1.500000", -1.5},
      {"1e1", plainPitch(10), "10.000000", 10},
      {"0x1.8p1", plainPitch(3), "3.000000", 3},
      // A zero denominator leaves the second integer 0: the value is plain.
      {"3/0", ratioPitch(3, 0), "0.000000", 0},
      {"3\\0", stepPitch(3, 0), "12.000000", 12},
      // A part that is not a number counts as 0.
      {"1.2.3/2", ratioPitch(0, 2), "0/2", -INFINITY},
      // Whole numbers beyond 64 bits cannot be ratio parts: plain semitones instead.
      {"36893488147419103232/1", plainPitch(12 * std::log(36893488147419103232.0) / std::log(2.0)), "780.000000",
       780},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    pitchSrc p = parsed(c.text);
    EXPECT_EQ(p, c.want);
    EXPECT_EQ(p.String(), c.str);
    EXPECT_DOUBLE_EQ(p.semitones(), c.semitones);
  }
  // This number is 2^53 + 1, which a double cannot hold; going through one would end in 992.
  EXPECT_EQ(parsed("9007199254740993/3.0"), ratioPitch(9007199254740993, 3));  // digits read exactly
  EXPECT_EQ(plainPitch(INFINITY).String(), "+Inf");
  // A step of an interval other than the octave prints as semitones, 5 * 19.01955 / 13, because
  // the text 5\13 would be read back as a division of the octave.
  EXPECT_EQ(stepPitch(5, 13, 12 * std::log2(3.0)).String(), "7.315212");
}

TEST(PitchSyntax, Errors) {
  // Malformed texts share one message, including 1e999, which overflows a double, and "@" with no
  // keymap to look in.
  for (const char* bad : {"abc", "-3/2", "", "*", "3//2", "1/2/3", "1e999", "@"}) {
    auto p = parsePitch(bad, nullptr);
    ASSERT_FALSE(p.ok()) << bad;
    EXPECT_EQ(p.err().text, "invalid pitch syntax") << bad;
  }
  auto km = newEmptyKeymap("k");
  auto missing = parsePitch("@Z", km.get());
  ASSERT_FALSE(missing.ok());
  // With a keymap at hand the message names the key that was not found.
  EXPECT_EQ(missing.err().text, "no key \"Z\" in keymap");
}

TEST(PitchSyntax, KeyReferenceSharesTheFirstEntrysValue) {
  auto km = newEmptyKeymap("k");
  km->Items.push_back({"Q", false, 0, "", sharePitch(ratioPitch(3, 2))});
  km->Items.push_back({"Q", false, 0, "", sharePitch(ratioPitch(5, 4))});
  km->Items.push_back({"Keypad 1", false, 0, "", sharePitch(stepPitch(1, 12))});
  auto p = parsePitch("@Q", km.get());
  ASSERT_TRUE(p.ok());
  // Comparing pointers shows that the reference shares the entry's value and does not copy it.
  EXPECT_EQ(p->get(), km->Items[0].PitchSrc.get());
  // Everything after "@" is the key, spaces included, and case matters, so "@q" does not find Q.
  EXPECT_EQ(**parsePitch("*@Keypad 1", km.get()), stepPitch(1, 12));
  EXPECT_FALSE(parsePitch("@q", km.get()).ok());
}

TEST(PitchArithmetic, Add) {
  struct tc {
    pitchSrc a, b, want;
  };
  // Adding pitches multiplies ratios and reduces the result: 5/4 times 6/5 is 30/20, so 3/2. A
  // step stays a step when the other pitch is a whole number of its steps, as 2/1 is 12 steps of
  // 12; 3/2 is not, which leaves plain semitones.
  const tc cases[] = {
      {ratioPitch(6, 4), ratioPitch(1, 1), ratioPitch(3, 2)},
      {ratioPitch(5, 4), ratioPitch(6, 5), ratioPitch(3, 2)},
      {ratioPitch(3, 2), ratioPitch(1, 2), ratioPitch(3, 4)},
      {stepPitch(7, 12), ratioPitch(2, 1), stepPitch(19, 12)},
      {stepPitch(7, 12), stepPitch(12, 12), stepPitch(19, 12)},
      {stepPitch(7, 12), plainPitch(12), stepPitch(19, 12)},
      {stepPitch(7, 12), ratioPitch(3, 2), plainPitch(14.019550008653875)},
      {stepPitch(7, 12), stepPitch(5, 19), plainPitch(7 + 5 * 12.0 / 19)},
      // An octave down of a step of another interval is one divided interval down.
      {stepPitch(3, 13, 19.0), ratioPitch(1, 2), stepPitch(-10, 13, 19.0)},
      {plainPitch(0.76), ratioPitch(1, 2), plainPitch(0.76 - 12)},
      {ratioPitch(0, 5), ratioPitch(2, 1), ratioPitch(0, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a.String() + " + " + c.b.String());
    pitchSrc got = c.a.add(c.b);
    // Plain results carry rounding errors and are compared approximately; exact forms must match
    // exactly.
    if (c.want.isPlain()) {
      EXPECT_TRUE(got.isPlain());
      EXPECT_DOUBLE_EQ(got.Float, c.want.Float);
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
}

TEST(PitchArithmetic, MultiplyModuloClass) {
  // A negative factor inverts the ratio: (3/2)^-2 is 4/9. A factor of 0 gives the unison.
  EXPECT_EQ(ratioPitch(3, 2).multiply(-2), ratioPitch(4, 9));
  EXPECT_EQ(ratioPitch(3, 2).multiply(0), ratioPitch(1, 1));
  EXPECT_EQ(ratioPitch(6, 4).multiply(2), ratioPitch(36, 16));  // powers are not reduced
  EXPECT_EQ(stepPitch(7, 12).multiply(3), stepPitch(21, 12));
  EXPECT_EQ(plainPitch(1.5).multiply(3), plainPitch(4.5));

  EXPECT_EQ(ratioPitch(3, 1).modulo(ratioPitch(2, 1)), ratioPitch(3, 2));
  // Folding upwards doubles until the value is in range: 1/3, 2/3, 4/3.
  EXPECT_EQ(ratioPitch(1, 3).modulo(ratioPitch(2, 1)), ratioPitch(4, 3));
  // A pitch of one or more whole periods folds to the period itself, not to 0; likewise 24\12
  // becomes 12\12 below.
  EXPECT_EQ(ratioPitch(2, 1).modulo(ratioPitch(2, 1)), ratioPitch(2, 1));
  EXPECT_EQ(stepPitch(24, 12).modulo(stepPitch(12, 12)), stepPitch(12, 12));
  EXPECT_EQ(stepPitch(-1, 12).modulo(ratioPitch(2, 1)), stepPitch(11, 12));
  // A modulus of size 0 folds nothing, but the ratio still comes back reduced.
  EXPECT_EQ(ratioPitch(6, 4).modulo(plainPitch(0)), ratioPitch(3, 2));

  // classOf works in semitones, not in pitch forms: -1 + 12 = 11, and 3/1, about 19.02, becomes
  // 7.02.
  EXPECT_DOUBLE_EQ(stepPitch(-1, 12).classOf(12), 11);
  EXPECT_DOUBLE_EQ(ratioPitch(3, 1).classOf(12), 7.019550008653875);
}

TEST(PitchArithmetic, NeverLoopsOrOverflows) {
  // A modulus that is not of positive size leaves the value unfolded.
  EXPECT_EQ(ratioPitch(3, 1).modulo(ratioPitch(1, 2)), ratioPitch(3, 1));
  EXPECT_EQ(plainPitch(INFINITY).modulo(ratioPitch(2, 1)).Float, INFINITY);
  // Values far from the period fold in floating point.
  pitchSrc far = plainPitch(1e300).modulo(ratioPitch(2, 1));
  EXPECT_GE(far.semitones(), 0);
  EXPECT_LE(far.semitones(), 12);
  // A step whose octave does not move it (no divisions) cannot be folded exactly.
  pitchSrc stuck{100, {1, 0}, true};
  // Folding its 100 semitones in floating point gives 100 - 8 * 12 = 4.
  EXPECT_NEAR(stuck.modulo(ratioPitch(2, 1)).semitones(), 4, 1e-9);

  // Products and powers that do not fit 64 bits fall back to plain semitones.
  pitchSrc big = ratioPitch(3, 2).multiply(60);
  EXPECT_TRUE(big.isPlain());
  EXPECT_NEAR(big.semitones(), 60 * 7.019550008653875, 1e-9);
  // 3^39 is about 4.05e18 and still fits a signed 64-bit integer, while 3^40 does not. The product
  // below would need 3^78.
  pitchSrc fits = ratioPitch(3, 2).multiply(39);
  EXPECT_TRUE(fits.isRatio());
  pitchSrc product = fits.add(fits);
  EXPECT_TRUE(product.isPlain());
  EXPECT_NEAR(product.semitones(), 78 * 7.019550008653875, 1e-9);
  // Cancelling across keeps an exact result whenever the reduced one fits.
  const int64_t x = 4000000007, y = 4000000009;  // x * y does not fit
  // Each numerator is reduced against the other denominator before multiplying, so x and y cancel
  // and only 2 * 3 is left.
  EXPECT_EQ(ratioPitch(2 * x, y).add(ratioPitch(3 * y, x)), ratioPitch(6, 1));
  // Doubling INT64_MAX overflows and nothing cancels, so the sum is formed in semitones.
  EXPECT_EQ(ratioPitch(INT64_MAX, 3).add(ratioPitch(2, 1)).semitones(), ratioPitch(INT64_MAX, 3).semitones() + 12);
  EXPECT_TRUE(stepPitch(INT64_MAX, 12).add(stepPitch(1, 12)).isPlain());
  // INT64_MIN cannot be negated in 64 bits, which makes it the hardest factor for steps and for
  // the inverted ratio alike.
  EXPECT_TRUE(stepPitch(INT64_MAX / 2, 12).multiply(INT64_MIN).isPlain());
  EXPECT_TRUE(ratioPitch(3, 2).multiply(INT64_MIN).isPlain());
}

TEST(PitchSyntax, ParseRatio) {
  struct tc {
    std::string text;
    uint64_t a, b;
  };
  // The first run of digits, ":" or "/", and digits counts, wherever it stands: "3.5:2" gives 5
  // and 2, since the point ends the earlier digits. Text around it is ignored.
  for (const tc& c : {tc{"3:2", 3, 2}, tc{"3:2 please", 3, 2}, tc{"tempo 3/2", 3, 2}, tc{"3.5:2", 5, 2},
                      tc{"12x34:5", 34, 5}, tc{"18446744073709551615/1", UINT64_MAX, 1}}) {
    auto r = parseRatio(c.text);
    ASSERT_TRUE(r.ok()) << c.text;
    EXPECT_EQ(r->first, c.a) << c.text;
    EXPECT_EQ(r->second, c.b) << c.text;
  }
  auto bad = parseRatio("abc");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.err().text, "could not parse ratio \"abc\"");
  // The message quotes the input and escapes the quotes inside it.
  EXPECT_EQ(parseRatio("say \"3:\"").err().text, "could not parse ratio \"say \\\"3:\\\"\"");
  // One more than UINT64_MAX is refused and does not wrap to 0.
  EXPECT_FALSE(parseRatio("18446744073709551616:1").ok());
}

}  // namespace
}  // namespace orel
