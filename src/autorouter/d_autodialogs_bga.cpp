/*
 * Lets the user choose which elements of a board count as BGAs and set signal layers and micro
 * vias for each. The main dialog reads the stored choice from element attributes into a settings
 * map keyed by element, and its two lists exchange elements by name. Editing a BGA opens a second
 * dialog on that element's record, and from there a layer chooser returns layer numbers for one or
 * more signals. Moving an element between the lists renames its attribute at once, whereas
 * switching it on or off and editing its signals change the record in the map.
 */
#include "autorouter/d_autodialogs.h"

#include "controls/iconset.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/layerset.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_list.h"
#include "model/o_signal.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The element's contacts that are SMD pads, in package order.
std::vector<const oContact*> BgaSmdPads(const oElement* element)
{
  std::vector<const oContact*> pads;
  // Null entries and contacts without an SMD are left out, so callers can use the pointers without
  // a check.
  for (oAny* object : element->GetContacts())
    if (const oContact* contact = object ? object->ToContact() : nullptr)
      if (contact->ToSmd())
        pads.push_back(contact);
  return pads;
}

// Renames the element's attribute of that name, keeping its value and display.
void RenameBgaAttribute(oElement* element, const QString& from, const QString& to)
{
  for (oAttribute* attribute : FindAttributeChildren(element, from))
    attribute->Modify(to, attribute->GetOwnValue(), attribute->GetDisplay());
}

// A fresh record read from the settings text; on a fault the defaults and the fault.
std::unique_ptr<tBgaSettings> ReadBgaRecord(const QString& text, QString& error)
{
  auto record = std::make_unique<tBgaSettings>();
  // After a failed parse the record is replaced, so values read before the fault do not stay
  // behind; the error text still reaches the caller.
  if (!ParseBgaSettings(*record, text, error))
    record = std::make_unique<tBgaSettings>();
  return record;
}

} // namespace

// ---------------------------------------------------------------------------
// cBGAListItem

cBGAListItem::cBGAListItem(const QString& name, int32_t state) : QListWidgetItem(name)
{
  SetState(state);
}

// State 2 marks a BGA that is switched on, 1 one that is listed but switched off; other values
// show the UsedOff icon. Setting both here keeps icon and state in step.
void cBGAListItem::SetState(int32_t value)
{
  state = value;
  setIcon(state == 2 ? SvgIcons::UsedOn : state == 1 ? SvgIcons::UsedPrep : SvgIcons::UsedOff);
}

// ---------------------------------------------------------------------------
// cBgaDialog

cBgaDialog::cBgaDialog(cEditorWindow* editor, oBoard* board, tBgaSettingsMap* settings)
  : cDialog(editor, TR("BGA Settings")), board(board), settings(settings), editor(editor)
{
  auto* grid = new QGridLayout;
  elementList = new QListWidget;
  elementList->setSortingEnabled(true);
  bgaList = new QListWidget;
  grid->addWidget(new cBuddyLabel(TR("&Elements"), elementList), 0, 0);
  grid->addWidget(new cBuddyLabel(TR("&BGAs"), bgaList), 0, 1);
  grid->addWidget(elementList, 1, 0);
  grid->addWidget(bgaList, 1, 1);
  addButton = new QPushButton(QStringLiteral(">>"));
  removeButton = new QPushButton(QStringLiteral("<<"));
  editButton = new QPushButton(TR("E&dit BGA"));
  grid->addWidget(addButton, 2, 0);
  grid->addWidget(removeButton, 2, 1);
  grid->addWidget(editButton, 3, 1);
  GetContentLayout()->addLayout(grid);
  connect(addButton, &QPushButton::clicked, this, &cBgaDialog::SlotAddBga);
  connect(removeButton, &QPushButton::clicked, this, &cBgaDialog::SlotRemoveBga);
  connect(editButton, &QPushButton::clicked, this, &cBgaDialog::SlotEditBga);
  connect(bgaList, &QListWidget::itemDoubleClicked, this, &cBgaDialog::SlotClicked);

  const QString active = QString::fromLatin1(BgaAttributeName);
  const QString backup = QString::fromLatin1(BgaBackupAttributeName);
  if (board)
    for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* object = it.Current();
         it.Next()) {
      oElement* element = object->ToElement();
      if (element == nullptr)
        continue;
      // The active attribute wins over the backup one, so an element carrying both counts as
      // switched on. switchedOn remembers the result because attribute may point to the backup
      // afterwards.
      const oAttribute* attribute = element->FindAttribute(active, false);
      const bool switchedOn = attribute != nullptr;
      if (!switchedOn)
        attribute = element->FindAttribute(backup, false);
      if (attribute == nullptr) {
        // An element without a BGA attribute is offered as a candidate from nine SMD pads up; one
        // with eight appears in neither list.
        if (BgaSmdPads(element).size() >= 9)
          elementList->addItem(element->GetName());
        continue;
      }
      bgaList->addItem(new cBGAListItem(element->GetName(), switchedOn ? 2 : 1));
      QString error;
      // A faulty text leads to a warning, but the element stays in the BGA list with a default
      // record, so it can still be edited.
      std::unique_ptr<tBgaSettings> record = ReadBgaRecord(attribute->GetEffectiveValue(), error);
      if (!error.isEmpty())
        ShowTitledMessage(mkWarning | mbYes, TR("Warning"),
                          TR("Wrong BGA attribute for element: %1 %2").arg(element->GetName(), error), this);
      // Set after reading, because it follows from which attribute was found and not from the
      // text; a default record gets it as well.
      record->inactive = !switchedOn;
      if (settings)
        (*settings)[element] = std::move(record);
    }

  if (elementList->count() > 0)
    elementList->setCurrentRow(0);
  else
    addButton->setEnabled(false);
  if (bgaList->count() > 0) {
    bgaList->setCurrentRow(0);
  } else {
    removeButton->setEnabled(false);
    editButton->setEnabled(false);
  }
}

