/*
 * Attaches a drawing to a board, schematic or library window and prepares its layers, title and
 * observers. Each constructor passes a non-null document to SetDocument and restores the layout
 * towards its end; the destructors save the layout. In the schematic window, EditSheet and
 * EditModuleSheet find or make a sheet and both finish in ShowSheet. View saving is off while they
 * switch, so that sheetViews keeps what was last seen of a sheet. The library window works with
 * its contents panel, to which ResetEditObject returns from an edited object.
 */
#include "editor/editorwindows.h"

#include "Document/Document.h"
#include "Document/Observer.h"
#include "commands/commands.h"
#include "controls/iconset.h"
#include "editor/drawwindow.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "model/dflayers.h"
#include "model/layerset.h"
#include "model/o_list.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "editor/currentwindow.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "commands/scriptreader.h"
#include "commands/undo.h"
#include "messages.h"
#include "UI/ControlPanel/u_panel.h"
#include "u_ctrl/actionbar.h"
#include "u_ctrl/bannernotification.h"
#include "u_ctrl/simulationmenu.h"
#include "u_ctrl/statusindicators.h"
#include "Document/DocumentSelection.h"
#include "checks/designrules.h"
#include "editor/editorwindowcore.h"
#include "editor/libraryitems.h"
#include "editor/liblistwidget.h"
#include "filelocation.h"
#include "model/o_librar.h"
#include "model/o_package3d.h"
#include "operations/async/libraryassets.h"
#include "settings.h"
#include "urns.h"

#include <QAction>
#include <QStatusBar>

#include <algorithm>
#include <vector>

// ---- Board ----

cBoardEditorWindow::cBoardEditorWindow(ManagedRef document) : cEditorWindow(wkBoard)
{
  cDrawWindow* canvas = GetDrawWindow();
  canvas->SetPaletteType(KelvoRc.GetInt(QStringLiteral("Brd.Palette"), 0, true));
  canvas->SetLargeCursor(KelvoRc.GetInt(QStringLiteral("Brd.LargeCursor"), 0, true) != 0);
  slotShowErrorWindow(cCommand::sewHide);
  // A null document leaves the window without a drawing; the indicator and the layout are still
  // set up.
  if (document)
    SetDocument(document);
  autorouterIndicator = new cAutorouterIndicator(this, TR("Autorouter job pending"));
  statusBar()->addPermanentWidget(autorouterIndicator);
  autorouterIndicator->SetState(true);
  RestoreLayout();
  document.Reset();
}

cBoardEditorWindow::~cBoardEditorWindow()
{
  SaveLayout();
}

void cBoardEditorWindow::SetDocument(const ManagedRef& document)
{
  if (!TurnToDocument(document))
    return;
  oDrawing* drawing = GetDrawing();
  // The board editor's layers are all but the schematic's.
  cDrawingSettings& settings = drawing->GetSettings();
  uint8_t* flags = settings.GetLayerInfo().flags;
  for (int layer = 0; layer < 256; ++layer) {
    // The bit is cleared before it is decided anew, so a usable mark left by an earlier window on
    // the same drawing does not survive.
    flags[layer] &= uint8_t(~lfUsable);
    if (!SchematicLayers.Contains(layer))
      flags[layer] |= lfUsable;
  }
  constexpr uint8_t usable = lfUsable | lfActive | lfDisplay | lfDisplay2;
  // All four bits have to be set: a layer that is usable but not displayed does not become
  // current.
  if ((flags[1] & usable) == usable) {
    settings.SetCurrentLayer(1);
  } else {
    // Without a usable top layer the first usable layer of the drawing's list is current.
    int SelectedLayer = -1;
    // The mask keeps the index within the 256 flags. The list's own order decides, not the lowest
    // layer number.
    for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* layer = it.Current(); it.Next())
      if ((flags[layer->GetLayer() & 0xFF] & usable) == usable) {
        SelectedLayer = layer->GetLayer();
        break;
      }
    // When no layer qualifies, SelectedLayer is still -1 and the current layer stays as it was.
    if (KELVO_ASSERT(SelectedLayer >= 0))
      settings.SetCurrentLayer(SelectedLayer);
  }
  settings.wireBend = 1;
  ResetLookupTables();
  UpdateWindowIcon();
  UpdateWindowMenu(true);
  // The board opens on the whole drawing, as the schematic does; a restored window
  // keeps the view it had.
  GetDrawWindow()->FitDrawing(IsRestoring());
  GetDrawWindow()->Redraw(true);
  // Switched on before NotifyObservers, so that the first notification already finds the observers
  // enabled.
  if (cObserverManager* observers = drawing->GetObserverManager())
    observers->enabled = true;
  drawing->NotifyObservers(0);
  // A board read from its file shows its pours as dotted outlines until they are
  // computed again: without a word the user takes them for lost copper.
  if (const oBoard* board = drawing->GetBoard(); board && !board->AllPoursCalculated()) {
    ActivityWindowScope current(this);
    ShowStatusMessage(TR("The polygons show as dotted outlines until they are poured: RATSNEST pours them."));
  }
}

