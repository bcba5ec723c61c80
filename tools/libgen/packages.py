"""Tables of package dimensions and the land patterns computed from them (all in mm).

Surface-mount lands follow IPC-7351B at its nominal density level (B). A table row holds
the outline's dimensions as (minimum, maximum), from the public JEDEC or EIA outline named
in the comment beside it: the lead span L (tip to tip; a chip's length), the terminal
length T (a lead's foot, a chip's termination) and the terminal width W. With the goals of
the package's family, toe Jt, heel Jh and side Js, and the standard's fabrication (F) and
placement (P) tolerances:

  Z = Lmin + 2 Jt + sqrt(CL^2 + F^2 + P^2)        outer edge to outer edge of two lands
  G = Smax - 2 Jh - sqrt(CS^2 + F^2 + P^2)        inner edge to inner edge
  X = Wmin + 2 Js + sqrt(CW^2 + F^2 + P^2)        width of a land

C is the tolerance (maximum - minimum) of a dimension. S = L - 2 T, the distance between
the terminals' inner ends, takes the root of the sum of squares as its tolerance,
CS = sqrt(CL^2 + 2 CT^2), and Smax comes in by half of what that takes off the worst
case (Smax - Smin). Z and X are rounded up to 0.05 mm and G down, so that rounding only
ever adds to a fillet; a land is (Z - G) / 2 long and centred at (Z + G) / 4.

Every package has a courtyard: the box around its body at its largest and its lands,
grown by the family's courtyard excess and rounded out to 0.05 mm, a filled rectangle on
tKeepout (and on bKeepout for a through-hole part, which takes room on both sides), where
the DRC finds parts that overlap. Silk keeps 0.15 mm from every land and hole. Drills are
the lead's largest diagonal plus the IPC-7251 nominal allowance, rounded up to 0.05 mm.

To add a package: add a row to a table below (or a function for a new outline), then add
it to a library in parts.py and run libgen.py as docs/development.md says.
"""

import math
import os
from collections import namedtuple

from lbrxml import Package, wire, rect_outline, circle, text, rectangle

SILK = 0.127   # silk line width
DOCU = 0.1     # documentation (body outline) line width
DOT = 0.2      # radius of the pin-1 dot on the silk
SILK_GAP = 0.15  # silk to the copper of a land, at the least
# how far from a land's copper silk is cut, and where the lines are drawn beside lands
SILK_CUT = SILK_GAP + SILK / 2 + 0.01
SILK_CLEAR = SILK_GAP + SILK / 2 + 0.02
# the pin-1 dot's middle from the edge of its land
DOT_CLEAR = SILK_GAP + DOT + 0.01


def r2(v):
    return round(v + 0.0, 2)


def r3(v):
    return round(v + 0.0, 3)


def fmt(v):
    """A dimension as the descriptions give it: 2.85, 1.40, 1.125."""
    out = "%.3f" % v
    return out[:-1] if out.endswith("0") else out


def span_text(dims):
    lo, hi = dims
    return "%s-%s" % (fmt(lo), fmt(hi))


# ------------------------------------------------------------------ the land-pattern standard

FAB_TOL = 0.05      # F: the board's fabrication tolerance
PLACE_TOL = 0.025   # P: the placement machine's tolerance
ROUND_OFF = 0.05    # the grid Z, G and X are rounded to

# The goals of each family at the nominal density level: toe, heel, side and the
# courtyard excess around body and lands.
Goals = namedtuple("Goals", "toe heel side courtyard")
GOALS = {
    # rectangular or square-end chips of 1608 (0603) and larger
    "chip": Goals(0.35, 0.00, 0.00, 0.25),
    # the same, smaller than 1608
    "small chip": Goals(0.10, 0.00, 0.00, 0.15),
    # flat ribbon L and gull-wing leads, pitch above 0.625 mm
    "gull wing": Goals(0.35, 0.35, 0.03, 0.25),
    # the same, pitch 0.625 mm and below
    "fine gull wing": Goals(0.35, 0.35, -0.02, 0.25),
    # J leads, bent down and back under the body: the fillet forms on the convex outer
    # face of the bend, so the land runs outward past it (the standard's heel goal of a J
    # lead, 0.35, on the outer edge); the tip under the body takes none
    "J-lead": Goals(0.35, 0.00, 0.03, 0.25),
    # molded bodies whose terminals fold round the body's end and under it (molded
    # tantalum capacitors, the DO-214 diodes): the visible fillet forms outside on the
    # fold, 0.50 beyond its largest extent; the terminal's end under the body takes 0.15;
    # the land a little narrower than the terminal
    "molded body": Goals(0.50, 0.15, -0.05, 0.25),
    # quad and small-outline no-lead terminations
    "no-lead": Goals(0.30, 0.00, -0.04, 0.25),
    # cylindrical end caps
    "MELF": Goals(0.40, 0.10, 0.05, 0.25),
    # small-outline diodes with bent leads take the gull-wing goals
    "SOD": Goals(0.35, 0.35, 0.03, 0.25),
}
# IPC-7251 nominal level: the hole is the lead's largest diagonal plus this, the land
# the hole plus twice the ring; the courtyard excess of a through-hole part.
TH_ALLOWANCE = 0.20
TH_RING = 0.35
TH_COURTYARD = 0.25


def round_up(v, step=ROUND_OFF):
    return r3(math.ceil(round(v / step, 6)) * step)


def round_down(v, step=ROUND_OFF):
    return r3(math.floor(round(v / step, 6)) * step)


def rss(*tolerances):
    """The tolerances and the board's F and P added as the root of their squares."""
    return math.sqrt(sum(t * t for t in tolerances) + FAB_TOL ** 2 + PLACE_TOL ** 2)


# formula_g: G as the formula gives it, where the body ends the lands further out
Lands = namedtuple("Lands", "z g x length centre formula_g")


def ipc_lands(span, terminal, width, goals, body=None):
    """Z, G and X of two opposite rows of lands, and the length and centre of a land.

    body, the (minimum, maximum) width of a gull-wing body between the rows, keeps the
    lands from reaching under it: the outline's foot length is measured from the tip to
    the gauge plane and takes in part of the bend, so that its largest value with the
    heel goal would put the land's inner end under the body, where the lead stands off
    the board and no fillet forms; the makers' patterns end the lands at the body."""
    (lmin, lmax), (tmin, tmax), (wmin, wmax) = span, terminal, width
    cl, ct, cw = lmax - lmin, tmax - tmin, wmax - wmin
    z = lmin + 2 * goals.toe + rss(cl)
    smax, smin = lmax - 2 * tmin, lmin - 2 * tmax
    cs = math.sqrt(cl ** 2 + 2 * ct ** 2)
    smax -= ((smax - smin) - cs) / 2
    g = smax - 2 * goals.heel - rss(cs)
    x = wmin + 2 * goals.side + rss(cw)
    formula_g = max(round_down(g), 0.0)
    if body is not None:
        g = max(g, body[0])
    z, g, x = round_up(z), max(round_down(g), 0.0), round_up(x)
    return Lands(z, g, x, round((z - g) / 2, 4), round((z + g) / 4, 4), formula_g)


def land_text(lands, along="x"):
    """The lands as a description gives them; lands that the body ends say so, with the
    formula's G beside theirs, so that nobody takes them for the formula's."""
    ended = lands.formula_g < lands.g
    return "lands%s %s x %s mm at %s mm (Z %s, G %s%s)" % (
        " ended at the body" if ended else "",
        fmt(lands.length) if along == "x" else fmt(lands.x), fmt(lands.x) if along == "x" else fmt(lands.length),
        fmt(2 * lands.centre), fmt(lands.z), fmt(lands.g),
        "; the formula's G %s" % fmt(lands.formula_g) if ended else "")


def drill_for(lead_w, lead_t=None):
    """The hole for a lead of the largest width and thickness given (a round lead: its
    diameter alone)."""
    diagonal = lead_w if lead_t is None else math.hypot(lead_w, lead_t)
    return round_up(diagonal + TH_ALLOWANCE)


def th_land(drill):
    return round_up(drill + 2 * TH_RING)


# ------------------------------------------------------------------ the shipped rule sets

# A package that needs a rule beyond what every shipped set grants names the sets that
# grant it, read from the files the installation ships.
RULES_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "install",
                            "examples", "design rules", "examples")
