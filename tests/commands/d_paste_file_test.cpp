// PASTE of board and schematic files and of design blocks into a board/schematic pair:
// the refusals of the file road, a pair pasted with renamed parts, elements and nets,
// the number option and its naming conflict, the two drops of a design block, and the
// whole paste undone and redone byte for byte in both drawings.
#include "Document/DocumentLink.h"
#include "Document/DocumentManager.h"
#include "checks/consist.h"
#include "checks/o_projec.h"
#include "commands/commands.h"
#include "commands/d_paste.h"
#include "commands/pastedbldialog.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "geometry/units.h"
#include "linked_pair_windows.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "optionvariables.h"
#include "scoped_setting.h"

#include <QDialog>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace PasteFileTest {

QString PasteFileFixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/pastefile/") + QLatin1String(name);
}

// Collects the names as a set, so the tests can compare them without caring about list order. Two
// objects with the same name count once: the set can't show a duplicate.
template <class T> QSet<QString> PastedNames(const cObjectList& list)
{
  QSet<QString> names;
  // The iterator takes a list that isn't const, hence the cast. The loop only reads names and
  // leaves the list as it is.
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    names.insert(object->GetName());
  return names;
}

// The net names of every sheet of a schematic.
QSet<QString> PastedNetNames(oDrawing* drawing)
{
  // A net drawn on several sheets, such as GND, appears once, which makes the set comparable with
  // the board's signals.
  QSet<QString> names;
  for (oSheet* sheet : drawing->GetSchematic()->GetAllSheets())
    names += PastedNames<oNet>(sheet->GetNets());
  return names;
}

// A board and its schematic open in their editors, made from copies of the fixture
// pair; with withBoard false only the schematic is open.
class tFilePair : public cLinkedPairWindows
{
public:
  explicit tFilePair(bool withBoard = true)
  {
    // The pending drop outlives a single pair of windows. One left by an earlier test would let a
    // second drop go ahead here, or make a check of the flag pass for the wrong reason.
    PendingDrop().pending = false;
    const QString boardPath = dir.filePath(QStringLiteral("target.brd"));
    const QString schematicPath = dir.filePath(QStringLiteral("target.sch"));
    // The targets are copies of the very pair that most tests paste. Every pasted R1, N$1 and GND
    // therefore meets an object of the same name in the target.
    WriteFileBytes(boardPath, ReadFileBytes(PasteFileFixture("pair.brd")));
    WriteFileBytes(schematicPath, ReadFileBytes(PasteFileFixture("pair.sch")));
    // The sources lie beside the targets under their own names. A test can name them through the
    // temporary folder, and can derive new files from them without touching the fixtures.
    for (const char* name : {"pair.brd", "pair.sch", "block.dbl", "board-only.dbl"})
      WriteFileBytes(dir.filePath(QLatin1String(name)), ReadFileBytes(PasteFileFixture(name)));
    // An empty board path means that no board is opened. The file target.brd is on disk in either
    // case.
    Open(withBoard ? boardPath : QString(), schematicPath);
  }
  // Closing here and not only in the base class matters: files, answers and driver are destroyed
  // before the base destructor runs, and the windows have to go while these still exist.
  ~tFilePair() override { Close(); }

  oSchematic* schematic_() { return schematic()->GetSchematic(); }
  // Gives an empty string without a board window, so the comparisons before and after also work
  // for a schematic opened alone.
  QString BoardText() { return boardWindow ? board()->WriteString() : QString(); }
  QString SchematicText() { return schematic()->WriteString(); }
  // Needs both drawings. The tests call it only on pairs opened with their board.
  bool Consistent() { return cConsistencyChecker(board(), schematic(), nullptr).RunConsistencyCheck(); }
  QString Shown() { return answers.Texts().join(QLatin1Char('\n')); }
  // Accepts the next modal dialog (the review of the net names) as it is.
  void AcceptNextDialog()
  {
    // Has to be queued before the command is typed, because the modal dialog opens and closes
    // while the command runs. Dialogs are handled in the order they were queued, one entry for
    // each.
    driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
  }

