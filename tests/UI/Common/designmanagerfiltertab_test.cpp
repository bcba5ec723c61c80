// The filter page on schematics and boards in editor windows: typing, Apply and Clear,
// the results and what they offer, and saving, loading and deleting named filters in
// the design and in the settings.
#include "filter_fixture.h"

#include "UI/Common/designmanagerfiltertab.h"
#include "UI/Common/filtercomposer.h"
#include "UI/Common/filterconditionrow.h"
#include "UI/Common/filterresultsitemmodel.h"
#include "UI/Common/filtertabsyntaxhighlighter.h"
#include "UI/SchDesignManager/schdesignmanagersectionview.h"
#include "UI/SchDesignManager/schdesignmanagertreeview.h"
#include "commands/d_newgroup.h"
#include "controls/iconset.h"
#include "dialog_driver.h"
#include "dialogs/widgets/userrole.h"
#include "kelvorc.h"
#include "model/drawfile.h"
#include "model/objecttypes.h"
#include "UI/QueryFilter/o_queryfilter.h"
#include "process_runner.h"
#include "screenshot.h"
#include "u_ctrl/objectproperties.h"
#include "wait_until.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace FilterFixture;

namespace FilterTabTest {

// Global filters of the test's own, removed with their prefixes afterwards.
struct tGlobalFilters {
  // Copies the filters first and removes them afterwards, so that a test starts with none. GetList
  // gives the rest of each key after the prefix, such as ".PARTS", so prefix and rest together
  // form the full key again. Declared before the window, it also keeps these filters out of the
  // tab's list.
  tGlobalFilters()
  {
    for (const char* prefix : {"Sch.Filter", "Brd.Filter"})
      for (const QString& rest : KelvoRc.GetList(QLatin1String(prefix)))
        saved << qMakePair(QLatin1String(prefix) + rest, KelvoRc.GetString(QLatin1String(prefix) + rest));
    KelvoRc.RemoveWithPrefix(QStringLiteral("Sch.Filter"));
    KelvoRc.RemoveWithPrefix(QStringLiteral("Brd.Filter"));
  }
  // Removes what the test stored before putting the old entries back, as otherwise both would
  // remain. As a destructor it also runs when a failed ASSERT leaves the test early.
  ~tGlobalFilters()
  {
    KelvoRc.RemoveWithPrefix(QStringLiteral("Sch.Filter"));
    KelvoRc.RemoveWithPrefix(QStringLiteral("Brd.Filter"));
    for (const auto& entry : saved)
      KelvoRc.Set(entry.first, entry.second);
  }
  // Full keys with their values, for both kinds of drawing.
  QList<QPair<QString, QString>> saved;
};

// A tab on the drawing of a window, as a host sets it up.
class tTabWindow : public tWindow {
public:
  // The tab is set up only if the drawing could be read, so tests that go on to use the drawing
  // check it first.
  tTabWindow(const QString& name, const QByteArray& text) : tWindow(name, text)
  {
    if (drawing())
      tab.Initialise(drawing(), QString());
    tab.resize(420, 640);
  }
  // Puts the text in one character at a time, so the editor sees every incomplete stage, as it
  // does with real keys. Setting the whole text at once would cause a single change and skip those
  // stages.
  void Type(const QString& text)
  {
    QTextCursor cursor = tab.GetExpressionEdit()->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // textCursor() returns a copy, so the emptied cursor is handed back. The insertions below
    // again use copies, and the editor's own cursor is pushed along to the end of the text.
    tab.GetExpressionEdit()->setTextCursor(cursor);
    for (const QChar c : text)
      tab.GetExpressionEdit()->textCursor().insertText(QString(c));
  }
  QString Editor() const { return tab.GetExpressionEdit()->toPlainText(); }
  int Rows() const { return tab.GetResultsModel()->rowCount(); }
  // Returns at once, while the delayed rewriting of the editor's text may still be to come. Tests
  // that look at the rewritten text call RunPast first.
  void Apply(const QString& text)
  {
    Type(text);
    tab.SlotBtnApplyClicked();
  }
  // The runs of the typing are over before the save, as when a user clicks.
  void SaveInDesign(const QString& name, const QString& text)
  {
    Type(text);
    RunPast(60);
    tab.GetSaveNameEdit()->setText(name);
    tab.SlotBtnSaveClicked();
  }
  // Takes the same steps as SaveInDesign but stores into the settings, which outlive the window. A
  // test whose global save succeeds holds a tGlobalFilters to put the settings back.
  void SaveGlobally(const QString& name, const QString& text)
  {
    Type(text);
    RunPast(60);
    tab.GetSaveNameEdit()->setText(name);
    tab.SlotBtnSaveGloballyClicked();
  }
  // Includes the blank and heading entries, so a position in this list is also an index in the
  // combo box.
  QStringList ListTexts() const
  {
    QStringList texts;
    for (int i = 0; i < tab.GetFilterList()->count(); ++i)
      texts << tab.GetFilterList()->itemText(i);
    return texts;
  }
  // Deleting, grouping and the menu of the results go by the selected rows, so this has to be
  // repeated whenever the rows have been filled anew.
  void SelectAllResults()
  {
    SchDesignManagerTreeView* tree = tab.GetResultsView()->GetTreeView();
    tree->selectAll();
  }
  // Goes through the window's command line and takes back a single step, which lets a test show
  // that an action was recorded as one.
  void Undo() { TypeCommandLine(window, QStringLiteral("UNDO;")); }

