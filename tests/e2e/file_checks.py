"""The files a run leaves behind, read as their stored layouts. Each check returns None when
it holds, else the reason it does not."""

import os
import re
import struct

# The progress record's fields: offset and struct code (little-endian).
USER_FIELDS = {
    "UserId": (4, "<i"), "GroupId": (8, "<i"), "Step": (36, "<i"), "FirstStep": (40, "<i"),
    "HistoryTag": (44, "<i"), "Question": (48, "<i"), "Retries": (52, "<i"),
    "QuestionTotal": (56, "<i"), "StepBase": (60, "<i"), "TriesLeft": (64, "<i"),
    "RunState": (68, "<i"), "Score": (72, "<i"), "MaxScore": (76, "<i"),
    "OptionsAllowed": (88, "<h"), "QuestionKind": (112, "<h"), "MaxStep": (116, "<i"),
}
USER_RECORD_SIZE = 148


def find_user_record(data, group, user, name):
    """The 148-byte user record in the data file's bytes, found by its numbers and name."""
    key = struct.pack("<ii", user, group) + name.encode("cp1252") + b"\0"
    at = data.find(key, 4)
    while at >= 0:
        start = at - 4
        if start + USER_RECORD_SIZE <= len(data):
            return data[start:start + USER_RECORD_SIZE]
        at = data.find(key, at + 1)
    return None


def read_file(folder, check):
    """The path of the check's file and its bytes (None when it is missing)."""
    path = os.path.join(folder, check["file"])
    if not os.path.isfile(path):
        return path, None
    with open(path, "rb") as f:
        return path, f.read()


def text_lines(data):
    """The lines of a cp1252 text file, without the empty piece after its last newline."""
    lines = data.decode("cp1252").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def user_record(folder, check):
    path = os.path.join(folder, check["file"])
    with open(path, "rb") as f:
        record = find_user_record(f.read(), check["group"], check["user"], check["name"])
    if record is None:
        return f"no record of {check['name']} (group {check['group']}, user {check['user']}) in {path}"
    for field, wanted in check.get("fields", {}).items():
        offset, code = USER_FIELDS[field]
        value = struct.unpack_from(code, record, offset)[0]
        if isinstance(wanted, list):
            low, high = wanted
            if not low <= value <= high:
                return f"{field} of {check['name']} is {value}, not within {low}..{high}"
        elif value != wanted:
            return f"{field} of {check['name']} is {value}, not {wanted}"
    return None


def score_file(folder, check):
    """16 + 24N bytes (N as named, when named); the points of the questions named are as expected."""
    path, data = read_file(folder, check)
    if data is None:
        return f"{path} is missing"
    n = check.get("questions", (len(data) - 16) // 24)
    if len(data) != 16 + 24 * n:
        return f"{path} holds {len(data)} bytes, not 16 + 24 * {n}"
    points = struct.unpack_from(f"<{n}i", data, 16)
    states = struct.unpack_from(f"<{n}i", data, 16 + 20 * n)
    for index, wanted in check.get("points", {}).items():
        if points[int(index)] != wanted:
            return f"question {index} has {points[int(index)]} points in {path}, not {wanted}"
    for index in check.get("answered", []):
        if states[index] != 3:
            return f"question {index} has state {states[index]} in {path}, not 3 (answered)"
    return None


HISTORY_LINE = re.compile(r"#F(\d+) E(\d+) Q(\d+) (\d+):(\d+) N(\d+) (.*)")


def history_file(folder, check):
    """One line per evaluated answer: "#F%d E%d Q%d %d:%d N%d %s"."""
    path, data = read_file(folder, check)
    if data is None:
        return f"{path} is missing"
    lines = text_lines(data)
    for number, line in enumerate(lines, 1):
        if not HISTORY_LINE.fullmatch(line):
            return f"line {number} of {path} is not a history line: {line!r}"
    got = [" ".join(HISTORY_LINE.fullmatch(l).group(1, 2, 3, 4, 5, 6)) for l in lines]
    wanted = check["answers"]
    if got[-len(wanted):] != wanted or len(got) < len(wanted):
        return f"{path} ends with {got}, not with {wanted} (F E Q right chosen N)"
    return None


def ini_file(folder, check):
    """Exactly the sixteen keys in slot order, with the values named."""
    path, data = read_file(folder, check)
    if data is None:
        return f"{path} is missing"
    lines = text_lines(data)
    keys = ["Language=", "Gaz=", "Unit=", "CheckID=", "Evaluate=", "Start=", "Level=", "IPserv=", "IPport=",
            "RootDir=", "Directory=", "Editor=", "Flag=", "Symbol=", "Resolution=", "Random="]
    if len(lines) != 16 or any(not l.startswith(k) for l, k in zip(lines, keys)):
        return f"{path} does not hold the sixteen keys in order: {lines}"
    for line in check.get("lines", []):
        if line not in lines:
            return f"{path} lacks the line {line!r}"
    return None


def exists(folder, check):
    path = os.path.join(folder, check["file"])
    if not os.path.isfile(path) or os.path.getsize(path) < check.get("min_size", 1):
        return f"{path} is missing or smaller than {check.get('min_size', 1)} bytes"
    return None


CHECKS = {"user_record": user_record, "score": score_file, "history": history_file, "ini": ini_file,
          "exists": exists}
