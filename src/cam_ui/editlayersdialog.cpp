#include "cam_ui/editlayersdialog.h"

#include "kelvoassert.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

EditLayersDialog::EditLayersDialog(QWidget* parent) : QDialog(parent), tree(new QTreeWidget), presetBox(new QComboBox)
{
  setModal(true);
  setWindowTitle(TR("Layers"));
  tree->setColumnCount(3);
  tree->setHeaderLabels({TR("Layer"), QString(), TR("Name")});
  tree->setRootIsDecorated(false);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(presetBox);
  layout->addWidget(tree, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(presetBox, qOverload<int>(&QComboBox::activated), this, &EditLayersDialog::ApplyPreset);
}

void EditLayersDialog::AddLayer(const Layers::Layers_Ui::LayerInfo& row)
{
  auto* item = new QTreeWidgetItem(tree);
  item->setText(0, row.number);
  item->setIcon(1, QIcon(row.icon));
  item->setText(2, row.name);
}

void EditLayersDialog::SelectLayer(const QString& number)
{
  const QList<QTreeWidgetItem*> found = tree->findItems(number, Qt::MatchExactly, 0);
  if (found.size() == 1)
    found.first()->setSelected(true);
}

void EditLayersDialog::SetPresets(const Presets* newPresets)
{
  presets = newPresets;
  presetBox->clear();
  if (!presets)
    return;
  for (const auto& preset : *presets)
    presetBox->addItem(preset.first);
}

void EditLayersDialog::ApplyPreset(int index)
{
  if (!presets || index < 0)
    return;
  const auto preset = presets->find(presetBox->itemText(index));
  if (preset == presets->end())
    return;
  tree->clearSelection();
  for (const QString& number : preset->second)
    SelectLayer(number);
}

void EditLayersDialog::done(int result)
{
  QDialog::done(result);
  if (result != QDialog::Accepted) {
    emit LayersDialogCanceled();
    return;
  }
  QVector<Layers::Layers_Ui::LayerInfo> rows;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = tree->topLevelItem(i);
    if (item->isSelected())
      rows.append({item->text(0), item->icon(1).pixmap(16, 16), item->text(2)});
  }
  emit NewLayerSelection(rows);
}
