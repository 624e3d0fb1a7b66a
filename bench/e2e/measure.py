"""Measurements of the real program through its window (not run by the tests):

  measure.py latency   PROGRAM SONG          key press to changed pixels, playing and not
  measure.py recordlatency PROGRAM SONG      the same while a loop plays, record mode off and on
  measure.py loop      PROGRAM SONG          live timing of a loop of the whole song (F9): the first
                                             notes of each pass against the others
  measure.py opening   PROGRAM SONG [runs K] [only command-line|open] [early]   the first key pressed
                                             100 ms after the first frame that shows a song named on the
                                             command line, and one opened by Enter in File > Open (K runs
                                             each, 5 if not given); with early, 100 ms after the window
                                             appears or after Enter, while the song may still be loading (the
                                             key waits for it; the status bar's changes meanwhile are counted)
  measure.py cpu       PROGRAM SONG [DRIVER] [period N] [runs K]   CPU while playing and idle, and the
                                             display floors (both with SDL render driver DRIVER if
                                             named; JACK period N frames, 32 if not given; K rounds)
  measure.py timing    PROGRAM SONG [taskset CPUS] [nort]   live timing of playback (F5)
  measure.py timingfloor [taskset CPUS] [nort]   the same notes from a program that only plays
  measure.py playercpu TOOL SONG SECONDS     CPU of the player's threads per second of playback
  measure.py motion    PROGRAM SONG          the main thread's CPU and the frames while the mouse moves

Run it under tests/integration/private_shm.sh, so its JACK server meets no other.
Songs come from make_song.py. Every figure is printed as one line."""

import os
import shutil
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


def exec_runtime(pid, tid):
    """Seconds a thread has run, to the nanosecond (the scheduler's own sum, in
    /proc/PID/task/TID/sched), or None where the kernel does not show it."""
    try:
        with open(f"/proc/{pid}/task/{tid}/sched") as f:
            for line in f:
                if line.startswith("se.sum_exec_runtime"):
                    return float(line.split(":")[1]) / 1000
    except OSError:
        pass
    return None


def thread_cpu(pid):
    """{tid: (name, seconds of CPU)} of a process: the scheduler's sum of each thread's
    run time, or, where the kernel does not show it, clock ticks (10 ms, sampled: then
    measure over 20 s or more)."""
    out = {}
    for t in os.listdir(f"/proc/{pid}/task"):
        try:
            st = open(f"/proc/{pid}/task/{t}/stat").read()
        except OSError:
            continue
        f = st[st.rindex(")") + 2:].split()
        # The main thread apart from the unnamed threads of libraries (JACK's client thread).
        name = "main" if t == str(pid) else st[st.index("(") + 1:st.rindex(")")]
        ran = exec_runtime(pid, t)
        out[t] = (name, ran if ran is not None else (int(f[11]) + int(f[12])) / os.sysconf("SC_CLK_TCK"))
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


def frames_per_second(pid, seconds, whole=False):
    """Frames shown a second: calls of SDL_RenderPresent (a whole frame, or any frame of an
    accelerated renderer) and of SDL_UpdateWindowSurfaceRects (a frame of the software
    renderer sent to the screen in part), counted by uprobes, made here when missing; with
    whole, also (all, those of SDL_RenderPresent)."""
    have = subprocess.run(["perf", "probe", "-l"], capture_output=True, text=True).stdout
    for call in FRAME_CALLS:
        if f"probe_libSDL2:{call} " not in have:
            subprocess.run(["perf", "probe", "-q", "-x", SDL, call], capture_output=True)
    events = ",".join(f"probe_libSDL2:{call}" for call in FRAME_CALLS)
    r = subprocess.run(["perf", "stat", "-x,", "-e", events, "-p", str(pid), "--", "sleep", str(seconds)],
                       capture_output=True, text=True)
    try:
        counts = [float(line.split(",")[0]) for line in r.stderr.strip().splitlines()[-2:]]
        rates = (sum(counts) / seconds, counts[0] / seconds)
    except (ValueError, IndexError):
        rates = (float("nan"), float("nan"))
    return rates if whole else rates[0]


def load():
    return os.getloadavg()[0]


def click(s, x, y):
    s.display.xdotool("mousemove", "--window", str(s.window), str(x), str(y))
    s.display.xdotool("click", "1")


def key_trials(s, x, trials):
    """Milliseconds from each key press to changed pixels in the column a key changes
    (found first with a note that is neither of the trials' two)."""
    full = lambda: x.pixels(s.window, 0, 0, 1280, 720)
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
    return times


