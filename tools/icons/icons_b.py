#!/usr/bin/env python3
"""Draws the icons Grid ... PositionTopLeft of the program's icon set.

Run from anywhere: writes resources/icons/<Key>.svg of the repository this
script lives in. Every picture is a 24 x 24 line drawing in the set's common
look (dark grey strokes of 1.5 units, blue accent for the highlighted part),
made only of the SVG Tiny elements Qt's renderer draws reliably.
"""

import math
import os
import sys

from iconkit import DARK, ACCENT, RED, AMBER, GREEN, GREY, WHITE, ICONS, icon


def n(v):
    """Short number text (no trailing zeros)."""
    t = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if t in ("-0", "") else t


# ---------------------------------------------------------------- primitives

def stroke_attrs(c, w, dash=None):
    a = 'fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"' % (c, n(w))
    if dash:
        a += ' stroke-dasharray="%s"' % dash
    return a


def path(d, c=DARK, w=1.5, dash=None):
    return '<path d="%s" %s/>' % (d, stroke_attrs(c, w, dash))


def fpath(d, c=DARK, evenodd=False):
    rule = ' fill-rule="evenodd"' if evenodd else ""
    return '<path d="%s" fill="%s"%s stroke="none"/>' % (d, c, rule)


def line(x1, y1, x2, y2, c=DARK, w=1.5, dash=None):
    return '<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (n(x1), n(y1), n(x2), n(y2), stroke_attrs(c, w, dash))


def poly(points, c=DARK, w=1.5, closed=False, dash=None):
    tag = "polygon" if closed else "polyline"
    pts = " ".join("%s,%s" % (n(x), n(y)) for x, y in points)
    return '<%s points="%s" %s/>' % (tag, pts, stroke_attrs(c, w, dash))


def fpoly(points, c=DARK):
    pts = " ".join("%s,%s" % (n(x), n(y)) for x, y in points)
    return '<polygon points="%s" fill="%s" stroke="none"/>' % (pts, c)


def rect(x, y, w, h, c=DARK, sw=1.5, rx=0, dash=None):
    r = ' rx="%s"' % n(rx) if rx else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s %s/>' % (n(x), n(y), n(w), n(h), r, stroke_attrs(c, sw, dash))


def frect(x, y, w, h, c=DARK, rx=0):
    r = ' rx="%s"' % n(rx) if rx else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s fill="%s" stroke="none"/>' % (n(x), n(y), n(w), n(h), r, c)


def circle(cx, cy, r, c=DARK, w=1.5, dash=None):
    return '<circle cx="%s" cy="%s" r="%s" %s/>' % (n(cx), n(cy), n(r), stroke_attrs(c, w, dash))


def dot(cx, cy, r, c=DARK):
    return '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="none"/>' % (n(cx), n(cy), n(r), c)


def group(items, transform=None):
    t = ' transform="%s"' % transform if transform else ""
    return "<g%s>%s</g>" % (t, "".join(items))


def arrow(x1, y1, x2, y2, c=ACCENT, w=1.5, head=3.0, both=False):
    """A straight arrow with an open head at (x2, y2) (and at the start with both)."""
    out = [line(x1, y1, x2, y2, c, w)]
    ends = [(x1, y1, x2, y2)]
    if both:
        ends.append((x2, y2, x1, y1))
    for ax, ay, bx, by in ends:
        ang = math.atan2(by - ay, bx - ax)
        pts = []
        for da in (math.radians(150), -math.radians(150)):
            pts.append((bx + head * math.cos(ang + da), by + head * math.sin(ang + da)))
        out.append(poly([pts[0], (bx, by), pts[1]], c, w))
    return "".join(out)


def head_at(x, y, ang_deg, c=ACCENT, size=3.0, w=1.5):
    """An open arrow head with its tip at (x, y) pointing along ang_deg (screen degrees, y down)."""
    a = math.radians(ang_deg)
    pts = []
    for da in (math.radians(150), -math.radians(150)):
        pts.append((x + size * math.cos(a + da), y + size * math.sin(a + da)))
    return poly([pts[0], (x, y), pts[1]], c, w)


# ---------------------------------------------------------------- shared bases

def page(c=DARK):
    """A sheet of paper with a folded corner."""
    return path("M5.25 2.75 H14.25 L18.75 7.25 V21.25 H5.25 Z M14.25 2.75 V7.25 H18.75", c)


def folder(c=DARK, x0=2.75, y0=4.75, x1=21.25, y1=19.25):
    return path("M%s %s V%s H%s V%s H11.5 L9.5 %s Z" % (n(x0), n(y0), n(y1), n(x1), n(y0 + 2.5), n(y0)), c)


