"""Recording through the window: with record mode on, a start from a stop counts in a
bar of clicks, keys pressed while playing at known moments land on the ticks heard
then (to the division, and with RecordQuantize 0 to the tick), and the metronome's
clicks arrive on the beats and stay out of the song and its export. The moments
come from one clock: CLOCK_MONOTONIC of the key presses (XTEST, synchronous) and of
a JACK recorder's arrivals, the song's first note marking its tick 0."""

import ctypes
import ctypes.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

import harness

BEAT = 0.5  # seconds at 120 BPM
TICKS_PER_SECOND = 1920
# How far after its moment a key may be read: SDL stamps an event when it reads it.
SLACK = 0.040 if os.environ.get("ORELUNE_SANITIZE") else 0.006


class Keys:
    """XTEST key presses that have reached the X server when the call returns."""

    def __init__(self, display_name):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x.XOpenDisplay(display_name.encode())

    def at(self, when, name, down):
        """Presses or releases the key at the monotonic moment `when`; returns the
        moments just before and after the server took it."""
        while time.monotonic() < when:
            time.sleep(min(0.002, max(0.0, when - time.monotonic())))
        code = self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(name.encode()))
        before = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        self.x.XSync(self.dpy, 0)
        return before, time.monotonic()

    def close(self):
        self.x.XCloseDisplay(self.dpy)


