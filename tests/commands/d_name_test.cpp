// NAME typed into a schematic of net segments and into a board paired with its
// schematic: the scope of a segment rename chosen by the prompt or by the confirm
// mode, the question before two nets are joined, the name checks and refusals, the
// label that follows a segment rename, and the part rename that reaches the board.
#include "../application/window_cleanup.h"
#include "checks/consist.h"
#include "commands/d_label.h"
#include "commands/d_name.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "draw_window.h"
#include "edit_board.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "headless_run.h"
#include "message_answers.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "scoped_setting.h"
#include "screenshot.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

namespace NameTest {

// Sheet 1: net N1 of two segments (y = 0 and y = 20), N2 at y = 40, N3 at y = 60 and
// N4 at y = 80, each wire from x = 0 to x = 10. Sheet 2: N3 at y = 0.
const char* const NetSheets = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="92" name="Busses" color="1" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
<layer number="95" name="Names" color="7" fill="1" visible="yes" active="yes"/>
<layer number="96" name="Values" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<schematic xreflabel="%F%N/%S.%C%R" xrefpart="/%S.%C%R">
<parts>
</parts>
<sheets>
<sheet>
<nets>
<net name="N1" class="0">
<segment>
<wire x1="0" y1="0" x2="10" y2="0" width="0.1524" layer="91"/>
</segment>
<segment>
<wire x1="0" y1="20" x2="10" y2="20" width="0.1524" layer="91"/>
</segment>
</net>
<net name="N2" class="0">
<segment>
<wire x1="0" y1="40" x2="10" y2="40" width="0.1524" layer="91"/>
</segment>
</net>
<net name="N3" class="0">
<segment>
<wire x1="0" y1="60" x2="10" y2="60" width="0.1524" layer="91"/>
</segment>
</net>
<net name="N4" class="0">
<segment>
<wire x1="0" y1="80" x2="10" y2="80" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
<sheet>
<nets>
<net name="N3" class="0">
<segment>
<wire x1="0" y1="0" x2="10" y2="0" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)";

// A schematic file of the text, in a folder of its own.
struct tSheetFile {
  // The QFile closes and flushes when the constructor ends, so the file is complete on disk before
  // a window opens it by path. The open is checked with EXPECT because the ASSERT macros return
  // from the function, which a constructor does not allow.
  tSheetFile(const char* name, const char* text)
  {
    path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Deletes the folder when it is destroyed, so a tSheetFile has to outlive the window that shows
  // its file.
  QTemporaryDir dir;
  QString path;
};

// The order of the bases matters. tSheetFile comes first, so the file is written and path is set
// before tDrawWindow opens it, and since bases are destroyed in reverse, the window is gone before
// the folder is removed.
class tNetSheet : private tSheetFile, public tDrawWindow
{
public:
  tNetSheet() : tSheetFile("nets.sch", NetSheets), tDrawWindow(edSheet, path) {}
  // The confirm mode is not held by the window, so it would carry over into the next test.
  // Resetting it here also covers a test that leaves early at a failed ASSERT.
  ~tNetSheet() { SetConfirmMode(cmOff); }

  // The whole schematic, both sheets, as the file holds it.
  QString SchematicXml() { return drawing()->WriteString(); }
  // "name:segments" of each net of the sheet, in file order.
  QStringList NetsOfSheet(int sheet)
  {
    // Sheets count from 1 here. The list keeps the order of the drawing, so callers sort it after
    // a rename, when a new net's place in the list is not what they check.
    QStringList names;
    oSheet* s = drawing()->GetSchematic()->GetSheet(sheet);
    for (cObjectListIterator it(s->GetNets()); oAny* net = it.Current(); it.Next())
      names << QStringLiteral("%1:%2").arg(net->GetName()).arg(CountSegments(net));
    return names;
  }
  // Counts the direct children of the net, whatever their kind. In these sheets a net holds
  // nothing but segments, so N1 gives 2. The argument must be a net, because the result of ToNet()
  // is used unchecked.
  static int CountSegments(oAny* net)
  {
    int count = 0;
    // The iterator wants a list it could change, hence the const_cast; the loop itself only reads.
    for (cObjectListIterator it(const_cast<cObjectList&>(net->ToNet()->GetChildren())); it.Current(); it.Next())
      ++count;
    return count;
  }
  // Searches the written text of both sheets. The opening bracket is part of the pattern because
  // the schematic element carries an xreflabel attribute that a plain "label" would match.
  bool HasLabel() { return SchematicXml().contains(QStringLiteral("<label")); }
};

// Undoes the steps since `steps` and redoes them, checking both ends byte for byte.
void ExpectUndoRedo(tNetSheet& s, const QString& before, int stepsBefore, const char* what)
{
  // Taken before the first undo, as the state the redo has to reach again.
  const QString after = s.SchematicXml();
  // The count is fixed before the loops, since undoing may change what the handler reports. With
  // stepsBefore 0 and one rename done, it is 1: one Undo, one Redo. With no new step neither loop
  // runs, and the first check then demands that the text still equals before.
  const int steps = s.undo().GetStepCount() - stepsBefore;
  for (int i = 0; i < steps; ++i)
    s.undo().Undo(false);
  EXPECT_EQ(s.SchematicXml(), before) << what << ": undo";
  for (int i = 0; i < steps; ++i)
    s.undo().Redo(false);
  EXPECT_EQ(s.SchematicXml(), after) << what << ": redo";
}

} // namespace NameTest

