// BUS and BUSFROMSEL on a small schematic: typed and clicked busses that end with the
// bus dialog and its label, the words (names, "=", "?", braces), the checks at the
// first click, the refusal of nets that are no members, the name from the selection,
// the end when another command starts, and a run through kelvo -C.
#include "commands/bustools.h"
#include "commands/d_bus.h"
#include "commands/d_busdialog.h"
#include "commands/undo.h"
#include "messages.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_net.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "optionvariables.h"

#include "bus_window.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "headless_run.h"
#include "message_answers.h"
#include "placing_window.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "status_texts.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace BusTest {

using PlacingTest::FirstDifference;

// Puts a list on one line for the text a failed check prints, so that an unexpected message can be
// read there.
QString Joined(const QStringList& texts)
{
  return texts.join(QLatin1Char('|'));
}

// Null both when no command runs and when another one does, LABEL for instance, so a non-null
// result proves that BUS is the running command.
cCmdBus* BusCommandOf(PlacingTest::tPlacingWindow& w)
{
  return dynamic_cast<cCmdBus*>(w.running());
}

// Gives the wire exactly as the saved drawing spells it, so a match also pins the width 0.762, the
// layer 92 and the direction: a wire stored from its other end would not be found. The coordinates
// are text, which avoids differences in number format.
QString BusWire(const char* x1, const char* y1, const char* x2, const char* y2)
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.762\" layer=\"92\"/>")
    .arg(QLatin1String(x1), QLatin1String(y1), QLatin1String(x2), QLatin1String(y2));
}

// Answers the bus dialog that the next double click opens: OK, Cancel or a check of
// its own first.
void AnswerDialog(cModalDriver& driver, bool ok, std::function<void(cCmdBusDialog*)> look = nullptr)
{
  // The lambda runs later, when the dialog opens, so ok and look are captured by value; the
  // parameters are gone by then. A failed ASSERT leaves just this lambda, not the test.
  driver.Queue([ok, look](QWidget* widget) {
    auto* dialog = qobject_cast<cCmdBusDialog*>(widget);
    ASSERT_NE(dialog, nullptr) << "no bus dialog";
    if (look)
      look(dialog);
    ClickButton(dialog, ok ? QStringLiteral("  Ok  ") : QStringLiteral("Cancel"));
  });
}

// Selects the wires of the nets A and B, as GROUP would.
void SelectNetsAAndB(tBusWindow& w)
{
  // Takes the first child of each net as its segment and selects everything inside it; a further
  // segment of the net would stay unselected. The const_cast is there because the iterator wants a
  // list it may change.
  for (const char* net : {"A", "B"})
    for (cObjectListIterator it(const_cast<cObjectList&>(
           w.sheet()->FindNet(QLatin1String(net))->GetChildren().First()->ToSegment()->GetChildren()));
         oAny* object = it.Current(); it.Next())
      w.drawing()->SetObjectSelected(object, true);
}

// LABEL runs with a label of the bus's segment on the cursor.
void ExpectLabelOnTheCursor(PlacingTest::tPlacingWindow& w)
{
  ASSERT_NE(w.running(), nullptr);
  EXPECT_EQ(w.running()->GetCode(), int(cmdLabel));
  EXPECT_NE(w.running()->GetAttached(), nullptr);
}

// Every step the line recorded undoes to the drawing as it was.
void ExpectUndoneAll(PlacingTest::tPlacingWindow& w, const QString& before, int position)
{
  // Goes back one step at a time to the position noted before the line. An undo that returns
  // nothing fails the ASSERT and leaves the helper, so the loop cannot spin on it.
  while (w.undo().GetUndoPosition() > position)
    ASSERT_FALSE(w.undo().Undo(false).isEmpty());
  EXPECT_EQ(FirstDifference(w.Xml(), before), "");
}

