"""A large song named on the command line loads while the window answers: the
status bar says so while the file is still arriving, and keys typed meanwhile
(notes, then Save as confirmed with Enter) land in the new song, in order.
Closing the window while a song opens asks about the unsaved song on screen, and
quits on yes. The song file is a named pipe that the test fills, so the load
lasts as long as the test needs, on any machine."""

import json
import os
import threading
import time
import zlib

import harness

EVENTS = 200000
TRACKS = 4
KEYS = [("Q", "C", 0), ("W", "D", 2)]


def song_bytes():
    # Events from tick 960 on, so that the cursor's first rows are free for the typed notes.
    per_track = EVENTS // TRACKS
    tracks = [{"Channel": t, "Events": [{"Tick": 960 + i * 120, "Type": 1 - i % 2, "FloatData": 48.0 + t,
                                         "ByteData1": 100} for i in range(per_track)]} for t in range(TRACKS)]
    # The keymap the program starts with has the same name, so that the status bar's
    # fields differ only by the loading field.
    items = [{"Key": k, "IsMod": False, "Interval": float(n), "Name": name,
              "PitchSrc": {"Float": 12.0, "Ints": [n, 12], "IsEdx": True}} for k, name, n in KEYS]
    song = {"Title": "loaded", "Tracks": tracks, "Keymap": {"Name": "12edo-trad.csv", "Items": items}, "MidiMode": 0}
    return zlib.compress((json.dumps(song) + "\n").encode())


def status_fields(display, win):
    """The right end of the dark pixels in the left part of the status bar, where the
    fields are (messages are right-aligned in the right part), and the share of
    dark pixels there: small in a drawn status bar, 1 in a window never drawn."""
    w, h, rgb = harness.screenshot_rgb(display, win)
    end, dark_count, count = 0, 0, 0
    for y in range(h - 24, h):
        row = rgb[(y * w) * 3:(y * w + w * 6 // 10) * 3]
        dark = [i // 3 for i in range(0, len(row), 3) if row[i] < 0x60]
        count += len(row) // 3
        dark_count += len(dark)
        if dark:
            end = max(end, dark[-1])
    return end, dark_count / count


def grid(display, win):
    w, h, rgb = harness.screenshot_rgb(display, win)
    return rgb[(30 * w) * 3:((h - 40) * w) * 3]


def feeder(fifo, data, rest):
    """Writes a quarter of the data into the pipe, the rest once `rest` is set."""
    def feed():
        try:
            with open(fifo, "wb") as f:  # waits for the program to open it
                f.write(data[:len(data) // 4])
                f.flush()
                rest.wait(120)
                f.write(data[len(data) // 4:])
        except BrokenPipeError:  # the program stopped reading; the test says why
            pass

    writer = threading.Thread(target=feed, daemon=True)
    writer.start()
    return writer


def typed_during_load(args, display, data):
    work = harness.Workdir(args.source)
    with open(work.file("config", "settings.csv"), "a") as f:
        f.write("MidiOutPortNumber, -1\r\n")
    fifo = work.file("big.orel")
    os.mkfifo(fifo)
    rest = threading.Event()
    feeder(fifo, data, rest)
    prog = harness.Program(args.program, display, work, args=["big.orel"])
    try:
        win = prog.wait_for_window()
        time.sleep(0.5)
        loading_end, dark = status_fields(display, win)
        assert dark < 0.5, "the window was not drawn during the load"
        before = grid(display, win)
        display.keys("q", "Down", "w", "ctrl+s", "Return")
        time.sleep(0.5)
        # Nothing typed reached the old song, and the window still shows the load.
        assert grid(display, win) == before, "keys typed during the load changed the old song"
        assert status_fields(display, win)[0] == loading_end
        assert not os.path.exists(work.file("saves", "big.orel")), "saved before the song was in"

        rest.set()
        saved = work.file("saves", "big.orel")
        harness.wait_for(lambda: os.path.exists(saved), "the save typed during the load", timeout=120)
        with open(saved, "rb") as f:
            song = json.loads(zlib.decompress(f.read()))
        assert song["Title"] == "loaded"
        first = song["Tracks"][0]["Events"]
        assert len(first) == EVENTS // TRACKS + 2, len(first)
        typed = sorted((e["Tick"], e.get("FloatData", 0)) for e in first if e["Tick"] < 960)
        assert [t for t, _ in typed] == [0, 240] and typed[0][1] < typed[1][1], typed
        # Once the song is in, the loading field ("Loading big.orel... 0%") is gone.
        harness.wait_for(lambda: status_fields(display, win)[0] < loading_end - 100, "the loading status to go")
        assert prog.close() == 0, prog.stderr()
    finally:
        rest.set()
        prog.kill()
        work.remove()


def closed_during_open(args, display, data):
    work = harness.Workdir(args.source)
    os.makedirs(work.file("saves"))
    os.mkfifo(work.file("saves", "pipe.orel"))
    rest = threading.Event()
    feeder(work.file("saves", "pipe.orel"), data, rest)
    prog = harness.Program(args.program, display, work)
    try:
        prog.wait_for_window()
        display.keys("q")  # a note: the song on screen has unsaved changes
        harness.wait_for(prog.unsaved, "the unsaved mark")
        display.keys("ctrl+o", "y")
        display.type("pipe.orel")
        display.keys("Return")
        for window in prog.find_windows():
            harness.send_close_request(display.name, window)
        time.sleep(1)
        assert prog.alive(), "closed without asking about the unsaved song"
        display.keys("y")
        rest.set()  # a read the load is waiting in returns
        assert prog.wait(60) == 0, prog.stderr()
    finally:
        rest.set()
        prog.kill()
        work.remove()


def test(args, display):
    data = song_bytes()
    typed_during_load(args, display, data)
    closed_during_open(args, display, data)


if __name__ == "__main__":
    harness.run(test)
