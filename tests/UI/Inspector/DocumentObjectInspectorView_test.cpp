// The "Inspector" dock of a board editor window: the page it shows follows the
// drawing's selection, made by clicks on the canvas or through the canvas's selection
// model; its own edits rebuild it once, at the last resume; and what is typed into its
// rows and its attribute table is written as one undo step, or refused with nothing
// changed. In a schematic window a selectable group's stand-in
// on the sheet brings the group's page. In a library window the dock applies only while
// a symbol or a package is edited.
#include "../../application/window_cleanup.h"
#include "../../commands/canvas_click.h"
#include "../../commands/edit_board.h"
#include "Document/DocumentSelection.h"
#include "UI/Inspector/DocumentObjectInspectorView.h"
#include "UI/Inspector/anypropertiesinspector.h"
#include "UI/Inspector/attributeeditor.h"
#include "UI/Inspector/groupitemseditor.h"
#include "UI/Inspector/multianypropertiesinspector.h"
#include "UI/Inspector/objectinspector.h"
#include "UI/Inspector/selectedobjectswidget.h"
#include "commands/commands.h"
#include "controls/iconset.h"
#include "dialogs/u_dialog.h"
#include "dialogs/widgets/foldwidget.h"
#include "editor/editorwindows.h"
#include "model/o_attribute.h"
#include "model/o_basegroup.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_schematicgroup.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/objecttypes.h"
#include "model/properties.h"
#include "u_ctrl/pulldownmenu.h"
#include "UI/ControlPanel/u_panel.h"

#include "file_contents.h"
#include "process_runner.h"
#include "attribute_cells.h"
#include "inspector_fixture.h"
#include "screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using EditBoard::tEditBoard;

// The board editor window with its dock; the pages it let go are deleted before the
// window.
struct tDockedBoard {
  // The board and its window are built in the initializer list, so the dock can be looked up in
  // the body. A failed lookup or cast leaves view null; the tests assert on it before they use it.
  explicit tDockedBoard(const char* text = EditBoard::BoardText()) : board(true, text)
  {
    view = dynamic_cast<cDocumentObjectInspectorView*>(board.drawing()->FindView("Inspector"));
  }
  // The body runs before the members are destroyed, so the window still exists while the old pages
  // are deleted. The event type is named because processEvents() does not deliver DeferredDelete
  // events.
  ~tDockedBoard() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Null both without a view and with a view that has no inspector. PageClass() turns that into
  // "none", so a wrong state fails as a readable string comparison instead of a crash.
  QWidget* Page() const { return view && view->GetInspector() ? view->GetInspector()->GetContent() : nullptr; }
  std::string PageClass() const { return Page() ? Page()->metaObject()->className() : "none"; }
  // An empty list has two causes: a page of another class, or a properties page with no objects.
  // Tests that care about the difference check PageClass() as well.
  QList<oAny*> PageObjects() const
  {
    auto* page = qobject_cast<cAnyPropertiesInspector*>(Page());
    return page ? page->GetObjects() : QList<oAny*>();
  }
  // A handled event, as the next mouse move of the user brings.
  void EventDone() { board.drawing()->NotifyObserversOfObject(cEvent(evNone)); }
  // The names come back oldest step first, so comparing with a list of one name checks both the
  // wording and that exactly one step was written.
  QStringList StepNames()
  {
    QStringList names;
    cUndoHandler& log = board.canvas().GetUndoHandler();
    // A step's text is split at tabs and its second field is the name: "a\tChanging Properties\tb"
    // gives "Changing Properties". A text without a tab would give an empty string, not the whole
    // text.
    for (int i = 0; i < log.GetStepCount(); ++i)
      names << log.GetStep(i)->text.section(QLatin1Char('\t'), 1, 1);
    return names;
  }
  // Undoes every step and redoes them, checking the board's text at each end.
  void ExpectUndoAndRedo(const QString& before, const QString& after)
  {
    cUndoHandler& log = board.canvas().GetUndoHandler();
    // The count is read once before anything is undone, so both loops run equally often and the
    // board ends in the state it came in with. With no steps at all, both comparisons look at the
    // current text and pass only if before equals after.
    const int steps = log.GetStepCount();
    for (int i = 0; i < steps; ++i)
      log.Undo(true);
    EXPECT_EQ(board.BoardXml(), before);
    for (int i = 0; i < steps; ++i)
      log.Redo(true);
    EXPECT_EQ(board.BoardXml(), after);
  }
  // The first editor of the kind on the shown page.
  template <class Editor> Editor* RowEditor(int kind) const
  {
    // The registry maps a property kind to the editors of its rows. Null means that the page is no
    // properties page, that it has no row of that kind, or that the row's first editor is of
    // another class than asked for.
    auto* page = qobject_cast<cAnyPropertiesInspector*>(Page());
    if (!page)
      return nullptr;
    // find() leaves the registry as it is when the kind is missing, and the check for an empty
    // list has to come before front(), which is undefined on an empty container.
    const auto found = page->GetRowRegistry().find(kind);
    if (found == page->GetRowRegistry().end() || found->second.empty())
      return nullptr;
    return dynamic_cast<Editor*>(found->second.front());
  }
  // Picks the entry of a list row as a click into the list does; false when it has none.
  bool Choose(int kind, const std::function<bool(const QString&)>& wanted)
  {
    // The first entry that the predicate accepts wins; later matches are not looked at. A missing
    // combo box and a list without a match both give false, so callers assert on the result.
    auto* combo = RowEditor<QComboBox>(kind);
    if (!combo)
      return false;
    for (int i = 0; i < combo->count(); ++i)
      if (wanted(combo->itemText(i))) {
        // A click into the list sends both.
        combo->setCurrentIndex(i);
        // QComboBox emits activated and textActivated only for a user's choice, not for
        // setCurrentIndex(), so a handler connected to them would never run without these two
        // lines. The combo box is read again after the first signal, so it has to outlive the edit
        // which that signal starts.
        emit combo->activated(i);
        emit combo->textActivated(combo->itemText(i));
        return true;
      }
    return false;
  }
  // The entry of that text, added to the list first when it has none, as a typed value is.
  bool ChooseText(int kind, const QString& text)
  {
    // findText() matches the whole text and its case by default, so "0.4" is not taken for "0.40"
    // and gets an entry of its own at the end of the list. Without a combo box nothing is added,
    // and Choose() then returns false.
    auto* combo = RowEditor<QComboBox>(kind);
    if (combo && combo->findText(text) < 0)
      combo->addItem(text);
    return Choose(kind, [&text](const QString& item) { return item == text; });
  }

