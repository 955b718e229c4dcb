"""A headless chromium driven over its DevTools protocol on a pipe
(--remote-debugging-pipe: commands on descriptor 3, replies on 4), with the
standard library alone: open a page, evaluate script in it, type into the
focused element, switch to phone width or print media, take a screenshot."""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

CANDIDATES = ("chromium", "chromium-browser")


def chromium():
    """The path of Debian's chromium, or None."""
    for name in CANDIDATES:
        path = shutil.which(name)
        if path:
            return path
    return None


def base_args(profile):
    args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile]
    # The sandbox cannot start for root; anyone else keeps it.
    if os.geteuid() == 0:
        args.append("--no-sandbox")
    return args


def run_once(url, *extra, timeout=60):
    """chromium run once on url with extra arguments (--dump-dom, --screenshot=...):
    its standard output as text."""
    profile = tempfile.mkdtemp(prefix="chromium_profile_")
    try:
        p = subprocess.run([chromium(), *base_args(profile), *extra, url], stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=timeout)
        return p.stdout.decode("utf-8")
    finally:
        shutil.rmtree(profile, ignore_errors=True)


class Browser:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="chromium_profile_")
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()
        # The child finds its ends as descriptors 3 and 4 (copied first, so
        # that a pipe end that is 3 or 4 already is not lost, and so that
        # both are left open across exec).
        def fds():
            a, b = os.dup(to_chrome_r), os.dup(from_chrome_w)
            os.dup2(a, 3)
            os.dup2(b, 4)
        self.proc = subprocess.Popen([chromium(), *base_args(self.profile), "--remote-debugging-pipe",
                                      "about:blank"],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, preexec_fn=fds, close_fds=False)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.next_id = 0
        self.buffer = b""
        self.events = []
        self.session = None

    def close(self):
        try:
            self.send("Browser.close", session=False, wait=False)
        except OSError:
            pass
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.to_chrome)
        os.close(self.from_chrome)
        shutil.rmtree(self.profile, ignore_errors=True)

    def _message(self, deadline):
        while b"\0" not in self.buffer:
            if time.time() > deadline:
                raise TimeoutError("chromium did not answer")
            chunk = os.read(self.from_chrome, 1 << 16)
            if not chunk:
                raise EOFError("chromium ended")
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def send(self, method, params=None, session=True, wait=True, timeout=60):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self.to_chrome, json.dumps(msg).encode() + b"\0")
        if not wait:
            return None
        deadline = time.time() + timeout
        while True:
            m = self._message(deadline)
            if m.get("id") == self.next_id:
                if "error" in m:
                    raise RuntimeError("%s: %s" % (method, m["error"]))
                return m.get("result", {})
            self.events.append(m)

    def open(self, url, timeout=60):
        """A new page on url, attached; returns when the page has loaded."""
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        self.send("Page.enable")
        self.send("Runtime.enable")
        self.send("Page.navigate", {"url": url})
        deadline = time.time() + timeout
        while self.eval("document.readyState") != "complete" or self.eval("location.href") != url:
            if time.time() > deadline:
                raise TimeoutError("the page did not load: " + url)
            time.sleep(0.05)

    def eval(self, expression):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in r:
            raise RuntimeError("script failed: %s" % r["exceptionDetails"])
        return r["result"].get("value")

    def type(self, text):
        """Types into the focused element as a keyboard would (input events)."""
        for ch in text:
            self.send("Input.dispatchKeyEvent", {"type": "keyDown", "text": ch, "key": ch})
            self.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": ch})

    def width(self, pixels, mobile=True):
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": pixels, "height": 800, "deviceScaleFactor": 1, "mobile": mobile})

    def media(self, kind):
        self.send("Emulation.setEmulatedMedia", {"media": kind})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
