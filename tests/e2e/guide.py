"""Makes the pictures of docs/guide.md: a new user's road from the first start to
two finished pieces, one in 19-EDO and one in just intonation. Every step is done
in the real program as the guide tells it, checked, and photographed into --out.
It fails as soon as a step no longer works. scripts/update-docs.sh
copies the pictures into docs/guide/."""

import os
import subprocess
import time

import harness

# The guide's scale file, also printed in the guide.
JI_MAJOR = """! ji-major.scl
!
Just major scale, 5-limit
 7
!
 9/8
 5/4
 4/3
 3/2
 5/3
 15/8
 2/1
"""


class Session:
    """The program in a fresh data tree, with the helpers the steps use."""

    def __init__(self, args, display):
        self.args, self.display = args, display
        self.out = args.out or os.path.join(os.getcwd(), "guide")
        os.makedirs(self.out, exist_ok=True)
        for old in os.listdir(self.out):  # pictures of steps that are gone
            if old.endswith(".png"):
                # Another test command on the same build folder may have removed it first.
                try:
                    os.remove(os.path.join(self.out, old))
                except FileNotFoundError:
                    pass
        self.work = harness.Workdir(args.source)
        # Smaller pictures than the default window, and a font a little larger to read them.
        with open(self.work.file("config", "settings.csv"), "a") as f:
            f.write("WindowWidth, 960\r\nWindowHeight, 540\r\nFontSize, 13\r\n")
            # No output to play to: the pictures show no start-up message and nothing sounds.
            f.write("MidiOutPortNumber, -1\r\n")
        # The shortcut the guide adds for Show tuning.
        with open(self.work.file("config", "shortcuts.csv"), "a") as f:
            f.write("F2, Keymap, Show tuning\r\n")
        self.prog = harness.Program(args.program, display, self.work, env={"SDL_AUDIODRIVER": "dummy"})
        self.window = self.prog.wait_for_window()
        time.sleep(0.5)

    def close(self):
        try:
            assert self.prog.close() == 0
            assert "bad shortcut" not in self.prog.stderr(), self.prog.stderr()
        finally:
            self.prog.kill()
            self.work.remove()

    def keys(self, *names):
        for name in names:
            self.display.xdotool("key", "--delay", "40", name)
            time.sleep(0.08)
        assert self.prog.alive(), self.prog.stderr()

    def type(self, text):
        self.display.xdotool("type", "--delay", "60", text)
        time.sleep(0.1)

    def answer(self, *texts):
        """Types each text into the dialog and presses Enter."""
        for text in texts:
            time.sleep(0.2)
            self.type(text)
            self.keys("Return")

    def shot(self, name):
        time.sleep(0.4)  # a frame or two after the last key
        for window in self.prog.find_windows() or [self.window]:
            self.window = window
        subprocess.run(["import", "-window", str(self.window), os.path.join(self.out, name + ".png")],
                       env=self.display.env, check=True, capture_output=True)

    def menu_labels(self):
        """The left and right edges of the labels in the menu bar, read from its pixels."""
        w, h, rgb = harness.screenshot_rgb(self.display, self.window)
        return self.ink_runs(rgb, w, range(w), range(4, 14), 10)

    def ink_runs(self, rgb, w, xs, ys, min_gap, vertical=False):
        """Runs of dark pixels along x (or y, with vertical) within a band, split at gaps wider than min_gap."""
        along, across = (ys, xs) if vertical else (xs, ys)
        def dark(a, b):
            x, y = (b, a) if vertical else (a, b)
            return rgb[3 * (y * w + x)] < 128
        runs, start, gap = [], None, 0
        for a in along:
            if any(dark(a, b) for b in across):
                if start is None:
                    start = a
                gap = 0
            elif start is not None:
                gap += 1
                if gap > min_gap:
                    runs.append((start, a - gap))
                    start = None
        if start is not None:
            runs.append((start, along[-1]))
        return runs

    def grid(self):
        """The x of each track's middle, the y of the first row's middle and the row height,
        read from the track headers and the beat numbers of an empty view."""
        w, h, rgb = harness.screenshot_rgb(self.display, self.window)
        numbers = self.ink_runs(rgb, w, range(0, 20), range(60, h - 40), 10, vertical=True)
        (top1, bottom1), (top2, _) = numbers[0], numbers[1]
        row_h = (top2 - top1) / 4  # division 4: four rows per beat
        headers = self.ink_runs(rgb, w, range(20, w), range(top1 - int(2 * row_h), top1 - int(row_h / 2)), 20)
        width = headers[1][0] - headers[0][0]
        return [x0 + width // 2 for x0, _ in headers], (top1 + bottom1) // 2, row_h

    def drag(self, track0, row0, track1, row1):
        """Selects from one cell to another with the mouse."""
        xs, y0, row_h = self.geometry
        win = str(self.window)
        self.display.xdotool("mousemove", "--window", win, str(xs[track0]), str(int(y0 + row0 * row_h)))
        self.display.xdotool("mousedown", "1")
        time.sleep(0.1)
        self.display.xdotool("mousemove", "--window", win, str(xs[track1]), str(int(y0 + row1 * row_h)))
        time.sleep(0.1)
        self.display.xdotool("mouseup", "1")
        time.sleep(0.2)

    def open_menu(self, index):
        left, right = self.menu_labels()[index]
        self.display.xdotool("mousemove", "--window", str(self.window), str((left + right) // 2), "9")
        self.display.xdotool("click", "1")
        time.sleep(0.2)

    def close_menu(self):
        self.keys("Escape")

    def has_command(self, menu, item):
        """Whether the default shortcuts name the menu item (commands that other work adds)."""
        with open(os.path.join(self.args.source, "config", "shortcuts.csv")) as f:
            return any(line.split(",")[1:] == [" " + menu, " " + item] for line in f.read().splitlines())

    def wait_for_file(self, *parts, timeout=30):
        path = self.work.file(*parts)
        deadline = time.time() + timeout
        while not os.path.exists(path) and time.time() < deadline:
            time.sleep(0.1)
        assert os.path.exists(path), f"{path} was not written: {self.prog.stderr()}"
        return path

    def events(self, song):
        r = subprocess.run([self.args.tool, "song", song], capture_output=True, text=True)
        assert r.returncode == 0, r.stderr
        return [tuple(line.split("\t")) for line in r.stdout.splitlines()]


def check_wav(path):
    with open(path, "rb") as f:
        head = f.read(12)
    assert head[:4] == b"RIFF" and head[8:12] == b"WAVE" and os.path.getsize(path) > 48000, head


def first_start(s):
    s.shot("01-first-start")
    s.geometry = s.grid()
    s.open_menu(0)
    s.shot("02-file-menu")
    s.close_menu()


def nineteen_edo(s):
    # 19 equal divisions of the octave on the keyboard, shown as CSV.
    s.keys("ctrl+shift+e")
    s.type("2/1")
    s.shot("03-edo-interval")
    s.keys("Return")
    s.answer("19")
    s.keys("ctrl+shift+d")
    s.shot("04-edo-keymap")
    s.keys("Escape")

    # A diatonic scale from 19-EDO's fifth, 11 steps: a rank-2 keymap on the letter keys.
    s.keys("ctrl+shift+2")
    s.answer("2/1", "11\\19")
    s.type("7")
    s.shot("05-rank2")
    s.keys("Return")
    # A flat on the minus key, then a key signature that flattens R (the raised fourth).
    s.keys("ctrl+r", "minus")
    s.answer("*-1\\19")
    s.keys("ctrl+shift+g", "r", "minus")
    s.shot("06-key-signature")
    s.keys("Return")

    # A melody from the keyboard: a key, then Down to the next row.
    melody = ["q", "e", "t", "r", "e", "w", "e", "q"]
    for key in melody:
        s.keys(key, "Down")
    # The bass in the second track, an octave lower.
    s.keys("Tab", *["Up"] * len(melody), "Next")
    for key in ["q", "Down", "Down", "r", "Down", "Down", "t", "Down", "Down", "q"]:
        s.keys(key)
    s.keys("Prior")
    s.shot("07-edo-piece")

    s.keys("ctrl+s")
    s.answer("nineteen")
    song = s.wait_for_file("saves", "nineteen.orel")
    s.keys("ctrl+e")
    time.sleep(0.2)
    s.shot("08-export-midi")
    s.keys("Return")
    s.wait_for_file("exports", "nineteen.mid")
    # Audio, as the guide renders it from the command line.
    wav = s.work.file("exports", "nineteen.wav")
    r = subprocess.run([s.args.tool, "render", song, wav], capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    check_wav(wav)

    events = s.events(song)
    notes = [e for e in events if e[2] == "1"]
    assert [(e[0], e[1]) for e in notes if e[0] == "0"] == [("0", str(240 * i)) for i in range(len(melody))], events
    assert [e[1] for e in notes if e[0] == "1"] == ["0", "480", "960", "1440"], events
    # R under the key signature is the flattened fourth: the melody's fourth note and
    # the bass's second share its pitch class.
    names = {(e[0], e[1]): e[3].split()[0] for e in notes}
    assert names[("0", "720")][:-1] == names[("1", "480")][:-1], names


def just_intonation(s):
    s.keys("ctrl+n")
    s.answer("y")
    with open(s.work.file("config", "keymaps", "ji-major.scl"), "w") as f:
        f.write(JI_MAJOR)
    s.keys("ctrl+shift+l")
    s.type("ji-major")
    s.shot("09-import-scala")
    s.keys("Return")
    # Its pitches beside 12-EDO (F2, the shortcut added in config/shortcuts.csv).
    s.keys("F2")
    s.shot("10-show-tuning")
    s.keys("Escape")

    # A chord: three tracks selected with the mouse, three keys pressed together.
    s.drag(0, 0, 2, 0)
    s.keys("q+e+t")
    s.shot("11-ji-chord")
    # The chord again four rows on, transposed by a pure fifth: Transpose, then the
    # key that plays 3/2 (T).
    s.keys("ctrl+c", *["Down"] * 4, "ctrl+v", "ctrl+t")
    s.shot("12-ji-transpose")
    s.keys("t")
    s.shot("13-ji-transposed")

    # A glide in the fourth track: two notes, the rows from one to the other selected, Interpolate.
    s.drag(3, 0, 3, 0)
    s.keys("q", *["Down"] * 8, "t")
    s.drag(3, 0, 3, 8)
    s.keys("ctrl+i")
    s.shot("14-ji-glide")

    s.keys("ctrl+s")
    s.answer("just")
    song = s.wait_for_file("saves", "just.orel")
    s.keys("ctrl+e", "Return")
    s.wait_for_file("exports", "just.mid")
    s.shot("15-ji-finished")
    if s.has_command("File", "Export audio..."):
        s.keys("ctrl+w")
        s.shot("16-export-audio")
        s.keys("Return")
        check_wav(s.wait_for_file("exports", "just.wav", timeout=180))

    events = s.events(song)
    by_cell = {(e[0], e[1]): e for e in events}
    chord = [by_cell[(t, "0")][3].split()[0] for t in "012"]
    fifth_up = [by_cell[(t, "960")][3].split()[0] for t in "012"]
    assert [n[:2] for n in chord] == ["1'", "3'", "5'"], chord
    assert [n[:2] for n in fifth_up] == ["5'", "7'", "2'"], fifth_up
    glide = [e for e in events if e[0] == "3"]
    assert glide[0][2] == "1" and all(e[2] == "6" for e in glide[1:]) and len(glide) == 9, glide


def test(args, display):
    s = Session(args, display)
    try:
        first_start(s)
        nineteen_edo(s)
        just_intonation(s)
    finally:
        s.close()


harness.run(test)
