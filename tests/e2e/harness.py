"""Drives the real program under a private Xvfb display for end-to-end tests."""

import argparse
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


def _die_with_parent():
    """Run in each child: it gets SIGTERM when the test process ends, however it ends."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, 15)  # PR_SET_PDEATHSIG, SIGTERM


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--tool", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--out", help="where a script that makes files (pictures) puts them")
    return p.parse_args()


def write_song(path, tracks, mode=0):
    """A song file of tracks on virtual channel 0; each track a list of events
    (tick, type, FloatData, ByteData1)."""
    song = {"Title": "", "Keymap": None, "MidiMode": mode, "Tracks": [
        {"Channel": 0, "Events": [{"Tick": t, "Type": ty, "FloatData": f, "ByteData1": b} for t, ty, f, b in events]}
        for events in tracks]}
    with open(path, "wb") as f:
        f.write(zlib.compress((json.dumps(song) + "\n").encode()))


class Display:
    """A private Xvfb server; DISPLAY is set for the children while it runs."""

    def __init__(self, width=1600, height=900):
        read_fd, write_fd = os.pipe()
        # -noreset: an X server resets when its last client leaves, and refuses connections
        # meanwhile; a program starting just after a short-lived xdotool would then find no display.
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        os.close(write_fd)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_fd, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_fd)
        self.name = ":" + number.decode().strip()
        # Mesa's software rasterizer starts one thread per core, and those race at
        # exit under ThreadSanitizer on many-core machines; rasterize in the caller.
        # Tests that do not listen play into SDL's dummy audio driver, so a machine without
        # a sound card shows no audio error; a test that listens passes its own driver.
        self.env = dict(os.environ, DISPLAY=self.name, SDL_VIDEODRIVER="x11", LP_NUM_THREADS="0",
                        SDL_AUDIODRIVER="dummy")

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)

    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env, check=check, capture_output=True, text=True)

    def keys(self, *names, pause=0.1):
        """Presses each key (an xdotool name such as "ctrl+s") and gives the program a moment."""
        for name in names:
            self.xdotool("key", "--delay", "40", name)
            time.sleep(pause)

    def type(self, text, pause=0.2):
        """Types the text as the user would, a character at a time."""
        self.xdotool("type", "--delay", "60", text)
        time.sleep(pause)


def send_close_request(display_name, window_id):
    """Sends WM_DELETE_WINDOW, as a window manager does when the user closes a window."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]

    # Xlib's default error handler ends the process; a window gone meanwhile is no error here.
    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    ignore = handler_type(lambda display, event: 0)
    xlib.XSetErrorHandler(ignore)
    dpy = xlib.XOpenDisplay(display_name.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display_name)
    ev = ClientMessage()
    ev.type = 33  # ClientMessage
    ev.window = window_id
    ev.message_type = xlib.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    ev.format = 32
    ev.data[0] = xlib.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    ev.data[1] = 0  # CurrentTime
    xlib.XSendEvent(dpy, window_id, 0, 0, ctypes.byref(ev))
    xlib.XSync(dpy, 0)
    xlib.XCloseDisplay(dpy)


