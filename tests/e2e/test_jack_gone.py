"""The JACK server goes away (terminated or killed, while the song plays or not):
the window goes on, and closing it ends the program with status 0; the note-offs
that can no longer be sent are given up quietly."""

import json
import os
import signal
import subprocess
import time
import zlib

import harness


def long_song(path):
    """Notes of a minute each on two tracks, so something sounds when the server goes."""
    events = [{"Tick": 0, "Type": 1, "FloatData": 60, "ByteData1": 100},
              {"Tick": 960 * 120, "Type": 0}]
    song = {"Title": "", "Tracks": [{"Channel": 0, "Events": events}, {"Channel": 0, "Events": None}],
            "Keymap": None, "MidiMode": 0}
    with open(path, "wb") as f:
        f.write(zlib.compress((json.dumps(song, separators=(",", ":")) + "\n").encode(), 6))


def one_run(args, display, how, playing):
    display.jack = harness.JackServer()
    # A MIDI monitor is the only input port, so the program opens an output on it.
    dump = subprocess.Popen(["jack_midi_dump", "-a", "e2e-gone-monitor"], env=display.jack.env,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    work = harness.Workdir(args.source)
    prog = None
    try:
        harness.wait_for(lambda: "e2e-gone-monitor:input" in subprocess.run(
            ["jack_lsp"], env=display.jack.env, capture_output=True, text=True).stdout, "the monitor")
        os.makedirs(work.file("saves"), exist_ok=True)
        long_song(work.file("saves", "long.orel"))
        prog = harness.Program(args.program, display, work, args=["saves/long.orel"])
        prog.wait_for_window()
        time.sleep(0.5)
        if playing:
            display.xdotool("key", "F5")
            time.sleep(1.0)
        display.jack.proc.send_signal(how)
        display.jack.proc.wait(timeout=20)
        time.sleep(1.0)
        assert prog.alive(), f"program ended when the server went ({how}, playing={playing}): {prog.stderr()}"
        status = prog.close()
        assert status == 0, f"status {status} after the server went ({how}, playing={playing}): {prog.stderr()}"
        # Only the line of a player refused real-time scheduling may be there (the portable
        # build never asks for it).
        spoken = [l for l in prog.stderr().splitlines() if "without real-time scheduling" not in l]
        assert spoken == [], f"the program spoke of the server's end: {prog.stderr()}"
    finally:
        if prog:
            prog.kill()
        dump.kill()
        dump.wait()
        display.jack.close()
        work.remove()


def test(args, display):
    first = display.jack
    for how in (signal.SIGTERM, signal.SIGKILL):
        for playing in (False, True):
            one_run(args, display, how, playing)
    display.jack = first


harness.run(test)