using namespace NameTest;

// In the table, 3 stands for Opt1, 4 for Opt2 and 11 for Opt9, so option n is passed as n + 2. The
// options are the scopes the prompt would have listed, in the same order.
TEST(NameCommand, TheConfirmModeChoosesTheScopeOfASegmentRenameWithoutADialog)
{
  // The expected lists are in sorted order, as name:segments. Opt1 at (5 0) moves one of N1's two
  // segments, which leaves N1:1 beside NX:1; Opt2 moves both, so N1 disappears and NX:2 is left. A
  // segment offers two scopes, so Opt9 ends at the second one and gives the same result as Opt2.
  const struct {
    const char* what;
    int confirm;
    const char* line;
    QStringList sheet1, sheet2;
  } cases[] = {
    {"Opt2: every segment on the sheet, which is the whole net", 4, "NAME NX (5 0)",
     {"N2:1", "N3:1", "N4:1", "NX:2"}, {"N3:1"}},
    {"Opt1: this segment only", 3, "NAME NX (5 0)", {"N1:1", "N2:1", "N3:1", "N4:1", "NX:1"}, {"N3:1"}},
    {"Opt9 is the last option there is", 11, "NAME NX (5 0)", {"N2:1", "N3:1", "N4:1", "NX:2"}, {"N3:1"}},
    {"Yes takes the default: this segment", cmYes, "NAME NX (5 20)", {"N1:1", "N2:1", "N3:1", "N4:1", "NX:1"},
     {"N3:1"}},
    {"Opt2 on a net on two sheets: all sheets", 4, "NAME NX (5 60)", {"N1:2", "N2:1", "N4:1", "NX:1"}, {"NX:1"}},
    {"Opt1 on a net on two sheets: this segment", 3, "NAME NX (5 60)", {"N1:2", "N2:1", "N4:1", "NX:1"}, {"N3:1"}},
  };
  // A fresh window for each case, so that the step count starts at 0 and no rename builds on an
  // earlier one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tNetSheet s;
    cModalDriver driver;
    // Queued although no dialog is expected: if one opened, it would be closed and counted, and
    // the test would fail at the Handled() check instead of waiting for a user.
    driver.Queue([](QWidget* dialog) { dialog->close(); });
    const QString before = s.SchematicXml();
    // Set directly before the line, and the line carries its own point, because the mode holds for
    // one typed line.
    SetConfirmMode(c.confirm);
    s.Type(QString::fromLatin1(c.line));
    SetConfirmMode(cmOff);
    EXPECT_EQ(driver.Handled(), 0) << "no dialog";
    EXPECT_TRUE(s.messages().isEmpty()) << s.messages().join(QLatin1Char('|')).toStdString();
    QStringList sheet1 = s.NetsOfSheet(1), sheet2 = s.NetsOfSheet(2);
    // The renamed net may stand anywhere in the sheet's list; sorting leaves names and segment
    // counts as the only things compared.
    sheet1.sort();
    sheet2.sort();
    EXPECT_EQ(sheet1, c.sheet1);
    EXPECT_EQ(sheet2, c.sheet2);
    EXPECT_FALSE(s.HasLabel()) << "no label without the prompt";
    EXPECT_NE(dynamic_cast<cCmdName*>(s.command()), nullptr) << "NAME goes on, no LABEL follows";
    // The rename counts as one step even where it reaches a net on both sheets.
    EXPECT_EQ(s.undo().GetStepCount(), 1);
    ExpectUndoRedo(s, before, 0, c.what);
  }
}

