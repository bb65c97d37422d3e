"""The desktop's document opener as the walks see it: a stand-in for xdg-open that records
each document the program asks for, and the viewer registered in the walk's own settings."""

import os
import shutil

import desktop as desk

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
