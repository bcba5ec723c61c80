// ERC: the passes over the hierarchy (bus names and ranges, nets drawn out of busses,
// module ports from inside and outside, labels of the nets that ports name). Each row is
// a small schematic file written by hand and the exact findings of the codes concerned.
#include "commands/d_erc.h"

#include "Document/DocumentManager.h"
#include "checks/erc.h"
#include "commands/commands.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "filelocation.h"
#include "message_answers.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace erc_busses_test {

// Internal units in a millimetre. Line divides by it, so an x of 11379200 is printed as 35.56.
constexpr double kUnitsPerMm = 320000.0;

// A schematic file: the modules and the top schematic's sheets as given.
QString SchematicFile(const QString& modules, const QString& sheets)
{
  // Both texts go in with one arg call, so a percent sign within the modules cannot be taken for
  // the place of the sheets.
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n"
                        "<schematic>\n<modules>\n%1</modules>\n<sheets>\n%2</sheets>\n</schematic>\n</drawing>\n"
                        "</kelvo>\n")
      .arg(modules, sheets);
}

// Every module frame is 20.32 mm square: a port on the left side connects 15.24 mm left
// of the instance, one on the right 15.24 mm right of it, at its coordinate above.
QString Module(const char* name, const QString& ports, const QString& sheets)
{
  // The order of the sheets gives their numbers in the findings: the second sheet of M is M.m2,
  // while the second sheet of the top schematic is .s2.
  return QStringLiteral("<module name=\"%1\" prefix=\"\" dx=\"20.32\" dy=\"20.32\">\n<ports>\n%2</ports>\n"
                        "<sheets>\n%3</sheets>\n</module>\n")
      .arg(QLatin1String(name), ports, sheets);
}

// The coordinate counts upwards from the instance's own y. With X1 at (50.8 25.4), a left port at
// 0 connects at 50.8 - 15.24 = 35.56, 25.4, and a right port at 5.08 connects at 66.04, 30.48.
QString Port(const char* name, const char* side, const char* coord, const char* direction)
{
  return QStringLiteral("<port name=\"%1\" side=\"%2\" coord=\"%3\" direction=\"%4\"/>\n")
      .arg(QLatin1String(name), QLatin1String(side), QLatin1String(coord), QLatin1String(direction));
}

// Takes the XML that Instance, Bus and Net return, joined with plus. Sheet(QString()) is a sheet
// with nothing on it, which the rows use for a module without inner nets.
QString Sheet(const QString& instances, const QString& busses = QString(), const QString& nets = QString())
{
  return QStringLiteral("<sheet>\n<moduleinsts>\n%1</moduleinsts>\n<busses>\n%2</busses>\n<nets>\n%3</nets>\n</sheet>\n")
      .arg(instances, busses, nets);
}

QString Instance(const char* name, const char* module, const char* x, const char* y)
{
  return QStringLiteral("<moduleinst name=\"%1\" module=\"%2\" x=\"%3\" y=\"%4\"/>\n")
      .arg(QLatin1String(name), QLatin1String(module), QLatin1String(x), QLatin1String(y));
}

// Holds wires, port references and labels as one piece of a net or bus. A net may have several
// pieces, and a missing label is reported at one of them.
QString Segment(const QString& children)
{
  return QStringLiteral("<segment>\n%1</segment>\n").arg(children);
}

QString Bus(const char* name, const QString& segments)
{
  return QStringLiteral("<bus name=\"%1\">\n%2</bus>\n").arg(QLatin1String(name), segments);
}

QString Net(const char* name, const QString& segments)
{
  return QStringLiteral("<net name=\"%1\" class=\"0\">\n%2</net>\n").arg(QLatin1String(name), segments);
}

// Each arg call fills the lowest place still open, so the calls must stay in the order of the
// attributes. Chaining works here because an inserted number holds no percent sign.
QString Wire(double x1, double y1, double x2, double y2, int layer)
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.1524\" layer=\"%5\"/>\n")
      .arg(x1)
      .arg(y1)
      .arg(x2)
      .arg(y2)
      .arg(layer);
}

