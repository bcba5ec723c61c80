// INVOKE on the sheet of gates: named gates placed and turned, their pins joining the
// nets they end on, the refusals, the gate dialog with its grey rows and its "Show", and
// a run through kelvo -C.
#include "commands/d_invoke.h"
#include "editor/drawwindow.h"
#include "messages.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_sheet.h"

#include "dialog_driver.h"
#include "file_contents.h"
#include "gates_window.h"
#include "headless_run.h"
#include "placing_window.h"
#include "process_runner.h"
#include "screenshot.h"

#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace InvokeTest {

using GatesTest::PinRefs;
using GatesTest::tGatesWindow;
using PlacingTest::Elements;
using PlacingTest::Mm;
using PlacingTest::TypeAndCheckUndo;

QString Joined(const QStringList& texts)
{
  // Used to put a list of answers into one line of a failure message.
  return texts.join(QLatin1Char('|'));
}

// Every written instance that is not in the other drawing.
QStringList NewInstances(const QString& before, const QString& after)
{
  // Instances are compared by their whole written text. One that was moved or turned therefore
  // counts as new as well, while one that was removed is not reported.
  QStringList added;
  const QStringList old = Elements(before, QStringLiteral("instance"));
  for (const QString& instance : Elements(after, QStringLiteral("instance")))
    if (!old.contains(instance))
      added << instance;
  return added;
}

TEST(InvokeCommand, NamedGatesArePlacedWhereThePointSays)
{
  // The cases cover a plain placing, the same gate in small letters with a turn, and a gate of
  // another part. Only the turned one is written with a rot attribute.
  const struct {
    const char* line;
    const char* instance;
  } cases[] = {
    {"INVOKE IC1 D (50.8 20.32)", "<instance part=\"IC1\" gate=\"D\" x=\"50.8\" y=\"20.32\" smashed=\"yes\"/>"},
    {"INVOKE ic1 d R90 (50.8 20.32)", "<instance part=\"IC1\" gate=\"D\" x=\"50.8\" y=\"20.32\" smashed=\"yes\" rot=\"R90\"/>"},
    {"INVOKE IC2 A (50.8 20.32)", "<instance part=\"IC2\" gate=\"A\" x=\"50.8\" y=\"20.32\" smashed=\"yes\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tGatesWindow w;
    // Starts from no rotation, so that a rot attribute in the result can come only from the typed
    // R90.
    w.settings().rotation = cRotation();
    const QString before = w.Xml();
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), 1);
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
    EXPECT_EQ(NewInstances(before, w.Xml()), QStringList{QString::fromLatin1(c.instance)});
    // A gate named on the line is used up by its point: nothing hangs on the cursor, but the
    // command itself is still there to be asked.
    EXPECT_EQ(w.running()->GetAttached(), nullptr);
  }
}

TEST(InvokeCommand, TheMiddleButtonMirrorsTheCarriedGate)
{
  tGatesWindow w;
  w.ShowAllLayers();
  w.settings().rotation = cRotation();
  w.Type(QStringLiteral("INVOKE IC1 D"));
  ASSERT_NE(w.running()->GetAttached(), nullptr);
  // The product is formed first and then cut to whole units, as 50.8 and 20.32 are not whole
  // millimetres.
  const int32_t x = int32_t(50.8 * Mm), y = int32_t(20.32 * Mm);
  w.MoveTo(x, y);
  // The press names the middle button as held, the release names none, which is the state of the
  // buttons after each event.
  w.Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, w.PX(x), w.PY(y));
  w.Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, w.PX(x), w.PY(y));
  // Taken after the middle click and before the placing one, so the difference holds just what the
  // left click wrote. MR0 there means mirrored without a turn.
  const QString before = w.Xml();
  w.Click(x, y);
  EXPECT_EQ(NewInstances(before, w.Xml()),
            QStringList{QStringLiteral("<instance part=\"IC1\" gate=\"D\" x=\"50.8\" y=\"20.32\" smashed=\"yes\" rot=\"MR0\"/>")});
}

TEST(InvokeCommand, APlacedGateJoinsTheNetEndingOnItsPin)
{
  tGatesWindow w;
  // I0 of a gate at (22.86 -2.54) lies on (15.24 0), the loose end of Y.
  TypeAndCheckUndo(w, QStringLiteral("INVOKE IC1 D (22.86 -2.54)"), 1);
  // The pin lies 7.62 left of and 2.54 above the gate's origin: 22.86 - 7.62 = 15.24 and -2.54 +
  // 2.54 = 0. Y keeps its old pin IC1.A.O and gains the new one.
  EXPECT_EQ(PinRefs(w.Xml(), QStringLiteral("Y")), QStringList({QStringLiteral("IC1.A.O"), QStringLiteral("IC1.D.I0")}));
}

