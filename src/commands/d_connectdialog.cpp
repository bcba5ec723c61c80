/*
 * Pairs pins with pads by moving items between a list of free pins, a list of free pads and a tree
 * of connections. The items themselves hold the state: column 0 has the pin text with its route
 * under RouteRole, and a connection has either one pad name in column 2 or a child for each pad.
 * Buttons, activated items and drops end in SlotConnect, SlotAppend and SlotDisconnect, which work
 * on the current and selected items, so SlotCopy sets those before calling them. GetConnection
 * reads the result out of the tree.
 */
#include "commands/d_connectdialog.h"

#include "controls/iconset.h"
#include "dialogs/widgets/treewidgetitemalnum.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_macro.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

namespace ConnectDialog {

constexpr int RouteRole = Qt::UserRole;

int RouteOf(const QTreeWidgetItem* item)
{
  return item->data(0, RouteRole).toInt();
}

QTreeWidgetItem* NewItem(QTreeWidget* list, const QString& text, int route)
{
  auto* item = new cTreeWidgetItemAlnum(list, text);
  item->setData(0, RouteRole, route);
  return item;
}

// The pad name of a child is in column 2, under the same heading as the single pad of a connection
// without children.
QStringList ChildPads(const QTreeWidgetItem* item)
{
  QStringList names;
  for (int i = 0; i < item->childCount(); ++i)
    names << item->child(i)->text(2);
  return names;
}

// The item that takes over when this one goes: the one below, else the one above.
QTreeWidgetItem* Neighbour(QTreeWidget* list, QTreeWidgetItem* item)
{
  QTreeWidgetItem* next = list->itemBelow(item);
  return next ? next : list->itemAbove(item);
}

} // namespace ConnectDialog

using namespace ConnectDialog;

// ---------------------------------------------------------------------------------
// The lists

const char* const cTreeWidgetConnect::SourceFormat = "application/x-kelvo-connect-list";

cTreeWidgetConnect::cTreeWidgetConnect(QWidget* parent) : cTreeWidget(parent)
{
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
}

QMimeData* cTreeWidgetConnect::mimeData(const QList<QTreeWidgetItem*> items) const
{
  QMimeData* data = cTreeWidget::mimeData(items);
  if (!data)
    data = new QMimeData;
  // The drag manager does not know the source of every drag (a drag from another
  // program has none); the data says which list it left.
  data->setData(QLatin1String(SourceFormat), objectName().toUtf8());
  return data;
}

// Tells the lists apart by object name, so the pad list and the connection tree need different
// names, which the dialog's constructor gives them.
bool cTreeWidgetConnect::IsFromOtherList(const QMimeData* data) const
{
  return data && data->hasFormat(QLatin1String(SourceFormat)) &&
         QString::fromUtf8(data->data(QLatin1String(SourceFormat))) != objectName();
}

bool cTreeWidgetConnect::AcceptsDrag(const QMimeData* data, const QPoint& position) const
{
  // A drop on the connections needs the connection it joins.
  return IsFromOtherList(data) && (columnCount() == 1 || itemAt(position));
}

// Qt sends move events only to a widget that accepted the enter event. A drag from these lists is
// therefore let in even where it can't be dropped, such as the empty part of the tree, and
// dragMoveEvent decides for each position.
void cTreeWidgetConnect::dragEnterEvent(QDragEnterEvent* event)
{
  if (AcceptsDrag(event->mimeData(), event->pos()) ||
      event->mimeData()->hasFormat(QLatin1String(SourceFormat)))
    event->acceptProposedAction();
  else
    event->ignore();
}

