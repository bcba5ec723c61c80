#!/usr/bin/env python3
"""Draws the icon pictures PositionTopMiddle ... ZoomSelect into resources/icons/.

Every picture is line art on a 24 x 24 view box.  Run from anywhere:
    python3 tools/icons/icons_c.py
"""

import math
import os
import re
import sys

from iconkit import DARK, ACCENT, RED, AMBER, GREEN, GREY, WHITE, ICONS, icon

HEAD = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" '
        'width="24" height="24">\n')


def fmt(v):
    if isinstance(v, float):
        s = ("%.2f" % v).rstrip("0").rstrip(".")
        return "0" if s in ("-0", "") else s
    return str(v)


def stroke_attrs(c, w, dash):
    a = ('fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
         'stroke-linejoin="round"' % (c, fmt(w)))
    if dash:
        a += ' stroke-dasharray="%s"' % dash
    return a


def ln(x1, y1, x2, y2, c=DARK, w=1.5, dash=None):
    return '<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (
        fmt(x1), fmt(y1), fmt(x2), fmt(y2), stroke_attrs(c, w, dash))


def pts(points):
    return " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in points)


def pl(points, c=DARK, w=1.5, dash=None):
    return '<polyline points="%s" %s/>' % (pts(points), stroke_attrs(c, w, dash))


def pg(points, c=DARK, w=1.5, dash=None):
    """Outlined polygon."""
    return '<polygon points="%s" %s/>' % (pts(points), stroke_attrs(c, w, dash))


def pgf(points, fill=DARK):
    """Solid polygon."""
    return '<polygon points="%s" fill="%s"/>' % (pts(points), fill)


def pa(d, c=DARK, w=1.5, dash=None, cap=None):
    a = stroke_attrs(c, w, dash)
    if cap:
        a = a.replace('stroke-linecap="round"', 'stroke-linecap="%s"' % cap)
    return '<path d="%s" %s/>' % (d, a)


def paf(d, fill=DARK):
    """Solid path; sub-paths inside others become holes."""
    return '<path d="%s" fill="%s" fill-rule="evenodd"/>' % (d, fill)


def ci(cx, cy, r, c=DARK, w=1.5, dash=None):
    return '<circle cx="%s" cy="%s" r="%s" %s/>' % (fmt(cx), fmt(cy), fmt(r),
                                                   stroke_attrs(c, w, dash))


def cif(cx, cy, r, fill=DARK):
    return '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(cx), fmt(cy), fmt(r), fill)


def rc(x, y, w, h, c=DARK, rx=0, sw=1.5, dash=None):
    r = ' rx="%s"' % fmt(rx) if rx else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s %s/>' % (
        fmt(x), fmt(y), fmt(w), fmt(h), r, stroke_attrs(c, sw, dash))


def rcf(x, y, w, h, fill=DARK, rx=0):
    r = ' rx="%s"' % fmt(rx) if rx else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s fill="%s"/>' % (
        fmt(x), fmt(y), fmt(w), fmt(h), r, fill)


def circle_d(cx, cy, r):
    """A circle as path data (for holes in solid shapes)."""
    return "M%s %sa%s %s 0 1 0 %s 0a%s %s 0 1 0 %s 0Z" % (
        fmt(cx - r), fmt(cy), fmt(r), fmt(r), fmt(2 * r), fmt(r), fmt(r), fmt(-2 * r))


def poly_d(points):
    return "M" + "L".join("%s %s" % (fmt(x), fmt(y)) for x, y in points) + "Z"


def svg(*parts):
    flat = []
    for p in parts:
        if isinstance(p, (list, tuple)):
            flat.extend(p)
        else:
            flat.append(p)
    return HEAD + "".join("  " + p + "\n" for p in flat) + "</svg>\n"


def grey(text):
    """The same drawing in grey only."""
    return re.sub(r'#[0-9A-Fa-f]{6}', lambda m: m.group(0) if m.group(0).upper() == WHITE else GREY,
                  text)


def arrow_head(x, y, angle_deg, c=ACCENT, size=3.0):
    """Open arrow head with its tip at (x, y) pointing along angle_deg (screen degrees)."""
    a = math.radians(angle_deg)
    l = (x - size * math.cos(a - math.radians(40)), y - size * math.sin(a - math.radians(40)))
    r = (x - size * math.cos(a + math.radians(40)), y - size * math.sin(a + math.radians(40)))
    return pl([l, (x, y), r], c)


def arc_pts(cx, cy, r, a0, a1):
    """Start and end of an arc (screen degrees, y down)."""
    return ((cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))),
            (cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))))


def arc_d(cx, cy, r, a0, a1):
    """Arc path from angle a0 to a1 going clockwise on screen when a1 > a0."""
    (x0, y0), (x1, y1) = arc_pts(cx, cy, r, a0, a1)
    large = 1 if abs(a1 - a0) > 180 else 0
    sweep = 1 if a1 > a0 else 0
    return "M%s %sA%s %s 0 %d %d %s %s" % (fmt(x0), fmt(y0), fmt(r), fmt(r), large, sweep,
                                          fmt(x1), fmt(y1))


def arc_arrow(cx, cy, r, a0, a1, c=ACCENT):
    """Arc with an arrow head at its a1 end."""
    (x1, y1) = arc_pts(cx, cy, r, a0, a1)[1]
    tangent = a1 + (90 if a1 > a0 else -90)
    return [pa(arc_d(cx, cy, r, a0, a1), c), arrow_head(x1, y1, tangent, c)]


