#!/usr/bin/env python3
"""Writes the schematic of the demonstration project, a USB-powered LED driver.

The circuit: 5 V from a two-pin USB power header (J1) through a power jumper (JP1),
10 uF and 100 nF across the supply, a power LED with its resistor, and four constant
current LED channels. Two 1N4148 diodes, fed by R2, hold the bias line VBIAS at two
diode drops; each channel's NPN transistor (MMBT3904, the SOT-23 2N3904) takes it
through a base resistor, so its emitter sits one base-emitter drop lower, and the
emitter resistor sets the current: (1.35 V - 0.08 V - 0.73 V) / 27 R = about 20 mA
through the channel's LED.

The footprints are the public land patterns of their packages: 0805 chips for the
resistors, capacitors and LEDs, SOT-23 for the transistors, SOD-123 for the diodes
2.54 mm headers for the power input and the jumper, and a round pad on the bottom as
the ground test point, which the ground pour reaches.

Every part carries what the SPICE export needs: resistors and capacitors their value,
the semiconductors a model name that names a ".mdl" file of the simulation model
folders, the power header a 5 V source and the jumper a closed contact.

The schematic is written here; the board is then made from it, placed and routed by
the program itself (see make_led_driver.sh beside this file).

Usage: make_led_driver.py OUTPUT.sch PLACEMENT.scr
"""

import sys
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


# ---------------------------------------------------------------- library

def text(x, y, size, layer, value, align=None):
    return "<text %s>%s</text>\n" % (
        attrs(x=float(x), y=float(y), size=float(size), layer=layer, font="vector", ratio=12, align=align),
        escape(value))


def wire(x1, y1, x2, y2, width, layer, curve=None):
    return "<wire %s/>\n" % attrs(x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), width=float(width),
                                  layer=layer, curve=curve)


def smd(name, x, y, dx, dy):
    return "<smd %s/>\n" % attrs(name=name, x=float(x), y=float(y), dx=float(dx), dy=float(dy), layer=1)


def pad(name, x, y, drill, diameter, shape):
    return "<pad %s/>\n" % attrs(name=name, x=float(x), y=float(y), drill=float(drill), diameter=float(diameter),
                                 shape=shape)


def names(x_name, y_name, x_value, y_value, size=0.8):
    return text(x_name, y_name, size, 25, ">NAME") + text(x_value, y_value, size, 27, ">VALUE")


def chip_0805(name, description, silk):
    # 0805 (2012 metric) chip: body 2.0 x 1.25 mm, lands 1.0 x 1.4 mm at 1.9 mm pitch.
    body = (wire(-1.0, 0.625, 1.0, 0.625, 0.1, 51) + wire(1.0, 0.625, 1.0, -0.625, 0.1, 51) +
            wire(1.0, -0.625, -1.0, -0.625, 0.1, 51) + wire(-1.0, -0.625, -1.0, 0.625, 0.1, 51))
    return ("<package name=\"%s\">\n<description>%s</description>\n" % (name, escape(description)) +
            smd(silk[0], -0.95, 0, 1.0, 1.4) + smd(silk[1], 0.95, 0, 1.0, 1.4) + silk[2] + body +
            names(-1.5, 1.1, -1.5, -1.9) + "</package>\n")