void cTreeWidgetConnect::dragMoveEvent(QDragMoveEvent* event)
{
  if (AcceptsDrag(event->mimeData(), event->pos()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void cTreeWidgetConnect::dropEvent(QDropEvent* event)
{
  if (!AcceptsDrag(event->mimeData(), event->pos())) {
    event->ignore();
    return;
  }
  // SlotAppend adds to the current connection, so the item under the cursor must be current before
  // Dropped is emitted.
  if (QTreeWidgetItem* target = itemAt(event->pos()))
    setCurrentItem(target);
  emit Dropped();
  // The dialog has moved what was dropped; the drag must not remove it a second time.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

// ---------------------------------------------------------------------------------
// The dialog

cMenuConnect::cMenuConnect(QWidget* parent, oDevice* device, const QString& packageName,
                           const QStringList& pins, const QStringList& pads, const QStringList& connections)
    : cDialog(parent, QStringLiteral("Connect %1 (%2)").arg(device->GetName(), packageName)), device(device),
      pinList(new cTreeWidget), padList(new cTreeWidgetConnect), connectionTree(new cTreeWidgetConnect),
      copyBox(new QComboBox)
{
  pinList->setObjectName(QStringLiteral("pins"));
  padList->setObjectName(QStringLiteral("pads"));
  connectionTree->setObjectName(QStringLiteral("connections"));
  copyBox->setObjectName(QStringLiteral("copy"));

  pinList->setHeaderLabels({QStringLiteral("Name")});
  pinList->setRootIsDecorated(false);
  padList->setHeaderLabels({QStringLiteral("Name")});
  padList->setRootIsDecorated(false);
  padList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connectionTree->setHeaderLabels({QStringLiteral("Pin"), QString(), QStringLiteral("Pad")});
  QHeaderView* header = connectionTree->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(1, QHeaderView::Fixed);
  header->resizeSection(1, 20);

  auto* grid = new QGridLayout;
  grid->addWidget(new cBuddyLabel(QStringLiteral("&Pin"), pinList), 0, 0);
  grid->addWidget(new cBuddyLabel(QStringLiteral("P&ad"), padList), 0, 1);
  grid->addWidget(new cBuddyLabel(QStringLiteral("C&onnection"), connectionTree), 0, 2);
  grid->addWidget(pinList, 1, 0);
  grid->addWidget(padList, 1, 1);
  grid->addWidget(connectionTree, 1, 2);
  auto* connectButton = new QPushButton(QStringLiteral("&Connect"));
  auto* appendButton = new QPushButton(QStringLiteral("App&end"));
  auto* disconnectButton = new QPushButton(QStringLiteral("&Disconnect"));
  // Otherwise Qt could make one of them the dialog's default button, and Return in a list would
  // press it.
  for (QPushButton* button : {connectButton, appendButton, disconnectButton})
    button->setAutoDefault(false);
  grid->addWidget(connectButton, 2, 0);
  grid->addWidget(appendButton, 2, 1);
  grid->addWidget(disconnectButton, 2, 2);
  GetContentLayout()->addLayout(grid);
  auto* copyRow = new QHBoxLayout;
  copyLabel = new cBuddyLabel(TR("Copy &from:"), copyBox);
  copyRow->addWidget(copyLabel);
  copyRow->addWidget(copyBox, 1);
  GetContentLayout()->addLayout(copyRow);

  // The first character is the route and the rest the pin, as cCmdConnect::AfterParameters puts
  // them together: "1G1.A" becomes "G1.A" with route 1.
  for (const QString& pin : pins)
    NewItem(pinList, pin.mid(1), pin.left(1).toInt());
  for (const QString& pad : pads)
    NewItem(padList, pad, 0);
  // The list holds pairs, a pin and then its pads; the test for i + 1 leaves out an entry without
  // a partner.
  for (int i = 0; i + 1 < connections.size(); i += 2) {
    QTreeWidgetItem* item = NewItem(connectionTree, connections[i].mid(1), connections[i].left(1).toInt());
    SetPads(item, connections[i + 1].split(QLatin1Char(' ')));
  }
  for (QTreeWidget* list : {static_cast<QTreeWidget*>(pinList), static_cast<QTreeWidget*>(padList),
                            static_cast<QTreeWidget*>(connectionTree)}) {
    // Sorting starts after the lists are filled, so items don't change places while they are
    // added.
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
  }
  BuildCopyBox();
  for (QTreeWidget* list : {static_cast<QTreeWidget*>(pinList), static_cast<QTreeWidget*>(padList),
                            static_cast<QTreeWidget*>(connectionTree)})
    MakeFirstCurrent(list);

  // A drop on the tree appends pads to a connection, and a drop on the pad list disconnects. Both
  // run the slots of the buttons, so a drag follows the same rules as a click.
  connect(connectButton, &QPushButton::clicked, this, &cMenuConnect::SlotConnect);
  connect(pinList, &QTreeWidget::itemActivated, this, &cMenuConnect::SlotConnect);
  connect(padList, &QTreeWidget::itemActivated, this, &cMenuConnect::SlotConnect);
  connect(appendButton, &QPushButton::clicked, this, &cMenuConnect::SlotAppend);
  connect(connectionTree, &cTreeWidgetConnect::Dropped, this, &cMenuConnect::SlotAppend);
  connect(disconnectButton, &QPushButton::clicked, this, &cMenuConnect::SlotDisconnect);
  connect(connectionTree, &QTreeWidget::itemActivated, this, &cMenuConnect::SlotDisconnect);
  connect(padList, &cTreeWidgetConnect::Dropped, this, &cMenuConnect::SlotDisconnect);
  connect(connectionTree, &QTreeWidget::itemClicked, this, &cMenuConnect::SlotClicked);
  connect(connectionTree, &QTreeWidget::itemCollapsed, this, &cMenuConnect::SlotItemCollapsed);
  connect(connectionTree, &QTreeWidget::itemExpanded, this, &cMenuConnect::SlotItemExpanded);
  connect(copyBox, &QComboBox::textActivated, this, &cMenuConnect::SlotCopy);

  pinList->setFocus();
  // Filling the lists is no change by the user; from here on the flag decides whether closing or
  // copying asks first.
  changed = false;
  SetDialogName(QStringLiteral("Connect"), QSize());
}

void cMenuConnect::MakeFirstCurrent(QTreeWidget* list)
{
  if (list->topLevelItemCount() > 0)
    list->setCurrentItem(list->topLevelItem(0));
}

void cMenuConnect::ShowRoute(QTreeWidgetItem* item)
{
  const bool any = RouteOf(item) == 1;
  item->setIcon(1, any ? SvgIcons::ConnectRouteAny : SvgIcons::ConnectRouteAll);
  item->setToolTip(1, any ? QStringLiteral("any") : QStringLiteral("all"));
}

// Adds the names to the children the item already has. A single name for an item without children
// goes into column 2, with no children and no route icon. Otherwise the children are built anew
// from old and new names together. A pad name that stands in column 2 isn't picked up here, so
// SlotAppend passes it along.
void cMenuConnect::SetPads(QTreeWidgetItem* item, QStringList names)
{
  if (names.size() == 1 && item->childCount() == 0) {
    item->setText(2, names.first());
    return;
  }
  const bool sorting = connectionTree->isSortingEnabled();
  // With sorting on, the tree could move items while they are being rebuilt.
  connectionTree->setSortingEnabled(false);
  // The old names have to be read before the children are deleted.
  names << ChildPads(item);
  qDeleteAll(item->takeChildren());
  // The children stand in pad order whatever column the tree is sorted by.
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return MakeNaturalSortKey(a.toUpper()) < MakeNaturalSortKey(b.toUpper());
  });
  for (const QString& name : names) {
    auto* child = new cTreeWidgetItemAlnum(nullptr);
    child->setText(2, name);
    item->addChild(child);
  }
  ShowRoute(item);
  connectionTree->setSortingEnabled(sorting);
  // A collapsed connection lists its pads in its own row, such as "1 2"; an expanded one leaves
  // the row blank, since the children show them. SlotItemCollapsed and SlotItemExpanded keep this
  // up.
  item->setText(2, item->isExpanded() ? QString() : names.join(QLatin1Char(' ')));
}

// Removes the selected pads from the list and returns their names. The pad next to the last one
// becomes current, so the user can go on connecting without selecting again.
QStringList cMenuConnect::TakeSelectedPads()
{
  QStringList names;
  const QList<QTreeWidgetItem*> selected = padList->selectedItems();
  for (int i = 0; i < selected.size(); ++i) {
    names << selected[i]->text(0);
    if (i + 1 < selected.size()) {
      delete selected[i];
      continue;
    }
    // The neighbour is looked up when the other selected items are gone, so it can't be one that
    // is about to be deleted.
    QTreeWidgetItem* next = Neighbour(padList, selected[i]);
    delete selected[i];
    if (next)
      padList->setCurrentItem(next);
  }
  return names;
}

// Turns the current pin and the selected pads into a new connection and returns it, or null when a
// pin or pads are missing. SlotCopy uses the result to set the route.
QTreeWidgetItem* cMenuConnect::SlotConnect()
{
  QTreeWidgetItem* pin = pinList->currentItem();
  if (!pin || padList->selectedItems().isEmpty())
    return nullptr;
  QTreeWidgetItem* connection = NewItem(connectionTree, pin->text(0), RouteOf(pin));
  connectionTree->setCurrentItem(connection);
  // The neighbour has to be found while the pin is still in the list.
  QTreeWidgetItem* nextPin = Neighbour(pinList, pin);
  delete pin;
  if (nextPin)
    pinList->setCurrentItem(nextPin);
  SetPads(connection, TakeSelectedPads());
  // After a change by hand the connections no longer match the device picked in the copy box, so
  // it goes back to its blank entry.
  copyBox->setCurrentIndex(0);
  changed = true;
  return connection;
}

void cMenuConnect::SlotAppend()
{
  QTreeWidgetItem* current = connectionTree->currentItem();
  if (!current || padList->selectedItems().isEmpty())
    return;
  // The current item may be a single pad of a connection; new pads belong to the connection above
  // it.
  QTreeWidgetItem* target = current->parent() ? current->parent() : current;
  QStringList names;
  // The pad in column 2 turns into a child. At least one selected pad joins it, so SetPads gets
  // two names or more and takes its path with children.
  if (target->childCount() == 0 && !target->text(2).isEmpty()) {
    names << target->text(2);
    target->setText(2, QString());
  }
  names << TakeSelectedPads();
  SetPads(target, names);
  copyBox->setCurrentIndex(0);
  changed = true;
}

// Frees a single pad when a child is current and has siblings, otherwise the whole connection. In
// the second case the pin returns to the pin list with its route, and its pads return to the pad
// list.
void cMenuConnect::SlotDisconnect()
{
  QTreeWidgetItem* item = connectionTree->currentItem();
  if (!item)
    return;
  // The last pad takes the connection with it, because a connection without pads would have no
  // meaning.
  if (item->parent() && item->parent()->childCount() == 1)
    item = item->parent();
  QTreeWidgetItem* parent = item->parent();
  if (!parent)
    pinList->setCurrentItem(NewItem(pinList, item->text(0), RouteOf(item)));
  if (item->childCount() > 0) {
    padList->clearSelection();
    // The freed pads come back selected, so they can be connected to another pin in one go.
    for (const QString& name : ChildPads(item))
      NewItem(padList, name, 0)->setSelected(true);
    qDeleteAll(item->takeChildren());
  } else {
    // Serves both a child and a connection with a single pad, as each has its pad name in column
    // 2.
    padList->setCurrentItem(NewItem(padList, item->text(2), 0));
  }
  delete item;
  // The collapsed parent still lists the pad that has just been removed.
  if (parent && !parent->isExpanded())
    parent->setText(2, ChildPads(parent).join(QLatin1Char(' ')));
  copyBox->setCurrentIndex(0);
  changed = true;
}

void cMenuConnect::SlotClicked(QTreeWidgetItem* item, int column)
{
  // A click on the icon column switches between "any" and "all". A connection with one pad in
  // column 2 has no icon and nothing to choose, since both mean the same for one pad.
  if (!item || column != 1 || item->childCount() == 0)
    return;
  item->setData(0, RouteRole, RouteOf(item) == 1 ? 0 : 1);
  ShowRoute(item);
}

void cMenuConnect::SlotItemCollapsed(QTreeWidgetItem* item)
{
  if (item && item->childCount() > 0)
    item->setText(2, ChildPads(item).join(QLatin1Char(' ')));
}

void cMenuConnect::SlotItemExpanded(QTreeWidgetItem* item)
{
  if (item && item->childCount() > 0)
    item->setText(2, QString());
}

// A device can be copied if the package has each pad its connect lines name; one missing pad rules
// it out. Pads are the fourth tab-separated field, which section counts as 3. A device without
// connects passes.
bool cMenuConnect::IsCopyCompatible(const oDevice* other, const oPackage* package)
{
  if (!other || !package)
    return false;
  for (const QString& line : other->GetConnectLines())
    for (const QString& pad : line.section(QLatin1Char('\t'), 3).split(QLatin1Char(' '), Qt::SkipEmptyParts))
      if (!package->FindContact(pad))
        return false;
  return true;
}

void cMenuConnect::BuildCopyBox()
{
  QStringList entries;
  const oDeviceSet* set = device->GetDeviceSet();
  if (set)
    for (const oDevice* other : LibraryLists::Of<oDevice>(set->GetDevices())) {
      const oPackage* package = other->GetPackage();
      if (other == device || !package || !IsCopyCompatible(other, device->GetPackage()))
        continue;
      // SlotCopy finds the device again by the text up to the first blank, so the name must come
      // first and be followed by one.
      entries << QStringLiteral("%1 (%2) - %3")
                     .arg(QuoteEmptyText(other->GetName()), package->GetName(),
                          GetFirstPlainTextLine(package->GetDescription()));
    }
  entries.sort(Qt::CaseSensitive);
  // The blank entry at index 0 stands for "nothing copied"; the slots return to it after each
  // change.
  copyBox->addItem(QString());
  copyBox->addItems(entries);
  copyBox->setEnabled(!entries.isEmpty());
  copyLabel->setEnabled(!entries.isEmpty());
}

QTreeWidgetItem* cMenuConnect::SelectItemByText(QTreeWidget* list, const QString& text)
{
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == text)
      return list->topLevelItem(i);
  return nullptr;
}

// Replaces the connections with those of the device chosen in the copy box, by doing what a user
// would do: disconnect everything, then select a pin and its pads and connect them, line by line.
void cMenuConnect::SlotCopy(const QString& text)
{
  if (text.isEmpty()) {
    copyBox->setCurrentIndex(0);
    return;
  }
  if (changed && ShowMessage(mkWarning | mbYes | mbNo, TR("Discard changes?")) != mbYes) {
    copyBox->setCurrentIndex(0);
    return;
  }
  const oDeviceSet* set = device->GetDeviceSet();
  const QString name = text.section(QLatin1Char(' '), 0, 0);
  const oDevice* other =
      set ? set->FindDevice(name == QLatin1String("''") ? QString(QLatin1String("")) : name) : nullptr;
  if (!other)
    return;
  // Disconnecting a top-level item removes it from the tree, so the loop comes to an end, with its
  // pin and pads free again for the lines below.
  while (connectionTree->topLevelItemCount() > 0) {
    connectionTree->setCurrentItem(connectionTree->topLevelItem(0));
    SlotDisconnect();
  }
  for (const QString& line : other->GetConnectLines()) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() < 4)
      continue;
    QTreeWidgetItem* pin = SelectItemByText(pinList, fields[0] + QLatin1Char('.') + fields[1]);
    if (pin)
      pinList->setCurrentItem(pin);
    // SlotConnect leaves the next pad selected, and that pad must not slip into this connection.
    padList->clearSelection();
    bool found = pin != nullptr;
    for (const QString& pad : fields[3].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      QTreeWidgetItem* item = SelectItemByText(padList, pad);
      if (item)
        item->setSelected(true);
      found = found && item;
    }
    // A line is copied whole or not at all: if its pin or one of its pads isn't free in the lists,
    // it is skipped.
    if (!found)
      continue;
    QTreeWidgetItem* connection = SlotConnect();
    if (connection && connection->childCount() > 0) {
      // SlotConnect gave the connection the route its pin had in the list; the copied device's
      // route replaces it.
      connection->setData(0, RouteRole, fields[2].toInt() == 1 ? 1 : 0);
      ShowRoute(connection);
    }
  }
  for (QTreeWidget* list : {static_cast<QTreeWidget*>(pinList), static_cast<QTreeWidget*>(padList),
                            static_cast<QTreeWidget*>(connectionTree)})
    MakeFirstCurrent(list);
  // Comes last, because the slots called above have set the box back to its blank entry.
  copyBox->setCurrentIndex(copyBox->findText(text));
}

// Returns connection n in the order the tree shows, and false past the last one, which ends the
// loop in cCmdConnect::AfterParameters.
bool cMenuConnect::GetConnection(int n, QString& pin, QString& pads, int& route) const
{
  const QTreeWidgetItem* item = connectionTree->topLevelItem(n);
  if (!item)
    return false;
  pin = item->text(0);
  // The children come first because column 2 of an expanded connection is blank.
  pads = item->childCount() > 0 ? ChildPads(item).join(QLatin1Char(' ')) : item->text(2);
  route = RouteOf(item);
  return true;
}

// Asks before changes are lost; with any answer but Yes the dialog stays open.
void cMenuConnect::reject()
{
  if (changed && ShowMessage(mkWarning | mbYes | mbNo, TR("Discard changes?")) != mbYes)
    return;
  cDialog::reject();
}