void cBoardEditorWindow::UpdateWindowIcon()
{
  const bool block = IsEditedForDesignBlock(GetDrawing());
  setWindowIcon(GetSvgIcon(block ? QStringLiteral("Dbl") : QStringLiteral("Brd")));
  UpdateTitle();
}

// ---- Schematic ----

namespace SchematicWindowDetail {

// Puts the object into its owner without a record in the undo log.
void AddUnrecorded(oDrawing* drawing, oAny* object, oAny* parent)
{
  // Recorded additions go through AddObject; here the hooks are called by hand, so their order
  // matters: the parent's before-hook, the owner, the insertion, then the after-hooks. The owner
  // is set first so that the object already knows its parent while it is inserted.
  parent->BeforeChildInserted(object);
  object->SetOwner(parent);
  drawing->InsertObject(object, parent, nullptr);
  parent->AfterChildInserted(object);
  object->AfterInserted();
}

} // namespace SchematicWindowDetail

cSchematicEditorWindow::cSchematicEditorWindow(ManagedRef document, int sheet) : cEditorWindow(wkSchematic)
{
  // The popup is a member and also a child of the window. Members are destroyed before the base
  // class, so it has left the child list before Qt deletes the remaining children. The flags are
  // passed along because setParent with a parent alone would reset them.
  simulationPopup.setParent(this, simulationPopup.windowFlags());
  simulationPopup.setObjectName(QStringLiteral("Sch.CommandPopup.Simulate"));
  cMenuCommandPopup::Init(&simulationPopup, this, QStringLiteral("Sch.CommandPopup.Simulate"),
                          QStringLiteral("simulation"), true, nullptr, false);
  simulationMenu = new cSimulationMenu(this, 2);
  simulationMenu->setObjectName(QStringLiteral("SimulationMenu"));
  cDrawWindow* canvas = GetDrawWindow();
  canvas->SetPaletteType(KelvoRc.GetInt(QStringLiteral("Sch.Palette"), 1, true));
  canvas->SetLargeCursor(KelvoRc.GetInt(QStringLiteral("Sch.LargeCursor"), 0, true) != 0);
  canvas->SetGroupAnnotationMode(KelvoRc.GetInt(QStringLiteral("Sch.GroupAnnotations"), 1, true));
  connect(simulationMenu->toggleViewAction(), &QAction::toggled, this,
          &cSchematicEditorWindow::slotToggleSimulationMenu);
  // Connected before the document is attached: EditSheet below already announces the first sheet,
  // and a slot connected later would miss it.
  connect(this, &cEditorWindow::AdjustSchUserInterface, this, &cSchematicEditorWindow::slotAdjustSchUserInterface);
  connect(this, &cEditorWindow::SheetOrganisation, this, &cSchematicEditorWindow::UpdateViewSettings);
  if (document) {
    SetDocument(document);
    // Opening is not recorded as a sheet switch. Sheet 0 becomes 1 in EditSheet, and a schematic
    // with no sheets gets its first one here.
    EditSheet(cSheetID(sheet, QString()), false, true);
  }
  // The bar is named and placed before its visibility is adjusted and the layout restored.
  addToolBar(Qt::TopToolBarArea, simulationMenu);
  slotAdjustUserInterface();
  RestoreLayout();
  document.Reset();
}

