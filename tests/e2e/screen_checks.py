"""What a person sees, judged from screenshots. Each check returns None when it holds, else
the reason it does not."""

from collections import Counter


def luminance(rgb):
    r, g, b = rgb
    return (299 * r + 587 * g + 114 * b) // 1000


def parse_rgb(text):
    return int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16)


def count_near(shot, rect, colour, tolerance):
    """The area's pixels within the tolerance of the colour in each of red, green and blue; the
    number of them and of all."""
    r, g, b = colour
    found = total = 0
    for pr, pg, pb in shot.region(rect):
        total += 1
        if abs(pr - r) <= tolerance and abs(pg - g) <= tolerance and abs(pb - b) <= tolerance:
            found += 1
    return found, total


def on_top(desktop, shot, before, window):
    """The window is the top one the window manager stacks, and its area on the screen shows
    its own pixels: not what was there before it opened (a covered window leaves them)."""
    stack = desktop.stacking()
    if window not in stack:
        return "the window manager does not manage the window"
    shown = [w for w in stack if desktop.run(["xwininfo", "-id", str(w)], check=False).find("IsViewable") >= 0]
    if shown and shown[-1] != window:
        return f"another window ({shown[-1]:#x}) is stacked above it"
    rect = desktop.geometry(window)
    x, y, w, h = rect
    if x < 0 or y < 0 or x + w > shot.width or y + h > shot.height:
        return f"it lies partly off the screen at {rect}"
    if before is not None:
        same = sum(1 for a, b in zip(shot.region(rect), before.region(rect)) if a == b)
        if same * 2 > w * h:
            return f"{same} of {w * h} pixels at its place are unchanged since {before.path}: it is covered"
    return None


def readable(shot, rect, min_glyph_pixels=20, min_contrast=96):
    """Text in the area stands out from its background: enough pixels differ from the most
    common colour by a clear step of brightness."""
    pixels = list(shot.region(rect))
    if not pixels:
        return f"the area {rect} is empty"
    background = Counter(pixels).most_common(1)[0][0]
    level = luminance(background)
    glyph = sum(1 for p in pixels if abs(luminance(p) - level) >= min_contrast)
    if glyph < min_glyph_pixels:
        return (f"only {glyph} pixels stand out from the background {background} in {rect}: "
                f"the text cannot be read")
    return None


def painted(shot, rect, not_colour, max_share=0.5):
    """The area is painted by its control, not left in its parent's colour."""
    same, total = count_near(shot, rect, parse_rgb(not_colour), 8)
    if not total or same > max_share * total:
        return f"{same} of {total} pixels in {rect} are {not_colour}: the area is not painted"
    return None


def shows_colour(shot, rect, colour_text, min_pixels=6, tolerance=24):
    """The area holds a picture of that colour (a menu picture, a flag, a red answer)."""
    found, _ = count_near(shot, rect, parse_rgb(colour_text), tolerance)
    if found < min_pixels:
        return f"only {found} pixels of colour {colour_text} in {rect}"
    return None


def lacks_colour(shot, rect, colour_text, max_pixels=0, tolerance=24):
    found, _ = count_near(shot, rect, parse_rgb(colour_text), tolerance)
    if found > max_pixels:
        return f"{found} pixels of colour {colour_text} in {rect}"
    return None
