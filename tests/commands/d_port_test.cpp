// PORT on a hierarchical schematic: ports placed on instances (turned ones too) and on
// modules named directly, on the side nearest to the point; directions; DELETE; the
// refusals that change nothing; the net chooser; and a run through kelvo -C.
#include "commands/d_port.h"
#include "dialogs/widgets/treewidget.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_port.h"

#include "dialog_driver.h"
#include "file_contents.h"
#include "headless_run.h"
#include "modules_window.h"
#include "process_runner.h"
#include "screenshot.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace PortTest {

using ModulesTest::Ports;
using ModulesTest::tModulesWindow;
using PlacingTest::Mm;
using PlacingTest::TypeAndCheckUndo;

// The written ports of AMP that are not in the other drawing.
QStringList NewPorts(const QString& before, const QString& after)
{
  // Compares whole written elements, so a port whose side, place or direction changed also counts
  // as new. A port that is gone isn't reported.
  QStringList added;
  const QStringList old = Ports(before, QStringLiteral("AMP"));
  for (const QString& port : Ports(after, QStringLiteral("AMP")))
    if (!old.contains(port))
      added << port;
  return added;
}

TEST(PortCommand, PortsGoOnTheNearestSide)
{
  // AMP is 30.48 by 20.32 mm; its instance AMP1 stands at (50.8 50.8).
  const struct {
    // Points are taken relative to the centre, whose sides lie 15.24 and 10.16 away. (40 55) is
    // (-10.8 4.2) from AMP1: 4.44 from the left side and 5.96 from the top, so left with coord
    // 4.2. (20 100) is (-30.8 49.2), further beyond the top than beyond the left, so top, with
    // -30.8 cut to -15.24.
    const char* line;
    // For a module named directly the point is in the module's own coordinates. (0.4 0) is 10.16
    // from top and bottom alike, and the bottom wins.
    const char* port;
  } cases[] = {
    {"PORT AMP1 'IN' (40 55)", "<port name=\"IN\" side=\"left\" coord=\"4.2\" direction=\"io\"/>"},
    {"PORT amp1 'in' (40 55)", "<port name=\"IN\" side=\"left\" coord=\"4.2\" direction=\"io\"/>"},
    // Beyond the corner: the far end of the chosen side.
    {"PORT AMP1 IN2 (20 100)", "<port name=\"IN2\" side=\"top\" coord=\"-15.24\" direction=\"io\"/>"},
    {"PORT AMP1 OUT 'Q' (70 45)", "<port name=\"Q\" side=\"right\" coord=\"-5.8\" direction=\"out\"/>"},
    {"PORT AMP P1 (0.4 0)", "<port name=\"P1\" side=\"bottom\" coord=\"0.4\" direction=\"io\"/>"},
    {"PORT AMP P1 PWR (0 -30)", "<port name=\"P1\" side=\"bottom\" coord=\"0\" direction=\"pwr\"/>"},
    // As far beyond the bottom as beyond the right, below the centre: the bottom.
    {"PORT AMP T (20.32 -15.24)", "<port name=\"T\" side=\"bottom\" coord=\"15.24\" direction=\"io\"/>"},
    {"PORT AMP T (20.32 15.24)", "<port name=\"T\" side=\"right\" coord=\"10.16\" direction=\"io\"/>"},
    {"PORT AMP T (-20.32 15.24)", "<port name=\"T\" side=\"top\" coord=\"-15.24\" direction=\"io\"/>"},
    {"PORT AMP 'D[0..3]' (-20 0)", "<port name=\"D[0..3]\" side=\"left\" coord=\"0\" direction=\"io\"/>"},
    // Supply is no port direction.
    {"PORT AMP SUP T (0 30)", "<port name=\"T\" side=\"top\" coord=\"0\" direction=\"io\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tModulesWindow w;
    const QString before = w.Xml();
    // Each line must make exactly one undo step, also where direction and name are given along
    // with the point.
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), 1);
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
    // The list must hold this one port and no other, so a port that was moved or altered by the
    // way would show.
    EXPECT_EQ(NewPorts(before, w.Xml()), QStringList{QString::fromLatin1(c.port)});
  }
}

TEST(PortCommand, AModuleNamedDirectlyEndsWithTheLine)
{
  tModulesWindow w;
  w.Type(QStringLiteral("PORT AMP P1 (0.4 0)"));
  // With no instance to go on with, the command is over once the line is done, even without a
  // semicolon.
  EXPECT_EQ(w.running(), nullptr);
  EXPECT_TRUE(w.answers.Texts().isEmpty());
}

