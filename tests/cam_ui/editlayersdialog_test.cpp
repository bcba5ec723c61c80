// The layer chooser: chooserPresets that select their layers, the rows handed back on OK and
// the outcome told only by the two buttons.
#include "cam_ui/editlayersdialog.h"
#include "dialog_driver.h"
#include "screenshot.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace EditLayersDialogTest {

// A chooser over the layers 1, 2, 16 and 21 with their names, and what it told.
struct tChooser {
  // The parent owns the dialog and deletes it, so no test may delete the dialog. Members go in
  // reverse order, which means the dialog dies last, together with this widget.
  QWidget parent;
  EditLayersDialog* dialog = new EditLayersDialog(&parent);
  // One list for each NewLayerSelection. An empty list inside it means that an empty selection was
  // handed back; no list at all means that nothing was told.
  std::vector<QStringList> selections;
  int canceled = 0;

  tChooser()
  {
    // The order of adding is the order of the rows: the form test expects "16" in row 2.
    for (const char* number : {"1", "2", "16", "21"}) {
      // A real picture of known size, so that the slot below can check that the icon comes back
      // with its row.
      QPixmap swatch(16, 16);
      swatch.fill(Qt::red);
      dialog->AddLayer({QLatin1String(number), swatch, QStringLiteral("Layer") + QLatin1String(number)});
    }
    // The rows arrive by reference, so their numbers are copied out here. The name and the icon
    // are compared on the spot, which makes these checks run in each test that presses OK.
    QObject::connect(dialog, &EditLayersDialog::NewLayerSelection,
                     [this](std::vector<Layers::Layers_Ui::LayerInfo>& rows) {
                       QStringList numbers;
                       for (const auto& row : rows) {
                         numbers << row.number;
                         EXPECT_EQ(row.icon.size(), QSize(16, 16));
                         EXPECT_EQ(row.name, QStringLiteral("Layer") + row.number);
                       }
                       selections.push_back(numbers);
                     });
    QObject::connect(dialog, &EditLayersDialog::LayersDialogCanceled, [this]() { ++canceled; });
  }

  // The selected numbers sorted as text, because the order of selectedItems is not one to rely on.
  // As text "16" comes before "2", and expected lists have to be written in that order.
  QStringList Selected() const
  {
    QStringList numbers;
    for (QTreeWidgetItem* item : dialog->GetTree()->selectedItems())
      numbers << item->text(0);
    numbers.sort();
    return numbers;
  }

  // Chooses a preset as the user does. Setting the index from code does not emit activated, so the
  // signal is invoked by name afterwards. A preset that is not found ends only this helper; the
  // calling test goes on with its failure recorded.
  void Pick(const QString& preset)
  {
    QComboBox* box = dialog->GetPresetBox();
    const int index = box->findText(preset);
    ASSERT_GE(index, 0) << preset.toStdString();
    box->setCurrentIndex(index);
    QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index));
  }
};

// Beside the plain "Outer" there is a preset naming a layer that the chooser lacks (99), one
// without layers and one naming the same layer twice. The object is global, so the pointer given
// to a dialog stays valid for as long as that dialog lives.
const EditLayersDialog::Presets chooserPresets = {
    {"Outer", {"1", "16"}}, {"Missing", {"2", "99"}}, {"Empty", {}}, {"Twice", {"1", "1"}}};

}  // namespace EditLayersDialogTest

using namespace EditLayersDialogTest;

TEST(EditLayersDialog, TheFormAndThePresetBox)
{
  tChooser chooser;
  EditLayersDialog* dialog = chooser.dialog;
  EXPECT_EQ(dialog->objectName(), QStringLiteral("EditLayersDialog"));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Layers"));
  EXPECT_TRUE(dialog->isModal());
  EXPECT_FALSE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
  QTreeWidget* tree = dialog->GetTree();
  EXPECT_EQ(tree->objectName(), QStringLiteral("twLayers"));
  ASSERT_EQ(tree->columnCount(), 3);
  EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("  #"));
  EXPECT_EQ(tree->headerItem()->text(1), QString());
  EXPECT_EQ(tree->headerItem()->text(2), QStringLiteral("Name"));
  EXPECT_EQ(tree->selectionMode(), QAbstractItemView::MultiSelection);
  EXPECT_EQ(tree->header()->defaultSectionSize(), 50);
  EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("16"));
  EXPECT_FALSE(tree->topLevelItem(2)->icon(1).isNull());
  EXPECT_EQ(tree->topLevelItem(2)->text(2), QStringLiteral("Layer16"));

  // Before any chooserPresets the box holds its prompt, which cannot be chosen.
  QComboBox* box = dialog->GetPresetBox();
  // The prompt counts as an entry of its own, and it disappears once presets are set: four presets
  // give a count of four, not five.
  ASSERT_EQ(box->count(), 1);
  EXPECT_EQ(box->itemText(0), QStringLiteral("Select Preset"));
  EXPECT_EQ(box->model()->flags(box->model()->index(0, 0)), Qt::NoItemFlags);

  // Presets in name order; those holding layers get exactly selectable and enabled,
  // one without layers keeps what a new entry has.
  QComboBox probe;
  // Asks Qt itself which flags a fresh entry has instead of writing them down here.
  probe.addItem(QStringLiteral("new"));
  const Qt::ItemFlags newEntry = probe.model()->flags(probe.model()->index(0, 0));
  // Without this difference the table below could not tell an entry that was left alone from one
  // whose flags were set.
  ASSERT_NE(newEntry, Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  // The presets are declared with "Outer" first, while the box is expected to begin with "Empty".
  dialog->SetPresets(&chooserPresets);
  ASSERT_EQ(box->count(), 4);
  const struct {
    const char* name;
    Qt::ItemFlags flags;
  } entries[] = {{"Empty", newEntry},
                 {"Missing", Qt::ItemIsSelectable | Qt::ItemIsEnabled},
                 {"Outer", Qt::ItemIsSelectable | Qt::ItemIsEnabled},
                 {"Twice", Qt::ItemIsSelectable | Qt::ItemIsEnabled}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(box->itemText(i), QLatin1String(entries[i].name));
    // The name is stored as item data too, not only shown.
    EXPECT_EQ(box->itemData(i).toString(), QLatin1String(entries[i].name));
    EXPECT_EQ(box->model()->flags(box->model()->index(i, 0)), entries[i].flags);
  }

  // An empty set of presets and a null pointer both leave the box without entries; the prompt does
  // not come back.
  const EditLayersDialog::Presets none;
  dialog->SetPresets(&none);
  EXPECT_EQ(box->count(), 0);
  dialog->SetPresets(nullptr);
  EXPECT_EQ(box->count(), 0);
}

