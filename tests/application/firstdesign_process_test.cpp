// A first design as a new user makes it, from an empty home, by commands in one run of
// the program: a library of one's own saved into the library folder, a schematic that places its parts without a restart, the
// board made from it with one connection routed and a ground pour on the bottom, then
// the design rule check and the default CAM job, whose Gerber files gerbv reads.
#include "window_cleanup.h"
#include "cam_ui/camexporterinterface.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "application_sheet.h"
#include "board_drag.h"
#include "editor/editorwindow.h"
#include "file_windows.h"
#include "optionvariables.h"
#include "file_contents.h"
#include "filelocation.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "process_runner.h"
#include "settings.h"
#include "../output/gerbv_runner.h"
#include "controls/iconset.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

namespace FirstDesignTest {

// The library: an 0805 footprint, a resistor symbol and its device set.
const char* const LibraryScript =
    "GRID MM;\n"
    "EDIT R0805.pac;\n"
    "SMD 1.2 1.4 -0 R0 '1' (-0.95 0);\n"
    "SMD 1.2 1.4 -0 R0 '2' (0.95 0);\n"
    "LAYER 25; TEXT '>NAME' R0 (-1 1);\n"
    "LAYER 27; TEXT '>VALUE' R0 (-1 -1.5);\n"
    "GRID INCH 0.1;\n"
    "EDIT R.sym;\n"
    "LAYER 94; WIRE 0.01 (-0.1 -0.04) (0.1 -0.04) (0.1 0.04) (-0.1 0.04) (-0.1 -0.04);\n"
    "PIN '1' Pas Short R0 (-0.2 0);\n"
    "PIN '2' Pas Short R180 (0.2 0);\n"
    "LAYER 95; TEXT '>NAME' R0 (-0.1 0.1);\n"
    "LAYER 96; TEXT '>VALUE' R0 (-0.1 -0.15);\n"
    "EDIT R.dev;\n"
    "ADD R (0 0);\n"
    "PACKAGE R0805 '';\n"
    "CONNECT G$1.1 1 G$1.2 2;\n"
    "PREFIX 'R';\n";

// Two resistors in a row: N1 between them, each other end on GND; then the board.
const char* const SchematicScript =
    "GRID INCH 0.1;\n"
    "ADD R@$LIB 'R1' (1 1);\n"
    "ADD R@$LIB 'R2' (2 1);\n"
    "NET 'N1' (1.2 1) (1.8 1);\n"
    "NET 'GND' (0.8 1) (0.8 0.5);\n"
    "NET 'GND' (2.2 1) (2.2 0.5);\n"
    "WRITE;\n"
    "SET CONFIRM YES;\n"
    "BOARD;\n";

// N1 routed on the top; GND poured on the bottom and reached through a via at each pad.
const char* const BoardScript =
    "GRID MM;\n"
    "MOVE R1 (10 10);\n"
    "MOVE R2 (20 10);\n"
    "LAYER 1;\n"
    "WIRE 'N1' 0.3 (10.95 10) (19.05 10);\n"
    "LAYER 16;\n"
    "POLYGON 'GND' 0.3 (1 1) (29 1) (29 19) (1 19) (1 1);\n"
    "VIA 'GND' 0.6 round (9.05 5);\n"
    "VIA 'GND' 0.6 round (20.95 5);\n"
    "LAYER 1;\n"
    "WIRE 'GND' 0.3 (9.05 10) (9.05 5);\n"
    "WIRE 'GND' 0.3 (20.95 10) (20.95 5);\n"
    "RATSNEST;\n"
    "DRC;\n"
    "WRITE;\n";

struct tFirstDesign {
  QString Path(const QString& name) const { return work.filePath(name); }
  QString Output(const cProcessResult& run) const { return SaidByRun(run); }
  // A run from the design's own home, with no window left for a timer to close.
  cProcessOptions Options() const
  {
    cProcessOptions options;
    options.home = Path(QStringLiteral("home"));
    options.timeoutMs = 120000;
    options.environment.insert(QStringLiteral("KELVO_HOME"), options.home);
    options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
    return options;
  }
  // The library's and the schematic's scripts, the schematic's taking its parts from
  // `library`, and the board's script when there is one.
  bool WriteScripts(const QByteArray& library, const QByteArray& boardScript = QByteArray()) const
  {
    return WriteFileBytes(Path(QStringLiteral("lib.scr")), LibraryScript) &&
           WriteFileBytes(Path(QStringLiteral("sch.scr")), QByteArray(SchematicScript).replace("$LIB", library)) &&
           (boardScript.isEmpty() || WriteFileBytes(Path(QStringLiteral("brd.scr")), boardScript));
  }
  // One run's commands: the library saved as `library`, the schematic made and the board
  // made by its script.
  QString FirstDesignCommands(const QString& library, const QString& schematic) const
  {
    return QStringLiteral("SCRIPT '%1'; WRITE '@%2'; EDIT '%3'; SCRIPT '%4'; SCRIPT '%5'; QUIT")
        .arg(Path(QStringLiteral("lib.scr")), library, schematic, Path(QStringLiteral("sch.scr")),
             Path(QStringLiteral("brd.scr")));
  }
  QTemporaryDir work;
};

// The copper of a layer as gerbv reads it: the flashes' centres and the strokes' ends.
bool HasFlashAt(const output_test::tGerbvRead& read, double x, double y)
{
  for (const output_test::tGerbvFlash& flash : read.flashes)
    if (std::abs(flash.x - x) < 0.01 && std::abs(flash.y - y) < 0.01)
      return true;
  return false;
}

bool HasStroke(const output_test::tGerbvRead& read, double x1, double y1, double x2, double y2, double width)
{
  for (const output_test::tGerbvStroke& s : read.strokes) {
    const bool forward = std::abs(s.x1 - x1) < 0.01 && std::abs(s.y1 - y1) < 0.01 && std::abs(s.x2 - x2) < 0.01 &&
                         std::abs(s.y2 - y2) < 0.01;
    const bool backward = std::abs(s.x1 - x2) < 0.01 && std::abs(s.y1 - y2) < 0.01 && std::abs(s.x2 - x1) < 0.01 &&
                          std::abs(s.y2 - y1) < 0.01;
    if ((forward || backward) && std::abs(s.diameter - width) < 0.01)
      return true;
  }
  return false;
}

// The circles of the silk screen, as "(x y) r radius" in millimetres to a thousandth.
void CollectCircles(oAny* object, QStringList& circles)
{
  if (object->ToLibrary())
    return;
  if (const oCircle* circle = object->ToCircle(); circle && circle->GetLayer() == 21) {
    int32_t x = 0, y = 0;
    circle->GetCenter(x, y);
    const auto mm = [](int32_t value) { return QString::number(std::round(value / 320.0) / 1000.0, 'g', 10); };
    circles << QStringLiteral("(%1 %2) r %3").arg(mm(x), mm(y), mm(circle->GetRadius()));
  }
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      CollectCircles(child, circles);
}

} // namespace FirstDesignTest

