// DRC: its options and rule files, the check of a board or an area with the errors
// window told what to show, and the check-mode dialog.
#include "commands/d_drc.h"

#include "checks/d_drc.h"
#include "checks/d_errors.h"
#include "editor/editorwindow.h"
#include "checks/designrules.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "file_windows.h"
#include "drc_list_reset.h"
#include "checks/errorsignature.h"
#include "dialogs/filedialog.h"
#include "editor/basewindow.h"
#include "editor/displaydevice.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_rectangle.h"

#include "command_window.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "process_runner.h"
#include "screenshot.h"
#include "application_sheet.h"
#include "activity_timer.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QColor>
#include <QImage>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <functional>

namespace d_drc_command_test {

// A board of the check's fault boards (or a new one) in a window nobody sees. DRC is
// built as the program builds it, with its requests to the errors window recorded.
class tDrcWindow
{
public:
  // A fixture of checks/drc, or with a text the board of that text.
  explicit tDrcWindow(const char* fixture = nullptr, int kind = wkBoard, const char* type = "board",
                      const QByteArray& text = QByteArray())
  {
    // The document manager is a singleton shared by the whole test process, while the document
    // reference taken from it belongs to this object and goes with it.
    cDocumentManager& manager = cDocumentManager::Instance();
    if (fixture) {
      const QString path = folder.filePath(QStringLiteral("%1.brd").arg(QLatin1String(fixture)));
      // A given text wins over the fixture file. The fixture name then only names the file, so
      // "width-over-pour" needs no file among the test data.
      if (text.isEmpty())
        QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/drc/%1.brd").arg(QLatin1String(fixture)), path);
      else
        WriteFileBytes(path, text);
      // QFile::copy carries the source's permissions over, so a read-only test data tree would
      // give a read-only board. Owner write access is set here because some tests type WRITE on
      // it.
      QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
      document = manager.OpenDocument(path.toStdString(), cFileLocation(), odEditorMode);
    } else {
      document = manager.CreateNewDocument(manager.FindTypeById(type));
    }
    window = std::make_unique<cEditorWindow>(kind);
    window->SetDocument(document);
    // Drops whatever creating the window and setting its document may have queued, so that the
    // first typed line starts from an empty queue.
    ClearCommandQueue(window->GetQueue());
    if (drawing())
      CommandTest::UseMillimetres(drawing());
    // The hook answers for the DRC code and returns null for other codes, which leaves them to the
    // program: tests type RATSNEST and WRITE in the same window. The hook it replaces is kept so
    // that the destructor can put it back. Two windows alive at once therefore have to be
    // destroyed in reverse order of creation, as local variables are.
    previousBuilder = SetCommandBuilderHook([this](int code) -> cCommand* {
      if (code != cmdDrc)
        return nullptr;
      auto* command = new cCmdDrc;
      // The lambda holds this, so the command must not outlive the object. The values are stored
      // in the order they are emitted, which is what the tests compare.
      QObject::connect(command, &cCommand::ShowErrorWindow,
                       [this](cCommand::eShowErrorWindow value) { shown << int(value); });
      return command;
    });
  }
  ~tDrcWindow()
  {
    // A command that is still waiting, for a corner of the area for instance, is ended here while
    // every member exists. Members go in reverse order, so shown is destroyed before window, and a
    // signal sent during the window's destruction would write to a list that is gone.
    window->EndCommand(true);
    SetCommandBuilderHook(previousBuilder);
  }
  void Type(const QString& text)
  {
    // The semicolon decides what DRC does: "DRC;" checks the board at once, "DRC" alone opens the
    // dialog, and "DRC (4 -1) (4 5)" without one leaves the command waiting for more points.
    TypeCommandLine(window.get(), text);
  }
  oDrawing* drawing() { return window->GetDrawing(); }
  // This is the board's live rules object. Tests assign to it to set up a state without a command,
  // so the step counts they compare are taken after such assignments.
  cDesignRules& rules() { return *drawing()->GetDesignRules(); }
  cDrawWindow& canvas() { return *window->GetDrawWindow(); }
  // Null when no command runs, and also when the running one is of another class, so a test can
  // use it as a plain yes or no for DRC.
  cCmdDrc* running() { return dynamic_cast<cCmdDrc*>(window->GetCurrentCommand()); }
  QStringList Steps()
  {
    // GetStepList also reports a position in the list, which the tests don't need; they compare
    // the number of steps and the text of the last one.
    int current = 0;
    return canvas().GetUndoHandler().GetStepList(current);
  }
  QString Messages() const { return answers.Texts().join(QLatin1Char('|')); }
  // A rules file in the test's folder.
  QString WriteRules(const QString& name, const QByteArray& text)
  {
    const QString path = folder.filePath(name);
    // Writing the same name again replaces the text, which the merge test uses to merge one path
    // twice with different values.
    WriteFileBytes(path, text);
    return path;
  }

  // The order of these members matters. They are destroyed from the last to the first: the window
  // goes before the document it shows, the document before the folder its file lies in, and the
  // reset of the list, made before anything else, goes last.
  tDrcListReset reset;
  FileDialogContextHandler fileDialogs;
  QTemporaryDir folder;
  cMessageAnswers answers;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;
  // The eShowErrorWindow values as plain ints in the order sent. A check gives sewHide first, then
  // sewDrc when it found something or sewRefresh when it did not.
  QList<int> shown;

private:
  cCommandBuilder previousBuilder;
};

// One mil in drawing units. The tests count 320000 units to the millimetre, and 0.0254 mm * 320000
// = 8128; the 6 mil default is thus 48768 units or 0.1524 mm.
constexpr int kMil = 8128;

} // namespace d_drc_command_test

using d_drc_command_test::kMil;
using d_drc_command_test::tDrcWindow;

TEST(DrcCommand, OnlyABoardIsChecked)
{
  tDrcWindow w(nullptr, wkSchematic, "schematic");
  ASSERT_TRUE(w.drawing());
  // The counter is compared with its own earlier value, so the test shows that the refused command
  // left it alone without assuming what a new window starts with.
  const int counter = w.canvas().GetRubberBandCounter();
  w.Type(QStringLiteral("DRC;"));
  EXPECT_TRUE(w.answers.Contains(QStringLiteral("The DRC command can only be used in a board!"))) << w.Messages().toStdString();
  EXPECT_EQ(w.canvas().GetRubberBandCounter(), counter);
  EXPECT_TRUE(w.shown.isEmpty());
}