// Moves the selected element to the BGA list, switched on and with default settings. If it still
// has the attribute that SlotRemoveBga set aside, that one is read and renamed back, which
// restores the stored settings.
void cBgaDialog::SlotAddBga()
{
  const int row = elementList->currentRow();
  if (elementList->count() == 0 || row < 0)
    return;
  // takeItem passes ownership of the entry to the caller, so it is deleted here, after its name
  // has been copied.
  QListWidgetItem* entry = elementList->takeItem(row);
  const QString name = entry->text();
  delete entry;
  if (oElement* element = FindElementByName(board, name)) {
    auto record = std::make_unique<tBgaSettings>();
    bgaList->addItem(new cBGAListItem(name, 2));
    const QString old = QString::fromLatin1(BgaOldAttributeName);
    if (const oAttribute* attribute = element->FindAttribute(old, false)) {
      QString error;
      record = ReadBgaRecord(attribute->GetEffectiveValue(), error);
      RenameBgaAttribute(element, old, QString::fromLatin1(BgaAttributeName));
    }
    if (settings)
      (*settings)[element] = std::move(record);
  }
  if (elementList->count() == 0)
    addButton->setEnabled(false);
  if (bgaList->count() > 0) {
    removeButton->setEnabled(true);
    editButton->setEnabled(true);
    bgaList->setCurrentRow(0);
  }
}

// Takes the element out of the map but renames its attribute instead of deleting it, so that
// SlotAddBga can pick it up again. Both names are tried because the BGA may have been loaded as
// switched on or off.
void cBgaDialog::SlotRemoveBga()
{
  const int row = bgaList->currentRow();
  if (bgaList->count() == 0 || row < 0)
    return;
  QListWidgetItem* item = bgaList->takeItem(row);
  const QString name = item->text();
  delete item;
  if (oElement* element = FindElementByName(board, name)) {
    const QString old = QString::fromLatin1(BgaOldAttributeName);
    RenameBgaAttribute(element, QString::fromLatin1(BgaAttributeName), old);
    RenameBgaAttribute(element, QString::fromLatin1(BgaBackupAttributeName), old);
    if (settings)
      settings->erase(element);
  }
  elementList->addItem(name);
  if (bgaList->count() == 0) {
    removeButton->setEnabled(false);
    editButton->setEnabled(false);
  }
  if (elementList->count() > 0) {
    addButton->setEnabled(true);
    elementList->setCurrentRow(0);
  }
}

// Switches a BGA between on and off and copies the result to its record: state 2 becomes 1 and
// inactive becomes true. The attribute is not renamed here.
void cBgaDialog::SlotClicked(QListWidgetItem* Item)
{
  auto* item = dynamic_cast<cBGAListItem*>(Item);
  if (item == nullptr)
    return;
  item->SetState(item->GetState() == 1 ? 2 : 1);
  editButton->setEnabled(true);
  const oElement* element = FindElementByName(board, item->text());
  if (element == nullptr || settings == nullptr)
    return;
  const auto found = settings->find(element);
  if (found != settings->end() && found->second)
    found->second->inactive = item->GetState() == 1;
}

void cBgaDialog::SlotEditBga()
{
  QListWidgetItem* item = bgaList->currentItem();
  if (bgaList->count() == 0 || item == nullptr || settings == nullptr)
    return;
  oElement* element = FindElementByName(board, item->text());
  const auto found = settings->find(element);
  if (element == nullptr || found == settings->end() || !found->second)
    return;
  tBgaSettings* record = found->second.get();
  // The dialog writes layer choices into the record as they are made. The micro via flag stays in
  // the dialog's own member and is copied after confirmation.
  cOneBgaDialog dialog(this, editor, board, TR("Edit BGA signals of ") + element->GetName(), element, record);
  if (dialog.Execute())
    record->microVias = dialog.microVias;
}

