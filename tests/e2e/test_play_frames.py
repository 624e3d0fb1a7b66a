"""While a song plays, frames in which only the play position moved are drawn in
part over the last one; the picture they leave is the one a whole frame draws:
with the renderer the program chooses (under Xvfb SDL's software renderer on the
window's pixels) and with OpenGL (a kept texture, as on a GPU); with the view
still and following the play position; after the window changed its size."""

import os
import time

import harness


def grid(display, win):
    """The rows between the menu bar and the status bar."""
    w, h, rgb = harness.screenshot_rgb(display, win)
    return rgb[40 * w * 3:(h - 30) * w * 3]


def settled(display, win):
    """The picture once it has stopped changing (the song has ended)."""
    last = grid(display, win)
    deadline = time.time() + 30
    while time.time() < deadline:
        time.sleep(0.5)
        now = grid(display, win)
        if now == last:
            return now
        last = now
    raise AssertionError("the picture keeps changing")


def play_through(args, display, env, follow):
    work = harness.Workdir(args.source)
    song = work.file("saves", "band.orel")
    os.makedirs(os.path.dirname(song), exist_ok=True)
    # Eight beats at 120 BPM on four tracks, events on and between the steps: the
    # band passes the middle of the view, where a view that follows it scrolls.
    harness.write_song(song, [[(t, 1, 60.0 + k, 90) for t in range(k * 30, 960 * 8, 110)] for k in range(4)])
    # A message's expiry draws a whole frame: the one of the song's loading is gone before it plays.
    with open(work.file("config", "settings.csv"), "a") as f:
        f.write("MessageDuration, 1\n")
    prog = harness.Program(args.program, display, work, [song], env=env)
    try:
        win = prog.wait_for_window()
        # A new size gives the window new pixels, which the next frames are drawn over.
        display.xdotool("windowsize", str(win), "1000", "600")
        if follow:
            display.xdotool("key", "ctrl+f")
        time.sleep(1.5)
        # The pointer stays where the last run left it: away, so that moving it back is an event.
        display.xdotool("mousemove", "--window", str(win), "600", "400")
        time.sleep(0.3)
        before = grid(display, win)
        display.xdotool("key", "F5")
        # No input while it plays: every frame until the end is the player's.
        time.sleep(4)
        after_play = settled(display, win)
        assert after_play != before, "the play band was not drawn"
        # Any window event draws a whole frame.
        display.xdotool("mousemove", "--window", str(win), "640", "300")
        time.sleep(0.5)
        whole = grid(display, win)
        assert after_play == whole, f"frames drawn in part differ from a whole frame (env {env}, follow {follow})"
        assert prog.close() == 0, prog.stderr()
    finally:
        prog.kill()
        work.remove()


def test(args, display):
    for env in ({}, {"SDL_RENDER_DRIVER": "opengl"}):
        for follow in (False, True):
            play_through(args, display, env, follow)


harness.run(test)
