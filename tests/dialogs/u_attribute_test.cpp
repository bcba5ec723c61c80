// Attribute lists: origin descriptions, the name rule, the list and its change dialog.
#include "dialog_driver.h"
#include "dialogs/u_attribute.h"
#include "dialogs/widgets/treewidget.h"
#include "message_answers.h"
#include "qt_print.h"
#include "scoped_setting.h"
#include "screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <initializer_list>
#include <gtest/gtest.h>

namespace AttributeTest {
// Runs the list with the actions queued on it and the dialogs it opens.
bool RunList(cMenuAttributes& list, std::initializer_list<std::function<void(QWidget*)>> actions)
{
  // The actions must be queued before Execute, which returns only when the list has closed. They
  // run in order, alternating between the list and the change dialog that the previous action
  // opened.
  cModalDriver driver;
  for (const auto& action : actions)
    driver.Queue(action);
  return list.Execute();
}

// GetItem returns null past the last row, which ends the loop, so an empty list gives an empty
// result.
QStringList Names(const cMenuAttributes& list)
{
  QStringList names;
  for (int i = 0; cAttrListItem* row = list.GetItem(i); ++i)
    names << row->GetName();
  return names;
}

// Gives null when the modal window is of another type. The callers use the result unchecked, so
// each queued action must line up with the window that is open at its turn.
cMenuAttrChange* ChangeDialog(QWidget* dialog)
{
  return qobject_cast<cMenuAttrChange*>(dialog);
}
}  // namespace AttributeTest

using namespace AttributeTest;

TEST(AttributeOrigin, TextsOfBothTables)
{
  // Each row gives the flags of the defining levels, the library's value, the value in force,
  // whether it is variable, and the global value. When global and library both define the
  // attribute, defaultValue is compared with global: 1 against 1 reads "with same value", 1
  // against 2 "with different value".
  const struct {
    int flags;
    const char* defaultValue;
    const char* value;
    bool variable;
    const char* global;
    const char* text;
  } cases[] = {
      {afGlobal | afBoard, "", "1", true, "1", "Globally defined by board"},
      {afGlobal, "", "1", true, "1", "Globally defined by schematic"},
      {afLibrary, "1", "1", true, "", "Defined by library"},
      {afPart, "", "1", true, "", "Defined by part"},
      {0, "", "1", true, "", "Defined by element"},
      {afGlobal | afBoard | afLibrary, "1", "1", true, "1",
       "Globally defined by board,\nredefined by library (with same value)"},
      {afGlobal | afLibrary, "1", "1", true, "2",
       "Globally defined by schematic,\nredefined by library (with different value)"},
      {afLibrary | afPart, "1", "2", true, "", "Defined by library,\nredefined by part"},
      {afLibrary | afElement, "1", "2", false, "", "Defined by library,\nredefined by part (overwrites constant value)"},
      // b replaces a.
      {afGlobal | afLibrary | afPart, "1", "2", true, "1",
       "Globally defined by schematic,\nredefined by part"},
      // c only without a or b.
      {afGlobal | afPart, "", "2", true, "1", "Globally defined by schematic,\nredefined by part"},
      {afGlobal | afPart, "", "1", true, "1", "Globally defined by schematic"},
  };
  for (const auto& c : cases) {
    QIcon origin, overwrite;
    QString text;
    // In the last two rows value decides: 2 differs from the global 1 and counts as redefined by
    // the part, while 1 equals it and the part goes unmentioned although afPart is set. The icons
    // are outputs too, but only the text is compared.
    GetAttributeOrigin(c.flags, c.defaultValue, c.value, c.variable, c.global, origin, overwrite, text);
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.flags;
  }
}

TEST(AttributeNames, TheRuleAndTheValidator)
{
  // An empty name passes, a hyphen may end a name but not begin it, and a blank or a letter
  // outside ASCII is refused.
  const struct {
    const char* name;
    bool valid;
  } names[] = {{"", true}, {"ABC_1-#", true}, {"a b", false}, {"\xC3\xA9", false}, {"-A", false}, {"A-", true}};
  for (const auto& n : names)
    EXPECT_EQ(IsValidAttributeName(QString::fromUtf8(n.name), false), n.valid) << n.name;
  QLineEdit edit;
  // setValidator takes no ownership, and the next check requires both calls to return the same
  // pointer, so edits share one validator that must outlive them.
  edit.setValidator(GetAttrNameValidator());
  EXPECT_EQ(GetAttrNameValidator(), GetAttrNameValidator());
  // The validator changes input as well as refusing it: letters become capitals and the blank is
  // dropped, so five typed keys leave four characters.
  TypeText(&edit, "ab c-");
  EXPECT_EQ(edit.text(), QStringLiteral("ABC-"));
  edit.clear();
  // The hyphen is dropped because it would come first; x then lands in first place and is accepted
  // as X.
  TypeText(&edit, "-x");
  EXPECT_EQ(edit.text(), QStringLiteral("X"));
  cMessageAnswers answers;
  // True as second argument reports the refusal in a message. The wrong character sits at index 1,
  // so one blank precedes the caret, and the preformatted block keeps the two lines aligned. The
  // name is escaped because the message is rich text.
  EXPECT_FALSE(IsValidAttributeName("A<B", true));
  ASSERT_EQ(answers.Texts().size(), 1);
  EXPECT_EQ(answers.Texts()[0], QStringLiteral("<pre>A&lt;B\n ^</pre><br>Invalid character in attribute name."));
}

