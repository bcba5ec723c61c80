"""Tables of package dimensions and the land patterns computed from them (all in mm).

Land rule for leaded and chip parts (IPC-7351 style): with the lead span E (tip to tip),
the lead's foot length L and width b and the goals toe Jt, heel Jh and side Js,
  Z = E + 2 Jt   (outer edge to outer edge of the two lands)
  G = E - 2 L - 2 Jh   (inner edge to inner edge)
  X = b + 2 Js   (land width)
so a land is (Z - G) / 2 long and centred at (Z + G) / 4. Results are rounded to 0.01 mm.
Every land is at least 0.16 mm from its neighbour, the default rules' 6 mil gap.

To add a package: add a row to a table below (or a function for a new outline), then add
it to a library in parts.py and run libgen.py as docs/development.md says.
"""

from lbrxml import Package, wire, rect_outline, circle, text

SILK = 0.127   # silk line width
DOCU = 0.1     # documentation (body outline) line width
DOT = 0.2      # radius of the pin-1 dot on the silk


def r2(v):
    return round(v + 0.0, 2)


def lands(span, foot, width, toe, heel, side):
    z = span + 2 * toe
    g = span - 2 * foot - 2 * heel
    return r2((z - g) / 2), r2((z + g) / 4), r2(width + 2 * side)


def names(pkg, top, bottom, x=None):
    x = -1.0 if x is None else x
    pkg.draw(text(x, top + 0.3, 0.8, 25, ">NAME"))
    pkg.draw(text(x, bottom - 1.1, 0.8, 27, ">VALUE"))


def pin1_dot(pkg, x, y):
    pkg.draw(circle(x, y, DOT / 2, DOT, 21))


def body(pkg, w, h):
    pkg.draw(rect_outline(-w / 2, -h / 2, w / 2, h / 2, DOCU, 51))


# ------------------------------------------------------------------ two-terminal chips

# size: body length L, width W, termination length T, goals toe/heel/side
CHIPS = [
    ("0201", "0603 metric", 0.6, 0.3, 0.15, 0.10, 0.0, 0.0),
    ("0402", "1005 metric", 1.0, 0.5, 0.25, 0.15, 0.0, 0.05),
    ("0603", "1608 metric", 1.6, 0.8, 0.3, 0.30, 0.0, 0.05),
    ("0805", "2012 metric", 2.0, 1.25, 0.4, 0.35, 0.0, 0.05),
    ("1206", "3216 metric", 3.2, 1.6, 0.5, 0.35, 0.0, 0.05),
    ("1210", "3225 metric", 3.2, 2.5, 0.5, 0.35, 0.0, 0.05),
    ("2512", "6332 metric", 6.3, 3.2, 0.6, 0.35, 0.0, 0.05),
]


def chip(prefix, size, what, pads=("1", "2"), polar=False):
    for row in CHIPS:
        if row[0] == size:
            break
    _, metric, L, W, T, toe, heel, side = row
    length, centre, width = lands(L, T, W, toe, heel, side)
    pkg = Package("%s%s" % (prefix, size), "%s, chip %s (%s): body %s x %s mm, lands %s x %s mm at %s mm"
                  % (what, size, metric, L, W, length, width, r2(2 * centre)), pin1=pads[0] if polar else None)
    pkg.smd(pads[0], -centre, 0, length, width)
    pkg.smd(pads[1], centre, 0, length, width)
    body(pkg, L, W)
    edge = width / 2 + 0.15
    gap_x = centre - length / 2 - 0.2
    if gap_x > 0.1:
        pkg.draw(wire(-gap_x, edge, gap_x, edge, SILK, 21))
        pkg.draw(wire(-gap_x, -edge, gap_x, -edge, SILK, 21))
    if polar:
        pin1_dot(pkg, -centre - length / 2 - 0.25, 0)
    names(pkg, edge, -edge, -centre - length / 2)
    return pkg


# ------------------------------------------------------------------ through-hole two-terminal