namespace d_drc_command_test {

// The texts of the errors window's findings, in the tree's order, with their tooltips.
QStringList ErrorsWindowEntries(cEditorWindow& window, QStringList* tips)
{
  // Without an errors window the list stays empty, and the caller's comparison with the expected
  // entries then fails instead of the test crashing.
  QStringList texts;
  cMenuErrors* errors = window.GetErrorsWindow();
  if (!errors)
    return texts;
  // A std::function, because the lambda calls itself by name to go down the tree. Parents are
  // visited before their children, in the order the tree shows.
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    // A finding is a leaf under some parent with an index of zero or more. Top-level items are
    // left out even when they have no children, so an empty group doesn't count as a finding. The
    // dynamic_cast stands before the static_cast because && stops at the first false part.
    if (item->childCount() == 0 && dynamic_cast<cMenuErrorItem*>(item) &&
        static_cast<cMenuErrorItem*>(item)->GetIndex() >= 0 && item->parent() && !item->isHidden()) {
      // Text and tooltip are appended together, so both lists have the same length and position i
      // in one belongs to position i in the other.
      texts << item->text(0);
      if (tips)
        *tips << item->toolTip(0);
    }
    for (int i = 0; i < item->childCount(); ++i)
      walk(item->child(i));
  };
  for (int i = 0; i < errors->GetTree()->topLevelItemCount(); ++i)
    walk(errors->GetTree()->topLevelItem(i));
  return texts;
}

} // namespace d_drc_command_test

// The errors window says what is wrong with each finding: the objects with their
// signals or parts and, for a width or a drill, what the object has against the rule
// (the default rules: 6 mil width, 0.35 mm drill), for a distance the gap between the
// two against the distance asked for (the default rules: 6 mil between wires and
// between drills, 40 mil to the outline). The user program's description stays the
// kind.
TEST(DrcCommand, EachListedFindingNamesItsObjectsAndWhatTheyMeasure)
{
  // The number of places grows until the two values differ. The drill gap of 0.152396875 mm is
  // 48767 units, one below 6 mil: with five places both sides would read 0.15240, so six are
  // needed. The width of 0.152394 mm already differs at the fifth place, 0.15239 against 0.15240.
  // Gaps that differ at the third place keep three.
  const struct {
    const char* fixture;
    QStringList entries;
  } cases[] = {
      // Centres 0.3 mm apart, 0.2 mm wide: 0.1 mm between the edges.
      {"clearance", {QStringLiteral("Clearance: Wire (S1) \u2013 Wire (S2): 0.100 mm < 0.152 mm")}},
      // Crossing wires have no gap.
      {"overlap", {QStringLiteral("Overlap: Wire (S1) \u2013 Wire (S2): 0.000 mm < 0.152 mm")}},
      // The wire's edge at y = 5.1, the outline at y = 5.8.
      {"dimension", {QStringLiteral("Dimension: Outline \u2013 Wire (S1): 0.700 mm < 1.016 mm")}},
      // 0.4 mm holes 0.552396875 mm apart: 0.152396875 mm between them, as many places
      // as tell it from 6 mil.
      {"drill", {QStringLiteral("Drill Distance: Via (S1) \u2013 Via (S1): 0.152397 mm < 0.152400 mm")}},
      // 0.152394 mm against 6 mil: as many places as tell the two apart.
      {"width", {QStringLiteral("Width: Wire (S1): 0.15239 mm < 0.15240 mm")}},
      {"keepout", {QStringLiteral("Keepout: U1 \u2013 U2")}},
      {"drill-size",
       {QStringLiteral("Drill Size: Hole: 0.300 mm < 0.350 mm"),
        QStringLiteral("Drill Size: Pad U1.1: 0.300 mm < 0.350 mm"),
        QStringLiteral("Drill Size: Via (S1): 0.300 mm < 0.350 mm")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    tDrcWindow w(c.fixture);
    ASSERT_TRUE(w.drawing());
    w.Type(QStringLiteral("DRC;"));
    QStringList tips;
    QStringList entries = d_drc_command_test::ErrorsWindowEntries(*w.window, &tips);
    if (w.window->GetErrorsWindow()) {
      // The groups are opened for the screenshot alone; the entries were read from the items
      // before, whether shown or folded.
      w.window->GetErrorsWindow()->GetTree()->expandAll();
      SaveScreenshot(w.window->GetErrorsWindow(), QStringLiteral("drc-errors-window-%1").arg(QLatin1String(c.fixture)));
    }
    // This comparison has to come before the sort, which reorders the entries and leaves the tips
    // in tree order.
    EXPECT_EQ(tips, entries) << "the tooltip tells the same";
    // Sorting frees the test from the order in which the check finds things. The expected lists
    // must therefore be written in sorted order, as "Hole", "Pad", "Via" are for drill-size.
    entries.sort();
    EXPECT_EQ(entries, c.entries) << entries.join('|').toStdString();
    // What user programs read of a finding stays its kind.
    for (int i = 0; i < cDrcErrorHandler::Instance().GetErrorCount(false); ++i) {
      const cDrcPolygon* finding = cDrcErrorHandler::Instance().GetError(i);
      int location = 0;
      EXPECT_EQ(finding->GetDescription(location), cDrcPolygon::GetKindName(finding->GetKind()));
    }
    // The error handler is one object for the process and outlives w. Emptying it here keeps this
    // fixture's findings out of the next pass.
    cDrcErrorHandler::Instance().ClearErrors(true);
  }
}

// A finding over a pour of its own layer: the hatch in the layer's colour is lost in the
// pour's copper, so the finding is framed in the background's colour, which cuts it out
// of the copper; a frame a few pixels wide still shows at a view of the whole board.
TEST(DrcCommand, AFindingOverAPourIsFramedSoThatItShows)
{
  QByteArray text = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/drc/width.brd"));
  ASSERT_TRUE(text.contains("</signal>"));
  // The pour is put inside the signal of the too thin wire, just before the end tag, so both are
  // copper of one signal and the width stays the one finding. It reaches from (-2, -3) to (12, 3)
  // mm and so covers the 10 mm wire with room around it.
  text.replace("</signal>", "<polygon width=\"0.3\" layer=\"1\">\n<vertex x=\"-2\" y=\"-3\"/>\n"
                            "<vertex x=\"12\" y=\"-3\"/>\n<vertex x=\"12\" y=\"3\"/>\n"
                            "<vertex x=\"-2\" y=\"3\"/>\n</polygon>\n</signal>");
  tDrcWindow w("width-over-pour", wkBoard, "board", text);
  ASSERT_TRUE(w.drawing());
  // 801 pixels for a view of 20 mm give about 40 pixels per millimetre, so the 10 mm wire is some
  // 400 pixels long. The threshold further down is to be changed together with this size and view.
  w.canvas().SetSurfaceSize(801, 801);
  w.canvas().SetViewArea(-5 * 320000, 15 * 320000, -10 * 320000, 10 * 320000);
  // RATSNEST runs before the first picture, so the pour looks the same in both pictures and what
  // differs between them comes from the check.
  w.Type(QStringLiteral("RATSNEST;"));
  const QImage without = w.canvas().RenderPicture();
  w.Type(QStringLiteral("DRC;"));
  ASSERT_EQ(cDrcErrorHandler::Instance().GetErrorCount(false), 1);
  const QImage with = SavePicture(w.canvas().RenderPicture(), QStringLiteral("drc-finding-over-pour"));
  // The pictures are compared pixel by pixel at equal coordinates, which has a meaning only when
  // their sizes match.
  ASSERT_EQ(with.size(), without.size());
  // Pixels of the pour that the finding turned to the black of the background; the pour
  // and the hatch are red.
  const auto black = [](const QColor& c) { return c.red() < 25 && c.green() < 25 && c.blue() < 25; };
  // Counts the pixels that are black with the finding and were not black without it. Background
  // that was black from the start does not count. One long side of the frame, one pixel wide,
  // would give about 400, so passing the limit takes more than that.
  int framed = 0;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x)
      framed += black(with.pixelColor(x, y)) && !black(without.pixelColor(x, y));
  // The frame's four sides, two pixels wide, around the 10 mm wire: some hundreds.
  EXPECT_GT(framed, 400);
  cDrcErrorHandler::Instance().ClearErrors(true);
}

TEST(DrcCommand, LoadTakesTheFileWithDruAppendedUnlessItEndsInIt)
{
  // The ending is compared without regard to case, so "X.DRU" is opened as typed, while "my.rules"
  // has another ending and becomes "my.rules.dru". The rules' name is the file name without that
  // last ending: "my.rules" again, not "my". The keyword may be shortened, here to "l" and "lo".
  const struct {
    const char* typed;  // after the folder
    const char* file;
    const char* name;
  } cases[] = {
    {"DRC l %1/x", "x.dru", "x"},
    {"DRC LOAD %1/X.DRU", "X.DRU", "X"},
    {"DRC load %1/my.rules", "my.rules.dru", "my.rules"},
    {"DRC lo '%1/rules.txt'", "rules.txt.dru", "rules.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    tDrcWindow w;
    // Both values are moved off their defaults first. A load must then bring the wire distance to
    // the file's 9 mil and the pad distance, which the file does not mention, back to the default
    // instead of leaving it at 5.
    w.rules().mdWireWire = 3 * kMil;
    w.rules().mdPadPad = 5 * kMil;
    w.WriteRules(QLatin1String(c.file), "description[en] = <b>loaded</b>\nmdWireWire = 9mil\n");
    const int steps = w.Steps().size();
    // The folder takes the place of %1 in the typed line, and the semicolon is added here so that
    // the table holds the bare commands.
    w.Type(QString::fromLatin1(c.typed).arg(w.folder.path()) + QLatin1Char(';'));
    EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.Messages().toStdString();
    EXPECT_EQ(w.rules().GetName(), QLatin1String(c.name));
    EXPECT_EQ(w.rules().mdWireWire, 9 * kMil);
    // Rules constructed with nullptr hold the defaults, so the expected value follows the
    // program's default if that is ever changed.
    EXPECT_EQ(w.rules().mdPadPad, cDesignRules(nullptr).mdPadPad) << "a key the file lacks takes its default";
    ASSERT_EQ(w.Steps().size(), steps + 1);
    EXPECT_TRUE(w.Steps().last().contains(QStringLiteral("Design Rules"))) << w.Steps().last().toStdString();
    EXPECT_FALSE(w.running());
  }
}

TEST(DrcCommand, KeywordsComeBeforeFileNamesAndMissingNamesAreReported)
{
  // In "DRC save s" the s is taken as SAVE once more and not as a file named s, so the name is
  // still missing. MERGE reports a missing name as LOAD does. A single star is an option of its
  // own, two of them are not.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    {"DRC s;", "Missing file name in DRC SAVE"},
    {"DRC merge;", "Missing file name in DRC LOAD"},
    {"DRC LOAD;", "Missing file name in DRC LOAD"},
    {"DRC save s;", "Missing file name in DRC SAVE"},
    {"DRC foo;", "Invalid DRC option: foo"},
    {"DRC ** ;", "Invalid DRC option: **"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tDrcWindow w;
    const QString name = w.rules().GetName();
    w.Type(QLatin1String(c.line));
    EXPECT_TRUE(w.answers.Contains(QLatin1String(c.message))) << w.Messages().toStdString();
    // One message for each line: after the first complaint the command stops and does not go on to
    // complain about the rest.
    EXPECT_EQ(w.answers.Messages().size(), 1) << w.Messages().toStdString();
    EXPECT_EQ(w.rules().GetName(), name);
    EXPECT_TRUE(w.shown.isEmpty()) << "nothing was checked";
    EXPECT_FALSE(w.running());
  }
}

TEST(DrcCommand, TheLastKeywordWinsUntilTheFileNameComes)
{
  {
    tDrcWindow w;
    // No semicolon here, and still the command ends with the message: a keyword that needs a name
    // does not wait for it on a later line. The message speaks of SAVE, the later of the two
    // keywords.
    w.Type(QStringLiteral("DRC LOAD SAVE"));
    EXPECT_TRUE(w.answers.Contains(QStringLiteral("Missing file name in DRC SAVE"))) << w.Messages().toStdString();
    EXPECT_FALSE(w.running());
    EXPECT_EQ(w.canvas().GetRubberBandCounter(), 0);
  }
  tDrcWindow w;
  const QString path = w.folder.filePath(QStringLiteral("out"));
  w.Type(QStringLiteral("DRC LOAD SAVE '%1';").arg(path));
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.Messages().toStdString();
  EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".dru")));
  // Saving under another name does not rename the board's rules; loading a file does.
  EXPECT_EQ(w.rules().GetName(), QStringLiteral("default"));
}

