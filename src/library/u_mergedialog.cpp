/*
 * Lets the user decide which pad, pin or gate of a library object corresponds to which one of a
 * differing version, starting from two ready-made proposals, one by name and one by coordinates.
 * The constructor picks the kind of item once, as a set of functions that the rest of the code
 * calls without asking for the type again, and it may settle the mapping by itself. Otherwise each
 * table row pairs a current name with a combo box of the new names; changes pass through
 * OnMappingChanged, which keeps a new name from being used twice and refreshes the warning. Ok
 * turns the rows into the result, where a null string means not connected.
 */
#include "library/u_mergedialog.h"

#include "controls/iconset.h"
#include "editor/objectviewer.h"
#include "kelvoassert.h"
#include "library/lbrupdate.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_libraryasset.h"
#include "model/o_macro.h"
#include "model/o_symbol.h"
#include "texttools.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <algorithm>

namespace MergeDialog {

// Every entry of the first mapping stands in the second with an equal value.
bool IsSubMapping(const cMergeDialog::tMapping& part, const cMergeDialog::tMapping& whole)
{
  // The test runs one way: {1→1} is part of {1→1, 2→3}, but not the reverse. An empty first
  // mapping is part of any other.
  for (auto it = part.constBegin(); it != part.constEnd(); ++it) {
    const auto found = whole.constFind(it.key());
    if (found == whole.constEnd() || *found != it.value())
      return false;
  }
  return true;
}

QList<oAny*> Children(const oAny* object)
{
  // Direct children only, of all child lists in turn and of every type; itemFilter sorts out the
  // wanted ones later. The cast is needed because the lists are iterated through non-const
  // references, and nothing is changed here.
  QList<oAny*> children;
  for (cObjectList* list : const_cast<oAny*>(object)->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      children << child;
  return children;
}

// The layers of the previews: the drawing layers without the stop masks and drills.
cLayerSet PreviewLayers()
{
  cLayerSet layers;
  layers.InsertRange(1, 80);
  layers.InsertRange(91, 96);
  // These numbers lie within the first range, so they can be taken out only after it was inserted.
  for (int layer : {29, 30, 44})
    layers.Remove(layer);
  return layers;
}

} // namespace MergeDialog

// The dialog keeps the pointers, not copies: the proposals are read again on each click of an auto
// connect button, the two objects by the status line and Ok. All four must be non-null and outlive
// the dialog.
cMergeDialog::cMergeDialog(oLibraryAsset* current, oLibraryAsset* incoming, const tMapping* nameMapping,
                           const tMapping* coordinateMapping, const QString& name, bool autoResolve)
    : cDialog(nullptr, QString()), current(current), incoming(incoming), nameMapping(nameMapping),
      coordinateMapping(coordinateMapping)
{
  using namespace MergeDialog;
  // Kind: footprint, symbol or device set, by the current object.
  if (current->ToPackage()) {
    itemFilter = [](const oAny* item) { return item->ToContact() != nullptr; };
    itemEnumerator = Children;
    itemCounter = [](const oAny* object) { return object->ToPackage() ? object->ToPackage()->CountContacts() : 0; };
    itemWord = TR("pad");
    setWindowTitle(TR("Map Pads of Footprint"));
  } else if (current->ToSymbol()) {
    itemFilter = [](const oAny* item) { return item->ToPin() != nullptr; };
    itemEnumerator = Children;
    itemCounter = [](const oAny* object) { return object->ToSymbol() ? object->ToSymbol()->CountPins() : 0; };
    itemWord = TR("pin");
    setWindowTitle(TR("Map Pins of Symbol"));
  } else {
    itemFilter = [](const oAny*) { return true; };
    itemEnumerator = [](const oAny* object) {
      QList<oAny*> gates;
      if (const oDeviceSet* set = object->ToDeviceSet())
        for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* gate = it.Current(); it.Next())
          gates << gate;
      return gates;
    };
    // Goes through itemEnumerator at the time of the call, so the two cannot disagree about the
    // gates. An object that is no device set counts 0.
    itemCounter = [this](const oAny* object) { return int(itemEnumerator(object).size()); };
    itemWord = TR("gate");
    setWindowTitle(TR("Map Gates of Device"));
  }
  // Must be set before the texts below are built, since tooltips, message and warnings all use it.
  objectWord = incoming->GetTypeName();
  objectWord.replace(QLatin1String("Package"), QLatin1String("Footprint"));