QString NetWire(double x1, double y1, double x2, double y2)
{
  return Wire(x1, y1, x2, y2, 91);
}

QString BusWire(double x1, double y1, double x2, double y2)
{
  return Wire(x1, y1, x2, y2, 92);
}

// Ties the segment it stands in to a port of a placed module. The rows also let a wire of that
// segment end at the port's connection point, so the drawing and the reference agree.
QString PortRef(const char* instance, const char* port)
{
  return QStringLiteral("<portref moduleinst=\"%1\" port=\"%2\"/>\n").arg(QLatin1String(instance), QLatin1String(port));
}

// Belongs in the segment of the wire it names, with a position on that wire, such as (2.54 10.16)
// on the wire from (0 10.16) to (5.08 10.16).
QString Label(double x, double y)
{
  return QStringLiteral("<label x=\"%1\" y=\"%2\" size=\"1.778\" layer=\"95\"/>\n").arg(x).arg(y);
}

// "code|sheet|x,y|s1|s2|s3", the centre in mm.
QString Line(const cErcError* finding)
{
  // An x of INT_MIN stands for a finding without a position and is printed as a dash. The two
  // fixed decimals make 25.4 read 25.40 in the expected lines.
  const QString at = finding->GetX() == INT_MIN ? QStringLiteral("-")
                                                : QStringLiteral("%1,%2")
                                                      .arg(finding->GetX() / kUnitsPerMm, 0, 'f', 2)
                                                      .arg(finding->GetY() / kUnitsPerMm, 0, 'f', 2);
  // The code is filled in first and the five texts in one further call, so a percent sign in a
  // name is not expanded. Empty fields keep their bars, as in "215|.s1|35.56,25.40|A,B||".
  return QStringLiteral("%1|%2|%3|%4|%5|%6")
      .arg(finding->GetCode())
      .arg(finding->GetSheet().ToString(), at, finding->GetTextField(1), finding->GetTextField(2),
           finding->GetTextField(3));
}

// Opens the file in a schematic window, types ERC there and answers the findings of the
// codes given, in the order of the run.
QStringList RunErc(const QString& text, const QSet<int>& codes, const std::function<void(oSchematic&)>& edit,
                   QString* problem)
{
  // Declared first and so destroyed last: the folder with the file is still there while the window
  // and the document are being released.
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("hierarchy.sch"));
  if (!WriteFileBytes(path, text.toUtf8())) {
    *problem = QStringLiteral("cannot write the fixture");
    return {};
  }
  // Has to exist before the document is opened, since its texts explain a load that fails.
  cMessageAnswers answers;
  const ManagedRef document =
      cDocumentManager::Instance().OpenDocument(path.toStdString(), cFileLocation(), odEditorMode);
  // An empty list is also what a run without findings returns, so the failure is told through the
  // problem text, which the caller checks first.
  if (!document) {
    *problem = QStringLiteral("the fixture does not load: ") + answers.Texts().join(QLatin1Char('|'));
    return {};
  }
  auto window = std::make_unique<cEditorWindow>(wkSchematic);
  window->SetDocument(document);
  ClearCommandQueue(window->GetQueue());
  // Runs after loading and before ERC, so the checks see the changed schematic while the file on
  // disk stays as written.
  if (edit)
    edit(*window->GetDrawing()->GetSchematic());
  // The list is one instance shared by the whole process. It is cleared before the run, so that
  // findings of an earlier row cannot be counted here, and again at the end.
  cErcErrorHandler& list = cErcErrorHandler::Instance();
  list.ClearErrors(true);
  window->slotCommand(QStringLiteral("ERC;"));
  window->ProcessEvents();
  QStringList lines;
  // Keeps the order of the list, which the expected findings rely on, and skips codes that the
  // calling test is not about.
  for (int i = 0; i < list.GetErrorCount(false); ++i)
    if (codes.contains(list.GetError(i)->GetCode()))
      lines << Line(list.GetError(i));
  // The findings have been turned into text by now, so clearing the list does not touch the
  // result.
  window->EndCommand(true);
  list.ClearErrors(true);
  return lines;
}

