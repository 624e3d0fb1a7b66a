"""The command line and the choice of the data tree: --help, --version, --data
and ORELUNE_DATA, a tree created on first start, the fatal message kept there."""

import os
import re
import shutil
import subprocess
import tempfile

import harness


def project_version(source):
    with open(os.path.join(source, "CMakeLists.txt")) as f:
        return re.search(r"project\(orelune VERSION (\S+)", f.read()).group(1)


def answers(args):
    r = subprocess.run([args.program, "--help"], capture_output=True, text=True)
    assert r.returncode == 0 and r.stdout.startswith("usage: orelune "), r
    assert "--data DIR" in r.stdout and "ORELUNE_DATA" in r.stdout, r.stdout
    r = subprocess.run([args.program, "--version"], capture_output=True, text=True)
    assert r.returncode == 0 and r.stdout == f"orelune {project_version(args.source)}\n", r
    r = subprocess.run([args.program, "--frobnicate"], capture_output=True, text=True)
    assert r.returncode == 2 and r.stderr.startswith("orelune: unknown option --frobnicate"), r


def tree_created(args, display):
    """ORELUNE_DATA names a new tree; --data wins over it. Without a font the start
    fails, and the message is kept in the tree, not in the working directory."""
    work = harness.Workdir(args.source, font=False, config=False)
    chosen, ignored = work.file("mine"), work.file("not-this")
    prog = harness.Program(args.program, display, work, args=["--data", chosen], env={"ORELUNE_DATA": ignored, "SDL_AUDIODRIVER": "dummy"})
    try:
        assert prog.wait() == 1, prog.stderr()
        for d in ("saves", "exports", os.path.join("config", "keymaps")):
            assert os.path.isdir(os.path.join(chosen, d)), d
        assert not os.path.exists(ignored)
        with open(os.path.join(chosen, "error.txt")) as f:
            text = f.read()
        assert "RobotoMono-Regular.ttf" in text and text == prog.stderr(), text
        assert not os.path.exists(work.file("error.txt"))
    finally:
        prog.kill()

    # With the font in place the program starts in the tree of ORELUNE_DATA and
    # reads the settings there (a window of the width they give).
    tree = work.file("env-tree")
    os.makedirs(os.path.join(tree, "assets"))
    shutil.copy(os.path.join(args.source, "assets", "RobotoMono-Regular.ttf"), os.path.join(tree, "assets"))
    os.makedirs(os.path.join(tree, "config"))
    with open(os.path.join(tree, "config", "settings.csv"), "w") as f:
        f.write("WindowWidth, 700\n")
    prog = harness.Program(args.program, display, work, env={"ORELUNE_DATA": tree, "SDL_AUDIODRIVER": "dummy"})
    try:
        win = prog.wait_for_window()
        geometry = display.xdotool("getwindowgeometry", "--shell", str(win)).stdout
        assert "WIDTH=700" in geometry, geometry
        assert os.path.isdir(os.path.join(tree, "saves")), os.listdir(tree)
        assert prog.close() == 0
    finally:
        prog.kill()
    # The tool takes the same tree with --data, from anywhere.
    r = subprocess.run([args.tool, "--data", tree, "settings"], cwd=work.path, capture_output=True, text=True)
    try:
        assert r.returncode == 0 and "WindowWidth, 700" in r.stdout.splitlines(), r
    finally:
        work.remove()


def test(args, display):
    answers(args)
    tree_created(args, display)


harness.run(test)