  // Its messages are the ones that the board's answerer records.
  tEditBoard board;
  // Borrowed from the drawing and not deleted here. It is valid only as long as board lives.
  cDocumentObjectInspectorView* view = nullptr;
};

// A signal of three wires and a via, and nothing else on the board.
const char* WiresAndViaText()
{
  // The wires lie on layer 1 with gaps between them and the via stands apart at (40, 40), so
  // selecting everything gives exactly four objects of two types. The widths differ too: 0.25, 0.4
  // and 0.25.
  return R"xml(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="18" name="Vias" color="2" fill="1" visible="yes" active="yes"/>
<layer number="19" name="Unrouted" color="6" fill="1" visible="yes" active="yes"/>
<layer number="20" name="Dimension" color="24" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
</plain>
<libraries>
</libraries>
<designrules name="r">
<param name="layerSetup" value="(1*16)"/>
</designrules>
<elements>
</elements>
<signals>
<signal name="S1">
<wire x1="0" y1="20" x2="10" y2="20" width="0.25" layer="1"/>
<wire x1="20" y1="20" x2="30" y2="20" width="0.4" layer="1"/>
<wire x1="40" y1="20" x2="45" y2="20" width="0.25" layer="1"/>
<via x="40" y="40" extent="1-16" drill="0.8"/>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)xml";
}

// The program's icons, which a window and a page's buttons take when they are made; a
// screenshot of a test run on its own has them too.
bool LoadIcons()
{
  // The icons are looked for beside the program's binary, not beside the test's. Drawing one known
  // icon shows whether loading worked, since an icon that was not found gives a null pixmap.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  return !GetSvgIcon(QStringLiteral("FileOpen")).pixmap(20, 20).isNull();
}

// The schematic of two parts R1 and R2, members of the selectable group BLOCK, which
// the sheet shows by a stand-in of its own.
QString GroupedSchematicText()
{
  // QString::replace() changes nothing when its pattern is absent, and no error shows here. The
  // test that uses this text finds out later, when it looks up BLOCK and compares the group's
  // members.
  QString text = InspectorFixture::SchematicText();
  text.replace(QStringLiteral("<parts>\n"), QStringLiteral("<groups>\n<schematic_group name=\"BLOCK\"/>\n</groups>\n<parts>\n"));
  // An instance is recognised by its position directly followed by the closing "/>". So x="10.16"
  // y="10.16"/> becomes x="10.16" y="10.16" grouprefs="BLOCK"/>, and the same for the second
  // position.
  for (const char* at : {"x=\"10.16\" y=\"10.16\"", "x=\"30.48\" y=\"10.16\""})
    text.replace(QLatin1String(at) + QStringLiteral("/>"), QLatin1String(at) + QStringLiteral(" grouprefs=\"BLOCK\"/>"));
  return text;
}

// A schematic editor window with its dock, at its first sheet.
struct tDockedSchematic {
  explicit tDockedSchematic(const QString& text = GroupedSchematicText())
  {
    path = dir.filePath(QStringLiteral("dock.sch"));
    EXPECT_TRUE(WriteFileBytes(path, text.toUtf8()));
    // The document is opened from a real file in the temporary folder, and the reference kept in
    // the member holds it for as long as the window shows it.
    document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
    window = std::make_unique<cEditorWindow>(wkSchematic);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
    // Sheets are counted from 1 here. Editing one is requested by its ID, not by its number, and
    // is skipped when the schematic has no sheet.
    if (oSheet* first = drawing()->GetSchematic()->GetSheet(1))
      window->EditSheet(first->GetSheetID());
    // Cleared a second time, so that nothing the change of sheet may have queued is left when a
    // test types its first command.
    ClearCommandQueue(window->GetQueue());
    SetMillimetreView(window.get());
    view = dynamic_cast<cDocumentObjectInspectorView*>(drawing()->FindView("Inspector"));
  }
  ~tDockedSchematic()
  {
    // A command such as GROUP may still be running at the end of a test, so it is ended while its
    // window exists. Here the window goes before the deferred deletions are delivered, so objects
    // that its own destruction hands to deleteLater() are deleted as well.
    window->EndCommand(true);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  oDrawing* drawing() const { return window->GetDrawing(); }
  cDrawWindow& canvas() const { return *window->GetDrawWindow(); }
  QWidget* Page() const { return view && view->GetInspector() ? view->GetInspector()->GetContent() : nullptr; }
  std::string PageClass() const { return Page() ? Page()->metaObject()->className() : "none"; }
  QList<oAny*> PageObjects() const
  {
    auto* page = qobject_cast<cAnyPropertiesInspector*>(Page());
    return page ? page->GetObjects() : QList<oAny*>();
  }
  void EventDone() { drawing()->NotifyObserversOfObject(cEvent(evNone)); }
  QString Xml() const { return EditBoard::XmlOf(drawing()->GetSchematic()); }
  oInstance* Instance(const char* part) const
  {
    return drawing()->GetSchematic()->GetSheet(1)->FindInstanceByPartName(QLatin1String(part));
  }

  // Members are destroyed from the last to the first: the window, already reset by the destructor,
  // then the document reference, then the folder with the file. The answerer is declared first and
  // so goes last, which keeps it in place while everything else closes.
  cMessageAnswers answers;
  QTemporaryDir dir;
  QString path;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;
  cDocumentObjectInspectorView* view = nullptr;
};

} // namespace

