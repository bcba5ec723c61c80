// The review of pasted net names: one row per net with its flags, rows that cannot be
// renamed, and the rename prompt's refusals and its connect flag.
#include "commands/pastenetnames.h"

#include "dialog_driver.h"
#include "message_answers.h"
#include "screenshot.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace PasteNetNamesTest {

// The drawing has GND, SIG and VCC; the paste brings GND at a supply pin, N$1 renamed
// to N$7, D0 of a bus, a power pin VCC, a hierarchical name and a net with a label.
std::unique_ptr<cPasteFromFileDialog> MakeNetNameTable()
{
  const cNetNameMap map{{"GND", "GND"}, {"N$1", "N$7"}, {"D0", "D0"},
                        {"VCC", "VCC"}, {"X", "M1:X"},  {"CLK", "CLK"}};
  return std::make_unique<cPasteFromFileDialog>(nullptr, QSet<QString>{"GND", "SIG", "VCC"}, map,
                                                QSet<QString>{"CLK"}, QSet<QString>{"GND"}, QSet<QString>{"D0"},
                                                QSet<QString>{"VCC"});
}

QTreeWidgetItem* RowOf(cPasteFromFileDialog& dialog, const char* key)
{
  QTreeWidget* table = dialog.GetTable();
  for (int i = 0; i < table->topLevelItemCount(); ++i)
    if (table->topLevelItem(i)->text(cPasteFromFileDialog::colKey) == QLatin1String(key))
      return table->topLevelItem(i);
  return nullptr;
}

// Types the name into the rename prompt and presses its OK button.
void QueueRename(cModalDriver& driver, const QString& name)
{
  driver.Queue([name](QWidget* dialog) {
    auto* prompt = qobject_cast<cPasteFromFileNetName*>(dialog);
    ASSERT_TRUE(prompt) << dialog->windowTitle().toStdString();
    prompt->GetEdit()->setText(name);
    prompt->Ok();
  });
}

} // namespace PasteNetNamesTest

using namespace PasteNetNamesTest;

TEST(PasteNetNames, RowsShowNamesFlagsAndWhatCannotBeRenamed)
{
  auto dialog = MakeNetNameTable();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Paste from file"));
  EXPECT_EQ(dialog->objectName(), QStringLiteral("Dialog.Paste"));
  EXPECT_EQ(dialog->GetTable()->columnCount(), 8);
  EXPECT_TRUE(dialog->GetTable()->isColumnHidden(cPasteFromFileDialog::colKey));
  const struct {
    const char* key;
    const char* oldShown;
    const char* flags;  // label, supply, bus, power pin, connect
    bool enabled;
  } rows[] = {
      {"GND", "GND", "01001", true}, {"N$1", "", "00000", true},   {"D0", "", "00100", false},
      {"VCC", "VCC", "00011", false}, {"X", "", "00000", false},    {"CLK", "", "10000", true},
  };
  for (const auto& row : rows) {
    QTreeWidgetItem* item = RowOf(*dialog, row.key);
    ASSERT_TRUE(item) << row.key;
    EXPECT_EQ(item->text(cPasteFromFileDialog::colOldName), QLatin1String(row.oldShown)) << row.key;
    QString flags;
    for (int column = cPasteFromFileDialog::colLabel; column <= cPasteFromFileDialog::colConnect; ++column) {
      flags += item->text(column);
      // A flag that is off has no tooltip; one that is on says why.
      EXPECT_EQ(item->toolTip(column).isEmpty(), item->text(column) == QLatin1String("0")) << row.key << column;
    }
    EXPECT_EQ(flags, QLatin1String(row.flags)) << row.key;
    EXPECT_EQ(!item->isDisabled(), row.enabled) << row.key;
  }
  EXPECT_EQ(RowOf(*dialog, "GND")->toolTip(cPasteFromFileDialog::colSupply), QStringLiteral("Net has a supply pin"));
  SaveScreenshot(dialog.get(), QStringLiteral("paste_net_names"));
}

TEST(PasteNetNames, TheRenamePromptRefusesTakenAndEmptyNames)
{
  auto dialog = MakeNetNameTable();
  cMessageAnswers answers;
  cModalDriver driver;
  QTreeWidgetItem* row = RowOf(*dialog, "N$1");

  // Another row's new name: refused, and Cancel in the box gives the rename up.
  answers.Answer(mbCancel);
  QueueRename(driver, QStringLiteral("D0"));
  dialog->EditNetName(row, cPasteFromFileDialog::colNewName);
  EXPECT_TRUE(answers.Contains(QStringLiteral("Net name 'D0' already exists!")));
  EXPECT_EQ(row->text(cPasteFromFileDialog::colNewName), QStringLiteral("N$7"));

  // An empty name is refused as well.
  answers.Clear();
  answers.Answer(mbCancel);
  QueueRename(driver, QString());
  dialog->EditNetName(row, cPasteFromFileDialog::colNewName);
  EXPECT_TRUE(answers.Contains(QStringLiteral("Invalid net name: ''"))) << answers.Texts().join('\n').toStdString();

  // A name of the drawing is taken, and the net will connect to it.
  QueueRename(driver, QStringLiteral("SIG"));
  dialog->EditNetName(row, cPasteFromFileDialog::colNewName);
  EXPECT_EQ(row->text(cPasteFromFileDialog::colNewName), QStringLiteral("SIG"));
  EXPECT_EQ(row->text(cPasteFromFileDialog::colConnect), QStringLiteral("1"));

  // Its own name is kept unchanged.
  QTreeWidgetItem* gnd = RowOf(*dialog, "GND");
  QueueRename(driver, QStringLiteral("GND"));
  dialog->EditNetName(gnd, cPasteFromFileDialog::colNewName);
  EXPECT_EQ(gnd->text(cPasteFromFileDialog::colNewName), QStringLiteral("GND"));
  EXPECT_EQ(driver.Handled(), 4);

  // Disabled rows and the other columns open no prompt.
  dialog->EditNetName(RowOf(*dialog, "D0"), cPasteFromFileDialog::colNewName);
  dialog->EditNetName(RowOf(*dialog, "CLK"), cPasteFromFileDialog::colOldName);
  EXPECT_EQ(driver.Handled(), 4);

  const cNetNameMap names = dialog->GetNetNameMap();
  EXPECT_EQ(names.value(QStringLiteral("N$1")), QStringLiteral("SIG"));
  EXPECT_EQ(names.value(QStringLiteral("X")), QStringLiteral("M1:X"));
  EXPECT_EQ(names.size(), 6);

  cPasteFromFileNetName prompt(nullptr, QStringLiteral("N$7"), {QStringLiteral("N$7")});
  SaveScreenshot(&prompt, QStringLiteral("paste_net_name_prompt"));
}