# ---------------------------------------------------------------- shared bases

def page(x0=5, y0=2.75, x1=19, y1=21.25, ear=4.5, c=DARK):
    """A sheet of paper with a folded corner."""
    return [pa("M%s %sH%sL%s %sV%sH%sZ" % (fmt(x0), fmt(y0), fmt(x1 - ear), fmt(x1), fmt(y0 + ear),
                                          fmt(y1), fmt(x0)), c),
            pa("M%s %sV%sH%s" % (fmt(x1 - ear), fmt(y0), fmt(y0 + ear), fmt(x1)), c)]


def window_frame():
    return [rc(2.75, 3.75, 18.5, 16.5, DARK, rx=1.5), ln(2.75, 7.5, 21.25, 7.5)]


def magnifier(c=DARK):
    return [ci(10, 10, 6.25, c), ln(14.6, 14.6, 20.5, 20.5, c, w=2)]


def probe(c=DARK):
    """A measuring probe lying from the tip at the lower left to the cable at the upper right."""
    body = [(10.5, 11.5), (16.5, 5.5), (19, 8), (13, 14)]
    return [ln(4, 20, 9, 15, c), pg([(9, 15), (10.5, 11.5), (13, 14)], c), pg(body, c),
            pa("M17.75 6.75Q20 4.5 21.5 2.5", c)]


def lightning(x=0, y=0, c=ACCENT):
    return pgf([(17 + x, 2 + y), (13 + x, 8.5 + y), (16 + x, 8.5 + y), (14.5 + x, 13 + y),
                (20.5 + x, 6 + y), (17.5 + x, 6 + y), (19.5 + x, 2 + y)], c)


def rip_arrow():
    """The lifted-off marker shared by the ripup pictures."""
    return [ln(19.5, 10.5, 19.5, 3, ACCENT), pl([(16.75, 5.75), (19.5, 3), (22.25, 5.75)], ACCENT)]


def sq_pad(x, y, s=3.0, fill=DARK):
    return rcf(x - s / 2, y - s / 2, s, s, fill)


def gear_points(cx, cy, r_out, r_in, teeth):
    out = []
    step = 360.0 / teeth
    for i in range(teeth):
        a = i * step
        for da, r in ((-step * 0.22, r_out), (step * 0.22, r_out), (step * 0.30, r_in),
                      (step * 0.70, r_in)):
            t = math.radians(a + da)
            out.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return out


def gear(cx, cy, r_out, r_in, hole, teeth=8, fill=DARK):
    return paf(poly_d(gear_points(cx, cy, r_out, r_in, teeth)) + circle_d(cx, cy, hole), fill)


def sine_d(x0, x1, cy, amp, periods=1.0, phase=0.0, n=24):
    d = []
    for i in range(n + 1):
        x = x0 + (x1 - x0) * i / n
        y = cy - amp * math.sin(2 * math.pi * periods * i / n + phase)
        d.append(("M" if i == 0 else "L") + "%s %s" % (fmt(x), fmt(y)))
    return "".join(d)


def source(c=DARK):
    return ci(12, 12, 8.25, c)


def letter_v(x, y, w, h, c=DARK):
    return pl([(x, y), (x + w / 2, y + h), (x + w, y)], c)


def resistor_zigzag(x0, x1, y, c=DARK, amp=2.5):
    n = 6
    step = (x1 - x0 - 4) / n
    points = [(x0, y), (x0 + 2, y)]
    for i in range(n):
        points.append((x0 + 2 + step * (i + 0.5), y + (-amp if i % 2 == 0 else amp)))
    points += [(x1 - 2, y), (x1, y)]
    return pl(points, c)


# ---------------------------------------------------------------- the pictures

def position(row, col):
    parts = [rc(2.75, 2.75, 18.5, 18.5, DARK, rx=2)]
    for r in range(3):
        for c in range(3):
            x, y = 7 + 5 * c, 7 + 5 * r
            if (r, c) == (row, col):
                parts.append(cif(x, y, 2.5, ACCENT))
            else:
                parts.append(cif(x, y, 1.1, DARK))
    return svg(parts)


ICONS["PositionTopMiddle"] = lambda: position(0, 1)
ICONS["PositionTopRight"] = lambda: position(0, 2)


@icon("Prefix")
def _():
    # An "R" followed by the blanks of a name that the prefix starts.
    return svg(pa("M4 19V5H8.5A3.5 3.5 0 0 1 8.5 12H4M8 12L12 19", ACCENT),
               ln(14, 19, 16, 19), ln(18.5, 19, 20.5, 19), ln(14, 15, 20.5, 15, DARK, dash="0.1 3"))


@icon("PreserveAngle")
def _():
    return svg(pl([(3, 19), (11, 19), (20, 10)], DARK),
               pa("M17 19A6 6 0 0 0 15.24 14.76", ACCENT), ln(11, 19, 20, 19, DARK, dash="1 2.5"),
               cif(11, 19, 1.5, DARK))


@icon("Print")
def _():
    return svg(pa("M7 9V3.25H17V9", DARK), rc(3.25, 9, 17.5, 8, DARK, rx=1.5),
               rc(7, 14, 10, 6.75, DARK), cif(17, 11.75, 1, ACCENT))