def packages():
    out = []
    # Silk lines above and below the body, between the lands.
    bars = wire(-0.25, 0.85, 0.25, 0.85, 0.127, 21) + wire(-0.25, -0.85, 0.25, -0.85, 0.127, 21)
    out.append(chip_0805("R0805", "Chip resistor 0805 (2012 metric)", ("1", "2", bars)))
    out.append(chip_0805("C0805", "Ceramic chip capacitor 0805 (2012 metric)", ("1", "2", bars)))
    # The LED's cathode is marked by a bar beside its land.
    out.append(chip_0805("LED0805", "Chip LED 0805 (2012 metric), cathode on the right",
                         ("A", "C", wire(1.65, 0.8, 1.65, -0.8, 0.2, 21) + wire(-0.25, 0.85, 0.25, 0.85, 0.127, 21) +
                          wire(-0.25, -0.85, 0.25, -0.85, 0.127, 21))))
    # SOT-23 (TO-236AB): leads 1 and 2 on one side 1.9 mm apart, lead 3 opposite.
    out.append("<package name=\"SOT23\">\n<description>SOT-23 (TO-236AB), 3 leads</description>\n" +
               smd("1", -0.95, -1.1, 0.8, 0.9) + smd("2", 0.95, -1.1, 0.8, 0.9) + smd("3", 0, 1.1, 0.8, 0.9) +
               wire(-1.45, 0.65, 1.45, 0.65, 0.1, 51) + wire(1.45, 0.65, 1.45, -0.65, 0.1, 51) +
               wire(1.45, -0.65, -1.45, -0.65, 0.1, 51) + wire(-1.45, -0.65, -1.45, 0.65, 0.1, 51) +
               wire(-1.5, -0.3, -1.5, 0.3, 0.127, 21) + wire(1.5, -0.3, 1.5, 0.3, 0.127, 21) +
               names(-1.5, 1.9, -1.5, -2.7) + "</package>\n")
    # SOD-123: body 2.7 x 1.6 mm, lands 0.9 x 1.2 mm, 3.27 mm apart; land 1 is the cathode.
    out.append("<package name=\"SOD123\">\n<description>SOD-123 diode, cathode is land 1</description>\n" +
               smd("1", -1.635, 0, 0.9, 1.2) + smd("2", 1.635, 0, 0.9, 1.2) +
               wire(-1.35, 0.8, 1.35, 0.8, 0.1, 51) + wire(1.35, 0.8, 1.35, -0.8, 0.1, 51) +
               wire(1.35, -0.8, -1.35, -0.8, 0.1, 51) + wire(-1.35, -0.8, -1.35, 0.8, 0.1, 51) +
               wire(-0.9, 0.95, 0.9, 0.95, 0.127, 21) + wire(-0.9, -0.95, 0.9, -0.95, 0.127, 21) +
               wire(-0.6, 0.95, -0.6, -0.95, 0.2, 21) +
               names(-1.8, 1.3, -1.8, -2.1) + "</package>\n")
    # A 1 x 2 header of 2.54 mm pitch, 1.0 mm drills; pad 1 is square.
    out.append("<package name=\"HDR1X02\">\n<description>Pin header 1 x 2, 2.54 mm pitch</description>\n" +
               pad("1", 0, 1.27, 1.0, 1.7, "square") + pad("2", 0, -1.27, 1.0, 1.7, "round") +
               wire(-1.27, 2.54, 1.27, 2.54, 0.127, 21) + wire(1.27, 2.54, 1.27, -2.54, 0.127, 21) +
               wire(1.27, -2.54, -1.27, -2.54, 0.127, 21) + wire(-1.27, -2.54, -1.27, 2.54, 0.127, 21) +
               names(-1.27, 2.9, -1.27, -3.7) + "</package>\n")
    # A round test pad of 1.5 mm for a probe.
    out.append("<package name=\"TP1R5\">\n<description>Test pad, round, 1.5 mm</description>\n" +
               "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1.5\" dy=\"1.5\" layer=\"1\" roundness=\"100\"/>\n" +
               "<circle x=\"0\" y=\"0\" radius=\"1.1\" width=\"0.127\" layer=\"21\"/>\n" +
               names(-1.3, 1.4, -1.3, -2.2) + "</package>\n")
    return "<packages>\n" + "".join(out) + "</packages>\n"


def pin(name, x, y, rot=None, length="short", direction="pas", visible="off"):
    return "<pin %s/>\n" % attrs(name=name, x=float(x * G), y=float(y * G), visible=visible, length=length,
                                 direction=direction, rot=rot)


