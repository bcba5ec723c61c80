/*
 * Shows the device set being edited: a sortable tree of its package variants, previews of the
 * footprint and the 3D model, the prefix, the value switch and a description in HTML.
 * SlotDeviceChanged refills all of it from the object, and most user actions leave as command text
 * through the Command signal. Two things keep these directions apart: ConnectFillSignals detaches
 * the signals that would send commands during a refill, and keepTree lets the refill after a pick
 * leave the tree alone. Deleting variants works on the model directly, inside an undo step, and
 * then refreshes the panel.
 */
#include "u_ctrl/devicedisplay.h"

#include "controls/iconset.h"
#include "dialogs/u_dialog.h"
#include "dialogs/widgets/splitter.h"
#include "editor/assetpreviewwidget.h"
#include "editor/editorwindow.h"
#include "editor/objectviewer.h"
#include "editor/windowfiles.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_any.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_symbol.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/variantsoperations.h"
#include "settings.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"
#include "u_ctrl/textbrowser.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <climits>
#include <memory>

namespace DeviceDisplayDetail {

// Marks the links that stand for a command; SlotAnchorClicked cuts it off, so "DD_CMD Technology"
// sends "Technology".
const QString LinkPrefix = QStringLiteral("DD_CMD ");

// The order must match the header labels and the text lists that BuildTree gives its items.
enum : int { ColumnPackage = 0, ColumnModel = 1, ColumnVariant = 2, ColumnStatus = 3 };

QString Cell(const QString& text)
{
  return QStringLiteral("<td>%1</td>").arg(text);
}

// The rows of the technology table: a heading row with the links to TECHNOLOGY and
// ATTRIBUTE, the attribute names, and one row per technology in the natural order of
// the full device names.
QString TechnologyRows(const oDevice& variant)
{
  // A QMap is walked in the order of its keys, so keying by the sort key does the sorting.
  QMap<QString, QString> names;
  for (const QString& name : variant.GetAttributeNames(false))
    names.insert(MakeNaturalSortKey(name), name);
  QMap<QString, QString> technologies;
  for (const QString& technology : variant.GetTechnologies())
    technologies.insert(MakeNaturalSortKey(variant.GetFullName(technology, true)), technology);
  if (technologies.isEmpty())
    return QString();
  // The heading reaches over all name columns: three names give 3, one or none gives 1.
  const int span = names.size() < 2 ? 1 : names.size();
  QString rows = QStringLiteral("<tr><th bgcolor=#D0D0D0 align=left><a href=\"") + LinkPrefix +
                 QStringLiteral("Technology\">Technologies</a></th><th bgcolor=#D0D0D0 colspan=%1 align=left><a "
                                "href=\"")
                   .arg(span) +
                 LinkPrefix + QStringLiteral("Attribute\">Attributes</a></th></tr>");
  if (!names.isEmpty()) {
    // An empty cell above the technology names keeps the attribute names over their values.
    rows += QStringLiteral("<tr><td>%1</td>").arg(QString());
    for (const QString& name : names)
      rows += Cell(EscapeHtml(name));
    rows += QStringLiteral("</tr>");
  }
  for (const QString& technology : technologies) {
    // A technology that lacks an attribute yields an empty text for it, so each row keeps the same
    // number of cells.
    const QHash<QString, QString> values = variant.GetTechnologyAttributes(technology, false, false);
    rows += QStringLiteral("<tr><td>%1</td>").arg(EscapeHtml(variant.GetFullName(technology, false)));
    for (const QString& name : names)
      rows += Cell(EscapeHtml(values.value(name)));
    rows += QStringLiteral("</tr>");
  }
  return rows;
}

// By address alone: the object may be gone already.
bool HeldByLibrary(const oDrawing* drawing, const oAny* object)
{
  // The object is only compared, never read. Without a drawing or a library the answer is false,
  // and Refresh then lets go of its object.
  const oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  if (!library)
    return false;
  if (object == library)
    return true;
  for (const oAny* held : library->GetDeviceSets())
    if (held == object)
      return true;
  for (const oAny* held : library->GetSymbols())
    if (held == object)
      return true;
  for (const oAny* held : library->GetPackages())
    if (held == object)
      return true;
  for (const oAny* held : library->GetPackages3d())
    if (held == object)
      return true;
  return false;
}

cPackageVariantItem* AsVariantItem(QTreeWidgetItem* item)
{
  // A null item or one of another kind gives null, so callers need to test only the result.
  return dynamic_cast<cPackageVariantItem*>(item);
}

} // namespace DeviceDisplayDetail

