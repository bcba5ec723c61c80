// ERC: the passes over the drawn geometry of the sheets (junction dots, wire ends, pin
// and port lines, segment pieces, references nothing visibly reaches). Each row is a
// small schematic file written by hand and the exact findings its pass must give, in
// order; the whole run is checked on a schematic with one fault per pass.
#include "commands/d_erc.h"

#include "Document/DocumentManager.h"
#include "checks/erc.h"
#include "editor/editorwindow.h"
#include "file_windows.h"
#include "filelocation.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include "command_window.h"
#include "erc_list_reset.h"
#include "file_contents.h"
#include "activity_timer.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace erc_geometry_test {

// The library every fixture shares. Symbol S: pin P at its origin, length short (2.54
// mm) pointing along +x. PT: pin P of length point. Q: pins 1, 2 and 3 of length point
// at x 0, 5.08 and 10.16. GND: one supply pin GND of length point. All pins are pas
// unless said otherwise.
const char* kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
    "<kelvo version=\"9.6.2\">\n<drawing>\n<settings>\n<setting alwaysvectorfont=\"no\"/>\n</settings>\n"
    "<grid distance=\"0.1\" unitdist=\"inch\" unit=\"inch\" style=\"lines\" multiple=\"1\" display=\"no\" "
    "altdistance=\"0.01\" altunitdist=\"inch\" altunit=\"inch\"/>\n<layers>\n"
    "<layer number=\"90\" name=\"Modules\" color=\"5\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"91\" name=\"Nets\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"92\" name=\"Busses\" color=\"1\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"94\" name=\"Symbols\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"95\" name=\"Names\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "</layers>\n<schematic>\n<libraries>\n<library name=\"erc\">\n<packages>\n</packages>\n<symbols>\n"
    "<symbol name=\"S\">\n<pin name=\"P\" x=\"0\" y=\"0\" length=\"short\" direction=\"pas\"/>\n</symbol>\n"
    "<symbol name=\"PT\">\n<pin name=\"P\" x=\"0\" y=\"0\" length=\"point\" direction=\"pas\"/>\n</symbol>\n"
    "<symbol name=\"Q\">\n<pin name=\"1\" x=\"0\" y=\"0\" length=\"point\" direction=\"pas\"/>\n"
    "<pin name=\"2\" x=\"5.08\" y=\"0\" length=\"point\" direction=\"pas\"/>\n"
    "<pin name=\"3\" x=\"10.16\" y=\"0\" length=\"point\" direction=\"pas\"/>\n</symbol>\n"
    "<symbol name=\"GND\">\n<pin name=\"GND\" x=\"0\" y=\"0\" length=\"point\" direction=\"sup\"/>\n</symbol>\n"
    "</symbols>\n<devicesets>\n"
    "<deviceset name=\"S\">\n<gates>\n<gate name=\"G$1\" symbol=\"S\" x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n"
    "<device name=\"\">\n<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n"
    "</deviceset>\n"
    "<deviceset name=\"PT\">\n<gates>\n<gate name=\"G$1\" symbol=\"PT\" x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n"
    "<device name=\"\">\n<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n"
    "</deviceset>\n"
    "<deviceset name=\"Q\">\n<gates>\n<gate name=\"G$1\" symbol=\"Q\" x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n"
    "<device name=\"\">\n<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n"
    "</deviceset>\n"
    "<deviceset name=\"GND\">\n<gates>\n<gate name=\"G$1\" symbol=\"GND\" x=\"0\" y=\"0\"/>\n</gates>\n"
    "<devices>\n<device name=\"\">\n<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n"
    "</devices>\n</deviceset>\n"
    "</devicesets>\n</library>\n</libraries>\n<attributes>\n</attributes>\n<variantdefs>\n</variantdefs>\n"
    "<classes>\n<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n</classes>\n";

// Module M: a frame 20.32 by 10.16 mm with net port IN on the left side and bus port
// D[0..1] on the right, both at coordinate 0: placed at (X, Y) without rotation their
// lines run from (X - 15.24, Y) to (X - 10.16, Y) and from (X + 15.24, Y) to
// (X + 10.16, Y).
QString Module(const QString& sheets, const QString& parts = QString())
{
  // The markers are numbered by argument, not by place: parts stand before sheets in the file, so
  // %2 comes first. Passing both texts in one arg call fills them in a single pass, so a percent
  // sign in an inserted text is not taken for a marker.
  return QStringLiteral("<module name=\"M\" prefix=\"M\" dx=\"20.32\" dy=\"10.16\">\n<ports>\n"
                        "<port name=\"IN\" side=\"left\" coord=\"0\" direction=\"pas\"/>\n"
                        "<port name=\"D[0..1]\" side=\"right\" coord=\"0\" direction=\"pas\"/>\n</ports>\n"
                        "<variantdefs>\n</variantdefs>\n<parts>\n%2</parts>\n<sheets>\n%1</sheets>\n</module>\n")
      .arg(sheets, parts);
}

// One sheet: module instances, placed gates, busses and nets as their file elements.
QString Sheet(const QString& nets, const QString& instances = QString(), const QString& busses = QString(),
              const QString& moduleInstances = QString())
{
  // The elements appear in the order the file wants them, module instances first, while the
  // parameters are ordered by how often the rows need them. An omitted argument leaves an empty
  // element.
  return QStringLiteral("<sheet>\n<plain>\n</plain>\n<moduleinsts>\n%4</moduleinsts>\n<instances>\n%2</instances>\n"
                        "<busses>\n%3</busses>\n<nets>\n%1</nets>\n</sheet>\n")
      .arg(nets, instances, busses, moduleInstances);
}

QString File(const QString& sheets, const QString& parts = QString(), const QString& modules = QString())
{
  // Puts the shared head in front and closes the elements it leaves open. Modules come before the
  // parts and sheets of the top schematic; a module may be present without any instance of it, and
  // several rows use that.
  return QLatin1String(kHead) +
         QStringLiteral("<modules>\n%3</modules>\n<parts>\n%2</parts>\n<sheets>\n%1</sheets>\n"
                        "</schematic>\n</drawing>\n</kelvo>\n")
             .arg(sheets, parts, modules);
}

