// The dialogs ATTRIBUTE opens at the end of a command line, driven as a user would: the
// attribute lists of parts, elements and the drawing, the attribute table of a device,
// and what each writes back in one undo step.
#include "commands/d_attribute.h"
#include "commands/d_attribute_device.h"

#include "Document/DocumentSelection.h"
#include "dialogs/u_attribute.h"
#include "dialogs/widgets/treewidget.h"
#include "model/o_basegroup.h"
#include "model/o_boardgroup.h"
#include "model/o_schematicgroup.h"

#include "attribute_windows.h"
#include "dialog_driver.h"
#include "popup_answer.h"
#include "screenshot.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace AttributeTest;

namespace AttributeDialogTest {

// The headers of the table's attribute columns.
QStringList Columns(const cMenuDevAttributes* table)
{
  // Column 0 holds the technology names, so the attributes start at column 1.
  QStringList names;
  for (int column = 1; column < table->GetTable()->columnCount(); ++column)
    names << table->GetTable()->horizontalHeaderItem(column)->text();
  return names;
}

// Turns a name into its table column by adding back the technology column that Columns skips: with
// POWER and ROHS shown, ROHS is at index 1 and so in column 2. An unknown name gives -1 + 1 = 0,
// the technology column, so callers must ask for a name that is shown.
int ColumnOf(const cMenuDevAttributes* table, const QString& name)
{
  return int(Columns(table).indexOf(name)) + 1;
}

// Fills in the change dialog of an attribute list and accepts it.
// A negative display leaves the display box as it is.
std::function<void(QWidget*)> FillChange(const QString& name, const QString& value, int display = -1)
{
  // Everything is captured by copy, because the driver calls the step long after the arguments of
  // FillChange are gone.
  return [name, value, display](QWidget* dialog) {
    auto* change = qobject_cast<cMenuAttrChange*>(dialog);
    // The assertion leaves just this step; the test itself goes on and shows the failure in its
    // later checks too.
    ASSERT_TRUE(change) << dialog->windowTitle().toStdString();
    // A null QString() keeps the name already in the dialog, whereas an empty but non-null text
    // would clear it.
    if (!name.isNull())
      change->GetNameEdit()->setText(name);
    change->GetValueEdit()->setText(value);
    // The display box can be missing from the dialog, so a requested display is applied only where
    // there is one.
    if (display >= 0 && change->GetDisplayBox())
      change->GetDisplayBox()->setCurrentIndex(display);
    ClickButton(dialog, QStringLiteral("OK"));
  };
}

// A step that does nothing but press one button, for dialogs whose content the test does not look
// at.
std::function<void(QWidget*)> Click(const QString& button)
{
  return [button](QWidget* dialog) { ClickButton(dialog, button); };
}

} // namespace AttributeDialogTest

using namespace AttributeDialogTest;

// ---------------------------------------------------------------------------------
// Parts, elements and the drawing

