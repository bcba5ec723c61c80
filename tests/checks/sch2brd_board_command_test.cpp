// BOARD typed in a schematic window: the control panel offers to create the missing
// board, shows it in a board window that pairs with the schematic, and WRITE saves it.
#include "Document/DocumentManager.h"
#include "backup.h"
#include "checks/o_projec.h"
#include "checks/sch2brd.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "filelocation.h"
#include "geometry/gridsnap.h"
#include "model/drawfile.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/writereq.h"
#include "u_ctrl/annotationindicator.h"
#include "UI/ControlPanel/u_panel.h"

#include "../application/window_cleanup.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "sch2brd_fixture.h"
#include "scoped_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace BoardCommandTest {

using namespace Sch2BrdFixture;

// A readable board without elements. The design used here gives 5 elements, so a count of 0 tells
// that the file was opened and no board was created.
const char kEmptyBoard[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n"
    "<board>\n</board>\n</drawing>\n</kelvo>\n";

// "element.pad" -> signal for every contact reference of the board.
QMap<QString, QString> PadSignals(const oBoard* board)
{
  // Walks the signals and, within each, the children that are contact references. Pad R1.1 in
  // signal N1 becomes "R1.1" -> "N1". A pad found in two signals would keep the one inserted last.
  QMap<QString, QString> pads;
  for (cObjectListIterator signalIt(const_cast<cObjectList&>(board->GetSignals()));
       oAny* object = signalIt.Current(); signalIt.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(object->ToSignal()->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oContactRef* reference = child->ToContactRef())
        pads.insert(reference->GetElement()->GetName() + QLatin1Char('.') +
                        reference->GetContact()->GetName(),
                    object->GetName());
  return pads;
}

// Passes the drawing's stored grid through a snap object to get its step as a length in model
// units, which can be compared with element coordinates.
double GridStep(const oDrawing* drawing)
{
  cGridSnap grid;
  grid.SetFromGrid(drawing->GetGrid());
  return grid.GetStep(0);
}

// Gives each test its own directory with the schematic t.sch in it; the tests look for the board
// as t.brd beside it. Nothing makes that board beforehand, so a test that needs an existing one
// writes it itself.
class BoardCommand : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure here keeps the test body from running without its schematic.
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(WriteFileBytes(SchematicPath(), Design().toUtf8()));
  }
  void TearDown() override
  {
    // Runs before the fixture's members are destroyed, so the windows close while the directory
    // and the message answers still exist.
    CloseEditorWindowsAndPanel();
    // The flag is global and outlives the fixture; left set, it would carry a grid into the next
    // test.
    PendingBoardGridValid = false;
  }

  QString SchematicPath() const { return home.filePath(QStringLiteral("t.sch")); }
  QString BoardPath() const { return home.filePath(QStringLiteral("t.brd")); }

  cEditorWindow* Open(const QString& path) { return OpenFileEditorWindow(path); }
  static void Type(cEditorWindow* window, const QString& text) { TypeCommandLine(window, text); }
  // Looks the window up by file name, so it also finds a board that has never been saved; null
  // when no such window is open.
  cEditorWindow* BoardWindow() const
  {
    return qobject_cast<cEditorWindow*>(FindWindowForFile(BoardPath(), false));
  }
  QString Shown() const { return answers.Texts().join(QLatin1Char('|')); }

  QTemporaryDir home;
  // WRITE goes through the file chooser, whose contexts the program sets up at start.
  FileDialogContextHandler contexts;
  // Has to stand below the directory: members are initialised in the order of declaration, and
  // this one needs the directory's path.
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cMessageAnswers answers;
};