def cloud_badge(c=ACCENT):
    """A solid small cloud in the lower right corner (things kept in the cloud service)."""
    d = ("M14.75 21.5 H19.75 A2.1 2.1 0 0 0 20 17.3 A3.1 3.1 0 0 0 14.25 16.6 "
         "A2.5 2.5 0 0 0 14.75 21.5 Z")
    return fpath(d, c)


def cloud_outline(c=DARK):
    d = ("M7 19 H17.25 A3.75 3.75 0 0 0 17.6 11.55 A5.75 5.75 0 0 0 6.6 10.3 "
         "A4.4 4.4 0 0 0 7 19 Z")
    return path(d, c)


def plus_badge(c=ACCENT):
    return line(18, 14.25, 18, 21.75, c) + line(14.25, 18, 21.75, 18, c)


def minus_badge(c=RED):
    return line(14.25, 18, 21.75, 18, c)


def cross_badge(c=RED):
    return line(15, 15, 21, 21, c) + line(21, 15, 15, 21, c)


def pencil_badge(c=ACCENT):
    """A pencil from the upper right down to its tip at the lower left of the badge corner."""
    return path("M13.75 21.25 L14.5 18.25 L19.75 13 L22 15.25 L16.75 20.5 Z M18.5 14.25 L20.75 16.5", c)


def padlock(cx, cy, s, c=DARK, hole=ACCENT):
    """A closed padlock centred on (cx, cy), s = half the body width."""
    bw, bh = 2 * s, 1.6 * s
    top = cy - bh / 2 + s * 0.35
    out = [rect(cx - s, top, bw, bh, c, rx=1),
           path("M%s %s V%s A%s %s 0 0 1 %s %s V%s" % (
               n(cx - s * 0.6), n(top), n(top - s * 0.55), n(s * 0.6), n(s * 0.6),
               n(cx + s * 0.6), n(top - s * 0.55), n(top)), c)]
    if hole:
        out.append(dot(cx, top + bh / 2, max(0.9, s * 0.18), hole))
    return "".join(out)


def cube(cx, cy, s, c=DARK, top=None):
    """An isometric box; s is half its width. top colours the upper face."""
    h = s * 0.53
    pts = [(cx, cy - s), (cx + s, cy - s + h), (cx + s, cy + s - h), (cx, cy + s),
           (cx - s, cy + s - h), (cx - s, cy - s + h)]
    mid = (cx, cy - s + 2 * h)
    out = [poly(pts, c, closed=True),
           path("M%s %s L%s %s L%s %s M%s %s V%s" % (
               n(pts[5][0]), n(pts[5][1]), n(mid[0]), n(mid[1]), n(pts[1][0]), n(pts[1][1]),
               n(mid[0]), n(mid[1]), n(cy + s)), c)]
    if top:
        out.append(poly([pts[0], pts[1], mid, pts[5]], top, closed=True))
    return "".join(out)


def letter_a(x, y, h, c=ACCENT, w=1.5):
    """A capital A of height h with its baseline at y, its left foot at x."""
    half = h * 0.38
    return path("M%s %s L%s %s L%s %s M%s %s H%s" % (
        n(x), n(y), n(x + half), n(y - h), n(x + 2 * half), n(y),
        n(x + half * 0.42), n(y - h * 0.38), n(x + 2 * half - half * 0.42)), c, w)


def question(cx, top, size, c=ACCENT):
    """A question mark whose hook starts at top, about size tall."""
    r = size * 0.26
    d = "M%s %s A%s %s 0 1 1 %s %s C%s %s %s %s %s %s" % (
        n(cx - r), n(top + r), n(r), n(r), n(cx + r * 0.55), n(top + r * 1.95),
        n(cx + r * 0.1), n(top + r * 2.15), n(cx), n(top + r * 2.45), n(cx), n(top + r * 2.9))
    return path(d, c) + dot(cx, top + size * 0.95, 1.0, c)


# ---------------------------------------------------------------- icon table

def simple(name, *items):
    ICONS[name] = lambda: "".join(items)


# Grid and grouping --------------------------------------------------------

simple("Grid",
       rect(3.75, 3.75, 16.5, 16.5),
       line(9.25, 3.75, 9.25, 20.25), line(14.75, 3.75, 14.75, 20.25),
       line(3.75, 9.25, 20.25, 9.25), line(3.75, 14.75, 20.25, 14.75))

simple("Group",
       rect(3, 3, 18, 18, ACCENT, dash="2.5,2"),
       rect(6.5, 6.5, 5, 5), circle(15, 15, 2.75))


# Cloud, mechanical CAD -----------------------------------------------------

