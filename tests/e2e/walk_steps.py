"""The kinds of a walk's steps ("do"), each a method of Walk, and the checks of its
screenshots. Every step that looks at the screen waits, within its bound, for what it looks
for: the program draws and answers at its own pace."""

import os
import time

import desktop as desk
import document_opener
import screen_checks


def settle_on(probe, seconds, hold=0, pause=0.1):
    """Asks the probe (None when what it looks for holds, else the reason) until it has held
    for `hold` seconds on end; fails with the last reason when `seconds` pass first."""
    deadline = time.monotonic() + seconds + hold
    since = None
    while True:
        reason = probe()
        now = time.monotonic()
        if reason is None:
            since = now if since is None else since
            if now - since >= hold:
                return
        else:
            since = None
        if now > deadline:
            raise desk.Failure(reason if reason is not None else f"it held for less than {hold} s")
        time.sleep(pause)


class Walk:
    """The walk's steps, one method per kind ("do"); the program runs beside it."""

    def __init__(self, desktop, walk, shots, product, opened):
        self.desktop, self.walk, self.shots = desktop, walk, shots
        self.product, self.opened = product, opened
        self.program = None
        self.windows = {}
        self.named_shots = {}
        self.number = 0

    def pattern(self, name):
        return self.walk["windows"].get(name, name)

    def describe(self, name):
        pattern = self.pattern(name)
        return name if pattern == name else f"{name} ({pattern})"

    def shown(self, name):
        """The shown windows of the name's title (or class and type)."""
        return self.desktop.visible_windows(self.pattern(name))

    def window(self, name):
        if name not in self.windows:
            raise desk.Failure(f"window '{name}' was not waited for")
        return self.windows[name]

    def rect(self, check):
        x, y, w, h = check["rect"]
        if "window" in check:
            wx, wy, _, _ = self.desktop.geometry(self.window(check["window"]))
            x, y = x + wx, y + wy
        return x, y, w, h

    def run_step(self, step):
        action = getattr(self, "do_" + step["do"], None)
        if action is None:
            raise desk.Failure(f"unknown step kind '{step['do']}'")
        action(step)
        # Where nothing on the screen tells that an input was taken (two clicks that must not
        # make a double click), the step says how long to leave it.
        time.sleep(step.get("pause", 0))

    # ---- windows -------------------------------------------------------------------------

    def do_wait(self, step):
        """A window of the title appears; with "besides", one other than the windows named."""
        name = step["window"]
        known = {self.windows.get(other) for other in step.get("besides", [])}
        found = []

        def appeared():
            found[:] = [w for w in self.shown(name) if w not in known]
            return None if found else f"no window '{self.describe(name)}' appeared"

        settle_on(appeared, step.get("seconds", 20))
        self.windows[step.get("as", step["window"])] = found[-1]

    def do_gone(self, step):
        name = step["window"]
        settle_on(lambda: f"the window '{self.describe(name)}' is still shown" if self.shown(name) else None,
                  step.get("seconds", 10))

    def do_count(self, step):
        """So many windows of the title are shown, and with "hold" stay so that long: what a
        window that must come back or must not appear needs."""
        name, wanted = step["window"], step["equals"]

        def counted():
            found = len(self.shown(name))
            return None if found == wanted else f"{found} windows '{self.describe(name)}' are shown, not {wanted}"

        settle_on(counted, step.get("seconds", 10), step.get("hold", 0))

    # ---- input ---------------------------------------------------------------------------

    def do_click(self, step):
        x, y = step["at"]
        self.desktop.click(self.window(step["window"]), x, y, step.get("button", 1), step.get("repeat", 1))

    def do_hover(self, step):
        x, y = step["at"]
        self.desktop.move(self.window(step["window"]), x, y)

    def do_minimise(self, step):
        self.desktop.minimise(self.window(step["window"]))

    def focus(self, step):
        """Keys go to the window with the focus: with "to", that window has it first (the one
        waited for under that name while it is shown, else one of the name's title)."""
        if "to" not in step:
            return
        name = step["to"]

        def focused():
            active = self.desktop.active_window()
            if active is not None and (active == self.windows.get(name) or active in self.shown(name)):
                return None
            return f"the window '{self.describe(name)}' does not have the focus: {self.desktop.title(active)!r} has it"

        settle_on(focused, step.get("seconds", 10))

    def do_key(self, step):
        self.focus(step)
        self.desktop.keys(step["keys"])

    def do_type(self, step):
        self.focus(step)
        self.desktop.type(step["text"])

    # ---- screenshots ---------------------------------------------------------------------

    def do_shot(self, step):
        """A screenshot, taken again until its checks hold: the program draws at its own pace."""
        path = os.path.join(self.shots, f"{self.number:03d}-{step['name']}.png")

        def taken():
            picture = self.desktop.shot(path)
            self.named_shots[step["name"]] = picture
            for check in step.get("checks", []):
                reason = self.check(check, picture)
                if reason:
                    return f"{reason} (screenshot {path})"
            return None

        settle_on(taken, step.get("seconds", 20), pause=0.3)

    def check(self, check, picture):
        if "on_top" in check:
            name = check["on_top"]
            found = self.shown(name)
            self.windows[name] = found[-1] if found else self.windows.get(name)
            if self.windows[name] is None:
                return f"no window '{self.describe(name)}' is shown"
            # The screen before the window opened; a covered window leaves it unchanged.
            over = None
            if "over" in check:
                if check["over"] not in self.named_shots:
                    raise desk.Failure(f"no screenshot '{check['over']}' was taken before")
                over = self.named_shots[check["over"]]
            reason = screen_checks.on_top(self.desktop, picture, over, self.windows[name])
            return reason and f"'{name}' is not on top: {reason}"
        if "min_width" in check:
            _, _, width, _ = self.desktop.geometry(self.window(check["window"]))
            if width < check["min_width"]:
                return f"'{check['window']}' is {width} pixels wide, narrower than {check['min_width']}"
            return None
        rect = self.rect(check)
        if "readable" in check:
            return screen_checks.readable(picture, rect, check.get("min", 20))
        if "painted" in check:
            return screen_checks.painted(picture, rect, check["painted"], check.get("max_share", 0.5))
        if "colour" in check:
            return screen_checks.shows_colour(picture, rect, check["colour"], check.get("min", 6),
                                              check.get("tolerance", 24))
        if "no_colour" in check:
            return screen_checks.lacks_colour(picture, rect, check["no_colour"], check.get("max", 0))
        raise desk.Failure(f"unknown check {check}")

    # ---- documents and files -------------------------------------------------------------

    def do_opened(self, step):
        """The documents the opener was asked for, each once, in this order: the list is
        complete and, for "hold" seconds, grows no further."""
        wanted = step["documents"]

        def asked():
            opened = document_opener.read_lines(self.opened)
            if len(opened) == len(wanted) and all(o.endswith(w) for o, w in zip(opened, wanted)):
                return None
            return f"the opener was asked for {opened}, not {wanted}"

        settle_on(asked, step.get("seconds", 10), step.get("hold", 1))

    def do_viewer(self, step):
        document_opener.use_desktop_viewer(self.desktop, os.path.dirname(self.opened), step["program"],
                                           step["desktop_file"])

    def do_save(self, step):
        """A file of the product's folder written as an editor on Windows saves it: UTF-8 with
        a byte-order mark, CR LF line ends."""
        text = "".join(line + "\r\n" for line in step["lines"])
        with open(os.path.join(self.product, step["file"]), "wb") as f:
            f.write(b"\xef\xbb\xbf" + text.encode("utf-8"))

    def do_rename(self, step):
        os.rename(os.path.join(self.product, step["from"]), os.path.join(self.product, step["to"]))

    def do_exit(self, step):
        """The program ends by itself."""
        self.program.wait(step.get("seconds", 20))
