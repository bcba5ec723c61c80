"""The objects of a library and their writer in the program's library file format.

The writer emits exactly what the program's own writer makes of the same library, so a
library loaded and saved again by the program stays byte-identical.
"""

import re
from xml.sax.saxutils import quoteattr, escape


def mm(v):
    text = ("%.4f" % v).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def attrs(pairs):
    out = []
    for key, value in pairs:
        if value is None:
            continue
        if isinstance(value, float):
            value = mm(value)
        out.append("%s=%s" % (key, quoteattr(str(value))))
    return " ".join(out)


def natural(name):
    """The program's natural order of names: digit runs compare as numbers."""
    return [(0, int(part), "") if part.isdigit() else (1, 0, part) for part in re.findall(r"\d+|\D+", name)]


def el(tag, *pairs):
    return "<%s %s/>\n" % (tag, attrs(pairs))


# ------------------------------------------------------------------ drawing primitives

def wire(x1, y1, x2, y2, width, layer, curve=None):
    """A line, or with curve an arc of that many degrees (anticlockwise when positive)."""
    return el("wire", ("x1", float(x1)), ("y1", float(y1)), ("x2", float(x2)), ("y2", float(y2)),
              ("width", float(width)), ("layer", layer), ("curve", None if curve is None else float(curve)))


def rect_outline(x1, y1, x2, y2, width, layer):
    return (wire(x1, y1, x2, y1, width, layer) + wire(x2, y1, x2, y2, width, layer) +
            wire(x2, y2, x1, y2, width, layer) + wire(x1, y2, x1, y1, width, layer))


def rectangle(x1, y1, x2, y2, layer):
    """A filled rectangle."""
    return el("rectangle", ("x1", float(x1)), ("y1", float(y1)), ("x2", float(x2)), ("y2", float(y2)),
              ("layer", layer))


def circle(x, y, radius, width, layer):
    return el("circle", ("x", float(x)), ("y", float(y)), ("radius", float(radius)), ("width", float(width)),
              ("layer", layer))


def text(x, y, size, layer, value, align=None):
    return "<text %s>%s</text>\n" % (
        attrs([("x", float(x)), ("y", float(y)), ("size", float(size)), ("layer", layer), ("font", "vector"),
               ("ratio", 12), ("align", align)]), escape(value))


def hole(x, y, drill):
    return el("hole", ("x", float(x)), ("y", float(y)), ("drill", float(drill)))


# ------------------------------------------------------------------ library objects

class Package:
    """A footprint: lands first, then the drawing; pin1 names the land the silk marks."""

    def __init__(self, name, description, pin1=None):
        self.name = name
        self.description = description
        self.pin1 = pin1
        self.lands = []   # dicts: name, x, y, dx, dy (smd) or drill, diameter (pad)
        self.drawing = []
        self.holes = []
        self.silk = []    # silk lines and circles, drawn once clear of the lands
        self.marks = []   # (x, y, reach) of the silk's pin-1 and polarity dots
        self.courtyard = None   # (x1, y1, x2, y2)
        # Design rules the package needs that not every shipped rule set grants:
        # rule name to value in mm, as its description says.
        self.needs = {}

    def smd(self, name, x, y, dx, dy, roundness=None, stop=True, cream=True):
        self.lands.append({"kind": "smd", "name": str(name), "x": round(x, 4), "y": round(y, 4),
                           "dx": round(dx, 4), "dy": round(dy, 4), "roundness": roundness,
                           "stop": stop, "cream": cream})

    def pad(self, name, x, y, drill, diameter, shape=None, rot=None):
        self.lands.append({"kind": "pad", "name": str(name), "x": round(x, 4), "y": round(y, 4),
                           "drill": round(drill, 4), "diameter": round(diameter, 4), "shape": shape, "rot": rot})

    def draw(self, xml):
        self.drawing.append(xml)

    def pad_names(self):
        return [land["name"] for land in self.lands]

    def table(self):
        rows = []
        for land in self.lands:
            row = {k: land[k] for k in ("kind", "name", "x", "y")}
            if land["kind"] == "smd":
                row.update(dx=land["dx"], dy=land["dy"], cream=land["cream"])
            else:
                row.update(drill=land["drill"], diameter=land["diameter"])
                if land.get("shape"):
                    row.update(shape=land["shape"])
            rows.append(row)
        out = {"pin1": self.pin1, "lands": rows, "holes": [list(h) for h in self.holes]}
        if self.courtyard:
            out["courtyard"] = list(self.courtyard)
        if self.needs:
            out["needs"] = dict(self.needs)
        return out

    def xml(self, urn):
        out = "<package %s>\n" % attrs([("name", self.name), ("urn", urn)])
        out += "<description>%s</description>\n" % escape(self.description)
        for land in self.lands:
            if land["kind"] == "smd":
                out += el("smd", ("name", land["name"]), ("x", float(land["x"])), ("y", float(land["y"])),
                          ("dx", float(land["dx"])), ("dy", float(land["dy"])), ("layer", 1),
                          ("roundness", land["roundness"]), ("stop", None if land["stop"] else "no"),
                          ("cream", None if land["cream"] else "no"))
            else:
                out += el("pad", ("name", land["name"]), ("x", float(land["x"])), ("y", float(land["y"])),
                          ("drill", float(land["drill"])), ("diameter", float(land["diameter"])),
                          ("shape", land["shape"]), ("rot", land.get("rot")))
        for h in self.holes:
            out += hole(*h)
        out += "".join(self.drawing)
        return out + "</package>\n"


