// ADD typed and clicked in editor windows: parts and gates on a sheet, elements on a
// board, gates in a device set, the lookups and the refusals, and one undo step per
// click. The library is tests/commands/data/lib.lbr, put into a private library folder.
#include "commands/d_add.h"

#include "commands/commands.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/objectviewer.h"
#include "library/u_lbr.h"
#include "filelocation.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "model/o_gate.h"
#include "optionvariables.h"
#include "u_ctrl/commandpopup.h"
#include "u_ctrl/textbrowser.h"

#include "../application/window_cleanup.h"
#include "application_sheet.h"
#include "command_window.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "file_windows.h"
#include "headless_run.h"
#include "library_table.h"
#include "message_answers.h"
#include "process_runner.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "status_texts.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPoint>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using CommandTest::tDrawingWindow;

namespace AddTest {

// Internal units in a millimetre. The canvas edge at 50 mm is 16000000 units, well inside int32_t,
// which is left behind at about 6710 mm.
constexpr int32_t kMm = 320000;

// KELVO_TEST_DATA_DIR has to be a string literal macro, since it is joined with the rest of the
// path when the file is compiled.
QString Fixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/") + QLatin1String(name);
}

// Millimetres as the writer shows them.
QString Mm(int32_t value)
{
  // Ten significant digits hide the noise of the division without losing a unit's worth at these
  // sizes: 9702400 units read as 30.32, with no trailing zeros. The expected texts of the tests
  // depend on this form.
  return QString::number(double(value) / kMm, 'g', 10);
}

// A private home whose library folder holds lib.lbr, and a way into editor windows.
class AddFixture : public ::testing::Test
{
protected:
  // The library must be in its folder before the table scope starts. A test that adds another
  // library file afterwards and needs it through the dialog has to renew the scope.
  void SetUp() override
  {
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("libs")));
    ASSERT_TRUE(QFile::copy(Fixture("lib.lbr"), LibraryPath()));
    // QFile::copy takes the permissions over from its source, so a read-only data directory would
    // otherwise give a library that can't be written.
    QFile(LibraryPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    table = std::make_unique<tLibraryTableScope>();
  }
  // The table scope and the test's own window go before the remaining editor windows are closed.
  // The option is put back last because it is global and tests change it by typing SET; left
  // changed, it would reach the tests that follow.
  void TearDown() override
  {
    table.reset();
    window.reset();
    CloseEditorWindowsAndPanel();
    OptionVariables.checkConnects = savedCheckConnects;
  }

  QString LibraryPath() const { return home.filePath(QStringLiteral("libs/lib.lbr")); }

  // A copy of the consistency check's pair, the schematic and the board in windows.
  void OpenPair(cEditorWindow*& schematic, cEditorWindow*& board)
  {
    // Both copies get the base name pair, in the same folder. The tests that use them assert the
    // partner before going on, since without it the board would accept more than they expect.
    const QString brd = home.filePath(QStringLiteral("pair.brd")), sch = home.filePath(QStringLiteral("pair.sch"));
    for (const auto& copy : {std::make_pair(QStringLiteral("consist-base.brd"), brd),
                             std::make_pair(QStringLiteral("consist-base.sch"), sch)}) {
      QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/") + copy.first, copy.second);
      QFile(copy.second).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    schematic = OpenFileEditorWindow(sch);
    board = OpenFileEditorWindow(brd);
  }

  // A new schematic in a window whose canvas maps 0.1 mm to a pixel around (0 0).
  cEditorWindow* Sheet()
  {
    // The new window is built before the assignment destroys the former one. A loop that doesn't
    // reset window at the end of a round has both for a moment.
    window = std::make_unique<tDrawingWindow>(wkSchematic, "schematic");
    Prepare(window->window.get());
    return window->window.get();
  }
  cEditorWindow* Board()
  {
    window = std::make_unique<tDrawingWindow>(wkBoard, "board");
    Prepare(window->window.get());
    return window->window.get();
  }
  // Makes a sheet or the board the current object, on which ADD's meaning depends. A library has
  // neither, so its current object is left for the test to choose.
  static void Prepare(cEditorWindow* editor)
  {
    oDrawing* drawing = editor->GetDrawing();
    CommandTest::UseMillimetres(drawing);
    if (oSchematic* schematic = drawing->GetSchematic())
      drawing->SetCurrentObject(schematic->GetSheets().First());
    else if (drawing->GetBoard())
      drawing->SetCurrentObject(drawing->GetBoard());
    cDrawWindow& canvas = *editor->GetDrawWindow();
    // 1001 pixels span 1000 steps over 100 mm, so a pixel is 0.1 mm and (0 0) falls on the middle
    // pixel. With an even count the centre would lie between two pixels.
    canvas.SetSurfaceSize(1001, 1001);
    canvas.SetViewArea(-50 * kMm, 50 * kMm, -50 * kMm, 50 * kMm);
  }
  static void Type(cEditorWindow* editor, const QString& text) { TypeCommandLine(editor, text); }
  // A left click at the point in millimetres.
  static void Click(cEditorWindow* editor, double x, double y)
  {
    cDrawWindow& canvas = *editor->GetDrawWindow();
    const cDisplayDevice* device = canvas.GetDisplayDevice();
    // Converts to units first and then to the nearest pixel, so a position finer than 0.1 mm is
    // lost. 30 mm lands on pixel 800 and reads back as 30, but 10.16 mm lands on 602, which is
    // 10.2 mm, and needs the grid to bring it back.
    const int px = RoundToInt(device->WorldToPixelX(int32_t(x * kMm)));
    const int py = RoundToInt(device->WorldToPixelY(int32_t(y * kMm)));
    // The move comes first so that what is attached to the pointer follows it to the place of the
    // click. The queue is emptied after each event, hence the command has dealt with one before it
    // sees the next.
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
      // Follows Qt's convention: the held buttons include the pressed one during the press but no
      // longer at its release.
      const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      const QMouseEvent event(type, QPointF(px, py), button, held, Qt::NoModifier);
      canvas.SetCursorPosition(px, py, true);
      QueueCommand(editor->GetQueue(), new cEvent(event, px, py), false);
      editor->ProcessEvents();
    }
  }
  // A press and release of the button at the point in millimetres.
  static void Press(cEditorWindow* editor, Qt::MouseButton button, double x, double y)
  {
    cDrawWindow& canvas = *editor->GetDrawWindow();
    const cDisplayDevice* device = canvas.GetDisplayDevice();
    const int px = RoundToInt(device->WorldToPixelX(int32_t(x * kMm)));
    const int py = RoundToInt(device->WorldToPixelY(int32_t(y * kMm)));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const QMouseEvent event(type, QPointF(px, py), button,
                              type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton,
                              Qt::NoModifier);
      canvas.SetCursorPosition(px, py, true);
      QueueCommand(editor->GetQueue(), new cEvent(event, px, py), false);
      editor->ProcessEvents();
    }
  }
  // Queues the cancel event itself and no key press, so it reaches the command without depending
  // on the keyboard focus.
  static void Escape(cEditorWindow* editor)
  {
    QueueCommand(editor->GetQueue(), new cEvent(evCancel), false);
    editor->ProcessEvents();
  }
  // The placed gates of the current sheet as "part.gate (x y) rotation", in sheet order.
  static QStringList Placed(cEditorWindow* editor)
  {
    QStringList lines;
    oSheet* sheet = editor->GetDrawing()->GetCurrentSheet();
    // The order of the list is kept, and the tests compare it: gates appear in the order in which
    // they were placed, not sorted by name.
    for (cObjectListIterator it(sheet->GetInstances()); oAny* entry = it.Current(); it.Next()) {
      const oInstance* instance = entry->ToInstance();
      int32_t x = 0, y = 0;
      instance->GetCenter(x, y);
      lines << QStringLiteral("%1.%2 (%3 %4) %5")
                 .arg(instance->GetPart()->GetName(), instance->GetGate()->GetName(), Mm(x), Mm(y),
                      FormatRotation(instance->GetRotation()));
    }
    return lines;
  }
  // Each entry is the part's name, a space and its own value, so a part without one would end in a
  // bare space. The cast only satisfies the iterator; the list is not changed.
  static QStringList Parts(cEditorWindow* editor)
  {
    QStringList names;
    for (cObjectListIterator it(const_cast<cObjectList&>(editor->GetDrawing()->GetSchematic()->GetParts()));
         oAny* part = it.Current(); it.Next())
      names << part->GetName() + QLatin1Char(' ') + part->ToPart()->GetOwnValue();
    return names;
  }
  // The messages shown since the window was opened or the last Forget.
  QStringList Shown() const { return window ? window->answers.Texts() : answers.Texts(); }
  // Clears both collectors. A window made by Sheet or Board brings its own, and Shown prefers that
  // one, while windows opened from files report to the fixture's.
  void Forget()
  {
    answers.Clear();
    if (window)
      window->answers.Clear();
  }
  // The complete drawing as text. Comparing two of these notices leftovers, such as an unused
  // library entry, that a look at the parts alone would miss.
  static QString Xml(cEditorWindow* editor) { return editor->GetDrawing()->WriteString(); }
  static cUndoHandler& Log(cEditorWindow* editor) { return editor->GetDrawWindow()->GetUndoHandler(); }

  // Must stay the first of these members, because the environment and the settings below are
  // initialised from its path. Members are destroyed in reverse order, so those are restored
  // before the folder is removed.
  QTemporaryDir home;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cScopedSetting folders{QStringLiteral("Directories.Lbr"), home.filePath(QStringLiteral("libs"))};
  cScopedSetting system{"Directories.UseSystemDirs", "0"};
  cMessageAnswers answers;
  std::unique_ptr<tDrawingWindow> window;
  std::unique_ptr<tLibraryTableScope> table;
  // Read when the fixture object is built, which googletest does anew for each test, and so before
  // any command has been typed.
  bool savedCheckConnects = OptionVariables.checkConnects;
};