TEST(NameCommand, JoiningAnExistingNetIsAskedFirst)
{
  // Each answer gets its own window, so the Yes round starts from the unchanged sheet and from an
  // empty undo log.
  for (const int answer : {mbNo, mbYes}) {
    tNetSheet s;
    // Takes over from the window's own answers.
    cMessageAnswers answers;
    const QString before = s.SchematicXml();
    s.Type(QStringLiteral("NAME N2"));
    // Has to be set before the click, because the question comes up while the click is being
    // handled. The name was typed with the command, so no name prompt comes in between.
    answers.Answer(answer);
    s.Click(5 * mm, 80 * mm);
    EXPECT_EQ(answers.Texts(), QStringList{"Connect N4 and N2?"});
    if (answer == mbNo) {
      // Comparing the whole text also catches a net that was taken apart and put back differently,
      // which the list of names would not show.
      EXPECT_EQ(s.SchematicXml(), before) << "No renames nothing";
      EXPECT_EQ(s.undo().GetStepCount(), 0);
    } else {
      // After Yes, N4 is gone and its segment at y = 80 belongs to N2, which therefore goes from 1
      // segment to 2.
      QStringList nets = s.NetsOfSheet(1);
      nets.sort();
      EXPECT_EQ(nets, QStringList({"N1:2", "N2:2", "N3:1"}));
      EXPECT_EQ(s.undo().GetStepCount(), 1);
      ExpectUndoRedo(s, before, 0, "joined");
    }
    EXPECT_FALSE(s.HasLabel());
    EXPECT_NE(dynamic_cast<cCmdName*>(s.command()), nullptr);
  }
}

TEST(NameCommand, BadNamesAndSameNamesChangeNothing)
{
  // The quotes keep the blank and the semicolon inside the name; unquoted, a semicolon separates
  // commands. Typing n2 on net N2 counts as the same name, since case makes no difference, and so
  // it gives neither a message nor a step.
  const struct {
    const char* line;
    QStringList messages;
  } cases[] = {
    {"NAME 'A B' (5 40)", {"Invalid or reserved character ' ' in name: 'A B'"}},
    {"NAME n2 (5 40)", {}},
    {"NAME 'N;2' (5 40)", {"Invalid or reserved character ';' in name: 'N;2'"}},
  };
  for (const auto& c : cases) {
    tNetSheet s;
    const QString before = s.SchematicXml();
    s.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(s.messages(), c.messages) << c.line;
    EXPECT_EQ(s.SchematicXml(), before) << c.line;
    EXPECT_EQ(s.undo().GetStepCount(), 0) << c.line;
    EXPECT_NE(dynamic_cast<cCmdName*>(s.command()), nullptr) << c.line << ": ready for the next click";
  }
}

TEST(NameCommand, ThePromptOffersTheScopesOfTheSegmentAndCancelKeepsEverything)
{
  tNetSheet s;
  const QString before = s.SchematicXml();
  cModalDriver driver;
  QString title;
  QStringList options;
  QString text;
  // Stays false both when the box is missing and when it is not ticked, so one check at the end
  // covers the two.
  bool labelOffered = false;
  // Runs while the prompt is open, inside the Click below. The variables it fills by reference may
  // be read only after that click has returned.
  driver.Queue([&](QWidget* dialog) {
    title = dialog->windowTitle();
    // The star marks the ticked button, so a single list checks the texts, their order and the
    // default.
    for (QRadioButton* button : dialog->findChildren<QRadioButton*>())
      options << button->text() + (button->isChecked() ? QStringLiteral(" *") : QString());
    if (QLineEdit* edit = dialog->findChild<QLineEdit*>())
      text = edit->text();
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
      if (box->text() == QLatin1String("Place label"))
        labelOffered = box->isChecked();
    SaveScreenshot(dialog, QStringLiteral("name-scope-prompt"));
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  s.Type(QStringLiteral("NAME"));
  // N3 has just one segment on sheet 1 but another on sheet 2, so the wider scope offered is all
  // sheets and not every segment on this sheet.
  s.Click(5 * mm, 60 * mm);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("Name"));
  EXPECT_EQ(options, QStringList({"&this Segment *", "&all Segments on all Sheets"}))
    << "N3 is alone on its sheet and also on sheet 2";
  EXPECT_EQ(text, QStringLiteral("N3"));
  EXPECT_TRUE(labelOffered) << "the segment has no label yet";
  EXPECT_EQ(s.SchematicXml(), before);
  EXPECT_EQ(s.undo().GetStepCount(), 0) << "a cancelled prompt makes no step";
}

TEST(NameCommand, ASegmentRenamedInThePromptIsFollowedByItsLabel)
{
  tNetSheet s;
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("DATA"));
    QList<QRadioButton*> buttons = dialog->findChildren<QRadioButton*>();
    // Guards the access to buttons[1]. A failed ASSERT inside the lambda ends the lambda only and
    // not the test, so the result is checked again after the click.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("&every Segment on this Sheet"));
    // Ticks the wider scope, which takes the segment at y = 20 along with the clicked one at y =
    // 0. That is where DATA:2 comes from.
    buttons[1]->setChecked(true);
    ClickButton(dialog, QStringLiteral("OK"));
  });
  s.Type(QStringLiteral("NAME"));
  s.Click(5 * mm, 0);
  ASSERT_EQ(driver.Handled(), 1);
  QStringList nets = s.NetsOfSheet(1);
  nets.sort();
  EXPECT_EQ(nets, QStringList({"DATA:2", "N2:1", "N3:1", "N4:1"}));
  // Needed before the next click: that click places a label only if LABEL is the running command,
  // and would otherwise go to NAME.
  ASSERT_NE(dynamic_cast<cCmdLabel*>(s.command()), nullptr) << "LABEL takes over on the renamed segment";
  // This point lies 2 mm above the wire; the label still goes with the segment that was renamed.
  s.Click(5 * mm, 2 * mm);
  EXPECT_TRUE(s.HasLabel());
  EXPECT_NE(dynamic_cast<cCmdName*>(s.command()), nullptr) << "NAME comes back after the label";
  // Two separate steps, so the label can be taken back while the new name stays.
  EXPECT_EQ(s.undo().GetStepCount(), 2) << "the rename and the label";
}

