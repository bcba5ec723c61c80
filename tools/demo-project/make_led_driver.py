#!/usr/bin/env python3
"""Writes the schematic of the demonstration project, a USB-powered LED driver.

The circuit: 5 V from a two-pin USB power header (J1) through a power jumper (JP1),
10 uF and 100 nF across the supply, a power LED with its resistor, and four constant
current LED channels. Two 1N4148 diodes, fed by R2, hold the bias line VBIAS at two
diode drops; each channel's NPN transistor (MMBT3904, the SOT-23 2N3904) takes it
through a base resistor, so its emitter sits one base-emitter drop lower, and the
emitter resistor sets the current: (1.35 V - 0.08 V - 0.73 V) / 27 R = about 20 mA
through the channel's LED.

Every part is a device of the installation's library cache (resources/install/cache/lbr):
0805 chips for the resistors, capacitors and LEDs, SOT-23 for the transistors, SOD-123
for the diodes, 2.54 mm headers for the power input and the jumper, and a round ground
test point on the bottom, which the ground pour reaches.

The resistors and capacitors simulate by their value, the semiconductors by the model
their device names (a ".mdl" file of the simulation model folders). The power header, the
jumper and the test point have no model in the library; their parts say what they are
in the simulation, as a user sets it: a 5 V source, a closed contact and the ground.

The schematic is written here; the board is then made from it, placed and routed by
the program itself (see make_led_driver.sh beside this file).

Usage: make_led_driver.py OUTPUT.sch PLACEMENT.scr [CACHE FOLDER]
"""

import json
import os
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr, escape

G = 2.54  # the schematic grid, 0.1 inch, in mm


def mm(v):
    text = ("%.4f" % v).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def attrs(**kw):
    out = []
    for key, value in kw.items():
        if value is None:
            continue
        key = key.rstrip("_")
        if isinstance(value, float):
            value = mm(value)
        out.append("%s=%s" % (key, quoteattr(str(value))))
    return " ".join(out)


def text(x, y, size, layer, value, align=None):
    return "<text %s>%s</text>\n" % (
        attrs(x=float(x), y=float(y), size=float(size), layer=layer, font="vector", ratio=12, align=align),
        escape(value))


def wire(x1, y1, x2, y2, width, layer, curve=None):
    return "<wire %s/>\n" % attrs(x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), width=float(width),
                                  layer=layer, curve=curve)


# ---------------------------------------------------------------- library

# The parts, each a device of the installation's library cache: library, device set,
# device. A schematic holds the whole device set with every package of its devices, as
# ADD copies it out of a library.
PARTS = {
    "R": ("kelvo-passives", "R", "R0805"),
    "C": ("kelvo-passives", "C", "C0805"),
    "LED": ("kelvo-discretes", "LED_RED", "LED0805"),
    "1N4148": ("kelvo-discretes", "1N4148", "W"),
    "MMBT3904": ("kelvo-discretes", "MMBT3904", ""),
    "HEADER": ("kelvo-connectors", "HEADER-1X02-2.54", ""),
    "JUMPER": ("kelvo-connectors", "JUMPER-2", ""),
    "TESTPOINT": ("kelvo-connectors", "TESTPOINT", "TP-1.5"),
    "GND": ("kelvo-supply", "GND", ""),
}

# What the simulation makes of a part whose device has no model of its own, set on the
# part as a user of the program sets it: the power header is the 5 V the USB host gives
# (its value, which its silk shows too), the jumper a closed contact, the ground test pad
# the reference point of the deck as it is of a probe. (attributes, SPICE pin order or
# None)
PART_SPICE = {
    "J1": ([("SPICEPREFIX", "V")], ["1", "2"]),
    "JP1": ([("SPICEPREFIX", "R"), ("SPICEEXTRA", "10m")], ["1", "2"]),
    "TP1": ([("SPICEGROUND", "")], None),
}


