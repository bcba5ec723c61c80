// What the tests of the text exports share: design fixtures read from XML, the export
// of one object into a file read back, and the lines after the export header.
#pragma once

#include "expnet.h"
#include "file_contents.h"
#include "files.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_part.h"
#include "model/o_schema.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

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

} // namespace ExportFixtures
