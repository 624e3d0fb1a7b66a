"""The start-up messages while the JACK server changes its buffer size, as PipeWire's
JACK does whenever another program asks for another latency: the server starts at
1024 frames and switches between 64 and 1024 while the window maps and the program
sends the GM system-on and the pitch-bend range of all 16 channels. The recorder
ends with the range set on every channel (a message of a cycle sent again is harmless)."""

import os
import subprocess
import threading
import time

import harness
from midi_monitor import Monitor


def bend_ranges(messages):
    """The pitch-bend range (RPN 0,0 data entry) each channel ends with, as a synthesizer keeps it."""
    selected, ranges = {}, {}
    for m in messages:
        if len(m) != 3 or m[0] & 0xF0 != 0xB0:
            continue
        ch, control, value = m[0] & 0x0F, m[1], m[2]
        msb, lsb = selected.get(ch, (127, 127))
        if control == 101:
            selected[ch] = (value, lsb)
        elif control == 100:
            selected[ch] = (msb, value)
        elif control == 6 and selected.get(ch) == (0, 0):
            ranges[ch] = value
    return ranges


def test(args, display):
    display.jack.close()
    display.jack = harness.JackServer(period=1024)
    monitor = Monitor(display)
    work = harness.Workdir(args.source)
    with open(os.path.join(work.path, "config", "settings.csv"), "a") as f:
        f.write("MidiOutPortNumber, 0\r\n")
    changes = []

    def change_sizes():
        # Each change returns once the server runs at the new size.
        for size in (64, 1024, 64, 1024, 64, 1024, 64):
            subprocess.run(["jack_bufsize", str(size)], env=display.jack.env, check=True, capture_output=True)
            changes.append(size)

    prog = harness.Program(args.program, display, work)
    changer = None
    try:
        harness.wait_for(lambda: prog.find_windows(), "the window", timeout=60)
        changer = threading.Thread(target=change_sizes)
        changer.start()
        changer.join(timeout=60)
        assert changes == [64, 1024, 64, 1024, 64, 1024, 64], f"buffer sizes changed: {changes}"
        harness.wait_for(lambda: len(bend_ranges(monitor.messages())) == 16, "the bend range on every channel")
        msgs = monitor.messages()
        assert msgs[0] == [0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7], f"first message: {msgs[0]}"
        assert bend_ranges(msgs) == {ch: 24 for ch in range(16)}, f"bend ranges: {bend_ranges(msgs)}"
        prog.wait_for_window()
        assert prog.close() == 0
    finally:
        prog.kill()
        monitor.close()
        work.remove()


harness.run(test)
