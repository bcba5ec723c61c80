#!/usr/bin/env python3
"""Draws the first share of the icon set (Add ... Go), the disabled pictures of the
set and the active and selected pictures of Annotation into resources/icons/.

Standard library only. Run from anywhere: python3 tools/icons/icons_a.py
Each picture is a 24 x 24 line drawing: dark grey strokes of 1.5 units, solid
primitives filled, the highlight in the accent colour.
"""

import math
import os
import re
import sys

from iconkit import DARK, ACCENT, RED, AMBER, GREEN, GREY, LIGHT, WHITE

HERE = os.path.dirname(os.path.abspath(__file__))
ICON_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "icons"))


def num(v):
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def pts(points):
    return " ".join("%s,%s" % (num(x), num(y)) for x, y in points)


def attrs(c, fill, w, dash, extra=""):
    a = ' stroke="%s" fill="%s"' % (c, fill) if c else ' stroke="none" fill="%s"' % fill
    if c and w != 1.5:
        a += ' stroke-width="%s"' % num(w)
    if dash:
        a += ' stroke-dasharray="%s"' % dash
    return a + extra


# --- primitives -------------------------------------------------------------------

def line(x1, y1, x2, y2, c=DARK, w=1.5, dash=None):
    return '<line x1="%s" y1="%s" x2="%s" y2="%s"%s/>' % (
        num(x1), num(y1), num(x2), num(y2), attrs(c, "none", w, dash))


def poly(points, c=DARK, w=1.5, dash=None, closed=False, fill="none"):
    tag = "polygon" if closed else "polyline"
    return '<%s points="%s"%s/>' % (tag, pts(points), attrs(c, fill, w, dash))


def fpoly(points, c=DARK):
    return '<polygon points="%s"%s/>' % (pts(points), attrs(None, c, 0, None))


def path(d, c=DARK, w=1.5, dash=None, fill="none"):
    return '<path d="%s"%s/>' % (d, attrs(c, fill, w, dash))


def fpath(d, c=DARK):
    return '<path d="%s"%s/>' % (d, attrs(None, c, 0, None))


def rect(x, y, w, h, c=DARK, rx=0, sw=1.5, dash=None, fill="none"):
    r = ' rx="%s"' % num(rx) if rx else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s%s/>' % (
        num(x), num(y), num(w), num(h), r, attrs(c, fill, sw, dash))


def frect(x, y, w, h, c=DARK, rx=0):
    r = ' rx="%s"' % num(rx) if rx else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s%s/>' % (
        num(x), num(y), num(w), num(h), r, attrs(None, c, 0, None))


def circle(cx, cy, r, c=DARK, w=1.5, dash=None, fill="none"):
    return '<circle cx="%s" cy="%s" r="%s"%s/>' % (num(cx), num(cy), num(r), attrs(c, fill, w, dash))


def dot(cx, cy, r, c=DARK):
    return '<circle cx="%s" cy="%s" r="%s"%s/>' % (num(cx), num(cy), num(r), attrs(None, c, 0, None))


def group(items, transform):
    return ['<g transform="%s">' % transform] + items + ["</g>"]


def head(tx, ty, dx, dy, c=ACCENT, size=3.6, width=3.2):
    """A solid arrowhead with its tip at (tx, ty), pointing along (dx, dy)."""
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    bx, by = tx - ux * size, ty - uy * size
    px, py = -uy * width / 2, ux * width / 2
    return fpoly([(tx, ty), (bx + px, by + py), (bx - px, by - py)], c)


def chevron(tx, ty, dx, dy, c=DARK, size=4, w=1.5):
    """An open arrowhead (two strokes) with its tip at (tx, ty)."""
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    bx, by = tx - ux * size, ty - uy * size
    px, py = -uy * size, ux * size
    return poly([(bx + px, by + py), (tx, ty), (bx - px, by - py)], c, w)


def arrow(x1, y1, x2, y2, c=ACCENT, w=1.5):
    """A straight arrow from (x1, y1) with a solid head at (x2, y2)."""
    n = math.hypot(x2 - x1, y2 - y1)
    ux, uy = (x2 - x1) / n, (y2 - y1) / n
    return [line(x1, y1, x2 - ux * 2.5, y2 - uy * 2.5, c, w), head(x2, y2, x2 - x1, y2 - y1, c)]