def print_latency(what, song, times):
    print(f"latency {what} song={os.path.basename(song)} n={len(times)} "
          f"median={statistics.median(times):.1f}ms p95={percentile(times, 0.95):.1f}ms "
          f"max={max(times):.1f}ms load={load():.1f}", flush=True)


def latency(program, song, trials=40):
    s = session.Session(program, song)
    x = xshot.X(s.display.name)
    try:
        time.sleep(6)  # the song is read after the window opens
        # A cell of the third track, in the middle of the screen: the cursor.
        click(s, 420, 330)
        time.sleep(0.5)
        for playing in (False, True):
            if playing:
                s.key("F5")
                time.sleep(12)  # the play band has left the view (the view does not follow)
            print_latency("playing" if playing else "stopped", song, key_trials(s, x, trials))
    finally:
        s.close()


def record_latency(program, song, trials=40):
    """Key to pixels while a loop of the rows of 100 pixels in the middle of the view plays, with
    record mode off (the note goes to the cursor) and on (to the tick heard, to the
    tick: RecordQuantize 0, so notes rarely fall on one another). The play band is
    drawn transparent, so that only the notes change the column."""
    s = session.Session(program, song, settings=("ColorPlayPos, #00000000", "RecordQuantize, 0"))
    x = xshot.X(s.display.name)
    try:
        time.sleep(6)
        # The rows from the middle of the view 100 pixels down, dragged.
        s.display.xdotool("mousemove", "--window", str(s.window), "420", "330")
        s.display.xdotool("mousedown", "1")
        s.display.xdotool("mousemove", "--window", str(s.window), "420", "430")
        s.display.xdotool("mouseup", "1")
        time.sleep(0.5)
        s.key("F9")
        time.sleep(1)
        for record in (False, True):
            if record:
                s.key("F10")
                time.sleep(0.3)
            print_latency(f"looping record={'on' if record else 'off'}", song, key_trials(s, x, trials))
    finally:
        s.close()


def loop_timing(program, song, seconds=60):
    """Live timing of a loop of the whole song (F9 on its first row): pass n starts n
    song lengths after the first. The first notes of each pass from the second on
    against the 99th percentile of all the others. Songs from make_song.py ... notes."""
    s = session.Session(program, song, server_cpus=SERVER_CPUS)
    try:
        time.sleep(4)
        s.key("F9")
        time.sleep(seconds)
        msgs = s.jack.messages()
    finally:
        s.close()
    per_step = 16
    steps_per_pass = None
    with open(song, "rb") as f:
        import json, zlib
        data = json.loads(zlib.decompress(f.read()))
        per_step = len(data["Tracks"])
        last = max(e["Tick"] for t in data["Tracks"] for e in t["Events"])
        steps_per_pass = last // 240 + 1
    ons = [f for f, m in msgs if len(m) == 3 and m[0] & 0xF0 == 0x90 and m[2] > 0]
    errors, drift = arrival_errors(ons, 240 * 60 / 140 / 960, per_step)
    step_of = lambda k: k // per_step
    starts = [abs(e) for k, e in enumerate(errors) if step_of(k) % steps_per_pass == 0 and step_of(k) >= steps_per_pass]
    rest = [abs(e) for k, e in enumerate(errors) if not (step_of(k) % steps_per_pass == 0 and step_of(k) >= steps_per_pass)]
    pass2 = [abs(e) for k, e in enumerate(errors) if step_of(k) == steps_per_pass]
    print(f"loop passes={len(ons) // (per_step * steps_per_pass)} notes={len(ons)} "
          f"pass2-first={max(pass2):.3f}ms pass-starts max={max(starts):.3f}ms median={statistics.median(starts):.3f}ms "
          f"rest p99={percentile(rest, 0.99):.3f}ms median={statistics.median(rest):.3f}ms max={max(rest):.3f}ms "
          f"drift={drift:.3f}ms load={load():.1f}", flush=True)


# In a 1280x720 window: cells of the first tracks below the row of the cursor, which
# the dialog of Open does not cover (an empty song shows only the beat lines there),
# and the cell of the cursor (first track, first row), where a note key writes.
SONG_AREA = (40, 80, 400, 220)
CURSOR_CELL = (40, 56, 97, 24)
# The status bar, where the loading progress shows (messages come only after the load).
STATUS_FIELDS = (0, 696, 1280, 24)


