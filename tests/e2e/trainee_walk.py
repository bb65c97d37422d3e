#!/usr/bin/env python3
"""End-to-end test: the real program on a copy of the sample product, on a virtual desktop
with a window manager, driven as a trainee would drive it. The walk (steps, checks, files) is
data: see sample_walk.json. Exit 0 passed, 1 failed, 77 skipped (no X server here)."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True

import desktop as desk  # noqa: E402
import file_checks  # noqa: E402
import screen_checks  # noqa: E402

SKIPPED = 77
# Build artefacts beside the program that the copy leaves out.
NOT_COPIED = {"CMakeFiles", "cmake_install.cmake", "CTestTestfile.cmake", "Makefile"}


def substitute(value, args):
    """${name} in the routine's strings becomes the caller's value (typed when it is all)."""
    if isinstance(value, str):
        whole = re.fullmatch(r"\$\{(\w+)\}", value)
        if whole:
            return args[whole.group(1)]
        return re.sub(r"\$\{(\w+)\}", lambda m: str(args[m.group(1)]), value)
    if isinstance(value, list):
        return [substitute(v, args) for v in value]
    if isinstance(value, dict):
        return {k: substitute(v, args) for k, v in value.items()}
    return value


def expand(steps, routines, args=None):
    for step in steps:
        step = substitute(step, args) if args else step
        if step.get("do") == "call":
            yield from expand(routines[step["routine"]], routines, step.get("args", {}))
        else:
            yield step


def copy_product(source, target):
    """The sample product as it ships: its own users, groups and INI files."""
    if os.path.exists(target):
        shutil.rmtree(target)
    os.makedirs(target)
    for name in os.listdir(source):
        if name in NOT_COPIED or name.endswith(".a"):
            continue
        path = os.path.join(source, name)
        (shutil.copytree if os.path.isdir(path) else shutil.copy2)(path, os.path.join(target, name))


# Stands in for the desktop's opener (xdg-open) and the viewer it starts: records each
# document it is asked to open, then shows a window titled as a PDF viewer titles it (the
# document's /Title, else its file name). Once a file "viewer" stands beside it, it hands each
# document on to the desktop's own opener instead, which starts the viewer registered there.
OPENER = r"""#!/usr/bin/env python3
import binascii, os, re, sys
document = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "opened.txt"), "a") as record:
    record.write(document + "\n")
if os.path.exists(os.path.join(here, "viewer")):
    path = [p for p in os.environ.get("PATH", "").split(os.pathsep) if p and os.path.abspath(p) != here]
    os.environ["PATH"] = os.pathsep.join(path)
    os.execvp("xdg-open", ["xdg-open", document])
with open(document, "rb") as f:
    found = re.search(rb"/Title <FEFF([0-9A-Fa-f]*)>", f.read())