// ---------------------------------------------------------------------------------
// Sheets

TEST_F(AddFixture, PlacesPartsAndGatesOnASheetByTheirAddLevels)
{
  struct tClick {
    double x, y;
  };
  // In the second row the typed position puts down A and, as a must gate, P. P lies 20.32 mm to
  // the right of A at R0, so at R90 it is that far above: 10 + 20.32 = 30.32. The click at 30 adds
  // only B, and the click at 50 finds no next gate free and starts IC2, again with its P.
  const struct {
    const char* what;
    // Typed in the same window without ending the command between them, so a later line meets what
    // the earlier ones placed.
    QStringList lines;  // typed one after the other
    std::vector<tClick> clicks;
    // The whole list is compared, so an empty one demands that nothing at all was shown.
    QStringList messages;
    QStringList placed;
    QStringList parts;
  } cases[] = {
    {"before a device name every word is a name",
     {QStringLiteral("ADD R90")},
     {},
     {QStringLiteral("Device not found: R90")},
     {},
     {}},
    {"next gates fill one part before the next starts; must gates come with the first",
     {QStringLiteral("ADD 7400@lib R90 (10 10)")},
     {{30, 10}, {50, 10}},
     {},
     {QStringLiteral("IC1.A (10 10) R90"), QStringLiteral("IC1.P (10 30.32) R90"),
      QStringLiteral("IC1.B (30 10) R90"), QStringLiteral("IC2.A (50 10) R90"),
      QStringLiteral("IC2.P (50 30.32) R90")},
     {QStringLiteral("IC1 7400N"), QStringLiteral("IC2 7400N")}},
    {"gates that can be added all come in one click",
     {QStringLiteral("ADD R@lib (0 0)")},
     {},
     {},
     {QStringLiteral("R1.G1 (0 0) R0"), QStringLiteral("R1.G2 (0 -10.16) R0")},
     {QStringLiteral("R1 R")}},
    {"a named gate of a named part, then the part's free next gate",
     {QStringLiteral("ADD 7400@lib IC5 B (0 0)")},
     {{40, 0}},
     {},
     {QStringLiteral("IC5.B (0 0) R0"), QStringLiteral("IC5.A (40 0) R0")},
     {QStringLiteral("IC5 7400N")}},
    {"a part name in use is dropped and the part named automatically",
     {QStringLiteral("ADD R@lib IC1 (0 20)"), QStringLiteral("ADD 7400@lib IC1 (0 0)")},
     {},
     {QStringLiteral("Part name 'IC1' already exists!")},
     {QStringLiteral("IC1.G1 (0 20) R0"), QStringLiteral("IC1.G2 (0 9.84) R0"), QStringLiteral("IC2.A (0 0) R0"),
      QStringLiteral("IC2.P (20.32 0) R0")},
     {QStringLiteral("IC1 R"), QStringLiteral("IC2 7400N")}},
    {"check connects refuses a device without footprint",
     {QStringLiteral("SET CHECK_CONNECTS ON; ADD NOPKG@lib")},
     {},
     {QStringLiteral("Device NOPKG has no footprint!")},
     {},
     {}},
    {"without check connects that device is placed",
     {QStringLiteral("SET CHECK_CONNECTS OFF; ADD NOPKG@lib (0 0)")},
     {},
     {},
     {QStringLiteral("U$1.G (0 0) R0")},
     {QStringLiteral("U$1 NOPKG")}},
    {"a 3D package named in lower case",
     {QStringLiteral("ADD 7400@lib p3d=X (0 0)")},
     {},
     {},
     {QStringLiteral("IC1.A (0 0) R0"), QStringLiteral("IC1.P (20.32 0) R0")},
     {QStringLiteral("IC1 7400N")}},
    {"a 3D package the device does not have",
     {QStringLiteral("ADD 7400@lib P3D=NONE (0 0)")},
     {},
     {QStringLiteral("Device not found: 7400@lib (w/ 3d package: NONE)")},
     {},
     {}},
    {"check connects refuses a device with a pin without pad",
     {QStringLiteral("ADD OPEN@lib (0 0)")},
     {},
     {QStringLiteral("Device OPEN has unconnected pin (G/2)!")},
     {},
     {}},
    {"a name that reads as a rotation: the refusal says how to quote it",
     {QStringLiteral("ADD R@lib R1 (0 0)")},
     {},
     {QStringLiteral("Non orthogonal orientations can only be used in a board or footprint!\n\n"
                     "A name that reads as a rotation is written in quotes ('R1').")},
     {},
     {}},
    {"quoted, it is the part's name",
     {QStringLiteral("ADD R@lib 'R1' (0 0)")},
     {},
     {},
     {QStringLiteral("R1.G1 (0 0) R0"), QStringLiteral("R1.G2 (0 -10.16) R0")},
     {QStringLiteral("R1 R")}},
    {"a gate the device does not have",
     {QStringLiteral("ADD 7400@lib IC3 Q (0 0)")},
     {},
     {QStringLiteral("Can't find gate 'Q' in device '7400@lib'")},
     {},
     {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cEditorWindow* editor = Sheet();
    // Drops whatever was shown while the window was being opened, so that the list compared below
    // starts with the first typed line.
    Forget();
    // Rows with SET change the global option, and the next row must not inherit it. The OPEN@lib
    // row types no SET of its own: it is refused only because the starting value is back.
    OptionVariables.checkConnects = savedCheckConnects;
    for (const QString& line : c.lines)
      Type(editor, line);
    for (const tClick& click : c.clicks)
      Click(editor, click.x, click.y);
    EXPECT_EQ(Shown(), c.messages);
    EXPECT_EQ(Placed(editor), c.placed);
    EXPECT_EQ(Parts(editor), c.parts);
    // Closing the window here also drops the command still running in it, so the next row starts
    // with an empty sheet and numbering from the beginning.
    window.reset();
  }
}

// Parts put down pin on pin are joined there, as before, and the status line names each
// join: R2's gates placed 10.16 mm right of R1's lay their first pins on R1's second
// ones. A part placed apart joins nothing and says nothing of pins.
TEST_F(AddFixture, APinPutDownOnAnotherPartsPinIsJoinedAndTheStatusLineSaysSo)
{
  cEditorWindow* editor = Sheet();
  // The clicks snap to the 50 mil grid the pins lie on.
  Type(editor, QStringLiteral("GRID MIL 50;"));
  Type(editor, QStringLiteral("ADD R@lib (0 0)"));
  // 10.16 mm is 8 steps of the 50 mil grid (1.27 mm). The click arrives as 10.2 mm through the
  // pixel rounding and is snapped back; without that grid the pins would miss each other.
  const struct {
    double x;
    const char* part;
    QStringList joins;
  } clicks[] = {
      {10.16, "R2",
       {QStringLiteral("Pin R2G1.1 joined to R1G1.2; Pin R2G2.1 joined to R1G2.2")}},
      {40, "R3", {}},
  };
  oSheet* sheet = editor->GetDrawing()->GetCurrentSheet();
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.part);
    // Collects from here on, so the joins reported for R2 are not counted again for R3.
    cStatusTexts status;
    Click(editor, click.x, 0);
    // Both joins are expected in a single status text, separated by a semicolon. For R3 the
    // filtered list has to be empty.
    EXPECT_EQ(status.texts.filter(QStringLiteral("joined")), click.joins);
    // The full name is the part's name followed directly by the gate's, as in R2G1.
    const oInstance* placed = sheet->FindInstanceByFullName(QLatin1String(click.part) + QStringLiteral("G1"));
    ASSERT_NE(placed, nullptr);
    const oInstance* left = sheet->FindInstanceByFullName(QStringLiteral("R1G1"));
    ASSERT_NE(left, nullptr);
    const oAny* pin = placed->GetGate()->GetSymbol()->FindPin(QStringLiteral("1"));
    const oAny* leftPin = left->GetGate()->GetSymbol()->FindPin(QStringLiteral("2"));
    ASSERT_NE(pin, nullptr);
    ASSERT_NE(leftPin, nullptr);
    const oSegment* segment = sheet->FindSegmentOfPinRef(placed, pin);
    // Two pins are joined when they belong to the same segment. The null check comes first because
    // two pins without any segment would otherwise compare as equal and count as joined.
    EXPECT_EQ(segment != nullptr && segment == sheet->FindSegmentOfPinRef(left, leftPin), !click.joins.isEmpty())
        << "the join is kept";
  }
}

