// VIA on boards: the signal a via joins (named, found at the point, joined after asking,
// or new), the wires it splits, its refusals, its option words, and the layer setup
// without vias; and an end-to-end run of the program that places a via and a hole.
#include "checks/dfvias.h"
#include "commands/d_via.h"
#include "commands/netstuff.h"
#include "model/o_board.h"
#include "model/o_signal.h"
#include "model/o_via.h"

#include "dialog_driver.h"
#include "join_dialog.h"
#include "file_contents.h"
#include "headless_run.h"
#include "placing_window.h"
#include "process_runner.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace ViaTest {

using PlacingTest::Elements;
using PlacingTest::Mm;
using PlacingTest::tPlacingWindow;
using PlacingTest::TypeAndCheckUndo;

QString DesignBoard()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd");
}

// The elements of the tag within the signal's element in the written board.
QStringList SignalElements(const QString& xml, const QString& signal, const QString& tag)
{
  // The closing quote in the pattern keeps N$1 from matching N$10. For a missing signal the list
  // holds one explaining entry instead of being empty, so a failed comparison prints the reason.
  const int start = xml.indexOf(QStringLiteral("<signal name=\"%1\"").arg(signal));
  if (start < 0)
    return {QStringLiteral("no signal %1").arg(signal)};
  // Cutting at the signal's end tag keeps out the vias and wires of the signals that follow.
  const int end = xml.indexOf(QStringLiteral("</signal>"), start);
  return Elements(xml.mid(start, end - start), tag);
}

// A board of two signals whose wires cross at (5 0): GND on top, VCC on the bottom.
const char* const CrossingBoard = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="18" name="Vias" color="2" fill="1" visible="yes" active="yes"/>
<layer number="19" name="Unrouted" color="6" fill="1" visible="yes" active="yes"/>
<layer number="20" name="Dimension" color="24" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
</plain>
<signals>
<signal name="GND">
<wire x1="0" y1="0" x2="10" y2="0" width="0.254" layer="1"/>
</signal>
<signal name="VCC">
<wire x1="5" y1="-5" x2="5" y2="5" width="0.254" layer="16"/>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)";

// The name is not given, so the signal must come from the wire under the point. The last argument
// of TypeAndCheckUndo is the number of undo steps the command should add.
TEST(ViaCommand, AViaOnAWireJoinsItsSignalAndSplitsTheWire)
{
  tPlacingWindow w(wkBoard, DesignBoard());
  TypeAndCheckUndo(w, QStringLiteral("VIA (20 5)"), 1);
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
  const QString xml = w.Xml();
  const QStringList vias = SignalElements(xml, QStringLiteral("GND"), QStringLiteral("via"));
  // GND starts with one via, so there are two after the command.
  ASSERT_EQ(vias.size(), 2);
  EXPECT_TRUE(vias.contains(QStringLiteral("<via x=\"20\" y=\"5\" extent=\"1-16\" drill=\"0.35\"/>")))
    << vias.join(QLatin1Char('|')).toStdString();
  const QStringList wires = SignalElements(xml, QStringLiteral("GND"), QStringLiteral("wire"));
  // The wire ran from (9.05 5) to (30 5) and is cut at x=20. Finding either half with its width
  // and layer kept is enough here, because the count below covers the other.
  EXPECT_TRUE(wires.contains(QStringLiteral("<wire x1=\"9.05\" y1=\"5\" x2=\"20\" y2=\"5\" width=\"0.4064\" layer=\"1\"/>")) ||
              wires.contains(QStringLiteral("<wire x1=\"20\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.4064\" layer=\"1\"/>")))
    << wires.join(QLatin1Char('|')).toStdString();
  // GND had three wires. One of them became two, which makes four.
  EXPECT_EQ(wires.size(), 4) << "the wire through the via is two wires now";
}

TEST(ViaCommand, RefusedOnPadsAndOnViasOfOverlappingSpan)
{
  // The design board has a pad at (30 10) and a via at (30 5), so each point meets one kind of
  // obstacle.
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
    {"VIA (30 10)", "Can't place via on pad!"},
    {"VIA (30 5)", "Can't place via on via!"},
  };
  for (const auto& c : cases) {
    tPlacingWindow w(wkBoard, DesignBoard());
    TypeAndCheckUndo(w, QString::fromLatin1(c.command), 0);
    EXPECT_EQ(w.answers.Texts(), QStringList{QString::fromLatin1(c.message)}) << c.command;
    // The cast gives null when another command or none is running. A refused point must leave VIA
    // active, ready for the next point.
    EXPECT_NE(dynamic_cast<cCmdVia*>(w.running()), nullptr) << c.command << ": VIA goes on";
  }
}