  FileDialogContextHandler files;
  cMessageAnswers answers;
  cModalDriver driver;
};

} // namespace PasteFileTest

using namespace PasteFileTest;

// Each refusal names its reason and leaves both drawings as they were.
TEST(PasteFile, RefusalsLeaveTheDrawingsUnchanged)
{
  // In the line and in the message, %1 stands for the pair's temporary folder. The row with
  // secondDrop relies on the constructor having cleared the pending drop, and the row with the
  // missing file shows that a bare name typed in the schematic is looked for as .sch.
  const struct {
    bool withBoard;
    bool inBoard;
    const char* line;
    const char* message;
  } cases[] = {
      {true, true, "PASTE '%1/pair.sch';", "Can't paste file %1/pair.sch into a board!"},
      {true, false, "PASTE '%1/pair.brd';", "Can't paste file %1/pair.brd into a schematic!"},
      {true, false, "PASTE @secondDrop@ '%1/block';", "There is no Design Block to drop here!"},
      {false, false, "PASTE DBL '%1/board-only';", "Board can only be added to a board or a consistent pair."},
      {true, false, "PASTE '%1/missing';", "Can't find '%1/missing.sch'"},
  };
  // Each case gets new windows, so a command or message left by one refusal can't affect the next.
  for (const auto& c : cases) {
    tFilePair pair(c.withBoard);
    const QString board = pair.BoardText();
    const QString schematic = pair.SchematicText();
    // A row with inBoard true needs withBoard true as well, since there is no board window to type
    // into otherwise.
    cEditorWindow* window = c.inBoard ? pair.boardWindow.get() : pair.schematicWindow.get();
    TypeCommandLine(window, QString::fromLatin1(c.line).replace(QStringLiteral("%1"), pair.dir.path()));
    const QString expected = QString::fromLatin1(c.message).replace(QStringLiteral("%1"), pair.dir.path());
    EXPECT_TRUE(pair.answers.Contains(expected)) << c.line << "\n" << pair.Shown().toStdString();
    EXPECT_EQ(pair.BoardText(), board) << c.line;
    EXPECT_EQ(pair.SchematicText(), schematic) << c.line;
  }
}

TEST(PasteFile, APairGoesIntoTheSchematicWithItsBoardBelowTheBoard)
{
  tFilePair pair;
  const QString board = pair.BoardText();
  const QString schematic = pair.SchematicText();
  // Taken before the paste, because afterwards the box would include the pasted elements and the
  // check below could not tell old from new.
  const cBox boardBox = pair.board()->GetBoard()->GetBoundingBox();
  pair.AcceptNextDialog();
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("PASTE '%1';").arg(pair.Path("pair")));
  EXPECT_EQ(pair.driver.Handled(), 1) << "the net names were shown for review";
  EXPECT_FALSE(pair.answers.Contains(QStringLiteral("Consistency"))) << pair.Shown().toStdString();

  // R1 takes the next free name, and its element follows it.
  EXPECT_EQ(PastedNames<oPart>(pair.schematic_()->GetParts()),
            (QSet<QString>{"R1", "R2", "SUPPLY1", "SUPPLY2"}));
  // The board must use the same new name as the schematic: R1 became R2 there, so the element is
  // R2 too and not a second name of the board's own choosing.
  EXPECT_EQ(PastedNames<oElement>(pair.board()->GetBoard()->GetElements()), (QSet<QString>{"R1", "R2"}));
  oElement* pasted = pair.board()->GetBoard()->FindElement(QStringLiteral("R2"));
  ASSERT_TRUE(pasted);
  // The y axis points up, so lying below means that the element's top is at most the old bottom
  // edge.
  EXPECT_LE(pasted->GetBoundingBox().top, boardBox.bottom) << "the board half lies below the board";
  EXPECT_GE(pasted->GetBoundingBox().left, boardBox.left);

  // GND reaches a supply pin and joins the drawing's GND; N$1 is bare and gets a new
  // name in both drawings.
  EXPECT_EQ(PastedNetNames(pair.schematic()), (QSet<QString>{"GND", "N$1", "N$2"}));
  // The signals have to match the nets name for name: the pasted N$1 is N$2 in both, and GND is
  // still a single signal.
  EXPECT_EQ(PastedNames<oSignal>(pair.board()->GetBoard()->GetSignals()), (QSet<QString>{"GND", "N$1", "N$2"}));
  EXPECT_TRUE(pair.Consistent());

  const QString boardAfter = pair.BoardText();
  const QString schematicAfter = pair.SchematicText();
  // Only the schematic window's log is used. One step there has to take back the board's half as
  // well, and one redo has to bring both back with the same names and places.
  cUndoHandler& log = pair.schematicWindow->GetDrawWindow()->GetUndoHandler();
  log.Undo(false);
  EXPECT_EQ(pair.SchematicText(), schematic);
  EXPECT_EQ(pair.BoardText(), board);
  log.Redo(false);
  EXPECT_EQ(pair.SchematicText(), schematicAfter);
  EXPECT_EQ(pair.BoardText(), boardAfter);
}