class Symbol:
    def __init__(self, name, description=None):
        self.name = name
        self.description = description
        self.drawing = []
        self.pins = []

    def draw(self, xml):
        self.drawing.append(xml)

    def pin(self, name, x, y, direction="pas", length="short", rot=None, visible=None):
        self.pins.append(el("pin", ("name", name), ("x", float(x)), ("y", float(y)), ("visible", visible),
                            ("length", length), ("direction", None if direction == "io" else direction), ("rot", rot)))

    def xml(self, urn):
        out = "<symbol %s>\n" % attrs([("name", self.name)])
        if self.description:
            out += "<description>%s</description>\n" % escape(self.description)
        return out + "".join(self.drawing) + "".join(self.pins) + "</symbol>\n"


class Device:
    def __init__(self, name, package, connects, attributes=None):
        self.name = name
        self.package = package      # Package
        self.connects = connects    # list of (gate, pin, [pads])
        self.attributes = attributes or {}


class DeviceSet:
    def __init__(self, name, prefix, description, uservalue=False):
        self.name = name
        self.prefix = prefix
        self.description = description
        self.uservalue = uservalue
        self.gates = []      # (name, Symbol, x, y, addlevel)
        self.devices = []
        self.spice = None    # (spiceprefix or None, [(gate, pin, order)])

    def gate(self, name, symbol, x=0.0, y=0.0, addlevel=None):
        self.gates.append((name, symbol, x, y, addlevel))

    def xml(self, urn):
        out = "<deviceset %s>\n" % attrs([("name", self.name), ("prefix", self.prefix),
                                           ("uservalue", "yes" if self.uservalue else None)])
        out += "<description>%s</description>\n<gates>\n" % escape(self.description)
        for name, symbol, x, y, addlevel in self.gates:
            out += el("gate", ("name", name), ("symbol", symbol.name), ("x", float(x)), ("y", float(y)),
                      ("addlevel", addlevel))
        out += "</gates>\n<devices>\n"
        for dev in self.devices:
            if dev.package is None:
                out += "<device %s>\n<technologies>\n" % attrs([("name", dev.name)])
            else:
                out += "<device %s>\n" % attrs([("name", dev.name), ("package", dev.package.name)])
                out += "<connects>\n" if dev.connects else ""
                for gate, pin, pads in sorted(dev.connects, key=lambda c: (c[0], c[1])):
                    out += el("connect", ("gate", gate), ("pin", pin), ("pad", " ".join(pads)))
                out += ("</connects>\n" if dev.connects else "") + "<technologies>\n"
            if dev.attributes:
                out += "<technology name=\"\">\n"
                for key in sorted(dev.attributes):
                    out += el("attribute", ("name", key), ("value", dev.attributes[key]))
                out += "</technology>\n"
            else:
                out += "<technology name=\"\"/>\n"
            out += "</technologies>\n</device>\n"
        out += "</devices>\n"
        if self.spice:
            spiceprefix, pinmap = self.spice
            if spiceprefix:
                out += "<spice>\n<pinmapping %s>\n" % attrs([("spiceprefix", spiceprefix)])
            else:
                out += "<spice>\n<pinmapping isusermap=\"yes\" isdevicewide=\"yes\">\n"
            for gate, pin, order in sorted(pinmap, key=lambda m: (m[0], m[1])):
                out += el("pinmap", ("gate", gate), ("pin", pin), ("pinorder", order))
            out += "</pinmapping>\n</spice>\n"
        return out + "</deviceset>\n"


