"""Unsaved changes: the title marks them, Quit, closing, New and Open ask before
losing them, a held key does not answer the question, the autosave keeps them
(and an earlier session's autosave is kept aside), and SIGTERM writes the
autosave and quits without asking."""

import json
import os
import signal
import time
import zlib

import harness


def read_song(path):
    with open(path, "rb") as f:
        return json.loads(zlib.decompress(f.read()))


def notes(song):
    return [e for t in song["Tracks"] for e in (t["Events"] or []) if e["Type"] == 1]


def expect_title(prog, title):
    harness.wait_for(lambda: prog.title() == title, f"the title {title!r} (it is {prog.title()!r})", timeout=10)


def test(args, display):
    work = harness.Workdir(args.source)
    with open(work.file("config", "settings.csv"), "a") as f:
        f.write("MidiOutPortNumber, -1\r\nAutosaveSeconds, 1\r\n")
    # An autosave left by an earlier session.
    os.makedirs(work.file("saves"))
    earlier = zlib.compress(b'{"AutosaveOf":"saves/old.orel","Title":"","Tracks":[{"Channel":0,"Events":null}],'
                            b'"Keymap":null,"MidiMode":0}\n')
    with open(work.file("saves", "autosave.orel"), "wb") as f:
        f.write(earlier)
    autosave = work.file("saves", "autosave.orel")
    prog = harness.Program(args.program, display, work)
    try:
        prog.wait_for_window()
        expect_title(prog, "New song - Orelune")
        with open(work.file("saves", "autosave-previous.orel"), "rb") as f:
            assert f.read() == earlier, "the earlier autosave was not kept aside"

        # A note: the title marks the change and the autosave follows within its interval.
        display.keys("q", pause=0.15)
        expect_title(prog, "*New song - Orelune")
        harness.wait_for(lambda: os.path.exists(autosave) and len(notes(read_song(autosave))) == 1, "the autosave")
        assert read_song(autosave)["AutosaveOf"] == ""

        display.keys("ctrl+s", pause=0.15)
        display.xdotool("type", "--delay", "60", "kept")
        display.keys("Return", pause=0.15)
        expect_title(prog, "kept.orel - Orelune")
        display.keys("Down", "w", pause=0.15)
        expect_title(prog, "*kept.orel - Orelune")

        # Ctrl+N held past its repeat delay: the repeated N must not answer the
        # question; y then discards the changes and makes the new song.
        display.xdotool("keydown", "ctrl+n")
        time.sleep(1.5)
        display.xdotool("keyup", "ctrl+n")
        time.sleep(0.3)
        display.keys("y", pause=0.15)
        expect_title(prog, "New song - Orelune")

        # Open asks too; yes leads on to the file name.
        display.keys("e", "ctrl+o", "y", pause=0.15)
        display.xdotool("type", "--delay", "60", "kept")
        display.keys("Return", pause=0.15)
        expect_title(prog, "kept.orel - Orelune")

        # Quit and closing the window ask; no keeps the program and the song.
        display.keys("Down", "r", "ctrl+q", "n", pause=0.15)
        harness.send_close_request(display.name, prog.window)
        time.sleep(0.5)
        display.keys("n", pause=0.15)
        time.sleep(0.5)
        assert prog.alive(), "the program quit with unsaved changes"
        expect_title(prog, "*kept.orel - Orelune")

        # A logout's SIGTERM: no question, the autosave holds the changes.
        prog.proc.send_signal(signal.SIGTERM)
        assert prog.wait(timeout=20) == 0, prog.stderr()
        last = read_song(autosave)
        assert last["AutosaveOf"] == os.path.join("saves", "kept.orel"), last["AutosaveOf"]
        assert len(notes(last)) == 2, last

        # The next session keeps that autosave aside, and ending without unsaved
        # changes leaves no autosave.
        prog = harness.Program(args.program, display, work)
        prog.wait_for_window()
        time.sleep(0.5)
        assert len(notes(read_song(work.file("saves", "autosave-previous.orel")))) == 2
        assert not os.path.exists(autosave)
        assert prog.close() == 0
        assert not os.path.exists(autosave)
    finally:
        prog.kill()
        work.remove()


harness.run(test)
