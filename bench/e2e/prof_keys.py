"""Profiles the program's main thread while keys write notes in a big song (perf record)."""
import subprocess, sys, time
import session, xshot, measure
s = session.Session(sys.argv[1], sys.argv[2])
x = xshot.X(s.display.name)
try:
    time.sleep(6)
    measure.click(s, 420, 330)
    time.sleep(0.5)
    rec = subprocess.Popen(["perf", "record", "-F", "2000", "--call-graph", "dwarf,16384", "-o", sys.argv[3], "-t", str(s.pid)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    for k in range(20):
        x.key("qw"[k % 2], True); time.sleep(0.1); x.key("qw"[k % 2], False); time.sleep(0.1)
    rec.send_signal(2); rec.wait()
finally:
    s.close()
