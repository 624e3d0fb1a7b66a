"""orelune-tool play while the JACK server goes away (terminated or killed): the
command ends at once, with status 1 and the reason, instead of reporting a song it
could not play as played."""

import signal
import subprocess

import harness
from midi_monitor import Monitor


def one_run(args, display, how):
    display.jack = harness.JackServer()
    work = harness.Workdir(args.source)
    tool = monitor = None
    try:
        monitor = Monitor(display)
        song = work.file("long.orel")
        # A note of a minute: the song is still playing when the server goes.
        harness.write_song(song, [[(0, 1, 60, 100), (960 * 120, 0, 0, 0)]])
        env = dict(display.jack.env, ORELUNE_MIDI_API="jack", ORELUNE_MIDI_CLIENT_NAME=f"orelune-e2e-tool-{how}")
        tool = subprocess.Popen([args.tool, "play", song, "--out", "0"], cwd=work.path, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        # The note-on has reached the monitor: the song is playing.
        harness.wait_for(lambda: [0x90, 0x3C, 0x64] in monitor.messages(), "the note-on")
        display.jack.proc.send_signal(how)
        display.jack.proc.wait(timeout=20)
        try:
            status = tool.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"orelune-tool play went on after the server went ({how})")
        err = tool.stderr.read()
        assert status == 1, f"status {status} after the server went ({how}): {err}"
        assert err.endswith("orelune-tool: the JACK server went away while the song played; "
                            "it was not played to its end\n"), f"({how}) {err!r}"
    finally:
        if tool and tool.poll() is None:
            tool.kill()
            tool.wait()
        if monitor:
            monitor.close()
        display.jack.close()
        work.remove()


def test(args, display):
    first = display.jack
    for how in (signal.SIGTERM, signal.SIGKILL):
        one_run(args, display, how)
    display.jack = first


harness.run(test)