using namespace FirstDesignTest;

TEST(FirstDesign, ALibrarySavedInOneRunIsUsedByTheSchematicAndTheBoardGoesToGerber)
{
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing";
  const struct {
    const char* name;
    bool inProject;
  } cases[] = {{"the library folder", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tFirstDesign design;
    ASSERT_TRUE(design.work.isValid());
    const QString home = design.Path(QStringLiteral("home"));
    const QString project = design.Path(QStringLiteral("project"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/KELVO/libraries")));
    ASSERT_TRUE(QDir().mkpath(project));
    if (c.inProject) {
      ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/data/Kelvo/settings/9.6.2")));
      ASSERT_TRUE(WriteFileBytes(home + QStringLiteral("/data/Kelvo/settings/9.6.2/kelvorc"),
                                 "Project.Dir = \"" + project.toUtf8() + "\"\n"));
    }
    const QString libraryName = c.inProject ? QStringLiteral("projlib") : QStringLiteral("mylib");
    const QString library = (c.inProject ? project : home + QStringLiteral("/KELVO/libraries")) + QLatin1Char('/') +
                            libraryName + QStringLiteral(".lbr");
    ASSERT_TRUE(design.WriteScripts(libraryName.toUtf8(), BoardScript));
    const QString board = project + QStringLiteral("/first.brd");
    const QString script = design.FirstDesignCommands(library, project + QStringLiteral("/first.sch"));
    const cProcessOptions options = design.Options();
    const cProcessResult run =
        RunKelvo({QStringLiteral("-C"), script, design.Path(QStringLiteral("start.lbr"))}, options);
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut) << design.Output(run).toStdString();
    EXPECT_FALSE(run.crashed);
    // Nothing to say: no part not found, no library that cannot be opened.
    EXPECT_EQ(design.Output(run), QString());
    ASSERT_TRUE(QFileInfo::exists(library));
    ASSERT_TRUE(QFileInfo::exists(board)) << design.Output(run).toStdString();
    const QByteArray boardText = ReadFileBytes(board);
    for (const char* element : {"<element name=\"R1\"", "<element name=\"R2\""})
      EXPECT_TRUE(boardText.contains(QByteArray(element) + " library=\"" + libraryName.toUtf8() + "\"")) << element;
    EXPECT_EQ(boardText.count("<via "), 2) << "the vias under the GND wires stay";

    // The board as written passes the design rule check.
    {
      std::unique_ptr<oDrawing> drawing(LoadDrawingFile(board, cFileLocation(board), false, true));
      ASSERT_NE(drawing, nullptr);
      EXPECT_EQ(BoardDrcFindings(drawing.get()), QStringList());
    }

    // The default job of a two-layer board; gerbv reads the copper where it was drawn.
    const QString cam = design.Path(QStringLiteral("cam"));
    ASSERT_TRUE(QDir().mkpath(cam));
    cProcessOptions camOptions = options;
    const cProcessResult camRun = RunKelvo({QStringLiteral("-X"), QStringLiteral("-dCAMJOB"), QStringLiteral("-j"),
                                            QStringLiteral(":/cam/job_templates/template_2_layer.cam"),
                                            QStringLiteral("-o"), cam, board},
                                           camOptions);
    ASSERT_TRUE(camRun.started);
    EXPECT_EQ(camRun.exitCode, 0) << design.Output(camRun).toStdString();
    const QString gerbers = cam + QStringLiteral("/CAMOutputs/GerberFiles/");
    QString said;
    const output_test::tGerbvRead top = output_test::ReadGerbvExport(gerbv, gerbers + QStringLiteral("copper_top.gbr"), &said);
    EXPECT_EQ(said, QString());
    for (const double x : {9.05, 10.95, 19.05, 20.95})
      EXPECT_TRUE(HasFlashAt(top, x, 10)) << "pad at " << x;
    EXPECT_TRUE(HasStroke(top, 10.95, 10, 19.05, 10, 0.3)) << "the routed connection";
    EXPECT_TRUE(HasStroke(top, 9.05, 10, 9.05, 5, 0.3)) << "a GND wire to its via";
    for (const double x : {9.05, 20.95})
      EXPECT_TRUE(HasFlashAt(top, x, 5)) << "via at " << x;
    const output_test::tGerbvRead bottom =
        output_test::ReadGerbvExport(gerbv, gerbers + QStringLiteral("copper_bottom.gbr"), &said);
    EXPECT_EQ(said, QString());
    for (const double x : {9.05, 20.95})
      EXPECT_TRUE(HasFlashAt(bottom, x, 5)) << "via at " << x;
    const QByteArray bottomText = ReadFileBytes(gerbers + QStringLiteral("copper_bottom.gbr"));
    EXPECT_TRUE(bottomText.contains("G36*")) << "the GND pour";
    EXPECT_FALSE(HasFlashAt(bottom, 10.95, 10)) << "no pad of the top on the bottom";
  }
}

// The demonstration project opened from the control panel is a copy in the temporary
// folder, which goes when the program ends: its CAM output is offered the user's CAM
// folder, in a folder, in a ZIP archive and with the project folder chosen for every
// run, and the window says why; the files are there after the copy has gone.
TEST(FirstDesign, TheDemonstrationProjectsCamOutputGoesIntoTheUsersFolder)
{
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing";
  CloseEditorWindowsAndPanel();
  LoadSvgIcons(GetProgramFolder());
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cScopedSetting projectFolder{"Project.Dir", ""};
  cScopedSetting toProject{"Cam.ExportToProjectDirectory", "0"};
  // The program's examples, the demonstration project among them.
  QTemporaryDir examples(GetProgramFolder() + QStringLiteral("/examples-XXXXXX"));
  ASSERT_TRUE(examples.isValid());
  const QString demo = QDir(examples.path()).canonicalPath() + QStringLiteral("/led-driver");
  ASSERT_TRUE(QDir().mkpath(demo));
  for (const char* name : {"led-driver.brd", "led-driver.sch", "kelvo.epf"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_SOURCE_ROOT "/resources/install/examples/projects/examples/"
                                           "led-driver/") + QLatin1String(name),
                            demo + QLatin1Char('/') + QLatin1String(name)));
  // The user's own folder comes first in the list of CAM folders.
  const QString cam = ExpandPathVariables(GetCamDirectories().section(QLatin1Char(';'), 0, 0));
  ASSERT_FALSE(cam.isEmpty());
  ASSERT_FALSE(IsInProgramFolder(cam));

  struct Case {
    const char* name;
    bool zip;
    bool toProject;
    const char* asked;
  };
  const Case cases[] = {
      {"a folder", false, false, "Select output directory"},
      {"a ZIP archive", true, false, "Create ZIP archive"},
      {"the project folder", false, true, "Select output directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(cam).removeRecursively();
    cMessageAnswers answers;
    answers.Answer(mbYes);
    // Double-clicked in the tree.
    cPanelTree tree{nullptr};
    auto* entry = new cPanelTreeDir(&tree, QStringLiteral("Projects"), demo, QString(), QStringLiteral("*"), 'Z', false);
    entry->setExpanded(true);
    cPanelTreeFile* item = nullptr;
    for (int i = 0; i < entry->childCount(); ++i)
      if (auto* file = dynamic_cast<cPanelTreeFile*>(entry->child(i));
          file && file->GetPath(false, QString()) == demo + QStringLiteral("/led-driver.brd"))
        item = file;
    ASSERT_NE(item, nullptr);
    item->DefaultAction();
    auto* board = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".brd"), false));
    ASSERT_NE(board, nullptr) << answers.Texts().join('|').toStdString();
    const QString copy = board->GetDrawing()->GetFilePath();
    ASSERT_TRUE(cTempFolder::Instance().Contains(copy)) << copy.toStdString();

    board->slotCamProcessorInCommand();
    cCamExporterInterface* window = cControlPanel::GetCamWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetBoardFile(), copy);
    // The user takes what the dialog proposes.
    QStringList asked;
    QString proposed;
    const cFileDialogHook previous =
        SetFileDialogHook([&](const QString& caption, const QString& folder, const QString& name) {
          asked << caption;
          proposed = name.isEmpty() ? folder : name;
          return proposed;
        });
    cModalDriver driver;
    QString completion;
    driver.Queue([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      completion = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    window->OnRequestProcessJob(window->GetCamJob(), c.zip, true, c.toProject);
    SetFileDialogHook(previous);
    EXPECT_EQ(driver.TimedOut(), 0);
    EXPECT_EQ(asked, QStringList{QLatin1String(c.asked)});
    EXPECT_EQ(completion, QStringLiteral("Job processed successfully!"));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QDir::toNativeSeparators(cam)))
        << window->statusBar()->currentMessage().toStdString();
    const QString output = c.zip ? QFileInfo(proposed).path() : proposed;
    EXPECT_EQ(QDir(output).canonicalPath(), QDir(cam).canonicalPath()) << proposed.toStdString();
    EXPECT_FALSE(cTempFolder::Instance().Contains(proposed)) << proposed.toStdString();
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
    CloseEditorWindowsAndPanel();

    // What the run wrote outlives the example's copy.
    ASSERT_TRUE(QDir(QFileInfo(copy).path()).removeRecursively());
    if (c.zip) {
      EXPECT_TRUE(QFileInfo(proposed).isFile() && QFileInfo(proposed).size() > 0) << proposed.toStdString();
      EXPECT_TRUE(proposed.endsWith(QStringLiteral(".zip")));
      continue;
    }
    const QString top = cam + QStringLiteral("/CAMOutputs/GerberFiles/copper_top.gbr");
    ASSERT_TRUE(QFileInfo::exists(top));
    QString said;
    const output_test::tGerbvRead read = output_test::ReadGerbvExport(gerbv, top, &said);
    EXPECT_EQ(said, QString());
    EXPECT_FALSE(read.flashes.empty()) << "the demonstration's pads";
  }
  QDir(cam).removeRecursively();
}