def double_arrow(x1, y1, x2, y2, c=ACCENT):
    n = math.hypot(x2 - x1, y2 - y1)
    ux, uy = (x2 - x1) / n, (y2 - y1) / n
    return [line(x1 + ux * 2.5, y1 + uy * 2.5, x2 - ux * 2.5, y2 - uy * 2.5, c),
            head(x1, y1, -ux, -uy, c), head(x2, y2, ux, uy, c)]


def cross(cx, cy, r, c=RED, w=1.5):
    return [line(cx - r, cy - r, cx + r, cy + r, c, w), line(cx + r, cy - r, cx - r, cy + r, c, w)]


def plus(cx, cy, r, c=ACCENT, w=1.5):
    return [line(cx - r, cy, cx + r, cy, c, w), line(cx, cy - r, cx, cy + r, c, w)]


def minus(cx, cy, r, c=ACCENT, w=1.5):
    return [line(cx - r, cy, cx + r, cy, c, w)]


def bang(x, y1, y2, c=RED):
    """An exclamation mark from y1 down to y2."""
    return [line(x, y1, x, y2 - 3.5, c, 2), dot(x, y2 - 0.5, 1.2, c)]


def via(cx, cy, r=2.2, c=DARK):
    return circle(cx, cy, r, c, 1.6)


def pad(cx, cy, s=3.4, c=DARK):
    return frect(cx - s / 2, cy - s / 2, s, s, c, 0.4)


# --- shared bases ---------------------------------------------------------------

def document(glyph):
    """A sheet with a folded corner; the glyph sits in its lower part."""
    return [path("M5 2.5H14.5L19 7V21.5H5Z"), poly([(14.5, 2.5), (14.5, 7), (19, 7)])] + glyph


def sheet_stack(y0, layers, top=ACCENT, c=DARK):
    """Isometric layers: the top one whole, the ones below shown by their front edges."""
    out = [poly([(12, y0), (20.5, y0 + 4), (12, y0 + 8), (3.5, y0 + 4)], top, closed=True)]
    for i in range(1, layers):
        y = y0 + 4 * i
        out.append(poly([(3.5, y + 4), (12, y + 8), (20.5, y + 4)], c))
    return out


def funnel(scale=1.0, dx=0.0, dy=0.0, c=DARK):
    p = [(3, 4), (21, 4), (14, 12), (14, 19), (10, 21), (10, 12)]
    return [poly([(dx + x * scale, dy + y * scale) for x, y in p], c, closed=True)]


def folder_closed(c=DARK):
    return [path("M2.5 5.5H9L11 7.5H21.5V19.5H2.5Z", c)]


def folder_open(front=DARK, back=DARK):
    return [path("M2.5 19.5V4.5H8.5L10.5 6.5H18.5V9.5", back),
            poly([(2.5, 19.5), (6, 10), (22, 10), (18.5, 19.5)], front, closed=True)]


def small_tag(c=DARK):
    return [path("M2.5 7.5L7.5 2.5H11.5V6.5L6.5 11.5Z", c), dot(9.3, 4.7, 0.9, c)]


def book(x, y, w, h, c=DARK):
    return [rect(x, y, w, h, c, 0.8), line(x + 2.2, y, x + 2.2, y + h, c)]


def chip(x, y, w, h, c=DARK):
    out = [rect(x, y, w, h, c, 0.6)]
    for i in (1, 2):
        yy = y + h * i / 3
        out += [line(x - 1.5, yy, x, yy, c), line(x + w, yy, x + w + 1.5, yy, c)]
    return out


def padlock(x, y, c=DARK, body=DARK):
    """A padlock 7 wide and 8 high with its top-left at (x, y)."""
    return [path("M%s %sV%sA2.25 2.25 0 0 1 %s %sV%s" % (num(x + 1.25), num(y + 4), num(y + 2.25),
                                                      num(x + 5.75), num(y + 2.25), num(y + 4)), c),
            frect(x, y + 3.5, 7, 4.5, body, 0.8)]


def layers_icon(top):
    return sheet_stack(3, 3, top)