// One row: the XML of the modules and of the top sheets, and the findings in the form Line gives
// them, in the order in which the run lists them. An empty list demands that none of the test's
// codes appears.
struct tCase {
  const char* what;
  QString modules;
  QString sheets;
  QStringList findings;
  // What a file cannot hold, done to the loaded schematic.
  std::function<void(oSchematic&)> edit = {};
};

void RunCases(const std::vector<tCase>& cases, const QSet<int>& codes)
{
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QString problem;
    const QStringList found = RunErc(SchematicFile(c.modules, c.sheets), codes, c.edit, &problem);
    // A fixture that cannot be written or loaded ends the whole table here, so the rows after it
    // do not run. A mismatch in the findings below lets the next row go on.
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    // Comparing the joined lines checks number, order and text at once, and a failure prints both
    // lists in full.
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), c.findings.join(QLatin1Char('\n')).toStdString());
  }
}


// Code 215 marks a port name that is not allowed, 214 a bus that does not fit the port it is tied
// to. In the first row M has four instances but two findings, one for the top schematic at X1 and
// one for OUTER at Y1, although OUTER itself is placed nowhere.
TEST(ErcBusses, PortNamesOfPlacedModulesAndPortsOnBusses)
{
  const QString invalid = Port("A,B", "left", "0", "io");
  // The fit depends on the range and not on the name before it: D[0..7] is accepted at DATA[0..7]
  // and refused at D[0..3]. The finding lies at the port, here 50.8 + 15.24 = 66.04 and 25.4 +
  // 5.08 = 30.48.
  const std::vector<tCase> cases = {
    {"a module placed twice on one sheet, once on another and once in a module: once per base, at the first",
     Module("M", invalid, Sheet(QString())) + Module("OUTER", QString(), Sheet(Instance("Y1", "M", "50.8", "50.8"))),
     Sheet(Instance("X1", "M", "50.8", "25.4") + Instance("X2", "M", "101.6", "25.4")) +
         Sheet(Instance("X3", "M", "50.8", "50.8")),
     {"215|.s1|35.56,25.40|A,B||", "215|OUTER.m1|35.56,50.80|A,B||"}},
    {"a module placed nowhere", Module("M", invalid, Sheet(QString())), Sheet(QString()), {}},
    {"a port named A,B and one named D[0..7]",
     Module("M", invalid + Port("D[0..7]", "left", "5.08", "io"), Sheet(QString())),
     Sheet(Instance("X1", "M", "50.8", "25.4")),
     {"215|.s1|35.56,25.40|A,B||"}},
    {"a bus without a range fits no port",
     Module("M", Port("D[0..7]", "right", "0", "io"), Sheet(QString())),
     Sheet(Instance("X1", "M", "50.8", "25.4"),
           Bus("DATA", Segment(BusWire(66.04, 25.4, 76.2, 25.4) + PortRef("X1", "D[0..7]")))),
     {"214|.s1|66.04,25.40|DATA|D[0..7]|"}},
    {"a bus name that starts with its range fits no port",
     Module("M", Port("D[0..7]", "right", "0", "io"), Sheet(QString())),
     Sheet(Instance("X1", "M", "50.8", "25.4"),
           Bus("B[0..7]", Segment(BusWire(66.04, 25.4, 76.2, 25.4) + PortRef("X1", "D[0..7]")))),
     {"214|.s1|66.04,25.40|[0..7]|D[0..7]|"},
     // No file holds such a name.
     [](oSchematic& schematic) {
       // The sheet has this one bus, loaded as B[0..7]. The finding shows the new name, which
       // proves that the run used the changed object.
       schematic.GetSheet(1)->GetBusses().First()->ToBus()->SetName(QStringLiteral("[0..7]"));
     }},
    {"the bus D[0..7] fits DATA[0..7] and not D[0..3]",
     Module("M", Port("DATA[0..7]", "right", "0", "io") + Port("D[0..3]", "right", "5.08", "io"), Sheet(QString())),
     Sheet(Instance("X1", "M", "50.8", "25.4"),
           Bus("D[0..7]", Segment(BusWire(66.04, 25.4, 66.04, 30.48) + PortRef("X1", "DATA[0..7]") +
                                  PortRef("X1", "D[0..3]")))),
     {"214|.s1|66.04,30.48|D[0..7]|D[0..3]|"}},
    {"ports on busses inside a module",
     Module("M", Port("D[0..3]", "right", "0", "io"), Sheet(QString())) +
         Module("OUTER", QString(),
                Sheet(Instance("Y1", "M", "0", "0"),
                      Bus("Q[0..7]", Segment(BusWire(15.24, 0, 25.4, 0) + PortRef("Y1", "D[0..3]"))))),
     Sheet(QString()),
     {"214|OUTER.m1|15.24,0.00|Q[0..7]|D[0..3]|"}},
  };
  // Several modules here have ports with no net or bus of that name inside, which is the subject
  // of code 119 in the ports test. The set keeps such findings out of the comparison.
  RunCases(cases, {214, 215});
}