# name, description, pitch, drill, diameter, body length (along the pitch), body width
AXIAL = [
    ("AXIAL-7.62", "Axial part, 7.62 mm lead pitch (0.25 W resistor)", 7.62, 0.8, 1.6, 6.3, 2.5),
    ("AXIAL-10.16", "Axial part, 10.16 mm lead pitch (0.5 W resistor)", 10.16, 0.9, 1.8, 9.0, 3.2),
    ("AXIAL-15.24", "Axial part, 15.24 mm lead pitch (1 W resistor)", 15.24, 1.0, 2.0, 11.5, 4.5),
]
# name, can diameter, pitch, drill
RADIAL = [
    ("RADIAL-2.0-D5", 5.0, 2.0, 0.8),
    ("RADIAL-2.5-D6.3", 6.3, 2.5, 0.8),
    ("RADIAL-3.5-D8", 8.0, 3.5, 0.8),
    ("RADIAL-5.0-D10", 10.0, 5.0, 0.9),
    ("RADIAL-5.0-D12.5", 12.5, 5.0, 0.9),
]
# ceramic disc / box capacitors with radial leads: name, pitch, body length, width
RADIAL_BOX = [
    ("CAP-2.54", 2.54, 4.0, 2.5),
    ("CAP-5.08", 5.08, 7.0, 3.0),
]


def axial(row, pin1=None, pads=("1", "2")):
    name, desc, pitch, drill, dia, blen, bwid = row
    pkg = Package(name, desc, pin1=pin1)
    pkg.pad(pads[0], -pitch / 2, 0, drill, dia, "square" if pin1 else None)
    pkg.pad(pads[1], pitch / 2, 0, drill, dia)
    body(pkg, blen, bwid)
    pkg.draw(rect_outline(-blen / 2, -bwid / 2, blen / 2, bwid / 2, SILK, 21))
    if pin1:
        pkg.draw(wire(-blen / 2 + 0.8, bwid / 2, -blen / 2 + 0.8, -bwid / 2, 0.3, 21))
        pin1_dot(pkg, -pitch / 2, -dia / 2 - 0.4)
    names(pkg, bwid / 2, -bwid / 2, -blen / 2)
    return pkg


def radial_can(row):
    name, dia_can, pitch, drill = row
    pkg = Package(name, "Polarised radial can, diameter %s mm, lead pitch %s mm; pad 1 is +" % (dia_can, pitch),
                  pin1="1")
    pkg.pad("1", -pitch / 2, 0, drill, 1.6, "square")
    pkg.pad("2", pitch / 2, 0, drill, 1.6)
    pkg.draw(circle(0, 0, dia_can / 2, DOCU, 51))
    pkg.draw(circle(0, 0, dia_can / 2 + 0.15, SILK, 21))
    pin1_dot(pkg, -pitch / 2 - 1.3, 0)
    names(pkg, dia_can / 2, -dia_can / 2, -dia_can / 2)
    return pkg


def radial_box(row):
    name, pitch, blen, bwid = row
    pkg = Package(name, "Radial capacitor, lead pitch %s mm, body %s x %s mm" % (pitch, blen, bwid))
    pkg.pad("1", -pitch / 2, 0, 0.8, 1.6)
    pkg.pad("2", pitch / 2, 0, 0.8, 1.6)
    body(pkg, blen, bwid)
    pkg.draw(rect_outline(-blen / 2, -bwid / 2, blen / 2, bwid / 2, SILK, 21))
    names(pkg, bwid / 2, -bwid / 2, -blen / 2)
    return pkg


# SMD aluminium electrolytic cans (EIAJ case sizes): name, diameter, body square A,
# land length, land width, land gap (maker's recommended land pattern)
SMD_CANS = [
    ("CAPAE-D4", 4.0, 4.3, 1.8, 1.0, 1.0),
    ("CAPAE-D5", 5.0, 5.3, 2.1, 1.0, 1.4),
    ("CAPAE-D6.3", 6.3, 6.6, 2.4, 1.0, 2.0),
    ("CAPAE-D8", 8.0, 8.3, 2.8, 1.2, 2.6),
    ("CAPAE-D10", 10.0, 10.3, 3.2, 1.2, 4.0),
]


