/*
 * Fills a tree with the contents of libraries: top rows for libraries in use, and below them
 * device sets and devices, packages, 3D packages or symbols. FillLibraryTree picks one kind of
 * content and hands the libraries one by one to a Fill...Rows helper, which leans on the
 * Add...Rows functions to fold a level with a single entry into one row. Rows keep bare pointers
 * to the records they show, so the records must outlive them. GetDeviceRecord and
 * GetDeviceSetRecord go back from a row to its record, through the parent or a child where needed,
 * and sorting by popularity relies on that.
 */
#include "library/devicetreeview.h"

#include "controls/iconset.h"
#include "cstools.h"
#include "library/lbrtoc.h"
#include "kelvoassert.h"
#include "texttools.h"
#include "urns.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>

namespace DeviceTreeDetail {

// Wrapped in a QVariant so that a column value can be an icon or a text through the same
// constructor parameter.
QVariant Icon(const char* key)
{
  return QVariant::fromValue(GetSvgIcon(QString::fromLatin1(key)));
}

QVariant NullIcon()
{
  return QVariant::fromValue(QIcon());
}

// The 3D mark of a device's 3D row; an empty text when the 3D package is no model.
QVariant DeviceMark(const tTocPackage3d* package3d)
{
  return IsPackage3dModel(package3d) ? Icon("Package3d") : QVariant(QString());
}

// Unlike DeviceMark, the cell holds an icon value in both cases, a null one when there is no
// model. package3d may be null.
QVariant PackageMark(const tTocPackage3d* package3d)
{
  return IsPackage3dModel(package3d) ? Icon("Package3d") : NullIcon();
}

QVariant ManagedMark(const cLbrTocLibrary* library)
{
  // The folder's mark exists for managed libraries only; among those a non-zero flag selects the
  // draft icon.
  if (!library->location.IsManaged())
    return NullIcon();
  return library->location.flag ? Icon("ManagedDraft") : Icon("Managed");
}

QString Line(const QString& description)
{
  return GetFirstPlainTextLine(description);
}

QString SetDescription(const tTocDeviceSet* set)
{
  return set ? Line(set->description) : QString();
}

QString PackageName(const tTocDevice* device)
{
  // Empty both without a device and for a device that has no package.
  return device && device->package ? device->package->name : QString();
}

void Gray(QTreeWidgetItem* row)
{
  for (int column = 0; column < 3; ++column)
    row->setForeground(column, QBrush(Qt::gray));
}

} // namespace DeviceTreeDetail

using namespace DeviceTreeDetail;

// ---------------------------------------------------------------------------------

cDeviceTreeView::cDeviceTreeView(QWidget* parent, const QString& settingsName, bool withPopularity)
    : cTreeWidget(parent, settingsName)
{
  // The column order is fixed by index elsewhere: the unnamed column 1 takes the marks and is
  // fitted by FitIconColumn, and cDeviceListItem sorts column 4 as popularity. A new column
  // therefore belongs after these.
  QStringList labels{TR("Name"), QString(), TR("Managed Folder"), TR("Description")};
  if (withPopularity)
    labels << TR("Popularity");
  setColumnCount(labels.size());
  setHeaderLabels(labels);
  setAlternatingRowColors(true);
  setRootIsDecorated(true);
  // Set before sorting is switched on, because setSortingEnabled(true) sorts at once by the
  // indicator's current column and order.
  header()->setSortIndicator(0, Qt::AscendingOrder);
  setSortingEnabled(true);
  // Lets Qt measure one row for all of them, which holds only while the cells stay one line high;
  // Line() cuts descriptions accordingly.
  setUniformRowHeights(true);
  // Widths for a first start; a saved header state replaces them.
  setColumnWidth(0, 180);
  setColumnWidth(2, 110);
  setColumnWidth(3, 180);
  connect(this, &QTreeWidget::itemExpanded, this, &cDeviceTreeView::SetExpanded);
}

// Runs after a row was expanded, by the user or by code, and makes that row current with its
// children in view.
void cDeviceTreeView::SetExpanded(QTreeWidgetItem* Item)
{
  if (!Item)
    return;
  // A row made current inside a collapsed one expands it on the way: it stays current.
  for (const QTreeWidgetItem* up = currentItem(); up; up = up->parent())
    if (up->parent() == Item)
      return;
  // The order matters: scrolling to the last child first brings the children into view, and
  // scrolling to the row afterwards makes sure that the row itself is visible when they don't all
  // fit.
  if (Item->childCount() > 0)
    scrollToItem(Item->child(Item->childCount() - 1));
  scrollToItem(Item);
  setCurrentItem(Item);
}