TEST(DrcCommand, ClearEmptiesTheListAndDiscardsTheRestOfTheLine)
{
  tDrcWindow w("clearance");
  w.Type(QStringLiteral("DRC;"));
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  // The list must hold something before it is cleared, or the zero below would prove nothing.
  ASSERT_EQ(list.GetErrorCount(false), 1);
  // Forgets the requests of the first check, so that the comparison below sees those of the
  // clearing alone.
  w.shown.clear();
  // Read as an option, "foo" would bring "Invalid DRC option: foo", as it does when it follows DRC
  // directly. The absence of a message is the proof that it was dropped.
  w.Type(QStringLiteral("DRC c foo;"));
  EXPECT_EQ(list.GetErrorCount(false), 0);
  EXPECT_TRUE(list.IsClearedByUser());
  EXPECT_EQ(w.shown, (QList<int>{cCommand::sewHide}));
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << "foo was discarded: " << w.Messages().toStdString();
  // The canvas keeps a pointer to the error handler as its overlay while there are findings, and
  // clearing the list takes it away again.
  EXPECT_EQ(w.canvas().GetErrorOverlay(), nullptr);
  EXPECT_EQ(w.canvas().GetRubberBandCounter(), 0);
}

TEST(DrcCommand, MergeKeepsTheNameMarkedOnceAndUndoBringsTheRulesBack)
{
  tDrcWindow w;
  // A copy, not a reference: the rules themselves change twice before the last comparison needs
  // the old values.
  const cDesignRules before(w.rules());
  ASSERT_EQ(before.GetName(), QStringLiteral("default"));
  const QString path = w.WriteRules(QStringLiteral("part.dru"), "mdWireWire = 11mil\n");
  // The file has no value for the pad distance, so this 5 mil must survive the merge. A load would
  // have put the default in its place.
  w.rules().mdPadPad = 5 * kMil;
  w.Type(QStringLiteral("DRC MERGE '%1';").arg(path));
  EXPECT_EQ(w.rules().GetName(), QStringLiteral("default *"));
  EXPECT_EQ(w.rules().mdWireWire, 11 * kMil);
  EXPECT_EQ(w.rules().mdPadPad, 5 * kMil) << "a merge starts from the board's rules";
  w.WriteRules(QStringLiteral("part.dru"), "mdWireWire = 12mil\n");
  // The second merge meets a name that already ends in the star and must not make it "default *
  // *".
  w.Type(QStringLiteral("DRC m '%1';").arg(path));
  EXPECT_EQ(w.rules().GetName(), QStringLiteral("default *"));
  EXPECT_EQ(w.rules().mdWireWire, 12 * kMil);
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.Messages().toStdString();

  cUndoHandler& undo = w.canvas().GetUndoHandler();
  // The merges are separate steps. The first undo goes from 12 mil back to 11, the second from 11
  // to the starting value and takes the star from the name as well.
  undo.Undo(false);
  EXPECT_EQ(w.rules().mdWireWire, 11 * kMil);
  undo.Undo(false);
  EXPECT_EQ(w.rules().GetName(), QStringLiteral("default"));
  EXPECT_EQ(w.rules().mdWireWire, before.mdWireWire);
}