// ---- A board and its schematic

namespace NameTest {

// The folder is fixed at build time by the macro, and the file name is appended to it, so the
// result does not depend on the directory the tests are started from.
QByteArray CheckData(const char* name)
{
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/") + QLatin1String(name));
}

// The parts R1, R2, R3, IC1, SUPPLY1 and the module instances M1, M2 placing M1:R5 and
// M2:R5, with the board of their elements.
class tNamePair : public ::testing::Test
{
protected:
  // Both files are on disk under the same base name before the first window opens. The last
  // assertion makes sure that the two drawings are paired; without a partner, the checks on the
  // other drawing would say nothing about NAME.
  void SetUp() override
  {
    ASSERT_TRUE(home.isValid());
    const QString board = home.filePath(QStringLiteral("pair.brd"));
    const QString schematic = home.filePath(QStringLiteral("pair.sch"));
    ASSERT_TRUE(WriteFileBytes(board, CheckData("consist-base.brd")));
    ASSERT_TRUE(WriteFileBytes(schematic, CheckData("consist-base.sch")));
    boardWindow = OpenFileEditorWindow(board);
    ASSERT_NE(boardWindow, nullptr);
    schematicWindow = OpenFileEditorWindow(schematic);
    ASSERT_NE(schematicWindow, nullptr);
    ASSERT_NE(boardWindow->GetDrawing()->GetPartner(), nullptr);
    // The window shows the first sheet, as a user would see it.
    Schematic()->SetCurrentObject(Schematic()->GetSchematic()->GetSheet(1));
  }
  // Runs before the members are destroyed, so the windows close while the folder home still
  // exists, also after a test that stopped early.
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  void Type(cEditorWindow* window, const QString& line)
  {
    // Without this, Texts() would still hold the messages of earlier lines, and the comparison
    // with exactly one message would fail from the second case on.
    answers.Clear();
    TypeCommandLine(window, line);
  }
  oDrawing* Board() { return boardWindow->GetDrawing(); }
  oDrawing* Schematic() { return schematicWindow->GetDrawing(); }
  // Compares the two drawings as they are at the moment of the call, so it can be asked before and
  // after a rename.
  bool Consistent() { return cConsistencyChecker(Board(), Schematic(), nullptr).RunConsistencyCheck(); }

  cMessageAnswers answers;
  QTemporaryDir home;
  // Not owned by the fixture: TearDown closes both windows, and the pointers must not be used
  // after that.
  cEditorWindow* boardWindow = nullptr;
  cEditorWindow* schematicWindow = nullptr;
};

} // namespace NameTest

TEST_F(tNamePair, APartRenamedInTheSchematicRenamesItsElement)
{
  // The pair must match at the start, or the same check after the rename would prove nothing.
  ASSERT_TRUE(Consistent());
  const QString schematicBefore = Schematic()->WriteString();
  const QString boardBefore = Board()->WriteString();
  // This form names the part by its old name, so no point has to be clicked.
  Type(schematicWindow, QStringLiteral("NAME R1 R9"));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  EXPECT_NE(Schematic()->GetSchematic()->FindPart(QStringLiteral("R9")), nullptr);
  EXPECT_EQ(Schematic()->GetSchematic()->FindPart(QStringLiteral("R1")), nullptr);
  EXPECT_NE(Board()->GetBoard()->FindElement(QStringLiteral("R9")), nullptr);
  EXPECT_EQ(Board()->GetBoard()->FindElement(QStringLiteral("R1")), nullptr);
  EXPECT_TRUE(Consistent());
  // Only the log of the schematic window is used from here on. One Undo there has to bring back
  // the board as well, and one Redo has to rename the part and its element together again.
  cUndoHandler& log = schematicWindow->GetDrawWindow()->GetUndoHandler();
  const QString schematicAfter = Schematic()->WriteString();
  const QString boardAfter = Board()->WriteString();
  log.Undo(false);
  EXPECT_EQ(Schematic()->WriteString(), schematicBefore);
  EXPECT_EQ(Board()->WriteString(), boardBefore);
  log.Redo(false);
  EXPECT_EQ(Schematic()->WriteString(), schematicAfter);
  EXPECT_EQ(Board()->WriteString(), boardAfter);
}

