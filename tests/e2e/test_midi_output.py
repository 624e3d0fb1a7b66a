"""The program's MIDI output, recorded by a JACK MIDI monitor: the system-on
messages at start, then a key of the computer keyboard sounding a retuned note."""

import math
import os
import time

import harness
from midi_monitor import Monitor


def test(args, display):
    monitor = Monitor(display)
    work = harness.Workdir(args.source)
    # Pythagorean tuning: E is the ditone 81/64 above the root.
    with open(os.path.join(work.path, "config", "settings.csv"), "a") as f:
        f.write("DefaultKeymap, pythcomma.csv\r\n")
        f.write("MidiOutPortNumber, 0\r\n")  # the recording port, not the built-in synthesizer
    prog = harness.Program(args.program, display, work)
    try:
        prog.wait_for_window()
        harness.wait_for(lambda: len(monitor.messages()) > 1, "the start-up messages")
        first = monitor.messages()[0]
        assert first == [0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7], "first message: %s" % first

        time.sleep(0.3)
        display.xdotool("keydown", "e")
        time.sleep(0.3)
        display.xdotool("keyup", "e")

        def note_messages():
            return [m for m in monitor.messages() if m[0] & 0xF0 in (0x80, 0x90)]

        harness.wait_for(lambda: len(note_messages()) >= 2, "the note and its end")
        msgs = monitor.messages()
        on = next(i for i, m in enumerate(msgs) if m[0] & 0xF0 == 0x90 and m[2] > 0)
        channel = msgs[on][0] & 0x0F
        assert msgs[on][1:] == [64, 100], "note-on: %s" % msgs[on]
        assert channel != 9, "a note on the drum channel"
        # The bend just before the note-on retunes key 64 by the rest, at 24 semitones' range.
        rest = 12 * math.log2(81 / 64) - 4
        bend = 8192 + int(rest * 8192 / 24)
        assert msgs[on - 1] == [0xE0 | channel, bend & 0x7F, bend >> 7], "bend before the note: %s" % msgs[on - 1]
        off = note_messages()[-1]
        assert off in ([0x90 | channel, 64, 0], [0x80 | channel, 64, 0]), "note-off: %s" % off
        assert prog.close() == 0
    finally:
        prog.kill()
        monitor.close()
        work.remove()


harness.run(test)