def smd_can(row):
    name, dia, a, llen, lwid, gap = row
    pkg = Package(name, "Aluminium electrolytic SMD can, diameter %s mm, base %s mm; land 1 is +" % (dia, a),
                  pin1="1")
    centre = r2(gap / 2 + llen / 2)
    pkg.smd("1", -centre, 0, llen, lwid)
    pkg.smd("2", centre, 0, llen, lwid)
    h = a / 2
    pkg.draw(rect_outline(-h, -h, h, h, DOCU, 51))
    pkg.draw(wire(-h, h, h, h, SILK, 21))
    pkg.draw(wire(-h, -h, h, -h, SILK, 21))
    pin1_dot(pkg, -centre - llen / 2 - 0.3, lwid / 2 + 0.3)
    names(pkg, h, -h, -h)
    return pkg


# ------------------------------------------------------------------ diodes and LEDs

# name, description, lead span E, foot L, lead width b, body length, body width (flat leads)
DIODES = [
    ("SOD-123", "SOD-123", 3.7, 0.55, 0.6, 2.7, 1.6),
    ("SOD-323", "SOD-323 (SC-76)", 2.5, 0.3, 0.3, 1.7, 1.25),
    ("SMA", "SMA (DO-214AC)", 5.2, 1.2, 1.45, 4.3, 2.6),
    ("SMB", "SMB (DO-214AA)", 5.4, 1.2, 2.1, 4.3, 3.6),
    ("SMC", "SMC (DO-214AB)", 7.95, 1.2, 3.05, 6.9, 5.9),
]
FLAT_TOE, FLAT_HEEL, FLAT_SIDE = 0.3, 0.0, 0.05


def diode_smd(row):
    name, desc, span, foot, b, blen, bwid = row
    length, centre, width = lands(span, foot, b, FLAT_TOE, FLAT_HEEL, FLAT_SIDE)
    pkg = Package(name, "Diode %s, cathode is land C (left), lands %s x %s mm at %s mm"
                  % (desc, length, width, r2(2 * centre)), pin1="C")
    pkg.smd("C", -centre, 0, length, width)
    pkg.smd("A", centre, 0, length, width)
    body(pkg, blen, bwid)
    edge = max(width, bwid) / 2 + 0.15
    x = centre - length / 2 - 0.2
    pkg.draw(wire(-x, edge, x, edge, SILK, 21))
    pkg.draw(wire(-x, -edge, x, -edge, SILK, 21))
    bar = -x + 0.2
    pkg.draw(wire(bar, edge, bar, -edge, 0.25, 21))
    pin1_dot(pkg, -centre - length / 2 - 0.3, 0)
    names(pkg, edge, -edge, -centre - length / 2)
    return pkg


def led_chip(size):
    pkg = chip("LED", size, "Chip LED, cathode is land C (left)", pads=("C", "A"), polar=True)
    return pkg


# name, body diameter, pitch, drill
LED_TH = [("LED-3MM", 3.0, 2.54, 0.8), ("LED-5MM", 5.0, 2.54, 0.8)]


def led_th(row):
    name, dia, pitch, drill = row
    pkg = Package(name, "LED %s mm round, leads at %s mm; the flat and pad C mark the cathode" % (dia, pitch),
                  pin1="C")
    pkg.pad("C", -pitch / 2, 0, drill, 1.5, "square")
    pkg.pad("A", pitch / 2, 0, drill, 1.5)
    pkg.draw(circle(0, 0, dia / 2, DOCU, 51))
    r = dia / 2 + 0.4
    pkg.draw(circle(0, 0, r, SILK, 21))
    pin1_dot(pkg, -pitch / 2, -1.2)
    names(pkg, r, -r, -r)
    return pkg