cSchematicEditorWindow::~cSchematicEditorWindow()
{
  // Saved in this destructor, while the window's own members and child widgets, the simulation bar
  // among them, still exist.
  SaveLayout();
}

void cSchematicEditorWindow::SetDocument(const ManagedRef& document)
{
  if (!TurnToDocument(document))
    return;
  oDrawing* drawing = GetDrawing();
  if (cObserverManager* observers = drawing->GetObserverManager())
    observers->enabled = true;
  drawing->NotifyObservers(0);
  ResetLookupTables();
  UpdateWindowIcon();
  UpdateReadOnlyBanner();
  ConfigureFirstActiveLayer();
}

void cSchematicEditorWindow::ConfigureFirstActiveLayer()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  cDrawingSettings& settings = drawing->GetSettings();
  uint8_t* flags = settings.GetLayerInfo().flags;
  for (int layer = 1; layer <= 80; ++layer)
    flags[layer] &= uint8_t(~lfUsable);
  for (int layer = 88; layer <= 99; ++layer)
    flags[layer] &= uint8_t(~lfUsable);
  // After the three loops layers 1 to 80 are not usable and 81 to 255 are, 88 to 99 included;
  // entry 0 is not touched.
  for (int layer = 81; layer <= 255; ++layer)
    flags[layer] |= lfUsable;
  constexpr uint8_t shown = lfUsable | lfActive | lfDisplay | lfDisplay2;
  constexpr int NetsLayer = 91;
  // The net layer wins whenever it is fully shown; the drawing's list is searched only otherwise.
  if ((flags[NetsLayer] & shown) == shown) {
    settings.SetCurrentLayer(NetsLayer);
    return;
  }
  int SelectedLayer = -1;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* layer = it.Current(); it.Next())
    if ((flags[layer->GetLayer() & 0xFF] & shown) == shown) {
      SelectedLayer = layer->GetLayer();
      break;
    }
  if (KELVO_ASSERT(SelectedLayer >= 0))
    settings.SetCurrentLayer(SelectedLayer);
}

QString cSchematicEditorWindow::MakeSheetViewKey(const cSheetID& sheet) const
{
  cSheetID key = sheet;
  const oDrawing* drawing = GetDrawing();
  // With number 0 the whole id is replaced, so a module name passed along with it is ignored in
  // favour of the shown sheet's.
  if (key.number == 0 && drawing && drawing->GetCurrentSheet())
    key = drawing->GetCurrentSheet()->GetSheetID();
  const QString module = key.module.isEmpty() ? QString() : key.module + QLatin1Char('@');
  // Sheet 2 of module PSU in /p/a.sch gives "PSU@/p/a.sch:2", and main sheet 2 gives "/p/a.sch:2".
  // The module and the path go in with one arg call, so a percent sign followed by a digit in
  // either is not taken for a place marker.
  return QStringLiteral("%2%3:%1").arg(key.number).arg(module, drawing ? drawing->GetFilePath() : QString());
}

bool cSchematicEditorWindow::GetSheetView(const cSheetID& sheet, int& x1, int& y1, int& x2, int& y2) const
{
  const auto found = sheetViews.constFind(MakeSheetViewKey(sheet));
  // An entry without a positive width counts as no view. The four outputs are left untouched on
  // false.
  if (found == sheetViews.constEnd() || found->x1 >= found->x2)
    return false;
  x1 = found->x1;
  y1 = found->y1;
  x2 = found->x2;
  y2 = found->y2;
  return true;
}

