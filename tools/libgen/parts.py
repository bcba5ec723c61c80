"""Symbols and devices of the libraries, on the packages of packages.py.

Names are made here, never copied from another tool's libraries. A package is named by
its JEDEC or EIA outline (SOIC-8, SOT-23, DO-41, the chip size codes), by the
land-pattern standard's family (CAPAE-D4), or else by its form followed by count, size
or pitch (HDR1X02-2.54, TERM-2-5.08, LED-3MM). A device set is named by the part's type
number (LM358, 1N4148), by its package where it is a generic part (SOIC-8), or by what
it is in full (HEADER-1X02-2.54, JUMPER-2, TESTPOINT); a symbol by what it draws
(CONN02, OPAMP, OPAMP-PWR), and its pins as the datasheet of the part or the supply
symbols of kelvo-supply name them.
"""

import packages as P
from lbrxml import Library, Symbol, DeviceSet, Device, wire, circle, text, rect_outline

G = 2.54


def two_pin_symbol(name, a="1", b="2", drawing=()):
    s = Symbol(name)
    for xml in drawing:
        s.draw(xml)
    s.draw(text(-3.81, 2.286, 1.778, 95, ">NAME"))
    s.draw(text(-3.81, -4.064, 1.778, 96, ">VALUE"))
    s.pin(a, -5.08, 0, visible="off")
    s.pin(b, 5.08, 0, visible="off", rot="R180")
    return s


def box(w, h):
    return [rect_outline(-w, -h, w, h, 0.254, 94)]


def diode_drawing(extra=()):
    return [wire(-2.54, 0, 2.54, 0, 0.1524, 94), wire(-1.27, 1.27, 1.27, 0, 0.254, 94),
            wire(1.27, 0, -1.27, -1.27, 0.254, 94), wire(-1.27, -1.27, -1.27, 1.27, 0.254, 94),
            wire(1.27, 1.27, 1.27, -1.27, 0.254, 94)] + list(extra)


def two_pin_set(lib, name, prefix, desc, symbol, pkgs, spice=None, attrs=None, pins=("1", "2"), pads=None,
                uservalue=True, device_names=None):
    """device_names: the device of each package, where it is not the package's name."""
    ds = lib.add_deviceset(DeviceSet(name, prefix, desc, uservalue=uservalue))
    ds.gate("G$1", symbol)
    for i, pkg in enumerate(pkgs):
        names = pads or pkg.pad_names()
        ds.devices.append(Device(device_names[i] if device_names else pkg.name, pkg, [("G$1", pins[0], [names[0]]), ("G$1", pins[1], [names[1]])],
                                 attrs))
    if spice:
        ds.spice = spice
    return ds


def passives():
    lib = Library("kelvo-passives", "Resistors, capacitors, inductors and ferrite beads")
    sym_r = lib.add_symbol(two_pin_symbol("R", drawing=box(2.54, 0.889)))
    sym_c = lib.add_symbol(two_pin_symbol("C", drawing=[
        wire(-2.54, 0, -0.508, 0, 0.1524, 94), wire(0.508, 0, 2.54, 0, 0.1524, 94),
        wire(-0.508, -1.778, -0.508, 1.778, 0.4064, 94), wire(0.508, -1.778, 0.508, 1.778, 0.4064, 94)]))
    sym_cp = lib.add_symbol(two_pin_symbol("C-POL", "+", "-", drawing=[
        wire(-2.54, 0, -0.508, 0, 0.1524, 94), wire(0.762, 0, 2.54, 0, 0.1524, 94),
        wire(-0.508, -1.778, -0.508, 1.778, 0.4064, 94), wire(0.762, -1.778, 0.762, 1.778, 0.6096, 94),
        wire(-2.032, 1.016, -1.016, 1.016, 0.1524, 94), wire(-1.524, 0.508, -1.524, 1.524, 0.1524, 94)]))
    sym_l = lib.add_symbol(two_pin_symbol("L", drawing=[
        wire(-2.54, 0, -1.27, 0, 0.254, 94), wire(-1.27, 0, 0, 0, 0.254, 94),
        wire(0, 0, 1.27, 0, 0.254, 94), wire(1.27, 0, 2.54, 0, 0.254, 94)] + [
        circle(x, 0, 0.635, 0.254, 94) for x in (-1.905, -0.635, 0.635, 1.905)]))
    sym_fb = lib.add_symbol(two_pin_symbol("FB", drawing=box(2.54, 0.762) + [
        wire(-1.27, -0.762, -1.27, 0.762, 0.254, 94), wire(1.27, -0.762, 1.27, 0.762, 0.254, 94)]))

    def chips(prefix, what, polar=False):
        return [lib.add_package(P.chip(prefix, size[0], what, polar=polar)) for size in P.CHIPS]

    r = chips("R", "Resistor") + [lib.add_package(P.axial(row)) for row in P.AXIAL]
    c = chips("C", "Ceramic capacitor") + [lib.add_package(P.radial_box(row)) for row in P.RADIAL_BOX]
    cp = [lib.add_package(P.smd_can(row)) for row in P.SMD_CANS] + \
         [lib.add_package(P.radial_can(row)) for row in P.RADIAL] + \
         [lib.add_package(P.tantalum(row)) for row in P.TANTALUM]
    ll = chips("L", "Inductor")
    fb = chips("FB", "Ferrite bead")
    two_pin_set(lib, "R", "R", "Resistor", sym_r, r, ("R", [("G$1", "1", 1), ("G$1", "2", 2)]))
    two_pin_set(lib, "C", "C", "Capacitor, ceramic or film", sym_c, c, ("C", [("G$1", "1", 1), ("G$1", "2", 2)]))
    # The tantalum chips are the molded cases, CP3216-18 to CP7343-31. Library version 3
    # drew them on chip-resistor outlines as CP0805, CP1206, CP1210 and CP2512, which no
    # molded tantalum has; those are left out, and the description says so.
    two_pin_set(lib, "C-POL", "C", "Polarised capacitor (aluminium electrolytic, tantalum in the molded EIA cases "
                "A 3216-18, B 3528-21, C 6032-28 and D 7343-31); land 1 is +. CP0805, CP1206, CP1210 and CP2512 of "
                "library version 3, tantalums drawn on chip-resistor outlines, which no molded tantalum has, are left "
                "out: take the case of the part's datasheet",
                sym_cp, cp, ("C", [("G$1", "+", 1), ("G$1", "-", 2)]), pins=("+", "-"))
    two_pin_set(lib, "L", "L", "Inductor", sym_l, ll, ("L", [("G$1", "1", 1), ("G$1", "2", 2)]))
    two_pin_set(lib, "FB", "FB", "Ferrite bead", sym_fb, fb)
    return lib


