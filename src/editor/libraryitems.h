// The rows of the library contents lists: one row per device set, footprint, 3D package
// or symbol of the library, with the mark of local changes, the update marker, the
// queries that relate the objects to each other and the actions of the row's menu.
// The rows change the library only through command text queued in the library editor
// window, the description editor and the removal check.
#pragma once

#include "library/treewidgetitemalnumicon.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QTreeWidget;
class cEditorWindow;
class cEditorWindowCore;
class oDeviceSet;
class oLibrary;
class oLibraryAsset;
class oPackage;
class oPackage3d;
class oSymbol;

namespace LibraryItems {

// The library editor window: the first main window that shows a library; null when
// none is open.
cEditorWindow* FindLibraryEditorWindow();
// Names sorted by their natural keys, case-sensitive, one per key (the last one found
// of equal keys remains).
QStringList NaturalNames(const QStringList& names);
// The row text without the marks " *".
QString StripMarks(const QString& text);

} // namespace LibraryItems

class cListItemBase : public QObject, public cTreeWidgetItemAlnumIcon
{
  Q_OBJECT
public:
  cListItemBase(QTreeWidget* list, oLibrary* library, cEditorWindowCore* core);

  // A new menu without parent, for the caller to delete.
  virtual QMenu* BuildContextMenu();
  virtual void AboutToShow() {}
  // How commands name the row's object.
  virtual QString GetObjectReference() const = 0;

  // The weight of column 0: bold or normal.
  void SetBold(bool on);
  // At most one row of the row's library list is selected.
  bool IsSingleSelection() const;
  // The object's name: the row text without its marks.
  QString GetObjectName() const;
  oLibrary* GetLibrary() const { return library; }
  cEditorWindowCore* GetCore() const { return core; }

protected:
  // Column 0 the name, with the mark (and bold) when marked; column 1 the update icon
  // with its tool tip when an update is available.
  void SetUp(const QString& name, bool marked, bool updateAvailable, const QString& updateTip);
  // The shared actions of the device set, footprint and symbol rows. suffix: ".dev",
  // ".fpt" or ".sym".
  void QueueEdit(const QString& suffix) const;
  void DuplicateObject(const QString& suffix, const QString& title, const QString& existsMessage) const;
  void QueueRename(const QString& suffix) const;
  void EditDescription(oLibraryAsset* asset) const;
  // The names of the selected rows of the list, or this row's when none is selected.
  QStringList SelectedReferences() const;

  oLibrary* library;
  cEditorWindowCore* core;
};

class cListItemDeviceSets : public cListItemBase
{
  Q_OBJECT
public:
  cListItemDeviceSets(QTreeWidget* list, oDeviceSet* deviceSet, oLibrary* library, cEditorWindowCore* core);
  QMenu* BuildContextMenu() override;
  QString GetObjectReference() const override;
  oDeviceSet* GetDeviceSet() const { return deviceSet; }
  QStringList GetUsedFootprintNames() const;
  QList<oPackage3d*> GetUsedPackages3d() const;
  QStringList GetUsedSymbolNames() const;

signals:
  void UpdateRequested();

public slots:
  void ProcessPackage(QAction* action);
  void ProcessPackage3d(QAction* action);
  void ProcessSymbol(QAction* action);
  void AddToSchematic();
  void OpenInLibrary();
  void Duplicate();
  void Rename();
  void Remove();
  void Description();
  void CopyUrnToClipboard();
  void UpdateToLatestVersion();

private:
  oDeviceSet* deviceSet;
};

class cListItemPackage : public cListItemBase
{
  Q_OBJECT
public:
  cListItemPackage(QTreeWidget* list, oPackage* package, oLibrary* library, cEditorWindowCore* core);
  QMenu* BuildContextMenu() override;
  QString GetObjectReference() const override;
  oPackage* GetPackage() const { return package; }
  QList<oPackage3d*> GetPackages3dOfFootprint() const;
  QStringList GetDeviceSetNamesUsingFootprint() const;

signals:
  void UpdateRequested();

public slots:
  void ProcessDeviceSet(QAction* action);
  void ProcessPackage3d(QAction* action);
  void AddToBoard();
  void OpenInLibrary();
  void Duplicate();
  void Rename();
  void Remove();
  void Update();
  void Description();
  void CopyUrnToClipboard();
  void UpdateToLatestVersion();

private:
  oPackage* package;
};

class cListItemPackage3d : public cListItemBase
{
  Q_OBJECT
public:
  cListItemPackage3d(QTreeWidget* list, oPackage3d* package3d, oLibrary* library, cEditorWindowCore* core);
  QMenu* BuildContextMenu() override;
  QString GetObjectReference() const override;
  oPackage3d* GetPackage3d() const { return package3d; }
  QStringList GetInstanceFootprintNames() const;
  QStringList GetDeviceSetNamesUsing3dPackage() const;
  // Under this name the rows register the request for a 3D package's folder.
  static constexpr const char* Package3dRequestName = "cListItemPackage3d";
  static constexpr int Package3dRequestTimeoutMs = 4000;

signals:
  void UpdateRequested();

public slots:
  // The answer of the folder request: the folder's rights become known, then the
  // package opens.
  void UpdatePackageInfo();
  void Remove();
  void ViewOnWeb();
  void CopyUrnToClipboard();
  void UpdateToLatestVersion();
  void ProcessDeviceSet(QAction* action);
  void ProcessPackage(QAction* action);
  // Opens the package in the viewer or the editor; a package of an unknown folder asks
  // for the folder first.
  void SetupPackageView();

private slots:
  // The viewer for a folder the user has no rights in, else the editor.
  void OpenPackageView();

private:
  oPackage3d* package3d;
};

class cListItemSymbol : public cListItemBase
{
  Q_OBJECT
public:
  cListItemSymbol(QTreeWidget* list, oSymbol* symbol, oLibrary* library, cEditorWindowCore* core);
  QMenu* BuildContextMenu() override;
  QString GetObjectReference() const override;
  oSymbol* GetSymbol() const { return symbol; }
  QStringList GetDeviceSetNamesUsingSymbol() const;

signals:
  void UpdateRequested();

public slots:
  void ProcessDeviceSet(QAction* action);
  void OpenInLibrary();
  void Duplicate();
  void Rename();
  void Remove();
  void Description();
  void CopyUrnToClipboard();
  void UpdateToLatestVersion();

private:
  oSymbol* symbol;
};
