// What the tests of the text exports share: design fixtures read from XML, the export
// of one object into a file read back, and the lines after the export header.
#pragma once

#include "print/expnet.h"
#include "file_contents.h"
#include "files.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_part.h"
#include "model/o_schema.h"

#include <QByteArray>
#include <QList>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace ExportFixtures {

inline QString FixturePath(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/data/expnet/") + QLatin1String(name);
}

// The drawing of the text; a file that does not read cleanly fails the test.
inline std::unique_ptr<oDrawing> Read(const QString& fileName, const QByteArray& xml)
{
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(fileName, QString::fromUtf8(xml), &report));
  EXPECT_TRUE(drawing) << report.toStdString();
  EXPECT_TRUE(report.isEmpty()) << report.toStdString();
  return drawing;
}

inline std::unique_ptr<oDrawing> ReadFixture(const char* name)
{
  return Read(QLatin1String(name), ReadFileBytes(FixturePath(name)));
}

// The start of a design file up to its layers: the grid in the unit, the layers given
// as number and name.
inline QByteArray DrawingHead(const char* unit, std::initializer_list<const char*> layers)
{
  QByteArray xml = QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n<kelvo version=\"9.6.2\">\n"
      "<drawing>\n<settings>\n<setting alwaysvectorfont=\"no\"/>\n</settings>\n");
  xml += QStringLiteral("<grid distance=\"1\" unitdist=\"%1\" unit=\"%1\" style=\"lines\" multiple=\"1\" display=\"no\" "
                        "altdistance=\"0.1\" altunitdist=\"%1\" altunit=\"%1\"/>\n")
             .arg(QLatin1String(unit))
             .toUtf8();
  xml += "<layers>\n";
  for (const char* layer : layers)
    xml += QByteArray("<layer number=\"") + layer + "\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n";
  return xml + "</layers>\n";
}

// One element of a board fixture; its package is one of those of BoardXml.
struct tBoardElement {
  const char* name;
  const char* value;
  const char* package;
  const char* x;
  const char* y;
  const char* rotation;
  bool populate;
};
// One contact of a signal.
struct tBoardContact {
  const char* signal;
  const char* element;
  const char* pad;
};

// A board with the elements and signals, its grid in the unit, the variant current when
// one is named. Packages: R0805 (SMDs 1 and 2), P3 (pads 10, 2, 1 in that order), AB
// (SMDs B1, A1), LOGO (a line only).
inline QByteArray BoardXml(const std::vector<tBoardElement>& elements, const std::vector<tBoardContact>& contacts = {},
                           const char* unit = "mm", const char* variant = "")
{
  QByteArray xml = DrawingHead(unit, {"1\" name=\"Top", "16\" name=\"Bottom", "17\" name=\"Pads", "21\" name=\"tPlace"});
  xml += "<board>\n<plain>\n</plain>\n<libraries>\n<library name=\"fix\">\n<packages>\n"
         "<package name=\"R0805\">\n"
         "<smd name=\"1\" x=\"-0.95\" y=\"0\" dx=\"1.3\" dy=\"1.5\" layer=\"1\"/>\n"
         "<smd name=\"2\" x=\"0.95\" y=\"0\" dx=\"1.3\" dy=\"1.5\" layer=\"1\"/>\n</package>\n"
         "<package name=\"P3\">\n<pad name=\"10\" x=\"0\" y=\"0\" drill=\"0.8\"/>\n"
         "<pad name=\"2\" x=\"2.54\" y=\"0\" drill=\"0.8\"/>\n<pad name=\"1\" x=\"5.08\" y=\"0\" drill=\"0.8\"/>\n"
         "</package>\n"
         "<package name=\"AB\">\n<smd name=\"B1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
         "<smd name=\"A1\" x=\"2\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n</package>\n"
         "<package name=\"LOGO\">\n<wire x1=\"0\" y1=\"0\" x2=\"5\" y2=\"0\" width=\"0.2\" layer=\"21\"/>\n</package>\n"
         "</packages>\n</library>\n</libraries>\n<attributes>\n</attributes>\n<variantdefs>\n";
  if (*variant)
    xml += QByteArray("<variantdef name=\"") + variant + "\" current=\"yes\"/>\n";
  xml += "</variantdefs>\n<classes>\n<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n"
         "</classes>\n<elements>\n";
  for (const tBoardElement& e : elements)
    xml += QStringLiteral("<element name=\"%1\" library=\"fix\" package=\"%2\" value=\"%3\" x=\"%4\" y=\"%5\"%6%7/>\n")
               .arg(QLatin1String(e.name), QLatin1String(e.package), QString::fromUtf8(e.value), QLatin1String(e.x),
                    QLatin1String(e.y),
                    *e.rotation ? QStringLiteral(" rot=\"%1\"").arg(QLatin1String(e.rotation)) : QString(),
                    e.populate ? QString() : QStringLiteral(" populate=\"no\""))
               .toUtf8();
  xml += "</elements>\n<signals>\n";
  QByteArray signal;
  for (const tBoardContact& c : contacts) {
    if (signal != c.signal) {
      if (!signal.isEmpty())
        xml += "</signal>\n";
      signal = c.signal;
      xml += QByteArray("<signal name=\"") + c.signal + "\">\n";
    }
    xml += QByteArray("<contactref element=\"") + c.element + "\" pad=\"" + c.pad + "\"/>\n";
  }
  if (!signal.isEmpty())
    xml += "</signal>\n";
  xml += "</signals>\n</board>\n</drawing>\n</kelvo>\n";
  return xml;
}

