// The tree of the ADD dialog and its rows: each row points at the table-of-contents
// entry and records it stands for, so that a chosen row leads back to a library
// object; and the library rows of the Library Manager's lists.
#pragma once

#include "dialogs/widgets/treewidget.h"
#include "library/treewidgetitemalnumicon.h"

#include <QList>
#include <QObject>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class cLbrToc;
class cLbrTocLibrary;
struct tTocDevice;
struct tTocDeviceSet;
struct tTocPackage;
struct tTocPackage3d;
struct tTocSymbol;

// Columns "Name", an icon column, "Managed Folder", "Description" and, when asked,
// "Popularity"; sorted by name. The header state is kept under the settings name
// unless it is empty.
class cDeviceTreeView : public cTreeWidget
{
  Q_OBJECT
public:
  cDeviceTreeView(QWidget* parent, const QString& settingsName, bool withPopularity);

public slots:
  // An expanded row shows as many of its children as fit and becomes current.
  void SetExpanded(QTreeWidgetItem* Item);
};

class cDeviceListItemLibrary : public cTreeWidgetItemAlnumIcon
{
public:
  cDeviceListItemLibrary(QTreeWidget* tree, cLbrTocLibrary* library);

  cLbrTocLibrary* library;
};

// A device-set row, a device row or a 3D row of a device; a row "carries its device
// set" when deviceSet is set.
class cDeviceListItem : public cTreeWidgetItemAlnumIcon
{
public:
  cDeviceListItem(QTreeWidgetItem* parent, tTocDeviceSet* deviceSet);
  cDeviceListItem(QTreeWidgetItem* parent, tTocDeviceSet* deviceSet, tTocDevice* device);
  cDeviceListItem(QTreeWidgetItem* parent, tTocDevice* device);
  cDeviceListItem(QTreeWidgetItem* parent, tTocDeviceSet* deviceSet, tTocDevice* device, tTocPackage3d* package3d);
  cDeviceListItem(QTreeWidgetItem* parent, tTocDevice* device, tTocPackage3d* package3d);
  cDeviceListItem(QTreeWidgetItem* parent, tTocPackage3d* package3d);

  // In the Popularity column devices with popularity data compare by it.
  bool operator<(const QTreeWidgetItem& other) const override;

  tTocPackage3d* package3d = nullptr;
  tTocDevice* device = nullptr;
  tTocDeviceSet* deviceSet = nullptr;
};

// Under a library a package row; under a package row the row of one of its 3D
// packages; under a 3D-package row one of the 3D package's packages, in dark gray.
class cDeviceListItemPackage : public cTreeWidgetItemAlnumIcon
{
public:
  cDeviceListItemPackage(QTreeWidgetItem* parent, tTocPackage* package, tTocPackage3d* package3d);

  tTocPackage* package;
  tTocPackage3d* package3d;
};

class cDeviceListItem3dPackage : public cTreeWidgetItemAlnumIcon
{
public:
  cDeviceListItem3dPackage(QTreeWidgetItem* parent, tTocPackage3d* package3d, tTocPackage* package);

  tTocPackage3d* package3d;
  tTocPackage* package;
};

class cDeviceListItemSymbol : public cTreeWidgetItemAlnumIcon
{
public:
  cDeviceListItemSymbol(QTreeWidgetItem* parent, tTocSymbol* symbol);

  tTocSymbol* symbol;
};

// A library of the list with its version and author.
class cDeviceListItemLibraryWithAuthor : public cTreeWidgetItemAlnumIcon
{
public:
  cDeviceListItemLibraryWithAuthor(QTreeWidget* tree, cLbrTocLibrary* library);

  cLbrTocLibrary* library;
};

// A library of the Library Manager's lists: status icon, name, version, managed
// folder and description, computed again whenever the entry reports a change for as
// long as the row lives.
class cDeviceListItemLibraryWithIcons : public cTreeWidgetItemAlnumIcon
{
public:
  cDeviceListItemLibraryWithIcons(QTreeWidget* tree, cLbrTocLibrary* library);

  void RefreshLibraryItem();

  // The context of the connection to the entry: it ends with the row.
  QObject UpdateContext;
  cLbrTocLibrary* library;
};

// The row's device; a 3D row asks its parent, any other row without one its first
// child (so a device-set row gives its first device).
tTocDevice* GetDeviceRecord(const QTreeWidgetItem* row);
tTocDeviceSet* GetDeviceSetRecord(const QTreeWidgetItem* row);
cLbrTocLibrary* GetDeviceLibrary(const QTreeWidgetItem* row);
// The device or 3D row under a device-set row, or the 3D row under such a device: the
// rows that choose a variant rather than the whole device set.
bool IsVariantRow(const QTreeWidgetItem* row);

// The icon column as wide as its contents, once the rows are made: kept to its contents
// all along, it would be measured again for every row added.
void FitIconColumn(QTreeWidget* tree);
// A 3D package of the type "model" has a 3D body to show.
bool IsPackage3dModel(const tTocPackage3d* package3d);
// The "POPULARITY" attribute as a number (0 for a text that is none); false without
// the attribute.
bool GetPopularity(const tTocDevice* device, int& popularity);
// "" for version -1, else the number with " + Edits" when modified.
QString LibraryVersionText(const cLbrTocLibrary* library);

// The rows of one object as the tree and the search lay them out; each answers the
// number of leaf rows made. A device goes under its device-set row, or with its set
// directly under the library row when the set is given; its one 3D package shares its
// row, two or more get rows of their own under it. Gray draws the rows that do not
// carry their device set gray.
int AddDeviceRows(QTreeWidgetItem* parent, tTocDeviceSet* set, tTocDevice* device,
                  const QList<tTocPackage3d*>& packages3d, bool gray);
// A package with its one 3D package in one row, else with a row for each under it.
int AddPackageRows(QTreeWidgetItem* libraryRow, tTocPackage* package, const QList<tTocPackage3d*>& packages3d);
// A 3D package with its one package in one row, else with a dark row for each under it.
int Add3dPackageRows(QTreeWidgetItem* libraryRow, tTocPackage3d* package3d);

// The libraries in use with their rows for one mode of the ADD dialog: 3D packages
// (with packages when packages is set), devices (schematic), packages or symbols.
// Variant rows are drawn gray when gray is set.
void FillLibraryTree(cLbrToc& toc, QTreeWidget* tree, bool schematic, bool packages, bool packages3d, bool gray);