def transistor_symbol(name, pins, arrow_out, fet=False):
    s = Symbol(name)
    if fet:
        s.draw(wire(-2.54, 0, -1.524, 0, 0.1524, 94))
        s.draw(wire(-1.524, -2.032, -1.524, 2.032, 0.254, 94))
        s.draw(wire(-0.762, -2.54, -0.762, 2.54, 0.254, 94))
        s.draw(wire(-0.762, 1.778, 2.54, 1.778, 0.1524, 94))
        s.draw(wire(-0.762, -1.778, 2.54, -1.778, 0.1524, 94))
        s.draw(wire(2.54, 1.778, 2.54, 2.54, 0.1524, 94))
        s.draw(wire(2.54, -1.778, 2.54, -2.54, 0.1524, 94))
        s.draw(wire(0.0, -1.778 if arrow_out else -1.778, 0.508, -1.27, 0.1524, 94))
    else:
        s.draw(wire(-2.54, 0, -1.27, 0, 0.1524, 94))
        s.draw(wire(-1.27, 2.032, -1.27, -2.032, 0.4064, 94))
        s.draw(wire(-1.27, 1.016, 2.54, 2.54, 0.1524, 94))
        s.draw(wire(-1.27, -1.016, 2.54, -2.54, 0.1524, 94))
        if arrow_out:
            s.draw(wire(2.54, -2.54, 1.27, -1.524, 0.254, 94))
            s.draw(wire(2.54, -2.54, 1.524, -2.794, 0.254, 94))
        else:
            s.draw(wire(-1.27, -1.016, -0.254, -1.27, 0.254, 94))
            s.draw(wire(-1.27, -1.016, -0.508, -0.254, 0.254, 94))
    s.draw(text(3.81, 1.27, 1.778, 95, ">NAME"))
    s.draw(text(3.81, -1.27, 1.778, 96, ">VALUE"))
    s.pin(pins[0], -5.08, 0, visible="off")
    s.pin(pins[1], 2.54, 5.08, visible="off", rot="R270")
    s.pin(pins[2], 2.54, -5.08, visible="off", rot="R90")
    return s


def ic_symbol(name, left, right, w=7.62):
    """A box with pins on the left and on the right: lists of (name, direction)."""
    s = Symbol(name)
    rows = max(len(left), len(right))
    # Every pin end on the 0.1 inch grid, where the schematic's nets meet it: an even
    # number of rows sits half a step above the origin rather than off the grid.
    top = (rows - 1) // 2 * G
    bottom = top - (rows - 1) * G
    s.draw(rect_outline(-w, bottom - G, w, top + G, 0.254, 94))
    s.draw(text(-w, top + G + 0.762, 1.778, 95, ">NAME"))
    s.draw(text(-w, bottom - G - 2.54, 1.778, 96, ">VALUE"))
    for i, (pin, direction) in enumerate(left):
        s.pin(pin, -w - 5.08, top - i * G, direction=direction, length="middle")
    for i, (pin, direction) in enumerate(right):
        s.pin(pin, w + 5.08, top - i * G, direction=direction, length="middle", rot="R180")
    return s