// Both ways pass through the same three states: R1 alone, R1 with R2, then nothing. After each
// step the page's class, its objects and the observer's clean state are checked, so a click and a
// call to the model must have the same effect on the dock.
TEST(InspectorDock, TheSelectionByClicksOrByTheModelPicksThePage)
{
  struct tStep {
    std::function<void(tDockedBoard&)> act;
    const char* page;
    std::vector<const char*> objects;
  };
  const struct {
    const char* how;
    std::vector<tStep> steps;
  } ways[] = {
      {"canvas clicks",
       {{[](tDockedBoard& d) {
           d.board.Type(QStringLiteral("GROUP"));
           // R1 stands at (10, 20) and R2 at (30, 20). The click with Control adds R2 to the
           // selection, and the last click, at (45, 45), hits no object and empties it.
           d.board.ClickAt(10, 20);
         },
         "cSingleAnyPropertiesInspector",
         {"R1"}},
        {[](tDockedBoard& d) { d.board.ClickAt(30, 20, Qt::LeftButton, Qt::ControlModifier); },
         "cMultiAnyPropertiesInspector",
         {"R1", "R2"}},
        {[](tDockedBoard& d) { d.board.ClickAt(45, 45); }, "cDrawingInspector", {}}}},
      {"the selection model",
       {{[](tDockedBoard& d) {
           d.board.canvas().GetSelectionModel()->Select(d.board.Element("R1"));
           d.EventDone();
         },
         "cSingleAnyPropertiesInspector",
         {"R1"}},
        {[](tDockedBoard& d) {
           // Select() adds to what is selected: R1 is still expected on the page after this call.
           // Unlike the clicks, a change through the model is followed by EventDone(), since the
           // dock looks at the selection when an event has been handled.
           d.board.canvas().GetSelectionModel()->Select(d.board.Element("R2"));
           d.EventDone();
         },
         "cMultiAnyPropertiesInspector",
         {"R1", "R2"}},
        {[](tDockedBoard& d) {
           d.board.canvas().GetSelectionModel()->ClearSelection();
           d.EventDone();
         },
         "cDrawingInspector",
         {}}}},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    // Each way gets a board of its own, so the second one starts without the selection and the
    // undo steps of the first.
    tDockedBoard docked;
    ASSERT_NE(docked.view, nullptr);
    ASSERT_NE(docked.view->GetObserver(), nullptr);
    EXPECT_EQ(docked.view->GetObserver()->GetKind(), okObjectInspectorSelection);
    EXPECT_EQ(docked.PageClass(), "cDrawingInspector") << "nothing is selected at first";
    for (const tStep& step : way.steps) {
      SCOPED_TRACE(step.page);
      step.act(docked);
      EXPECT_EQ(docked.PageClass(), step.page);
      QStringList names;
      for (oAny* object : docked.PageObjects())
        names << object->GetName();
      // The page's objects may come in any order, so their names are sorted first: "R2", "R1"
      // becomes "R1", "R2". Only this side is sorted, so the names in the table have to be written
      // in sorted order.
      names.sort();
      QStringList expected;
      for (const char* name : step.objects)
        expected << QLatin1String(name);
      EXPECT_EQ(names, expected);
      EXPECT_FALSE(docked.view->GetObserver()->IsDirty());
    }
  }
}

// Suspensions are counted. Two calls give a depth of 2, the first resume brings it to 1 and
// changes nothing, and the second brings it to 0 and does the rebuild that the click asked for in
// between.
TEST(InspectorDock, AChangeWhileSuspendedRebuildsOnceAtTheLastResume)
{
  tDockedBoard docked;
  ASSERT_NE(docked.view, nullptr);
  docked.board.Type(QStringLiteral("GROUP"));
  docked.view->SuspendUpdates();
  docked.view->SuspendUpdates();
  // A QPointer becomes null when its widget is deleted. If the dock dropped this page too early,
  // the comparisons below would fail instead of reading a dangling pointer.
  QPointer<QWidget> before = docked.Page();
  docked.board.ClickAt(10, 20);
  EXPECT_EQ(docked.Page(), before.data()) << "no rebuild while suspended";
  EXPECT_TRUE(docked.view->GetObserver()->IsDirty());

  docked.view->ResumeUpdates();
  EXPECT_EQ(docked.Page(), before.data()) << "not at the inner resume";
  docked.view->ResumeUpdates();
  EXPECT_EQ(docked.PageClass(), "cSingleAnyPropertiesInspector");
  QPointer<QWidget> rebuilt = docked.Page();

  // An unmatched resume finds nothing new; the count stays at 0.
  docked.view->ResumeUpdates();
  // Were the depth to fall to -1 here, the next suspend would only bring it back to 0 and updates
  // would go on during an edit.
  EXPECT_EQ(docked.view->GetObserver()->GetSuspensionDepth(), 0);
  docked.EventDone();
  EXPECT_EQ(docked.Page(), rebuilt.data()) << "an unchanged selection keeps its page";
}