TEST_F(BoardCommand, CreatesThePairedBoardThatWriteSaves)
{
  cEditorWindow* schematic = Open(SchematicPath());
  ASSERT_TRUE(schematic);
  Type(schematic, QStringLiteral("BOARD"));
  ASSERT_FALSE(answers.Messages().isEmpty());
  EXPECT_EQ(answers.Texts().front(), QStringLiteral("The board %1 does not exist.\n\nCreate from schematic?")
                                         .arg(QDir::toNativeSeparators(BoardPath())));
  // One message means that the question was the whole dialogue, with no error or second question
  // after it.
  EXPECT_EQ(answers.Messages().size(), 1) << Shown().toStdString();
  cEditorWindow* board = BoardWindow();
  ASSERT_TRUE(board);
  ASSERT_NE(board, schematic);
  oDrawing* drawing = board->GetDrawing();
  ASSERT_TRUE(drawing && drawing->GetBoard());
  EXPECT_EQ(drawing->GetBoard()->GetElements().Count(), 5);
  EXPECT_FALSE(PendingNewBoard);
  EXPECT_FALSE(QFileInfo::exists(BoardPath())) << "created in memory only";
  // The new board counts as unsaved from the start, although nobody has edited it yet.
  EXPECT_TRUE(HasUnsavedChanges(drawing));
  oProject* project = cControlPanel::Instance()->GetProject();
  // Both drawings have to be in the project, not merely open in windows; the tool tips below check
  // the same pairing from the windows' side.
  EXPECT_EQ(project->GetBoardDrawing(), drawing);
  EXPECT_EQ(project->GetSchematicDrawing(), schematic->GetDrawing());
  for (cEditorWindow* window : {board, schematic})
    EXPECT_EQ(window->GetAnnotationIndicator()->toolTip(), QStringLiteral("f/b annotation is active"));

  // Drops the creation question, so that a failure below shows just what WRITE reported.
  answers.Clear();
  // Empties the new window's queue, so that WRITE does not stand behind commands left from its
  // opening.
  ClearCommandQueue(board->GetQueue());
  Type(board, QStringLiteral("WRITE"));
  EXPECT_FALSE(HasUnsavedChanges(drawing)) << Shown().toStdString();
  ASSERT_TRUE(QFileInfo::exists(BoardPath())) << Shown().toStdString();
  // Reads the saved file into a separate drawing, so the checks on it do not lean on the board in
  // memory.
  std::unique_ptr<oDrawing> written(LoadDrawingFile(BoardPath(), cFileLocation(), false, true));
  ASSERT_TRUE(written && written->GetBoard());
  // Every pad that a wired pin reaches carries the signal of the schematic's net; the
  // power pins of the gates nobody placed join the supply of their part's sheet.
  const QMap<QString, QString> expected{
      {"R1.1", "N1"}, {"R2.1", "N1"},  {"Q1.1", "N1"},  {"Q1.2", "N1"},  {"Q1.10", "N1"},
      {"R1.2", "N2"}, {"R10.1", "N2"}, {"Q1.4", "+5V"}, {"Q4.4", "VCC"},
  };
  // The maps are compared whole: a pad too many fails like a missing one. Checking file and memory
  // against the same map shows that saving changed no connection.
  EXPECT_EQ(PadSignals(written->GetBoard()), expected);
  EXPECT_EQ(PadSignals(drawing->GetBoard()), expected);
}

TEST_F(BoardCommand, ElementsTakeThePartsAttributesButNotTheSchematicsGlobalOnes)
{
  // R1 has an attribute of its own and R2 has none, so the test sees a part with and one without
  // attributes.
  const QString parts = QStringLiteral("<part name=\"R1\" library=\"lib\" deviceset=\"R\" device=\"-T\">\n"
                                       "<attribute name=\"OWN\" value=\"x\"/>\n</part>\n") +
                        Part("R2", "R", "-T");
  const QString globals =
      QStringLiteral("<attributes>\n<attribute name=\"AUTHOR\" value=\"me\"/>\n</attributes>\n");
  ASSERT_TRUE(WriteFileBytes(
      SchematicPath(),
      SchematicText(globals, parts, Sheet(Instance("R1", "G$1", 0) + Instance("R2", "G$1", 20), QString())).toUtf8()));
  cEditorWindow* schematic = Open(SchematicPath());
  ASSERT_TRUE(schematic);
  // Makes sure that the schematic did read the global attribute; otherwise its absence from the
  // board would prove nothing.
  ASSERT_EQ(schematic->GetDrawing()->GetSchematic()->GetGlobalAttribute(QStringLiteral("AUTHOR")),
            QStringLiteral("me"));
  Type(schematic, QStringLiteral("BOARD"));
  cEditorWindow* board = BoardWindow();
  ASSERT_TRUE(board) << Shown().toStdString();
  const oBoard* created = board->GetDrawing()->GetBoard();
  ASSERT_EQ(created->GetElements().Count(), 2);
  for (const char* name : {"R1", "R2"}) {
    SCOPED_TRACE(name);
    const oElement* element = created->FindElement(QLatin1String(name));
    ASSERT_TRUE(element);
    EXPECT_FALSE(element->FindAttribute(QStringLiteral("AUTHOR"), false)) << "the global attribute stays global";
  }
  // The counterpart to the loop above: attributes are carried over, so the missing AUTHOR is not
  // due to attributes being dropped altogether.
  const oAttribute* own = created->FindElement(QStringLiteral("R1"))->FindAttribute(QStringLiteral("OWN"), false);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->GetOwnValue(), QStringLiteral("x"));
  // Searches the board's complete text, which would also show the attribute in places other than
  // the elements.
  EXPECT_FALSE(board->GetDrawing()->WriteString().contains(QStringLiteral("name=\"AUTHOR\"")));
}

