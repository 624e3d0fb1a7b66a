"""The real program in a window under a private Xvfb display, with a private JACK
server whose only MIDI input is a recorder (recorder.c), which the program's
MidiOutPortNumber names: the set-up of the measurements in measure.py."""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import harness  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Jack:
    """jackd with the dummy backend at 48 kHz and the given period, real-time unless told not."""

    def __init__(self, period=32, realtime=True, cpus=None):
        self.name = f"orelune-measure-{os.getpid()}"
        self.env = dict(os.environ, JACK_DEFAULT_SERVER=self.name, JACK_NO_START_SERVER="1")
        cmd = ["jackd", "-R" if realtime else "--no-realtime", "--sync", "-t", "10000",
               "-d", "dummy", "-r", "48000", "-p", str(period)]
        pin = ["taskset", "-c", cpus] if cpus else []
        cmd = pin + cmd
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(cmd, env=self.env, stdout=self.log, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, preexec_fn=harness._die_with_parent)
        deadline = time.time() + 60
        while time.time() < deadline:
            if self.proc.poll() is not None:
                self.log.seek(0)
                raise RuntimeError("jackd ended: " + self.log.read().decode(errors="replace"))
            r = subprocess.run(["jack_wait", "-c"], env=self.env, capture_output=True, text=True)
            if "running" in r.stdout and "not" not in r.stdout:
                break
            time.sleep(0.1)
        else:
            raise RuntimeError("jackd did not start")
        # The recorder (recorder.c): the only MIDI input, so output port 0.
        exe = "/tmp/orelune-measure-recorder"
        subprocess.run(["cc", "-O2", "-o", exe, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                              "recorder.c"), "-ljack"], check=True)
        fd, self.dump_path = tempfile.mkstemp(prefix="orelune-measure-midi-", suffix=".txt")
        self.dump_file = os.fdopen(fd, "w")
        self.dump = subprocess.Popen(pin + [exe], env=self.env, stdout=self.dump_file, stderr=subprocess.DEVNULL,
                                     preexec_fn=harness._die_with_parent)
        while "recorder:input" not in subprocess.run(["jack_lsp"], env=self.env, capture_output=True,
                                                     text=True).stdout:
            time.sleep(0.1)

    def messages(self):
        """(CLOCK_MONOTONIC seconds of arrival, [bytes]) of every message received so far."""
        with open(self.dump_path) as f:
            out = []
            for line in f:
                words = line.split()
                try:
                    out.append((float(words[0]), [int(w, 16) for w in words[1:]]))
                except (ValueError, IndexError):
                    continue
        return out

    def late_cycles(self):
        """(CLOCK_MONOTONIC seconds, gap) of every process cycle of the recorder that began
        more than two periods after the one before it."""
        with open(self.dump_path) as f:
            return [(float(w[2]), float(w[3])) for w in (line.split() for line in f)
                    if len(w) == 4 and w[:2] == ["#", "late"]]

    def close(self):
        for p in (self.dump, self.proc):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        os.remove(self.dump_path)


class Session:
    """Xvfb (the default renderer: Mesa's software rasterizer with its threads), JACK
    (period jack_period frames) and the program with a song, in a 1280x720 window; `prefix` runs the program
    under taskset, prlimit and the like; `server_cpus` ("2,3") keeps Xvfb, jackd and
    the recorder on those cores, apart from the program's. Without `settle` it returns
    as soon as the program runs, without waiting for its window (`window` is None)."""

    def __init__(self, program, song, prefix=(), jack_realtime=True, width=1280, height=720, settings=(),
                 server_cpus=None, jack_period=32, settle=True):
        self.display = harness.Display()
        self.display.env.pop("LP_NUM_THREADS", None)
        if server_cpus:
            subprocess.run(["taskset", "-a", "-p", "-c", server_cpus, str(self.display.proc.pid)], check=True,
                           stdout=subprocess.DEVNULL)
        self.jack = Jack(period=jack_period, realtime=jack_realtime, cpus=server_cpus)
        self.display.jack = self.jack
        self.work = harness.Workdir(SOURCE)
        with open(self.work.file("config", "settings.csv"), "a") as f:
            f.write(f"MidiOutPortNumber, 0\nWindowWidth, {width}\nWindowHeight, {height}\n")
            for line in settings:
                f.write(line + "\n")
        program = os.path.abspath(program)
        args = [os.path.abspath(song)] if song else []
        self.prog = harness.Program(program, self.display, self.work, args)
        if prefix:  # run the same command line again under the prefix
            self.prog.kill()
            env = dict(self.display.env, **self.jack.env, ORELUNE_MIDI_API="jack",
                       ORELUNE_MIDI_CLIENT_NAME=f"orelune-measure-{os.getpid()}")
            self.prog.proc = subprocess.Popen([*prefix, program, *args], cwd=self.work.path, env=env,
                                              stdout=subprocess.DEVNULL, stderr=self.prog.stderr_file,
                                              preexec_fn=harness._die_with_parent)
        self.pid = self.prog.proc.pid
        self.window = self.prog.wait_for_window() if settle else None

    def key(self, name):
        self.display.xdotool("key", name)

    def close(self):
        try:
            self.prog.close()
        finally:
            self.prog.kill()
            self.jack.close()
            self.display.close()
            self.work.remove()