  // A member of the derived class, so it is destroyed before the window and the drawing it works
  // on.
  DesignManagerFilterTab tab;
};

class tSchematicTab : public tTabWindow {
public:
  tSchematicTab() : tTabWindow(QStringLiteral("groups.sch"), GroupsSchematicText()) {}
};

class tBoardTab : public tTabWindow {
public:
  tBoardTab() : tTabWindow(QStringLiteral("filter.brd"), ManagerBoardText()) {}
};

// Finds one object of each type on the board of tBoardTab. None of them is a contact, so both
// deleting and grouping are offered for them.
const QString ThreeResults =
    QStringLiteral("(ObjectType = Text) OR (ObjectType = Circle) OR (ObjectType = Rectangle)");

// The first pad or SMD of E1's package.
oAny* ContactOfE1(oDrawing* drawing, int type)
{
  oElement* element = drawing->GetBoard()->FindElement(QStringLiteral("E1"));
  // Contacts belong to the package, so the search starts there and not at the element. The result
  // is null if the package has none of that type, which the callers assert against.
  const std::vector<oAny*> contacts =
      FindAll(element->GetPackage(), [type](oAny* o) { return o->GetTypeId() == type; });
  return contacts.empty() ? nullptr : contacts.front();
}

// Lists the objects as a run would have found them.
void ListResults(DesignManagerFilterTab& tab, const std::vector<oAny*>& objects)
{
  // Fills the results directly, without an expression, so a test can choose exactly which objects
  // are listed together.
  QList<FilterResult> results;
  for (oAny* object : objects)
    results.append({object, nullptr});
  tab.GetResultsModel()->TakeResults(results);
}

}  // namespace FilterTabTest

using namespace FilterTabTest;

// ---- Typing, Apply, Clear ----

TEST(DesignManagerFilterTab, TypingRunsAtOnceAndShowsTheComposersFormAMomentLater)
{
  struct tCase {
    const char* typed;
    const char* shown;
  };
  const tCase cases[] = {
    {"!(InNet VCC)", "(!(InNet VCC))"},
    // A comparison row has no negation box: it takes the opposite operator.
    {"!(Name = R*)", "(Name != R*)"},
    {"(ObjectType = Wire)", "(ObjectType = Wire)"},
  };
  for (const tCase& c : cases) {
    // A new window for each case, so no text or delayed run is left over from the previous one.
    tSchematicTab w;
    ASSERT_TRUE(w.drawing());
    w.Type(QLatin1String(c.typed));
    // Read before the delayed rewriting, to be compared with the position after it.
    const int cursor = w.tab.GetExpressionEdit()->textCursor().position();
    ASSERT_EQ(cursor, int(strlen(c.typed)));
    // The run came with the last key, before any timer.
    EXPECT_EQ(w.tab.GetStoredExpression(), QLatin1String(c.typed)) << c.typed;
    EXPECT_TRUE(w.answers.Messages().isEmpty());
    ASSERT_TRUE(RunPast(60));
    EXPECT_EQ(w.Editor(), QLatin1String(c.shown)) << c.typed;
    // The position is kept, limited to the length of the new text: "!(InNet VCC)" leaves the
    // cursor at 12, and it stays at 12 in the rewritten form of 14 characters.
    EXPECT_EQ(w.tab.GetExpressionEdit()->textCursor().position(), std::min<int>(cursor, int(strlen(c.shown))));
    EXPECT_EQ(w.tab.GetStatusText(), QStringLiteral("Expression Updated")) << c.typed;
    // The label holds a single space, not an empty string, when no change is pending.
    EXPECT_EQ(w.tab.GetDirtyLabel()->text(), QStringLiteral(" "));
  }
  // The wires of the schematic.
  tSchematicTab w;
  w.Type(QStringLiteral("(ObjectType = Wire)"));
  // Counts the wires by walking the drawing, independently of the filter.
  EXPECT_EQ(w.Rows(), int(FindAll(w.drawing()->GetRootObject(), [](oAny* o) { return o->GetTypeId() == otWire; }).size()));
}

TEST(DesignManagerFilterTab, AnIncompleteExpressionIsReportedInTheStatusLineAndByApplyInABox)
{
  tSchematicTab w;
  w.Apply(QStringLiteral("(ObjectType = Wire)"));
  // There have to be rows first, or the empty list further down would prove nothing.
  ASSERT_GT(w.Rows(), 0);
  w.answers.Clear();
  // While typing, the text is complete for a moment and then becomes invalid again with the
  // trailing AND. Only the last state counts: no box, no rows and no colouring.
  w.Type(QStringLiteral("(ObjectType = Wire) AND"));
  EXPECT_TRUE(w.answers.Messages().isEmpty());
  EXPECT_EQ(w.tab.GetStatusText(), QStringLiteral("Invalid Expression"));
  EXPECT_EQ(w.Rows(), 0);
  EXPECT_FALSE(w.tab.GetHighlighter()->IsEnabled());
  w.tab.SlotBtnApplyClicked();
  EXPECT_EQ(w.answers.Texts(), QStringList("The filter expression is invalid"));
}

TEST(DesignManagerFilterTab, ApplyUnderTheNameItRefersToIsACircularReference)
{
  tSchematicTab w;
  // No filter of this name is stored. The name in the save field alone makes the expression refer
  // to itself, and it does so only after it has been trimmed and put in upper case.
  w.tab.GetSaveNameEdit()->setText(QStringLiteral(" me "));
  w.Apply(QStringLiteral("(InFilter ME)"));
  EXPECT_EQ(w.tab.GetSaveNameEdit()->text(), QStringLiteral("ME"));
  EXPECT_TRUE(w.answers.Contains(
      QStringLiteral("The filter expression contains a circular reference and cannot be run or saved")));
  EXPECT_EQ(w.Rows(), 0);
  EXPECT_EQ(w.tab.GetStatusText(), QStringLiteral("Error running filter, circular reference"));
}