TEST(EditLayersDialog, APresetReplacesTheSelection)
{
  // The selection is replaced and not extended. "Missing" drops layer 1 and selects 2, passing
  // over 99 without complaint. "Twice" names layer 1 two times and still has to end with it
  // selected, so the second mention may not toggle it off.
  const struct {
    const char* preset;
    QStringList before;
    QStringList after;
  } cases[] = {
      {"Outer", {"2", "21"}, {"1", "16"}},
      {"Missing", {"1"}, {"2"}},
      {"Empty", {"1", "16"}, {}},
      {"Twice", {"2"}, {"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    tChooser chooser;
    chooser.dialog->SetPresets(&chooserPresets);
    for (const QString& number : c.before)
      chooser.dialog->SelectLayer(number);
    // Makes sure that the starting selection really exists; otherwise a preset could seem to have
    // cleared it.
    EXPECT_EQ(chooser.Selected(), c.before);
    chooser.Pick(QLatin1String(c.preset));
    EXPECT_EQ(chooser.Selected(), c.after);
    // Picking a preset changes the tree only. The selection is told on OK.
    EXPECT_TRUE(chooser.selections.empty());
  }
}

TEST(EditLayersDialog, SelectLayerTakesOnlyAnExactSingleMatch)
{
  tChooser chooser;
  // A second row numbered 2, so that this number is now ambiguous.
  chooser.dialog->AddLayer({QStringLiteral("2"), QPixmap(), QStringLiteral("Layer2")});
  // None of these may select a row: "02" is not read as a number, "2" matches two rows, " 1" is
  // not trimmed and 99 does not exist.
  for (const char* number : {"02", "2", " 1", "99", ""})
    chooser.dialog->SelectLayer(QLatin1String(number));
  EXPECT_TRUE(chooser.Selected().isEmpty());
  // A number with exactly one row still works after the refused ones, and it is not confused with
  // the rows numbered 2 that share its first digit.
  chooser.dialog->SelectLayer(QStringLiteral("21"));
  EXPECT_EQ(chooser.Selected(), QStringList{"21"});
}

TEST(EditLayersDialog, OnlyTheButtonsTellTheOutcome)
{
  // OK hands the selected rows back, an empty selection as an empty list.
  for (const QStringList& chosen : {QStringList{"16", "1"}, QStringList{}}) {
    tChooser chooser;
    for (const QString& number : chosen)
      chooser.dialog->SelectLayer(number);
    chooser.dialog->show();
    ClickButton(chooser.dialog, QStringLiteral("OK"));
    EXPECT_EQ(chooser.dialog->result(), QDialog::Accepted);
    // Holds for the empty choice as well: OK then tells one list with nothing in it.
    ASSERT_EQ(chooser.selections.size(), 1u);
    QStringList told = chooser.selections.front();
    // The test leaves the order of the returned rows open, so both sides are compared sorted.
    told.sort();
    QStringList expected = chooser.Selected();
    EXPECT_EQ(told, expected);
    // Compares with the number of layers asked for, as two lists that are both wrongly empty would
    // pass the line before.
    EXPECT_EQ(told.size(), chosen.size());
    EXPECT_EQ(chooser.canceled, 0);
  }

  // All three ways end with Rejected, but only the Cancel button emits LayersDialogCanceled. A
  // caller that waits for that signal hears nothing after Escape or the close button.
  const struct {
    const char* what;
    std::function<void(EditLayersDialog*)> close;
    int canceled;
  } closings[] = {
      {"Cancel", [](EditLayersDialog* d) { ClickButton(d, QStringLiteral("Cancel")); }, 1},
      {"Escape", [](EditLayersDialog* d) { PressKey(d, Qt::Key_Escape); }, 0},
      {"the close button", [](EditLayersDialog* d) { d->close(); }, 0},
  };
  for (const auto& c : closings) {
    SCOPED_TRACE(c.what);
    tChooser chooser;
    chooser.dialog->SelectLayer(QStringLiteral("1"));
    // The dialog must be visible first, or the check that it is closed afterwards would prove
    // nothing.
    chooser.dialog->show();
    c.close(chooser.dialog);
    EXPECT_FALSE(chooser.dialog->isVisible());
    EXPECT_EQ(chooser.dialog->result(), QDialog::Rejected);
    EXPECT_EQ(chooser.canceled, c.canceled);
    EXPECT_TRUE(chooser.selections.empty());
  }
}

TEST(EditLayersDialog, Screenshot)
{
  tChooser chooser;
  chooser.dialog->SetPresets(&chooserPresets);
  // "Outer" puts layers 1 and 16 into the picture as selected rows.
  chooser.Pick(QStringLiteral("Outer"));
  EXPECT_FALSE(SaveScreenshot(chooser.dialog, QStringLiteral("cam_edit_layers_dialog_preset")).isNull());
}