def align_bars(edge):
    """Two bars of unequal size lined up along one edge or centre line."""
    if edge == "left":
        return [line(3.5, 2.5, 3.5, 21.5, ACCENT), rect(6, 5, 14, 5), rect(6, 14, 8, 5)]
    if edge == "right":
        return [line(20.5, 2.5, 20.5, 21.5, ACCENT), rect(4, 5, 14, 5), rect(10, 14, 8, 5)]
    if edge == "top":
        return [line(2.5, 3.5, 21.5, 3.5, ACCENT), rect(5, 6, 5, 14), rect(14, 6, 5, 8)]
    if edge == "bottom":
        return [line(2.5, 20.5, 21.5, 20.5, ACCENT), rect(5, 4, 5, 14), rect(14, 10, 5, 8)]
    if edge == "hcentre":
        return [rect(4.5, 5, 15, 5), rect(8, 14, 8, 5), line(12, 2.5, 12, 21.5, ACCENT)]
    if edge == "vcentre":
        return [rect(5, 4.5, 5, 15), rect(14, 8, 5, 8), line(2.5, 12, 21.5, 12, ACCENT)]
    raise ValueError(edge)


def distribute_boxes():
    return [line(3, 3.5, 3, 20.5, ACCENT), line(21, 3.5, 21, 20.5, ACCENT),
            rect(6, 7, 3, 10), rect(10.5, 5, 3, 14), rect(15, 8, 3, 8)]


def distribute_dots():
    return [dot(5, 9, 2.2), dot(12, 9, 2.2), dot(19, 9, 2.2),
            line(5, 16, 19, 16, ACCENT), line(5, 13.5, 5, 18.5, ACCENT),
            line(12, 13.5, 12, 18.5, ACCENT), line(19, 13.5, 19, 18.5, ACCENT)]


def rotated(items, angle):
    return group(items, "rotate(%s 12 12)" % num(angle))


def pin_symbol():
    """The end of a symbol pin: a stub with its connection circle."""
    return [line(2.5, 12, 7, 12), circle(8.5, 12, 1.5)]


def fanout_pads(xs, y, c=DARK):
    return [pad(x, y, 3.4, c) for x in xs]


def gate(x, y, c=DARK):
    """An AND gate 8 wide and 8 high with its top-left at (x, y)."""
    return [path("M%s %sH%sA4 4 0 0 1 %s %sH%sZ" % (num(x), num(y), num(x + 4), num(x + 4), num(y + 8), num(x)), c)]


def frame_border(side):
    out = [rect(3, 3.5, 18, 17)]
    if side == "top":
        out += [line(3, 7, 21, 7, ACCENT)] + [line(x, 3.5, x, 7, ACCENT) for x in (7.5, 12, 16.5)]
    elif side == "bottom":
        out += [line(3, 17, 21, 17, ACCENT)] + [line(x, 17, x, 20.5, ACCENT) for x in (7.5, 12, 16.5)]
    elif side == "left":
        out += [line(6.5, 3.5, 6.5, 20.5, ACCENT)] + [line(3, y, 6.5, y, ACCENT) for y in (8, 12, 16)]
    elif side == "right":
        out += [line(17.5, 3.5, 17.5, 20.5, ACCENT)] + [line(17.5, y, 21, y, ACCENT) for y in (8, 12, 16)]
    return out


def arc_direction(clockwise):
    if clockwise:
        return [path("M12 5A7 7 0 1 1 5 12"), head(5, 8.2, 0, -1, ACCENT, 4, 4), dot(12, 12, 1.3, ACCENT)]
    return [path("M12 5A7 7 0 1 0 19 12"), head(19, 8.2, 0, -1, ACCENT, 4, 4), dot(12, 12, 1.3, ACCENT)]


def dim_horizontal():
    return [line(4, 4, 4, 19), line(20, 4, 20, 19)] + double_arrow(4, 11.5, 20, 11.5)


def magnifier(c=DARK):
    return [circle(10, 10, 6.5, c), line(14.8, 14.8, 20.5, 20.5, c, 2)]


def cursor(c=DARK, fill="none"):
    return [poly([(4, 2.5), (4, 17), (7.8, 13.6), (10.3, 19.3), (12.8, 18.2), (10.3, 12.6), (15.3, 12.6)], c,
                 closed=True, fill=fill)]