class Library:
    def __init__(self, name, description):
        self.name = name
        self.description = description
        self.packages = []
        self.symbols = []
        self.devicesets = []

    def add_package(self, pkg):
        self.packages.append(pkg)
        return pkg

    def add_symbol(self, sym):
        self.symbols.append(sym)
        return sym

    def add_deviceset(self, ds):
        self.devicesets.append(ds)
        return ds


LAYERS = [
    (1, "Top", 4), (16, "Bottom", 1), (17, "Pads", 2), (18, "Vias", 2), (19, "Unrouted", 6),
    (20, "Dimension", 24), (21, "tPlace", 7), (22, "bPlace", 7), (25, "tNames", 7), (26, "bNames", 7),
    (27, "tValues", 7), (28, "bValues", 7), (29, "tStop", 7), (30, "bStop", 7), (31, "tCream", 7),
    (32, "bCream", 7), (35, "tGlue", 7), (36, "bGlue", 7), (39, "tKeepout", 4), (40, "bKeepout", 1),
    (41, "tRestrict", 4), (42, "bRestrict", 1), (43, "vRestrict", 2), (44, "Drills", 7), (45, "Holes", 7),
    (46, "Milling", 3), (48, "Document", 7), (51, "tDocu", 7), (52, "bDocu", 7), (91, "Nets", 2),
    (92, "Busses", 1), (93, "Pins", 2), (94, "Symbols", 4), (95, "Names", 7), (96, "Values", 7),
    (97, "Info", 7), (98, "Guide", 6),
]


URN_NOTE = """<note version="8.3" severity="warning">
Since Version 8.3, KELVO supports URNs for individual library
assets (packages, symbols, and devices). The URNs of those assets
will not be understood (or retained) with this version.
</note>
"""
SPICE_NOTE = """<note version="8.4" severity="warning">
Since Version 8.4, KELVO supports properties for SPICE simulation. 
Probes in schematics and SPICE mapping objects found in parts and library devices
will not be understood with this version. Update KELVO to the latest version
for full support of SPICE simulation. 
</note>
"""


def write_library(lib, lib_id, version):
    """The library file's bytes; every object carries a URN of its own."""
    def urn(kind, index):
        return "urn:velm.kelvo:%s:%s.%s%d/%d" % (kind, lib_id, kind[0], index, version)

    out = ('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE kelvo SYSTEM "kelvo.dtd">\n'
           '<kelvo version="9.6.2">\n<drawing>\n<settings>\n<setting alwaysvectorfont="no"/>\n'
           '<setting verticaltext="up"/>\n</settings>\n'
           '<grid distance="0.1" unitdist="inch" unit="inch" style="lines" multiple="1" display="no" '
           'altdistance="0.01" altunitdist="inch" altunit="inch"/>\n<layers>\n')
    for number, name, color in LAYERS:
        out += '<layer number="%d" name="%s" color="%d" fill="1" visible="yes" active="yes"/>\n' % (
            number, name, color)
    out += "</layers>\n<library>\n<description>%s</description>\n" % escape(lib.description)
    out += "<packages>\n"
    for i, pkg in enumerate(lib.packages, start=1):
        out += pkg.xml(urn("package", i))
    out += "</packages>\n<symbols>\n"
    for i, sym in enumerate(lib.symbols, start=1):
        out += sym.xml(urn("symbol", i))
    out += "</symbols>\n<devicesets>\n"
    for i, ds in enumerate(lib.devicesets, start=1):
        out += ds.xml(urn("deviceset", i))
    out += "</devicesets>\n</library>\n</drawing>\n"
    # The notes the program's writer adds for readers of older versions: URNs are there
    # always, SPICE mappings in the libraries whose devices simulate.
    notes = (URN_NOTE if lib.packages else "") + (SPICE_NOTE if any(ds.spice for ds in lib.devicesets) else "")
    if notes:
        out += "<compatibility>\n" + notes + "</compatibility>\n"
    out += "</kelvo>\n"
    return out.encode("utf-8")