UNIT_MM = {"mm": 1.0, "mil": 0.0254, "mic": 0.001, "inch": 25.4}


def rule_value(text):
    """A length of a rule file in mm ("10mil", "0.2mm"), or a plain number."""
    for unit, factor in UNIT_MM.items():
        if text.endswith(unit):
            return float(text[:-len(unit)]) * factor
    return float(text)


def shipped_rule_sets():
    """The shipped rule sets by file name, each its rules as numbers (mm for lengths)."""
    sets = {}
    for name in sorted(os.listdir(RULES_FOLDER)):
        if not name.endswith(".dru"):
            continue
        rules = {}
        with open(os.path.join(RULES_FOLDER, name), encoding="utf-8") as f:
            for line in f:
                key, _, value = line.partition("=")
                key, value = key.strip(), value.strip()
                if key[:2] in ("rl", "rv", "md") and " " not in value:
                    rules[key] = rule_value(value)
        sets[name] = rules
    return sets


def pad_ring(rules, drill):
    """The widest ring the rules give a pad of the drill on any layer: a share of the
    drill between the layer's least and largest ring."""
    return max(min(max(rules["rvPad" + layer] * drill, rules["rlMinPad" + layer]), rules["rlMaxPad" + layer])
               for layer in ("Top", "Inner", "Bottom"))


def set_list(names):
    names = list(names)
    if not names:
        raise SystemExit("a package needs a rule that no shipped rule set in %s grants" % RULES_FOLDER)
    return names[0] if len(names) == 1 else ", ".join(names[:-1]) + " and " + names[-1]


# ------------------------------------------------------------------ drawing helpers

def names(pkg, top, bottom, x=None):
    x = -1.0 if x is None else x
    pkg.draw(text(x, top + 0.3, 0.8, 25, ">NAME"))
    pkg.draw(text(x, bottom - 1.1, 0.8, 27, ">VALUE"))


def names_beside(pkg, right):
    """Name over value right of the part, within its height: chips stand in columns at a
    pitch that leaves no room for texts above and below."""
    pkg.draw(text(right + 0.3, 0.1, 0.8, 25, ">NAME"))
    pkg.draw(text(right + 0.3, -0.9, 0.8, 27, ">VALUE"))


def pin1_dot(pkg, x, y):
    pkg.draw(circle(x, y, DOT / 2, DOT, 21))
    pkg.marks.append((x, y, DOT))


def body(pkg, w, h):
    pkg.draw(rect_outline(-w / 2, -h / 2, w / 2, h / 2, DOCU, 51))


def silk_line(pkg, x1, y1, x2, y2, width=SILK):
    pkg.silk.append(("line", x1, y1, x2, y2, width))


def silk_rect(pkg, x1, y1, x2, y2, width=SILK):
    for a, b, c, d in ((x1, y1, x2, y1), (x2, y1, x2, y2), (x2, y2, x1, y2), (x1, y2, x1, y1)):
        silk_line(pkg, a, b, c, d, width)


def silk_circle(pkg, x, y, radius, width=SILK):
    pkg.silk.append(("circle", x, y, radius, width))


# Pads as the shipped rule sets make them: a round pad's copper is at least its drill
# plus twice the largest minimum ring of those rules (0.254 mm, or a quarter of the
# drill up to 0.508 mm).
def pad_copper(land):
    ring = min(max(0.25 * land["drill"], 0.254), 0.508)
    return max(land["diameter"], land["drill"] + 2 * ring)


def land_distance(land, px, py):
    """The distance of a point from the copper of a land (0 inside it)."""
    if land["kind"] == "smd":
        if land.get("roundness") == 100:
            return max(math.hypot(px - land["x"], py - land["y"]) - land["dx"] / 2, 0.0)
        dx = max(abs(px - land["x"]) - land["dx"] / 2, 0.0)
        dy = max(abs(py - land["y"]) - land["dy"] / 2, 0.0)
        return math.hypot(dx, dy)
    if land["kind"] == "hole":
        return max(math.hypot(px - land["x"], py - land["y"]) - land["drill"] / 2, 0.0)
    d = pad_copper(land)
    if land["shape"] == "square":
        return math.hypot(max(abs(px - land["x"]) - d / 2, 0.0), max(abs(py - land["y"]) - d / 2, 0.0))
    if land["shape"] == "long":
        # a stadium: the pad's diameter around a segment as long as the diameter; its
        # stop mask, which is as long as the mask's diameter, reaches further at the ends
        vertical = land.get("rot") in ("R90", "R270")
        half = d / 2 + SILK_GAP
        ax, ay = (0.0, half) if vertical else (half, 0.0)
        return max(segment_distance(px, py, land["x"] - ax, land["y"] - ay, land["x"] + ax, land["y"] + ay) -
                   d / 2, 0.0)
    return max(math.hypot(px - land["x"], py - land["y"]) - d / 2, 0.0)


def segment_distance(px, py, x1, y1, x2, y2):
    vx, vy = x2 - x1, y2 - y1
    length2 = vx * vx + vy * vy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x1) * vx + (py - y1) * vy) / length2))
    return math.hypot(px - x1 - t * vx, py - y1 - t * vy)


def copper_of(pkg):
    return pkg.lands + [{"kind": "hole", "x": x, "y": y, "drill": d} for x, y, d in pkg.holes]


def land_reach(land):
    """A box around a land's copper, as far out as anything land_distance measures."""
    if land["kind"] == "smd":
        hx, hy = land["dx"] / 2, land["dy"] / 2
    elif land["kind"] == "hole":
        hx = hy = land["drill"] / 2
    else:
        hx = hy = pad_copper(land) / 2 + (pad_copper(land) / 2 + SILK_GAP if land["shape"] == "long" else 0)
    return land["x"] - hx, land["y"] - hy, land["x"] + hx, land["y"] + hy


def blocked_interval(distance, reach):
    """Where along a line (parameter 0 to 1) a convex land's distance is below reach: the
    distance from a convex shape is convex along the line, so that is one interval, or
    None."""
    lo, hi = 0.0, 1.0
    for _ in range(80):
        a, b = lo + (hi - lo) / 3, hi - (hi - lo) / 3
        if distance(a) < distance(b):
            hi = b
        else:
            lo = a
    t_min = (lo + hi) / 2
    if distance(t_min) >= reach:
        return None

    def crossing(inside, outside):
        if distance(outside) < reach:
            return outside
        for _ in range(50):
            m = (inside + outside) / 2
            if distance(m) < reach:
                inside = m
            else:
                outside = m
        return outside

    return crossing(t_min, 0.0), crossing(t_min, 1.0)


def free_line_runs(copper, x1, y1, x2, y2, reach):
    """The parts of a line (as parameters) that keep reach from every land."""
    box = (min(x1, x2) - reach, min(y1, y2) - reach, max(x1, x2) + reach, max(y1, y2) + reach)
    blocked = []
    for land in copper:
        lx1, ly1, lx2, ly2 = land_reach(land)
        if lx2 < box[0] or lx1 > box[2] or ly2 < box[1] or ly1 > box[3]:
            continue
        interval = blocked_interval(
            lambda t, land=land: land_distance(land, x1 + t * (x2 - x1), y1 + t * (y2 - y1)), reach)
        if interval:
            blocked.append(interval)
    runs, start = [], 0.0
    for a, b in sorted(blocked):
        if a > start:
            runs.append((start, a))
        start = max(start, b)
    if start < 1.0:
        runs.append((start, 1.0))
    return runs


def free_circle_runs(near, radius):
    """The parts of a circle (as fractions of a turn from angle 0) where near is false,
    from samples 0.005 mm apart and the ends between them found to 1e-6."""
    steps = max(72, int(2 * math.pi * radius / 0.005))
    ts = [i / steps for i in range(steps + 1)]
    free = [not near(t) for t in ts]

    def edge(inside, outside):
        for _ in range(30):
            m = (inside + outside) / 2
            if near(m):
                outside = m
            else:
                inside = m
        return inside

    runs = []
    i = 0
    while i <= steps:
        if not free[i]:
            i += 1
            continue
        j = i
        while j < steps and free[j + 1]:
            j += 1
        start = ts[i] if i == 0 else edge(ts[i], ts[i - 1])
        end = ts[j] if j == steps else edge(ts[j], ts[j + 1])
        runs.append((start, end))
        i = j + 1
    return runs


