#include "editor/editorwindowcore.h"

#include "dialogs/widgets/splitter.h"
#include "editor/alertdisplay.h"
#include "editor/assetpreviewwidget.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/liblistwidget.h"
#include "kelvoassert.h"
#include "u_ctrl/bannernotification.h"
#include "u_ctrl/commandline.h"
#include "u_ctrl/devicedisplay.h"
#include "u_ctrl/textbrowser.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace EditorWindowCoreState {
enum : int { DeviceSets = 0, Footprints = 1, Packages3d = 2, Symbols = 3 };
}  // namespace EditorWindowCoreState

using namespace EditorWindowCoreState;

cEditorWindowCore::cEditorWindowCore(QWidget* parent, cDrawWindow*& canvasOut, int editorBits) : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  commandLineBar = new cCommandLineBar(this);
  layout->addWidget(commandLineBar);
  banner = new cBannerNotification(this);
  layout->addWidget(banner);
  canvas = new cDrawWindow(this);
  if (editorBits == 1 || editorBits == 2) {
    alertDisplay = new cAlertDisplay(this);
    layout->addWidget(alertDisplay);
    layout->addWidget(canvas, 1);
    connect(banner, &cBannerNotification::DoAction, this, &cEditorWindowCore::slotBannerActionClicked);
    connect(banner, &cBannerNotification::BannerHidden, this, &cEditorWindowCore::slotBannerHidden);
  } else {
    BuildLibraryPanes(editorBits);
    layout->addWidget(splitterH, 1);
  }
  canvasOut = canvas;
}

void cEditorWindowCore::BuildLibraryPanes(int editorBits)
{
  Q_UNUSED(editorBits);
  splitterH = new cSplitter(Qt::Horizontal, this, QStringLiteral("Lbr.DeviceEditor.SplitterH"));
  splitterVL = new cSplitter(Qt::Vertical, splitterH, QStringLiteral("Lbr.DeviceEditor.SplitterVL"));
  splitterH->addWidget(splitterVL);
  splitterVL->addWidget(canvas);
  descriptions = new cTextBrowser(splitterVL);
  splitterVL->addWidget(descriptions);
  splitterH->addWidget(MakeListPane(DeviceSets, TR("Device"), TR("Add Device...")));
  splitterH->addWidget(MakeListPane(Footprints, TR("Footprint"), TR("Add Footprint...")));
  splitterH->addWidget(MakeListPane(Packages3d, TR("3D Package"), TR("Import 3D Package")));
  splitterH->addWidget(MakeListPane(Symbols, TR("Symbol"), TR("Add Symbol...")));
  preview = new cAssetPreviewWidget(splitterH);
  splitterH->addWidget(preview);
  deviceDisplay = new cDeviceDisplay(descriptions, splitterH);
  splitterH->addWidget(deviceDisplay);

  auto* importMenu = new QMenu(buttons[Packages3d]);
  connect(importMenu->addAction(TR("Import local 3D package")), &QAction::triggered, this,
          &cEditorWindowCore::SlotImport3dPackageLocal);
  connect(importMenu->addAction(TR("Add from web")), &QAction::triggered, this,
          [this] { SlotImport3dPackage(QStringLiteral("package3d-web-search")); });
  connect(importMenu->addAction(TR("Create with package generator")), &QAction::triggered, this,
          [this] { SlotImport3dPackage(QStringLiteral("package3d-generator")); });
  buttons[Packages3d]->setMenu(importMenu);

  connect(lists[DeviceSets], &QTreeWidget::itemActivated, this, &cEditorWindowCore::slotDevicesListItemActivated);
  connect(lists[DeviceSets], &QTreeWidget::itemSelectionChanged, this,
          &cEditorWindowCore::slotDevicesListItemSelectionChanged);
  connect(lists[DeviceSets], &QTreeWidget::itemDoubleClicked, this,
          &cEditorWindowCore::slotDeviceSetListItemDoubleClicked);
  connect(lists[Footprints], &QTreeWidget::itemActivated, this, &cEditorWindowCore::slotPackagesListItemActivated);
  connect(lists[Footprints], &QTreeWidget::itemSelectionChanged, this,
          &cEditorWindowCore::slotPackagesListItemSelectionChanged);
  connect(lists[Footprints], &QTreeWidget::itemDoubleClicked, this,
          &cEditorWindowCore::slotPackageListItemDoubleClicked);
  connect(lists[Packages3d], &QTreeWidget::itemSelectionChanged, this,
          &cEditorWindowCore::slotPackages3dListItemSelectionChanged);
  connect(lists[Packages3d], &QTreeWidget::itemDoubleClicked, this,
          &cEditorWindowCore::slotPackage3dListItemDoubleClicked);
  connect(lists[Symbols], &QTreeWidget::itemActivated, this, &cEditorWindowCore::slotSymbolsListItemActivated);
  connect(lists[Symbols], &QTreeWidget::itemSelectionChanged, this,
          &cEditorWindowCore::slotSymbolsListItemSelectionChanged);
  connect(lists[Symbols], &QTreeWidget::itemDoubleClicked, this,
          &cEditorWindowCore::slotSymbolListItemDoubleClicked);
  connect(buttons[DeviceSets], &QPushButton::clicked, this, &cEditorWindowCore::slotManageDevicesButtonClicked);
  connect(buttons[Footprints], &QPushButton::clicked, this, &cEditorWindowCore::slotManagePackagesButtonClicked);
  connect(buttons[Symbols], &QPushButton::clicked, this, &cEditorWindowCore::slotManageSymbolsButtonClicked);
  connect(deviceDisplay, &cDeviceDisplay::CreateNewPackage, this,
          [this] { SlotImport3dPackage(QStringLiteral("package3d-generator")); });
  connect(deviceDisplay, &cDeviceDisplay::SearchForPackage, this,
          [this] { SlotImport3dPackage(QStringLiteral("package3d-web-search")); });
  connect(deviceDisplay, &cDeviceDisplay::EditorWindowCoreShow, this, qOverload<bool>(&cEditorWindowCore::show));
}