def shows_song(pixels):
    """Whether the pixels of SONG_AREA hold the text of events: the edges of the
    letters give many shades; the beat lines of an empty grid, a few."""
    return len({pixels[i:i + 4] for i in range(0, len(pixels), 4)}) > 20


def first_frame_showing_song(s, x, timeout=120):
    """The time (perf_counter) of the first look at the window that found the song
    shown, looking as fast as the X server answers. Finds the window (SDL may replace
    the first it makes) and focuses it."""
    deadline = time.perf_counter() + timeout
    window, before = None, None
    while time.perf_counter() < deadline:
        if window is None:
            ids = s.prog.find_windows()
            if len(ids) != 1:
                continue
            window = s.prog.window = s.window = ids[0]
            s.prog.focus()
        pixels = x.pixels(window, *SONG_AREA)
        seen = time.perf_counter()
        if not pixels:  # replaced meanwhile
            window = None
            continue
        if pixels != before and shows_song(pixels):
            if s.prog.find_windows() != [window]:
                window = None
                continue
            return seen
        before = pixels
    raise RuntimeError("the song was not shown")


def first_window(s, timeout=60):
    """The time (perf_counter) at which the program's window was first found; focuses it."""
    deadline = time.perf_counter() + timeout
    while time.perf_counter() < deadline:
        ids = s.prog.find_windows()
        if len(ids) == 1:
            found = time.perf_counter()
            s.prog.window = s.window = ids[0]
            s.prog.focus()
            return found
    raise RuntimeError("no window")


def first_key(program, song, how, delay=0.1, early=False):
    """Milliseconds from the press of a note key, `delay` seconds after the first frame
    that shows the song, to its note in the cursor's cell; and the seconds from the
    start of the program (command-line) or from Enter (open) to that frame. With
    early, the key is pressed `delay` after the window appears or after Enter."""
    cmdline = how == "command-line"
    s = session.Session(program, song if cmdline else None, settle=not cmdline)
    x = xshot.X(s.display.name)
    try:
        if cmdline:
            start = time.perf_counter()
        else:
            name = os.path.basename(song)
            os.makedirs(s.work.file("saves"), exist_ok=True)
            shutil.copy(song, s.work.file("saves", name))
            time.sleep(2)
            s.key("ctrl+o")
            time.sleep(0.3)
            s.display.type(name)
            time.sleep(0.5)
            start = time.perf_counter()
            x.key("Return", True)
            x.key("Return", False)
        if early:
            shown = first_window(s) if cmdline else start
        else:
            shown = first_frame_showing_song(s, x)
        cell = lambda: x.pixels(s.window, *CURSOR_CELL)
        time.sleep(max(0.0, shown + delay - time.perf_counter()))
        base = cell()
        # Early, the key waits for the song; meanwhile the status bar's loading field
        # should move: the times at which its picture changed.
        status = lambda: x.pixels(s.window, *STATUS_FIELDS)
        last, changes = status() if early else None, []
        t0 = time.perf_counter()
        x.key("q", True)
        while cell() == base and time.perf_counter() - t0 < 5:
            if early and (now := status()) != last:
                changes.append(time.perf_counter())
                last = now
        t1 = time.perf_counter()
        ms = (t1 - t0) * 1000
        x.key("q", False)
        if early:  # the song shown at last
            first_frame_showing_song(s, x)
        marks = [t0, *changes, t1]
        still = max(b - a for a, b in zip(marks, marks[1:])) * 1000
        return ms, shown - start, len(changes), still
    finally:
        s.close()


def opening(program, song, runs=5, ways=("command-line", "open"), early=False):
    when = "early" if early else "after-song-shown"
    for how in ways:
        times = []
        for run in range(runs):
            ms, shown, changes, still = first_key(program, song, how, early=early)
            times.append(ms)
            answer = f"status-changes={changes} longest-still={still:.0f}ms " if early else ""
            print(f"opening {how} {when} run={run + 1} first-key={ms:.1f}ms "
                  f"{'window-after' if early else 'song-shown-after'}={shown:.2f}s {answer}load={load():.1f}",
                  flush=True)
        print(f"opening {how} {when} song={os.path.basename(song)} n={len(times)} "
              f"median={statistics.median(times):.1f}ms "
              f"max={max(times):.1f}ms all={','.join(f'{t:.0f}' for t in times)}ms load={load():.1f}", flush=True)