def project(open_):
    parts = []
    if open_:
        parts += [pa("M3 19V5.5H9L11 7.5H18V10", DARK), pa("M3 19L6 10.5H21.5L18.5 19Z", DARK)]
    else:
        parts += [pa("M3 5.5H9L11 7.5H21V19H3Z", DARK), ln(3, 10, 21, 10)]
    parts += [rcf(9.5, 12.5, 5, 4, ACCENT), ln(10.5, 11, 10.5, 18, ACCENT, w=1),
              ln(13.5, 11, 13.5, 18, ACCENT, w=1)]
    return svg(parts)


ICONS["ProjectClosed"] = lambda: project(False)
ICONS["ProjectOpen"] = lambda: project(True)


# Obstacle modes: the routed track in the accent colour, the obstacle as a box.
@icon("PushObstacles")
def _():
    # The box is pushed down out of the track's way.
    return svg(rc(8.5, 11.5, 7, 9.25, DARK), cif(3.25, 7, 1.5, DARK), ln(3.25, 7, 20.75, 7, ACCENT),
               arrow_head(20.75, 7, 0), pl([(9.75, 14.25), (12, 16.5), (14.25, 14.25)], DARK))


@icon("WalkaroundObstacles")
def _():
    return svg(rc(8.5, 10, 7, 10.25, DARK), cif(3.25, 15, 1.5, DARK),
               pa("M3.25 15H5L6.5 6.5H17.5L19 15H20.75", ACCENT), arrow_head(20.75, 15, 0))


def quick_route(body):
    return svg(body, lightning(1.5, 0))


ICONS["QuickRouteAirwire"] = lambda: quick_route(
    [sq_pad(4.5, 19.5, 3.5), sq_pad(12.5, 11.5, 3.5), ln(4.5, 19.5, 12.5, 11.5, DARK, w=1.2, dash="1.5 2")])
ICONS["QuickRouteMultiAirwire"] = lambda: quick_route(
    [ln(3, 11, 13, 11, DARK, w=1, dash="1.5 2"), ln(3, 15.5, 13, 15.5, DARK, w=1, dash="1.5 2"),
     ln(3, 20, 13, 20, DARK, w=1, dash="1.5 2"), sq_pad(3.5, 11, 2.5), sq_pad(3.5, 15.5, 2.5),
     sq_pad(3.5, 20, 2.5), sq_pad(13.5, 11, 2.5), sq_pad(13.5, 15.5, 2.5), sq_pad(13.5, 20, 2.5)])
ICONS["QuickRouteSignal"] = lambda: quick_route(
    [cif(4, 20, 1.75), cif(15, 20, 1.75), cif(4, 9, 1.75), ln(4, 9, 4, 20, ACCENT),
     ln(4, 20, 15, 20, ACCENT), ln(4, 9, 15, 20, DARK, w=1, dash="1.5 2")])
ICONS["QuickRouteSmooth"] = lambda: quick_route(
    [cif(4, 20, 1.75), cif(15, 12, 1.75), pa("M4 20C9 20 9 12 15 12", ACCENT, w=2)])


@icon("Ratsnest")
def _():
    p = [(4.5, 5), (19.5, 8), (7, 19.5), (17.5, 19)]
    return svg([ln(*p[0], *p[2], DARK, w=1, dash="1.5 2"), ln(*p[2], *p[3], DARK, w=1, dash="1.5 2"),
                ln(*p[3], *p[1], DARK, w=1, dash="1.5 2"), ln(*p[0], *p[1], ACCENT, w=1.2, dash="1.5 2")],
               [cif(x, y, 2, DARK) for x, y in p])


@icon("Rect")
def _():
    return svg(rc(4, 6, 16, 12, DARK), cif(4, 6, 1.75, ACCENT), cif(20, 18, 1.75, ACCENT))


def undo_arrow(mirror=False, c=ACCENT):
    d_path = "M8 8.5H14.5A5.25 5.25 0 0 1 14.5 19H8"
    head = [(11, 5), (7.5, 8.5), (11, 12)]
    if mirror:
        d_path = "M16 8.5H9.5A5.25 5.25 0 0 0 9.5 19H16"
        head = [(13, 5), (16.5, 8.5), (13, 12)]
    return [pa(d_path, DARK), pl(head, c)]


ICONS["Undo"] = lambda: svg(undo_arrow())
ICONS["Redo"] = lambda: svg(undo_arrow(True))
ICONS["UndoDelimiter"] = lambda: svg(
    pa("M6 8.5H12A4.75 4.75 0 0 1 12 18H6", DARK), pl([(8.5, 5), (5, 8.5), (8.5, 12)], ACCENT),
    ln(20, 3.5, 20, 20.5, ACCENT))


@icon("RegEx")
def _():
    return svg(ln(15, 3.5, 15, 13.5, ACCENT), ln(10.7, 6, 19.3, 11, ACCENT), ln(10.7, 11, 19.3, 6, ACCENT),
               rcf(4, 16.5, 4, 4, DARK))


@icon("Replace")
def _():
    return svg(rc(3, 3, 8, 8, DARK, rx=1), rcf(13, 13, 8, 8, ACCENT, rx=1),
               pa("M14 5H17A2.5 2.5 0 0 1 19.5 7.5V10", DARK), pl([(17.5, 8.25), (19.5, 10.25), (21.5, 8.25)], DARK),
               pa("M10 19H7A2.5 2.5 0 0 1 4.5 16.5V14", DARK))


@icon("Reroute")
def _():
    return svg(cif(4, 20, 1.75), cif(20, 20, 1.75), pl([(4, 20), (8, 16), (16, 16), (20, 20)], DARK),
               arc_arrow(12, 8.5, 4.5, 160, 410))


