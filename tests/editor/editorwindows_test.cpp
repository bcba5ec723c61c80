// The board, schematic and library editor windows as they are built: their bars, status
// bar and central widgets, how they follow the interface settings, and what a board
// window does with the layers of the board it shows.
#include "Document/Document.h"
#include "Document/DocumentManager.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "commands/commands.h"
#include "drc_list_reset.h"
#include "editor/alertdisplay.h"
#include "editor/drawwindow.h"
#include "editor/editorwindowcore.h"
#include "editor/editorwindows.h"
#include "editor/liblistwidget.h"
#include "filelocation.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "model/dflayers.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_list.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "u_ctrl/actionbar.h"
#include "u_ctrl/commandbuttonmenu.h"
#include "u_ctrl/parameterbar.h"
#include "u_ctrl/pulldownmenu.h"
#include "u_ctrl/statusindicators.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/textwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

namespace EditorWindowsTest {

// A window of each kind, without a document; its layout stays out of the settings.
struct tKind {
  const char* name;
  int kind;
  // Returns a window made with new, which the caller owns; the test that walks the table puts it
  // in a unique_ptr.
  std::function<cEditorWindow*()> make;
};

const tKind Kinds[] = {
  {"board", wkBoard, [] { return new cBoardEditorWindow(ManagedRef()); }},
  {"schematic", wkSchematic, [] { return new cSchematicEditorWindow(ManagedRef(), 1); }},
  {"library", wkLibrary, [] { return new cLibraryEditorWindow(ManagedRef(), true); }},
};

// Keeps the layout keys that windows write when they go out of the settings.
struct tLayoutKeys {
  // Each key is scoped with the value it already holds, so a window starts from the layout that
  // was there. Declare this object before the window: locals go in reverse order, so the window
  // writes its layout first and the scoped settings end after it.
  explicit tLayoutKeys(const QString& kind)
    : layout(QStringLiteral("Window.%1.Layout").arg(kind), KelvoRc.GetString(QStringLiteral("Window.%1.Layout").arg(kind))),
      position(QStringLiteral("Window.%1.Position").arg(kind),
               KelvoRc.GetString(QStringLiteral("Window.%1.Position").arg(kind)))
  {
  }
  cScopedSetting layout;
  cScopedSetting position;
};

// Takes a bare file name from the model test data and opens it for editing. The callers assert the
// reference before they use its drawing.
ManagedRef OpenFixture(const char* name)
{
  const QString path = QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name);
  return cDocumentManager::Instance().OpenDocument(path.toStdString(), cFileLocation(), odEditorMode);
}

// The string is a document type id, looked up at the manager on every call; the tests here use
// board, schematic and library.
ManagedRef NewDocument(const char* type)
{
  cDocumentManager& manager = cDocumentManager::Instance();
  return manager.CreateNewDocument(manager.FindTypeById(type));
}