namespace FirstDesignRouteTest {

// The GND airwire from R1.1 to R2.2 runs across both pads of N1. The route follows it
// above the parts and, on the way, is clicked on R1.2, N1's pad: that click is not
// taken, the route goes on from where it was to R2.2, and N1 is routed after it.
const char* const RouteScript =
    "GRID MM;\n"
    "MOVE R1 (10 10);\n"
    "MOVE R2 (20 10);\n"
    "LAYER 1;\n"
    "SET WIRE_BEND 1;\n"
    "ROUTE 0.3mm (9.05 10) (9.05 12) (10.95 12) (10.95 10) (20.95 12) (20.95 10);\n"
    "ROUTE 0.3mm (10.95 10) (19.05 10);\n"
    "RATSNEST;\n"
    "WRITE;\n";

// The design rule check's findings on the board as written, read back from its file.
QStringList DrcFindingsOf(const QString& board)
{
  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(board, cFileLocation(board), false, true));
  if (!drawing)
    return {QStringLiteral("not read back")};
  return BoardDrcFindings(drawing.get());
}

} // namespace FirstDesignRouteTest

TEST(FirstDesign, ARouteClickOnAnotherSignalsPadDoesNotEndTheRouteThere)
{
  using namespace FirstDesignRouteTest;
  tFirstDesign design;
  ASSERT_TRUE(design.work.isValid());
  const QString home = design.Path(QStringLiteral("home"));
  const QString project = design.Path(QStringLiteral("project"));
  ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/KELVO/libraries")));
  ASSERT_TRUE(QDir().mkpath(project));
  const QString library = home + QStringLiteral("/KELVO/libraries/mylib.lbr");
  ASSERT_TRUE(design.WriteScripts("mylib", RouteScript));
  const QString board = project + QStringLiteral("/first.brd");
  const QString script = design.FirstDesignCommands(library, project + QStringLiteral("/first.sch"));
  const cProcessOptions options = design.Options();
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), script, design.Path(QStringLiteral("start.lbr"))}, options);
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut) << design.Output(run).toStdString();
  EXPECT_FALSE(run.crashed);
  // Without a window a beep is a bell on standard error: one for the refused click and
  // one at the end of each route. Nothing else is said.
  QString said = design.Output(run);
  EXPECT_EQ(said.count(QLatin1Char('\a')), 3);
  said.remove(QLatin1Char('\a'));
  EXPECT_EQ(said.trimmed(), QString());
  ASSERT_TRUE(QFileInfo::exists(board)) << design.Output(run).toStdString();

  // Read back: every GND wire keeps off N1's pads, both signals are routed, and the
  // board passes the check.
  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(board, cFileLocation(board), false, true));
  ASSERT_NE(drawing, nullptr);
  oBoard* read = drawing->GetBoard();
  ASSERT_NE(read, nullptr);
  const oSignal* gnd = read->FindSignal(QStringLiteral("GND"));
  const oSignal* n1 = read->FindSignal(QStringLiteral("N1"));
  ASSERT_NE(gnd, nullptr);
  ASSERT_NE(n1, nullptr);
  const auto wiresOf = [](const oSignal* signal, bool airwires) {
    QStringList wires;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oWire* wire = child->ToWire(); wire && wire->IsAirWire() == airwires)
        wires << QStringLiteral("%1,%2-%3,%4")
                     .arg(wire->x1 / 320000.0)
                     .arg(wire->y1 / 320000.0)
                     .arg(wire->x2 / 320000.0)
                     .arg(wire->y2 / 320000.0);
    return wires;
  };
  const QStringList gndWires = wiresOf(gnd, false);
  for (const QString& n1Pad : {QStringLiteral("10.95,10"), QStringLiteral("19.05,10")})
    for (const QString& wire : gndWires)
      EXPECT_FALSE(wire.startsWith(n1Pad + QLatin1Char('-')) || wire.endsWith(QLatin1Char('-') + n1Pad))
          << wire.toStdString() << " ends on N1's pad";
  EXPECT_FALSE(gndWires.isEmpty());
  EXPECT_EQ(wiresOf(gnd, true), QStringList()) << gndWires.join(QStringLiteral("; ")).toStdString();
  EXPECT_EQ(wiresOf(n1, true), QStringList()) << wiresOf(n1, false).join(QStringLiteral("; ")).toStdString();
  EXPECT_EQ(DrcFindingsOf(board), QStringList());
}