// Outer spaces go, inner ones become underscores and letters become upper case, although Apply
// saves nothing.
TEST(DesignManagerFilterTab, ApplyNormalisesTheSaveName)
{
  tSchematicTab w;
  w.tab.GetSaveNameEdit()->setText(QStringLiteral(" my filter "));
  w.Apply(QStringLiteral("(ObjectType = Wire)"));
  EXPECT_EQ(w.tab.GetSaveNameEdit()->text(), QStringLiteral("MY_FILTER"));
  EXPECT_TRUE(w.answers.Messages().isEmpty());
}

TEST(DesignManagerFilterTab, ClearLeavesOneBlankRowAndNothingElse)
{
  tSchematicTab w;
  // Saving a filter with two conditions first gives every part that Clear has to reset something
  // to lose: the rows, the name, the chosen entry and the delete button.
  w.SaveInDesign(QStringLiteral("wires"), QStringLiteral("(ObjectType = Wire) OR (Name = X)"));
  ASSERT_TRUE(RunPast(60));
  ASSERT_EQ(w.tab.GetConditionRows().size(), 2);
  ASSERT_FALSE(w.tab.GetDeleteFilterButton()->isHidden());
  ASSERT_GT(w.Rows(), 0);
  w.tab.SlotBtnClearClicked();
  EXPECT_EQ(w.tab.GetConditionRows().size(), 1);
  EXPECT_EQ(w.Editor(), QString());
  EXPECT_EQ(w.tab.GetSaveNameEdit()->text(), QString());
  // Entry 0 is "None".
  EXPECT_EQ(w.tab.GetFilterList()->currentIndex(), 0);
  EXPECT_TRUE(w.tab.GetDeleteFilterButton()->isHidden());
  EXPECT_EQ(w.Rows(), 0);
  // Nothing to run is no error.
  EXPECT_EQ(w.tab.GetStatusText(), QString());
  EXPECT_FALSE(w.canvas()->GetPseudoObject());
}

TEST(DesignManagerFilterTab, NoExpressionIsNoErrorAtTheStartOrOnApply)
{
  for (const bool board : {false, true}) {
    // Both branches are converted to the pointer of the base class, because the two sides of the
    // conditional need a common type.
    std::unique_ptr<tTabWindow> w = board ? std::unique_ptr<tTabWindow>(new tBoardTab)
                                          : std::unique_ptr<tTabWindow>(new tSchematicTab);
    ASSERT_TRUE(w->drawing());
    ASSERT_TRUE(RunPast(60));
    EXPECT_EQ(w->tab.GetStatusText(), QString()) << board;
    EXPECT_EQ(w->window->GetStatusDetail(), QString()) << board;
    w->tab.SlotBtnApplyClicked();
    ASSERT_TRUE(RunPast(60));
    EXPECT_TRUE(w->answers.Messages().isEmpty()) << qPrintable(w->answers.Texts().join('|'));
    EXPECT_EQ(w->tab.GetStatusText(), QString());
    EXPECT_EQ(w->Rows(), 0);
    // What does not parse is still reported.
    w->Type(QStringLiteral("(Name ="));
    EXPECT_EQ(w->tab.GetStatusText(), QStringLiteral("Invalid Expression"));
  }
}

// A "!" before a group negates the group; the composer, which cannot show that, does not
// take it away after the run.
TEST(DesignManagerFilterTab, ANegatedGroupKeepsItsNegationAfterTheRun)
{
  tSchematicTab w;
  // The same expression without the negation gives the count to compare with; if the "!" were
  // dropped, the negated run would return this number.
  w.Apply(QStringLiteral("((ObjectType = Wire) OR (ObjectType = Part)) OR (ObjectType = Junction)"));
  ASSERT_TRUE(RunPast(60));
  const int plainRows = w.Rows();
  const QString negated = QStringLiteral("!((ObjectType = Wire) OR (ObjectType = Part)) OR (ObjectType = Junction)");
  w.Apply(negated);
  // Read before the delayed step. The count is compared again after it, so a rewriting that lost
  // the negation would show in the rows as well as in the text.
  const int first = w.Rows();
  EXPECT_NE(first, plainRows);
  ASSERT_TRUE(RunPast(60));
  EXPECT_EQ(w.Editor(), negated);
  EXPECT_EQ(w.tab.GetStoredExpression(), negated);
  EXPECT_EQ(w.Rows(), first);
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << qPrintable(w.answers.Texts().join('|'));
}

TEST(DesignManagerFilterTab, ANewDocumentEmptiesTheResultsUntilTheNextRun)
{
  tSchematicTab w;
  w.Apply(QStringLiteral("(ObjectType = Wire)"));
  ASSERT_GT(w.Rows(), 0);
  // Setting the document empties the results even though it is the same drawing. Rows refer to
  // objects by pointer, so they are dropped rather than checked, and the tab asks for a new run.
  w.tab.SetDocument(w.drawing());
  EXPECT_EQ(w.Rows(), 0);
  EXPECT_EQ(w.tab.GetDirtyLabel()->text(), QStringLiteral("Change detected, click Apply"));
  w.tab.SlotBtnApplyClicked();
  EXPECT_GT(w.Rows(), 0);
  EXPECT_EQ(w.tab.GetDirtyLabel()->text(), QStringLiteral(" "));
}