// The option adds its number to the number in each name: with 100, R1 becomes R101 and N$1 becomes
// N$101. Unlike a plain paste, it doesn't look for another free name when the result is taken.
TEST(PasteFile, TheNumberOptionOffsetsNamesAndRefusesATakenOne)
{
  tFilePair pair;
  pair.AcceptNextDialog();
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("PASTE 100 '%1';").arg(pair.Path("pair")));
  EXPECT_TRUE(pair.schematic_()->FindPart(QStringLiteral("R101")));
  EXPECT_TRUE(pair.board()->GetBoard()->FindElement(QStringLiteral("R101")));
  EXPECT_TRUE(PastedNetNames(pair.schematic()).contains(QStringLiteral("N$101")));
  EXPECT_TRUE(pair.Consistent());

  // The state after the first paste is the baseline now. R101 exists, so the second paste computes
  // the same name again and has to leave both drawings alone.
  const QString board = pair.BoardText();
  const QString schematic = pair.SchematicText();
  // Drops the messages of the first paste, so the conflict found below can only come from the
  // second.
  pair.answers.Clear();
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("PASTE 100 '%1';").arg(pair.Path("pair")));
  EXPECT_TRUE(pair.answers.Contains(QStringLiteral("Part naming conflict: 'R101' already exists!")))
      << pair.Shown().toStdString();
  EXPECT_EQ(pair.SchematicText(), schematic);
  EXPECT_EQ(pair.BoardText(), board);
}

// The first drop only notes the place for the board half. The insertion into both drawings waits
// for the second drop in the schematic, which is why a single undo takes back everything.
TEST(PasteFile, ADesignBlockDropsIntoTheBoardThenTheSchematicInOneStep)
{
  tFilePair pair;
  const QString board = pair.BoardText();
  const QString schematic = pair.SchematicText();
  TypeCommandLine(pair.boardWindow.get(), QStringLiteral("PASTE DBL '%1' (0 -20);").arg(pair.Path("block")));
  EXPECT_EQ(pair.BoardText(), board) << "the first drop inserts nothing";
  EXPECT_EQ(pair.SchematicText(), schematic);
  // This flag is the link between the two windows: it is set by the drop in the board and cleared
  // once the schematic has taken its half.
  EXPECT_TRUE(PendingDrop().pending);

  // The schematic window runs the second drop and carries its half.
  pair.schematicWindow->ProcessEvents();
  cCommand* second = pair.schematicWindow->GetCurrentCommand();
  ASSERT_TRUE(second) << pair.Shown().toStdString();
  EXPECT_EQ(second->GetCode(), int(cmdPaste));
  EXPECT_TRUE(second->IsCarrying());
  pair.AcceptNextDialog();
  // A line with nothing but a point goes to the command that is already running, here the waiting
  // PASTE.
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("(50.8 50.8);"));
  EXPECT_EQ(pair.driver.Handled(), 1) << "the second drop shows the net names";
  EXPECT_FALSE(PendingDrop().pending);
  EXPECT_FALSE(pair.answers.Contains(QStringLiteral("Consistency"))) << pair.Shown().toStdString();
  EXPECT_TRUE(pair.schematic_()->FindPart(QStringLiteral("R2")));
  EXPECT_TRUE(pair.board()->GetBoard()->FindElement(QStringLiteral("R2")));
  EXPECT_EQ(pair.schematic_()->GetSheetCount(), 1) << "the block's only sheet went into the current sheet";
  EXPECT_TRUE(pair.Consistent());

  // The texts from before the first drop are expected, so no separate step may remain for the
  // board's half.
  pair.schematicWindow->GetDrawWindow()->GetUndoHandler().Undo(false);
  EXPECT_EQ(pair.SchematicText(), schematic);
  EXPECT_EQ(pair.BoardText(), board);
}