TEST(AttributeList, NamesAreCheckedAgainstReservedRowsAndTheBoard)
{
  cMessageAnswers answers;
  cMenuAttributes list(nullptr, "R1", alElement, nullptr);
  EXPECT_EQ(list.windowTitle(), QStringLiteral("Attributes of R1"));
  list.AddAttribute(0, "MPN", QString(), "123", true);
  list.AddAttribute(0, "TOL", QString(), "5%", true);
  list.boardNames.insert("SUPPLIER", "ACME");
  list.boardNames.insert("ORDER", "7");
  QStringList texts;
  bool openAfterRefusals = false;
  // Rename TOL to MPN2 first, so that its old name stays taken.
  list.GetTree()->setCurrentItem(list.GetTree()->findItems("TOL", Qt::MatchExactly)[0]);
  EXPECT_TRUE(RunList(list, {
                            [&](QWidget*) { list.GetChangeButton()->click(); },
                            [&](QWidget* dialog) {
                              ChangeDialog(dialog)->GetNameEdit()->setText("MPN2");
                              ChangeDialog(dialog)->Ok();
                            },
                            [&](QWidget*) { list.GetNewButton()->click(); },
                            [&](QWidget* dialog) {
                              cMenuAttrChange* change = ChangeDialog(dialog);
                              EXPECT_EQ(change->windowTitle(), QStringLiteral("New attribute"));
                              // Three plain confirmations for SHEET, TOL and MPN2, then No to the
                              // overwrite question for ORDER. The empty name needs no answer: it
                              // is refused without a message, which is why five names give four
                              // texts.
                              for (int answer : {mbOk, mbOk, mbOk, mbNo})
                                answers.Answer(answer);
                              for (const char* name : {"", "SHEET", "TOL", "MPN2", "ORDER"}) {
                                change->GetNameEdit()->setText(name);
                                change->Ok();
                              }
                              openAfterRefusals = change->isVisible();
                              texts = answers.Texts();
                              answers.Clear();
                              answers.Answer(mbYes);
                              change->GetNameEdit()->setText("SUPPLIER");
                              change->GetValueEdit()->setText("Other");
                              change->Ok();
                            },
                            [&](QWidget*) { list.Ok(); },
                        }));
  EXPECT_TRUE(openAfterRefusals);
  EXPECT_EQ(texts, QStringList({"Reserved attribute name: 'SHEET'", "Attribute name 'TOL' is already in use!",
                                "Attribute name 'MPN2' is already in use!",
                                "The attribute 'ORDER' is already defined in the board with value '7'!\n\nOverwrite?"}));
  // Clear dropped the earlier refusals, so the first message is the question about SUPPLIER. No is
  // its default button.
  EXPECT_EQ(answers.Messages().first().flags, mkWarning | mkSecondIsDefault | mbYes | mbNo);
  EXPECT_FALSE(list.boardNames.contains("SUPPLIER"));
  EXPECT_TRUE(list.modified);
  QStringList names = Names(list);
  // Sorted because only the set of names matters here. TOL is absent, as its row now carries MPN2,
  // even though the old name counted as taken during the run.
  names.sort();
  EXPECT_EQ(names, QStringList({"MPN", "MPN2", "SUPPLIER"}));
}

TEST(AttributeList, AChangedRowCannotTakeABoardName)
{
  cMessageAnswers answers;
  cMenuAttributes list(nullptr, "R1", alElement, nullptr);
  list.AddAttribute(0, "MPN", QString(), "123", true);
  // A new row may take a board name after a question, but an existing row may not be renamed to
  // one: ORDER brings a plain refusal with no choice to overwrite.
  list.boardNames.insert("ORDER", "7");
  EXPECT_FALSE(RunList(list, {
                             [&](QWidget*) { list.GetChangeButton()->click(); },
                             [&](QWidget* dialog) {
                               ChangeDialog(dialog)->GetNameEdit()->setText("ORDER");
                               ChangeDialog(dialog)->Ok();
                               ChangeDialog(dialog)->reject();
                             },
                             [&](QWidget*) { list.reject(); },
                         }));
  EXPECT_EQ(answers.Texts(), QStringList{"Attribute name 'ORDER' is already used in the board!"});
  EXPECT_EQ(list.GetItem(0)->GetName(), QStringLiteral("MPN"));
}

