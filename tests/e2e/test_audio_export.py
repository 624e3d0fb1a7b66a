"""File > Export audio... in the window: the render runs while editing goes on,
Play > Stop cancels it and keeps the earlier file, and a finished render is a WAV file."""

import os
import subprocess
import time
import wave

import harness

MINUTES = 3


def wait_for(condition, timeout, what):
    deadline = time.time() + timeout
    while not condition():
        assert time.time() < deadline, what
        time.sleep(0.1)


def test(args, display):
    work = harness.Workdir(args.source)
    os.makedirs(work.file("saves"))
    os.makedirs(work.file("exports"))
    song = work.file("saves", "tune.orel")
    sixteenths = MINUTES * 60 * 2 * 4
    harness.write_song(song, [[(n * 240, 1, 60.0 + n % 7 * 1.5, 90) for n in range(sixteenths)] + [
        (sixteenths * 240, 0, 0, 0)], []])
    target = work.file("exports", "tune.wav")
    with open(target, "wb") as f:
        f.write(b"the earlier file")
    prog = harness.Program(args.program, display, work, args=[song])
    try:
        prog.wait_for_window()
        time.sleep(0.5)
        display.keys("Escape")  # a start-up message, if any, goes

        # The command-line song's export name is offered as tune.wav. Once the render writes
        # its temporary file, F8 cancels it: long before it could end, the temporary file goes.
        exports = lambda: sorted(os.listdir(work.file("exports")))
        display.keys("ctrl+w")
        time.sleep(0.3)
        display.keys("Return")
        wait_for(lambda: len(exports()) == 2, 60, "no temporary file: %s %s" % (exports(), prog.stderr()))
        display.keys("F8")
        wait_for(lambda: exports() == ["tune.wav"], 3, "the render went on: %s" % exports())
        time.sleep(1)  # the main loop takes the end of the cancelled render in its next pass
        with open(target, "rb") as f:
            assert f.read() == b"the earlier file"

        # Again, to the end; a note-off written meanwhile on the second track is not held up.
        display.keys("ctrl+w")
        time.sleep(0.3)
        display.keys("Return")
        time.sleep(0.3)
        display.keys("Tab", "grave")

        def finished():
            with open(target, "rb") as f:
                return f.read(4) == b"RIFF"

        wait_for(finished, 240, "no rendered file: " + prog.stderr())
        with wave.open(target) as w:
            assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 3, 48000)
            seconds = w.getnframes() / 48000
            assert MINUTES * 60 < seconds <= MINUTES * 60 + 10, seconds
        assert prog.alive()

        display.keys("ctrl+s")
        time.sleep(0.3)
        display.keys("Return")
        wait_for(lambda: _events(args, song, "1"), 30,
                 "the note-off written during the render was not saved")
        assert prog.close() == 0
    finally:
        prog.kill()
        work.remove()


def _events(args, song, track):
    r = subprocess.run([args.tool, "song", song], capture_output=True, text=True)
    return [l for l in (line.split("\t") for line in r.stdout.splitlines()) if l[0] == track]


harness.run(test)