TEST(ViaCommand, ANamedSignalTakesTheViaAndANewOneIsMade)
{
  tPlacingWindow w(wkBoard, DesignBoard());
  // The name is typed in lower case and the via is found under N$1, so typed signal names are
  // taken without regard to case.
  TypeAndCheckUndo(w, QStringLiteral("VIA 'n$1' (40 20)"), 1);
  EXPECT_EQ(SignalElements(w.Xml(), QStringLiteral("N$1"), QStringLiteral("via")),
            QStringList{QStringLiteral("<via x=\"40\" y=\"20\" extent=\"1-16\" drill=\"0.35\"/>")});
  // Nothing at the point and no name: a signal of its own.
  w.window->EndCommand(true);
  // The running VIA, which took the name, was ended first, so this one starts without a name.
  TypeAndCheckUndo(w, QStringLiteral("VIA (42 20)"), 1);
  const QString xml = w.Xml();
  EXPECT_TRUE(xml.contains(QStringLiteral("<via x=\"42\" y=\"20\" extent=\"1-16\" drill=\"0.35\"/>")));
  // The test does not look at the name given to the new signal. The count shows that the via did
  // not simply join a signal already there.
  EXPECT_EQ(w.drawing()->GetBoard()->GetSignals().Count(), 3);
}

TEST(ViaCommand, WhereTwoSignalsCrossTheJoinIsAskedAndDecliningPlacesNothing)
{
  // The folder is declared before the window, so it is destroyed after it and the board file is
  // still there while the window is open.
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("crossing.brd"));
  ASSERT_TRUE(WriteFileBytes(path, CrossingBoard));
  tPlacingWindow w(wkBoard, path);
  cModalDriver driver;
  QString asked;
  // Queued before typing, because the question is modal and the command waits for its answer.
  // Rejecting it stands for Cancel.
  driver.Queue([&](QWidget* dialog) {
    asked = dialog->windowTitle();
    static_cast<QDialog*>(dialog)->reject();
  });
  // (5 0) lies on both wires, and a via spanning layers 1 to 16 would connect them. After
  // declining, no undo step may be left.
  TypeAndCheckUndo(w, QStringLiteral("VIA (5 0)"), 0);
  EXPECT_EQ(driver.Handled(), 1) << "joining GND and VCC is asked";
  EXPECT_TRUE(Elements(w.Xml(), QStringLiteral("via")).isEmpty());
}

