// The device pane of the library editor: the package variants of the device set being
// edited with their footprints and 3D packages, its prefix and user-value switch, and
// its description with the technology table in the window's text browser. Every
// change leaves as command text; only the deletion of variants is done here.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class cAssetThumbnailViewer;
class cObjectViewer;
class cPackageVariantItem;
class cTextBrowser;
class oAny;
class oDevice;
class oDeviceSet;
class oPackage3d;
class QLabel;
class QMenu;
class QPoint;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

class cDeviceDisplay : public QWidget {
  Q_OBJECT
public:
  explicit cDeviceDisplay(cTextBrowser* descriptions, QWidget* parent = nullptr);

  cTextBrowser* GetDescriptionBrowser() const { return descriptions; }
  QTreeWidget* GetVariantTree() const { return tree; }
  cObjectViewer* GetPackageViewer() const { return packageViewer; }
  cAssetThumbnailViewer* GetThumbnailViewer() const { return thumbnail; }
  QLabel* GetPrefixLabel() const { return prefixLabel; }
  QRadioButton* GetValueOnButton() const { return valueOn; }
  QRadioButton* GetValueOffButton() const { return valueOff; }
  QPushButton* GetNewButton() const { return newButton; }
  // The width that shows the variant list's columns whole, and the controls below.
  int GetWantedWidth() const;

  // Shows the current object again; while a script runs only its package is shown anew.
  void Refresh(bool scriptRunning);
  void ShowPackage3d(oPackage3d* package3d);
  // The description HTML of the object: its description (rich text) after a link to
  // DESCRIPTION, beside the technology table of the variant for a device set.
  static QString MakeDescriptionHtml(const oAny* object, const oDevice* variant);
  // The menu the tree offers for its current items; null when it offers none.
  QMenu* MakeVariantContextMenu();

signals:
  void Command(const QString& text);
  void CreateNewPackage();
  void SearchForPackage();
  // Shows or hides the library contents.
  void EditorWindowCoreShow(bool on);

public slots:
  void SlotDeviceChanged(oAny* object, bool showDescription);
  void SlotAnchorClicked(const QUrl& link);
  void SlotEditPackage();
  void SlotPackageVariantContextMenu(const QPoint& position);
  void SlotUpdatePackageViewer(QTreeWidgetItem* item);
  void SlotNewPackageVariant();
  void SlotRenamePackageVariant();
  void SlotDelPackageVariant();
  void SlotConnectPackageVariant();
  void SlotConnectPackageVariant(QTreeWidgetItem* item);
  void SlotReplacePackage();
  void SlotTechnology();
  void SlotDescription();
  void SlotPrefix();
  void SlotValue(bool on);

private:
  void ConnectFillSignals(bool on);
  cPackageVariantItem* BuildTree(oDeviceSet* deviceSet, oDevice* current);
  cPackageVariantItem* CurrentVariantItem() const;
  oDeviceSet* CurrentDeviceSet() const;

  cTextBrowser* descriptions;
  QTreeWidget* tree = nullptr;
  cObjectViewer* packageViewer = nullptr;
  cAssetThumbnailViewer* thumbnail = nullptr;
  QLabel* prefixLabel = nullptr;
  QRadioButton* valueOff = nullptr;
  QRadioButton* valueOn = nullptr;
  QPushButton* newButton = nullptr;
  oAny* current = nullptr;
  bool keepTree = false;
};