// Parts of one device set each: "R1:S R2:Q".
QString Parts(const QString& list)
{
  // An entry is a part name and a device set from kHead with a colon between them. An empty list
  // gives an empty text; an entry without a colon must not occur, because pair[1] is read
  // unchecked.
  QString text;
  for (const QString& entry : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QStringList pair = entry.split(QLatin1Char(':'));
    text += QStringLiteral("<part name=\"%1\" library=\"erc\" deviceset=\"%2\" device=\"\"/>\n").arg(pair[0], pair[1]);
  }
  return text;
}

QString Place(const QString& part, const QString& x, const QString& y, const QString& rotation = QString())
{
  // The gate name is fixed because each device set in kHead has the single gate G$1. The rot
  // attribute is written only for a non-empty rotation: R180 adds rot="R180", and without one the
  // gate stands at R0. Coordinates are passed as text, so the file holds exactly the digits of the
  // row.
  return QStringLiteral("<instance part=\"%1\" gate=\"G$1\" x=\"%2\" y=\"%3\"%4/>\n")
      .arg(part, x, y, rotation.isEmpty() ? QString() : QStringLiteral(" rot=\"%1\"").arg(rotation));
}

QString Wire(const QString& x1, const QString& y1, const QString& x2, const QString& y2,
             const QString& width = QStringLiteral("0.1524"), int layer = 91)
{
  // The defaults make a net wire of 0.1524 mm, which is 6 mil, on layer 91; bus wires pass 0.762
  // and 92. The first arg call fills %1 to %5 with texts, and the second fills the lowest marker
  // left, %6, with the number.
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"%5\" layer=\"%6\"/>\n")
      .arg(x1, y1, x2, y2, width)
      .arg(layer);
}

QString Junction(const QString& x, const QString& y)
{
  return QStringLiteral("<junction x=\"%1\" y=\"%2\"/>\n").arg(x, y);
}

QString Label(const QString& x, const QString& y)
{
  return QStringLiteral("<label x=\"%1\" y=\"%2\" size=\"1.778\" layer=\"95\"/>\n").arg(x, y);
}

QString PinRef(const QString& part, const QString& pin = QStringLiteral("P"))
{
  // A reference carries no coordinates. Where the pin lies follows from the Place of its part, so
  // a row can hold a pin in a net without any wire near it. The default P fits S and PT; Q needs
  // 1, 2 or 3, and GND needs GND.
  return QStringLiteral("<pinref part=\"%1\" gate=\"G$1\" pin=\"%2\"/>\n").arg(part, pin);
}

QString PortRef(const QString& instance, const QString& port)
{
  // Takes the name of the module instance, not of the module. The position of the port follows
  // from the ModuleInstance of that name.
  return QStringLiteral("<portref moduleinst=\"%1\" port=\"%2\"/>\n").arg(instance, port);
}

QString Segment(const QString& children)
{
  // The children keep their order in the file. Several rows depend on it, because findings are
  // given in the order of the wires or placed at the first wire of a group.
  return QStringLiteral("<segment>\n%1</segment>\n").arg(children);
}

QString Net(const QString& name, const QString& segments)
{
  // Class 0 is the one net class that kHead defines.
  return QStringLiteral("<net name=\"%1\" class=\"0\">\n%2</net>\n").arg(name, segments);
}

QString Bus(const QString& name, const QString& segments)
{
  return QStringLiteral("<bus name=\"%1\">\n%2</bus>\n").arg(name, segments);
}

QString ModuleInstance(const QString& name, const QString& x, const QString& y, const QString& rotation = QString())
{
  return QStringLiteral("<moduleinst name=\"%1\" module=\"M\" x=\"%2\" y=\"%3\"%4/>\n")
      .arg(name, x, y, rotation.isEmpty() ? QString() : QStringLiteral(" rot=\"%1\"").arg(rotation));
}

// Millimetres of a coordinate, the way the fixtures write them.
QString Mm(int32_t value)
{
  // One millimetre is 320000 units. Ten significant digits in the g format drop trailing zeros, so
  // 1625600 gives 5.08 and 81280 gives 0.254, just as the rows write them.
  return QString::number(value / 320000.0, 'g', 10);
}

// "code|sheet|x,y|s1|s2|s3" with the area centre in millimetres; "-" without an area.
QString Line(const cErcError* finding)
{
  // INT_MIN as the x coordinate marks a finding without an area, so y is not looked at then.
  const QString at = finding->GetX() == INT_MIN ? QStringLiteral("-")
                                                : QStringLiteral("%1,%2").arg(Mm(finding->GetX()), Mm(finding->GetY()));
  // The number fills %1 first, then the five texts fill %2 to %6 in one pass. The sheet reads .s1
  // for the first sheet of the top schematic and M.m1 for the first sheet of module M. Only three
  // of the text fields take part, and empty ones leave their separators: 108|.s1|5.08,0|A||.
  return QStringLiteral("%1|%2|%3|%4|%5|%6")
      .arg(finding->GetCode())
      .arg(finding->GetSheet().ToString(), at, finding->GetTextField(1), finding->GetTextField(2),
           finding->GetTextField(3));
}

using tPass = void (cCmdErc::*)(const oSchematicBase*);

// One row of a table: the name shown on failure, the complete file text and the findings as Line()
// writes them. An empty list is a claim too: the pass must then report nothing.
struct tCase {
  const char* name;
  QString file;
  QStringList expected;
};

// Reads each row's file, runs the one pass over its schematic and compares every
// finding, and checks that every finding marks the 1.27 mm square the passes use.
void RunTable(tPass pass, const std::vector<tCase>& cases, bool segmentAreas = false)
{
  // The pass is called directly through the member pointer, without a window or the ERC command.
  // Its findings are therefore read from the command object and not from the program's list.
  for (const tCase& row : cases) {
    SCOPED_TRACE(row.name);
    QString report;
    // The text is parsed from memory; t.sch is only a name, and no such file is written.
    const std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("t.sch"), row.file, &report));
    // A file that does not load ends the whole table, so the rows after it are not run. The report
    // says what the reader objected to.
    ASSERT_TRUE(drawing) << report.toStdString();
    // A new command object for each row, so the findings of one row cannot turn up in the next.
    cCmdErc erc;
    (erc.*pass)(drawing->GetSchematic());
    QStringList lines;
    for (const cErcError* finding : erc.GetErrors()) {
      lines << Line(finding);
      int32_t left = 0, bottom = 0, right = 0, top = 0;
      // The square reaches 406400 units, or 1.27 mm, from its centre to each side. The check is
      // skipped for passes that mark a whole wire instead, whose area depends on the drawing.
      if (!segmentAreas && finding->GetSchematicArea(left, bottom, right, top)) {
        // Widened to 64 bits before subtracting, so that extreme coordinates cannot overflow the
        // difference.
        EXPECT_EQ(int64_t(right) - left, 2 * 406400);
        EXPECT_EQ(int64_t(top) - bottom, 2 * 406400);
      }
      // These passes look at a schematic only, so a finding must not claim a place on a board.
      EXPECT_FALSE(finding->GetBoardArea(left, bottom, right, top));
    }
    // Joined into one text, so that a missing, additional or misplaced finding fails and the
    // message shows both lists in full.
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), row.expected.join(QLatin1Char('\n')).toStdString());
  }
}