TEST(PasteFile, ANetThatChangesItsClassIsAskedAboutAndCancelLeavesTheTarget)
{
  tFilePair pair;
  // The drawing's GND is of class 1; the pasted GND of class 0 joins it.
  for (oSheet* sheet : pair.schematic_()->GetAllSheets())
    if (oNet* net = sheet->FindNet(QStringLiteral("GND")))
      net->SetNameAndClass(net->GetName(), 1);
  // The signal gets the same class as the net segments, so the pair agrees before the paste and
  // the question comes from the pasted GND alone.
  pair.board()->GetBoard()->FindSignal(QStringLiteral("GND"))->netClass = 1;
  // Taken after the classes were changed, since Cancel has to lead back to this state and not to
  // the fixture's.
  const QString board = pair.BoardText();
  const QString schematic = pair.SchematicText();
  pair.AcceptNextDialog();
  // The paste stops at two places: the review of the names is a dialog and goes to the driver,
  // while the class question is a message and goes to the queued answer.
  pair.answers.Answer(mbCancel);
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("PASTE '%1';").arg(pair.Path("pair")));
  EXPECT_TRUE(pair.answers.Contains(QStringLiteral(
      "The paste buffer contains nets/signals that will change their netclass due to connection with existing "
      "net/signal !")))
      << pair.Shown().toStdString();
  EXPECT_EQ(pair.SchematicText(), schematic);
  EXPECT_EQ(pair.BoardText(), board);

  // Ok pastes, and the pasted GND has the drawing's class.
  pair.answers.Clear();
  // The entry queued for the cancelled paste has been used up, so the second paste needs its own.
  pair.AcceptNextDialog();
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("PASTE '%1';").arg(pair.Path("pair")));
  EXPECT_TRUE(pair.schematic_()->FindPart(QStringLiteral("R2")));
  for (oSheet* sheet : pair.schematic_()->GetAllSheets())
    if (oNet* net = sheet->FindNet(QStringLiteral("GND")))
      EXPECT_EQ(net->GetNetClass(), 1);
  // The existing class wins on the board too. With class 0 here and 1 in the schematic the pair
  // would no longer match.
  EXPECT_EQ(pair.board()->GetBoard()->FindSignal(QStringLiteral("GND"))->netClass, 1);
  EXPECT_TRUE(pair.Consistent());
}