  // Execute strategy.
  if (IsSubMapping(*nameMapping, *coordinateMapping) && IsIdentityMapping(*nameMapping)) {
    // Both proposals agree and no name changes, for example {1→1, 2→2} by name with the same
    // entries by coordinates, so there is nothing to ask.
    result = *nameMapping;
    automatic = true;
  } else if (autoResolve && IsCompleteMapping(*nameMapping) != IsCompleteMapping(*coordinateMapping)) {
    // Reached only when exactly one proposal is complete, and that one is taken. With both or
    // neither complete the user has to choose.
    result = IsCompleteMapping(*nameMapping) ? *nameMapping : *coordinateMapping;
    automatic = true;
  }
  // An automatic mapping reports success without showing the dialog. Ok does not run then, which
  // is why result is already filled above.
  executeStrategy = [this](const QPoint& position) { return automatic || cDialog::Execute(position); };

  QVBoxLayout* content = GetContentLayout();
  infoLine = new QLabel(TR("A different version of %1 %2 is already present in this file. Please select the %3 "
                           "mapping in order to update current %1 or cancel to rollback.")
                          .arg(objectWord.toLower(), name, itemWord),
                        this);
  infoLine->setAlignment(Qt::AlignCenter);
  content->addWidget(infoLine);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QLabel(TR("Auto connect %1 by:").arg(itemWord), this));
  nameButton = new QPushButton(TR("Name"), this);
  nameButton->setToolTip(TR("Connects %1s with the same name between the current and new %2").arg(itemWord, objectWord));
  coordinatesButton = new QPushButton(TR("Coordinates"), this);
  coordinatesButton->setToolTip(
    TR("Connects %1s with the same coordinates between the current and new %2").arg(itemWord, objectWord));
  // Neither is the dialog's default: Return takes OK.
  nameButton->setAutoDefault(false);
  coordinatesButton->setAutoDefault(false);
  connect(nameButton, &QPushButton::clicked, this, [this] { ApplyMapping(true); });
  connect(coordinatesButton, &QPushButton::clicked, this, [this] { ApplyMapping(false); });
  buttons->addWidget(nameButton);
  buttons->addWidget(coordinatesButton);
  buttons->addStretch(1);
  content->addLayout(buttons);

  const QStringList currentNames = CollectItemNames(current);
  const QStringList newNames = CollectItemNames(incoming);
  int longest = 0;
  for (const QString& item : currentNames + newNames)
    longest = std::max(longest, int(item.size()));
  // Width of the table in percent, the previews getting the rest: a longest name of 4 characters
  // gives 19 to 81, and from 20 characters on it stays at 35 to 65.
  const int share = std::min(longest + 15, 35);

  table = new QTableWidget(this);
  table->verticalHeader()->hide();
  table->setColumnCount(2);
  for (int column = 0; column < 2; ++column) {
    auto* header = new QTableWidgetItem(column == 0 ? TR("Current") : TR("New"));
    header->setFlags(Qt::ItemIsEnabled);
    table->setHorizontalHeaderItem(column, header);
  }
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // The larger count decides, so there is a row for every item of either side. With 3 current and
  // 5 new items the last two rows show NC on the left.
  const int rows = std::max(itemCounter(current), itemCounter(incoming));
  table->setRowCount(rows);
  for (int row = 0; row < rows; ++row) {
    auto* cell = new QTableWidgetItem(row < currentNames.size() ? currentNames[row] : QStringLiteral("NC"));
    // Not editable, because the text of this cell is the key by which ApplyMapping and HideItems
    // find the row's item.
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    cell->setTextAlignment(Qt::AlignCenter);
    table->setItem(row, 0, cell);
  }
  CreateMappingCombos(newNames);

  auto* lower = new QHBoxLayout;
  lower->addWidget(table, share);
  auto* side = new QVBoxLayout;
  auto* viewers = new cObjectViewerArray(this, true);
  SetArrayLayers(viewers, PreviewLayers());
  AddObjectColumn(viewers, current, FormatAssetCaption(TR("Current"), current, true), current->GetUrn());
  AddObjectColumn(viewers, incoming, FormatAssetCaption(TR("New"), incoming, false), incoming->GetUrn());
  previews = viewers;
  side->addWidget(viewers, 1);
  statusArea = new QWidget(this);
  auto* status = new QHBoxLayout(statusArea);
  status->setContentsMargins(0, 0, 0, 0);
  statusIcon = new QLabel(statusArea);
  statusIcon->setFixedSize(20, 20);
  statusText = new QLabel(statusArea);
  statusText->setWordWrap(true);
  status->addWidget(statusIcon, 0);
  status->addWidget(statusText, 1);
  statusArea->hide();
  side->addWidget(statusArea, 0);
  lower->addLayout(side, 100 - share);
  content->addLayout(lower, 1);

  // Comes after the status widgets exist, because applying a mapping ends in UpdateStatus, which
  // shows or hides them.
  ConnectCombos(true);
  // Starts with the names unless the coordinates alone give a complete mapping.
  ApplyMapping(!(IsCompleteMapping(*coordinateMapping) && !IsCompleteMapping(*nameMapping)));
  if (rows > 0)
    OnMappingChanged(0);
}

