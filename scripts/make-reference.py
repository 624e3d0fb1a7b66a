#!/usr/bin/python3
"""Writes docs/reference.md, every setting (default, range, meaning) and every
default shortcut, from config/settings.csv and config/shortcuts.csv. The defaults
and shortcuts come from those files; what each setting means and accepts is
written below. Usage: scripts/make-reference.py [OUT.md]"""

import csv
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Setting: (accepted values, what it does). Keep in the words of the program.
SETTINGS = {
    "ColorBeat": ("colour `#rrggbbaa`", "beat lines of the pattern grid"),
    "ColorBg1": ("colour `#rrggbbaa`", "window background; also the grid and the dialog"),
    "ColorBg2": ("colour `#rrggbbaa`", "background of the menu bar, the status bar and the dialog"),
    "ColorFg": ("colour `#rrggbbaa`", "text and lines"),
    "ColorPlayPos": ("colour `#rrggbbaa`", "the play-position highlight (blended: keep the alpha low)"),
    "ColorSelect": ("colour `#rrggbbaa`", "the selection highlight (blended: keep the alpha low)"),
    "DefaultKeymap": ("a keymap file name in `config/keymaps/`", "the song's keymap at start"),
    "PercussionKeymap": ("a keymap file name in `config/keymaps/`",
                         "the percussion keymap at start, played with Shift held"),
    "Font": ("a TrueType font file name in `assets/`", "the one font of the whole window (monospaced)"),
    "FontSize": ("1 and up, points", "font size; half of it is the spacing unit of every element"),
    "MessageDuration": ("0 and up, seconds", "how long a status message stays in the status bar"),
    "MidiInPortNumber": ("an input index, or negative for none",
                         "the MIDI input to open (MIDI menu: Display available inputs)"),
    "MidiInputChannels": ("`ignore` or `octaves`",
                          "`octaves` moves the notes of MIDI channel c up by c octaves"),
    "MidiOutPortNumber": ('output indices and the word `synth` (the built-in synthesizer), separated by single spaces, `-1` for none',
                         "the outputs to open; their order gives the song's output indices"),
    "OffDivisionAlpha": ("0 to 255", "opacity of event text that lies off the current division"),
    "PitchBendSemitones": ("0 to 127 semitones",
                           "pitch-bend range sent to the outputs and assumed when retuning notes"),
    "ShiftScrollMult": ("1 and up", "how much faster the mouse wheel scrolls with Shift held"),
    "UndoBufferSize": ("0 and up", "size limit of the undo history"),
    "WindowHeight": ("1 and up, pixels", "height of the window at start"),
    "WindowWidth": ("1 and up, pixels", "width of the window at start"),
    "SoundFont": ('a `.sf2` file: an absolute path, or a name in `assets/`',
                 'what the built-in synthesizer plays (MIDI menu: Choose SoundFont...)'),
    "SynthGain": ('0 to 10',
                 'master gain of the built-in synthesizer'),
    "AudioBufferFrames": ('16 to 16384 frames',
                         'the audio buffer of the built-in synthesizer (48 kHz); notes sound two buffers after their time'),
    "AutosaveSeconds": ("0 and up, seconds; 0 turns it off", "how often unsaved changes are kept aside"),
    "MetronomeBeatsPerBar": ("1 to 64", "beats of a bar for the metronome's accent and the count-in (Play, Metronome)"),
    "MetronomeKeys": ("two GM drum keys 0 to 127, separated by a single space",
                      "the metronome's click on the first beat of a bar (velocity 110) and on the others (80)"),
    "RecordQuantize": ("`1` or `0`",
                       "recorded notes (Play, Record) go to the editor's division, or with 0 to the nearest tick"),
    "MidiOutTuning": ("`bend` or `mts` for each entry of `MidiOutPortNumber`, separated by single spaces",
                      "how each output retunes notes: a pitch bend per note on a channel of its own, or "
                      "MIDI Tuning Standard single-note tuning changes (see the README)"),
}

# Menu items without a default shortcut, by menu: listed so that the reference names
# every command a shortcut file may bind.
NO_SHORTCUT = {
    "Insert": ["MIDI mode...", "MT-32 global reverb..."],
    "Keymap": ["Export Scala scale...", "Show tuning"],
    "Track": ["Mute", "Solo", "Name..."],
    "MIDI": ["Display available inputs", "Display available outputs", "Choose SoundFont...",
             "Send pitch bend sensitivity RPN", "Send system on"],
}


def records(path):
    with open(path, newline="", encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if line and not line.startswith("#")]
    return list(csv.reader(lines, skipinitialspace=True))


def cell(text):
    return text.replace("|", "\\|") if text else "(empty)"


def code(text):
    if not text:
        return "(empty)"
    fence = "``" if "`" in text else "`"
    pad = " " if "`" in text else ""
    return f"{fence}{pad}{text.replace('|', chr(92) + '|')}{pad}{fence}"


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs", "reference.md")
    settings = records(os.path.join(ROOT, "config", "settings.csv"))
    shortcuts = records(os.path.join(ROOT, "config", "shortcuts.csv"))
    out = ["# Reference: settings and shortcuts", "",
           "Made by `scripts/make-reference.py` from the default `config/settings.csv` and",
           "`config/shortcuts.csv`; run it again after changing them.", "",
           "## Settings", "",
           "Write any of these into `config/settings.csv` of your data tree, one `Key, value`",
           "record per line (lines starting with `#` are comments). Your records override the",
           "installed defaults and the built-in ones record by record; a bad record is reported",
           "on standard error and the default stays. `orelune-tool settings` prints the",
           "settings in force. The [README](../README.md#the-data-tree) says where the data tree is.", "",
           "| Setting | Default | Accepted | What it does |", "|---|---|---|---|"]
    for key, value in settings:
        accepted, meaning = SETTINGS.get(key, ("", "(not described yet: add it to scripts/make-reference.py)"))
        out.append(f"| `{key}` | {code(value)} | {cell(accepted)} | {cell(meaning)} |")

    out += ["", "## Shortcuts", "",
            "Every command is in the menu bar, with its shortcuts beside it. `config/shortcuts.csv`",
            "of your data tree adds to and overrides these, one `shortcut, menu, item` record per",
            "line, for example `Ctrl+P, Play, From start`; a record with an empty shortcut removes",
            "the item's shortcuts. Keys are named as the menus show them (`Ctrl+Shift+Z`, `PageUp`).",
            "Items shown with (none) have no default shortcut; a record of yours can give them one.", ""]
    menus = {}
    for key, menu, item in shortcuts:
        menus.setdefault(menu, {}).setdefault(item, []).append(key)
    for menu, items in NO_SHORTCUT.items():
        for item in items:
            menus.setdefault(menu, {}).setdefault(item, [])
    for menu, items in menus.items():
        out += [f"### {menu}", "", "| Item | Shortcuts |", "|---|---|"]
        for item, keys in items.items():
            out.append(f"| {cell(item)} | {', '.join(code(k) for k in keys) or '(none)'} |")
        out.append("")
    out += ["## Keys that play", "",
            "Keys that no shortcut takes play the song's keymap: a key writes a note at the",
            "cursor (or only sounds it in keyjazz), keys held together form a chord over the",
            "selected tracks, and with Shift held they play the percussion keymap. Which key",
            "plays which pitch is the keymap's business: Keymap, Display as CSV shows it.", ""]
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


main()
