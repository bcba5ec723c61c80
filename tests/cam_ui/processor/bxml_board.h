// Boards built in code for the tests of the board exchange document, the exporter run
// over them, and the document read back with Qt's XML reader and xmllint.
#pragma once

#include "cam_ui/processor/bxml.h"
#include "model/o_drawin.h"

#include "../../model/board_file.h"
#include "drill_board.h"
#include "process_runner.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <memory>

namespace BxmlTest {

// Builds small boards as document text, runs the exporter over them and turns the result into
// forms a test can compare. Element, Wire, Signal and their siblings only return markup; Board
// splices it into an empty document and loads it, and Exporter wraps the loaded drawing in a cBxml
// ready for its collecting steps. The drawing is handed over as a raw pointer, so the loaded board
// must stay alive while the exporter is used. Positions in the markup are millimetres, while
// collected data is compared in units: 2 mm is 640000.
constexpr double UnitsPerMm = 320000.0;

// Round through-hole pads, square and round SMDs (with and without stop mask), a hole,
// an outline arc, a pad with a copper polygon as its custom shape and an empty package.
const char* const Library =
    "<libraries>\n<library name=\"lib\">\n<packages>\n"
    "<package name=\"TH\">\n"
    "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
    "<pad name=\"2\" x=\"2\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
    "</package>\n"
    "<package name=\"SQ\">\n"
    "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"2\" dy=\"2\" layer=\"1\" roundness=\"100\"/>\n"
    "</package>\n"
    "<package name=\"NOSTOP\">\n"
    "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"2\" dy=\"1\" layer=\"1\" stop=\"no\"/>\n"
    "</package>\n"
    "<package name=\"SMD\">\n"
    "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"2\" dy=\"1\" layer=\"1\"/>\n"
    "</package>\n"
    "<package name=\"HOLE\">\n"
    "<hole x=\"3\" y=\"0\" drill=\"2\"/>\n"
    "</package>\n"
    "<package name=\"ARC\">\n"
    "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0\" layer=\"20\" curve=\"90\"/>\n"
    "</package>\n"
    "<package name=\"POUR\">\n"
    "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"2.4\" shape=\"round\"/>\n"
    "<polygon width=\"0.2\" layer=\"1\">\n<vertex x=\"-2\" y=\"-1\"/>\n<vertex x=\"2\" y=\"-1\"/>\n"
    "<vertex x=\"2\" y=\"1\"/>\n<vertex x=\"-2\" y=\"1\"/>\n</polygon>\n"
    "</package>\n"
    "<package name=\"EMPTY\">\n"
    "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1\" layer=\"21\"/>\n"
    "</package>\n"
    "</packages>\n</library>\n</libraries>\n";

// The text in extra lands directly behind the closing quote of rot, so it must start with a space.
// Non-empty inside markup turns the self-closing tag into a start and end pair.
inline QString Element(const char* name, const char* package, double x, double y, const char* rotation = "R0",
                       const QString& extra = QString(), const QString& inside = QString())
{
  // Rotation and extra are filled in by one call, so a percent sign in extra is not taken for a
  // place marker. Coordinates get six significant digits: 123.45678 is written as 123.457.
  const QString head = QStringLiteral("<element name=\"%1\" library=\"lib\" package=\"%2\" value=\"\" x=\"%3\" y=\"%4\" "
                                      "rot=\"%5\"%6")
                           .arg(QLatin1String(name), QLatin1String(package))
                           .arg(x)
                           .arg(y)
                           .arg(QLatin1String(rotation), extra);
  if (inside.isEmpty())
    return head + QStringLiteral("/>\n");
  return head + QStringLiteral(">\n") + inside + QStringLiteral("</element>\n");
}

// A wire, an arc with a curve in degrees.
inline QString Wire(double x1, double y1, double x2, double y2, double width, int layer, double curve = 0)
{
  QString text = DrillBoardTest::Wire(x1, y1, x2, y2, width, layer);
  // The attribute is squeezed in before the tag's end, so a curve of 90 turns the closing "/>"
  // into curve="90"/>. A straight wire carries no curve attribute at all.
  if (curve != 0)
    text.replace(QLatin1String("/>\n"), QStringLiteral(" curve=\"%1\"/>\n").arg(curve));
  return text;
}

using DrillBoardTest::Hole;
using DrillBoardTest::Via;

inline QString Circle(double x, double y, double radius, int layer)
{
  return QStringLiteral("<circle x=\"%1\" y=\"%2\" radius=\"%3\" width=\"0\" layer=\"%4\"/>\n")
      .arg(x)
      .arg(y)
      .arg(radius)
      .arg(layer);
}

inline QString Rectangle(double x1, double y1, double x2, double y2, int layer = 20)
{
  return DrillBoardTest::Outline(x1, y1, x2, y2, layer);
}

inline QString ContactRef(const char* element, const char* pad)
{
  return QStringLiteral("<contactref element=\"%1\" pad=\"%2\"/>\n").arg(QLatin1String(element), QLatin1String(pad));
}

inline QString Signal(const QString& name, const QString& contents)
{
  // Only the name is escaped. The contents are markup already and are appended after the
  // substitution, so percent signs in them stay as they are.
  return QStringLiteral("<signal name=\"%1\">\n").arg(name.toHtmlEscaped()) + contents + QStringLiteral("</signal>\n");
}

using DrillBoardTest::Polygon;

// A board of the test library; activeInner names the inner layers switched on.
inline BoardFileTest::tLoadedBoard Board(const QString& elements, const QString& signalText,
                                         const QString& plain = QString(), const QList<int>& activeInner = {},
                                         const QString& library = QString::fromLatin1(Library))
{
  // Each replacement needs the empty section exactly as spelled here, line breaks included;
  // otherwise nothing is replaced and that part is silently left out. The library text replaces
  // its whole section and so brings its own libraries tags, while the other three are wrapped
  // here.
  QString text = BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n") + plain + QStringLiteral("</plain>\n"));
    body.replace(QLatin1String("<libraries>\n</libraries>\n"), library);
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n") + elements + QStringLiteral("</elements>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n") + signalText + QStringLiteral("</signals>\n"));
    return body;
  });
  for (int layer = 2; layer <= 15; ++layer) {
    // The closing quote belongs to the search text, so that layer 2 does not match layer 20.
    const QString number = QStringLiteral("<layer number=\"%1\" ").arg(layer);
    const int at = text.indexOf(number);
    if (at < 0)
      continue;
    const int end = text.indexOf(QLatin1Char('>'), at);
    QString line = text.mid(at, end - at);
    const bool on = activeInner.contains(layer);
    // Whatever the tag said before, the two replacements end in the wanted state. Switched on, the
    // first changes nothing and the second turns no into yes; switched off, the first turns yes
    // into no and the second changes nothing.
    line.replace(QLatin1String("active=\"yes\""), on ? QLatin1String("active=\"yes\"") : QLatin1String("active=\"no\""));
    line.replace(QLatin1String("active=\"no\""), on ? QLatin1String("active=\"yes\"") : QLatin1String("active=\"no\""));
    // The length is that of the old tag, since yes and no differ in length.
    text.replace(at, end - at, line);
  }
  return BoardFileTest::LoadBoard(text);
}

