"""The built-in synthesizer's failures at start-up: a SoundFont that is missing or damaged,
and an audio device that cannot be opened. Each is a dialog message (the unit tests check
its text); the output then discards what it gets and the program runs on."""

import time

import harness


def runs_on(args, display, settings="", env=None):
    work = harness.Workdir(args.source)
    with open(work.file("config", "settings.csv"), "a") as f:
        f.write(settings)
    with open(work.file("damaged.sf2"), "wb") as f:
        f.write(b"RIFF\x10\x00\x00\x00sfbkLIST")
    prog = harness.Program(args.program, display, work, env=env)
    try:
        prog.wait_for_window()
        time.sleep(0.5)
        # A click hides the message; notes then go to the discarding output.
        display.xdotool("mousemove", "--window", str(prog.window), "640", "360")
        display.xdotool("click", "1")
        for key in ("q", "Down", "w", "F5"):
            display.xdotool("key", "--delay", "40", key)
            time.sleep(0.1)
        time.sleep(0.5)
        assert prog.alive(), prog.stderr()
        assert prog.close() == 0
    finally:
        prog.kill()
        work.remove()


def test(args, display):
    runs_on(args, display, "SoundFont, /no/such/font.sf2\r\n")
    runs_on(args, display, "SoundFont, ../damaged.sf2\r\n")  # relative: in assets/
    runs_on(args, display, env={"SDL_AUDIODRIVER": "no-such-driver"})


harness.run(test)