TEST_F(tNamePair, RefusedRenamesLeaveBothDrawings)
{
  // M1 is a module instance and not a part, yet its name is taken for parts too. R7 and R9 do not
  // exist in the fixture, so those two lines fail on the old name before the new one matters.
  const struct {
    bool inBoard;
    const char* line;
    const char* message;
  } cases[] = {
    {false, "NAME R1 R2", "Name 'R2' already exists!"},
    {false, "NAME R1 M1", "Name 'M1' already exists!"},
    {false, "NAME SUPPLY1 GND9", "Can't rename supply symbols."},
    {false, "NAME R7 R8", "Unknown part: R7"},
    {true, "NAME R1 R2", "Name 'R2' already exists!"},
    {true, "NAME R9 R8", "Unknown element: R9"},
  };
  // The cases share one pair of windows, which works because a refusal changes nothing. The texts
  // are read again in each round, so a change made by one case is not reported again for the next.
  for (const auto& c : cases) {
    const QString schematicBefore = Schematic()->WriteString();
    const QString boardBefore = Board()->WriteString();
    Type(c.inBoard ? boardWindow : schematicWindow, QString::fromLatin1(c.line));
    EXPECT_EQ(answers.Texts(), QStringList{QString::fromLatin1(c.message)}) << c.line;
    EXPECT_EQ(Schematic()->WriteString(), schematicBefore) << c.line;
    EXPECT_EQ(Board()->WriteString(), boardBefore) << c.line;
  }
}

// M1:R5 is an element the board has only through the instance M1. Renaming it here would make it
// differ from the module that defines it, so the line is answered with a message and the board
// keeps its text.
TEST_F(tNamePair, AnElementOfAModuleInstanceIsRenamedOnlyInTheSchematic)
{
  const QString boardBefore = Board()->WriteString();
  Type(boardWindow, QStringLiteral("NAME M1:R5 R55"));
  EXPECT_EQ(answers.Texts(), QStringList{"Can't change name of element 'M1:R5'.\nParts in hierarchical structures "
                                         "have to be changed in the schematic!"});
  EXPECT_EQ(Board()->WriteString(), boardBefore);
}

TEST(NameCommand, TheProgramRenamesAsTheWindowDoesAndReportsABadName)
{
  QTemporaryDir work, home;
  tNetSheet s;
  // The same choice as SET CONFIRM Opt2 in the command line of the separate run below, so both
  // ways rename both segments of N1.
  SetConfirmMode(4);
  s.Type(QStringLiteral("NAME NX (5 0)"));
  SetConfirmMode(cmOff);
  const QString written = work.filePath(QStringLiteral("window.sch"));
  QString error;
  ASSERT_TRUE(s.drawing()->Save(written, false, false, error, false, false)) << error.toStdString();
  const QByteArray inProcess = ReadFileBytes(written);
  // Makes sure that the reference file really contains the rename; otherwise two equally unchanged
  // files would pass the comparison below.
  ASSERT_TRUE(inProcess.contains("<net name=\"NX\" class=\"0\">"));

  const QString copy = work.filePath(QStringLiteral("nets.sch"));
  ASSERT_TRUE(WriteFileBytes(copy, NetSheets));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("SET CONFIRM Opt2; NAME NX (5 0); WRITE; QUIT"), copy},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  // Compares the files byte for byte, so the separate run has to match the window in the order and
  // the layout of the output and not just in the new name.
  EXPECT_EQ(ReadFileBytes(copy), inProcess);

  const QString bad = work.filePath(QStringLiteral("bad.sch"));
  ASSERT_TRUE(WriteFileBytes(bad, NetSheets));
  const cProcessResult refused = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("NAME 'A B' (5 40); WRITE; QUIT"), bad},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_TRUE(refused.standardError.contains("Invalid or reserved character ' ' in name: 'A B'"))
    << refused.standardError.constData();
  // Whatever the commands after the refused NAME do, the file has to end up with the bytes it
  // started with.
  EXPECT_EQ(ReadFileBytes(bad), QByteArray(NetSheets));
}

