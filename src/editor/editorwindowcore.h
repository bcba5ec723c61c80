// The central widget of an editor window: the command line, the banner and the canvas;
// the board and schematic editors add the alert strip, the library editor the lists of
// its objects, the description browser, the preview and the device pane.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPushButton;
class cAlertDisplay;
class cAssetPreviewWidget;
class cBannerNotification;
class cCommandLineBar;
class cDeviceDisplay;
class cDrawWindow;
class cLibListWidget;
class cSplitter;
class cTextBrowser;
class oDeviceSet;
class oLibrary;
class oPackage;
class oPackage3d;
class oSymbol;
class QTreeWidgetItem;

class cEditorWindowCore : public QWidget {
  Q_OBJECT
public:
  // Builds the widgets of the editor kind (editor bits 1 board, 2 schematic, 4 library)
  // and hands the canvas out.
  cEditorWindowCore(QWidget* parent, cDrawWindow*& canvas, int editorBits);

  cCommandLineBar* GetCommandLineBar() const { return commandLineBar; }
  cBannerNotification* GetBanner() const { return banner; }
  cDrawWindow* GetCanvas() const { return canvas; }
  // Board and schematic editors only.
  cAlertDisplay* GetAlertDisplay() const { return alertDisplay; }
  // Into the alert strip; the library editor has none and ignores it.
  void SetAlertText(const QString& text);
  // Library editor only; null elsewhere.
  cSplitter* GetHorizontalSplitter() const { return splitterH; }
  cSplitter* GetVerticalSplitter() const { return splitterVL; }
  cTextBrowser* GetDescriptionBrowser() const { return descriptions; }
  cDeviceDisplay* GetDeviceDisplay() const { return deviceDisplay; }
  cAssetPreviewWidget* GetPreview() const { return preview; }
  // 0 device sets, 1 footprints, 2 3D packages, 3 symbols.
  cLibListWidget* GetList(int kind) const { return kind >= 0 && kind < 4 ? lists[kind] : nullptr; }
  QPushButton* GetListButton(int kind) const { return kind >= 0 && kind < 4 ? buttons[kind] : nullptr; }
  // Where the descriptions find their images.
  void SetSearchPath(const QString& folder);
  const QString& GetSearchPath() const { return searchPath; }
  // Gives the command line the keyboard focus, or takes it away when it has it.
  void ToggleCommandLineFocus();
  using QWidget::show;

  // The library's objects into the four lists; the rows activated last become current
  // again.
  void FillLibraryLists(oLibrary* library);
  void FillDeviceSetList(oLibrary* library, const QString& name);
  void FillFootprintList(oLibrary* library, const QString& name);
  void FillPackage3dList(oLibrary* library, const QString& name);
  void FillSymbolList(oLibrary* library, const QString& name);
  // The name of the row activated last in the list of the kind.
  const QString& GetLastName(int kind) const { return lastNames[kind & 3]; }
  // The grey of rows related to the selection.
  static QColor RelatedRowColour();

signals:
  void DeviceSetUpdateRequested(oDeviceSet* DeviceSet);
  void PackageUpdateRequested(oPackage* Package);
  void Package3dUpdateRequested(oPackage3d* Package3d);
  void SymbolUpdateRequested(oSymbol* Symbol);
  void DeviceSetUpdateRejected(oDeviceSet* DeviceSet);
  void PackageUpdateRejected(oPackage* Package);
  void SymbolUpdateRejected(oSymbol* Symbol);

public slots:
  // The handlers of the library lists; they act once the lists are filled.
  void slotDevicesListItemActivated(QTreeWidgetItem* item, int column);
  void slotDevicesListItemSelectionChanged();
  void slotDeviceSetListItemDoubleClicked(QTreeWidgetItem* item, int column);
  void slotPackagesListItemActivated(QTreeWidgetItem* item, int column);
  void slotPackagesListItemSelectionChanged();
  void slotPackageListItemDoubleClicked(QTreeWidgetItem* item, int column);
  void slotPackages3dListItemSelectionChanged();
  void slotPackage3dListItemDoubleClicked(QTreeWidgetItem* item, int column);
  void slotSymbolsListItemActivated(QTreeWidgetItem* item, int column);
  void slotSymbolsListItemSelectionChanged();
  void slotSymbolListItemDoubleClicked(QTreeWidgetItem* item, int column);
  void slotManageDevicesButtonClicked();
  void slotManagePackagesButtonClicked();
  void slotManageSymbolsButtonClicked();
  // A link of the banner: the partner's banner goes as well, then the window acts.
  void slotBannerActionClicked(const QString& action);
  void slotBannerHidden();
  void SlotImport3dPackageLocal();
  void SlotImport3dPackage(const QString& command);
  void ShowManagedFolderSelectionFrom3dPackage(const QString& command, const QString& DefaultManagedFolder = QString());
  // A row asks for the update of its object.
  void slotDeviceSetUpdateRequested();
  void slotPackageUpdateRequested();
  void slotPackage3dUpdateRequested();
  void slotSymbolUpdateRequested();
  void slotDeviceSetUpdateRejected();
  void slotPackageUpdateRejected();
  void slotSymbolUpdateRejected();
  // Shows or hides the library contents beside the canvas.
  void show(bool on);

private:
  void BuildLibraryPanes(int editorBits);
  QWidget* MakeListPane(int kind, const QString& title, const QString& buttonText);
  void HidePartnerBanner();
  // The selection of the list of the kind changed: the first selected object into the
  // preview, the related rows of the other lists grey.
  void ListSelectionChanged(int kind);
  void ListItemActivated(int kind, QTreeWidgetItem* item);
  void ListItemDoubleClicked(QTreeWidgetItem* item, int column);

  QString texts[4];
  QString lastNames[4];
  QString searchPath;
  cCommandLineBar* commandLineBar = nullptr;
  cBannerNotification* banner = nullptr;
  cDrawWindow* canvas = nullptr;
  cAlertDisplay* alertDisplay = nullptr;
  cSplitter* splitterH = nullptr;
  cSplitter* splitterVL = nullptr;
  cTextBrowser* descriptions = nullptr;
  cDeviceDisplay* deviceDisplay = nullptr;
  cAssetPreviewWidget* preview = nullptr;
  cLibListWidget* lists[4] = {};
  QPushButton* buttons[4] = {};
};