// ---------------------------------------------------------------------------------

cDeviceListItemLibrary::cDeviceListItemLibrary(QTreeWidget* tree, cLbrTocLibrary* library)
    : cTreeWidgetItemAlnumIcon(tree, library->name, ManagedMark(library),
                               library->location.IsManaged() ? library->folderName : QString(),
                               library->GetDescriptionLine(), QString(), QString()),
      library(library)
{
}

// The row of a set with several devices. It sets deviceSet alone; the lookups below test device
// and package3d against null, so a pointer that a constructor doesn't set must default to null.
cDeviceListItem::cDeviceListItem(QTreeWidgetItem* parent, tTocDeviceSet* deviceSet)
    : cTreeWidgetItemAlnumIcon(parent, deviceSet->name, QString(), QString(), SetDescription(deviceSet), QString(),
                               QString()),
      deviceSet(deviceSet)
{
}

// The only device of a set, shown without a set row: the name comes from the device, the
// description from the set, and both pointers are kept.
cDeviceListItem::cDeviceListItem(QTreeWidgetItem* parent, tTocDeviceSet* deviceSet, tTocDevice* device)
    : cTreeWidgetItemAlnumIcon(parent, device->fullName, QString(), QString(), SetDescription(deviceSet), QString(),
                               QString()),
      device(device), deviceSet(deviceSet)
{
}

// A device below its set's row. The set is already described there, so the description column
// shows the package name, and the missing deviceSet is what IsVariantRow recognizes.
cDeviceListItem::cDeviceListItem(QTreeWidgetItem* parent, tTocDevice* device)
    : cTreeWidgetItemAlnumIcon(parent, device->fullName, QString(), QString(), PackageName(device), QString(),
                               QString()),
      device(device)
{
}

// The only device of a set together with its only 3D package, folded into one row that carries all
// three pointers.
cDeviceListItem::cDeviceListItem(QTreeWidgetItem* parent, tTocDeviceSet* deviceSet, tTocDevice* device,
                                 tTocPackage3d* package3d)
    : cTreeWidgetItemAlnumIcon(parent, device->fullName, DeviceMark(package3d), QString(), SetDescription(deviceSet),
                               QString(), QString()),
      package3d(package3d), device(device), deviceSet(deviceSet)
{
}

cDeviceListItem::cDeviceListItem(QTreeWidgetItem* parent, tTocDevice* device, tTocPackage3d* package3d)
    : cTreeWidgetItemAlnumIcon(parent, device->fullName, DeviceMark(package3d), QString(), PackageName(device),
                               QString(), QString()),
      package3d(package3d), device(device)
{
}

// Knows no device of its own: GetDeviceRecord and GetDeviceSetRecord take it from the parent, so
// such a row belongs directly below a device row.
cDeviceListItem::cDeviceListItem(QTreeWidgetItem* parent, tTocPackage3d* package3d)
    : cTreeWidgetItemAlnumIcon(parent, package3d->name, DeviceMark(package3d), QString(), Line(package3d->description),
                               QString(), QString()),
      package3d(package3d)
{
}

bool cDeviceListItem::operator<(const QTreeWidgetItem& other) const
{
  const QTreeWidget* tree = treeWidget();
  const int column = tree ? tree->sortColumn() : 0;
  // Popularity is compared as a number, so 9 sorts before 10, where plain text would put "10"
  // first. If either row has no popularity, the comparison falls back to text or icon.
  if (column == 4) {
    int mine = 0;
    int theirs = 0;
    if (GetPopularity(GetDeviceRecord(this), mine) && GetPopularity(GetDeviceRecord(&other), theirs))
      return mine < theirs;
  }
  return LessByTextOrIcon(other, column);
}

namespace DeviceTreeDetail {

enum class ePackageRow { Package, Package3dOfPackage, PackageOf3d };

// The parent's dynamic type tells what a package row stands for, so the parent must be the
// finished row object and not just its record.
ePackageRow PackageRowKind(const QTreeWidgetItem* parent)
{
  if (dynamic_cast<const cDeviceListItemPackage*>(parent))
    return ePackageRow::Package3dOfPackage;
  if (dynamic_cast<const cDeviceListItem3dPackage*>(parent))
    return ePackageRow::PackageOf3d;
  return ePackageRow::Package;
}

} // namespace DeviceTreeDetail