TEST(BusCommand, TypedBussesEndWithTheDialogAndNameTheBus)
{
  // The points are three, the last one twice: (0 0) starts the bus, (20 0) sets the wire, and the
  // repeated (20 0) counts as the double click that opens the dialog. Names come out in capitals
  // with sorted members, so "b,,a" turns into "A,B", and "{spi}" into the stored bus with its
  // members spelled out.
  const struct {
    const char* line;
    const char* name;
  } cases[] = {
    {"BUS D[0..7] (0 0) (20 0) (20 0)", "D[0..7]"},
    // The word "=" that the popup's New... entry sends is passed over.
    {"BUS = D[0..3] (0 0) (20 0) (20 0)", "D[0..3]"},
    // Empty members go, the members are ordered.
    {"BUS b,,a (0 0) (20 0) (20 0)", "A,B"},
    {"BUS {spi} (0 0) (20 0) (20 0)", "SPI:CLK,CS,MISO,MOSI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tPredefinedBusses store;
    ListPredefinedBuses(nullptr);
    PlacingTest::tPlacingWindow w(wkSchematic, "schematic");
    w.ShowAllLayers();
    const QString before = w.Xml();
    const int position = w.undo().GetUndoPosition();
    cModalDriver driver;
    QString shown;
    // shown can be captured by reference because the dialog opens and closes inside Type, while
    // shown is still alive.
    AnswerDialog(driver, true, [&shown](cCmdBusDialog* dialog) { shown = dialog->Form().line_name->text(); });
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(shown, QString::fromLatin1(c.name)) << "the dialog starts with the command's name";
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
    const QString xml = w.Xml();
    const QString bus = BusXml(xml, QString::fromLatin1(c.name));
    EXPECT_EQ(PlacingTest::Elements(xml, QStringLiteral("bus")).size(), 1) << xml.toStdString();
    EXPECT_EQ(bus.count(QStringLiteral("<segment>")), 1) << bus.toStdString();
    EXPECT_TRUE(bus.contains(BusWire("0", "0", "20", "0"))) << bus.toStdString();
    // LABEL took the bus's segment at the last click and hangs the label on the cursor.
    ExpectLabelOnTheCursor(w);
    ExpectUndoneAll(w, before, position);
  }
}

TEST(BusCommand, ClicksOnTheCanvasDrawTheSameBus)
{
  tPredefinedBusses store;
  PlacingTest::tPlacingWindow w(wkSchematic, "schematic");
  w.ShowAllLayers();
  const QString before = w.Xml();
  const int position = w.undo().GetUndoPosition();
  w.Type(QStringLiteral("BUS D[0..7]"));
  w.Click(0, 0);
  w.Click(20 * Mm, 0);
  // The answer is queued before the last click, because that click opens the dialog and does not
  // return until it is answered.
  cModalDriver driver;
  AnswerDialog(driver, true);
  w.Click(20 * Mm, 0);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(BusXml(w.Xml(), QStringLiteral("D[0..7]")).contains(BusWire("0", "0", "20", "0")));
  ExpectLabelOnTheCursor(w);
  SaveScreenshot(&w.canvas(), QStringLiteral("bus_drawn"));
  // The next click puts the label down there, and BUS takes over again.
  w.Click(25 * Mm, 5 * Mm);
  const QString bus = BusXml(w.Xml(), QStringLiteral("D[0..7]"));
  // The label lands at the clicked point: 25 * Mm and 5 * Mm are written as x="25" and y="5".
  EXPECT_TRUE(bus.contains(QStringLiteral("<label x=\"25\" y=\"5\""))) << bus.toStdString();
  EXPECT_NE(BusCommandOf(w), nullptr);
  // The label has to go as well: the undo runs back past it and the bus to the sheet before the
  // first line.
  ExpectUndoneAll(w, before, position);
}

TEST(BusCommand, WithoutPlaceLabelTheDialogEndsTheCommandWithNoLabel)
{
  tPredefinedBusses store;
  PlacingTest::tPlacingWindow w(wkSchematic, "schematic");
  cModalDriver driver;
  AnswerDialog(driver, true, [](cCmdBusDialog* dialog) { dialog->Form().checkbox_placeLabel->setChecked(false); });
  w.Type(QStringLiteral("BUS D[0..7] (0 0) (20 0) (20 0)"));
  EXPECT_EQ(driver.Handled(), 1);
  // With no label to place, LABEL is not started, and BUS does not wait for a further bus either.
  EXPECT_EQ(w.running(), nullptr);
  EXPECT_TRUE(BusXml(w.Xml(), QStringLiteral("D[0..7]")).contains(BusWire("0", "0", "20", "0")));
}

TEST(BusCommand, ABoardRefusesTheCommand)
{
  PlacingTest::tPlacingWindow w(wkBoard, "board");
  w.Type(QStringLiteral("BUS D[0..7] (0 0) (10 0)"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("The Bus command can only be used in a schematic!")});
  EXPECT_EQ(w.running(), nullptr);
}

TEST(BusCommand, EscapeDropsTheBusUnderWayAndItsName)
{
  tPredefinedBusses store;
  tBusWindow w;
  w.Type(QStringLiteral("BUS Q[0..3] (0 90) (20 90)"));
  cCmdBus* command = BusCommandOf(w);
  // The pointer is kept to compare after Escape: the same object must still be running, not a BUS
  // started anew.
  ASSERT_NE(command, nullptr);
  ASSERT_NE(command->GetSegment(), nullptr);
  w.Escape();
  ASSERT_EQ(BusCommandOf(w), command) << "the command waits for the next bus";
  EXPECT_EQ(command->GetSegment(), nullptr);
  EXPECT_EQ(command->GetBusName(), QString());
  EXPECT_EQ(command->GetAttached(), nullptr);
  // Escape lets go of the segment and the name but does not take back wires that are already set;
  // this one stays in the drawing under its bus name.
  EXPECT_TRUE(BusXml(w.Xml(), QStringLiteral("Q[0..3]")).contains(BusWire("0", "90", "20", "90")));
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
}

// The label that the dialog hung on the cursor goes with its window; the BUS of the
// next window still answers Escape by waiting for the next bus.
TEST(BusCommand, ALabelLeftOnTheCursorOfAClosedWindowLeavesNoChainBehind)
{
  tPredefinedBusses store;
  {
    // This window closes at the end of the block with the label still attached, so whatever the
    // dialog chained to the label must end there too.
    PlacingTest::tPlacingWindow w(wkSchematic, "schematic");
    cModalDriver driver;
    AnswerDialog(driver, true, [](cCmdBusDialog*) {});
    w.Type(QStringLiteral("BUS D[0..7] (0 0) (20 0) (20 0)"));
    ASSERT_EQ(driver.Handled(), 1);
    ExpectLabelOnTheCursor(w);
  }
  tBusWindow w;
  w.Type(QStringLiteral("BUS Q[0..3] (0 90) (20 90)"));
  cCmdBus* command = BusCommandOf(w);
  ASSERT_NE(command, nullptr);
  w.Escape();
  EXPECT_EQ(BusCommandOf(w), command);
  EXPECT_EQ(command->GetSegment(), nullptr);
}

TEST(BusCommand, AWireEndingWhereTheBusIsConnectedEndsItUnlessTheOptionIsOff)
{
  for (const char* autoEnd : {"1", "0"}) {
    SCOPED_TRACE(autoEnd);
    cScopedSetting option("Option.AutoEndNet", autoEnd);
    tPredefinedBusses store;
    tBusWindow w;
    cModalDriver driver;
    AnswerDialog(driver, false);
    // The wire ends on the end of D[0..7]'s wire; the point repeated after it is a
    // double click only while the bus goes on.
    w.Type(QStringLiteral("BUS D[0..7] (40 50) (40 20) (40 20)"));
    // With the option on, the wire ending at (40 20) finishes the bus, so the repeated point opens
    // nothing and the queued answer stays unused. With it off, the repeat is the double click, and
    // the dialog is cancelled.
    EXPECT_EQ(driver.Handled(), autoEnd[0] == '0' ? 1 : 0);
    EXPECT_TRUE(BusXml(w.Xml(), QStringLiteral("D[0..7]")).contains(BusWire("40", "50", "40", "20")));
  }
}

TEST(BusCommand, RefusedWordsAndPointsChangeNothing)
{
  // A line can fail while its name is read, at the first click, or when a wire is set, and the
  // rows cover all three. A null message stands for a longer text of which only the beginning is
  // compared.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    {"BUS A{B (0 0) (20 0) (20 0)", "Invalid bus specification A{B"},
    {"BUS 'A;B' (0 0) (20 0) (20 0)",
     "<pre>A;B\n^</pre><br>Semicolon (;) character not allowed in bus specification."},
    {"BUS {} (0 0) (20 0) (20 0)", "Invalid bus specification {}"},
    {"BUS {X} (0 0) (20 0) (20 0)", "Can't find a bus with alias: X"},
    {"BUS DATA:Q0,Q1 (0 0) (20 0) (20 0)", nullptr},
    // The first click on a bus of other members starts nothing.
    {"BUS A[0..3] (20 20) (20 10) (20 10)", "A[0..3] can't be connected with D[0..7]"},
    // A wire that meets net C, which is no member, goes at once.
    {"BUS A,B (10 55) (10 65)",
     "You cannot have nets physically connected to the bus that are not part of the bus specification You must "
     "rename these nets, or remove their connection to this bus. "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tPredefinedBusses store;
    tBusWindow w;
    w.ShowAllLayers();
    const QString before = w.Xml();
    const int position = w.undo().GetUndoPosition();
    cModalDriver driver;
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(driver.Handled(), 0) << "no dialog";
    // An ASSERT, since front() below needs at least one message. Only the first is compared, as
    // the points left on the line may bring more.
    ASSERT_FALSE(w.answers.Texts().isEmpty());
    if (c.message)
      EXPECT_EQ(w.answers.Texts().front(), QString::fromLatin1(c.message));
    else
      EXPECT_TRUE(w.answers.Texts().front().startsWith(QStringLiteral("Error: Bus alias already exists. ")))
        << w.answers.Texts().front().toStdString();
    // Even the wire that was drawn and withdrawn for meeting net C must leave no undo step.
    EXPECT_EQ(w.undo().GetUndoPosition(), position);
    EXPECT_EQ(FirstDifference(w.Xml(), before), "");
  }
}

TEST(BusCommand, AFirstClickOnABusWithoutANameTakesItsName)
{
  tPredefinedBusses store;
  tBusWindow w;
  w.ShowAllLayers();
  const QString before = w.Xml();
  const int position = w.undo().GetUndoPosition();
  cModalDriver driver;
  QString shown;
  AnswerDialog(driver, true, [&shown](cCmdBusDialog* dialog) { shown = dialog->Form().line_name->text(); });
  // No name is typed: the point (20 20) lies on the bus D[0..7], and the wire drawn from there
  // joins it.
  w.Type(QStringLiteral("BUS (20 20) (20 10) (20 10)"));
  EXPECT_EQ(shown, QStringLiteral("D[0..7]"));
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
  const QString bus = BusXml(w.Xml(), QStringLiteral("D[0..7]"));
  EXPECT_TRUE(bus.contains(BusWire("20", "20", "20", "10"))) << bus.toStdString();
  // Both busses were on the sheet before, so the list also shows that no third one was made for
  // the new wire.
  EXPECT_EQ(w.BusNames(), QStringList({QStringLiteral("D[0..7]"), QStringLiteral("DATA:D0,D1")}));
  ExpectUndoneAll(w, before, position);
}

TEST(BusCommand, ABracedDefinitionStoresANewPredefinedBusAndEnds)
{
  tPredefinedBusses store;
  tBusWindow w;
  // The new entry is expected at count + 1, however many are stored already.
  const int count = CountPredefinedBuses();
  const QString before = w.Xml();
  cStatusTexts status;
  w.Type(QStringLiteral("BUS {data=d1,d0}"));
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
  EXPECT_TRUE(status.texts.contains(QStringLiteral("New bus DATA:D0,D1 saved to kelvorc"))) << Joined(status.texts).toStdString();
  // The entry is the alias, a semicolon and the full name: "{data=d1,d0}" becomes
  // "DATA;DATA:D0,D1", in capitals and with the members sorted.
  EXPECT_EQ(KelvoRc.GetString(tPredefinedBusses::Prefix() + QStringLiteral(".%1").arg(count + 1)),
            QStringLiteral("DATA;DATA:D0,D1"));
  EXPECT_EQ(w.running(), nullptr) << "the command has finished";
  EXPECT_EQ(FirstDifference(w.Xml(), before), "");
  // An alias that is stored already keeps its entry, and the command goes on.
  w.Type(QStringLiteral("BUS {DATA=Q0}"));
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
  EXPECT_EQ(KelvoRc.GetString(tPredefinedBusses::Prefix() + QStringLiteral(".%1").arg(count + 1)),
            QStringLiteral("DATA;DATA:D0,D1"));
  EXPECT_EQ(CountPredefinedBuses(), count + 1);
  EXPECT_NE(BusCommandOf(w), nullptr);
}

TEST(BusCommand, ABracedDefinitionWithoutAliasIsRefused)
{
  tPredefinedBusses store;
  tBusWindow w;
  const int count = CountPredefinedBuses();
  // Typed text cannot carry the blank inside one word; the queue can.
  QueueCommand(w.window->GetQueue(), new cEvent(cmdBus), false);
  // The alias here is a lone blank, which counts as none: the message below shows nothing in front
  // of ":A".
  QueueCommand(w.window->GetQueue(), new cEvent(evWord, QStringLiteral("{ =A}")), false);
  QueueCommand(w.window->GetQueue(), new cEvent(evEndOfLine), false);
  w.window->ProcessEvents();
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Can't create bus :A")});
  EXPECT_EQ(CountPredefinedBuses(), count);
}

TEST(BusCommand, TheQuestionMarkOpensTheReducedDialogAndClosingItEndsTheCommand)
{
  tPredefinedBusses store;
  tBusWindow w;
  const QString before = w.Xml();
  cModalDriver driver;
  // Each starts as the opposite of what is expected, so the checks fail if the dialog never opens
  // and the lambda never runs.
  bool reduced = false, okShown = true, netsShown = true;
  driver.Queue([&](QWidget* widget) {
    auto* dialog = qobject_cast<cCmdBusDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    reduced = dialog->IsReduced();
    okShown = dialog->Form().btn_ok->isVisible();
    netsShown = dialog->Form().tree_availNets->isVisible();
    dialog->reject();
  });
  w.Type(QStringLiteral("BUS ?"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(reduced);
  EXPECT_FALSE(okShown);
  EXPECT_FALSE(netsShown);
  EXPECT_EQ(w.running(), nullptr);
  EXPECT_EQ(FirstDifference(w.Xml(), before), "");
}

TEST(BusCommand, TheNameComesFromTheSelectedNetsUnlessTheFirstClickPicksAnother)
{
  // (5 60) is on net C, so C replaces the names of the selection; (50 5) changes nothing, and the
  // selected nets A and B give "A,B".
  const struct {
    const char* pick;
    const char* name;
  } cases[] = {
    {"(5 60)", "C"},
    {"(50 5)", "A,B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    tPredefinedBusses store;
    tBusWindow w;
    w.ShowAllLayers();
    SelectNetsAAndB(w);
    // The option is on only while the line is typed and is switched off by hand before the checks;
    // left on, it would reach later tests.
    OptionVariables.groupDefault = true;
    const QString before = w.Xml();
    const int position = w.undo().GetUndoPosition();
    cModalDriver driver;
    AnswerDialog(driver, true);
    // The first point only picks; the bus itself is drawn by the three that follow, the last two
    // being equal to open the dialog.
    w.Type(QStringLiteral("BUSFROMSEL %1 (0 80) (20 80) (20 80)").arg(QLatin1String(c.pick)));
    OptionVariables.groupDefault = false;
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
    const QString bus = BusXml(w.Xml(), QString::fromLatin1(c.name));
    EXPECT_TRUE(bus.contains(BusWire("0", "80", "20", "80"))) << w.BusNames().join(' ').toStdString();
    ExpectUndoneAll(w, before, position);
  }
}

TEST(BusCommand, AnotherCommandCommitsTheNameOfABusUnderWayOrDeletesTheBus)
{
  const struct {
    int answer;
    int segmentsOfFirst;
    bool secondStays;
  } cases[] = {
    // The second bus of the same name joins the first.
    {mbOk, 2, false},
    // Declined: the bus drawn goes.
    {mbCancel, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    tPredefinedBusses store;
    tBusWindow w;
    w.ShowAllLayers();
    // The semicolon ends BUS without a double click, so the first A,B is named and finished before
    // a second one is begun.
    w.Type(QStringLiteral("BUS A,B (0 70) (20 70);"));
    ASSERT_NE(w.Bus(QStringLiteral("A,B")), nullptr);
    SelectNetsAAndB(w);
    OptionVariables.groupDefault = true;
    // The first click only picks (nothing there), the next two draw.
    w.Type(QStringLiteral("BUSFROMSEL (0 80) (0 80) (20 80)"));
    OptionVariables.groupDefault = false;
    ASSERT_EQ(w.BusNames().count(QStringLiteral("A,B")), 2) << "a second bus A,B is under way";
    w.answers.Clear();
    w.answers.Answer(c.answer);
    // Starting another command ends BUSFROMSEL, which first has to settle the name of the
    // unfinished bus and therefore asks.
    w.Type(QStringLiteral("NET"));
    ASSERT_EQ(w.answers.Texts().size(), 1);
    EXPECT_TRUE(w.answers.Texts().front().startsWith(QStringLiteral("You are introducing a new instance of the bus A,B")));
    EXPECT_EQ(w.BusNames().count(QStringLiteral("A,B")), 1);
    // Accepted, the bus A,B has two segments, its own and the one that joined it; declined, it
    // keeps its one and the new wire is gone.
    EXPECT_EQ(BusXml(w.Xml(), QStringLiteral("A,B")).count(QStringLiteral("<segment>")), c.segmentsOfFirst);
  }
}

TEST(BusCommand, CancellingTheDialogOfAClashingBusGivesItAFreeName)
{
  tPredefinedBusses store;
  tBusWindow w;
  w.ShowAllLayers();
  w.Type(QStringLiteral("BUS A,B (0 70) (20 70);"));
  SelectNetsAAndB(w);
  OptionVariables.groupDefault = true;
  cModalDriver driver;
  AnswerDialog(driver, false);
  // Four points: a pick on an empty spot, the start, the end of the wire, and its repeat for the
  // double click.
  w.Type(QStringLiteral("BUSFROMSEL (0 80) (0 80) (20 80) (20 80)"));
  OptionVariables.groupDefault = false;
  EXPECT_EQ(driver.Handled(), 1);
  QStringList names = w.BusNames();
  EXPECT_EQ(names.count(QStringLiteral("A,B")), 1);
  // The four are the two busses of the sheet, the first A,B and the renamed one; the ASSERT also
  // guards back().
  ASSERT_EQ(names.size(), 4);
  EXPECT_TRUE(names.back().startsWith(QStringLiteral("B$"))) << names.back().toStdString();
  EXPECT_TRUE(BusXml(w.Xml(), names.back()).contains(BusWire("0", "80", "20", "80")));
}

TEST(BusCommand, TheProgramDrawsABusFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("busses.sch"));
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(BussesFixture())));
  // No double click: the end of the command gives the bus its name without a dialog.
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("BUS Q[0..3] (0 90) (20 90); WRITE; QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  // The file is read from disk after the process has ended, so the bus is found only if WRITE
  // saved it.
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  EXPECT_TRUE(BusXml(saved, QStringLiteral("Q[0..3]")).contains(BusWire("0", "90", "20", "90"))) << saved.toStdString();
}

} // namespace BusTest