namespace FirstDesignPairTest {

// The design's board and schematic as a fresh run leaves them, once both were written.
struct tSavedPair {
  QString Read(const QString& kind) const
  {
    std::unique_ptr<oDrawing> drawing(LoadDrawingFile(file + kind, cFileLocation(file + kind), false, true));
    if (!drawing)
      return QStringLiteral("unreadable");
    QStringList names;
    for (const char* name : {"R1", "R2", "RLIM"}) {
      const QString part = QString::fromLatin1(name);
      const bool found = drawing->GetBoard() ? drawing->GetBoard()->FindElement(part) != nullptr
                                             : drawing->GetSchematic() && drawing->GetSchematic()->FindPart(part);
      if (found)
        names << part;
    }
    return names.join(QLatin1Char(' '));
  }
  QString file;
};

} // namespace FirstDesignPairTest

TEST(FirstDesign, APairLeftUnsavedClosesWholeAndReopensConsistent)
{
  using namespace FirstDesignPairTest;
  tFirstDesign design;
  ASSERT_TRUE(design.work.isValid());
  const QString home = design.Path(QStringLiteral("home"));
  const QString made = design.Path(QStringLiteral("made"));
  ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/KELVO/libraries")));
  ASSERT_TRUE(QDir().mkpath(made));
  const QString library = home + QStringLiteral("/KELVO/libraries/mylib.lbr");
  ASSERT_TRUE(design.WriteScripts("mylib"));
  const cProcessOptions options = design.Options();
  // The schematic's script ends in the new board, which is written before the quit.
  const cProcessResult making = RunKelvo(
      {QStringLiteral("-C"),
       QStringLiteral("SCRIPT '%1'; WRITE '@%2'; EDIT '%3'; SCRIPT '%4'; WRITE; QUIT")
           .arg(design.Path(QStringLiteral("lib.scr")), library, made + QStringLiteral("/first.sch"),
                design.Path(QStringLiteral("sch.scr"))),
       design.Path(QStringLiteral("start.lbr"))},
      options);
  ASSERT_TRUE(making.started);
  ASSERT_FALSE(making.timedOut) << design.Output(making).toStdString();
  ASSERT_EQ(design.Output(making), QString());
  for (const char* kind : {".brd", ".sch"})
    ASSERT_EQ(tSavedPair{made + QStringLiteral("/first")}.Read(QLatin1String(kind)), QStringLiteral("R1 R2")) << kind;

  // The rename reaches the board through the pair; the window of either kind is then
  // closed and asked whether to save: No.
  const struct {
    const char* name;
    const char* closed;
  } cases[] = {{"the board closed", ".brd"}, {"the schematic closed", ".sch"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString project = design.Path(QString::fromLatin1(c.closed).mid(1));
    ASSERT_TRUE(QDir().mkpath(project));
    for (const char* kind : {".brd", ".sch"})
      ASSERT_TRUE(QFile::copy(made + QStringLiteral("/first") + QLatin1String(kind),
                              project + QStringLiteral("/first") + QLatin1String(kind)));
    const tSavedPair pair{project + QStringLiteral("/first")};
    const QString script = project + QStringLiteral("/close.scr");
    ASSERT_TRUE(WriteFileBytes(script, QByteArray("EDIT .sch;\nNAME R2 RLIM;\nEDIT ") + c.closed +
                                           ";\nSET CONFIRM NO;\nCLOSE;\n"));
    const cProcessResult closing =
        RunKelvo({QStringLiteral("-C"), QStringLiteral("SCRIPT '%1'").arg(script), pair.file + QLatin1String(c.closed)},
                 options);
    ASSERT_TRUE(closing.started);
    ASSERT_FALSE(closing.timedOut);
    EXPECT_FALSE(closing.crashed);
    // The other drawing went along: nothing was left open unsaved when the run ended.
    EXPECT_EQ(design.Output(closing), QString());
    for (const char* kind : {".brd", ".sch"})
      EXPECT_EQ(pair.Read(QLatin1String(kind)), QStringLiteral("R1 R2")) << kind;

    // Opened again, the pair annotates: no warning, and a rename reaches both files.
    const cProcessResult reopened = RunKelvo(
        {QStringLiteral("-C"), QStringLiteral("EDIT .sch; NAME R2 RLIM; WRITE; QUIT"), pair.file + QStringLiteral(".brd")},
        options);
    ASSERT_TRUE(reopened.started);
    ASSERT_FALSE(reopened.timedOut);
    EXPECT_EQ(design.Output(reopened), QString());
    for (const char* kind : {".brd", ".sch"})
      EXPECT_EQ(pair.Read(QLatin1String(kind)), QStringLiteral("R1 RLIM")) << kind;
  }
}

// A circle drawn, moved and copied by typed points goes by the distance between the two
// points of each command, on a fine grid and on the demonstration board's 50-mil grid,
// which neither point is on: the circle's centre does not jump to the target, and the
// grid does not pull the point the copy is taken at.
TEST(FirstDesign, TypedMoveAndCopyOfACircleGoByTheDistanceBetweenTheirPoints)
{
  tFirstDesign design;
  ASSERT_TRUE(design.work.isValid());
  const QString home = design.Path(QStringLiteral("home"));
  ASSERT_TRUE(QDir().mkpath(home));
  const QString board = design.Path(QStringLiteral("circle.brd"));
  const QString script = QStringLiteral(
      "GRID mm 0.01; LAYER 21; CIRCLE 0.2mm (-20mm -20mm) (-15mm -20mm); MOVE (-15mm -20mm) (-5mm -20mm); "
      "GRID MIL 50; COPY (-5mm -20mm) (5mm -20mm); MOVE (5mm -20mm) (5mm -10mm); WRITE; QUIT");
  const cProcessOptions options = design.Options();
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), script, board}, options);
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut) << design.Output(run).toStdString();
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(design.Output(run), QString());
  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(board, cFileLocation(board), false, true));
  ASSERT_NE(drawing, nullptr) << design.Output(run).toStdString();
  QStringList circles;
  CollectCircles(drawing->GetRootObject(), circles);
  circles.sort();
  // Moved 10 mm to the right; copied 10 mm further; the copy moved up by 10 mm.
  EXPECT_EQ(circles, QStringList({QStringLiteral("(-10 -20) r 5"), QStringLiteral("(0 -10) r 5")}))
      << ReadFileBytes(board).constData();
}