# Ripup: what is ripped up, with the lifting arrow at the upper right.
def ripup(body):
    return svg(body, rip_arrow())


ICONS["Ripup"] = lambda: ripup([cif(4, 17, 2), cif(20, 17, 2), ln(4, 17, 11, 17, DARK, w=2.5),
                                ln(13, 17, 20, 17, DARK, w=1, dash="1.5 2")])
ICONS["RipupDefault"] = lambda: ripup([pl([(3, 20), (8, 15), (14, 15)], DARK, w=2), ci(14, 15, 2.25, DARK),
                                       cif(14, 15, 0.8, DARK)])
ICONS["RipupTracesVias"] = lambda: ripup([cif(3.5, 20, 1.75), pl([(3.5, 20), (8, 15.5)], DARK, w=2),
                                          ci(9.5, 14, 2, DARK), pl([(11, 12.5), (14.5, 9)], DARK, w=2),
                                          cif(15.5, 8, 1.75)])
ICONS["RipupConnectedCopperOnLayer"] = lambda: ripup(
    [cif(3.5, 17, 1.75), pl([(3.5, 17), (8, 12.5), (14, 12.5)], DARK, w=2), cif(14, 12.5, 1.75),
     ln(3, 21, 16, 21, ACCENT, w=1.2)])
ICONS["RipupConnectedPath"] = lambda: ripup(
    [cif(3.5, 20, 1.75), pl([(3.5, 20), (3.5, 14), (8, 9.5), (14, 9.5)], DARK, w=2), cif(14, 9.5, 1.75)])
ICONS["RipupSignal"] = lambda: ripup(
    [cif(3.5, 19.5, 1.75), cif(14.5, 19.5, 1.75), cif(3.5, 9, 1.75), pl([(3.5, 9), (3.5, 19.5), (14.5, 19.5)],
                                                                       DARK, w=2)])
ICONS["RipupElementToElement"] = lambda: ripup(
    [rc(2.75, 14, 5, 7, DARK), rc(12.25, 14, 5, 7, DARK), ln(7.75, 17.5, 12.25, 17.5, DARK, w=2),
     cif(5.25, 17.5, 1), cif(14.75, 17.5, 1)])
ICONS["RipupAll"] = lambda: ripup([ln(3, 9, 15, 9, DARK, w=2), ln(3, 14, 15, 14, DARK, w=2),
                                   ln(3, 19, 15, 19, DARK, w=2)])
ICONS["RipupPolygons"] = lambda: ripup(
    [pg([(3, 20.5), (3, 11), (8, 7), (15, 7), (15, 20.5)], DARK), ln(3, 16, 8, 20.5, DARK, w=1),
     ln(3, 11.5, 12, 20.5, DARK, w=1), ln(6, 9, 15, 18, DARK, w=1), ln(10, 7, 15, 12, DARK, w=1)])


@icon("Rotate")
def _():
    return svg(rc(9, 9, 6, 6, DARK), arc_arrow(12, 12, 8, -70, 220))


@icon("RotateOrigin")
def _():
    return svg(ln(12, 8.5, 12, 15.5), ln(8.5, 12, 15.5, 12), arc_arrow(12, 12, 8, -70, 220))


@icon("Route")
def _():
    return svg(cif(4, 19, 2.25), cif(20, 5, 2.25), pl([(4, 19), (10, 19), (20, 9), (20, 5)], ACCENT, w=2.5))


def doc_with(content, play=False):
    parts = list(page())
    parts += content
    if play:
        parts.append(pgf([(13, 12.5), (22, 17.5), (13, 22.5)], ACCENT))
    return svg(parts)


SCH_CONTENT = [resistor_zigzag(7, 17, 14, DARK, 2)]
SCR_CONTENT = [pl([(8, 10), (10.5, 12.5), (8, 15)], DARK), ln(12, 15, 16, 15), ln(8, 18, 15, 18)]
TXT_CONTENT = [ln(8, 10, 13, 10), ln(8, 13.5, 16, 13.5), ln(8, 17, 16, 17)]
ULP_CONTENT = [pa("M10.5 9.5H10A1.25 1.25 0 0 0 8.75 10.75V12.5L7.75 13.5L8.75 14.5V16.25A1.25 1.25 0 0 0 10 17.5H10.5", DARK),
               pa("M13.5 9.5H14A1.25 1.25 0 0 1 15.25 10.75V12.5L16.25 13.5L15.25 14.5V16.25A1.25 1.25 0 0 1 14 17.5H13.5", DARK)]

ICONS["Sch"] = lambda: doc_with(SCH_CONTENT)
ICONS["Scr"] = lambda: doc_with(SCR_CONTENT)
ICONS["Txt"] = lambda: doc_with(TXT_CONTENT)
ICONS["Ulp"] = lambda: doc_with(ULP_CONTENT)


@icon("Run")
def _():
    return svg(page(3, 2.75, 15, 19.25, 4), [
        pa("M8 8H7.6A1 1 0 0 0 6.6 9V10.5L5.8 11.25L6.6 12V13.5A1 1 0 0 0 7.6 14.5H8", DARK),
        pa("M10 8H10.4A1 1 0 0 1 11.4 9V10.5L12.2 11.25L11.4 12V13.5A1 1 0 0 1 10.4 14.5H10", DARK)],
        pgf([(13, 12.5), (21.5, 17.25), (13, 22)], ACCENT))