class Recorder:
    """bench/e2e/recorder.c on the private server: the only MIDI input, so output 0."""

    def __init__(self, source, display):
        self.dir = tempfile.mkdtemp(prefix="orelune-e2e-rec-")
        exe = os.path.join(self.dir, "recorder")
        subprocess.run(["cc", "-O2", "-o", exe, os.path.join(source, "bench", "e2e", "recorder.c"), "-ljack"],
                       check=True)
        self.path = os.path.join(self.dir, "midi.txt")
        self.file = open(self.path, "w")
        self.proc = subprocess.Popen([exe], env=display.jack.env, stdout=self.file, stderr=subprocess.DEVNULL,
                                     preexec_fn=harness._die_with_parent)
        harness.wait_for(lambda: "recorder:input" in subprocess.run(
            ["jack_lsp"], env=display.jack.env, capture_output=True, text=True).stdout, "the recorder", 10)

    def note_ons(self):
        """(monotonic seconds, [bytes]) of each note-on so far."""
        out = []
        with open(self.path) as f:
            for line in f:
                w = line.split()
                if len(w) == 4 and not line.startswith("#"):
                    b = [int(x, 16) for x in w[1:]]
                    if b[0] & 0xF0 == 0x90 and b[2] > 0:
                        out.append((float(w[0]), b))
        return out

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.file.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def events(tool, path):
    """(track, tick, type) of every event of a song file."""
    r = subprocess.run([tool, "song", path], capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    return sorted((int(l[0]), int(l[1]), int(l[2])) for l in (line.split("\t") for line in r.stdout.splitlines()))


def take(args, display, recorder, quantize, presses, metronome=False):
    """One run of the program: record mode, F5, the presses ((seconds after tick 0,
    key, down)), F8, the song saved; returns what was recorded on track 1, the
    presses' windows in ticks, the clicks, the keys of the other notes heard while
    playing (the song's own first note left out), the program and its folder."""
    work = harness.Workdir(args.source)
    song = work.file("saves", "rec.orel")
    os.makedirs(os.path.dirname(song))
    # A note at tick 0 marks the start; one far off keeps the song playing. The keymap
    # is the 12-tone one, so that Q, W and E play.
    sys.path.insert(0, os.path.join(args.source, "bench", "e2e"))
    import make_song
    tracks = [[{"Tick": 0, "Type": 1, "FloatData": 48.0, "ByteData1": 100},
               {"Tick": 19200, "Type": 1, "FloatData": 50.0, "ByteData1": 100}], [], []]
    data = {"Title": "", "MidiMode": 0, "Keymap": make_song.keymap(args.source),
            "Tracks": [{"Channel": 0, "Events": evs} for evs in tracks]}
    with open(song, "wb") as f:
        f.write(zlib.compress(json.dumps(data).encode()))
    with open(work.file("config", "settings.csv"), "a") as f:
        f.write(f"MidiOutPortNumber, 0\r\nRecordQuantize, {1 if quantize else 0}\r\n")
    with open(work.file("config", "shortcuts.csv"), "a") as f:
        f.write("F11, Play, Metronome\r\n")
    prog = harness.Program(args.program, display, work, [song])
    keys = Keys(display.name)
    try:
        prog.wait_for_window()
        time.sleep(0.5)
        start = len(recorder.note_ons())
        display.keys("Tab", "F10", *(["F11"] if metronome else []), "F5")
        harness.wait_for(lambda: any(b[0] == 0x90 for _, b in recorder.note_ons()[start:]), "the song's first note")
        zero = next(t for t, b in recorder.note_ons()[start:] if b[0] == 0x90)
        windows = []
        for offset, key, down in presses:
            before, after = keys.at(zero + offset, key, down)
            windows.append(((before - zero) * TICKS_PER_SECOND, (after - zero + SLACK) * TICKS_PER_SECOND))
        time.sleep(0.3)
        display.keys("F8")
        clicks = [(t - zero, b) for t, b in recorder.note_ons()[start:] if b[0] == 0x99]
        heard = [b[1] for _, b in recorder.note_ons()[start:] if b[0] != 0x99 and b[1] != 48]
        display.keys("ctrl+s", "Return")
        harness.wait_for(lambda: len(events(args.tool, song)) > 2, "the saved song: %s %s" % (events(args.tool, song), prog.stderr()), 10)
        recorded = [(tick, typ) for track, tick, typ in events(args.tool, song) if track == 1]
        return recorded, windows, clicks, heard, prog, work
    except BaseException:
        # The caller cleans up only a take that returned.
        prog.kill()
        work.remove()
        raise
    finally:
        keys.close()


def row_of(tick):
    return round(tick / 240) * 240


def test(args, display):
    recorder = Recorder(args.source, display)
    try:
        # Quantized, with the metronome: keys near rows land on them; note-offs where the
        # keys went up, at least a row after their notes.
        presses = [(1.0, "q", True), (1.14, "q", False), (1.49, "w", True), (1.80, "w", False)]
        recorded, windows, clicks, heard, prog, work = take(args, display, recorder, True, presses, metronome=True)
        try:
            assert recorded == [(1920, 1), (2160, 0), (2880, 1), (3360, 0)], recorded
            # Each note sounded once, as its key went down: W, rounded up to the row
            # ahead of the play position, is not sounded again when playback gets there.
            assert len(heard) == 2 and len(set(heard)) == 2, heard
            for (lo, hi), (tick, _) in zip(windows, recorded):
                assert row_of(lo) <= tick <= row_of(hi), (lo, hi, tick)
            # A bar of count-in, then the beats from tick 0 on; the first of each bar accented.
            beats = [round(t / BEAT) for t, _ in clicks]
            assert beats == list(range(-4, len(beats) - 4)) and len(beats) >= 8, clicks
            for (t, b), k in zip(clicks, beats):
                assert abs(t - k * BEAT) < 0.025, (t, k)
                assert b[1:] == ([76, 110] if k % 4 == 0 else [77, 80]), (k, b)
            # Never in the song, never exported.
            display.keys("ctrl+e", "Return")
            exported = work.file("exports", "rec.mid")
            harness.wait_for(lambda: os.path.exists(exported), "the export")
            dump = subprocess.run(["/usr/bin/python3", os.path.join(args.source, "tests", "integration", "mido_dump.py"),
                                   exported], capture_output=True, text=True, check=True).stdout
            notes = [line for line in dump.splitlines() if " note_on " in line]
            assert notes and not any("channel=9" in line for line in notes), dump
            assert prog.close() == 0
        finally:
            prog.kill()
            work.remove()

        # To the tick: each note where its key went down.
        presses = [(0.70, "q", True), (0.90, "q", False), (1.10, "e", True), (1.30, "e", False)]
        recorded, windows, clicks, heard, prog, work = take(args, display, recorder, False, presses)
        try:
            assert [typ for _, typ in recorded] == [1, 0, 1, 0], recorded
            for (lo, hi), (tick, _) in zip(windows, recorded):
                assert lo - 4 <= tick <= hi + 2, (lo, hi, tick)  # SDL stamps whole milliseconds
            late = [(tick - lo) / TICKS_PER_SECOND * 1000 for (lo, _), (tick, _) in zip(windows, recorded)]
            print("recorded to the tick, ms after the key went down:", " ".join(f"{ms:.2f}" for ms in late))
            assert len(clicks) == 4, clicks  # the count-in alone
            assert len(heard) == 2 and len(set(heard)) == 2, heard
            assert prog.close() == 0
        finally:
            prog.kill()
            work.remove()
    finally:
        recorder.close()


harness.run(test)
