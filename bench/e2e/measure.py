"""Measurements of the real program through its window (not run by the tests):

  measure.py latency   PROGRAM SONG          key press to changed pixels, playing and not
  measure.py cpu       PROGRAM SONG [DRIVER] CPU while playing and idle, and the display floor (both
                                             with SDL render driver DRIVER if named)
  measure.py timing    PROGRAM SONG [taskset CPUS] [nort]   live timing of playback (F5)
  measure.py timingfloor [taskset CPUS] [nort]   the same notes from a program that only plays
  measure.py playercpu TOOL SONG SECONDS     CPU of the player's threads per second of playback

Run it under tests/integration/private_shm.sh, so its JACK server meets no other.
Songs come from make_song.py. Every figure is printed as one line."""

import os
import statistics
import subprocess
import sys
import threading
import time

import session
import xshot

HERE = os.path.dirname(os.path.abspath(__file__))
# Where Xvfb, jackd and the recorder run in the timing measurement: apart from the
# two cores a limited program gets (taskset 0,1), so they do not take its time.
SERVER_CPUS = "2,3"


def percentile(values, q):
    v = sorted(values)
    return v[min(len(v) - 1, int(q * len(v)))]


def thread_cpu(pid):
    """{tid: (name, seconds of CPU)} of a process, in clock ticks (10 ms): measure over 20 s or more."""
    out = {}
    for t in os.listdir(f"/proc/{pid}/task"):
        try:
            st = open(f"/proc/{pid}/task/{t}/stat").read()
        except OSError:
            continue
        f = st[st.rindex(")") + 2:].split()
        # The main thread apart from the unnamed threads of libraries (JACK's client thread).
        name = "main" if t == str(pid) else st[st.index("(") + 1:st.rindex(")")]
        out[t] = (name, (int(f[11]) + int(f[12])) / os.sysconf("SC_CLK_TCK"))
    return out


def cpu_over(pid, seconds, others=()):
    """Cores used by each thread over the next seconds (by name, summed), and in all;
    with the cores of each of the other processes after them."""
    a, a_others = thread_cpu(pid), [thread_cpu(p) for p in others]
    t0 = time.time()
    time.sleep(seconds)
    b, b_others = thread_cpu(pid), [thread_cpu(p) for p in others]
    dt = time.time() - t0
    by = {}
    for t, (name, c) in b.items():
        used = c - a.get(t, (name, 0.0))[1]
        key = "llvmpipe" if name.startswith("llvmpipe") else name
        by[key] = by.get(key, 0.0) + used / dt
    rest = [sum(c - x.get(t, (n, 0.0))[1] for t, (n, c) in y.items()) / dt for x, y in zip(a_others, b_others)]
    return (by, sum(by.values()), *rest)


SDL = "/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0"
FRAME_CALLS = ("SDL_RenderPresent", "SDL_UpdateWindowSurfaceRects")


def frames_per_second(pid, seconds):
    """Frames shown a second: calls of SDL_RenderPresent and of SDL_UpdateWindowSurfaceRects
    (a frame sent to the screen in part), counted by uprobes, made here when missing."""
    have = subprocess.run(["perf", "probe", "-l"], capture_output=True, text=True).stdout
    for call in FRAME_CALLS:
        if f"probe_libSDL2:{call} " not in have:
            subprocess.run(["perf", "probe", "-q", "-x", SDL, call], capture_output=True)
    events = ",".join(f"probe_libSDL2:{call}" for call in FRAME_CALLS)
    r = subprocess.run(["perf", "stat", "-x,", "-e", events, "-p", str(pid), "--", "sleep", str(seconds)],
                       capture_output=True, text=True)
    try:
        return sum(float(line.split(",")[0]) for line in r.stderr.strip().splitlines()[-2:]) / seconds
    except (ValueError, IndexError):
        return float("nan")


def load():
    return os.getloadavg()[0]


def click(s, x, y):
    s.display.xdotool("mousemove", "--window", str(s.window), str(x), str(y))
    s.display.xdotool("click", "1")