def discretes():
    lib = Library("kelvo-discretes", "Diodes, LEDs, bipolar transistors and MOSFETs")
    sym_d = lib.add_symbol(two_pin_symbol("D", "A", "C", diode_drawing()))
    sym_led = lib.add_symbol(two_pin_symbol("LED", "A", "C", diode_drawing(
        [wire(0, 1.778, 1.016, 3.048, 0.1524, 94), wire(1.016, 1.778, 2.032, 3.048, 0.1524, 94)])))
    npn = lib.add_symbol(transistor_symbol("NPN", ("B", "C", "E"), True))
    pnp = lib.add_symbol(transistor_symbol("PNP", ("B", "E", "C"), False))
    nmos = lib.add_symbol(transistor_symbol("NMOS", ("G", "D", "S"), True, fet=True))
    pmos = lib.add_symbol(transistor_symbol("PMOS", ("G", "S", "D"), False, fet=True))
    diodes = {row[0]: lib.add_package(P.diode_smd(row)) for row in P.DIODES}
    do41 = lib.add_package(P.axial(P.DO41, pin1="C", pads=("C", "A")))
    leds = [lib.add_package(P.led_chip(s)) for s in ("0603", "0805")] + \
           [lib.add_package(P.led_th(row)) for row in P.LED_TH]
    sot23 = lib.add_package(P.sot23(3))
    sot5 = lib.add_package(P.sot23(5))
    sot6 = lib.add_package(P.sot23(6))
    sot223 = lib.add_package(P.sot223())
    dpak = lib.add_package(P.dpak())
    to92 = lib.add_package(P.to92())
    to220 = lib.add_package(P.to220())
    # the diode models' nodes: anode, cathode
    ac = (None, [("G$1", "A", 1), ("G$1", "C", 2)])

    def sim(model, prefix):
        return {"SPICEMODEL": model, "SPICEPREFIX": prefix}

    two_pin_set(lib, "D", "D", "Rectifier or switching diode", sym_d, list(diodes.values()) + [do41],
                pins=("C", "A"), uservalue=True)
    # A part that takes no value shows its device set and device name: those of the
    # 1N4148's packages make the names it is sold under.
    two_pin_set(lib, "1N4148", "D", "Small signal switching diode 1N4148 (SOD-123: 1N4148W, SOD-323: 1N4148WS)",
                sym_d, [diodes["SOD-123"], diodes["SOD-323"]], ac, sim("1N4148", "D"), pins=("C", "A"),
                uservalue=False, device_names=["W", "WS"])
    two_pin_set(lib, "LED_RED", "LED", "Red LED", sym_led, leds, ac, sim("LED_RED", "D"), pins=("C", "A"))
    two_pin_set(lib, "LED", "LED", "LED, colour as its value", sym_led, leds, pins=("C", "A"))

    def trans(name, desc, symbol, variants, model=None, prefix=None, order=None, uservalue=False):
        ds = lib.add_deviceset(DeviceSet(name, prefix or "Q", desc, uservalue=uservalue))
        ds.gate("G$1", symbol)
        for pkg, mapping in variants:
            pads_of = {}
            for pad, pin in mapping:
                pads_of.setdefault(pin, []).append(str(pad))
            connects = [("G$1", pin, pads_of[pin]) for pin in sorted(pads_of)]
            # A type number names its package already (MMBT3904 is the SOT-23 2N3904): its
            # one device has no name of its own, so that the value is the type.
            device = "" if model and len(variants) == 1 else pkg.name
            ds.devices.append(Device(device, pkg, connects, sim(model, order[0]) if model else None))
        if model:
            ds.spice = (None, [("G$1", pin, i + 1) for i, pin in enumerate(order[1])])
        return ds

    trans("MMBT3904", "NPN transistor 2N3904 in SOT-23 (MMBT3904)", npn, [(sot23, [(1, "B"), (2, "E"), (3, "C")])],
          "2N3904", order=("Q", ["C", "B", "E"]))
    trans("2N3904", "NPN transistor 2N3904 in TO-92 (E B C)", npn, [(to92, [(1, "E"), (2, "B"), (3, "C")])],
          "2N3904", order=("Q", ["C", "B", "E"]))
    trans("MMBT3906", "PNP transistor 2N3906 in SOT-23 (MMBT3906)", pnp, [(sot23, [(1, "B"), (2, "E"), (3, "C")])],
          "2N3906", order=("Q", ["C", "B", "E"]))
    trans("2N3906", "PNP transistor 2N3906 in TO-92 (E B C)", pnp, [(to92, [(1, "E"), (2, "B"), (3, "C")])],
          "2N3906", order=("Q", ["C", "B", "E"]))
    trans("2N7002", "N-channel MOSFET 2N7002 in SOT-23", nmos, [(sot23, [(1, "G"), (2, "S"), (3, "D")])],
          "2N7002", order=("M", ["D", "G", "S"]))
    trans("NPN", "NPN transistor, type as its value", npn,
          [(sot23, [(1, "B"), (2, "E"), (3, "C")]), (to92, [(1, "E"), (2, "B"), (3, "C")]),
           (sot223, [(1, "B"), (2, "C"), (3, "E"), (4, "C")]), (to220, [(1, "B"), (2, "C"), (3, "E")])],
          uservalue=True)
    trans("PNP", "PNP transistor, type as its value", pnp,
          [(sot23, [(1, "B"), (2, "E"), (3, "C")]), (to92, [(1, "E"), (2, "B"), (3, "C")]),
           (sot223, [(1, "B"), (2, "C"), (3, "E"), (4, "C")]), (to220, [(1, "B"), (2, "C"), (3, "E")])],
          uservalue=True)
    trans("NMOS", "N-channel MOSFET, type as its value", nmos,
          [(sot23, [(1, "G"), (2, "S"), (3, "D")]), (sot223, [(1, "G"), (2, "D"), (3, "S"), (4, "D")]),
           (dpak, [(1, "G"), (2, "D"), (3, "S")]), (to220, [(1, "G"), (2, "D"), (3, "S")])], uservalue=True)
    trans("PMOS", "P-channel MOSFET, type as its value", pmos,
          [(sot23, [(1, "G"), (2, "S"), (3, "D")]), (sot223, [(1, "G"), (2, "D"), (3, "S"), (4, "D")]),
           (dpak, [(1, "G"), (2, "D"), (3, "S")]), (to220, [(1, "G"), (2, "D"), (3, "S")])], uservalue=True)
    for n, pkg in ((5, sot5), (6, sot6)):
        sym = lib.add_symbol(ic_symbol("IC%d" % n, [(str(i + 1), "pas") for i in range(3)],
                                       [(str(i + 4), "pas") for i in range(n - 3)][::-1]))
        ds = lib.add_deviceset(DeviceSet("SOT-23-%d" % n, "U", "Generic %d-lead SOT-23 part, pins as lands" % n,
                                         uservalue=True))
        ds.gate("G$1", sym)
        ds.devices.append(Device("", pkg, [("G$1", str(i + 1), [str(i + 1)]) for i in range(n)]))
    return lib


