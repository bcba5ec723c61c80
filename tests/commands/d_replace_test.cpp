// REPLACE typed into the schematic or the board of a project pair, or a board alone:
// parts take another device and elements another footprint in one undo step that
// restores both drawings; pads are matched by name or position; the refusals change
// nothing; and a run through kelvo -C.
#include "commands/d_replace.h"
#include "library/devicetreeview.h"
#include "library/u_lbr.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"

#include "dialog_driver.h"
#include "headless_run.h"
#include "process_runner.h"
#include "update_pair.h"

#include <QDialog>
#include <QRegularExpression>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QStringList>

#include <gtest/gtest.h>

namespace ReplaceCommandTest {

using UpdateTest::tUpdatePair;

QString PartLine(const QString& xml, const QString& name)
{
  // The name goes into the pattern unescaped, which suits plain names such as R1. The match ends
  // at the first closing bracket, so it is the opening tag alone. If the part is missing the
  // result is an empty string, which fails a comparison with an expected tag.
  const QRegularExpression line(QStringLiteral("<part name=\"%1\" [^>]*>").arg(name));
  return line.match(xml).captured(0);
}

// Without the smashed mark that elements read without attribute texts are written with.
QString ElementLine(const QString& xml, const QString& name)
{
  // The mark is taken out with the blank before it, so the remaining attributes can be compared as
  // one exact string.
  const QRegularExpression line(QStringLiteral("<element name=\"%1\" [^>]*>").arg(name));
  return line.match(xml).captured(0).remove(QStringLiteral(" smashed=\"yes\""));
}

// The typed name R-EU_0207/10 is the device set R-EU_ followed directly by its device 0207/10. The
// part keeps its name and its value of 1k.
const char* const R1Replaced = "<part name=\"R1\" library=\"rcl\" deviceset=\"R-EU_\" device=\"0207/10\" value=\"1k\"/>";
// In the board the same choice shows as package 0207/10. The position and the value are those the
// element had before.
const char* const R1Element = "<element name=\"R1\" library=\"rcl\" package=\"0207/10\" value=\"1k\" x=\"10\" y=\"15\"/>";

TEST(ReplaceCommand, NamedPartsTakeTheDeviceInBothDrawings)
{
  // The replaced list does two jobs: it tells whether R2 changes, and its length is the number of
  // undo steps expected. The rows vary the case of the letters, the library given after the @, and
  // the number of pairs in one line.
  const struct {
    const char* line;
    QStringList replaced;
  } cases[] = {
    {"REPLACE R1 R-EU_0207/10", {QStringLiteral("R1")}},
    {"REPLACE r1 r-eu_0207/10", {QStringLiteral("R1")}},
    {"REPLACE R1 R-EU_0207/10@rcl", {QStringLiteral("R1")}},
    {"REPLACE R1 R-EU_0207/10 R2 R-EU_0207/10", {QStringLiteral("R1"), QStringLiteral("R2")}},
  };
  // Each line is run from either window of the pair, and the checks on both files are the same:
  // where the command is typed must not matter.
  for (bool inBoard : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1 in the %2").arg(QString::fromLatin1(c.line), inBoard ? "board" : "schematic").toStdString());
      tUpdatePair pair;
      ASSERT_TRUE(pair.IsLinked());
      cEditorWindow* window = inBoard ? pair.boardWindow : pair.schematicWindow;
      const QString schematicBefore = pair.SchematicXml();
      const QString boardBefore = pair.BoardXml();
      // Counted in the log of the window that gets the line, which is the log the undo below goes
      // through as well.
      const int steps = pair.Log(window).GetStepCount();
      pair.Type(window, QString::fromLatin1(c.line));
      EXPECT_EQ(pair.Messages(), QString());
      const QString schematic = pair.SchematicXml();
      const QString board = pair.BoardXml();
      EXPECT_EQ(PartLine(schematic, QStringLiteral("R1")), QString::fromLatin1(R1Replaced));
      EXPECT_EQ(ElementLine(board, QStringLiteral("R1")), QString::fromLatin1(R1Element));
      // R2 has to stay as it is unless the line names it; a command that changed every resistor
      // would otherwise pass the R1 checks.
      const bool second = c.replaced.contains(QStringLiteral("R2"));
      EXPECT_EQ(PartLine(schematic, QStringLiteral("R2")).contains(QStringLiteral("deviceset=\"R-EU_\"")), second);
      EXPECT_EQ(ElementLine(board, QStringLiteral("R2")).contains(QStringLiteral("package=\"0207/10\"")), second);
      // The connection stays on the pad of the same name; the old set goes once unused.
      EXPECT_TRUE(board.contains(QStringLiteral("<contactref element=\"R1\" pad=\"2\"/>")));
      EXPECT_TRUE(schematic.contains(QStringLiteral("<pinref part=\"R1\" gate=\"G$1\" pin=\"2\"/>")));
      // While R2 still uses device set R, the set has to stay in the schematic's library. Only the
      // row that replaces both parts makes it go.
      EXPECT_EQ(schematic.contains(QStringLiteral("<deviceset name=\"R\" ")), !second);
      // Each pair of part and device is a step of its own: the last row records two, the others
      // one. Undoing them in this one window has to restore the schematic and the board together.
      EXPECT_EQ(pair.Log(window).GetStepCount(), steps + int(c.replaced.size()));
      for (int i = 0; i < c.replaced.size(); ++i)
        pair.Log(window).Undo(false);
      EXPECT_EQ(pair.SchematicXml(), schematicBefore);
      EXPECT_EQ(pair.BoardXml(), boardBefore);
    }
}

TEST(ReplaceCommand, AChosenDeviceReplacesEveryClickedPart)
{
  tUpdatePair pair;
  const QString before = pair.BothXml();
  pair.TypeInSchematic(QStringLiteral("REPLACE R-EU_0207/10"));
  // With a device and no part the command doesn't end; it stays running and waits for parts to be
  // clicked.
  ASSERT_NE(pair.schematicWindow->GetCurrentCommand(), nullptr) << pair.Messages().toStdString();
  // Nothing lies at (40 40); R1's symbol line runs through (0 -0.889).
  pair.ClickAt(pair.schematicWindow, 40, 40);
  // The count is compared with zero and not with a stored start value, as the pair has just been
  // opened.
  EXPECT_EQ(pair.Log(pair.schematicWindow).GetStepCount(), 0);
  pair.ClickAt(pair.schematicWindow, 0, -0.889);
  EXPECT_EQ(pair.Messages(), QString());
  EXPECT_EQ(PartLine(pair.SchematicXml(), QStringLiteral("R1")), QString::fromLatin1(R1Replaced));
  EXPECT_EQ(ElementLine(pair.BoardXml(), QStringLiteral("R1")), QString::fromLatin1(R1Element));
  EXPECT_EQ(pair.Log(pair.schematicWindow).GetStepCount(), 1) << "an empty click records nothing";
  ASSERT_NE(pair.schematicWindow->GetCurrentCommand(), nullptr) << "REPLACE waits for further clicks";
  EXPECT_EQ(pair.schematicWindow->GetCurrentCommand()->GetPrompt(), QStringLiteral("Left-click to select part to replace"));
  pair.Log(pair.schematicWindow).Undo(false);
  // One undo in the schematic takes back the board's change as well, since the text compared
  // covers both drawings.
  EXPECT_EQ(pair.BothXml(), before);
}

TEST(ReplaceCommand, RefusedLinesChangeNothing)
{
  // Both ways to fail are covered, an unknown device and an unknown part, the latter from either
  // window. If a 3D package is given with P3D, the message for the device names it too.
  const struct {
    bool inBoard;
    const char* line;
    const char* message;
    bool asks;  // the gate pairing is asked about, and the question cancelled
  } cases[] = {
    {false, "REPLACE NODEV", "Device not found: NODEV", false},
    {false, "REPLACE R1 NODEV P3D=cube", "Device not found: NODEV (w/ 3d package: cube)", false},
    {false, "REPLACE R9 R-EU_0207/10", "Unknown part: R9", false},
    {true, "REPLACE R9 R-EU_0207/10", "Unknown part: R9", false},
    // The part's gate finds no namesake in the other set, only a gate in its place:
    // the user is asked, and cancels.
    {false, "REPLACE R1 R-US_", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tUpdatePair pair;
    cEditorWindow* window = c.inBoard ? pair.boardWindow : pair.schematicWindow;
    const QString before = pair.BothXml();
    cModalDriver driver(3000);
    QString asked;
    // The title is stored inside the handler, so comparing it later also proves that the dialog
    // came up. Rejecting it has to have the same effect as an error: no message, no change and no
    // step.
    if (c.asks)
      driver.Queue([&asked](QWidget* dialog) {
        asked = dialog->windowTitle();
        static_cast<QDialog*>(dialog)->reject();
      });
    pair.Type(window, QString::fromLatin1(c.line));
    EXPECT_EQ(asked, c.asks ? QStringLiteral("Update Library") : QString());
    EXPECT_EQ(driver.TimedOut(), 0);
    EXPECT_EQ(pair.Messages(), QString::fromLatin1(c.message));
    EXPECT_EQ(pair.BothXml(), before);
    EXPECT_FALSE(pair.Log(window).CanUndo());
    // Looks at redo as well as undo: an exchange that was begun and rolled back could leave the
    // drawing right but a step behind in the log.
    EXPECT_FALSE(pair.Log(window).CanRedo()) << "a refused exchange leaves no step to redo";
  }
}

TEST(ReplaceCommand, OnABoardAlonePadsMatchByNameOrPosition)
{
  // All rows start from R1 with its wire on pad 2. R0805X has no pads of the same names, so
  // matching by name refuses it. With COORDS the pads are paired by position, and the contact on
  // pad 2 moves to pad B. The 0207/10 footprint has a pad 2, so the contact keeps its name.
  const struct {
    const char* setup;
    const char* line;
    const char* message;
    const char* element;
    const char* contact;
  } cases[] = {
    {"", "REPLACE R1 R0805X", "Can't replace R0805 with R0805X. Contacts do not match by their names.",
     "<element name=\"R1\" library=\"rcl\" package=\"R0805\" value=\"1k\" x=\"10\" y=\"15\"/>",
     "<contactref element=\"R1\" pad=\"2\"/>"},
    {"SET REPLACE_SAME COORDS;", "REPLACE R1 R0805X", "",
     "<element name=\"R1\" library=\"rcl\" package=\"R0805X\" value=\"1k\" x=\"10\" y=\"15\"/>",
     "<contactref element=\"R1\" pad=\"B\"/>"},
    {"", "REPLACE R1 0207/10", "", "<element name=\"R1\" library=\"rcl\" package=\"0207/10\" value=\"1k\" x=\"10\" y=\"15\"/>",
     "<contactref element=\"R1\" pad=\"2\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Opens the board without its schematic, so no part has to follow and the line names a
    // footprint instead of a device.
    tUpdatePair pair(true, false);
    if (*c.setup)
      pair.TypeInBoard(QString::fromLatin1(c.setup));
    const QString before = pair.BoardXml();
    pair.TypeInBoard(QString::fromLatin1(c.line));
    EXPECT_EQ(pair.Messages(), QString::fromLatin1(c.message));
    const QString board = pair.BoardXml();
    EXPECT_EQ(ElementLine(board, QStringLiteral("R1")), QString::fromLatin1(c.element));
    EXPECT_TRUE(board.contains(QString::fromLatin1(c.contact))) << board.toStdString();
    // The refused row has no step to undo. The condition can't hide a command that did nothing in
    // the other rows, because their element tag has been compared above.
    if (board != before) {
      pair.Log(pair.boardWindow).Undo(false);
      EXPECT_EQ(pair.BoardXml(), before);
    }
  }
}

TEST(ReplaceCommand, IgnoringTheSchematicRefusesAFootprintItEmbedsOtherwise)
{
  tUpdatePair pair;
  // With this setting on, a board command leaves the schematic out, which works only if both embed
  // the same footprint. It is declared after the pair and so is restored before the windows close.
  cScopedSetting ignore{"Cmd.Replace.IgnoreSchematicInBoard", "1"};
  const QString before = pair.BothXml();
  pair.TypeInBoard(QStringLiteral("REPLACE C1 R0805@rcl"));
  EXPECT_EQ(pair.Messages(), QStringLiteral("Can't backannotate this operation.\nPlease update or replace the "
                                            "schematic's parts that refer to footprint R0805 first."));
  EXPECT_EQ(pair.BothXml(), before);
}

TEST(ReplaceCommand, PartsOfModuleInstancesAreChangedInTheSchematicOnly)
{
  // Starts with no window open. The schematic is opened by hand, and the board window is the
  // partner that typing BOARD gives it.
  tUpdatePair pair(false, false);
  cEditorWindow* schematic = OpenFileEditorWindow(pair.Copy(QStringLiteral("hier.sch")));
  ASSERT_NE(schematic, nullptr);
  pair.Type(schematic, QStringLiteral("BOARD"));
  cEditorWindow* board = schematic->GetPartnerWindow();
  ASSERT_NE(board, nullptr);
  const auto both = [&] { return schematic->GetDrawing()->WriteString() + board->GetDrawing()->WriteString(); };
  // The element's name in the board has the instance's part in front of R9, so it is read from the
  // written board instead of being fixed here. The group captures the whole name, which the
  // message has to repeat.
  const QRegularExpressionMatch element =
    QRegularExpression(QStringLiteral("<element name=\"([^\"]*R9)\"")).match(board->GetDrawing()->WriteString());
  ASSERT_TRUE(element.hasMatch());
  const QString before = both();
  const int steps = pair.Log(board).GetStepCount();
  // The element as a click on it hands it over.
  cCmdReplace command;
  // The command object is built and linked by hand, then started; ReplaceObject is called after
  // Start has answered csContinue. The answers are cleared in between, so what follows is the
  // message about the element alone.
  command.Link(board, board->GetDrawWindow(), &board->GetQueue(), FindCommandByCode(cmdReplace));
  ASSERT_EQ(command.Start(), cCommand::csContinue);
  pair.answers.Clear();
  command.ReplaceObject(board->GetDrawing()->GetBoard()->FindElement(element.captured(1)));
  EXPECT_EQ(pair.Messages(), QStringLiteral("Can't replace element '%1'.\nParts in hierarchical structures have to be "
                                            "changed in the schematic!")
                               .arg(element.captured(1)));
  EXPECT_EQ(both(), before);
  EXPECT_EQ(pair.Log(board).GetStepCount(), steps);
  // A module instance takes no device: the click changes nothing and records nothing.
  const int schematicSteps = pair.Log(schematic).GetStepCount();
  pair.Type(schematic, QStringLiteral("REPLACE R-EU_0207/10"));
  pair.ClickAt(schematic, 55, 55);
  EXPECT_EQ(pair.Messages(), QString());
  EXPECT_EQ(both(), before);
  EXPECT_EQ(pair.Log(schematic).GetStepCount(), schematicSteps);
}

TEST(ReplaceCommand, TheProgramReplacesAPartFromTheCommandLine)
{
  tUpdatePair pair(false, false);
  // Both files are copied but not opened here; the program gets the schematic on its command line
  // and reaches the board through BOARD. Copies are needed because WRITE saves over them.
  const QString schematic = pair.Copy(QStringLiteral("pair.sch"));
  const QString board = pair.Copy(QStringLiteral("pair.brd"));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("BOARD; REPLACE R1 R-EU_0207/10; WRITE; QUIT"), schematic},
             pair.RunOptions()));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  // Each file is read back from disk, so this proves that the one WRITE saved the schematic and
  // the board.
  EXPECT_EQ(PartLine(QString::fromUtf8(ReadFileBytes(schematic)), QStringLiteral("R1")), QString::fromLatin1(R1Replaced));
  EXPECT_EQ(ElementLine(QString::fromUtf8(ReadFileBytes(board)), QStringLiteral("R1")), QString::fromLatin1(R1Element));
}