// One class serves three places, told apart by the parent. Below a package row it shows the 3D
// package, which must not be null there; below a 3D package row it shows the package in dark gray;
// directly below a library it shows the package, and package3d may be null.
cDeviceListItemPackage::cDeviceListItemPackage(QTreeWidgetItem* parent, tTocPackage* package, tTocPackage3d* package3d)
    : cTreeWidgetItemAlnumIcon(parent), package(package), package3d(package3d)
{
  switch (PackageRowKind(parent)) {
  case ePackageRow::Package3dOfPackage:
    SetColumnValues(package3d->name, PackageMark(package3d), QString(), Line(package3d->description), QString(),
                    QString());
    break;
  case ePackageRow::PackageOf3d:
    SetColumnValues(package->name, NullIcon(), QString(), Line(package->description), QString(), QString());
    setForeground(0, QBrush(Qt::darkGray));
    break;
  case ePackageRow::Package:
    SetColumnValues(package->name, PackageMark(package3d), QString(), Line(package->description), QString(),
                    QString());
    break;
  }
}

cDeviceListItem3dPackage::cDeviceListItem3dPackage(QTreeWidgetItem* parent, tTocPackage3d* package3d,
                                                   tTocPackage* package)
    : cTreeWidgetItemAlnumIcon(parent, package3d->name, PackageMark(package3d), QString(),
                               Line(package3d->description), QString(), QString()),
      package3d(package3d), package(package)
{
}

cDeviceListItemSymbol::cDeviceListItemSymbol(QTreeWidgetItem* parent, tTocSymbol* symbol)
    : cTreeWidgetItemAlnumIcon(parent, symbol->name, QString(), QString(), Line(symbol->description), QString(),
                               QString()),
      symbol(symbol)
{
}

cDeviceListItemLibraryWithAuthor::cDeviceListItemLibraryWithAuthor(QTreeWidget* tree, cLbrTocLibrary* library)
    : cTreeWidgetItemAlnumIcon(tree, library->name, LibraryVersionText(library), ManagedMark(library),
                               library->author, library->GetDescriptionLine(), QString()),
      library(library)
{
}

// The row starts empty and is filled by the same method that later updates it, so the first
// display and a refresh can't differ.
cDeviceListItemLibraryWithIcons::cDeviceListItemLibraryWithIcons(QTreeWidget* tree, cLbrTocLibrary* library)
    : cTreeWidgetItemAlnumIcon(tree), library(library)
{
  RefreshLibraryItem();
  // The lambda holds a bare pointer to this row. Qt drops the connection when UpdateContext is
  // destroyed, so that object must not outlive the row.
  QObject::connect(library, &cLbrTocLibrary::OnLibraryUpdated, &UpdateContext, [this] { RefreshLibraryItem(); });
}

// These rows have their own column order: status, name, version, folder, description. A library
// that isn't downloaded shows "Download" even if an update is available, and an unmanaged one
// shows no status.
void cDeviceListItemLibraryWithIcons::RefreshLibraryItem()
{
  const bool managed = library->location.IsManaged();
  QVariant status = NullIcon();
  if (managed && !library->IsDownloaded())
    status = Icon("Download");
  else if (managed && library->updateAvailable)
    status = Icon("Update");
  SetColumnValues(status, library->name, LibraryVersionText(library), managed ? library->folderName : QString(),
                  library->GetDescriptionLine(), QString());
  // Column 3 holds the folder name as text and gets its icon separately; the null icon clears an
  // earlier mark if the library is no longer managed.
  setIcon(3, managed ? GetSvgIcon(QStringLiteral("Managed")) : QIcon());
}

// ---------------------------------------------------------------------------------

void FitIconColumn(QTreeWidget* tree)
{
  // Column 1 exists only from two columns on.
  if (tree->columnCount() > 1)
    tree->resizeColumnToContents(1);
}

bool IsPackage3dModel(const tTocPackage3d* package3d)
{
  return package3d && package3d->type == QLatin1String("model");
}

// Tries the row's own device, then the parent's for a 3D package row, then the first child's, so
// that a set row stands for its first device. It looks only one level down: a library row whose
// first child is a set row yields null.
tTocDevice* GetDeviceRecord(const QTreeWidgetItem* row)
{
  if (!row)
    return nullptr;
  const auto* item = dynamic_cast<const cDeviceListItem*>(row);
  if (item && item->device)
    return item->device;
  if (item && item->package3d)
    if (const auto* parent = dynamic_cast<const cDeviceListItem*>(row->parent()))
      if (parent->device)
        return parent->device;
  if (row->childCount() > 0)
    if (const auto* child = dynamic_cast<const cDeviceListItem*>(row->child(0)))
      return child->device;
  return nullptr;
}