TEST(InvokeCommand, AGateWhoseConnectionsCannotStandIsTakenBack)
{
  tGatesWindow w;
  // Z joins the digital IC1B and the analog R1; the output of a gate at (0 -30.48)
  // lands on its wire.
  oSheet* sheet = w.sheet();
  // The flags are set on the instances directly, the first for digital and the second for analog,
  // so that Z is mixed before the new gate touches it.
  sheet->FindInstanceByName(QStringLiteral("IC1"), QStringLiteral("B"))->SetSpiceFlags(true, false);
  sheet->FindInstanceByName(QStringLiteral("R1"), QStringLiteral("G$1"))->SetSpiceFlags(false, true);
  // Zero undo steps are expected although the line named a free gate and a valid point: the placed
  // instance goes away together with its refused connection.
  TypeAndCheckUndo(w, QStringLiteral("INVOKE IC1 D (0 -30.48)"), 0);
  EXPECT_EQ(w.answers.Texts(),
            QStringList{QStringLiteral("Net Z would have both analog and digital parts connected. This will result in "
                                       "errors in simulation. Use ATOD and DTOA parts to connect analog and digital "
                                       "circuits.")});
  EXPECT_EQ(w.running(), nullptr) << "the placing ended with an error";
}

TEST(InvokeCommand, RefusedLinesChangeNothing)
{
  // A gate already placed on another sheet is reported with that sheet's number, as C is, and one
  // on the sheet in view without it, as A is. D is free, so its line fails on the word X5 alone.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    {"INVOKE R1", "Part has only 1 gate: R1"},
    {"INVOKE IC1 Q", "Unknown gate: Q"},
    {"INVOKE IC9 A", "Unknown part: IC9"},
    {"INVOKE IC1 C (50.8 20.32)", "gate already invoked: C (sheet 3)"},
    {"INVOKE IC1 A (50.8 20.32)", "gate already invoked: A"},
    {"INVOKE IC1 D X5 (50.8 20.32)", "Invalid option: X5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each line gets a new window, so no command or answer left by one case can reach the next.
    tGatesWindow w;
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), 0);
    EXPECT_EQ(w.answers.Texts(), QStringList{QString::fromLatin1(c.message)});
  }
}

TEST(InvokeCommand, ASchematicIsNeeded)
{
  // A board window stands for the editors without gates; the command must end at once, leaving
  // nothing running.
  PlacingTest::tPlacingWindow w(wkBoard, "board");
  w.Type(QStringLiteral("INVOKE IC1 A"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("The Invoke command can only be used in a schematic!")});
  EXPECT_EQ(w.running(), nullptr);
}

// The rows of the dialog: the texts of each column, and whether it is grey.
QStringList Rows(const cInvokeMenu& dialog)
{
  QStringList rows;
  const QTreeWidget* tree = dialog.GetTree();
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = tree->topLevelItem(i);
    QStringList texts;
    for (int column = 0; column < tree->columnCount(); ++column)
      texts << item->text(column);
    // The first and the last column must both have the palette's disabled text colour. A row with
    // only one of them grey is listed as not grey and fails the comparison.
    const bool grey =
      item->foreground(0).color() == dialog.palette().color(QPalette::Disabled, QPalette::Text) &&
      item->foreground(4).color() == item->foreground(0).color();
    rows << texts.join(QLatin1Char(' ')) + (grey ? QStringLiteral(" grey") : QString());
  }
  return rows;
}

TEST(InvokeMenu, ListsEveryGateWithItsPlaceAndShowsPlacedOnes)
{
  tGatesWindow w;
  oPart* part = w.drawing()->GetSchematic()->FindPart(QStringLiteral("IC1"));
  ASSERT_NE(part, nullptr);
  cInvokeMenu dialog(nullptr, part);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Invoke: IC1  ()"));
  EXPECT_EQ(dialog.GetDialogName(), QStringLiteral("Dialog.Invoke"));
  const QTreeWidget* tree = dialog.GetTree();
  // An ASSERT, because the loops and Rows below reach for column 4 by its number.
  ASSERT_EQ(tree->columnCount(), 5);
  QStringList headers;
  for (int column = 0; column < 5; ++column)
    headers << tree->headerItem()->text(column);
  EXPECT_EQ(headers, QStringList({QStringLiteral("Gate"), QStringLiteral("Symbol"), QStringLiteral("Add"),
                                  QStringLiteral("Swap"), QStringLiteral("Sheet")}));
  // Each row reads gate, symbol, add level, swap level, sheet. D has sheet 0, which means not
  // placed, and is the one row that is not grey.
  EXPECT_EQ(Rows(dialog), QStringList({QStringLiteral("A NAND next 1 1 grey"), QStringLiteral("B NAND next 1 1 grey"),
                                       QStringLiteral("C NAND next 1 3 grey"), QStringLiteral("D NAND next 1 0"),
                                       QStringLiteral("P PWR request 0 1 grey")}));
  // The button text is read three times: before a row is chosen, on the unplaced D (row 3) and on
  // the placed C (row 2). Going from placed to unplaced and back shows that the text follows the
  // current row both ways.
  const QString okText = dialog.GetOkButton()->text();
  dialog.GetTree()->setCurrentItem(tree->topLevelItem(3));
  const QString unplacedText = dialog.GetOkButton()->text();
  dialog.GetTree()->setCurrentItem(tree->topLevelItem(2));
  EXPECT_EQ(dialog.GetOkButton()->text(), QStringLiteral("Show"));
  EXPECT_EQ(okText, QStringLiteral("Show")) << "the first row is placed";
  EXPECT_NE(unplacedText, QStringLiteral("Show"));
  dialog.show();
  SaveScreenshot(&dialog, QStringLiteral("invoke_menu"));
}