TEST(DrcCommand, SaveWritesEvenImplausibleRulesAndChangesNothingOnTheBoard)
{
  tDrcWindow w;
  // A zero distance makes a check ask "Use these settings anyway?". SAVE must write it without
  // asking, which is why no message is expected below and the value read back must be 0.
  w.rules().mdWireWire = 0;  // implausible
  w.rules().mdPadPad = 7 * kMil;
  // Counted after the direct assignments and just before the command, so that a step made by SAVE
  // would show.
  const int steps = w.Steps().size();
  const QString path = w.folder.filePath(QStringLiteral("saved.dru"));
  w.Type(QStringLiteral("DRC SAVE '%1';").arg(path));
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.Messages().toStdString();
  EXPECT_EQ(w.rules().GetName(), QStringLiteral("default"));
  EXPECT_EQ(w.Steps().size(), steps);
  // Read into fresh rules, so the values can only come from the file. The name read back is that
  // of the file, "saved", although the board's rules are still called "default".
  cDesignRules read(nullptr);
  ASSERT_TRUE(read.ReadDruFile(path));
  EXPECT_EQ(read.GetName(), QStringLiteral("saved"));
  EXPECT_EQ(read.mdWireWire, 0);
  EXPECT_EQ(read.mdPadPad, 7 * kMil);
  // What the board's rules write themselves, under that name.
  cDesignRules copy(w.rules());
  // The second file lies in a folder of its own because it needs the same name, saved.dru, without
  // overwriting the one to be compared with it.
  const QString direct = w.folder.filePath(QStringLiteral("direct/saved.dru"));
  QDir().mkpath(QFileInfo(direct).path());
  ASSERT_TRUE(copy.WriteDruFile(direct));
  EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(direct));
}

TEST(DrcCommand, ACheckTellsTheErrorsWindowAndTheBoardWhatItFound)
{
  // Both runs begin by hiding the errors window. What follows depends on the result: findings ask
  // for the DRC view, none for a refresh.
  const struct {
    const char* fixture;
    QList<int> shown;
    int findings;
  } cases[] = {
    {"clearance", {cCommand::sewHide, cCommand::sewDrc}, 1},
    {nullptr, {cCommand::sewHide, cCommand::sewRefresh}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture ? c.fixture : "new board");
    tDrcWindow w(c.fixture);
    // The state is set to false and the marker to an odd rectangle beforehand, so that the check
    // has to change both for the test to pass.
    w.drawing()->GetBoard()->SetDrcState(false);
    w.canvas().SetMarkerRectangle(1, 2, 3, 4);
    w.Type(QStringLiteral("DRC;"));
    EXPECT_EQ(w.shown, c.shown);
    EXPECT_TRUE(w.drawing()->GetBoard()->GetDrcState());
    EXPECT_EQ(w.canvas().GetMarkerRectangle(), cBox(0, 0, 0, 0)) << "the marker goes before a run";
    EXPECT_EQ(w.canvas().GetRubberBandCounter(), 0);
    const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
    ASSERT_EQ(list.GetErrorCount(false), c.findings);
    // The rest reads the first finding, which the new board does not have.
    if (!c.findings)
      continue;
    // As the errors window reads a finding.
    int code = 0, layer = 0;
    EXPECT_EQ(list.GetError(0)->GetText(code, layer), QStringLiteral("Clearance"));
    EXPECT_EQ(layer, 1);
    int32_t left, bottom, right, top;
    // The finding's box must contain x = 5 mm, the middle of the wires, and lie between their
    // centre lines at y = 0 and y = 0.3 mm. The upper limit is 320000 * 3 / 10 = 96000 units; the
    // multiplication has to come first, as 3 / 10 in integers is 0.
    ASSERT_TRUE(list.GetError(0)->GetBoardArea(left, bottom, right, top));
    // Between the two wires, 0.3 mm apart along their 10 mm.
    EXPECT_LT(left, 5 * 320000);
    EXPECT_GT(right, 5 * 320000);
    EXPECT_GT(bottom, 0);
    EXPECT_LT(top, 320000 * 3 / 10);
    EXPECT_EQ(w.canvas().GetErrorOverlay(), &cDrcErrorHandler::Instance());
  }
}

TEST(DrcCommand, TwoPointsCheckTheAreaBetweenThemAndALineOfNoAreaIsIgnored)
{
  tDrcWindow w("clearance");
  // (4 -1) is the first corner. (4 5) would give an area of no width, so it is passed over and the
  // command goes on waiting. The same happens below to (8 -1), which would give no height, and (2
  // 5) is the first point that differs in both.
  w.Type(QStringLiteral("DRC (4 -1) (4 5)"));
  cCmdDrc* command = w.running();
  ASSERT_TRUE(command) << "the second corner on the first's x is ignored";
  ASSERT_TRUE(command->GetAreaRectangle());
  EXPECT_TRUE(command->GetAreaRectangle()->HasFlags(0x2000));
  // The open area counts as one rubber band. The number must be back at zero once the command has
  // ended.
  EXPECT_EQ(w.canvas().GetRubberBandCounter(), 1);
  w.Type(QStringLiteral("(8 -1)"));
  ASSERT_TRUE(w.running()) << "... and on its y";
  w.Type(QStringLiteral("(2 5);"));
  EXPECT_FALSE(w.running());
  EXPECT_EQ(w.canvas().GetRubberBandCounter(), 0);
  // Commands run with their window as the current one, which shows the status once
  // its activity timer let the last text through.
  WaitForActivityTimer();
  const QString status = w.window->GetActivityMessage();
  EXPECT_TRUE(status.endsWith(QStringLiteral(" errors in selected area."))) << status.toStdString();
  const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  EXPECT_EQ(list.GetErrorCount(false), 1);
  // The last corner lies to the left of the first, and the box is put in order: left 2, right 4,
  // bottom -1 and top 5 mm. Neither of the ignored points left a trace in it.
  EXPECT_EQ(list.GetArea(), cBox(2 * 320000, -320000, 4 * 320000, 5 * 320000)) << "the first corner and the last";

  // This window is made while w still lives. Its hook is the one in force, so the requests go to
  // away.shown. The list is shared by both windows, and the zero below shows that the new check
  // replaced the finding of the first.
  tDrcWindow away("clearance");
  away.Type(QStringLiteral("DRC (20 20) (30 30);"));
  EXPECT_EQ(cDrcErrorHandler::Instance().GetErrorCount(false), 0) << "the finding lies outside the area";
  EXPECT_EQ(away.shown, (QList<int>{cCommand::sewHide, cCommand::sewRefresh}));
}