TEST(DesignManagerFilterTab, ADoubleClickOpensPropertiesExceptForPadsAndSmds)
{
  tBoardTab w;
  struct tCase {
    int type;
    int dialogs;
  };
  const tCase cases[] = {{otPad, 0}, {otSmd, 0}, {otVia, 1}};
  for (const tCase& c : cases) {
    const int type = c.type;
    oAny* object = type == otVia ? FindAll(w.drawing()->GetRootObject(), [](oAny* o) { return o->ToVia() != nullptr; }).front()
                                 : ContactOfE1(w.drawing(), type);
    ASSERT_TRUE(object) << c.type;
    ListResults(w.tab, {object});
    // The dialog is modal and the slot returns only after it closes, so the answer has to be
    // queued before the slot is called. For pads and SMDs it stays unused, and the count of
    // handled dialogs remains 0.
    cModalDriver driver;
    driver.Queue([](QWidget* dialog) {
      EXPECT_TRUE(qobject_cast<cMenuObjectProperties*>(dialog));
      ClickButton(dialog, QStringLiteral("Cancel"));
    });
    w.tab.SlotPropertiesFromSelection(w.tab.GetResultsModel()->index(0, 1));
    EXPECT_EQ(driver.Handled(), c.dialogs) << c.type;
  }
}

// ---- Results ----

TEST(DesignManagerFilterTab, ResultsAreDeletedInOneStepAndGroupedAndRefusedWhileOutdated)
{
  tBoardTab w;
  w.Apply(ThreeResults);
  ASSERT_EQ(w.Rows(), 3);
  const QString before = w.Xml();
  w.SelectAllResults();
  // The entries depend on the selected rows, so the menu is read after selecting.
  const QStringList entries = [&] {
    QStringList texts;
    for (QAction* action : w.tab.GetResultsView()->MoreMenu()->actions())
      texts << action->text();
    return texts;
  }();
  EXPECT_EQ(entries, QStringList({"Delete", "Create New Group"}));

  // Outdated results refuse both.
  w.tab.SetChangeDetected(true);
  // Runs the model directly instead of using Apply, so the tab still counts as outdated. There are
  // rows to select, yet each of the two actions answers with its message and leaves the design as
  // it was.
  w.tab.GetResultsModel()->RunFilter();
  w.SelectAllResults();
  w.answers.Clear();
  w.tab.SlotDeleteSelectedItem();
  w.tab.SlotCreateNewGroup();
  EXPECT_EQ(w.answers.Texts(), QStringList({"Change detected, click Apply", "Change detected, click Apply"}));
  EXPECT_EQ(w.Xml(), before);

  // A new group of the three, named in its dialog.
  w.tab.SlotBtnApplyClicked();
  w.SelectAllResults();
  {
    cModalDriver driver;
    driver.Queue([](QWidget* widget) {
      auto* dialog = qobject_cast<cDlgNewGroup*>(widget);
      ASSERT_TRUE(dialog);
      dialog->GetNameField()->setText(QStringLiteral("three"));
      ClickButton(dialog, QStringLiteral("OK"));
    });
    w.tab.SlotCreateNewGroup();
    EXPECT_EQ(driver.Handled(), 1);
  }
  const QString grouped = w.Xml();
  EXPECT_TRUE(grouped.contains(QStringLiteral("name=\"THREE\""))) << grouped.toStdString();
  // The name typed as "three" is stored in upper case, and each of the three objects refers to it.
  EXPECT_EQ(grouped.count(QStringLiteral("grouprefs=\"THREE\"")), 3);

  // Deleted in one step, which one UNDO takes back.
  w.SelectAllResults();
  // No Apply comes between the grouping and this deletion, so a change made through the tab's own
  // action must not mark the results as outdated.
  w.tab.SlotDeleteSelectedItem();
  const QString deleted = w.Xml();
  EXPECT_FALSE(deleted.contains(QStringLiteral("<circle ")));
  EXPECT_FALSE(deleted.contains(QStringLiteral("<rectangle ")));
  EXPECT_FALSE(deleted.contains(QStringLiteral(">HELLO</text>")));
  EXPECT_EQ(w.Rows(), 0);
  w.Undo();
  // Compared with the design after the grouping, not with the first one: the undo takes back the
  // deletion alone.
  EXPECT_EQ(w.Xml(), grouped);
}

TEST(DesignManagerFilterTab, PinsPadsAndSmdsOfferNeitherDeleteNorGroup)
{
  tBoardTab w;
  oAny* root = w.drawing()->GetRootObject();
  // The via can be deleted and grouped by itself. Listed together with a contact it shows that one
  // such row among the selected ones is enough to empty the menu.
  oAny* via = FindAll(root, [](oAny* o) { return o->GetTypeId() == otVia; }).front();
  // A contact reference stands for its pad.
  oAny* reference = FindAll(root, [](oAny* o) { return o->ToContactRef() != nullptr; }).front();
  for (oAny* contact : {ContactOfE1(w.drawing(), otPad), ContactOfE1(w.drawing(), otSmd), reference}) {
    ASSERT_TRUE(contact);
    const int type = contact->GetTypeId();
    ListResults(w.tab, {via, contact});
    w.SelectAllResults();
    EXPECT_TRUE(w.tab.GetResultsView()->MoreMenu()->actions().isEmpty()) << type;
  }
  // The counterpart: the same via without a contact brings both entries back.
  ListResults(w.tab, {via});
  w.SelectAllResults();
  EXPECT_EQ(w.tab.GetResultsView()->MoreMenu()->actions().size(), 2);
}

// ---- Saved filters ----

