#!/usr/bin/env python3
"""End-to-end test: the real program on a copy of the sample product whose own text files
(its INI file, a group's INI file, the gas list) were saved as an editor on Windows saves
them: UTF-8 with a byte-order mark, CR LF line ends, a key on the first line. The walk is
notepad_walk.json, run by trainee_walk.py; its "notepad_files" are written over the copy
before the program starts. Exit 0 passed, 1 failed, 77 skipped (no X server here)."""

import argparse
import json
import os
import sys

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True

import trainee_walk  # noqa: E402


def save_as_notepad(product, files):
    for spec in files:
        text = "".join(line + "\r\n" for line in spec["lines"])
        with open(os.path.join(product, spec["file"]), "wb") as f:
            f.write(b"\xef\xbb\xbf" + text.encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--walk", required=True)
    options, _ = parser.parse_known_args()
    with open(options.walk) as f:
        files = json.load(f)["notepad_files"]
    copy = trainee_walk.copy_product

    def copy_and_save(source, target):
        copy(source, target)
        save_as_notepad(target, files)

    trainee_walk.copy_product = copy_and_save
    return trainee_walk.main()


if __name__ == "__main__":
    sys.exit(main())
