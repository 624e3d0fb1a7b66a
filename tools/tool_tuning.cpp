// orelune-tool subcommands of the tuning: pitch, keymap, midimap, notate, scala, generate.

#include <charconv>
#include <cmath>
#include <iostream>

#include "platform/numbers.h"
#include "settings/settings.h"
#include "tools/tool.h"
#include "tuning/keymap.h"
#include "tuning/keymap_generators.h"
#include "tuning/scala.h"
#include "tuning/scala_kbm.h"
#include "platform/files.h"

namespace orel::tool {
namespace {

// The shortest decimal that reads back to the same double.
std::string shortest(double v) {
  // to_chars would spell these values in lower case and without the plus sign, so they are written
  // by hand.
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (std::isnan(v)) return "NaN";
  // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308, so
  // the conversion cannot run out of room and ec needs no check.
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, ptr);
}

// A keymap by name, as newKeymap resolves it; null (with the problem reported)
// when it cannot be read at all. Bad records are reported and set status to 1.
std::shared_ptr<keymap> loadKeymap(const std::string& name, int& status) {
  // Callers must test the pointer and not the status: a keymap with some bad records comes back
  // usable, with status 1, and is still printed before that status is returned.
  auto records = readKeymapRecords(name);
  if (records.failed()) {
    status = fail(records.err().text);
    return nullptr;
  }
  auto [km, err] = keymapFromRecords(keymapNameOf(name), *records);
  // The error text holds one line per bad record. The good records are already in km, with the
  // lower octave and the MIDI map built from them.
  if (err.failed()) status = fail(err.text);
  return km;
}

int runPitch(const args& a) {
  if (a.size() != 1) return fail("usage: orelune-tool pitch TEXT");
  // parsePitch wants a keymap for key references. This one has no entries, so the text must stand
  // on its own.
  auto empty = newEmptyKeymap("");
  auto p = parsePitch(a[0], empty.get());
  if (p.failed()) return fail(p.err().text);
  std::cout << (*p)->String() << "\t" << shortest((*p)->semitones()) << "\n";
  return 0;
}

int runKeymap(const args& a) {
  const char* usage = "usage: orelune-tool keymap NAME [--scl OUT.scl] [--kbm OUT.kbm]";
  std::string name, sclPath, kbmPath;
  for (size_t i = 0; i < a.size(); i++) {
    if ((a[i] == "--scl" || a[i] == "--kbm") && i + 1 < a.size()) (a[i] == "--scl" ? sclPath : kbmPath) = a[++i];
    else if (name.empty() && a[i].rfind("--", 0) != 0) name = a[i];
    else return fail(usage);
  }
  if (name.empty()) return fail(usage);
  int status = 0;
  auto km = loadKeymap(name, status);
  if (!km) return status;
  if (sclPath.empty() && kbmPath.empty()) {
    // The CSV comes from genRecords, which leaves out the keys of the lower zigzag when they
    // merely repeat the upper one an octave lower. Fewer lines than entries are therefore normal.
    std::cout << km->String() << "\n";
    return status;
  }
  auto files = exportScala(*km);
  if (!sclPath.empty())
    if (error e = writeFileAtomic(sclPath, files.scl); e.failed()) return fail(e.text);
  if (!kbmPath.empty())
    if (error e = writeFileAtomic(kbmPath, files.kbm); e.failed()) return fail(e.text);
  return status;
}

int runMidimap(const args& a) {
  if (a.size() != 1) return fail("usage: orelune-tool midimap NAME");
  int status = 0;
  auto km = loadKeymap(a[0], status);
  if (!km) return status;
  // The map has a fixed size, so the output is 128 lines, numbered 0 to 127, whatever rows the
  // keymap defines.
  for (int n = 0; n < 128; n++) std::cout << n << "\t" << shortest(km->midimap[n]) << "\n";
  return status;
}

int runNotate(const args& a) {
  if (a.size() < 2) return fail("usage: orelune-tool notate NAME PITCH...");
  // All pitches are parsed before the keymap is loaded, so one bad number ends the command before
  // any name is printed.
  std::vector<double> pitches;
  for (size_t i = 1; i < a.size(); i++) {
    auto v = parseFloat(a[i]);
    if (!v.ok()) return fail("not a number of semitones: " + a[i]);
    pitches.push_back(v.value);
  }
  int status = 0;
  auto km = loadKeymap(a[0], status);
  if (!km) return status;
  // The first argument asks for the octave number. A pitch the keymap cannot name gives an empty
  // line, which keeps the lines in step with the arguments.
  for (double x : pitches) std::cout << km->notatePitch(true, x) << "\n";
  return status;
}

int runScala(const args& a) {
  if (a.size() != 1) return fail("usage: orelune-tool scala PATH");
  // Here a failure leaves no keymap at all, unlike loadKeymap, so there is no partial result to
  // print.
  auto km = keymapFromSclPath(a[0]);
  if (km.failed()) return fail(km.err().text);
  std::cout << (*km)->String() << "\n";
  return 0;
}

// Intervals are read as the program's dialogs read them, with the default keymap.
result<pitchSrc> readInterval(const std::string& text, const keymap& km) {
  // On success the pitch is copied out of the shared pointer, so the result does not depend on the
  // keymap's entries staying alive.
  auto p = parsePitch(text, &km);
  if (p.failed()) return p.err();
  return **p;
}

// The text in what opens the message, as in "the number of notes must be a whole number from 1 to
// 127: 200". Zero is refused, so the generators get at least one note or division.
result<int64_t> readCount(const std::string& text, const char* what) {
  auto n = parseInt(text, 1, 127);
  if (!n.ok()) return error(std::string(what) + " must be a whole number from 1 to 127: " + text);
  return n.value;
}

int runGenerate(const args& a) {
  const char* usage =
      "usage: orelune-tool generate edo N X | generate rank2 PERIOD GENERATOR N | generate iso FIRST SECOND";
  if (a.empty()) return fail(usage);
  auto s = loadSettings([](const std::string&) {});  // the settings file is optional here
  // newKeymap returns a keymap even when loading fails, then empty and named "none", so it can be
  // dereferenced below. Intervals such as 3/2 need no entry from it.
  auto [defaultKeymap, loadErr] = newKeymap(s.DefaultKeymap);
  std::shared_ptr<keymap> km;
  // Both the word and the exact number of arguments choose the branch; "edo 12" without X falls
  // through to the usage text.
  if (a[0] == "edo" && a.size() == 3) {
    auto n = readCount(a[1], "the number of divisions");
    if (n.failed()) return fail(n.err().text);
    auto x = parseFloat(a[2]);
    if (!x.ok()) return fail("not a number of semitones: " + a[2]);
    // With N = 12 and X = 12 each division is 1 semitone; with N = 19 it is 12/19, about 0.63.
    km = genEqualDivisionKeymap(*n, x.value);
  } else if (a[0] == "rank2" && a.size() == 4) {
    auto period = readInterval(a[1], *defaultKeymap);
    if (period.failed()) return fail(period.err().text);
    auto generator = readInterval(a[2], *defaultKeymap);
    if (generator.failed()) return fail(generator.err().text);
    auto n = readCount(a[3], "the number of notes");
    if (n.failed()) return fail(n.err().text);
    // This generator can refuse arguments that were each read without error, so its result is
    // checked, while the other two return a keymap directly.
    auto r = genRank2Keymap(*period, *generator, *n);
    if (r.failed()) return fail(r.err().text);
    km = *r;
  } else if (a[0] == "iso" && a.size() == 3) {
    auto first = readInterval(a[1], *defaultKeymap);
    if (first.failed()) return fail(first.err().text);
    auto second = readInterval(a[2], *defaultKeymap);
    if (second.failed()) return fail(second.err().text);
    km = genIsoKeymap(*first, *second);
  } else {
    return fail(usage);
  }
  // Each branch above has either set km or returned, so it is set here.
  std::cout << km->String() << "\n";
  return 0;
}

// Constructing these objects adds the commands to the registry before main looks one up. Nothing
// refers to them by name, so a linker that takes this file from a static library may leave it out,
// and the commands with it.
const registration regPitch({"pitch", "TEXT", "read a pitch: its text form and semitones", runPitch});
const registration regKeymap({"keymap", "NAME [--scl OUT.scl] [--kbm OUT.kbm]",
                              "print a keymap (on disk or built in) as CSV, or write it as a Scala scale and mapping",
                              runKeymap});
const registration regMidimap({"midimap", "NAME", "print a keymap's MIDI map, note and semitones", runMidimap});
const registration regNotate({"notate", "NAME PITCH...", "name pitches (semitones) by a keymap", runNotate});
const registration regScala({"scala", "PATH",
                             "import a Scala scale file (with the .kbm of its name beside it) and print the keymap",
                             runScala});
// The last string is the details field, wrapped to 78 columns for "generate --help"; the doubled
// backslash prints as one.
const registration regGenerate({"generate", "edo N X | rank2 PERIOD GEN N | iso FIRST SECOND",
                                "generate a keymap and print it as CSV", runGenerate,
                                "edo N X: N equal divisions of X semitones. rank2 PERIOD GEN N: N notes "
                                "of the generator GEN stacked within the period PERIOD. iso FIRST SECOND: "
                                "an isomorphic layout, FIRST along a keyboard row and SECOND across the "
                                "rows. Intervals are written as in the program's dialogs: 3/2, 7\\12, "
                                "3.86 or @KEY of the default keymap."});

}  // namespace
}  // namespace orel::tool
