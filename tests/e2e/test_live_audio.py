"""The built-in synthesizer heard through SDL's disk audio driver: a key of the computer
keyboard sounds the keymap's exact pitch, and F5 plays the notes typed into the grid at
their times. The disk driver writes in real time and runs a little fast or, on a loaded
machine, slow; the onsets are therefore compared with each other."""

import json
import os
import statistics
import time
import zlib

import audio_capture
import harness


def write_song(path):
    """Nine notes of one pitch, 480 ticks (a quarter of a second at 120 BPM) apart."""
    events = []
    for i in range(9):
        events.append({"Tick": 480 * i, "Type": 1, "FloatData": 72, "ByteData1": 100})
        events.append({"Tick": 480 * i + 300, "Type": 0})
    song = {"Title": "", "Tracks": [{"Channel": 0, "Events": events}], "Keymap": None, "MidiMode": 0}
    with open(path, "wb") as f:
        f.write(zlib.compress((json.dumps(song, separators=(",", ":")) + "\n").encode()))


def test(args, display):
    work = harness.Workdir(args.source)
    captured = work.file("captured.raw")
    with open(work.file("config", "settings.csv"), "a") as f:
        f.write("DefaultKeymap, pythcomma.csv\r\n")  # E is the ditone 81/64 above C
        f.write("SoundFont, /usr/share/sounds/sf2/TimGM6mb.sf2\r\n")
    os.makedirs(work.file("saves"))
    write_song(work.file("saves", "notes.orel"))
    prog = harness.Program(args.program, display, work,
                           env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": captured})
    try:
        prog.wait_for_window()
        time.sleep(1.0)
        # A held key sounds while it is held.
        display.xdotool("keydown", "e")
        assert os.path.exists(captured), "no audio captured: " + prog.stderr()
        pressed = os.path.getsize(captured) / 8 / audio_capture.RATE
        time.sleep(0.5)
        display.xdotool("keyup", "e")
        time.sleep(1.0)

        # The song opened through the dialog, then played from its start.
        display.xdotool("key", "ctrl+o")
        time.sleep(0.5)
        display.xdotool("key", "y")  # the held key wrote a note, which Open asks to discard
        time.sleep(0.5)
        display.xdotool("type", "--delay", "60", "notes")
        display.xdotool("key", "Return")
        time.sleep(1.0)
        display.xdotool("key", "F5")
        time.sleep(3.0)
        display.xdotool("key", "F8")
        time.sleep(0.5)
        status = prog.close()
        assert status == 0, "exit status %s: %s" % (status, prog.stderr()[-3000:])
    finally:
        prog.kill()

    try:
        samples = audio_capture.read_left(captured)
        found = audio_capture.onsets(samples)
        assert found, "nothing was heard: " + prog.stderr()
        # The key press: E above middle C, Pythagorean (407.82 cents), not equal-tempered.
        key_onset = found[0]
        assert pressed - 0.2 < key_onset < pressed + 0.5, (pressed, key_onset)
        f = audio_capture.frequency(samples, key_onset + 0.1, 0.3, 150, 500)
        cents = audio_capture.cents(f, 261.6256)
        assert abs(cents - 407.82) < 3, "the key sounded %.2f cents above C4 (%.2f Hz)" % (cents, f)

        # The song's notes, a quarter of a second apart, evenly spaced in what was heard.
        played = [t for t in found if t > key_onset + 0.8]
        assert len(played) == 9, "onsets after F5: %s" % played
        steps = [b - a for a, b in zip(played, played[1:])]
        median = statistics.median(steps)
        assert 0.23 < median < 0.27, steps
        print("key: %.2f cents above C4; onset intervals (s): %s" % (cents, " ".join("%.4f" % x for x in steps)))
        if os.environ.get("ORELUNE_SANITIZE") != "thread":
            # The disk driver's thread, stalled on a loaded machine, loses tens of milliseconds
            # of the file now and then (25 ms seen on a busy CI run); frame-exact placement is
            # the unit tests' to show. A note a step early or late is still caught.
            assert all(abs(s - median) < 0.06 for s in steps), "intervals (s): %s" % steps
    finally:
        work.remove()


harness.run(test)