class Cache:
    """The library files of the cache, read once."""

    def __init__(self, folder):
        self.folder = folder
        self.trees = {}
        with open(os.path.join(folder, "libraries.json"), encoding="utf-8") as f:
            self.entries = {entry["name"]: entry for entry in json.load(f)}

    def library(self, name):
        if name not in self.trees:
            self.trees[name] = ET.parse(os.path.join(self.folder, name + ".lbr")).getroot().find("drawing/library")
        return self.trees[name]

    def find(self, library, tag, name):
        """The element of the library with the tag and name: a device set, symbol or package."""
        for element in self.library(library).iter(tag):
            if element.get("name") == name:
                return element
        raise SystemExit("%s has no %s %s" % (library, tag, name))

    def pins(self, key):
        """The pins of the part's symbol, in schematic grid units from its origin."""
        library, deviceset, _ = PARTS[key]
        gate = self.find(library, "deviceset", deviceset).find("gates/gate")
        out = {}
        for element in self.find(library, "symbol", gate.get("symbol")).iter("pin"):
            x, y = float(element.get("x")) / G, float(element.get("y")) / G
            if abs(x - round(x)) > 1e-6 or abs(y - round(y)) > 1e-6:
                raise SystemExit("pin %s of %s is off the grid" % (element.get("name"), gate.get("symbol")))
            out[element.get("name")] = (int(round(x)), int(round(y)))
        return out

    def xml(self, keys):
        """The libraries section: the device sets used, their symbols and packages."""
        out = "<libraries>\n"
        for library in sorted({PARTS[key][0] for key in keys}):
            used = [PARTS[key][1] for key in keys if PARTS[key][0] == library]
            sets = [self.find(library, "deviceset", name) for name in dict.fromkeys(used)]
            packages, symbols = [], []
            for element in sets:
                for device in element.iter("device"):
                    if device.get("package") and device.get("package") not in packages:
                        packages.append(device.get("package"))
                for gate in element.iter("gate"):
                    if gate.get("symbol") not in symbols:
                        symbols.append(gate.get("symbol"))
            root = self.library(library)
            version = self.entries[library]["version"]
            # Copied out of a managed library, each element says which version of it it is.
            for element in [self.find(library, "package", name) for name in packages] + \
                    [self.find(library, "symbol", name) for name in symbols] + sets:
                element.set("library_version", str(version))
            out += "<library %s>\n" % attrs(name=library, urn=self.library_urn_of(library))
            description = root.find("description")
            if description is not None:
                out += ET.tostring(description, encoding="unicode")
            out += "<packages>\n%s</packages>\n" % "".join(
                ET.tostring(self.find(library, "package", name), encoding="unicode") for name in packages)
            out += "<symbols>\n%s</symbols>\n" % "".join(
                ET.tostring(self.find(library, "symbol", name), encoding="unicode") for name in symbols)
            out += "<devicesets>\n%s</devicesets>\n" % "".join(ET.tostring(e, encoding="unicode") for e in sets)
            out += "</library>\n"
        return out + "</libraries>\n"

    def library_urn_of(self, library):
        return "urn:velm.kelvo:library:" + self.entries[library]["id"]

    def library_urn(self, key):
        return self.library_urn_of(PARTS[key][0])


# ---------------------------------------------------------------- circuit

def rotate(point, rot):
    x, y = point
    return {"R0": (x, y), "R90": (-y, x), "R180": (-x, -y), "R270": (y, -x), "MR0": (-x, y)}[rot]