TEST_F(BoardCommand, DecliningCreatesNothing)
{
  cEditorWindow* schematic = Open(SchematicPath());
  ASSERT_TRUE(schematic);
  // The answer must be ready before the command is typed, because the question comes up while the
  // command runs.
  answers.Answer(mbNo);
  Type(schematic, QStringLiteral("BOARD"));
  EXPECT_EQ(answers.Messages().size(), 1) << Shown().toStdString();
  EXPECT_FALSE(BoardWindow());
  EXPECT_FALSE(PendingNewBoard);
  EXPECT_FALSE(QFileInfo::exists(BoardPath()));
  // Declining must leave the project without a board too, not just the screen and the directory.
  EXPECT_EQ(cControlPanel::Instance()->GetProject()->GetBoardDrawing(), nullptr);
}

TEST_F(BoardCommand, AnExistingBoardIsOnlyOpened)
{
  ASSERT_TRUE(WriteFileBytes(BoardPath(), kEmptyBoard));
  cEditorWindow* schematic = Open(SchematicPath());
  ASSERT_TRUE(schematic);
  Type(schematic, QStringLiteral("BOARD"));
  EXPECT_FALSE(answers.Contains(QStringLiteral("does not exist"))) << Shown().toStdString();
  cEditorWindow* board = BoardWindow();
  ASSERT_TRUE(board);
  ASSERT_TRUE(board->GetDrawing()->GetBoard());
  // The file's board, not a new one.
  EXPECT_EQ(board->GetDrawing()->GetBoard()->GetElements().Count(), 0);
  // Comparing the bytes shows that opening did not rewrite the file either.
  EXPECT_EQ(ReadFileBytes(BoardPath()), QByteArray(kEmptyBoard));
}

TEST_F(BoardCommand, AnOverwrittenBoardFileStaysUntilWriteReplacesItWithABackup)
{
  // The content is no drawing at all; it just has to be recognised later, first in place and then
  // in the backup.
  ASSERT_TRUE(WriteFileBytes(BoardPath(), "old board"));
  cEditorWindow* schematic = Open(SchematicPath());
  ASSERT_TRUE(schematic);
  answers.Answer(mbYes);
  // Creates the board directly, since the BOARD command opens an existing file instead of asking
  // to overwrite it.
  cSch2Brd run(schematic->GetDrawing());
  oDrawing* created = run.CreateBoard(BoardPath());
  ASSERT_TRUE(created);
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("File '%1' already exists.\n\nOverwrite?").arg(BoardPath())});
  // Agreeing to overwrite does not touch the file yet; the old bytes stay until WRITE.
  EXPECT_EQ(ReadFileBytes(BoardPath()), QByteArray("old board"));
  cDocumentManager& manager = cDocumentManager::Instance();
  // Does by hand what the command would otherwise do: the drawing becomes a document, and a board
  // window shows it.
  const ManagedRef document = manager.CreateDocument(created, manager.FindTypeById("board"));
  cEditorWindow board(wkBoard);
  board.SetDocument(document);
  ClearCommandQueue(board.GetQueue());
  // Marks the drawing as unsaved before WRITE, as nothing in this test has edited it.
  created->GetWindowUndoHandler()->SetUnsavedPosition();
  Type(&board, QStringLiteral("WRITE"));
  // The replaced file must be found as backup number 1 with its old bytes, and the file itself
  // must then load as the new board.
  EXPECT_EQ(ReadFileBytes(GetBackupFileName(BoardPath(), QLatin1Char('b'), 1)), QByteArray("old board"));
  std::unique_ptr<oDrawing> written(LoadDrawingFile(BoardPath(), cFileLocation(), false, true));
  ASSERT_TRUE(written && written->GetBoard()) << Shown().toStdString();
  EXPECT_EQ(written->GetBoard()->GetElements().Count(), 5);
}