bool cMergeDialog::Execute(const QPoint& position)
{
  return executeStrategy(position);
}

QStringList cMergeDialog::CollectItemNames(const oAny* object) const
{
  QStringList names;
  for (const oAny* item : itemEnumerator(object))
    if (itemFilter(item))
      names << item->GetName();
  // Sorted and without duplicates, so the same object gives the same order on each call. Ok relies
  // on this to match names to table rows by index.
  return SortNaturallyUnique(names);
}

void cMergeDialog::CreateMappingCombos(const QStringList& newNames)
{
  for (int row = 0; row < table->rowCount(); ++row) {
    auto* combo = new QComboBox(table);
    combo->setEditable(false);
    // Makes the popup a plain scrolling list in styles that would otherwise open it like a menu
    // over the full length.
    combo->setStyleSheet(QStringLiteral("combobox-popup:0;"));
    // The first box fills the list and owns its model; the others only refer to it, so a change to
    // one box's entries would show in all rows. The user data tells the NC entry (true) from real
    // names (false).
    if (combos.isEmpty()) {
      for (const QString& item : newNames)
        combo->addItem(item, false);
      combo->addItem(QStringLiteral("NC"), true);
    } else {
      // One list for all rows.
      combo->setModel(combos.first()->model());
    }
    if (auto* view = qobject_cast<QListView*>(combo->view()))
      view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setCellWidget(row, 1, combo);
    combos << combo;
  }
  for (int index = 0; index < newNames.size(); ++index)
    comboIndex.insert(newNames[index], index);
  // The null key stands for NC, the last entry: with the new names A, B and C the indexes are 0, 1
  // and 2, and NC is 3.
  comboIndex.insert(QString(), int(newNames.size()));
}

void cMergeDialog::ConnectCombos(bool on)
{
  if (!on) {
    // Only the connections made here are cut, so other receivers of the boxes stay connected.
    for (const QMetaObject::Connection& connection : connections)
      disconnect(connection);
    connections.clear();
    return;
  }
  for (int row = 0; row < combos.size(); ++row)
    connections << connect(combos[row], QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                           [this, row](int) { OnMappingChanged(row); });
}

bool cMergeDialog::IsNc(int row) const
{
  // Decided by the entry's data, not its text, so that a new item that is itself named NC still
  // counts as connected.
  return combos[row]->currentData().toBool();
}

void cMergeDialog::SetRowBold(int row, bool bold)
{
  QTableWidgetItem* cell = table->item(row, 0);
  QFont font = cell->font();
  font.setBold(bold);
  cell->setFont(font);
}