TEST(EditorWindows, EachKindBuildsItsBarsStatusBarAndCore)
{
  for (const tKind& k : Kinds) {
    SCOPED_TRACE(k.name);
    tLayoutKeys keys(GetWindowKindName(k.kind));
    std::unique_ptr<cEditorWindow> window(k.make());
    EXPECT_EQ(window->GetWindowKind(), k.kind);
    // The last alternative, 24, stands for the library, the one kind left in the table.
    const int topic = k.kind == wkBoard ? 26 : k.kind == wkSchematic ? 27 : 24;
    EXPECT_EQ(window->GetHelpTopic(), topic);

    const auto* message = window->findChild<QLabel*>(QStringLiteral("StatusMessage"));
    ASSERT_TRUE(message);
    // The window has no message yet, but the label's text is not empty: the nobr tags are there
    // around nothing.
    EXPECT_EQ(message->text(), QStringLiteral("<nobr></nobr>"));
    EXPECT_EQ(window->GetProgressBar()->width(), 100);
    EXPECT_TRUE(window->GetProgressBar()->isHidden());
    EXPECT_EQ(window->GetModifiedIndicator()->toolTip(), QStringLiteral("Drawing is unmodified"));
    const auto* router = window->findChild<cAutorouterIndicator*>();
    EXPECT_EQ(router != nullptr, k.kind == wkBoard);
    if (router)
      EXPECT_EQ(router->toolTip(), QStringLiteral("Autorouter job pending"));

    for (const char* bar : {"ActionBar", "ParameterBar", "CommandButtonMenu", "CommandTextMenu"})
      EXPECT_TRUE(window->findChild<QToolBar*>(QLatin1String(bar))) << bar;
    // Comparing presence with the kind checks both directions: the schematic window must have the
    // bar and the other two must not.
    EXPECT_EQ(window->findChild<QToolBar*>(QStringLiteral("SimulationMenu")) != nullptr, k.kind == wkSchematic);
    // The pop-ups are found by their settings keys, as the commands look for them.
    const QString prefix = window->GetSettingsPrefix();
    for (const char* popup : {"Add", "Replace", "EditDev", "EditPac", "EditSym", "Value", "Display", "Grid", "Window", "Bus"})
      EXPECT_TRUE(window->findChild<cMenuCommandPopup*>(prefix + QStringLiteral("CommandPopup.") + QLatin1String(popup)))
        << popup;
    // The full schematic key is searched in all three windows, so a board or library window that
    // built this pop-up under the same key would fail too.
    EXPECT_EQ(window->findChild<cMenuCommandPopup*>(QStringLiteral("Sch.CommandPopup.Simulate")) != nullptr,
              k.kind == wkSchematic);

    cEditorWindowCore* core = window->GetCore();
    ASSERT_TRUE(core);
    // The core is the central widget itself, and its canvas is the very object that the window
    // hands out as its draw window.
    EXPECT_EQ(window->centralWidget(), core);
    EXPECT_EQ(core->GetCanvas(), window->GetDrawWindow());
    EXPECT_EQ(core->GetAlertDisplay() != nullptr, k.kind != wkLibrary);
    EXPECT_EQ(core->GetHorizontalSplitter() != nullptr, k.kind == wkLibrary);
  }
}

TEST(EditorWindows, TheLibraryCoreHoldsFourListsWithTheirButtons)
{
  tLayoutKeys keys(QStringLiteral("Lbr"));
  cLibraryEditorWindow window(ManagedRef(), true);
  cEditorWindowCore* core = window.GetCore();
  EXPECT_EQ(core->GetHorizontalSplitter()->objectName(), QStringLiteral("Lbr.DeviceEditor.SplitterH"));
  EXPECT_EQ(core->GetVerticalSplitter()->objectName(), QStringLiteral("Lbr.DeviceEditor.SplitterVL"));
  struct tPane {
    const char* header;
    const char* button;
  };
  // The order is the index that GetList and GetListButton take: 0 is the device list, 1
  // footprints, 2 3D packages and 3 symbols. Moving a row breaks the match with the core.
  const tPane panes[] = {
    {"Device", "Add Device..."}, {"Footprint", "Add Footprint..."}, {"3D Package", "Import 3D Package"}, {"Symbol", "Add Symbol..."}};
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(panes[kind].header);
    cLibListWidget* list = core->GetList(kind);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->headerItem()->text(0), QLatin1String(panes[kind].header));
    EXPECT_EQ(list->headerItem()->text(1), QString());
    // The first column takes the spare width. The untitled second one must not stretch as the last
    // section, or the two would compete for it.
    EXPECT_EQ(list->header()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_FALSE(list->header()->stretchLastSection());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(core->GetListButton(kind)->text(), QLatin1String(panes[kind].button));
    EXPECT_EQ(core->GetListButton(kind)->objectName(), QStringLiteral("LbrEditorPushBtn"));
  }
  // Index 2 is the 3D package pane, whose button opens a menu; the entries are compared in order
  // as well as by text.
  QMenu* import = core->GetListButton(2)->menu();
  ASSERT_TRUE(import);
  QStringList entries;
  for (const QAction* action : import->actions())
    entries << action->text();
  EXPECT_EQ(entries, (QStringList{QStringLiteral("Import local 3D package"), QStringLiteral("Add from web"),
                                  QStringLiteral("Create with package generator")}));
}

