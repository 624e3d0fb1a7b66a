#!/usr/bin/python3
"""Writes the render benchmark's song: four tracks of 16th notes at 120 BPM.

usage: sixteenths_song.py OUT.orel [MINUTES] [OUTPUTS]

Each track plays its own instrument (piano, strings, flute, bass) with a bar-long
pattern of distinct pitches, so every note borrows a channel and is retuned. With
OUTPUTS (1 to 4, default 1) track i plays to MIDI output i % OUTPUTS.
"""
import json
import sys
import zlib

TICKS_PER_BEAT = 960
SIXTEENTH = TICKS_PER_BEAT // 4


def track(program, base, channel):
    events = [{"Tick": 0, "Type": 3, "ByteData1": program}] if program else []
    steps = [0, 7, 12, 3.86, 5, 9.69, 2.04, 10.88]  # semitones above the base
    return {"Channel": channel, "Events": events, "steps": steps, "base": base}


def main():
    out = sys.argv[1]
    minutes = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    outputs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    notes = int(minutes * 120 * 4)  # 16th notes at 120 BPM
    tracks = []
    for i, (program, base) in enumerate([(0, 60), (48, 55), (73, 72), (32, 40)]):
        t = track(program, base, i)
        if i % outputs:
            t["Events"].insert(0, {"Tick": 0, "Type": 12, "ByteData1": i % outputs})
        for n in range(notes):
            pitch = t["base"] + t["steps"][(n + i) % len(t["steps"])]
            t["Events"].append({"Tick": n * SIXTEENTH, "Type": 1, "FloatData": pitch, "ByteData1": 90})
        t["Events"].append({"Tick": notes * SIXTEENTH, "Type": 0})
        tracks.append({"Channel": t["Channel"], "Events": t["Events"]})
    song = {"Title": "", "Tracks": tracks, "Keymap": None, "MidiMode": 0}
    data = (json.dumps(song, separators=(",", ":")) + "\n").encode()
    with open(out, "wb") as f:
        f.write(zlib.compress(data, 6))


main()