void cMergeDialog::ApplyMapping(bool byName)
{
  const tMapping& mapping = byName ? *nameMapping : *coordinateMapping;
  // Without this each box set below would run OnMappingChanged on a half-applied mapping, and
  // could reset rows still holding their old choice.
  ConnectCombos(false);
  const int nc = comboIndex.value(QString());
  for (int row = 0; row < table->rowCount(); ++row) {
    const QString name = table->item(row, 0)->text();
    const QString value = mapping.value(name);
    // A name missing from the mapping and one mapped to null both end at NC, as does a target that
    // is not among the new names.
    combos[row]->setCurrentIndex(!value.isNull() ? comboIndex.value(value, nc) : nc);
    SetRowBold(row, IsNc(row));
  }
  if (table->rowCount() > 0)
    OnMappingChanged(0);
  ConnectCombos(true);
}

void cMergeDialog::OnMappingChanged(int row)
{
  const QString chosen = combos[row]->currentText();
  const bool nc = IsNc(row);
  // Starts with every new name plus the null key and loses the names in use. No box shows the null
  // key's text, so it stays in the set and is discounted below.
  QSet<QString> leftover;
  for (auto it = comboIndex.constBegin(); it != comboIndex.constEnd(); ++it)
    leftover.insert(it.key());
  int duplicate = -1;
  for (int r = 0; r < table->rowCount(); ++r) {
    if (r != row && combos[r]->currentText() == chosen)
      duplicate = r;
    else if (!hiddenNames.contains(table->item(r, 0)->text()))
      leftover.remove(combos[r]->currentText());
  }
  // The latest choice wins: if row 1 holds A and the user picks A in row 2, row 1 falls back to
  // NC. When the boxes are connected this calls the method again for the other row, and it ends
  // there because NC may occur many times.
  if (!nc && duplicate >= 0)
    combos[duplicate]->setCurrentIndex(comboIndex.value(QString()));
  // Hidden rows release their new names, which would then look forgotten. When just as many names
  // are left as are hidden, they count as accounted for; only the numbers are compared, so 2
  // hidden and 2 left over give no warning.
  if (hiddenNames.size() == leftover.size() - (leftover.contains(QString()) ? 1 : 0))
    leftover.clear();
  SetRowBold(row, nc);
  UpdateStatus(leftover);
}

void cMergeDialog::ShowWarning(const QString& text)
{
  statusIcon->setPixmap(SvgIcons::Warning.pixmap(20, 20));
  statusText->setText(text);
  statusArea->show();
}

void cMergeDialog::UpdateStatus(const QSet<QString>& leftover)
{
  // Unused new items take precedence over the warning about lost current ones, as there is room
  // for a single message. The null key for NC is no item and is passed over.
  const bool newLeft = std::any_of(leftover.begin(), leftover.end(), [](const QString& name) { return !name.isNull(); });
  if (newLeft)
    ShowWarning(TR("There are %1s of the new %2 not mapped on the current device").arg(itemWord, objectWord));
  else if (itemCounter(current) > itemCounter(incoming))
    ShowWarning(
      TR("There are %1s of the current %2 that cannot be mapped to the new device and will be lost").arg(itemWord, objectWord));
  else
    statusArea->hide();
}

void cMergeDialog::HideItems(const QSet<QString>& names)
{
  // Names add up over several calls. The rows are only hidden: their boxes keep their choice, and
  // Ok still writes them into the result.
  hiddenNames.unite(names);
  for (int row = 0; row < table->rowCount(); ++row)
    if (hiddenNames.contains(table->item(row, 0)->text()))
      table->hideRow(row);
  if (table->rowCount() > 0)
    OnMappingChanged(0);
}

void cMergeDialog::SetInfoText(const QString& text)
{
  infoLine->setText(text);
}

void cMergeDialog::Ok()
{
  const QStringList names = CollectItemNames(current);
  bool unmapped = false;
  // Surplus rows beyond the current names have no key and are left out.
  for (int row = 0; row < names.size() && row < combos.size(); ++row) {
    const bool nc = IsNc(row);
    result.insert(names[row], nc ? QString() : combos[row]->currentText());
    unmapped = unmapped || nc;
  }
  // Declining keeps the dialog open. The entries already written do no harm, since the next Ok
  // overwrites the same keys.
  if (unmapped && !ConfirmWarning(TR("Not all %1s could be mapped. Proceed anyway?").arg(itemWord)))
    return;
  cDialog::Ok();
}