TEST_F(AddFixture, TheChosenThreeDPackageIsWrittenWithThePart)
{
  cEditorWindow* editor = Sheet();
  Type(editor, QStringLiteral("ADD 7400@lib p3d=x (0 0)"));
  const QString xml = Xml(editor);
  // The package typed as x is found as X and written as its URN. The pattern can't run past the
  // end of the part's tag, so a URN elsewhere in the file doesn't satisfy it.
  EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<part name=\"IC1\"[^>]*package3d_urn=\"urn:velm.kelvo:package:5/1\""))))
    << xml.toStdString();
}

TEST_F(AddFixture, EachClickIsOneUndoStepThatRestoresTheDrawingExactly)
{
  cEditorWindow* editor = Sheet();
  // Holds the drawing before the first placement and after each one, four states for three steps.
  // Step i leads from states[i - 1] to states[i], which is what both loops below count on.
  QStringList states{Xml(editor)};
  Type(editor, QStringLiteral("ADD 7400@lib (10 10)"));
  states << Xml(editor);
  Click(editor, 30, 10);
  states << Xml(editor);
  Click(editor, 50, 10);
  states << Xml(editor);
  // Makes sure the clicks did their work: IC1 with A, P and B, then IC2 with A and P. Equal states
  // would make the undo checks say little.
  ASSERT_EQ(Placed(editor).size(), 5);
  // After a click ADD still carries the next gate. It is ended first, so that the log is stepped
  // through with no command running.
  editor->EndCommand(true);
  for (int i = states.size() - 1; i > 0; --i) {
    // The text returned must not be empty, so a step missing from the log is noticed here and not
    // only through the comparison.
    EXPECT_FALSE(Log(editor).Undo(false).isEmpty());
    EXPECT_EQ(Xml(editor), states[i - 1]) << "after undoing click " << i;
  }
  for (int i = 1; i < states.size(); ++i) {
    EXPECT_FALSE(Log(editor).Redo(false).isEmpty());
    EXPECT_EQ(Xml(editor), states[i]) << "after redoing click " << i;
  }
}

TEST_F(AddFixture, ANameTypedAfterAPlacementNamesTheNextPartFromTheSameLibrary)
{
  // A second library with the same device: a lookup without the first library's name
  // would find two and open the dialog.
  ASSERT_TRUE(QFile::copy(Fixture("lib.lbr"), home.filePath(QStringLiteral("libs/other.lbr"))));
  cModalDriver driver;
  // Only a precaution: should the dialog open after all, it is closed and counted, and the test
  // fails below without waiting for a user.
  driver.Queue([](QWidget* dialog) { dialog->close(); });
  cEditorWindow* editor = Sheet();
  Type(editor, QStringLiteral("ADD 7400@lib (0 0)"));
  // No ADD in front: the running command takes the word as a name and prepares the device anew,
  // still looking only in the library it came from.
  Type(editor, QStringLiteral("IC9"));
  Click(editor, 40, 0);
  EXPECT_EQ(driver.Handled(), 0) << "the lookup found more than the library the device came from";
  EXPECT_EQ(Placed(editor), QStringList({QStringLiteral("IC1.A (0 0) R0"), QStringLiteral("IC1.P (20.32 0) R0"),
                                          QStringLiteral("IC9.A (40 0) R0"), QStringLiteral("IC9.P (60.32 0) R0")}));
}