// Finding 107 names the net of the wire and then that of the junction, and comes once for each
// wire: a junction of A on two wires of B gives two. Finding 108 marks a point where three or more
// wire ends and pins of a net meet without a junction of that net. A foreign junction does not
// help, so the star with a junction of B gives three times 107 and 108 as well.
void JunctionDotsAndCrowdedPoints()
{
  // Three wire ends of net A meet at (5.08, 0).
  const QString star = Wire("0", "0", "5.08", "0") + Wire("5.08", "0", "10.16", "0") + Wire("5.08", "0", "5.08", "5.08");
  // The limits are pinned from both sides. At 0.508 mm from the centre line the junction touches
  // the wire, at 0.762 mm it does not. A T counts one end only, since the other wire passes
  // through. In the row with two crowded points, x 15.24 comes before 5.08 because the first wire
  // already ends there, although 5.08 lies further left.
  const std::vector<tCase> cases = {
    {"a junction on its own net's wire", File(Sheet(Net("A", Segment(Wire("0", "0", "10.16", "0") +
                                                                       Junction("5.08", "0"))))),
     {}},
    {"a junction of A on two wires of B", File(Sheet(Net("A", Segment(Junction("5.08", "0"))) +
                                                     Net("B", Segment(Wire("0", "0", "10.16", "0")) +
                                                                  Segment(Wire("5.08", "-5.08", "5.08", "5.08"))))),
     {"107|.s1|5.08,0|B|A|", "107|.s1|5.08,0|B|A|"}},
    {"a junction 30 mil from the centre line of a 6 mil wire",
     File(Sheet(Net("A", Segment(Junction("5.08", "0.762"))) + Net("B", Segment(Wire("0", "0", "10.16", "0"))))),
     {}},
    {"a junction 20 mil from the centre line of a 6 mil wire",
     File(Sheet(Net("A", Segment(Junction("5.08", "0.508"))) + Net("B", Segment(Wire("0", "0", "10.16", "0"))))),
     {"107|.s1|5.08,0.508|B|A|"}},
    {"three wire ends without a junction", File(Sheet(Net("A", Segment(star)))), {"108|.s1|5.08,0|A||"}},
    {"three wire ends with a junction of their net", File(Sheet(Net("A", Segment(star + Junction("5.08", "0"))))),
     {}},
    {"three wire ends with a junction of another net",
     File(Sheet(Net("A", Segment(star)) + Net("B", Segment(Junction("5.08", "0"))))),
     {"107|.s1|5.08,0|A|B|", "107|.s1|5.08,0|A|B|", "107|.s1|5.08,0|A|B|", "108|.s1|5.08,0|A||"}},
    {"two wire ends and a pin", File(Sheet(Net("A", Segment(Wire("0", "0", "5.08", "0") +
                                                            Wire("5.08", "0", "5.08", "5.08") + PinRef("R1"))),
                                           Place("R1", "5.08", "0")),
                                     Parts("R1:PT")),
     {"108|.s1|5.08,0|A||"}},
    {"two wire ends alone",
     File(Sheet(Net("A", Segment(Wire("0", "0", "5.08", "0") + Wire("5.08", "0", "5.08", "5.08"))))), {}},
    {"a T without a junction",
     File(Sheet(Net("A", Segment(Wire("0", "0", "10.16", "0") + Wire("5.08", "0", "5.08", "5.08"))))), {}},
    {"two crowded points in the order they were first counted",
     File(Sheet(Net("A", Segment(Wire("20.32", "0", "15.24", "0") + Wire("15.24", "0", "15.24", "5.08") +
                                 Wire("0", "0", "5.08", "0") + Wire("5.08", "0", "15.24", "0") +
                                 Wire("5.08", "0", "5.08", "5.08"))))),
     {"108|.s1|15.24,0|A||", "108|.s1|5.08,0|A||"}},
    {"the top schematic's sheets, then the module's", File(Sheet(Net("A", Segment(star))), QString(),
                                                            Module(Sheet(Net("A", Segment(star))))),
     {"108|.s1|5.08,0|A||", "108|M.m1|5.08,0|A||"}},
  };
  RunTable(&cCmdErc::CheckJunctions, cases);
}

