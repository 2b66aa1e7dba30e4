#!/usr/bin/env python3
"""Draws Pakscope's images.

Writes, next to this script:
  open.xpm, toggle_log.xpm, about.xpm    tool bar images
  app_16.xpm ... app_48.xpm              application icon (ICO_App)
  log_16.xpm ... log_48.xpm              log window icon (ICO_Log)
  pakscope.svg                           application icon, scalable

The XPM files are compiled into the program (see psResources.cpp), so the
build does not need Python; run this script again after changing a drawing
and keep its output in the repository. Standard library only.
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------------------
# Colours are (r, g, b) tuples; None is a transparent pixel.


def rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i : i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    """The colour t of the way from a to b."""
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


BLACK = rgb("000000")
WHITE = rgb("ffffff")

# ---------------------------------------------------------------------------
# Shapes, in pixel coordinates: pixel (x, y) covers [x, x+1) x [y, y+1), so
# its centre is (x + 0.5, y + 0.5). Each shape answers whether a point lies
# inside it, gives a bounding box, and (where the SVG needs it) its SVG text.


def fmt(v):
    text = "%.3f" % v
    return text.rstrip("0").rstrip(".") if "." in text else text


class Polygon:
    def __init__(self, points):
        self.points = [(float(x), float(y)) for x, y in points]

    def bbox(self):
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        return min(xs), min(ys), max(xs), max(ys)

    def contains(self, x, y):
        inside = False
        pts = self.points
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y):
                cross = xi + (y - yi) * (xj - xi) / (yj - yi)
                if x < cross:
                    inside = not inside
            j = i
        return inside

    def svg(self, style):
        pts = " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in self.points)
        return '<polygon points="%s" %s/>' % (pts, style)


def Rect(x0, y0, x1, y1):
    """The rectangle with corners (x0, y0) and (x1, y1); with whole numbers,
    the pixels x0 to x1 - 1 across and y0 to y1 - 1 down."""
    return Polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


class Circle:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r

    def bbox(self):
        return self.cx - self.r, self.cy - self.r, self.cx + self.r, self.cy + self.r

    def contains(self, x, y):
        return (x - self.cx) ** 2 + (y - self.cy) ** 2 <= self.r**2

    def svg(self, style):
        return '<circle cx="%s" cy="%s" r="%s" %s/>' % (
            fmt(self.cx),
            fmt(self.cy),
            fmt(self.r),
            style,
        )


class Ring:
    """The band between two circles about one centre."""

    def __init__(self, cx, cy, outer, inner):
        self.cx, self.cy, self.outer, self.inner = cx, cy, outer, inner

    def bbox(self):
        r = self.outer
        return self.cx - r, self.cy - r, self.cx + r, self.cy + r

    def contains(self, x, y):
        d2 = (x - self.cx) ** 2 + (y - self.cy) ** 2
        return self.inner**2 <= d2 <= self.outer**2

    def svg(self, style):
        return '<circle cx="%s" cy="%s" r="%s" fill="none" stroke-width="%s" %s/>' % (
            fmt(self.cx),
            fmt(self.cy),
            fmt((self.outer + self.inner) / 2),
            fmt(self.outer - self.inner),
            style.replace("fill=", "stroke="),
        )


class Stroke:
    """A line of the given width along a path, with round ends and joins."""

    def __init__(self, points, width, closed=False):
        self.points = [(float(x), float(y)) for x, y in points]
        self.width = width
        self.closed = closed
        pts = self.points + (self.points[:1] if closed else [])
        self.segments = list(zip(pts, pts[1:]))

    def bbox(self):
        h = self.width / 2
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        return min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h

    def contains(self, x, y):
        limit = (self.width / 2) ** 2
        for (x0, y0), (x1, y1) in self.segments:
            dx, dy = x1 - x0, y1 - y0
            length2 = dx * dx + dy * dy
            t = 0.0 if length2 == 0 else ((x - x0) * dx + (y - y0) * dy) / length2
            t = max(0.0, min(1.0, t))
            if (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= limit:
                return True
        return False

    def svg(self, style):
        pts = " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in self.points)
        tag = "polygon" if self.closed else "polyline"
        return (
            '<%s points="%s" fill="none" stroke-width="%s" '
            'stroke-linecap="round" stroke-linejoin="round" %s/>'
            % (tag, pts, fmt(self.width), style.replace("fill=", "stroke="))
        )


# ---------------------------------------------------------------------------
# Canvas: a grid of samples, `fine` to a pixel each way. Tool bar images are
# drawn with one sample a pixel (hard pixel art); icons with several, and each
# pixel then takes the average of its painted samples, or stays transparent
# when fewer than half of them were painted (XPM has no partial transparency).


class Canvas:
    def __init__(self, width, height, fine=1):
        self.width, self.height, self.fine = width, height, fine
        self.samples = [[None] * (width * fine) for _ in range(height * fine)]
        self.log = []  # what was painted, for the SVG

    def paint(self, shape, colour, alpha=1.0):
        """Paints a shape; with alpha below 1 it tints what lies beneath."""
        self.log.append((shape, colour, alpha))
        f = self.fine
        x0, y0, x1, y1 = shape.bbox()
        for j in range(max(0, math.floor(y0 * f)), min(self.height * f, math.ceil(y1 * f) + 1)):
            row = self.samples[j]
            y = (j + 0.5) / f
            for i in range(max(0, math.floor(x0 * f)), min(self.width * f, math.ceil(x1 * f) + 1)):
                if shape.contains((i + 0.5) / f, y):
                    below = row[i]
                    row[i] = colour if below is None or alpha >= 1 else mix(below, colour, alpha)

    # Pixel access, for one-sample canvases.
    def get(self, x, y):
        assert self.fine == 1
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.samples[y][x]
        return None

    def set(self, x, y, colour):
        assert self.fine == 1
        if 0 <= x < self.width and 0 <= y < self.height:
            self.samples[y][x] = colour

    def mask(self, shapes):
        """The set of pixels whose centres fall inside any of the shapes."""
        return {
            (x, y)
            for y in range(self.height)
            for x in range(self.width)
            if any(s.contains(x + 0.5, y + 0.5) for s in shapes)
        }

    def pixels(self):
        f = self.fine
        if f == 1:
            return [row[:] for row in self.samples]
        out = []
        for y in range(self.height):
            row = []
            for x in range(self.width):
                painted = [
                    self.samples[y * f + j][x * f + i]
                    for j in range(f)
                    for i in range(f)
                    if self.samples[y * f + j][x * f + i] is not None
                ]
                if 2 * len(painted) < f * f:
                    row.append(None)
                else:
                    n = len(painted)
                    row.append(tuple(round(sum(c[k] for c in painted) / n) for k in range(3)))
            out.append(row)
        return out


NEIGHBOURS4 = ((1, 0), (-1, 0), (0, 1), (0, -1))
NEIGHBOURS8 = NEIGHBOURS4 + ((1, 1), (1, -1), (-1, 1), (-1, -1))


def border(region, neighbours=NEIGHBOURS4):
    """The pixels of a region that touch a pixel outside it."""
    return {
        (x, y) for x, y in region if any((x + dx, y + dy) not in region for dx, dy in neighbours)
    }


def halo(region, neighbours=NEIGHBOURS8):
    """The pixels outside a region that touch it."""
    around = {(x + dx, y + dy) for x, y in region for dx, dy in neighbours}
    return around - set(region)


def fill(canvas, pixels, colour):
    for x, y in pixels:
        canvas.set(x, y, colour)


# ---------------------------------------------------------------------------
# XPM output.

# Pixel keys; none of them needs escaping in a C string, and '?' is left out
# so that no two keys can form a trigraph.
KEYS = (
    " .+@#$%&*=-;>,')!~{]^/(_:<[}|"
    "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`"
)


def write_xpm(name, pixels, keys=None):
    """Writes <name>.xpm holding `static const char* const <name>_xpm[]`.
    `keys` may fix the key of some colours, to make the file readable."""
    colours = []
    for row in pixels:
        for c in row:
            if c not in colours:
                colours.append(c)
    colours.sort(key=lambda c: c is not None)  # transparent first
    keys = dict(keys or {})
    cpp = 1 if len(colours) <= len(KEYS) else 2
    free = (a + b for a in KEYS for b in KEYS) if cpp == 2 else iter(KEYS)
    used = set(keys.values())
    for c in colours:
        if c not in keys:
            key = next(free)
            while key in used:
                key = next(free)
            keys[c] = key
            used.add(key)
    height, width = len(pixels), len(pixels[0])
    lines = ['"%d %d %d %d",' % (width, height, len(colours), cpp)]
    for c in colours:
        value = "None" if c is None else "#%02x%02x%02x" % c
        lines.append('"%s c %s",' % (keys[c], value))
    for row in pixels:
        lines.append('"%s",' % "".join(keys[c] for c in row))
    lines[-1] = lines[-1].rstrip(",")
    text = "/* XPM */\n"
    text += "/* Drawn by draw_images.py: change the script, not this file. */\n"
    text += "static const char* const %s_xpm[] = {\n" % name
    text += "\n".join(lines) + "\n};\n"
    with open(os.path.join(HERE, name + ".xpm"), "w") as out:
        out.write(text)


# ---------------------------------------------------------------------------
# Tool bar: open a package. A folder with its front flap falling open and a
# bent arrow above it. Five colours.

YELLOW = rgb("ffff00")
DARK_YELLOW = rgb("bfbf00")


def draw_open():
    c = Canvas(16, 15)
    # The back of the folder and its tab, seen from the inside.
    back = c.mask([Polygon([(0, 4), (1, 3), (5, 3), (6, 4), (11, 4), (11, 15), (0, 15)])])
    fill(c, back, DARK_YELLOW)
    fill(c, border(back), BLACK)
    # Light on the inside of the back, under the top edge and by the left edge.
    for x in range(1, 11):
        c.set(x, 5, YELLOW)
    for y in range(5, 13):
        c.set(1, y, YELLOW)
    for x in range(2, 5):
        c.set(x, 4, YELLOW)
    # The front flap, leaning forward and out.
    flap = c.mask([Polygon([(4, 8), (16, 8), (12, 15), (0, 15)])])
    fill(c, flap, YELLOW)
    fill(c, border(flap), BLACK)
    # Its top edge catches the light.
    for x in range(5, 15):
        c.set(x, 9, WHITE)
    # The bent arrow: from the folder, up, over and down to the right.
    for x, y in [(8, 2), (9, 1), (10, 1), (11, 1), (12, 1), (13, 2)]:
        c.set(x, y, BLACK)
    fill(c, c.mask([Polygon([(10.5, 3), (16.5, 3), (13.5, 6)])]), BLACK)
    return c.pixels()


# ---------------------------------------------------------------------------
# Tool bar: show or hide the log window. A small window with a blue title bar
# and lines of text. Thirty colours, most of them the title bar's shading.

FRAME = rgb("404040")
FRAME_LIGHT = rgb("e4e4e4")
FRAME_SHADE = rgb("a0a0a0")
TITLE_LEFT = rgb("0a246a")
TITLE_RIGHT = rgb("a6caf0")
BUTTON = rgb("d4d0c8")
BUTTON_SHADE = rgb("808080")
TEXT_DARK = rgb("303030")
TEXT_LIGHT = rgb("8c8c8c")
SCROLL_TRACK = rgb("f0f0f0")
SCROLL_THUMB = rgb("b8b8b8")


def draw_toggle_log():
    c = Canvas(16, 16)
    # Frame, with its top corners rounded off.
    fill(c, [(x, y) for x in range(16) for y in range(16)], FRAME)
    c.set(0, 0, None)
    c.set(15, 0, None)
    # Title bar: dark to light blue from left to right, one shade a column;
    # its top row is lit, in steps of two columns.
    for x in range(1, 15):
        base = mix(TITLE_LEFT, TITLE_RIGHT, (x - 1) / 13)
        c.set(x, 1, mix(mix(TITLE_LEFT, TITLE_RIGHT, (x - 1) // 2 / 6), WHITE, 0.35))
        c.set(x, 2, base)
        c.set(x, 3, base)
    # Close box at the right of the title bar.
    c.set(12, 2, BUTTON)
    c.set(13, 2, BUTTON)
    c.set(12, 3, BUTTON)
    c.set(13, 3, BUTTON_SHADE)
    # Body: white, sunk into the frame.
    for y in range(4, 15):
        for x in range(1, 15):
            c.set(x, y, WHITE)
    for x in range(1, 15):
        c.set(x, 4, FRAME_SHADE)
        c.set(x, 14, FRAME_LIGHT)
    for y in range(4, 15):
        c.set(1, y, FRAME_SHADE)
        c.set(14, y, FRAME_LIGHT)
    # Scroll bar down the right of the body.
    for y in range(5, 14):
        c.set(13, y, SCROLL_THUMB if 6 <= y <= 8 else SCROLL_TRACK)
    # Lines of text: a lighter time stamp, then the message.
    for y, end in [(6, 12), (8, 10), (10, 12), (12, 8)]:
        for x in range(3, 5):
            c.set(x, y, TEXT_LIGHT)
        for x in range(6, end):
            c.set(x, y, TEXT_DARK)
    return c.pixels()


# ---------------------------------------------------------------------------
# Tool bar: about. A blue question mark with a black outline, shaded in navy
# on its lower right. Four colours.

BLUE = rgb("0000ff")
NAVY = rgb("000080")


def draw_about():
    c = Canvas(16, 15)
    hole = c.mask([Rect(6, 3, 9, 5)])
    mark = c.mask(
        [
            # The hook: over the top, down both sides, the right side longer.
            Rect(5, 1, 10, 2),
            Rect(4, 2, 11, 3),
            Rect(3, 3, 6, 5),
            Rect(9, 3, 12, 6),
            # Back to the middle, and down.
            Polygon([(8.7, 5.5), (11.7, 5.5), (8.7, 8.5), (5.7, 8.5)]),
            Rect(6, 8, 9, 10),
            # The dot.
            Rect(6, 11, 9, 13),
        ]
    )
    fill(c, mark, BLUE)
    fill(c, halo(mark) - hole, BLACK)
    fill(c, {(x, y) for x, y in mark if (x + 1, y) not in mark or (x, y + 1) not in mark}, NAVY)
    return c.pixels()


# ---------------------------------------------------------------------------
# Icons are drawn to a 48 unit square scaled to the icon's size, so that every
# size (and the SVG) shares one design. Outlines keep at least a pixel's width,
# and the corners they join are moved onto the pixel grid so that the lines
# stay sharp at the small sizes.


class Grid:
    def __init__(self, size):
        self.k = size / 48.0
        self.line = max(1, round(2 * self.k))  # outline width, whole pixels

    def __call__(self, x, y):
        """The point (x, y) of the 48 unit square, on the grid."""
        return (self.snap(x), self.snap(y))

    def snap(self, v):
        v *= self.k
        # An odd line width is centred on pixel centres, an even one on edges.
        return math.floor(v) + 0.5 if self.line % 2 else float(round(v))

    def px(self, v, least=1):
        """A length of the 48 unit square in whole pixels, at least `least`."""
        return max(least, round(v * self.k))


def icon_canvas(size):
    return Canvas(size, size, 8 if size <= 24 else 4)


# Application icon: a cardboard box (a package) under a magnifying glass.

BOX_TOP = rgb("e8c48a")
BOX_FRONT = rgb("c9955a")
BOX_SIDE = rgb("a8753f")
BOX_LINE = rgb("5a3a18")
TAPE = rgb("f2dcae")
TAPE_SIDE = rgb("d9b679")
GLASS = rgb("62b6ff")
GLASS_SHINE = rgb("ffffff")
RIM = rgb("3c4650")
HANDLE = rgb("20262c")


def app_icon(size):
    c = icon_canvas(size)
    p = Grid(size)
    k = p.k
    # The box: front, right side and top faces.
    front = [p(3, 20), p(31, 20), p(31, 45), p(3, 45)]
    side = [p(31, 20), p(44, 8), p(44, 33), p(31, 45)]
    top = [p(3, 20), p(16, 8), p(44, 8), p(31, 20)]
    c.paint(Polygon(front), BOX_FRONT)
    c.paint(Polygon(side), BOX_SIDE)
    c.paint(Polygon(top), BOX_TOP)
    # Tape along the lid and down the front.
    c.paint(Polygon([p(12, 20), p(25, 8), p(30, 8), p(17, 20)]), TAPE)
    c.paint(Polygon([p(12, 20), p(17, 20), p(17, 29), p(12, 29)]), TAPE_SIDE)
    # Edges.
    for face in (front, side, top):
        c.paint(Stroke(face, p.line, closed=True), BOX_LINE)
    # The magnifying glass over the front corner: handle, tinted glass with a
    # glint, rim.
    cx, cy, r = 29 * k, 29 * k, 11.5 * k
    rim = max(1.2, 3.2 * k)
    c.paint(Stroke([(37.5 * k, 37.5 * k), (44.5 * k, 44.5 * k)], max(2.5, 6.0 * k)), HANDLE)
    c.paint(Circle(cx, cy, r - rim / 2), GLASS, 0.75)
    glint = [(22, 27), (27, 22), (28.5, 23.5), (23.5, 28.5)]
    c.paint(Polygon([(x * k, y * k) for x, y in glint]), GLASS_SHINE, 0.7)
    c.paint(Ring(cx, cy, r + rim / 2, r - rim / 2), RIM)
    return c


# Log window icon: a sheet of paper with a turned-down corner and lines of
# text, their first words marked in the colours of the log's message kinds.

PAPER = rgb("ffffff")
PAPER_EDGE = rgb("6e6e6e")
PAPER_FOLD = rgb("d8d8d8")
LOG_TEXT = rgb("4a4a4a")
INFO = rgb("2f6fd0")
WARNING = rgb("d08a1a")
ERROR = rgb("c82828")


def log_icon(size):
    c = icon_canvas(size)
    p = Grid(size)
    sheet = [p(8, 3), p(31, 3), p(41, 13), p(41, 45), p(8, 45)]
    fold = [p(31, 3), p(31, 13), p(41, 13)]
    c.paint(Polygon(sheet), PAPER)
    c.paint(Polygon(fold), PAPER_FOLD)
    c.paint(Stroke(sheet, p.line, closed=True), PAPER_EDGE)
    c.paint(Stroke(fold, p.line), PAPER_EDGE)
    # Lines of text, in whole pixels: as thick as the gaps between them.
    thick = p.px(3)
    top = p.px(15)
    left = p.px(13)
    mark = p.px(4)
    gap = p.px(2)
    lines = [(INFO, 27), (INFO, 35), (WARNING, 31), (INFO, 34), (ERROR, 24)]
    for i, (kind, end) in enumerate(lines):
        y = top + 2 * i * thick
        c.paint(Rect(left, y, left + mark, y + thick), kind)
        c.paint(Rect(left + mark + gap, y, p.px(end), y + thick), LOG_TEXT)
    return c


# ---------------------------------------------------------------------------
# SVG of the application icon, from what app_icon(48) painted.


def write_svg(canvas, name):
    size = canvas.width
    parts = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
        % (size, size, size, size),
        "<title>Pakscope</title>",
    ]
    for shape, colour, alpha in canvas.log:
        style = 'fill="#%02x%02x%02x"' % colour
        if alpha < 1:
            style += ' opacity="%s"' % fmt(alpha)
        parts.append("  " + shape.svg(style))
    parts.append("</svg>")
    with open(os.path.join(HERE, name), "w") as out:
        out.write("\n".join(parts) + "\n")


# ---------------------------------------------------------------------------


def colours(pixels):
    return len({c for row in pixels for c in row})


def main():
    toolbar = [
        ("open", draw_open(), 5,
         {None: " ", BLACK: ".", YELLOW: "y", WHITE: "w", DARK_YELLOW: "d"}),
        ("toggle_log", draw_toggle_log(), 30, None),
        ("about", draw_about(), 4, {None: " ", BLACK: ".", BLUE: "b", NAVY: "n"}),
    ]
    for name, pixels, count, keys in toolbar:
        assert colours(pixels) == count, "%s has %d colours" % (name, colours(pixels))
        write_xpm(name, pixels, keys)
    for size in (16, 24, 32, 48):
        write_xpm("app_%d" % size, app_icon(size).pixels())
    for size in (16, 32, 48):
        write_xpm("log_%d" % size, log_icon(size).pixels())
    write_svg(app_icon(48), "pakscope.svg")


if __name__ == "__main__":
    main()