TEST_F(AddFixture, EscapeOpensTheChoiceAgainAndCancellingItEndsTheCommand)
{
  cModalDriver driver;
  QString title;
  driver.Queue([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  cEditorWindow* editor = Sheet();
  Type(editor, QStringLiteral("ADD 7400@lib"));
  // Without a position on the line the device is found but not placed, so the command has to be
  // there and carrying before Escape can mean anything.
  ASSERT_TRUE(dynamic_cast<cCmdAdd*>(editor->GetCurrentCommand()));
  EXPECT_TRUE(editor->GetCurrentCommand()->IsCarrying());
  Escape(editor);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("ADD"));
  EXPECT_FALSE(dynamic_cast<cCmdAdd*>(editor->GetCurrentCommand()));
  EXPECT_TRUE(Placed(editor).isEmpty());
}

TEST_F(AddFixture, TheDialogChoiceIsPlacedWhenSeveralDevicesMatch)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("DeviceTree"));
    ASSERT_TRUE(tree);
    SaveScreenshot(dialog, QStringLiteral("add-device-dialog"));
    // The match has to be exact, since the letter R may occur inside other names, and recursive,
    // since the devices are rows below their libraries. An ASSERT in here leaves just the
    // callback; the checks after Type still run.
    const QList<QTreeWidgetItem*> rows = tree->findItems(QStringLiteral("R"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(rows.size(), 1);
    tree->setCurrentItem(rows.first());
    ClickButton(dialog, QStringLiteral("OK"));
  });
  cEditorWindow* editor = Sheet();
  // The star fits several devices and so opens the dialog. The position stays on the line and is
  // carried out once the dialog is closed, hence no click is needed.
  Type(editor, QStringLiteral("ADD * (0 0)"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(Placed(editor), QStringList({QStringLiteral("R1.G1 (0 0) R0"), QStringLiteral("R1.G2 (0 -10.16) R0")}));
}

// ADD alone, ended by ";" with nothing after it, opens the dialog as the end of its
// line does, and the choice follows the mouse; with more on the line, or with a name,
// the ";" ends it as before.
TEST_F(AddFixture, AddAloneEndedBySemicolonOpensTheDialog)
{
  const struct {
    const char* what;
    bool board;
    const char* line;
    const char* chosen;  // the row taken in the dialog; null: no dialog
    const char* placed;  // what the click afterwards places; null: nothing
  } cases[] = {
      {"ADD; in a schematic", false, "ADD;", "R", "R1"},
      {"ADD and the end of the line", false, "ADD", "R", "R1"},
      {"ADD; in a board", true, "ADD;", "DIL14", "E$1"},
      {"ADD; followed by another command", false, "ADD; GRID MM 1", nullptr, nullptr},
      {"ADD with a name and ;", false, "ADD R@lib;", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cModalDriver driver;
    QString title;
    // A driver with nothing queued is left for the rows without a dialog, and its count of 0 is
    // what they check.
    if (c.chosen)
      driver.Queue([&title, &c](QWidget* dialog) {
        title = dialog->windowTitle();
        auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("DeviceTree"));
        ASSERT_TRUE(tree);
        const QList<QTreeWidgetItem*> rows =
            tree->findItems(QLatin1String(c.chosen), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(rows.size(), 1);
        tree->setCurrentItem(rows.first());
        ClickButton(dialog, QStringLiteral("OK"));
      });
    cEditorWindow* editor = c.board ? Board() : Sheet();
    Type(editor, QLatin1String(c.line));
    EXPECT_EQ(driver.Handled(), c.chosen ? 1 : 0);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
    auto* add = dynamic_cast<cCmdAdd*>(editor->GetCurrentCommand());
    if (!c.placed) {
      // ADD may have ended or may still be current; either will do as long as nothing follows the
      // mouse.
      EXPECT_FALSE(add && add->IsCarrying());
      continue;
    }
    EXPECT_EQ(title, QStringLiteral("ADD"));
    ASSERT_TRUE(add) << "ADD goes on";
    EXPECT_TRUE(add->IsCarrying()) << "the choice follows the mouse";
    Click(editor, 10, 0);
    if (c.board)
      EXPECT_TRUE(editor->GetDrawing()->GetBoard()->FindElement(QLatin1String(c.placed))) << Xml(editor).toStdString();
    else
      EXPECT_TRUE(Parts(editor).value(0).startsWith(QLatin1String(c.placed) + QLatin1Char(' ')))
          << Parts(editor).join(QLatin1Char('|')).toStdString();
    // The choice in the dialog leaves no undo step of its own; only the click does.
    EXPECT_EQ(Log(editor).GetUndoPosition(), 1);
    editor->EndCommand(true);
  }
}

// The dialog, moved aside by the user, opens there again after a placement and after
// Escape: it does not follow the pointer, so a click meant for its search field finds it.
TEST_F(AddFixture, TheDialogReopensWhereItWasLeft)
{
  const QPoint left(321, 207);
  cEditorWindow* editor = Sheet();
  QList<QPoint> opened;
  // Round 0 moves the dialog and places, round 1 places from where it reopened, and round 2 only
  // needs to see it open before rejecting it.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) {
      // Read before the move below, so round 0 records where the dialog first appeared. That
      // position is not compared with anything; the later two must equal the one it was moved to.
      opened << dialog->pos();
      if (round == 0)
        dialog->move(left);
      auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("DeviceTree"));
      ASSERT_TRUE(tree);
      const QList<QTreeWidgetItem*> rows = tree->findItems(QStringLiteral("R"), Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(rows.size(), 1);
      tree->setCurrentItem(rows.first());
      // The first two are placed, the third is left with Escape.
      if (round < 2)
        ClickButton(dialog, QStringLiteral("OK"));
      else
        static_cast<QDialog*>(dialog)->reject();
    });
    Type(editor, QStringLiteral("ADD;"));
    ASSERT_EQ(driver.Handled(), 1);
    if (round < 2)
      Click(editor, 10 + 20 * round, 0);
    editor->EndCommand(true);
  }
  ASSERT_EQ(opened.size(), 3);
  EXPECT_EQ(opened[1], left);
  EXPECT_EQ(opened[2], left);
}

// Supply symbols of the bundled library, added through the dialog, show the device
// set's name as their value, also once written and read again: their device sets take
// no value of the user's, and the part gets none of its own.
TEST_F(AddFixture, SuppliesAddedThroughTheDialogShowTheirNames)
{
  tApplicationSheet sheet;
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_SOURCE_ROOT "/resources/install/cache/lbr/kelvo-supply.lbr"),
                          home.filePath(QStringLiteral("libs/kelvo-supply.lbr"))));
  // The old table goes first: its end clears the table of contents.
  table.reset();
  // Assigning straight over the old scope would build the new one first, and the end of the old
  // one would then clear the table under it.
  table = std::make_unique<tLibraryTableScope>();
  cEditorWindow* editor = Sheet();
  const struct {
    const char* supply;
    double y;
  } supplies[] = {{"GND", -5.08}, {"VCC", 5.08}};
  for (const auto& s : supplies) {
    SCOPED_TRACE(s.supply);
    // A driver of its own for each: the dialog is one window, shown again.
    cModalDriver driver;
    driver.Queue([&s](QWidget* dialog) {
      auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("DeviceTree"));
      ASSERT_TRUE(tree);
      const QList<QTreeWidgetItem*> rows =
          tree->findItems(QLatin1String(s.supply), Qt::MatchExactly | Qt::MatchRecursive);
      // Asks only for some match and takes the first, because a supply's name may occur on more
      // than one row of the bundled library.
      ASSERT_FALSE(rows.isEmpty());
      tree->setCurrentItem(rows.first());
      ClickButton(dialog, QStringLiteral("OK"));
    });
    Type(editor, QStringLiteral("ADD"));
    Click(editor, 0, s.y);
    // Ends the placing of this supply, so that the next bare ADD starts a new command and opens
    // the dialog again.
    editor->EndCommand(true);
    EXPECT_EQ(driver.Handled(), 1);
  }
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Parts(editor), QStringList({QStringLiteral("SUPPLY1 GND"), QStringLiteral("SUPPLY2 VCC")}));

  // Close around the two symbols, under the program's style sheet.
  cDrawWindow& canvas = *editor->GetDrawWindow();
  canvas.resize(400, 400);
  canvas.SetSurfaceSize(400, 400);
  // The symbols stand at 5.08 mm above and below the middle, so a view of 10 mm to each side holds
  // both at 20 pixels a millimetre.
  canvas.SetViewArea(-10 * kMm, 10 * kMm, -10 * kMm, 10 * kMm);
  const QImage picture = SaveScreenshot(&canvas, QStringLiteral("add-supplies-show-their-names"));
  EXPECT_GT(CountInk(picture), 0);

  const QString path = home.filePath(QStringLiteral("supplies.sch"));
  QString error;
  // Works on a file in the private home, and the drawing in the window stays open; the values are
  // judged from the file alone further down.
  ASSERT_TRUE(editor->GetDrawing()->Save(path, false, false, error, false, false)) << error.toStdString();
  const QString written = QString::fromUtf8(ReadFileBytes(path));
  const QRegularExpression part(QStringLiteral("<part name=\"SUPPLY\\d\"[^>]*>"));
  int parts = 0;
  for (auto it = part.globalMatch(written); it.hasNext(); ++parts)
    EXPECT_FALSE(it.next().captured(0).contains(QStringLiteral(" value="))) << "no value of the part's own";
  // Without this count the loop above would also pass if the pattern matched no part at all.
  EXPECT_EQ(parts, 2) << written.toStdString();
  // Reads the file into a drawing of its own and asks for the effective value with GetValue, where
  // Parts asks for the part's own.
  std::unique_ptr<oDrawing> read(LoadDrawingFile(path, cFileLocation(path), false, true));
  ASSERT_TRUE(read);
  QStringList values;
  for (cObjectListIterator it(const_cast<cObjectList&>(read->GetSchematic()->GetParts())); oAny* entry = it.Current();
       it.Next())
    values << entry->GetName() + QLatin1Char(' ') + entry->ToPart()->GetValue();
  EXPECT_EQ(values, QStringList({QStringLiteral("SUPPLY1 GND"), QStringLiteral("SUPPLY2 VCC")}));
}