# axial diode DO-41: pitch, drill, pad, body length, diameter
DO41 = ("DO-41", "Axial diode DO-41, 10.16 mm pitch, cathode is pad C", 10.16, 1.1, 2.0, 5.2, 2.7)


# ------------------------------------------------------------------ gull-wing packages

GULL_TOE, GULL_HEEL, GULL_SIDE = 0.35, 0.2, 0.05


def dual_row(name, desc, n, pitch, span, foot, b, body_l, body_w, side=GULL_SIDE, heel=GULL_HEEL):
    """Two rows of n/2 lands along x, pin 1 bottom left, counted anticlockwise."""
    length, centre, width = lands(span, foot, b, GULL_TOE, heel, side)
    width = min(width, r2(pitch - 0.2))
    pkg = Package(name, "%s: body %s x %s mm, pitch %s mm, lands %s x %s mm at a span of %s mm"
                  % (desc, body_l, body_w, pitch, width, length, r2(2 * centre)), pin1="1")
    half = n // 2
    x0 = -(half - 1) * pitch / 2
    for i in range(half):
        pkg.smd(i + 1, x0 + i * pitch, -centre, width, length)
    for i in range(half):
        pkg.smd(half + i + 1, -x0 - i * pitch, centre, width, length)
    body(pkg, body_l, body_w)
    bx = body_l / 2
    by = min(body_w / 2, centre - length / 2 - 0.25)
    pkg.draw(rect_outline(-bx, -by, bx, by, SILK, 21))
    pin1_dot(pkg, x0 - width / 2 - 0.35, -centre)
    names(pkg, centre + length / 2, -centre - length / 2, -bx)
    return pkg


# n, body length D, body width, span E, foot L, lead b (JEDEC MS-012 / MS-013)
SOIC = [
    (8, 4.9, 3.9, 6.0, 0.835, 0.41), (14, 8.65, 3.9, 6.0, 0.835, 0.41), (16, 9.9, 3.9, 6.0, 0.835, 0.41),
    (18, 11.55, 7.5, 10.3, 0.835, 0.41), (20, 12.8, 7.5, 10.3, 0.835, 0.41),
    (24, 15.4, 7.5, 10.3, 0.835, 0.41), (28, 17.9, 7.5, 10.3, 0.835, 0.41),
]
# n, body length D (JEDEC MO-153, body 4.4 mm, span 6.4 mm, pitch 0.65 mm)
TSSOP = [(8, 3.0), (14, 5.0), (16, 5.0), (20, 6.5), (24, 7.8), (28, 9.7)]


def soic(row):
    n, d, w, span, foot, b = row
    return dual_row("SOIC-%d" % n, "SOIC-%d%s" % (n, " wide" if w > 5 else ""), n, 1.27, span, foot, b, d, w,
                    side=0.1)


def tssop(row):
    n, d = row
    return dual_row("TSSOP-%d" % n, "TSSOP-%d" % n, n, 0.65, 6.4, 0.6, 0.22, d, 4.4, side=0.1)


def quad(name, desc, n, pitch, body_size, span, foot, b, toe, heel, side, ep=None, silk=True):
    """Lands on four sides, n/4 per side, counted anticlockwise from pin 1 at the top of
    the left side."""
    length, centre, width = lands(span, foot, b, toe, heel, side)
    width = min(width, r2(pitch - 0.2))
    per = n // 4
    pkg = Package(name, "%s: body %s x %s mm, pitch %s mm, lands %s x %s mm%s"
                  % (desc, body_size, body_size, pitch, width, length,
                     ", exposed pad %s x %s mm" % (ep, ep) if ep else ""), pin1="1")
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
        pkg.smd("EP", 0, 0, ep, ep)
    h = body_size / 2
    body(pkg, body_size, body_size)
    if silk:
        c = h if h < centre - length / 2 - 0.2 else h + 0.05
        k = max(off + width / 2 + 0.25, 0)
        for sx in (-1, 1):
            for sy in (-1, 1):
                if k < c:
                    pkg.draw(wire(sx * c, sy * c, sx * k, sy * c, SILK, 21))
                    pkg.draw(wire(sx * c, sy * c, sx * c, sy * k, SILK, 21))
    pin1_dot(pkg, -centre - length / 2 - 0.3, off + width / 2 + 0.3)
    names(pkg, centre + length / 2, -centre - length / 2, -h)
    return pkg