TEST(InvokeMenu, AnUnplacedRowAcceptedCarriesTheGate)
{
  tGatesWindow w;
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    auto* dialog = static_cast<cInvokeMenu*>(widget);
    // value(0) gives null when no row matches, which the ASSERT catches before the signal is
    // emitted.
    QTreeWidgetItem* row = dialog->GetTree()->findItems(QStringLiteral("D"), Qt::MatchExactly, 0).value(0);
    ASSERT_NE(row, nullptr);
    // A double click accepts.
    emit dialog->GetTree()->itemDoubleClicked(row, 0);
  });
  w.Type(QStringLiteral("INVOKE IC1"));
  EXPECT_EQ(driver.Handled(), 1);
  // The pointer is used again after the click below, which relies on INVOKE staying active once
  // the gate is placed.
  auto* command = dynamic_cast<cCmdInvoke*>(w.running());
  ASSERT_NE(command, nullptr);
  ASSERT_NE(command->GetGate(), nullptr);
  EXPECT_EQ(command->GetGate()->GetName(), QStringLiteral("D"));
  EXPECT_NE(command->GetAttached(), nullptr) << "the gate follows the cursor";
  const QString before = w.Xml();
  w.Click(int32_t(50.8 * Mm), int32_t(20.32 * Mm));
  EXPECT_EQ(NewInstances(before, w.Xml()),
            QStringList{QStringLiteral("<instance part=\"IC1\" gate=\"D\" x=\"50.8\" y=\"20.32\" smashed=\"yes\"/>")});
  // With the gate placed the command has let go of its part and is ready for another.
  EXPECT_EQ(command->GetPart(), nullptr);
}

TEST(InvokeMenu, ShowOnAPlacedRowGoesToItsSheet)
{
  tGatesWindow w;
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    auto* dialog = static_cast<cInvokeMenu*>(widget);
    // C is the gate placed on sheet 3, while the window starts on another sheet, so the change of
    // sheet can be seen afterwards.
    dialog->GetTree()->setCurrentItem(dialog->GetTree()->findItems(QStringLiteral("C"), Qt::MatchExactly, 0).value(0));
    ClickButton(dialog, QStringLiteral("Show"));
  });
  const QString before = w.Xml();
  w.Type(QStringLiteral("INVOKE"));
  // INVOKE was typed without a name, so the part comes from this click, which opens the dialog.
  w.Click(0, 0);
  EXPECT_EQ(driver.Handled(), 1);
  ASSERT_EQ(w.sheet()->GetNumber(), 3);
  // The canvas must point out the instance of C itself, not merely turn to its sheet.
  const oAny* shown = w.canvas().GetPseudoObject();
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->ToInstance(), nullptr);
  EXPECT_EQ(shown->ToInstance()->GetGate()->GetName(), QStringLiteral("C"));
  auto* command = dynamic_cast<cCmdInvoke*>(w.running());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetPart(), nullptr);
  // Show only changes the view; the drawing must be written exactly as before, with the command
  // waiting for a part again.
  EXPECT_EQ(w.Xml(), before);
}

TEST(InvokeCommand, TheProgramInvokesAGateFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("gates.sch"));
  // The run works on a copy in the temporary directory, since WRITE saves over the file it was
  // given and the fixture must stay as it is.
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(GatesTest::GatesFixture())));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("INVOKE IC1 D R90 (50.8 20.32); WRITE; QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  // The result is read back from disk after the program has ended, so WRITE is tested along with
  // the placing.
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  EXPECT_TRUE(saved.contains(QStringLiteral("<instance part=\"IC1\" gate=\"D\" x=\"50.8\" y=\"20.32\" smashed=\"yes\" rot=\"R90\"/>")))
    << saved.toStdString();
}

} // namespace InvokeTest
