// The assembly variants dialog that VARIANT opens without words: populate flags, values
// and technologies edited per variant, variants made, renamed (also exchanging two
// names), deleted and reordered, each applied on OK in one undo step of both drawings.
#include "commands/d_variantdialog.h"
#include "messages.h"

#include "dialog_driver.h"
#include "screenshot.h"
#include "variants_pair.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace VariantDialogTest {

using VariantsTest::tVariantsPair;

// Puts the recorded message texts on one line for the failure output, so that an unexpected
// message can be read there.
QString Joined(const QStringList& texts)
{
  return texts.join(QLatin1Char('|'));
}

// The result starts with the opening marker itself and stops just before the closing one. It is
// empty when either marker is missing, so a comparison with expected text fails instead of
// matching a cut-off piece.
QString Between(const QString& xml, const QString& open, const QString& close)
{
  const int from = xml.indexOf(open);
  // The check on from matters because indexOf counts a negative start from the end of the string:
  // -1 would start the search at the last character.
  const int to = from < 0 ? -1 : xml.indexOf(close, from);
  return from < 0 || to < 0 ? QString() : xml.mid(from, to - from);
}

// Returns the first part of that name, from its opening tag up to but not including its closing
// tag, or an empty string when there is none. The closing quote in the pattern keeps R1 from
// matching R10. The name goes in unescaped, so it must hold nothing that XML would escape.
QString PartXml(const QString& xml, const char* name)
{
  const QString start = QStringLiteral("<part name=\"%1\"").arg(QString::fromLatin1(name));
  const int from = xml.indexOf(start);
  const int lineEnd = xml.indexOf(QLatin1Char('\n'), from);
  // A part without children ends on its own line. Searching for the closing tag from there would
  // run on into a later part and return that part's variant entries as well. This relies on the
  // opening tag standing on one line.
  if (from < 0 || xml.mid(from, lineEnd - from).endsWith(QLatin1String("/>")))
    return from < 0 ? QString() : xml.mid(from, lineEnd - from);
  return xml.mid(from, xml.indexOf(QStringLiteral("</part>"), from) - from);
}

// The closing tag is left out, so expected texts end with the newline after the last variantdef.
// As the whole block is compared, the tests also catch a wrong order, a leftover variant or a
// wrong current mark.
QString VariantDefs(const QString& xml)
{
  return Between(xml, QStringLiteral("<variantdefs>"), QStringLiteral("</variantdefs>"));
}

// Runs VARIANT in the pair's schematic with the action on the dialog; the action ends
// the dialog itself.
void RunDialog(tVariantsPair& pair, const std::function<void(cMenuVariants&)>& action,
               const std::vector<std::function<void(QWidget*)>>& nested = {})
{
  // The steps are queued before the command is typed, because the dialog is modal and typing
  // returns only after it has closed.
  cModalDriver driver;
  driver.Queue([&](QWidget* modal) {
    auto* dialog = qobject_cast<cMenuVariants*>(modal);
    // A failed ASSERT leaves only this lambda, not the test, so the code after RunDialog still
    // runs.
    ASSERT_NE(dialog, nullptr);
    action(*dialog);
    // An action that returns early, or never clicks OK, would leave the modal dialog open and the
    // command waiting. RefusalsKeepTheDialogsOpen relies on this Cancel to drop its edits.
    if (dialog->isVisible())
      dialog->GetCancelButton()->click();
  });
  // Nested steps follow the main one, as their dialogs open while the action is still running.
  // They are used up in queue order, so they must be listed in the order in which the action
  // clicks the buttons that open them.
  for (const auto& step : nested)
    driver.Queue(step);
  pair.TypeInSchematic(QStringLiteral("VARIANT"));
  // Two nested steps, for example, must give 3. A smaller number means that an expected dialog did
  // not open.
  EXPECT_EQ(driver.Handled(), int(1 + nested.size()));
}

// Renames the selected section's variant in the nested dialog.
std::function<void(QWidget*)> RenameTo(const char* name)
{
  // Only the pointer is captured, and the step runs later than this call, so the name must outlive
  // it. The callers pass string literals.
  return [name](QWidget* modal) {
    auto* rename = qobject_cast<cMenuVariantsRename*>(modal);
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->windowTitle(), QStringLiteral("Rename assembly variant"));
    rename->GetNameEdit()->setText(QString::fromLatin1(name));
    rename->GetOkButton()->click();
  };
}

