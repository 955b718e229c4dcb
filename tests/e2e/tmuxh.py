"""A tmux harness for end-to-end tests of the full-screen programs.

Each session runs one program in a tmux server of its own (a unique socket
given with -L), in a fixed 80x25 window without a status line, with
TERM=xterm-256color. Tests send keys (tmux key names, literal text or raw
bytes such as an SGR mouse report), wait for text with bounded waits that
poll capture-pane, and read the screen. The server is killed at the end.
"""

import os
import shlex
import shutil
import subprocess
import tempfile
import time
import uuid

TMUX = "tmux"


class TmuxError(AssertionError):
    pass


class Session:
    def __init__(self, argv, cwd=None, env=None, width=80, height=25, term="xterm-256color"):
        self.socket = "koral-%d-%s" % (os.getpid(), uuid.uuid4().hex[:10])
        self.width, self.height = width, height
        self._status = None
        self._socket_path = None
        self._conf = tempfile.NamedTemporaryFile("w", suffix=".tmux.conf", delete=False)
        # The pane stays after the program ends, so that its exit status and
        # last screen can be read.
        self._conf.write(
            "set -g status off\n"
            "set -g remain-on-exit on\n"
            "set -g default-terminal %s\n"
            "set -g escape-time 0\n"
            "set -g history-limit 0\n" % term)
        self._conf.close()
        run_env = dict(os.environ)
        run_env.update({"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"})
        run_env.pop("TMUX", None)
        self._env = run_env
        inner = dict(env or {})
        inner["TERM"] = term
        # The shell around the program records its exit status in a file and
        # stays, so that the screen the program left can still be read (tmux
        # blanks the pane of a process that has ended).
        self._status = self._conf.name + ".status"
        command = "env %s %s; echo $? > %s.tmp; mv %s.tmp %s; exec sleep 600" % (
            " ".join(shlex.quote("%s=%s" % kv) for kv in sorted(inner.items())),
            " ".join(shlex.quote(a) for a in argv),
            shlex.quote(self._status), shlex.quote(self._status), shlex.quote(self._status))
        self._tmux("new-session", "-d", "-s", "main", "-x", str(width), "-y", str(height),
                   *(["-c", cwd] if cwd else []), command)
        self._socket_path = self._tmux("display-message", "-p", "#{socket_path}").strip()

    # -- plumbing -----------------------------------------------------------

    def _tmux(self, *args, check=True):
        p = subprocess.run([TMUX, "-L", self.socket, "-f", self._conf.name, *args],
                           env=self._env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           text=True, timeout=20)
        if check and p.returncode != 0:
            raise TmuxError("tmux %s failed: %s" % (" ".join(args), p.stderr.strip()))
        return p.stdout

    def close(self):
        self._tmux("kill-server", check=False)
        for path in (self._conf.name, self._status, self._socket_path):
            try:
                if path:
                    os.unlink(path)
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # -- input --------------------------------------------------------------

    def send(self, *keys):
        """Sends tmux key names one at a time ("F1", "C-Home", "M-x", "Enter").
        After Escape it pauses, so that the program takes a lone Esc and not
        the start of a sequence."""
        for key in keys:
            self._tmux("send-keys", "-t", "main", key)
            if key in ("Escape", "Esc"):
                time.sleep(0.1)

    def type(self, text):
        """Sends literal text."""
        self._tmux("send-keys", "-t", "main", "-l", text)

    def send_bytes(self, data):
        """Sends raw bytes to the program, as the terminal would."""
        self._tmux("send-keys", "-t", "main", "-H", *("%02x" % b for b in data))

    def click(self, col, row, button=0):
        """A mouse click (press and release) on a 1-based cell, as an SGR report."""
        self.send_bytes(b"\x1b[<%d;%d;%dM" % (button, col, row))
        self.send_bytes(b"\x1b[<%d;%d;%dm" % (button, col, row))

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    # -- output -------------------------------------------------------------

    def screen(self, escapes=False):
        """The visible screen as a list of lines (escape sequences kept with escapes)."""
        args = ["capture-pane", "-p", "-t", "main"]
        if escapes:
            args.append("-e")
        out = self._tmux(*args)
        lines = out.split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        return lines

    def text(self):
        return "\n".join(self.screen())

    def wait_until(self, predicate, timeout=5.0, what="a condition"):
        deadline = time.monotonic() + timeout
        while True:
            lines = self.screen()
            if predicate(lines):
                return lines
            if time.monotonic() >= deadline:
                raise TmuxError("timed out waiting for %s; screen:\n%s" % (what, "\n".join(lines)))
            time.sleep(0.03)

    def wait_for(self, text, timeout=5.0):
        """Waits until text shows anywhere on the screen; returns the screen."""
        return self.wait_until(lambda lines: any(text in l for l in lines), timeout, repr(text))

    def wait_gone(self, text, timeout=5.0):
        return self.wait_until(lambda lines: not any(text in l for l in lines), timeout,
                               "%r to go" % text)

    def ended(self):
        """True once the program has ended."""
        return os.path.exists(self._status)

    def wait_exit(self, timeout=5.0):
        """Waits for the program to end; returns its exit status. The screen it
        left stays readable."""
        deadline = time.monotonic() + timeout
        while not self.ended():
            if time.monotonic() >= deadline:
                raise TmuxError("the program did not end; screen:\n%s" % self.text())
            time.sleep(0.03)
        with open(self._status) as f:
            return int(f.read().strip())


def examples_dictionary(directory, env=None):
    """Copies the example tables into directory and imports them all with
    koral (22 entries): a dictionary to work on."""
    source = os.environ.get("KORAL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
    examples = os.path.join(source, "examples")
    for name in os.listdir(examples):
        shutil.copy(os.path.join(examples, name), directory)
    koral = os.path.abspath(build_path("src", "dict", "koral"))
    r = subprocess.run([koral, "*.DBF"], cwd=directory, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=60, env=dict(os.environ, **(env or {})))
    if r.returncode != 0:
        raise AssertionError("koral *.DBF failed: %s" % r.stderr.decode(errors="replace"))


def build_path(*parts):
    """A path in the build directory given by KORAL_BUILD."""
    return os.path.join(os.environ.get("KORAL_BUILD", "build"), *parts)