simple("HalcynPcbFeature",
       path("M3 10.5 L12 6 L21 10.5 L12 15 Z"),
       path("M3 10.5 V13.5 L12 18 L21 13.5 V10.5"),
       '<ellipse cx="12" cy="10.5" rx="2.4" ry="1.2" fill="%s" stroke="none"/>' % ACCENT)

simple("HalcynSync",
       path("M4.5 10.5 A7.75 7.75 0 0 1 18.9 8.4", ACCENT), head_at(18.9, 8.4, 62),
       path("M19.5 13.5 A7.75 7.75 0 0 1 5.1 15.6", ACCENT), head_at(5.1, 15.6, 242),
       rect(9.75, 9.75, 4.5, 4.5))

simple("KilnorProject",
       rect(3.75, 4.5, 12.5, 16.75, rx=1.5), rect(7, 2.75, 6, 3.5, rx=1),
       line(7, 10.5, 13, 10.5), line(7, 14, 11, 14),
       cloud_badge())

simple("KilnorFolder",
       path("M12.5 19.25 H2.75 V4.75 H9.5 L11.5 7.25 H19.25 V13.5"),
       cloud_badge())

simple("KilnorDesign",
       rect(2.75, 3.75, 14.5, 14.5, rx=1),
       dot(6.5, 7.5, 1.5), dot(13.5, 7.5, 1.5),
       path("M6.5 7.5 V11.5 L9 14 H12"),
       cloud_badge())

simple("KilnorFile",
       path("M16.25 13.5 V6.75 L12.25 2.75 H4.25 V21.25 H11.5 M12.25 2.75 V6.75 H16.25"),
       cloud_badge())


# Supplies, help ------------------------------------------------------------

simple("HasSupply",
       line(6, 6, 18, 6, ACCENT, 2), line(12, 6, 12, 17.5),
       dot(12, 18.5, 2.25))

simple("Help",
       circle(12, 12, 9.25),
       question(12, 6.25, 11.5))

simple("HelpBookClosed",
       rect(5, 2.75, 14, 18.5, rx=1), line(8, 2.75, 8, 21.25),
       path("M12.5 2.75 V9.5 L14.5 7.75 L16.5 9.5 V2.75", ACCENT))

simple("HelpBookOpen",
       path("M12 6.5 C9 4.75 5.75 4.5 2.75 5.5 V19 C5.75 18 9 18.25 12 20 "
            "C15 18.25 18.25 18 21.25 19 V5.5 C18.25 4.5 15 4.75 12 6.5 Z"),
       line(12, 6.5, 12, 20),
       line(14.75, 10, 18.5, 9.25, ACCENT), line(14.75, 13.5, 18.5, 12.75, ACCENT))

simple("HelpTopic",
       page(),
       line(8.25, 11, 15.75, 11, ACCENT), line(8.25, 14.5, 15.75, 14.5), line(8.25, 18, 13, 18))

simple("Hlp",
       page(),
       question(12, 9.75, 9))


# Drilling, directions --------------------------------------------------------

simple("Hole",
       circle(12, 12, 6.5),
       line(12, 2.75, 12, 21.25, ACCENT), line(2.75, 12, 21.25, 12, ACCENT))

simple("Horizontal",
       line(3, 6, 3, 18), line(21, 6, 21, 18),
       arrow(6, 12, 18, 12, both=True))

simple("IgnoreObstacles",
       rect(8.5, 6, 7, 12),
       dot(3.25, 12, 1.5), line(3.25, 12, 20.75, 12, ACCENT), head_at(20.75, 12, 0))

simple("Info",
       circle(12, 12, 9.25),
       dot(12, 7.75, 1.2, ACCENT), line(12, 11, 12, 17, ACCENT))

simple("Invoke",
       rect(3, 3, 8, 8, rx=1),
       rect(13, 13, 8, 8, ACCENT, rx=1),
       path("M7 13.5 C7 16.5 8.5 17 10.5 17", ACCENT), head_at(10.5, 17, 0))

simple("Junction",
       line(2.75, 12, 21.25, 12), line(12, 12, 12, 21.25), line(12, 12, 12, 2.75),
       dot(12, 12, 3.5, ACCENT))


# Labels ------------------------------------------------------------------------

simple("Label",
       line(2.75, 18.5, 21.25, 18.5),
       letter_a(8, 15, 11), dot(2.75, 18.5, 1.75))

simple("LabelXrefOff",
       line(2.75, 16.5, 8, 16.5),
       letter_a(10.5, 16.5, 11))

simple("LabelXrefOn",
       line(2.75, 12, 6, 12),
       path("M6 12 L9.25 7 H21.25 V17 H9.25 Z"),
       letter_a(11.75, 15, 6))


