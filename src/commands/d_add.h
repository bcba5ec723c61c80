// ADD: places library content: a device as a new part (or the next gate of one) on
// the current sheet, a footprint as an element of a board, a symbol as a new gate of
// the device set being edited. The symbol browser is the device-set editor's choice.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QString>
#include <QTreeWidgetItem>

#include <memory>

class QTreeWidget;
class QUrl;
class cDeviceDialog;
class cEditorWindow;
class cMenuCommandPopup;
class cObjectViewer;
class cTextBrowser;
class oDevice;
class oDeviceSet;
class oGate;
class oInstance;
class oLibrary;
class oPackage;
class oPackage3d;
class oPart;
class oSchematicBase;
class oSheet;
class oSymbol;

// The sheet the drawing's window shows: the current object when it is a sheet, the
// first sheet while the schematic itself is current; null outside schematics.
oSheet* GetShownSheet(const oDrawing* drawing);

// The window's menu of the objects ADD placed most recently, made on first use.
cMenuCommandPopup* GetAddHistory(cEditorWindow* window);

class cCmdAdd : public cCommand
{
public:
  // What the next click places.
  enum ePlacement : int {
    placeNothing = 0,
    // Every gate of a device without a gate of add level next.
    placeDevice = 1,
    // A new part, from its first gate of add level next.
    placeNewPart = 2,
    // The next free gate of a part placed before.
    placeFreeGate = 3,
    // The gate the user named, of a new part.
    placeNamedGate = 4,
  };

  cCmdAdd();
  ~cCmdAdd() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  bool AsksAtEndOfCommand() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;

  // Places one gate of the part on the current sheet and joins its pins to what they
  // touch; false, with the instance gone again, when the sheet refuses it.
  virtual bool PlaceGate(int32_t x, int32_t y, cRotation rotation, oPart* part, oGate* gate,
                         oInstance* instance = nullptr);

  int GetPlacement() const { return placement; }

private:
  eCommandState NameParameter(const QString& text);
  eCommandState Prepare();
  eCommandState PrepareBoard();
  eCommandState PrepareSchematic();
  eCommandState PrepareDeviceSet();
  // Chooses what the next click of a device places; false after an error.
  bool ChooseGate();
  // A part of the chosen device on the current sheet with a gate of add level next
  // that is placed nowhere yet.
  oPart* FindPartWithFreeGate(oGate** freeGate) const;
  oPart* NewPart();
  eCommandState PlaceOnBoard(int32_t x, int32_t y, cRotation rotation);
  eCommandState PlaceOnSheet(int32_t x, int32_t y, cRotation rotation);
  eCommandState PlaceInDeviceSet(int32_t x, int32_t y);
  // Drops the prepared object; the part name stays when asked.
  void DropPrepared(bool keepPartName);
  void Attach(oAny* object, int32_t x, int32_t y);
  // The board vetoes a footprint with contacts while it has a schematic.
  bool RefusesFootprint(const oPackage* footprint);
  oLibrary* GetPreparedLibrary() const;

  int placement = placeNothing;
  QString deviceName;
  QString partName;
  QString gateName;
  QString package3dName;
  oDevice* device = nullptr;
  oGate* gate = nullptr;
  oPackage* package = nullptr;
  oPackage3d* package3d = nullptr;
  oSymbol* symbol = nullptr;
  oSchematicBase* targetSchematic = nullptr;
  oPart* existingPart = nullptr;
  QString technology;
  bool redoSelection = false;
  // A gate was placed in the device set: Escape then ends the command, where before
  // the first one it goes back to the symbol browser.
  bool placedGate = false;
  cDeviceDialog* deviceDialog = nullptr;
  // The library drawing the chosen device or package lives in, kept while they are.
  std::shared_ptr<oDrawing> libraryDrawing;
};

// The choice of a symbol of the library being edited, for a new gate.
class cMenuSymbol : public cDialog
{
  Q_OBJECT
public:
  cMenuSymbol(QWidget* parent, oLibrary* library);

  // The name of the current item's symbol; empty when no item is current.
  QString GetResult() const;
  QTreeWidget* GetList() const { return list; }
  cObjectViewer* GetViewer() const { return viewer; }
  cTextBrowser* GetDescription() const { return description; }

public slots:
  void SetList();
  void SetViewer(QTreeWidgetItem* Item);
  void DoubleClicked(QTreeWidgetItem* Item);
  void OpenLink(const QUrl& Link);

private:
  oLibrary* library;
  QTreeWidget* list = nullptr;
  cObjectViewer* viewer = nullptr;
  cTextBrowser* description = nullptr;
};

class cMenuSymbolListItem : public QTreeWidgetItem
{
public:
  cMenuSymbolListItem(QTreeWidget* parent, oSymbol* symbol);
  oSymbol* GetSymbol() const { return symbol; }

private:
  oSymbol* symbol;
};