@icon("Script")
def _():
    return svg(page(3, 2.75, 15, 19.25, 4), pl([(6, 8.5), (8.25, 10.75), (6, 13)], DARK),
               ln(9.5, 13, 11.5, 13), pgf([(13, 12.5), (21.5, 17.25), (13, 22)], ACCENT))


@icon("Search")
def _():
    return svg(magnifier())


@icon("SelectOnBoard")
def _():
    return svg(rc(2.75, 3.75, 15.5, 12.5, DARK, rx=1), cif(6, 7, 1.25), cif(15, 7, 1.25),
               pgf([(11, 10), (11, 22), (14, 19), (16, 23), (18, 22), (16, 18), (20, 18)], ACCENT))


@icon("Settings")
def _():
    return svg(gear(12, 12, 9.25, 6.75, 3))


def shape(kind):
    hole = circle_d(12, 12, 2.25)
    if kind == "square":
        outer = poly_d([(4, 4), (20, 4), (20, 20), (4, 20)])
    elif kind == "round":
        outer = circle_d(12, 12, 8.25)
    elif kind == "octagon":
        k = 8.25 * math.tan(math.pi / 8)
        outer = poly_d([(12 - k, 3.75), (12 + k, 3.75), (20.25, 12 - k), (20.25, 12 + k), (12 + k, 20.25),
                        (12 - k, 20.25), (3.75, 12 + k), (3.75, 12 - k)])
    elif kind == "long":
        outer = "M7.5 7.5H16.5A4.5 4.5 0 0 1 16.5 16.5H7.5A4.5 4.5 0 0 1 7.5 7.5Z"
    else:  # offset: the drill at one end of the long pad
        outer = "M7 7.5H16.5A4.5 4.5 0 0 1 16.5 16.5H7A4.5 4.5 0 0 1 7 7.5Z"
        hole = circle_d(7, 12, 2.25)
    return svg(paf(outer + hole, DARK))


for _k, _v in (("ShapeSquare", "square"), ("ShapeRound", "round"), ("ShapeOctagon", "octagon"),
               ("ShapeLong", "long"), ("ShapeOffset", "offset")):
    ICONS[_k] = (lambda v: lambda: shape(v))(_v)


def sheet(badge):
    return svg(page(3, 2.75, 15.5, 20.25, 4), ln(6, 10, 12.5, 10), ln(6, 13.5, 10, 13.5), badge)


ICONS["SheetNew"] = lambda: sheet([cif(17.5, 17.5, 5, ACCENT), ln(17.5, 15, 17.5, 20, WHITE, w=1.75),
                                   ln(15, 17.5, 20, 17.5, WHITE, w=1.75)])
ICONS["SheetRemove"] = lambda: sheet([cif(17.5, 17.5, 5, ACCENT), ln(15, 17.5, 20, 17.5, WHITE, w=1.75)])


def eye(pupil_fill, outer_w=1.5, small=False):
    if small:
        return [pa("M4 12Q12 4.5 20 12Q12 19.5 4 12Z", DARK), cif(12, 12, 2.25, pupil_fill)]
    return [pa("M2.5 12Q12 2.5 21.5 12Q12 21.5 2.5 12Z", DARK, w=outer_w), cif(12, 12, 3.5, pupil_fill)]


ICONS["Show"] = lambda: svg(eye(ACCENT), ln(12, 1.75, 12, 3.75, ACCENT), ln(4.5, 4, 6, 5.5, ACCENT),
                            ln(19.5, 4, 18, 5.5, ACCENT))
ICONS["VisIconHeader"] = lambda: svg(eye(DARK, small=True))


@icon("Signal")
def _():
    return svg(ln(5, 18, 12, 6, ACCENT, w=1.2, dash="2 2"), ln(12, 6, 19, 18, ACCENT, w=1.2, dash="2 2"),
               cif(5, 18, 2.5), cif(19, 18, 2.5), cif(12, 6, 2.5))


# Simulation pictures; the "Gry" ones are drawn in grey only.
@icon("SimAddModelGry")
def _():
    return grey(svg(rc(3, 9, 12, 6, DARK), ln(1.5, 12, 3, 12), ln(15, 12, 16, 12),
                    ln(19, 14, 19, 22), ln(15, 18, 23 - 0.5, 18)))


@icon("SimCurrentProbe")
def _():
    return svg(probe(), ci(6, 6, 3.75, ACCENT), ln(4, 6, 8, 6, ACCENT), pl([(6.5, 4.5), (8, 6), (6.5, 7.5)],
                                                                           ACCENT))


@icon("SimMakeSpiceGry")
def _():
    return grey(svg(page(), pa(sine_d(7.5, 16.5, 14, 3, 1.0), DARK)))


@icon("SimMaptoModelGry")
def _():
    return grey(svg(rc(2.75, 4, 7, 5, DARK), ln(6.25, 9, 6.25, 14), ln(6.25, 14, 12, 14),
                    pl([(10, 12), (12, 14), (10, 16)], DARK),
                    rc(13.5, 10.5, 7.5, 7, DARK), ln(15, 9, 15, 10.5), ln(19.5, 9, 19.5, 10.5),
                    ln(15, 17.5, 15, 19), ln(19.5, 17.5, 19.5, 19)))


@icon("SimOperatingPointAnalysisGry")
def _():
    return grey(svg(pl([(3.5, 3.5), (3.5, 20.5), (20.5, 20.5)], DARK), ln(3.5, 11, 20, 11, DARK, dash="1.5 2"),
                    ln(13, 11, 13, 20.5, DARK, dash="1.5 2"), cif(13, 11, 2.5, DARK)))