// A schematic of one empty sheet.
inline QByteArray EmptySchematicXml()
{
  return QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n<kelvo version=\"9.6.2\">\n"
      "<drawing>\n<settings>\n<setting alwaysvectorfont=\"no\"/>\n</settings>\n"
      "<grid distance=\"0.1\" unitdist=\"inch\" unit=\"inch\" style=\"lines\" multiple=\"1\" display=\"no\" "
      "altdistance=\"0.01\" altunitdist=\"inch\" altunit=\"inch\"/>\n"
      "<layers>\n<layer number=\"91\" name=\"Nets\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n</layers>\n"
      "<schematic>\n<libraries>\n</libraries>\n<attributes>\n</attributes>\n<variantdefs>\n</variantdefs>\n"
      "<classes>\n<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n</classes>\n"
      "<parts>\n</parts>\n<sheets>\n<sheet>\n<plain>\n</plain>\n<instances>\n</instances>\n<busses>\n</busses>\n"
      "<nets>\n</nets>\n</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
}

// A library drawing of the library element's content (packages, symbols, device sets),
// its grid in the unit, with the layers named.
inline QByteArray LibraryXml(const QByteArray& content, const char* unit = "mm",
                             std::initializer_list<const char*> layers = {"1\" name=\"Top", "94\" name=\"Symbols"})
{
  return DrawingHead(unit, layers) + "<library>\n" + content + "</library>\n</drawing>\n</kelvo>\n";
}

// A file holds no part without a placed gate: such a part, a copy of the device and
// technology of another, is made in memory.
inline oPart* AddUnplacedPart(oSchematic* schematic, const QString& name, const QString& like)
{
  const oPart* model = schematic->FindPart(like);
  EXPECT_NE(model, nullptr);
  if (!model)
    return nullptr;
  auto* part = new oPart(schematic);
  part->Init(name, QString(), model->GetDevice(), model->GetOwnTechnology(), nullptr);
  schematic->Insert(part);
  return part;
}

// Runs the writer on a new file as EXPORT does and answers what the file holds.
template <class Writer, class Object>
QByteArray ExportToBytes(Writer writer, Object* object, bool* written = nullptr)
{
  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("export.txt"));
  cFile file(path, "wt");
  EXPECT_NE(file.stream, nullptr);
  const bool done = writer(file, object);
  EXPECT_EQ(file.Close(), 0);
  if (written)
    *written = done;
  return ReadFileBytes(path);
}

// The lines of the file, the last line end included as an empty last entry.
inline QStringList Lines(const QByteArray& bytes)
{
  return QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'));
}

// The six header lines with their comment prefix, the date left out; what follows them.
inline QStringList CheckHeader(const QByteArray& bytes, const QString& title, const QString& source,
                               const QString& prefix)
{
  QStringList lines = Lines(bytes);
  EXPECT_GE(lines.size(), 6);
  if (lines.size() < 6)
    return {};
  EXPECT_EQ(lines[0], prefix + title);
  EXPECT_EQ(lines[1], prefix);
  EXPECT_TRUE(lines[2].startsWith(prefix + QStringLiteral("Exported from ") + source + QStringLiteral(" at ")))
      << lines[2].toStdString();
  EXPECT_EQ(lines[3], prefix);
  EXPECT_TRUE(lines[4].startsWith(prefix + QStringLiteral("KELVO Version "))) << lines[4].toStdString();
  EXPECT_EQ(lines[5], prefix);
  return lines.mid(6);
}

// What follows the header, as one text.
inline QString Body(const QByteArray& bytes)
{
  return QStringList(Lines(bytes).mid(6)).join(QLatin1Char('\n'));
}

// ---- Schematics for the SPICE netlist ----