void cSchematicEditorWindow::SaveViewSettings(int x1, int y1, int x2, int y2)
{
  const oDrawing* drawing = GetDrawing();
  // Insert replaces the sheet's earlier entry, so one view is kept per key. Without a current
  // sheet there is no key to store under.
  if (drawing && drawing->GetCurrentSheet())
    sheetViews.insert(MakeSheetViewKey(cSheetID()), tView{x1, y1, x2, y2});
}

void cSchematicEditorWindow::ConnectViewSaving(bool on)
{
  cDrawWindow* canvas = GetDrawWindow();
  if (on)
    connect(canvas, &cDrawWindow::ViewChanged, this, &cSchematicEditorWindow::SaveViewSettings, Qt::UniqueConnection);
  else
    disconnect(canvas, &cDrawWindow::ViewChanged, this, &cSchematicEditorWindow::SaveViewSettings);
}

bool cSchematicEditorWindow::EditSheet(const cSheetID& sheetID, bool record, bool ownStep)
{
  // A module name sends the request to the module's own sheets; below this line only the main
  // sheets matter.
  if (!sheetID.module.isEmpty())
    return EditModuleSheet(sheetID.module, sheetID.number, record, ownStep);
  oDrawing* drawing = GetDrawing();
  oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  if (!schematic)
    return false;
  // Off until ShowSheet turns it on again. Otherwise fitting the new sheet to the window could
  // overwrite its stored view before that view is read.
  ConnectViewSaving(false);
  GetDrawWindow()->RemoveOverlayObject(nullptr);
  const int number = std::max(sheetID.number, 1);
  oSheet* shown = drawing->GetCurrentSheet();
  cUndoHandler* undo = drawing->GetWindowUndoHandler();
  // With three sheets, number 2 finds the second, while 7 gives null and leads to a fourth sheet,
  // not a seventh.
  oSheet* sheet = number <= schematic->GetSheetCount() ? schematic->GetSheet(number) : nullptr;
  if (sheet) {
    if (record && shown) {
      if (ownStep)
        drawing->BeginUndoStep(TR("Edit sheet"));
      if (undo) {
        // One event names the sheet left and the other the sheet entered, so the step holds both
        // ends of the switch.
        undo->AddShowSheetEvent(shown);
        undo->AddShowSheetEvent(sheet);
      }
    } else {
      // No step was begun on this path, so ShowSheet must not end one.
      ownStep = false;
    }
  } else {
    // Any number beyond the last asks for one more sheet.
    if (ownStep)
      drawing->BeginUndoStep(TR("New sheet"));
    if (record && shown && undo)
      undo->AddShowSheetEvent(shown);
    sheet = new oSheet(nullptr);
    if (record) {
      // The sheet must be in the schematic before the event that shows it is recorded.
      drawing->AddObject(sheet, schematic, nullptr);
      if (undo)
        undo->AddShowSheetEvent(sheet);
    } else {
      SchematicWindowDetail::AddUnrecorded(drawing, sheet, schematic);
    }
  }
  return ShowSheet(sheet, ownStep);
}