@icon("SimSimulateGry")
def _():
    return grey(svg(pl([(3.5, 3.5), (3.5, 20.5), (20.5, 20.5)], DARK), pa(sine_d(3.5, 20, 12, 6, 1.0), DARK)))


@icon("SimSourceAnalog")
def _():
    return svg(source(), pa(sine_d(6.5, 17.5, 12, 3.5, 1.0), ACCENT))


@icon("SimSourceDigital")
def _():
    return svg(source(), pl([(6, 15), (8.5, 15), (8.5, 9), (12, 9), (12, 15), (15.5, 15), (15.5, 9), (18, 9)],
                            ACCENT))


def source_setup(wave):
    return grey(svg(ci(9.5, 9.5, 6.75, DARK), wave, gear(17.5, 17.5, 5, 3.5, 1.5, 7)))


ICONS["SimSourceSetupGry"] = lambda: source_setup(pa(sine_d(5.5, 13.5, 9.5, 2.5, 1.0), DARK))
# The second spelling of the source setup key gets the inverted wave so that the two stay apart.
ICONS["SimceSourceSetupGry"] = lambda: source_setup(pa(sine_d(5.5, 13.5, 9.5, 2.5, 1.0, math.pi), DARK))


@icon("SimVoltagePhaseGry")
def _():
    return grey(svg(ln(3, 12, 21, 12, DARK, w=1), pa(sine_d(3, 21, 12, 6, 1.0), DARK),
                    pa(sine_d(3, 21, 12, 6, 1.0, -math.pi / 2), DARK, dash="2 2")))


def volt_probe(mark):
    return grey(svg(probe(), mark))


ICONS["SimVoltageProbeGry"] = lambda: volt_probe(letter_v(3, 3, 6, 7.5))
ICONS["SimVoltagePhaseProbeGry"] = lambda: volt_probe(
    [pa(sine_d(2.5, 10.5, 6, 2.5, 1.0), DARK), pa(sine_d(2.5, 10.5, 6, 2.5, 1.0, -math.pi / 2), DARK, w=1)])


def layers(on):
    def rhomb(y, c, dash=None):
        return pg([(12, y - 4), (21, y), (12, y + 4), (3, y)], c, dash=dash)
    if on:
        return svg(rhomb(7, DARK, "1 2.5"), rhomb(12, ACCENT), rhomb(17, DARK, "1 2.5"))
    return svg(rhomb(7, DARK), rhomb(12, DARK), rhomb(17, DARK))


ICONS["SingleLayerOn"] = lambda: layers(True)
ICONS["SingleLayerOff"] = lambda: layers(False)


def slice_(left, right):
    seg_l = ln(3, 14, 10.5, 14, DARK, w=2) if left else ln(3, 14, 10.5, 14, DARK, w=1, dash="1.5 2")
    seg_r = ln(13.5, 14, 21, 14, DARK, w=2) if right else ln(13.5, 14, 21, 14, DARK, w=1, dash="1.5 2")
    return svg(seg_l, seg_r, ln(12, 3, 12, 21, ACCENT, dash="2 2"))


ICONS["Slice"] = lambda: svg(ln(3, 9, 21, 9, DARK, w=2), ln(3, 16, 21, 16, DARK, w=2),
                             ln(6, 21, 18, 3, ACCENT))
ICONS["SliceDefault"] = lambda: slice_(True, True)
ICONS["SliceLeft"] = lambda: slice_(False, True)
ICONS["SliceRight"] = lambda: slice_(True, False)


@icon("Smash")
def _():
    return svg(rc(3, 12, 10, 8.5, DARK), ln(5.5, 16.25, 10.5, 16.25, DARK, w=1),
               ln(13, 4, 20.5, 4, ACCENT), ln(13, 8, 18.5, 8, ACCENT), ln(8, 12, 12, 6, DARK, w=1, dash="1.5 2"))


@icon("Smd")
def _():
    return svg(rcf(5, 7.5, 14, 9, DARK, rx=1))


@icon("SmdArray")
def _():
    return svg([rcf(x, y, 5, 3, DARK, rx=0.5) for x in (3.5, 9.5, 15.5) for y in (5, 10.5)],
               [rcf(x, 16, 5, 3, ACCENT, rx=0.5) for x in (3.5, 9.5, 15.5)])


@icon("Spline")
def _():
    return svg(ln(3, 19, 8, 4, ACCENT, w=1, dash="1.5 2"), ln(16, 20, 21, 5, ACCENT, w=1, dash="1.5 2"),
               pa("M3 19C8 4 16 20 21 5", DARK), cif(8, 4, 1.5, ACCENT), cif(16, 20, 1.5, ACCENT))


@icon("Split")
def _():
    return svg(ln(3, 18, 21, 18, DARK, w=1, dash="1.5 2"), pl([(3, 18), (12, 7), (21, 18)], DARK),
               cif(12, 7, 2.25, ACCENT))


@icon("Stop")
def _():
    k = 8.5 * math.tan(math.pi / 8)
    return svg(pgf([(12 - k, 3.5), (12 + k, 3.5), (20.5, 12 - k), (20.5, 12 + k), (12 + k, 20.5),
                    (12 - k, 20.5), (3.5, 12 + k), (3.5, 12 - k)], RED), ln(8, 12, 16, 12, WHITE, w=2.5))