// ---------------------------------------------------------------------------
// cBGATreeItem

cBGATreeItem::cBGATreeItem(const QString& name, int32_t padCount, const std::vector<int32_t>& layers, int available)
  : padCount(padCount), layers(layers)
{
  setText(0, name);
  setText(1, QString::number(padCount));
  SetLayerText(this, layers, available);
}

// The cells hold text, which would sort 10 before 9, so the pad count column compares the numbers.
// The other columns use the base comparison.
bool cBGATreeItem::operator<(const QTreeWidgetItem& other) const
{
  const QTreeWidget* owner = treeWidget();
  const int column = owner ? owner->sortColumn() : 0;
  if (column == 1)
    if (const auto* item = dynamic_cast<const cBGATreeItem*>(&other))
      return padCount < item->padCount;
  return QTreeWidgetItem::operator<(other);
}

void SetLayerText(cBGATreeItem* item, const std::vector<int32_t>& layers, int available)
{
  item->setText(2, BgaLayerText(layers, available));
}

// ---------------------------------------------------------------------------
// cOneBgaDialog

cOneBgaDialog::cOneBgaDialog(QWidget* parent, cEditorWindow* editor, oBoard* board, const QString& title,
                             oElement* element, tBgaSettings* record)
  : cDialog(parent, title), microVias(record ? record->microVias : true), record(record), editor(editor),
    board(board), element(element)
{
  auto* grid = new QGridLayout;
  tree = new QTreeWidget;
  tree->setHeaderLabels({TR("Signal"), QStringLiteral("#"), TR("Layers")});
  tree->setRootIsDecorated(false);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setAlternatingRowColors(true);
  grid->addWidget(tree, 0, 0);
  // The rows go in before sorting is switched on, so the tree does not have to reorder at each
  // insertion.
  FillSignalTree();
  tree->setSortingEnabled(true);
  tree->sortByColumn(0, Qt::AscendingOrder);
  editButton = new QPushButton(TR("&Edit"));
  connect(editButton, &QPushButton::clicked, this, &cOneBgaDialog::SlotEditLayerBga);
  connect(tree, &QTreeWidget::itemDoubleClicked, this, &cOneBgaDialog::SlotEditLayerBga);
  if (tree->topLevelItemCount() > 0) {
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->topLevelItem(0)->setSelected(true);
  } else {
    editButton->setEnabled(false);
  }
  // The box works on the dialog's member, not on the record, so a cancelled dialog leaves the
  // record's micro via flag as it was.
  microViaBox = new cCheckBox(&microVias, TR("Micro vias enabled"));
  connect(microViaBox, &QCheckBox::toggled, this, &cOneBgaDialog::MicroViasChanged);
  grid->addWidget(microViaBox, 1, 0);
  grid->addWidget(editButton, 2, 0);
  GetContentLayout()->addLayout(grid);
}

// Without an editor or drawing this returns a table with all flags zero. That table is static
// because a reference to it leaves the method and must stay valid.
const cLayerInfo& cOneBgaDialog::LayerTable() const
{
  static const cLayerInfo none = [] {
    cLayerInfo table;
    for (unsigned char& flag : table.flags)
      flag = 0;
    return table;
  }();
  const oDrawing* drawing = editor ? editor->GetDrawing() : nullptr;
  return drawing ? drawing->GetSettings().GetLayerInfo() : none;
}

int cOneBgaDialog::GetAvailableCount() const
{
  int available = 0;
  for (int layer = 1; layer <= 16; ++layer)
    available += IsBgaLayerAvailable(LayerTable(), layer);
  return available;
}

// Makes one row for each signal name that touches an SMD pad of the element, with the number of
// such pads. If GND is on 12 of them, its row shows 12; a signal on none gets no row, since counts
// gains an entry at the first hit.
void cOneBgaDialog::FillSignalTree()
{
  tree->clear();
  if (board == nullptr || element == nullptr || record == nullptr)
    return;
  const std::vector<const oContact*> pads = BgaSmdPads(element);
  QMap<QString, int> counts;
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    const oSignal* signal = object->ToSignal();
    if (signal == nullptr)
      return;
    for (const oContact* pad : pads)
      if (signal->FindContactRef(element, pad) != nullptr)
        ++counts[signal->GetName()];
  });
  for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
    std::vector<int32_t> layers;
    int available = 0;
    GetBgaSignalLayers(*record, LayerTable(), it.key(), layers, available);
    // Rows keep their layers in ascending order so that SlotEditLayerBga can compare them
    // directly; unsorted, {1, 16} and {16, 1} would count as different settings.
    std::sort(layers.begin(), layers.end());
    tree->addTopLevelItem(new cBGATreeItem(it.key(), it.value(), layers, available));
  }
}

