// The attribute table of the inspector pages: which attributes it lists for one and
// for several objects and where it says they come from, and every edit made in it as
// the user makes it (in-place cells, the input row, the "Delete" menu), each reaching
// the drawing as one named step that undoes and redoes to the same file, or refused
// with nothing changed.
#include "UI/Inspector/attributeeditor.h"

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "UI/Inspector/anypropertiesinspector.h"
#include "UI/Inspector/inspector.h"
#include "dialogs/widgets/foldwidget.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_part.h"

#include "../../application/window_cleanup.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "attribute_cells.h"
#include "inspector_fixture.h"
#include "message_answers.h"
#include "qt_print.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace attributeeditor_test {
namespace {

using namespace InspectorFixture;

// The board with E2 holding the attributes given (name, value) in place of its X = 1.
QString BoardWithE2Attributes(const QList<QPair<QString, QString>>& attributes)
{
  // The attributes share one position, size, layer and rotation; name and value alone differ. An
  // empty list leaves lines empty, so E2 ends up with no attribute at all.
  QString lines;
  // Name and value are put into the XML unescaped, so callers pass text that needs no escaping.
  // The two-argument arg() fills both places in one pass, so a value that itself holds "%1" is not
  // filled a second time.
  for (const auto& attribute : attributes)
    lines += QStringLiteral("<attribute name=\"%1\" value=\"%2\" x=\"20\" y=\"10\" size=\"1.27\" layer=\"28\" "
                            "rot=\"MR0\" display=\"off\"/>\n")
                 .arg(attribute.first, attribute.second);
  QString text = BoardText();
  const QString original = QStringLiteral("<attribute name=\"X\" value=\"1\" x=\"20\" y=\"10\" size=\"1.27\" "
                                          "layer=\"28\" rot=\"MR0\" display=\"off\"/>\n");
  // QString::replace does nothing when the text is not found. Without this check a change to
  // BoardText() would let the tests run on a board that still has the plain X = 1, and they would
  // fail far from the cause.
  EXPECT_TRUE(text.contains(original));
  return text.replace(original, lines);
}

QString BoardWithE2XAndY()
{
  // The table sorts names from Z to A, so tests on this board expect its rows as "Y=2", "X=1", the
  // reverse of the order given here.
  return BoardWithE2Attributes({{QStringLiteral("X"), QStringLiteral("1")}, {QStringLiteral("Y"), QStringLiteral("2")}});
}

// The schematic with attribute X on R1 and R2 as given (null: none), and with a
// variable technology attribute TOL = 5% on the device when asked.
QString SchematicWithX(const char* r1, const char* r2, bool technology = false)
{
  QString text = SchematicText();
  // Works on text by reference, so the calls for R1 and R2 add up. A null x still checks that the
  // bare part is there and leaves it as it is, which makes "this part has no X" a stated
  // precondition and not an accident.
  const auto part = [&](const char* name, const char* x) {
    const QString plain = QStringLiteral("<part name=\"%1\" library=\"lib\" deviceset=\"R\" device=\"-Q\"/>")
                              .arg(QLatin1String(name));
    EXPECT_TRUE(text.contains(plain));
    if (x)
      text.replace(plain, QStringLiteral("<part name=\"%1\" library=\"lib\" deviceset=\"R\" device=\"-Q\">"
                                         "<attribute name=\"X\" value=\"%2\"/></part>")
                              .arg(QLatin1String(name), QLatin1String(x)));
  };
  part("R1", r1);
  part("R2", r2);
  // The attribute sits on the device's technology and not on a part, so every part using that
  // device shows TOL whether or not it has an X of its own. constant="no" marks the value as one a
  // part may redefine.
  if (technology)
    text.replace(QStringLiteral("<technology name=\"\"/>"),
                 QStringLiteral("<technology name=\"\">\n<attribute name=\"TOL\" value=\"5%\" constant=\"no\"/>\n"
                                "</technology>"));
  return text;
}

// A page as the panel makes it, of one object or of several, with a dock's callables,
// shown so that its table is laid out and takes clicks.
struct tAttributesPage {
  // Open: the attributes section unfolded, as the user does before working in it.
  explicit tAttributesPage(const QList<oAny*>& objects, bool dialogMode = false,
                           const cInspectorViewState& state = cInspectorViewState(), bool open = true)
  {
    // A list of exactly one object takes the single-object way; any other size goes through
    // CreateForObjects. The tests for several parts, elements or groups therefore cover a
    // different creation call than those for one.
    made.reset(objects.size() == 1 ? cInspector::CreateForObject(objects.first(), state, dialogMode)
                                   : cInspector::CreateForObjects(objects, state, dialogMode));
    // The cast gives null when the inspector made is of another kind. The constructor then records
    // a failure and leaves page null, Editor() returns null as well, and the tests stop at their
    // own ASSERT on it instead of crashing here.
    page = dynamic_cast<cAnyPropertiesInspector*>(made.get());
    if (!page) {
      ADD_FAILURE() << "no page of design objects";
      return;
    }
    // The callables go in before the page is shown and before a test can edit in it, so the first
    // edit already finds them.
    hooks.Install(*page);
    page->resize(500, 900);
    page->show();
    // Pages in dialog mode and pages of objects without an attributes section have no fold.
    // Toggle() flips the state, so a section that already starts open must be left alone or it
    // would be closed here.
    if (cFoldWidget* fold = page->GetAttributesFold())
      if (open && fold->IsFolded())
        fold->Toggle();
    // Focus needs an active window: the test of the input row asks QApplication::focusWidget()
    // where the cursor went. Running the events once lets the show and layout take effect, so that
    // visualRect() and the header positions used for clicks are real.
    QApplication::setActiveWindow(page);
    QCoreApplication::processEvents();
  }
  // A rebuilt panel leaves its old widgets to the event loop; they go before the drawing.
  ~tAttributesPage()
  {
    // The page is destroyed here by hand because hooks is declared after made and would otherwise
    // be destroyed first; this way the callables outlive the page that holds them. The second step
    // carries out pending deleteLater() calls, which would otherwise wait for an event loop that a
    // test does not run.
    made.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Null when no page was made and also when the page has no attributes section, so a test can use
  // it to ask whether the section exists.
  cInspectorAttributeEditor* Editor() const { return page ? page->GetAttributeEditor() : nullptr; }
  // The table as the user sees and edits it.
  QStringList Rows() const { return AttributeCells::Rows(Editor()); }
  // Column 0 is the name, 1 the value and 2 the origin. The index is looked up by name at each
  // call, since an edit may reload or re-sort the table and leave an index kept from before
  // pointing nowhere.
  QModelIndex Cell(const QString& name, int column) const { return AttributeCells::Cell(Editor(), name, column); }
  // The tip belongs to the origin column. An invalid index yields an empty QVariant, so a name
  // missing from the table reads as an empty tip and fails the comparison without a crash.
  QString Tip(const QString& name) const { return Cell(name, 2).data(Qt::ToolTipRole).toString(); }
  // Column 0 makes this a rename and column 1 a change of value. Both go through the cell's
  // editor, as opposed to the tests that call the model directly.
  void EditCell(const QString& name, int column, const QString& text)
  {
    AttributeCells::EditCell(Editor(), name, column, text);
  }
  // Right-clicks the table there and chooses "Delete" from the menu that opens.
  void DeleteAt(const QPoint& position)
  {
    // An ASSERT returns from this helper alone; the calling test goes on with its own checks.
    ASSERT_NE(Editor(), nullptr);
    bool chosen = false;
    // ShowContextMenu() does not return before the menu is closed, so the answer has to be queued
    // ahead of it. The zero timer fires inside the menu's own event loop, where the menu is the
    // active popup.
    QTimer::singleShot(0, [&chosen] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu)
        return;
      // The entry is found by its text, so its place in the menu may change freely. Making it the
      // active action is what lets the Return key below trigger it.
      for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Delete")) {
          menu->setActiveAction(action);
          chosen = true;
        }
      // A key is sent in either case: without Escape a menu lacking "Delete" would stay open and
      // the test would hang in ShowContextMenu().
      QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    Editor()->ShowContextMenu(position);
    EXPECT_TRUE(chosen) << "the menu offers \"Delete\"";
    // Runs deleteLater() calls left over from the menu and the edit, so the caller looks at the
    // table in its settled state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Owns the page. The pointer below is the same object seen as its derived class; it owns nothing
  // and is not valid once this has been reset.
  std::unique_ptr<cInspector> made;
  cAnyPropertiesInspector* page = nullptr;
  tInspectorHooks hooks;
};

std::string MessagesOf(const cMessageAnswers& answers)
{
  // One message per line, as std::string because googletest prints that readably. It serves as the
  // failure text wherever a test expects no message.
  return answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(AttributeEditorRows, TheTableListsWhatAllInspectedObjectsShareWithDifferingValuesEmpty)
{
  // Declared ahead of the drawings and pages, so it is in place for a message raised while they
  // are loaded or built and is destroyed after them.
  cMessageAnswers answers;
  // Replacing X = 1 by X = 1 gives back the text of BoardText(); spelling it out shows the value
  // that the first case expects.
  tInspectedBoard board(BoardWithE2Attributes({{QStringLiteral("X"), QStringLiteral("1")}}));
  // The cases need three states of the same two parts, hence three schematics: X = 1 and 2, X on
  // R1 alone, and X = 1 on both.
  tInspectedSchematic differing(SchematicWithX("1", "2"));
  tInspectedSchematic oneHasIt(SchematicWithX("1", nullptr));
  tInspectedSchematic equal(SchematicWithX("1", "1"));
  const struct {
    const char* what;
    QList<oAny*> objects;
    // Whether the page has an attributes section at all. That is a different matter from an empty
    // table: two elements that share no attribute still get the section, with no rows in it.
    bool section;
    // Rows read "name=value" in the order shown. "X=" stands for an attribute that all the objects
    // have with values that differ, while an attribute missing from one of them gives no row.
    QStringList rows;
  } cases[] = {
      {"one element", {board.Element("E2")}, true, {QStringLiteral("X=1")}},
      {"two elements, one with X", {board.Element("E2"), board.Element("E3")}, true, {}},
      {"an element and a via", {board.Element("E2"), board.Via()}, false, {}},
      {"a wire", {board.Wire()}, false, {}},
      {"two parts with X = 1 and X = 2", {differing.Instance("R1"), differing.Instance("R2")}, true, {"X="}},
      {"two parts, one with X", {oneHasIt.Instance("R1"), oneHasIt.Instance("R2")}, true, {}},
      {"two parts with X = 1", {equal.Instance("R1"), equal.Instance("R2")}, true, {"X=1"}},
  };
  for (const auto& c : cases) {
    tAttributesPage page(c.objects);
    ASSERT_NE(page.page, nullptr) << c.what;
    // A single object that cannot hold attributes is enough to drop the section: E2 alone has it,
    // E2 together with a via does not.
    EXPECT_EQ(page.page->GetAttributesFold() != nullptr, c.section) << c.what;
    EXPECT_EQ(page.Editor() != nullptr, c.section) << c.what;
    if (c.section) {
      EXPECT_EQ(page.Rows(), c.rows) << c.what;
    } else {
      // Asked all the same, the table of such objects stays empty.
      cInspectorAttributeEditor direct(page.page, false);
      EXPECT_EQ(direct.GetModel()->rowCount(), 0) << c.what;
    }
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

TEST(AttributeEditorRows, TheOriginCellTellsWhereAnAttributeIsDefinedAndWhetherItsNameMayChange)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  // R1 gets both kinds at once, X = 1 of its own and TOL = 5% from the technology, so two cases
  // differ in the attribute and not in the part inspected.
  tInspectedSchematic schematic(SchematicWithX("1", nullptr, true));
  const struct {
    const char* what;
    oAny* object;
    const char* name;
    // Compared as a whole, so a bit that appears or vanishes fails the case even when the tip
    // still reads the same.
    int flags;
    const char* tip;
    bool renamable;
  } cases[] = {
      {"an element's own", board.Element("E2"), "X", 0x280, "Defined by element", true},
      {"a part's own", schematic.Instance("R1"), "X", 0x140, "Defined by part", true},
      {"a technology's, not redefined", schematic.Instance("R1"), "TOL", 0x160, "Defined by library", false},
  };
  for (const auto& c : cases) {
    tAttributesPage page({c.object});
    ASSERT_NE(page.Editor(), nullptr) << c.what;
    const cAttributesTableModel* model = page.Editor()->GetModel();
    const QString name = QLatin1String(c.name);
    // Flags, tip and name rule are asked separately because they can drift apart: the flags come
    // from the model, the tip from the origin cell through the sorting proxy, and the name rule
    // decides whether a rename is offered.
    EXPECT_EQ(model->GetOriginFlags(name), c.flags) << c.what;
    EXPECT_EQ(page.Tip(name), QLatin1String(c.tip)) << c.what;
    EXPECT_EQ(model->IsNameEditable(name), c.renamable) << c.what;
    // A name that may not change is drawn disabled; the value stays editable.
    for (int column : {0, 2})
      EXPECT_EQ(page.Cell(name, column).flags().testFlag(Qt::ItemIsEnabled), c.renamable) << c.what << column;
    // Even the technology's TOL, whose name is locked, takes a new value; that value is then
    // stored at the part, as the edit tests check.
    EXPECT_TRUE(page.Cell(name, 1).flags().testFlag(Qt::ItemIsEditable)) << c.what;
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

TEST(AttributeEditorRows, NamesFirstShowFromZToAAndAClickOnTheNameHeaderTurnsTheOrder)
{
  cMessageAnswers answers;
  // Given as B, Z, A, an order that is neither ascending nor descending, so a table that merely
  // kept the order of the file could not pass either comparison.
  tInspectedBoard board(BoardWithE2Attributes(
      {{QStringLiteral("B"), QStringLiteral("2")}, {QStringLiteral("Z"), QStringLiteral("3")},
       {QStringLiteral("A"), QStringLiteral("1")}}));
  tAttributesPage page({board.Element("E2")});
  ASSERT_NE(page.Editor(), nullptr);
  EXPECT_EQ(page.Rows(), (QStringList{"Z=3", "B=2", "A=1"}));
  QHeaderView* header = page.Editor()->GetView()->header();
  // Five pixels in from the left edge and half way down lands inside the name section, away from
  // the border at its right end, where a press would begin a resize instead of a sort.
  const QPoint atName(header->sectionViewportPosition(0) + 5, header->height() / 2);
  // Sent to the viewport, since an item view receives its mouse events there and not on the outer
  // widget. The first click turns Z, B, A into A, B, Z; the second turns it back.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, atName);
  EXPECT_EQ(page.Rows(), (QStringList{"A=1", "B=2", "Z=3"}));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, atName);
  EXPECT_EQ(page.Rows(), (QStringList{"Z=3", "B=2", "A=1"}));
}

TEST(AttributeEditorRows, ADesignChangeMadeElsewhereIsShownAfterItsStepAndAfterItsUndo)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  oElement* element = board.Element("E2");
  // The page hears of changes to what the drawing has selected.
  board.drawing->SetObjectSelected(element, true);
  tAttributesPage page({element});
  // The change goes straight to the element inside a step of its own, past the page. The open page
  // has to notice it by itself: X goes from 1 to 7 with the step and back to 1 with the undo, and
  // the page is not rebuilt in between.
  board.drawing->BeginUndoStep(QStringLiteral("elsewhere"));
  element->SetAttribute(QStringLiteral("X"), QStringLiteral("7"));
  board.drawing->EndUndoStep();
  EXPECT_EQ(page.Rows(), QStringList{"X=7"});
  board.Log().Undo(true);
  EXPECT_EQ(page.Rows(), QStringList{"X=1"});
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

TEST(AttributeEditorPlacement, ThePanelFoldsTheEditableTableAndTheDialogShowsItReadOnly)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tInspectedSchematic schematic(SchematicWithX("1", nullptr));
  // The default view state has the section folded, as the first case expects. This one has it open
  // and stands for what an earlier page left behind.
  cInspectorViewState unfolded;
  unfolded.SetFolded(cInspectorViewState::sectionAttributes, false);
  const struct {
    const char* what;
    oAny* object;
    bool dialogMode;
    cInspectorViewState state;
    // Whether there is a fold around the table. The folded member below is looked at only when
    // this is true; in the dialog case its value plays no part.
    bool fold;
    bool folded;
  } cases[] = {
      {"an element in the panel", board.Element("E2"), false, cInspectorViewState(), true, true},
      {"an element, the section left open", board.Element("E2"), false, unfolded, true, false},
      {"a part's gate in the panel", schematic.Instance("R1"), false, cInspectorViewState(), true, true},
      {"an element in the dialog", board.Element("E2"), true, cInspectorViewState(), false, false},
  };
  for (const auto& c : cases) {
    // The last argument keeps the constructor from unfolding the section. With the default the
    // start state that these cases are about would be lost before it could be read.
    tAttributesPage shown({c.object}, c.dialogMode, c.state, false);
    ASSERT_NE(shown.page, nullptr) << c.what;
    cAnyPropertiesInspector& page = *shown.page;
    cInspectorAttributeEditor* editor = page.GetAttributeEditor();
    ASSERT_NE(editor, nullptr) << c.what;
    cFoldWidget* fold = page.GetAttributesFold();
    // Has to be an ASSERT: the branch for the panel below dereferences fold on the strength of
    // c.fold.
    ASSERT_EQ(fold != nullptr, c.fold) << c.what;
    EXPECT_EQ(editor->IsReadOnly(), c.dialogMode) << c.what;
    // Read-only shows in three places that are checked one by one: no input row, no custom context
    // menu, and value cells that cannot be edited. Missing one would leave the dialog a way to
    // change the drawing.
    EXPECT_EQ(editor->GetNameEdit() != nullptr, !c.dialogMode) << c.what;
    EXPECT_EQ(editor->GetView()->contextMenuPolicy() == Qt::CustomContextMenu, !c.dialogMode) << c.what;
    // The first row shown, second column. Both drawings give the inspected object an X, so there
    // is a row to ask; an invalid index would report no flags and pass the dialog case for the
    // wrong reason.
    const QModelIndex value = editor->GetProxy()->index(0, 1);
    ASSERT_TRUE(value.isValid()) << c.what;
    EXPECT_EQ(value.flags().testFlag(Qt::ItemIsEditable), !c.dialogMode) << c.what;
    bool labelled = false;
    // In the dialog the heading is a plain label somewhere on the page, so the labels are searched
    // by text. In the panel the fold's own title label is asked for instead.
    for (const QLabel* label : page.findChildren<QLabel*>())
      labelled = labelled || label->text() == QLatin1String("<b>Attributes</b>");
    if (c.fold) {
      EXPECT_EQ(fold->GetTitleLabel()->text(), QLatin1String("<b>Attributes</b>")) << c.what;
      EXPECT_EQ(fold->GetWidget(), editor) << c.what;
      EXPECT_EQ(fold->IsFolded(), c.folded) << c.what;
      // After one toggle the view state must say the opposite of how the section began: a section
      // that started folded is now recorded as open, and the other way round.
      fold->Toggle();
      EXPECT_EQ(page.GetViewState().IsFolded(cInspectorViewState::sectionAttributes), !c.folded)
          << c.what << ": the next page opens as this one was left";
    } else {
      EXPECT_TRUE(labelled) << c.what;
    }
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

TEST(AttributeEditorEdits, AValueTypedIntoTheRowOfTwoPartsGivesBothThatValueInOneStep)
{
  cMessageAnswers answers;
  // The two values differ, so the row begins as "X=" and the typed 3 replaces a 1 and a 2 at once.
  tInspectedSchematic schematic(SchematicWithX("1", "2"));
  oInstance* r1 = schematic.Instance("R1");
  oInstance* r2 = schematic.Instance("R2");
  tAttributesPage page({r1, r2});
  // Taken after the page is open, so the comparison covers the edit alone.
  const QString before = schematic.Xml();
  page.EditCell(QStringLiteral("X"), 1, QStringLiteral("3"));
  EXPECT_EQ(r1->GetPart()->GetAttribute(QStringLiteral("X"), true), QStringLiteral("3"));
  EXPECT_EQ(r2->GetPart()->GetAttribute(QStringLiteral("X"), true), QStringLiteral("3"));
  // Two parts change but the log holds one entry, so a single undo has to bring back both the 1
  // and the 2. The undo check below compares the whole file to prove it.
  EXPECT_EQ(schematic.StepNames(), QStringList{QStringLiteral("Changing Attributes")});
  EXPECT_EQ(page.Rows(), QStringList{"X=3"});
  ExpectInspectedUndoAndRedo(schematic, before, schematic.Xml());
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

TEST(AttributeEditorEdits, ATechnologyAttributesNewValueIsWrittenAndShownAsRedefinedByThePart)
{
  cMessageAnswers answers;
  // Neither part has an X, so TOL from the technology is the one row and its name is the one that
  // must stay closed.
  tInspectedSchematic schematic(SchematicWithX(nullptr, nullptr, true));
  oInstance* r1 = schematic.Instance("R1");
  tAttributesPage page({r1});
  const QString before = schematic.Xml();
  ASSERT_EQ(page.Rows(), QStringList{"TOL=5%"});
  // Its name has no editor to open.
  ContextMenuTreeView* view = page.Editor()->GetView();
  // A view opens no editor for a disabled cell, and indexWidget() then returns null. If the name
  // could be opened here, a part could rename an attribute that belongs to the library.
  view->edit(page.Cell(QStringLiteral("TOL"), 0));
  EXPECT_EQ(view->indexWidget(page.Cell(QStringLiteral("TOL"), 0)), nullptr);

  page.EditCell(QStringLiteral("TOL"), 1, QStringLiteral("10%"));
  EXPECT_EQ(r1->GetPart()->GetAttribute(QStringLiteral("TOL"), true), QStringLiteral("10%"));
  const QString after = schematic.Xml();
  // Before the edit the file holds 5% and no 10%, so finding the new value shows that it was
  // written. A failure prints the lines that are new in the file.
  EXPECT_TRUE(after.contains(QLatin1String("value=\"10%\""))) << NewLines(before, after);
  EXPECT_EQ(schematic.StepNames(), QStringList{QStringLiteral("Changing Attributes")});
  EXPECT_EQ(page.Rows(), QStringList{"TOL=10%"});
  // The row stays a library attribute and gains a second line in its tip; the flags alone would
  // not show what the user reads.
  EXPECT_EQ(page.Tip(QStringLiteral("TOL")), QStringLiteral("Defined by library,\nredefined by part"));
  ExpectInspectedUndoAndRedo(schematic, before, after);
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

TEST(AttributeEditorEdits, AValueEqualToTheShownOneChangesNothingButReloadsTheTable)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tInspectedSchematic schematic(SchematicWithX("1", "2"));
  const struct {
    const char* what;
    // The drawing whose file and undo log are checked, held by its base class so that a board and
    // a schematic fit the same table.
    tInspectedDrawing* shown;
    QList<oAny*> objects;
    const char* typed;
    QStringList rows;
  } cases[] = {
      {"one element's value", &board, {board.Element("E2")}, "1", {"X=1"}},
      {"the empty value of differing parts", &schematic, {schematic.Instance("R1"), schematic.Instance("R2")}, "",
       {"X="}},
  };
  for (const auto& c : cases) {
    tAttributesPage page(c.objects);
    const QString before = c.shown->Xml();
    // Counts the reloads. One reset with no step logged shows that the typed value did reach the
    // table's code and was found to be no change there, and was not simply lost in the cell.
    int resets = 0;
    QObject::connect(page.Editor()->GetModel(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    // For the parts with X = 1 and X = 2 the cell shows nothing, so leaving it empty is no change.
    // Taken as a value, the empty text would overwrite both the 1 and the 2.
    page.EditCell(QStringLiteral("X"), 1, QLatin1String(c.typed));
    EXPECT_EQ(resets, 1) << c.what;
    EXPECT_EQ(c.shown->Xml(), before) << c.what;
    EXPECT_EQ(c.shown->Log().GetStepCount(), 0) << c.what;
    EXPECT_EQ(page.Rows(), c.rows) << c.what;
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

TEST(AttributeEditorEdits, ARenameIsCheckedFirstAndOtherwiseRenamesInOneStep)
{
  const struct {
    const char* typed;
    // The message expected, or null for none. A reserved name and one already in use are explained
    // to the user; the unchanged name and the empty one are dropped without a word.
    const char* message;
    QStringList rows;
  } cases[] = {
      {"NAME", "Reserved attribute name: 'NAME'", {"Y=2", "X=1"}},
      {"Y", "Attribute name 'Y' is already in use!", {"Y=2", "X=1"}},
      {"X", nullptr, {"Y=2", "X=1"}},
      {"", nullptr, {"Y=2", "X=1"}},
      {"W", nullptr, {"Y=2", "W=1"}},
  };
  // Each case gets a fresh board and a fresh record of messages, since the rename to W changes the
  // drawing and the refused ones leave a text behind.
  for (const auto& c : cases) {
    cMessageAnswers answers;
    tInspectedBoard board(BoardWithE2XAndY());
    tAttributesPage page({board.Element("E2")});
    const QString before = board.Xml();
    page.EditCell(QStringLiteral("X"), 0, QLatin1String(c.typed));
    EXPECT_EQ(page.Rows(), c.rows) << c.typed;
    if (c.message)
      EXPECT_EQ(answers.Texts(), QStringList{QLatin1String(c.message)}) << c.typed;
    else
      EXPECT_TRUE(answers.Messages().isEmpty()) << c.typed << ": " << MessagesOf(answers);
    // The expected rows decide which checks follow: "W=1" occurs only in the case that succeeds.
    // The others must leave the file and the log untouched.
    const bool renamed = c.rows.contains(QStringLiteral("W=1"));
    if (!renamed) {
      EXPECT_EQ(board.Xml(), before) << c.typed;
      EXPECT_EQ(board.Log().GetStepCount(), 0) << c.typed;
      continue;
    }
    EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Attribute Name")});
    const QString after = board.Xml();
    // Name and value are looked for together, so a rename that dropped or reset the 1 would not
    // pass.
    EXPECT_TRUE(after.contains(QLatin1String("name=\"W\" value=\"1\""))) << NewLines(before, after);
    ExpectInspectedUndoAndRedo(board, before, after);
  }
}

// The design file's reader takes an attribute name of letters, digits, "_", "-" and "#"
// only: the name cell refuses any other, typed into it or handed to the table, and the
// design stays as it was and readable.
TEST(AttributeEditorEdits, ARenameToANameTheFileCannotHoldIsRefused)
{
  // The rejected names cover a space, a semicolon, a leading "-", characters with a meaning in
  // XML, and one name given as UTF-8 bytes, which is why the text is converted with fromUtf8().
  for (const char* typed : {"A B", "a b;c", "-X", "X\"Y", "X<Y", "\xc3\x84"}) {
    const QString name = QString::fromUtf8(typed);
    SCOPED_TRACE(typed);
    // The cell filters what is typed, so by itself it would not show that the model refuses a bad
    // name. The second round hands the name to RenameAttribute() directly and thus tests the check
    // behind the cell.
    for (const bool throughTheCell : {true, false}) {
      cMessageAnswers answers;
      tInspectedBoard board(BoardWithE2XAndY());
      tAttributesPage page({board.Element("E2")});
      const QString before = board.Xml();
      if (throughTheCell) {
        page.EditCell(QStringLiteral("X"), 0, name);
      } else {
        const auto* proxy = page.Editor()->GetProxy();
        // RenameAttribute() counts rows of the model, while the page finds cells in the sorted
        // proxy, where X is the second row. Without mapToSource() the call could hit Y.
        const int row = proxy->mapToSource(page.Cell(QStringLiteral("X"), 0)).row();
        EXPECT_FALSE(page.Editor()->GetModel()->RenameAttribute(row, name));
        // The direct call has no cell that could have dropped the characters, so the user has to
        // be told, and exactly once.
        EXPECT_EQ(answers.Texts().size(), 1) << MessagesOf(answers);
      }
      EXPECT_EQ(page.Rows(), (QStringList{"Y=2", "X=1"}));
      EXPECT_EQ(board.Xml(), before);
      EXPECT_EQ(board.Log().GetStepCount(), 0);
      QString report;
      // Unchanged text would already be enough; reading it back also proves that the reader
      // accepts the starting board, so that "unchanged" means "readable".
      std::unique_ptr<oDrawing> again(LoadDrawingFromXml(QStringLiteral("again.brd"), board.Xml(), &report));
      EXPECT_TRUE(again) << report.toStdString();
    }
  }
}

// The cell's editor takes a name as the input row does: what is typed is upper-cased,
// and characters a name may not hold are not taken.
TEST(AttributeEditorEdits, TheNameCellTakesOnlyWhatANameMayHold)
{
  cMessageAnswers answers;
  tInspectedBoard board(BoardWithE2XAndY());
  tAttributesPage page({board.Element("E2")});
  ContextMenuTreeView* view = page.Editor()->GetView();
  const QModelIndex cell = page.Cell(QStringLiteral("X"), 0);
  view->edit(cell);
  // indexWidget() returns the editor that edit() has just opened for the cell. The cast also makes
  // sure that it is a line edit, which the typing below relies on.
  auto* line = qobject_cast<QLineEdit*>(view->indexWidget(cell));
  ASSERT_NE(line, nullptr);
  // The editor opens holding the old name; selecting it lets the first key replace the X instead
  // of being added to it.
  line->selectAll();
  // Seven keys, five letters kept: the space and the semicolon are dropped, the rest is
  // upper-cased, and "mpn a;b" becomes MPNAB.
  QTest::keyClicks(line, QStringLiteral("mpn a;b"));
  EXPECT_EQ(line->text(), QStringLiteral("MPNAB"));
  QTest::keyClick(line, Qt::Key_Return);
  // Qt's item delegates queue the commit that Return asks for, so the events must run before the
  // rename has happened. The closed editor is then removed by the deferred delete.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(page.Rows(), (QStringList{"Y=2", "MPNAB=1"}));
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

TEST(AttributeEditorEdits, TheInputRowAddsTheAttributeToAllThreeElementsInOneStep)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  // E2 has an X of its own and E3 has none, so the three share no attribute at first and the new
  // ABC becomes the only row.
  const QList<oAny*> elements{board.Element("E1"), board.Element("E2"), board.Element("E3")};
  tAttributesPage page(elements);
  ASSERT_NE(page.Editor(), nullptr);
  cInspectorAttributeEditor* editor = page.Editor();
  const QString before = board.Xml();
  QTest::keyClicks(editor->GetNameEdit(), QStringLiteral("abc"));
  EXPECT_EQ(editor->GetNameEdit()->text(), QStringLiteral("ABC"));
  QTest::keyClicks(editor->GetValueEdit(), QStringLiteral("1"));
  // The index is tied to its text by the next line and to the stored adBoth further down, so a
  // reordering of the box is noticed on both sides.
  editor->GetDisplayBox()->setCurrentIndex(3);
  EXPECT_EQ(editor->GetDisplayBox()->currentText(), QStringLiteral("both"));
  QTest::mouseClick(editor->GetAddButton(), Qt::LeftButton);

  for (oAny* object : elements) {
    // Looks at the children of each element and not at the table: the table shows one row for all
    // three and could not tell whether an element was left out or given ABC twice.
    const std::vector<oAttribute*> added = FindAttributeChildren(object, QStringLiteral("ABC"));
    ASSERT_EQ(added.size(), 1u) << object->GetName().toStdString();
    EXPECT_EQ(added.front()->GetOwnValue(), QStringLiteral("1"));
    EXPECT_EQ(added.front()->GetDisplay(), adBoth);
  }
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Adding Attribute")});
  EXPECT_EQ(page.Rows(), QStringList{"ABC=1"});
  // After a successful add the fields are emptied and the cursor is back in the name field, so the
  // next attribute can be typed straight away. The display choice is kept for it.
  EXPECT_TRUE(editor->GetNameEdit()->text().isEmpty());
  EXPECT_TRUE(editor->GetValueEdit()->text().isEmpty());
  EXPECT_EQ(editor->GetDisplayBox()->currentIndex(), 3) << "the display choice stays";
  EXPECT_EQ(QApplication::focusWidget(), editor->GetNameEdit());
  ExpectInspectedUndoAndRedo(board, before, board.Xml());
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);

  // The same name again is refused, and the inputs stay for the user to mend.
  QTest::keyClicks(editor->GetNameEdit(), QStringLiteral("abc"));
  // The undo check ends with the step redone, so ABC is on the elements again and the second
  // attempt meets a name in use. This text is the state that the refusal must leave as it is.
  const QString added = board.Xml();
  QTest::mouseClick(editor->GetAddButton(), Qt::LeftButton);
  // The record was empty up to here, so comparing the whole list also shows that three elements
  // lead to one message and not to three.
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Attribute name 'ABC' is already in use!")});
  EXPECT_EQ(editor->GetNameEdit()->text(), QStringLiteral("ABC"));
  EXPECT_EQ(board.Xml(), added);
}

TEST(AttributeEditorEdits, TheNameFieldTakesOnlyWhatANameMayHoldAndAnEmptyNameAddsNothing)
{
  cMessageAnswers answers;
  tInspectedBoard board;
  tAttributesPage page({board.Element("E2")});
  cInspectorAttributeEditor* editor = page.Editor();
  ASSERT_NE(editor, nullptr);
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"abc", "ABC"}, {"-x", "X"}, {"a b", "AB"}, {"x-1#_", "X-1#_"}};
  for (const auto& c : cases) {
    // Typing adds to what is there, and what a name may hold depends on the position, so each case
    // has to begin with an empty field.
    editor->GetNameEdit()->clear();
    QTest::keyClicks(editor->GetNameEdit(), QLatin1String(c.typed));
    EXPECT_EQ(editor->GetNameEdit()->text(), QLatin1String(c.shown)) << c.typed;
  }
  const QString before = board.Xml();
  editor->GetNameEdit()->clear();
  // With a value but no name the button does nothing and says nothing. The 5 stays in its field,
  // so the user can add the name and try again.
  QTest::keyClicks(editor->GetValueEdit(), QStringLiteral("5"));
  QTest::mouseClick(editor->GetAddButton(), Qt::LeftButton);
  EXPECT_EQ(board.Xml(), before);
  EXPECT_EQ(board.Log().GetStepCount(), 0);
  EXPECT_EQ(editor->GetValueEdit()->text(), QStringLiteral("5"));
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

TEST(AttributeEditorMenu, DeleteRemovesTheRowUnderTheCursorAndOverAnEmptyAreaNoAttribute)
{
  const struct {
    const char* what;
    // The row to click on, or null for the free area under the rows.
    const char* row;
    QStringList rows;
  } cases[] = {
      {"over the row Y", "Y", {"X=1"}},
      {"over the row X", "X", {"Y=2"}},
      {"below the rows", nullptr, {"Y=2", "X=1"}},
  };
  for (const auto& c : cases) {
    cMessageAnswers answers;
    tInspectedBoard board(BoardWithE2XAndY());
    tAttributesPage page({board.Element("E2")});
    ASSERT_NE(page.Editor(), nullptr);
    QWidget* viewport = page.Editor()->GetView()->viewport();
    // The rectangle is in viewport coordinates, as ShowContextMenu() expects. The other point lies
    // two pixels above the lower edge, half way across, where two rows in a page this tall do not
    // reach.
    const QPoint position = c.row ? page.Editor()->GetView()->visualRect(page.Cell(QLatin1String(c.row), 1)).center()
                                  : QPoint(viewport->width() / 2, viewport->height() - 2);
    // Makes sure that the free spot is really free; with more rows or a smaller page the case
    // would otherwise delete an attribute and test something else.
    ASSERT_TRUE(c.row || !page.Editor()->GetView()->indexAt(position).isValid()) << c.what;
    const QString before = board.Xml();
    // DeleteAt() expects "Delete" in the menu in all three cases, so over the free area the entry
    // is offered and choosing it removes nothing.
    page.DeleteAt(position);
    EXPECT_EQ(page.Rows(), c.rows) << c.what;
    if (c.row) {
      EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Removing Attributes")}) << c.what;
      // Asks the element itself, so a row that vanished from the table while its attribute stayed
      // in the drawing would be caught.
      EXPECT_TRUE(FindAttributeChildren(board.Element("E2"), QLatin1String(c.row)).empty()) << c.what;
      ExpectInspectedUndoAndRedo(board, before, board.Xml());
    } else {
      EXPECT_EQ(board.Xml(), before) << c.what;
    }
    EXPECT_TRUE(answers.Messages().isEmpty()) << c.what << ": " << MessagesOf(answers);
  }
}

} // namespace
} // namespace attributeeditor_test

namespace attributeeditor_test {
namespace {

// The board with groups G1 (X = 1) and G2 (X = 2, Y = 3).
QString BoardWithAttributedGroups()
{
  // A group's attributes differ here in name and value alone; both are filled in unescaped, so
  // they have to be plain text.
  const auto attribute = [](const char* name, const char* value) {
    return QStringLiteral("<attribute name=\"%1\" value=\"%2\" x=\"0\" y=\"0\" size=\"1.27\" layer=\"27\" "
                          "display=\"off\"/>\n")
        .arg(QLatin1String(name), QLatin1String(value));
  };
  QString text = BoardText();
  // The groups go directly before the elements. Should that tag ever be missing, the replacement
  // does nothing, FindGroup() finds neither group, and the test stops at its check of g1 and g2.
  text.replace(QStringLiteral("<elements>\n"), QStringLiteral("<groups>\n<board_group name=\"G1\">\n") +
                                                   attribute("X", "1") +
                                                   QStringLiteral("</board_group>\n<board_group name=\"G2\">\n") +
                                                   attribute("X", "2") + attribute("Y", "3") +
                                                   QStringLiteral("</board_group>\n</groups>\n<elements>\n"));
  return text;
}

QStringList GroupAttributes(oAny* group)
{
  // Reads the attributes from the group's child lists in the order they are stored, without going
  // through the table, so the result can confirm what an edit in the table did. Children that are
  // no attributes are skipped.
  QStringList shown;
  for (cObjectList* list : group->GetChildLists())
    for (oAny* child : InspectedEntries(*list))
      if (oAttribute* attribute = child->ToAttribute())
        shown << attribute->GetName() + QLatin1Char('=') + attribute->GetOwnValue();
  return shown;
}

TEST(AttributeEditorGroups, GroupsListTheirCommonAttributesAsThePartsAndTakeEachEditTogether)
{
  const struct {
    const char* what;
    // A std::function, so that cases with different lambdas fit one array. Each makes its edit
    // through the page, as the user would.
    std::function<void(tAttributesPage&)> edit;
    const char* step;
    // What each group holds after the edit. The rename gives both the new name but keeps their own
    // values, Z = 1 and Z = 2; the removal empties G1 and leaves G2 its Y = 3, which was never in
    // the table.
    QStringList g1;
    QStringList g2;
  } cases[] = {
      {"a value", [](tAttributesPage& p) { p.EditCell(QStringLiteral("X"), 1, QStringLiteral("4")); },
       "Changing Attributes", {"X=4"}, {"X=4", "Y=3"}},
      {"a rename", [](tAttributesPage& p) { p.EditCell(QStringLiteral("X"), 0, QStringLiteral("Z")); },
       "Changing Attribute Name", {"Z=1"}, {"Z=2", "Y=3"}},
      {"a removal",
       [](tAttributesPage& p) {
         p.DeleteAt(p.Editor()->GetView()->visualRect(p.Cell(QStringLiteral("X"), 0)).center());
       },
       "Removing Attributes", {}, {"Y=3"}},
  };
  for (const auto& c : cases) {
    cMessageAnswers answers;
    tInspectedBoard board(BoardWithAttributedGroups());
    oAny* g1 = board.Board()->FindGroup(QStringLiteral("G1"));
    oAny* g2 = board.Board()->FindGroup(QStringLiteral("G2"));
    ASSERT_TRUE(g1 && g2) << board.Xml().toStdString();
    tAttributesPage page({g1, g2});
    ASSERT_NE(page.Editor(), nullptr) << c.what;
    // X is in both groups with 1 and 2, hence one row with an empty value; Y is in G2 alone and is
    // not listed.
    EXPECT_EQ(page.Rows(), QStringList{"X="}) << c.what;
    // The same flags and tip as for a part's own attribute on a schematic, although these groups
    // are on a board.
    EXPECT_EQ(page.Editor()->GetModel()->GetOriginFlags(QStringLiteral("X")), 0x140) << c.what;
    EXPECT_EQ(page.Tip(QStringLiteral("X")), QStringLiteral("Defined by part")) << c.what;
    EXPECT_TRUE(page.Editor()->GetModel()->IsNameEditable(QStringLiteral("X"))) << c.what;
    const QString before = board.Xml();
    c.edit(page);
    EXPECT_EQ(GroupAttributes(g1), c.g1) << c.what;
    EXPECT_EQ(GroupAttributes(g2), c.g2) << c.what;
    EXPECT_EQ(board.StepNames(), QStringList{QLatin1String(c.step)}) << c.what;
    ExpectInspectedUndoAndRedo(board, before, board.Xml());
    EXPECT_TRUE(answers.Messages().isEmpty()) << c.what << ": " << MessagesOf(answers);
  }
}

} // namespace
} // namespace attributeeditor_test

namespace attributeeditor_test {
namespace {

// A consistent board and schematic opened in editor windows, so that an element finds
// its part; R1 has TOL from its part and EXTRA of its own, M1:R5 is reached through a
// module instance.
class AttributeEditorOfAPair : public ::testing::Test {
public:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    for (const char* extension : {".brd", ".sch"}) {
      QByteArray text =
          ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base") + QLatin1String(extension));
      // The second character of the extension tells the files apart: 'b' in ".brd", 's' in ".sch".
      // Adapt() is virtual and called from SetUp(), when the object is complete, so the override
      // of a derived fixture is the one that runs.
      Adapt(text, extension[1] == 'b');
      // An ASSERT inside Adapt() ends that function but not this one. Without this check a file
      // that was only half adapted would be written and opened.
      if (HasFatalFailure())
        return;
      // Both files get the same base name in one folder, which keeps them a pair when they are
      // opened.
      ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("pair") + QLatin1String(extension)), text));
    }
    board = OpenFileEditorWindow(folder.filePath(QStringLiteral("pair.brd")));
    ASSERT_NE(board, nullptr);
    schematic = OpenFileEditorWindow(folder.filePath(QStringLiteral("pair.sch")));
    ASSERT_NE(schematic, nullptr);
    // The tests need an element to reach its part, which takes a drawing that knows its partner.
    // If the two were not joined, the messages collected so far are printed as the reason.
    ASSERT_NE(board->GetDrawing()->GetPartner(), nullptr) << MessagesOf(answers);
  }
  // The windows are closed before the members go, so the temporary folder and the record of
  // messages are still there while they close.
  void TearDown() override { CloseEditorWindowsAndPanel(); }
  // A variation of the pair's file text before it is opened.
  virtual void Adapt(QByteArray& text, bool isBoard)
  {
    (void)text;
    (void)isBoard;
  }
  // Null for a name that is not on the board; the tests check this before they make a page.
  // "M1:R5" names the element that comes from R5 inside the module instance M1.
  oAny* Element(const char* name) const { return board->GetDrawing()->GetBoard()->FindElement(QLatin1String(name)); }

  // A member, so it is in place before SetUp() opens the first window, and messages raised while
  // the files are opened count in the test's final check as well.
  cMessageAnswers answers;
  QTemporaryDir folder;
  cEditorWindow* board = nullptr;
  cEditorWindow* schematic = nullptr;
};

TEST_F(AttributeEditorOfAPair, AnElementsAttributeThatItsPartHasIsThePartsAndKeepsItsName)
{
  const struct {
    const char* element;
    const char* name;
    int flags;
    const char* tip;
    // The same element has both kinds: R1's TOL also exists at its part and is locked, while EXTRA
    // is on the board alone and may be renamed. EXTRA gives the same flags, 0x280, as an attribute
    // on a board without a schematic.
    bool renamable;
  } cases[] = {
      {"R1", "TOL", 0x2C0, "Defined by part", false},
      {"R1", "EXTRA", 0x280, "Defined by element", true},
      {"M1:R5", "TOL", 0x2C0, "Defined by part", false},
  };
  for (const auto& c : cases) {
    oAny* element = Element(c.element);
    ASSERT_NE(element, nullptr) << c.element;
    tAttributesPage page({element});
    ASSERT_NE(page.Editor(), nullptr) << c.element;
    const QString name = QLatin1String(c.name);
    const cAttributesTableModel* model = page.Editor()->GetModel();
    EXPECT_EQ(model->GetMode(), 128) << c.element;
    EXPECT_EQ(model->GetOriginFlags(name), c.flags) << c.element << " " << c.name;
    EXPECT_EQ(page.Tip(name), QLatin1String(c.tip)) << c.element << " " << c.name;
    EXPECT_EQ(model->IsNameEditable(name), c.renamable) << c.element << " " << c.name;
    EXPECT_EQ(page.Cell(name, 0).flags().testFlag(Qt::ItemIsEnabled), c.renamable) << c.element << " " << c.name;
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

} // namespace
} // namespace attributeeditor_test

namespace attributeeditor_test {
namespace {

// Replaces the first "from" after the anchor; a base pair that lost either fails here.
void ReplaceAfterAnchor(QByteArray& text, const char* anchor, const char* from, const char* to)
{
  // The anchor picks the right object, since endings such as "</element>" occur many times in a
  // file. The search for the text to replace starts at the anchor, and a miss of either one gives
  // -1.
  const int at = text.indexOf(anchor);
  const int found = at < 0 ? -1 : text.indexOf(from, at);
  // Ends this function alone, before the replace. Adapt() carries on with its next call, and
  // SetUp() sees the failure afterwards.
  ASSERT_GE(found, 0) << anchor << " ... " << from;
  text.replace(found, int(qstrlen(from)), to);
}

// The two sides word the same situation differently: elements on the board report an overwritten
// constant, placed gates a plain redefinition. Each has a constant here because several tests
// compare with them.
const char* const kOverwritesConstant = "Defined by library,\nredefined by part (overwrites constant value)";
const char* const kRedefinedByPart = "Defined by library,\nredefined by part";

// The pair with library attributes on the resistor's device: technology "" has the
// constant TOL = 1%, technology "P" the constant TOL = 0.1% and the variable
// POWER = 1W. R1 overwrites TOL with 5%; R2 takes "P" in the current variant LITE;
// the module's R5 keeps TOL = 1% and takes "P" in the module variant HI, which M1
// uses and M2 does not. The board's elements carry the values, so the pair stays
// consistent.
class AttributeEditorOfLibraryAttributes : public AttributeEditorOfAPair {
public:
  void Adapt(QByteArray& text, bool isBoard) override
  {
    if (isBoard) {
      // R2's element is a single closed tag in the base file, so its "/>" has to become ">" with a
      // closing tag of its own. It gets both values of technology "P", which R2 uses in the
      // current variant.
      ReplaceAfterAnchor(text, "<element name=\"R2\"", "y=\"20\"/>\n",
                         "y=\"20\">\n"
                         "<attribute name=\"TOL\" value=\"0.1%\" x=\"10\" y=\"20\" size=\"1.27\" layer=\"27\" "
                         "display=\"off\"/>\n"
                         "<attribute name=\"POWER\" value=\"1W\" x=\"10\" y=\"20\" size=\"1.27\" layer=\"27\" "
                         "display=\"off\"/>\n"
                         "</element>\n");
      // This element already has children, TOL among them, so POWER is added in front of its
      // closing tag. TOL stays 1%, as R5 keeps that value of its own even under "P".
      ReplaceAfterAnchor(text, "<element name=\"M1:R5\"", "</element>\n",
                         "<attribute name=\"POWER\" value=\"1W\" x=\"50\" y=\"30\" size=\"1.27\" layer=\"27\" "
                         "display=\"off\"/>\n"
                         "</element>\n");
      return;
    }
    // TOL is a constant in both technologies and POWER exists in "P" alone, so changing the
    // technology changes the library value of one attribute and makes the other come and go.
    ReplaceAfterAnchor(text, "<device name=\"0805\" package=\"R0805\">", "<technology name=\"\"/>\n",
                       "<technology name=\"\">\n<attribute name=\"TOL\" value=\"1%\" constant=\"yes\"/>\n"
                       "</technology>\n<technology name=\"P\">\n"
                       "<attribute name=\"TOL\" value=\"0.1%\" constant=\"yes\"/>\n"
                       "<attribute name=\"POWER\" value=\"1W\" constant=\"no\"/>\n</technology>\n");
    // The module has to define the variant HI before its part R5 can name it and before M1 can
    // choose it; the three replacements below and here belong together.
    ReplaceAfterAnchor(text, "<module name=\"DIV\"", "<variantdefs>\n</variantdefs>\n",
                       "<variantdefs>\n<variantdef name=\"HI\"/>\n</variantdefs>\n");
    ReplaceAfterAnchor(text, "<module name=\"DIV\"", "<attribute name=\"TOL\" value=\"1%\"/>\n",
                       "<attribute name=\"TOL\" value=\"1%\"/>\n<variant name=\"HI\" technology=\"P\"/>\n");
    ReplaceAfterAnchor(text, "<moduleinst name=\"M1\"", "module=\"DIV\"", "module=\"DIV\" modulevariant=\"HI\"");
    // The entry for LITE is put ahead of the one for FULL, which stays as it was. Under LITE R2
    // therefore takes "P", and under FULL its own technology again.
    ReplaceAfterAnchor(text, "<part name=\"R2\"", "<variant name=\"FULL\" populate=\"no\"/>\n",
                       "<variant name=\"LITE\" technology=\"P\"/>\n<variant name=\"FULL\" populate=\"no\"/>\n");
  }
  oDrawing* Schematic() const { return schematic->GetDrawing(); }
  oPart* Part(const char* name) const { return Schematic()->GetSchematic()->FindPart(QLatin1String(name)); }
  oAny* GateOf(const char* part) const
  {
    // Null both for an unknown part and for one with no gate placed, so the caller's ASSERT covers
    // the two. Of several placed gates the first is taken.
    oPart* found = Part(part);
    const std::vector<oInstance*> placed = found ? found->GetPlacedInstances() : std::vector<oInstance*>();
    return placed.empty() ? nullptr : placed.front();
  }
  // The element of that name, or the placed gate of the part of that name.
  oAny* Inspected(bool onBoard, const char* name) const { return onBoard ? Element(name) : GateOf(name); }

  // Both files together: with a pair, one edit on either side changes the part and the element, so
  // looking at one file could miss half of the change or of its undo.
  struct tFiles {
    QString board;
    QString schematic;
  };
  tFiles Files() const { return {board->GetDrawing()->WriteString(), Schematic()->WriteString()}; }
  void ExpectFiles(const tFiles& expected, const std::string& what) const
  {
    const tFiles now = Files();
    EXPECT_EQ(now.board, expected.board) << what << ": the board";
    EXPECT_EQ(now.schematic, expected.schematic) << what << ": the schematic";
  }
  // The log's last step is the one value change, after which both files were as they
  // are now: undone they are as before, redone as now. Left undone for the next case.
  void ExpectOneChangeUndoneAndRedone(cUndoHandler& log, int stepsBefore, const tFiles& before,
                                      const std::string& what)
  {
    // An ASSERT, as the undo and redo below are right only if exactly one step was added. With
    // none, the undo would take back something the test did not do.
    ASSERT_EQ(log.GetUndoPosition(), stepsBefore + 1) << what;
    // Steps are counted from zero, so the index stepsBefore is the newest one. Its text has fields
    // parted by tabs, and the second field is the step's name.
    EXPECT_EQ(log.GetStep(stepsBefore)->text.section(QLatin1Char('\t'), 1, 1), QStringLiteral("Changing Attributes"))
        << what;
    EXPECT_NE(board->GetDrawing()->GetPartner(), nullptr) << what << ": the pair stays consistent";
    // Taken while the change is in effect, because the redo below has to restore exactly this.
    const tFiles after = Files();
    log.Undo(false);
    ExpectFiles(before, what + ", undone");
    log.Redo(false);
    ExpectFiles(after, what + ", redone");
    // Returns the pair to where the case began. The next case in the caller's loop can then start
    // from the values described at the fixture.
    log.Undo(false);
  }
};

TEST_F(AttributeEditorOfLibraryAttributes, ALibraryAttributeShowsTheValueOfTheTechnologyInEffectAndWhetherThePartOverwritesIt)
{
  const struct {
    bool onBoard;
    const char* object;
    QStringList rows;
    const char* name;
    int flags;
    // The value of the technology in effect, which need not be the one shown. M1:R5 shows 1% but
    // its library value is 0.1%, since HI puts R5 on "P"; so it counts as overwritten. M2:R5 shows
    // the same 1% and, without HI, merely has the library's value.
    const char* library;
    const char* tip;
  } cases[] = {
      // On the board a library value the part changed is always a constant overwritten.
      {true, "R1", {"TOL=5%", "EXTRA=board only"}, "TOL", 0x2A0, "1%", kOverwritesConstant},
      {true, "R2", {"TOL=0.1%", "POWER=1W"}, "TOL", 0x2A0, "0.1%", "Defined by library"},
      {true, "R2", {"TOL=0.1%", "POWER=1W"}, "POWER", 0x2A0, "1W", "Defined by library"},
      {true, "M1:R5", {"TOL=1%", "POWER=1W"}, "TOL", 0x2A0, "0.1%", kOverwritesConstant},
      {true, "M1:R5", {"TOL=1%", "POWER=1W"}, "POWER", 0x2A0, "1W", "Defined by library"},
      {true, "M2:R5", {"TOL=1%"}, "TOL", 0x2A0, "1%", "Defined by library"},
      // A placed gate knows its library names, and calls every change a redefinition.
      {false, "R1", {"TOL=5%"}, "TOL", 0x160, "1%", kRedefinedByPart},
      {false, "R2", {"TOL=0.1%", "POWER=1W"}, "TOL", 0x160, "0.1%", "Defined by library"},
      {false, "R2", {"TOL=0.1%", "POWER=1W"}, "POWER", 0x160, "1W", "Defined by library"},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.onBoard ? "element " : "gate of ") + c.object + " " + c.name;
    oAny* object = Inspected(c.onBoard, c.object);
    ASSERT_NE(object, nullptr) << what;
    tAttributesPage page({object});
    ASSERT_NE(page.Editor(), nullptr) << what;
    const cAttributesTableModel* model = page.Editor()->GetModel();
    const QString name = QLatin1String(c.name);
    EXPECT_EQ(page.Rows(), c.rows) << what;
    EXPECT_EQ(model->GetOriginFlags(name), c.flags) << what;
    EXPECT_EQ(model->GetLibraryValue(name), QLatin1String(c.library)) << what;
    EXPECT_EQ(page.Tip(name), QLatin1String(c.tip)) << what;
    // A library attribute keeps its name on either side; its value stays open to edits.
    EXPECT_FALSE(model->IsNameEditable(name)) << what;
    // Name and origin are drawn disabled together, so the row reads as belonging to the library on
    // both sides.
    for (int column : {0, 2})
      EXPECT_FALSE(page.Cell(name, column).flags().testFlag(Qt::ItemIsEnabled)) << what << " " << column;
    EXPECT_TRUE(page.Cell(name, 1).flags().testFlag(Qt::ItemIsEditable)) << what;
    ContextMenuTreeView* view = page.Editor()->GetView();
    view->edit(page.Cell(name, 0));
    EXPECT_EQ(view->indexWidget(page.Cell(name, 0)), nullptr) << what << ": its name opens no editor";
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

TEST_F(AttributeEditorOfLibraryAttributes, AValueTypedForALibraryAttributeReachesPartAndElementInOneStepOnEitherSide)
{
  const struct {
    bool onBoard;
    const char* object;
    const char* name;
    const char* typed;
    const char* tip;
    // The part's own value afterwards; null when the technology's shows through.
    const char* partOwn;
  } cases[] = {
      {true, "R1", "TOL", "2%", kOverwritesConstant, "2%"},
      {true, "R1", "TOL", "1%", "Defined by library", nullptr},
      {true, "R2", "POWER", "2W", kOverwritesConstant, "2W"},
      {false, "R1", "TOL", "2%", kRedefinedByPart, "2%"},
      {false, "R2", "TOL", "0.5%", kRedefinedByPart, "0.5%"},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.onBoard ? "element " : "gate of ") + c.object + " " + c.name + " = " +
                             c.typed;
    oAny* object = Inspected(c.onBoard, c.object);
    ASSERT_NE(object, nullptr) << what;
    // The log of the window in which the value is typed. The step is recorded there, although it
    // also changes the other drawing.
    cUndoHandler& log = (c.onBoard ? board : schematic)->GetDrawWindow()->GetUndoHandler();
    // The position and not the number of steps, because each case leaves its step undone and the
    // position is then back where it was.
    const int steps = log.GetUndoPosition();
    const tFiles before = Files();
    const QString name = QLatin1String(c.name);
    {
      // In a block of its own, so the page is gone before the undo and redo run on the object it
      // shows.
      tAttributesPage page({object});
      ASSERT_NE(page.Editor(), nullptr) << what;
      page.EditCell(name, 1, QLatin1String(c.typed));
      EXPECT_EQ(page.Cell(name, 1).data().toString(), QLatin1String(c.typed)) << what;
      EXPECT_EQ(page.Tip(name), QLatin1String(c.tip)) << what;
      EXPECT_EQ(page.Editor()->GetModel()->GetOriginFlags(name), c.onBoard ? 0x2A0 : 0x160) << what;
    }
    // Looked up by the same name on the board whichever side was edited, so the cases typed at a
    // gate prove that the value reached the element.
    const oAttribute* onElement = Element(c.object)->ToElement()->FindAttribute(name, false);
    ASSERT_NE(onElement, nullptr) << what;
    EXPECT_EQ(onElement->GetOwnValue(), QLatin1String(c.typed)) << what;
    EXPECT_EQ(Part(c.object)->GetOwnAttributes().value(name), c.partOwn ? QLatin1String(c.partOwn) : QString()) << what;
    // QString compares a null text equal to an empty one, so the line above cannot tell a missing
    // attribute from one stored empty. This one can.
    EXPECT_EQ(Part(c.object)->GetOwnAttributes().contains(name), c.partOwn != nullptr) << what;
    ExpectOneChangeUndoneAndRedone(log, steps, before, what);
    if (HasFatalFailure())
      return;
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

TEST_F(AttributeEditorOfLibraryAttributes, TheTablesFollowTheTechnologyWhenAnotherVariantBecomesCurrent)
{
  // Takes the page by const reference, so it serves both the pages left open and the temporary
  // ones, which live until the call has returned.
  const auto expectTechnology = [](const tAttributesPage& page, bool gate, const std::string& what,
                                   const QStringList& rows, const char* library) {
    ASSERT_NE(page.Editor(), nullptr) << what;
    const cAttributesTableModel* model = page.Editor()->GetModel();
    EXPECT_EQ(page.Rows(), rows) << what;
    EXPECT_EQ(model->GetLibraryValue(QStringLiteral("TOL")), QLatin1String(library)) << what;
    EXPECT_EQ(model->GetOriginFlags(QStringLiteral("TOL")), gate ? 0x160 : 0x2A0) << what;
    EXPECT_EQ(page.Tip(QStringLiteral("TOL")), QStringLiteral("Defined by library")) << what;
  };
  // Pages hear of changes to what their drawing has selected, as the dock's do.
  Schematic()->SetObjectSelected(GateOf("R2"), true);
  board->GetDrawing()->SetObjectSelected(Element("R2"), true);
  {
    // Both pages are open while the variant changes, and the command goes to the schematic alone;
    // the board's page has to follow through the pair.
    tAttributesPage gate({GateOf("R2")});
    tAttributesPage element({Element("R2")});
    // R2's entry of FULL keeps the part's own technology, whose only attribute is TOL.
    TypeCommandLine(schematic, QStringLiteral("VARIANT FULL"));
    // Under LITE the rows were TOL = 0.1% and POWER = 1W. FULL puts R2 back on technology "", so
    // TOL becomes 1% and the POWER row disappears.
    expectTechnology(gate, true, "the open page of the gate", {"TOL=1%"}, "1%");
    expectTechnology(element, false, "the open page of the element", {"TOL=1%"}, "1%");
  }
  cUndoHandler& log = schematic->GetDrawWindow()->GetUndoHandler();
  const struct {
    const char* what;
    // The log is captured by reference. The order of the steps matters: the undo brings LITE back
    // with its 0.1%, and the redo depends on that undo having run.
    std::function<void()> act;
    QStringList rows;
    const char* library;
  } steps[] = {
      {"undone", [&log] { log.Undo(false); }, {"TOL=0.1%", "POWER=1W"}, "0.1%"},
      {"redone", [&log] { log.Redo(false); }, {"TOL=1%"}, "1%"},
  };
  for (const auto& s : steps) {
    s.act();
    // Pages made afresh, as the dock makes them for the next selection.
    expectTechnology(tAttributesPage({GateOf("R2")}), true, std::string(s.what) + ", the gate", s.rows, s.library);
    expectTechnology(tAttributesPage({Element("R2")}), false, std::string(s.what) + ", the element", s.rows,
                     s.library);
  }
  EXPECT_NE(board->GetDrawing()->GetPartner(), nullptr) << "the pair stays consistent";
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

TEST_F(AttributeEditorOfLibraryAttributes, SeveralObjectsWithALibraryAttributeShowTheLastOnesLibraryValueAndTakeATypedValueTogether)
{
  // R1 holds 5% over its technology's 1%, R2 the 0.1% of its variant's technology.
  const struct {
    bool onBoard;
    // The order is part of the case: the library value shown is that of the last object. R1 then
    // R2 gives 0.1%, R2 then R1 gives 1%.
    std::vector<const char*> objects;
    int flags;
    const char* library;
    // The same for both orders on a side. R2 has just its library's value, yet the tip speaks of a
    // change even when R2 comes last, because R1 has one.
    const char* tip;
  } cases[] = {
      {true, {"R1", "R2"}, 0x2A0, "0.1%", kOverwritesConstant},
      {true, {"R2", "R1"}, 0x2A0, "1%", kOverwritesConstant},
      {false, {"R1", "R2"}, 0x160, "0.1%", kRedefinedByPart},
      {false, {"R2", "R1"}, 0x160, "1%", kRedefinedByPart},
  };
  for (const auto& c : cases) {
    QList<oAny*> objects;
    std::string what = c.onBoard ? "elements" : "gates";
    for (const char* name : c.objects) {
      objects << Inspected(c.onBoard, name);
      // Checked as the list is built, so that no null object gets into the page.
      ASSERT_NE(objects.last(), nullptr) << name;
      what += std::string(" ") + name;
    }
    cUndoHandler& log = (c.onBoard ? board : schematic)->GetDrawWindow()->GetUndoHandler();
    const int steps = log.GetUndoPosition();
    const tFiles before = Files();
    {
      tAttributesPage page(objects);
      ASSERT_NE(page.Editor(), nullptr) << what;
      const cAttributesTableModel* model = page.Editor()->GetModel();
      // TOL is all the two have in common, and 5% against 0.1% leaves its value empty. R1's EXTRA
      // and R2's POWER are not shared and give no row.
      EXPECT_EQ(page.Rows(), QStringList{"TOL="}) << what;
      EXPECT_EQ(model->GetOriginFlags(QStringLiteral("TOL")), c.flags) << what;
      EXPECT_EQ(model->GetLibraryValue(QStringLiteral("TOL")), QLatin1String(c.library)) << what;
      EXPECT_EQ(page.Tip(QStringLiteral("TOL")), QLatin1String(c.tip)) << what;
      EXPECT_FALSE(model->IsNameEditable(QStringLiteral("TOL"))) << what;
      page.EditCell(QStringLiteral("TOL"), 1, QStringLiteral("3%"));
      EXPECT_EQ(page.Rows(), QStringList{"TOL=3%"}) << what;
    }
    for (const char* name : c.objects) {
      const oAttribute* onElement = Element(name)->ToElement()->FindAttribute(QStringLiteral("TOL"), false);
      ASSERT_NE(onElement, nullptr) << what << ": " << name;
      EXPECT_EQ(onElement->GetOwnValue(), QStringLiteral("3%")) << what << ": " << name;
      // The typed 3% equals neither technology's value, so both parts must now hold it themselves,
      // R2 included, which had no value of its own before.
      EXPECT_EQ(Part(name)->GetOwnAttributes().value(QStringLiteral("TOL")), QStringLiteral("3%")) << what << ": " << name;
    }
    ExpectOneChangeUndoneAndRedone(log, steps, before, what);
    if (HasFatalFailure())
      return;
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << MessagesOf(answers);
}

} // namespace

// Random names and values, typed through the attribute table, its input row and the
// page's name and value rows, each edit followed by a write of the design and a read of
// what was written: no edit may leave a design that the program's own reader refuses.
TEST(AttributeEditorEdits, RandomEditsAlwaysLeaveADesignTheReaderTakes)
{
  // A mix of characters a name may hold, characters that need care in XML, control characters and
  // longer sequences. Entries such as "]]>" are drawn as one piece, so they turn up whole far more
  // often than by chance.
  static const char* const pieces[] = {"A", "b", "7", "_", "-", "#", " ", ";", "\"", "'", "<", ">", "&", "=",
                                       "\n", "\t", "\x01", "\x1f", "\xc3\xa9", "\xe2\x82\xac", "]]>", "\\", ",", "*"};
  // The fixed seed gives the same sequence in every run, so a step number from a failure can be
  // reached again.
  std::mt19937 random(20240517u);
  const auto text = [&](int longest) {
    QString made;
    // Any number of pieces from none up to longest: text(4) takes the remainder by 5 and so gets 0
    // to 4. An empty text is thus among the inputs, and a text can have more characters than
    // pieces.
    const int length = int(random() % unsigned(longest + 1));
    for (int i = 0; i < length; ++i)
      made += QString::fromUtf8(pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))]);
    return made;
  };
  // Many of the random names are refused with a message. They are collected here so that no
  // message box stops the run, and their number is not checked.
  cMessageAnswers answers;
  tInspectedBoard board(BoardWithE2XAndY());
  // The objects stay what they are through renames.
  oAny* const element = board.Element("E2");
  oAny* const plainText = board.Text();
  int applied = 0;
  for (int step = 0; step < 150; ++step) {
    // Chooses the way in: 0 renames through the cell, 1 sets a value, 2 adds an attribute, 3 and 4
    // use the element's name and value rows, and 5 uses the value row of the plain text.
    const int what = int(random() % 6);
    // Both texts are drawn in each step even when the chosen edit uses one of them, in separate
    // statements so that their order is fixed.
    const QString typed = text(what == 2 ? 6 : 4);
    const QString value = text(6);
    {
      oAny* object = what == 5 ? plainText : element;
      ASSERT_NE(object, nullptr) << step;
      tAttributesPage page({object});
      cInspectorAttributeEditor* editor = page.Editor();
      cAttributesTableModel* model = editor ? editor->GetModel() : nullptr;
      const int rows = model ? model->rowCount(QModelIndex()) : 0;
      // -1 when there is nothing to choose from, as on the page of the plain text or once the
      // element has no attributes left; the cases that need a row then do nothing.
      const int row = rows > 0 ? int(random() % unsigned(rows)) : -1;
      const QString before = board.Xml();
      switch (what) {
      case 0:
        // The row is drawn from the model but edited through the sorted view, so the name is what
        // links the two. The edit is left out when that name is not found in the view.
        if (row >= 0 && page.Cell(model->index(row, 0).data().toString(), 0).isValid())
          page.EditCell(model->index(row, 0).data().toString(), 0, typed);
        break;
      case 1:
        // Goes straight to the model, so line breaks and control characters arrive as they are and
        // are not lost in a cell's editor first.
        if (row >= 0)
          model->SetAttributeValue(row, value);
        break;
      case 2:
        // The last argument takes the values 0 to 3, the range of indexes that the input row's
        // display box is used with.
        if (model)
          model->AddAttribute(typed, value, int(random() % 4));
        break;
      case 3: {
        // The page's fields are looked up by the property they edit. An object without such a row
        // is no failure; the step then changes nothing, and the design is read back all the same.
        const auto found = page.page->GetRowRegistry().find(pkName);
        if (found == page.page->GetRowRegistry().end())
          break;
        if (auto* edit = dynamic_cast<cStringEdit*>(found->second.front())) {
          edit->setText(typed);
          // setText() alone only fills the field; Accept() is what hands the text on to the
          // design.
          edit->Accept(nullptr, true);
        }
        break;
      }
      case 4:
      case 5: {
        const auto found = page.page->GetRowRegistry().find(pkValue);
        if (found == page.page->GetRowRegistry().end())
          break;
        if (auto* edit = dynamic_cast<cStringEdit*>(found->second.front())) {
          edit->setText(value);
          edit->Accept(nullptr, true);
        } else if (auto* lines = dynamic_cast<cTextEdit*>(found->second.front())) {
          lines->setPlainText(value);
          lines->Accept(nullptr, true);
        }
        break;
      }
      }
      // Adds one when the file's text has changed, so refused edits and edits that change nothing
      // are not counted.
      applied += board.Xml() != before;
    }
    QString report;
    // Read after the page is gone and after every single step, so a design that cannot be read is
    // pinned to the edit that made it. The result is freed at once and the random edits go on with
    // the original board.
    std::unique_ptr<oDrawing> again(LoadDrawingFromXml(QStringLiteral("again.brd"), board.Xml(), &report));
    ASSERT_TRUE(again) << "step " << step << " edit " << what << " with '" << typed.toStdString() << "' / '"
                       << value.toStdString() << "': " << report.toStdString();
  }
  // The edits did change the design, not only get refused.
  EXPECT_GT(applied, 20);
}

} // namespace attributeeditor_test