@icon("StyleEditor")
def _():
    return svg(pa("M12 3.25A8.75 8.75 0 1 0 12 20.75C14 20.75 13.5 18 15 17C16.5 16 20.75 17.5 20.75 12"
                  "A8.75 8.75 0 0 0 12 3.25Z", DARK),
               cif(8, 9, 1.5, ACCENT), cif(13, 7.5, 1.5, AMBER), cif(7.5, 14, 1.5, GREEN), cif(16.5, 10.5, 1.5, RED))


@icon("Text")
def _():
    return svg(pl([(5, 7), (5, 4.5), (19, 4.5), (19, 7)], DARK), ln(12, 4.5, 12, 19.5, DARK),
               ln(9, 19.5, 15, 19.5, DARK), ln(17, 13, 17, 21, ACCENT))


def spin(upside_down):
    f = [(7, 19.5), (7, 4.5), (14, 4.5)], (7, 12, 12.5, 12)
    if upside_down:
        f = [(14, 4.5), (14, 19.5), (7, 19.5)], (14, 12, 8.5, 12)
    return svg(pl(f[0], DARK), ln(*f[1], DARK), arc_arrow(15.5, 12, 5.5, -80, 80))


ICONS["TextSpin0"] = lambda: spin(False)
ICONS["TextSpin1"] = lambda: spin(True)


@icon("Unlock")
def _():
    # The closed padlock's body with its shackle lifted out on one side.
    return svg(rc(5.5, 10.58, 13, 10.4, DARK, rx=1), pa("M8.1 10.58V6.25A3.9 3.9 0 0 1 15.9 6.25V7.25", DARK),
               cif(12, 15.78, 1.17, ACCENT))


@icon("Update")
def _():
    return svg(rc(9.25, 9.25, 5.5, 5.5, DARK), arc_arrow(12, 12, 8, 200, 340), arc_arrow(12, 12, 8, 20, 160))


@icon("Use")
def _():
    return svg(rc(3.5, 5, 4, 15, DARK), rc(8.5, 5, 4, 15, DARK), pg([(13.5, 7.5), (17.5, 6.5), (21, 19),
                                                                       (17, 20)], ACCENT),
               ln(3, 20.75, 21, 20.75, DARK))


ICONS["UsedOn"] = lambda: svg(cif(12, 12, 8.5, GREEN), pl([(8, 12.5), (11, 15.5), (16.5, 9)], WHITE, w=2))
ICONS["UsedOff"] = lambda: svg(ci(12, 12, 7.75, GREY))
ICONS["UsedPrep"] = lambda: svg(ci(12, 12, 7.75, GREY), paf("M12 4.25A7.75 7.75 0 0 1 12 19.75Z", AMBER))


@icon("Value")
def _():
    return svg(letter_v(7, 3, 10, 9, ACCENT), ln(2.5, 17, 5.5, 17), rc(5.5, 14.25, 13, 5.5, DARK),
               ln(18.5, 17, 21.5, 17))


@icon("Vertical")
def _():
    return svg(ln(12, 4.5, 12, 19.5, ACCENT), pl([(9, 7.5), (12, 4.5), (15, 7.5)], ACCENT),
               pl([(9, 16.5), (12, 19.5), (15, 16.5)], ACCENT), ln(7, 2.75, 17, 2.75), ln(7, 21.25, 17, 21.25))


@icon("Via")
def _():
    return svg(paf(circle_d(12, 12, 8.5) + circle_d(12, 12, 4), DARK), ci(12, 12, 6.25, ACCENT, w=1))


def via_pattern(points, lines):
    parts = [ln(x, 2.5, x, y, DARK) for x, y in lines]
    parts += [paf(circle_d(x, y, 3) + circle_d(x, y, 1.25), DARK) for x, y in points]
    if len(points) == 2:
        (ax, ay), (bx, by) = points
        parts.append(ln(ax, ay, bx, by, ACCENT, w=1, dash="1.5 2"))
    else:
        parts.append(pl(points, ACCENT, w=1, dash="1.5 2"))
    return svg(parts)


ICONS["ViaPatternPerpendicular"] = lambda: via_pattern([(7, 15), (17, 15)], [(7, 15), (17, 15)])
ICONS["ViaPatternAngleLeft"] = lambda: via_pattern([(7, 11), (17, 19)], [(7, 11), (17, 19)])
ICONS["ViaPatternAngleRight"] = lambda: via_pattern([(7, 19), (17, 11)], [(7, 19), (17, 11)])
ICONS["ViaPatternStagger"] = lambda: via_pattern([(5, 11), (12, 18), (19, 11)], [(5, 11), (12, 18), (19, 11)])


@icon("Warning")
def _():
    return svg(pgf([(12, 2.5), (22, 20.5), (2, 20.5)], AMBER), ln(12, 9, 12, 14, DARK, w=2),
               cif(12, 17.25, 1.25, DARK))


@icon("WholeWord")
def _():
    return svg(ci(7.5, 11.5, 3, DARK), ln(10.5, 8.5, 10.5, 14.5),
               ln(13.5, 4.5, 13.5, 14.5), ci(16.5, 11.5, 3, DARK),
               pl([(3, 16.5), (3, 19.5), (21, 19.5), (21, 16.5)], ACCENT))


@icon("WillConnect")
def _():
    return svg(ln(3, 12, 10, 12, DARK), ln(12.5, 12, 16, 12, ACCENT, dash="1.5 2"), cif(19, 12, 2.5, ACCENT),
               cif(3, 12, 1.25, DARK))


def window(content):
    return svg(window_frame(), content)