TEST(PortCommand, AnInstanceKeepsTheCommandForMorePorts)
{
  tModulesWindow w;
  w.ShowAllLayers();
  w.Type(QStringLiteral("PORT AMP1 'IN' (40 55)"));
  auto* command = dynamic_cast<cCmdPort*>(w.running());
  ASSERT_NE(command, nullptr);
  // Naming an instance instead of a module keeps the command running with that instance still
  // chosen.
  EXPECT_EQ(command->GetInstance(), w.sheet()->FindModInst(QStringLiteral("AMP1")));
  EXPECT_EQ(command->GetPlacedCount(), 1);
  // The name is used up by the port just placed; the next one needs its own.
  EXPECT_TRUE(command->GetPortName().isEmpty());
  EXPECT_NE(command->GetAttached(), nullptr) << "the instance waits for the next port";
}

TEST(PortCommand, APortOnATurnedInstanceLandsOnTheSideThatLooksNearest)
{
  const struct {
    // (70 48) is (19.2 -2.8) from the centre of AMP1, right of it on the sheet. Turning back by 90
    // degrees gives (-2.8 -19.2) in the module: bottom, coord -2.8. A half turn gives (-19.2 2.8),
    // left with 2.8; mirroring gives (-19.2 -2.8), left with -2.8.
    uint16_t rotation;
    const char* port;
  } cases[] = {
    // Turned by 90 degrees the module's bottom side faces right on the sheet.
    {cRotation::QuarterTurn, "<port name=\"R\" side=\"bottom\" coord=\"-2.8\" direction=\"io\"/>"},
    {cRotation::HalfTurn, "<port name=\"R\" side=\"left\" coord=\"2.8\" direction=\"io\"/>"},
    // Mirrored the right side faces left: (70 48) lies right of the instance, which
    // shows the left side there.
    {cRotation::MirrorBit, "<port name=\"R\" side=\"left\" coord=\"-2.8\" direction=\"io\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    tModulesWindow w;
    // Set directly in the model and before the text is taken, so the turn is neither an undo step
    // nor a difference.
    w.sheet()->FindModInst(QStringLiteral("AMP1"))->SetRotation(cRotation(c.rotation));
    const QString before = w.Xml();
    TypeAndCheckUndo(w, QStringLiteral("PORT AMP1 R (70 48)"), 1);
    EXPECT_EQ(NewPorts(before, w.Xml()), QStringList{QString::fromLatin1(c.port)});
  }
}

TEST(PortCommand, DirectionsAndDeletion)
{
  {
    tModulesWindow w;
    // CLK exists already and no point is given, so just its direction changes: side and coord
    // stay, and no second port appears. The semicolon matters; the same line without it is refused
    // further down.
    TypeAndCheckUndo(w, QStringLiteral("PORT AMP CLK OUT;"), 1);
    EXPECT_EQ(Ports(w.Xml(), QStringLiteral("AMP")),
              QStringList{QStringLiteral("<port name=\"CLK\" side=\"right\" coord=\"2.54\" direction=\"out\"/>")});
    EXPECT_TRUE(w.answers.Texts().isEmpty());
  }
  {
    tModulesWindow w;
    // DELETE needs neither a point nor a semicolon and ends the command with the line.
    TypeAndCheckUndo(w, QStringLiteral("PORT AMP CLK DELETE"), 1);
    EXPECT_EQ(Ports(w.Xml(), QStringLiteral("AMP")), QStringList());
    EXPECT_EQ(w.running(), nullptr);
  }
  {
    // A direction word is a direction, not a port.
    tModulesWindow w;
    // An unquoted IN sets the direction and changes nothing in the drawing, so there is no undo
    // step. Quoted as 'IN' it is a port name, as in the lines above.
    TypeAndCheckUndo(w, QStringLiteral("PORT AMP1 IN"), 0);
    EXPECT_EQ(w.settings().pinDirection, 1);
    auto* command = dynamic_cast<cCmdPort*>(w.running());
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->GetPortName().isEmpty());
  }
}