TEST(EditorWindows, TheCommandTextBarIsHiddenUntilMenuGivesItTexts)
{
  tLayoutKeys keys(QStringLiteral("Brd"));
  cScopedSetting texts("Interface.CommandTexts", nullptr);
  // Braces are needed here: with round brackets, window(ManagedRef()) would be parsed as the
  // declaration of a function, not as a window.
  cBoardEditorWindow window{ManagedRef()};
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Interface.CommandTexts")), QStringLiteral("0"));
  EXPECT_TRUE(window.GetCommandTextMenu()->isHidden());
  QStringList menu{QStringLiteral("Fit"), QStringLiteral("Grid")};
  window.slotSetCommandTexts(&menu);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Interface.CommandTexts")), QStringLiteral("1"));
  // The window itself is not shown in this test, so isVisible would be false for the bar in either
  // state; isHidden tells the bar's own state.
  EXPECT_FALSE(window.GetCommandTextMenu()->isHidden());
  EXPECT_EQ(window.GetCommandTextMenu()->GetTexts(), menu);
}

TEST(EditorWindows, BarTogglesReachTheSettingsOnlyAfterThePolish)
{
  struct tCase {
    const char* key;
    std::function<QToolBar*(cEditorWindow&)> bar;
  };
  const tCase cases[] = {
    {"Interface.ActionToolbar", [](cEditorWindow& w) -> QToolBar* { return w.GetActionBar(); }},
    {"Interface.ParameterToolbar", [](cEditorWindow& w) -> QToolBar* { return w.GetParameterBar(); }},
    {"Interface.CommandButtons", [](cEditorWindow& w) -> QToolBar* { return w.GetCommandButtonMenu(); }},
    {"Interface.CommandTexts", [](cEditorWindow& w) -> QToolBar* { return w.GetCommandTextMenu(); }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.key);
    tLayoutKeys keys(QStringLiteral("Brd"));
    cScopedSetting setting(c.key, "1");
    cBoardEditorWindow window{ManagedRef()};
    QAction* toggle = c.bar(window)->toggleViewAction();
    // 7 is neither of the two values that a toggle is expected to store, so finding it unchanged
    // shows that the first toggle wrote nothing.
    KelvoRc.Set(QLatin1String(c.key), QStringLiteral("7"));
    toggle->toggle();
    EXPECT_EQ(KelvoRc.GetString(QLatin1String(c.key)), QStringLiteral("7")) << "before the polish";
    // Polishes the window without showing it, which is the step that separates the silent toggle
    // from the stored one.
    window.ensurePolished();
    toggle->toggle();
    // The expected digit comes from the action's state after the second toggle, so the check does
    // not depend on whether the bar began shown or hidden.
    EXPECT_EQ(KelvoRc.GetString(QLatin1String(c.key)), toggle->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  }
}

TEST(EditorWindows, FootprintsTakeTheBoardPaletteAndTheOtherObjectsTheSchematicOne)
{
  cMessageAnswers answers;
  tLayoutKeys keys(QStringLiteral("Lbr"));
  // The two palettes must differ, or the rows could not tell which setting the canvas followed.
  cScopedSetting board("Brd.Palette", "2");
  cScopedSetting schematic("Sch.Palette", "0");
  const ManagedRef document = OpenFixture("design.lbr");
  ASSERT_TRUE(document);
  oDrawing* drawing = document->GetDrawing();
  oLibrary* library = drawing->GetLibrary();
  ASSERT_TRUE(library);
  struct tCase {
    const char* name;
    oAny* object;
    int palette;
  };
  // The rows run through one window in this order, so the canvas goes from 2 to 0 and back to 2;
  // the last row shows that a footprint after a symbol gets the board palette again.
  const tCase cases[] = {
    {"footprint", library->FindPackage(QStringLiteral("R0805")), 2},
    {"symbol", library->FindSymbol(QStringLiteral("R")), 0},
    {"footprint again", library->FindPackage(QStringLiteral("TO92")), 2},
  };
  cLibraryEditorWindow window(document, false);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.object);
    // The object is set directly on the drawing, not through an EDIT command, so the test calls
    // the slot itself to have the canvas adjusted.
    drawing->SetCurrentObject(c.object);
    window.slotAdjustUserInterface();
    EXPECT_EQ(window.GetDrawWindow()->GetPaletteType(), c.palette);
  }
  // Takes the current object off the drawing while the window and the document both still exist.
  drawing->SetCurrentObject(nullptr);
  ClearCommandQueue(window.GetQueue());
}