// The first design's board, autorouted, in a board window: R1 dragged by its origin with
// the default tool by a fast hand, Ctrl+Z, the same drag again. The second drag moves R1
// and its wires as the first did, without an unexpected condition, every wire end on a
// pad, a via or a wire; the board written then reads back so, with the first drag's
// design rule findings, and the routed board had none.
TEST(FirstDesign, ADragOfARoutedPartAfterUndoMovesAsTheFirst)
{
  tFirstDesign design;
  ASSERT_TRUE(design.work.isValid());
  const QString home = design.Path(QStringLiteral("home"));
  const QString project = design.Path(QStringLiteral("project"));
  ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/KELVO/libraries")));
  ASSERT_TRUE(QDir().mkpath(project));
  const QString library = home + QStringLiteral("/KELVO/libraries/mylib.lbr");
  ASSERT_TRUE(design.WriteScripts("mylib", "GRID MM;\nMOVE R1 (10 10);\nMOVE R2 (20 10);\nAUTO;\nWRITE;\n"));
  const QString board = project + QStringLiteral("/first.brd");
  const QString script = design.FirstDesignCommands(library, project + QStringLiteral("/first.sch"));
  const cProcessOptions options = design.Options();
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), script, design.Path(QStringLiteral("start.lbr"))}, options);
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut) << design.Output(run).toStdString();
  ASSERT_TRUE(QFileInfo::exists(board)) << design.Output(run).toStdString();
  {
    std::unique_ptr<oDrawing> routed(LoadDrawingFile(board, cFileLocation(board), false, true));
    ASSERT_NE(routed, nullptr);
    EXPECT_EQ(BoardDrcFindings(routed.get()), QStringList()) << "AUTO routes N1 and GND";
  }

  tApplicationSheet sheet;
  cMessageAnswers answers;
  const bool groupDefault = OptionVariables.groupDefault;
  OptionVariables.groupDefault = true;
  CloseEditorWindowsAndPanel();
  cEditorWindow* window = OpenFileEditorWindow(board);
  ASSERT_NE(window, nullptr);
  window->resize(1000, 700);
  window->show();
  QApplication::processEvents();
  TypeCommandLine(window, QStringLiteral("GRID MM 0.5; WINDOW (10 10) 5;"));
  QApplication::processEvents();
  answers.Clear();
  const cBoardMouse mouse(window);
  // Three movements: a fast hand, far from the press when R1 is taken up.
  const int movements = 3;
  oBoard* live = window->GetDrawing()->GetBoard();
  const QStringList original = BoardLayout(live);
  mouse.Drag({10, 10}, {0, 2}, movements);
  const QStringList first = BoardLayout(live);
  EXPECT_NE(first, original) << "the first drag moves";
  EXPECT_EQ(LooseWireEnds(live), QStringList());
  TypeCommandLine(window, QStringLiteral("WRITE;"));
  QStringList findings;
  {
    std::unique_ptr<oDrawing> moved(LoadDrawingFile(board, cFileLocation(board), false, true));
    ASSERT_NE(moved, nullptr);
    findings = BoardDrcFindings(moved.get());
  }
  EXPECT_TRUE(mouse.Undo());
  EXPECT_EQ(LayoutDifferences(original, BoardLayout(live)), QStringList());
  mouse.Drag({10, 10}, {0, 2}, movements);
  EXPECT_EQ(answers.Texts().filter(QStringLiteral("unexpected condition")), QStringList());
  EXPECT_EQ(LayoutDifferences(first, BoardLayout(live)), QStringList()) << "the second drag moves as the first";
  EXPECT_EQ(LooseWireEnds(live), QStringList());
  TypeCommandLine(window, QStringLiteral("WRITE;"));
  CloseEditorWindowsAndPanel();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  OptionVariables.groupDefault = groupDefault;
  std::unique_ptr<oDrawing> written(LoadDrawingFile(board, cFileLocation(board), false, true));
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(LayoutDifferences(first, BoardLayout(written->GetBoard())), QStringList());
  EXPECT_EQ(BoardDrcFindings(written.get()), findings);
  EXPECT_EQ(LooseWireEnds(written->GetBoard()), QStringList());
}