def clip_silk(pkg):
    """The silk lines and circles of the package less what comes nearer a land than
    SILK_GAP, drawn on tPlace."""
    copper = copper_of(pkg)
    for item in pkg.silk:
        width = item[-1]
        reach = SILK_CUT - SILK / 2 + width / 2
        if item[0] == "line":
            _, x1, y1, x2, y2, _ = item
            length = math.hypot(x2 - x1, y2 - y1)
            for a, b in free_line_runs(copper, x1, y1, x2, y2, reach):
                if (b - a) * length < 0.2:
                    continue
                # cut ends on the 0.001 mm grid, inside the free run
                a = a + 0.0008 / length if a > 0 else a
                b = b - 0.0008 / length if b < 1 else b
                pkg.draw(wire(r3(x1 + a * (x2 - x1)), r3(y1 + a * (y2 - y1)), r3(x1 + b * (x2 - x1)),
                              r3(y1 + b * (y2 - y1)), width, 21))
        else:
            _, cx, cy, radius, _ = item
            nearby = [land for land in copper if land_distance(land, cx, cy) < radius + reach]

            def point(t):
                angle = 2 * math.pi * t
                return cx + radius * math.cos(angle), cy + radius * math.sin(angle)

            runs = free_circle_runs(lambda t: any(land_distance(land, *point(t)) < reach for land in nearby), radius)
            if runs == [(0.0, 1.0)]:
                pkg.draw(circle(cx, cy, radius, width, 21))
                continue
            # A run through angle 0 is one arc.
            if len(runs) > 1 and runs[0][0] == 0.0 and runs[-1][1] == 1.0:
                runs = [(runs[-1][0] - 1.0, runs[0][1])] + runs[1:-1]
            for a, b in runs:
                if (b - a) * 2 * math.pi * radius < 0.2:
                    continue
                a, b = a + 0.0008 / radius, b - 0.0008 / radius
                (ax, ay), (bx, by) = point(a), point(b)
                pkg.draw(wire(r3(ax), r3(ay), r3(bx), r3(by), width, 21, curve=r3(360.0 * (b - a))))


def land_box(pkg):
    """The box of the package's copper and holes."""
    xs, ys = [], []
    for land in copper_of(pkg):
        if land["kind"] == "smd":
            hx, hy = land["dx"] / 2, land["dy"] / 2
        elif land["kind"] == "hole":
            hx = hy = land["drill"] / 2
        else:
            hx = hy = land["diameter"] / 2
            if land["shape"] == "long":
                if land.get("rot") in ("R90", "R270"):
                    hy *= 2
                else:
                    hx *= 2
        xs += [land["x"] - hx, land["x"] + hx]
        ys += [land["y"] - hy, land["y"] + hy]
    return min(xs), min(ys), max(xs), max(ys)


def silk_box(pkg):
    """The box of everything the package draws on the silk, lines by their width."""
    xs, ys = [], []
    for item in pkg.silk:
        if item[0] == "line":
            _, x1, y1, x2, y2, width = item
            xs += [x1 - width / 2, x2 - width / 2, x1 + width / 2, x2 + width / 2]
            ys += [y1 - width / 2, y2 - width / 2, y1 + width / 2, y2 + width / 2]
        else:
            _, cx, cy, radius, width = item
            xs += [cx - radius - width / 2, cx + radius + width / 2]
            ys += [cy - radius - width / 2, cy + radius + width / 2]
    for x, y, reach in pkg.marks:
        xs += [x - reach, x + reach]
        ys += [y - reach, y + reach]
    if not xs:
        return (math.inf, math.inf, -math.inf, -math.inf)
    return min(xs), min(ys), max(xs), max(ys)


# default.dru keeps copper 40 mil from the board's edge and from holes, the other
# shipped rule sets 0.3 mm
DEFAULT_COPPER_DIMENSION = 1.016


def hole_clearance(pkg):
    """The distance of the nearest copper from a hole's edge, or None without holes."""
    best = None
    for x, y, drill in pkg.holes:
        for land in pkg.lands:
            # the distance of the copper from the hole's centre, less its radius
            d = land_distance(land, x, y) - drill / 2
            if land["kind"] == "pad" and land["shape"] == "long":
                d += SILK_GAP   # the copper ends short of the stop mask's reach
            best = d if best is None else min(best, d)
    return best


def finish(pkg, body_box, excess, through_hole=False, name_x=None, beside=False):
    """Silk clear of the lands, the courtyard around body and lands, and the name and
    value above and below it."""
    clear = hole_clearance(pkg)
    if clear is not None and clear < DEFAULT_COPPER_DIMENSION:
        need = round_down(clear)
        granting = [name for name, rules in shipped_rule_sets().items() if rules["mdCopperDimension"] <= need + 1e-9]
        pkg.description += ("; its holes lie %s mm from copper, nearer than the %s mm that default.dru keeps "
                            "copper from holes and the board's edge: a board with it needs a copper to dimension "
                            "distance of %s mm or less, as %s %s"
                            % (fmt(r2(clear)), fmt(DEFAULT_COPPER_DIMENSION), fmt(need), set_list(granting),
                               "has" if len(granting) == 1 else "have"))
        pkg.needs["mdCopperDimension"] = need
    clip_silk(pkg)
    lx1, ly1, lx2, ly2 = land_box(pkg)
    bx1, by1, bx2, by2 = body_box
    # The silk lies inside too: a neighbour placed courtyard to courtyard then covers no
    # pin-1 or polarity mark with its body.
    sx1, sy1, sx2, sy2 = silk_box(pkg)
    x1 = round_down(min(min(lx1, bx1) - excess, sx1))
    y1 = round_down(min(min(ly1, by1) - excess, sy1))
    x2 = round_up(max(max(lx2, bx2) + excess, sx2))
    y2 = round_up(max(max(ly2, by2) + excess, sy2))
    pkg.courtyard = (x1, y1, x2, y2)
    pkg.draw(rectangle(x1, y1, x2, y2, 39))
    if through_hole:
        pkg.draw(rectangle(x1, y1, x2, y2, 40))
    pkg.description += "; courtyard %s x %s mm" % (fmt(x2 - x1), fmt(y2 - y1))
    if beside:
        names_beside(pkg, x2)
    else:
        names(pkg, y2, y1, x1 if name_x is None else name_x)
    return pkg


def centred(w, h):
    return (-w / 2, -h / 2, w / 2, h / 2)


# ------------------------------------------------------------------ two-terminal chips

# size, metric size, body length L, width W and termination T as (min, max): the EIA chip
# resistor outlines of each size (EIA-576 / IEC 60115-8)
CHIPS = [
    ("0201", "0603 metric", (0.57, 0.63), (0.27, 0.33), (0.10, 0.20)),
    ("0402", "1005 metric", (0.95, 1.05), (0.45, 0.55), (0.15, 0.35)),
    ("0603", "1608 metric", (1.50, 1.70), (0.70, 0.90), (0.15, 0.45)),
    ("0805", "2012 metric", (1.90, 2.10), (1.15, 1.35), (0.20, 0.60)),
    ("1206", "3216 metric", (3.10, 3.30), (1.50, 1.70), (0.25, 0.75)),
    ("1210", "3225 metric", (3.10, 3.30), (2.30, 2.70), (0.25, 0.75)),
    ("2512", "6332 metric", (6.25, 6.45), (3.05, 3.35), (0.35, 0.85)),
]


def chip_goals(length):
    return GOALS["chip" if length[0] >= 1.5 else "small chip"]