def trash(lid=DARK, c=DARK):
    return [line(3.5, 6, 20.5, 6, lid), poly([(9, 6), (9, 3.5), (15, 3.5), (15, 6)], lid),
            path("M5.5 6L7 21H17L18.5 6", c), line(10, 10, 10, 17, c), line(14, 10, 14, 17, c)]


def pencil(c=DARK, tip=ACCENT):
    return [poly([(4, 20), (4.8, 15.5), (15.5, 4.8), (19.2, 8.5), (8.5, 19.2)], c, closed=True),
            line(13, 7.3, 16.7, 11, c), fpoly([(4, 20), (4.6, 16.8), (7.2, 19.4)], tip)]


# --- the pictures -------------------------------------------------------------

def icons():
    d = {}

    d["Add"] = chip(5, 9, 9, 11) + plus(18, 6, 4)

    d["AlignBottom"] = align_bars("bottom")
    d["AlignTop"] = align_bars("top")
    d["AlignLeft"] = align_bars("left")
    d["AlignRight"] = align_bars("right")
    d["AlignHorizontal"] = align_bars("hcentre")
    d["AlignVertical"] = align_bars("vcentre")
    d["AlignHorizontally"] = [line(2.5, 12, 21.5, 12, ACCENT, dash="2 2"),
                              rect(3.5, 8.5, 5, 7, fill=WHITE), rect(10, 7, 4, 10, fill=WHITE),
                              rect(15.5, 9.5, 5, 5, fill=WHITE)]
    d["AlignVertically"] = rotated(d["AlignHorizontally"], 90)
    d["AlignGrid"] = ([dot(x, y, 1.1) for x in (4, 12, 20) for y in (4, 12, 20)] +
                      [rect(12, 12, 8, 8, ACCENT, fill="none"), head(11, 11, -1, -1, ACCENT, 3.5, 3.5),
                       line(14.5, 14.5, 12.8, 12.8, ACCENT)])

    bubble = "M3.5 4H20.5V15.5H11L6.5 20V15.5H3.5Z"
    d["Annotation"] = [path(bubble), line(7, 8, 17, 8), line(7, 11.5, 14, 11.5)]

    d["Arc"] = [path("M5 19A14 14 0 0 1 19 5"), dot(5, 19, 1.8, ACCENT), dot(19, 5, 1.8, ACCENT)]
    d["ArcDirectionCCW"] = arc_direction(False)
    d["ArcDirectionCW"] = arc_direction(True)

    d["Artboard"] = [rect(6.5, 6.5, 11, 11, ACCENT),
                     path("M6.5 2.5V5M2.5 6.5H5M17.5 2.5V5M21.5 6.5H19M6.5 21.5V19M2.5 17.5H5"
                          "M17.5 21.5V19M21.5 17.5H19")]

    d["Attribute"] = [path("M3 12.5L11.5 4H20V12.5L11.5 21Z"), circle(15.8, 8.2, 1.6, ACCENT)]
    to_target = arrow(8.5, 8.5, 13, 13)
    d["AttrOverwriteLbr"] = small_tag() + to_target + book(12.5, 13, 9, 8.5)
    d["AttrOverwriteLbrEqual"] = (small_tag() + to_target + book(12.5, 13, 9, 8.5) +
                                  [line(16.5, 16, 19.5, 16), line(16.5, 18.5, 19.5, 18.5)])
    d["AttrOverwritePart"] = small_tag() + to_target + chip(14.5, 13.5, 5.5, 8)
    d["AttrOverwritePartConst"] = small_tag() + to_target + padlock(14, 13.5)

    d["Auto"] = [pad(5, 19, 4), pad(19, 5, 4), poly([(5, 19), (5, 13), (13, 5), (19, 5)], ACCENT),
                 line(17, 12.5, 17, 21.5, ACCENT, 1.2), line(12.5, 17, 21.5, 17, ACCENT, 1.2),
                 line(14.5, 14.5, 19.5, 19.5, ACCENT, 1), line(19.5, 14.5, 14.5, 19.5, ACCENT, 1)]

    d["Back"] = [line(4.5, 12, 20, 12, ACCENT), chevron(4, 12, -1, 0, ACCENT, 6)]
    d["Forward"] = [line(4, 12, 19.5, 12, ACCENT), chevron(20, 12, 1, 0, ACCENT, 6)]
    d["Go"] = [circle(12, 12, 9, ACCENT), fpoly([(9.5, 7.5), (17, 12), (9.5, 16.5)], ACCENT)]

    d["Bga"] = ([rect(3, 3, 18, 18, rx=1.5), line(3, 7, 7, 3)] +
                [dot(x, y, 1.5, ACCENT if (x, y) == (7.5, 7.5) else DARK)
                 for x in (7.5, 12, 16.5) for y in (7.5, 12, 16.5)])

    d["Brd"] = document([pad(8.5, 17.5, 2.6), pad(15.5, 11, 2.6),
                         poly([(8.5, 17.5), (8.5, 14.5), (12, 11), (15.5, 11)], ACCENT)])
    d["Dbl"] = document([rect(7.5, 10, 5, 4, ACCENT), rect(11.5, 15, 5, 4)])
    d["Dru"] = document([line(8, 11, 16, 11), line(8, 19, 16, 19)] + double_arrow(12, 11.8, 12, 18.2))
    d["Epf"] = document([line(8.5, 9.5, 8.5, 17.5), line(8.5, 13.5, 12, 13.5), line(8.5, 17.5, 12, 17.5),
                         frect(12.5, 12, 3.5, 3, ACCENT), frect(12.5, 16, 3.5, 3, ACCENT)])
    d["Cam"] = document([poly([(12, 9.5), (16.5, 12), (12, 14.5), (7.5, 12)], ACCENT, closed=True),
                         poly([(7.5, 15), (12, 17.5), (16.5, 15)])])

    d["Bus"] = [line(3, 8, 21, 8, ACCENT, 3.5), poly([(7, 9.5), (9, 11.5), (9, 20.5)]),
                poly([(14, 9.5), (16, 11.5), (16, 20.5)])]
    d["BusBreakout"] = ([line(5, 3, 5, 21, ACCENT, 3.5)] +
                        [poly([(6.5, y - 2), (8.5, y), (17.5, y)]) for y in (7, 13, 19)] +
                        [dot(19.5, y, 1.6) for y in (7, 13, 19)])
    d["BusFromSel"] = [rect(3, 3, 18, 10.5, dash="2 2"), line(6.5, 6.5, 17.5, 6.5), line(6.5, 10, 17.5, 10),
                       line(3, 19, 21, 19, ACCENT, 3.5)]

    d["Change"] = [line(4, 6, 20, 6), line(4, 12, 20, 12), line(4, 18, 20, 18),
                   dot(9, 6, 2.3), dot(15.5, 12, 2.3, ACCENT), dot(7, 18, 2.3)]

    d["Circle"] = [circle(12, 12, 8.5), line(10, 12, 14, 12, ACCENT), line(12, 10, 12, 14, ACCENT)]
    d["ClearFind"] = magnifier() + cross(10, 10, 2.5)
    d["Close"] = [line(6, 6, 18, 18, DARK, 2), line(18, 6, 6, 18, DARK, 2)]
    d["Collapse"] = [line(3, 12, 21, 12, ACCENT), poly([(8, 3.5), (12, 7.5), (16, 3.5)]),
                     poly([(8, 20.5), (12, 16.5), (16, 20.5)])]
    d["Expand"] = [line(3, 12, 21, 12, ACCENT), poly([(8, 7.5), (12, 3.5), (16, 7.5)]),
                   poly([(8, 16.5), (12, 20.5), (16, 16.5)])]
    d["ExpandDown"] = [poly([(5.5, 9), (12, 15.5), (18.5, 9)], DARK, 2)]
    d["ExpandRight"] = [poly([(9, 5.5), (15.5, 12), (9, 18.5)], DARK, 2)]
    d["ColumnMenu"] = [rect(2.5, 4.5, 14, 15), line(2.5, 8.5, 16.5, 8.5), line(7.2, 4.5, 7.2, 19.5),
                       line(11.8, 4.5, 11.8, 19.5), fpoly([(17.5, 11), (22, 11), (19.75, 14)], ACCENT)]

    d["Connect"] = pin_symbol() + [pad(18, 12, 5), path("M10 12C12 8 14 8 15.5 12", ACCENT)]
    d["ConnectRouteAll"] = (pin_symbol() + [pad(19, y, 3.4) for y in (4.5, 12, 19.5)] +
                            [line(10, 12, 17.3, 5.5, ACCENT), line(10, 12, 17.3, 12, ACCENT),
                             line(10, 12, 17.3, 18.5, ACCENT)])
    d["ConnectRouteAny"] = (pin_symbol() + [pad(19, y, 3.4) for y in (4.5, 12, 19.5)] +
                            [line(10, 12, 17.3, 5.5, DARK, 1, "1.5 1.5"), line(10, 12, 17.3, 12, ACCENT),
                             line(10, 12, 17.3, 18.5, DARK, 1, "1.5 1.5")])
    d["Disconnect"] = pin_symbol() + [pad(18, 12, 5), line(10, 12, 11, 12, ACCENT), line(14.5, 12, 15.5, 12, ACCENT),
                                      line(11.5, 9, 14, 15, RED)]
    d["ConsistencyError"] = [rect(2.5, 3, 8, 10), rect(13.5, 11, 8, 10), line(6.5, 6.5, 6.5, 9.5),
                             pad(17.5, 16, 2.6)] + cross(12, 12, 2.2, RED, 1.8)

    d["Copy"] = [rect(3.5, 3.5, 11, 11, rx=1), rect(9.5, 9.5, 11, 11, ACCENT, rx=1, fill=WHITE)]
    d["Cut"] = [circle(7, 17.5, 3, ACCENT), circle(17, 17.5, 3, ACCENT), line(8.8, 15, 17, 3), line(15.2, 15, 7, 3)]

    d["Delete"] = trash(RED)
    d["DeleteGray"] = trash(RED)  # recoloured grey below
    d["DeleteLayer"] = sheet_stack(2.5, 2, DARK) + cross(18, 18, 3, RED, 2)
    d["DeleteSpice"] = [path("M2.5 9C4.5 3 6.5 3 8.5 9S12.5 15 14.5 9 18.5 3 20.5 9")] + cross(17, 17.5, 3.2, RED, 2)

    d["DifferentialPairRoute"] = [path("M3 6H11L18 13V21", ACCENT), path("M3 10.5H9.1L13.5 14.9V21", ACCENT),
                                  dot(3, 6, 1.4), dot(3, 10.5, 1.4)]

    d["Dimension"] = [rect(4, 13, 16, 7.5)] + [line(4, 3.5, 4, 10.5), line(20, 3.5, 20, 10.5)] + double_arrow(4, 7, 20, 7)
    d["DimensionHorizontal"] = dim_horizontal()
    d["DimensionVertical"] = rotated(dim_horizontal(), 90)
    d["DimensionParallel"] = rotated(dim_horizontal(), -45)
    a = math.radians(45)
    ex, ey = 4 + 13 * math.cos(a), 20 - 13 * math.sin(a)
    d["DimensionAngle"] = [poly([(21, 20), (4, 20), (16.5, 7.5)]),
                           path("M17 20A13 13 0 0 0 %s %s" % (num(ex), num(ey)), ACCENT),
                           head(17, 19.6, 0, 1, ACCENT, 3, 3), head(ex - 0.3, ey + 0.3, -1, -1, ACCENT, 3, 3)]
    d["DimensionDiameter"] = [circle(12, 12, 8.5)] + double_arrow(6.3, 17.7, 17.7, 6.3)
    d["DimensionRadius"] = [circle(12, 12, 8.5), dot(12, 12, 1.5, ACCENT)] + arrow(12, 12, 17.8, 6.2)
    d["DimensionLeader"] = ([poly([(20.5, 10), (13, 10), (6.5, 17.5)], ACCENT), head(4, 20.5, -1, 1.15, ACCENT),
                             line(13, 5.5, 20.5, 5.5)])

    d["Display"] = layers_icon(ACCENT)
    d["DistributeHorizontal"] = distribute_boxes()
    d["DistributeVertical"] = rotated(distribute_boxes(), 90)
    d["DistributeHorizontally"] = distribute_dots()
    d["DistributeVertically"] = rotated(distribute_dots(), -90)

    d["Download"] = [poly([(4, 15), (4, 20.5), (20, 20.5), (20, 15)])] + arrow(12, 3, 12, 16)

    d["Drc"] = [rect(2.5, 3, 14, 13, rx=1), via(7, 8), pad(12, 11, 3),
                poly([(12.5, 17.5), (15.5, 20.5), (21.5, 13.5)], GREEN, 2)]
    d["Erc"] = [path("M2.5 8H5L6.5 5L9 11L11.5 5L14 11L15.5 8H18"),
                poly([(12.5, 17.5), (15.5, 20.5), (21.5, 13.5)], GREEN, 2), line(2.5, 15, 9, 15)]
    d["Error"] = [dot(12, 12, 9.5, RED), line(8.5, 8.5, 15.5, 15.5, WHITE, 2), line(15.5, 8.5, 8.5, 15.5, WHITE, 2)]
    d["Errors"] = sum(([dot(5, y, 1.8, RED), line(9.5, y, 20.5, y)] for y in (6, 12, 18)), [])

    d["Edit"] = pencil()
    d["EditGray"] = pencil()  # recoloured grey below
    d["Empty"] = [rect(4, 4, 16, 16, rx=1.5, dash="2 2.5")]
    d["EnableAttributeSelection"] = cursor() + [path("M13.5 17.5L17 14H21V18L17.5 21.5Z", ACCENT)]

    d["Factory"] = [path("M2.5 20.5V11L8 14V11L13.5 14V11L17 13V3.5H20.5V20.5Z"), frect(6, 16, 2.5, 2.5, ACCENT),
                    frect(11, 16, 2.5, 2.5, ACCENT)]

    xs = (5, 12, 19)
    base = fanout_pads(xs, 5)
    d["Fanout"] = base + [line(x, 6.5, x, 15, ACCENT) for x in xs] + [via(x, 17.5) for x in xs]
    d["FanoutSignal"] = (fanout_pads((5, 19), 5) + [pad(12, 5, 3.4, ACCENT), line(12, 6.5, 12, 15, ACCENT),
                                                   via(12, 17.5, 2.2, ACCENT)])
    d["FanoutDevice"] = ([rect(2.5, 2, 19, 7, dash="2 1.5")] + fanout_pads(xs, 5.5) +
                         [line(x, 7, x, 15, ACCENT) for x in xs] + [via(x, 17.5) for x in xs])
    d["FanoutIn"] = (fanout_pads((4, 12, 20), 4.5) +
                     [poly([(4, 6), (4, 9), (8, 13), (8, 16)], ACCENT), line(12, 6, 12, 16, ACCENT),
                      poly([(20, 6), (20, 9), (16, 13), (16, 16)], ACCENT)] +
                     [via(x, 18.5, 1.9) for x in (8, 12, 16)])
    d["FanoutOut"] = (fanout_pads((8, 12, 16), 4.5) +
                      [poly([(8, 6), (8, 9), (4, 13), (4, 16)], ACCENT), line(12, 6, 12, 16, ACCENT),
                       poly([(16, 6), (16, 9), (20, 13), (20, 16)], ACCENT)] +
                      [via(x, 18.5, 1.9) for x in (4, 12, 20)])
    d["FanoutAlternate"] = (fanout_pads(xs, 12) + [line(5, 10.5, 5, 7.5, ACCENT), line(12, 13.5, 12, 16.5, ACCENT),
                                                   line(19, 10.5, 19, 7.5, ACCENT)] +
                            [via(5, 5), via(12, 19), via(19, 5)])
    d["FanoutAllowViolations"] = (fanout_pads((4, 10.5), 5) + [line(x, 6.5, x, 15, ACCENT) for x in (4, 10.5)] +
                                  [via(4, 17.5), via(10.5, 17.5)] + bang(18.5, 3.5, 20.5))

    d["FileOpen"] = folder_open(ACCENT)
    d["FolderOpen"] = folder_open()
    d["FolderClosed"] = folder_closed()
    d["FileSave"] = [path("M3.5 3.5H17L20.5 7V20.5H3.5Z"), rect(7.5, 3.5, 7, 5), rect(7, 13, 10, 7.5, ACCENT)]

    d["Filter"] = funnel()
    d["FilterPlus"] = funnel(0.75, 0, 0) + plus(18, 17.5, 3.5)
    d["FilterMinus"] = funnel(0.75, 0, 0) + minus(18, 17.5, 3.5)
    d["FilterIndent"] = ([line(3, 5, 21, 5), line(11, 10, 21, 10), line(11, 14, 21, 14), line(3, 19, 21, 19)] +
                         arrow(3, 12, 8.5, 12))
    d["FilterOutdent"] = ([line(3, 5, 21, 5), line(11, 10, 21, 10), line(11, 14, 21, 14), line(3, 19, 21, 19)] +
                          arrow(8.5, 12, 3, 12))

    d["Frame"] = [rect(3, 3.5, 18, 17), rect(5.5, 6, 13, 12), rect(12.5, 14.5, 6, 3.5, ACCENT)]
    d["FrameBorderBottom"] = frame_border("bottom")
    d["FrameBorderLeft"] = frame_border("left")
    d["FrameBorderRight"] = frame_border("right")
    d["FrameBorderTop"] = frame_border("top")

    d["FreeDrag"] = cursor(DARK) + [path("M13 16C16 19 19 18 21 14", ACCENT, dash="2 2"), head(21.5, 12.5, 0.3, -1)]
    d["Gateswap"] = (gate(3, 3) + gate(13, 13) + [path("M15 5A6 6 0 0 1 19 9.5", ACCENT), head(19.2, 11.5, 0.1, 1),
                                                  path("M9 19A6 6 0 0 1 5 14.5", ACCENT), head(4.8, 12.5, -0.1, -1)])
    return d