// With two objects selected, one is deleted by a command and not through the dock. The page has to
// drop its pointer to R1 and change from the class for several objects to the one for a single
// object.
TEST(InspectorDock, DeletingASelectedObjectShowsWhatIsLeftAfterTheStep)
{
  tDockedBoard docked;
  ASSERT_NE(docked.view, nullptr);
  docked.board.Type(QStringLiteral("GROUP"));
  docked.board.ClickAt(10, 20);
  docked.board.ClickAt(30, 20, Qt::LeftButton, Qt::ControlModifier);
  ASSERT_EQ(docked.PageClass(), "cMultiAnyPropertiesInspector");
  // The whole command with its position is typed at once, so it picks R1 by the point (10, 20) and
  // needs no click. The check after it makes sure that R1 is really gone before the page is
  // judged.
  docked.board.Type(QStringLiteral("DELETE (10 20);"));
  ASSERT_EQ(docked.board.Element("R1"), nullptr);
  EXPECT_EQ(docked.PageClass(), "cSingleAnyPropertiesInspector");
  EXPECT_EQ(docked.PageObjects(), QList<oAny*>{docked.board.Element("R2")});
}

TEST(InspectorDock, ARowEditOfOneWireIsOneStep)
{
  tDockedBoard docked;
  ASSERT_NE(docked.view, nullptr);
  // WireFrom() finds the wire by its starting point (11, 20), while the click below lands further
  // along it, at (20, 20). The assertion on PageObjects() confirms that both mean the same wire.
  oWire* track = docked.board.WireFrom(docked.board.Signal("S1"), 11, 20);
  ASSERT_NE(track, nullptr);
  docked.board.Type(QStringLiteral("GROUP"));
  docked.board.ClickAt(20, 20);
  ASSERT_EQ(docked.PageObjects(), QList<oAny*>{track});
  const QString before = docked.board.BoardXml();
  // A wire that is not selected serves as the control: its text is kept and compared after the
  // edit, which shows that the new width reached only the selected one.
  const QString otherWire = EditBoard::XmlOf(docked.board.WireFrom(5, 5));
  QPointer<QWidget> page = docked.Page();

  ASSERT_TRUE(docked.ChooseText(pkWidth, QStringLiteral("0.4")));
  EXPECT_EQ(track->width, EditBoard::Mm(0.4));
  EXPECT_EQ(EditBoard::XmlOf(docked.board.WireFrom(5, 5)), otherWire);
  EXPECT_EQ(docked.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  // Each suspend during the edit must have been matched by a resume. A depth left above 0 would
  // keep the dock from rebuilding for later selections.
  EXPECT_EQ(docked.view->GetObserver()->GetSuspensionDepth(), 0);
  EXPECT_EQ(docked.Page(), page.data()) << "its own edit leaves the selection and the page";
  // The current text is taken as the "after" state when the argument is evaluated, which is before
  // the helper undoes anything.
  docked.ExpectUndoAndRedo(before, docked.board.BoardXml());
  EXPECT_TRUE(docked.board.answers.Messages().isEmpty());
}

TEST(InspectorDock, ALayerForThreeWiresWithTheViasUntickedLeavesTheVia)
{
  tDockedBoard docked(WiresAndViaText());
  ASSERT_NE(docked.view, nullptr);
  docked.board.Type(QStringLiteral("GROUP ALL;"));
  docked.EventDone();
  ASSERT_EQ(docked.PageClass(), "cMultiAnyPropertiesInspector");
  auto* page = qobject_cast<cMultiAnyPropertiesInspector*>(docked.Page());
  ASSERT_EQ(page->GetObjectCount(), 4);
  ASSERT_NE(page->GetTypeBox(otVia), nullptr);
  // Unticking a type leaves its objects selected but takes them out of the edit. The via therefore
  // still counts among the four objects, and yet it must not change.
  page->GetTypeBox(otVia)->setChecked(false);
  const QString before = docked.board.BoardXml();
  oAny* via = nullptr;
  QList<oWire*> wires;
  // The iterator wants a list it may change while GetChildren() gives a constant one, hence the
  // cast. The loop only reads the children, sorting them into the one via and the wires.
  for (cObjectListIterator it(const_cast<cObjectList&>(docked.board.Signal("S1")->GetChildren())); oAny* child = it.Current(); it.Next()) {
    if (child->ToVia())
      via = child;
    if (oWire* wire = child->ToWire())
      wires << wire;
  }
  ASSERT_TRUE(via);
  ASSERT_EQ(wires.size(), 3);
  const QString viaXml = EditBoard::XmlOf(via);

  // An entry starts with the layer's number, possibly padded. After trimming, "16 Bottom" matches,
  // while the space in the pattern keeps out "1 Top" as well as a number such as 160.
  ASSERT_TRUE(docked.Choose(pkLayer, [](const QString& text) { return text.trimmed().startsWith(QLatin1String("16 ")); }));
  for (oWire* wire : wires)
    EXPECT_EQ(wire->GetLayer(), 16);
  EXPECT_EQ(EditBoard::XmlOf(via), viaXml);
  EXPECT_EQ(docked.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  docked.ExpectUndoAndRedo(before, docked.board.BoardXml());
  EXPECT_TRUE(docked.board.answers.Messages().isEmpty());
}

TEST(InspectorDock, ALibraryHidesTheDockForADeviceSetAndShowsItForASymbolOrPackage)
{
  QTemporaryDir folder;
  // The test opens a copy in a temporary folder, so the library among the test data stays as it is
  // whatever the window writes.
  const QString path = folder.filePath(QStringLiteral("contents.lbr"));
  ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/editor/data/contents.lbr"))));
  auto* window = qobject_cast<cLibraryEditorWindow*>(OpenFileWindow(cControlPanel::Instance(), path, 0, true));
  ASSERT_TRUE(window);
  ClearCommandQueue(window->GetQueue());
  auto* view = dynamic_cast<cDocumentObjectInspectorView*>(window->FindDocumentPanel(QStringLiteral("Inspector")));
  ASSERT_TRUE(view);
  // The window fills its menus afresh for each kind of edited object.
  const auto toggles = [&] {
    // Counts how often the dock's toggle action is in the View menu: 0 is not offered, 1 is
    // offered, and 2 would mean that refilling the menu added it again. A missing menu gives -1,
    // which matches no expected value.
    QMenu* menu = window->GetPulldownMenu()->GetMenu(cPulldownMenu::msView);
    return menu ? menu->actions().count(view->toggleViewAction()) : -1;
  };
  EXPECT_FALSE(view->isVisible()) << "the overview has nothing to inspect";
  EXPECT_EQ(toggles(), 0);

  // The order makes the dock change state at each step after the first: hidden, shown, hidden,
  // shown. The second visit to the device set matters because only there does the dock have to go
  // away after being visible.
  const struct {
    const char* what;
    std::function<bool()> edit;
    bool shown;
    int toggles;
  } steps[] = {
      {"a device set", [&] { return window->EditDeviceSet(QStringLiteral("A")); }, false, 0},
      {"a symbol", [&] { return window->EditSymbol(QStringLiteral("A1")); }, true, 1},
      {"a device set again", [&] { return window->EditDeviceSet(QStringLiteral("A")); }, false, 0},
      {"a package", [&] { return window->EditFootprint(QStringLiteral("SO8")); }, true, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(step.edit());
    ClearCommandQueue(window->GetQueue());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->IsAvailable(), step.shown);
    EXPECT_EQ(view->isVisible(), step.shown);
    // Being hidden by the kind of edited object is kept apart from being closed by the user. Since
    // the wish stays true throughout, the dock comes back by itself with the symbol and the
    // package.
    EXPECT_TRUE(view->IsVisibilityRequested()) << "the user's wish stays";
    EXPECT_EQ(toggles(), step.toggles) << "offered while it applies, once";
    ASSERT_TRUE(view->GetInspector());
    EXPECT_STREQ(view->GetInspector()->GetContent()->metaObject()->className(), "cDrawingInspector");
  }
  // The window was opened through the control panel and no local object owns it, so it is closed
  // here by hand. The deferred deletions are delivered afterwards, before the temporary folder
  // goes out of scope.
  CloseEditorWindowsAndPanel();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(InspectorDock, ScreenshotOfTheBoardWindowWithAnElementInTheDock)
{
  // R1 with two attributes of its own, so that the unfolded table has rows to show.
  std::string text = EditBoard::BoardText();
  const std::string r1 = R"(value="10k" x="10" y="20"/>)";
  // Checked before the replacement because std::string::replace() throws when it is given npos as
  // its position. The self-closing tag of R1 is opened up to take the attributes as children, so a
  // closing tag has to follow them.
  ASSERT_NE(text.find(r1), std::string::npos);
  text.replace(text.find(r1), r1.size(),
               R"(value="10k" x="10" y="20">
<attribute name="MPN" value="RC0805FR-0710KL" x="10" y="18" size="1.27" layer="27" display="off"/>
<attribute name="TOLERANCE" value="1%" x="10" y="17" size="1.27" layer="27" display="off"/>
</element>)");
  ASSERT_TRUE(LoadIcons());
  tDockedBoard docked(text.c_str());
  ASSERT_NE(docked.view, nullptr);
  docked.board.Type(QStringLiteral("GROUP"));
  docked.board.ClickAt(10, 20);
  ASSERT_EQ(docked.PageObjects(), QList<oAny*>{docked.board.Element("R1")});
  auto* page = qobject_cast<cAnyPropertiesInspector*>(docked.Page());
  ASSERT_NE(page, nullptr);
  QStringList sections;
  for (const cFoldWidget* fold : page->findChildren<cFoldWidget*>())
    sections << fold->GetTitleLabel()->text();
  EXPECT_TRUE(sections.contains(QStringLiteral("<b>Quick Actions</b>"))) << sections.join(QLatin1Char(' ')).toStdString();
  cInspectorAttributeEditor* attributes = page->findChild<cInspectorAttributeEditor*>();
  ASSERT_NE(attributes, nullptr);
  // The section is found by its title, which is rich text, so the tags are part of the comparison.
  // It is unfolded so that the attribute rows are visible in the picture.
  for (cFoldWidget* fold : page->findChildren<cFoldWidget*>())
    if (fold->GetTitleLabel()->text() == QLatin1String("<b>Attributes</b>"))
      fold->SetFolded(false);
  QStringList names;
  for (int row = 0; row < attributes->GetModel()->rowCount(); ++row)
    names << attributes->GetModel()->index(row, 0).data().toString();
  EXPECT_TRUE(names.contains(QStringLiteral("MPN")) && names.contains(QStringLiteral("TOLERANCE"))) << names.join(QLatin1Char(' ')).toStdString();
  // A fixed size keeps the picture independent of the window's default size, and raise() brings
  // the dock to the front in case it shares its place with others as a tab.
  docked.board.window->resize(1280, 860);
  docked.view->show();
  docked.view->raise();
  QCoreApplication::processEvents();
  const QImage picture = SaveScreenshot(docked.board.window.get(), QStringLiteral("inspector-dock-board-element"));
  EXPECT_GT(CountInk(picture), 0);
}

TEST(InspectorDock, OptionsRebuildTheSamePageAndWithoutADocumentNothingReachesTheDock)
{
  tDockedBoard docked;
  ASSERT_NE(docked.view, nullptr);
  docked.board.Type(QStringLiteral("GROUP"));
  docked.board.ClickAt(10, 20);
  QPointer<QWidget> page = docked.Page();
  ASSERT_EQ(docked.PageObjects(), QList<oAny*>{docked.board.Element("R1")});

  // The notice only marks the observer as dirty. The page is replaced at the next handled event,
  // which is why the two are checked one after the other.
  docked.board.drawing()->GetObserverManager()->NotifySettingsChanged(nullptr);
  EXPECT_TRUE(docked.view->GetObserver()->IsDirty());
  docked.EventDone();
  // This holds whether the old page still waits for its deletion or is already gone: in the second
  // case the QPointer is null and the new page is not.
  EXPECT_NE(docked.Page(), page.data()) << "changed options rebuild the page";
  EXPECT_EQ(docked.PageObjects(), QList<oAny*>{docked.board.Element("R1")});

  // Kept in a local because the view is about to be detached from it, and the same document is
  // needed to attach the view again below.
  IDesignDocument* document = docked.view->GetDocument();
  docked.view->SetDocument(nullptr);
  EXPECT_EQ(docked.view->GetObserver(), nullptr);
  EXPECT_EQ(docked.PageClass(), "cInspector");
  // The click still changes the drawing's selection to R1 and R2; only the dock does not hear of
  // it. That selection is what the new observer finds after the document is set again.
  docked.board.ClickAt(30, 20, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(docked.PageClass(), "cInspector") << "no observer, no rebuild";

  docked.view->SetDocument(document);
  // Setting the document brings up the drawing's page first, although two objects are selected.
  // The selection is taken up only with the next handled event.
  EXPECT_EQ(docked.PageClass(), "cDrawingInspector");
  ASSERT_NE(docked.view->GetObserver(), nullptr);
  docked.EventDone();
  EXPECT_EQ(docked.PageClass(), "cMultiAnyPropertiesInspector") << "a new observer starts afresh";
}

TEST(InspectorDock, ASheetGroupStandsForItsGroupInASchematicWindow)
{
  const struct {
    const char* how;
    std::function<void(tDockedSchematic&, oSheetGroup*)> select;
  } ways[] = {
      {"a click on the group's boundary",
       [](tDockedSchematic& d, oSheetGroup* standIn) {
         // Corners 1 and 2 are the ends of the left side. Their y values are added in 64 bits so
         // that the sum cannot overflow, and 320000 units make a millimetre: 3200000 and 9600000
         // give 6400000, which is 20 mm.
         tPoint corners[4];
         standIn->GetGroup()->GetCorners(corners);
         TypeCommandLine(d.window.get(), QStringLiteral("GROUP"));
         // The middle of the left side.
         ClickAtMillimetres(d.window.get(), corners[1].x / 320000.0, (int64_t(corners[1].y) + corners[2].y) / 2 / 320000.0);
       }},
      {"the selection model",
       [](tDockedSchematic& d, oSheetGroup* standIn) {
         d.canvas().GetSelectionModel()->Select(standIn);
         d.EventDone();
       }},
  };
  ASSERT_TRUE(LoadIcons()) << "for the screenshot";
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    tDockedSchematic docked;
    ASSERT_NE(docked.view, nullptr);
    oAny* found = docked.drawing()->GetSchematic()->FindGroup(QStringLiteral("BLOCK"));
    // FindGroup() returns the general object type, so the result is converted. Null covers both a
    // group that was not found and one of another kind.
    oSchematicGroup* group = found ? found->ToSchematicGroup() : nullptr;
    ASSERT_NE(group, nullptr);
    oSheetGroup* standIn = group->GetSheetGroup();
    ASSERT_NE(standIn, nullptr) << "a selectable group with members shows on its sheet";
    EXPECT_TRUE(docked.view->IsAvailable());
    EXPECT_EQ(docked.PageClass(), "cDrawingInspector");

    way.select(docked, standIn);
    const cSelectionSet selected = docked.drawing()->GetSelection()->CopyObjects();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(*selected.begin(), static_cast<oAny*>(group)) << "the drawing takes the group for its stand-in";
    EXPECT_EQ(docked.PageClass(), "cSingleAnyPropertiesInspector");
    EXPECT_EQ(docked.PageObjects(), QList<oAny*>{group}) << "the page is the group's, not its stand-in's";
    auto* members = docked.Page()->findChild<cInspectorGroupItemsEditor*>();
    ASSERT_NE(members, nullptr);
    // The members are the instances on the sheet, not the parts. They are compared as sets, so
    // their order plays no role.
    EXPECT_EQ(members->GetModel()->GetMembers(), (QSet<oAny*>{docked.Instance("R1"), docked.Instance("R2")}));
    // The loop variable is a reference into the table, so comparing addresses tells which way is
    // running. Only the second one takes the picture, which avoids writing the same file twice.
    if (&way == &ways[1]) {
      docked.window->resize(1280, 860);
      docked.view->show();
      docked.view->raise();
      QCoreApplication::processEvents();
      const QImage picture = SaveScreenshot(docked.window.get(), QStringLiteral("inspector-dock-schematic-group"));
      EXPECT_GT(CountInk(picture), 0);
    }

    docked.canvas().GetSelectionModel()->ClearSelection();
    docked.EventDone();
    EXPECT_EQ(docked.PageClass(), "cDrawingInspector");
    EXPECT_TRUE(docked.answers.Messages().isEmpty()) << docked.answers.Texts().join(QLatin1Char('\n')).toStdString();
  }
}

namespace {

// The board of the dock's tests with a third element, R3, and, when asked, R1's own
// attribute MPN. An element's attributes are its children: selected through the
// selection model, they join the selection with it.
std::string ThreeElementsText(bool mpn)
{
  // The checks in here are EXPECT and not ASSERT because a function that returns a value cannot
  // use ASSERT, which leaves with a plain return. R1's text is searched for again at its
  // replacement, so the shift caused by inserting R3 does no harm.
  std::string text = EditBoard::BoardText();
  const std::string r2 = R"(<element name="R2" library="fix" package="R0805" smashed="yes" value="22k" x="30" y="20"/>)";
  const std::string r1 = R"(value="10k" x="10" y="20"/>)";
  EXPECT_NE(text.find(r2), std::string::npos);
  EXPECT_NE(text.find(r1), std::string::npos);
  text.replace(text.find(r2), r2.size(),
               r2 + "\n" + R"(<element name="R3" library="fix" package="R0805" smashed="yes" value="47k" x="40" y="40"/>)");
  if (mpn)
    text.replace(text.find(r1), r1.size(), R"(value="10k" x="10" y="20">
<attribute name="MPN" value="RC0805" x="10" y="18" size="1.27" layer="27" display="off"/>
</element>)");
  return text;
}

// The attribute table of the dock's page, its section unfolded as the user does first.
cInspectorAttributeEditor* OpenAttributes(QWidget* page)
{
  auto* inspector = qobject_cast<cAnyPropertiesInspector*>(page);
  if (!inspector)
    return nullptr;
  // Toggle() is called only on a folded section; otherwise a second call for the same page would
  // close it again. Tests call this function anew after an edit, because the page and its editor
  // may have been rebuilt.
  if (cFoldWidget* fold = inspector->GetAttributesFold(); fold && fold->IsFolded())
    fold->Toggle();
  QCoreApplication::processEvents();
  return inspector->GetAttributeEditor();
}

} // namespace

TEST(InspectorDock, TheInputRowAddsAnAttributeToThreeSelectedElementsInOneStep)
{
  const std::string text = ThreeElementsText(false);
  tDockedBoard docked(text.c_str());
  ASSERT_NE(docked.view, nullptr);
  docked.board.window->show();
  // Keyboard focus belongs to the active window, and the check of focusWidget() further down needs
  // this one to be it.
  QApplication::setActiveWindow(docked.board.window.get());
  const QList<oAny*> elements{docked.board.Element("R1"), docked.board.Element("R2"), docked.board.Element("R3")};
  for (oAny* element : elements) {
    ASSERT_NE(element, nullptr);
    docked.board.canvas().GetSelectionModel()->Select(element);
  }
  docked.EventDone();
  ASSERT_EQ(docked.PageClass(), "cMultiAnyPropertiesInspector");
  QPointer<QWidget> page = docked.Page();
  cInspectorAttributeEditor* editor = OpenAttributes(page);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(AttributeCells::Rows(editor), QStringList());
  const QString before = docked.board.BoardXml();

  // Typed in lower case on purpose: the attribute is looked up as "ABC" below, so the name must
  // have been put into capitals on its way to the elements.
  QTest::keyClicks(editor->GetNameEdit(), QStringLiteral("abc"));
  QTest::keyClicks(editor->GetValueEdit(), QStringLiteral("1"));
  // findText() gives -1 when there is no such entry, and the box would then show none. The
  // assertion after it catches that before the button is clicked.
  editor->GetDisplayBox()->setCurrentIndex(editor->GetDisplayBox()->findText(QStringLiteral("both")));
  ASSERT_EQ(editor->GetDisplayBox()->currentText(), QStringLiteral("both"));
  QTest::mouseClick(editor->GetAddButton(), Qt::LeftButton);

  for (oAny* element : elements) {
    const std::vector<oAttribute*> added = FindAttributeChildren(element, QStringLiteral("ABC"));
    // Exactly one attribute for each element: none would mean that an element was left out, two
    // that it was handled twice.
    ASSERT_EQ(added.size(), 1u) << element->GetName().toStdString();
    EXPECT_EQ(added.front()->GetOwnValue(), QStringLiteral("1"));
    EXPECT_EQ(added.front()->GetDisplay(), adBoth);
  }
  EXPECT_EQ(docked.StepNames(), QStringList{QStringLiteral("Adding Attribute")});
  // An assertion and not an expectation, because the lines below go on using the editor that was
  // taken from this page. If the page had been replaced, that pointer might no longer be valid.
  ASSERT_EQ(docked.Page(), page.data()) << "the dock keeps the page its own edit came from";
  EXPECT_EQ(AttributeCells::Rows(editor), QStringList{"ABC=1"});
  EXPECT_TRUE(editor->GetNameEdit()->text().isEmpty());
  EXPECT_TRUE(editor->GetValueEdit()->text().isEmpty());
  // Both fields are empty and the focus is back on the name, so the next attribute can be typed
  // straight away.
  EXPECT_EQ(QApplication::focusWidget(), editor->GetNameEdit());
  EXPECT_EQ(docked.view->GetObserver()->GetSuspensionDepth(), 0);
  docked.ExpectUndoAndRedo(before, docked.board.BoardXml());
  EXPECT_TRUE(docked.board.answers.Messages().isEmpty()) << docked.board.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(InspectorDock, RenamingAnElementsAttributeToAReservedNameChangesNothing)
{
  const std::string text = ThreeElementsText(true);
  tDockedBoard docked(text.c_str());
  ASSERT_NE(docked.view, nullptr);
  docked.board.window->show();
  QApplication::setActiveWindow(docked.board.window.get());
  docked.board.Type(QStringLiteral("GROUP"));
  docked.board.ClickAt(10, 20);
  ASSERT_EQ(docked.PageObjects(), QList<oAny*>{docked.board.Element("R1")});
  cInspectorAttributeEditor* editor = OpenAttributes(docked.Page());
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(AttributeCells::Rows(editor), QStringList{"MPN=RC0805"});
  const QString before = docked.board.BoardXml();

  // Column 0 is the attribute's name and column 1 its value. A refusal has to leave one message,
  // the same board text and no undo step, and the table must go back to showing MPN.
  AttributeCells::EditCell(editor, QStringLiteral("MPN"), 0, QStringLiteral("NAME"));
  EXPECT_EQ(docked.board.answers.Texts(), QStringList{QStringLiteral("Reserved attribute name: 'NAME'")});
  EXPECT_EQ(docked.board.BoardXml(), before);
  EXPECT_EQ(docked.StepNames(), QStringList());
  EXPECT_EQ(AttributeCells::Rows(OpenAttributes(docked.Page())), QStringList{"MPN=RC0805"});
}

TEST(InspectorDock, AValueTypedIntoTheRowOfTwoSchematicPartsGivesBothThatValueInOneStep)
{
  QString text = InspectorFixture::SchematicText();
  // The attribute X is given to the parts, not to their instances on the sheet, with the value 1
  // for R1 and 2 for R2. The check before each replacement is needed because QString::replace()
  // does nothing without a match.
  for (const auto& part : {std::pair<const char*, const char*>{"R1", "1"}, {"R2", "2"}}) {
    const QString plain = QStringLiteral("<part name=\"%1\" library=\"lib\" deviceset=\"R\" device=\"-Q\"/>").arg(QLatin1String(part.first));
    ASSERT_TRUE(text.contains(plain));
    text.replace(plain, QStringLiteral("<part name=\"%1\" library=\"lib\" deviceset=\"R\" device=\"-Q\">"
                                       "<attribute name=\"X\" value=\"%2\"/></part>")
                            .arg(QLatin1String(part.first), QLatin1String(part.second)));
  }
  tDockedSchematic docked(text);
  ASSERT_NE(docked.view, nullptr);
  oInstance* r1 = docked.Instance("R1");
  oInstance* r2 = docked.Instance("R2");
  ASSERT_TRUE(r1 && r2);
  TypeCommandLine(docked.window.get(), QStringLiteral("GROUP"));
  ClickAtMillimetres(docked.window.get(), 10.16, 10.16);
  ASSERT_EQ(docked.PageObjects(), QList<oAny*>{r1});
  docked.canvas().GetSelectionModel()->Select(r2);
  docked.EventDone();
  ASSERT_EQ(docked.PageClass(), "cMultiAnyPropertiesInspector");
  cInspectorAttributeEditor* editor = OpenAttributes(docked.Page());
  ASSERT_NE(editor, nullptr);
  // X exists in both parts, so it gets one common row. Its values 1 and 2 differ and the cell
  // stays empty; after the edit both are 3 and the row reads "X=3".
  ASSERT_EQ(AttributeCells::Rows(editor), QStringList{"X="}) << "differing values show empty";
  const QString before = docked.Xml();

  AttributeCells::EditCell(editor, QStringLiteral("X"), 1, QStringLiteral("3"));
  EXPECT_EQ(r1->GetPart()->GetAttribute(QStringLiteral("X"), true), QStringLiteral("3"));
  EXPECT_EQ(r2->GetPart()->GetAttribute(QStringLiteral("X"), true), QStringLiteral("3"));
  cUndoHandler& log = docked.canvas().GetUndoHandler();
  // Two parts are changed but only one step may be written, so a single undo below has to restore
  // both. The assertion also guards the access to step 0.
  ASSERT_EQ(log.GetStepCount(), 1);
  EXPECT_EQ(log.GetStep(0)->text.section(QLatin1Char('\t'), 1, 1), QStringLiteral("Changing Attributes"));
  EXPECT_EQ(AttributeCells::Rows(OpenAttributes(docked.Page())), QStringList{"X=3"});
  const QString after = docked.Xml();
  log.Undo(true);
  EXPECT_EQ(docked.Xml(), before);
  log.Redo(true);
  EXPECT_EQ(docked.Xml(), after);
  EXPECT_TRUE(docked.answers.Messages().isEmpty()) << docked.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(InspectorDock, TheSelectableBoxOfABoardGroupWritesTheFlagInOneStep)
{
  std::string text = EditBoard::BoardText();
  const std::string elements = "<elements>\n";
  const std::string r1 = R"(value="10k" x="10" y="20"/>)";
  ASSERT_NE(text.find(elements), std::string::npos);
  // The group is declared ahead of the elements, and R1 then refers to it by name. Without such a
  // reference G1 would have no member.
  text.replace(text.find(elements), elements.size(), "<groups>\n<board_group name=\"G1\"/>\n</groups>\n" + elements);
  text.replace(text.find(r1), r1.size(), R"(value="10k" x="10" y="20" grouprefs="G1"/>)");
  tDockedBoard docked(text.c_str());
  ASSERT_NE(docked.view, nullptr);
  oAny* found = docked.board.board()->FindGroup(QStringLiteral("G1"));
  oBaseGroup* group = found ? found->ToBaseGroup() : nullptr;
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(group->IsSelectable());
  docked.board.canvas().GetSelectionModel()->Select(group);
  docked.EventDone();
  ASSERT_EQ(docked.PageObjects(), QList<oAny*>{group});
  const QString before = docked.board.BoardXml();
  // A selectable group is written without the attribute, since that is the default. Only the value
  // "no" appears in the text, which is what the check after the click looks for.
  ASSERT_TRUE(before.contains(QLatin1String("<board_group name=\"G1\"/>")));

  auto* box = docked.RowEditor<cCheckBox>(pkGroupSelectable);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isChecked());
  // click() acts like the user's mouse button: it switches the box and emits clicked(), which
  // setChecked() would not do.
  box->click();
  EXPECT_FALSE(group->IsSelectable());
  const QString after = docked.board.BoardXml();
  EXPECT_TRUE(after.contains(QLatin1String("<board_group name=\"G1\" selectable=\"no\"/>")))
      << InspectorFixture::NewLines(before, after);
  EXPECT_EQ(docked.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  EXPECT_EQ(docked.view->GetObserver()->GetSuspensionDepth(), 0);
  docked.ExpectUndoAndRedo(before, after);
  EXPECT_TRUE(docked.board.answers.Messages().isEmpty()) << docked.board.answers.Texts().join(QLatin1Char('\n')).toStdString();
}