# Libraries ---------------------------------------------------------------------

def lbr_base():
    return rect(3.5, 3.5, 6, 17.75, rx=0.75) + line(3.5, 7, 9.5, 7)


simple("Lbr",
       lbr_base(), rect(11, 6.5, 4.5, 14.75, rx=0.75),
       path("M16.5 20.5 L18.25 5.5 L21.25 6 L19.6 21 Z", ACCENT))

simple("LbrOpen",
       lbr_base(),
       path("M12 13 H18.5 V19.5 H12 Z", ACCENT),
       arrow(13.5, 11.5, 20.5, 4.5))

simple("LbrDevice",
       lbr_base(),
       path("M13.5 6.5 V15.5 L20.75 11 Z", ACCENT),
       line(11.5, 9, 13.5, 9, ACCENT), line(11.5, 13, 13.5, 13, ACCENT),
       rect(12.25, 17.5, 8.5, 3.75))

simple("LbrPackage",
       lbr_base(),
       rect(13, 7.5, 6, 11, ACCENT),
       line(11.25, 10, 13, 10, ACCENT), line(11.25, 13, 13, 13, ACCENT), line(11.25, 16, 13, 16, ACCENT),
       line(19, 10, 20.75, 10, ACCENT), line(19, 13, 20.75, 13, ACCENT), line(19, 16, 20.75, 16, ACCENT))


# Locks -------------------------------------------------------------------------

simple("Lock", padlock(12, 13.5, 6.5))

simple("LockAll",
       padlock(12, 13, 4.5),
       path("M3 7 V3 H7 M17 3 H21 V7 M21 17 V21 H17 M7 21 H3 V17", ACCENT))

simple("LockLayer",
       path("M2.75 15.5 L9 12.5 L15.25 15.5 L9 18.5 Z", ACCENT),
       path("M2.75 18.5 L9 21.5 L15.25 18.5", ACCENT),
       padlock(16.5, 8, 4.5))

simple("LoopRemove",
       dot(4, 17, 2), dot(20, 17, 2), line(4, 17, 20, 17),
       path("M4 17 C4 3 20 3 20 17", ACCENT, dash="2,2.5"))


# Managed libraries ---------------------------------------------------------------

SHIELD = "M12 2.75 L19.5 5.5 V11.5 C19.5 16 16.25 19.5 12 21.25 C7.75 19.5 4.5 16 4.5 11.5 V5.5 Z"

simple("Managed",
       path(SHIELD),
       path("M8.25 12 L11 14.75 L16 9.25", ACCENT))

simple("ManagedDraft",
       path(SHIELD),
       path("M8.5 16 L9 13.75 L13.75 9 L15.5 10.75 L10.75 15.5 Z", AMBER))

simple("ManagedFolder",
       folder(),
       path("M14.5 9.75 L18.25 11 V13.75 C18.25 15.75 16.5 17.25 14.5 18 C12.5 17.25 10.75 15.75 10.75 13.75 V11 Z",
            ACCENT))


# Marks and traces ------------------------------------------------------------------

simple("Mark",
       line(5.5, 5.5, 18.5, 18.5), line(18.5, 5.5, 5.5, 18.5),
       circle(12, 12, 4, ACCENT))

simple("Meander",
       poly([(2.75, 16), (5.5, 16), (5.5, 7.5), (9.75, 7.5), (9.75, 16), (14.25, 16),
             (14.25, 7.5), (18.5, 7.5), (18.5, 16), (21.25, 16)], ACCENT))


def mirror_pair(ytop, ybot):
    return (poly([(10, ytop), (10, ybot), (3.25, ybot)], closed=True) +
            poly([(14, ytop), (14, ybot), (20.75, ybot)], ACCENT, closed=True))


simple("Mirror",
       line(12, 2.75, 12, 21.25, dash="2,2"),
       mirror_pair(5, 19))

simple("MirrorHorizontal",
       line(12, 8.5, 12, 21.25, dash="2,2"),
       mirror_pair(10.5, 20), arrow(4.5, 4.5, 19.5, 4.5, both=True, head=2.5))

ICONS["MirrorVertical"] = lambda: group([
    line(12, 8.5, 12, 21.25, dash="2,2"),
    mirror_pair(10.5, 20), arrow(4.5, 4.5, 19.5, 4.5, both=True, head=2.5)],
    "rotate(90 12 12)")

simple("Miter",
       line(6, 21.25, 6, 11.5), line(11.5, 6, 21.25, 6),
       path("M6 11.5 V6 H11.5", dash="1.5,2.5"),
       line(6, 11.5, 11.5, 6, ACCENT))

