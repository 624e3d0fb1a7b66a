"""Prints a Standard MIDI File as mido reads it: a header line, then one line
per message with its absolute time in ticks. An independent reader for the
tests of the program's MIDI file export."""
import sys

import mido


def main(path):
    f = mido.MidiFile(path)
    print(f"type={f.type} tracks={len(f.tracks)} ticks_per_beat={f.ticks_per_beat}")
    for track in f.tracks:
        now = 0
        for msg in track:
            now += msg.time
            d = msg.dict()
            fields = " ".join(f"{k}={d[k]}" for k in sorted(d) if k not in ("type", "time"))
            print(f"{now} {msg.type} {fields}".rstrip())


if __name__ == "__main__":
    main(sys.argv[1])
