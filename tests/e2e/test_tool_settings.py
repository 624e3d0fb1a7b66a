"""orelune-tool --help and settings, run as a user would."""

import os
import subprocess
import sys
import tempfile

import harness


def main():
    args = harness.parse_args()
    help_run = subprocess.run([args.tool, "--help"], capture_output=True, text=True)
    assert help_run.returncode == 0, help_run.stderr
    assert "settings" in help_run.stdout

    with tempfile.TemporaryDirectory() as work:
        # No config: the built-in values, one warning on standard error.
        r = subprocess.run([args.tool, "settings"], cwd=work, capture_output=True, text=True)
        assert r.returncode == 0
        with open(os.path.join(args.source, "config", "settings.csv"), newline="") as f:
            builtin = [line.rstrip("\r\n") for line in f]
        assert r.stdout.splitlines() == builtin, r.stdout
        assert r.stderr.splitlines() == ["open config/settings.csv: No such file or directory"], r.stderr

        # A disk file overrides record by record; bad records are reported and ignored.
        os.makedirs(os.path.join(work, "config"))
        with open(os.path.join(work, "config", "settings.csv"), "w") as f:
            f.write("FontSize, 14\nColorBg1, #fff\nWindowWidth, 1280 \n")
        r = subprocess.run([args.tool, "settings"], cwd=work, capture_output=True, text=True)
        lines = r.stdout.splitlines()
        assert "FontSize, 14" in lines and "ColorBg1, #00000fff" in lines and "WindowWidth, 1280" in lines, lines
        assert r.stderr.splitlines() == ["bad settings record: [WindowWidth 1280 ]"], r.stderr

        # Values that cannot work are refused with their range; the built-in value stays.
        with open(os.path.join(work, "config", "settings.csv"), "w") as f:
            f.write("FontSize, 5000\nWindowWidth, 0\nWindowHeight, -720\nFontSize, 0\nAutosaveSeconds, -1\n")
        r = subprocess.run([args.tool, "settings"], cwd=work, capture_output=True, text=True)
        lines = r.stdout.splitlines()
        for kept in ["FontSize, 12", "WindowWidth, 1280", "WindowHeight, 720", "AutosaveSeconds, 60"]:
            assert kept in lines, lines
        assert r.stderr.splitlines() == [
            "bad settings record: [FontSize 5000] (FontSize must be in range [4, 200])",
            "bad settings record: [WindowWidth 0] (WindowWidth must be in range [100, 16384])",
            "bad settings record: [WindowHeight -720] (WindowHeight must be in range [100, 16384])",
            "bad settings record: [FontSize 0] (FontSize must be in range [4, 200])",
            "bad settings record: [AutosaveSeconds -1] (AutosaveSeconds must be in range [0, 86400])",
        ], r.stderr
    print("ok")


try:
    main()
except AssertionError as e:
    print("FAIL:", e, file=sys.stderr)
    sys.exit(1)