simple("MiterRound",
       line(6, 21.25, 6, 12.5), line(12.5, 6, 21.25, 6),
       path("M6 12.5 A6.5 6.5 0 0 1 12.5 6", ACCENT))

simple("MiterStraight",
       line(6, 21.25, 6, 12.5), line(12.5, 6, 21.25, 6),
       line(6, 12.5, 12.5, 6, ACCENT))


# States ------------------------------------------------------------------------------

simple("Modified",
       page(),
       line(12, 10.25, 12, 18.25, ACCENT),
       line(8.55, 12.25, 15.45, 16.25, ACCENT), line(8.55, 16.25, 15.45, 12.25, ACCENT))

simple("Ok",
       dot(12, 12, 9.25, GREEN),
       path("M7.5 12.25 L10.75 15.5 L16.75 9", WHITE, 2))

simple("Online",
       cloud_outline(),
       dot(17.75, 17.75, 3.5, GREEN))

simple("Offline",
       cloud_outline(),
       line(4, 4, 20, 20))


# Modules and menus ----------------------------------------------------------------------

simple("Module",
       rect(6, 3.75, 12, 16.5, rx=1), line(6, 7.75, 18, 7.75),
       line(2.75, 11.5, 6, 11.5, ACCENT), line(2.75, 16, 6, 16, ACCENT), line(18, 13.75, 21.25, 13.75, ACCENT))

simple("MoreMenu",
       dot(5.5, 12, 1.75), dot(12, 12, 1.75), dot(18.5, 12, 1.75))

simple("Move",
       line(12, 3, 12, 21), line(3, 12, 21, 12),
       head_at(12, 3, 270), head_at(12, 21, 90), head_at(3, 12, 180), head_at(21, 12, 0))

simple("MultiWireRoute",
       poly([(2.75, 4), (10, 4), (20, 14), (20, 21.25)], ACCENT),
       poly([(2.75, 8.5), (8.1, 8.5), (15.5, 15.9), (15.5, 21.25)], ACCENT),
       poly([(2.75, 13), (6.25, 13), (11, 17.75), (11, 21.25)], ACCENT))

simple("Name",
       path("M2.75 6.5 H15.5 L21.25 12 L15.5 17.5 H2.75 Z"),
       path("M6.25 15 V9 L11.5 15 V9", ACCENT))

simple("Net",
       poly([(4.5, 18.5), (10, 18.5), (10, 5.5), (19.5, 5.5)], ACCENT),
       circle(3, 18.5, 1.5), circle(21, 5.5, 1.5))

simple("NetPinBreakout",
       rect(2.75, 3.75, 6, 16.5, rx=1),
       poly([(8.75, 8), (12, 8), (16, 4), (21.25, 4)], ACCENT),
       line(8.75, 12, 21.25, 12, ACCENT),
       poly([(8.75, 16), (12, 16), (16, 20), (21.25, 20)], ACCENT))


# Object types --------------------------------------------------------------------

def symbol_glyph(c_body=DARK, c_pins=DARK):
    return (path("M7.5 4.5 V19.5 L19 12 Z", c_body) +
            line(2.75, 8.5, 7.5, 8.5, c_pins) + line(2.75, 15.5, 7.5, 15.5, c_pins) +
            line(19, 12, 21.25, 12, c_pins))


def footprint(x, y, w, h, body=DARK, pads=DARK, count=3):
    out = [rect(x + 3, y, w - 6, h, body, rx=0.75)]
    step = h / count
    for i in range(count):
        py = y + step * (i + 0.5)
        out.append(frect(x, py - 1, 2.25, 2, pads))
        out.append(frect(x + w - 2.25, py - 1, 2.25, 2, pads))
    return "".join(out)


simple("OpenSym", symbol_glyph(DARK, ACCENT))

simple("OpenPac", footprint(3.5, 3.25, 17, 17.5, DARK, ACCENT))

simple("OpenDev",
       path("M4.5 2.75 V12.25 L12 7.5 Z"), line(2.5, 7.5, 4.5, 7.5),
       footprint(10, 11, 11.5, 10.25, DARK, ACCENT, 2))

simple("Package", footprint(3.5, 3.25, 17, 17.5, ACCENT, DARK))

simple("Optimize",
       dot(3.75, 15, 1.75), dot(20.25, 15, 1.75),
       poly([(3.75, 15), (8, 8.5), (12, 11), (16, 6), (20.25, 15)], dash="1.5,2"),
       line(3.75, 15, 20.25, 15, ACCENT))


# Orientation by angle ------------------------------------------------------------