def chip(prefix, size, what, pads=("1", "2"), polar=False):
    for row in CHIPS:
        if row[0] == size:
            break
    _, metric, length, width, term = row
    goals = chip_goals(length)
    lands = ipc_lands(length, term, width, goals)
    pkg = Package("%s%s" % (prefix, size), "%s, chip %s (%s): body %s x %s mm (EIA outline, L %s, W %s, "
                  "terminations %s mm), IPC-7351B nominal %s"
                  % (what, size, metric, fmt(sum(length) / 2), fmt(sum(width) / 2), span_text(length),
                     span_text(width), span_text(term), land_text(lands)), pin1=pads[0] if polar else None)
    pkg.smd(pads[0], -lands.centre, 0, lands.length, lands.x)
    pkg.smd(pads[1], lands.centre, 0, lands.length, lands.x)
    body(pkg, sum(length) / 2, sum(width) / 2)
    bl, bw = length[1], width[1]
    # Along the long sides between the lands, clear of them by the silk gap.
    edge = max(lands.x, bw) / 2 + SILK_CLEAR
    gap_x = lands.g / 2 - SILK_CLEAR
    if gap_x > 0.1:
        silk_line(pkg, -gap_x, edge, gap_x, edge)
        silk_line(pkg, -gap_x, -edge, gap_x, -edge)
    if polar:
        pin1_dot(pkg, -lands.z / 2 - DOT_CLEAR, 0)
    return finish(pkg, centred(bl, bw), goals.courtyard, beside=True)


# Molded tantalum capacitors by their EIA-535 case: case letter, metric code (length,
# width and largest height), body length L and width W, terminal width W1 and the
# terminal's length under the body A as (min, max). L is the span of the terminals, which
# fold round the body's ends.
TANTALUM = [
    ("A", "3216-18", (3.00, 3.40), (1.40, 1.80), (1.10, 1.30), (0.50, 1.10)),
    ("B", "3528-21", (3.30, 3.70), (2.60, 3.00), (2.10, 2.30), (0.50, 1.10)),
    ("C", "6032-28", (5.70, 6.30), (2.90, 3.50), (2.10, 2.30), (1.00, 1.60)),
    ("D", "7343-31", (7.00, 7.60), (4.00, 4.60), (2.30, 2.50), (1.00, 1.60)),
]


def tantalum(row):
    """A molded tantalum capacitor: land 1 is +, the end the case's band marks."""
    case, code, length, width, term_w, term_l = row
    goals = GOALS["molded body"]
    lands = ipc_lands(length, term_l, term_w, goals)
    pkg = Package("CP%s" % code, "Tantalum capacitor, molded, EIA-535 case %s (%s metric): body %s x %s mm (L %s, "
                  "W %s, terminals %s mm wide, %s mm under the body), IPC-7351B nominal molded-body %s; land 1 is +"
                  % (case, code, fmt(sum(length) / 2), fmt(sum(width) / 2), span_text(length), span_text(width),
                     span_text(term_w), span_text(term_l), land_text(lands)), pin1="1")
    pkg.smd("1", -lands.centre, 0, lands.length, lands.x)
    pkg.smd("2", lands.centre, 0, lands.length, lands.x)
    body(pkg, sum(length) / 2, sum(width) / 2)
    bl, bw = length[1], width[1]
    edge = max(lands.x, bw) / 2 + SILK_CLEAR
    gap_x = lands.g / 2 - SILK_CLEAR
    if gap_x > 0.1:
        silk_line(pkg, -gap_x, edge, gap_x, edge)
        silk_line(pkg, -gap_x, -edge, gap_x, -edge)
    pin1_dot(pkg, -lands.z / 2 - DOT_CLEAR, 0)
    return finish(pkg, centred(bl, bw), goals.courtyard)


# ------------------------------------------------------------------ through-hole two-terminal

# name, description, pitch, largest lead diameter, body length (along the pitch) and
# diameter at their largest
AXIAL = [
    ("AXIAL-7.62", "Axial part, 7.62 mm lead pitch (0.25 W resistor)", 7.62, 0.60, 6.3, 2.5),
    ("AXIAL-10.16", "Axial part, 10.16 mm lead pitch (0.5 W resistor)", 10.16, 0.70, 9.0, 3.2),
    ("AXIAL-15.24", "Axial part, 15.24 mm lead pitch (1 W resistor)", 15.24, 0.80, 11.5, 4.5),
]
# name, can diameter, pitch, largest lead diameter
RADIAL = [
    ("RADIAL-2.0-D5", 5.0, 2.0, 0.55),
    ("RADIAL-2.5-D6.3", 6.3, 2.5, 0.55),
    ("RADIAL-3.5-D8", 8.0, 3.5, 0.55),
    ("RADIAL-5.0-D10", 10.0, 5.0, 0.65),
    ("RADIAL-5.0-D12.5", 12.5, 5.0, 0.65),
]
CAN_TOL = 0.5   # a can's diameter at its largest over its nominal
# ceramic disc / box capacitors with radial leads: name, pitch, body length, width, largest
# lead diameter
RADIAL_BOX = [
    ("CAP-2.54", 2.54, 4.0, 2.5, 0.55),
    ("CAP-5.08", 5.08, 7.0, 3.0, 0.55),
]


def drill_text(drill, lead):
    return "drill %s mm (%s mm lead + %s)" % (fmt(drill), fmt(lead), fmt(TH_ALLOWANCE))


def axial(row, pin1=None, pads=("1", "2")):
    name, desc, pitch, lead, blen, bwid = row
    drill = drill_for(lead)
    dia = th_land(drill)
    pkg = Package(name, "%s, %s, pads %s mm" % (desc, drill_text(drill, lead), fmt(dia)), pin1=pin1)
    pkg.pad(pads[0], -pitch / 2, 0, drill, dia, "square" if pin1 else None)
    pkg.pad(pads[1], pitch / 2, 0, drill, dia)
    body(pkg, blen, bwid)
    silk_rect(pkg, -blen / 2, -bwid / 2, blen / 2, bwid / 2)
    if pin1:
        pkg.silk.append(("line", -blen / 2 + 0.8, bwid / 2, -blen / 2 + 0.8, -bwid / 2, 0.3))
        pin1_dot(pkg, -pitch / 2, -pad_copper(pkg.lands[0]) / 2 - DOT_CLEAR)
    return finish(pkg, centred(blen, bwid), TH_COURTYARD, through_hole=True)


def radial_can(row):
    name, dia_can, pitch, lead = row
    drill = drill_for(lead)
    dia = th_land(drill)
    pkg = Package(name, "Polarised radial can, diameter %s mm, lead pitch %s mm, %s; pad 1 is +"
                  % (dia_can, pitch, drill_text(drill, lead)), pin1="1")
    pkg.pad("1", -pitch / 2, 0, drill, dia, "square")
    pkg.pad("2", pitch / 2, 0, drill, dia)
    pkg.draw(circle(0, 0, dia_can / 2, DOCU, 51))
    silk_circle(pkg, 0, 0, dia_can / 2 + 0.15)
    pin1_dot(pkg, -pitch / 2 - dia / 2 - SILK_GAP - DOT - 0.1, 0)
    big = dia_can + CAN_TOL
    return finish(pkg, centred(big, big), TH_COURTYARD, through_hole=True)


def radial_box(row):
    name, pitch, blen, bwid, lead = row
    drill = drill_for(lead)
    dia = th_land(drill)
    pkg = Package(name, "Radial capacitor, lead pitch %s mm, body %s x %s mm, %s"
                  % (pitch, blen, bwid, drill_text(drill, lead)))
    pkg.pad("1", -pitch / 2, 0, drill, dia)
    pkg.pad("2", pitch / 2, 0, drill, dia)
    body(pkg, blen, bwid)
    silk_rect(pkg, -blen / 2, -bwid / 2, blen / 2, bwid / 2)
    return finish(pkg, centred(blen, bwid), TH_COURTYARD, through_hole=True)


# SMD aluminium electrolytic cans (EIAJ case sizes): name, diameter, body square A,
# land length, land width, land gap (the makers' recommended land pattern)
SMD_CANS = [
    ("CAPAE-D4", 4.0, 4.3, 1.8, 1.0, 1.0),
    ("CAPAE-D5", 5.0, 5.3, 2.1, 1.0, 1.4),
    ("CAPAE-D6.3", 6.3, 6.6, 2.4, 1.0, 2.0),
    ("CAPAE-D8", 8.0, 8.3, 2.8, 1.2, 2.6),
    ("CAPAE-D10", 10.0, 10.3, 3.2, 1.2, 4.0),
]