TEST(AttributeList, DeletingAndCancelling)
{
  cMenuAttributes list(nullptr, "U1", alPart, nullptr);
  list.AddAttribute(0, "OWN", QString(), "1", true);
  EXPECT_EQ(list.objectName(), QStringLiteral("Dialog.Attributes"));
  EXPECT_TRUE(RunList(list, {
                            // A new row that is cancelled disappears.
                            [&](QWidget*) { list.GetNewButton()->click(); },
                            [&](QWidget* dialog) { ChangeDialog(dialog)->reject(); },
                            [&](QWidget*) {
                              EXPECT_EQ(Names(list), QStringList{"OWN"});
                              EXPECT_FALSE(list.modified);
                              list.GetNewButton()->click();
                            },
                            [&](QWidget* dialog) {
                              ChangeDialog(dialog)->GetNameEdit()->setText("ADDED");
                              ChangeDialog(dialog)->Ok();
                            },
                            [&](QWidget*) {
                              // Cleared by hand, so that the check below sees the effect of the
                              // deletion alone and not that of adding the row.
                              list.modified = false;
                              // Deleting the added row records nothing.
                              list.GetTree()->setCurrentItem(list.GetTree()->findItems("ADDED", Qt::MatchExactly)[0]);
                              list.GetDelButton()->click();
                              EXPECT_TRUE(list.deletedNames.isEmpty());
                              EXPECT_FALSE(list.modified);
                              // With ADDED gone, row 0 is OWN. It was there before the run, so its
                              // deletion is recorded in deletedNames and sets modified.
                              list.GetTree()->setCurrentItem(list.GetItem(0));
                              list.GetDelButton()->click();
                              list.Ok();
                            },
                        }));
  EXPECT_EQ(list.deletedNames, QStringList{"OWN"});
  EXPECT_TRUE(list.modified);
  EXPECT_EQ(list.GetItem(0), nullptr);
}

TEST(AttributeList, TheGlobalListHasNoDisplay)
{
  cMenuAttributes list(nullptr, "*", alGlobal, nullptr);
  EXPECT_EQ(list.windowTitle(), QStringLiteral("Global Attributes"));
  EXPECT_EQ(list.GetTree()->columnCount(), 2);
  list.AddAttribute(0, "AUTHOR", QString(), "me", true);
  EXPECT_TRUE(list.GetItem(0)->IsGlobalRow());
  bool noDisplay = false, noChoice = false;
  EXPECT_TRUE(RunList(list, {
                            [&](QWidget*) { list.GetChangeButton()->click(); },
                            [&](QWidget* dialog) {
                              // For the global list the change dialog has neither control, so
                              // users of these two getters must expect null.
                              noDisplay = ChangeDialog(dialog)->GetDisplayBox() == nullptr;
                              noChoice = ChangeDialog(dialog)->GetUserBox() == nullptr;
                              ChangeDialog(dialog)->GetValueEdit()->setText("you");
                              ChangeDialog(dialog)->Ok();
                            },
                            [&](QWidget*) { list.Ok(); },
                        }));
  EXPECT_TRUE(noDisplay);
  EXPECT_TRUE(noChoice);
  EXPECT_EQ(list.GetItem(0)->GetChanges(), 2);
}