def symbols():
    out = []
    sw = 0.254
    out.append("<symbol name=\"R\">\n" +
               wire(-2.54, -0.889, 2.54, -0.889, sw, 94) + wire(2.54, -0.889, 2.54, 0.889, sw, 94) +
               wire(2.54, 0.889, -2.54, 0.889, sw, 94) + wire(-2.54, 0.889, -2.54, -0.889, sw, 94) +
               text(-3.81, 1.524, 1.778, 95, ">NAME") + text(-3.81, -3.302, 1.778, 96, ">VALUE") +
               pin("1", -2, 0) + pin("2", 2, 0, "R180") + "</symbol>\n")
    out.append("<symbol name=\"C\">\n" +
               wire(-2.54, 0, -0.508, 0, 0.1524, 94) + wire(0.508, 0, 2.54, 0, 0.1524, 94) +
               wire(-0.508, -1.778, -0.508, 1.778, 0.4064, 94) + wire(0.508, -1.778, 0.508, 1.778, 0.4064, 94) +
               text(-3.81, 2.286, 1.778, 95, ">NAME") + text(-3.81, -4.064, 1.778, 96, ">VALUE") +
               pin("1", -2, 0) + pin("2", 2, 0, "R180") + "</symbol>\n")
    diode = (wire(-2.54, 0, 2.54, 0, 0.1524, 94) + wire(-1.27, 1.27, 1.27, 0, sw, 94) +
             wire(1.27, 0, -1.27, -1.27, sw, 94) + wire(-1.27, -1.27, -1.27, 1.27, sw, 94) +
             wire(1.27, 1.27, 1.27, -1.27, sw, 94))
    out.append("<symbol name=\"D\">\n" + diode +
               text(-3.81, 2.032, 1.778, 95, ">NAME") + text(-3.81, -3.81, 1.778, 96, ">VALUE") +
               pin("A", -2, 0) + pin("C", 2, 0, "R180") + "</symbol>\n")
    out.append("<symbol name=\"LED\">\n" + diode +
               wire(0, 1.778, 1.016, 3.048, 0.1524, 94) + wire(1.016, 1.778, 2.032, 3.048, 0.1524, 94) +
               text(-3.81, 3.556, 1.778, 95, ">NAME") + text(-3.81, -3.81, 1.778, 96, ">VALUE") +
               pin("A", -2, 0) + pin("C", 2, 0, "R180") + "</symbol>\n")
    out.append("<symbol name=\"NPN\">\n" +
               wire(-2.54, 0, -1.27, 0, 0.1524, 94) + wire(-1.27, 2.032, -1.27, -2.032, 0.4064, 94) +
               wire(-1.27, 1.016, 2.54, 2.54, 0.1524, 94) + wire(-1.27, -1.016, 2.54, -2.54, 0.1524, 94) +
               wire(2.54, -2.54, 1.27, -1.524, 0.254, 94) + wire(2.54, -2.54, 1.524, -2.794, 0.254, 94) +
               text(3.81, 1.27, 1.778, 95, ">NAME") + text(3.81, -1.27, 1.778, 96, ">VALUE") +
               pin("B", -2, 0) + pin("C", 1, 2, "R270") + pin("E", 1, -2, "R90") + "</symbol>\n")
    out.append("<symbol name=\"HDR2\">\n" +
               wire(-2.54, -5.08, 2.54, -5.08, sw, 94) + wire(2.54, -5.08, 2.54, 5.08, sw, 94) +
               wire(2.54, 5.08, -2.54, 5.08, sw, 94) + wire(-2.54, 5.08, -2.54, -5.08, sw, 94) +
               text(-2.54, 5.842, 1.778, 95, ">NAME") + text(-2.54, -7.62, 1.778, 96, ">VALUE") +
               text(-1.778, 1.778, 1.27, 94, "5V") + text(-1.778, -3.302, 1.27, 94, "GND") +
               pin("1", 2, 1, "R180") + pin("2", 2, -1, "R180") + "</symbol>\n")
    out.append("<symbol name=\"JUMPER\">\n" +
               wire(-2.54, 0, -1.016, 0, 0.1524, 94) + wire(1.016, 0, 2.54, 0, 0.1524, 94) +
               wire(-1.524, 0.762, 1.524, 0.762, sw, 94) +
               text(-3.81, 1.524, 1.778, 95, ">NAME") + text(-3.81, -3.302, 1.778, 96, ">VALUE") +
               pin("1", -2, 0) + pin("2", 2, 0, "R180") + "</symbol>\n")
    out.append("<symbol name=\"GND\">\n" +
               wire(-1.905, 0, 1.905, 0, 0.254, 94) + wire(-1.27, -0.635, 1.27, -0.635, 0.254, 94) +
               wire(-0.635, -1.27, 0.635, -1.27, 0.254, 94) +
               text(-2.54, -3.302, 1.778, 96, ">VALUE") +
               pin("GND", 0, 0, length="point", direction="sup") + "</symbol>\n")
    out.append("<symbol name=\"TP\">\n" +
               "<circle x=\"0\" y=\"0\" radius=\"1.016\" width=\"0.254\" layer=\"94\"/>\n" +
               wire(0, -2.54, 0, -1.016, 0.1524, 94) +
               text(1.524, 0.508, 1.778, 95, ">NAME") + text(1.524, -1.778, 1.778, 96, ">VALUE") +
               pin("1", 0, -2, "R90") + "</symbol>\n")
    return "<symbols>\n" + "".join(out) + "</symbols>\n"


def spice(prefix, pins, user=False):
    out = "<spice>\n<pinmapping %s>\n" % attrs(isusermap="yes" if user else None,
                                                isdevicewide="yes" if user else None,
                                                spiceprefix=None if user else prefix)
    for order, name in enumerate(pins, 1):
        out += "<pinmap %s/>\n" % attrs(gate="G$1", pin=name, pinorder=order)
    return out + "</pinmapping>\n</spice>\n"