def smd_can(row):
    name, dia, a, llen, lwid, gap = row
    pkg = Package(name, "Aluminium electrolytic SMD can, diameter %s mm, base %s mm, the makers' lands %s x %s "
                  "mm %s mm apart; land 1 is +" % (dia, a, llen, lwid, gap), pin1="1")
    centre = r2(gap / 2 + llen / 2)
    pkg.smd("1", -centre, 0, llen, lwid)
    pkg.smd("2", centre, 0, llen, lwid)
    h = a / 2
    pkg.draw(rect_outline(-h, -h, h, h, DOCU, 51))
    silk_line(pkg, -h, h, h, h)
    silk_line(pkg, -h, -h, h, -h)
    pin1_dot(pkg, -centre - llen / 2 - DOT_CLEAR, lwid / 2 + DOT_CLEAR)
    return finish(pkg, centred(a, a), GOALS["chip"].courtyard)


# ------------------------------------------------------------------ diodes and LEDs

# name, description, family, lead span L, terminal T and lead width W as (min, max), body
# length and width at their largest
DIODES = [
    ("SOD-123", "SOD-123", "SOD", (3.55, 3.85), (0.25, 0.45), (0.51, 0.71), 2.85, 1.70),
    ("SOD-323", "SOD-323 (EIAJ SC-76)", "SOD", (2.30, 2.70), (0.20, 0.40), (0.25, 0.40), 1.80, 1.35),
    ("SMA", "SMA (JEDEC DO-214AC)", "molded body", (4.83, 5.59), (0.76, 1.60), (1.27, 1.63), 4.57, 2.92),
    ("SMB", "SMB (JEDEC DO-214AA)", "molded body", (5.21, 5.59), (0.76, 1.60), (1.96, 2.21), 4.57, 3.94),
    ("SMC", "SMC (JEDEC DO-214AB)", "molded body", (7.75, 8.13), (0.76, 1.60), (2.90, 3.20), 7.11, 6.22),
    # MELF: the body's length, its end caps and its diameter
    ("MINIMELF", "MiniMELF (JEDEC DO-213AA, SOD-80)", "MELF", (3.30, 3.70), (0.25, 0.50), (1.40, 1.60), 3.70,
     1.60),
    ("MELF", "MELF (JEDEC DO-213AB)", "MELF", (4.80, 5.20), (0.40, 0.60), (2.40, 2.60), 5.20, 2.60),
]
# the body's length between the bent leads, (min, max), where the lands end
SOD_BODY = {"SOD-123": (2.55, 2.85), "SOD-323": (1.60, 1.80)}


# What the description says of each family's leads and lands.
DIODE_FAMILY_TEXT = {
    "SOD": "bent leads, span %s, feet %s, width %s mm; IPC-7351B nominal, the gull-wing goals,",
    "molded body": "terminals folded under the molded body, span %s, %s mm under it, width %s mm; IPC-7351B nominal "
                   "molded-body",
    "MELF": "end caps, length %s, caps %s, diameter %s mm; IPC-7351B nominal",
}
# Where a diode's lands are a choice a user may weigh against a maker's footprint.
DIODE_NOTES = {
    "SOD-123": "; a maker's soldering footprint for SOD-123 has wider and shorter lands (0.91 x 1.22 mm, Z 4.19): "
               "these follow the formula with the gull-wing goals instead, 0.42 mm narrower and reaching 0.41 mm "
               "further out, a choice either of which solders",
}


def diode_smd(row):
    name, desc, family, span, term, width, blen, bwid = row
    goals = GOALS[family]
    lands = ipc_lands(span, term, width, goals, body=SOD_BODY.get(name))
    pkg = Package(name, "Diode %s, cathode is land C (left): %s %s%s"
                  % (desc, DIODE_FAMILY_TEXT[family] % (span_text(span), span_text(term), span_text(width)),
                     land_text(lands), DIODE_NOTES.get(name, "")), pin1="C")
    pkg.smd("C", -lands.centre, 0, lands.length, lands.x)
    pkg.smd("A", lands.centre, 0, lands.length, lands.x)
    body(pkg, blen, bwid)
    edge = max(lands.x, bwid) / 2 + SILK_CLEAR
    x = lands.g / 2 - SILK_CLEAR
    if x > 0.3:
        silk_line(pkg, -x, edge, x, edge)
        silk_line(pkg, -x, -edge, x, -edge)
        bar = -x + 0.2
        pkg.silk.append(("line", bar, edge, bar, -edge, 0.25))
    pin1_dot(pkg, -lands.z / 2 - DOT_CLEAR, 0)
    return finish(pkg, centred(blen, bwid), goals.courtyard)


def led_chip(size):
    pkg = chip("LED", size, "Chip LED, cathode is land C (left)", pads=("C", "A"), polar=True)
    return pkg


# name, body diameter, pitch, the leads' largest side (square leads)
LED_TH = [("LED-3MM", 3.0, 2.54, 0.5), ("LED-5MM", 5.0, 2.54, 0.5)]


def led_th(row):
    name, dia, pitch, lead = row
    drill = drill_for(lead, lead)
    pad = th_land(drill)
    pkg = Package(name, "LED %s mm round, leads at %s mm, drill %s mm (%s mm square leads); the flat and pad C "
                  "mark the cathode" % (dia, pitch, fmt(drill), fmt(lead)), pin1="C")
    pkg.pad("C", -pitch / 2, 0, drill, pad, "square")
    pkg.pad("A", pitch / 2, 0, drill, pad)
    pkg.draw(circle(0, 0, dia / 2, DOCU, 51))
    r = dia / 2 + 0.4
    silk_circle(pkg, 0, 0, r)
    pin1_dot(pkg, -pitch / 2, -pad / 2 - DOT_CLEAR)
    # the flange, a little wider than the body
    return finish(pkg, centred(dia + 0.8, dia + 0.8), TH_COURTYARD, through_hole=True)


# axial diode DO-41 (JEDEC DO-204AL): pitch, largest lead diameter, body length and
# diameter at their largest
DO41 = ("DO-41", "Axial diode DO-41 (JEDEC DO-204AL), 10.16 mm pitch, cathode is pad C", 10.16, 0.86, 5.2, 2.7)


# ------------------------------------------------------------------ gull-wing packages

def gull_goals(pitch):
    return GOALS["gull wing" if pitch > 0.625 else "fine gull wing"]


def dual_row(name, desc, n, pitch, span, foot, b, body_l, body_w, goals=None):
    """Two rows of n/2 lands along x, pin 1 bottom left, counted anticlockwise; body
    length and width as (min, max)."""
    goals = goals or gull_goals(pitch)
    lands = ipc_lands(span, foot, b, goals, body=body_w)
    width = min(lands.x, r2(pitch - 0.2))
    lands = lands._replace(x=width)
    pkg = Package(name, "%s: body %s x %s mm, pitch %s mm, span %s, foot %s, lead %s mm; IPC-7351B nominal %s"
                  % (desc, fmt(sum(body_l) / 2), fmt(sum(body_w) / 2), pitch, span_text(span), span_text(foot),
                     span_text(b), land_text(lands, along="y")), pin1="1")
    half = n // 2
    x0 = -(half - 1) * pitch / 2
    for i in range(half):
        pkg.smd(i + 1, x0 + i * pitch, -lands.centre, width, lands.length)
    for i in range(half):
        pkg.smd(half + i + 1, -x0 - i * pitch, lands.centre, width, lands.length)
    body(pkg, sum(body_l) / 2, sum(body_w) / 2)
    bx = body_l[1] / 2
    by = min(body_w[1] / 2, lands.g / 2 - SILK_CLEAR)
    silk_rect(pkg, -bx, -by, bx, by)
    pin1_dot(pkg, x0 - width / 2 - DOT_CLEAR, -lands.centre)
    return finish(pkg, centred(body_l[1], body_w[1]), goals.courtyard)