TEST(SavedFilters, ReservedAndEmptyNamesAreRefused)
{
  tSchematicTab w;
  struct tCase {
    const char* name;
    const char* message;
  };
  // "g" is refused while "gg" is accepted further down, so the whole name is compared and not its
  // beginning. The message quotes the name as normalised, and a name of spaces counts as empty.
  const tCase cases[] = {
    {"none", "Error: NONE is a reserved name and cannot be used.  Enter a new name for the filter then click save"},
    {"g", "Error: G is a reserved name and cannot be used.  Enter a new name for the filter then click save"},
    {"  ", "Error: Filter Name field is empty.  Enter a name for the filter then save"},
    // Refused by the design file's reader, so refused here.
    {"A;B", "Invalid or reserved character ';' in name: 'A;B'"},
  };
  const QString before = w.Xml();
  for (const tCase& c : cases) {
    w.answers.Clear();
    w.SaveInDesign(QLatin1String(c.name), QStringLiteral("(ObjectType = Wire)"));
    w.SaveGlobally(QLatin1String(c.name), QStringLiteral("(ObjectType = Wire)"));
    // Both ways of saving apply the same check, so each name gives the same message twice.
    EXPECT_EQ(w.answers.Texts(), QStringList({QLatin1String(c.message), QLatin1String(c.message)})) << c.name;
  }
  EXPECT_EQ(w.Xml(), before);
  // This test does not set the settings aside, so they may hold filters from elsewhere. Only the
  // refused name is looked for.
  EXPECT_TRUE(KelvoRc.GetList(QStringLiteral("Sch.Filter")).isEmpty() ||
              !KelvoRc.GetList(QStringLiteral("Sch.Filter")).contains(QStringLiteral(".A;B")));

  w.answers.Clear();
  w.SaveInDesign(QStringLiteral("gg"), QStringLiteral("(ObjectType = Wire)"));
  EXPECT_TRUE(w.answers.Messages().isEmpty());
  ASSERT_TRUE(w.drawing()->FindQueryFilter(QStringLiteral("GG")));
  EXPECT_EQ(w.drawing()->FindQueryFilter(QStringLiteral("GG"))->GetName(), QStringLiteral("GG"));
  // The design, written and read again, keeps its filter.
  QString report;
  // The design is read back from its text, which shows that the reader accepts the stored name.
  std::unique_ptr<oDrawing> again(LoadDrawingFromXml(QStringLiteral("again.sch"), w.Xml(), &report));
  ASSERT_TRUE(again) << report.toStdString();
  EXPECT_TRUE(again->FindQueryFilter(QStringLiteral("GG")));
}

// The settings file holds "key = \"value\"" lines; a name with "=" in it is read back
// as it was saved.
TEST(SavedFilters, AGlobalFilterWhoseNameHoldsAnEqualsSignSurvivesARestart)
{
  tGlobalFilters keep;
  tSchematicTab w;
  w.SaveGlobally(QStringLiteral("a=b"), QStringLiteral("(ObjectType = Wire)"));
  ASSERT_TRUE(w.answers.Messages().isEmpty()) << qPrintable(w.answers.Texts().join('|'));
  // The entry is the rest of the key after the prefix, including its dot.
  ASSERT_EQ(KelvoRc.GetList(QStringLiteral("Sch.Filter")), QStringList{".A=B"});
  // What the program writes at its end and reads at its next start.
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("kelvorc"));
  // Separate stores with a file in a temporary folder play the part of the restart, so the user's
  // settings file is not written.
  cSettingsStore out(true);
  out.SetFileName(path);
  for (const QString& entry : KelvoRc.GetList(QStringLiteral("Sch.Filter")))
    out.Set(QStringLiteral("Sch.Filter") + entry, KelvoRc.GetString(QStringLiteral("Sch.Filter") + entry));
  ASSERT_TRUE(out.Save());
  cSettingsStore in(true);
  ASSERT_TRUE(in.Read(path));
  EXPECT_EQ(in.GetList(QStringLiteral("Sch.Filter")), QStringList{".A=B"});
  EXPECT_EQ(in.GetString(QStringLiteral("Sch.Filter.A=B")), QStringLiteral("(ObjectType = Wire)"));
  // And the tab of the next start loads it.
  KelvoRc.Set(QStringLiteral("Sch.Filter.A=B"), in.GetString(QStringLiteral("Sch.Filter.A=B")));
  w.tab.RefreshFilterList();
  w.answers.Clear();
  w.tab.SelectSavedFilter(QStringLiteral("A=B"), true);
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << qPrintable(w.answers.Texts().join('|'));
  EXPECT_EQ(w.Editor(), QStringLiteral("(ObjectType = Wire)"));
}