TEST_F(BoardCommand, RefusedOutsideASchematic)
{
  // The name differs from t.brd on purpose: BoardWindow would otherwise find this window, and the
  // last check could not tell whether a board was opened.
  cEditorWindow* board = Open(home.filePath(QStringLiteral("other.brd")));
  ASSERT_TRUE(board);
  // Opening a board may have brought up messages; the comparison below expects the refusal alone.
  answers.Clear();
  Type(board, QStringLiteral("BOARD"));
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("The Board command can only be used in a schematic!")});
  EXPECT_FALSE(BoardWindow());
}

TEST_F(BoardCommand, AGridServesTheNextCreationOnly)
{
  // Model units for one mil and one millimetre: 50 mil is 406400 and 10 mm is 3200000. The two
  // agree, as 25.4 mm make 1000 mil.
  const double mil = 8128;
  const double mm = 320000;
  // Taken from a fresh snap object, so the test does not fix the default's value.
  const double defaultStep = cGridSnap().GetStep(0);
  struct Case {
    const char* command;
    // 0: the grid is refused.
    double step;
  };
  // In this order: a plain BOARD after a grid falls back to the default.
  const Case cases[] = {
      {"BOARD 50mil", 50 * mil}, {"BOARD", defaultStep}, {"BOARD 50 mil", 50 * mil}, {"BOARD 10mm", 10 * mm},
      {"BOARD 50", 0},           {"BOARD 10.1mm", 0},    {"BOARD 0mm", 0},           {"BOARD 1 mm", 1 * mm},
  };
  ASSERT_NE(defaultStep, 25 * mil);
  cEditorWindow* schematic = Open(SchematicPath());
  ASSERT_TRUE(schematic);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    answers.Clear();
    Type(schematic, QString::fromLatin1(c.command));
    // The pending grid is used up by each command, the refused ones included, so it cannot reach
    // the following case.
    EXPECT_FALSE(PendingBoardGridValid);
    cEditorWindow* board = BoardWindow();
    if (c.step == 0) {
      // Cuts off "BOARD " with its 6 characters and drops blanks, the form the message quotes:
      // "BOARD 10.1mm" gives "10.1mm".
      const QString grid = QString::fromLatin1(c.command).mid(6).remove(QLatin1Char(' '));
      EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Invalid grid size: %1").arg(grid)});
      // A refused grid leaves no window behind, so the next case can start without cleaning up.
      EXPECT_FALSE(board);
      continue;
    }
    ASSERT_TRUE(board) << Shown().toStdString();
    oDrawing* drawing = board->GetDrawing();
    EXPECT_DOUBLE_EQ(GridStep(drawing), c.step);
    // The step is kept in the drawing's settings as well as in its grid, and both must have taken
    // the new value.
    EXPECT_DOUBLE_EQ(drawing->GetSettings().GetGridSnap().GetStep(0), c.step);
    // Element centres must lie on the chosen grid. With 50 mil a centre at 812800 passes, as it is
    // 2 * 406400, and one at 812801 leaves 1. Negative coordinates work too, as a multiple has
    // remainder 0 with either sign.
    const int32_t step = int32_t(c.step);
    for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetBoard()->GetElements()));
         oAny* object = it.Current(); it.Next()) {
      int32_t x = 0, y = 0;
      object->ToElement()->GetCenter(x, y);
      EXPECT_EQ(x % step, 0) << object->GetName().toStdString();
      EXPECT_EQ(y % step, 0) << object->GetName().toStdString();
    }
    // Thrown away unsaved, so that the next BOARD creates again.
    delete board;
    // A board window still open here would be found by the next case in place of a new one, with
    // the previous grid, so the test stops.
    ASSERT_FALSE(BoardWindow());
  }
}

} // namespace BoardCommandTest
