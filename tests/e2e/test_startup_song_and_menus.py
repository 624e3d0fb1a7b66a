"""An idle window shows every start-up message; a song given on the command line
sets up its MIDI mode as Open does; long intervals fit their field; a click just
below an open menu only closes it."""

import json
import math
import os
import time
import zlib

import harness


def write_song(path, song):
    with open(path, "wb") as f:
        f.write(zlib.compress((json.dumps(song) + "\n").encode()))


def read_song(path):
    with open(path, "rb") as f:
        return json.loads(zlib.decompress(f.read()))


def wait_for_file(path, prog, timeout=30):
    deadline = time.time() + timeout
    while not os.path.exists(path) and time.time() < deadline:
        time.sleep(0.1)
    assert os.path.exists(path), "no file " + path + ": " + prog.stderr()


def message_left_edges(display, win, seconds):
    """The left edge of the dark pixels in the right part of the status bar, in
    screenshots taken over some seconds: one value per message seen."""
    edges = set()
    deadline = time.time() + seconds
    while time.time() < deadline:
        w, h, rgb = harness.screenshot_rgb(display, win)
        # The fields end well left of the middle; messages are right-aligned.
        for y in range(h - 20, h - 4):
            row = rgb[(y * w + w // 2) * 3:(y * w + w) * 3]
            dark = [i // 3 for i in range(0, len(row), 3) if row[i] < 0x60]
            if dark:
                edges.add(w // 2 + dark[0])
                break
        time.sleep(0.1)
    return edges


def menu_panel_bottom(rgb, w, bar_height):
    """The first row below the bar where the panel's colour ends, at the panel's left edge."""
    for y in range(bar_height, 400):
        if rgb[(y * w + 2) * 3:(y * w + 2) * 3 + 3] != b"\xe0\xe0\xe0":
            return y
    raise AssertionError("no menu panel drawn")


def test(args, display):
    work = harness.Workdir(args.source)
    with open(work.file("config", "settings.csv"), "a") as f:
        # No MIDI port (so no dialog message), a percussion keymap that is missing
        # (a first status message) and short messages.
        f.write("MidiOutPortNumber, -1\r\nPercussionKeymap, nosuch.csv\r\nMessageDuration, 2\r\n")
    write_song(work.file("gs.orel"), {"Title": "", "Tracks": [{"Channel": 0, "Events": None}],
                                      "Keymap": None, "MidiMode": 1})
    # The pointer stays off the window: no event reaches the program while it idles.
    display.xdotool("mousemove", "1590", "890")
    prog = harness.Program(args.program, display, work, args=["gs.orel"])
    try:
        win = prog.wait_for_window(focus=False)
        # Two messages queue up at start: the keymap error, then "Loaded gs.orel.".
        # Each one taken from the queue must be drawn without any input.
        edges = message_left_edges(display, win, 7)
        assert len(edges) >= 2, f"messages seen without input: {sorted(edges)}"

        prog.focus()
        time.sleep(0.3)
        # The GS list of programs: "Orchestra" is a GS variation of String Ensemble 1.
        display.keys("alt+p")
        display.type("ensemble 1 / orch")
        display.keys("Return", "Down")
        # An interval longer than seven characters.
        display.keys("alt+n")
        display.type("1200/1199")
        display.keys("Return", "ctrl+s", "ctrl+BackSpace")  # the offered name is gs.orel
        display.type("out")
        display.keys("Return")
        saved = work.file("saves", "out.orel")
        wait_for_file(saved, prog)
        events = read_song(saved)["Tracks"][0]["Events"] or []
        programs = [e for e in events if e["Type"] == 3]
        notes = [e for e in events if e["Type"] == 1]
        assert [(e.get("ByteData1"), e.get("ByteData2")) for e in programs] == [(48, 8)], events
        assert len(notes) == 1 and abs(notes[0]["FloatData"] - (60 + 12 * math.log2(1200 / 1199))) < 1e-9, events

        # The File menu's seven items: its panel reaches one margin below the last; just below it
        # nothing runs (it used to quit).
        w, h, rgb = harness.screenshot_rgb(display, win)
        bar_height = next(y for y in range(h) if rgb[(y * w + w - 2) * 3] != 0xE0)
        display.xdotool("mousemove", "--window", str(win), "10", "10")
        display.xdotool("click", "1")
        time.sleep(0.5)
        w, h, rgb = harness.screenshot_rgb(display, win)
        bottom = menu_panel_bottom(rgb, w, bar_height)
        cell_height, margin = bar_height - 12, 6
        assert bottom == bar_height + margin + 7 * (cell_height + margin), f"panel ends at {bottom}"
        display.xdotool("mousemove", "--window", str(win), "10", str(bottom + 2))
        display.xdotool("click", "1")
        time.sleep(0.8)
        assert prog.alive(), "a click below the File menu quit the program"
        w, h, rgb = harness.screenshot_rgb(display, win)
        assert rgb[(40 * w + 2) * 3:(40 * w + 2) * 3 + 3] != b"\xe0\xe0\xe0", "the menu stayed open"
        assert prog.close() == 0
    finally:
        prog.kill()
        work.remove()


harness.run(test)
