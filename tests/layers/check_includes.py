#!/usr/bin/env python3
"""Fails on an #include that runs up a layer.

A file of one folder may include headers of its own folder and of the folders
below it in the layer order; files of the model folders (except the ports files)
may not include SDL or RtMidi, nor a ports header. tools/ and the tests stand
above every layer; fuzz/ links the model alone. The layers come from CMake.
"""

import argparse
import fnmatch
import pathlib
import re
import sys

include_line = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
device_headers = re.compile(r'^(SDL|rtmidi/|RtMidi)')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--layers", nargs="+", required=True, help="folders, bottom to top")
    ap.add_argument("--model", nargs="+", required=True, help="the SDL-free folders")
    ap.add_argument("--ports", nargs="*", default=[], help="ports files (globs of .cpp files)")
    args = ap.parse_args()

    root = pathlib.Path(args.root)
    rank = {d: i for i, d in enumerate(args.layers)}
    # A ports header goes with its .cpp file of the same stem.
    ports = [p[:-len(".cpp")] if p.endswith(".cpp") else p for p in args.ports]

    def is_ports(rel):
        stem = rel.rsplit(".", 1)[0]
        return any(fnmatch.fnmatch(stem, p) for p in ports)

    faults = []
    folders = list(args.layers) + ["fuzz"]
    for folder in folders:
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            rel = f"{folder}/{path.name}"
            model_file = (folder in args.model or folder == "fuzz") and not is_ports(rel)
            own = rank.get(folder, rank[args.model[-1]])
            for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                m = include_line.match(line)
                if not m:
                    continue
                kind, name = m.groups()
                where = f"{rel}:{n}: {name}"
                if kind == "<":
                    if model_file and device_headers.match(name):
                        faults.append(f"{where}: the model builds without SDL and MIDI ports")
                    continue
                target = name.split("/", 1)[0]
                if target not in rank:
                    continue
                if rank[target] > own:
                    faults.append(f"{where}: {folder}/ sits below {target}/")
                elif model_file and is_ports(name):
                    faults.append(f"{where}: the model does not reach the ports")
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} include(s) run up a layer")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