// PlaceGate failing for the must gate, after the first gate of the new part stood.
class tRefusingAdd : public cCmdAdd
{
public:
  // Lets every gate but P through to the real command, so gate A of a 7400 is already on the sheet
  // when the refusal comes. The caller then has to undo a placement that is half done.
  bool PlaceGate(int32_t x, int32_t y, cRotation rotation, oPart* part, oGate* gate, oInstance* instance) override
  {
    if (gate && gate->GetName() == QLatin1String("P")) {
      // The instance is not passed on in this case, so it is deleted here; for a null pointer the
      // delete does nothing.
      delete instance;
      return false;
    }
    return cCmdAdd::PlaceGate(x, y, rotation, part, gate, instance);
  }
};

TEST_F(AddFixture, AFailedClickTakesItsNewPartAwayAgain)
{
  // The builder has to be in place before the line is typed, since the command is created then.
  // For other codes it returns null, and the former hook is put back as soon as the line has been
  // carried out, because it applies to the whole process.
  cCommandBuilder previous = SetCommandBuilderHook([](int code) -> cCommand* {
    return code == cmdAdd ? new tRefusingAdd : nullptr;
  });
  cEditorWindow* editor = Sheet();
  const QString before = Xml(editor);
  Type(editor, QStringLiteral("ADD 7400@lib (0 0)"));
  SetCommandBuilderHook(previous);
  EXPECT_TRUE(Parts(editor).isEmpty()) << Parts(editor).join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(Placed(editor).isEmpty());
  // Goes further than the two checks before it: a library entry or anything else left behind by
  // the removed part would also show.
  EXPECT_EQ(Xml(editor), before);
}

TEST_F(AddFixture, TheValueIsTheDeviceNameWhenTheSettingSaysSo)
{
  // In effect until the end of this test. Without the setting the same line gives the value 7400N,
  // as the placement table shows.
  cScopedSetting always{"Sch.Cmd.Add.AlwaysUseDeviceNameAsValue", "1"};
  cEditorWindow* editor = Sheet();
  Type(editor, QStringLiteral("ADD 7400@lib (0 0)"));
  EXPECT_EQ(Parts(editor), QStringList(QStringLiteral("IC1 7400")));
}

TEST_F(AddFixture, TheMiddleButtonMirrorsAndTheRightButtonTurnsWhatFollowsTheMouse)
{
  // G2 lies 10.16 mm below G1. Turning by 90 degrees moves it to the right, to (10.16 0), while
  // mirroring left to right leaves an offset straight down as it is and only marks the rotation
  // with M.
  const struct {
    const char* what;
    Qt::MouseButton button;
    QStringList placed;
  } cases[] = {
    {"middle button", Qt::MiddleButton, {QStringLiteral("R1.G1 (0 0) MR0"), QStringLiteral("R1.G2 (0 -10.16) MR0")}},
    {"right button", Qt::RightButton, {QStringLiteral("R1.G1 (0 0) R90"), QStringLiteral("R1.G2 (10.16 0) R90")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cEditorWindow* editor = Sheet();
    Type(editor, QStringLiteral("ADD R@lib"));
    // Pressed at another place than the click, and nothing may be placed there: the two gates of
    // the left click are all that is expected.
    Press(editor, c.button, 20, 20);
    Click(editor, 0, 0);
    EXPECT_EQ(Placed(editor), c.placed);
    window.reset();
  }
}

TEST_F(AddFixture, EachPreparedObjectIsRememberedAndItsEntryAddsItAgain)
{
  // The label names the file alone, while the parameters carry the full path in quotes, so the
  // entry finds the same library again. The 3D package is recorded as X, although it was typed in
  // lower case.
  const struct {
    const char* what;
    bool board;
    const char* line;
    const char* label;
    QString parameters;  // %1: the library's path
  } cases[] = {
    {"a device with its 3D package", false, "ADD 7400@lib p3d=x", "7400 X (lib.lbr)",
     QStringLiteral("'7400@%1' P3D=X")},
    {"a footprint", true, "ADD LOGO@lib", "LOGO (lib.lbr)", QStringLiteral("'LOGO@%1'")},
    // The only 3D package of a footprint shares its row and comes with it.
    {"a footprint with its only 3D package", true, "ADD DIL14@lib", "DIL14 X (lib.lbr)",
     QStringLiteral("'DIL14@%1' P3D=X")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cEditorWindow* editor = c.board ? Board() : Sheet();
    Type(editor, QLatin1String(c.line));
    // The object was prepared but never placed. The history must have it all the same, and the
    // ended command makes sure the one found below was started by the entry.
    editor->EndCommand(true);
    cMenuCommandPopup* history = GetAddHistory(editor);
    ASSERT_TRUE(history);
    ASSERT_FALSE(history->GetLabels().isEmpty());
    EXPECT_EQ(history->GetLabels().first(), QLatin1String(c.label));
    EXPECT_EQ(history->GetParameters(QLatin1String(c.label)), c.parameters.arg(LibraryPath()));
    // The entry sends its command to the window, which prepares the same object again.
    for (QAction* entry : history->actions())
      if (entry->text() == QLatin1String(c.label))
        history->Action(entry);
    // The entry only queues its command, which runs when the events are processed here.
    editor->ProcessEvents();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
    cCommand* command = editor->GetCurrentCommand();
    ASSERT_TRUE(dynamic_cast<cCmdAdd*>(command));
    EXPECT_TRUE(command->IsCarrying());
    window.reset();
  }
}

// ---------------------------------------------------------------------------------
// Boards

TEST_F(AddFixture, PlacesFootprintsOnABoardUnderTheNextFreeName)
{
  cEditorWindow* editor = Board();
  // The typed position places the first element and leaves the footprint attached, so the click
  // needs no new line.
  Type(editor, QStringLiteral("ADD DIL14@lib (10 0)"));
  Click(editor, 30, 0);
  oBoard* board = editor->GetDrawing()->GetBoard();
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
  ASSERT_TRUE(board->FindElement(QStringLiteral("E$1"))) << Xml(editor).toStdString();
  ASSERT_TRUE(board->FindElement(QStringLiteral("E$2")));
  int32_t x = 0, y = 0;
  board->FindElement(QStringLiteral("E$2"))->GetCenter(x, y);
  EXPECT_EQ(Mm(x) + QLatin1Char(' ') + Mm(y), QStringLiteral("30 0"));
  const QString xml = Xml(editor);
  // Counts the opening tags in the whole drawing: the second element must share the copy of the
  // footprint that came with the first.
  EXPECT_EQ(xml.count(QStringLiteral("<package name=\"DIL14\"")), 1) << "the footprint is kept once";
  // The dollar sign is escaped because it would otherwise stand for the end of the text.
  EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<element name=\"E\\$1\" library=\"lib\"[^>]* package=\"DIL14\""))))
    << xml.toStdString();
}