TEST(EditorWindows, InterfaceAdjustmentsRedrawOnlyWhatChanged)
{
  struct tCase {
    const char* name;
    bool alwaysVectorFont;
    int redraws;
  };
  const tCase cases[] = {
    // The drawing demands the vector font already: the user's choice changes nothing.
    {"drawing with the vector font", true, 0},
    {"drawing without", false, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tLayoutKeys keys(QStringLiteral("Brd"));
    // Starts from 0 so that the later 1 is a real change of the setting.
    cScopedSetting font("Interface.VectorFont", "0");
    const ManagedRef document = NewDocument("board");
    document->GetDrawing()->AssignAlwaysVectorFont(c.alwaysVectorFont);
    cBoardEditorWindow window(document);
    ClearCommandQueue(window.GetQueue());
    cDrawWindow* canvas = window.GetDrawWindow();
    // Building the window may already have asked for repaints, so the test counts from here. The
    // first adjustment must add none, which keeps this number valid as the base for the second.
    const int before = canvas->GetRepaintRequests();
    window.slotAdjustUserInterface();
    EXPECT_EQ(canvas->GetRepaintRequests(), before) << "the same settings again";
    KelvoRc.Set(QStringLiteral("Interface.VectorFont"), QStringLiteral("1"));
    window.slotAdjustUserInterface();
    EXPECT_EQ(canvas->GetRepaintRequests() - before, c.redraws);
    // Holds in both rows: one canvas had the vector font through its drawing, the other gets it
    // through the setting.
    EXPECT_TRUE(canvas->UsesVectorFont());
  }
}

TEST(EditorWindows, ABoardWindowMakesTheTopLayerOrTheFirstUsableOneCurrent)
{
  struct tCase {
    const char* name;
    // Layers that stay visible; all others are hidden before the window takes the board.
    std::vector<int> visible;
    // The layer expected to be current once the window has taken the board; each row starts from
    // 16.
    int current;
    // Whether the window must have put up a message while it was built.
    bool complaint;
  };
  const tCase cases[] = {
    {"top layer usable", {1, 16}, 1, false},
    {"only the bottom layer", {16}, 16, false},
    {"no usable layer", {}, 16, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    cMessageAnswers answers;
    tLayoutKeys keys(QStringLiteral("Brd"));
    const ManagedRef document = NewDocument("board");
    oDrawing* drawing = document->GetDrawing();
    // The iterator wants a list that is not const, hence the cast; the loop changes the layers,
    // not the list, and ends at the first null object.
    for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* object = it.Current(); it.Next()) {
      oLayer* layer = object->ToLayer();
      // A layer stays visible when its number is in the row's list. For the list {16}, layer 16 is
      // found and shown, while layer 1 is not found and is hidden.
      layer->SetVisible(std::find(c.visible.begin(), c.visible.end(), layer->GetLayer()) != c.visible.end());
      layer->UpdateTable();
    }
    // With 16 current beforehand, the first row has to move to 1. The second stays at 16 because
    // that layer is usable, and the third stays there too but with a complaint.
    drawing->GetSettings().SetCurrentLayer(16);
    // The layers and the current layer must be set before this line, since the choice is made as
    // the window takes the board.
    cBoardEditorWindow window(document);
    ClearCommandQueue(window.GetQueue());
    EXPECT_EQ(drawing->GetSettings().GetCurrentLayer(), c.current);
    EXPECT_EQ(!answers.Messages().isEmpty(), c.complaint) << answers.Texts().join(QStringLiteral("; ")).toStdString();
    // The schematic's layers are no board editor's layers.
    EXPECT_FALSE(drawing->GetSettings().GetLayerInfo().flags[91] & lfUsable);
  }
}

TEST(EditorWindows, ACommandThatNeedsAnObjectHasNothingToEditInAnEmptyLibrary)
{
  cMessageAnswers answers;
  tLayoutKeys keys(QStringLiteral("Lbr"));
  cLibraryEditorWindow window(NewDocument("library"), false);
  // Empties the queue of whatever opening the library put there, so that the message below comes
  // from the typed command.
  ClearCommandQueue(window.GetQueue());
  window.slotCommand(QStringLiteral("window fit"));
  window.ProcessEvents();
  // The whole list is compared, so a second message would fail the test as well as a missing one.
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Window: nothing to edit!")});
  EXPECT_EQ(window.GetCurrentCommand(), nullptr);
}

TEST(EditorWindows, ABoardWindowLeavesItsGeometryToTheNextOne)
{
  tLayoutKeys keys(QStringLiteral("Brd"));
  QSize first;
  {
    cBoardEditorWindow window{ManagedRef()};
    window.ShowRestored();
    // Resized after ShowRestored, because restoring the saved geometry could otherwise replace the
    // size.
    window.resize(910, 630);
    QCoreApplication::processEvents();
    // Read back instead of assuming 910 by 630, as the platform or the window's minimum size may
    // have changed the request.
    first = window.size();
  }
  // The window has gone with the block above, and both keys must now be filled for the next window
  // to read.
  EXPECT_FALSE(KelvoRc.GetString(QStringLiteral("Window.Brd.Layout")).isEmpty());
  EXPECT_FALSE(KelvoRc.GetString(QStringLiteral("Window.Brd.Position")).isEmpty());
  cBoardEditorWindow second{ManagedRef()};
  second.ShowRestored();
  QCoreApplication::processEvents();
  EXPECT_EQ(second.size(), first);
}

TEST(EditorWindows, TheNextDrawingKeepsTheParameterValuesAndABoardStartsWithBendOne)
{
  cMessageAnswers answers;
  tLayoutKeys keys(QStringLiteral("Brd"));
  const ManagedRef first = NewDocument("board");
  first->GetDrawing()->GetSettings().wireBend = 5;
  cBoardEditorWindow window(first);
  ClearCommandQueue(window.GetQueue());
  // The 5 set before the window was built is gone: taking a board sets the bend to 1.
  EXPECT_EQ(first->GetDrawing()->GetSettings().wireBend, 1);
  cDrawingSettings& old = first->GetDrawing()->GetSettings();
  // The four values differ from one another, so a value copied into the wrong field would show.
  // The bend of 4 also differs from the board window's 1, which proves that it was not handed on.
  old.wireBend = 4;
  old.padShape = 3;
  old.viaShape = 2;
  old.wireStyle = 1;

  const ManagedRef second = NewDocument("board");
  window.SetDocument(second);
  ClearCommandQueue(window.GetQueue());
  const cDrawingSettings& next = second->GetDrawing()->GetSettings();
  EXPECT_EQ(next.padShape, 3);
  EXPECT_EQ(next.viaShape, 2);
  EXPECT_EQ(next.wireStyle, 1);
  EXPECT_EQ(next.wireBend, 1) << "the board window's own start";

  // A window that is no board editor hands the bend on as it was.
  cEditorWindow plain(wkSchematic);
  const ManagedRef sheetA = NewDocument("schematic");
  sheetA->GetDrawing()->GetSettings().wireBend = 4;
  plain.SetDocument(sheetA);
  ClearCommandQueue(plain.GetQueue());
  const ManagedRef sheetB = NewDocument("schematic");
  plain.SetDocument(sheetB);
  ClearCommandQueue(plain.GetQueue());
  // The plain window carried the 4 from the first sheet to the second, where a board window would
  // have put 1.
  EXPECT_EQ(sheetB->GetDrawing()->GetSettings().wireBend, 4);
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('\n').toStdString();
}

TEST(EditorWindows, ABoardWindowTurningToAnotherBoardForgetsTheFindingsOfTheFirst)
{
  cMessageAnswers answers;
  tLayoutKeys keys(QStringLiteral("Brd"));
  tDrcListReset reset;
  // The error list is one object for the whole process, which is why the test scopes a reset
  // around its use.
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  const ManagedRef first = cDocumentManager::Instance().OpenDocument(
    std::string(KELVO_TEST_DATA_DIR "/checks/drc/clearance.brd"), cFileLocation(), odEditorMode);
  ASSERT_TRUE(first);
  cBoardEditorWindow window(first);
  ClearCommandQueue(window.GetQueue());
  oDrawing* drawing = first->GetDrawing();
  {
    // The limits span the full 32-bit range, so the check covers the whole board and not a part of
    // it.
    cDrcRun run(drawing->GetDesignRules(), drawing, drawing->GetSettings().GetLayerInfo().flags, INT32_MIN, INT32_MIN,
                INT32_MAX, INT32_MAX);
    ASSERT_TRUE(run.Run());
  }
  // Asserted, because without a finding the later checks for kept and forgotten errors would mean
  // nothing.
  ASSERT_EQ(list.GetErrorCount(false), 1);
  // The same board attached again keeps them; another board starts without them.
  window.SetDocument(first);
  ClearCommandQueue(window.GetQueue());
  EXPECT_EQ(list.GetErrorCount(false), 1);
  window.SetDocument(NewDocument("board"));
  ClearCommandQueue(window.GetQueue());
  EXPECT_EQ(list.GetErrorCount(false), 0);
}

TEST(EditorWindows, ABoardWindowTurningToAnotherDrawingEndsTheDesignBlockEdit)
{
  cControlPanel* panel = cControlPanel::Instance();
  cMessageAnswers answers;
  tLayoutKeys keys(QStringLiteral("Brd"));
  // The window may be deleted when the edit ends, and a QPointer then turns null where a plain
  // pointer would dangle.
  QPointer<cEditorWindow> schematicWindow = new cEditorWindow(wkSchematic);
  schematicWindow->SetDocument(NewDocument("schematic"));
  ClearCommandQueue(schematicWindow->GetQueue());
  auto* boardWindow = new cBoardEditorWindow(NewDocument("board"));
  ClearCommandQueue(boardWindow->GetQueue());
  auto* block = new oDesignblock;
  block->SetFileName(QStringLiteral("/blocks/amp.dbl"));
  ASSERT_TRUE(block->SetSchematic(schematicWindow->GetDrawing(), false));
  ASSERT_TRUE(block->AddDrawing(boardWindow->GetDrawing(), false));
  // Begins only after both drawings are in the block, so the panel gets an edit that involves the
  // schematic and the board window.
  panel->BeginDesignBlockEdit(block);

  // Its own drawing again: the edit goes on.
  boardWindow->SetDocument(boardWindow->GetDocument());
  EXPECT_EQ(panel->GetDesignBlockEdit(), block);

  boardWindow->SetDocument(NewDocument("board"));
  ClearCommandQueue(boardWindow->GetQueue());
  EXPECT_EQ(panel->GetDesignBlockEdit(), nullptr);
  // Carries out deletions posted with deleteLater now, since the test does not return to an event
  // loop that would do so.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(schematicWindow.isNull() || !schematicWindow->isVisible()) << "the block's other window went with it";
  EXPECT_FALSE(IsEditedForDesignBlock(boardWindow->GetDrawing()));
  delete boardWindow;
  // If the window has already been deleted, data() gives null and the delete does nothing.
  delete schematicWindow.data();
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('\n').toStdString();
}

TEST(EditorWindows, TurningToAnotherFileClosesTheOldFilesUpdateReport)
{
  cMessageAnswers answers;
  const ManagedRef first = OpenFixture("design.brd");
  ASSERT_TRUE(first);
  cEditorWindow window(wkBoard);
  window.SetDocument(first);
  ClearCommandQueue(window.GetQueue());
  // Taken while the first board is shown, as the report's name is still needed after the window
  // has turned away from it.
  const QString path = first->GetDrawing()->GetFilePath();
  QPointer<QWidget> report = OpenFileWindow(path + QStringLiteral(".rpt"), fwReadOnly, QStringLiteral("report"), nullptr);
  ASSERT_TRUE(report);
  // The same drawing again keeps its report.
  window.SetDocument(first);
  EXPECT_TRUE(FindTextWindow(path + QStringLiteral(".rpt")));
  window.SetDocument(NewDocument("board"));
  ClearCommandQueue(window.GetQueue());
  EXPECT_FALSE(FindTextWindow(path + QStringLiteral(".rpt")));
  // The tracked pointer shows that the report widget was destroyed, where the lookup alone would
  // also fail for one that was merely no longer listed.
  EXPECT_TRUE(report.isNull());
}

} // namespace EditorWindowsTest