// Section 0 is the fixed one for the parts, so the search starts at 1. The text must match
// exactly, including case. An unknown name changes nothing and leaves the earlier selection in
// force for the next button.
void SelectVariant(cMenuVariants& dialog, const QString& name)
{
  for (int section = 1; section < dialog.GetHeader()->columnCount(); ++section)
    if (dialog.GetHeader()->horizontalHeaderItem(section)->text() == name)
      dialog.GetHeader()->SetSelected(section);
}

TEST(VariantDialog, ShowsThePartsWithPackagesAgainstTheVariants)
{
  tVariantsPair pair;
  // Gives A one entry, R1 not populated and with value 10k, while C1 gets none. The checks below
  // thus see one part with an override and one without.
  pair.TypeInSchematic(QStringLiteral("VARIANT +A; VARIANT A R1 N 10k"));
  RunDialog(pair, [&](cMenuVariants& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Main assembly variants"));
    EXPECT_EQ(dialog.GetDialogName(), QStringLiteral("Dialog.Variants"));
    QTableWidget* table = dialog.GetTable();
    // The supply part has no package and no row; the rows in natural order.
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("C1"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("R1"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("1"));
    // Column 3 reads X7R for C1, the technology it has in the schematic. R1 shows a pair of single
    // quotes there, not an empty cell.
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("X7R"));
    EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("''"));
    EXPECT_EQ(table->item(1, 4)->text(), QStringLiteral("Resistor"));
    // The last argument of GetCell picks the column within a variant: 0 is the populate box, 1 the
    // value, 2 the technology. The N in the command shows as an unchecked box.
    EXPECT_EQ(dialog.GetCell(QStringLiteral("R1"), QStringLiteral("A"), 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.GetCell(QStringLiteral("R1"), QStringLiteral("A"), 1)->text(), QStringLiteral("10k"));
    // C1 has no entry for A, so its box is checked and its value cell stays blank instead of
    // repeating the part's own value.
    EXPECT_EQ(dialog.GetCell(QStringLiteral("C1"), QStringLiteral("A"), 0)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.GetCell(QStringLiteral("C1"), QStringLiteral("A"), 1)->text(), QString());
    // C1's value comes from its technology and is not typed.
    EXPECT_FALSE(dialog.GetCell(QStringLiteral("C1"), QStringLiteral("A"), 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(dialog.GetCell(QStringLiteral("R1"), QStringLiteral("A"), 1)->flags() & Qt::ItemIsEditable);
    dialog.resize(760, 300);
    const QImage picture = SaveScreenshot(&dialog, QStringLiteral("assembly-variants-dialog"));
    EXPECT_FALSE(picture.isNull());
  });
}

TEST(VariantDialog, CellsMakeAndDropEntriesOnOkInOneUndoStep)
{
  // Each case edits the dialog and names the part whose XML is then examined. An empty entry
  // string means that the part must hold no variant element at all.
  const struct {
    const char* what;
    const char* setup;
    std::function<void(cMenuVariants&)> edit;
    const char* part;
    const char* entry;
  } cases[] = {
    {"unchecked populate", "VARIANT +A",
     [](cMenuVariants& d) { d.GetCell(QStringLiteral("R1"), QStringLiteral("A"), 0)->setCheckState(Qt::Unchecked); },
     "R1", "<variant name=\"A\" populate=\"no\"/>"},
    {"checked again with cleared cells", "VARIANT +A; VARIANT A R1 N 10k",
     [](cMenuVariants& d) {
       // Both cells have to go back. A value alone is enough to keep an entry, as the next case
       // shows, so checking the box without clearing 10k would not remove it.
       d.GetCell(QStringLiteral("R1"), QStringLiteral("A"), 0)->setCheckState(Qt::Checked);
       d.GetCell(QStringLiteral("R1"), QStringLiteral("A"), 1)->setText(QString());
     },
     "R1", ""},
    {"a typed value", "VARIANT +A",
     [](cMenuVariants& d) { d.GetCell(QStringLiteral("R1"), QStringLiteral("A"), 1)->setText(QStringLiteral("22k")); },
     "R1", "<variant name=\"A\" value=\"22k\"/>"},
    // A chosen technology brings its value along.
    {"another technology", "VARIANT +A",
     [](cMenuVariants& d) {
       // The technology is edited through a selector that StartEditor puts into the cell, so it
       // can be fetched only after that call. Item 0 is C0G while the cell stands at X7R, which
       // makes storing 0 a real change. The value cell is read once EndEditor has closed the
       // editor.
       QTableWidgetItem* cell = d.GetCell(QStringLiteral("C1"), QStringLiteral("A"), 2);
       d.StartEditor(cell->row(), cell->column());
       auto* selector = qobject_cast<cTechnologySelector*>(d.GetTable()->cellWidget(cell->row(), cell->column()));
       ASSERT_NE(selector, nullptr);
       EXPECT_EQ(selector->currentText(), QStringLiteral("X7R"));
       ASSERT_EQ(selector->count(), 2);
       EXPECT_EQ(selector->itemText(0), QStringLiteral("C0G"));
       selector->StoreSelection(0);
       d.EndEditor();
       EXPECT_EQ(d.GetCell(QStringLiteral("C1"), QStringLiteral("A"), 1)->text(), QStringLiteral("10n"));
     },
     "C1", "<variant name=\"A\" technology=\"C0G\" value=\"10n\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tVariantsPair pair;
    pair.TypeInSchematic(QString::fromLatin1(c.setup));
    // Taken after the setup commands, which change the drawings themselves. The undo below has to
    // lead back to this state, not to the empty start.
    const QString before = pair.BothXml();
    const int steps = pair.SchematicLog().GetStepCount();
    RunDialog(pair, [&](cMenuVariants& dialog) {
      c.edit(dialog);
      dialog.GetOkButton()->click();
    });
    EXPECT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
    const QString part = PartXml(pair.SchematicXml(), c.part);
    // The case with the empty entry goes to the other branch, because contains() with an empty
    // string is true for any text and would prove nothing.
    if (*c.entry)
      EXPECT_TRUE(part.contains(QString::fromLatin1(c.entry))) << part.toStdString();
    else
      EXPECT_FALSE(part.contains(QStringLiteral("<variant "))) << part.toStdString();
    // However many cells an edit touches, OK adds exactly one step. The technology case changes
    // two attributes and still counts as one.
    EXPECT_EQ(pair.SchematicLog().GetStepCount(), steps + 1);
    // One undo in the schematic's log must bring back the XML of both drawings, which shows that
    // the board's changes belong to the same step.
    pair.SchematicLog().Undo(false);
    EXPECT_EQ(pair.BothXml(), before);
  }
}

TEST(VariantDialog, RenamingKeepsTheCurrentVariantAndNamesMayBeExchanged)
{
  {
    SCOPED_TRACE("the current variant renamed");
    tVariantsPair pair;
    // The second command makes A the current variant, so the rename has a current mark to carry
    // along.
    pair.TypeInSchematic(QStringLiteral("VARIANT +A; VARIANT A"));
    RunDialog(
      pair,
      [&](cMenuVariants& dialog) {
        SelectVariant(dialog, QStringLiteral("A"));
        ClickButton(&dialog, QStringLiteral("&Rename..."));
        // The dialog shows the new name at once, but the drawings are checked only after OK.
        EXPECT_EQ(dialog.GetVariantNames(), QStringList{QStringLiteral("Final")});
        dialog.GetOkButton()->click();
      },
      {RenameTo("Final")});
    // The current variant is stored by name in each drawing's settings. A rename that changed only
    // the definitions would leave these pointing at A.
    EXPECT_EQ(pair.schematic()->GetSettings().currentVariant, QStringLiteral("Final"));
    EXPECT_EQ(pair.board()->GetSettings().currentVariant, QStringLiteral("Final"));
    EXPECT_EQ(VariantDefs(pair.SchematicXml()), QStringLiteral("<variantdefs>\n<variantdef name=\"Final\" current=\"yes\"/>\n"));
    EXPECT_EQ(VariantDefs(pair.BoardXml()), QStringLiteral("<variantdefs>\n<variantdef name=\"Final\" current=\"yes\"/>\n"));
  }
  {
    SCOPED_TRACE("A and B exchanged through a third name");
    tVariantsPair pair;
    pair.TypeInSchematic(QStringLiteral("VARIANT +A; VARIANT +B; VARIANT A R1 N"));
    const QString before = pair.BothXml();
    // The dialog refuses a name already in use, so the exchange takes three renames: A to T, B to
    // A, T to B. The sections keep their places, so the names read B, A at the end. The nested
    // steps stand in the same order as the clicks.
    RunDialog(
      pair,
      [&](cMenuVariants& dialog) {
        SelectVariant(dialog, QStringLiteral("A"));
        ClickButton(&dialog, QStringLiteral("&Rename..."));
        SelectVariant(dialog, QStringLiteral("B"));
        ClickButton(&dialog, QStringLiteral("&Rename..."));
        SelectVariant(dialog, QStringLiteral("T"));
        ClickButton(&dialog, QStringLiteral("&Rename..."));
        EXPECT_EQ(dialog.GetVariantNames(), QStringList({QStringLiteral("B"), QStringLiteral("A")}));
        dialog.GetOkButton()->click();
      },
      {RenameTo("T"), RenameTo("A"), RenameTo("B")});
    EXPECT_TRUE(pair.answers.Texts().isEmpty()) << Joined(pair.answers.Texts()).toStdString();
    // T was used only inside the dialog and must not show up in either drawing.
    EXPECT_EQ(VariantDefs(pair.SchematicXml()),
              QStringLiteral("<variantdefs>\n<variantdef name=\"B\"/>\n<variantdef name=\"A\"/>\n"));
    EXPECT_EQ(VariantDefs(pair.BoardXml()),
              QStringLiteral("<variantdefs>\n<variantdef name=\"B\"/>\n<variantdef name=\"A\"/>\n"));
    // R1 was left out in the variant first called A. That variant is now B, so the entry must have
    // followed it and not stayed with the name A.
    EXPECT_TRUE(PartXml(pair.SchematicXml(), "R1").contains(QStringLiteral("<variant name=\"B\" populate=\"no\"/>")));
    // The three renames were applied by one OK, so one undo takes them all back.
    pair.SchematicLog().Undo(false);
    EXPECT_EQ(pair.BothXml(), before);
  }
}

TEST(VariantDialog, SectionsMoveBetweenVariantsButNotBeforeTheParts)
{
  tVariantsPair pair;
  pair.TypeInSchematic(QStringLiteral("VARIANT +A; VARIANT +B"));
  RunDialog(pair, [&](cMenuVariants& dialog) {
    QHeaderView* sections = dialog.GetHeader()->horizontalHeader();
    // moveSection takes visual positions. This tries to put A in front of the parts section, which
    // must return to position 0 and leave the variants' order as it was.
    sections->moveSection(1, 0);
    EXPECT_EQ(sections->logicalIndex(0), 0) << "Parts snaps back to the front";
    EXPECT_EQ(dialog.GetVariantNames(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    // Moves B from position 2 to position 1. GetVariantNames follows the visual order, so it
    // changes although the logical sections keep their numbers.
    sections->moveSection(2, 1);
    EXPECT_EQ(dialog.GetVariantNames(), QStringList({QStringLiteral("B"), QStringLiteral("A")}));
    // B's populate column now stands first after the fixed columns.
    QTableWidgetItem* cell = dialog.GetCell(QStringLiteral("R1"), QStringLiteral("B"), 0);
    // The table's columns move with the header's sections, but only visually: the cell's column
    // number stays the same. Code that needs the position on screen has to go through visualIndex.
    EXPECT_EQ(dialog.GetTable()->horizontalHeader()->visualIndex(cell->column()), dialog.GetFixedColumns());
    dialog.GetOkButton()->click();
  });
  EXPECT_EQ(VariantDefs(pair.SchematicXml()),
            QStringLiteral("<variantdefs>\n<variantdef name=\"B\"/>\n<variantdef name=\"A\"/>\n"));
  EXPECT_EQ(VariantDefs(pair.BoardXml()),
            QStringLiteral("<variantdefs>\n<variantdef name=\"B\"/>\n<variantdef name=\"A\"/>\n"));
}

TEST(VariantDialog, ANewVariantCopiesAnotherAndADeletedOneGoes)
{
  tVariantsPair pair;
  pair.TypeInSchematic(QStringLiteral("VARIANT +A; VARIANT A R1 N 10k"));
  RunDialog(
    pair,
    [&](cMenuVariants& dialog) {
      // The click returns only after the nested dialog below has been closed with OK, so the new
      // variant can be checked on the next line.
      ClickButton(&dialog, QStringLiteral("&New..."));
      EXPECT_EQ(dialog.GetVariantNames(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
      // The new variant is selected right away. A button clicked now would act on B, which is why
      // A is selected before Delete.
      EXPECT_EQ(dialog.GetHeader()->GetSelected(), 2);
      // The answer is laid ready before the click, because the question comes up while the click
      // is being handled.
      pair.answers.Answer(mbYes);
      SelectVariant(dialog, QStringLiteral("A"));
      ClickButton(&dialog, QStringLiteral("&Delete"));
      EXPECT_EQ(dialog.GetVariantNames(), QStringList{QStringLiteral("B")});
      dialog.GetOkButton()->click();
    },
    {[](QWidget* modal) {
      auto* made = qobject_cast<cMenuVariantsNew*>(modal);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->windowTitle(), QStringLiteral("New assembly variant"));
      ASSERT_NE(made->GetCopyBox(), nullptr);
      // The blanks around the name are there on purpose: the variant must come out as plain B.
      made->GetNameEdit()->setText(QStringLiteral("  B "));
      made->GetCopyBox()->setCurrentIndex(made->GetCopyBox()->findText(QStringLiteral("A")));
      SaveScreenshot(made, QStringLiteral("assembly-variants-new"));
      made->GetOkButton()->click();
    }});
  EXPECT_EQ(pair.answers.Texts(), QStringList{QStringLiteral("Really delete variant 'A'?")});
  EXPECT_EQ(VariantDefs(pair.SchematicXml()), QStringLiteral("<variantdefs>\n<variantdef name=\"B\"/>\n"));
  EXPECT_EQ(VariantDefs(pair.BoardXml()), QStringLiteral("<variantdefs>\n<variantdef name=\"B\"/>\n"));
  // Only B's entry may remain. A second one would be left over from the deleted A.
  EXPECT_EQ(PartXml(pair.SchematicXml(), "R1").count(QStringLiteral("<variant ")), 1);
  // The entry was copied with both its populate flag and its value, and it outlives the variant it
  // was copied from.
  EXPECT_TRUE(PartXml(pair.SchematicXml(), "R1").contains(QStringLiteral("<variant name=\"B\" populate=\"no\" value=\"10k\"/>")));
}

TEST(VariantDialog, RefusalsKeepTheDialogsOpen)
{
  tVariantsPair pair;
  pair.TypeInSchematic(QStringLiteral("VARIANT +A; VARIANT +B"));
  const QString before = pair.BothXml();
  // The returned step runs after this lambda has ended, so it holds the two text pointers by
  // value. The pair is held by reference and outlives the dialogs.
  const auto refuse = [&pair](const char* typed, const char* message) {
    return [&pair, typed, message](QWidget* modal) {
      // The cast goes to the common base class, so one step serves both the New and the Rename
      // dialog.
      auto* small = qobject_cast<cDialog*>(modal);
      ASSERT_NE(small, nullptr);
      small->findChild<QLineEdit*>()->setText(QString::fromLatin1(typed));
      // Clears what earlier steps recorded, so the comparison below sees just the message of this
      // click.
      pair.answers.Clear();
      small->GetOkButton()->click();
      EXPECT_EQ(pair.answers.Texts(), QStringList{QString::fromLatin1(message)}) << typed;
      // A refusal must not close the dialog. It is then cancelled here, so that the next button
      // click opens a new one.
      EXPECT_TRUE(small->isVisible());
      small->GetCancelButton()->click();
    };
  };
  RunDialog(
    pair,
    [&](cMenuVariants& dialog) {
      // This has to come before the first SelectVariant, as both messages depend on nothing being
      // selected.
      const char* const unselected[][2] = {{"&Rename...", "Please select a variant to rename!"},
                                           {"&Delete", "Please select a variant to delete!"}};
      for (const auto& button : unselected) {
        pair.answers.Clear();
        ClickButton(&dialog, QString::fromLatin1(button[0]));
        EXPECT_EQ(pair.answers.Texts(), QStringList{QString::fromLatin1(button[1])});
      }
      // The two New clicks use the first two nested steps. A name of blanks counts as none, and b
      // clashes with the existing B, so names are compared without regard to case.
      ClickButton(&dialog, QStringLiteral("&New..."));
      ClickButton(&dialog, QStringLiteral("&New..."));
      SelectVariant(dialog, QStringLiteral("A"));
      // The three Rename clicks take the remaining steps: an empty name, then b, then a. A itself
      // does not count as a clash when it is renamed to a.
      ClickButton(&dialog, QStringLiteral("&Rename..."));
      ClickButton(&dialog, QStringLiteral("&Rename..."));
      // A change of case only is taken.
      ClickButton(&dialog, QStringLiteral("&Rename..."));
      EXPECT_EQ(dialog.GetVariantNames(), QStringList({QStringLiteral("a"), QStringLiteral("B")}));
    },
    {refuse("   ", "Please enter a name for the new assembly variant!"),
     refuse("b", "There is already an assembly variant by this name!"),
     refuse("", "Please enter a new name for the assembly variant!"),
     refuse("b", "There is already an assembly variant by this name!"), RenameTo("a")});
  // The accepted rename to a lived only in the dialog. RunDialog cancels it, so both drawings must
  // be unchanged.
  EXPECT_EQ(pair.BothXml(), before) << "cancelled";
}

}  // namespace VariantDialogTest