TEST(ErcBusses, NetsDrawnOutOfABusMustBeItsMembers)
{
  // A vertical bus at x = 0 from y = 0 to 50.8, shared by the rows. A net wire leaves it where one
  // of its ends has x = 0 within that span; its members are D0 to D7.
  const QString bus = Bus("D[0..7]", Segment(BusWire(0, 0, 0, 50.8)));
  // Ends decide, not crossings, and the first end goes before the second. X1 from D[0..7] to
  // X[0..3] is reported though the second bus has an X1, and D1 on the same way is not. Findings
  // count per wire: of the four wires of X in the row with two segments, three touch the bus and
  // the one at x = 10.16 does not.
  const std::vector<tCase> cases = {
    {"D3 and X leave D[0..7] at their first end", QString(),
     Sheet(QString(), bus, Net("D3", Segment(NetWire(0, 10.16, 10.16, 10.16))) +
                               Net("X", Segment(NetWire(0, 20.32, 10.16, 20.32)))),
     {"211|.s1|0.00,20.32|X|D[0..7]|"}},
    {"X leaves D[0..7] at its second end", QString(),
     Sheet(QString(), bus, Net("X", Segment(NetWire(10.16, 20.32, 0, 20.32)))),
     {"211|.s1|0.00,20.32|X|D[0..7]|"}},
    {"a net wire with both ends off the bus that crosses its middle", QString(),
     Sheet(QString(), bus, Net("X", Segment(NetWire(-5.08, 10.16, 5.08, 10.16)))), {}},
    {"between two busses only the bus at the first end counts", QString(),
     Sheet(QString(), bus + Bus("X[0..3]", Segment(BusWire(20.32, 0, 20.32, 50.8))),
           Net("X1", Segment(NetWire(0, 10.16, 20.32, 10.16))) + Net("D1", Segment(NetWire(0, 30.48, 20.32, 30.48)))),
     {"211|.s1|0.00,10.16|X1|D[0..7]|"}},
    {"three wires of one net into the wrong bus", QString(),
     Sheet(QString(), bus,
           Net("X", Segment(NetWire(0, 10.16, 10.16, 10.16) + NetWire(10.16, 10.16, 10.16, 20.32) +
                            NetWire(0, 20.32, 10.16, 20.32)) +
                        Segment(NetWire(0, 40.64, 10.16, 40.64)))),
     {"211|.s1|0.00,10.16|X|D[0..7]|", "211|.s1|0.00,20.32|X|D[0..7]|", "211|.s1|0.00,40.64|X|D[0..7]|"}},
    {"inside a module, after the top schematic",
     Module("M", QString(), Sheet(QString(), bus, Net("Y", Segment(NetWire(0, 5.08, 5.08, 5.08))))),
     Sheet(QString(), bus, Net("X", Segment(NetWire(0, 20.32, 10.16, 20.32)))),
     {"211|.s1|0.00,20.32|X|D[0..7]|", "211|M.m1|0.00,5.08|Y|D[0..7]|"}},
  };
  RunCases(cases, {211});
}