def latency(program, song, trials=40):
    s = session.Session(program, song)
    x = xshot.X(s.display.name)
    try:
        time.sleep(6)  # the song is read after the window opens
        # A cell of the third track, in the middle of the screen: the cursor.
        click(s, 420, 330)
        time.sleep(0.5)
        full = lambda: x.pixels(s.window, 0, 0, 1280, 720)
        for playing in (False, True):
            if playing:
                s.key("F5")
                time.sleep(12)  # the play band has left the view (the view does not follow)
            # Which part of the window a key changes: the cursor's column. The note
            # is neither of the trials' two, so that their first changes the cell too.
            before = full()
            x.key("e", True)
            time.sleep(0.3)
            x.key("e", False)
            time.sleep(0.3)
            after = full()
            changed = [i // 4 for i in range(0, len(before), 4) if before[i:i + 4] != after[i:i + 4]]
            xs = [p % 1280 for p in changed]
            x0, x1 = (min(xs), max(xs) + 1) if xs else (300, 560)
            strip = lambda: x.pixels(s.window, x0, 40, x1 - x0, 620)
            times = []
            for k in range(trials):
                base = strip()
                # Nothing else changes the strip meanwhile (checked over 50 ms).
                time.sleep(0.05)
                if strip() != base:
                    continue
                key = "qw"[k % 2]
                t0 = time.perf_counter()
                x.key(key, True)
                while strip() == base and time.perf_counter() - t0 < 2:
                    pass
                times.append((time.perf_counter() - t0) * 1000)
                x.key(key, False)
                time.sleep(0.15)
            print(f"latency {'playing' if playing else 'stopped'} song={os.path.basename(song)} n={len(times)} "
                  f"median={statistics.median(times):.1f}ms p95={percentile(times, 0.95):.1f}ms "
                  f"max={max(times):.1f}ms load={load():.1f}", flush=True)
    finally:
        s.close()


def floor_cpu(rate, seconds=20):
    exe = "/tmp/orelune-floor"
    subprocess.run(["cc", "-O2", "-o", exe, os.path.join(HERE, "floor.c")] +
                   subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], capture_output=True,
                                  text=True).stdout.split(), check=True)
    import harness
    d = harness.Display()
    d.env.pop("LP_NUM_THREADS", None)
    p = subprocess.Popen([exe, "1280", "720", str(rate)], env=d.env)
    try:
        time.sleep(2)
        by, total, xserver = cpu_over(p.pid, seconds, [d.proc.pid])
        return total, xserver, frames_per_second(p.pid, 3)
    finally:
        p.kill()
        p.wait()
        d.close()


def cpu(program, song, driver=None, seconds=20):
    """The program idle, then playing in two ways: with the view still and the play band
    kept in it (F6, play from the top of the screen, again every 3 s: the band crosses the
    view in about 3.4 s at 140 BPM), and following the play position (Ctrl+F: the view
    scrolls at every step). Each against the floor at the frame rate it drew, both with
    the renderer they choose, or both with the SDL render driver named. The threads
    named as the program but its main thread are JACK's client thread (and idle SDL
    threads), which the floor has not: the ratio is also given without them. The X server's
    CPU (Xvfb, which takes the frames) is given beside each."""
    if driver:
        os.environ["SDL_RENDER_DRIVER"] = driver
    label = f"driver={driver or 'chosen'}"
    figures = []
    s = session.Session(program, song)
    try:
        time.sleep(6)
        # The recorder is a JACK client too, with one MIDI port: what being one costs.
        by, idle, recorder = cpu_over(s.pid, seconds, [s.jack.dump.pid])
        print(f"cpu idle {label} total={idle:.4f} cores threads={ {k: round(v, 4) for k, v in by.items()} } "
              f"recorder={recorder:.4f} load={load():.1f}", flush=True)
        for how in ("view", "follow"):
            if how == "follow":
                s.key("F8")
                s.key("ctrl+f")
                s.key("F5")
            rounds = []
            stop = threading.Event()

            def replay():
                while not stop.is_set():
                    s.key("F6")
                    stop.wait(3)

            if how == "view":
                threading.Thread(target=replay, daemon=True).start()
            time.sleep(2)
            by, playing, xserver = cpu_over(s.pid, seconds, [s.display.proc.pid])
            rate = frames_per_second(s.pid, 6)
            stop.set()
            jack = by.get(os.path.basename(program)[:15], 0.0)
            print(f"cpu playing {how} {label} total={playing:.4f} cores frames={rate:.1f}/s "
                  f"threads={ {k: round(v, 4) for k, v in by.items()} } xserver={xserver:.4f} load={load():.1f}",
                  flush=True)
            figures.append((how, playing, jack, rate))
    finally:
        s.close()
    for how, playing, jack, rate in figures:
        floor, xserver, floor_rate = floor_cpu(rate, seconds)
        print(f"cpu floor {how} {label} total={floor:.4f} cores frames={floor_rate:.1f}/s xserver={xserver:.4f} "
              f"ratio={playing / floor:.2f} without-jack-thread={(playing - jack) / floor:.2f} load={load():.1f}",
              flush=True)


