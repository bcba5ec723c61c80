// The library editor's handling of its objects: opening a device set, footprint or
// symbol for editing (creating it first when asked to), stepping to the next or
// previous object of the same kind, and the confirmed removal of library objects.
#include "editor/editorwindow.h"

#include "commands/d_grid.h"
#include "commands/scriptreader.h"
#include "commands/undo.h"
#include "Document/DocumentSelection.h"
#include "editor/assetpreviewwidget.h"
#include "editor/drawwindow.h"
#include "editor/editorwindowcore.h"
#include "editor/editorwindows.h"
#include "editor/windowfiles.h"
#include "geometry/gridsnap.h"
#include "geometry/nametable.h"
#include "kelvorc.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/o_any.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_multip.h"
#include "model/o_symbol.h"
#include "settings.h"
#include "texttools.h"
#include "u_ctrl/commandpopup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace LibraryEditing {

// What differs between the three kinds of object the library editor opens.
struct tKind {
  int mode;             // the editor mode mask of the command table
  int state;            // the value of StateChange
  int popup;            // the window's EDIT pop-up of the kind
  int defaultLayer;
  bool boardGrid;       // the board's default grid, else the schematic's
  const char* palette;  // settings keys of the canvas
  const char* cursor;
  // Layers 88 to 99 belong to footprints only, 1 to 80 to footprints and the board.
  bool IsEditorLayer(int layer) const
  {
    if (mode == emFootprint)
      return layer >= 1 && !(layer >= 88 && layer <= 99);
    return layer >= 81;
  }
};

const tKind DeviceSetKind{emDeviceSet, 2, 2, 94, false, "Sch.Palette", "Sch.LargeCursor"};
const tKind FootprintKind{emFootprint, 1, 3, 21, true, "Brd.Palette", "Brd.LargeCursor"};
const tKind SymbolKind{emSymbol, 0, 4, 94, false, "Sch.Palette", "Sch.LargeCursor"};

} // namespace LibraryEditing

using namespace LibraryEditing;