title = binascii.unhexlify(found.group(1)).decode("utf-16-be") if found else os.path.basename(document)
os.execvp("xmessage", ["xmessage", "-title", title + " - stand-in viewer", document])
"""


def install_opener(folder):
    """The stand-in opener in its own folder, which goes first on the program's PATH."""
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "xdg-open")
    with open(path, "w") as f:
        f.write(OPENER)
    os.chmod(path, 0o755)
    for name in ("opened.txt", "viewer"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    return os.path.join(folder, "opened.txt")


def desktop_settings(folder):
    """The desktop's settings of the program and the viewers it starts: in folders of the
    walk's own, so that registering a viewer changes nothing for the machine's user."""
    settings = {"XDG_CONFIG_HOME": os.path.join(folder, "config"), "XDG_DATA_HOME": os.path.join(folder, "data")}
    shutil.rmtree(folder, ignore_errors=True)
    for path in settings.values():
        os.makedirs(path)
    return settings


def use_desktop_viewer(desktop, opener, program, desktop_file):
    """From now on the opener hands documents to xdg-open, with the viewer (a Debian package's
    program and its desktop file) registered for PDF documents."""
    desk.need(program)
    desktop.run(["xdg-mime", "default", desktop_file, "application/pdf"])
    if desktop.run(["xdg-mime", "query", "default", "application/pdf"]).strip() != desktop_file:
        raise desk.Failure(f"xdg-mime does not name {desktop_file} for PDF documents")
    with open(os.path.join(opener, "viewer"), "w") as f:
        f.write(desktop_file + "\n")


def read_lines(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return f.read().splitlines()


class Walk:
    def __init__(self, desktop, walk, shots, product=None, opened=None):
        self.desktop, self.walk, self.shots = desktop, walk, shots
        self.product, self.opened = product, opened
        self.windows = {}
        self.named_shots = {}
        self.number = 0

    def pattern(self, name):
        return self.walk["windows"].get(name, name)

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
        d = self.desktop
        kind = step["do"]
        if kind == "wait":
            found = d.wait_window(self.pattern(step["window"]), step.get("seconds", 20))
            if found is None:
                raise desk.Failure(f"no window '{self.pattern(step['window'])}' appeared")
            self.windows[step.get("as", step["window"])] = found
            time.sleep(step.get("settle", 0.4))
        elif kind == "gone":
            if not d.wait_gone(self.pattern(step["window"]), step.get("seconds", 10)):
                raise desk.Failure(f"the window '{self.pattern(step['window'])}' is still shown")
        elif kind == "click":
            x, y = step["at"]
            d.click(self.window(step["window"]), x, y, step.get("button", 1), step.get("repeat", 1))
            time.sleep(step.get("settle", 0.4))
        elif kind == "hover":
            x, y = step["at"]
            d.move(self.window(step["window"]), x, y)
            time.sleep(step.get("settle", 0.4))
        elif kind == "minimise":
            d.minimise(self.window(step["window"]))
            time.sleep(step.get("settle", 1))
        elif kind == "key":
            d.keys(step["keys"])
            time.sleep(step.get("settle", 0.4))
        elif kind == "type":
            d.type(step["text"])
        elif kind == "sleep":
            time.sleep(step["seconds"])
        elif kind == "shot":
            self.shot(step)
        elif kind == "until":
            # Screenshots until the checks hold: the scene plays at its own pace.
            deadline = time.monotonic() + step.get("seconds", 20)
            while True:
                try:
                    self.shot(step)
                    break
                except desk.Failure:
                    if time.monotonic() > deadline:
                        raise
                    time.sleep(0.3)
        elif kind == "count":
            time.sleep(step.get("settle", 0))
            found = len(d.visible_windows(self.pattern(step["window"])))
            if found != step["equals"]:
                raise desk.Failure(f"{found} windows '{self.pattern(step['window'])}' are shown, not {step['equals']}")
        elif kind == "opened":
            # The documents the opener was asked for, each once, in this order.
            deadline = time.monotonic() + step.get("seconds", 10)
            wanted = step["documents"]
            while True:
                opened = read_lines(self.opened)
                if len(opened) >= len(wanted) or time.monotonic() > deadline:
                    break
                time.sleep(0.2)
            time.sleep(step.get("settle", 0.5))
            opened = read_lines(self.opened)
            if len(opened) != len(wanted) or not all(o.endswith(w) for o, w in zip(opened, wanted)):
                raise desk.Failure(f"the opener was asked for {opened}, not {wanted}")
        elif kind == "viewer":
            use_desktop_viewer(self.desktop, os.path.dirname(self.opened), step["program"], step["desktop_file"])
        elif kind == "rename":
            os.rename(os.path.join(self.product, step["from"]), os.path.join(self.product, step["to"]))
        elif kind == "exit":
            return
        else:
            raise desk.Failure(f"unknown step kind '{kind}'")

    def shot(self, step):
        path = os.path.join(self.shots, f"{self.number:03d}-{step['name']}.png")
        picture = self.desktop.shot(path)
        self.named_shots[step["name"]] = picture
        for check in step.get("checks", []):
            reason = self.check(check, picture)
            if reason:
                raise desk.Failure(f"{reason} (screenshot {path})")

    def check(self, check, picture):
        if "on_top" in check:
            name = check["on_top"]
            self.windows[name] = self.desktop.wait_window(self.pattern(name), 5) or self.windows.get(name)
            if self.windows[name] is None:
                return f"no window '{self.pattern(name)}' is shown"
            # The screen before the window opened; a covered window leaves it unchanged.
            over = self.named_shots.get(check["over"]) if "over" in check else None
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
        return f"unknown check {check}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--sample", required=True, help="the folder the build put the sample product in")
    parser.add_argument("--walk", required=True)
    parser.add_argument("--out", required=True)
    options = parser.parse_args()
    with open(options.walk) as f:
        walk = json.load(f)
    started = time.monotonic()

    product = os.path.join(options.out, "product")
    shots = os.path.join(options.out, "screenshots")
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    print(f"e2e: screenshots in {shots}", flush=True)
    try:
        display = desk.Desktop(*walk["screen"], desktop_settings(os.path.join(options.out, "xdg")))
    except desk.SkipTest as skip:
        print(f"e2e: SKIPPED: {skip}; the end-to-end test needs a virtual X server (Xvfb)")
        return SKIPPED
    except desk.Failure as failure:
        print(f"e2e: FAILED before the first step: {failure}")
        return 1
    program = None
    opener = os.path.join(options.out, "opener")
    runner = Walk(display, walk, shots, product, install_opener(opener))
    step = {"say": "start"}
    try:
        copy_product(options.sample, product)
        shutil.copy2(options.program, os.path.join(product, os.path.basename(options.program)))
        log = open(os.path.join(options.out, "program.log"), "w")
        env = dict(display.env, SDL_AUDIODRIVER="dummy", PATH=opener + os.pathsep + display.env.get("PATH", ""))
        program = subprocess.Popen([os.path.join(".", os.path.basename(options.program))], cwd=product, env=env,
                                   stdout=log, stderr=subprocess.STDOUT)
        for step in expand(walk["steps"], walk.get("routines", {})):
            runner.number += 1
            step.setdefault("say", step.get("name", step["do"] + " " + str(step.get("window", ""))))
            if program.poll() is not None and step["do"] != "exit":
                raise desk.Failure(f"the program ended (status {program.returncode}) before this step")
            runner.run_step(step)
            if step["do"] == "exit":
                program.wait(step.get("seconds", 20))
        step = {"say": "files afterwards"}
        for spec in walk.get("files", []):
            reason = file_checks.CHECKS[spec["check"]](product, spec)
            if reason:
                raise desk.Failure(reason)
    except subprocess.TimeoutExpired:
        print(f"e2e: FAILED at step {runner.number} ({step.get('say', step['do'])}): the program did not end")
        return 1
    except desk.Failure as failure:
        print(f"e2e: FAILED at step {runner.number} ({step.get('say', step['do'])}): {failure}")
        return 1
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        display.close()
    print(f"e2e: passed {runner.number} steps and {len(walk.get('files', []))} file checks "
          f"in {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