TEST(PortCommand, RefusedLinesChangeNothing)
{
  // Quotes keep a comma or a blank inside the name, so it reaches the name check and is refused
  // there. CLK with a point would be a second port of that name, while CLK without one means the
  // existing port.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    {"PORT XYZ", "Module (instance) 'XYZ' does not exist!"},
    {"PORT AMP1 'A,B'", "Invalid port name: 'A,B'"},
    {"PORT AMP1 'A B'", "Invalid port name: 'A B'"},
    {"PORT AMP XX DELETE", "Port Delete: 'XX' does not exist!\n"},
    {"PORT AMP CLK (20 0)", "A Port for 'CLK' already exists in module 'AMP'!"},
    {"PORT AMP", "In the interactive mode a module instance has to be selected first!"},
    // Without the semicolon the line's end asks for an instance instead.
    {"PORT AMP CLK OUT", "In the interactive mode a module instance has to be selected first!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tModulesWindow w;
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), 0);
    // One message for each line, compared in full; the one for DELETE ends in a line break.
    EXPECT_EQ(w.answers.Texts(), QStringList{QString::fromLatin1(c.message)});
    // Each of these refusals also ends the command, unlike a place that is already taken, below.
    EXPECT_EQ(w.running(), nullptr);
  }
}

TEST(PortCommand, APortOnAnotherPortIsRefusedAndTheCommandGoesOn)
{
  tModulesWindow w;
  w.ShowAllLayers();
  const QString before = w.Xml();
  // CLK sits on the right side 2.54 above the centre of AMP1.
  w.Type(QStringLiteral("PORT AMP1 NEWP (70 53.34)"));
  // Side and height match those of CLK: 50.8 + 2.54 = 53.34. The refusal concerns the place alone,
  // so the name is kept and the next click can use it.
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Can't place port NEWP on port CLK!")});
  EXPECT_EQ(w.Xml(), before);
  auto* command = dynamic_cast<cCmdPort*>(w.running());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetPortName(), QStringLiteral("NEWP"));
  // Cleared so that the check after the click sees new messages alone.
  w.answers.Clear();
  // Clicks snap to the grid of 2.54 mm.
  w.Click(int32_t(71.12 * Mm), int32_t(45.72 * Mm));
  EXPECT_TRUE(w.answers.Texts().isEmpty());
  EXPECT_EQ(NewPorts(before, w.Xml()),
            QStringList{QStringLiteral("<port name=\"NEWP\" side=\"right\" coord=\"-5.08\" direction=\"io\"/>")});
}

TEST(PortCommand, OnlySchematicsTakePorts)
{
  PlacingTest::tPlacingWindow w(wkBoard, "board");
  w.Type(QStringLiteral("PORT AMP"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("The Port command can only be used in a schematic!")});
  EXPECT_EQ(w.running(), nullptr);
}

TEST(PortCommand, ClickingAnInstanceAndThenItsFrameAsksForTheNet)
{
  tModulesWindow w;
  w.ShowAllLayers();
  cModalDriver driver;
  // The chooser is modal and opens during the second click, so its answer is queued before the
  // command starts.
  driver.Queue([](QWidget* widget) {
    auto* dialog = static_cast<cMenuSelectNet*>(widget);
    // The row is looked up by its text; value(0) gives null instead of failing when nothing
    // matches.
    dialog->GetTree()->setCurrentItem(dialog->GetTree()->findItems(QStringLiteral("IN"), Qt::MatchExactly).value(0));
    dialog->Ok();
  });
  const QString before = w.Xml();
  // With no name at all the command first waits for an instance to be clicked.
  w.Type(QStringLiteral("PORT"));
  // The frame's left edge.
  w.Click(int32_t(35.56 * Mm), int32_t(50.8 * Mm));
  auto* command = dynamic_cast<cCmdPort*>(w.running());
  ASSERT_NE(command, nullptr);
  ASSERT_NE(command->GetInstance(), nullptr);
  EXPECT_EQ(command->GetInstance()->GetName(), QStringLiteral("AMP1"));
  // (-20.32 -2.54) from the centre of AMP1, so the left side with coord -2.54. No port name was
  // typed, which is why the chooser opens here.
  w.Click(int32_t(30.48 * Mm), int32_t(48.26 * Mm));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(NewPorts(before, w.Xml()),
            QStringList{QStringLiteral("<port name=\"IN\" side=\"left\" coord=\"-2.54\" direction=\"io\"/>")});
  // Cancel in the chooser goes back to choosing an instance.
  driver.Queue([](QWidget* widget) { static_cast<cMenuSelectNet*>(widget)->reject(); });
  const QString placed = w.Xml();
  w.Click(int32_t(30.48 * Mm), int32_t(53.34 * Mm));
  // The driver counts over the whole test, so 2 means that the second chooser was opened too.
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(w.Xml(), placed);
  // Cancelling gives up the instance but not the command, which is still the same object.
  ASSERT_EQ(w.running(), command);
  EXPECT_EQ(command->GetInstance(), nullptr);
  EXPECT_EQ(command->GetAttached(), nullptr);
}