bool cSchematicEditorWindow::EditModuleSheet(const QString& moduleName, int number, bool record, bool ownStep)
{
  oDrawing* drawing = GetDrawing();
  oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  if (!schematic || moduleName.isEmpty())
    return false;
  ConnectViewSaving(false);
  GetDrawWindow()->RemoveOverlayObject(nullptr);
  oModule* module = schematic->FindModule(moduleName);
  if (!module) {
    // Despite its name this is true when the module must not be made. Restoring refuses without a
    // dialog, a running script agrees without one, and otherwise any answer but Yes refuses.
    const bool asked = IsRestoring() || (!IsScriptRunning() &&
                                         ShowMessage(mkWarning | mbYes | mbNo,
                                                     TR("Create new module '%1'?").arg(moduleName)) != mbYes);
    if (asked) {
      // This exit does not reach ShowSheet, so saving is resumed here; without it the sheet still
      // shown would stop recording its view.
      ConnectViewSaving(true);
      return false;
    }
    // A module on its own is no change the undo log could take back.
    module = new oModule(schematic);
    QString name = moduleName;
    // A request for "PSU.mod" makes a module named PSU; the ending is matched in any case.
    if (name.endsWith(QLatin1String(".mod"), Qt::CaseInsensitive))
      name.chop(4);
    module->SetName(name);
    SchematicWindowDetail::AddUnrecorded(drawing, module, schematic);
  }
  const int wanted = std::max(number, 1);
  oSheet* shown = drawing->GetCurrentSheet();
  cUndoHandler* undo = drawing->GetWindowUndoHandler();
  // A module made just above has no sheets yet, so it takes the branch that creates one.
  oSheet* sheet = wanted <= module->GetSheetCount() ? module->GetSheet(wanted) : nullptr;
  if (sheet) {
    if (record && shown) {
      if (ownStep)
        drawing->BeginUndoStep(TR("Edit sheet (from module)"));
      if (undo) {
        undo->AddShowSheetEvent(shown);
        undo->AddShowSheetEvent(sheet);
      }
    } else {
      ownStep = false;
    }
  } else {
    if (ownStep)
      drawing->BeginUndoStep(TR("New sheet"));
    sheet = new oSheet(nullptr);
    if (record) {
      drawing->AddObject(sheet, module, nullptr);
      if (undo)
        undo->AddShowSheetEvent(sheet);
    } else {
      SchematicWindowDetail::AddUnrecorded(drawing, sheet, module);
    }
  }
  return ShowSheet(sheet, ownStep);
}

// Needs a sheet that is already in the drawing, and ownStep true only if the caller has begun an
// undo step.
bool cSchematicEditorWindow::ShowSheet(oSheet* sheet, bool ownStep)
{
  oDrawing* drawing = GetDrawing();
  // Closed before the window changes, so that the step holds just what the callers put into it.
  if (ownStep)
    drawing->EndUndoStep();
  // The current object changes before the announcements, so that listeners asking the drawing for
  // its sheet get the new one.
  drawing->SetCurrentObject(sheet);
  EmitSheetOrganisation(SheetShown, cSheetID(), sheet->GetSheetID());
  EmitVariantOrganisation();
  UpdateWindowIcon();
  cDrawWindow* canvas = GetDrawWindow();
  canvas->FitDrawing(IsRestoring());
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  // A sheet seen before comes back as it was last shown.
  if (!IsRestoring() && GetSheetView(sheet->GetSheetID(), x1, y1, x2, y2)) {
    // SetViewArea takes both x values and then both y values, unlike GetSheetView, which goes
    // corner by corner.
    canvas->SetViewArea(x1, x2, y1, y2);
  }
  canvas->Redraw(!IsRestoring());
  // Only from here on do view changes belong to the new sheet.
  ConnectViewSaving(true);
  return true;
}

void cSchematicEditorWindow::slotToggleSimulationMenu(bool Checked)
{
  // slotAdjustSchUserInterface reads the same key; the two must stay equal.
  ToggleViewAction(Checked, "Simulation.ShowMenu");
}

void cSchematicEditorWindow::slotAdjustSchUserInterface()
{
  ShowBar(simulationMenu, KelvoRc.GetInt(QStringLiteral("Simulation.ShowMenu"), 1, true) != 0);
}

void cSchematicEditorWindow::ReplaySheetSwitch(const cSheetID& sheet)
{
  // Replaying never makes a sheet: a switch to one that is gone is left out.
  const oDrawing* drawing = GetDrawing();
  const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  // With record false and the sheet known to exist, EditSheet neither adds events nor opens a
  // step, so a replay does not write into the log it is played from.
  if (schematic && sheet.number >= 1 && schematic->GetSheetByID(sheet))
    EditSheet(sheet, false, true);
}