// Collects all rows, edited or not, and hands them over in one call with the same layer table that
// FillSignalTree used to read them.
void cOneBgaDialog::StoreTreeLayers()
{
  if (record == nullptr)
    return;
  std::vector<tBgaSignalLayers> rows;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (const auto* item = dynamic_cast<const cBGATreeItem*>(tree->topLevelItem(i)))
      rows.push_back({item->GetSignalName(), item->GetLayers()});
  StoreSignalLayers(*record, LayerTable(), rows);
}

void cOneBgaDialog::MicroViasChanged(bool on)
{
  changed = true;
  microVias = on;
}

// Edits the layers of one or more signals with a single chooser. With two or more rows selected,
// the first in tree order supplies the preset and all of them get the result; otherwise the
// current row is edited. Cancelling changes neither rows nor record.
void cOneBgaDialog::SlotEditLayerBga()
{
  // A copy, because the flags are changed for the chooser and the drawing's own table must keep
  // its values. It is declared before the chooser, which holds its address, and so outlives it.
  cLayerInfo table = LayerTable();
  int available = 0;
  for (int layer = 1; layer <= 16; ++layer)
    if (IsBgaLayerAvailable(LayerTable(), layer)) {
      table.flags[layer] |= 0x0F;
      ++available;
    }
  std::vector<cBGATreeItem*> selected;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->topLevelItem(i)->isSelected())
      if (auto* item = dynamic_cast<cBGATreeItem*>(tree->topLevelItem(i)))
        selected.push_back(item);
  auto* preselect = dynamic_cast<cBGATreeItem*>(tree->currentItem());
  QString message;
  if (selected.size() >= 2) {
    message = TR("More than one signal selected!");
    // One differing row is enough for the note. It matters because the choice replaces the layers
    // of all selected rows: {1, 2} and {1, 16} both end up with what is picked.
    for (const cBGATreeItem* item : selected)
      if (item->GetLayers() != selected.front()->GetLayers()) {
        message += TR("\nThe selected signals initially had different layer settings!");
        break;
      }
    preselect = selected.front();
  }
  if (preselect == nullptr)
    return;
  cBGALayerSelect chooser(editor, &table, preselect, message);
  if (selected.size() >= 2)
    chooser.setWindowTitle(TR("Layer settings of Selected Signals"));
  if (!chooser.Execute())
    return;
  changed = true;
  std::vector<int32_t> layers = chooser.chosenLayers;
  std::sort(layers.begin(), layers.end());
  if (selected.size() < 2)
    selected = {preselect};
  for (cBGATreeItem* item : selected) {
    item->SetLayers(layers);
    SetLayerText(item, layers, available);
  }
  StoreTreeLayers();
}

// ---------------------------------------------------------------------------
// cBGALayerSelect

namespace {

// Covers layers 1 to 16, the same range that cOneBgaDialog tests for availability.
cLayerSet BgaSignalLayerSet()
{
  cLayerSet set;
  for (int layer = 1; layer <= 16; ++layer)
    set += layer;
  return set;
}

} // namespace

cBGALayerSelect::cBGALayerSelect(cEditorWindow* editor, cLayerInfo* layerTable, const cBGATreeItem* item,
                                 const QString& message)
  : cLayerSelect(editor, TR("Layers"), QString(), layerTable, BgaSignalLayerSet(), true, 0, -1, false)
{
  if (!message.isEmpty())
    ShowError(TR("Warning: '%1'").arg(message));
  cLayerSelectList* list = GetList();
  list->setMinimumSize(250, 150);
  auto* group = new QGroupBox;
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(list);
  groupLayout->addSpacing(20);
  GetContentLayout()->insertWidget(0, group);
  list->setFocus();
  connect(list, &QTreeWidget::itemDoubleClicked, this, &cBGALayerSelect::Ok);
  const std::vector<int32_t> preselected = item ? item->GetLayers() : std::vector<int32_t>();
  // Each row is set explicitly to selected or not, so an earlier selection in the list cannot
  // remain. Without preset layers, no row ends up selected.
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    const int layer = row->text(list->NumberColumn()).toInt();
    row->setSelected(std::find(preselected.begin(), preselected.end(), layer) != preselected.end());
  }
}

// Fills chosenLayers before accept(), since the caller reads it once Execute returns. Clearing
// first avoids entries from an earlier call. The numbers come in row order, so the caller sorts
// them; no selection gives an empty list.
void cBGALayerSelect::Ok()
{
  chosenLayers.clear();
  cLayerSelectList* list = GetList();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected())
      chosenLayers.push_back(list->topLevelItem(i)->text(list->NumberColumn()).toInt());
  accept();
}
