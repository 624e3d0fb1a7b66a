"""File > Import MIDI... through the window: a file of exports/ chosen by its
completion, the bend-range prompt, and the imported song saved with each note at
the exact pitch its bend gave it; the title marks it unsaved."""

import json
import os
import time
import zlib

import mido

import harness


def write_file(path):
    mid = mido.MidiFile(ticks_per_beat=480)
    t = mido.MidiTrack()
    mid.tracks.append(t)
    # A bend range of 12 semitones (RPN 0, 0) on channel 1; channel 2 keeps the prompt's range.
    for control, value in ((101, 0), (100, 0), (6, 12), (101, 127), (100, 127)):
        t.append(mido.Message("control_change", channel=0, control=control, value=value))
    t.append(mido.Message("pitchwheel", channel=0, pitch=2048))  # a quarter of 12: +3
    t.append(mido.Message("pitchwheel", channel=1, pitch=-4096))  # half of 4: -2
    t.append(mido.Message("note_on", channel=0, note=60, velocity=100))
    t.append(mido.Message("note_on", channel=1, note=67, velocity=90))
    t.append(mido.Message("note_off", channel=0, note=60, time=480))
    t.append(mido.Message("note_off", channel=1, note=67))
    mid.save(path)


def test(args, display):
    work = harness.Workdir(args.source)
    with open(work.file("config", "settings.csv"), "a") as f:
        f.write("\r\nMidiOutPortNumber, -1\r\n")
    os.makedirs(work.file("exports"))
    write_file(work.file("exports", "tune.mid"))
    prog = harness.Program(args.program, display, work)
    try:
        prog.wait_for_window()
        time.sleep(0.3)
        display.keys("ctrl+shift+o")
        display.type("tun")
        display.keys("Return", pause=0.4)
        display.keys("ctrl+BackSpace")
        display.type("4")
        display.keys("Return")
        harness.wait_for(prog.unsaved, "the imported song marked unsaved: " + prog.stderr(), timeout=15)
        display.keys("ctrl+s", "ctrl+BackSpace")
        display.type("imported")
        display.keys("Return")
        path = work.file("saves", "imported.orel")
        harness.wait_for(lambda: os.path.exists(path), "the song " + path + ": " + prog.stderr(), timeout=15)
        with open(path, "rb") as f:
            song = json.loads(zlib.decompress(f.read()))
        notes = sorted((e["Tick"], e["FloatData"], e["ByteData1"], t["Channel"])
                       for t in song["Tracks"] for e in (t["Events"] or []) if e["Type"] == 1)
        assert notes == [(0, 63.0, 100, 0), (0, 65.0, 90, 1)], notes
        offs = [e["Tick"] for t in song["Tracks"] for e in (t["Events"] or []) if e["Type"] == 0]
        assert offs == [960, 960], offs
        assert prog.close() == 0
    finally:
        prog.kill()
        work.remove()


harness.run(test)