class Schematic:
    def __init__(self, cache):
        self.cache = cache
        self.parts = []  # (name, key of PARTS, value)
        self.instances = {}  # name -> (x, y, rot)
        self.nets = []  # (name, class, [segments]); a segment: (pins, wires)
        self.ground_count = 0

    def part(self, name, deviceset, value, x, y, rot="R0"):
        self.parts.append((name, deviceset, value))
        self.instances[name] = (x, y, rot)

    def pin_at(self, part, pin_name):
        key = next(p[1] for p in self.parts if p[0] == part)
        x, y, rot = self.instances[part]
        dx, dy = rotate(self.cache.pins(key)[pin_name], rot)
        return (x + dx, y + dy)

    def ground(self, part, pin_name, path):
        # A ground symbol at the end of the path that starts at the pin.
        self.ground_count += 1
        symbol = "GND%d" % self.ground_count
        start = self.pin_at(part, pin_name)
        points = [start] + path
        self.part(symbol, "GND", None, points[-1][0], points[-1][1])
        self.net("GND", 1, [((part, pin_name), (symbol, "GND"))], [points])

    def net(self, name, klass, pins, polylines):
        # pins: (part, pin) pairs; polylines: lists of points in grid units. Every pin
        # must lie on the end of a wire.
        wires = []
        for line in polylines:
            for a, b in zip(line, line[1:]):
                wires.append((a, b))
        segment_pins = [pin for group in pins for pin in (group if isinstance(group[0], tuple) else [group])]
        ends = {}
        for a, b in wires:
            ends[a] = ends.get(a, 0) + 1
            ends[b] = ends.get(b, 0) + 1
        for part, pin_name in segment_pins:
            at = self.pin_at(part, pin_name)
            if at not in ends:
                raise SystemExit("net %s: pin %s.%s at %s is on no wire end" % (name, part, pin_name, at))
            ends[at] += 1
        junctions = [point for point, count in ends.items() if count >= 3]
        existing = next((n for n in self.nets if n[0] == name), None)
        segment = (segment_pins, wires, junctions)
        if existing:
            existing[2].append(segment)
        else:
            self.nets.append((name, klass, [segment]))

    def xml(self):
        out = ["<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
               "<kelvo version=\"9.6.2\">\n<drawing>\n<settings>\n<setting alwaysvectorfont=\"no\"/>\n"
               "<setting verticaltext=\"up\"/>\n</settings>\n"
               "<grid distance=\"0.1\" unitdist=\"inch\" unit=\"inch\" style=\"lines\" multiple=\"1\" display=\"no\" "
               "altdistance=\"0.01\" altunitdist=\"inch\" altunit=\"inch\"/>\n<layers>\n"]
        for number, name, color in [(1, "Top", 4), (16, "Bottom", 1), (17, "Pads", 2), (18, "Vias", 2),
                                    (19, "Unrouted", 6), (20, "Dimension", 24), (21, "tPlace", 7), (22, "bPlace", 7),
                                    (25, "tNames", 7), (26, "bNames", 7), (27, "tValues", 7), (28, "bValues", 7),
                                    (29, "tStop", 7), (30, "bStop", 7), (31, "tCream", 7), (32, "bCream", 7),
                                    (44, "Drills", 7), (45, "Holes", 7), (51, "tDocu", 7), (52, "bDocu", 7),
                                    (91, "Nets", 2), (92, "Busses", 1), (94, "Symbols", 4), (95, "Names", 7),
                                    (96, "Values", 7), (97, "Info", 7)]:
            out.append("<layer number=\"%d\" name=\"%s\" color=\"%d\" fill=\"1\" visible=\"%s\" active=\"yes\"/>\n"
                       % (number, name, color, "yes" if number >= 91 else "no"))
        out.append("</layers>\n<schematic xreflabel=\"%F%N/%S.%C%R\" xrefpart=\"/%S.%C%R\">\n")
        out.append("<description>USB-powered LED driver: four constant-current channels of 20 mA, "
                   "a power LED and a power jumper</description>\n")
        out.append(self.cache.xml([key for _, key, _ in self.parts]))
        out.append("<attributes>\n</attributes>\n<variantdefs>\n</variantdefs>\n<classes>\n"
                   "<class number=\"0\" name=\"default\" width=\"0.254\" drill=\"0\">\n</class>\n"
                   "<class number=\"1\" name=\"power\" width=\"0.4064\" drill=\"0\">\n</class>\n</classes>\n<parts>\n")
        for name, key, value in self.parts:
            library, deviceset, device = PARTS[key]
            out.append("<part %s>\n" % attrs(name=name, library=library, library_urn=self.cache.library_urn(key),
                                             deviceset=deviceset, device=device, value=value))
            attributes, order = PART_SPICE.get(name, ([], None))
            for attribute, value in attributes:
                out.append("<attribute %s/>\n" % attrs(name=attribute, value=value))
            if order:
                out.append("<spice>\n<pinmapping isusermap=\"yes\">\n")
                for number, pin_name in enumerate(order, 1):
                    out.append("<pinmap %s/>\n" % attrs(gate="G$1", pin=pin_name, pinorder=number))
                out.append("</pinmapping>\n</spice>\n")
            out.append("</part>\n")
        out.append("</parts>\n<sheets>\n<sheet>\n<plain>\n")
        out.append(text(10 * G, 70 * G, 3.81, 97, "USB LED driver"))
        out.append(text(10 * G, 67 * G, 1.778, 97,
                        "Four 20 mA sinks: VBIAS = two diode drops, I = (VBIAS - VBE) / 27 R"))
        out.append("</plain>\n<instances>\n")
        for name, _, value in self.parts:
            x, y, rot = self.instances[name]
            out.append("<instance %s/>\n" % attrs(part=name, gate="G$1", x=float(x * G), y=float(y * G),
                                                  rot=None if rot == "R0" else rot))
        out.append("</instances>\n<busses>\n</busses>\n<nets>\n")
        for name, klass, segments in self.nets:
            out.append("<net %s>\n" % attrs(name=name, class_=klass))
            for pins, wires, junctions in segments:
                out.append("<segment>\n")
                for part, pin_name in pins:
                    out.append("<pinref %s/>\n" % attrs(part=part, gate="G$1", pin=pin_name))
                for (x1, y1), (x2, y2) in wires:
                    out.append(wire(x1 * G, y1 * G, x2 * G, y2 * G, 0.1524, 91))
                for x, y in junctions:
                    out.append("<junction %s/>\n" % attrs(x=float(x * G), y=float(y * G)))
                out.append("</segment>\n")
            out.append("</net>\n")
        out.append("</nets>\n</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n")
        return "".join(out)