def regulator_symbol():
    """A three-terminal regulator: IN on the left, OUT facing it on the right, GND below.

    IN is an input that must be wired; OUT is passive: a pin that supplies a net in the
    sense of the supply symbols would name its net after itself (every regulator's OUT
    one net), and an output beside a supply symbol on the same rail is an error. GND is
    the supply pin of the ground net."""
    s = Symbol("REG3")
    # Deep enough that GND's name, written upwards from the bottom, stays below the row
    # of IN and OUT.
    s.draw(rect_outline(-7.62, -10.16, 7.62, 2.54, 0.254, 94))
    s.draw(text(-7.62, 3.302, 1.778, 95, ">NAME"))
    s.draw(text(-7.62, -12.7, 1.778, 96, ">VALUE"))
    s.pin("IN", -12.7, 0, direction="in", length="middle")
    s.pin("OUT", 12.7, 0, direction="pas", length="middle", rot="R180")
    s.pin("GND", 0, -15.24, direction="pwr", length="middle", rot="R90")
    return s


# STM32F103C8 in LQFP-48, from its datasheet's pinout: the supply pins by their names
# (several of one supply as VDD@1, VDD@2, ..., shown as VDD), the ports by theirs; PD0
# and PD1 are OSC_IN and OSC_OUT, PB2 is BOOT1.
STM32F103C8 = [
    ("VBAT", "pwr", 1), ("PC13", "io", 2), ("PC14", "io", 3), ("PC15", "io", 4), ("PD0", "io", 5),
    ("PD1", "io", 6), ("NRST", "io", 7), ("VSSA", "pwr", 8), ("VDDA", "pwr", 9)] + [
    ("PA%d" % i, "io", 10 + i) for i in range(8)] + [
    ("PB0", "io", 18), ("PB1", "io", 19), ("PB2", "io", 20), ("PB10", "io", 21), ("PB11", "io", 22),
    ("VSS@1", "pwr", 23), ("VDD@1", "pwr", 24), ("PB12", "io", 25), ("PB13", "io", 26), ("PB14", "io", 27),
    ("PB15", "io", 28), ("PA8", "io", 29), ("PA9", "io", 30), ("PA10", "io", 31), ("PA11", "io", 32),
    ("PA12", "io", 33), ("PA13", "io", 34), ("VSS@2", "pwr", 35), ("VDD@2", "pwr", 36), ("PA14", "io", 37),
    ("PA15", "io", 38), ("PB3", "io", 39), ("PB4", "io", 40), ("PB5", "io", 41), ("PB6", "io", 42),
    ("PB7", "io", 43), ("BOOT0", "in", 44), ("PB8", "io", 45), ("PB9", "io", 46), ("VSS@3", "pwr", 47),
    ("VDD@3", "pwr", 48)]