QWidget* cEditorWindowCore::MakeListPane(int kind, const QString& title, const QString& buttonText)
{
  auto* pane = new QWidget(splitterH);
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  lists[kind] = new cLibListWidget(title, pane);
  layout->addWidget(lists[kind], 100);
  buttons[kind] = new QPushButton(buttonText, pane);
  buttons[kind]->setObjectName(QStringLiteral("LbrEditorPushBtn"));
  layout->addWidget(buttons[kind]);
  return pane;
}

void cEditorWindowCore::SetSearchPath(const QString& folder)
{
  searchPath = folder;
  if (descriptions)
    descriptions->setSearchPaths(QStringList{folder});
}

void cEditorWindowCore::ToggleCommandLineFocus()
{
  commandLineBar->ToggleCommandLine();
}

void cEditorWindowCore::HidePartnerBanner()
{
  auto* window = qobject_cast<cEditorWindow*>(parentWidget());
  cEditorWindow* partner = window ? window->GetPartnerWindow() : nullptr;
  cEditorWindowCore* core = partner ? partner->GetCore() : nullptr;
  if (core && core->banner->isVisible())
    core->banner->hide();
}

void cEditorWindowCore::slotBannerActionClicked(const QString& action)
{
  HidePartnerBanner();
  if (auto* window = qobject_cast<cEditorWindow*>(parentWidget()))
    window->HandleBannerLink(action);
}

void cEditorWindowCore::slotBannerHidden()
{
  HidePartnerBanner();
}

void cEditorWindowCore::show(bool on)
{
  for (int kind = 0; kind < 4; ++kind)
    if (lists[kind] && lists[kind]->parentWidget())
      lists[kind]->parentWidget()->setVisible(on);
}

// The library lists come to life with the library contents panel.
void cEditorWindowCore::slotDevicesListItemActivated(QTreeWidgetItem*, int) {}
void cEditorWindowCore::slotDevicesListItemSelectionChanged() {}
void cEditorWindowCore::slotDeviceSetListItemDoubleClicked(QTreeWidgetItem*, int) {}
void cEditorWindowCore::slotPackagesListItemActivated(QTreeWidgetItem*, int) {}
void cEditorWindowCore::slotPackagesListItemSelectionChanged() {}
void cEditorWindowCore::slotPackageListItemDoubleClicked(QTreeWidgetItem*, int) {}
void cEditorWindowCore::slotPackages3dListItemSelectionChanged() {}
void cEditorWindowCore::slotPackage3dListItemDoubleClicked(QTreeWidgetItem*, int) {}
void cEditorWindowCore::slotSymbolsListItemActivated(QTreeWidgetItem*, int) {}
void cEditorWindowCore::slotSymbolsListItemSelectionChanged() {}
void cEditorWindowCore::slotSymbolListItemDoubleClicked(QTreeWidgetItem*, int) {}
void cEditorWindowCore::slotManageDevicesButtonClicked() {}
void cEditorWindowCore::slotManagePackagesButtonClicked() {}
void cEditorWindowCore::slotManageSymbolsButtonClicked() {}
void cEditorWindowCore::SlotImport3dPackageLocal() {}
void cEditorWindowCore::SlotImport3dPackage(const QString&) {}
void cEditorWindowCore::ShowManagedFolderSelectionFrom3dPackage(const QString&, const QString&) {}