// One part of a SPICE schematic: its device set of SpiceLibraryXml, its value, and what
// the part element holds (attributes, a mapping of its own).
struct tSpicePart {
  const char* name;
  const char* deviceSet;
  const char* value;
  const char* body;
};
// One net and its pins, each "part pin" of the part's gate G$1; a segment's further
// content (probes) in extra.
struct tSpiceNet {
  const char* name;
  std::vector<const char*> pins;
  const char* extra;
};

// The library of the SPICE schematics. R: resistor mapped in the library; V: voltage
// source (+ and -); GROUND: a supply symbol carrying SPICEGROUND; NMOS: three pins D G S
// with the library model NFET (the reader takes the prefix in upper case); FET: the same
// pins with a prefix of the part's attributes; DIODE: the library model DMOD; USER: two
// pins whose model, prefix and extra text are the part's attributes; HALF: a mapping of
// pin 1 only; RAW: no mapping at all. R and V have packages, so the netlist lists them.
inline QByteArray SpiceLibraryXml()
{
  const auto gate = [](const char* symbol) {
    return QByteArray("<gates>\n<gate name=\"G$1\" symbol=\"") + symbol + "\" x=\"0\" y=\"0\"/>\n</gates>\n";
  };
  const auto device = [](const char* package, const char* connects, const char* technology = "") {
    QByteArray xml = "<devices>\n<device name=\"\"";
    if (*package)
      xml += QByteArray(" package=\"") + package + "\"";
    xml += ">\n";
    if (*connects)
      xml += QByteArray("<connects>\n") + connects + "</connects>\n";
    return xml + "<technologies>\n<technology name=\"\">\n" + technology + "</technology>\n</technologies>\n</device>\n"
                 "</devices>\n";
  };
  const auto mapping = [](const char* prefix, std::initializer_list<std::pair<const char*, int>> pins,
                          const char* model = "", const char* text = "", const char* flags = "") {
    QByteArray xml = QByteArray("<spice>\n<pinmapping") + flags;
    if (*prefix)
      xml += QByteArray(" spiceprefix=\"") + prefix + "\"";
    xml += ">\n";
    for (const auto& pin : pins)
      xml += QByteArray("<pinmap gate=\"G$1\" pin=\"") + pin.first + "\" pinorder=\"" + QByteArray::number(pin.second) +
             "\"/>\n";
    xml += "</pinmapping>\n";
    if (*model)
      xml += QByteArray("<model name=\"") + model + "\">" + text + "</model>\n";
    return xml + "</spice>\n";
  };
  const char* twoPads = "<connect gate=\"G$1\" pin=\"1\" pad=\"1\"/>\n<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>\n";
  QByteArray xml =
      "<library name=\"sim\">\n<packages>\n<package name=\"TWO\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\"/>\n"
      "<pad name=\"2\" x=\"2.54\" y=\"0\" drill=\"0.8\"/>\n</package>\n</packages>\n<symbols>\n"
      "<symbol name=\"R\">\n<pin name=\"1\" x=\"-5.08\" y=\"0\" length=\"short\" direction=\"pas\"/>\n"
      "<pin name=\"2\" x=\"5.08\" y=\"0\" length=\"short\" direction=\"pas\" rot=\"R180\"/>\n</symbol>\n"
      "<symbol name=\"VS\">\n<pin name=\"+\" x=\"0\" y=\"5.08\" length=\"short\" direction=\"pas\"/>\n"
      "<pin name=\"-\" x=\"0\" y=\"-5.08\" length=\"short\" direction=\"pas\"/>\n</symbol>\n"
      "<symbol name=\"SUP\">\n<pin name=\"GND\" x=\"0\" y=\"0\" visible=\"off\" length=\"point\" direction=\"sup\"/>\n"
      "</symbol>\n"
      "<symbol name=\"FET\">\n<pin name=\"D\" x=\"0\" y=\"5.08\" length=\"short\" direction=\"pas\"/>\n"
      "<pin name=\"G\" x=\"-5.08\" y=\"0\" length=\"short\" direction=\"pas\"/>\n"
      "<pin name=\"S\" x=\"0\" y=\"-5.08\" length=\"short\" direction=\"pas\"/>\n</symbol>\n"
      "<symbol name=\"AC\">\n<pin name=\"A\" x=\"-5.08\" y=\"0\" length=\"short\" direction=\"pas\"/>\n"
      "<pin name=\"C\" x=\"5.08\" y=\"0\" length=\"short\" direction=\"pas\" rot=\"R180\"/>\n</symbol>\n"
      "</symbols>\n<devicesets>\n";
  const auto set = [&](const char* name, const char* prefix, const QByteArray& body) {
    xml += QByteArray("<deviceset name=\"") + name + "\" prefix=\"" + prefix + "\" uservalue=\"yes\">\n" + body +
           "</deviceset>\n";
  };
  set("R", "R", gate("R") + device("TWO", twoPads) + mapping("R", {{"1", 1}, {"2", 2}}));
  set("V", "V",
      gate("VS") +
          device("TWO", "<connect gate=\"G$1\" pin=\"+\" pad=\"1\"/>\n<connect gate=\"G$1\" pin=\"-\" pad=\"2\"/>\n") +
          mapping("V", {{"+", 1}, {"-", 2}}));
  set("GROUND", "GND", gate("SUP") + device("", "", "<attribute name=\"SPICEGROUND\" value=\"\"/>\n"));
  set("NMOS", "M", gate("FET") + device("", "") +
                       mapping("m", {{"D", 1}, {"G", 2}, {"S", 3}}, "NFET", ".model NFET NMOS (VTO=1)"));
  set("DIODE", "D", gate("AC") + device("", "") + mapping("D", {{"A", 1}, {"C", 2}}, "DMOD", ".MODEL DMOD D (IS=1e-14)"));
  set("USER", "U", gate("R") + device("", "") + mapping("", {{"1", 1}, {"2", 2}}, "", "", " isusermap=\"yes\""));
  set("FET", "M", gate("FET") + device("", "") + mapping("", {{"D", 1}, {"G", 2}, {"S", 3}}, "", "", " isusermap=\"yes\""));
  set("HALF", "R", gate("R") + device("", "") + mapping("R", {{"1", 1}}));
  set("RAW", "R", gate("R") + device("", ""));
  return xml + "</devicesets>\n</library>\n";
}

