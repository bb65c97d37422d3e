"""The virtual desktop of the end-to-end test: an X server, a window manager, the program's
windows, the mouse and keys, and screenshots read back as pixels."""

import os
import re
import shutil
import subprocess
import time


class SkipTest(Exception):
    """The X server cannot start here: the test is skipped, not failed."""


class Failure(Exception):
    """A check failed; the text names the step and the screenshot."""


def need(tool):
    path = shutil.which(tool)
    if path is None:
        raise Failure(f"'{tool}' is not installed (scripts/setup installs it)")
    return path


class Desktop:
    def __init__(self, width, height, settings=None):
        """settings: environment variables of the desktop's own (the XDG folders)."""
        if shutil.which("Xvfb") is None:
            raise SkipTest("Xvfb is not installed")
        for tool in ("openbox", "xdotool", "xwininfo", "xprop", "import", "convert"):
            need(tool)
        self.width, self.height = width, height
        number = self.start_server(width, height)
        self.env = dict(os.environ, DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb", **(settings or {}))
        # A bare desktop: xdg-open takes the viewer registered in the settings' folders.
        for name in ("QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"):
            self.env.pop(name, None)
        self.wm = None
        deadline = time.monotonic() + 20
        while "_NET_SUPPORTING_WM_CHECK(WINDOW)" not in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False):
            if time.monotonic() > deadline:
                self.close()
                raise Failure("openbox did not start")
            # Started while the fresh server still settles, openbox may give up: start it again.
            if self.wm is None or self.wm.poll() is not None:
                self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
            time.sleep(0.2)

    def start_server(self, width, height):
        """Starts Xvfb on the first display number from 100 that no server holds; the number."""
        for number in range(100, 200):
            if os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            self.server = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 10
            while self.server.poll() is None and time.monotonic() < deadline:
                if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    return number
                time.sleep(0.05)
            if self.server.poll() is None:
                self.server.kill()
            self.server.wait()
        raise SkipTest("Xvfb did not start on any display from :100 to :199")

    def close(self):
        for process in (self.wm, self.server):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def run(self, argv, check=True):
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed: {done.stderr.strip()}")
        return done.stdout

    # ---- windows -------------------------------------------------------------------------

    def visible_windows(self, title_pattern):
        """Ids of the shown windows whose title matches, in the order the X server lists them."""
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", title_pattern], check=False)
        return [int(w) for w in out.split()]

    def geometry(self, window):
        """The window's inner area on the screen: (x, y, width, height)."""
        info = self.run(["xwininfo", "-id", str(window)])
        value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))

    def stacking(self):
        """Managed windows from bottom to top, as the window manager stacks them."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]

    def wait_window(self, title_pattern, seconds):
        deadline = time.monotonic() + seconds
        while True:
            found = self.visible_windows(title_pattern)
            if found:
                return found[-1]
            if time.monotonic() > deadline:
                return None
            time.sleep(0.1)

    def wait_gone(self, title_pattern, seconds):
        deadline = time.monotonic() + seconds
        while self.visible_windows(title_pattern):
            if time.monotonic() > deadline:
                return False
            time.sleep(0.1)
        return True

    # ---- input ---------------------------------------------------------------------------

    def move(self, window, x, y):
        self.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y)])

    def click(self, window, x, y, button=1, repeat=1):
        """A click, or with repeat 2 a double click (presses 80 ms apart)."""
        self.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "--repeat", str(repeat),
                  "--delay", "80", str(button)])

    def minimise(self, window):
        """What the window manager's minimise does: the window is asked to become an icon."""
        self.run(["xdotool", "windowminimize", str(window)])

    def keys(self, names):
        self.run(["xdotool", "key", "--delay", "60"] + list(names))

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "60", text])

    # ---- screenshots ---------------------------------------------------------------------

    def shot(self, path):
        self.run(["import", "-window", "root", path])
        return Picture.read(self, path)


class Picture:
    """A screenshot as RGB rows."""

    def __init__(self, path, width, height, pixels):
        self.path, self.width, self.height, self.pixels = path, width, height, pixels

    @staticmethod
    def read(desktop, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], env=desktop.env,
                              capture_output=True, timeout=30, check=True).stdout
        # P6, width, height, maximum value, one blank, then the RGB bytes.
        fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        width, height = int(fields.group(1)), int(fields.group(2))
        return Picture(path, width, height, data[fields.end():])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def region(self, rect):
        x, y, w, h = rect
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        for row in range(y0, y1):
            for col in range(x0, x1):
                yield self.pixel(col, row)