namespace {

// The opening steps the three kinds share. find looks the name up, make creates the
// object with its name, ofKind tells whether the drawing already edits one of this kind.
bool OpenLibraryObject(cEditorWindow* window, const tKind& kind, const QString& name, const QString& question,
                       const std::function<oAny*(oLibrary*)>& find, const std::function<oAny*()>& make,
                       const std::function<bool(const oDrawing*)>& ofKind)
{
  oDrawing* drawing = window->GetDrawing();
  oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  if (!library)
    return false;
  const bool previousKindMatches = ofKind(drawing);
  cDrawingSettings& settings = drawing->GetSettings();
  const bool unasked = window->TakeCreateUnasked();
  oAny* object = find(library);
  if (!object) {
    if (!unasked && !window->IsRestoring() && !IsScriptRunning() &&
        ShowMessage(mkWarning | mbYes | mbNo, question.arg(name)) != mbYes)
      return false;
    object = make();
    // The undo history goes below; the step only keeps the log in order meanwhile.
    drawing->BeginUndoStep(QString());
    library->Add(object);
    drawing->EndUndoStep();
    // A new device set has only its unnamed variant; one opened again keeps the variant
    // chosen before.
    if (kind.mode == emDeviceSet)
      settings.currentDeviceName = QString();
  }
  // The device set shows its symbols and footprints anew: every cached box goes.
  if (kind.mode == emDeviceSet)
    ++BoxStamp;
  drawing->SetCurrentObject(object);

  uint8_t* flags = settings.GetLayerInfo().flags;
  for (int layer = 1; layer < 256; ++layer) {
    if (layer <= 80 || (layer >= 88 && layer <= 99))
      flags[layer] &= uint8_t(~lfUsable);
    if (kind.IsEditorLayer(layer))
      flags[layer] |= lfUsable;
  }

  cDrawWindow* canvas = window->GetDrawWindow();
  canvas->GetUndoHandler().Clear(false);
  ResetLookupTables();
  window->UpdateTitle();
  if (cMenuCommandPopup* popup = window->GetCommandPopup(kind.popup))
    popup->AddAlias(object->GetName(), QString());

  emit window->StateChange(-1);
  emit window->DeviceChanged(object, true);
  emit window->StateChange(kind.state);
  if (kind.mode == emDeviceSet)
    emit window->DrawingTypeChanged(kind.mode);
  window->GetCore()->show(false);

  settings.SetMode(kind.mode);
  if (cSelectionFilter* filter = settings.GetSelectionFilter().data())
    filter->SetTypes(settings.GetDefaultSelectionTypes());
  if (kind.mode != emDeviceSet)
    emit window->DrawingTypeChanged(kind.mode);

  if (!window->IsRestoring() && !previousKindMatches) {
    if (!IsScriptRunning()) {
      GridSettings::CopyValues(drawing->GetGrid(), kind.boardGrid ? MakeBoardDefaultGrid() : MakeSchematicDefaultGrid());
    }
    settings.SetCurrentLayer(kind.defaultLayer);
    if (!window->IsReplayingLibrarySwitch())
      window->RunStartupScript();
  }
  // A current layer this kind does not use (one a project file gave before the kind
  // was known) would put what the next command draws where the reader refuses it.
  const int current = settings.GetCurrentLayer();
  if (!kind.IsEditorLayer(current) || current > 255)
    settings.SetCurrentLayer(kind.defaultLayer);

  canvas->SetPaletteType(KelvoRc.GetInt(QLatin1String(kind.palette), 1, true));
  canvas->SetLargeCursor(KelvoRc.GetInt(QLatin1String(kind.cursor), 0, true) != 0);
  settings.GetGridSnap().SetFromGrid(drawing->GetGrid());
  // The canvas still shows the object opened before: the new one is shown whole.
  canvas->FitDrawing(window->IsRestoring());
  canvas->Redraw(true);
  window->ShowGridCoordinates();
  return true;
}

} // namespace

bool cEditorWindow::EditDeviceSet(QString name)
{
  return OpenLibraryObject(
    this, DeviceSetKind, name, TR("Create new device '%1'?"),
    [&](oLibrary* library) -> oAny* { return library->FindDeviceSet(name); },
    [&]() -> oAny* {
      auto* deviceSet = new oDeviceSet();
      deviceSet->SetName(name);
      auto* device = new oDevice(deviceSet);
      device->SetName(QString());
      deviceSet->Add(device);
      return deviceSet;
    },
    [](const oDrawing* drawing) { return drawing->GetCurrentDeviceSet() != nullptr; });
}

bool cEditorWindow::EditFootprint(QString name)
{
  return OpenLibraryObject(
    this, FootprintKind, name, TR("Create new footprint '%1'?"),
    [&](oLibrary* library) -> oAny* { return library->FindPackage(name); },
    [&]() -> oAny* {
      auto* package = new oPackage();
      package->SetName(name);
      return package;
    },
    [](const oDrawing* drawing) { return drawing->GetCurrentPackage() != nullptr; });
}

bool cEditorWindow::EditSymbol(QString name)
{
  return OpenLibraryObject(
    this, SymbolKind, name, TR("Create new symbol '%1'?"),
    [&](oLibrary* library) -> oAny* { return library->FindSymbol(name); },
    [&]() -> oAny* {
      auto* symbol = new oSymbol();
      symbol->SetName(name);
      return symbol;
    },
    [](const oDrawing* drawing) { return drawing->GetCurrentSymbol() != nullptr; });
}

