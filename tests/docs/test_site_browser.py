#!/usr/bin/python3
"""Serves the built guide on 127.0.0.1 with Python's http.server and opens it in
headless Chromium, driven through its DevTools pipe: the home page renders
with its title and navigation, and a search (material's ?q=) lists results
(the search needs HTTP: its index is fetched by a worker). The screenshots
of both are kept in OUT_DIR.

usage: test_site_browser.py SITE_DIR OUT_DIR
"""

import base64
import json
import os
import select
import subprocess
import sys
import tempfile
import time

WORD = "spinup"
NAV = ["Getting started", "Inputs and parameters", "Batch and Slurm", "Reproducibility", "Speed"]


class Browser:
    """Headless Chromium on a DevTools pipe (its fd 3 reads, fd 4 writes)."""

    def __init__(self, profile):
        to_browser, self.send_fd = os.pipe()
        self.recv_fd, from_browser = os.pipe()
        command = ("exec chromium --headless --no-sandbox --disable-gpu --remote-debugging-pipe "
                   f"--user-data-dir='{profile}' --window-size=1280,900 --hide-scrollbars "
                   f"about:blank 3<&{to_browser} 4>&{from_browser}")
        self.process = subprocess.Popen(["bash", "-c", command], pass_fds=(to_browser, from_browser),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser)
        os.close(from_browser)
        self.buffer = b""
        self.last = 0
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]

    def call(self, method, session=None, **params):
        self.last += 1
        message = {"id": self.last, "method": method, "params": params}
        if session or getattr(self, "session", None):
            message["sessionId"] = session or self.session
        os.write(self.send_fd, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.buffer:
                if not select.select([self.recv_fd], [], [], 30)[0]:
                    sys.exit(f"chromium did not answer {method} within 30 s")
                chunk = os.read(self.recv_fd, 1 << 16)
                if not chunk:
                    sys.exit(f"chromium ended while waiting for {method}")
                self.buffer += chunk
            line, self.buffer = self.buffer.split(b"\0", 1)
            reply = json.loads(line)
            if reply.get("id") == self.last:
                if "error" in reply:
                    sys.exit(f"{method}: {reply['error']}")
                return reply["result"]

    def value(self, expression):
        return self.call("Runtime.evaluate", expression=expression,
                         returnByValue=True)["result"].get("value")

    def open(self, url, ready, seconds=20):
        """Opens url and waits until the expression ready is true; False if it never is."""
        self.call("Page.navigate", url=url)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.value(ready):
                return True
            time.sleep(0.1)
        return False

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.call("Browser.close")
        except SystemExit:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def main():
    site, out = (os.path.abspath(a) for a in sys.argv[1:3])
    os.makedirs(out, exist_ok=True)
    server = subprocess.Popen(["/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind",
                               "127.0.0.1", "--directory", site],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    failures = []
    try:
        # "Serving HTTP on 127.0.0.1 port PORT (http://127.0.0.1:PORT/) ..."
        words = server.stdout.readline().split()
        if "port" not in words:
            sys.exit(f"http.server did not start: {' '.join(words)}")
        base = f"http://127.0.0.1:{words[words.index('port') + 1]}/"
        with tempfile.TemporaryDirectory() as profile:
            browser = Browser(profile)
            try:
                if not browser.open(base + "index.html", "document.querySelector('.md-nav') !== null"):
                    failures.append("the home page shows no navigation")
                browser.screenshot(os.path.join(out, "home.png"))
                title = browser.value("document.title")
                nav = browser.value("document.querySelector('.md-nav').innerText")
                if title != "Pindor":
                    failures.append(f"the home page's title is {title!r}, not 'Pindor'")
                for entry in NAV:
                    if entry not in (nav or ""):
                        failures.append(f"the navigation has no {entry!r}")
                found = browser.open(base + f"index.html?q={WORD}",
                                     "document.querySelectorAll('.md-search-result__item').length > 0")
                browser.screenshot(os.path.join(out, "search.png"))
                if not found:
                    meta = browser.value("document.querySelector('.md-search-result__meta').innerText")
                    failures.append(f"a search for {WORD!r} lists no page ({meta!r})")
                else:
                    pages = browser.value("[...document.querySelectorAll("
                                          "'.md-search-result__item a')].map(a => a.href)")
                    if not any("spinup.html" in p for p in pages):
                        failures.append(f"a search for {WORD!r} does not list spinup.html: {pages}")
            finally:
                browser.close()
    finally:
        server.terminate()
        server.wait(timeout=10)
    if failures:
        sys.exit("\n".join(failures))
    print(f"the guide renders at {base}; screenshots in {out}")


if __name__ == "__main__":
    main()
