// The preview pane beside the library contents: symbol, package with its 3D
// thumbnail, the description and, for a device set, its package variants.
#pragma once

#include "dialogs/widgets/splitter.h"

#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

class cAssetThumbnailViewer;
class cObjectViewer;
class cTextBrowser;
class oDeviceSet;
class oPackage;
class oPackage3d;
class oSymbol;
class QTreeWidget;
class QWidget;

// One package variant; it does not own its package or 3D package, which belong to the
// library.
class cPackageVariantItem : public QTreeWidgetItem
{
public:
  cPackageVariantItem(QTreeWidget* tree, const QString& name, const QStringList& texts, oPackage* package,
                      oPackage3d* package3d);
  cPackageVariantItem(QTreeWidgetItem* parent, const QString& name, const QStringList& texts, oPackage* package,
                      oPackage3d* package3d);

  const QString& GetName() const { return m_name; }
  oPackage* GetPackage() const { return m_package; }
  oPackage3d* GetPackage3d() const { return m_package3d; }

private:
  void ShowModelMarker();

  QString m_name;
  oPackage* m_package = nullptr;
  oPackage3d* m_package3d = nullptr;
};

class cAssetPreviewWidget : public cSplitter
{
  Q_OBJECT
public:
  explicit cAssetPreviewWidget(QWidget* parent);

  // Nothing in the viewers, the browser and the variant list.
  void Clear();
  void ShowPackage(oPackage* package, bool hideOthers);
  void ShowSymbol(oSymbol* symbol, bool hideOthers);
  void ShowPackage3d(oPackage3d* package3d, bool hideOthers);
  // A row per variant (with child rows for several 3D packages), the device set in the
  // symbol viewer and the first variant current.
  void FillPackageVariants(oDeviceSet* deviceSet);

  cObjectViewer* GetSymbolViewer() const { return m_symbolViewer; }
  cObjectViewer* GetPackageViewer() const { return m_packageViewer; }
  cAssetThumbnailViewer* GetThumbnailViewer() const { return m_thumbnailViewer; }
  QWidget* GetPackageColumn() const { return m_packageColumn; }
  cTextBrowser* GetBrowser() const { return m_browser; }
  QTreeWidget* GetVariantList() const { return m_variants; }

public slots:
  void slotPackageVariantPreview(QTreeWidgetItem* item);

private:
  cObjectViewer* m_symbolViewer = nullptr;
  cSplitter* m_packageColumn = nullptr;
  cObjectViewer* m_packageViewer = nullptr;
  cAssetThumbnailViewer* m_thumbnailViewer = nullptr;
  cTextBrowser* m_browser = nullptr;
  QTreeWidget* m_variants = nullptr;
};