// Prefers the set kept in the row and otherwise follows the device's link to its set. Children are
// not consulted. A null row gives null, since dynamic_cast passes null through.
tTocDeviceSet* GetDeviceSetRecord(const QTreeWidgetItem* row)
{
  const auto* item = dynamic_cast<const cDeviceListItem*>(row);
  if (item && item->deviceSet)
    return item->deviceSet;
  const tTocDevice* device = item && item->device ? item->device : nullptr;
  if (!device && item && item->package3d)
    if (const auto* parent = dynamic_cast<const cDeviceListItem*>(row->parent()))
      device = parent->device;
  return device ? device->deviceSet : nullptr;
}

// Works from device rows only; library, package and symbol rows have no set record and yield null.
cLbrTocLibrary* GetDeviceLibrary(const QTreeWidgetItem* row)
{
  const tTocDeviceSet* set = GetDeviceSetRecord(row);
  return set ? set->library : nullptr;
}

// True for rows without a set of their own: devices below a set row and 3D packages below a device
// row. The only device of a set keeps its set and is no variant.
bool IsVariantRow(const QTreeWidgetItem* row)
{
  const auto* item = dynamic_cast<const cDeviceListItem*>(row);
  return item && !item->deviceSet && (item->device || item->package3d);
}

// Leaves popularity untouched when it returns false. An attribute that isn't a number counts as 0
// and still returns true.
bool GetPopularity(const tTocDevice* device, int& popularity)
{
  if (!device)
    return false;
  const auto found = device->attributes.constFind(QStringLiteral("POPULARITY"));
  if (found == device->attributes.constEnd())
    return false;
  popularity = found.value().toInt();
  return true;
}

QString LibraryVersionText(const cLbrTocLibrary* library)
{
  return FormatVersionText(library->location.number, library->location.flag != 0, false);
}

// ---------------------------------------------------------------------------------

int AddDeviceRows(QTreeWidgetItem* parent, tTocDeviceSet* set, tTocDevice* device,
                  const QList<tTocPackage3d*>& packages3d, bool gray)
{
  // Only rows without a set are grayed, so the only device of a set keeps its colour while the 3D
  // rows below it turn gray.
  const auto mark = [gray](cDeviceListItem* row) {
    if (gray && !row->deviceSet)
      Gray(row);
    return row;
  };
  // A single 3D package is folded into the device's row; otherwise the device gets a row with one
  // child per 3D package. The result counts the choices and not the rows: none or one gives 1,
  // three give 3 although four rows are made. The parent item owns the new rows.
  if (packages3d.size() == 1) {
    mark(set ? new cDeviceListItem(parent, set, device, packages3d.first())
             : new cDeviceListItem(parent, device, packages3d.first()));
    return 1;
  }
  cDeviceListItem* row = mark(set ? new cDeviceListItem(parent, set, device) : new cDeviceListItem(parent, device));
  for (tTocPackage3d* package3d : packages3d)
    mark(new cDeviceListItem(row, device, package3d));
  return packages3d.isEmpty() ? 1 : packages3d.size();
}

// Same folding and counting as AddDeviceRows. The child rows get the package row as parent, which
// makes them show the 3D package's name.
int AddPackageRows(QTreeWidgetItem* libraryRow, tTocPackage* package, const QList<tTocPackage3d*>& packages3d)
{
  if (packages3d.size() == 1) {
    new cDeviceListItemPackage(libraryRow, package, packages3d.first());
    return 1;
  }
  auto* row = new cDeviceListItemPackage(libraryRow, package, nullptr);
  for (tTocPackage3d* package3d : packages3d)
    new cDeviceListItemPackage(row, package, package3d);
  return packages3d.isEmpty() ? 1 : packages3d.size();
}

// A 3D package that no package uses gets no row and returns 0. Otherwise the result is 1 however
// many packages are listed below it, unlike in AddPackageRows.
int Add3dPackageRows(QTreeWidgetItem* libraryRow, tTocPackage3d* package3d)
{
  if (package3d->packages.isEmpty())
    return 0;
  if (package3d->packages.size() == 1) {
    new cDeviceListItem3dPackage(libraryRow, package3d, package3d->packages.first());
    return 1;
  }
  auto* row = new cDeviceListItem3dPackage(libraryRow, package3d, nullptr);
  for (tTocPackage* package : package3d->packages)
    new cDeviceListItemPackage(row, package, package3d);
  return 1;
}

