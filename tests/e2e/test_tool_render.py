"""orelune-tool render: files that other readers accept, refused names, the polyphony report."""

import os
import subprocess
import sys
import tempfile
import wave

import harness

FONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"


def flac_streaminfo(path):
    with open(path, "rb") as f:
        data = f.read(42)
    assert data[:4] == b"fLaC", data[:4]
    # STREAMINFO after the 4-byte block header: 20 bits rate, 3 bits channels-1, 5 bits bits-1.
    bits = int.from_bytes(data[18:22], "big")
    return bits >> 12, ((bits >> 9) & 7) + 1, ((bits >> 4) & 31) + 1


def main():
    args = harness.parse_args()
    with tempfile.TemporaryDirectory() as work:
        song = os.path.join(work, "tune.orel")
        # Two beats of notes at 120 BPM, then a note-off at one second.
        harness.write_song(song, [[(0, 1, 60.5, 100), (480, 1, 64.0, 100), (960, 0, 0, 0)]])

        def render(*extra):
            return subprocess.run([args.tool, "render", song, *extra, "--soundfont", FONT], cwd=work,
                                  capture_output=True, text=True)

        r = render("tune.wav")
        assert r.returncode == 0, r.stderr
        assert r.stdout == "tune.wav\n", r.stdout
        with wave.open(os.path.join(work, "tune.wav")) as w:
            assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 3, 48000)
            seconds = w.getnframes() / 48000
            # The notes end at one second; the sound decays within the ten seconds allowed.
            assert 1.0 < seconds <= 11.0, seconds
            frames = w.readframes(w.getnframes())
            assert max(frames) > 0

        r = render("tune.flac", "--rate", "44100")
        assert r.returncode == 0, r.stderr
        assert flac_streaminfo(os.path.join(work, "tune.flac")) == (44100, 2, 24)

        r = render("tune.mp3")
        assert r.returncode == 1 and "must end in .wav or .flac" in r.stderr, r.stderr
        assert not os.path.exists(os.path.join(work, "tune.mp3"))

        r = render("tune.wav", "--rate", "1000")
        assert r.returncode == 1 and "--rate" in r.stderr, r.stderr

        # Sixteen notes at once, each with a bend of its own, on a virtual channel of fifteen
        # output channels: one too many, reported as the MIDI export reports it, and the
        # file is still written.
        harness.write_song(song, [[(0, 1, 60.0 + i + i / 64, 100), (480, 0, 0, 0)] for i in range(16)])
        r = render("chord.wav")
        assert r.returncode == 1, r.stderr
        assert "polyphony limit exceeded by 1 note(s)" in r.stderr, r.stderr
        assert r.stdout == "chord.wav\n", r.stdout
        assert os.path.getsize(os.path.join(work, "chord.wav")) > 48000
    print("ok")


try:
    main()
except AssertionError as e:
    print("FAIL:", e, file=sys.stderr)
    sys.exit(1)