// The exporter over a loaded board, with its own configuration.
struct tExport {
  // Declared before the exporter, which holds a pointer to it: members are destroyed in reverse
  // order, so the configuration outlives the exporter.
  tBxmlConfig config;
  std::unique_ptr<cBxml> exporter;
  cBxmlBoard& Data() const { return *exporter->GetBoard(); }
};

inline std::unique_ptr<tExport> Exporter(const BoardFileTest::tLoadedBoard& loaded, bool individual = false,
                                         bool elements = false, const QString& revision = QString())
{
  // On the heap, the configuration keeps its address when the returned pointer is moved.
  auto run = std::make_unique<tExport>();
  run->config.signalsOnIndividualLayers = individual;
  run->config.elementsOutline = elements;
  run->exporter = std::make_unique<cBxml>(loaded.drawing.get(), &run->config, revision);
  return run;
}

// One element of a parsed document.
struct tXmlElement {
  QString name;
  QMap<QString, QString> attributes;
  int depth = 0;
};

// The document as Qt reads it; the error text is empty when it is well-formed.
inline QList<tXmlElement> ParseDocument(const QByteArray& document, QString* error)
{
  QList<tXmlElement> found;
  QXmlStreamReader reader(document);
  int depth = 0;
  // A parse error ends the loop too, so a malformed document still returns the elements read
  // before the error.
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      tXmlElement element;
      element.name = reader.name().toString();
      // The root has depth 0 and its children 1; siblings share a depth because a self-closing tag
      // also reports an end element.
      element.depth = depth++;
      for (const QXmlStreamAttribute& attribute : reader.attributes())
        element.attributes.insert(attribute.name().toString(), attribute.value().toString());
      found << element;
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  if (error)
    *error = reader.hasError() ? reader.errorString() : QString();
  return found;
}

// xmllint's verdict on the document written to a file of the folder.
inline QString LintDocument(const QTemporaryDir& folder, const QByteArray& document, const QString& name)
{
  const QString path = folder.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return QStringLiteral("cannot write ") + path;
  file.write(document);
  // Closing flushes the buffered bytes, which xmllint needs to find in the file.
  file.close();
  return XmlLintErrors(path);
}

// Everything collected, as text: equal texts mean equal data.
inline QString DescribeCollected(const cBxmlBoard& data)
{
  // Covers group names, polygons and circles, not the raw outline objects or colours. Lines follow
  // the order of the containers, so the same shapes collected in another order give a different
  // text.
  QStringList lines;
  for (const QVariant& group : data.GetGroupNames())
    lines << QStringLiteral("group ") + group.toString();
  for (const auto& group : data.GetPolygonGroups())
    for (const tBxmlPolygon& polygon : group.second) {
      QStringList points;
      // A vertex without a bulge entry counts as straight, 0. Seventeen significant digits keep
      // any two different bulges apart in the text.
      for (size_t i = 0; i < polygon.vertices.size(); ++i)
        points << QStringLiteral("%1,%2,%3")
                      .arg(polygon.vertices[i].X)
                      .arg(polygon.vertices[i].Y)
                      .arg(i < polygon.bulges.size() ? polygon.bulges[i] : 0.0, 0, 'g', 17);
      lines << group.first.toString() + QLatin1Char(' ') + polygon.groupName.toString() + QLatin1Char(' ') +
                   points.join(QLatin1Char(' '));
    }
  for (const auto& group : data.GetCircleGroups())
    for (const tBxmlCircle& circle : group.second)
      lines << QStringLiteral("%1 circle %2 %3 %4").arg(group.first.toString()).arg(circle.x).arg(circle.y).arg(circle.diameter);
  return lines.join(QLatin1Char('\n'));
}

} // namespace BxmlTest
