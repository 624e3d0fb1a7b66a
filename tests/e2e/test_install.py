"""cmake --install into a temporary prefix and the program run from there as a
user would: the desktop files valid, the caches refreshed, a data tree of the
user's own created on first start, a song saved into it, the installed defaults
read; then the uninstall, which leaves the user's files alone."""

import fcntl
import os
import shutil
import subprocess
import time

import harness


def run(*cmd, **kw):
    r = subprocess.run(cmd, capture_output=True, text=True, **kw)
    assert r.returncode == 0, f"{cmd}: {r.returncode}\n{r.stdout}\n{r.stderr}"
    return r


def installed_files(prefix, args, build):
    for path in ("bin/orelune", "bin/orelune-tool", "share/orelune/config/settings.csv",
                 "share/orelune/config/keymaps/12edo-trad.csv", "share/orelune/assets/RobotoMono-Regular.ttf",
                 "share/applications/orelune.desktop", "share/mime/packages/orelune.xml",
                 "share/icons/hicolor/scalable/apps/orelune.svg", "share/icons/hicolor/48x48/apps/orelune.png",
                 "share/man/man1/orelune.1", "share/man/man1/orelune-tool.1"):
        assert os.path.isfile(os.path.join(prefix, path)), path
    r = run("desktop-file-validate", os.path.join(prefix, "share/applications/orelune.desktop"))
    assert r.stdout == "" and r.stderr == "", r.stdout + r.stderr
    # Without DESTDIR the caches are refreshed: the type is known and Orelune opens it.
    with open(os.path.join(prefix, "share/mime/globs2")) as f:
        assert ":application/x-orelune-song:*.orel" in f.read()
    with open(os.path.join(prefix, "share/applications/mimeinfo.cache")) as f:
        assert "application/x-orelune-song=orelune.desktop;" in f.read()
    # The tool's manual page describes every command the tool has.
    listing = run(os.path.join(prefix, "bin/orelune-tool"), "--help").stdout
    commands = [line.split()[0] for line in listing.splitlines() if line.startswith("  ") and line[2].isalpha()]
    with open(os.path.join(prefix, "share/man/man1/orelune-tool.1")) as f:
        page = f.read()
    for c in commands:
        assert f"\\fB{c}\\fR" in page or f".B {c}\n" in page, c
        usage = run(os.path.join(prefix, "bin/orelune-tool"), c, "--help").stdout
        assert usage.startswith(f"usage: orelune-tool {c}"), usage


def first_start(prefix, work, display):
    home, elsewhere = work.file("home"), work.file("elsewhere")
    os.makedirs(elsewhere)
    tree = os.path.join(home, ".local/share/orelune")
    # An installed default that differs from the built-in one shows it is read.
    with open(os.path.join(prefix, "share/orelune/config/settings.csv"), "a") as f:
        f.write("WindowWidth, 900\r\nMidiOutPortNumber, -1\r\n")
    env = {"HOME": home, "XDG_DATA_HOME": "", "ORELUNE_DATA": "", "SDL_AUDIODRIVER": "dummy"}
    prog = harness.Program(os.path.join(prefix, "bin/orelune"), display, work, env=env, cwd=elsewhere)
    try:
        win = prog.wait_for_window()
        geometry = display.xdotool("getwindowgeometry", "--shell", str(win)).stdout
        assert "WIDTH=900" in geometry, geometry
        for d in ("saves", "exports", "config/keymaps"):
            assert os.path.isdir(os.path.join(tree, d)), d
        time.sleep(0.5)
        display.keys("q", "ctrl+s")
        time.sleep(0.3)
        display.xdotool("type", "--delay", "60", "first")
        display.keys("Return")
        saved = os.path.join(tree, "saves", "first.orel")
        deadline = time.time() + 30
        while not os.path.exists(saved) and time.time() < deadline:
            time.sleep(0.1)
        assert os.path.exists(saved), "no saved song: " + prog.stderr()
        assert prog.close() == 0
    finally:
        prog.kill()
    assert os.listdir(elsewhere) == [], os.listdir(elsewhere)

    # The installed tool finds the same tree and the installed defaults.
    tool = os.path.join(prefix, "bin/orelune-tool")
    tool_env = dict(os.environ, HOME=home, XDG_DATA_HOME="", ORELUNE_DATA="")
    r = run(tool, "song", os.path.join(tree, "saves", "first.orel"), cwd=elsewhere, env=tool_env)
    assert "C5 100" in r.stdout, r.stdout
    r = run(tool, "settings", cwd=elsewhere, env=tool_env)
    assert "WindowWidth, 900" in r.stdout.splitlines() and r.stderr == "", r.stdout + r.stderr
    return tree


def uninstall(prefix, manifest, args, tree):
    run("cmake", "-DMANIFEST=" + manifest, "-DREFRESH=" + os.path.join(args.source, "cmake/refresh_caches.cmake"),
        "-DDATADIR=share", "-P", os.path.join(args.source, "cmake/uninstall.cmake"))
    for path in ("bin/orelune", "share/orelune", "share/doc/orelune", "share/applications/orelune.desktop"):
        assert not os.path.exists(os.path.join(prefix, path)), path
    with open(os.path.join(prefix, "share/applications/mimeinfo.cache")) as f:
        assert "orelune" not in f.read()
    assert os.path.exists(os.path.join(tree, "saves", "first.orel"))


def test(args, display):
    build = os.path.dirname(os.path.abspath(args.program))
    # cmake --install writes its manifest into the build folder: two test commands on
    # one build folder take turns here, or each would read and restore the other's.
    with open(os.path.join(build, "install_manifest.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        install_and_uninstall(args, display, build)


def install_and_uninstall(args, display, build):
    manifest = os.path.join(build, "install_manifest.txt")
    # This test's installs must not replace the manifest of the developer's own install.
    kept = manifest + ".kept-by-test"
    had_manifest = os.path.exists(manifest)
    if had_manifest:
        shutil.copy2(manifest, kept)
    work = harness.Workdir(args.source, font=False, config=False)
    try:
        stage = work.file("stage")
        run("cmake", "--install", build, "--prefix", "/usr", env=dict(os.environ, DESTDIR=stage))
        assert os.path.isfile(os.path.join(stage, "usr/bin/orelune"))
        assert not os.path.exists(os.path.join(stage, "usr/share/mime/globs2")), "DESTDIR refreshed the caches"

        prefix = work.file("prefix")
        run("cmake", "--install", build, "--prefix", prefix)
        shutil.copy(manifest, work.file("manifest.txt"))
        installed_files(prefix, args, build)
        tree = first_start(prefix, work, display)
        uninstall(prefix, work.file("manifest.txt"), args, tree)
    finally:
        if had_manifest:
            os.replace(kept, manifest)
        elif os.path.exists(manifest):
            os.remove(manifest)
        work.remove()


harness.run(test)