def orientation(deg):
    out = [line(12, 12, 21.25, 12, dash="1.5,2")]
    if deg:
        r = 5.5
        a = math.radians(deg)
        ex, ey = 12 + r * math.cos(a), 12 - r * math.sin(a)
        large = 1 if deg > 180 else 0
        out.append(path("M%s 12 A%s %s 0 %d 0 %s %s" % (n(12 + r), n(r), n(r), large, n(ex), n(ey))))
    a = math.radians(deg)
    tx, ty = 12 + 9.25 * math.cos(a), 12 - 9.25 * math.sin(a)
    out.append(line(12, 12, tx, ty, ACCENT))
    out.append(head_at(tx, ty, -deg))
    out.append(dot(12, 12, 2))
    return "".join(out)


for _deg in (0, 90, 180, 270):
    ICONS["Orientation%d" % _deg] = (lambda d: (lambda: orientation(d)))(_deg)

simple("OrientationNormal", path("M8 20.5 V3.5 H17 M8 12 H15"))
simple("OrientationMirror", path("M16 20.5 V3.5 H7 M16 12 H9", ACCENT))


# 3D packages ---------------------------------------------------------------------

simple("Package3d", cube(12, 12, 9.25, DARK, ACCENT))
simple("Package3dAdd", cube(9.5, 9.5, 7, DARK), plus_badge())
simple("Package3dDelete", cube(9.5, 9.5, 7, DARK), cross_badge())
simple("Package3dEdit", cube(9.5, 9.5, 7, DARK), pencil_badge())
simple("Package3dOld",
       cube(9.5, 9.5, 7, DARK),
       circle(17.75, 17.75, 3.75, AMBER), path("M17.75 15.75 V17.75 H19.25", AMBER))


# Pads ----------------------------------------------------------------------------

def octagon_pad(cx, cy, r, hole, c=DARK):
    k = r * math.tan(math.pi / 8)
    pts = [(cx - k, cy - r), (cx + k, cy - r), (cx + r, cy - k), (cx + r, cy + k),
           (cx + k, cy + r), (cx - k, cy + r), (cx - r, cy + k), (cx - r, cy - k)]
    d = "M" + " L".join("%s %s" % (n(x), n(y)) for x, y in pts) + " Z"
    d += " M%s %s A%s %s 0 1 0 %s %s A%s %s 0 1 0 %s %s Z" % (
        n(cx + hole), n(cy), n(hole), n(hole), n(cx - hole), n(cy), n(hole), n(hole), n(cx + hole), n(cy))
    return fpath(d, c, evenodd=True)


def round_pad(cx, cy, r, hole, c=DARK):
    d = "M%s %s A%s %s 0 1 0 %s %s A%s %s 0 1 0 %s %s Z" % (
        n(cx + r), n(cy), n(r), n(r), n(cx - r), n(cy), n(r), n(r), n(cx + r), n(cy))
    d += " M%s %s A%s %s 0 1 0 %s %s A%s %s 0 1 0 %s %s Z" % (
        n(cx + hole), n(cy), n(hole), n(hole), n(cx - hole), n(cy), n(hole), n(hole), n(cx + hole), n(cy))
    return fpath(d, c, evenodd=True)


simple("Pad", octagon_pad(12, 12, 8.75, 3.25))

simple("PadArray",
       round_pad(5, 9, 3, 1.2), round_pad(12, 9, 3, 1.2), round_pad(19, 9, 3, 1.2),
       arrow(3.5, 18, 20.5, 18))

simple("Paintroller",
       rect(3.25, 3.25, 14, 5, ACCENT, rx=1),
       path("M17.25 5.75 H20.25 V11.5 H11.5 V14.25"),
       rect(10, 14.25, 3, 7, rx=0.75))


# Clipboard -----------------------------------------------------------------------

def clipboard():
    return (path("M7 4.75 H4.75 V20.75 H10 M14.75 8.5 V4.75 H12.5") +
            rect(7, 2.75, 5.5, 3.5, rx=1))


simple("Paste",
       clipboard(),
       rect(12, 10.75, 9.25, 10.5, ACCENT, rx=0.75), line(14.5, 14.5, 18.75, 14.5, ACCENT),
       line(14.5, 17.5, 18.75, 17.5, ACCENT))

simple("PasteArray",
       clipboard(),
       rect(12, 10.75, 4, 4, ACCENT), rect(17.25, 10.75, 4, 4, ACCENT),
       rect(12, 16.75, 4, 4, ACCENT), rect(17.25, 16.75, 4, 4, ACCENT))

simple("PasteDbl",
       clipboard(),
       rect(12, 16.25, 4.5, 4.5, ACCENT), rect(17, 16.25, 4.25, 4.5, ACCENT),
       rect(14.5, 10.75, 4.5, 4.5, ACCENT))