ICONS["WindowBoard"] = lambda: window([rc(6, 10, 12, 7.5, ACCENT, rx=1), cif(8.5, 12.5, 0.9, ACCENT),
                                       cif(15.5, 15, 0.9, ACCENT), ln(8.5, 12.5, 11, 15, ACCENT, w=1),
                                       ln(11, 15, 15.5, 15, ACCENT, w=1)])
ICONS["WindowDevice"] = lambda: window([pg([(6.5, 10), (12, 13.75), (6.5, 17.5)], ACCENT), ln(12, 13.75, 13.5, 13.75, ACCENT),
                                        rc(14.5, 10.5, 4.5, 6.5, ACCENT)])
ICONS["WindowPackage"] = lambda: window([rc(9, 10, 6, 7.5, ACCENT), rcf(6, 10.5, 2, 1.5, ACCENT),
                                         rcf(6, 15.5, 2, 1.5, ACCENT), rcf(16, 10.5, 2, 1.5, ACCENT),
                                         rcf(16, 15.5, 2, 1.5, ACCENT)])
ICONS["WindowSchematic"] = lambda: window([resistor_zigzag(5.5, 18.5, 13.75, ACCENT, 2)])
ICONS["WindowSymbol"] = lambda: window([pg([(9, 10), (15, 13.75), (9, 17.5)], ACCENT),
                                        ln(6, 13.75, 9, 13.75, ACCENT), ln(15, 13.75, 18, 13.75, ACCENT)])


@icon("Wire")
def _():
    return svg(pl([(4, 19), (10, 13), (20, 13)], DARK), cif(4, 19, 1.75, ACCENT), cif(20, 13, 1.75, ACCENT))


# Wire bends: the same start and end point, the way between them drawn as the bend style runs.
def bend(path, extra=()):
    return svg(pa(path, ACCENT, w=2), list(extra), cif(4, 18, 2, DARK), cif(20, 8, 2, DARK))


WIRE_BENDS = {
    0: "M4 18H20V8",                          # horizontal, then vertical
    1: "M4 18H10L20 8",                       # along the longer axis, then 45 degrees
    2: "M4 18L20 8",                          # straight
    3: "M4 18L14 8H20",                       # 45 degrees, then along the axis
    4: "M4 18V8H20",                          # vertical, then horizontal
    5: "M4 18A10 10 0 0 1 14 8H20",           # quarter arc, then along the axis
    6: "M4 18H10A10 10 0 0 0 20 8",           # along the axis, then quarter arc
    7: "M4 18A9.43 9.43 0 0 1 20 8",          # one arc from the start
    8: "M4 18H8.5Q10.5 18 12 16.5L20 8",      # routed with a rounded 45 degree corner
    9: "M4 18H14A6 6 0 0 0 20 12V8",          # routed with a rounded right-angle corner
}
for _n, _d in WIRE_BENDS.items():
    ICONS["WireBend%d" % _n] = (lambda d: lambda: bend(d))(_d)


def wire_cap(cap):
    arc = "M6 17A6 6 0 0 1 18 17"
    return svg(pa(arc, DARK, w=6, cap=cap), pa(arc, ACCENT, w=0.75))


ICONS["WireCapFlat"] = lambda: wire_cap("butt")
ICONS["WireCapRound"] = lambda: wire_cap("round")


def zoom(content):
    return svg(magnifier(), content)


ICONS["ZoomIn"] = lambda: zoom([ln(10, 7, 10, 13, ACCENT), ln(7, 10, 13, 10, ACCENT)])
ICONS["ZoomOut"] = lambda: zoom([ln(7, 10, 13, 10, ACCENT)])
ICONS["ZoomAll"] = lambda: zoom([pl([(6.5, 9), (6.5, 6.5), (9, 6.5)], ACCENT, w=1.25),
                                 pl([(11, 6.5), (13.5, 6.5), (13.5, 9)], ACCENT, w=1.25),
                                 pl([(13.5, 11), (13.5, 13.5), (11, 13.5)], ACCENT, w=1.25),
                                 pl([(9, 13.5), (6.5, 13.5), (6.5, 11)], ACCENT, w=1.25)])
ICONS["ZoomSelect"] = lambda: zoom([rc(7, 7.5, 6, 5, ACCENT, sw=1.25, dash="1.5 1.5")])
ICONS["ZoomRedraw"] = lambda: zoom(arc_arrow(10, 10, 3.25, 0, 270))


@icon("ZoomFlip")
def _():
    return svg(rc(3, 12, 7.5, 9, DARK, rx=1), rc(13.5, 12, 7.5, 9, ACCENT, rx=1, dash="1.5 2"),
               pa("M6.75 9.5Q12 1 17.25 9.5", ACCENT), pl([(14.5, 8.75), (17.25, 9.5), (18, 6.75)], ACCENT))


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    out = os.path.join(root, "resources", "icons")
    keys_file = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons_c.keys")
    with open(keys_file) as f:
        keys = [k.strip() for k in f if k.strip()]
    missing = [k for k in keys if k not in ICONS]
    extra = [k for k in ICONS if k not in keys]
    if missing or extra:
        sys.exit("keys without a picture: %s; pictures without a key: %s" % (missing, extra))
    os.makedirs(out, exist_ok=True)
    for k in keys:
        with open(os.path.join(out, k + ".svg"), "w") as f:
            f.write(ICONS[k]())
    print("wrote %d icons to %s" % (len(keys), out))


if __name__ == "__main__":
    main()