TEST(PasteFile, ASchematicBlockStartedInTheBoardIsPastedByTheSchematicWindow)
{
  tFilePair pair;
  // The block without its board.
  QByteArray text = ReadFileBytes(pair.Path("block.dbl"));
  // The block holds the schematic's drawing first and the board's second. Searching from the first
  // closing tag skips the schematic and finds where the board begins.
  const int board = text.indexOf("<drawing>", text.indexOf("</drawing>"));
  // The end is searched from the board's start, so the schematic's closing tag isn't met again.
  // Were the board to start at 500 and its closing tag at 900, 900 + 10 - 500 = 410 bytes would
  // go, the tag itself included.
  text.remove(board, text.indexOf("</drawing>", board) + int(strlen("</drawing>")) - board);
  WriteFileBytes(pair.Path("sheet-only.dbl"), text);
  const QString boardText = pair.BoardText();
  TypeCommandLine(pair.boardWindow.get(), QStringLiteral("PASTE DBL '%1';").arg(pair.Path("sheet-only")));
  EXPECT_EQ(pair.BoardText(), boardText);
  // The board window may be idle or run some other command, but PASTE must have left it, since the
  // schematic window takes over from here.
  EXPECT_FALSE(pair.boardWindow->GetCurrentCommand() &&
               pair.boardWindow->GetCurrentCommand()->GetCode() == int(cmdPaste));

  pair.schematicWindow->ProcessEvents();
  cCommand* paste = pair.schematicWindow->GetCurrentCommand();
  ASSERT_TRUE(paste) << pair.Shown().toStdString();
  EXPECT_TRUE(paste->IsCarrying());
  pair.AcceptNextDialog();
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("(50.8 50.8);"));
  EXPECT_TRUE(pair.schematic_()->FindPart(QStringLiteral("R2")));
  EXPECT_TRUE(pair.board()->GetBoard()->FindElement(QStringLiteral("R2"))) << "the board follows the schematic";
  EXPECT_TRUE(pair.Consistent());
}

TEST(PasteFile, AWildcardChoosesTheBlockInTheChooser)
{
  // Without a board the block needs only one drop, so the point on the command line finishes the
  // paste.
  tFilePair pair(false);
  cScopedSetting folders(QStringLiteral("Directories.Dbl"), pair.dir.path());
  // Together with the folder set above, this limits the chooser to the blocks copied for this
  // test, so that exactly one entry called block is found.
  cScopedSetting noSystemFolders("Directories.UseSystemDirs", "0");
  pair.driver.Queue([](QWidget* dialog) {
    auto* chooser = qobject_cast<cPasteDblDialog*>(dialog);
    ASSERT_TRUE(chooser) << dialog->windowTitle().toStdString();
    const QList<QTreeWidgetItem*> found = chooser->GetTree()->findItems(QStringLiteral("block"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // The entry has to be current before Ok is called, as that is how the test tells the chooser
    // which block to take.
    chooser->GetTree()->setCurrentItem(found.first());
    chooser->Ok();
  });
  // Queued second, so it meets the review of the names. In the other order the chooser would be
  // accepted with no block picked by the test.
  pair.AcceptNextDialog();
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("PASTE DBL * (50.8 50.8);"));
  EXPECT_EQ(pair.driver.Handled(), 2) << "the chooser, then the net names";
  EXPECT_TRUE(pair.schematic_()->FindPart(QStringLiteral("R2"))) << pair.Shown().toStdString();
  EXPECT_EQ(pair.schematic_()->GetSheetCount(), 1);
}

TEST(PasteFile, APairWithItsBoardHalfAsksNothingAboutACoarseBoardGrid)
{
  // The board half brings its own places: the footprints are not put on the grid.
  tFilePair pair;
  // The same 100 mil grid brings up the question when parts are pasted without a board half.
  pair.board()->GetGrid().Set(100, 1, unitMil, unitMil, 10, unitMil, unitMil);
  const QString schematic = pair.SchematicText();
  pair.AcceptNextDialog();
  // If the question did appear, No would stop the paste, and the checks for a changed schematic
  // and for R2 on the board would fail as well.
  pair.answers.Answer(mbNo);
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("PASTE '%1';").arg(pair.Path("pair")));
  EXPECT_FALSE(pair.answers.Contains(QStringLiteral("which is larger than '50 mil'"))) << pair.Shown().toStdString();
  EXPECT_NE(pair.SchematicText(), schematic);
  EXPECT_NE(pair.board()->GetBoard()->FindElement(QStringLiteral("R2")), nullptr) << "the board half came along";
  EXPECT_TRUE(pair.Consistent());
}