// A schematic of one sheet with the parts (each placed once) and nets; plain holds the
// sheet's plain objects.
inline QByteArray SpiceSchematicXml(const std::vector<tSpicePart>& parts, const std::vector<tSpiceNet>& nets,
                                    const char* plain = "")
{
  QByteArray xml = DrawingHead("inch", {"91\" name=\"Nets", "94\" name=\"Symbols", "95\" name=\"Names",
                                        "96\" name=\"Values", "97\" name=\"Info"});
  xml += "<schematic>\n<libraries>\n" + SpiceLibraryXml() +
         "</libraries>\n<attributes>\n</attributes>\n<variantdefs>\n</variantdefs>\n<classes>\n"
         "<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n</classes>\n<parts>\n";
  for (const tSpicePart& part : parts) {
    xml += QByteArray("<part name=\"") + part.name + "\" library=\"sim\" deviceset=\"" + part.deviceSet +
           "\" device=\"\"";
    if (*part.value)
      xml += QByteArray(" value=\"") + part.value + "\"";
    xml += *part.body ? QByteArray(">\n") + part.body + "</part>\n" : QByteArray("/>\n");
  }
  xml += QByteArray("</parts>\n<sheets>\n<sheet>\n<plain>\n") + plain + "</plain>\n<instances>\n";
  int index = 0;
  for (const tSpicePart& part : parts) {
    xml += QByteArray("<instance part=\"") + part.name + "\" gate=\"G$1\" x=\"" + QByteArray::number(index % 100 * 5) +
           "\" y=\"" + QByteArray::number(index / 100 * 5) + "\"/>\n";
    ++index;
  }
  xml += "</instances>\n<busses>\n</busses>\n<nets>\n";
  for (const tSpiceNet& net : nets) {
    xml += QByteArray("<net name=\"") + net.name + "\" class=\"0\">\n<segment>\n";
    for (const char* pin : net.pins) {
      const QList<QByteArray> words = QByteArray(pin).split(' ');
      xml += "<pinref part=\"" + words.value(0) + "\" gate=\"G$1\" pin=\"" + words.value(1) + "\"/>\n";
    }
    xml += QByteArray(net.extra) + "</segment>\n</net>\n";
  }
  return xml + "</nets>\n</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n";
}

// A divider: V1 of 10 V across R1 and R2 of 1k each, OUT between them, a ground part.
inline QByteArray DividerSchematicXml()
{
  return SpiceSchematicXml({{"V1", "V", "10", ""}, {"R1", "R", "1k", ""}, {"R2", "R", "1k", ""}, {"GND1", "GROUND", "", ""}},
                           {{"IN", {"V1 +", "R1 1"}, ""}, {"OUT", {"R1 2", "R2 1"}, ""},
                            {"GND", {"V1 -", "R2 2", "GND1 GND"}, ""}});
}

} // namespace ExportFixtures
