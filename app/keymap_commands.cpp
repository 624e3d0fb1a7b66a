/*
 * Turns the keymap prompts into changes of the song's keymap. Most commands that change it build a
 * new keymap in their last callback and hand it to installKeymap; the key signature command swaps
 * the pointer itself. The callbacks hold the dialog, song and editor by reference, so those must
 * outlive an open prompt.
 */
#include "app/keymap_commands.h"

#include <mutex>

#include "editor/patedit.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/status.h"
#include "song/event_text.h"
#include "song/song.h"
#include "tuning/keymap.h"
#include "tuning/keymap_generators.h"
#include "tuning/scala.h"
#include "tuning/scala_kbm.h"
#include "tuning/tuning_chart.h"
#include "ui/completion.h"
#include "ui/dialog.h"

namespace orel {

namespace {

const std::string keymapsDirName(keymapsDir);

}  // namespace

void installKeymap(song& s, patternEditor& ed, std::shared_ptr<keymap> k) {
  {
    // The events' texts are rewritten, and the player reads the events.
    std::lock_guard lock(s.mu);
    // renameNotes is given only the song, so the new keymap must be in place before it runs.
    s.Keymap = std::move(k);
    renameNotes(s);
    s.markChanged();
  }
  ed.updateRefPitchDisplay();
}

void dialogLoadKeymap(dialog& d, song& s, patternEditor& ed) {
  d.getPath("Load keymap:", keymapsDirName, ".csv", true, [&d, &s, &ed](const std::string& answer) {
    auto [k, err] = newKeymap(addSuffixIfMissing(answer, ".csv"));
    if (err.failed()) return d.message(err.text);
    installKeymap(s, ed, k);
  });
  // A fresh data tree has no keymap files; the built-in ones load all the same.
  addBuiltinTargets(*d.targets, keymapsDirName, ".csv");
  // The list of targets grew after getPath opened the prompt, so the completions are worked out
  // again.
  d.updateCurTargets();
}

void dialogSaveKeymap(dialog& d, song& s) {
  d.getPath("Save keymap as:", keymapsDirName, ".csv", false, [&d, &s](const std::string& answer) {
    std::string name = addSuffixIfMissing(answer, ".csv");
    if (auto err = s.Keymap->write(name); err.failed()) return d.message(err.text);
    statusf("Wrote %s.", name.c_str());
  });
  d.input = addSuffixIfMissing(s.Keymap->Name, ".csv");
  d.updateCurTargets();
}

namespace {

// Chooses by the form of the input: a typed path such as ./x gets path completions, a bare name
// those of the keymaps directory.
std::vector<tabTarget> sclTargets(const std::string& input) {
  return isTypedPath(input) ? typedPathTargets(input, ".scl") : treePathTargets(keymapsDirName, ".scl");
}

}  // namespace

void dialogImportScala(dialog& d, song& s, patternEditor& ed) {
  std::string prompt = "Import Scala scale:\nA name is looked up in " + joinTreePath({keymapsDirName}) +
                       ";\na path (./x.scl, ~/x.scl, /x.scl) is taken from " + workingDirectory() + ".";
  d.getPath(prompt, keymapsDirName, ".scl", true, [&d, &s, &ed](const std::string& answer) {
    if (answer.ends_with('/')) {
      // A directory chosen from the completion is entered, not imported.
      dialogImportScala(d, s, ed);
      d.input = answer;
      return d.updateCurTargets();
    }
    std::string name = addSuffixIfMissing(answer, ".scl");
    // The test looks at the answer as typed: ~/x becomes ~/x.scl and has its home directory
    // expanded, while x becomes x.scl in the keymaps directory.
    auto k = isTypedPath(answer) ? keymapFromSclPath(expandHome(name)) : keymapFromSclFile(name);
    if (!k.ok()) return d.message(k.err().text);
    installKeymap(s, ed, *k);
  });
  d.targetsFor = sclTargets;
  d.updateCurTargets();
}

void dialogExportScala(dialog& d, song& s) {
  d.getPath("Export Scala scale:", keymapsDirName, ".scl", false, [&d, &s](const std::string& answer) {
    std::string name = addSuffixIfMissing(answer, ".scl");
    std::string kbmName = replaceSuffix(name, ".scl", ".kbm");
    scalaFiles files;
    {
      // Both texts are made from one keymap under the lock; the files are written after its
      // release, so a slow disk holds up no other thread.
      std::lock_guard lock(s.mu);
      files = exportScala(*s.Keymap);
    }
    // The scale goes first: if it fails the mapping is not tried, and if the mapping fails the
    // scale file stays. The name x gives x.scl and x.kbm.
    for (auto [file, text] : {std::pair{name, &files.scl}, std::pair{kbmName, &files.kbm}})
      if (auto err = writeFileAtomic(joinTreePath({keymapsDirName, file}), *text); err.failed())
        return d.message(err.text);
    statusf("Wrote %s.", (name + " " + kbmName).c_str());
  });
  d.input = addSuffixIfMissing(s.Keymap->Name, ".scl");
  d.updateCurTargets();
}

void dialogRemapKey(dialog& d, song& s, patternEditor& ed) {
  d.askKey("Remap key...", [&d, &s, &ed](const std::string& key) {
    d.open("Interval:", pitchFieldSize, [&d, &s, &ed, key](const std::string& text) {
      auto pitch = parsePitch(text, s.Keymap.get());
      if (!pitch.ok()) return d.message(pitch.err().text);
      keyInfo entry{.Key = key, .IsMod = text.starts_with('*'), .PitchSrc = *pitch};
      // The change is made on a copy, so code that still holds the old keymap never sees it half
      // edited. A known key is overwritten, a new one appended.
      auto km = std::make_shared<keymap>(*s.Keymap);
      if (keyInfo* old = km->find(key)) *old = entry;
      else km->Items.push_back(entry);
      // One mark however often keys are remapped: x becomes x* and then stays x*.
      if (!km->Name.ends_with('*')) km->Name += '*';
      // Called once Items has its final content and before the copy is shared.
      km->setMidiPattern();
      installKeymap(s, ed, std::move(km));
      statusf("Remapped %s.", key.c_str());
    });
  });
}

void dialogGenerateEqualDivision(dialog& d, song& s, patternEditor& ed) {
  d.getInterval("Interval to divide:", s.Keymap.get(), [&d, &s, &ed](pitchPtr interval) {
    d.getInt("Number of divisions:", 1, 127, [&s, &ed, interval](int64_t n) {
      installKeymap(s, ed, genEqualDivisionKeymap(n, interval->semitones()));
    });
  });
}

// Each answer is copied into the next callback, since the callback that received it has returned
// by the time the next prompt is answered.
void dialogGenerateRank2(dialog& d, song& s, patternEditor& ed) {
  d.getInterval("Period:", s.Keymap.get(), [&d, &s, &ed](pitchPtr period) {
    d.getInterval("Generator:", s.Keymap.get(), [&d, &s, &ed, period](pitchPtr generator) {
      d.getInt("Number of notes:", 1, 127, [&d, &s, &ed, period, generator](int64_t n) {
        auto k = genRank2Keymap(*period, *generator, n);
        if (!k.ok()) return d.message(k.err().text);
        installKeymap(s, ed, *k);
      });
    });
  });
}

void dialogGenerateIsomorphic(dialog& d, song& s, patternEditor& ed) {
  d.getInterval("First interval:", s.Keymap.get(), [&d, &s, &ed](pitchPtr first) {
    d.getInterval("Second interval:", s.Keymap.get(), [&s, &ed, first](pitchPtr second) {
      installKeymap(s, ed, genIsoKeymap(*first, *second));
    });
  });
}

void dialogDisplayKeymap(dialog& d, song& s) { d.message(s.Keymap->String()); }

void dialogShowTuning(dialog& d, song& s) {
  std::lock_guard lock(s.mu);
  d.showChart(newTuningChart(*s.Keymap));
}

void dialogKeySignature(dialog& d, song& s) {
  d.editKeySig(s.Keymap, [&s](const keySigEditor& ed) {
    // The new keymap is built before locking, so the lock covers just the swap.
    auto km = applyKeySig(ed);
    std::lock_guard lock(s.mu);
    s.Keymap = std::move(km);
  });
}

}  // namespace orel
