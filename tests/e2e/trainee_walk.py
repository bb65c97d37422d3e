#!/usr/bin/env python3
"""End-to-end test: the real program on a copy of the sample product, on a virtual desktop
with a window manager, driven as a trainee would drive it. A walk (steps, checks, files) is
data: one file in walks/, on the windows and routines of sample_desktop.json. Each walk has a
desktop, a program and a copy of the sample of its own, so walks run side by side.
Exit 0 passed, 1 failed, 77 skipped (no X server here)."""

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
import document_opener  # noqa: E402
import file_checks  # noqa: E402
from walk_steps import Walk  # noqa: E402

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


def load_walk(path):
    """A walk's data on the screen, windows and routines of the file it uses, which its own
    windows and routines extend."""
    with open(path) as f:
        walk = json.load(f)
    if "uses" in walk:
        base = load_walk(os.path.join(os.path.dirname(path), walk.pop("uses")))
        for key in ("windows", "routines"):
            walk[key] = {**base.get(key, {}), **walk.get(key, {})}
        for key, value in base.items():
            walk.setdefault(key, value)
    return walk


def start_program(options, desktop, product, opener, out):
    """The program, copied into the product's folder as it ships there, started from it."""
    name = os.path.basename(options.program)
    shutil.copy2(options.program, os.path.join(product, name))
    env = dict(desktop.env, SDL_AUDIODRIVER="dummy", PATH=opener + os.pathsep + desktop.env.get("PATH", ""))
    with open(os.path.join(out, "program.log"), "w") as log:
        return subprocess.Popen([os.path.join(".", name)], cwd=product, env=env, stdout=log,
                                stderr=subprocess.STDOUT)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--sample", required=True, help="the folder the build put the sample product in")
    parser.add_argument("--walk", required=True)
    parser.add_argument("--out", required=True)
    options = parser.parse_args()
    walk = load_walk(options.walk)
    started = time.monotonic()

    product = os.path.join(options.out, "product")
    shots = os.path.join(options.out, "screenshots")
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    print(f"e2e: screenshots in {shots}", flush=True)
    try:
        display = desk.Desktop(*walk["screen"], document_opener.desktop_settings(os.path.join(options.out, "xdg")),
                               walk.get("window_manager", "openbox"))
    except desk.SkipTest as skip:
        print(f"e2e: SKIPPED: {skip}; the end-to-end test needs a virtual X server (Xvfb)")
        return SKIPPED
    except desk.Failure as failure:
        print(f"e2e: FAILED before the first step: {failure}")
        return 1
    opener = os.path.join(options.out, "opener")
    runner = Walk(display, walk, shots, product, document_opener.install_opener(opener))
    step = {"say": "start"}

    def numbered(steps):
        for step in expand(steps, walk.get("routines", {})):
            runner.number += 1
            step.setdefault("say", step.get("name", f"{step['do']} {step.get('window', step.get('keys', ''))}"))
            print(f"e2e: {time.monotonic() - started:5.1f} s  {runner.number:3d} {step['say']}", flush=True)
            yield step

    try:
        copy_product(options.sample, product)
        # What the product's folder holds before the program starts (a file as another program saved it).
        for step in numbered(walk.get("before", [])):
            runner.run_step(step)
        runner.program = start_program(options, display, product, opener, options.out)
        for step in numbered(walk["steps"]):
            if runner.program.poll() is not None and step["do"] != "exit":
                raise desk.Failure(f"the program ended (status {runner.program.returncode}) before this step")
            runner.run_step(step)
        step = {"say": "files afterwards"}
        for spec in walk.get("files", []):
            reason = file_checks.CHECKS[spec["check"]](product, spec)
            if reason:
                raise desk.Failure(reason)
    except subprocess.TimeoutExpired:
        print(f"e2e: FAILED at step {runner.number} ({step['say']}): the program did not end")
        return 1
    except desk.Failure as failure:
        print(f"e2e: FAILED at step {runner.number} ({step['say']}): {failure}")
        return 1
    finally:
        # A walk that does not end the program leaves it to be ended here.
        if runner.program is not None and runner.program.poll() is None:
            runner.program.kill()
            runner.program.wait()
        display.close()
    print(f"e2e: passed {runner.number} steps and {len(walk.get('files', []))} file checks "
          f"in {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