# n, pitch, body, span, lead b (JEDEC MS-026 LQFP, foot 0.6 mm)
LQFP = [(32, 0.8, 7.0, 9.0, 0.37), (48, 0.5, 7.0, 9.0, 0.22), (64, 0.5, 10.0, 12.0, 0.22),
        (100, 0.5, 14.0, 16.0, 0.22)]
# n, body, exposed pad (JEDEC MO-220, pitch 0.5 mm, lead 0.4 x 0.25 mm)
QFN = [(16, 3.0, 1.7), (20, 4.0, 2.6), (24, 4.0, 2.6), (28, 5.0, 3.2), (32, 5.0, 3.45), (48, 7.0, 5.6),
       (64, 9.0, 7.3)]


def lqfp(row):
    n, pitch, size, span, b = row
    return quad("LQFP-%d" % n, "LQFP-%d" % n, n, pitch, size, span, 0.6, b, GULL_TOE, GULL_HEEL, 0.03)


def qfn(row):
    n, size, ep = row
    # no-lead lands: toe 0.3 beyond the body edge, heel 0.05 inside the lead's end
    return quad("QFN-%d" % n, "QFN-%d" % n, n, 0.5, size, size, 0.4, 0.25, 0.3, 0.05, 0.015, ep=ep)


# DIP: n, row spacing (JEDEC MS-001 / MS-011)
DIP = [(8, 7.62), (14, 7.62), (16, 7.62), (18, 7.62), (20, 7.62), (24, 15.24), (28, 15.24), (40, 15.24)]


def dip(row):
    n, rows = row
    half = n // 2
    pkg = Package("DIP-%d" % n, "DIP-%d, %s mm rows, 2.54 mm pitch, drill 0.8 mm" % (n, rows), pin1="1")
    x0 = -(half - 1) * 2.54 / 2
    for i in range(half):
        pkg.pad(i + 1, x0 + i * 2.54, -rows / 2, 0.8, 1.6, "square" if i == 0 else None)
    for i in range(half):
        pkg.pad(half + i + 1, -x0 - i * 2.54, rows / 2, 0.8, 1.6)
    bl = half * 2.54
    bw = rows - 1.3
    body(pkg, bl, bw)
    sw = rows - 2.6
    pkg.draw(rect_outline(-bl / 2, -sw / 2, bl / 2, sw / 2, SILK, 21))
    pin1_dot(pkg, x0, -sw / 2 + 0.6)
    names(pkg, rows / 2 + 1.2, -rows / 2 - 1.2, -bl / 2)
    return pkg


# ------------------------------------------------------------------ transistor outlines

def sot23(n):
    """SOT-23 (TO-236AB) with 3 leads, SOT-23-5 and SOT-23-6: span 2.4, foot 0.45, lead 0.4."""
    length, centre, width = lands(2.4, 0.45, 0.4, 0.35, 0.2, 0.1)
    name = "SOT-23" if n == 3 else "SOT-23-%d" % n
    pkg = Package(name, "%s: body 2.9 x 1.6 mm, pitch 0.95 mm, lands %s x %s mm" % (name, width, length),
                  pin1="1")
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
    body(pkg, 2.9, 1.6)
    pkg.draw(wire(-1.6, -0.3, -1.6, 0.3, SILK, 21))
    pkg.draw(wire(1.6, -0.3, 1.6, 0.3, SILK, 21))
    pin1_dot(pkg, -0.95 - width / 2 - 0.35, -centre)
    names(pkg, centre + length / 2, -centre - length / 2, -1.5)
    return pkg