// Code 119 marks a port without its net or bus inside the module, 216 an input port left open
// outside. 119 comes once for a module, at its first instance, while 216 comes for each open
// instance. A module placed nowhere gets neither.
TEST(ErcPorts, PortsNeedTheirNetInsideAndInputsAConnectionOutside)
{
  // Positions are those of the port on the instance, not of anything inside the module: Y1 at
  // (10.16 0) with a left port at 2.54 gives 10.16 - 15.24 = -5.08, 2.54. Of the port directions
  // tried, "in" is the one that needs a connection outside.
  const std::vector<tCase> cases = {
    {"a module placed nowhere", Module("M", Port("P", "left", "0", "in"), Sheet(QString())), Sheet(QString()), {}},
    {"a net port whose net is only on the module's last sheet",
     Module("M", Port("P", "left", "0", "io"),
            Sheet(QString()) + Sheet(QString(), QString(), Net("P", Segment(NetWire(0, 0, 5.08, 0))))),
     Sheet(Instance("X1", "M", "50.8", "25.4")),
     {}},
    {"a net that differs from the port name in case only; the first instance is the top schematic's",
     Module("M", Port("P", "left", "0", "io"), Sheet(QString(), QString(), Net("P", Segment(NetWire(0, 0, 5.08, 0))))) +
         Module("OUTER", QString(), Sheet(Instance("Y1", "M", "0", "0"))),
     Sheet(QString()) + Sheet(Instance("X1", "M", "50.8", "25.4")),
     {"119|.s2|35.56,25.40|net|P|"},
     // Names read from a file are upper case.
     [](oSchematic& schematic) {
       oModule* module = schematic.FindModule(QStringLiteral("M"));
       // The port stays P while its net becomes p, and the row expects 119: the two names are
       // compared with their case.
       module->GetSheet(1)->FindNet(QStringLiteral("P"))->SetNameAndClass(QStringLiteral("p"), 0);
     }},
    {"a module placed only inside another module",
     Module("M", Port("P", "left", "2.54", "io"), Sheet(QString())) +
         Module("OUTER", QString(), Sheet(Instance("Y1", "M", "10.16", "0"))),
     Sheet(QString()),
     {"119|OUTER.m1|-5.08,2.54|net|P|"}},
    {"a bus port D[0..7] is covered by D[0..15] and not by D[0..3]",
     Module("WIDE", Port("D[0..7]", "left", "0", "io"),
            Sheet(QString(), Bus("D[0..15]", Segment(BusWire(0, 0, 0, 5.08))))) +
         Module("NARROW", Port("D[0..7]", "left", "0", "io"),
                Sheet(QString(), Bus("D[0..3]", Segment(BusWire(0, 0, 0, 5.08))))),
     Sheet(Instance("X1", "WIDE", "50.8", "25.4") + Instance("X2", "NARROW", "101.6", "25.4")),
     {"119|.s1|86.36,25.40|bus|D[0..7]|"}},
    {"an input port connected at one of two instances",
     Module("M", Port("IN", "left", "0", "in"), Sheet(QString(), QString(), Net("IN", Segment(NetWire(0, 0, 5.08, 0))))),
     Sheet(Instance("X1", "M", "50.8", "25.4") + Instance("X2", "M", "101.6", "25.4"), QString(),
           Net("S", Segment(NetWire(25.4, 25.4, 35.56, 25.4) + PortRef("X1", "IN")))),
     {"216|.s1|86.36,25.40|X2|IN|in"}},
    {"open ports of every other direction",
     Module("M",
            Port("A", "left", "0", "out") + Port("B", "left", "2.54", "io") + Port("C", "left", "5.08", "oc") +
                Port("D", "left", "7.62", "pwr") + Port("E", "right", "0", "pas") + Port("F", "right", "2.54", "hiz") +
                Port("G", "right", "5.08", "nc"),
            Sheet(QString(), QString(),
                  Net("A", Segment(NetWire(0, 0, 1, 0))) + Net("B", Segment(NetWire(0, 1, 1, 1))) +
                      Net("C", Segment(NetWire(0, 2, 1, 2))) + Net("D", Segment(NetWire(0, 3, 1, 3))) +
                      Net("E", Segment(NetWire(0, 4, 1, 4))) + Net("F", Segment(NetWire(0, 5, 1, 5))) +
                      Net("G", Segment(NetWire(0, 6, 1, 6))))),
     Sheet(Instance("X1", "M", "50.8", "25.4")),
     {}},
    {"an open input port of an instance inside a module",
     Module("M", Port("IN", "left", "0", "in"), Sheet(QString(), QString(), Net("IN", Segment(NetWire(0, 0, 5.08, 0))))) +
         Module("OUTER", QString(), Sheet(QString()) + Sheet(Instance("Y1", "M", "25.4", "0"))),
     Sheet(QString()),
     {"216|OUTER.m2|10.16,0.00|Y1|IN|in"}},
  };
  RunCases(cases, {119, 216});
}