class JackServer:
    """A private JACK server with the dummy backend: the MIDI system of a machine
    without a sound card, which the program opens as it would ALSA."""

    counter = 0

    def __init__(self, period=256):
        JackServer.counter += 1
        self.name = f"orelune-e2e-{os.getpid()}-{JackServer.counter}"
        self.env = dict(os.environ, JACK_DEFAULT_SERVER=self.name, JACK_NO_START_SERVER="1")
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(["jackd", "--no-realtime", "--sync", "-t", "10000", "-d", "dummy", "-r", "48000", "-p", str(period)],
                                     env=self.env, stdout=self.log, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        deadline = time.time() + 20
        while time.time() < deadline:
            if self.proc.poll() is not None:
                self.log.seek(0)
                raise RuntimeError("jackd ended: " + self.log.read().decode(errors="replace"))
            r = subprocess.run(["jack_wait", "-c"], env=self.env, capture_output=True, text=True)
            if "running" in r.stdout and "not" not in r.stdout:
                return
            time.sleep(0.1)
        self.close()
        raise RuntimeError("jackd did not start")

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Workdir:
    """A working directory for one run: the data tree is taken from it."""

    def __init__(self, source, font=True, config=True):
        self.path = tempfile.mkdtemp(prefix="orelune-e2e-")
        if font:
            os.makedirs(os.path.join(self.path, "assets"))
            shutil.copy(os.path.join(source, "assets", "RobotoMono-Regular.ttf"), os.path.join(self.path, "assets"))
        if config:
            shutil.copytree(os.path.join(source, "config"), os.path.join(self.path, "config"))

    def file(self, *parts):
        return os.path.join(self.path, *parts)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Program:
    """The program running in a working directory on a display."""

    def __init__(self, program, display, workdir, args=(), env=None, cwd=None):
        """env adds to (or replaces in) the environment; cwd (default: the work directory) is where it starts."""
        env_add = env
        self.display = display
        self.stderr_path = os.path.join(workdir.path, "stderr.txt")
        self.stderr_file = open(self.stderr_path, "wb")
        env = dict(display.env, **display.jack.env, ORELUNE_MIDI_API="jack",
                   ORELUNE_MIDI_CLIENT_NAME=f"orelune-e2e-{os.getpid()}")
        env.update(env_add or {})
        self.proc = subprocess.Popen([program, *args], cwd=cwd or workdir.path, env=env,
                                     stdout=subprocess.DEVNULL, stderr=self.stderr_file,
                                     preexec_fn=_die_with_parent)
        self.window = None

    def find_windows(self, title="Orelune"):
        """The visible windows whose title ends with the title ("*take1.orel - Orelune")."""
        r = self.display.xdotool("search", "--onlyvisible", "--name", f"{title}$", check=False)
        return [int(w) for w in r.stdout.split()]

    def title(self):
        return self.display.xdotool("getwindowname", str(self.window), check=False).stdout.strip()

    def unsaved(self):
        """The title marks a song with unsaved changes."""
        return self.title().startswith("*")

    def wait_for_window(self, title="Orelune", timeout=60, focus=True):
        """The program's visible window, once its id has stayed the same for a moment
        (SDL may replace the window it first made when it sets up the renderer).
        Focusing it sends the program an event; a test of what an idle program
        draws can leave it unfocused."""
        deadline = time.time() + timeout
        seen, since = None, 0.0
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError(f"program exited with {self.proc.returncode}: {self.stderr()}")
            ids = self.find_windows(title)
            current = ids[0] if len(ids) == 1 else None
            if current != seen:
                seen, since = current, time.time()
            elif current is not None and time.time() - since > 0.5:
                self.window = current
                if focus:
                    self.focus()
                return self.window
            time.sleep(0.1)
        raise AssertionError("no window titled " + title)

    def focus(self):
        self.display.xdotool("windowfocus", "--sync", str(self.window), check=False)

    def alive(self):
        return self.proc.poll() is None

    def close(self, timeout=30, discard=True):
        """Closes the window as a user does; with unsaved changes the program asks
        first, and the answer is yes unless discard is false."""
        ask = self.window is not None and self.unsaved()
        for window in self.find_windows() or [self.window]:
            send_close_request(self.display.name, window)
        if ask and discard:
            time.sleep(0.5)
            self.display.xdotool("key", "y")
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise AssertionError("program did not end after the close request")

    def wait(self, timeout=20):
        return self.proc.wait(timeout=timeout)

    def stderr(self):
        self.stderr_file.flush()
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def kill(self):
        if self.alive():
            self.proc.kill()
            self.proc.wait()


def wait_for(predicate, what, timeout=30):
    """Polls until predicate() holds; fails the test naming what it waited for."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def screenshot_rgb(display, window):
    """The window's pixels as (width, height, bytes of RGB triples)."""
    geometry = display.xdotool("getwindowgeometry", "--shell", str(window)).stdout
    values = dict(line.split("=") for line in geometry.split())
    w, h = int(values["WIDTH"]), int(values["HEIGHT"])
    raw = subprocess.run(["import", "-window", str(window), "-depth", "8", "rgb:-"], env=display.env,
                         check=True, capture_output=True).stdout
    return w, h, raw


def run(test):
    """Runs one test function with a display, reporting failure through the exit status."""
    args = parse_args()
    display = Display()
    display.jack = JackServer()
    try:
        test(args, display)
    except AssertionError as e:
        print("FAIL:", e, file=sys.stderr)
        sys.exit(1)
    finally:
        display.jack.close()
        display.close()
    print("ok")