def arrival_errors(ons, step, per_step):
    """The error of each arrival in ms (per_step notes every step seconds), and the drift:
    the errors are measured from the median offset of all arrivals to the ideal times,
    so a constant latency is no error and one late first note does not shift the rest;
    the drift is how far the median error of the last second is from the first's."""
    offsets = [(t - (k // per_step) * step) * 1000 for k, t in enumerate(ons)]
    mid = statistics.median(offsets)
    errors = [o - mid for o in offsets]
    n = max(1, min(len(errors) // 4, int(round(per_step / step))))
    return errors, statistics.median(errors[-n:]) - statistics.median(errors[:n])


def limits(cpus, realtime):
    """The command prefix of a timed player: taskset to the cpus, and without the
    right to real-time scheduling unless realtime."""
    prefix = []
    if not realtime:  # what an ordinary user gets: no right to real-time scheduling
        prefix += ["setpriv", "--inh-caps=-sys_nice", "--bounding-set=-sys_nice", "prlimit", "--rtprio=0"]
    if cpus:
        prefix += ["taskset", "-c", cpus]
    return prefix


def steal_ticks():
    """Per core, the time the hypervisor ran something else (the steal column of
    /proc/stat, in clock ticks); all zero on a machine of its own."""
    out = {}
    with open("/proc/stat") as f:
        for line in f:
            w = line.split()
            if w[0].startswith("cpu") and w[0] != "cpu":
                out[int(w[0][3:])] = int(w[8]) if len(w) > 8 else 0
    return out


def steal_since(before):
    """Milliseconds stolen from cores 0-3 since `before` (steal_ticks)."""
    now = steal_ticks()
    tick = 1000 / os.sysconf("SC_CLK_TCK")
    return "/".join(str(round((now[c] - before.get(c, 0)) * tick)) for c in sorted(now) if c < 4)


def print_timing(what, cpus, realtime, msgs, log="", steal="-"):
    """The figures of one run; with ORELUNE_TIMING_DUMP set, each note's error goes to
    that file too, one a line in milliseconds, for a look at where the late ones fall."""
    ons = [f for f, m in msgs if len(m) == 3 and m[0] & 0xF0 == 0x90 and m[2] > 0]
    errors, drift = arrival_errors(ons, 240 * 60 / 140 / 960, 4)
    if os.environ.get("ORELUNE_TIMING_DUMP"):
        with open(os.environ["ORELUNE_TIMING_DUMP"], "w") as f:
            f.writelines(f"{e:.3f}\n" for e in errors)
    a = [abs(e) for e in errors]
    print(f"{what} cpus={cpus or 'all'} rt={'yes' if realtime else 'no'} notes={len(ons)} "
          f"median={statistics.median(a):.3f}ms p99={percentile(a, 0.99):.3f}ms p99.9={percentile(a, 0.999):.3f}ms "
          f"max={max(a):.3f}ms drift={drift:.3f}ms load={load():.1f} steal0-3={steal}ms "
          f"log={'; '.join(l for l in log.splitlines() if 'real-time' in l) or '-'}", flush=True)


def timing(program, song, cpus=None, realtime=True):
    s = session.Session(program, song, prefix=limits(cpus, realtime), server_cpus=SERVER_CPUS)
    try:
        time.sleep(4)
        stolen = steal_ticks()
        s.key("F5")
        time.sleep(64)
        msgs = s.jack.messages()
        err = s.prog.stderr()
        steal = steal_since(stolen)
    finally:
        s.close()
    print_timing("timing", cpus, realtime, msgs, err, steal)


def timing_floor(cpus=None, realtime=True):
    """The same notes from timing_floor.cpp, a program that only plays them."""
    exe = "/tmp/orelune-timing-floor"
    subprocess.run(["c++", "-O2", "-o", exe, os.path.join(HERE, "timing_floor.cpp"), "-lrtmidi"], check=True)
    jack = session.Jack(cpus=SERVER_CPUS)
    try:
        stolen = steal_ticks()
        p = subprocess.run(limits(cpus, realtime) + [exe, "60.1"], env=jack.env, capture_output=True, text=True)
        msgs = jack.messages()
        steal = steal_since(stolen)
    finally:
        jack.close()
    print_timing("timingfloor", cpus, realtime, msgs, p.stderr, steal)


def playercpu(tool, song, seconds):
    """The tool's play command to the recorder; its threads but the JACK client's."""
    jack = session.Jack()
    env = dict(os.environ, **jack.env, ORELUNE_MIDI_API="jack")
    p = subprocess.Popen([tool, "play", song, "--out", "0"], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    try:
        time.sleep(3)
        by, total = cpu_over(p.pid, seconds)
        print(f"playercpu song={os.path.basename(song)} threads={ {k: round(v * 1000, 2) for k, v in by.items()} } "
              f"(ms of CPU per s) load={load():.1f}", flush=True)
    finally:
        p.kill()
        p.wait()
        jack.close()


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "latency":
        latency(sys.argv[2], sys.argv[3])
    elif what == "cpu":
        cpu(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
    elif what == "timing":
        rest = sys.argv[4:]
        cpus = rest[rest.index("taskset") + 1] if "taskset" in rest else None
        timing(sys.argv[2], sys.argv[3], cpus, "nort" not in rest)
    elif what == "timingfloor":
        rest = sys.argv[2:]
        cpus = rest[rest.index("taskset") + 1] if "taskset" in rest else None
        timing_floor(cpus, "nort" not in rest)
    elif what == "playercpu":
        playercpu(sys.argv[2], sys.argv[3], float(sys.argv[4]))