# n, body length D, body width E1, span E as (min, max), outline (JEDEC MS-012 narrow,
# MS-013 wide: foot L 0.40-1.27, lead b 0.31-0.51, pitch 1.27)
SOIC = [
    (8, (4.80, 5.00), (3.80, 4.00), (5.80, 6.20), "JEDEC MS-012 AA"),
    (14, (8.55, 8.75), (3.80, 4.00), (5.80, 6.20), "JEDEC MS-012 AB"),
    (16, (9.80, 10.00), (3.80, 4.00), (5.80, 6.20), "JEDEC MS-012 AC"),
    (18, (11.35, 11.75), (7.40, 7.60), (10.00, 10.65), "JEDEC MS-013 AB"),
    (20, (12.60, 13.00), (7.40, 7.60), (10.00, 10.65), "JEDEC MS-013 AC"),
    (24, (15.20, 15.60), (7.40, 7.60), (10.00, 10.65), "JEDEC MS-013 AD"),
    (28, (17.70, 18.10), (7.40, 7.60), (10.00, 10.65), "JEDEC MS-013 AE"),
]
SOIC_FOOT, SOIC_LEAD = (0.40, 1.27), (0.31, 0.51)
# n, body length D, outline (JEDEC MO-153: body E1 4.30-4.50, span E 6.20-6.60, foot L
# 0.45-0.75, lead b 0.19-0.30, pitch 0.65)
TSSOP = [(8, (2.90, 3.10), "JEDEC MO-153 AA"), (14, (4.90, 5.10), "JEDEC MO-153 AB-1"),
         (16, (4.90, 5.10), "JEDEC MO-153 AB"), (20, (6.40, 6.60), "JEDEC MO-153 AC"),
         (24, (7.70, 7.90), "JEDEC MO-153 AD"), (28, (9.60, 9.80), "JEDEC MO-153 AE")]


def soic(row):
    n, d, w, span, outline = row
    return dual_row("SOIC-%d" % n, "SOIC-%d%s (%s)" % (n, " wide" if w[0] > 5 else "", outline), n, 1.27, span,
                    SOIC_FOOT, SOIC_LEAD, d, w)


def tssop(row):
    n, d, outline = row
    return dual_row("TSSOP-%d" % n, "TSSOP-%d (%s)" % (n, outline), n, 0.65, (6.20, 6.60), (0.45, 0.75),
                    (0.19, 0.30), d, (4.30, 4.50))


def quad(name, desc, n, pitch, body_size, span, foot, b, goals, ep=None, silk=True, gull=False):
    """Lands on four sides, n/4 per side, counted anticlockwise from pin 1 at the top of
    the left side; body and span as (min, max); gull-wing leads end their lands at the
    body."""
    lands = ipc_lands(span, foot, b, goals, body=body_size if gull else None)
    width = min(lands.x, r2(pitch - 0.2))
    lands = lands._replace(x=width)
    length, centre = lands.length, lands.centre
    per = n // 4
    ep_land = None
    if ep:
        # The exposed pad's land is the pad, but 0.2 mm clear of the lands around it.
        ep_land = min(ep, round_down(lands.g - 0.4))
    pkg = Package(name, "%s: body %s x %s mm, pitch %s mm, span %s, terminal %s, lead %s mm; IPC-7351B nominal "
                  "%s%s" % (desc, fmt(sum(body_size) / 2), fmt(sum(body_size) / 2), pitch, span_text(span),
                            span_text(foot), span_text(b), land_text(lands, along="y"),
                            ", exposed pad %s mm on a land of %s x %s mm with paste through %s windows"
                            % (fmt(ep), fmt(ep_land), fmt(ep_land), paste_grid(ep_land)[0] ** 2) if ep else ""),
                  pin1="1")
    off = (per - 1) * pitch / 2
    num = 1
    for i in range(per):    # left side, top to bottom
        pkg.smd(num, -centre, off - i * pitch, length, width)
        num += 1
    for i in range(per):    # bottom, left to right
        pkg.smd(num, -off + i * pitch, -centre, width, length)
        num += 1
    for i in range(per):    # right, bottom to top
        pkg.smd(num, centre, -off + i * pitch, length, width)
        num += 1
    for i in range(per):    # top, right to left
        pkg.smd(num, off - i * pitch, centre, width, length)
        num += 1
    if ep:
        pkg.smd("EP", 0, 0, ep_land, ep_land, cream=False)
        paste_windows(pkg, ep_land)
    h = sum(body_size) / 4
    body(pkg, sum(body_size) / 2, sum(body_size) / 2)
    if silk:
        c = body_size[1] / 2
        k = off + width / 2 + SILK_CLEAR
        for sx in (-1, 1):
            for sy in (-1, 1):
                if k < c:
                    silk_line(pkg, sx * c, sy * c, sx * k, sy * c)
                    silk_line(pkg, sx * c, sy * c, sx * c, sy * k)
    pin1_dot(pkg, -lands.z / 2 - DOT_CLEAR, off + width / 2 + SILK_GAP + DOT)
    return finish(pkg, centred(body_size[1], body_size[1]), goals.courtyard, name_x=-h)


PASTE_SHARE = 0.6   # of an exposed pad's area, through a grid of windows


def paste_grid(pad):
    """Windows per side and the side of a window for a square pad."""
    n = max(2, int(math.ceil(pad / 1.5)))
    return n, r2(pad * math.sqrt(PASTE_SHARE) / n)


def paste_windows(pkg, pad):
    n, side = paste_grid(pad)
    step = pad / n
    for i in range(n):
        for j in range(n):
            x = -pad / 2 + step * (i + 0.5)
            y = -pad / 2 + step * (j + 0.5)
            pkg.draw(rectangle(r3(x - side / 2), r3(y - side / 2), r3(x + side / 2), r3(y + side / 2), 31))


# n, pitch, body D1 and span D (nominal; D1 +-0.10, D +-0.20), lead b as (min, max)
# (JEDEC MS-026, foot L 0.45-0.75)
LQFP = [(32, 0.8, 7.0, 9.0, (0.30, 0.45), "JEDEC MS-026 BBA"), (48, 0.5, 7.0, 9.0, (0.17, 0.27), "JEDEC MS-026 BBC"),
        (64, 0.5, 10.0, 12.0, (0.17, 0.27), "JEDEC MS-026 BCD"), (100, 0.5, 14.0, 16.0, (0.17, 0.27), "JEDEC MS-026 BED")]
# n, body (nominal, +-0.10), exposed pad (nominal) (JEDEC MO-220, pitch 0.5 mm, terminal L
# 0.30-0.50, b 0.18-0.30)
QFN = [(16, 3.0, 1.7, "JEDEC MO-220 VEED"), (20, 4.0, 2.6, "JEDEC MO-220 VGGC"), (24, 4.0, 2.6, "JEDEC MO-220 VGGD"),
       (28, 5.0, 3.2, "JEDEC MO-220 VHHC"), (32, 5.0, 3.45, "JEDEC MO-220 VHHD"), (48, 7.0, 5.6, "JEDEC MO-220 VKKD"),
       (64, 9.0, 7.3, "JEDEC MO-220 VMMD")]


def lqfp(row):
    n, pitch, size, span, b, outline = row
    return quad("LQFP-%d" % n, "LQFP-%d (%s)" % (n, outline), n, pitch, (size - 0.1, size + 0.1),
                (span - 0.2, span + 0.2), (0.45, 0.75), b, gull_goals(pitch), gull=True)


def qfn(row):
    n, size, ep, outline = row
    body_size = (size - 0.1, size + 0.1)
    return quad("QFN-%d" % n, "QFN-%d (%s)" % (n, outline), n, 0.5, body_size, body_size, (0.30, 0.50),
                (0.18, 0.30), GOALS["no-lead"], ep=ep)


# DIP: n, row spacing (JEDEC MS-001 300 mil, MS-011 600 mil: leads b 0.36-0.56 by c
# 0.20-0.36 where they enter the board)
DIP = [(8, 7.62), (14, 7.62), (16, 7.62), (18, 7.62), (20, 7.62), (24, 15.24), (28, 15.24), (40, 15.24)]
DIP_LEAD = (0.56, 0.36)


def dip(row):
    n, rows = row
    half = n // 2
    drill = drill_for(*DIP_LEAD)
    dia = th_land(drill)
    pkg = Package("DIP-%d" % n, "DIP-%d (%s), %s mm rows, 2.54 mm pitch, drill %s mm (%s x %s mm leads), pads %s mm"
                  % (n, "JEDEC MS-001" if rows < 10 else "JEDEC MS-011", rows, fmt(drill), fmt(DIP_LEAD[0]),
                     fmt(DIP_LEAD[1]), fmt(dia)), pin1="1")
    x0 = -(half - 1) * 2.54 / 2
    for i in range(half):
        pkg.pad(i + 1, x0 + i * 2.54, -rows / 2, drill, dia, "square" if i == 0 else None)
    for i in range(half):
        pkg.pad(half + i + 1, -x0 - i * 2.54, rows / 2, drill, dia)
    bl = half * 2.54
    bw = rows - 1.3
    body(pkg, bl, bw)
    sw = rows - 2.6
    silk_rect(pkg, -bl / 2, -sw / 2, bl / 2, sw / 2)
    pin1_dot(pkg, x0, -sw / 2 + 0.6)
    return finish(pkg, centred(bl, bw), TH_COURTYARD, through_hole=True)