namespace DeviceTreeDetail {

void Fill3dPackageRows(cLbrTocLibrary* library, QTreeWidget* tree, bool packages)
{
  if (library->packages3d.isEmpty() && !(packages && !library->packages.isEmpty()))
    return;
  auto* libraryRow = new cDeviceListItemLibrary(tree, library);
  // Packages already covered by a 3D package; the loop at the end adds just the remaining ones, so
  // no package appears both below its 3D package and on its own.
  QSet<const tTocPackage*> named;
  for (tTocPackage3d* package3d : library->packages3d) {
    Add3dPackageRows(libraryRow, package3d);
    for (const tTocPackage* package : package3d->packages)
      named.insert(package);
  }
  if (packages)
    for (tTocPackage* package : library->packages)
      if (!named.contains(package))
        new cDeviceListItemPackage(libraryRow, package, nullptr);
}

void FillDeviceRows(cLbrTocLibrary* library, QTreeWidget* tree, bool gray)
{
  QTreeWidgetItem* libraryRow = nullptr;
  for (tTocDeviceSet* set : library->deviceSets) {
    if (set->devices.isEmpty())
      continue;
    // Made only when the first set with devices turns up, so a library without devices leaves no
    // empty row.
    if (!libraryRow)
      libraryRow = new cDeviceListItemLibrary(tree, library);
    // With two or more devices the set gets its own row and the devices below it are passed a null
    // set; a single device goes straight below the library and carries the set itself. The two
    // choices in the call must agree, as the lookups and the graying depend on them.
    const bool several = set->devices.size() >= 2;
    QTreeWidgetItem* setRow = several ? new cDeviceListItem(libraryRow, set) : nullptr;
    for (tTocDevice* device : set->devices)
      AddDeviceRows(several ? setRow : libraryRow, several ? nullptr : set, device, device->packages3d.values(), gray);
  }
}

void FillPackageRows(cLbrTocLibrary* library, QTreeWidget* tree)
{
  if (library->packages.isEmpty())
    return;
  auto* libraryRow = new cDeviceListItemLibrary(tree, library);
  for (tTocPackage* package : library->packages) {
    // The link is stored on the 3D package, so the 3D packages of a package are found by searching
    // the library's whole list.
    QList<tTocPackage3d*> collected;
    for (tTocPackage3d* package3d : library->packages3d)
      if (package3d->packages.contains(package))
        collected << package3d;
    AddPackageRows(libraryRow, package, collected);
  }
}

void FillSymbolRows(cLbrTocLibrary* library, QTreeWidget* tree)
{
  if (library->symbols.isEmpty())
    return;
  auto* libraryRow = new cDeviceListItemLibrary(tree, library);
  for (tTocSymbol* symbol : library->symbols)
    new cDeviceListItemSymbol(libraryRow, symbol);
}

} // namespace DeviceTreeDetail

// The flags have an order of precedence: packages3d, then schematic, then packages, then symbols
// if none is set. With packages3d, packages also adds those that have no 3D package; gray matters
// for devices only. Rows are appended, and the tree is not cleared here.
void FillLibraryTree(cLbrToc& toc, QTreeWidget* tree, bool schematic, bool packages, bool packages3d, bool gray)
{
  cBusyCursor busy;
  // With sorting on, Qt would place rows as they are inserted, which is slow for large libraries
  // and reorders siblings during the filling.
  tree->setSortingEnabled(false);
  for (cLbrTocLibrary* library : toc.GetLibraries()) {
    if (!library->inUse)
      continue;
    // Comes before the fill helpers because they read the library's lists directly.
    library->Refresh();
    if (packages3d)
      Fill3dPackageRows(library, tree, packages);
    else if (schematic)
      FillDeviceRows(library, tree, gray);
    else if (packages)
      FillPackageRows(library, tree);
    else
      FillSymbolRows(library, tree);
  }
  tree->setSortingEnabled(true);
  // Returns the tree to ascending names, whatever column it was sorted by before.
  tree->sortByColumn(0, Qt::AscendingOrder);
  tree->setRootIsDecorated(true);
  // Last, since the width is taken from the contents just filled in.
  FitIconColumn(tree);
}