// Finding 110 stands at the end that comes too close and names the net of the wire it approaches,
// then its own net. Finding 109 is the case within one net and names that net once.
void WireEndsCloseToWires()
{
  // The wire that most rows approach: net A along y 0, with the default width of 6 mil.
  const QString a = Wire("0", "0", "10.16", "0");
  // The limit grows with the wire width: 20 mil is far enough from a 6 mil wire, but it is just
  // the half width of a 40 mil wire. Each wire is judged on its own, so two close parallel ends
  // give two findings with the nets exchanged. An end on a bus wire is exempt, and so is a segment
  // that repeats the same wire with its ends swapped.
  const std::vector<tCase> cases = {
    {"an end 10 mil from a 6 mil wire of another net",
     File(Sheet(Net("A", Segment(a)) + Net("B", Segment(Wire("5.08", "0.254", "5.08", "5.08"))))),
     {"110|.s1|5.08,0.254|A|B|"}},
    {"an end 20 mil from a 6 mil wire of another net",
     File(Sheet(Net("A", Segment(a)) + Net("B", Segment(Wire("5.08", "0.508", "5.08", "5.08"))))), {}},
    {"an end 20 mil from a 40 mil wire of another net",
     File(Sheet(Net("A", Segment(Wire("0", "0", "10.16", "0", "1.016"))) +
                Net("B", Segment(Wire("5.08", "0.508", "5.08", "5.08"))))),
     {"110|.s1|5.08,0.508|A|B|"}},
    {"the close end lies on a bus wire",
     File(Sheet(Net("A", Segment(a)) + Net("B", Segment(Wire("5.08", "0.254", "5.08", "5.08"))), QString(),
                Bus("D[0..1]", Segment(Wire("0", "0.254", "10.16", "0.254", "0.762", 92))))),
     {}},
    {"two wires of different nets, each close to the other",
     File(Sheet(Net("A", Segment(a)) + Net("B", Segment(Wire("10.16", "0.254", "20.32", "0.254"))))),
     {"110|.s1|10.16,0.254|A|B|", "110|.s1|10.16,0|B|A|"}},
    {"ends of two segments of one net meeting",
     File(Sheet(Net("A", Segment(Wire("0", "0", "5.08", "0")) + Segment(Wire("5.08", "0", "10.16", "0"))))),
     {"109|.s1|5.08,0|A||", "109|.s1|5.08,0|A||"}},
    {"two segments drawing the same wire",
     File(Sheet(Net("A", Segment(Wire("0", "0", "5.08", "0")) + Segment(Wire("5.08", "0", "0", "0"))))), {}},
    {"a free end close to a wire of its own segment",
     File(Sheet(Net("A", Segment(a + Wire("5.08", "0.254", "5.08", "5.08"))))), {"109|.s1|5.08,0.254|A||"}},
    {"a short wire whose other end is on the wire's end",
     File(Sheet(Net("A", Segment(a + Wire("10.16", "0", "10.16", "0.254"))))), {}},
    {"a module's sheet names the module",
     File(Sheet(QString()), QString(),
          Module(Sheet(Net("A", Segment(a)) + Net("B", Segment(Wire("5.08", "0.254", "5.08", "5.08")))))),
     {"110|M.m1|5.08,0.254|A|B|"}},
  };
  RunTable(&cCmdErc::CheckWires, cases);
}

void WiresAndPinsOnPinLines()
{
  // R1 of symbol S at (10.16, 10.16): without rotation its pin line runs to (12.7, 10.16).
  const QString r1 = Place("R1", "10.16", "10.16");
  // Finding 111 names the net of the wire; 112, for two pins, names none. A wire of the pin's own
  // net is accepted when it ends at the connection point, even if it runs inward. Otherwise the
  // middle of the overlap is marked: the pin covers x 10.16 to 12.7 and the wire starts at 11.43,
  // which gives 12.065. Two pins of one net may share their connection points, but not a stretch
  // of their lines.
  const std::vector<tCase> cases = {
    {"a short pin at R0 crossed by a vertical wire",
     File(Sheet(Net("N", Segment(Wire("11.43", "7.62", "11.43", "12.7"))), r1), Parts("R1:S")),
     {"111|.s1|11.43,10.16|N||"}},
    {"a short pin at R90 crossed by a horizontal wire",
     File(Sheet(Net("N", Segment(Wire("7.62", "11.43", "12.7", "11.43"))), Place("R1", "10.16", "10.16", "R90")),
          Parts("R1:S")),
     {"111|.s1|10.16,11.43|N||"}},
    {"a pin of length point beside a wire",
     File(Sheet(Net("N", Segment(Wire("11.43", "7.62", "11.43", "12.7"))), r1), Parts("R1:PT")), {}},
    {"a pin of length point with a wire through its point",
     File(Sheet(Net("N", Segment(Wire("7.62", "10.16", "12.7", "10.16"))), r1), Parts("R1:PT")),
     {"111|.s1|10.16,10.16|N||"}},
    {"a wire of its own net running away from the pin",
     File(Sheet(Net("N", Segment(Wire("10.16", "10.16", "5.08", "10.16") + PinRef("R1"))), r1), Parts("R1:S")), {}},
    {"a wire of its own net drawn inward along the pin",
     File(Sheet(Net("N", Segment(Wire("10.16", "10.16", "11.43", "10.16") + PinRef("R1"))), r1), Parts("R1:S")),
     {}},
    {"a wire of its own net along the pin without the connection point",
     File(Sheet(Net("N", Segment(Wire("11.43", "10.16", "15.24", "10.16") + PinRef("R1"))), r1), Parts("R1:S")),
     {"111|.s1|12.065,10.16|N||"}},
    {"a wire of another net ending at the connection point",
     File(Sheet(Net("N", Segment(Wire("10.16", "10.16", "10.16", "5.08") + PinRef("R1"))) +
                    Net("M", Segment(Wire("5.08", "10.16", "10.16", "10.16"))),
                r1),
          Parts("R1:S")),
     {"111|.s1|10.16,10.16|M||"}},
    {"a wire of another net crossing the pin",
     File(Sheet(Net("N", Segment(Wire("10.16", "10.16", "5.08", "10.16") + PinRef("R1"))) +
                    Net("M", Segment(Wire("11.43", "7.62", "11.43", "12.7"))),
                r1),
          Parts("R1:S")),
     {"111|.s1|11.43,10.16|M||"}},
    {"connection points of two pins on no net",
     File(Sheet(QString(), r1 + Place("R2", "10.16", "10.16", "R180")), Parts("R1:S R2:S")),
     {"112|.s1|10.16,10.16|||"}},
    {"connection points of two pins on one net",
     File(Sheet(Net("N", Segment(PinRef("R1") + PinRef("R2"))), r1 + Place("R2", "10.16", "10.16", "R180")),
          Parts("R1:S R2:S")),
     {}},
    {"collinear pin lines overlapping on one net",
     File(Sheet(Net("N", Segment(PinRef("R1") + PinRef("R2"))), r1 + Place("R2", "11.43", "10.16")),
          Parts("R1:S R2:S")),
     {"112|.s1|12.065,10.16|||"}},
    {"each pin's wires, then its pairs",
     File(Sheet(Net("M", Segment(Wire("8.89", "7.62", "8.89", "12.7")) + Segment(Wire("11.43", "7.62", "11.43", "12.7"))),
                r1 + Place("R2", "10.16", "10.16", "R180")),
          Parts("R1:S R2:S")),
     {"111|.s1|11.43,10.16|M||", "112|.s1|10.16,10.16|||", "111|.s1|8.89,10.16|M||"}},
    {"a module's sheet names the module",
     File(Sheet(QString()), QString(),
          Module(Sheet(Net("N", Segment(Wire("11.43", "7.62", "11.43", "12.7"))), r1), Parts("R1:S"))),
     {"111|M.m1|11.43,10.16|N||"}},
  };
  RunTable(&cCmdErc::CheckPinOverlaps, cases);
}