def floor_cpu(rate, period, seconds=20):
    """The display floor: floor.c presenting empty frames at the rate; and beside it a bare
    JACK MIDI client, the recorder (recorder.c: one MIDI port, on a JACK server of the same
    period, woken every period like any JACK client, with nothing to record), which with
    floor.c makes the second floor, that of a display path and a JACK MIDI port. Returns
    the cores of floor.c, of the recorder and of the X server, and floor.c's frames a second."""
    exe = "/tmp/orelune-floor"
    subprocess.run(["cc", "-O2", "-o", exe, os.path.join(HERE, "floor.c")] +
                   subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], capture_output=True,
                                  text=True).stdout.split(), check=True)
    import harness
    jack = session.Jack(period=period)
    d = harness.Display()
    d.env.pop("LP_NUM_THREADS", None)
    p = subprocess.Popen([exe, "1280", "720", str(rate)], env=d.env, stderr=subprocess.DEVNULL)
    try:
        time.sleep(2)
        by, total, xserver, recorder = cpu_over(p.pid, seconds, [d.proc.pid, jack.dump.pid])
        return total, recorder, xserver, frames_per_second(p.pid, 3)
    finally:
        p.kill()
        p.wait()
        d.close()
        jack.close()


def clock():
    return time.strftime("%H:%M:%S")


def cpu(program, song, driver=None, period=32, runs=1, seconds=20):
    """The program idle, then playing in two ways: with the view still and the play band
    kept in it (F6, play from the top of the screen, again every 3 s: the band crosses the
    view in about 3.4 s at 140 BPM), and following the play position (Ctrl+F: the view
    scrolls at every step); then, right after, the floors at the frame rate it drew in
    each way (floor_cpu), all with the renderer they choose, or with the SDL render driver
    named, and JACK servers of the given period. The program's threads named as the
    program but its main thread are JACK's client thread (and idle SDL threads); "own" is
    the program without that thread. Each figure is given against both floors: the whole
    program against the floor with a JACK client, its own threads and the whole program
    against floor.c alone. The X server's CPU (Xvfb, which takes the frames) is given
    beside each. Every line has its time of day and load average."""
    if driver:
        os.environ["SDL_RENDER_DRIVER"] = driver
    label = f"driver={driver or 'chosen'} period={period}"
    jack_thread = os.path.basename(program)[:15]
    threads = lambda by: {k: round(v, 5) for k, v in by.items() if v >= 0.00005}
    for run in range(runs):
        figures = []
        s = session.Session(program, song, jack_period=period)
        try:
            time.sleep(6)
            by, idle, recorder = cpu_over(s.pid, seconds, [s.jack.dump.pid])
            print(f"{clock()} cpu idle {label} total={idle:.5f} own={idle - by.get(jack_thread, 0.0):.5f} cores "
                  f"threads={threads(by)} recorder={recorder:.5f} load={load():.1f}", flush=True)
            for how in ("view", "follow"):
                if how == "follow":
                    s.key("F8")
                    s.key("ctrl+f")
                    s.key("F5")
                stop = threading.Event()

                def replay():
                    while not stop.is_set():
                        s.key("F6")
                        stop.wait(3)

                if how == "view":
                    threading.Thread(target=replay, daemon=True).start()
                time.sleep(2)
                by, playing, xserver = cpu_over(s.pid, seconds, [s.display.proc.pid])
                rate, presented = frames_per_second(s.pid, 6, whole=True)
                stop.set()
                own = playing - by.get(jack_thread, 0.0)
                print(f"{clock()} cpu playing {how} {label} total={playing:.5f} own={own:.5f} cores "
                      f"frames={rate:.1f}/s (presented whole {presented:.2f}/s) threads={threads(by)} "
                      f"xserver={xserver:.5f} load={load():.1f}",
                      flush=True)
                figures.append((how, playing, own, rate))
        finally:
            s.close()
        for how, playing, own, rate in figures:
            floor, client, xserver, floor_rate = floor_cpu(rate, period, seconds)
            print(f"{clock()} cpu floor {how} {label} floor={floor:.5f} jack-client={client:.5f} "
                  f"floor+jack-client={floor + client:.5f} cores frames={floor_rate:.1f}/s xserver={xserver:.5f} "
                  f"ratio: whole/(floor+jack-client)={playing / (floor + client):.2f} own/floor={own / floor:.2f} "
                  f"whole/floor={playing / floor:.2f} load={load():.1f}", flush=True)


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