def technology(attributes):
    out = "<technologies>\n<technology name=\"\">\n"
    for name, value in attributes:
        out += "<attribute %s/>\n" % attrs(name=name, value=value)
    return out + "</technology>\n</technologies>\n"


def deviceset(name, prefix, symbol, package, connects, mapping, description, uservalue, attributes=()):
    out = "<deviceset %s>\n<description>%s</description>\n" % (
        attrs(name=name, prefix=prefix, uservalue="yes" if uservalue else None), escape(description))
    out += "<gates>\n<gate name=\"G$1\" symbol=\"%s\" x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n" % symbol
    out += "<device %s>\n" % attrs(name="", package=package)
    if connects:
        out += "<connects>\n"
        for pin_name, pad_name in connects:
            out += "<connect %s/>\n" % attrs(gate="G$1", pin=pin_name, pad=pad_name)
        out += "</connects>\n"
    out += technology(attributes) + "</device>\n</devices>\n" + mapping + "</deviceset>\n"
    return out


def devicesets():
    out = []
    out.append(deviceset("R", "R", "R", "R0805", [("1", "1"), ("2", "2")], spice("R", ["1", "2"]),
                         "Resistor, 0805 chip", True))
    out.append(deviceset("C", "C", "C", "C0805", [("1", "1"), ("2", "2")], spice("C", ["1", "2"]),
                         "Ceramic capacitor, 0805 chip", True))
    out.append(deviceset("LED", "LED", "LED", "LED0805", [("A", "A"), ("C", "C")], spice("D", ["A", "C"], True),
                         "Light emitting diode, 0805 chip; the value names the colour", True,
                         [("SPICEPREFIX", "D"), ("SPICEMODEL", "LED_RED")]))
    out.append(deviceset("1N4148", "D", "D", "SOD123", [("A", "2"), ("C", "1")], spice("D", ["A", "C"], True),
                         "Small signal switching diode 1N4148 in SOD-123 (1N4148W)", False,
                         [("SPICEPREFIX", "D"), ("SPICEMODEL", "1N4148")]))
    out.append(deviceset("MMBT3904", "Q", "NPN", "SOT23", [("B", "1"), ("E", "2"), ("C", "3")],
                         spice("Q", ["C", "B", "E"], True),
                         "NPN transistor 2N3904 in SOT-23 (MMBT3904): 1 base, 2 emitter, 3 collector", False,
                         [("SPICEPREFIX", "Q"), ("SPICEMODEL", "2N3904")]))
    # The power input is simulated as the 5 V the USB host gives, the jumper as a
    # closed contact.
    out.append(deviceset("USB-PWR", "J", "HDR2", "HDR1X02", [("1", "1"), ("2", "2")], spice("V", ["1", "2"], True),
                         "USB power input on a 2-pin header: pin 1 VBUS (5 V), pin 2 GND", False,
                         [("SPICEPREFIX", "V"), ("SPICEEXTRA", "DC 5")]))
    out.append(deviceset("JUMPER", "JP", "JUMPER", "HDR1X02", [("1", "1"), ("2", "2")], spice("R", ["1", "2"], True),
                         "Jumper on a 2-pin header; closed it switches the driver on", False,
                         [("SPICEPREFIX", "R"), ("SPICEEXTRA", "10m")]))
    # The ground test pad is the reference point of the simulation as it is of a probe.
    out.append(deviceset("TESTPAD", "TP", "TP", "TP1R5", [("1", "1")], "",
                         "Test pad for a probe; on the ground net it is the ground of the simulation", True,
                         [("SPICEGROUND", "")]))
    out.append(deviceset("GND", "GND", "GND", None, [], "", "Ground supply symbol", False, [("SPICEGROUND", "")]))
    return "<devicesets>\n" + "".join(out) + "</devicesets>\n"


def library():
    return ("<library name=\"led-driver\">\n<description>Parts of the LED driver demonstration project"
            "</description>\n" + packages() + symbols() + devicesets() + "</library>\n")


# ---------------------------------------------------------------- circuit

# Pin positions of the symbols in grid units, and how a rotation moves them.
SYMBOL_PINS = {
    "R": {"1": (-2, 0), "2": (2, 0)},
    "C": {"1": (-2, 0), "2": (2, 0)},
    "D": {"A": (-2, 0), "C": (2, 0)},
    "LED": {"A": (-2, 0), "C": (2, 0)},
    "NPN": {"B": (-2, 0), "C": (1, 2), "E": (1, -2)},
    "HDR2": {"1": (2, 1), "2": (2, -1)},
    "JUMPER": {"1": (-2, 0), "2": (2, 0)},
    "GND": {"GND": (0, 0)},
    "TP": {"1": (0, -2)},
}
DEVICESET_SYMBOL = {"R": "R", "C": "C", "LED": "LED", "1N4148": "D", "MMBT3904": "NPN", "USB-PWR": "HDR2",
                    "JUMPER": "JUMPER", "GND": "GND", "TESTPAD": "TP"}


