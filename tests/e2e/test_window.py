"""The window appears, takes mouse input without harm and closes with status 0."""

import time

import harness


def test(args, display):
    work = harness.Workdir(args.source)
    prog = harness.Program(args.program, display, work)
    try:
        win = prog.wait_for_window()
        time.sleep(0.5)
        x = display.xdotool
        # Clicks, Shift+clicks, a drag and wheel steps over the grid.
        x("mousemove", "--window", str(win), "300", "200")
        x("click", "1")
        x("mousemove", "--window", str(win), "500", "400")
        x("keydown", "shift")
        x("click", "1")
        x("keyup", "shift")
        x("mousemove", "--window", str(win), "200", "150")
        x("mousedown", "1")
        for px in range(200, 700, 50):
            x("mousemove", "--window", str(win), str(px), "300")
            time.sleep(0.02)
        x("mouseup", "1")
        for button in ["5", "5", "5", "4", "4", "4", "4"]:
            x("click", button)
            time.sleep(0.02)
        x("keydown", "shift")
        x("click", "5")
        x("keyup", "shift")
        time.sleep(0.3)
        assert prog.alive(), "program ended during mouse input: " + prog.stderr()

        # The grid is drawn: mostly the background colour, with dark text in it.
        w, h, rgb = harness.screenshot_rgb(display, win)
        assert (w, h) == (1280, 720), f"window size {w}x{h}"
        background = rgb.count(b"\xf0\xf0\xf0")
        assert background > w * h // 2, "background not drawn"
        dark = sum(1 for i in range(0, len(rgb), 3 * 7) if rgb[i] < 0x60)
        assert dark > 50, "no text drawn"

        status = prog.close()
        assert status == 0, f"exit status {status}: {prog.stderr()}"
    finally:
        prog.kill()
        work.remove()


harness.run(test)
