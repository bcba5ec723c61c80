// The contents of a library file in the control panel's tree: its device sets, and its
// packages, symbols and 3D packages in their groups. The items copy what they show, so
// that the preview's cached drawing may load another file at any time.
#pragma once

#include "UI/ControlPanel/u_panel_items.h"

#include <QImage>
#include <QString>

class oPackage3d;

class cPanelTreeObject : public cPanelTreeBase {
  Q_OBJECT
public:
  cPanelTreeObject(cPanelTreeBase* parent, const QString& name, const QIcon* icon, bool editable = false);

  // Name, "@" and the library's status text.
  QString StatusText() const override;
  // Name, qualifier, "@" and the library's path.
  QString GetPath(bool forDrag, const QString& qualifier) const override;
  QString SearchText() const override { return objectName; }
  virtual QString LibraryStatusText() const;
  virtual QString LibraryPath(bool forDrag) const;
  const QString& GetObjectName() const { return objectName; }

protected:
  QString objectName;
};

class cPanelTreeObjectDevice : public cPanelTreeObject {
  Q_OBJECT
public:
  cPanelTreeObjectDevice(cPanelTreeFileLbr* library, const QString& name, const QString& description);
  QString GetPath(bool forDrag, const QString& qualifier) const override;
  void Display() override;
  QMenu* ContextMenu() override;
signals:
  void DisplayDevice(const QString& Name);
public slots:
  void CopyToLibrary();
  void OpenInLibrary();
  // ADD into the open schematic.
  void DefaultAction() override;

private:
  cPanelTreeFileLbr* library;
};

// Footprints and symbols stand in a group: their library is not their tree parent.
class cPanelTreeObjectMacroSymbol : public cPanelTreeObject {
  Q_OBJECT
public:
  cPanelTreeObjectMacroSymbol(cPanelTreeFileLbr* library, cPanelTreeBase* group, const QString& name,
                              const QIcon* icon);
  QString LibraryStatusText() const override;
  QString LibraryPath(bool forDrag) const override;
  cPanelTreeFileLbr* GetLibraryItem() const { return library; }

protected:
  // EDIT of the object in the library's window, which is opened first.
  void OpenInLibraryAs(const char* extension);

  cPanelTreeFileLbr* library;
};

class cPanelTreeObjectMacro : public cPanelTreeObjectMacroSymbol {
  Q_OBJECT
public:
  cPanelTreeObjectMacro(cPanelTreeFileLbr* library, cPanelTreeBase* group, const QString& name,
                        const QString& description);
  QString GetPath(bool forDrag, const QString& qualifier) const override;
  void Display() override;
  QMenu* ContextMenu() override;
signals:
  void DisplayMacro(const QString& Name);
public slots:
  // ADD into the open board.
  void DefaultAction() override;
  void CopyToLibrary();
  void OpenInLibrary();
  void NewPackageVariantInLibrary();
};

class cPanelTreeObjectSymbol : public cPanelTreeObjectMacroSymbol {
  Q_OBJECT
public:
  cPanelTreeObjectSymbol(cPanelTreeFileLbr* library, cPanelTreeBase* group, const QString& name,
                         const QString& description);
  QString GetPath(bool forDrag, const QString& qualifier) const override;
  void Display() override;
  QMenu* ContextMenu() override;
signals:
  void DisplaySymbol(const QString& Name);
public slots:
  void DefaultAction() override {}
  void CopyToLibrary();
  void OpenInLibrary();
};

class cPanelTreeObjectPackage3d : public cPanelTreeObject {
  Q_OBJECT
public:
  cPanelTreeObjectPackage3d(cPanelTreeFileLbr* library, cPanelTreeBase* group,
                            const cLibraryUniqueIdentifier& location, const oPackage3d* package);
  QString LibraryStatusText() const override;
  QString LibraryPath(bool forDrag) const override;
  void Display() override;
  QMenu* ContextMenu() override;
  // The header, the description, the thumbnail when asked for and the web link.
  QString BuildPackage3dHtml(bool withPicture) const;
  const QString& GetUrn() const { return urn; }
  const QString& GetType() const { return type; }
public slots:
  void ViewOnWeb();
  void CopyToLibrary();
  void SlotDisplay3dThumbnail(const QImage& Thumbnail, const QString& AssetUrn);
  void DownloadProgress(int Total, const QString& AssetUrn);
  void ShowDownloadError(const QString& error, const QString& AssetUrn);

private:
  bool IsSelected() const;
  void DisconnectFromManager();

  cLibraryUniqueIdentifier location;
  cPanelTreeFileLbr* library;
  QString urn;
  QString description;
  QString type;
  bool modified = false;
  QString name;
};

// "Footprints", "Symbols" and "3D Packages".
class cPackagesSymbolsTreeObject : public cPanelTreeBase {
  Q_OBJECT
public:
  cPackagesSymbolsTreeObject(cPanelTreeFileLbr* library, const QString& title, char type);
};

// The status text of thumbnail progress: "Unknown progress" for -1, else the percent.
QString ThumbnailProgressText(int percent);
