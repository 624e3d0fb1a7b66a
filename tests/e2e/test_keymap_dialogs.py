"""A fresh data tree: Keymap > Load completes the built-in keymaps, and Import
Scala scale takes paths from the working directory and the home directory,
entering the directories it completes."""

import json
import os
import time
import zlib

import harness


def scale(path, period):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(f"! test\n{period}\n1\n{period}\n")


def save_and_read_keymap_name(display, prog, work, name):
    """Saves the song as saves/NAME.orel and returns the name of the keymap stored in it."""
    display.keys("ctrl+s", "ctrl+BackSpace")
    display.type(name)
    display.keys("Return")
    path = work.file("saves", name + ".orel")
    harness.wait_for(lambda: os.path.exists(path), "the song " + path + ": " + prog.stderr(), timeout=15)
    with open(path, "rb") as f:
        return json.loads(zlib.decompress(f.read()))["Keymap"]["Name"]


def test(args, display):
    # The tree the program makes on first start: settings, no keymap files.
    work = harness.Workdir(args.source, config=False)
    os.makedirs(work.file("config", "keymaps"))
    with open(work.file("config", "settings.csv"), "w") as f:
        f.write("MidiOutPortNumber, -1\r\n")
    scale(work.file("scales", "sub", "fifths.scl"), "3/2")
    scale(work.file("home", "tritave.scl"), "3/1")
    prog = harness.Program(args.program, display, work, env={"HOME": work.file("home")})
    try:
        prog.wait_for_window()
        time.sleep(0.3)
        display.keys("ctrl+k")
        display.type("meant")
        display.keys("Return")
        assert save_and_read_keymap_name(display, prog, work, "builtin") == "meantone"

        # A relative path: the completed directory is entered, then the scale in it chosen.
        display.keys("ctrl+shift+l")
        display.type("./scales/su")
        display.keys("Return", pause=0.4)  # the dialog opens again on the directory
        display.type("fif")
        display.keys("Return")
        assert save_and_read_keymap_name(display, prog, work, "relative") == "fifths"

        display.keys("ctrl+shift+l")
        display.type("~/trit")
        display.keys("Return")
        assert save_and_read_keymap_name(display, prog, work, "home") == "tritave"
        assert prog.close() == 0
    finally:
        prog.kill()
        work.remove()


harness.run(test)