def microcontroller(lib, pkg):
    """The supplies and the pins that start the chip on the left, the ports on the right."""
    by_name = {name: (direction, pad) for name, direction, pad in STM32F103C8}
    left = (["VDD@1", "VDD@2", "VDD@3", "VDDA", "VBAT", "NRST", "BOOT0", "PD0", "PD1", "PC13", "PC14", "PC15"] +
            ["PB%d" % i for i in range(8)] + ["VSS@1", "VSS@2", "VSS@3", "VSSA"])
    right = ["PA%d" % i for i in range(16)] + ["PB%d" % i for i in range(8, 16)]
    sym = lib.add_symbol(ic_symbol("STM32F103C8", [(n, by_name[n][0]) for n in left],
                                   [(n, by_name[n][0]) for n in right], w=10.16))
    ds = lib.add_deviceset(DeviceSet("STM32F103C8", "U", "Microcontroller STM32F103C8 (Cortex-M3, 64 kB flash) "
                                     "in LQFP-48: VDD 24, 36, 48; VSS 23, 35, 47; VDDA 9, VSSA 8, VBAT 1; "
                                     "NRST 7, BOOT0 44; PD0/PD1 are OSC_IN/OSC_OUT"))
    ds.gate("G$1", sym)
    ds.devices.append(Device("", pkg, [("G$1", n, [str(pad)]) for n, _, pad in sorted(STM32F103C8)]))


def generic_ic(lib, pkg, n, ep=False):
    half = n // 2
    sym = lib.add_symbol(ic_symbol("IC%d%s" % (n, "-EP" if ep else ""),
                                   [(str(i + 1), "pas") for i in range(half)],
                                   [(str(n - i), "pas") for i in range(half)] + ([("EP", "pas")] if ep else [])))
    ds = lib.add_deviceset(DeviceSet(pkg.name, "U", "Generic %s, pins named as its lands" % pkg.name,
                                     uservalue=True))
    ds.gate("G$1", sym)
    ds.devices.append(Device("", pkg, [("G$1", name, [name]) for name in pkg.pad_names()]))
    return sym