// A named via meets the copper at the point as an unnamed one does: on another signal's
// via it is refused, on another signal's track the join is asked with the named signal
// offered first, and declining places nothing.
TEST(ViaCommand, ANamedViaIsCheckedAgainstTheCopperAtThePoint)
{
  // Adds a via of VCC at (20 0), clear of both wires, so that a refusal there can come only from
  // the via. The searched text must match the wire line of CrossingBoard exactly, otherwise
  // nothing is replaced.
  QByteArray board(CrossingBoard);
  board.replace("<wire x1=\"5\" y1=\"-5\" x2=\"5\" y2=\"5\" width=\"0.254\" layer=\"16\"/>",
                "<wire x1=\"5\" y1=\"-5\" x2=\"5\" y2=\"5\" width=\"0.254\" layer=\"16\"/>\n"
                "<via x=\"20\" y=\"0\" extent=\"1-16\" drill=\"0.35\"/>");
  // A null message means that none is expected, and a null holder that nothing is placed. The
  // offered names are in row order, with the signal named in the command first.
  const struct {
    const char* command;
    int answer;  // the join dialog: 1 OK, 0 Cancel, -1 not shown
    QStringList offered;
    int steps;
    const char* message;
    const char* holder;  // the signal that holds the new via
    int holderWires;     // its copper wires
  } cases[] = {
    {"VIA 'GND' (20 0)", -1, {}, 0, "Can't place via on via!", nullptr, 0},
    {"VIA 'VCC' (20 0)", -1, {}, 0, "Can't place via on via!", nullptr, 0},
    {"VIA 'GND' (5 3)", 0, {"GND", "VCC"}, 0, nullptr, nullptr, 0},
    {"VIA 'NEW' (5 3)", 0, {"NEW", "VCC"}, 0, nullptr, nullptr, 0},
    {"VIA 'GND' (5 3)", 1, {"GND", "VCC"}, 1, nullptr, "GND", 3},
    {"VIA 'new' (5 3)", 1, {"NEW", "VCC"}, 1, nullptr, "NEW", 2},
    {"VIA 'GND' (5 0)", 0, {"GND", "VCC"}, 0, nullptr, nullptr, 0},
    // Its own track: no question, the track is split at the via.
    {"VIA 'VCC' (5 3)", -1, {}, 1, nullptr, "VCC", 2},
  };
  for (const auto& c : cases) {
    // The same command appears once declined and once accepted, so the suffix tells the two apart
    // in the output.
    SCOPED_TRACE(std::string(c.command) + (c.answer == 1 ? " joined" : ""));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("crossing.brd"));
    ASSERT_TRUE(WriteFileBytes(path, board));
    tPlacingWindow w(wkBoard, path);
    cModalDriver driver;
    // A step is queued only where a question is expected. The cases with -1 must get by without
    // any dialog.
    if (c.answer >= 0)
      driver.Queue([&](QWidget* modal) {
        auto* dialog = qobject_cast<cCombineNetsDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        const QStringList rows = OfferedNames(dialog);
        EXPECT_EQ(rows, c.offered);
        // Row 0 is the signal named in the command. Choosing it makes GND or NEW the name that
        // remains after the join, which is why these are the holders in the table.
        dialog->GetNameList()->setCurrentRow(0);
        AnswerJoin(dialog, c.answer == 1);
      });
    TypeAndCheckUndo(w, QString::fromLatin1(c.command), c.steps);
    EXPECT_EQ(driver.Handled(), c.answer >= 0 ? 1 : 0);
    EXPECT_EQ(driver.TimedOut(), 0);
    EXPECT_EQ(w.answers.Texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    const QString xml = w.Xml();
    if (!c.holder) {
      // The via at (20 0) belongs to the fixture and must be the only one left.
      EXPECT_EQ(Elements(xml, QStringLiteral("via")), QStringList{QStringLiteral("<via x=\"20\" y=\"0\" extent=\"1-16\" drill=\"0.35\"/>")})
        << "no via placed";
      EXPECT_TRUE(xml.contains(QStringLiteral("<signal name=\"GND\">")));
      EXPECT_TRUE(xml.contains(QStringLiteral("<signal name=\"VCC\">")));
      // A declined join must not leave the newly named signal behind as an empty element.
      EXPECT_FALSE(xml.contains(QStringLiteral("<signal name=\"NEW\">")));
      continue;
    }
    // The two vias are VCC's own at (20 0), which comes along when the signals are joined, and the
    // new one.
    EXPECT_EQ(SignalElements(xml, QString::fromLatin1(c.holder), QStringLiteral("via")).size(), 2) << xml.toStdString();
    // Its copper wires; airwires to the rest of the signal come and go with the via.
    const QStringList wires = SignalElements(xml, QString::fromLatin1(c.holder), QStringLiteral("wire"))
                                .filter(QRegularExpression(QStringLiteral("layer=\"(1|16)\"")));
    // At (5 3) the VCC wire is cut into (5 -5) to (5 3) and (5 3) to (5 5). That gives two wires
    // for NEW and for VCC itself, and three for GND, which adds its own.
    EXPECT_EQ(wires.size(), c.holderWires);
  }
}

TEST(ViaCommand, OptionWordsSetTheDiameterAndRefuseWhatViasCannotBe)
{
  // A diameter of -1 means that the setting must stay as it was. Zero cannot serve for this,
  // because it is the real result of AUTO. The settings count 320000 units to the millimetre, so
  // 0.8 gives 0.8 * 320000 = 256000.
  const struct {
    const char* words;
    const char* message;
    int viaDiameter;
    int padDiameter;
  } cases[] = {
    {"LONG", "Invalid option: LONG", -1, -1},
    {"0.8", "", 256000, 256000},
    {"AUTO", "", 0, 0},
    {"xyz", "Invalid option: xyz", -1, -1},
  };
  for (const auto& c : cases) {
    tPlacingWindow w(wkBoard, DesignBoard());
    // Read before the command is typed, as the refused words are checked against these values.
    const int via = w.settings().viaDiameter.GetCurrent(), pad = w.settings().padDiameter.GetCurrent();
    const int shape = w.settings().padShape;
    w.Type(QStringLiteral("VIA %1").arg(QLatin1String(c.words)));
    EXPECT_EQ(w.answers.Texts(), *c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList()) << c.words;
    EXPECT_EQ(w.settings().viaDiameter.GetCurrent(), c.viaDiameter < 0 ? via : c.viaDiameter) << c.words;
    // The diameter given to VIA is stored for pads as well, so both settings are checked in each
    // case.
    EXPECT_EQ(w.settings().padDiameter.GetCurrent(), c.padDiameter < 0 ? pad : c.padDiameter) << c.words;
    EXPECT_EQ(w.settings().padShape, shape) << c.words << ": a refused shape stores nothing";
  }
}