TEST(NameCommand, AClickedBoardSignalTakesTheNewName)
{
  // The second line types the signal's own name in lower case: the signal stays S1, without a
  // message.
  const struct {
    const char* line;
    QStringList expected;
  } cases[] = {
    {"NAME GND (20 20)", {"GND"}},
    {"NAME s1 (20 20)", {"S1"}},
  };
  for (const auto& c : cases) {
    EditBoard::tEditBoard b(false);
    const QString before = b.BoardXml();
    b.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << c.line << b.answers.Texts().join('|').toStdString();
    QStringList names;
    for (cObjectListIterator it(const_cast<cObjectList&>(b.board()->GetSignals())); oAny* each = it.Current(); it.Next())
      names << each->GetName();
    EXPECT_EQ(names, c.expected) << c.line;
    // Only a real rename leaves a step. For the s1 line there is nothing to take back, so Undo is
    // skipped.
    if (names != QStringList{"S1"}) {
      b.canvas().GetUndoHandler().Undo(false);
      EXPECT_EQ(b.BoardXml(), before) << c.line;
    }
  }
}

namespace NameTest {

// The fixture board with a copper polygon of S1 at (40 0) to (45 5) on the top layer.
std::string PolygonBoard()
{
  // The polygon goes in before the first closing signal tag, which makes it the last child of the
  // first signal, S1. If the text had no such tag, find would give npos and insert would throw.
  std::string text = EditBoard::BoardText();
  const std::string polygon = "<polygon width=\"0.254\" layer=\"1\">\n<vertex x=\"40\" y=\"0\"/>\n"
                              "<vertex x=\"45\" y=\"0\"/>\n<vertex x=\"45\" y=\"5\"/>\n<vertex x=\"40\" y=\"5\"/>\n"
                              "</polygon>\n";
  text.insert(text.find("</signal>"), polygon);
  return text;
}

// "name:wires:polygons" of each signal, in board order.
QStringList SignalsOf(oBoard* board)
{
  QStringList names;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = it.Current(); it.Next()) {
    int wires = 0, polygons = 0;
    // A signal keeps its children in several lists, so all of them are walked. Each comparison
    // adds 0 or 1; S1 with one wire and one polygon gives S1:1:1.
    for (cObjectList* list : signal->GetChildLists())
      for (cObjectListIterator child(*list); oAny* each = child.Current(); child.Next()) {
        wires += each->ToWire() != nullptr;
        polygons += each->ToPolygon() != nullptr;
      }
    names << QStringLiteral("%1:%2:%3").arg(signal->GetName()).arg(wires).arg(polygons);
  }
  return names;
}

} // namespace NameTest

TEST(NameCommand, APolygonTakesTheNewNameAloneOrWithItsWholeSignal)
{
  const std::string board = PolygonBoard();
  // When the polygon moves alone, S1 keeps its wire and a new signal GND follows it: S1:1:0,
  // GND:0:1. When the whole signal is renamed, a single GND:1:1 remains. The last two rows set the
  // default against the confirm option, so they show that the option wins.
  const struct {
    const char* what;
    int entireByDefault;
    int confirm;       // cmOff shows the prompt
    int choose;        // the option the user ticks; -1 keeps the default
    QStringList offered;
    QStringList signalsAfter;
  } cases[] = {
    {"default: this polygon joins a new signal", 0, cmOff, -1, {"this &Polygon *", "the entire &Signal"},
     {"S1:1:0", "GND:0:1"}},
    {"the setting ticks the whole signal", 1, cmOff, -1, {"this &Polygon", "the entire &Signal *"}, {"GND:1:1"}},
    {"the user ticks the whole signal", 0, cmOff, 1, {"this &Polygon *", "the entire &Signal"}, {"GND:1:1"}},
    {"Opt1 without a prompt: the polygon", 1, 3, -1, {}, {"S1:1:0", "GND:0:1"}},
    {"Opt2 without a prompt: the signal", 0, 4, -1, {}, {"GND:1:1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cScopedSetting setting(QStringLiteral("Cmd.Name.RenameEntireSignalByDefault"), QString::number(c.entireByDefault));
    EditBoard::tEditBoard b(false, board.c_str());
    // Confirms the starting point, one signal with one wire and one polygon, on which the expected
    // lists rest.
    ASSERT_EQ(SignalsOf(b.board()), QStringList{"S1:1:1"});
    const QString before = b.BoardXml();
    QStringList offered;
    QString label;
    cModalDriver driver;
    // Queued for the cases without a prompt too. There it must not run, so offered stays empty and
    // Handled() stays 0.
    driver.Queue([&](QWidget* dialog) {
      for (QRadioButton* button : dialog->findChildren<QRadioButton*>())
        offered << button->text() + (button->isChecked() ? QStringLiteral(" *") : QString());
      // Comes after the buttons were recorded, so offered shows the default and not the user's
      // choice.
      if (c.choose >= 0)
        dialog->findChildren<QRadioButton*>().value(c.choose)->setChecked(true);
      for (QLabel* text : dialog->findChildren<QLabel*>())
        if (text->text().startsWith(QLatin1String("New name")))
          label = text->text();
      dialog->findChild<QLineEdit*>()->setText(QStringLiteral("GND"));
      ClickButton(dialog, QStringLiteral("OK"));
    });
    // The confirm mode lasts for one typed line, so the point is typed with it.
    SetConfirmMode(c.confirm);
    if (c.confirm == cmOff) {
      b.Type(QStringLiteral("NAME"));
      // The point lies on the polygon's left edge, halfway between its corners (40 0) and (40 5).
      b.ClickAt(40, 2.5);
    } else {
      b.Type(QStringLiteral("NAME GND (40 2.5)"));
    }
    SetConfirmMode(cmOff);
    EXPECT_EQ(driver.Handled(), c.confirm == cmOff ? 1 : 0);
    EXPECT_EQ(offered, c.offered);
    if (c.confirm == cmOff)
      EXPECT_EQ(label, QStringLiteral("New name:")) << "the choice is still open";
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << b.answers.Texts().join('|').toStdString();
    EXPECT_EQ(SignalsOf(b.board()), c.signalsAfter);
    EXPECT_EQ(b.UndoSteps(), 1);
    b.canvas().GetUndoHandler().Undo(false);
    EXPECT_EQ(b.BoardXml(), before);
  }
}

TEST(NameCommand, TheWholeNetSettingTicksTheWidestScope)
{
  cScopedSetting setting("Cmd.Name.RenameEntireNetByDefault", "1");
  // N1 at y = 0 is on this sheet only, so its wider scope is the sheet; N3 at y = 60 is on both,
  // so its wider scope is all sheets. The setting moves the tick to the second button in either
  // case.
  const struct {
    double y;
    QStringList offered;
  } cases[] = {
    {0, {"&this Segment", "&every Segment on this Sheet *"}},
    {60, {"&this Segment", "&all Segments on all Sheets *"}},
  };
  for (const auto& c : cases) {
    tNetSheet s;
    QStringList offered;
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) {
      for (QRadioButton* button : dialog->findChildren<QRadioButton*>())
        offered << button->text() + (button->isChecked() ? QStringLiteral(" *") : QString());
      ClickButton(dialog, QStringLiteral("Cancel"));
    });
    s.Type(QStringLiteral("NAME"));
    s.Click(5 * mm, c.y * mm);
    EXPECT_EQ(driver.Handled(), 1) << c.y;
    EXPECT_EQ(offered, c.offered) << c.y;
  }
}

