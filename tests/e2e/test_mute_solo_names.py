"""Mute, solo and track names through the window: a track muted in the song file is
not heard; muting a sounding track while playing ends its note at once and keeps its
later notes out; the names and flags are saved; the export leaves out what is silent.
The commands have no default shortcut: a shortcut file of the user binds them."""

import json
import os
import subprocess
import time
import zlib

import harness
from midi_monitor import Monitor

BEAT = 960


def write_song(path):
    """Track 0 "Lead", muted; track 1 a long note, then another; track 2 the last note."""
    def events(*list_):
        return [{"Tick": t, "Type": ty, "FloatData": f, "ByteData1": 100} if ty == 1 else {"Tick": t, "Type": ty}
                for t, ty, f in list_]
    song = {"Title": "", "Keymap": None, "MidiMode": 0, "Tracks": [
        {"Channel": 0, "Events": events((0, 1, 60), (2 * BEAT, 0, 0)), "Name": "Lead", "Mute": True},
        {"Channel": 0, "Events": events((0, 1, 64), (8 * BEAT, 1, 65), (9 * BEAT, 0, 0))},
        {"Channel": 0, "Events": events((9 * BEAT, 1, 72), (10 * BEAT, 0, 0))},
    ]}
    with open(path, "wb") as f:
        f.write(zlib.compress((json.dumps(song) + "\n").encode()))


def read_song(path):
    with open(path, "rb") as f:
        return json.loads(zlib.decompress(f.read()))


def notes_on(monitor):
    return [m[1] for m in monitor.messages() if m[0] & 0xF0 == 0x90 and len(m) == 3 and m[2] > 0]


def note_offs(monitor, key):
    return [m for m in monitor.messages() if len(m) == 3 and m[1] == key and
            (m[0] & 0xF0 == 0x80 or (m[0] & 0xF0 == 0x90 and m[2] == 0))]


def test(args, display):
    monitor = Monitor(display)
    work = harness.Workdir(args.source)
    with open(work.file("config", "settings.csv"), "a") as f:
        f.write("MidiOutPortNumber, 0\r\n")  # the recording port
    with open(work.file("config", "shortcuts.csv"), "a") as f:
        f.write("F11, Track, Mute\r\nF12, Track, Solo\r\nF2, Track, Name...\r\n")
    os.makedirs(work.file("saves"))
    write_song(work.file("saves", "start.orel"))
    prog = harness.Program(args.program, display, work, args=[work.file("saves", "start.orel")])
    try:
        prog.wait_for_window()
        harness.wait_for(lambda: len(monitor.messages()) > 1, "the start-up messages")
        display.keys("F5", pause=0)
        harness.wait_for(lambda: 64 in notes_on(monitor), "the note of track 2")
        assert 60 not in notes_on(monitor), "the muted track sounds: %s" % notes_on(monitor)

        # Track 2 muted while it sounds: its note ends at once, long before its next
        # note (4 s on) would have ended it.
        display.keys("Tab", "F11", pause=0)
        pressed = time.time()
        harness.wait_for(lambda: note_offs(monitor, 64), "the end of the muted note", timeout=3)
        assert time.time() - pressed < 2.5, "the muted note ended only with the song"
        harness.wait_for(lambda: 72 in notes_on(monitor), "the last note of the song", timeout=20)
        assert notes_on(monitor) == [64, 72], "heard: %s" % notes_on(monitor)

        # Unmuted again, named and saved; then track 3 soloed and the song exported.
        display.keys("F11", "F2", pause=0.3)
        display.keys("ctrl+BackSpace")
        display.type("Bass")
        display.keys("Return")
        display.keys("ctrl+s", pause=0.3)
        display.keys("ctrl+BackSpace")
        display.type("labels")
        display.keys("Return")
        saved = work.file("saves", "labels.orel")
        harness.wait_for(lambda: os.path.exists(saved), "the saved song")
        tracks = read_song(saved)["Tracks"]
        labels = [{k: t[k] for k in ("Name", "Mute", "Solo") if k in t} for t in tracks]
        assert labels == [{"Name": "Lead", "Mute": True}, {"Name": "Bass"}, {}], labels

        display.keys("Tab", "F12", "ctrl+e", pause=0.3)
        display.keys("ctrl+BackSpace")
        display.type("labels")
        display.keys("Return")
        exported = work.file("exports", "labels.mid")
        harness.wait_for(lambda: os.path.exists(exported), "the exported file")
        read = subprocess.run(["/usr/bin/python3", "-c",
                               "import mido, sys\n"
                               "print([m.note for m in mido.MidiFile(sys.argv[1]) if m.type == 'note_on' and m.velocity])",
                               exported], capture_output=True, text=True)
        assert read.returncode == 0, read.stderr
        assert read.stdout.strip() == "[72]", "exported notes: " + read.stdout
        assert prog.close() == 0
    finally:
        prog.kill()
        monitor.close()
        work.remove()


harness.run(test)