simple("Pattern",
       dot(7, 7, 3.75),
       circle(17, 7, 3.25, ACCENT), circle(7, 17, 3.25, ACCENT), circle(17, 17, 3.25, ACCENT))


# Persistent groups ---------------------------------------------------------------

def pgroup_small(frame=DARK, contents=True):
    out = [rect(2.75, 2.75, 12.5, 12.5, frame, rx=1.5)]
    if contents:
        out += [rect(5.25, 5.25, 3.75, 3.75), circle(11.5, 11.5, 2)]
    return "".join(out)


simple("PersistentGroup",
       rect(2.75, 2.75, 18.5, 18.5, ACCENT, rx=2),
       rect(6.25, 6.25, 5.5, 5.5), circle(15.5, 15.5, 3))

simple("PersistentGroupAddTo", pgroup_small(), plus_badge())
simple("PersistentGroupRemoveFrom", pgroup_small(), minus_badge())
simple("PersistentGroupEdit", pgroup_small(), pencil_badge())
simple("PersistentGroupLock", pgroup_small(), padlock(18.75, 19, 3, DARK, None))
simple("PersistentGroupClear",
       pgroup_small(contents=False),
       path("M14.5 21.25 L13.25 19.5 L18.75 14 L21.5 16.75 L17 21.25 Z M16 16.75 L18.75 19.5", ACCENT))
simple("PersistentGroupNew",
       rect(2.75, 2.75, 12.5, 12.5, ACCENT, rx=1.5, dash="2,2"),
       rect(5.25, 5.25, 3.75, 3.75), circle(11.5, 11.5, 2),
       plus_badge())
simple("PersistentGroupUngroup",
       path("M9 2.75 H2.75 V9"), path("M15 21.25 H21.25 V15"),
       path("M12.5 2.75 H15 M2.75 12.5 V15"),
       path("M11.5 21.25 H9 M21.25 11.5 V9"),
       rect(5.5, 5.5, 4.5, 4.5, ACCENT), circle(16, 16, 2.5, ACCENT))


# Pins ------------------------------------------------------------------------------

def pin_body_edge(x=15):
    return path("M21.25 3.75 H%s V20.25 H21.25" % n(x))


simple("Pin",
       rect(13.5, 3.75, 7.75, 16.5, rx=0.75),
       line(5.25, 8, 13.5, 8), circle(3.75, 8, 1.5),
       line(5.25, 16, 13.5, 16, ACCENT), circle(3.75, 16, 1.5, ACCENT))

simple("PlacePins",
       rect(13.5, 3.75, 7.75, 16.5, rx=0.75),
       line(4, 6, 13.5, 6, ACCENT), line(4, 10, 13.5, 10, ACCENT),
       line(4, 14, 13.5, 14, ACCENT), line(4, 18, 13.5, 18, ACCENT))

simple("PinFunctionNone", pin_body_edge(), line(2.75, 12, 15, 12))
simple("PinFunctionDot", pin_body_edge(), line(2.75, 12, 10.5, 12), circle(12.75, 12, 2.25, ACCENT))
simple("PinFunctionClk", pin_body_edge(), line(2.75, 12, 15, 12), path("M15 8.5 L19.5 12 L15 15.5", ACCENT))
simple("PinFunctionDotClk", pin_body_edge(), line(2.75, 12, 10.5, 12), circle(12.75, 12, 2.25, ACCENT),
       path("M15 8.5 L19.5 12 L15 15.5", ACCENT))

for _name, _len in (("PinLengthShort", 4.5), ("PinLengthMiddle", 9), ("PinLengthLong", 13.5)):
    ICONS[_name] = (lambda L: (lambda: pin_body_edge(18) + line(18 - L, 12, 18, 12, ACCENT) +
                               circle(18 - L - 1.25, 12, 1.25, ACCENT)))(_len)
simple("PinLengthPoint", pin_body_edge(18), circle(16.5, 12, 1.5, ACCENT))


def pin_orientation(deg):
    return group([rect(13, 7.5, 8, 9), line(5.5, 12, 13, 12, ACCENT), circle(4, 12, 1.5, ACCENT)],
                 "rotate(%d 12 12)" % -deg if deg else None)


for _deg in (0, 90, 180, 270):
    ICONS["PinOrientation%d" % _deg] = (lambda d: (lambda: pin_orientation(d)))(_deg)


def pin_visible(pad, name):
    out = [pin_body_edge(14), line(2.75, 16, 14, 16)]
    if pad:   # the pad name: a "1" over the pin
        out.append(path("M6 8.5 L8 6.5 V12.5", ACCENT))
    if name:  # the pin name: an "A" inside the body
        out.append(letter_a(15.75, 17.75, 7))
    return "".join(out)