TEST(ViaCommand, ALayerSetupWithoutViasEndsTheCommand)
{
  tPlacingWindow w(wkBoard, DesignBoard());
  // Resets the table of via spans, leaving none defined. It has to happen before the command is
  // typed, because VIA looks at the table when it runs.
  InitViaSpanTable(w.settings().viaSpans);
  w.Type(QStringLiteral("VIA (1 1)"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("No vias are defined in the layer setup!")});
  // Unlike a refusal at a point, this ends the command, since no other point could succeed either.
  EXPECT_EQ(w.running(), nullptr);
  EXPECT_TRUE(SignalElements(w.Xml(), QStringLiteral("GND"), QStringLiteral("via")).size() == 1);
}

TEST(ViaCommand, OutsideABoardTheCommandIsRefused)
{
  tPlacingWindow w(wkSchematic, "schematic");
  w.Type(QStringLiteral("VIA (1 1)"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("The Via command can only be used in a board!")});
}

TEST(ViaCommand, TheProgramPlacesAViaAndAHoleAndSavesOnlyThem)
{
  // The program works on a copy in one folder, so WRITE does not touch the shared design board,
  // and the run is given the other as its home.
  QTemporaryDir work, home;
  const QString copy = work.filePath(QStringLiteral("b.brd"));
  // The holes' layer shown already, as HOLE would show it.
  const QByteArray fixture = ReadFileBytes(DesignBoard()).replace(
    "<layer number=\"45\" name=\"Holes\" color=\"7\" fill=\"1\" visible=\"no\"",
    "<layer number=\"45\" name=\"Holes\" color=\"7\" fill=\"1\" visible=\"yes\"");
  // The same bytes are the input and, at the end, the expected result. That is why the layer flag
  // is changed beforehand: if HOLE switched the layer on during the run, it would show as one more
  // difference.
  ASSERT_TRUE(WriteFileBytes(copy, fixture));
  // WRITE has to come before QUIT, as the test reads the result from the saved file. QUIT lets the
  // process end by itself with exit code 0.
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("VIA 'GND' (5 5); HOLE 3.2 (20 20); WRITE; QUIT"), copy},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  QString saved = QString::fromUtf8(ReadFileBytes(copy));
  // The newline is part of both texts, so that removing them later takes out whole lines. It is
  // trimmed where a single element is compared.
  const QString via = QStringLiteral("<via x=\"5\" y=\"5\" extent=\"1-16\" drill=\"0.35\"/>\n");
  const QString hole = QStringLiteral("<hole x=\"20\" y=\"20\" drill=\"3.2\"/>\n");
  EXPECT_EQ(SignalElements(saved, QStringLiteral("GND"), QStringLiteral("via")).count(via.trimmed()), 1);
  const int plain = saved.indexOf(QStringLiteral("<plain>")), plainEnd = saved.indexOf(QStringLiteral("</plain>"));
  const int at = saved.indexOf(hole);
  EXPECT_TRUE(at > plain && at < plainEnd) << "the hole lies in the board's plain objects";
  // Counted over the whole file, because remove() below takes out every occurrence and would hide
  // a duplicate.
  EXPECT_EQ(saved.count(via), 1);
  EXPECT_EQ(saved.count(hole), 1);
  saved.remove(via);
  saved.remove(hole);
  // The airwires that tie the new via to the rest of its signal come with it.
  static const QRegularExpression airwire(QStringLiteral("<wire [^>]* layer=\"19\"[^>]*/>\n"));
  // Airwires are removed from the saved text only, so the comparison works as long as the design
  // board itself holds no wires on layer 19.
  saved.remove(airwire);
  // With the added lines gone, the saved file must equal the input in every character, which shows
  // that WRITE changed nothing else.
  EXPECT_EQ(PlacingTest::FirstDifference(saved, QString::fromUtf8(fixture)), "");
}

} // namespace ViaTest
