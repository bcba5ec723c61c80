/*
 * Builds the layer dialog and turns its selected rows into a signal. The caller adds the rows and
 * sets the presets first; choosing a preset then looks its name up in the caller's map and selects
 * the matching rows by their number text. OK rebuilds LayerInfo records from the selected tree
 * items, so the tree itself is the only store of the layers.
 */
#include "cam_ui/editlayersdialog.h"

#include "kelvoassert.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMetaObject>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace EditLayersForm {
constexpr const char* formName = "EditLayersDialog";

QString FormText(const char* text)
{
  return Translate(formName, text);
}

// The flags of an entry of the preset box; the box's model is a standard item model.
void SetEntryFlags(QComboBox* box, int index, Qt::ItemFlags flags)
{
  if (auto* model = qobject_cast<QStandardItemModel*>(box->model()))
    if (QStandardItem* entry = model->item(index))
      entry->setFlags(flags);
}
}  // namespace EditLayersForm

EditLayersDialog::EditLayersDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
  using namespace EditLayersForm;
  setObjectName(QLatin1String(formName));
  resize(276, 384);
  setModal(true);
  setWindowTitle(FormText("Layers"));
  auto* outer = new QVBoxLayout(this);
  outer->setObjectName(QStringLiteral("verticalLayout_4"));
  auto* vLayout = new QVBoxLayout;
  vLayout->setObjectName(QStringLiteral("vLayout"));
  vLayout->setSpacing(6);
  vLayout->setSizeConstraint(QLayout::SetMinimumSize);
  twLayers = new QTreeWidget(this);
  twLayers->setObjectName(QStringLiteral("twLayers"));
  twLayers->setColumnCount(3);
  twLayers->setMinimumHeight(300);
  twLayers->setSelectionMode(QAbstractItemView::MultiSelection);
  twLayers->setAllColumnsShowFocus(true);
  twLayers->header()->setDefaultSectionSize(50);
  twLayers->header()->setMinimumSectionSize(20);
  twLayers->header()->setStretchLastSection(true);
  vLayout->addWidget(twLayers);
  auto* presetRow = new QHBoxLayout;
  presetRow->setObjectName(QStringLiteral("hLayoutPlusButton"));
  presetRow->setSpacing(6);
  presetRow->setSizeConstraint(QLayout::SetMinimumSize);
  presetRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  cmbSelectLayerPreset = new QComboBox(this);
  cmbSelectLayerPreset->setObjectName(QStringLiteral("cmbSelectLayerPreset"));
  cmbSelectLayerPreset->addItem(FormText("Select Preset"));
  presetRow->addWidget(cmbSelectLayerPreset);
  vLayout->addLayout(presetRow);
  outer->addLayout(vLayout);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  outer->addWidget(buttonBox);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connects on_buttonBox_accepted and on_buttonBox_rejected by name: the object name "buttonBox"
  // must be set before this call and must match the slot names, or OK and Cancel close the dialog
  // without telling anyone.
  QMetaObject::connectSlotsByName(this);

  twLayers->setHeaderLabels({FormText("  #"), QString(), FormText("Name")});
  // Only the caption "Select Preset" is in the box by now; without flags it stays visible as the
  // current entry but cannot be chosen.
  for (int i = 0; i < cmbSelectLayerPreset->count(); ++i)
    SetEntryFlags(cmbSelectLayerPreset, i, Qt::NoItemFlags);
  // The activated signal comes from a choice by the user only, so refilling the box in SetPresets
  // leaves the tree's selection alone.
  connect(cmbSelectLayerPreset, qOverload<int>(&QComboBox::activated), this,
          &EditLayersDialog::OnRequestSelectPreset);
}

void EditLayersDialog::AddLayer(const Layers::Layers_Ui::LayerInfo& row)
{
  auto* item = new QTreeWidgetItem(twLayers);
  item->setText(0, row.number);
  item->setIcon(1, QIcon(row.icon));
  item->setText(2, row.name);
}

void EditLayersDialog::SelectLayer(const QString& number)
{
  // Compares the whole text of column 0, so "1" does not find "16".
  const QList<QTreeWidgetItem*> found = twLayers->findItems(number, Qt::MatchExactly, 0);
  if (found.size() == 1)
    found.first()->setSelected(true);
}

void EditLayersDialog::SetPresets(const Presets* newPresets)
{
  // The map must outlive its use here, because the layer numbers are read from it when a preset is
  // chosen, not now. Null empties the box and turns presets off.
  presets = newPresets;
  cmbSelectLayerPreset->clear();
  if (!presets)
    return;
  for (const auto& preset : *presets)
    cmbSelectLayerPreset->addItem(preset.first, preset.first);
  for (const auto& preset : *presets) {
    if (preset.second.isEmpty())
      continue;
    const int index = cmbSelectLayerPreset->findData(preset.first, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
      EditLayersForm::SetEntryFlags(cmbSelectLayerPreset, index, usablePreset);
  }
}

void EditLayersDialog::OnRequestSelectPreset(int LayerPresetIndex)
{
  const QString name = cmbSelectLayerPreset->itemData(LayerPresetIndex).toString();
  // SelectLayer only adds to the selection, so the old one has to go first. With rows 1, 16 and
  // 20, a preset of 1, 16 and 99 ends with 1 and 16 selected.
  twLayers->clearSelection();
  if (!presets)
    return;
  const auto preset = presets->find(name);
  if (preset == presets->end())
    return;
  for (const QString& number : preset->second)
    SelectLayer(number);
}

void EditLayersDialog::on_buttonBox_accepted()
{
  // The signal hands out a reference to this local vector, so receivers must run directly and copy
  // what they keep. It is sent with an empty vector too when no row is selected.
  std::vector<Layers::Layers_Ui::LayerInfo> rows;
  for (const QTreeWidgetItem* item : twLayers->selectedItems())
    rows.push_back({item->text(0), item->icon(1).pixmap(swatchSize, swatchSize, QIcon::Normal, QIcon::Off),
                    item->text(2)});
  emit NewLayerSelection(rows);
}

void EditLayersDialog::on_buttonBox_rejected()
{
  // Sent for the Cancel button; closing by the title bar goes through QDialog::reject alone and
  // does not come here.
  emit LayersDialogCanceled();
}
