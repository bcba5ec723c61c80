// The package variant dialog of PACKAGE: the 3D packages and footprints of the edited
// library to make a new package variant of the device set from (with the variant's
// name), or to give an existing variant instead of its package. It changes nothing;
// the command reads back the chosen package reference and the name. "Import..." leaves
// the choice to a PACKAGE queued with a package of another library.
#pragma once

#include "dialogs/u_dialog.h"

#include <QString>
#include <QTreeWidgetItem>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QUrl;
class cAssetThumbnailViewer;
class cObjectViewer;
class cTextBrowser;
class oLibrary;
class oPackage;
class oPackage3d;

// One row: a 3D package with its one package, the parent row of a 3D package made for
// several packages (no package), one of those packages (no choice), or a package that
// no 3D package is made for. The rows refer to the library's objects.
class cMenuPackageItem : public QTreeWidgetItem
{
public:
  cMenuPackageItem(oPackage* package, oPackage3d* package3d, bool choice);

  oPackage* GetPackage() const { return package; }
  oPackage3d* GetPackage3d() const { return package3d; }
  bool IsChoice() const { return choice; }
  // A 3D package's URN, else the package's name and ".fpt".
  QString GetPackageReference() const;
  void Disable();
  bool IsSelectable() const;

private:
  oPackage* package;
  oPackage3d* package3d;
  bool choice;
  bool disabled = false;
};

class cMenuPackage : public cDialog
{
  Q_OBJECT
public:
  // Footprints with fewer contacts than the device set has pins are listed disabled.
  cMenuPackage(QWidget* parent, const QString& deviceSetName, oLibrary* library, int pinCount, bool update);

  // The reference of the current row; null without one.
  QString GetChosenPackage() const;
  // The typed name, trimmed, "''" as the empty name; null in the update form.
  QString GetVariantName() const;
  // "Import..." queued a PACKAGE in the library editor and closed the dialog.
  bool IsImportQueued() const { return importQueued; }

  QTreeWidget* GetTree() const { return tree; }
  cObjectViewer* GetFootprintPreview() const { return footprintPreview; }
  cAssetThumbnailViewer* GetThumbnail() const { return thumbnail; }
  cTextBrowser* GetDescription() const { return description; }
  QPushButton* GetImportButton() const { return importButton; }

public slots:
  void Ok() override;
  void SetViewer(QTreeWidgetItem* Item);
  void DoubleClicked(QTreeWidgetItem* Item, int Column);
  void OpenLink(const QUrl& Link);
  void ImportPackage();

private:
  void FillList(int pinCount, bool update);

  QString deviceSetName;
  oLibrary* library;
  QTreeWidget* tree;
  QLineEdit* variantName = nullptr;
  cObjectViewer* footprintPreview = nullptr;
  cAssetThumbnailViewer* thumbnail = nullptr;
  cTextBrowser* description = nullptr;
  QPushButton* importButton = nullptr;
  bool importQueued = false;
};