// Files place gates at right angles only; a gate turned by 45 degrees comes from an
// edit. The wire crosses the line the pin has at R0, and the line the pin has at 45
// degrees away from its ends.
void SlantedPinLinesMeetOnlyAtTheirEnds()
{
  // At R0 the pin lies on y 10.16 and the lower end of the wire, (11.43, 10.16), touches it. At 45
  // degrees the pin runs from (10.16, 10.16) to about (11.96, 11.96) and crosses the wire at
  // (11.43, 11.43), inside both lines, and no finding is expected.
  const QString file = File(Sheet(Net("N", Segment(Wire("11.43", "10.16", "11.43", "12.7"))),
                                  Place("R1", "10.16", "10.16")),
                            Parts("R1:S"));
  for (const char* rotation : {"R0", "R45"}) {
    SCOPED_TRACE(rotation);
    QString report;
    const std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("t.sch"), file, &report));
    ASSERT_TRUE(drawing) << report.toStdString();
    // Sheets are numbered from 1. R1 is the only instance in the file, so the first one is the
    // gate to turn.
    oInstance* instance = drawing->GetSchematic()->GetSheet(1)->GetInstances().First()->ToInstance();
    cRotation turn;
    ASSERT_TRUE(ParseRotation(QLatin1String(rotation), turn));
    int32_t x = 0, y = 0;
    // The position is read and handed back unchanged, so that only the rotation differs. R0 takes
    // the same way through SetPlacement as R45, so a difference in the findings can come only from
    // the angle.
    instance->GetCenter(x, y);
    instance->SetPlacement(x, y, turn);
    cCmdErc erc;
    erc.CheckPinOverlaps(drawing->GetSchematic());
    QStringList lines;
    for (const cErcError* finding : erc.GetErrors())
      lines << Line(finding);
    // A finding is expected for R0 alone; for R45 the empty text stands for no findings.
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(),
              std::string(QLatin1String(rotation) == QLatin1String("R0") ? "111|.s1|11.43,10.16|N||" : ""));
  }
}

// Finding 120 is for a wire in the same segment as the port, 121 for a wire of any other segment.
// The segment decides and not the net: a second segment of IN that ends at the connection point
// still gives 121.
void WiresOnPortLines()
{
  // M1 at (50.8, 50.8): IN from (35.56, 50.8) to (40.64, 50.8), D[0..1] from
  // (66.04, 50.8) to (60.96, 50.8).
  const QString m1 = ModuleInstance("M1", "50.8", "50.8");
  // The sheet of the module is empty, because these rows need only its frame and its ports.
  const QString module = Module(Sheet(QString()));
  // The connection point is the outer end of the line. The bus from x 62.23 to 71.12 passes over
  // it at 66.04 without ending there, so the overlap from 62.23 to 66.04 is marked at its middle,
  // 64.135. Turned by 90 degrees, port IN moves below the centre and runs from (50.8, 35.56) to
  // (50.8, 40.64), where the wire at y 38.1 crosses it.
  const std::vector<tCase> cases = {
    {"a wire of the port's own segment running away",
     File(Sheet(Net("IN", Segment(Wire("30.48", "50.8", "35.56", "50.8") + PortRef("M1", "IN"))), QString(), QString(),
                m1),
          QString(), module),
     {}},
    {"the port's own bus along its line without the connection point",
     File(Sheet(QString(), QString(), Bus("D[0..1]", Segment(Wire("62.23", "50.8", "71.12", "50.8", "0.762", 92) +
                                                             PortRef("M1", "D[0..1]"))),
                m1),
          QString(), module),
     {"120|.s1|64.135,50.8|D[0..1]||"}},
    {"a net wire of another segment touching the port line",
     File(Sheet(Net("IN", Segment(Wire("30.48", "50.8", "35.56", "50.8") + PortRef("M1", "IN"))) +
                    Net("X", Segment(Wire("38.1", "45.72", "38.1", "50.8"))),
                QString(), QString(), m1),
          QString(), module),
     {"121|.s1|38.1,50.8|X||"}},
    {"a wire of the port's net in another segment ending at the connection point",
     File(Sheet(Net("IN", Segment(Wire("30.48", "50.8", "35.56", "50.8") + PortRef("M1", "IN")) +
                              Segment(Wire("35.56", "50.8", "35.56", "55.88"))),
                QString(), QString(), m1),
          QString(), module),
     {"121|.s1|35.56,50.8|IN||"}},
    {"the port line of an instance turned by 90 degrees",
     File(Sheet(Net("X", Segment(Wire("45.72", "38.1", "55.88", "38.1"))), QString(), QString(),
                ModuleInstance("M1", "50.8", "50.8", "R90")),
          QString(), module),
     {"121|.s1|50.8,38.1|X||"}},
  };
  RunTable(&cCmdErc::CheckPortOverlaps, cases);
}