void cEditorWindow::ReplayLibraryObjectSwitch(oAny* object)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetLibrary() || drawing->GetCurrentObject() == object)
    return;
  cUndoHandler& log = GetDrawWindow()->GetUndoHandler();
  const bool locked = log.IsLocked();
  // The step being undone or redone stays in the history. The object opens as EDIT
  // opens it, with the grid and layer of its kind, but no start-up script runs in the
  // middle of the step.
  log.SetLocked(true);
  m_replayingLibrarySwitch = true;
  if (!object) {
    const bool restoring = IsRestoring();
    SetRestoring(true);
    ResetEditObject();
    SetRestoring(restoring);
  } else if (object->ToDeviceSet()) {
    EditDeviceSet(object->GetName());
  } else if (object->ToPackage()) {
    EditFootprint(object->GetName());
  } else if (object->ToSymbol()) {
    EditSymbol(object->GetName());
  }
  m_replayingLibrarySwitch = false;
  log.SetLocked(locked);
  slotRefreshEditorWindowCoreLists();
}

bool cEditorWindow::SelectNextLibraryObject(bool Forward)
{
  oDrawing* drawing = GetDrawing();
  oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  const oAny* current = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!library || !current)
    return false;
  QStringList names;
  bool (cEditorWindow::*open)(QString) = nullptr;
  if (current->ToDeviceSet()) {
    for (const oDeviceSet* deviceSet : library->GetDeviceSets())
      names << deviceSet->GetName();
    open = &cEditorWindow::EditDeviceSet;
  } else if (current->ToPackage()) {
    for (const oPackage* package : library->GetPackages())
      names << package->GetName();
    open = &cEditorWindow::EditFootprint;
  } else if (current->ToSymbol()) {
    for (const oSymbol* symbol : library->GetSymbols())
      names << symbol->GetName();
    open = &cEditorWindow::EditSymbol;
  } else {
    return false;
  }
  names = SortNaturallyUnique(names);
  const int position = names.indexOf(current->GetName());
  // A name not in the list steps forward to the first and backward to nothing.
  const int index = position < 0 ? (Forward ? 0 : -1) : position + (Forward ? 1 : -1);
  if (index < 0 || index >= names.size())
    return false;
  return (this->*open)(names.at(index));
}

bool cEditorWindow::RemoveLibraryObjects(const QString& extension, const QList<oAny*>& objects, const QString& kind,
                                         const QString& kindPlural)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || objects.isEmpty())
    return false;
  const QString question = objects.size() == 1
                             ? TR("Remove %1 %2?").arg(kind, objects.first()->GetName() + extension)
                             : TR("Remove all the selected %1?").arg(kindPlural);
  if (ShowMessage(mkWarning | mbYes | mbNo, question) != mbYes)
    return false;
  drawing->BeginUndoStep(QString());
  for (oAny* object : objects)
    if (oAny* owner = object->Parent())
      owner->RemoveChild(object);
  drawing->EndUndoStep();
  // The removed objects live on only in the undo log, which is cleared below: the
  // window must not go on editing one of them.
  if (objects.contains(drawing->GetCurrentObject())) {
    ResetEditObject();
    if (objects.contains(drawing->GetCurrentObject()))
      drawing->SetCurrentObject(nullptr);
  }
  // A removal cannot be undone: what refers to the objects by name elsewhere would
  // not follow them back.
  if (cUndoHandler* undo = drawing->GetWindowUndoHandler()) {
    undo->Clear(false);
    undo->UpdateUndoState(2);
  }
  slotRefreshEditorWindowCore(false);
  slotRefreshEditorWindowCoreLists();
  m_canvas->Redraw(true);
  return true;
}

void cEditorWindow::slotRefreshEditorWindowCoreLists()
{
  if (cAssetPreviewWidget* preview = m_core->GetPreview())
    preview->Clear();
  if (!m_core->GetDeviceDisplay())
    return;
  auto* window = qobject_cast<cLibraryEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  if (library && drawing->GetRootObject() == library)
    window->GetCore()->FillLibraryLists(library);
}

void cEditorWindow::slotUpdateLists()
{
  if (!GetDrawing())
    return;
  ResetEditObject();
  slotRefreshEditorWindowCoreLists();
}
