// Hand-written schematics from which the tests build boards: one library with
// resistors, a multi-gate part, supply and external devices, and the designs made of
// them.
#pragma once

#include <QLatin1String>
#include <QString>

namespace Sch2BrdFixture {

// Library "lib": package P (pads 1 and 2), package Q (pads 10, 2, 1, 3 and 4 in that
// order), symbol R (pins 1 and 2), symbol SUP (a supply pin VCC), symbol PWR (a power
// pin VCC). Device set R: -T on P with both pins, -U on P with pin 2 left without pad,
// -N without package. Device set VCC: a supply symbol. Device set EXT: external, no
// package. Device set Q on Q: gate A (R, pin 1 to pads 1 2 10 in mode "any", pin 2 to
// pad 3), gate P (PWR, VCC to pad 4).
inline QString Library()
{
  return QStringLiteral(
      "<libraries>\n<library name=\"lib\">\n<packages>\n"
      "<package name=\"P\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"2\" layer=\"1\"/>\n"
      "<smd name=\"2\" x=\"0\" y=\"-3\" dx=\"1\" dy=\"2\" layer=\"1\"/>\n</package>\n"
      "<package name=\"Q\">\n<smd name=\"10\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
      "<smd name=\"2\" x=\"2\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
      "<smd name=\"1\" x=\"4\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
      "<smd name=\"3\" x=\"6\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
      "<smd name=\"4\" x=\"8\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n</package>\n"
      "</packages>\n<symbols>\n"
      "<symbol name=\"R\">\n<pin name=\"1\" x=\"-5.08\" y=\"0\"/>\n<pin name=\"2\" x=\"5.08\" "
      "y=\"0\"/>\n</symbol>\n"
      "<symbol name=\"SUP\">\n<pin name=\"VCC\" x=\"0\" y=\"0\" direction=\"sup\"/>\n</symbol>\n"
      "<symbol name=\"PWR\">\n<pin name=\"VCC\" x=\"0\" y=\"0\" direction=\"pwr\"/>\n</symbol>\n"
      "</symbols>\n<devicesets>\n"
      "<deviceset name=\"R\" prefix=\"R\">\n<gates>\n<gate name=\"G$1\" symbol=\"R\" x=\"0\" "
      "y=\"0\"/>\n</gates>\n<devices>\n"
      "<device name=\"-T\" package=\"P\">\n<connects>\n<connect gate=\"G$1\" pin=\"1\" pad=\"1\"/>\n"
      "<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>\n</connects>\n<technologies>\n<technology name=\"\"/>\n"
      "</technologies>\n</device>\n"
      "<device name=\"-U\" package=\"P\">\n<connects>\n<connect gate=\"G$1\" pin=\"1\" "
      "pad=\"1\"/>\n</connects>\n"
      "<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n"
      "<device name=\"-N\">\n<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n"
      "</devices>\n</deviceset>\n"
      "<deviceset name=\"VCC\">\n<gates>\n<gate name=\"VCC\" symbol=\"SUP\" x=\"0\" "
      "y=\"0\"/>\n</gates>\n<devices>\n"
      "<device name=\"\">\n<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n"
      "</devices>\n</deviceset>\n"
      "<deviceset name=\"EXT\">\n<gates>\n<gate name=\"G$1\" symbol=\"R\" x=\"0\" "
      "y=\"0\"/>\n</gates>\n<devices>\n"
      "<device name=\"\">\n<technologies>\n<technology name=\"\">\n"
      "<attribute name=\"_EXTERNAL_\" value=\"\"/>\n</technology>\n</technologies>\n</device>\n"
      "</devices>\n</deviceset>\n"
      "<deviceset name=\"Q\" prefix=\"Q\">\n<gates>\n<gate name=\"A\" symbol=\"R\" x=\"0\" y=\"0\"/>\n"
      "<gate name=\"P\" symbol=\"PWR\" x=\"0\" y=\"10.16\" addlevel=\"request\"/>\n</gates>\n<devices>\n"
      "<device name=\"\" package=\"Q\">\n<connects>\n"
      "<connect gate=\"A\" pin=\"1\" pad=\"1 2 10\" route=\"any\"/>\n<connect gate=\"A\" pin=\"2\" "
      "pad=\"3\"/>\n"
      "<connect gate=\"P\" pin=\"VCC\" pad=\"4\"/>\n</connects>\n"
      "<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n"
      "</devices>\n</deviceset>\n"
      "</devicesets>\n</library>\n</libraries>\n");
}

inline QString SchematicText(const QString& extra, const QString& parts, const QString& sheets)
{
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n"
                        "<schematic>\n") +
         Library() + extra + QStringLiteral("<parts>\n") + parts + QStringLiteral("</parts>\n<sheets>\n") +
         sheets + QStringLiteral("</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
}

inline QString Part(const char* name, const char* set, const char* device)
{
  return QStringLiteral("<part name=\"%1\" library=\"lib\" deviceset=\"%2\" device=\"%3\"/>\n")
      .arg(QLatin1String(name), QLatin1String(set), QLatin1String(device));
}

inline QString Instance(const char* part, const char* gate, int x)
{
  return QStringLiteral("<instance part=\"%1\" gate=\"%2\" x=\"%3\" y=\"0\"/>\n")
      .arg(QLatin1String(part), QLatin1String(gate))
      .arg(x);
}

inline QString PinRef(const char* part, const char* gate, const char* pin)
{
  return QStringLiteral("<pinref part=\"%1\" gate=\"%2\" pin=\"%3\"/>\n")
      .arg(QLatin1String(part), QLatin1String(gate), QLatin1String(pin));
}

inline QString Net(const char* name, int netClass, const QString& pinRefs)
{
  return QStringLiteral("<net name=\"%1\" class=\"%2\">\n<segment>\n")
             .arg(QLatin1String(name))
             .arg(netClass) +
         pinRefs + QStringLiteral("</segment>\n</net>\n");
}

inline QString Sheet(const QString& instances, const QString& nets)
{
  return QStringLiteral("<sheet>\n<instances>\n") + instances + QStringLiteral("</instances>\n<nets>\n") +
         nets + QStringLiteral("</nets>\n</sheet>\n");
}

// R1, R2 and R10 wired in N1 and N2; Q1 with gate A on sheet 1 beside the supply VCC
// wired into +5V, Q4 with gate A alone on sheet 2; the external X1 alone in N3; S1 the
// supply symbol. Load adds Q3, of Q1's device, with no gate placed anywhere.
inline QString Design()
{
  const QString parts = Part("R1", "R", "-T") + Part("R2", "R", "-T") + Part("R10", "R", "-T") +
                        Part("Q1", "Q", "") + Part("Q4", "Q", "") + Part("S1", "VCC", "") +
                        Part("X1", "EXT", "");
  const QString sheet1 =
      Sheet(Instance("R1", "G$1", 0) + Instance("R2", "G$1", 20) + Instance("R10", "G$1", 40) +
                Instance("Q1", "A", 60) + Instance("S1", "VCC", 80) + Instance("X1", "G$1", 100),
            Net("N1", 0, PinRef("R1", "G$1", "1") + PinRef("R2", "G$1", "1") + PinRef("Q1", "A", "1")) +
                Net("N2", 1, PinRef("R1", "G$1", "2") + PinRef("R10", "G$1", "1")) +
                Net("N3", 0, PinRef("X1", "G$1", "1")) + Net("+5V", 0, PinRef("S1", "VCC", "VCC")));
  const QString sheet2 = Sheet(Instance("Q4", "A", 0), QString());
  const QString classes =
      QStringLiteral("<variantdefs>\n<variantdef name=\"LOW\"/>\n"
                     "<variantdef name=\"HIGH\" current=\"yes\"/>\n</variantdefs>\n<classes>\n<class "
                     "number=\"0\" name=\"default\" width=\"0\" drill=\"0\"/>\n"
                     "<class number=\"1\" name=\"power\" width=\"0.5\" drill=\"0\"/>\n</classes>\n");
  return SchematicText(classes, parts, sheet1 + sheet2);
}

// Module M holds R1 and R2 joined by its net L; the top sheet places it twice (A and
// B) beside the top-level part R5.
inline QString ModuleDesign()
{
  const QString module =
      QStringLiteral("<modules>\n<module name=\"M\" dx=\"30.48\" dy=\"20.32\">\n<parts>\n") +
      Part("R1", "R", "-T") + Part("R2", "R", "-T") + QStringLiteral("</parts>\n<sheets>\n") +
      Sheet(Instance("R1", "G$1", 0) + Instance("R2", "G$1", 20),
            Net("L", 0, PinRef("R1", "G$1", "1") + PinRef("R2", "G$1", "1"))) +
      QStringLiteral("</sheets>\n</module>\n</modules>\n");
  const QString top =
      QStringLiteral("<sheet>\n<moduleinsts>\n<moduleinst name=\"A\" module=\"M\" x=\"0\" y=\"50.8\"/>\n"
                     "<moduleinst name=\"B\" module=\"M\" x=\"50.8\" y=\"50.8\"/>\n</moduleinsts>\n"
                     "<instances>\n") +
      Instance("R5", "G$1", 0) + QStringLiteral("</instances>\n</sheet>\n");
  return SchematicText(module, Part("R5", "R", "-T"), top);
}

} // namespace Sch2BrdFixture