def ics():
    lib = Library("kelvo-ics", "Integrated circuits: generic SOIC, TSSOP, QFN, LQFP and DIP parts and common ICs")
    pk = {}
    syms = {}
    for pkg in ([P.soic(r) for r in P.SOIC] + [P.tssop(r) for r in P.TSSOP] + [P.qfn(r) for r in P.QFN] +
                [P.lqfp(r) for r in P.LQFP] + [P.dip(r) for r in P.DIP]):
        lib.add_package(pkg)
        pk[pkg.name] = pkg
    sot223 = lib.add_package(P.sot223())
    to220 = lib.add_package(P.to220())
    for name, pkg in pk.items():
        n = len(pkg.lands)
        key = (n, name.startswith("QFN"))
        if key in syms:
            ds = lib.add_deviceset(DeviceSet(pkg.name, "U", "Generic %s, pins named as its lands" % pkg.name,
                                             uservalue=True))
            ds.gate("G$1", syms[key])
            ds.devices.append(Device("", pkg, [("G$1", p, [p]) for p in pkg.pad_names()]))
        else:
            syms[key] = generic_ic(lib, pkg, n - (1 if key[1] else 0), key[1])

    # dual operational amplifier: two amplifier gates and the supply gate
    amp = lib.add_symbol(Symbol("OPAMP"))
    amp.draw(wire(-2.54, 3.81, -2.54, -3.81, 0.254, 94))
    amp.draw(wire(-2.54, -3.81, 5.08, 0, 0.254, 94))
    amp.draw(wire(5.08, 0, -2.54, 3.81, 0.254, 94))
    amp.draw(text(5.08, 2.54, 1.778, 95, ">NAME"))
    amp.draw(text(5.08, -5.08, 1.778, 96, ">VALUE"))
    amp.pin("+IN", -7.62, 2.54, "in")
    amp.pin("-IN", -7.62, -2.54, "in")
    amp.pin("OUT", 10.16, 0, "out", rot="R180")
    # The supply pins are named as the supply symbols of kelvo-supply and the model's
    # nodes: a power gate left out of the sheet joins the nets VCC and VEE.
    pwr = lib.add_symbol(Symbol("OPAMP-PWR"))
    pwr.draw(text(1.27, 3.175, 1.778, 95, ">NAME"))
    # Far enough apart that the names, written towards each other, do not meet.
    pwr.pin("VCC", 0, 10.16, "pwr", rot="R270")
    pwr.pin("VEE", 0, -10.16, "pwr", rot="R90")
    ds = lib.add_deviceset(DeviceSet("LM358", "IC", "Dual operational amplifier LM358 (1 OUT A, 2 -IN A, 3 +IN A, "
                                     "4 VEE or GND, 5 +IN B, 6 -IN B, 7 OUT B, 8 VCC)"))
    ds.gate("A", amp, 0, 10.16)
    ds.gate("B", amp, 0, -10.16)
    ds.gate("P", pwr, 20.32, 0, "request")
    m = [("A", "OUT", "1"), ("A", "-IN", "2"), ("A", "+IN", "3"), ("P", "VEE", "4"), ("B", "+IN", "5"),
         ("B", "-IN", "6"), ("B", "OUT", "7"), ("P", "VCC", "8")]
    for pkg in (pk["SOIC-8"], pk["DIP-8"]):
        ds.devices.append(Device(pkg.name, pkg, [(g, p, [pad]) for g, p, pad in sorted(m)],
                                 {"SPICEMODEL": "LM358", "SPICEPREFIX": "X"}))
    # the model is one amplifier: INP INN VCC VEE OUT
    ds.spice = (None, [("A", "+IN", 1), ("A", "-IN", 2), ("P", "VCC", 3), ("P", "VEE", 4), ("A", "OUT", 5)])

    # Wide enough that the names facing each other across the box stay apart.
    t555 = lib.add_symbol(ic_symbol("555", [("VCC", "pwr"), ("RESET", "in"), ("CTRL", "in"), ("TRIG", "in"),
                                            ("THR", "in")], [("OUT", "out"), ("DIS", "oc"), ("GND", "pwr")],
                                    w=10.16))
    ds = lib.add_deviceset(DeviceSet("NE555", "IC", "Timer 555 (1 GND, 2 TRIG, 3 OUT, 4 RESET, 5 CTRL, 6 THR, "
                                     "7 DIS, 8 VCC)"))
    ds.gate("G$1", t555)
    m = {"GND": "1", "TRIG": "2", "OUT": "3", "RESET": "4", "CTRL": "5", "THR": "6", "DIS": "7", "VCC": "8"}
    for pkg in (pk["SOIC-8"], pk["DIP-8"]):
        ds.devices.append(Device(pkg.name, pkg, [("G$1", p, [m[p]]) for p in sorted(m)]))

    reg = lib.add_symbol(regulator_symbol())
    ds = lib.add_deviceset(DeviceSet("LM1117", "IC", "Low-dropout regulator 1117 (SOT-223: 1 GND, 2 and tab OUT, "
                                     "3 IN), output voltage as its value", uservalue=True))
    ds.gate("G$1", reg)
    ds.devices.append(Device("SOT-223", sot223, [("G$1", "GND", ["1"]), ("G$1", "IN", ["3"]),
                                                 ("G$1", "OUT", ["2", "4"])]))
    ds = lib.add_deviceset(DeviceSet("7805", "IC", "Linear regulator 78xx (TO-220: 1 IN, 2 GND, 3 OUT)",
                                     uservalue=True))
    ds.gate("G$1", reg)
    ds.devices.append(Device("TO-220", to220, [("G$1", "GND", ["2"]), ("G$1", "IN", ["1"]), ("G$1", "OUT", ["3"])]))

    uart = [("GND", "pwr", "1"), ("TXD", "out", "2"), ("RXD", "in", "3"), ("V3", "pwr", "4"), ("UD+", "io", "5"),
            ("UD-", "io", "6"), ("XI", "in", "7"), ("XO", "out", "8"), ("CTS#", "in", "9"), ("DSR#", "in", "10"),
            ("RI#", "in", "11"), ("DCD#", "in", "12"), ("DTR#", "out", "13"), ("RTS#", "out", "14"),
            ("R232", "in", "15"), ("VCC", "pwr", "16")]
    sym = lib.add_symbol(ic_symbol("CH340G", [(n, d) for n, d, _ in uart[:8]], [(n, d) for n, d, _ in uart[8:]],
                                   w=10.16))
    ds = lib.add_deviceset(DeviceSet("CH340G", "IC", "USB to UART bridge CH340G in SOIC-16"))
    ds.gate("G$1", sym)
    ds.devices.append(Device("", pk["SOIC-16"], [("G$1", n, [pad]) for n, _, pad in sorted(uart)]))
    microcontroller(lib, pk["LQFP-48"])
    return lib


# The mark of a part that is copper and holes of the board itself: the bill of
# materials leaves it out.
NOTHING_TO_BUY = {"BOM": "EXCLUDE"}