using namespace DeviceDisplayDetail;

cDeviceDisplay::cDeviceDisplay(cTextBrowser* descriptions, QWidget* parent) : QWidget(parent), descriptions(descriptions)
{
  setObjectName(QStringLiteral("DeviceDisplay"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 4, 0);
  auto* splitterV = new cSplitter(Qt::Vertical, this, QStringLiteral("Lbr.DeviceEditor.SplitterVR"));
  layout->addWidget(splitterV);
  auto* viewers = new cSplitter(Qt::Horizontal, splitterV, QString());
  splitterV->addWidget(viewers);
  packageViewer = new cObjectViewer(viewers, true, 0, 0);
  thumbnail = new cAssetThumbnailViewer(viewers);
  viewers->addWidget(packageViewer);
  viewers->addWidget(thumbnail);
  // Both previews share the width.
  viewers->setSizes({INT_MAX, INT_MAX});
  tree = new QTreeWidget(splitterV);
  tree->setColumnCount(4);
  tree->setHeaderLabels({QStringLiteral("Package"), QString(), QStringLiteral("Variant"), QString()});
  // With sorting on, rows move as they are inserted; code that needs a row later keeps the item,
  // not its position.
  tree->setSortingEnabled(true);
  tree->sortByColumn(ColumnPackage, Qt::AscendingOrder);
  // Several rows can be selected for deletion, while the other actions work on the current row
  // alone.
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  splitterV->addWidget(tree);
  // The package preview is drawn at a size where its pads and texts can be told apart:
  // as tall as the variant list at first, and never a strip of a few pixels.
  viewers->setMinimumHeight(8 * fontMetrics().height());
  // The splitter shares out what height there is by the ratio of these numbers, so equal ones ask
  // for equal halves, within the minimum sizes.
  splitterV->setSizes({INT_MAX, INT_MAX});

  auto* grid = new QGridLayout;
  newButton = new QPushButton(TR("New"), this);
  auto* newMenu = new QMenu(newButton);
  QAction* addLocal = newMenu->addAction(QStringLiteral("Add local package"));
  QAction* addWeb = newMenu->addAction(QStringLiteral("Add from web"));
  QAction* generate = newMenu->addAction(QStringLiteral("Create with package generator"));
  newButton->setMenu(newMenu);
  auto* connectButton = new QPushButton(QStringLiteral("Connect"), this);
  auto* prefixButton = new QPushButton(QStringLiteral("Prefix"), this);
  prefixLabel = new QLabel(this);
  prefixLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  prefixLabel->setLineWidth(2);
  grid->addWidget(newButton, 0, 0);
  grid->addWidget(connectButton, 0, 1);
  grid->addWidget(prefixButton, 1, 0);
  grid->addWidget(prefixLabel, 1, 1);
  layout->addLayout(grid);
  auto* values = new QHBoxLayout;
  values->addWidget(new QLabel(QStringLiteral("Value"), this));
  valueOff = new QRadioButton(QStringLiteral("Off"), this);
  valueOn = new QRadioButton(QStringLiteral("On"), this);
  values->addWidget(valueOff);
  values->addWidget(valueOn);
  layout->addLayout(values);

  // The description browser is optional; each use of it in this class tests for null.
  if (descriptions)
    connect(descriptions, &cTextBrowser::HyperlinkClicked, this, &cDeviceDisplay::SlotAnchorClicked);
  // The window is looked up once, here. The parent must already be inside the editor window, or
  // neither the device changes nor the commands are connected.
  if (auto* window = qobject_cast<cEditorWindow*>(this->window())) {
    connect(window, &cEditorWindow::DeviceChanged, this, &cDeviceDisplay::SlotDeviceChanged);
    connect(this, &cDeviceDisplay::Command, window, &cEditorWindow::slotCommand);
  }
  ConnectFillSignals(true);
  connect(tree, &QTreeWidget::itemActivated, this,
          qOverload<QTreeWidgetItem*>(&cDeviceDisplay::SlotConnectPackageVariant));
  connect(tree, &QTreeWidget::customContextMenuRequested, this, &cDeviceDisplay::SlotPackageVariantContextMenu);
  connect(connectButton, &QPushButton::clicked, this, qOverload<>(&cDeviceDisplay::SlotConnectPackageVariant));
  connect(prefixButton, &QPushButton::clicked, this, &cDeviceDisplay::SlotPrefix);
  connect(addLocal, &QAction::triggered, this, &cDeviceDisplay::SlotNewPackageVariant);
  connect(addWeb, &QAction::triggered, this, &cDeviceDisplay::SearchForPackage);
  connect(generate, &QAction::triggered, this, &cDeviceDisplay::CreateNewPackage);
  // Stays disabled and hidden until SlotDeviceChanged brings a device set.
  setEnabled(false);
  hide();
  if (descriptions)
    descriptions->hide();
}

void cDeviceDisplay::ConnectFillSignals(bool on)
{
  // Filling the controls must send no commands.
  if (on) {
    // Calls must alternate between off and on: connecting twice would run each slot twice for one
    // signal, and so send a command twice.
    connect(tree, &QTreeWidget::currentItemChanged, this, &cDeviceDisplay::SlotUpdatePackageViewer);
    // The two radio buttons are siblings and exclude each other, so the toggling of "On" reports
    // both directions.
    connect(valueOn, &QRadioButton::toggled, this, &cDeviceDisplay::SlotValue);
  } else {
    disconnect(tree, &QTreeWidget::currentItemChanged, this, &cDeviceDisplay::SlotUpdatePackageViewer);
    disconnect(valueOn, &QRadioButton::toggled, this, &cDeviceDisplay::SlotValue);
  }
}

int cDeviceDisplay::GetWantedWidth() const
{
  // The columns are sized to their contents as the tree is filled; the last one
  // stretches over what is left and needs only its title.
  const QHeaderView* header = tree->header();
  // Adds up the visible columns. With widths of 80, 10 and 60, a title hint of 20 for the last
  // column, a frame of 1, a scroll bar of 16 and the right margin of 4, the list wants 170 + 2 +
  // 16 + 4 = 192. The panel's own size hint applies when it is larger.
  int columns = 0;
  for (int column = 0; column < tree->columnCount(); ++column)
    if (!header->isSectionHidden(column))
      columns += column == tree->columnCount() - 1 && header->stretchLastSection() ? header->sectionSizeHint(column)
                                                                                  : header->sectionSize(column);
  const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
  const int list = columns + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width() +
                   margins.left() + margins.right();
  return std::max(list, sizeHint().width());
}

oDeviceSet* cDeviceDisplay::CurrentDeviceSet() const
{
  return current ? current->ToDeviceSet() : nullptr;
}

// Adds a row for each device that has a package and returns the row of the given variant, or null
// when that variant is null or has no row.
cPackageVariantItem* cDeviceDisplay::BuildTree(oDeviceSet* deviceSet, oDevice* variant)
{
  cPackageVariantItem* chosen = nullptr;
  // A set without gates has no pins to connect, so here all its variants get the warning icon.
  const bool withoutGates = deviceSet->GetGates().IsEmpty();
  for (cObjectListIterator it(deviceSet->GetDevices()); oAny* object = it.Current(); it.Next()) {
    oDevice* device = object->ToDevice();
    oPackage* package = device ? device->GetPackage() : nullptr;
    if (!package)
      continue;
    const QString quoted = QuoteEmptyText(device->GetName());
    const QList<oPackage3d*>& models = device->GetPackages3d();
    const bool several = models.size() > 1;
    // With one 3D model the row carries it. With several the row carries none, and each model gets
    // a child row that holds the same package and variant name.
    auto* item = new cPackageVariantItem(tree, several ? device->GetName() : quoted,
                                         {package->GetName(), QString(), quoted, QString()}, package,
                                         models.size() == 1 ? models.first() : nullptr);
    const bool unconnected = withoutGates || !device->CheckPinsConnected().isEmpty();
    item->setIcon(ColumnStatus, unconnected ? SvgIcons::Warning : SvgIcons::Ok);
    if (several)
      for (oPackage3d* model : models)
        new cPackageVariantItem(item, quoted, {model->GetName(), QString(), QString(), QString()}, package, model);
    if (device == variant)
      chosen = item;
  }
  return chosen;
}

void cDeviceDisplay::SlotDeviceChanged(oAny* object, bool showDescription)
{
  // Has to come before any control is touched: choosing a row or setting the value below would
  // otherwise send commands for a mere display.
  ConnectFillSignals(false);
  current = object;
  oDeviceSet* deviceSet = CurrentDeviceSet();
  cDrawingSettings* settings = object ? object->GetDrawingSettings() : nullptr;
  // The current variant is kept by name in the drawing's settings; the result is null when there
  // are no settings or the name matches no device.
  oDevice* variant = deviceSet && settings ? deviceSet->FindDevice(settings->currentDeviceName) : nullptr;
  if (!keepTree)
    tree->clear();
  prefixLabel->clear();
  // After a pick in the tree this whole part is skipped, so the selection, the opened rows and the
  // 3D preview stay as the user left them.
  if (deviceSet && !keepTree && !deviceSet->GetDevices().IsEmpty()) {
    cPackageVariantItem* chosen = BuildTree(deviceSet, variant);
    // A current variant without package stays current: the pane shows what the
    // drawing's commands act on and never changes it behind them.
    if (!chosen && !variant && tree->topLevelItemCount() > 0) {
      // The tree is sorted, so this is the first row as shown, which need not be the first device
      // of the set.
      chosen = AsVariantItem(tree->topLevelItem(0));
      // The cell shows an empty name as two apostrophes; the lookup needs the real name.
      variant = deviceSet->FindDevice(UnquoteEmptyText(chosen->text(ColumnVariant)));
    }
    // Reached when the tree has no rows to choose from, that is when none of the devices has a
    // package; the first device then serves.
    if (!variant && !deviceSet->GetDevices().IsEmpty())
      variant = deviceSet->GetDevices().First()->ToDevice();
    if (chosen) {
      chosen->setSelected(true);
      tree->setCurrentItem(chosen);
      tree->scrollToItem(chosen);
      ShowPackage3d(chosen->GetPackage3d());
    } else {
      ShowPackage3d(nullptr);
    }
  }
  if (deviceSet) {
    prefixLabel->setText(GetDevicePrefix(deviceSet));
    (deviceSet->GetUserValue() ? valueOn : valueOff)->setChecked(true);
    // Writes a variant chosen above as a fallback back to the settings, so that the drawing's
    // current variant is the one shown here.
    if (variant && settings)
      settings->currentDeviceName = variant->GetName();
  }
  for (int column = 0; column < tree->columnCount(); ++column)
    tree->resizeColumnToContents(column);
  packageViewer->SetObject(variant ? variant->GetPackage() : nullptr);
  // Symbols and other objects without device set data disable and hide the panel, but the
  // description browser still gets their text.
  setEnabled(deviceSet != nullptr);
  if (descriptions)
    descriptions->setHtml(MakeDescriptionHtml(object, variant));
  if (deviceSet) {
    show();
    emit EditorWindowCoreShow(false);
  } else {
    hide();
  }
  if (descriptions)
    descriptions->setVisible(showDescription);
  ConnectFillSignals(true);
  // Holds for one refill only; the next change rebuilds the tree unless another pick comes first.
  keepTree = false;
}

QString cDeviceDisplay::MakeDescriptionHtml(const oAny* object, const oDevice* variant)
{
  if (!object)
    return QString();
  QString description = object->GetDescription();
  // The heading above is the way in: a click on it opens the description's dialog.
  if (description.isEmpty())
    description = TR("<b><font color=red>No description yet: click %1 to enter one.</font></b>")
                    .arg(QStringLiteral("<a href=\"") + LinkPrefix + QStringLiteral("Description\">") + TR("Description") +
                         QStringLiteral("</a>"));
  const QString head = QStringLiteral("<a href=\"") + LinkPrefix +
                       QStringLiteral("Description\"><b>Description</b></a><p>") + description;
  // Only a device set gets the second column with the technology table; it stays empty without a
  // variant.
  if (!object->ToDeviceSet())
    return head;
  return QStringLiteral("<table width=100%><tr><td>") + head +
         QStringLiteral("</td><td align=right><table bgcolor=#EEEEEE border=1 cellspacing=0 cellpadding=1>") +
         (variant ? TechnologyRows(*variant) : QString()) + QStringLiteral("</table></td></tr></table>");
}

void cDeviceDisplay::SlotAnchorClicked(const QUrl& link)
{
  // The space in the link prefix may arrive as "%20", so the link is decoded before the
  // comparison: "DD_CMD%20Attribute" becomes "DD_CMD Attribute".
  const QString text = QUrl::fromPercentEncoding(link.toEncoded());
  if (text.startsWith(LinkPrefix)) {
    // Only the links the panel writes itself become commands.
    const QString command = text.mid(LinkPrefix.size());
    if (command == QLatin1String("Description") || command == QLatin1String("Technology") ||
        command == QLatin1String("Attribute"))
      emit Command(command);
  } else {
    QDesktopServices::openUrl(link);
  }
  // The browser keeps the panel's text rather than following the link.
  if (descriptions)
    descriptions->setSource(QUrl());
}

void cDeviceDisplay::Refresh(bool scriptRunning)
{
  // A command may have removed the edited object (REMOVE) or the window may show
  // another drawing: an object its library no longer holds is not looked at again.
  if (auto* editor = qobject_cast<cEditorWindow*>(window()))
    if (current && !HeldByLibrary(editor->GetDrawing(), current))
      current = nullptr;
  if (!scriptRunning) {
    // A full refill that leaves the description browser shown or hidden as it is now.
    SlotDeviceChanged(current, descriptions && descriptions->isVisible());
    return;
  }
  // While a script runs only the footprint preview follows; the tree, the prefix and the value
  // switch wait for a refresh outside a script.
  oDeviceSet* deviceSet = CurrentDeviceSet();
  cDrawingSettings* settings = current ? current->GetDrawingSettings() : nullptr;
  oDevice* variant = deviceSet && settings ? deviceSet->FindDevice(settings->currentDeviceName) : nullptr;
  packageViewer->SetObject(variant ? variant->GetPackage() : nullptr);
}

void cDeviceDisplay::ShowPackage3d(oPackage3d* package3d)
{
  if (package3d)
    RequestThumbnail(thumbnail, package3d->GetUrn());
  else
    ClearThumbnail(thumbnail);
}

cPackageVariantItem* cDeviceDisplay::CurrentVariantItem() const
{
  return AsVariantItem(tree->currentItem());
}

void cDeviceDisplay::SlotUpdatePackageViewer(QTreeWidgetItem* item)
{
  cPackageVariantItem* variant = AsVariantItem(item);
  // The current row can also change to none, for which there is nothing to show or send.
  if (!variant)
    return;
  ShowPackage3d(variant->GetPackage3d());
  // Set before the command goes out, because the refill that the command can lead to would
  // otherwise clear the tree and delete the row just picked.
  keepTree = true;
  emit Command(QStringLiteral("Package ") + QuoteForScript(variant->GetName()) + QLatin1Char(';'));
}

void cDeviceDisplay::SlotConnectPackageVariant(QTreeWidgetItem* item)
{
  Q_UNUSED(item);
  QTreeWidgetItem* currentItem = tree->currentItem();
  // Double-clicking a child row, which stands for a 3D model, does not start connecting. The check
  // uses the tree's current row, not the one passed in.
  if (AsVariantItem(currentItem) && !currentItem->parent())
    SlotConnectPackageVariant();
}

// The caller owns the menu; null means that there is none to show.
QMenu* cDeviceDisplay::MakeVariantContextMenu()
{
  // With several rows selected only deletion is offered, since the other actions concern a single
  // variant.
  if (tree->selectedItems().size() >= 2) {
    auto* menu = new QMenu;
    connect(menu->addAction(TR("Delete All")), &QAction::triggered, this, &cDeviceDisplay::SlotDelPackageVariant);
    return menu;
  }
  QTreeWidgetItem* item = tree->currentItem();
  // The child rows of 3D models have no menu of their own.
  if (!AsVariantItem(item) || item->parent())
    return nullptr;
  auto* menu = new QMenu;
  connect(menu->addAction(QStringLiteral("Connect")), &QAction::triggered, this,
          qOverload<>(&cDeviceDisplay::SlotConnectPackageVariant));
  connect(menu->addAction(TR("Add local package")), &QAction::triggered, this, &cDeviceDisplay::SlotNewPackageVariant);
  connect(menu->addAction(TR("Add from web")), &QAction::triggered, this, &cDeviceDisplay::SearchForPackage);
  connect(menu->addAction(TR("Create with package generator")), &QAction::triggered, this,
          &cDeviceDisplay::CreateNewPackage);
  connect(menu->addAction(TR("Delete")), &QAction::triggered, this, &cDeviceDisplay::SlotDelPackageVariant);
  connect(menu->addAction(TR("Rename")), &QAction::triggered, this, &cDeviceDisplay::SlotRenamePackageVariant);
  connect(menu->addAction(QStringLiteral("Technologies")), &QAction::triggered, this, &cDeviceDisplay::SlotTechnology);
  connect(menu->addAction(TR("Replace Package")), &QAction::triggered, this, &cDeviceDisplay::SlotReplacePackage);
  connect(menu->addAction(TR("Edit Footprint")), &QAction::triggered, this, &cDeviceDisplay::SlotEditPackage);
  return menu;
}

void cDeviceDisplay::SlotPackageVariantContextMenu(const QPoint& position)
{
  // The menu must live until exec returns, as the chosen action runs its slot from within; the
  // pointer then deletes it.
  const std::unique_ptr<QMenu> menu(MakeVariantContextMenu());
  // The position counts from the viewport, not from the tree, whose header would shift it.
  if (menu)
    menu->exec(tree->viewport()->mapToGlobal(position));
}

void cDeviceDisplay::SlotRenamePackageVariant()
{
  cPackageVariantItem* item = CurrentVariantItem();
  if (!item)
    return;
  cStringDialog dialog(this, TR("Rename package variant"), TR("New variant name: "), item->GetName(), -1,
                       cObjectNameValidator::Instance());
  // Cancelling or leaving the name empty sends nothing.
  if (!dialog.Execute(QPoint(-1, -1)) || dialog.GetText().isEmpty())
    return;
  // The old name follows a "-" and the new one comes after a space, quoted for the command text.
  emit Command(QStringLiteral("Package -") + item->GetName() + QLatin1Char(' ') + QuoteForScript(dialog.GetText()) +
               QLatin1Char(';'));
}

void cDeviceDisplay::SlotDelPackageVariant()
{
  oDeviceSet* deviceSet = CurrentDeviceSet();
  // One list for the question, with two apostrophes for an empty name, and one with the real names
  // for the deletion.
  QStringList shown, names;
  for (QTreeWidgetItem* selected : tree->selectedItems())
    if (cPackageVariantItem* item = AsVariantItem(selected)) {
      shown << item->GetName();
      names << UnquoteEmptyText(item->GetName());
    }
  if (!deviceSet || names.isEmpty())
    return;
  // Asked only for two or more names; any answer but yes leaves everything unchanged.
  if (names.size() != 1 &&
      ShowMessage(mkWarning | mbYes | mbNo, TR("Delete packages variants (%1)?").arg(shown.join(QStringLiteral(", ")))) !=
        mbYes)
    return;
  // The drawing of an open library window is preferred for the undo step; otherwise the one that
  // owns the device set is used.
  auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
  oDrawing* drawing = window ? window->GetDrawing() : deviceSet->GetOwnerDrawing();
  if (drawing)
    drawing->BeginUndoStep(TR("Multiple Variants Deletion"));
  // The question was asked here, once for all of them.
  DeleteVariant deletion(deviceSet, false);
  deletion.SetNames(names);
  deletion.Execute();
  // Closes the step opened above, under the same condition, so that all the deletions are undone
  // together.
  if (drawing)
    drawing->EndUndoStep(0);
  // The tree no longer matches the device set, whatever pick came before.
  keepTree = false;
  if (window)
    window->slotRefreshEditorWindowCore(false);
  // Comes last and rebuilds the tree from what is left of the device set.
  Refresh(false);
}

void cDeviceDisplay::SlotConnectPackageVariant()
{
  emit Command(QStringLiteral("Connect"));
}

void cDeviceDisplay::SlotReplacePackage()
{
  if (cPackageVariantItem* item = CurrentVariantItem())
    emit Command(QStringLiteral("Package @") + item->GetName());
}

void cDeviceDisplay::SlotEditPackage()
{
  if (QTreeWidgetItem* item = tree->currentItem())
    emit Command(QStringLiteral("edit ") + item->text(ColumnPackage) + QStringLiteral(".fpt;"));
}

void cDeviceDisplay::SlotNewPackageVariant()
{
  emit Command(QStringLiteral("Package"));
}

void cDeviceDisplay::SlotTechnology()
{
  emit Command(QStringLiteral("Technology"));
}

void cDeviceDisplay::SlotDescription()
{
  emit Command(QStringLiteral("Description"));
}

void cDeviceDisplay::SlotPrefix()
{
  emit Command(QStringLiteral("Prefix"));
}

void cDeviceDisplay::SlotValue(bool on)
{
  // Reached by the user's own toggling only, as SlotDeviceChanged detaches this slot while it sets
  // the buttons.
  emit Command(on ? QStringLiteral("Value On;") : QStringLiteral("Value Off;"));
}
