// A sheet moved between the top schematic and a module takes all its objects along:
// the plain ones (texts, frames, lines, circles, rectangles) as well as its gates, busses
// and nets; a sheet that holds something a sheet cannot take stays where it is.
#include "editor/drawwindow.h"
#include "file_contents.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "model/parsexml.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace SheetMoveTest {

const char* const Frame = "<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" columns=\"4\" rows=\"3\" layer=\"94\"/>\n";
// The plain objects of the top sheet beside its text, on the Symbols layer.
const char* const PlainObjects = "<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" columns=\"4\" rows=\"3\" layer=\"94\"/>\n"
                                 "<wire x1=\"5\" y1=\"60\" x2=\"25\" y2=\"60\" width=\"0.254\" layer=\"94\"/>\n"
                                 "<circle x=\"50\" y=\"60\" radius=\"2\" width=\"0.254\" layer=\"94\"/>\n"
                                 "<rectangle x1=\"60\" y1=\"58\" x2=\"64\" y2=\"62\" layer=\"94\"/>\n";

// The schematic fixture with the modules of the module fixture, plain objects on its
// first sheet beside its text, a second top sheet with a net, and a text and a frame on
// the module's sheet.
QString TwoContainers()
{
  const QString data = QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/");
  QString text = QString::fromUtf8(ReadFileBytes(data + QStringLiteral("design.sch")));
  QString modules = QString::fromUtf8(ReadFileBytes(data + QStringLiteral("modules.sch")));
  modules = modules.mid(modules.indexOf(QLatin1String("<modules>")));
  modules = modules.left(modules.indexOf(QLatin1String("</modules>")) + 11);
  modules.replace(QStringLiteral("<plain>\n</plain>"), QStringLiteral("<plain>\n<text x=\"1\" y=\"1\" size=\"1.778\" "
                                                                     "layer=\"97\">Module &amp; text</text>\n") +
                                                         QLatin1String(Frame) + QStringLiteral("</plain>"));
  text.replace(QStringLiteral("<parts>\n<part name=\"R1\""), modules + QStringLiteral("<parts>\n<part name=\"R1\""));
  text.replace(QStringLiteral("Fixture &amp; sheet</text>\n"),
               QStringLiteral("Fixture &amp; sheet</text>\n") + QLatin1String(PlainObjects));
  text.replace(QStringLiteral("</sheet>\n</sheets>\n</schematic>"),
               QStringLiteral("</sheet>\n<sheet>\n<plain>\n</plain>\n<instances>\n</instances>\n<busses>\n</busses>\n"
                              "<nets>\n<net name=\"S2\" class=\"0\">\n<segment>\n<wire x1=\"0\" y1=\"0\" x2=\"10\" "
                              "y2=\"0\" width=\"0.1524\" layer=\"91\"/>\n</segment>\n</net>\n</nets>\n</sheet>\n"
                              "</sheets>\n</schematic>"));
  return text;
}

QString XmlOf(const oAny* object)
{
  QString text;
  cXmlWriter writer(&text);
  object->WriteXml(writer);
  return text;
}

// The plain objects of a sheet as its file holds them, in order.
QStringList PlainXml(oSheet* sheet)
{
  QStringList written;
  for (cObjectListIterator it(const_cast<cObjectList&>(sheet->GetChildren())); oAny* child = it.Current(); it.Next())
    written << XmlOf(child);
  return written;
}

struct tTwoContainers {
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> drawing;
  cDrawWindow window;
  tTwoContainers() : drawing(LoadDrawingFromXml(QStringLiteral("t.sch"), TwoContainers(), &report))
  {
    if (drawing)
      window.SetDrawing(drawing.get());
  }
  oSchematic* Schematic() { return drawing->GetSchematic(); }
};

} // namespace SheetMoveTest

using namespace SheetMoveTest;

TEST(SheetMoveBetweenContainers, TheMovedSheetKeepsItsPlainObjects)
{
  const struct {
    const char* what;
    cSheetID from, to;
    // Where the moved sheet ends up.
    cSheetID moved;
    int plainObjects;
  } cases[] = {
      {"from the top into the module", cSheetID(1, QString("")), cSheetID(2, QStringLiteral("AMP")),
       cSheetID(2, QStringLiteral("AMP")), 5},
      {"from the module to the top", cSheetID(1, QStringLiteral("AMP")), cSheetID(2, QString("")),
       cSheetID(2, QString("")), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tTwoContainers fixture;
    ASSERT_TRUE(fixture.drawing) << fixture.report.toStdString();
    ASSERT_TRUE(fixture.report.isEmpty()) << fixture.report.toStdString();
    oSheet* source = fixture.Schematic()->GetSheetByID(c.from);
    ASSERT_TRUE(source);
    const QStringList plain = PlainXml(source);
    ASSERT_EQ(plain.size(), c.plainObjects);
    cSheetID from = c.from, to = c.to;
    fixture.drawing->BeginUndoStep(QStringLiteral("Rearrange sheets"));
    const cSheetID result = fixture.Schematic()->MoveSheet(from, to);
    fixture.drawing->EndUndoStep();
    EXPECT_EQ(result.number, c.moved.number);
    oSheet* moved = fixture.Schematic()->GetSheetByID(c.moved);
    ASSERT_TRUE(moved);
    EXPECT_EQ(PlainXml(moved), plain);
    EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join(QLatin1Char('\n')).toStdString();
    // The file reads back with the objects on the moved sheet.
    QString report;
    const std::unique_ptr<oDrawing> reread(LoadDrawingFromXml(QStringLiteral("t.sch"), fixture.drawing->WriteString(),
                                                               &report));
    ASSERT_TRUE(reread) << report.toStdString();
    EXPECT_EQ(PlainXml(reread->GetSchematic()->GetSheetByID(c.moved)), plain);
    // One undo gives the source back with all it held.
    fixture.window.GetUndoHandler().Undo(false);
    ASSERT_TRUE(fixture.Schematic()->GetSheetByID(c.from));
    EXPECT_EQ(PlainXml(fixture.Schematic()->GetSheetByID(c.from)), plain);
  }
}

TEST(SheetMoveBetweenContainers, ASheetWithAnObjectThatWouldStayBehindIsNotMoved)
{
  // A line on the Nets layer that belongs to no net passes a sheet's copy test only as
  // the member of a net; no file holds one, but an edit could leave one.
  tTwoContainers fixture;
  ASSERT_TRUE(fixture.drawing) << fixture.report.toStdString();
  oSheet* source = fixture.Schematic()->GetSheet(1);
  auto* stray = new oWire(source);
  stray->Set(70 * 320000, 70 * 320000, 80 * 320000, 70 * 320000, 48768, 91, 0);
  source->Insert(stray);
  const QString before = fixture.drawing->WriteString();
  cSheetID from(1, QString("")), to(2, QStringLiteral("AMP"));
  fixture.drawing->BeginUndoStep(QStringLiteral("Rearrange sheets"));
  const cSheetID result = fixture.Schematic()->MoveSheet(from, to);
  fixture.drawing->EndUndoStep();
  EXPECT_EQ(result.number, 0);
  EXPECT_EQ(fixture.Schematic()->GetSheet(1), source);
  EXPECT_EQ(fixture.drawing->WriteString(), before);
  EXPECT_EQ(fixture.answers.Texts(),
            QStringList{QStringLiteral("Sheet .s1 can't be moved: its Wire would be left behind!")});
}
