"""The program's own MIDI ports: an output index that names its own input port
is refused (the program is not connected to itself) while the other outputs
open, and orelune-tool ports marks the running program's ports."""

import os
import subprocess

import harness


def start(display, *command, wait_for_port):
    proc = subprocess.Popen(list(command), env=display.jack.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    harness.wait_for(lambda: wait_for_port in jack_ports(display), wait_for_port, timeout=10)
    return proc


def jack_ports(display):
    return subprocess.run(["jack_lsp"], env=display.jack.env, capture_output=True, text=True).stdout.split("\n")


def connections(display):
    """Each port with the ports it is connected to."""
    out, port = {}, None
    for line in subprocess.run(["jack_lsp", "-c"], env=display.jack.env, capture_output=True,
                               text=True).stdout.split("\n"):
        if line.startswith(" "):
            out[port].append(line.strip())
        elif line:
            port = line
            out[port] = []
    return out


def test(args, display):
    # Registered first: output port 0, and input port 0 (a keyboard whose one note
    # starts past the end of its loop, so it never plays).
    monitor = start(display, "jack_midi_dump", "-a", "e2e-monitor", wait_for_port="e2e-monitor:input")
    keys = start(display, "jack_midiseq", "e2e-keys", "4800", "9600", "60", "1", wait_for_port="e2e-keys:out")
    work = harness.Workdir(args.source)
    # The program's own input port is opened first and is output port 1 by the time the
    # outputs are opened.
    with open(work.file("config", "settings.csv"), "a") as f:
        f.write("MidiInPortNumber, 0\r\nMidiOutPortNumber, 1 0\r\n")
    prog = harness.Program(args.program, display, work)
    client = f"orelune-e2e-{os.getpid()}"
    try:
        prog.wait_for_window()
        harness.wait_for(lambda: any(c.startswith(client) for c in connections(display).get("e2e-monitor:input", [])),
                         "the program's output on the monitor")
        ours = {port: peers for port, peers in connections(display).items() if port.startswith(client)}
        ins = [p for p in ours if p.endswith(":in")]
        outs = [p for p in ours if p.endswith(":out")]
        assert len(ins) == 1 and ours[ins[0]] == ["e2e-keys:out"], ours
        assert len(outs) == 1 and ours[outs[0]] == ["e2e-monitor:input"], ours

        listing = subprocess.run([args.tool, "ports"], cwd=work.path, capture_output=True, text=True,
                                 env=dict(display.jack.env, ORELUNE_MIDI_API="jack", ORELUNE_MIDI_CLIENT_NAME=client))
        assert listing.returncode == 0, listing.stderr
        lines = listing.stdout.split("\n")
        assert "[0] e2e-keys:out" in lines and f"[1] {outs[0]} (Orelune)" in lines, listing.stdout
        assert "[0] e2e-monitor:input" in lines and f"[1] {ins[0]} (Orelune)" in lines, listing.stdout
        assert prog.alive(), prog.stderr()
        status = prog.close()
        assert status == 0, f"status {status}: {prog.stderr()}"
    finally:
        prog.kill()
        for proc in (keys, monitor):
            proc.terminate()
            proc.wait(timeout=10)
        work.remove()


harness.run(test)