bool cSchematicEditorWindow::slotSelectNext(bool Forward)
{
  const oDrawing* drawing = GetDrawing();
  const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  if (!schematic)
    return false;
  const std::vector<oSheet*> sheets = schematic->GetAllSheets();
  const auto at = std::find(sheets.begin(), sheets.end(), drawing->GetCurrentSheet());
  // Position counts from 1, with 0 for a shown sheet that is not in the list. With the second of
  // three sheets shown it is 2: forward gives index 2, the third sheet, and backward index 0, the
  // first. From position 0, forward goes to the first sheet and backward gives -2, which is
  // refused.
  const int position = at == sheets.end() ? 0 : int(at - sheets.begin()) + 1;
  const int index = Forward ? position : position - 2;
  if (index < 0 || index >= int(sheets.size()))
    return false;
  // Unlike a replay, this switch is recorded as an undo step of its own.
  return EditSheet(sheets[size_t(index)]->GetSheetID(), true, true);
}

void cSchematicEditorWindow::UpdateWindowIcon()
{
  const bool block = IsEditedForDesignBlock(GetDrawing());
  setWindowIcon(GetSvgIcon(block ? QStringLiteral("Dbl") : QStringLiteral("Sch")));
  UpdateTitle();
}

// ---- Library ----

cLibraryEditorWindow::cLibraryEditorWindow(ManagedRef document, bool checkForUpdates)
  : cEditorWindow(wkLibrary), checkForUpdates(checkForUpdates)
{
  // Made before the connections below, which use it as their sender.
  assetUpdateManager = new cAssetUpdateManager(this);
  cEditorWindowCore* core = GetCore();
  connect(core, &cEditorWindowCore::DeviceSetUpdateRequested, this,
          qOverload<oDeviceSet*>(&cLibraryEditorWindow::UpdateAsset));
  connect(core, &cEditorWindowCore::PackageUpdateRequested, this,
          qOverload<oPackage*>(&cLibraryEditorWindow::UpdateAsset));
  connect(core, &cEditorWindowCore::Package3dUpdateRequested, this,
          qOverload<oPackage3d*>(&cLibraryEditorWindow::UpdateAsset));
  connect(core, &cEditorWindowCore::SymbolUpdateRequested, this,
          qOverload<oSymbol*>(&cLibraryEditorWindow::UpdateAsset));
  // The signal carries three values and the slot takes two; Qt drops the last one, the read-only
  // state. The connection has to exist before SetDocument, which emits the signal through
  // EmitManagedState.
  connect(this, qOverload<bool, bool, bool>(&cEditorWindow::IsManagedChanged), this,
          &cLibraryEditorWindow::slotShowNewVersionTip);
  // With the window as context object, the lambda is disconnected when the window goes. The
  // drawing is looked up on each call, since it may have changed or be absent by then.
  connect(assetUpdateManager, &cAssetUpdateManager::AssetUpdated, this, [this] {
    if (oLibrary* library = GetDrawing() ? GetDrawing()->GetLibrary() : nullptr)
      GetCore()->FillLibraryLists(library);
  });
  connect(assetUpdateManager, &cAssetUpdateManager::NotifyUpdateInformation, this,
          [](const QString& info) { ShowStatusMessage(info); });
  if (document) {
    SetDocument(document);
    slotAdjustUserInterface();
    if (oLibrary* library = GetDrawing() ? GetDrawing()->GetLibrary() : nullptr)
      GetCore()->FillLibraryLists(library);
    if (const oDrawing* drawing = GetDrawing()) {
      RequestLibraryAssetData();
      const cFileLocation location = drawing->GetLibraryLocation();
      slotShowNewVersionTip(location.IsManaged(), location.flag != 0);
    }
  }
  RestoreLayout();
  document.Reset();
}

cLibraryEditorWindow::~cLibraryEditorWindow()
{
  // Listeners are told to let go of the device while the window's child widgets still exist; Qt
  // deletes those in the base destructor.
  emit DeviceChanged(nullptr, false);
  SaveLayout();
}

bool cLibraryEditorWindow::IsReadOnly() const
{
  const oDrawing* drawing = GetDrawing();
  // Without a drawing only the resource check decides.
  return IsReadOnlyResource() || (drawing && !drawing->GetLibraryLocation().IsEditable());
}

