/*
 * Asks for a SoundFont, loads it into the open ports and then stores the choice as a setting; a
 * failure at either step shows its message and ends the command there.
 */
#include "app/synth_commands.h"

#include "app/midi_ports.h"
#include "platform/paths.h"
#include "platform/status.h"
#include "settings/settings.h"
#include "ui/completion.h"
#include "ui/dialog.h"

namespace orel {

namespace {

// Debian installs its SoundFonts here (fluid-soundfont-gm, timgm6mb-soundfont).
const char* systemSoundFonts = "/usr/share/sounds/sf2";

std::vector<tabTarget> soundFontTargets() {
  std::vector<tabTarget> out = pathTargets(joinTreePath({"assets"}), ".sf2");
  for (auto t : pathTargets(systemSoundFonts, ".sf2")) {
    // The directory goes in front so that a system choice is a full path, both when loaded and
    // when stored.
    std::string path = std::string(systemSoundFonts) + "/" + t.value;
    out.push_back({path, path});
  }
  return out;
}

}  // namespace

void dialogChooseSoundFont(dialog& d, midiPorts* ports) {
  d.open("SoundFont file:", 50, [&d, ports](const std::string& typed) {
    // The first current target wins over the typed text, which counts only when no target is left.
    std::string answer = !d.curTargets.empty() ? d.curTargets.front().value : typed;
    std::string path = soundFontFile(answer);
    // Without ports nothing is loaded, but the choice is still saved.
    if (ports)
      if (error e = ports->loadSoundFont(path); e.failed()) return d.message(e.text);
    if (error e = saveSetting("SoundFont", answer); e.failed()) return d.message(e.text);
    statusf("SoundFont %s loaded.", answer.c_str());
  });
  d.targets = soundFontTargets();
  d.curTargets = *d.targets;
  d.rejectEmpty = true;
}

}  // namespace orel