simple("PinVisibleOff", pin_visible(False, False))
simple("PinVisiblePad", pin_visible(True, False))
simple("PinVisiblePin", pin_visible(False, True))
simple("PinVisibleBoth", pin_visible(True, True))

simple("Pinswap",
       path("M21.25 3.75 H17 V20.25 H21.25"),
       line(2.75, 5.5, 17, 5.5), line(2.75, 18.5, 17, 18.5),
       arrow(9.5, 8.5, 9.5, 15.5, both=True, head=2.5))


# Plus --------------------------------------------------------------------------------

simple("Plus", line(12, 4.5, 12, 19.5, ACCENT), line(4.5, 12, 19.5, 12, ACCENT))
simple("PlusGray", line(12, 4.5, 12, 19.5, GREY), line(4.5, 12, 19.5, 12, GREY))


# Polygons ------------------------------------------------------------------------------

POLY_PTS = [(3.5, 8), (11, 3.25), (20.75, 8.5), (17.5, 20.75), (5.5, 18.5)]

simple("Polygon",
       poly(POLY_PTS, ACCENT, closed=True),
       *[frect(x - 1.5, y - 1.5, 3, 3) for x, y in POLY_PTS])


def pour_frame():
    return rect(3.25, 3.25, 17.5, 17.5)


simple("PolygonPourSolid", '<rect x="3.25" y="3.25" width="17.5" height="17.5" fill="%s" %s/>' % (
    ACCENT, stroke_attrs(DARK, 1.5).replace('fill="none" ', "")))

simple("PolygonPourHatch",
       pour_frame(),
       *([line(x, 3.25, x, 20.75, ACCENT, 1.25) for x in (7.6, 12, 16.4)] +
         [line(3.25, y, 20.75, y, ACCENT, 1.25) for y in (7.6, 12, 16.4)]))

simple("PolygonPourCutout",
       fpath("M3.25 3.25 H20.75 V20.75 H3.25 Z M8 8 V16 H16 V8 Z", ACCENT, evenodd=True),
       rect(8, 8, 8, 8, dash="2,1.75"))


def orphans(keep):
    out = [pour_frame(), circle(12, 12, 5)]
    out.append(dot(12, 12, 2.5, ACCENT) if keep else circle(12, 12, 2.25, ACCENT, 1.25, "1.5,1.5"))
    return "".join(out)


simple("PolygonOrphansOn", orphans(True))
simple("PolygonOrphansOff", orphans(False))


def thermals(on):
    out = [pour_frame(), dot(12, 12, 2.5), circle(12, 12, 5.75, ACCENT)]
    if on:
        out += [line(12, 14.5, 12, 17.75), line(12, 9.5, 12, 6.25),
                line(9.5, 12, 6.25, 12), line(14.5, 12, 17.75, 12)]
    return "".join(out)


simple("PolygonThermalsOn", thermals(True))
simple("PolygonThermalsOff", thermals(False))


# Ports and positions -----------------------------------------------------------------

simple("Port",
       path("M14 3.75 H21.25 V20.25 H14 Z"),
       path("M14 9.25 H8.5 L5.75 12 L8.5 14.75 H14", ACCENT),
       line(2.75, 12, 5.75, 12))


def position(col, row):
    out = [rect(2.75, 2.75, 18.5, 18.5, rx=2)]
    for r in range(3):
        for c in range(3):
            x, y = 7 + 5 * c, 7 + 5 * r
            if (c, r) == (col, row):
                out.append(dot(x, y, 2.5, ACCENT))
            else:
                out.append(dot(x, y, 1.1))
    return "".join(out)


for _name, _col, _row in (("PositionTopLeft", 0, 0), ("PositionMiddleLeft", 0, 1),
                          ("PositionMiddleCenter", 1, 1), ("PositionMiddleRight", 2, 1),
                          ("PositionBottomLeft", 0, 2), ("PositionBottomMiddle", 1, 2),
                          ("PositionBottomRight", 2, 2)):
    ICONS[_name] = (lambda c, r: (lambda: position(c, r)))(_col, _row)


# ---------------------------------------------------------------- output

HEAD = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24">'


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = os.path.normpath(os.path.join(here, "..", "..", "resources", "icons"))
    os.makedirs(out_dir, exist_ok=True)
    for name in sorted(ICONS):
        body = ICONS[name]()
        with open(os.path.join(out_dir, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(HEAD + "\n" + body.replace("/><", "/>\n<") + "\n</svg>\n")
    print("%d icons written to %s" % (len(ICONS), out_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main())
