"""A JACK MIDI monitor for end-to-end tests: jack_midi_dump on the private server,
keeping every message the program's output port sends."""

import os
import subprocess
import tempfile
import time


class Monitor:
    """jack_midi_dump on the private server: the only MIDI input port, so output port 0."""

    def __init__(self, display):
        fd, self.path = tempfile.mkstemp(prefix="orelune-e2e-midi-", suffix=".txt")
        self.file = os.fdopen(fd, "w")
        self.proc = subprocess.Popen(["stdbuf", "-oL", "jack_midi_dump", "-a", "e2e-monitor"],
                                     env=display.jack.env, stdout=self.file, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline:
            ports = subprocess.run(["jack_lsp"], env=display.jack.env, capture_output=True, text=True).stdout
            if "e2e-monitor:input" in ports:
                return
            time.sleep(0.1)
        raise AssertionError("the MIDI monitor did not start")

    def messages(self):
        """Every message as a list of byte values, in arrival order."""
        self.file.flush()
        out = []
        with open(self.path) as f:
            for line in f:
                if ":" not in line:
                    continue
                fields = line.split(":", 1)[1].split()
                data = []
                for word in fields:
                    try:
                        data.append(int(word, 16))
                    except ValueError:
                        break
                if data:
                    out.append(data)
        return out

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        self.file.close()
        os.remove(self.path)