TEST(DrcCommand, ImplausibleRulesAreCheckedOnlyWhenTheUserSaysSo)
{
  const struct {
    int answer;
    int findings;
  } cases[] = {{mbNo, 0}, {mbYes, 1}};
  for (const auto& c : cases) {
    tDrcWindow w("clearance");
    w.rules().mdDrill = 0;
    // The answer is laid ready before the command is typed, because the question comes up while
    // Type is still running.
    w.answers.Answer(c.answer);
    w.Type(QStringLiteral("DRC;"));
    EXPECT_TRUE(w.answers.Contains(QStringLiteral("Use these settings anyway?"))) << w.Messages().toStdString();
    EXPECT_EQ(cDrcErrorHandler::Instance().GetErrorCount(false), c.findings);
    // After No not even the hiding of the errors window is asked for: the question comes before
    // the check does anything visible.
    EXPECT_EQ(w.shown.isEmpty(), c.findings == 0);
  }
}

// ---------------------------------------------------------------------------------
// The command in a console run of the program.

namespace d_drc_process_test {

// The width board with the signature of its one finding, as an in-process check gives
// it, and a stale one among its approved findings; written into the folder.
QString WriteApprovedWidthBoard(const QString& folder, QString& signature)
{
  // The in-process check fills the shared error list, and the reset keeps that from mixing with
  // what other tests leave or expect there.
  tDrcListReset reset;
  QFile fixture(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/drc/width.brd"));
  if (!fixture.open(QIODevice::ReadOnly))
    return QString();
  std::unique_ptr<oDrawing> drawing(
    LoadDrawingFromXml(QStringLiteral("width.brd"), QString::fromUtf8(fixture.readAll()), nullptr));
  if (!drawing || !drawing->GetBoard())
    return QString();
  {
    // The limits of the int32 range as corners mean the whole board. The run stands in a block of
    // its own, so it is destroyed before its findings are read from the list.
    cDrcRun run(drawing->GetDesignRules(), drawing.get(), drawing->GetSettings().GetLayerInfo().flags, INT32_MIN,
                INT32_MIN, INT32_MAX, INT32_MAX);
    run.Run();
  }
  const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  // The test needs exactly one finding whose signature it can follow. Any other number returns an
  // empty path, on which the caller stops.
  if (list.GetErrorCount(false) != 1)
    return QString();
  signature = list.GetError(0)->GetSignatureText();
  cErrorSignature found, stale;
  found.FromString(signature);
  // This signature must differ from that of the board's real finding; it stands for an approval
  // whose finding no longer exists.
  stale.FromString(QStringLiteral("5,1,00000000000000ff"));
  drawing->GetBoard()->AddApprovedError(found);
  drawing->GetBoard()->AddApprovedError(stale);
  const QString path = folder + QStringLiteral("/width.brd");
  WriteFileBytes(path, drawing->WriteString().toUtf8());
  return path;
}

// The windows stay open until the commands have run.
cProcessOptions KeepWindows()
{
  cProcessOptions options;
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  return options;
}

} // namespace d_drc_process_test

TEST(DrcCommandProcess, AWholeCheckPrunesTheStaleApprovalsAndAnAreaCheckKeepsThem)
{
  // An area check looks at part of the board, so a finding it does not meet may still exist
  // elsewhere and the approval has to stay. A check of the whole board can tell that nothing
  // matches the approval and drops it.
  const struct {
    const char* check;
    bool staleKept;
  } cases[] = {{"DRC;", false}, {"DRC (0 0) (1 1);", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    QTemporaryDir folder;
    QString signature;
    const QString board = d_drc_process_test::WriteApprovedWidthBoard(folder.path(), signature);
    ASSERT_FALSE(board.isEmpty());
    // Makes sure the stale approval was in the file to begin with; otherwise its absence after the
    // run would say nothing.
    ASSERT_TRUE(ReadFileBytes(board).contains("5,1,00000000000000ff"));
    // The commands run in the order written: the check changes the approvals in memory, WRITE puts
    // them into the same board file, and QUIT ends the process so that the test can go on.
    const cProcessResult run =
      RunKelvo({QStringLiteral("-C"), QStringLiteral("%1 WRITE; QUIT").arg(QLatin1String(c.check)), board},
               d_drc_process_test::KeepWindows());
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(XmlLintErrors(board), QString());
    const QByteArray written = ReadFileBytes(board);
    // The approval that matches a real finding must survive both kinds of check.
    EXPECT_TRUE(written.contains(QStringLiteral("<approved hash=\"%1\"/>").arg(signature).toUtf8())) << written.constData();
    EXPECT_EQ(written.contains("5,1,00000000000000ff"), c.staleKept);
  }
}

TEST(DrcCommandProcess, RulesFilesAreSavedAndLoadedByTheConsoleRun)
{
  QTemporaryDir folder;
  const QString board = folder.filePath(QStringLiteral("class.brd"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/drc/class.brd"), board));
  QFile::setPermissions(board, QFile::ReadOwner | QFile::WriteOwner);
  // The path is given without an ending; the command adds .dru, and the comparison below reads the
  // file with it.
  const QString saved = folder.filePath(QStringLiteral("saved"));
  cProcessResult run = RunKelvo({QStringLiteral("-C"), QStringLiteral("DRC SAVE '%1'; QUIT").arg(saved), board},
                               d_drc_process_test::KeepWindows());
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  // The first run has no WRITE, so the board file is still the fixture, and the rules loaded here
  // are the ones the process saved.
  std::unique_ptr<oDrawing> drawing(
    LoadDrawingFromXml(QStringLiteral("class.brd"), QString::fromUtf8(ReadFileBytes(board)), nullptr));
  ASSERT_TRUE(drawing && drawing->GetBoard());
  // The file holds what the board's rules write themselves under that name.
  cDesignRules copy(*drawing->GetDesignRules());
  const QString direct = folder.filePath(QStringLiteral("direct/saved.dru"));
  QDir().mkpath(QFileInfo(direct).path());
  ASSERT_TRUE(copy.WriteDruFile(direct));
  EXPECT_EQ(ReadFileBytes(saved + QStringLiteral(".dru")), ReadFileBytes(direct));
  cDesignRules read(nullptr);
  ASSERT_TRUE(read.ReadDruFile(saved + QStringLiteral(".dru")));
  EXPECT_EQ(read.GetName(), QStringLiteral("saved"));
  EXPECT_EQ(read.mdWireWire, drawing->GetDesignRules()->mdWireWire);

  // The file sets one value. The rules take the name "strict" from it, while the net classes and
  // their clearances belong to the board and must come through the load untouched.
  WriteFileBytes(folder.filePath(QStringLiteral("strict.dru")), "mdWireWire = 20mil\n");
  run = RunKelvo({QStringLiteral("-C"),
                  QStringLiteral("DRC LOAD '%1'; WRITE; QUIT").arg(folder.filePath(QStringLiteral("strict.dru"))),
                  board},
                 d_drc_process_test::KeepWindows());
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QByteArray written = ReadFileBytes(board);
  EXPECT_TRUE(written.contains("<designrules name=\"strict\">")) << written.constData();
  EXPECT_TRUE(written.contains("<class number=\"1\" name=\"fast\"")) << "the classes stay";
  EXPECT_TRUE(written.contains("<clearance class=\"1\" value=\"0.3\"/>"));
}

TEST(DrcCommandProcess, TheFindingsOfVectorTextsAsAUserProgramListsThem)
{
  // Every finding the console run leaves, as "kind|layer" lines.
  const QByteArray program = "board(B) {\n  output(argv[1], \"wt\") {\n"
                             "    B.errors(E) printf(\"%s|%d\\n\", E.description, E.layer);\n  }\n}\n";
  // The "before" commands run ahead of DRC on the same line, since the font setting has to be in
  // force when the check runs. The last two cases have several letters, with several strokes in
  // each, at fault in one text, and still one line is expected for it.
  const struct {
    const char* fixture;
    const char* before;
    const char* lines;
  } cases[] = {
    // Strokes of 0.142 mm against a minimum of 0.1524 mm.
    {"thin-vector-text", "", "Width|1\n"},
    // A proportional text of thin strokes that the drawing shows in the vector font.
    {"font", "SET VECTOR_FONT ON; ", "Width|1\n"},
    // Three letters H over a wire, two letters N over an SMD's stop opening: one
    // finding for each text.
    {"strokes-wire", "", "Clearance|1\n"},
    {"strokes-stop", "", "Stop Mask|29\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    QTemporaryDir folder;
    const QString board = folder.filePath(QLatin1String(c.fixture) + QStringLiteral(".brd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/drc/%1.brd").arg(QLatin1String(c.fixture)),
                            board));
    QFile::setPermissions(board, QFile::ReadOwner | QFile::WriteOwner);
    // The program is a file run by RUN after the check. The second name on the RUN line reaches it
    // as argv[1] and is where it writes its list.
    const QString list = folder.filePath(QStringLiteral("list.ulp"));
    ASSERT_TRUE(WriteFileBytes(list, program));
    const QString found = folder.filePath(QStringLiteral("found.txt"));
    const cProcessResult run =
      RunKelvo({QStringLiteral("-C"),
                QStringLiteral("%1DRC; RUN '%2' '%3'; WRITE; QUIT").arg(QLatin1String(c.before), list, found), board},
               d_drc_process_test::KeepWindows());
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(ReadFileBytes(found).toStdString(), std::string(c.lines)) << run.standardError.constData();
  }
}

// Two one-pad elements of one signal whose SMDs touch are joined copper, not a short:
// the same-signal SMD distance counts between SMDs that do not touch, and copper of two
// signals on each other stays an overlap.
TEST(DrcCommandProcess, TouchingSmdsOfOneSignalOnTwoElementsAreNoFinding)
{
  const QByteArray program = "board(B) {\n  output(argv[1], \"wt\") {\n"
                             "    B.errors(E) printf(\"%s|%d\\n\", E.description, E.layer);\n  }\n}\n";
  // The pads are 0.3 mm wide and A stands at x = 3, so its right edge is at 3.15. B at 3.3 has its
  // left edge there too, at 3.2 it reaches 0.1 mm into A, and at 3.4 it leaves a gap of 0.1 mm.
  // The last case repeats the first position with another signal.
  const struct {
    const char* what;
    const char* bx;
    const char* bSignal;
    const char* lines;
  } cases[] = {
      {"touching at x = 3.15", "3.3", "S1", ""},
      {"overlapping", "3.2", "S1", ""},
      {"0.1 mm apart", "3.4", "S1", "Clearance|1\n"},
      {"touching, of another signal", "3.3", "S2", "Overlap|1\n"},
  };
  const QByteArray fixture = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/drc/same-signal.brd"));
  ASSERT_FALSE(fixture.isEmpty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray text = fixture;
    // What lies between these two marks is replaced: the fixture's own packages, elements and
    // signals go, the text before them and the end tag of the board stay.
    const int from = text.indexOf("<packages>"), to = text.indexOf("</board>");
    // indexOf gives -1 for a missing mark, and a wrong order would make the length given to
    // replace negative; both stop the test here.
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    const QByteArray b(c.bx), bSignal(c.bSignal);
    // The text before the cut has already opened the library and the list of libraries, so the
    // body has to close both before it can begin with the elements.
    QByteArray body = "<packages>\n<package name=\"S\">\n"
                      "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"0.3\" dy=\"1.3\" layer=\"1\"/>\n"
                      "</package>\n</packages>\n</library>\n</libraries>\n<elements>\n"
                      "<element name=\"A\" library=\"fix\" package=\"S\" value=\"\" x=\"3\" y=\"5\"/>\n"
                      "<element name=\"B\" library=\"fix\" package=\"S\" value=\"\" x=\"" + b + "\" y=\"5\"/>\n"
                      "</elements>\n<signals>\n";
    // With one signal both pads are named in S1; with two, each signal gets one pad. The geometry
    // is the same, which leaves the signal as the only difference between the first and the last
    // case.
    if (bSignal == "S1")
      body += "<signal name=\"S1\">\n<contactref element=\"A\" pad=\"1\"/>\n<contactref element=\"B\" pad=\"1\"/>\n"
              "</signal>\n";
    else
      body += "<signal name=\"S1\">\n<contactref element=\"A\" pad=\"1\"/>\n</signal>\n"
              "<signal name=\"S2\">\n<contactref element=\"B\" pad=\"1\"/>\n</signal>\n";
    body += "</signals>\n";
    text.replace(from, to - from, body);
    QTemporaryDir folder;
    const QString board = folder.filePath(QStringLiteral("pads.brd"));
    ASSERT_TRUE(WriteFileBytes(board, text));
    const QString list = folder.filePath(QStringLiteral("list.ulp"));
    ASSERT_TRUE(WriteFileBytes(list, program));
    const QString found = folder.filePath(QStringLiteral("found.txt"));
    const cProcessResult run = RunKelvo(
        {QStringLiteral("-C"), QStringLiteral("DRC; RUN '%1' '%2'; WRITE; QUIT").arg(list, found), board},
        d_drc_process_test::KeepWindows());
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(ReadFileBytes(found).toStdString(), std::string(c.lines)) << run.standardError.constData();
  }
}

// ---------------------------------------------------------------------------------
// The command with its dialog.

namespace d_drc_dialog_test {

// Changes the first distance field of the dialog, so that accepting it changes the
// rules, then presses the button.
void EditAndPress(QWidget* dialog, const QString& button)
{
  // Without a distance field nothing is edited and the button is pressed all the same; a test that
  // expects changed rules then fails on its own comparison.
  const QList<cDesignRulesUnitVal*> fields = dialog->findChildren<cDesignRulesUnitVal*>();
  if (!fields.isEmpty())
    fields.first()->setText(QStringLiteral("9mil"));
  ClickButton(dialog, button);
}

// Sends a mouse event at the drawing point to the window's canvas.
void Mouse(tDrcWindow& w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int32_t x, int32_t y)
{
  // The point is turned into whole pixels, as a real mouse would give it. The position the command
  // sees can thus be off by part of a pixel, and the tests compare it with a tolerance.
  const cDisplayDevice* device = w.canvas().GetDisplayDevice();
  const int px = RoundToInt(device->WorldToPixelX(x));
  const int py = RoundToInt(device->WorldToPixelY(y));
  const QMouseEvent event(type, QPointF(px, py), button, buttons, Qt::NoModifier);
  // The canvas is told the cursor position before the event is queued, so that both agree when the
  // command handles the event.
  w.canvas().SetCursorPosition(px, py, true);
  QueueCommand(w.window->GetQueue(), new cEvent(event, px, py), false);
  // The queue is worked off before returning, so a test can look at the command right after each
  // mouse action.
  w.window->ProcessEvents();
}

} // namespace d_drc_dialog_test

TEST(DrcCommandDialog, CheckAppliesTheRulesInOneStepThenChecksTheBoard)
{
  tDrcWindow w("clearance");
  const QStringList steps = w.Steps();
  const cDesignRules before(w.rules());
  cModalDriver driver;
  QString title;
  // The handler is queued before the command is typed, because the dialog is modal: Type does not
  // return until it is closed. For the same reason the handler may use the test's local variables
  // by reference.
  driver.Queue([&](QWidget* dialog) {
    title = dialog->windowTitle();
    d_drc_dialog_test::EditAndPress(dialog, QStringLiteral("Check"));
  });
  w.Type(QStringLiteral("DRC"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(title.startsWith(QStringLiteral("DRC ("))) << title.toStdString();
  // The rules changed in the dialog make one step in the undo list, and the check that follows
  // adds none.
  ASSERT_EQ(w.Steps().size(), steps.size() + 1);
  EXPECT_TRUE(w.Steps().last().contains(QStringLiteral("Design Rules")));
  EXPECT_TRUE(w.rules().Differs(before));
  EXPECT_EQ(w.shown, (QList<int>{cCommand::sewHide, cCommand::sewDrc}));
  EXPECT_EQ(cDrcErrorHandler::Instance().GetErrorCount(false), 1);
  EXPECT_FALSE(w.running());
  EXPECT_EQ(w.canvas().GetRubberBandCounter(), 0);
}

// "4 layers" in the layer setup of a board with the rules of default.dru, a two-layer
// board 1.6 mm thick, then Check: the board stays 1.6 mm thick, and the shipped
// four-layer CAM job run on the console on the written board says so in its job file.
TEST(DrcCommandDialog, FourLayersKeepTheThicknessTheCamJobFileStates)
{
  tDrcWindow w("clearance");
  // The rules are loaded by the command itself, so the dialog opens on a known two-layer setup.
  // The path contains a blank and therefore stands in quotes.
  w.Type(QStringLiteral("DRC LOAD '" KELVO_SOURCE_ROOT "/resources/install/examples/design rules/examples/default.dru';"));
  ASSERT_EQ(w.rules().GetLayerSetup(), QStringLiteral("(1*16)")) << w.Messages().toStdString();
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    auto* page = dialog->findChild<cDesignRulesPageLayers*>();
    // An ASSERT inside the lambda leaves the lambda, not the test.
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetLayerCountBox()->currentText(), QStringLiteral("2 layers"));
    page->GetLayerCountBox()->setCurrentIndex(page->GetLayerCountBox()->findText(QStringLiteral("4 layers")));
    ClickButton(dialog, QStringLiteral("Check"));
  });
  w.Type(QStringLiteral("DRC"));
  ASSERT_EQ(driver.Handled(), 1);
  cLayerStack stack(w.rules().GetLayerSetup());
  ASSERT_TRUE(stack.ParseSetup());
  EXPECT_EQ(stack.GetLayerCount(), 4);
  // 512000 units are 1.6 mm. The isolations are 0.2 mm (64000) at both outer places and 1.06 mm
  // (339200) between them, together 467200; the remaining 44800 units, 0.14 mm, are not isolation.
  EXPECT_EQ(w.rules().GetBoardThickness(stack), 512000);
  EXPECT_EQ(w.rules().mtIsolate[0], 64000);
  EXPECT_EQ(w.rules().mtIsolate[1], 339200);
  EXPECT_EQ(w.rules().mtIsolate[14], 64000);
  // The CAM job runs in another process and reads the board from disk, so the new layer setup has
  // to be written first.
  w.Type(QStringLiteral("WRITE;"));
  const QString board = w.drawing()->GetFilePath();
  ASSERT_TRUE(QFileInfo::exists(board));

  const QString out = w.folder.filePath(QStringLiteral("out"));
  ASSERT_TRUE(QDir().mkpath(out));
  cProcessOptions options;
  options.workingDirectory = w.folder.path();
  options.timeoutMs = 120000;
  const cProcessResult run = RunKelvo(
      {QStringLiteral("-X"), QStringLiteral("-dCAMJOB"), QStringLiteral("-j"),
       QStringLiteral(KELVO_SOURCE_ROOT "/resources/install/examples/cam/examples/template_4_layer.cam"),
       QStringLiteral("-o"), out, board},
      options);
  // Start and timeout are looked at first, since the exit code of a process that did not run to
  // its end means nothing.
  ASSERT_TRUE(run.started && !run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QJsonObject job =
      QJsonDocument::fromJson(ReadFileBytes(out + QStringLiteral("/CAMOutputs/GerberFiles/gerber_job.gbrjob")))
          .object()
          .value(QStringLiteral("Overall"))
          .toObject();
  EXPECT_EQ(job.value(QStringLiteral("LayerNumber")).toInt(), 4);
  EXPECT_EQ(job.value(QStringLiteral("BoardThickness")).toDouble(), 1.6);
}

TEST(DrcCommandDialog, CancelEndsSilentlyAndStarOnlyAppliesTheRules)
{
  // With the star the dialog offers OK in place of Check, and accepting it ends the command
  // without a check. The field is edited before Cancel too, so the unchanged rules show that the
  // edit was thrown away.
  const struct {
    const char* line;
    const char* button;
    bool changed;
  } cases[] = {
    {"DRC", "Cancel", false},
    {"DRC *", "OK", true},
    {"DRC *", "Cancel", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " " + c.button);
    tDrcWindow w("clearance");
    const QStringList steps = w.Steps();
    const cDesignRules before(w.rules());
    cModalDriver driver;
    QStringList buttons;
    driver.Queue([&](QWidget* dialog) {
      // The captions are collected without the ampersand that marks the shortcut letter, so they
      // can be compared as the user reads them.
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        buttons << button->text().remove(QLatin1Char('&'));
      d_drc_dialog_test::EditAndPress(dialog, QLatin1String(c.button));
    });
    w.Type(QLatin1String(c.line));
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(buttons.contains(QStringLiteral("Check")), QLatin1String(c.line) == QLatin1String("DRC"));
    EXPECT_EQ(w.rules().Differs(before), c.changed);
    EXPECT_EQ(w.Steps().size(), steps.size() + (c.changed ? 1 : 0));
    EXPECT_TRUE(w.shown.isEmpty()) << "nothing was checked";
    EXPECT_EQ(cDrcErrorHandler::Instance().GetErrorCount(false), 0);
    EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.Messages().toStdString();
    EXPECT_FALSE(w.running());
  }
}

TEST(DrcCommandDialog, SelectLetsTheUserClickOrDragTheAreaAndAsksNoSecondQuestion)
{
  const struct {
    const char* what;
    bool drag;
  } cases[] = {{"two clicks", false}, {"a drag", true}};
  constexpr int32_t kAreaMm = 320000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tDrcWindow w("clearance");
    w.canvas().SetSurfaceSize(1002, 1002);
    // The surface shows 14 mm on 1002 pixels, about 4480 units to a pixel. The tolerance of 20000
    // units in the comparisons below is thus a little more than four pixels.
    w.canvas().SetViewArea(-2 * kAreaMm, 12 * kAreaMm, -7 * kAreaMm, 7 * kAreaMm);
    w.rules().mdDrill = 0;  // implausible: the dialog asks when it is accepted
    w.answers.Answer(mbYes);
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Select")); });
    w.Type(QStringLiteral("DRC"));
    ASSERT_TRUE(w.running());
    EXPECT_EQ(w.running()->GetPrompt(), QStringLiteral("Left-click & drag to define area to be checked"));
    // The question came once, when the dialog was accepted. The second count after the check must
    // still be one: the command does not ask again about rules the user has already agreed to.
    EXPECT_EQ(w.answers.Texts().filter(QStringLiteral("Use these settings anyway?")).size(), 1);
    using d_drc_dialog_test::Mouse;
    // The area from (3, -1) to (7, 2) mm contains the middle of the two wires, where the clearance
    // finding lies, so one finding is expected.
    const int32_t x1 = 3 * kAreaMm, y1 = -kAreaMm, x2 = 7 * kAreaMm, y2 = 2 * kAreaMm;
    Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x1, y1);
    if (c.drag) {
      Mouse(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, x2, y2);
      ASSERT_TRUE(w.running() && w.running()->GetAreaRectangle());
      EXPECT_NEAR(w.running()->GetAreaRectangle()->GetX2(), x2, 20000) << "the far corner follows";
      Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x2, y2);
    } else {
      // For two clicks the button is released where it was pressed. That would be an area of no
      // size, so the command keeps the first corner and waits; the next press and release give the
      // second one.
      Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x1, y1);
      ASSERT_TRUE(w.running()) << "a release where the button went down is no corner";
      Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x2, y2);
      Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x2, y2);
    }
    EXPECT_FALSE(w.running());
    EXPECT_EQ(w.answers.Texts().filter(QStringLiteral("Use these settings anyway?")).size(), 1) << "asked once";
    EXPECT_EQ(w.shown, (QList<int>{cCommand::sewHide, cCommand::sewDrc}));
    const cBox& area = cDrcErrorHandler::Instance().GetArea();
    EXPECT_NEAR(area.left, x1, 20000);
    EXPECT_NEAR(area.right, x2, 20000);
    EXPECT_NEAR(area.bottom, y1, 20000);
    EXPECT_NEAR(area.top, y2, 20000);
    EXPECT_EQ(cDrcErrorHandler::Instance().GetErrorCount(false), 1);
    EXPECT_EQ(w.canvas().GetRubberBandCounter(), 0);
  }
}

