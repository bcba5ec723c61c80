/*
 * Lays out viewers, description browser and variant tree in nested splitters and fills them from
 * the library object it is given. The Show methods each reveal their own viewer and set the shared
 * browser, so the last call that writes a description wins. With hideOthers they first empty the
 * whole pane; without it they add to what is already there. Filling the variants makes the first
 * row current, and that signal runs the same path as a user's selection: the row's package is
 * shown, then its 3D package.
 */
#include "editor/assetpreviewwidget.h"

#include "controls/iconset.h"
#include "kelvoassert.h"
#include "editor/objectviewer.h"
#include "model/o_device.h"
#include "model/o_list.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "u_ctrl/textbrowser.h"

#include <QHeaderView>
#include <QIcon>
#include <QList>
#include <QTreeWidget>

#include <climits>

// ---- variant rows

cPackageVariantItem::cPackageVariantItem(QTreeWidget* tree, const QString& name, const QStringList& texts,
                                         oPackage* package, oPackage3d* package3d)
    : QTreeWidgetItem(tree, texts), m_name(name), m_package(package), m_package3d(package3d)
{
  ShowModelMarker();
}

cPackageVariantItem::cPackageVariantItem(QTreeWidgetItem* parent, const QString& name, const QStringList& texts,
                                         oPackage* package, oPackage3d* package3d)
    : QTreeWidgetItem(parent, texts), m_name(name), m_package(package), m_package3d(package3d)
{
  ShowModelMarker();
}

void cPackageVariantItem::ShowModelMarker()
{
  // A null 3D package, as on a row that has child rows, counts as no model.
  const bool model = m_package3d && m_package3d->GetType() == QLatin1String("model");
  // Column 1 has an empty header and empty row texts, so it holds nothing but this icon.
  setIcon(1, model ? SvgIcons::Package3d : QIcon());
}

// ---- the pane

cAssetPreviewWidget::cAssetPreviewWidget(QWidget* parent) : cSplitter(parent)
{
  setOrientation(Qt::Vertical);
  auto* viewers = new cSplitter(this);
  viewers->setOrientation(Qt::Horizontal);
  m_symbolViewer = new cObjectViewer(nullptr, false, 0, 0);
  viewers->addWidget(m_symbolViewer);
  m_packageColumn = new cSplitter(viewers);
  m_packageColumn->setOrientation(Qt::Vertical);
  m_packageViewer = new cObjectViewer(nullptr, false, 0, 0);
  m_packageColumn->addWidget(m_packageViewer);
  m_thumbnailViewer = new cAssetThumbnailViewer(m_packageColumn);
  m_packageColumn->addWidget(m_thumbnailViewer);
  // Two equal, oversized values make the splitter scale them down to equal shares of the height.
  m_packageColumn->setSizes({INT_MAX, INT_MAX});
  viewers->addWidget(m_packageColumn);
  addWidget(viewers);

  m_browser = new cTextBrowser(this);
  m_browser->setOpenExternalLinks(true);
  addWidget(m_browser);

  m_variants = new QTreeWidget(this);
  m_variants->setHeaderLabels({TR("Package"), QString(), TR("Variant")});
  addWidget(m_variants);
  connect(m_variants, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { slotPackageVariantPreview(current); });
}

void cAssetPreviewWidget::Clear()
{
  m_packageViewer->SetObject(nullptr);
  m_symbolViewer->SetObject(nullptr);
  ClearThumbnail(m_thumbnailViewer);
  m_browser->clear();
  m_variants->clear();
}

void cAssetPreviewWidget::ShowPackage(oPackage* package, bool hideOthers)
{
  m_packageViewer->show();
  m_packageColumn->show();
  // Clear also empties the package viewer, so it has to run before the new package is set.
  if (hideOthers) {
    Clear();
    m_symbolViewer->hide();
    m_variants->hide();
    m_thumbnailViewer->hide();
  }
  m_packageViewer->SetObject(package);
  m_browser->setHtml(package ? package->GetDescription() : QString());
}

void cAssetPreviewWidget::ShowSymbol(oSymbol* symbol, bool hideOthers)
{
  m_symbolViewer->show();
  if (hideOthers) {
    Clear();
    m_packageViewer->hide();
    m_variants->hide();
    m_thumbnailViewer->hide();
    m_packageColumn->hide();
  }
  m_symbolViewer->SetObject(symbol);
  m_browser->setHtml(symbol ? symbol->GetDescription() : QString());
}

void cAssetPreviewWidget::ShowPackage3d(oPackage3d* package3d, bool hideOthers)
{
  m_thumbnailViewer->show();
  m_packageColumn->show();
  if (hideOthers) {
    Clear();
    m_packageViewer->hide();
    m_variants->hide();
    m_symbolViewer->hide();
  }
  // Returning here leaves the browser as it is, so a package description set just before stays
  // visible.
  if (!package3d) {
    m_thumbnailViewer->hide();
    return;
  }
  RequestThumbnail(m_thumbnailViewer, package3d->GetUrn());
  m_browser->setHtml(package3d->GetDescription());
}

void cAssetPreviewWidget::FillPackageVariants(oDeviceSet* deviceSet)
{
  Clear();
  if (!deviceSet)
    return;
  for (cObjectListIterator it(deviceSet->GetDevices()); oAny* object = it.Current(); it.Next()) {
    auto* device = dynamic_cast<oDevice*>(object);
    if (!device)
      continue;
    oPackage* package = device->GetPackage();
    if (!package) {
      m_packageColumn->hide();
      m_packageViewer->hide();
      m_thumbnailViewer->hide();
      m_variants->hide();
      continue;
    }
    m_variants->show();
    m_variants->resizeColumnToContents(1);
    const QList<oPackage3d*>& models = device->GetPackages3d();
    // With no 3D package the single row carries null, with one it carries that one; with three, a
    // parent row carries null and three child rows carry one each. The tree owns the items created
    // here.
    if (models.size() < 2) {
      new cPackageVariantItem(m_variants, device->GetName(), {package->GetName(), QString(), device->GetName()},
                              package, models.isEmpty() ? nullptr : models.first());
      continue;
    }
    auto* row = new cPackageVariantItem(m_variants, device->GetName(),
                                        {package->GetName(), QString(), device->GetName()}, package, nullptr);
    for (oPackage3d* model : models)
      new cPackageVariantItem(row, device->GetName(), {model->GetName(), QString(), QString()}, package, model);
  }
  m_symbolViewer->show();
  m_symbolViewer->SetObject(deviceSet);
  // Making the row current runs slotPackageVariantPreview, which writes its own description; the
  // device set's text must therefore be set afterwards.
  if (m_variants->topLevelItemCount() > 0)
    m_variants->setCurrentItem(m_variants->topLevelItem(0));
  m_browser->setHtml(deviceSet->GetDescription());
}

// Both calls pass false for hideOthers: true would clear the variant tree and delete the row still
// being read. A 3D package's description replaces the package's. A null item, when nothing is
// current, changes nothing.
void cAssetPreviewWidget::slotPackageVariantPreview(QTreeWidgetItem* item)
{
  auto* row = dynamic_cast<cPackageVariantItem*>(item);
  if (!row)
    return;
  ShowPackage(row->GetPackage(), false);
  ShowPackage3d(row->GetPackage3d(), false);
}