// A net drawn in several segments needs something visible that ties each of them to the name: a
// label, a supply pin, or a free wire end on a bus wire. Finding 115 is given for each segment
// that has none of these.
void SegmentsWithoutVisibleTiesToTheirNet()
{
  // The middles of these two wires, x 2.54 and 22.86, are the places in the expected findings, so
  // each finding tells which segment it means.
  const QString w = Wire("0", "0", "5.08", "0");
  const QString far = Wire("20.32", "0", "25.4", "0");
  // A bus wire through (5.08, 0), the right end of w.
  const QString bus = Bus("D[0..1]", Segment(Wire("5.08", "-2.54", "5.08", "2.54", "0.762", 92)));
  // A segment of two wires is still marked at the middle of its first, 2.54. An end on the bus
  // stops counting as free once a second wire end meets it there. A segment without wires is not
  // counted, so a net with one drawn segment beside it needs no label. Findings are grouped by net
  // in the order of first appearance, B before A, and a net of the top schematic is kept apart
  // from one of the same name in a module.
  const std::vector<tCase> cases = {
    {"N on two sheets without labels", File(Sheet(Net("N", Segment(w))) + Sheet(Net("N", Segment(w)))),
     {"115|.s1|2.54,0|N||", "115|.s2|2.54,0|N||"}},
    {"N on two sheets, one labelled",
     File(Sheet(Net("N", Segment(w + Label("1.27", "0")))) + Sheet(Net("N", Segment(w)))), {"115|.s2|2.54,0|N||"}},
    {"N on two sheets, both labelled",
     File(Sheet(Net("N", Segment(w + Label("1.27", "0")))) + Sheet(Net("N", Segment(w + Label("1.27", "0"))))), {}},
    {"one segment holding a supply pin",
     File(Sheet(Net("GND", Segment(w + PinRef("G1", "GND")) + Segment(far)), Place("G1", "0", "0")), Parts("G1:GND")),
     {"115|.s1|22.86,0|GND||"}},
    {"a free wire end on a bus wire", File(Sheet(Net("D0", Segment(w) + Segment(far)), QString(), bus)),
     {"115|.s1|22.86,0|D0||"}},
    {"the end on the bus wire meets another end of its segment",
     File(Sheet(Net("D0", Segment(w + Wire("5.08", "0", "10.16", "0")) + Segment(far)), QString(), bus)),
     {"115|.s1|2.54,0|D0||", "115|.s1|22.86,0|D0||"}},
    {"an empty segment does not count",
     File(Sheet(Net("N", Segment(w) + Segment(PinRef("R1") + Label("20.32", "0"))), Place("R1", "20.32", "0")),
          Parts("R1:PT")),
     {}},
    {"names in the order of their first segment",
     File(Sheet(Net("B", Segment(w)) + Net("A", Segment(far))) + Sheet(Net("A", Segment(w)) + Net("B", Segment(far)))),
     {"115|.s1|2.54,0|B||", "115|.s2|22.86,0|B||", "115|.s1|22.86,0|A||", "115|.s2|2.54,0|A||"}},
    {"a net only in a module", File(Sheet(QString()), QString(), Module(Sheet(Net("Q", Segment(w) + Segment(far))))),
     {"115|M.m1|2.54,0|Q||", "115|M.m1|22.86,0|Q||"}},
    {"a net of the top schematic and a net of the module with one segment each",
     File(Sheet(Net("Q", Segment(w))), QString(), Module(Sheet(Net("Q", Segment(far))))), {}},
  };
  // The true switches off the check of the square, because this pass marks the area of a wire.
  RunTable(&cCmdErc::CheckImplicitNetConnectivity, cases, true);
}

// Wires of one segment belong together only where their ends meet, so a T without a common end
// counts as two groups. Finding 212 stands at the first wire of a group that is cut off.
void SegmentsThatFellApart()
{
  // The smaller group is reported: of 3 and 2 wires it is the pair starting at x 20.32, although
  // its wire comes first in the file, and the mark is at 22.86. With equal sizes the later group
  // is reported, as in the T, where the second wire is marked at (5.08, 2.54).
  const std::vector<tCase> cases = {
    {"groups of 3 and 2 wires",
     File(Sheet(Net("N", Segment(Wire("20.32", "0", "25.4", "0") + Wire("0", "0", "5.08", "0") +
                                 Wire("5.08", "0", "10.16", "0") + Wire("25.4", "0", "30.48", "0") +
                                 Wire("10.16", "0", "15.24", "0"))))),
     {"212|.s1|22.86,0|N||"}},
    {"groups of 2 and 2 wires",
     File(Sheet(Net("N", Segment(Wire("0", "0", "5.08", "0") + Wire("20.32", "0", "25.4", "0") +
                                 Wire("5.08", "0", "10.16", "0") + Wire("25.4", "0", "30.48", "0"))))),
     {"212|.s1|22.86,0|N||"}},
    {"a T of two wires", File(Sheet(Net("N", Segment(Wire("0", "0", "10.16", "0") + Wire("5.08", "0", "5.08", "5.08"))))),
     {"212|.s1|5.08,2.54|N||"}},
    {"a segment without wires", File(Sheet(Net("N", Segment(Junction("0", "0"))))), {}},
    {"a net only in a module",
     File(Sheet(QString()), QString(),
          Module(Sheet(Net("N", Segment(Wire("0", "0", "10.16", "0") + Wire("5.08", "0", "5.08", "5.08")))))),
     {"212|M.m1|5.08,2.54|N||"}},
  };
  RunTable(&cCmdErc::CheckSegmentConnectivity, cases);
}

// Finding 116 names the part and pin, or the module instance and port, and then the net. It is
// given when nothing drawn at the connection point shows that the reference belongs to anything.
void ReferencesNothingVisiblyReaches()
{
  // R1 and R2 have their connection points at the same place. With a pin of length point, the
  // rotation of R2 does not move it.
  const QString r1 = Place("R1", "10.16", "10.16");
  const QString r2 = Place("R2", "10.16", "10.16", "R180");
  // A wire through the point is enough, in the middle as well as at its end, and even when it
  // belongs to another net. A junction is enough too. A second pin helps only within the same
  // segment: split over two segments, both references are reported. The port is marked at its
  // outer end, x 50.8 - 15.24 = 35.56.
  const std::vector<tCase> cases = {
    {"a pin on the end of its net's wire",
     File(Sheet(Net("N", Segment(Wire("5.08", "10.16", "10.16", "10.16") + PinRef("R1"))), r1), Parts("R1:PT")), {}},
    {"a pin in the middle of its net's wire",
     File(Sheet(Net("N", Segment(Wire("10.16", "5.08", "10.16", "15.24") + PinRef("R1"))), r1), Parts("R1:PT")), {}},
    {"only a wire of another net at the pin",
     File(Sheet(Net("N", Segment(PinRef("R1"))) + Net("M", Segment(Wire("5.08", "10.16", "15.24", "10.16"))), r1),
          Parts("R1:PT")),
     {}},
    {"two pins at one point in one segment", File(Sheet(Net("N", Segment(PinRef("R1") + PinRef("R2"))), r1 + r2),
                                                  Parts("R1:PT R2:PT")),
     {}},
    {"two pins at one point in two segments",
     File(Sheet(Net("N", Segment(PinRef("R1")) + Segment(PinRef("R2"))), r1 + r2), Parts("R1:PT R2:PT")),
     {"116|.s1|10.16,10.16|R1|P|N", "116|.s1|10.16,10.16|R2|P|N"}},
    {"a junction alone at the pin",
     File(Sheet(Net("N", Segment(Junction("10.16", "10.16") + PinRef("R1"))), r1), Parts("R1:PT")), {}},
    {"a port without a wire",
     File(Sheet(Net("IN", Segment(PortRef("M1", "IN"))), QString(), QString(), ModuleInstance("M1", "50.8", "50.8")),
          QString(), Module(Sheet(QString()))),
     {"116|.s1|35.56,50.8|M1|IN|IN"}},
    {"a lone pin reference", File(Sheet(Net("N", Segment(PinRef("R1"))), r1), Parts("R1:PT")),
     {"116|.s1|10.16,10.16|R1|P|N"}},
    {"a lone pin reference in a module",
     File(Sheet(QString()), QString(), Module(Sheet(Net("N", Segment(PinRef("R1"))), r1), Parts("R1:PT"))),
     {"116|M.m1|10.16,10.16|R1|P|N"}},
  };
  RunTable(&cCmdErc::CheckInvisiblyConnectedPins, cases);
}