CHANNELS = [52, 66, 80, 94]  # x of each channel's base resistor's right end


def build(cache):
    s = Schematic(cache)
    # The header's pins are on the left of its symbol: mirrored, they face the circuit.
    s.part("J1", "HEADER", "5V", 9, 51, "MR0")
    s.part("JP1", "JUMPER", None, 20, 51)
    s.part("C1", "C", "10uF", 26, 52, "R270")
    s.part("C2", "C", "100nF", 30, 52, "R270")
    s.part("R1", "R", "1k", 34, 52, "R270")
    s.part("LED1", "LED", "red", 34, 46, "R270")
    s.part("R2", "R", "1k", 40, 52, "R270")
    s.part("D1", "1N4148", None, 40, 46, "R270")
    s.part("D2", "1N4148", None, 40, 40, "R270")
    s.part("TP1", "TESTPOINT", "GND", 18, 44)
    for k, x in enumerate(CHANNELS, 1):
        s.part("R%d" % (2 + k), "R", "470", x - 2, 42)
        s.part("Q%d" % k, "MMBT3904", None, x + 3, 42)
        s.part("R%d" % (6 + k), "R", "27", x + 4, 35, "R270")
        s.part("LED%d" % (1 + k), "LED", "red", x + 4, 50, "R270")

    s.net("VBUS", 1, [("J1", "1"), ("JP1", "1")], [[(12, 51), (18, 51)]])
    s.ground("J1", "2", [(14, 50), (14, 46)])
    s.ground("TP1", "1", [(18, 40)])
    # The supply rail along the top: a drop to every part it feeds.
    drops = [26, 30, 34, 40] + [x + 4 for x in CHANNELS]
    rail = [[(22, 51), (22, 56)]]
    xs = [22] + drops
    rail += [[(a, 56), (b, 56)] for a, b in zip(xs, xs[1:])]
    rail += [[(x, 56), (x, 54 if x in (26, 30, 34, 40) else 52)] for x in drops]
    s.net("VCC", 1, [("JP1", "2"), ("C1", "1"), ("C2", "1"), ("R1", "1"), ("R2", "1")] +
          [("LED%d" % (1 + k), "A") for k in range(1, 5)], rail)
    for cap in ("C1", "C2"):
        x = s.pin_at(cap, "2")[0]
        s.ground(cap, "2", [(x, 48)])
    s.net("LED_PWR", 0, [("R1", "2"), ("LED1", "A")], [[(34, 50), (34, 48)]])
    s.ground("LED1", "C", [(34, 42)])
    # The bias line: from the top of the diodes down to a rail under the channels.
    bias = [[(40, 50), (40, 49)], [(40, 49), (40, 48)], [(40, 49), (44, 49)], [(44, 49), (44, 27)]]
    taps = [x - 4 for x in CHANNELS]
    xs = [44] + taps
    bias += [[(a, 27), (b, 27)] for a, b in zip(xs, xs[1:])]
    bias += [[(x, 27), (x, 42)] for x in taps]
    s.net("VBIAS", 0, [("R2", "2"), ("D1", "A")] + [("R%d" % (2 + k), "1") for k in range(1, 5)], bias)
    s.net("BIAS_MID", 0, [("D1", "C"), ("D2", "A")], [[(40, 44), (40, 42)]])
    s.ground("D2", "C", [(40, 36)])
    for k, x in enumerate(CHANNELS, 1):
        s.net("B%d" % k, 0, [("R%d" % (2 + k), "2"), ("Q%d" % k, "B")], [[(x, 42), (x + 1, 42)]])
        s.net("K%d" % k, 0, [("LED%d" % (1 + k), "C"), ("Q%d" % k, "C")], [[(x + 4, 48), (x + 4, 44)]])
        s.net("E%d" % k, 0, [("Q%d" % k, "E"), ("R%d" % (6 + k), "1")], [[(x + 4, 40), (x + 4, 37)]])
        s.ground("R%d" % (6 + k), "2", [(x + 4, 31)])
    return s


