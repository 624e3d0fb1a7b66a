"""Profiles the program while it plays a song (perf record; all its threads, which
`perf report --sort pid,comm` tells apart), with the view still (F6 again every 3 s) or
following the play position (Ctrl+F):
  prof_play.py PROGRAM SONG OUT.data view|follow [SECONDS]"""
import subprocess, sys, threading, time
import session
program, song, out, how = sys.argv[1:5]
seconds = float(sys.argv[5]) if len(sys.argv) > 5 else 20
s = session.Session(program, song)
stop = threading.Event()
try:
    time.sleep(6)
    if how == "follow":
        s.key("ctrl+f")
        s.key("F5")
    else:
        def replay():
            while not stop.is_set():
                s.key("F6")
                stop.wait(3)
        threading.Thread(target=replay, daemon=True).start()
    time.sleep(2)
    rec = subprocess.Popen(["perf", "record", "-F", "4000", "--call-graph", "dwarf,16384", "-o", out, "-p", str(s.pid)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(seconds)
    rec.send_signal(2)
    rec.wait()
finally:
    stop.set()
    s.close()