TEST(AttributeDialogs, RenamingAPartsAttributeRenamesItsTextsAndTheBoardsToo)
{
  tPair pair;
  // The tests check that part changes reach the board, which means nothing unless the two drawings
  // are linked.
  ASSERT_TRUE(pair.IsLinked());
  pair.Type(pair.schematicWindow.get(), QStringLiteral("ATTRIBUTE R1 TOL '5%' (30 40)"));
  // ATTRIBUTE stays active and waits for another object, so it is ended here to let the tested
  // line start afresh.
  pair.schematicWindow->EndCommand(true);
  ASSERT_TRUE(tPair::Text(pair.Element("R1"), "TOL"));
  // Taken after the setup line, so the undo check at the end covers the rename alone and not the
  // creation of TOL.
  const QString before = pair.Xml();

  cModalDriver driver;
  // The name on the line opens the change dialog of that row at once.
  driver.Queue([](QWidget* dialog) {
    auto* change = qobject_cast<cMenuAttrChange*>(dialog);
    ASSERT_TRUE(change) << dialog->windowTitle().toStdString();
    EXPECT_EQ(change->windowTitle(), QStringLiteral("Change attribute"));
    EXPECT_EQ(change->GetValueEdit()->text(), QStringLiteral("5%"));
    change->GetNameEdit()->setText(QStringLiteral("TOLERANCE"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  // Once the change dialog is accepted the list itself appears, and it needs its own OK before the
  // rename is written.
  driver.Queue([](QWidget* dialog) {
    auto* list = qobject_cast<cMenuAttributes*>(dialog);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Attributes of R1"));
    SaveScreenshot(list, QStringLiteral("attribute_part_dialog"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  // An object and a name without a value is the form that opens the dialogs instead of setting the
  // attribute directly.
  pair.Type(pair.schematicWindow.get(), QStringLiteral("ATTRIBUTE R1 TOL"));
  EXPECT_EQ(driver.Handled(), 2);
  // The whole set is compared: the rename must move the value to the new name and leave no entry
  // under the old one.
  EXPECT_EQ(pair.Part("R1")->GetOwnAttributes(), (QHash<QString, QString>{{QStringLiteral("TOLERANCE"), QStringLiteral("5%")}}));
  // The renamed text stays at the point (30 40) given when it was created.
  EXPECT_EQ(Describe(tPair::Text(pair.Gate("R1"), "TOLERANCE")), QStringLiteral("TOLERANCE layer 96 at (30 40) display 1"));
  EXPECT_FALSE(tPair::Text(pair.Gate("R1"), "TOL"));
  const oAttribute* element = tPair::Text(pair.Element("R1"), "TOLERANCE");
  ASSERT_TRUE(element) << "the board hears of the rename";
  EXPECT_EQ(element->GetEffectiveValue(), QStringLiteral("5%"));
  EXPECT_FALSE(tPair::Text(pair.Element("R1"), "TOL"));
  auto* command = dynamic_cast<cCmdAttribute*>(pair.schematicWindow->GetCurrentCommand());
  ASSERT_TRUE(command) << "the command waits for the next object";
  EXPECT_EQ(command->GetTarget(), nullptr);
  // Part, gate text and element text changed together, so the undo check compares the whole pair
  // before and after, not one drawing.
  ExpectUndoAndRedo(pair, pair.schematicWindow.get(), before, pair.Xml());
}

TEST(AttributeDialogs, ANewPartAttributeGoesToItsPlaceholderElseToTheGate)
{
  // Both rows ask for display 3. TOL lands on its placeholder and gets layer 97 and display 2
  // instead, while MPN has none and keeps the 3 at the gate's origin on layer 96.
  const struct {
    const char* what;
    const char* part;
    const char* name;
    int display;
    QString expected;
  } cases[] = {
    {"the symbol has >TOL~: the text shows the name there, whatever the row's display", "R1", "TOL", 3,
     QStringLiteral("TOL layer 97 at (16.51 25.4) display 2")},
    {"no placeholder: at the gate's origin on the values layer with the row's display", "R1", "MPN", 3,
     QStringLiteral("MPN layer 96 at (20.32 30.48) display 3")},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // A fresh pair for each case, so an attribute or undo step of one cannot affect the next.
    tPair pair;
    ASSERT_TRUE(pair.IsLinked());
    const QString before = pair.Xml();
    cModalDriver driver;
    // New opens the change dialog, and accepting that returns to the list, whose OK writes the
    // attribute: three dialogs in all.
    driver.Queue(Click(QStringLiteral("&New")));
    driver.Queue(FillChange(QLatin1String(test.name), QStringLiteral("5%"), test.display));
    driver.Queue(Click(QStringLiteral("OK")));
    pair.Type(pair.schematicWindow.get(), QStringLiteral("ATTRIBUTE %1").arg(QLatin1String(test.part)));
    EXPECT_EQ(driver.Handled(), 3);
    EXPECT_EQ(Describe(tPair::Text(pair.Gate(test.part), test.name)), test.expected);
    EXPECT_EQ(pair.Part(test.part)->GetAttribute(QLatin1String(test.name), true), QStringLiteral("5%"));
    // The element on the board has to receive the attribute too, although the line was typed in
    // the schematic.
    const oAttribute* element = tPair::Text(pair.Element(test.part), test.name);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->GetEffectiveValue(), QStringLiteral("5%"));
    ExpectUndoAndRedo(pair, pair.schematicWindow.get(), before, pair.Xml());
  }
}

TEST(AttributeDialogs, ANewElementAttributeGoesToTheValuesLayerOfItsSide)
{
  // The two elements lie on different sides of the board, so the same attribute goes to layer 27
  // for R1 and to layer 28 for C10.
  const struct {
    const char* element;
    int layer;
  } cases[] = {{"R1", 27}, {"C10", 28}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.element);
    tPair pair;
    ASSERT_TRUE(pair.IsLinked());
    const QString before = pair.Xml();
    cModalDriver driver;
    driver.Queue(Click(QStringLiteral("&New")));
    // No display is given, so the dialog's own setting stays.
    driver.Queue(FillChange(QStringLiteral("MPN"), QStringLiteral("X1")));
    driver.Queue([](QWidget* dialog) {
      SaveScreenshot(dialog, QStringLiteral("attribute_element_dialog"));
      ClickButton(dialog, QStringLiteral("OK"));
    });
    pair.Type(pair.boardWindow.get(), QStringLiteral("ATTRIBUTE %1").arg(QLatin1String(test.element)));
    EXPECT_EQ(driver.Handled(), 3);
    const oAttribute* text = tPair::Text(pair.Element(test.element), "MPN");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetLayer(), test.layer);
    EXPECT_EQ(text->GetOwnValue(), QStringLiteral("X1"));
    // The value belongs to the element alone; the part of the same name must not gain it.
    EXPECT_FALSE(pair.Part(test.element)->GetOwnAttributes().contains(QStringLiteral("MPN")))
      << "the board never edits the schematic itself";
    ExpectUndoAndRedo(pair, pair.boardWindow.get(), before, pair.Xml());
  }
}

TEST(AttributeDialogs, TheGlobalListEndsTheCommandOnlyWhenSomethingChanged)
{
  tPair pair;
  ASSERT_TRUE(pair.IsLinked());
  cEditorWindow* window = pair.schematicWindow.get();
  {
    // This driver ends with the block, so the second run below starts with a driver and a count of
    // its own.
    cModalDriver driver;
    driver.Queue([](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Global Attributes"));
      ClickButton(dialog, QStringLiteral("Cancel"));
    });
    // The asterisk stands for the drawing itself in place of a part name.
    pair.Type(window, QStringLiteral("ATTRIBUTE *"));
    EXPECT_EQ(driver.Handled(), 1);
  }
  auto* command = dynamic_cast<cCmdAttribute*>(window->GetCurrentCommand());
  ASSERT_TRUE(command) << "cancelled: the command goes on";
  EXPECT_EQ(command->GetPrompt(), QStringLiteral("Left-click to select part"));
  // The cancelled list left ATTRIBUTE running; it is ended so that the second run starts from no
  // command, and the later check for null then says something about that run.
  window->EndCommand(true);

  const QString before = pair.Xml();
  cModalDriver driver;
  driver.Queue(Click(QStringLiteral("&New")));
  driver.Queue(FillChange(QStringLiteral("AUTHOR"), QStringLiteral("me")));
  driver.Queue([](QWidget* dialog) {
    SaveScreenshot(dialog, QStringLiteral("attribute_global_dialog"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  pair.Type(window, QStringLiteral("ATTRIBUTE *"));
  EXPECT_EQ(driver.Handled(), 3);
  EXPECT_EQ(pair.Schematic()->GetGlobalAttribute(QStringLiteral("AUTHOR")), QStringLiteral("me"));
  // This is the counterpart to the cancelled run above, where the same line left the command
  // waiting for a part.
  EXPECT_EQ(window->GetCurrentCommand(), nullptr) << "a change ends the command";
  ExpectUndoAndRedo(pair, window, before, pair.Xml());
}

TEST(AttributeDialogs, TheInspectorsActionOpensTheListOfTheOneSelectedObject)
{
  tPair pair;
  ASSERT_TRUE(pair.IsLinked());
  oDrawing* drawing = pair.boardWindow->GetDrawing();
  // Two elements are selected first, to show that the action needs a single object to work on.
  drawing->SetObjectSelected(pair.Element("C10"), true);
  drawing->SetObjectSelected(pair.Element("R1"), true);
  {
    // No step is queued for this driver, so a count of zero confirms that no dialog came up.
    cModalDriver driver(500);
    OpenAttributeDialog(drawing);
    EXPECT_EQ(driver.Handled(), 0) << "two objects: nothing opens";
  }
  // R1 and then C10 are deselected, which leaves the TOL text as the only selected object.
  drawing->SetObjectSelected(pair.Element("R1"), false);
  // An attribute text stands for its owner and opens with its row.
  drawing->SetObjectSelected(pair.Element("C10"), false);
  drawing->SetObjectSelected(tPair::Text(pair.Element("C10"), "TOL"), true);
  cModalDriver driver;
  QString opened;
  driver.Queue([&opened](QWidget* dialog) {
    auto* change = qobject_cast<cMenuAttrChange*>(dialog);
    ASSERT_TRUE(change);
    opened = change->GetNameEdit()->text();
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  // Cancelling the change dialog does not close everything: the list of the owner C10 follows and
  // needs its own answer.
  driver.Queue([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Attributes of C10"));
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  const QString before = pair.Xml();
  OpenAttributeDialog(drawing);
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(opened, QStringLiteral("TOL"));
  EXPECT_EQ(pair.Xml(), before) << "cancelled: nothing changes";
}

TEST(AttributeDialogs, AGroupsListAddsAtItsReferencePointAndABoardGroupShowsNothing)
{
  // Both cases enter display 3 in the dialog. The schematic group keeps it, while the board group
  // ends up with adOff for the changed attribute and the new one alike.
  const struct {
    bool inBoard;
    const char* group;
    int display;
  } cases[] = {{false, "SG", 3}, {true, "BG", adOff}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.group);
    tPair pair;
    ASSERT_TRUE(pair.IsLinked());
    cEditorWindow* window = test.inBoard ? pair.boardWindow.get() : pair.schematicWindow.get();
    // The cast gives both branches of the conditional a common type, as the two drawings return
    // different group classes.
    oAny* found = test.inBoard ? static_cast<oAny*>(pair.Board()->FindGroup(QLatin1String(test.group)))
                               : pair.Schematic()->FindGroup(QLatin1String(test.group));
    oBaseGroup* group = found ? found->ToBaseGroup() : nullptr;
    ASSERT_TRUE(group);
    // The point where a new attribute is expected: a board group's origin, or a schematic group's
    // title anchor.
    tPoint origin;
    if (const oBoardGroup* boardGroup = group->ToBoardGroup())
      origin = tPoint(boardGroup->GetOriginX(), boardGroup->GetOriginY());
    else
      origin = group->ToSchematicGroup()->GetTitleAnchor();
    const QString before = pair.Xml();
    cModalDriver driver;
    // The group already has NOTE as its first row. The row is made current before the click
    // because Change works on the current row.
    driver.Queue([](QWidget* dialog) {
      auto* list = qobject_cast<cMenuAttributes*>(dialog);
      ASSERT_TRUE(list);
      ASSERT_TRUE(list->GetItem(0));
      EXPECT_EQ(list->GetItem(0)->GetName(), QStringLiteral("NOTE"));
      list->GetTree()->setCurrentItem(list->GetItem(0));
      ClickButton(dialog, QStringLiteral("&Change"));
    });
    // The null name keeps NOTE, so just its value and display change.
    driver.Queue(FillChange(QString(), QStringLiteral("b"), 3));
    driver.Queue(Click(QStringLiteral("&New")));
    driver.Queue(FillChange(QStringLiteral("OWNER"), QStringLiteral("me"), 3));
    driver.Queue(Click(QStringLiteral("OK")));
    pair.Type(window, QStringLiteral("ATTRIBUTE %1").arg(QLatin1String(test.group)));
    // List, change dialog, list, change dialog, list: the list is met again after each accepted
    // change.
    EXPECT_EQ(driver.Handled(), 5);
    const oAttribute* note = tPair::Text(group, "NOTE");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->GetOwnValue(), QStringLiteral("b"));
    EXPECT_EQ(note->GetDisplay(), test.display);
    const oAttribute* owner = tPair::Text(group, "OWNER");
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->GetOwnValue(), QStringLiteral("me"));
    EXPECT_EQ(owner->GetDisplay(), test.display);
    EXPECT_EQ(owner->GetLayer(), 96);
    int32_t x = 0, y = 0;
    owner->GetCenter(x, y);
    // Only the new OWNER text is checked for its place; it must sit exactly on the reference
    // point, for both kinds of group.
    EXPECT_EQ(tPoint(x, y), origin);
    ExpectUndoAndRedo(pair, window, before, pair.Xml());
  }
}

TEST(AttributeDialogs, AClickOnAPartsTextOpensItsListWithTheChangeDialogOfThatText)
{
  tPair pair;
  ASSERT_TRUE(pair.IsLinked());
  cEditorWindow* window = pair.schematicWindow.get();
  cDrawWindow& canvas = *window->GetDrawWindow();
  // A fixed surface and view make picking independent of any real window size: 100 mm over 1001
  // pixels is about a tenth of a millimetre per pixel. The clicked point (17.78 5.08) lies inside
  // the view.
  canvas.SetSurfaceSize(1001, 1001);
  canvas.SetViewArea(-50 * kMm, 50 * kMm, -50 * kMm, 50 * kMm);
  // With no object on the line the command waits for a click, which the coordinates typed further
  // down supply.
  pair.Type(window, QStringLiteral("ATTRIBUTE"));
  cModalDriver driver;
  QString opened;
  driver.Queue([&opened](QWidget* dialog) {
    auto* change = qobject_cast<cMenuAttrChange*>(dialog);
    ASSERT_TRUE(change) << dialog->windowTitle().toStdString();
    opened = change->GetNameEdit()->text();
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  // The second dialog is the list behind the change dialog; its title tells that the clicked text
  // led to its owner C10.
  QString title;
  driver.Queue([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  const QString before = pair.Xml();
  // The point of C10's TOL text.
  pair.Type(window, QStringLiteral("(17.78 5.08)"));
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(opened, QStringLiteral("TOL"));
  EXPECT_EQ(title, QStringLiteral("Attributes of C10"));
  EXPECT_EQ(pair.Xml(), before);
  auto* command = dynamic_cast<cCmdAttribute*>(window->GetCurrentCommand());
  ASSERT_TRUE(command);
  EXPECT_EQ(command->GetTarget(), nullptr) << "back to choosing an object";
}

// ---------------------------------------------------------------------------------
// The device table

TEST(AttributeDialogs, TheDeviceTableChangesCellsOfTheScopeAndWritesEveryTechnology)
{
  // The change sets POWER of '' from 0.1W to 0.2W. Scope 0 touches that cell alone; scope 1 also
  // takes LF, which held the same constant 0.1W, but not HT with 0.25W; scope 2 overwrites all
  // three. In the expected texts the letter before the value is its kind, C for constant, so
  // "ROHS=V" is an attribute with an empty value.
  const struct {
    const char* what;
    int scope;
    QStringList table;
  } cases[] = {
    {"the current technology only; every row then holds every column", 0,
     {QStringLiteral("'': POWER=C0.2W ROHS=V"), QStringLiteral("'HT': POWER=C0.25W ROHS=V"),
      QStringLiteral("'LF': POWER=C0.1W ROHS=Vyes")}},
    {"all with the same value and kind", 1,
     {QStringLiteral("'': POWER=C0.2W ROHS=V"), QStringLiteral("'HT': POWER=C0.25W ROHS=V"),
      QStringLiteral("'LF': POWER=C0.2W ROHS=Vyes")}},
    {"all", 2,
     {QStringLiteral("'': POWER=C0.2W ROHS=V"), QStringLiteral("'HT': POWER=C0.2W ROHS=V"),
      QStringLiteral("'LF': POWER=C0.2W ROHS=Vyes")}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    tLibraryWindow library;
    oDevice* device = library.Edit(QStringLiteral(""));
    ASSERT_TRUE(device);
    const QString before = library.window->GetDrawing()->WriteString();
    cModalDriver driver;
    driver.Queue([](QWidget* dialog) {
      auto* table = qobject_cast<cMenuDevAttributes*>(dialog);
      ASSERT_TRUE(table);
      EXPECT_EQ(table->windowTitle(), QStringLiteral("Attributes of R (0805)"));
      EXPECT_EQ(Columns(table), (QStringList{QStringLiteral("POWER"), QStringLiteral("ROHS")}));
      EXPECT_EQ(table->GetTable()->item(0, 0)->text(), QStringLiteral("''"));
      // The current cell decides both the attribute and the technology that Change works on, here
      // POWER of ''.
      table->GetTable()->setCurrentCell(0, ColumnOf(table, QStringLiteral("POWER")));
      ClickButton(dialog, QStringLiteral("&Change"));
    });
    const int scope = test.scope;
    driver.Queue([scope](QWidget* dialog) {
      auto* change = qobject_cast<cMenuDevAttrChange*>(dialog);
      ASSERT_TRUE(change);
      // The first scope names the technology of the chosen row; the unnamed one is shown as a pair
      // of quotes.
      EXPECT_EQ(change->GetScopeBox()->itemText(0), QStringLiteral("current ('')"));
      EXPECT_EQ(change->GetKindBox()->currentText(), QStringLiteral("constant"));
      change->GetValueEdit()->setText(QStringLiteral("0.2W"));
      change->GetScopeBox()->setCurrentIndex(scope);
      ClickButton(dialog, QStringLiteral("OK"));
    });
    driver.Queue([](QWidget* dialog) {
      SaveScreenshot(dialog, QStringLiteral("attribute_device_table"));
      ClickButton(dialog, QStringLiteral("OK"));
    });
    library.Type(QStringLiteral("ATTRIBUTE"));
    EXPECT_EQ(driver.Handled(), 3);
    EXPECT_EQ(tLibraryWindow::Table(device), test.table);
    EXPECT_EQ(library.window->GetCurrentCommand(), nullptr) << "a change ends the command";
    const QString after = library.window->GetDrawing()->WriteString();
    // A single Undo must bring back the full text of the library drawing. If the cells were
    // recorded as separate steps, part of the change would remain.
    cUndoHandler& log = library.window->GetDrawWindow()->GetUndoHandler();
    log.Undo(false);
    EXPECT_EQ(library.window->GetDrawing()->WriteString(), before);
    log.Redo(false);
    EXPECT_EQ(library.window->GetDrawing()->WriteString(), after);
  }
}

TEST(AttributeDialogs, DeletingAColumnRemovesTheNameFromEveryTechnology)
{
  tLibraryWindow library;
  oDevice* device = library.Edit(QStringLiteral(""));
  ASSERT_TRUE(device);
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    auto* table = qobject_cast<cMenuDevAttributes*>(dialog);
    ASSERT_TRUE(table);
    // Any cell of the column will do: Del removes the attribute from all rows, not just from the
    // current one.
    table->GetTable()->setCurrentCell(0, ColumnOf(table, QStringLiteral("POWER")));
    // The question is answered Yes.
    ClickButton(dialog, QStringLiteral("&Del"));
    // The column is gone from the table at once, while the table is still open and before its OK.
    EXPECT_EQ(Columns(table), QStringList{QStringLiteral("ROHS")});
    ClickButton(dialog, QStringLiteral("OK"));
  });
  library.Type(QStringLiteral("ATTRIBUTE"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(library.answers.Texts(), QStringList{QStringLiteral("Delete attribute 'POWER'?")});
  // ROHS is untouched by the deletion, and just LF has a value for it.
  EXPECT_EQ(tLibraryWindow::Table(device),
            (QStringList{QStringLiteral("'': ROHS=V"), QStringLiteral("'HT': ROHS=V"), QStringLiteral("'LF': ROHS=Vyes")}));
}

TEST(AttributeDialogs, TheTablesContextMenuDeletesAColumnAndAddsOneForItsRow)
{
  tLibraryWindow library;
  oDevice* device = library.Edit(QStringLiteral(""));
  ASSERT_TRUE(device);
  cModalDriver driver;
  QString scope;
  driver.Queue([](QWidget* dialog) {
    auto* table = qobject_cast<cMenuDevAttributes*>(dialog);
    ASSERT_TRUE(table);
    // The popup is modal, so its answer must be arranged before ContextMenu is called. The answer
    // is the index of the entry: 2 is Del here.
    QTableWidget* cells = table->GetTable();
    // Entries: New, Change, Del on an attribute column.
    AnswerPopup(2);
    table->ContextMenu(cells->visualItemRect(cells->item(0, ColumnOf(table, QStringLiteral("ROHS")))).center());
    EXPECT_EQ(Columns(table), QStringList{QStringLiteral("POWER")});
    // On the technology column only New, for the technology of the row.
    int lf = -1;
    // The row is looked up by its text, so the test does not depend on the order of the
    // technologies.
    for (int row = 0; row < cells->rowCount(); ++row)
      if (cells->item(row, 0)->text() == QLatin1String("LF"))
        lf = row;
    ASSERT_GE(lf, 0);
    AnswerPopup(0);
    // New opens the change dialog inside this call. The second queued step answers it while this
    // one is still running, which is why TOL is already among the columns on the next line.
    table->ContextMenu(cells->visualItemRect(cells->item(lf, 0)).center());
    EXPECT_EQ(Columns(table), (QStringList{QStringLiteral("POWER"), QStringLiteral("TOL")}));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  // The scope is left as the dialog presets it, since the test is about which row the popup was
  // opened on.
  driver.Queue([&scope](QWidget* dialog) {
    auto* change = qobject_cast<cMenuDevAttrChange*>(dialog);
    ASSERT_TRUE(change);
    scope = change->GetScopeBox()->currentText();
    change->GetNameEdit()->setText(QStringLiteral("TOL"));
    change->GetValueEdit()->setText(QStringLiteral("1%"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  library.Type(QStringLiteral("ATTRIBUTE"));
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(scope, QStringLiteral("current (LF)"));
  EXPECT_EQ(library.answers.Texts(), QStringList{QStringLiteral("Delete attribute 'ROHS'?")});
  // The value 1% goes to LF alone; the other two technologies get the new attribute with an empty
  // value, and POWER keeps its values in all three.
  EXPECT_EQ(tLibraryWindow::Table(device),
            (QStringList{QStringLiteral("'': POWER=C0.1W TOL=V"), QStringLiteral("'HT': POWER=C0.25W TOL=V"),
                         QStringLiteral("'LF': POWER=C0.1W TOL=V1%")}));
}

TEST(AttributeDialogs, ANameTheDeviceLacksGetsAColumnThatCancelRemovesAgain)
{
  tLibraryWindow library;
  // The device is opened with the technology LF, so the scope text below can show that the dialog
  // starts from that row and not from the first one.
  oDevice* device = library.Edit(QStringLiteral("LF"));
  ASSERT_TRUE(device);
  const QStringList before = tLibraryWindow::Table(device);
  cModalDriver driver;
  QStringList columnsWhileOpen;
  QString scopeShown;
  // With a name on the line the change dialog comes first, with that name already filled in, and
  // the table follows.
  driver.Queue([&scopeShown](QWidget* dialog) {
    auto* change = qobject_cast<cMenuDevAttrChange*>(dialog);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->GetNameEdit()->text(), QStringLiteral("TOL"));
    scopeShown = change->GetScopeBox()->itemText(0);
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  // The table is accepted, not cancelled, so an unchanged device afterwards shows that the
  // cancelled attribute left nothing behind to write.
  driver.Queue([&columnsWhileOpen](QWidget* dialog) {
    auto* table = qobject_cast<cMenuDevAttributes*>(dialog);
    ASSERT_TRUE(table);
    columnsWhileOpen = Columns(table);
    ClickButton(dialog, QStringLiteral("OK"));
  });
  library.Type(QStringLiteral("ATTRIBUTE TOL"));
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(scopeShown, QStringLiteral("current (LF)")) << "the row of the technology shown";
  // TOL must be gone by the time the table is in the user's hands again.
  EXPECT_EQ(columnsWhileOpen, (QStringList{QStringLiteral("POWER"), QStringLiteral("ROHS")}));
  EXPECT_EQ(tLibraryWindow::Table(device), before);
  EXPECT_TRUE(library.answers.Texts().isEmpty());
}

TEST(AttributeDialogs, ANameInUseIsRefusedAndTheChangeDialogComesBack)
{
  tLibraryWindow library;
  oDevice* device = library.Edit(QStringLiteral(""));
  ASSERT_TRUE(device);
  const QStringList before = tLibraryWindow::Table(device);
  // Four dialogs follow: the table, the change dialog, the change dialog again after the refusal,
  // and the table once more.
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    auto* table = qobject_cast<cMenuDevAttributes*>(dialog);
    ASSERT_TRUE(table);
    table->GetTable()->setCurrentCell(0, ColumnOf(table, QStringLiteral("POWER")));
    ClickButton(dialog, QStringLiteral("&Change"));
  });
  driver.Queue([](QWidget* dialog) {
    auto* change = qobject_cast<cMenuDevAttrChange*>(dialog);
    ASSERT_TRUE(change);
    // Renames POWER to ROHS, a name that another column already has.
    change->GetNameEdit()->setText(QStringLiteral("ROHS"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  QString kept;
  // It is the text left in the name box that proves the point: ROHS as typed, not POWER as it was
  // at the start.
  driver.Queue([&kept](QWidget* dialog) {
    auto* change = qobject_cast<cMenuDevAttrChange*>(dialog);
    ASSERT_TRUE(change) << "the same dialog opens again";
    kept = change->GetNameEdit()->text();
    // Its own name with a new value is fine.
    change->GetNameEdit()->setText(QStringLiteral("POWER"));
    change->GetValueEdit()->setText(QStringLiteral("1W"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  // The accepted value 1W is in the table by now but not in the device, so cancelling here must
  // drop it.
  driver.Queue(Click(QStringLiteral("Cancel")));
  library.Type(QStringLiteral("ATTRIBUTE"));
  EXPECT_EQ(driver.Handled(), 4);
  EXPECT_EQ(kept, QStringLiteral("ROHS")) << "the user's input is kept";
  EXPECT_EQ(library.answers.Texts(), QStringList{QStringLiteral("Attribute name 'ROHS' is already in use!")});
  EXPECT_EQ(tLibraryWindow::Table(device), before) << "cancelling the table discards every edit";
  // Cancelling the device table ends the command as well, unlike the cancelled global list, after
  // which ATTRIBUTE goes on.
  EXPECT_EQ(library.window->GetCurrentCommand(), nullptr);
}

TEST(AttributeDialogs, TheChangeDialogRefusesReservedNamesButValue)
{
  // NAME is refused with a message, an empty name is refused without one, and VALUE passes
  // although it looks just as special.
  const struct {
    const char* name;
    bool accepted;
    QStringList messages;
  } cases[] = {
    {"NAME", false, {QStringLiteral("Reserved attribute name: 'NAME'")}},
    {"VALUE", true, {}},
    {"", false, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    cMessageAnswers answers;
    // The empty name makes this a new attribute. The "V" is a kind letter with no value after it.
    cMenuDevAttrChange dialog(nullptr, QString(), QStringLiteral("V"), false, QStringLiteral("''"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New attribute"));
    // An existing attribute offers three scopes, as the device table test uses indexes 0 to 2;
    // here there is one fewer.
    EXPECT_EQ(dialog.GetScopeBox()->count(), 2) << "no same-value scope for a new attribute";
    dialog.GetNameEdit()->setText(QLatin1String(test.name));
    dialog.GetValueEdit()->setText(QStringLiteral("10k"));
    // Called directly, without running the dialog: a refused name leaves the result at its initial
    // value, which is not Accepted.
    dialog.Ok();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, test.accepted);
    EXPECT_EQ(answers.Texts(), test.messages);
    // The kind letter is put before the typed text, so V and 10k give V10k, the same form the
    // device table texts use.
    if (test.accepted)
      EXPECT_EQ(dialog.GetPrefixedValue(), QStringLiteral("V10k"));
  }
}