// A schematic whose parts are all of Q, each net between the first pins of two of them
// (a part at the left end of a wire is turned by 180 degrees, so that its other pins
// point away). With planted set each band holds one fault for one pass; without, the
// same drawing is clean.
QString WholeRunFile(bool planted)
{
  // This module has port IN alone, unlike the one from Module(). Here %1 takes the parts and %2
  // the sheets, so the arguments below stand in the opposite order to those in Module().
  const QString port = QStringLiteral(
      "<module name=\"M\" prefix=\"M\" dx=\"20.32\" dy=\"10.16\">\n<ports>\n"
      "<port name=\"IN\" side=\"left\" coord=\"0\" direction=\"pas\"/>\n</ports>\n<variantdefs>\n</variantdefs>\n"
      "<parts>\n%1</parts>\n<sheets>\n%2</sheets>\n</module>\n");
  // The net on the module's sheet bears the name of the port and carries a label and a pin, so the
  // sheet adds no finding of its own in either variant.
  const QString module =
      port.arg(Parts("V1:Q"), Sheet(Net("IN", Segment(Wire("0", "0", "5.08", "0") + Label("2.54", "0") +
                                                     PinRef("V1", "1"))),
                                   Place("V1", "0", "0", "R180")));
  // Makes U1 to U19. The number must cover each part placed below, or an instance would refer to a
  // part that the file does not define.
  QString parts;
  for (int i = 1; i <= 19; ++i)
    parts += Parts(QStringLiteral("U%1:Q").arg(i));
  // The bands lie at least 7.62 mm apart, so that a fault in one is not seen by the pass meant for
  // another. U7 stands at R0, and its third pin falls on x 10.16: U8 at 10.16 meets it there, and
  // at 20.32 it stands clear. U17 at 12.7 is 2.54 mm beyond the end of V's wire, at 10.16 exactly
  // on it.
  const QString placed =
      // Junctions: three wire ends of J at (5.08, 0).
      Place("U1", "0", "0", "R180") + Place("U2", "10.16", "0") +
      // Wires: the end of W2's stub 10 mil above W1.
      Place("U3", "0", "20.32", "R180") + Place("U4", "10.16", "20.32") + Place("U5", "0", "30.48", "R180") +
      Place("U6", "10.16", "30.48") +
      // Pin overlaps: U8's first pin on U7's third.
      Place("U7", "0", "40.64") + Place("U8", planted ? "10.16" : "20.32", "40.64") +
      // Port overlaps: X's stub ends on the line of M1's port IN.
      Place("U9", "25.4", "50.8", "R180") + Place("U10", "30.48", "43.18", "R180") + Place("U11", "45.72", "43.18") +
      // Implicit connectivity: the second segment of I has no label.
      Place("U12", "0", "60.96", "R180") + Place("U13", "10.16", "60.96") + Place("U14", "0", "71.12", "R180") +
      Place("U15", "10.16", "71.12") +
      // Invisibly connected pins: U17's pin is held by V away from V's wire.
      Place("U16", "0", "81.28", "R180") + Place("U17", planted ? "12.7" : "10.16", "81.28") +
      // Segment connectivity: S's two wires do not meet.
      Place("U18", "0", "91.44", "R180") + Place("U19", "15.24", "91.44");
  const QString nets =
      Net("J", Segment(Wire("0", "0", "5.08", "0") + Wire("5.08", "0", "10.16", "0") + Wire("5.08", "0", "5.08", "5.08") +
                       (planted ? QString() : Junction("5.08", "0")) + PinRef("U1", "1") + PinRef("U2", "1"))) +
      Net("W1", Segment(Wire("0", "20.32", "10.16", "20.32") + PinRef("U3", "1") + PinRef("U4", "1"))) +
      Net("W2", Segment(Wire("0", "30.48", "5.08", "30.48") + Wire("5.08", "30.48", "10.16", "30.48") +
                        Wire("5.08", "30.48", "5.08", planted ? "20.574" : "25.4") + Junction("5.08", "30.48") +
                        PinRef("U5", "1") + PinRef("U6", "1"))) +
      Net("P", Segment(Wire("25.4", "50.8", "35.56", "50.8") + PinRef("U9", "1") + PortRef("M1", "IN"))) +
      Net("X", Segment(Wire("30.48", "43.18", "38.1", "43.18") + Wire("38.1", "43.18", "45.72", "43.18") +
                       Wire("38.1", "43.18", "38.1", planted ? "50.8" : "48.26") + Junction("38.1", "43.18") +
                       PinRef("U10", "1") + PinRef("U11", "1"))) +
      Net("I", Segment(Wire("0", "60.96", "10.16", "60.96") + Label("5.08", "60.96") + PinRef("U12", "1") +
                       PinRef("U13", "1")) +
                   Segment(Wire("0", "71.12", "10.16", "71.12") + (planted ? QString() : Label("5.08", "71.12")) +
                           PinRef("U14", "1") + PinRef("U15", "1"))) +
      Net("V", Segment(Wire("0", "81.28", "10.16", "81.28") + PinRef("U16", "1") + PinRef("U17", "1"))) +
      Net("S", Segment(Wire("0", "91.44", "5.08", "91.44") +
                       (planted ? Wire("10.16", "91.44", "15.24", "91.44") : Wire("5.08", "91.44", "15.24", "91.44")) +
                       PinRef("U18", "1") + PinRef("U19", "1")));
  // M1 stands at (50.8, 50.8), so its port IN connects at (35.56, 50.8), where the wire of P ends.
  return File(Sheet(nets, placed, QString(), ModuleInstance("M1", "50.8", "50.8")), parts, module);
}