def connectors():
    lib = Library("kelvo-connectors", "Pin headers, jumpers, USB receptacles, screw terminals, mounting holes, "
                  "fiducials and test points")
    for pitch in (2.54, 1.27):
        for rows in (1, 2):
            for n in range(1, 41):
                pkg = lib.add_package(P.header(rows, n, pitch))
                count = rows * n
                s = "CONN%02d" % count
                sym = next((x for x in lib.symbols if x.name == s), None)
                if sym is None:
                    sym = lib.add_symbol(Symbol(s))
                    # The pins on the 0.1 inch grid, as in the box of an IC.
                    top = (count - 1) // 2 * G
                    bottom = top - (count - 1) * G
                    sym.draw(rect_outline(-2.54, bottom - G / 2, 2.54, top + G / 2, 0.254, 94))
                    sym.draw(text(-2.54, top + G / 2 + 0.762, 1.778, 95, ">NAME"))
                    sym.draw(text(-2.54, bottom - G / 2 - 2.54, 1.778, 96, ">VALUE"))
                    for i in range(count):
                        sym.pin(str(i + 1), -7.62, top - i * G, length="middle")
                # The device set is called what it is, with the rows, the count and the
                # pitch of its package's name.
                name = "HEADER-%dX%02d-%s" % (rows, n, "2.54" if pitch > 2 else "1.27")
                # What it is is all there is to say, as for a screw terminal: its value.
                ds = lib.add_deviceset(DeviceSet(name, "J", "Pin header %d x %d, %s mm" % (rows, n, pitch)))
                ds.gate("G$1", sym)
                ds.devices.append(Device("", pkg, [("G$1", str(i + 1), [str(i + 1)]) for i in range(count)]))
    # A jumper: a 1 x 2 header that a cap closes. Its symbol is a contact in the line it
    # breaks, and its name says what it is, so it takes no value.
    jumper = lib.add_symbol(two_pin_symbol("JUMPER", drawing=[
        wire(-5.08, 0, -1.016, 0, 0.1524, 94), wire(1.016, 0, 5.08, 0, 0.1524, 94),
        circle(-1.016, 0, 0.254, 0.1524, 94), circle(1.016, 0, 0.254, 0.1524, 94),
        wire(-1.524, 0.762, 1.524, 0.762, 0.254, 94)]))
    ds = lib.add_deviceset(DeviceSet("JUMPER-2", "JP", "Jumper on a 1 x 2 pin header, 2.54 mm, closed by a cap"))
    ds.gate("G$1", jumper)
    ds.devices.append(Device("", next(x for x in lib.packages if x.name == "HDR1X02-2.54"),
                             [("G$1", "1", ["1"]), ("G$1", "2", ["2"])]))
    usb = lib.add_package(P.usb_c())
    pins = [("VBUS", "pwr", ["A4", "B4"]), ("GND", "pwr", ["A1", "B1"]), ("CC1", "io", ["A5"]),
            ("CC2", "io", ["B5"]), ("D+", "io", ["A6", "B6"]), ("D-", "io", ["A7", "B7"]),
            ("SBU1", "io", ["A8"]), ("SBU2", "io", ["B8"]), ("SHIELD", "pas", ["S1", "S2", "S3", "S4"])]
    sym = lib.add_symbol(ic_symbol("USB-C", [(n, d) for n, d, _ in pins], [], w=5.08))
    ds = lib.add_deviceset(DeviceSet("USB-C", "J", "USB Type-C receptacle for USB 2.0 (16 contacts)"))
    ds.gate("G$1", sym)
    ds.devices.append(Device("", usb, [("G$1", n, pads) for n, _, pads in sorted(pins)]))
    mu = lib.add_package(P.micro_usb())
    pins = [("VBUS", "pwr", ["1"]), ("D-", "io", ["2"]), ("D+", "io", ["3"]), ("ID", "io", ["4"]),
            ("GND", "pwr", ["5"]), ("SHIELD", "pas", ["S1", "S2"])]
    sym = lib.add_symbol(ic_symbol("MICRO-USB", [(n, d) for n, d, _ in pins], [], w=5.08))
    ds = lib.add_deviceset(DeviceSet("MICRO-USB-B", "J", "Micro-USB B receptacle"))
    ds.gate("G$1", sym)
    ds.devices.append(Device("", mu, [("G$1", n, pads) for n, _, pads in sorted(pins)]))
    for n in (2, 3, 4):
        pkg = lib.add_package(P.screw_terminal(n))
        sym = next(x for x in lib.symbols if x.name == "CONN%02d" % n)
        ds = lib.add_deviceset(DeviceSet("TERM-%d" % n, "X", "Screw terminal, %d ways, 5.08 mm" % n))
        ds.gate("G$1", sym)
        ds.devices.append(Device("", pkg, [("G$1", str(i + 1), [str(i + 1)]) for i in range(n)]))
    one = next(x for x in lib.symbols if x.name == "CONN01")
    for m, drill, pad in P.MOUNTING:
        pkg = lib.add_package(P.mounting_hole(m, drill, pad))
        ds = lib.add_deviceset(DeviceSet("MOUNT-%s" % m, "H", "Plated mounting hole for %s screws" % m))
        ds.gate("G$1", one)
        ds.devices.append(Device("", pkg, [("G$1", "1", ["1"])], NOTHING_TO_BUY))
    fid = lib.add_symbol(Symbol("FIDUCIAL"))
    fid.draw(circle(0, 0, 1.27, 0.254, 94))
    fid.draw(text(1.778, 0, 1.778, 95, ">NAME"))
    ds = lib.add_deviceset(DeviceSet("FIDUCIAL", "FID", "Fiducial mark for the placement machine's camera"))
    ds.gate("G$1", fid)
    for d in (1.0, 1.5):
        pkg = lib.add_package(P.fiducial(d))
        ds.devices.append(Device(pkg.name, pkg, [], NOTHING_TO_BUY))
    tp = lib.add_symbol(Symbol("TP"))
    tp.draw(circle(0, 0, 1.016, 0.254, 94))
    tp.draw(wire(0, -2.54, 0, -1.016, 0.1524, 94))
    tp.draw(text(1.524, 0.508, 1.778, 95, ">NAME"))
    tp.pin("1", 0, -5.08, visible="off", rot="R90")
    # A test point is known by the signal it reaches: that is its value.
    ds = lib.add_deviceset(DeviceSet("TESTPOINT", "TP", "Test pad for a probe, the signal it reaches as its value",
                                     uservalue=True))
    ds.gate("G$1", tp)
    for d in (1.0, 1.5, 2.0):
        pkg = lib.add_package(P.test_point(d))
        ds.devices.append(Device(pkg.name, pkg, [("G$1", "1", ["1"])], NOTHING_TO_BUY))
    return lib