// ---------------------------------------------------------------------------------
// The net chooser

TEST(NetChooser, ListsNetsAndSingleBussesWithPortedOnesDisabled)
{
  tModulesWindow w;
  // Declared after the window, so the dialog is destroyed before the drawing that holds its
  // module.
  cMenuSelectNet dialog(nullptr, w.module(QStringLiteral("AMP")));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select"));
  EXPECT_EQ(dialog.GetDialogName(), QStringLiteral("Dialog.SelectNet"));
  const QTreeWidget* tree = dialog.GetTree();
  EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Net or bus of module: AMP"));
  QStringList rows;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = tree->topLevelItem(i);
    // A net that has a port already can't get another, so its row is shown but can't be chosen.
    rows << item->text(0) + (item->flags() & Qt::ItemIsEnabled ? QString() : QStringLiteral(" disabled"));
  }
  // The order matters beyond this check: the rows are picked by position below, 2 for IN and 1 for
  // the bus.
  EXPECT_EQ(rows, QStringList({QStringLiteral("CLK disabled"), QStringLiteral("D[0..3]"), QStringLiteral("IN")}));
  dialog.show();
  SaveScreenshot(&dialog, QStringLiteral("net_chooser"));
  dialog.GetTree()->setCurrentItem(tree->topLevelItem(2));
  EXPECT_EQ(dialog.GetNetName(), QStringLiteral("IN"));
  dialog.GetNewEdit()->setText(QStringLiteral("fresh"));
  // setText() doesn't emit textEdited(), which Qt keeps for changes made by the user, so the test
  // emits it to stand for typing.
  emit dialog.GetNewEdit()->textEdited(QStringLiteral("fresh"));
  EXPECT_EQ(tree->currentItem(), nullptr) << "typing drops the chosen entry";
  EXPECT_EQ(dialog.GetNetName(), QStringLiteral("FRESH"));
  dialog.GetTree()->setCurrentItem(tree->topLevelItem(1));
  EXPECT_TRUE(dialog.GetNewEdit()->text().isEmpty()) << "choosing an entry clears the new name";
}

TEST(NetChooser, OkWithoutANameKeepsTheChooserOpenAndABadNameGivesNone)
{
  tModulesWindow w;
  cMenuSelectNet dialog(nullptr, w.module(QStringLiteral("AMP")));
  dialog.show();
  // Nothing is chosen or typed yet. Ok() must report that and leave the dialog open, so the user
  // can still answer.
  dialog.Ok();
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("No net name specified.\nPlease select a net or enter a new name.")});
  EXPECT_TRUE(dialog.isVisible());
  w.answers.Clear();
  dialog.GetNewEdit()->setText(QStringLiteral("A:B"));
  // Asking for the name is what checks it and raises the message, so this call has to come before
  // the check of the texts.
  EXPECT_EQ(dialog.GetNetName(), QString());
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Invalid or reserved character ':' in net or bus name: 'A:B'")});
}

TEST(PortCommand, TheProgramPlacesAndTurnsPortsFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("modules.sch"));
  // WRITE saves over the file it was given, so the program works on a copy and the fixture stays
  // as it is.
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(ModulesTest::ModulesFixture())));
  // The semicolon after the first PORT also ends it; an instance would otherwise keep the command
  // waiting for more ports. QUIT ends the program after the drawing is written.
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("PORT AMP1 'IN' (40 55); PORT AMP CLK OUT; WRITE; QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  // Read back from the saved file: CLK keeps its place and has the new direction, and IN lies
  // where the same line puts it in a window.
  EXPECT_EQ(Ports(saved, QStringLiteral("AMP")),
            QStringList({QStringLiteral("<port name=\"CLK\" side=\"right\" coord=\"2.54\" direction=\"out\"/>"),
                         QStringLiteral("<port name=\"IN\" side=\"left\" coord=\"4.2\" direction=\"io\"/>")}))
    << saved.toStdString();
}

} // namespace PortTest