void cLibraryEditorWindow::SetDocument(const ManagedRef& document)
{
  // Remembered before the base class attaches the document, to tell a new drawing from the one
  // already shown.
  const oDrawing* previous = GetDrawing();
  cBannerNotification* banner = GetCore()->GetBanner();
  // A notice about the library shown before must not stay over the next one; ShowReadOnlyBanner
  // sets a fresh one if needed.
  if (banner->isVisible())
    banner->CloseAction();
  emit StateChange(-1);
  emit DeviceChanged(nullptr, false);
  cEditorWindow::SetDocument(document);
  oDrawing* drawing = GetDrawing();
  // Attaching the same drawing again stops here: the banner and the device view have been reset,
  // but layers, grid and rules are kept.
  if (!drawing || drawing == previous)
    return;
  emit DrawingTypeChanged(4);
  EmitManagedState();
  GetCore()->show(true);
  // With no object open every layer of the library is the editor's.
  uint8_t* flags = drawing->GetSettings().GetLayerInfo().flags;
  for (int layer = 1; layer < 256; ++layer)
    flags[layer] |= lfUsable;
  UpdateTitle();
  ShowReadOnlyBanner();
  drawing->GetSettings().GetGridSnap().SetFromGrid(drawing->GetGrid());
  if (const cDesignRules* rules = drawing->GetDesignRules()) {
    // The rules are copied first, so that the drawing is not handed a reference to the very object
    // it may be replacing.
    const cDesignRules copy(*rules);
    drawing->SetDesignRules(copy, false);
  }
  if (cObserverManager* observers = drawing->GetObserverManager())
    observers->enabled = true;
  drawing->NotifyObservers(0);
  AttachManaged(drawing);
}

void cLibraryEditorWindow::EmitManagedState()
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  const cFileLocation location = drawing->GetLibraryLocation();
  emit IsManagedChanged(location.IsManaged(), location.flag != 0, IsReadOnly());
}

void cLibraryEditorWindow::ShowReadOnlyBanner()
{
  // Only puts the notice up; an editable library leaves the banner as it is.
  if (IsReadOnly())
    GetCore()->GetBanner()->SetMessage(
      TR("Library is opened in read-only mode. Choose File->Save As… to save changes to this document."), false);
}

int cLibraryEditorWindow::SelectPackage3dItems(const QString& id)
{
  int selected = 0;
  cLibListWidget* list = GetCore()->GetList(2);
  // A missing list ends the loop at once and gives 0. Rows of another type fail the cast and are
  // skipped.
  for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
    auto* row = dynamic_cast<cListItemPackage3d*>(list->topLevelItem(i));
    const oPackage3d* package3d = row ? row->GetPackage3d() : nullptr;
    // Compares just the asset id taken from the URN, so several rows can match.
    if (package3d && SplitAssetIdFromUrn(package3d->GetUrn()) == id) {
      row->setSelected(true);
      ++selected;
    }
  }
  return selected;
}

void cLibraryEditorWindow::ResetEditObject()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  // Read before the object is cleared, since the last step depends on it.
  const bool wasEditing = drawing->GetCurrentObject() != nullptr;
  drawing->SetCurrentObject(nullptr);
  cDrawingSettings& settings = drawing->GetSettings();
  settings.SetMode(emLibrary);
  if (cSelectionFilter* filter = settings.GetSelectionFilter().data())
    filter->SetTypes(settings.GetDefaultSelectionTypes());
  // Steps made on the closed object can no longer be undone after this.
  GetDrawWindow()->GetUndoHandler().Clear(false);
  UpdateTitle();
  emit StateChange(-1);
  emit DeviceChanged(nullptr, false);
  emit DrawingTypeChanged(4);
  GetCore()->show(true);
  slotRefreshEditorWindowCoreLists();
  // The script runs only when an object was really closed, not when the library was already
  // showing or a window state is being restored.
  if (wasEditing && !IsRestoring())
    RunStartupScript();
}