def rotate(point, rot):
    x, y = point
    return {"R0": (x, y), "R90": (-y, x), "R180": (-x, -y), "R270": (y, -x)}[rot]


class Schematic:
    def __init__(self):
        self.parts = []  # (name, deviceset, value)
        self.instances = {}  # name -> (x, y, rot)
        self.nets = []  # (name, class, [segments]); a segment: (pins, wires)
        self.ground_count = 0

    def part(self, name, deviceset, value, x, y, rot="R0"):
        self.parts.append((name, deviceset, value))
        self.instances[name] = (x, y, rot)

    def pin_at(self, part, pin_name):
        deviceset = next(p[1] for p in self.parts if p[0] == part)
        x, y, rot = self.instances[part]
        dx, dy = rotate(SYMBOL_PINS[DEVICESET_SYMBOL[deviceset]][pin_name], rot)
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
        out.append("<libraries>\n" + library() + "</libraries>\n")
        out.append("<attributes>\n</attributes>\n<variantdefs>\n</variantdefs>\n<classes>\n"
                   "<class number=\"0\" name=\"default\" width=\"0.254\" drill=\"0\">\n</class>\n"
                   "<class number=\"1\" name=\"power\" width=\"0.4064\" drill=\"0\">\n</class>\n</classes>\n<parts>\n")
        for name, deviceset, value in self.parts:
            out.append("<part %s/>\n" % attrs(name=name, library="led-driver", deviceset=deviceset, device="",
                                             value=value))
        out.append("</parts>\n<sheets>\n<sheet>\n<plain>\n")
        out.append(text(10 * G, 70 * G, 3.81, 97, "USB LED driver"))
        out.append(text(10 * G, 67 * G, 1.778, 97,
                        "Four 20 mA sinks: VBIAS = two diode drops, I = (VBIAS - VBE) / 27 R"))
        out.append("</plain>\n<instances>\n")
        for name, deviceset, value in self.parts:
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


def build():
    s = Schematic()
    s.part("J1", "USB-PWR", None, 10, 50)
    s.part("JP1", "JUMPER", None, 20, 51)
    s.part("C1", "C", "10uF", 26, 52, "R270")
    s.part("C2", "C", "100nF", 30, 52, "R270")
    s.part("R1", "R", "1k", 34, 52, "R270")
    s.part("LED1", "LED", "red", 34, 46, "R270")
    s.part("R2", "R", "1k", 40, 52, "R270")
    s.part("D1", "1N4148", None, 40, 46, "R270")
    s.part("D2", "1N4148", None, 40, 40, "R270")
    s.part("TP1", "TESTPAD", "GND", 18, 44)
    for k, x in enumerate(CHANNELS, 1):
        s.part("R%d" % (2 + k), "R", "470", x - 2, 42)
        s.part("Q%d" % k, "MMBT3904", None, x + 3, 42)
        s.part("R%d" % (6 + k), "R", "27", x + 4, 35, "R270")
        s.part("LED%d" % (1 + k), "LED", "red", x + 4, 50, "R270")

    s.net("VBUS", 1, [("J1", "1"), ("JP1", "1")], [[(12, 51), (18, 51)]])
    s.ground("J1", "2", [(15, 49), (15, 46)])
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
    places = [("J1", 3.5, 15, "R0"), ("JP1", 7.5, 15, "R0"),
              ("C1", 11.5, 21.5, "R270"), ("C2", 11.5, 8.5, "R270"),
              ("R1", 3.5, 21.5, "R90"), ("LED1", 3.5, 25.5, "R90"),
              ("TP1", 8, 4, "R0"), ("R2", 15.5, 23, "R270"), ("D1", 15.5, 17, "R90"), ("D2", 15.5, 11, "R90")]
    for k, cx in enumerate(CHANNEL_X, 1):
        places += [("LED%d" % (1 + k), cx + 1, 25.5, "R270"), ("Q%d" % k, cx + 1, 19.5, "R0"),
                   ("R%d" % (2 + k), cx - 1.5, 16, "R90"), ("R%d" % (6 + k), cx + 1.95, 13.5, "R270")]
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
           ("C2>NAME", 9.0, 10.2, "R0"), ("C2>VALUE", 7.0, 6.1, "R0"),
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
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write(build().xml())
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(board_script())


if __name__ == "__main__":
    main()
