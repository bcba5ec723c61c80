// The three editor windows: a board, a schematic and a library. Each is the common
// editor window with what only its kind of document needs.
#pragma once

#include "Document/ManagedRef.h"
#include "editor/editorwindow.h"
#include "filelocation.h"
#include "u_ctrl/commandpopup.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>

class cAssetUpdateManager;
class cAutorouterIndicator;
class cSimulationMenu;
class cUpdateManagedLibraryDialog;
class LibraryAssetMonitor;
class oAny;
class oDeviceSet;
class oPackage;
class oPackage3d;
class oSheet;
class oSymbol;
struct tLibraryInfo;

class cBoardEditorWindow : public cEditorWindow {
  Q_OBJECT
public:
  // The handle is released at the end; the window keeps its own.
  explicit cBoardEditorWindow(ManagedRef document);
  // Keeps the layout for the next board window.
  ~cBoardEditorWindow() override;

  // The board's layers, its current layer and bend, a fresh start and its observers.
  void SetDocument(const ManagedRef& document) override;
  // The design-block icon for a design block, else the board's; the title follows.
  virtual void UpdateWindowIcon();
  cAutorouterIndicator* GetAutorouterIndicator() const { return autorouterIndicator; }

  bool WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type = QString()) override;
  // FILE: a board file, or a design block whose board the window takes.
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;

private:
  cAutorouterIndicator* autorouterIndicator = nullptr;
};

class cSchematicEditorWindow : public cEditorWindow {
  Q_OBJECT
public:
  // Shows the sheet of that number once the document is attached.
  cSchematicEditorWindow(ManagedRef document, int sheet);
  ~cSchematicEditorWindow() override;

  // Checks the drawing against the project, attaches it, makes its error list the one
  // shown, prepares it for drawing with the start-up script, wakes its observers and
  // sets up its layers.
  void SetDocument(const ManagedRef& document) override;
  virtual void UpdateWindowIcon();
  cSimulationMenu* GetSimulationMenu() const { return simulationMenu; }
  cMenuCommandPopup& GetSimulationPopup() { return simulationPopup; }

  using cEditorWindow::EditSheet;
  // Shows the sheet, creating one at the end when the number is beyond the last.
  // record writes the switch and a creation into the undo log; ownStep brackets them
  // in an undo step of their own. A sheet seen before shows its last view, a new one
  // the whole drawing.
  bool EditSheet(const cSheetID& sheet, bool record, bool ownStep) override;
  // The same for a sheet of a module; a missing module is made after asking (without
  // asking while a script runs; never while a window state is restored).
  bool EditModuleSheet(const QString& module, int number, bool record, bool ownStep);
  void ReplaySheetSwitch(const cSheetID& sheet) override;
  // "<module>@<file>:<number>" for the view map; number 0 stands for the sheet shown.
  QString MakeSheetViewKey(const cSheetID& sheet) const;
  // The last view of the sheet (x1 < x2), or an empty rectangle.
  bool GetSheetView(const cSheetID& sheet, int& x1, int& y1, int& x2, int& y2) const;
  // How many sheets have a stored view.
  int GetSheetViewCount() const { return sheetViews.size(); }

  // Adds the stored views and the sheet shown.
  bool WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type = QString()) override;
  // FILE, SHEET and VIEWS; the rest as every editor.
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;

public slots:
  void slotToggleSimulationMenu(bool Checked);
  // "Simulation.ShowMenu" shows or hides the simulation bar.
  void slotAdjustSchUserInterface();
  // The view shown on the current sheet, in drawing units.
  void SaveViewSettings(int x1, int y1, int x2, int y2);
  // The next or the previous sheet over the main sheets and then every module's;
  // false at either end.
  bool slotSelectNext(bool Forward) override;
  // The schematic layers become the editor's own, and the net layer (or the first
  // shown layer) current.
  void ConfigureFirstActiveLayer();
  // The stored views follow their sheets when sheets are removed or moved.
  void UpdateViewSettings(eSheetOrganisation Kind, const cSheetID& From, const cSheetID& To,
                          const oSchematic* Schematic);