# ------------------------------------------------------------------ transistor outlines

# lead span E, foot L, lead b, body D and E1 as (min, max): JEDEC TO-236 AB for the
# three-lead SOT-23, MO-178 AA and AB for five and six leads
SOT23 = {
    3: ("JEDEC TO-236 AB", (2.10, 2.64), (0.30, 0.60), (0.30, 0.50), (2.80, 3.04), (1.20, 1.40)),
    5: ("JEDEC MO-178 AA", (2.60, 3.00), (0.30, 0.60), (0.30, 0.50), (2.75, 3.05), (1.50, 1.75)),
    6: ("JEDEC MO-178 AB", (2.60, 3.00), (0.30, 0.60), (0.30, 0.50), (2.75, 3.05), (1.50, 1.75)),
}


def sot23(n):
    """SOT-23 with 3 leads, SOT-23-5 and SOT-23-6, pitch 0.95 mm."""
    outline, span, foot, b, d, e1 = SOT23[n]
    goals = GOALS["gull wing"]
    lands = ipc_lands(span, foot, b, goals, body=e1)
    name = "SOT-23" if n == 3 else "SOT-23-%d" % n
    pkg = Package(name, "%s (%s): body %s x %s mm, pitch 0.95 mm, span %s, foot %s, lead %s mm; IPC-7351B nominal "
                  "%s" % (name, outline, fmt(sum(d) / 2), fmt(sum(e1) / 2), span_text(span), span_text(foot),
                          span_text(b), land_text(lands, along="y")), pin1="1")
    width, length, centre = lands.x, lands.length, lands.centre
    if n == 3:
        pkg.smd(1, -0.95, -centre, width, length)
        pkg.smd(2, 0.95, -centre, width, length)
        pkg.smd(3, 0, centre, width, length)
    else:
        for i in range(3):
            pkg.smd(i + 1, -0.95 + i * 0.95, -centre, width, length)
        tops = [0.95, -0.95] if n == 5 else [0.95, 0, -0.95]
        for i, x in enumerate(tops):
            pkg.smd(4 + i, x, centre, width, length)
    body(pkg, sum(d) / 2, sum(e1) / 2)
    # the body's ends, between the rows
    ex = d[1] / 2
    ey = e1[1] / 2
    silk_line(pkg, -ex, -ey, -ex, ey)
    silk_line(pkg, ex, -ey, ex, ey)
    pin1_dot(pkg, -0.95 - width / 2 - DOT_CLEAR, -centre)
    return finish(pkg, centred(d[1], e1[1]), goals.courtyard)


SOT223_BODY = (3.30, 3.70)   # E1, between the rows


def sot223():
    """SOT-223 (JEDEC TO-261 AA), pitch 2.3 mm, the tab opposite the three leads."""
    span, foot, lead, tab = (6.70, 7.30), (0.85, 1.05), (0.60, 0.84), (2.90, 3.18)
    goals = GOALS["gull wing"]
    lands = ipc_lands(span, foot, lead, goals, body=SOT223_BODY)
    tab_x = ipc_lands(span, foot, tab, goals, body=SOT223_BODY).x
    pkg = Package("SOT-223", "SOT-223 (JEDEC TO-261 AA): body 6.5 x 3.5 mm, pitch 2.3 mm, span %s, foot %s, leads "
                  "%s, tab %s mm; IPC-7351B nominal %s, tab land %s x %s mm"
                  % (span_text(span), span_text(foot), span_text(lead), span_text(tab), land_text(lands, along="y"),
                     fmt(tab_x), fmt(lands.length)), pin1="1")
    for i in range(3):
        pkg.smd(i + 1, -2.3 + i * 2.3, -lands.centre, lands.x, lands.length)
    pkg.smd(4, 0, lands.centre, tab_x, lands.length)
    body(pkg, 6.5, 3.5)
    silk_line(pkg, -3.4, -1.0, -3.4, 1.0)
    silk_line(pkg, 3.4, -1.0, 3.4, 1.0)
    pin1_dot(pkg, -2.3 - lands.x / 2 - DOT_CLEAR, -lands.centre)
    return finish(pkg, centred(6.7, 3.7), goals.courtyard)


def dpak():
    """TO-252 (DPAK): two leads at 4.57 mm, the tab is land 2 (the makers' land pattern)."""
    pkg = Package("DPAK", "TO-252 (DPAK): leads 1 and 3 at 4.57 mm, the makers' lands 1.0 x 2.2 mm, tab land 2 "
                  "5.8 x 6.2 mm", pin1="1")
    pkg.smd(1, -2.285, -3.9, 1.0, 2.2)
    pkg.smd(3, 2.285, -3.9, 1.0, 2.2)
    pkg.smd(2, 0, 2.1, 5.8, 6.2)
    body(pkg, 6.6, 6.1)
    silk_line(pkg, -3.4, -1.2, -3.4, 4.0)
    silk_line(pkg, 3.4, -1.2, 3.4, 4.0)
    pin1_dot(pkg, -2.285 - 0.5 - DOT_CLEAR, -3.9)
    return finish(pkg, centred(6.73, 6.22), GOALS["gull wing"].courtyard)


def inline_th(name, desc, n, pitch, drill, dia, bl, bw):
    pkg = Package(name, desc, pin1="1")
    x0 = -(n - 1) * pitch / 2
    for i in range(n):
        pkg.pad(i + 1, x0 + i * pitch, 0, drill, dia, "square" if i == 0 else None)
    body(pkg, bl, bw)
    silk_rect(pkg, -bl / 2, -bw / 2, bl / 2, bw / 2)
    pin1_dot(pkg, x0, -max(dia, pad_copper(pkg.lands[0])) / 2 - DOT_CLEAR)
    return finish(pkg, centred(bl, bw), TH_COURTYARD, through_hole=True)


TO92_LEAD = (0.56, 0.51)    # JEDEC TO-226 AA, the leads' largest width and thickness
TO220_LEAD = (0.90, 0.60)   # JEDEC TO-220 AB


def to92():
    drill = drill_for(*TO92_LEAD)
    return inline_th("TO-92", "TO-92 (JEDEC TO-226 AA) with formed leads at 2.54 mm, flat side towards -y, drill "
                     "%s mm (%s x %s mm leads)" % (fmt(drill), fmt(TO92_LEAD[0]), fmt(TO92_LEAD[1])), 3, 2.54,
                     drill, th_land(drill), 4.8, 3.8)


def to220():
    drill = drill_for(*TO220_LEAD)
    return inline_th("TO-220", "TO-220 (JEDEC TO-220 AB) standing, leads at 2.54 mm, drill %s mm (%s x %s mm leads)"
                     % (fmt(drill), fmt(TO220_LEAD[0]), fmt(TO220_LEAD[1])), 3, 2.54, drill, th_land(drill), 10.2,
                     4.6)


# ------------------------------------------------------------------ connectors and mechanics

# square posts of 0.64 mm at 2.54 mm, 0.40 mm at 1.27 mm
HEADER_POSTS = {2.54: 0.64, 1.27: 0.40}
# the gap the pads of a 1.27 mm header keep, a little over the rules' 0.15 mm
MIN_GAP = 0.17