// The settings file escapes nothing, and a key that holds both a double quote and "="
// comes back from it as another: such a name is refused when it is saved, with the
// reason. A name with one of the two is saved and, after a restart of the settings,
// loaded again.
TEST(SavedFilters, AGlobalFilterNameTheSettingsCannotGiveBackIsRefused)
{
  const QString refusal =
      QStringLiteral("Error: %1 cannot be saved in the settings and read back.  Enter a name without "
                     "'\"' or '=' for the filter then click save");
  // The check works on the normalised name: "x" with its quotes, a blank, "=" and y becomes a name
  // with underscores, and the message shows that form. The order of the two characters does not
  // matter, and the last case is the shortest name that holds both.
  const struct {
    const char* typed;
    const char* name;
    bool saved;
  } cases[] = {
    {"a\"=b", "A\"=B", false},
    {"a=\"b", "A=\"B", false},
    {"\"x\" = y", "\"X\"_=_Y", false},
    {"a\"b", "A\"B", true},
    {"x=y", "X=Y", true},
    {"=\"", "=\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Created anew for each case, so the settings are empty at its start and the lists below can
    // be compared as a whole.
    tGlobalFilters keep;
    tSchematicTab w;
    const QString before = w.Xml();
    w.SaveGlobally(QLatin1String(c.typed), QStringLiteral("(ObjectType = Wire)"));
    const QString key = QStringLiteral("Sch.Filter.") + QLatin1String(c.name);
    if (!c.saved) {
      EXPECT_EQ(w.answers.Texts(), QStringList(refusal.arg(QLatin1String(c.name))));
      EXPECT_TRUE(KelvoRc.GetList(QStringLiteral("Sch.Filter")).isEmpty());
      // A refused global save does not fall back to storing the filter in the design.
      EXPECT_EQ(w.Xml(), before);
      continue;
    }
    ASSERT_TRUE(w.answers.Messages().isEmpty()) << qPrintable(w.answers.Texts().join('|'));
    ASSERT_EQ(KelvoRc.GetList(QStringLiteral("Sch.Filter")), QStringList(QLatin1Char('.') + QLatin1String(c.name)));
    // What the program writes at its end and reads at its next start.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kelvorc"));
    cSettingsStore out(true);
    out.SetFileName(path);
    out.Set(key, KelvoRc.GetString(key));
    ASSERT_TRUE(out.Save());
    cSettingsStore in(true);
    ASSERT_TRUE(in.Read(path));
    EXPECT_EQ(in.GetList(QStringLiteral("Sch.Filter")), QStringList(QLatin1Char('.') + QLatin1String(c.name)));
    // The entry is removed before the value read from the file is set, so what the tab loads can
    // only have come through the file.
    KelvoRc.RemoveWithPrefix(QStringLiteral("Sch.Filter"));
    KelvoRc.Set(key, in.GetString(key));
    w.tab.RefreshFilterList();
    w.answers.Clear();
    w.tab.SelectSavedFilter(QLatin1String(c.name), true);
    EXPECT_TRUE(w.answers.Messages().isEmpty()) << qPrintable(w.answers.Texts().join('|'));
    EXPECT_EQ(w.Editor(), QStringLiteral("(ObjectType = Wire)"));
  }
}

// Saved filters that refer to each other in a chain longer than any nesting allows, or
// that fan out to the same filters again and again: the run ends at once, with the
// circular-reference message.
TEST(SavedFilters, ChainsAndFanOutsOfReferencesEndAtOnceAsCircular)
{
  struct tCase {
    const char* what;
    int count;
    std::function<QString(int)> expression;
    bool circular;
  };
  // Filter i refers to filter i+1, and the last one is a plain comparison, so neither case is a
  // true circle. The chain of 8000 is reported as one because it goes too deep. The fan-out is
  // only 24 deep and has to finish normally, although following each of its three references
  // separately would take 3^24, about 282 billion, evaluations.
  const tCase cases[] = {
    {"chain", 8000, [](int i) { return QStringLiteral("(InFilter C%1)").arg(i + 1); }, true},
    {"fan-out", 24,
     [](int i) { return QStringLiteral("(InFilter C%1) OR (InFilter C%1) OR (InFilter C%1)").arg(i + 1); }, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tSchematicTab w;
    w.drawing()->BeginUndoStep(QStringLiteral("filters"));
    // The loop includes the count itself, which makes one filter more than there are references:
    // the last refers to nothing and ends the chain.
    for (int i = 0; i <= c.count; ++i) {
      auto* filter = new oQueryFilter(w.drawing(), i < c.count ? c.expression(i) : QStringLiteral("(Name = ZZZ)"));
      filter->SetName(QStringLiteral("C%1").arg(i));
      w.drawing()->AddQueryFilter(filter);
    }
    w.drawing()->EndUndoStep();
    // Unbounded, the chain overflowed the stack and the fan-out took 3^24 evaluations.
    w.Apply(QStringLiteral("(InFilter C0)"));
    // No rows in both cases, but for different reasons: the chain is refused, while the fan-out
    // runs and finds nothing named ZZZ. The checks below tell the two apart.
    EXPECT_EQ(w.Rows(), 0);
    EXPECT_EQ(w.answers.Contains(QStringLiteral(
                "The filter expression contains a circular reference and cannot be run or saved")),
              c.circular);
    EXPECT_EQ(w.tab.GetStatusText() == QStringLiteral("Error running filter, circular reference"), c.circular);
  }
}

TEST(SavedFilters, AGlobalSaveGoesUnderTheDrawingsKind)
{
  tGlobalFilters keep;
  {
    tSchematicTab w;
    w.SaveGlobally(QStringLiteral("parts"), QStringLiteral("(ObjectType = Part)"));
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Sch.Filter.PARTS")), QStringLiteral("(ObjectType = Part)"));
    EXPECT_EQ(w.tab.GetFilterList()->currentText(), QStringLiteral("PARTS"));
    // A position after the separator means the global section. The text alone would not show this,
    // as a design filter can have the same name.
    EXPECT_GT(w.tab.GetFilterList()->currentIndex(), w.tab.GetGlobalSeparatorIndex());
    ASSERT_TRUE(RunPast(60));
    EXPECT_EQ(w.tab.GetStatusText(), QStringLiteral("Filter PARTS saved in settings"));
  }
  {
    tBoardTab w;
    w.SaveGlobally(QStringLiteral("parts"), QStringLiteral("(ObjectType = Device)"));
    // The same name as in the schematic, under another prefix, so the two do not overwrite each
    // other and no question is asked.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Brd.Filter.PARTS")), QStringLiteral("(ObjectType = Device)"));
  }
  // A schematic lists its own kind only, after the design's section.
  tSchematicTab w;
  // The headings stand at 3 and 5, and the blank entry at 4 separates the sections: design filters
  // are inserted before it and global ones follow it, here PARTS at 6. The board's PARTS does not
  // appear.
  EXPECT_EQ(w.ListTexts(), QStringList({"None", "", "", "---- This Design ----", "", "---- Global ----", "PARTS"}));
  EXPECT_EQ(w.tab.GetGlobalSeparatorIndex(), 4);
  auto* model = qobject_cast<QStandardItemModel*>(w.tab.GetFilterList()->model());
  ASSERT_TRUE(model);
  // The headings are entries of the list like any other, and being disabled keeps the user from
  // choosing them.
  EXPECT_FALSE(model->item(3)->isEnabled());
  EXPECT_FALSE(model->item(5)->isEnabled());

  // Overwriting asks; Cancel writes nothing and says nothing more.
  w.answers.Clear();
  w.answers.Answer(mbCancel);
  w.SaveGlobally(QStringLiteral("parts"), QStringLiteral("(ObjectType = Wire)"));
  EXPECT_EQ(w.answers.Texts(), QStringList("A filter named PARTS already exists.  Would you like to overwrite it?"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Sch.Filter.PARTS")), QStringLiteral("(ObjectType = Part)"));
  w.answers.Answer(mbOk);
  w.SaveGlobally(QStringLiteral("parts"), QStringLiteral("(ObjectType = Wire)"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Sch.Filter.PARTS")), QStringLiteral("(ObjectType = Wire)"));
}

TEST(SavedFilters, OverwritingADesignFilterAsksAndOneUndoBringsTheOldOneBack)
{
  tSchematicTab w;
  w.SaveInDesign(QStringLiteral("mine"), QStringLiteral("(ObjectType = Wire)"));
  ASSERT_TRUE(RunPast(60));
  EXPECT_EQ(w.tab.GetStatusText(), QStringLiteral("Filter MINE saved in design"));
  EXPECT_EQ(w.tab.GetFilterList()->currentText(), QStringLiteral("MINE"));
  EXPECT_LT(w.tab.GetFilterList()->currentIndex(), w.tab.GetGlobalSeparatorIndex());
  // Saving wrote to the design, which the results do not count as a change.
  EXPECT_EQ(w.tab.GetDirtyLabel()->text(), QStringLiteral(" "));
  // Kept to show that a cancelled overwriting changes nothing and that undoing a confirmed one
  // restores exactly this text.
  const QString saved = w.Xml();
  EXPECT_TRUE(saved.contains(QStringLiteral("<filter name=\"MINE\" expression=\"(ObjectType = Wire)\"/>")))
      << saved.toStdString();

  const QString question = QStringLiteral("A filter already exists in this design with this name, overwrite filter?");
  w.answers.Clear();
  w.answers.Answer(mbCancel);
  w.SaveInDesign(QStringLiteral("mine"), QStringLiteral("(Name = X)"));
  EXPECT_EQ(w.answers.Texts(), QStringList(question));
  EXPECT_EQ(w.Xml(), saved);

  w.answers.Clear();
  w.answers.Answer(mbOk);
  w.SaveInDesign(QStringLiteral("Mine"), QStringLiteral("(Name = X)"));
  EXPECT_EQ(w.answers.Texts(), QStringList(question));
  EXPECT_EQ(w.drawing()->FindQueryFilter(QStringLiteral("MINE"))->GetExpression(), QStringLiteral("(Name = X)"));
  // The old filter is replaced and not joined by a second one, and "Mine" meets "MINE" because
  // names are put in upper case.
  EXPECT_EQ(w.drawing()->GetQueryFilterNames(), QStringList("MINE"));
  // Replacing the filter has to be a single step, as one undo brings back the old expression and
  // not a design without the filter.
  w.Undo();
  EXPECT_EQ(w.Xml(), saved);
}

TEST(SavedFilters, DesignAndGlobalFiltersAreDeletedAfterTheirQuestion)
{
  tGlobalFilters keep;
  tSchematicTab w;
  w.SaveInDesign(QStringLiteral("local"), QStringLiteral("(ObjectType = Wire)"));
  w.SaveGlobally(QStringLiteral("far"), QStringLiteral("(ObjectType = Label)"));
  // Taken after both saves; the global one is not part of the design's text.
  const QString withFilter = w.Xml();

  // Cancel keeps the filter, and the list goes back to it.
  w.tab.SelectSavedFilter(QStringLiteral("LOCAL"), false);
  w.answers.Clear();
  w.answers.Answer(mbCancel);
  w.tab.SlotBtnFilterDelClicked();
  EXPECT_EQ(w.answers.Texts(), QStringList("Delete local filter LOCAL?"));
  EXPECT_EQ(w.tab.GetFilterList()->currentText(), QStringLiteral("LOCAL"));
  EXPECT_FALSE(w.tab.GetDeleteFilterButton()->isHidden());

  w.answers.Answer(mbOk);
  w.tab.SlotBtnFilterDelClicked();
  EXPECT_FALSE(w.drawing()->FindQueryFilter(QStringLiteral("LOCAL")));
  EXPECT_EQ(w.tab.GetFilterList()->currentIndex(), 0);
  // Deleting a design filter is a step in the drawing's history, so undo brings it back.
  w.Undo();
  EXPECT_EQ(w.Xml(), withFilter);

  w.tab.SelectSavedFilter(QStringLiteral("FAR"), true);
  w.answers.Clear();
  w.tab.SlotBtnFilterDelClicked();
  EXPECT_EQ(w.answers.Texts(), QStringList("Delete global filter FAR?"));
  // A global filter is removed from the settings, and the list drops its entry without being
  // refreshed by the test.
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Sch.Filter.FAR")));
  EXPECT_FALSE(w.ListTexts().contains(QStringLiteral("FAR")));
}

TEST(SavedFilters, LoadingFindsNamesIgnoringCaseAndRefusesAnInvalidExpression)
{
  tSchematicTab w;
  // Filters stored by hand: one in lower case, one whose expression no longer holds.
  w.drawing()->BeginUndoStep(QStringLiteral("filters"));
  // Added to the drawing directly, past the tab's checks, since saving would put the name in upper
  // case and would not show how a stored lower-case name is treated.
  auto* lower = new oQueryFilter(w.drawing(), QStringLiteral("(ObjectType = Wire)"));
  lower->SetName(QStringLiteral("low"));
  w.drawing()->AddQueryFilter(lower);
  auto* broken = new oQueryFilter(w.drawing(), QStringLiteral("(Colour = Red)"));
  broken->SetName(QStringLiteral("BROKEN"));
  w.drawing()->AddQueryFilter(broken);
  w.drawing()->EndUndoStep();
  // The filters did not come through the tab, so its list has to be told to read them.
  w.tab.RefreshFilterList();

  w.tab.SelectSavedFilter(QStringLiteral("LOW"), false);
  EXPECT_TRUE(w.answers.Messages().isEmpty());
  EXPECT_EQ(w.Editor(), QStringLiteral("(ObjectType = Wire)"));
  // The field shows the name as it is stored, not as it was asked for.
  EXPECT_EQ(w.tab.GetSaveNameEdit()->text(), QStringLiteral("low"));
  EXPECT_GT(w.Rows(), 0);

  w.tab.SelectSavedFilter(QStringLiteral("BROKEN"), false);
  EXPECT_EQ(w.answers.Texts(), QStringList("This filter has errors and could not be loaded. [(Colour = Red)]"));

  w.answers.Clear();
  // Called directly because a filter that does not exist has no entry in the list to select.
  w.tab.LoadFilter(QStringLiteral("GONE"), false);
  EXPECT_EQ(w.answers.Texts(), QStringList("This filter could not be found. [GONE]"));
}

TEST(SavedFilters, LoadingAFilterThatNamesTheLastAppliedNameKeepsTheRowsSilently)
{
  tSchematicTab w;
  w.drawing()->BeginUndoStep(QStringLiteral("filters"));
  // No filter X is stored. X is only the name in the save field when Apply runs, and against that
  // name the loaded expression looks like a circle.
  auto* refers = new oQueryFilter(w.drawing(), QStringLiteral("(InFilter X)"));
  refers->SetName(QStringLiteral("REFERS"));
  w.drawing()->AddQueryFilter(refers);
  w.drawing()->EndUndoStep();
  w.tab.GetSaveNameEdit()->setText(QStringLiteral("X"));
  w.Apply(QStringLiteral("(ObjectType = Wire)"));
  const int rows = w.Rows();
  ASSERT_GT(rows, 0);
  w.answers.Clear();
  w.tab.SelectSavedFilter(QStringLiteral("REFERS"), false);
  EXPECT_TRUE(w.answers.Messages().isEmpty());
  // Loading does not open the box that Apply would and leaves the earlier rows, but the filter is
  // loaded all the same: its name has taken the place of X in the field.
  EXPECT_EQ(w.Rows(), rows);
  EXPECT_EQ(w.tab.GetSaveNameEdit()->text(), QStringLiteral("REFERS"));
}

// ---- Pictures ----

TEST(DesignManagerFilterTab, Screenshots)
{
  // The buttons take their icons when they are made.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  tSchematicTab w;
  // Three rows at levels 0, 1, 1 with AND and OR.
  w.tab.SetExpression(QStringLiteral("((ObjectType = Wire) AND ((Name = V*) OR (Name = D*)))"));
  // The level follows the parentheses: the wire condition stands outside the inner pair at 0, and
  // the two name conditions inside it at 1.
  std::vector<int> levels;
  for (FilterConditionRow* row : w.tab.GetConditionRows())
    levels.push_back(row->GetIndentLevel());
  EXPECT_EQ(levels, std::vector<int>({0, 1, 1}));
  w.tab.GetComposer()->resize(560, 100);
  // Only shows that something was drawn. How it looks is left to whoever opens the saved picture.
  EXPECT_GT(CountInk(SaveScreenshot(w.tab.GetComposer(), QStringLiteral("filter_composer"))), 0);

  // Two rows, a coloured expression and five results.
  w.tab.GetSaveNameEdit()->setText(QStringLiteral("sheet wires"));
  w.Apply(QStringLiteral("(ObjectType != Group) AND (OnSheet 1)"));
  // The condition rows and the colouring are checked after the delayed step, so the picture shows
  // the settled state.
  ASSERT_TRUE(RunPast(60));
  EXPECT_EQ(w.tab.GetConditionRows().size(), 2);
  EXPECT_TRUE(w.tab.GetHighlighter()->IsEnabled());
  EXPECT_EQ(w.Rows(), 5);
  w.tab.resize(620, 720);
  EXPECT_GT(CountInk(SaveScreenshot(&w.tab, QStringLiteral("filter_tab"))), 0);
}