# ---------------------------------------------------------------- board

BOARD_WIDTH, BOARD_HEIGHT = 50, 30  # mm
CHANNEL_X = [21, 28, 35, 42]  # mm, the left edge of each channel's column


def placement():
    """Where each element of the board goes: (name, x, y, rotation) in mm."""
    # The LED's cathode is its left land: turned so that the anode faces its resistor.
    places = [("J1", 3.5, 15, "R0"), ("JP1", 7.5, 15, "R0"),
              ("C1", 11.5, 21.5, "R270"), ("C2", 11.5, 8.5, "R270"),
              ("R1", 3.5, 21.5, "R90"), ("LED1", 3.5, 25.5, "R270"),
              ("TP1", 8, 4, "R0"), ("R2", 15.5, 23, "R270"), ("D1", 15.5, 17, "R90"), ("D2", 15.5, 11, "R90")]
    for k, cx in enumerate(CHANNEL_X, 1):
        places += [("LED%d" % (1 + k), cx + 1, 25.5, "R90"), ("Q%d" % k, cx + 1, 19.5, "R0"),
                   ("R%d" % (2 + k), cx - 1.95, 16, "R90"), ("R%d" % (6 + k), cx + 1.95, 13.5, "R270")]
    return places


# Elements on the bottom side: the ground test pad, which the pour reaches.
BOTTOM = ("TP1",)