def held_up(ons, errors, late_cycles, period=32 / 48000):
    """How many notes are more than 1 ms off, and how many of those arrived in a
    process cycle of the recorder that began late by at least half their error: the
    server or the machine held those up, whatever the sender did."""
    late = [(t, abs(e) / 1000) for t, e in zip(ons, errors) if abs(e) > 1]
    held = sum(1 for t, e in late
               if any(0 <= t - start < 2 * period and gap - period >= e / 2 for start, gap in late_cycles))
    return f"off>1ms={len(late)} in-late-cycles={held}"


def print_timing(what, cpus, realtime, msgs, log="", steal="-", late_cycles=()):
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
          f"max={max(a):.3f}ms drift={drift:.3f}ms {held_up(ons, errors, late_cycles)} "
          f"load={load():.1f} steal0-3={steal}ms "
          f"log={'; '.join(l for l in log.splitlines() if 'real-time' in l) or '-'}", flush=True)


def timing(program, song, cpus=None, realtime=True):
    s = session.Session(program, song, prefix=limits(cpus, realtime), server_cpus=SERVER_CPUS)
    try:
        time.sleep(4)
        stolen = steal_ticks()
        s.key("F5")
        time.sleep(64)
        msgs = s.jack.messages()
        cycles = s.jack.late_cycles()
        err = s.prog.stderr()
        steal = steal_since(stolen)
    finally:
        s.close()
    print_timing("timing", cpus, realtime, msgs, err, steal, cycles)


def timing_floor(cpus=None, realtime=True):
    """The same notes from timing_floor.cpp, a program that only plays them."""
    exe = "/tmp/orelune-timing-floor"
    subprocess.run(["c++", "-O2", "-o", exe, os.path.join(HERE, "timing_floor.cpp"), "-lrtmidi"], check=True)
    jack = session.Jack(cpus=SERVER_CPUS)
    try:
        stolen = steal_ticks()
        p = subprocess.run(limits(cpus, realtime) + [exe, "60.1"], env=jack.env, capture_output=True, text=True)
        msgs = jack.messages()
        cycles = jack.late_cycles()
        steal = steal_since(stolen)
    finally:
        jack.close()
    print_timing("timingfloor", cpus, realtime, msgs, p.stderr, steal, cycles)


def motion(program, song, seconds=5):
    """The mouse moving over the grid, no button held, the song stopped: the main
    thread's CPU and the frames shown a second (nothing changes on the screen)."""
    s = session.Session(program, song)
    stop = threading.Event()

    def move():
        k = 0
        while not stop.is_set():
            s.display.xdotool("mousemove", "--window", str(s.window), str(300 + k % 400), str(300 + k % 200))
            k += 7

    mover = threading.Thread(target=move)
    try:
        time.sleep(6)
        mover.start()
        time.sleep(0.5)
        by, _ = cpu_over(s.pid, seconds)
        rate = frames_per_second(s.pid, 3)
        print(f"motion song={os.path.basename(song)} main={by.get('main', 0.0):.3f} cores frames={rate:.1f}/s "
              f"load={load():.1f}", flush=True)
    finally:
        stop.set()
        if mover.is_alive():
            mover.join()
        s.close()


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
    elif what == "recordlatency":
        record_latency(sys.argv[2], sys.argv[3])
    elif what == "loop":
        loop_timing(sys.argv[2], sys.argv[3])
    elif what == "opening":
        rest = sys.argv[4:]
        runs = int(rest[rest.index("runs") + 1]) if "runs" in rest else 5
        ways = (rest[rest.index("only") + 1],) if "only" in rest else ("command-line", "open")
        opening(sys.argv[2], sys.argv[3], runs, ways, "early" in rest)
    elif what == "cpu":
        rest = sys.argv[4:]
        option = lambda name, default: rest[rest.index(name) + 1] if name in rest else default
        named = [w for i, w in enumerate(rest) if w not in ("period", "runs") and (i == 0 or rest[i - 1] not in
                                                                                   ("period", "runs"))]
        cpu(sys.argv[2], sys.argv[3], named[0] if named else None, int(option("period", 32)), int(option("runs", 1)))
    elif what == "timing":
        rest = sys.argv[4:]
        cpus = rest[rest.index("taskset") + 1] if "taskset" in rest else None
        timing(sys.argv[2], sys.argv[3], cpus, "nort" not in rest)
    elif what == "timingfloor":
        rest = sys.argv[2:]
        cpus = rest[rest.index("taskset") + 1] if "taskset" in rest else None
        timing_floor(cpus, "nort" not in rest)
    elif what == "motion":
        motion(sys.argv[2], sys.argv[3])
    elif what == "playercpu":
        playercpu(sys.argv[2], sys.argv[3], float(sys.argv[4]))
