"""Start-up without the font is fatal; without config the built-in values serve."""

import os
import time

import harness


def missing_font(args, display):
    work = harness.Workdir(args.source, font=False)
    prog = harness.Program(args.program, display, work)
    try:
        status = prog.wait()
        assert status == 1, f"exit status {status}"
        err = prog.stderr()
        assert "RobotoMono-Regular.ttf" in err, "error does not name the font: " + err
        with open(work.file("error.txt")) as f:
            assert f.read() == err, "error.txt differs from standard error"
        assert oct(os.stat(work.file("error.txt")).st_mode & 0o777) == "0o644"
        r = display.xdotool("search", "--name", "Orelune$", check=False)
        assert not r.stdout.strip(), "a window is left behind"
    finally:
        prog.kill()
        work.remove()


def no_config(args, display):
    work = harness.Workdir(args.source, config=False)
    prog = harness.Program(args.program, display, work)
    try:
        prog.wait_for_window()
        time.sleep(0.5)
        warnings = [line for line in prog.stderr().splitlines() if "settings" in line]
        assert warnings == ["open config/settings.csv: No such file or directory"], warnings
        assert prog.close() == 0
    finally:
        prog.kill()
        work.remove()


def missing_song_argument(args, display):
    work = harness.Workdir(args.source)
    prog = harness.Program(args.program, display, work, args=["no/such/song.orel"])
    try:
        win = prog.wait_for_window()
        time.sleep(0.5)
        # A click only hides the message; the program keeps running.
        display.xdotool("mousemove", "--window", str(win), "640", "360")
        display.xdotool("click", "1")
        time.sleep(0.3)
        assert prog.alive(), prog.stderr()
        assert prog.close() == 0
    finally:
        prog.kill()
        work.remove()


def test(args, display):
    missing_font(args, display)
    no_config(args, display)
    missing_song_argument(args, display)


harness.run(test)
