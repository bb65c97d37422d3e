"""The virtual desktop of the end-to-end test: an X server, a window manager, the program's
windows, the mouse and keys, and screenshots read back as pixels."""

import os
import re
import select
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
    def __init__(self, width, height, settings=None, window_manager="openbox"):
        """settings: environment variables of the desktop's own (the XDG folders)."""
        if shutil.which("Xvfb") is None:
            raise SkipTest("Xvfb is not installed")
        for tool in (window_manager, "xdotool", "xwininfo", "xprop", "import", "convert"):
            need(tool)
        self.width, self.height = width, height
        self.wm = None
        number = self.start_server(width, height)
        self.env = dict(os.environ, DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb", **(settings or {}))
        # A bare desktop: xdg-open takes the viewer registered in the settings' folders.
        for name in ("QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"):
            self.env.pop(name, None)
        deadline = time.monotonic() + 20
        check = ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]
        while "_NET_SUPPORTING_WM_CHECK(WINDOW)" not in self.run(check, check=False):
            if time.monotonic() > deadline:
                self.close()
                raise Failure(f"{window_manager} did not start")
            # Started while the fresh server still settles, a window manager may give up: start it again.
            if self.wm is None or self.wm.poll() is not None:
                self.wm = subprocess.Popen([window_manager], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
            time.sleep(0.2)

    def start_server(self, width, height):
        """Starts Xvfb on a display it finds free itself, which no other server, walk or test
        started beside this one can take at the same time; the display's number."""
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        # The number comes once the server takes connections; an end of file says it gave up.
        text = b""
        with os.fdopen(read, "rb", buffering=0) as numbers:
            deadline = time.monotonic() + 30
            while not text.endswith(b"\n") and time.monotonic() < deadline:
                if select.select([numbers], [], [], 0.5)[0]:
                    piece = numbers.read(16)
                    if not piece:
                        break
                    text += piece
        if not text.strip().isdigit():
            self.close()
            raise SkipTest("Xvfb did not start")
        return int(text)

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

    def visible_windows(self, finder):
        """Ids of the shown windows the finder names, in the order the X server lists them: a
        title pattern, or for windows without a title {"class": pattern} with "type" (an atom of
        _NET_WM_WINDOW_TYPE: a splash) or "unmanaged" (the window manager does not frame it: a
        menu)."""
        if isinstance(finder, str):
            out = self.run(["xdotool", "search", "--onlyvisible", "--name", finder], check=False)
            return [int(w) for w in out.split()]
        out = self.run(["xdotool", "search", "--onlyvisible", "--class", finder.get("class", ".")], check=False)
        found = [int(w) for w in out.split()]
        if "type" in finder:
            found = [w for w in found
                     if finder["type"] in self.run(["xprop", "-id", str(w), "_NET_WM_WINDOW_TYPE"], check=False)]
        if finder.get("unmanaged"):
            found = [w for w in found
                     if "Override Redirect State: yes" in self.run(["xwininfo", "-id", str(w)], check=False)]
        return found

    def geometry(self, window):
        """The window's inner area on the screen: (x, y, width, height)."""
        info = self.run(["xwininfo", "-id", str(window)])
        value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))

    def title(self, window):
        return self.run(["xdotool", "getwindowname", str(window)], check=False).strip() if window else ""

    def active_window(self):
        """The window the window manager gave the input focus; None when there is none."""
        out = self.run(["xdotool", "getactivewindow"], check=False).strip()
        return int(out) if out.isdigit() else None

    def stacking(self):
        """Managed windows from bottom to top, as the window manager stacks them."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]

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
        """Each key, or chord of modifiers and a key, as a person types it: the modifiers held a
        moment before the key (a chord sent at once is sometimes not taken for one)."""
        for name in names:
            *modifiers, key = name.split("+")
            for modifier in modifiers:
                self.run(["xdotool", "keydown", modifier])
            if modifiers:
                time.sleep(0.1)
            self.run(["xdotool", "key", key])
            for modifier in reversed(modifiers):
                self.run(["xdotool", "keyup", modifier])
            time.sleep(0.06)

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

    def region(self, rect):
        """The area's pixels as (r, g, b), row by row; the part off the screen left out."""
        x, y, w, h = rect
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        for row in range(y0, y1):
            line = self.pixels[(row * self.width + x0) * 3:(row * self.width + x1) * 3]
            yield from zip(line[0::3], line[1::3], line[2::3])