GREY_KEYS = ("DeleteGray", "EditGray")
DISABLED_KEYS = ("AlignBottom", "AlignHorizontal", "AlignLeft", "AlignRight", "AlignTop", "AlignVertical", "Back",
                 "DistributeHorizontal", "DistributeVertical", "Forward", "Go", "Modified", "Redo", "SheetNew",
                 "SheetRemove", "Stop", "Undo")

COLOUR = re.compile(r'((?:stroke|fill|stop-color|color)\s*[=:]\s*"?)(#[0-9A-Fa-f]{6}|#[0-9A-Fa-f]{3}|[a-z]+)')


def recolour(svg, colour):
    """The same drawing in one colour; white and 'none' stay as they are."""
    def swap(m):
        value = m.group(2).lower()
        if value in ("none", "white", "#ffffff", "#fff", "transparent", "currentcolor", "inherit"):
            return m.group(0)
        return m.group(1) + colour
    return COLOUR.sub(swap, svg)


def document_text(items):
    body = "\n".join("  " + i for i in items)
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24">\n'
            '<g stroke-linecap="round" stroke-linejoin="round" stroke-width="1.5" fill="none">\n'
            + body + "\n</g>\n</svg>\n")


def write(name, text):
    with open(os.path.join(ICON_DIR, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    os.makedirs(ICON_DIR, exist_ok=True)
    drawn = icons()
    for key, items in sorted(drawn.items()):
        text = document_text(items)
        if key in GREY_KEYS:
            text = recolour(text, GREY)
        write(key + ".svg", text)

    # The active and selected looks of Annotation.
    bubble = "M3.5 4H20.5V15.5H11L6.5 20V15.5H3.5Z"
    write("Annotation_A.svg", document_text([path(bubble, ACCENT), line(7, 8, 17, 8, ACCENT),
                                             line(7, 11.5, 14, 11.5, ACCENT)]))
    write("Annotation_S.svg", document_text([path(bubble, ACCENT, fill=ACCENT), line(7, 8, 17, 8, WHITE),
                                             line(7, 11.5, 14, 11.5, WHITE)]))

    # Disabled pictures: the normal drawing, geometry untouched, in light grey. Keys
    # drawn by the other shares are taken from their files once those exist.
    missing = []
    for key in DISABLED_KEYS:
        source = os.path.join(ICON_DIR, key + ".svg")
        if not os.path.exists(source):
            missing.append(key)
            continue
        with open(source, encoding="utf-8") as f:
            write(key + "_D.svg", recolour(f.read(), LIGHT))
    if missing:
        print("no normal picture yet for: " + ", ".join(missing), file=sys.stderr)
    print("%d pictures written to %s" % (len(drawn) + 2 + len(DISABLED_KEYS) - len(missing), ICON_DIR))


if __name__ == "__main__":
    main()