TEST(AttributeList, AConstantLibraryValueIsOverwrittenOnlyWhenForced)
{
  cMessageAnswers answers;
  cMenuAttributes list(nullptr, "R1", alElement, nullptr);
  // Default and value are both 10k, and false as last argument makes the value constant. The row
  // is then not the element's own, and its value can't be edited directly.
  list.AddAttribute(afLibrary | 1, "VALUE_C", "10k", "10k", false);
  cAttrListItem* row = list.GetItem(0);
  EXPECT_FALSE(row->IsOwn());
  EXPECT_FALSE(row->IsValueEditable());
  // Each flag starts at the opposite of what is expected, so a run whose actions never happen
  // fails the checks.
  bool enabledAfterNo = true, enabledAfterYes = false, disabledAgain = false;
  QString restored;
  RunList(list, {
                [&](QWidget*) { list.GetChangeButton()->click(); },
                [&](QWidget* dialog) {
                  cMenuAttrChange* change = ChangeDialog(dialog);
                  ASSERT_NE(change->GetUserBox(), nullptr);
                  EXPECT_EQ(change->GetUserBox()->currentIndex(), 0);
                  EXPECT_FALSE(change->GetNameEdit()->isEnabled());
                  answers.Answer(mbNo);
                  // Choosing 1 asks before the constant is overwritten. After No the value edit
                  // stays disabled and the box falls back to 0.
                  change->UserDefined(1);
                  enabledAfterNo = change->GetValueEdit()->isEnabled();
                  EXPECT_EQ(change->GetUserBox()->currentIndex(), 0);
                  answers.Answer(mbYes);
                  change->UserDefined(1);
                  enabledAfterYes = change->GetValueEdit()->isEnabled();
                  change->GetValueEdit()->setText("22k");
                  // Going back to 0 drops the typed 22k, shows the library's 10k again and locks
                  // the edit.
                  change->UserDefined(0);
                  restored = change->GetValueEdit()->text();
                  disabledAgain = !change->GetValueEdit()->isEnabled();
                  change->reject();
                },
                [&](QWidget*) { list.reject(); },
            });
  EXPECT_FALSE(enabledAfterNo);
  EXPECT_TRUE(enabledAfterYes);
  EXPECT_EQ(restored, QStringLiteral("10k"));
  EXPECT_TRUE(disabledAgain);
  EXPECT_EQ(answers.Texts().first(), QStringLiteral("The attribute 'VALUE_C' is defined constant.\n\nForce overwrite?"));
}

TEST(AttributeList, GlobalValuesAndFixedRows)
{
  const cAttributeValues globals{{"AUTHOR", "me"}};
  cMenuAttributes list(nullptr, "R1", alElement, &globals);
  list.AddAttribute(afBoard, "AUTHOR", QString(), "me", true);
  list.AddAttribute(afFixed, "BLOCK", QString(), "x", true);
  cAttrListItem* author = static_cast<cAttrListItem*>(list.GetTree()->findItems("AUTHOR", Qt::MatchExactly)[0]);
  // AddAttribute got afBoard alone; afGlobal was added because AUTHOR has an entry in globals. A
  // new name without such an entry takes the flag away again, so the flag follows the name.
  EXPECT_TRUE(author->GetFlags() & afGlobal);
  EXPECT_EQ(author->toolTip(3), QStringLiteral("Globally defined by board"));
  author->SetTexts("EDITOR", "me", 0);
  EXPECT_FALSE(author->GetFlags() & afGlobal);
  cAttrListItem* fixed = static_cast<cAttrListItem*>(list.GetTree()->findItems("BLOCK", Qt::MatchExactly)[0]);
  list.GetTree()->setCurrentItem(fixed);
  EXPECT_FALSE(list.GetChangeButton()->isEnabled());
  EXPECT_FALSE(list.GetDelButton()->isEnabled());
  cModalDriver driver;
  // Emitted directly, because a double click doesn't go through the disabled buttons. A fixed row
  // must open no dialog this way either.
  emit list.GetTree()->itemDoubleClicked(fixed, 0);
  EXPECT_EQ(driver.Handled(), 0);
  list.SelectAttribute("AUTHOR");
  EXPECT_EQ(list.GetTree()->currentItem()->text(0), QStringLiteral("AUTHOR"));
}

TEST(AttributeList, Screenshot)
{
  // Null takes the stored size away for this test. This has to come before the list, whose size is
  // already checked before it is shown.
  cScopedSetting size("Dialog.Attributes.Size", nullptr);
  cMenuAttributes list(nullptr, "R1", alElement, nullptr);
  list.AddAttribute(afLibrary | 1, "VALUE_C", "10k", "10k", false);
  list.AddAttribute(afLibrary | afPart | 1, "MPN", "A", "B", true);
  list.AddAttribute(afElement | 3, "NOTE", QString(), "hand placed", true);
  // The default size; the row of five buttons may ask for more width once shown.
  EXPECT_EQ(list.size(), QSize(408, 408));
  list.show();
  QApplication::processEvents();
  const QImage image = SaveScreenshot(&list, "attribute_list");
  // Compared with the size after showing, as the width may have grown; only the height must still
  // be the default 408.
  EXPECT_EQ(image.size(), list.size());
  EXPECT_EQ(list.height(), 408);
  // The tooltip is the text that the origin table expects for afLibrary | afPart, because the
  // value B differs from the library's A.
  const auto* overwritten = static_cast<cAttrListItem*>(list.GetTree()->findItems("MPN", Qt::MatchExactly)[0]);
  EXPECT_EQ(overwritten->toolTip(4), QStringLiteral("Defined by library,\nredefined by part"));
}