TEST_F(AddFixture, AnElementNameInUseIsDroppedForTheNextFreeOne)
{
  cEditorWindow* editor = Board();
  Type(editor, QStringLiteral("ADD DIL14@lib E$1 (0 0)"));
  Type(editor, QStringLiteral("ADD DIL14@lib E$1 (20 0)"));
  // The first line takes the name without a word; the second is told about it but still goes
  // ahead, and its element appears at the typed place as E$2.
  EXPECT_EQ(Shown(), QStringList(QStringLiteral("Element name 'E$1' already exists!")));
  oBoard* board = editor->GetDrawing()->GetBoard();
  ASSERT_TRUE(board->FindElement(QStringLiteral("E$2")));
  int32_t x = 0, y = 0;
  board->FindElement(QStringLiteral("E$2"))->GetCenter(x, y);
  EXPECT_EQ(Mm(x), QStringLiteral("20"));
}

TEST_F(AddFixture, RefusesWordsAndFootprintsABoardCannotTake)
{
  // One name can be given for the element, so in the first row E1 is accepted and X is what
  // remains. The message names the word that didn't fit.
  const struct {
    const char* what;
    const char* line;
    const char* message;
  } cases[] = {
    {"a third name", "ADD DIL14@lib E1 X", "Invalid parameter: X"},
    {"an unknown footprint", "ADD SO99@lib", "Footprint not found: SO99@lib"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cEditorWindow* editor = Board();
    Forget();
    Type(editor, QLatin1String(c.line));
    EXPECT_EQ(Shown(), QStringList(QLatin1String(c.message)));
    // The line is refused as a whole: the name that was valid must not have led to an element.
    EXPECT_EQ(editor->GetDrawing()->GetBoard()->FindElement(QStringLiteral("E1")), nullptr);
    window.reset();
  }
}

TEST_F(AddFixture, ABoardWithASchematicTakesOnlyFootprintsWithoutContacts)
{
  cEditorWindow* schematic = nullptr;
  cEditorWindow* board = nullptr;
  OpenPair(schematic, board);
  ASSERT_TRUE(schematic && board);
  ASSERT_TRUE(board->GetDrawing()->GetPartner());
  Prepare(board);
  // The pair brings its own elements, so the checks count from here: one more after the first LOGO
  // and two more after the one from the dialog.
  const int before = board->GetDrawing()->GetBoard()->GetElements().Count();
  // The pair comes with an assembly variant of its own current.
  ASSERT_FALSE(board->GetDrawing()->GetSettings().currentVariant.isEmpty());
  Type(board, QStringLiteral("ADD LOGO@lib (0 0)"));
  // Asked of the fixture's collector directly, since these windows come from files and window is
  // not set.
  EXPECT_EQ(answers.Texts(),
            QStringList(QStringLiteral("The Add command can only be used in the default assembly variant!")));
  EXPECT_EQ(board->GetDrawing()->GetBoard()->GetElements().Count(), before);
  answers.Clear();
  ASSERT_TRUE(board->GetDrawing()->SetCurrentVariant(QString(), false, false, true));
  Type(board, QStringLiteral("ADD LOGO@lib (0 0)"));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(board->GetDrawing()->GetBoard()->GetElements().Count(), before + 1);
  answers.Clear();
  Type(board, QStringLiteral("ADD DIL14@lib"));
  EXPECT_EQ(answers.Texts(),
            QStringList(QStringLiteral("Can't backannotate this operation.\n\nPlease do this in the schematic!")));
  // A refusal of a typed footprint ends the command, whereas the dialog below stays open for
  // another choice.
  EXPECT_FALSE(dynamic_cast<cCmdAdd*>(board->GetCurrentCommand()));
  EXPECT_EQ(board->GetDrawing()->GetBoard()->GetElements().Count(), before + 1);

  // Chosen in the dialog, a footprint with contacts is refused and the dialog stays.
  answers.Clear();
  cModalDriver driver;
  // Set inside the callback, between the two OK clicks. One dialog takes both, which is why the
  // driver counts 1 and not 2.
  bool openAfterRefusal = false;
  driver.Queue([&](QWidget* dialog) {
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("DeviceTree"));
    ASSERT_TRUE(tree);
    const auto choose = [tree](const char* name) {
      // With no matching row value(0) gives a null item, so nothing would be current and the
      // checks after the dialog would fail.
      tree->setCurrentItem(tree->findItems(QLatin1String(name), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    };
    choose("DIL14");
    ClickButton(dialog, QStringLiteral("OK"));
    openAfterRefusal = dialog->isVisible();
    choose("LOGO");
    ClickButton(dialog, QStringLiteral("OK"));
  });
  Type(board, QStringLiteral("ADD"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_EQ(answers.Texts(),
            QStringList(QStringLiteral("Can't backannotate this operation.\n\nPlease do this in the schematic!")));
  Click(board, 10, 10);
  EXPECT_EQ(board->GetDrawing()->GetBoard()->GetElements().Count(), before + 2);
}

TEST_F(AddFixture, APartAddedToAPairGivesAnElementWithoutTheSchematicsGlobalAttributes)
{
  cEditorWindow* schematic = nullptr;
  cEditorWindow* board = nullptr;
  OpenPair(schematic, board);
  ASSERT_TRUE(schematic && board);
  ASSERT_TRUE(board->GetDrawing()->GetPartner());
  Prepare(schematic);
  ASSERT_TRUE(schematic->GetDrawing()->SetCurrentVariant(QString(), false, true, true));
  // Put straight into the schematic's attributes without a command. It has to be there before the
  // part is added, since the new element is what must not take it over.
  schematic->GetDrawing()->GetSchematic()->GetGlobalAttributes().insert(QStringLiteral("AUTHOR"), QStringLiteral("me"));
  // The test doesn't state what name the new element will get. It is found as the one whose name
  // is not in this list.
  QStringList before;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetDrawing()->GetBoard()->GetElements()));
       oAny* element = it.Current(); it.Next())
    before << element->GetName();
  answers.Clear();
  Type(schematic, QStringLiteral("ADD R@lib (0 0)"));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  const oElement* added = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetDrawing()->GetBoard()->GetElements()));
       oAny* element = it.Current(); it.Next())
    if (!before.contains(element->GetName()))
      added = element->ToElement();
  ASSERT_TRUE(added) << "the part's element reached the board";
  EXPECT_FALSE(added->FindAttribute(QStringLiteral("AUTHOR"), false));
}

// ---------------------------------------------------------------------------------
// Device sets, other editors and the symbol browser