// The schematic file in an editor window nobody sees; the program's ERC list is emptied
// before and after.
class tOpenSchematic
{
public:
  explicit tOpenSchematic(const QString& text)
  {
    // Tests that ran earlier in the same program may have left findings in the shared list, and
    // Findings() would return them too.
    Reset();
    // The document manager opens documents by path, so unlike in RunTable the text has to go
    // through a real file.
    const QString path = folder.filePath(QStringLiteral("run.sch"));
    WriteFileBytes(path, text.toUtf8());
    // The document is opened first and then given to the window. A failure to open is not reported
    // here; the tests check for a drawing and its schematic before they type anything.
    document = cDocumentManager::Instance().OpenDocument(path.toStdString(), cFileLocation(), odEditorMode);
    window = std::make_unique<cEditorWindow>(wkSchematic);
    window->SetDocument(document);
    // Empties the window's queue, so that the line typed by the test is the first command in it.
    ClearCommandQueue(window->GetQueue());
  }
  ~tOpenSchematic()
  {
    // Runs before the members are destroyed, while window and document still exist, so that no
    // command is left active when the window goes.
    window->EndCommand(true);
    Reset();
  }
  static void Reset() { tErcListReset::Reset(); }
  void Type(const QString& text)
  {
    TypeCommandLine(window.get(), text);
  }
  QStringList Findings() const
  {
    // Reads the program's list, which the typed command fills, and keeps findings of every type.
    // An unexpected finding from any other check therefore fails the test as well.
    QStringList lines;
    const cErcErrorHandler& list = cErcErrorHandler::Instance();
    for (int i = 0; i < list.GetErrorCount(false); ++i)
      lines << Line(list.GetError(i));
    return lines;
  }

  // The order of declaration matters: members are destroyed in reverse, first the window, then the
  // reference to its document, and last the directory with the file.
  QTemporaryDir folder;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;
};

// Runs the complete command through the command line, so it also covers the order of the passes
// and the hand-over of their findings to the program's list.
void TheRunReportsEachPlantedFaultInPassOrder()
{
  tOpenSchematic open(WholeRunFile(true));
  ASSERT_TRUE(open.window->GetDrawing() && open.window->GetDrawing()->GetSchematic());
  open.Type(QStringLiteral("ERC;"));
  // The order is that of the passes and not of the bands on the sheet: 116 at y 81.28 comes before
  // 212 at 91.44, but 121 at y 50.8 and 115 at 71.12 also follow one another only because their
  // passes do. A pass moved within the command changes this list.
  const QStringList expected{"108|.s1|5.08,0|J||",          "110|.s1|5.08,20.574|W1|W2|", "112|.s1|10.16,40.64|||",
                             "121|.s1|38.1,50.8|X||",       "115|.s1|5.08,71.12|I||",     "116|.s1|12.7,81.28|U17|1|V",
                             "212|.s1|12.7,91.44|S||"};
  EXPECT_EQ(open.Findings().join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
  WaitForActivityTimer();
  // The seven findings are counted by severity here, one error and six warnings, so a changed
  // severity fails even if the list stays the same.
  EXPECT_EQ(open.window->GetStatusLine(), QStringLiteral("ERC: 1 error, 6 warnings."));
}

// The counterpart to the run with the faults: because this variant gives nothing, each finding
// there must come from its planted difference and not from the common drawing.
void TheSameDrawingWithoutTheFaultsIsClean()
{
  tOpenSchematic open(WholeRunFile(false));
  ASSERT_TRUE(open.window->GetDrawing() && open.window->GetDrawing()->GetSchematic());
  open.Type(QStringLiteral("ERC;"));
  // The empty text also rules out findings from checks that have nothing to do with geometry, for
  // instance about the pins 2 and 3 that no net uses.
  EXPECT_EQ(open.Findings().join(QLatin1Char('\n')).toStdString(), std::string());
  WaitForActivityTimer();
  EXPECT_EQ(open.window->GetStatusLine(), QStringLiteral("ERC: No errors/warnings."));
}

} // namespace erc_geometry_test

// The cases are plain functions in the namespace, and each TEST calls the one of its name. An
// ASSERT that fails inside returns from that function only; as the call is all the test does, the
// test ends there too.
TEST(ErcGeometry, JunctionDotsAndCrowdedPoints)
{
  erc_geometry_test::JunctionDotsAndCrowdedPoints();
}

TEST(ErcGeometry, WireEndsCloseToWires)
{
  erc_geometry_test::WireEndsCloseToWires();
}

TEST(ErcGeometry, WiresAndPinsOnPinLines)
{
  erc_geometry_test::WiresAndPinsOnPinLines();
}

TEST(ErcGeometry, SlantedPinLinesMeetOnlyAtTheirEnds)
{
  erc_geometry_test::SlantedPinLinesMeetOnlyAtTheirEnds();
}

TEST(ErcGeometry, WiresOnPortLines)
{
  erc_geometry_test::WiresOnPortLines();
}

TEST(ErcGeometry, SegmentsWithoutVisibleTiesToTheirNet)
{
  erc_geometry_test::SegmentsWithoutVisibleTiesToTheirNet();
}

TEST(ErcGeometry, SegmentsThatFellApart)
{
  erc_geometry_test::SegmentsThatFellApart();
}

TEST(ErcGeometry, ReferencesNothingVisiblyReaches)
{
  erc_geometry_test::ReferencesNothingVisiblyReaches();
}

TEST(ErcGeometry, TheRunReportsEachPlantedFaultInPassOrder)
{
  erc_geometry_test::TheRunReportsEachPlantedFaultInPassOrder();
}

TEST(ErcGeometry, TheSameDrawingWithoutTheFaultsIsClean)
{
  erc_geometry_test::TheSameDrawingWithoutTheFaultsIsClean();
}