def sot223():
    """SOT-223 (TO-261AA): span 7.0, foot 0.9, leads 0.7, tab 3.0, pitch 2.3 mm."""
    length, centre, width = lands(7.0, 0.9, 0.7, 0.35, 0.2, 0.1)
    _, _, tab = lands(7.0, 0.9, 3.0, 0.35, 0.2, 0.1)
    pkg = Package("SOT-223", "SOT-223: body 6.5 x 3.5 mm, pitch 2.3 mm, lands %s x %s mm, tab land %s x %s mm"
                  % (width, length, tab, length), pin1="1")
    for i in range(3):
        pkg.smd(i + 1, -2.3 + i * 2.3, -centre, width, length)
    pkg.smd(4, 0, centre, tab, length)
    body(pkg, 6.5, 3.5)
    pkg.draw(wire(-3.35, -1.0, -3.35, 1.0, SILK, 21))
    pkg.draw(wire(3.35, -1.0, 3.35, 1.0, SILK, 21))
    pin1_dot(pkg, -3.7, -centre)
    names(pkg, centre + length / 2, -centre - length / 2, -3.25)
    return pkg


def dpak():
    """TO-252 (DPAK): two leads at 4.57 mm, the tab is land 2 (recommended land pattern)."""
    pkg = Package("DPAK", "TO-252 (DPAK): leads 1 and 3 at 4.57 mm, lands 1.0 x 2.2 mm, tab land 2 "
                  "5.8 x 6.2 mm", pin1="1")
    pkg.smd(1, -2.285, -3.9, 1.0, 2.2)
    pkg.smd(3, 2.285, -3.9, 1.0, 2.2)
    pkg.smd(2, 0, 2.1, 5.8, 6.2)
    body(pkg, 6.6, 6.1)
    pkg.draw(wire(-3.4, -1.2, -3.4, 4.0, SILK, 21))
    pkg.draw(wire(3.4, -1.2, 3.4, 4.0, SILK, 21))
    pin1_dot(pkg, -3.2, -3.9)
    names(pkg, 5.2, -5.0, -3.3)
    return pkg


def inline_th(name, desc, n, pitch, drill, dia, bl, bw, by=0.0):
    pkg = Package(name, desc, pin1="1")
    x0 = -(n - 1) * pitch / 2
    for i in range(n):
        pkg.pad(i + 1, x0 + i * pitch, 0, drill, dia, "square" if i == 0 else None)
    body(pkg, bl, bw)
    pkg.draw(rect_outline(-bl / 2, -bw / 2, bl / 2, bw / 2, SILK, 21))
    pin1_dot(pkg, x0, -bw / 2 - 0.4)
    names(pkg, bw / 2, -bw / 2 - 0.6, -bl / 2)
    return pkg


def to92():
    return inline_th("TO-92", "TO-92 with formed leads at 2.54 mm, flat side towards -y", 3, 2.54, 0.8, 1.4,
                     4.8, 3.8)


def to220():
    return inline_th("TO-220", "TO-220 standing, leads at 2.54 mm, drill 1.1 mm", 3, 2.54, 1.1, 1.8, 10.2, 4.6)


# ------------------------------------------------------------------ connectors and mechanics

def header(rows, n, pitch):
    drill, dia = (1.0, 1.7) if pitch > 2 else (0.6, 1.0)
    name = "HDR%dX%02d-%s" % (rows, n, "2.54" if pitch > 2 else "1.27")
    pkg = Package(name, "Pin header %d x %d, %s mm pitch, drill %s mm" % (rows, n, pitch, drill), pin1="1")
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
    pkg.draw(rect_outline(-w, -h, w, h, SILK, 21))
    pin1_dot(pkg, -w - 0.4, y0)
    names(pkg, h, -h, -w)
    return pkg


def screw_terminal(n):
    pitch = 5.08
    return inline_th("TERM-%d-5.08" % n, "Screw terminal block, %d ways, 5.08 mm pitch, drill 1.3 mm" % n, n,
                     pitch, 1.3, 2.6, n * pitch, 8.0)