SUPPLIES = ["GND", "AGND", "PGND", "VCC", "VDD", "VBUS", "VIN", "+3V3", "+5V", "+12V", "-12V", "VEE", "VSS"]
# The supplies drawn as a ground: the bar rather than the arrow.
GROUNDS = ["GND", "AGND", "PGND", "VSS"]
FRAMES = [("A4", 297.0, 210.0), ("A3", 420.0, 297.0), ("LETTER", 279.4, 215.9)]


def supply_frames():
    lib = Library("kelvo-supply", "Supply symbols and drawing frames")
    for name in SUPPLIES:
        sym = lib.add_symbol(Symbol(name))
        if name in GROUNDS:
            sym.draw(wire(-1.905, 0, 1.905, 0, 0.254, 94))
            sym.draw(wire(-1.27, -0.635, 1.27, -0.635, 0.254, 94))
            sym.draw(wire(-0.635, -1.27, 0.635, -1.27, 0.254, 94))
            sym.draw(text(-2.54, -3.302, 1.778, 96, ">VALUE"))
        else:
            sym.draw(wire(0, 0, 0, 1.27, 0.254, 94))
            sym.draw(wire(-1.27, 1.27, 1.27, 1.27, 0.254, 94))
            sym.draw(text(-2.54, 2.032, 1.778, 96, ">VALUE"))
        sym.pin(name, 0, 0, direction="sup", length="point", visible="off")
        ds = lib.add_deviceset(DeviceSet(name, "SUPPLY", "Supply symbol %s: names the net %s" % (name, name)))
        ds.gate("G$1", sym)
        ds.devices.append(Device("", None, [], {"SPICEGROUND": ""} if name == "GND" else None))
    for name, w, h in FRAMES:
        sym = lib.add_symbol(Symbol("FRAME-" + name))
        m = 10.0
        sym.draw(rect_outline(m, m, w - m, h - m, 0.254, 94))
        sym.draw(rect_outline(w - m - 90, m, w - m, m + 20, 0.254, 94))
        sym.draw(wire(w - m - 90, m + 10, w - m, m + 10, 0.254, 94))
        sym.draw(text(w - m - 88, m + 13, 2.54, 94, ">DRAWING_NAME"))
        sym.draw(text(w - m - 88, m + 3, 2.54, 94, ">SHEET"))
        sym.draw(text(w - m - 40, m + 3, 2.54, 94, ">LAST_DATE_TIME"))
        ds = lib.add_deviceset(DeviceSet("FRAME-" + name, "FRAME", "Drawing frame %s (%s x %s mm) with a title block"
                                         % (name, w, h)))
        ds.gate("G$1", sym)
        ds.devices.append(Device("", None, []))
    return lib


def libraries():
    return [passives(), discretes(), ics(), connectors(), supply_frames()]