def header(rows, n, pitch):
    post = HEADER_POSTS[2.54 if pitch > 2 else 1.27]
    drill = drill_for(post, post)
    # a single pin has no neighbour to keep clear of
    dia = th_land(drill) if rows * n == 1 else min(th_land(drill), round_down(pitch - MIN_GAP))
    name = "HDR%dX%02d-%s" % (rows, n, "2.54" if pitch > 2 else "1.27")
    pkg = Package(name, "Pin header %d x %d, %s mm pitch, drill %s mm (%s mm square posts), pads %s mm"
                  % (rows, n, pitch, fmt(drill), fmt(post), fmt(dia)), pin1="1")
    if dia < th_land(drill):
        ring = r3((dia - drill) / 2)
        rings = {name: pad_ring(rules, drill) for name, rules in shipped_rule_sets().items()}
        granting = [name for name, given in rings.items() if given <= ring + 1e-9]
        wider = [name for name, given in rings.items() if given > ring + 1e-9]
        pkg.description += (": a ring of %s mm, so a board with it needs a largest pad ring of %s mm, as %s %s; "
                            "%s, with pad rings of %s mm at this drill, join the pads at this pitch"
                            % (fmt(ring), fmt(ring), set_list(granting), "has" if len(granting) == 1 else "have",
                               set_list(wider), set_list(fmt(r3(rings[name])) for name in wider)))
        pkg.needs["rlMaxPad"] = ring
    y0 = (n - 1) * pitch / 2
    xs = [0.0] if rows == 1 else [-pitch / 2, pitch / 2]
    num = 1
    for i in range(n):
        for x in xs:
            pkg.pad(num, x, y0 - i * pitch, drill, dia, "square" if num == 1 else None)
            num += 1
    w = rows * pitch / 2
    h = n * pitch / 2
    body(pkg, rows * pitch, n * pitch)
    # The outline on the body's edge, or around the pads where they reach it.
    r = pad_copper(pkg.lands[0]) / 2
    sw = max(w, -xs[0] + r + SILK_CLEAR)
    sh = max(h, y0 + r + SILK_CLEAR)
    silk_rect(pkg, -sw, -sh, sw, sh)
    pin1_dot(pkg, -sw - SILK / 2 - DOT - 0.1, y0)
    return finish(pkg, centred(rows * pitch, n * pitch), TH_COURTYARD, through_hole=True)


TERMINAL_PIN = (0.8, 0.8)   # the pins of 5.08 mm screw terminal blocks


def screw_terminal(n):
    pitch = 5.08
    drill = drill_for(*TERMINAL_PIN)
    return inline_th("TERM-%d-5.08" % n, "Screw terminal block, %d ways, 5.08 mm pitch, drill %s mm (%s x %s mm "
                     "pins)" % (n, fmt(drill), fmt(TERMINAL_PIN[0]), fmt(TERMINAL_PIN[1])), n, pitch, drill, 2.6,
                     n * pitch, 8.0)


def mounting_hole(m, drill, pad):
    pkg = Package("MOUNT-%s" % m, "Mounting hole for %s, drill %s mm, plated ring %s mm" % (m, drill, pad))
    pkg.pad(1, 0, 0, drill, pad)
    silk_circle(pkg, 0, 0, pad / 2 + 0.6)
    return finish(pkg, centred(pad + 1.2, pad + 1.2), TH_COURTYARD, through_hole=True)


MOUNTING = [("M2", 2.2, 4.0), ("M2.5", 2.7, 5.0), ("M3", 3.2, 6.0), ("M4", 4.3, 8.0)]


def fiducial(d):
    pkg = Package("FIDUCIAL-%s" % d, "Fiducial mark, copper %s mm, mask opening %s mm" % (d, 2 * d))
    pkg.smd("F", 0, 0, d, d, roundness=100, cream=False)
    pkg.draw(circle(0, 0, d, DOCU, 51))
    # the clear area around the mark belongs to it
    return finish(pkg, centred(2 * d + DOCU, 2 * d + DOCU), GOALS["chip"].courtyard)


def test_point(d):
    pkg = Package("TP-%s" % d, "Test pad, round, %s mm" % d)
    pkg.smd(1, 0, 0, d, d, roundness=100, cream=False)
    silk_circle(pkg, 0, 0, d / 2 + SILK_GAP + SILK / 2 + 0.05)
    return finish(pkg, centred(d, d), GOALS["chip"].courtyard)


# The 16-contact USB 2.0 Type-C receptacle HRO TYPE-C-31-M-12 (Korean Hroparts), its
# datasheet's recommended layout: signal lands on the 0.5 mm grid, the shell's four legs
# in plated slots 8.64 mm apart (the pair by the lands 0.6 x 1.7 mm in 1.0 x 2.1 mm pads,
# the pair 4.18 mm towards the mating face 0.6 x 1.2 mm in 1.0 x 1.6 mm pads) and two
# plastic pegs in 0.65 mm non-plated holes 5.78 mm apart.
USB_C_SLOTS = [(-4.32, 2.085, 1.7, 2.1), (4.32, 2.085, 1.7, 2.1), (-4.32, -2.095, 1.2, 1.6),
               (4.32, -2.095, 1.2, 1.6)]
USB_C_PEGS = [(-2.89, 1.555), (2.89, 1.555)]
USB_C_SLOT_WIDTH, USB_C_SLOT_PAD, USB_C_PEG = 0.6, 1.0, 0.65


def slot(pkg, name, x, y, length, pad_length):
    """A plated slot along y: a long pad around the slot's round end and the slot's
    contour on the milling layer."""
    pkg.pad(name, x, y, USB_C_SLOT_WIDTH, USB_C_SLOT_PAD, "long", rot="R90")
    r = USB_C_SLOT_WIDTH / 2
    straight = length / 2 - r
    pkg.draw(wire(x - r, y - straight, x - r, y + straight, 0, 46))
    pkg.draw(wire(x - r, y + straight, x + r, y + straight, 0, 46, curve=-180))
    pkg.draw(wire(x + r, y + straight, x + r, y - straight, 0, 46))
    pkg.draw(wire(x + r, y - straight, x - r, y - straight, 0, 46, curve=-180))


def usb_c():
    """USB Type-C receptacle, 16 contacts (USB 2.0), after the layout of the HRO
    TYPE-C-31-M-12 datasheet."""
    pkg = Package("USB-C-16", "USB Type-C receptacle, 16 contacts for USB 2.0, the recommended layout of the HRO "
                  "TYPE-C-31-M-12 datasheet: SMD lands at 0.5 mm (outer power lands 0.6 mm), the shell's four legs "
                  "in plated slots (0.6 x 1.7 and 0.6 x 1.2 mm, milled on layer 46; the shipped CAM jobs hand them "
                  "over as plated routes in plated_slots.gbr), two locating pegs in 0.65 mm non-plated holes (in "
                  "the non-plated drill file); 8.94 mm wide", pin1="A1")
    # order along x from left: A1/B12, A4/B9, B8, A5, B7, A6, A7, B6, A8, B5, B4/A9, B1/A12
    layout = [("A1", -3.2, 0.6), ("A4", -2.4, 0.6), ("B8", -1.75, 0.3), ("A5", -1.25, 0.3), ("B7", -0.75, 0.3),
              ("A6", -0.25, 0.3), ("A7", 0.25, 0.3), ("B6", 0.75, 0.3), ("A8", 1.25, 0.3), ("B5", 1.75, 0.3),
              ("B4", 2.4, 0.6), ("B1", 3.2, 0.6)]
    for name, x, w in layout:
        pkg.smd(name, x, 3.0, w, 1.15)
    for i, (x, y, length, pad_length) in enumerate(USB_C_SLOTS):
        slot(pkg, "S%d" % (i + 1), x, y, length, pad_length)
    for x, y in USB_C_PEGS:
        pkg.holes.append((x, y, USB_C_PEG))
    body(pkg, 8.94, 7.3)
    silk_line(pkg, -4.47, -3.0, 4.47, -3.0)
    pin1_dot(pkg, -3.2, 3.575 + DOT_CLEAR)
    # the legs come through the board
    return finish(pkg, centred(8.94, 7.3), GOALS["gull wing"].courtyard, through_hole=True)


def micro_usb():
    """Micro-USB B receptacle, five signal lands at 0.65 mm and two shell lands."""
    pkg = Package("MICRO-USB-B", "Micro-USB B receptacle, the makers' lands 0.4 x 1.35 mm at 0.65 mm, shell lands "
                  "1.8 x 1.9 mm", pin1="1")
    for i in range(5):
        pkg.smd(i + 1, -1.3 + i * 0.65, 2.7, 0.4, 1.35)
    pkg.smd("S1", -3.1, 0.0, 1.8, 1.9)
    pkg.smd("S2", 3.1, 0.0, 1.8, 1.9)
    body(pkg, 7.5, 5.0)
    silk_line(pkg, -3.75, -2.5, 3.75, -2.5)
    pin1_dot(pkg, -1.3, 3.375 + DOT_CLEAR)
    return finish(pkg, centred(7.5, 5.0), GOALS["gull wing"].courtyard)