namespace NameTest {

// One sheet: the bus D[0..1] from (0 0) to (20 0) with its nets D0 and D1 ending on it
// at x = 5 and x = 10, and a second bus E[0..3] further down.
const char* const BusSheet = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="92" name="Busses" color="1" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
<layer number="95" name="Names" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<schematic>
<parts>
</parts>
<sheets>
<sheet>
<busses>
<bus name="D[0..1]">
<segment>
<wire x1="0" y1="0" x2="20" y2="0" width="0.762" layer="92"/>
</segment>
</bus>
<bus name="E[0..3]">
<segment>
<wire x1="0" y1="40" x2="20" y2="40" width="0.762" layer="92"/>
</segment>
</bus>
</busses>
<nets>
<net name="D0" class="0">
<segment>
<wire x1="5" y1="0" x2="5" y2="10" width="0.1524" layer="91"/>
</segment>
</net>
<net name="D1" class="0">
<segment>
<wire x1="10" y1="0" x2="10" y2="10" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)";

// As with tNetSheet, the file base comes first, so the file is there before the window opens it
// and is removed after the window has gone.
class tBusSheet : private tSheetFile, public tDrawWindow
{
public:
  tBusSheet() : tSheetFile("bus.sch", BusSheet), tDrawWindow(edSheet, path) {}
  QStringList Busses()
  {
    // The names are compared unsorted, so a renamed bus also has to keep its place in front of
    // E[0..3].
    QStringList names;
    oSheet* sheet = drawing()->GetSchematic()->GetSheet(1);
    for (cObjectListIterator it(const_cast<cObjectList&>(sheet->GetBusses())); oAny* bus = it.Current(); it.Next())
      names << bus->GetName();
    return names;
  }
};

} // namespace NameTest