TEST(ReplaceCommand, TheSelectionIsReplacedInOneStepWithTheChoiceOfTheChooser)
{
  tUpdatePair pair;
  // The selection has to exist before RunReplaceOnSelection is called, which gets just the
  // schematic and finds the parts by itself.
  pair.TypeInSchematic(QStringLiteral("GROUP ALL"));
  const QString before = pair.BothXml();
  cModalDriver driver;
  // Queued first, as the chooser is modal and blocks the call until it closes. The search is
  // recursive because the devices lie below the top level of the tree, and exactly one hit is
  // required so that the choice is unambiguous.
  driver.Queue([](QWidget* modal) {
    auto* chooser = qobject_cast<cDeviceDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    const QList<QTreeWidgetItem*> found =
      chooser->GetTree()->findItems(QStringLiteral("R-EU_0207/10"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    chooser->GetTree()->setCurrentItem(found.first());
    chooser->GetOkButton()->click();
  });
  RunReplaceOnSelection(pair.schematic());
  // One dialog serves the whole selection; the parts aren't asked about one by one.
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(pair.Messages(), QString());
  const QString schematic = pair.SchematicXml();
  EXPECT_EQ(PartLine(schematic, QStringLiteral("R1")), QString::fromLatin1(R1Replaced));
  EXPECT_TRUE(PartLine(schematic, QStringLiteral("R2")).contains(QStringLiteral("deviceset=\"R-EU_\"")));
  EXPECT_TRUE(ElementLine(pair.BoardXml(), QStringLiteral("R2")).contains(QStringLiteral("package=\"0207/10\"")));
  // C1 has no pin 1 and 2 of another name: it takes the resistor too.
  EXPECT_TRUE(PartLine(schematic, QStringLiteral("C1")).contains(QStringLiteral("deviceset=\"R-EU_\"")));
  // Unlike a typed line, which records a step for each pair, the selection is a single step, so
  // one undo brings back R1, R2 and C1 in both drawings.
  EXPECT_EQ(pair.Log(pair.schematicWindow).GetStepCount(), 1);
  pair.Log(pair.schematicWindow).Undo(false);
  EXPECT_EQ(pair.BothXml(), before);
}

} // namespace ReplaceCommandTest
