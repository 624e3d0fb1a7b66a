#!/usr/bin/python3
"""Writes a Standard MIDI File of N notes (default 1,000,000) as the MIDI import
benchmark reads it: 960 PPQ, a tempo track and a track of notes every 60 ticks over
15 channels, each retuned by a pitch bend before its note-on, held for 480 ticks.
The same file as bench/bench_midi_import.cpp builds. Usage: million_notes_mid.py OUT.mid [N]"""

import struct
import sys


def var_len(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, 0x80 | (v & 0x7F))
        v >>= 7
    return bytes(out)


def notes_track(n):
    out = bytearray()
    delta = 0
    for i in range(n + 8):
        if i >= 8:
            j = i - 8
            c = j % 15
            c = c + 1 if c >= 9 else c
            out += var_len(delta) + bytes([0x80 | c, 36 + j % 61, 0])
            delta = 0
        if i < n:
            c = i % 15
            c = c + 1 if c >= 9 else c
            bend = 8192 + (i * 37) % 4096 - 2048
            out += var_len(delta) + bytes([0xE0 | c, bend & 0x7F, bend >> 7])
            out += b"\x00" + bytes([0x90 | c, 36 + i % 61, 1 + i % 127])
            delta = 0
        delta += 60
    return bytes(out + b"\x00\xFF\x2F\x00")


def main():
    path = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    tempo = b"\x00\xFF\x51\x03\x07\xA1\x20\x00\xFF\x2F\x00"
    notes = notes_track(n)
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, 2, 960))
        for body in (tempo, notes):
            f.write(b"MTrk" + struct.pack(">I", len(body)) + body)


main()