// Code 118 marks a net or bus that a port names and that has no label on any sheet of the module.
// One label on any segment is enough, and it does not matter whether the module is placed.
TEST(ErcLabeling, TheNetOrBusAPortNamesCarriesALabelSomewhere)
{
  const QString port = Port("P", "left", "0", "io");
  // The finding lies at the middle of the segment's wire: (0 0) to (10.16 0) gives 5.08,0.00. M
  // gets one finding, on m2, the first of its two sheets with P. In the row with two busses the
  // unlabelled D[0..15] is the one judged, yet the text names the port's D[0..7]. A port with no
  // net at all gives no 118.
  const std::vector<tCase> cases = {
    {"a label on the second sheet only",
     Module("M", port,
            Sheet(QString(), QString(), Net("P", Segment(NetWire(0, 0, 10.16, 0)))) +
                Sheet(QString(), QString(),
                      Net("P", Segment(NetWire(0, 5.08, 5.08, 5.08)) +
                                   Segment(NetWire(0, 10.16, 5.08, 10.16) + Label(2.54, 10.16))))),
     Sheet(QString()),
     {}},
    {"no label anywhere: at the first segment of the first sheet with the net, placed or not",
     Module("M", port,
            Sheet(QString()) +
                Sheet(QString(), QString(),
                      Net("P", Segment(NetWire(0, 0, 10.16, 0)) + Segment(NetWire(0, 5.08, 5.08, 5.08)))) +
                Sheet(QString(), QString(), Net("P", Segment(NetWire(20.32, 0, 30.48, 0))))) +
         Module("N", port, Sheet(QString(), QString(), Net("P", Segment(NetWire(0, 2.54, 5.08, 2.54))))),
     Sheet(Instance("X1", "M", "50.8", "25.4")),
     {"118|M.m2|5.08,0.00|Net|P|", "118|N.m1|2.54,2.54|Net|P|"}},
    {"of two busses on one sheet that cover the port only the later one counts",
     Module("M", Port("D[0..7]", "left", "0", "io"),
            Sheet(QString(),
                  Bus("D[0..7]", Segment(BusWire(0, 0, 0, 10.16) + Label(0, 5.08))) +
                      Bus("D[0..15]", Segment(BusWire(20.32, 0, 20.32, 20.32))))),
     Sheet(QString()),
     {"118|M.m1|20.32,10.16|Bus|D[0..7]|"}},
    {"a port whose net the module lacks", Module("M", Port("Q", "left", "0", "io"), Sheet(QString())), Sheet(QString()),
     {}},
  };
  RunCases(cases, {118});
}

} // namespace erc_busses_test
