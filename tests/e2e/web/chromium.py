"""Headless Chromium driven through the DevTools protocol, with nothing but Python's
standard library: the browser reads commands from file descriptor 3 and answers on 4
(--remote-debugging-pipe), one JSON message each, ended by a NUL byte.

    with Chromium() as browser:
        page = browser.new_page(1280, 800)
        page.goto(url)
        page.wait_for("window.morvaPage && morvaPage.frames > 0")
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


class BrowserError(Exception):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Chromium:
    def __init__(self, executable=None, timeout=60):
        self.executable = executable or find_chromium()
        if not self.executable:
            raise BrowserError("no chromium found (Debian's package: chromium)")
        self.timeout = timeout
        self._next_id = 0
        self._answers = {}
        self._events = []
        self._cond = threading.Condition()
        self._closed = False

    def __enter__(self):
        self.profile = tempfile.mkdtemp(prefix="morva-chromium-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def child_fds():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        args = [self.executable, "--headless=new", "--remote-debugging-pipe", "--disable-gpu",
                "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-extensions",
                "--disable-default-apps", "--mute-audio", "--no-sandbox", "--disable-dev-shm-usage",
                # Timers and frames run on in a page nobody looks at.
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows",
                "--user-data-dir=" + self.profile, "about:blank"]
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(self.profile, "stderr.log"), "wb"),
                                        preexec_fn=child_fds, pass_fds=(3, 4), close_fds=True)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        return self

    def __exit__(self, *exc):
        try:
            self.send("Browser.close", timeout=10)
        except BrowserError:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read(self):
        pending = b""
        while True:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                break
            pending += chunk
            while b"\0" in pending:
                raw, pending = pending.split(b"\0", 1)
                message = json.loads(raw)
                with self._cond:
                    if "id" in message:
                        self._answers[message["id"]] = message
                    else:
                        self._events.append(message)
                    self._cond.notify_all()
        with self._cond:
            self._closed = True
            self._cond.notify_all()

    def send(self, method, params=None, session=None, timeout=None):
        with self._cond:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._to_browser, data):]
        deadline = time.monotonic() + (timeout or self.timeout)
        with self._cond:
            while ident not in self._answers:
                left = deadline - time.monotonic()
                if self._closed or left <= 0:
                    raise BrowserError(method + (": the browser went away" if self._closed else ": no answer"))
                self._cond.wait(left)
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise BrowserError("%s: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    def events(self, method, session=None):
        with self._cond:
            return [e["params"] for e in self._events
                    if e.get("method") == method and (session is None or e.get("sessionId") == session)]

    def wait_event(self, method, session=None, after=0, timeout=None):
        """The first event `method` of the session after the first `after` of them."""
        deadline = time.monotonic() + (timeout or self.timeout)
        with self._cond:
            while True:
                seen = [e["params"] for e in self._events
                        if e.get("method") == method and (session is None or e.get("sessionId") == session)]
                if len(seen) > after:
                    return seen[after]
                left = deadline - time.monotonic()
                if self._closed or left <= 0:
                    raise BrowserError("no " + method)
                self._cond.wait(left)

    def new_page(self, width, height, mobile=False, touch=False, scale=1):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, session)
        page.send("Page.enable")
        page.send("Runtime.enable")
        page.send("Emulation.setFocusEmulationEnabled", {"enabled": True})
        page.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})
        if touch:
            page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
            page.send("Emulation.setEmitTouchEventsForMouse", {"enabled": True, "configuration": "mobile"})
        return page


class Page:
    def __init__(self, browser, session):
        self.browser = browser
        self.session = session

    def send(self, method, params=None, timeout=None):
        return self.browser.send(method, params, self.session, timeout)

    def before_each_document(self, source):
        """Runs `source` in every document of the page before its own scripts."""
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def goto(self, url):
        loads = len(self.browser.events("Page.loadEventFired", self.session))
        self.send("Page.navigate", {"url": url})
        self.browser.wait_event("Page.loadEventFired", self.session, after=loads)

    def reload(self, ignore_cache=True):
        """Reloads; `ignore_cache` also passes by a service worker, as Shift+reload does."""
        loads = len(self.browser.events("Page.loadEventFired", self.session))
        self.send("Page.reload", {"ignoreCache": ignore_cache})
        self.browser.wait_event("Page.loadEventFired", self.session, after=loads)

    def evaluate(self, expression, timeout=None):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise BrowserError("in the page: " + str(text))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60, what=None):
        """Evaluates `expression` until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        problem = ""
        while True:
            try:
                value = self.evaluate(expression)
                if value:
                    return value
            except BrowserError as e:  # a page between two documents, or not there yet
                problem = " (%s)" % e
            if time.monotonic() > deadline:
                raise BrowserError("timed out waiting for " + (what or expression) + problem)
            time.sleep(0.05)

    def console(self):
        out = []
        for e in self.browser.events("Runtime.consoleAPICalled", self.session):
            out.append(" ".join(str(a.get("value", a.get("description", ""))) for a in e["args"]))
        for e in self.browser.events("Runtime.exceptionThrown", self.session):
            d = e["exceptionDetails"]
            out.append("exception: " + str(d.get("exception", {}).get("description") or d.get("text")))
        return out

    def key(self, code, key, key_code, text=None, modifiers=0, up=True, location=0):
        """A key pressed (and released) as the keyboard would: the browser's own events,
        default actions and all. `modifiers`: 1 Alt, 2 Ctrl, 4 Meta, 8 Shift."""
        down = {"type": "keyDown" if text else "rawKeyDown", "code": code, "key": key,
                "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code,
                "modifiers": modifiers, "location": location}
        if text:
            down["text"] = text
            down["unmodifiedText"] = text
        self.send("Input.dispatchKeyEvent", down)
        if up:
            self.send("Input.dispatchKeyEvent", {"type": "keyUp", "code": code, "key": key,
                                                 "windowsVirtualKeyCode": key_code,
                                                 "nativeVirtualKeyCode": key_code,
                                                 "modifiers": modifiers, "location": location})

    def insert_text(self, text):
        self.send("Input.insertText", {"text": text})

    def tap(self, x, y):
        for kind in ("touchStart", "touchEnd"):
            points = [{"x": x, "y": y}] if kind == "touchStart" else []
            self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                   "clickCount": 1})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def center_of(self, selector):
        """The middle of an element, in the page's CSS pixels."""
        box = self.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                            " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))
        return box[0], box[1]