// The dialog is opened from the menu or the command line, with the mouse anywhere: it
// opens at one place, centred on its editor window, so that the Check button is where
// the last run had it, under the program's style sheet.
TEST(DrcCommandDialog, TheDialogOpensAtOnePlaceWhereverTheMouseIs)
{
  tApplicationSheet sheet;
  tDrcWindow w;
  w.window->setGeometry(60, 40, 640, 480);
  // The window is shown and its events are handled first, so that it has its real place and frame
  // before a dialog is centred on it.
  w.window->show();
  QApplication::processEvents();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QList<QRect> places;
  for (const QPoint& mouse : {screen.topLeft() + QPoint(5, 5), screen.bottomRight() - QPoint(5, 5),
                              screen.center(), QPoint(screen.left() + 5, screen.bottom() - 5)}) {
    QCursor::setPos(mouse);
    cModalDriver driver;
    QRect place, check;
    driver.Queue([&](QWidget* dialog) {
      // Lets the dialog finish its layout and placing before its geometry is read.
      QApplication::processEvents();
      place = dialog->geometry();
      if (places.isEmpty())
        SaveScreenshot(dialog, QStringLiteral("drc_dialog_place"));
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text().remove(QLatin1Char('&')) == QLatin1String("Check"))
          check = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
      // Closes the dialog without accepting it, so the next round opens it on the same rules.
      qobject_cast<QDialog*>(dialog)->reject();
    });
    w.Type(QStringLiteral("DRC"));
    // A round without a dialog would add an empty rectangle to the places, so the test stops here
    // instead.
    ASSERT_EQ(driver.Handled(), 1);
    EXPECT_TRUE(check.isValid());
    EXPECT_TRUE(screen.contains(place)) << place.x() << "," << place.y();
    places << place;
  }
  for (const QRect& place : places)
    EXPECT_EQ(place, places.first()) << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
  // Centred on the window as far as the screen lets it.
  const QRect frame = w.window->frameGeometry();
  QRect expected(QPoint(0, 0), places.first().size());
  expected.moveCenter(frame.center());
  // Where the centred place would stick out of the screen, the dialog is expected at the edge. The
  // following comparisons allow four pixels, which covers the halving of odd sizes and QRect's
  // right(), which is left + width - 1.
  expected.moveLeft(std::clamp(expected.left(), screen.left(), screen.right() - expected.width()));
  expected.moveTop(std::clamp(expected.top(), screen.top(), screen.bottom() - expected.height()));
  EXPECT_LE(std::abs(places.first().left() - expected.left()), 4) << expected.left();
  EXPECT_LE(std::abs(places.first().top() - expected.top()), 4) << expected.top();
}
