"""A short session as a user has it: notes from the keyboard, undo, a save
through the dialog, and the saved song read back by orelune-tool."""

import os
import subprocess
import time

import harness


def test(args, display):
    work = harness.Workdir(args.source)
    prog = harness.Program(args.program, display, work)
    try:
        prog.wait_for_window()
        time.sleep(0.5)
        # No start-up message: the built-in synthesizer is the output (Escape would
        # toggle keyjazz here).
        # Q enters C5 at the cursor; Down moves a row; W enters D5; E then Undo.
        display.keys("q", "Down", "w", "Down", "e", "ctrl+z")
        # Save through the dialog: the shortcut's own key is not typed into it.
        display.keys("ctrl+s")
        time.sleep(0.3)
        display.xdotool("type", "--delay", "60", "take1")
        display.keys("Return")
        saved = work.file("saves", "take1.orel")
        deadline = time.time() + 30
        while not os.path.exists(saved) and time.time() < deadline:
            time.sleep(0.1)
        assert os.path.exists(saved), "no saved song: " + prog.stderr()
        assert prog.alive()

        r = subprocess.run([args.tool, "song", saved], capture_output=True, text=True)
        assert r.returncode == 0, r.stderr
        lines = [line.split("\t") for line in r.stdout.splitlines()]
        notes = [(l[0], l[1], l[3]) for l in lines if l[2] == "1"]
        assert notes == [("0", "0", "C5 100"), ("0", "240", "D5 100")], r.stdout
        assert prog.close() == 0
    finally:
        prog.kill()
        work.remove()


harness.run(test)