class AddInLibrary : public AddFixture
{
protected:
  // Opens the copy in the private home, not the file among the test data. It returns null if no
  // window came up, which each test asserts before going on.
  cEditorWindow* OpenLibrary()
  {
    cEditorWindow* editor = OpenFileEditorWindow(LibraryPath());
    if (editor)
      Prepare(editor);
    return editor;
  }
  // ADD goes by the current object: a device set takes gates, while a package is refused. A test
  // has to choose one before it types.
  static void Edit(cEditorWindow* editor, oAny* object) { editor->GetDrawing()->SetCurrentObject(object); }
  static oDeviceSet* Set(cEditorWindow* editor, const char* name)
  {
    return editor->GetDrawing()->GetLibrary()->FindDeviceSet(QLatin1String(name));
  }
};

TEST_F(AddInLibrary, AddsGatesToTheEditedDeviceSet)
{
  cEditorWindow* editor = OpenLibrary();
  ASSERT_TRUE(editor);
  Edit(editor, Set(editor, "EDIT"));
  Type(editor, QStringLiteral("ADD SYM1 (0 0)"));
  // The symbol stays attached after the first gate, so one line gives two gates, numbered G$1 and
  // G$2.
  Click(editor, 10, 0);
  Type(editor, QStringLiteral("ADD NOSYM"));
  EXPECT_EQ(answers.Texts(), QStringList(QStringLiteral("Can't find symbol NOSYM")));
  const QString xml = Xml(editor);
  EXPECT_TRUE(xml.contains(QStringLiteral("<gate name=\"G$1\" symbol=\"SYM1\" x=\"0\" y=\"0\"/>"))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("<gate name=\"G$2\" symbol=\"SYM1\" x=\"10\" y=\"0\"/>"))) << xml.toStdString();
}

TEST_F(AddInLibrary, LevelsAfterTheSymbolNameGoToTheNewGates)
{
  cEditorWindow* editor = OpenLibrary();
  ASSERT_TRUE(editor);
  Edit(editor, Set(editor, "EDIT"));
  // The levels are told apart by their form: the word becomes the add level and the number the
  // swap level. Both are written only because they differ from what the plain gates of the
  // previous test show.
  Type(editor, QStringLiteral("ADD SYM1 must 3 (0 0)"));
  const QString xml = Xml(editor);
  EXPECT_TRUE(xml.contains(QStringLiteral("<gate name=\"G$1\" symbol=\"SYM1\" x=\"0\" y=\"0\" addlevel=\"must\" swaplevel=\"3\"/>")))
    << xml.toStdString();
  // The rotation is kept in the drawing's settings. The symbol is still attached here, so the
  // button does reach a command that could turn it.
  const cRotation before = editor->GetDrawing()->GetSettings().rotation;
  Press(editor, Qt::RightButton, 20, 20);
  EXPECT_EQ(editor->GetDrawing()->GetSettings().rotation, before) << "the right button does not turn gates";
}

TEST_F(AddInLibrary, EscapeOpensTheSymbolBrowserAndItsChoiceFollowsTheMouse)
{
  cEditorWindow* editor = OpenLibrary();
  ASSERT_TRUE(editor);
  Edit(editor, Set(editor, "EDIT"));
  Type(editor, QStringLiteral("ADD SYM1"));
  // Remembered to compare below: after the browser the same command must go on with another
  // symbol, not a new one.
  cCommand* command = editor->GetCurrentCommand();
  ASSERT_TRUE(dynamic_cast<cCmdAdd*>(command));
  ASSERT_TRUE(command->GetAttached());
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    auto* browser = qobject_cast<cMenuSymbol*>(dialog);
    ASSERT_TRUE(browser);
    // The row is chosen by its exact name, since a symbol's name could also be part of another's.
    browser->GetList()->setCurrentItem(browser->GetList()->findItems(QStringLiteral("RES"), Qt::MatchExactly).value(0));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  Escape(editor);
  EXPECT_EQ(driver.Handled(), 1);
  ASSERT_EQ(editor->GetCurrentCommand(), command);
  ASSERT_TRUE(command->GetAttached());
  EXPECT_EQ(command->GetAttached()->GetName(), QStringLiteral("RES"));
  Click(editor, 0, 0);
  EXPECT_TRUE(Xml(editor).contains(QStringLiteral("<gate name=\"G$1\" symbol=\"RES\" x=\"0\" y=\"0\"/>")));
}

// Once a gate is placed, Escape ends the command instead of opening the browser again.
TEST_F(AddInLibrary, EscapeAfterAPlacedGateEndsTheCommand)
{
  cEditorWindow* editor = OpenLibrary();
  ASSERT_TRUE(editor);
  Edit(editor, Set(editor, "EDIT"));
  Type(editor, QStringLiteral("ADD SYM1"));
  ASSERT_TRUE(dynamic_cast<cCmdAdd*>(editor->GetCurrentCommand()));
  Click(editor, 0, 0);
  ASSERT_TRUE(Xml(editor).contains(QStringLiteral("<gate name=\"G$1\" symbol=\"SYM1\" x=\"0\" y=\"0\"/>")));
  cModalDriver driver;
  // Queued in case the browser opens after all; it would be cancelled and counted, and the count
  // of 0 below would fail.
  driver.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Cancel")); });
  Escape(editor);
  EXPECT_EQ(driver.Handled(), 0) << "no browser";
  EXPECT_FALSE(dynamic_cast<cCmdAdd*>(editor->GetCurrentCommand()));
  EXPECT_TRUE(Xml(editor).contains(QStringLiteral("<gate name=\"G$1\" symbol=\"SYM1\" x=\"0\" y=\"0\"/>")));
  EXPECT_FALSE(Xml(editor).contains(QStringLiteral("G$2")));
}

TEST_F(AddInLibrary, AGateNameInUseIsDroppedWithItsMessage)
{
  cEditorWindow* editor = OpenLibrary();
  ASSERT_TRUE(editor);
  Edit(editor, Set(editor, "R"));
  // Set R already has G1 and G2. The name is refused with a message, but the gate itself is added
  // under the automatic name, which makes three.
  Type(editor, QStringLiteral("ADD SYM1 G1 (50 0)"));
  EXPECT_EQ(answers.Texts(), QStringList(QStringLiteral("Gate name 'G1' already exists!")));
  EXPECT_TRUE(Set(editor, "R")->FindGate(QStringLiteral("G$1")));
  EXPECT_EQ(Set(editor, "R")->GetGateCount(), 3);
}

TEST_F(AddInLibrary, RefusedOutsideSchematicsBoardsAndDeviceSets)
{
  cEditorWindow* editor = OpenLibrary();
  ASSERT_TRUE(editor);
  Edit(editor, editor->GetDrawing()->GetLibrary()->FindPackage(QStringLiteral("LOGO")));
  // The only message is about the kind of editor, so X is never looked up as a symbol.
  Type(editor, QStringLiteral("ADD X"));
  EXPECT_EQ(answers.Texts(),
            QStringList(QStringLiteral("The Add command can only be used in a schematic, board or device set!")));
}

