"""Writes a song file of 16th notes at 140 BPM for the measurements:
  make_song.py OUT.orel EVENTS [TRACKS [notes]]
EVENTS events (and a tempo) over TRACKS tracks (16 by default) on virtual channels 1 to 8,
notes and note-offs in turn on each track, odd tracks one step behind, and the
12-tone keymap of config/keymaps/12edo-trad.csv. With "notes", every event is
a note-on (each ends the note before it), so every step sounds on every track."""

import json
import os
import sys
import zlib

STEP = 240  # a 16th note at 960 ticks a beat


def keymap(source):
    items = []
    with open(os.path.join(source, "config", "keymaps", "12edo-trad.csv")) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            key, name, pitch = [x.strip() for x in line.split(",")]
            if "\\" not in pitch:  # only the note keys; the octave keys and MIDI map are not needed
                continue
            steps, division = pitch.split("\\")
            n, d = int(steps), int(division)
            items.append({"Key": key, "IsMod": False, "Interval": 12.0 * n / d, "Name": name,
                          "PitchSrc": {"Float": 12.0, "Ints": [n, d], "IsEdx": True}})
    return {"Name": "12edo-trad.csv", "Items": items}


def song(events, tracks, source, notes_only=False):
    out = []
    per_track = events // tracks
    for t in range(tracks):
        evs = []
        if t == 0:
            evs.append({"Tick": 0, "Type": 4, "FloatData": 140.0})
        for i in range(per_track):
            tick = (i if notes_only else i + t % 2) * STEP
            if notes_only or i % 2 == 0:
                evs.append({"Tick": tick, "Type": 1, "FloatData": 48.0 + t + (i // 2) % 12, "ByteData1": 100})
            else:
                evs.append({"Tick": tick, "Type": 0})
        out.append({"Channel": t % 8, "Events": evs})
    return {"Title": f"{events} events", "Tracks": out, "Keymap": keymap(source), "MidiMode": 0}


def main():
    path, events = sys.argv[1], int(sys.argv[2])
    tracks = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    notes_only = len(sys.argv) > 4 and sys.argv[4] == "notes"
    data = json.dumps(song(events, tracks, source, notes_only), separators=(",", ":")).encode()
    with open(path, "wb") as f:
        f.write(zlib.compress(data))


if __name__ == "__main__":
    main()