def labels():
    """Where the name and value texts of the elements go: (text, x, y, rotation), the
    texts of the top side read from the left, clear of the pads and of one another."""
    out = [("J1>NAME", 2.3, 18.0, "R0"), ("J1>VALUE", 2.0, 12.3, "R90"),
           ("JP1>NAME", 6.3, 18.0, "R0"), ("JP1>VALUE", 5.3, 11.2, "R0"),
           ("LED1>NAME", 4.7, 25.7, "R0"), ("LED1>VALUE", 4.7, 24.5, "R0"),
           ("R1>NAME", 4.7, 21.7, "R0"), ("R1>VALUE", 4.7, 20.5, "R0"),
           ("R2>NAME", 12.8, 23.5, "R0"), ("R2>VALUE", 12.8, 22.3, "R0"),
           ("D1>NAME", 12.8, 17.5, "R0"), ("D1>VALUE", 17.3, 14.9, "R90"),
           ("D2>NAME", 12.8, 11.5, "R0"), ("D2>VALUE", 17.3, 8.9, "R90"),
           ("C1>NAME", 9.0, 23.2, "R0"), ("C1>VALUE", 8.0, 19.2, "R0"),
           ("C2>NAME", 9.0, 9.8, "R0"), ("C2>VALUE", 7.0, 6.1, "R0"),
           ("TP1>NAME", 6.7, 3.7, "MR0"), ("TP1>VALUE", 6.7, 2.5, "MR0")]
    for k, cx in enumerate(CHANNEL_X, 1):
        out += [("LED%d>NAME" % (1 + k), cx + 2.0, 25.7, "R0"), ("LED%d>VALUE" % (1 + k), cx + 2.0, 24.5, "R0"),
                ("Q%d>NAME" % k, cx - 1.6, 20.3, "R0"), ("Q%d>VALUE" % k, cx - 2.3, 21.6, "R0"),
                ("R%d>NAME" % (2 + k), cx - 2.4, 13.2, "R0"), ("R%d>VALUE" % (2 + k), cx - 2.4, 12.0, "R0"),
                ("R%d>NAME" % (6 + k), cx + 3.0, 13.8, "R0"), ("R%d>VALUE" % (6 + k), cx + 3.0, 12.6, "R0")]
    return out


def board_script():
    """The commands that turn the board the BOARD command made into the placed board:
    the new board's outline gives way to this one's, every element goes to its place,
    and the bottom gets the ground pour."""
    lines = ["GRID MM;",
             # The outline of a new board, 100 x 80 mm, one click on each side.
             "DELETE (50 0) (100 40) (50 80) (0 40);"]
    for name, x, y, rot in placement():
        lines.append("ROTATE =%s '%s';" % (rot, name))
        lines.append("MOVE '%s' (%s %s);" % (name, mm(x), mm(y)))
        if name in BOTTOM:
            lines.append("MIRROR '%s';" % name)
    for name, x, y, rot in labels():
        lines.append("ROTATE =%s '%s';" % (rot, name))
        lines.append("MOVE '%s' (%s %s);" % (name, mm(x), mm(y)))
    w, h = BOARD_WIDTH, BOARD_HEIGHT
    lines += ["LAYER 20;", "WIRE 0 (0 0) (%d 0) (%d %d) (0 %d) (0 0);" % (w, w, h, h),
              "CHANGE FONT VECTOR;", "CHANGE SIZE 1.27;", "CHANGE RATIO 12;", "LAYER 21;",
              "TEXT 'USB LED DRIVER' R0 (20 2);",
              "LAYER 22;", "TEXT 'KELVO DEMO REV A' MR0 (45 5);",
              "LAYER 16;", "POLYGON 'GND' 0.3 (0 0) (%d 0) (%d %d) (0 %d) (0 0);" % (w, w, h, h)]
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    cache = Cache(sys.argv[3] if len(sys.argv) == 4 else os.path.join(root, "resources/install/cache/lbr"))
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write(build(cache).xml())
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(board_script())


if __name__ == "__main__":
    main()