TEST_F(AddInLibrary, TheSymbolBrowserListsSymbolsByNameAndItsChoiceFollowsTheMouse)
{
  cEditorWindow* editor = OpenLibrary();
  ASSERT_TRUE(editor);
  Edit(editor, Set(editor, "EDIT"));
  cModalDriver driver;
  QStringList listed;
  QSize size;
  bool previewPainted = false;
  driver.Queue([&](QWidget* dialog) {
    auto* browser = qobject_cast<cMenuSymbol*>(dialog);
    ASSERT_TRUE(browser);
    QTreeWidget* list = browser->GetList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      listed << list->topLevelItem(i)->text(0);
    list->setCurrentItem(list->findItems(QStringLiteral("NAND"), Qt::MatchExactly).value(0));
    const QImage picture = SaveScreenshot(dialog, QStringLiteral("add-symbol-browser"));
    size = picture.size();
    // The viewer's corner is translated into the dialog's coordinates, because the picture shows
    // the whole dialog.
    const QRect preview(browser->GetViewer()->mapTo(dialog, QPoint(0, 0)), browser->GetViewer()->size());
    // Taken 6 pixels inside the corner to stay clear of the frame, and used as the colour of the
    // empty preview. One pixel that differs is enough, and the loops stop there.
    const QRgb background = picture.pixel(preview.topLeft() + QPoint(6, 6));
    for (int y = preview.top() + 6; y < preview.bottom() - 6 && !previewPainted; ++y)
      for (int x = preview.left() + 6; x < preview.right() - 6 && !previewPainted; ++x)
        previewPainted = picture.pixel(x, y) != background;
    // A double click (or Enter) on the row takes it as OK does.
    emit list->itemActivated(list->currentItem(), 0);
  });
  Type(editor, QStringLiteral("ADD"));
  EXPECT_EQ(driver.Handled(), 1);
  // Compared in this order, so the list has to be sorted by name and hold nothing but the
  // library's symbols.
  EXPECT_EQ(listed, QStringList({QStringLiteral("NAND"), QStringLiteral("PWR"), QStringLiteral("RES"),
                                 QStringLiteral("SYM1")}));
  EXPECT_EQ(size, QSize(576, 576));
  EXPECT_TRUE(previewPainted) << "the preview shows nothing of the symbol";
  cCommand* command = editor->GetCurrentCommand();
  ASSERT_TRUE(dynamic_cast<cCmdAdd*>(command));
  ASSERT_TRUE(command->GetAttached());
  EXPECT_EQ(command->GetAttached()->GetName(), QStringLiteral("NAND"));
}

// Records the links the desktop is asked to open.
class tLinkCatcher : public QObject
{
  Q_OBJECT
public:
  QList<QUrl> opened;
public slots:
  void Open(const QUrl& url) { opened << url; }
};

TEST_F(AddInLibrary, ALinkInADescriptionGoesOutAndTheDescriptionStays)
{
  cEditorWindow* editor = OpenLibrary();
  ASSERT_TRUE(editor);
  Edit(editor, Set(editor, "EDIT"));
  tLinkCatcher catcher;
  // The scheme exists only for this test, so no browser is started. The handler is global and
  // points to a local object, and is therefore removed before that object goes.
  QDesktopServices::setUrlHandler(QStringLiteral("kelvotest"), &catcher, "Open");
  cModalDriver driver;
  QString before, after;
  bool stillOpen = false;
  driver.Queue([&](QWidget* dialog) {
    auto* browser = qobject_cast<cMenuSymbol*>(dialog);
    ASSERT_TRUE(browser);
    browser->GetList()->setCurrentItem(browser->GetList()->findItems(QStringLiteral("NAND"), Qt::MatchExactly).value(0));
    before = browser->GetDescription()->toPlainText();
    // Sends the signal that a click on a link would, which spares the test from finding the link's
    // place in the text. A text browser that followed the link itself would lose the description.
    emit browser->GetDescription()->anchorClicked(QUrl(QStringLiteral("kelvotest:nand")));
    after = browser->GetDescription()->toPlainText();
    stillOpen = dialog->isVisible();
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  Type(editor, QStringLiteral("ADD"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("kelvotest"));
  EXPECT_EQ(catcher.opened, QList<QUrl>({QUrl(QStringLiteral("kelvotest:nand"))}));
  // Makes the comparison below mean something: two empty texts would be equal as well.
  EXPECT_TRUE(before.contains(QStringLiteral("data sheet"))) << before.toStdString();
  EXPECT_EQ(after, before);
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(dynamic_cast<cCmdAdd*>(editor->GetCurrentCommand())) << "cancelling the browser ends ADD";
}

TEST_F(AddInLibrary, ALibraryWithoutSymbolsGivesAnEmptyListAndNothingIsPlaced)
{
  // Built in memory and separate from the fixture's window, since lib.lbr has symbols. The
  // messages go to this window's own collector.
  tDrawingWindow library(wkLibrary, "library");
  oLibrary* content = library.drawing()->GetLibrary();
  ASSERT_TRUE(content);
  auto* set = new oDeviceSet(content);
  set->SetName(QStringLiteral("LONE"));
  // The library gets the set before it becomes the current object; ADD would otherwise have no
  // device set to work on.
  content->Insert(set);
  library.drawing()->SetCurrentObject(set);
  cModalDriver driver;
  // Starts at -1, so a browser that never opened can't be mistaken for an empty list.
  int rows = -1;
  driver.Queue([&rows](QWidget* dialog) {
    auto* browser = qobject_cast<cMenuSymbol*>(dialog);
    ASSERT_TRUE(browser);
    rows = browser->GetList()->topLevelItemCount();
    ClickButton(dialog, QStringLiteral("OK"));
  });
  library.Type(QStringLiteral("ADD"));
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(set->GetGateCount(), 0);
  EXPECT_FALSE(dynamic_cast<cCmdAdd*>(library.window->GetCurrentCommand()));
}

// ---------------------------------------------------------------------------------
// The program run without a user

TEST_F(AddFixture, TheProgramAddsAPartFromTheCommandLineAndSavesIt)
{
  // A home of its own for the other process, which shares nothing with this one but files. The
  // library must lie where that process looks for it, and the fixture's settings don't reach it.
  QTemporaryDir runHome;
  ASSERT_TRUE(runHome.isValid());
  ASSERT_TRUE(QDir(runHome.path()).mkpath(QStringLiteral("KELVO/libraries")));
  ASSERT_TRUE(QFile::copy(Fixture("lib.lbr"), runHome.filePath(QStringLiteral("KELVO/libraries/lib.lbr"))));
  const QString schematic = runHome.filePath(QStringLiteral("s.sch"));
  {
    // The block closes the window before the program runs, so the file is written and no longer
    // edited here.
    tDrawingWindow empty(wkSchematic, "schematic");
    QString error;
    ASSERT_TRUE(empty.drawing()->Save(schematic, false, false, error, false, false)) << error.toStdString();
  }
  cProcessOptions options = commands_test::HeadlessRunOptions(runHome.path());
  options.environment.insert(QStringLiteral("KELVO_HOME"), runHome.path());
  // WRITE has to come before QUIT for the part to reach the file, and QUIT ends a run that nobody
  // is there to end. The schematic's path goes after the commands.
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("ADD 7400@lib (10 10); WRITE; QUIT"), schematic}, options));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  EXPECT_TRUE(saved.contains(QRegularExpression(QStringLiteral("<part name=\"IC1\" library=\"lib\"[^>]*deviceset=\"7400\""))))
    << saved.toStdString() << run.standardOutput.toStdString() << run.standardError.toStdString();
  // Gate A comes from the typed position, and the check after this one finds P, which as a must
  // gate came along without being named.
  EXPECT_TRUE(saved.contains(QRegularExpression(QStringLiteral("<instance part=\"IC1\" gate=\"A\""))))
    << saved.toStdString();
  EXPECT_TRUE(saved.contains(QRegularExpression(QStringLiteral("<instance part=\"IC1\" gate=\"P\""))))
    << saved.toStdString();
}

} // namespace AddTest

#include "d_add_test.moc"