private:
  // Shows the sheet found or made, as the last steps of both switches.
  bool ShowSheet(oSheet* sheet, bool ownStep);
  void ConnectViewSaving(bool on);

  struct tView {
    int x1, y1, x2, y2;
  };
  QHash<QString, tView> sheetViews;
  cSimulationMenu* simulationMenu = nullptr;
  cMenuCommandPopup simulationPopup;
};

class cLibraryEditorWindow : public cEditorWindow {
  Q_OBJECT
public:
  // checkForUpdates: whether a managed library is checked for a newer version.
  cLibraryEditorWindow(ManagedRef document, bool checkForUpdates);
  ~cLibraryEditorWindow() override;

  // Attaches the library: the contents panel instead of the canvas, the library's
  // layers, the start-up script, the title with the read-only notice, the grid snap,
  // the design rules and the observers.
  void SetDocument(const ManagedRef& document) override;
  bool IsCheckingForUpdates() const { return checkForUpdates; }
  // A managed library the user may not edit, or a file of the program's own.
  bool IsReadOnly() const;
  // No object is edited any more: the panel shows the library again.
  void ResetEditObject() override;
  // Tells the window's controls whether the library is managed, locally modified and
  // read-only; the control panel calls it after it changed the library's location.
  void EmitManagedState();
  // The notice of a library the window may not change.
  void ShowReadOnlyBanner();
  // Selects every row of the 3D package list whose asset id is the one given and
  // answers how many there are.
  int SelectPackage3dItems(const QString& id);

  // Adds the package, symbol or device set being edited.
  bool WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type = QString()) override;
  // FILE, PACKAGE, SYMBOL and DEVICE; the rest as every editor.
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;
  // A new monitor of the library's assets in place of the last one.
  void RequestLibraryAssetData();
  LibraryAssetMonitor* GetAssetMonitor() const { return assetMonitor; }
  cAssetUpdateManager& GetAssetUpdateManager() const { return *assetUpdateManager; }

public slots:
  // Makes a managed library of this one, or copies it into another managed folder
  // (then the folder that holds it now is not offered); -3 hides no folder.
  void CreateManagedLibrary(int ManagedFolderIdToHide);
  void CreateManagedLibrary();
  void slotCreateManagedLibrary() override;
  void slotCopyManagedLibrary() override;
  void slotUpdateManagedLibrary() override;
  void slotRevertManagedLibrary() override;
  // Before the service replaces the file: saves unsaved changes, then keeps a copy.
  void DoBackup();
  void UpdateAsset(oDeviceSet* DeviceSet);
  void UpdateAsset(oPackage* Package);
  void UpdateAsset(oPackage3d* Package3d);
  void UpdateAsset(oSymbol* Symbol);
  // Marks the assets the service has newer versions of.
  void LibraryAssetsData(const QList<tLibraryInfo>& data);
  void slotShowNewVersionTip(bool IsOnline, bool LocallyModified);
  void slotUpdateManagedAssets() override;
  // The check found a newer version of the whole library.
  void LibraryUpdateAvailable(int Version);

signals:
  void LibraryUpdated(int value, QString status);

protected:
  // The first paint makes a managed library of a file that transactions wait for.
  bool event(QEvent* event) override;

private:
  // The managed steps of the attach: the update check, the asset monitor, the menu.
  void AttachManaged(oDrawing* drawing);

  bool checkForUpdates = false;
  bool firstPaintHandled = false;
  LibraryAssetMonitor* assetMonitor = nullptr;
  cAssetUpdateManager* assetUpdateManager = nullptr;
  QMetaObject::Connection tipHandler;
};

// Runs an update dialog of the managed library the window shows: performs the merge it
// asks for in one undo step, and reopens the library it made when it went through.
// True when accepted.
bool RunUpdateDialog(cEditorWindow* window, cUpdateManagedLibraryDialog& dialog);
// Opens the library in a library editor as soon as the window is idle; the wait ends
// with the window.
void ReopenLibrary(cEditorWindow* window, const QString& fileName, const cFileLocation& location);