TEST(NameCommand, ABusKeepsItsNameWhenTheNewOneFailsOrLeavesItsNetsOutside)
{
  // D[0..3] still covers the connected nets D0 and D1, so it is accepted. F[0..1] stands for F0
  // and F1 and would leave both nets outside. The point (15 0) lies on the bus to the right of the
  // net ends at x = 5 and x = 10, so the click means the bus and not a net.
  const struct {
    const char* line;
    QStringList busses;
    const char* message; // the start of the one message shown, or empty
    int steps;
  } cases[] = {
    {"NAME D[0..3] (15 0)", {"D[0..3]", "E[0..3]"}, "", 1},
    {"NAME 'D[0..1' (15 0)", {"D[0..1]", "E[0..3]"}, "<pre>D[0..1\n", 0},
    {"NAME F[0..1] (15 0)", {"D[0..1]", "E[0..3]"},
     "You cannot have nets physically connected to the bus that are not part of the bus specification You must "
     "rename these nets, or remove their connection to this bus. ",
     0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tBusSheet s;
    const QString before = s.drawing()->WriteString();
    s.Type(QString::fromLatin1(c.line));
    const QStringList shown = s.messages();
    // An empty string in the table means that no message may appear at all.
    if (*c.message) {
      ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
      EXPECT_TRUE(shown[0].startsWith(QString::fromLatin1(c.message))) << shown[0].toStdString();
    } else {
      EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    }
    EXPECT_EQ(s.Busses(), c.busses);
    EXPECT_EQ(s.undo().GetStepCount(), c.steps) << "a refused rename leaves no step to undo or redo";
    if (c.steps == 0) {
      EXPECT_EQ(s.drawing()->WriteString(), before);
      // A refused rename must not be left behind as an undone step either, because Redo could then
      // bring the refused name back.
      EXPECT_FALSE(s.undo().CanRedo());
    }
  }
}

TEST(NameCommand, ANetNamedByABusRangeLeavesTheRange)
{
  // The range is resolved into single names: D0 leaves D[0..1], D1 stays and N9 follows, while the
  // prefix DATA: is kept. In the second row D1 is the renamed net, so D0 and N9 remain.
  const struct {
    const char* bus;
    const char* line;
    QStringList busses;
  } cases[] = {
    {"DATA:D[0..1]", "NAME N9 (5 5)", {"DATA:D1,N9", "E[0..3]"}},
    {"D[0..1]", "NAME N9 (10 5)", {"D0,N9", "E[0..3]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    QByteArray text(BusSheet);
    text.replace("<bus name=\"D[0..1]\">", QByteArray("<bus name=\"") + c.bus + "\">");
    // Declared before the window, so the folder is deleted only after the window has been
    // destroyed.
    tSheetFile file("range.sch", text.constData());
    tDrawWindow w(edSheet, file.path);
    const QString before = w.drawing()->WriteString();
    w.Type(QString::fromLatin1(c.line));
    // The question is recorded together with the window's other messages, and the rename below
    // shows that it went ahead.
    EXPECT_EQ(w.messages(), QStringList{QStringLiteral("Changing the name of this net will also change its name in any "
                                                       "bus specifications this net is associated with. Do you wish to "
                                                       "proceed?")});
    QStringList busses;
    oSheet* sheet = w.drawing()->GetSchematic()->GetSheet(1);
    for (cObjectListIterator it(const_cast<cObjectList&>(sheet->GetBusses())); oAny* bus = it.Current(); it.Next())
      busses << bus->GetName();
    EXPECT_EQ(busses, c.busses);
    EXPECT_NE(sheet->FindNet(QStringLiteral("N9")), nullptr);
    EXPECT_EQ(w.undo().GetStepCount(), 1);
    w.undo().Undo(false);
    EXPECT_EQ(w.drawing()->WriteString(), before) << "one step takes net and bus back";
  }
}

TEST(NameCommand, ANameAModuleInstanceGivesItsPartIsTaken)
{
  // M1 numbers the parts of its module DIV from 100: its R5 is R105 in the schematic.
  QString text = QString::fromUtf8(CheckData("consist-base.sch"));
  const QString instance = QStringLiteral("<moduleinst name=\"M1\" module=\"DIV\" x=\"101.6\" y=\"50.8\"");
  // Without a match, the replace below would do nothing and M1 would have no offset, so the
  // conflict could not arise.
  ASSERT_TRUE(text.contains(instance));
  text.replace(instance, instance + QStringLiteral(" offset=\"100\""));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("offset.sch"));
  ASSERT_TRUE(WriteFileBytes(path, text.toUtf8()));
  // With the offset of 100, R5 of the module becomes 100 + 5 = R105, which R1 may not take. No
  // instance leads to R205, so that name is free.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    {"NAME R1 R105", "'R105' leads to a name conflict with 'R5' of module 'DIV' used in instance 'M1'!"},
    {"NAME R1 R205", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case opens the file again, and nothing is saved, so both lines start with R1 present.
    tDrawWindow w(edSheet, path);
    const QString before = w.drawing()->WriteString();
    w.Type(QString::fromLatin1(c.line));
    if (*c.message) {
      EXPECT_EQ(w.messages(), QStringList{QString::fromLatin1(c.message)});
      EXPECT_EQ(w.drawing()->WriteString(), before);
    } else {
      EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join('|').toStdString();
      EXPECT_NE(w.drawing()->GetSchematic()->FindPart(QStringLiteral("R205")), nullptr);
    }
  }
}