def mounting_hole(m, drill, pad):
    pkg = Package("MOUNT-%s" % m, "Mounting hole for %s, drill %s mm, plated ring %s mm" % (m, drill, pad))
    pkg.pad(1, 0, 0, drill, pad)
    pkg.draw(circle(0, 0, pad / 2 + 0.6, SILK, 21))
    names(pkg, pad / 2 + 0.6, -pad / 2 - 0.6, -pad / 2)
    return pkg


MOUNTING = [("M2", 2.2, 4.0), ("M2.5", 2.7, 5.0), ("M3", 3.2, 6.0), ("M4", 4.3, 8.0)]


def fiducial(d):
    pkg = Package("FIDUCIAL-%s" % d, "Fiducial mark, copper %s mm, mask opening %s mm" % (d, 2 * d))
    pkg.smd("F", 0, 0, d, d, roundness=100, cream=False)
    pkg.draw(circle(0, 0, d, DOCU, 51))
    names(pkg, d, -d, -d)
    return pkg


def test_point(d):
    pkg = Package("TP-%s" % d, "Test pad, round, %s mm" % d)
    pkg.smd(1, 0, 0, d, d, roundness=100, cream=False)
    pkg.draw(circle(0, 0, d / 2 + 0.35, SILK, 21))
    names(pkg, d / 2 + 0.35, -d / 2 - 0.35, -d / 2)
    return pkg


def usb_c():
    """USB Type-C receptacle, 16 contacts (USB 2.0), mid-mount SMD, with the public
    receptacle land layout: 12 signal lands on the 0.5 mm grid and four shell tabs."""
    pkg = Package("USB-C-16", "USB Type-C receptacle, 16 contacts for USB 2.0, SMD lands at 0.5 mm (outer "
                  "power lands 0.6 mm), four plated shell tabs, no locating pegs; 8.94 mm wide", pin1="A1")
    # order along x from left: A1/B12, A4/B9, B8, A5, B7, A6, A7, B6, A8, B5, B4/A9, B1/A12
    layout = [("A1", -3.2, 0.6), ("A4", -2.4, 0.6), ("B8", -1.75, 0.3), ("A5", -1.25, 0.3), ("B7", -0.75, 0.3),
              ("A6", -0.25, 0.3), ("A7", 0.25, 0.3), ("B6", 0.75, 0.3), ("A8", 1.25, 0.3), ("B5", 1.75, 0.3),
              ("B4", 2.4, 0.6), ("B1", 3.2, 0.6)]
    for name, x, w in layout:
        pkg.smd(name, x, 3.0, w, 1.15)
    for i, (x, y) in enumerate([(-4.32, 2.0), (4.32, 2.0), (-4.32, -1.9), (4.32, -1.9)]):
        pkg.pad("S%d" % (i + 1), x, y, 0.65, 1.1 if y > 0 else 1.0)
    body(pkg, 8.94, 7.3)
    pkg.draw(wire(-4.47, -3.0, 4.47, -3.0, SILK, 21))
    pin1_dot(pkg, -3.2, 4.0)
    names(pkg, 4.2, -3.3, -4.47)
    return pkg


def micro_usb():
    """Micro-USB B receptacle, five signal lands at 0.65 mm and two shell lands."""
    pkg = Package("MICRO-USB-B", "Micro-USB B receptacle, lands 0.4 x 1.35 mm at 0.65 mm, shell lands "
                  "1.8 x 1.9 mm", pin1="1")
    for i in range(5):
        pkg.smd(i + 1, -1.3 + i * 0.65, 2.7, 0.4, 1.35)
    pkg.smd("S1", -3.1, 0.0, 1.8, 1.9)
    pkg.smd("S2", 3.1, 0.0, 1.8, 1.9)
    body(pkg, 7.5, 5.0)
    pkg.draw(wire(-3.75, -2.5, 3.75, -2.5, SILK, 21))
    pin1_dot(pkg, -1.3, 3.75)
    names(pkg, 3.4, -2.7, -3.75)
    return pkg
