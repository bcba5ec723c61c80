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
#include "model/o_drawin.h"
#include "model/o_sheet.h"
#include "u_ctrl/actionbar.h"
#include "u_ctrl/statusindicators.h"

#include <QStatusBar>

// ---- Board ----

cBoardEditorWindow::cBoardEditorWindow(ManagedRef document) : cEditorWindow(wkBoard)
{
  cDrawWindow* canvas = GetDrawWindow();
  canvas->SetPaletteType(KelvoRc.GetInt(QStringLiteral("Brd.Palette"), 0, true));
  canvas->SetLargeCursor(KelvoRc.GetInt(QStringLiteral("Brd.LargeCursor"), 0, true) != 0);
  slotShowErrorWindow(cCommand::sewHide);
  if (document)
    SetDocument(document);
  autorouterIndicator = new cAutorouterIndicator(this, TR("Autorouter job pending"));
  statusBar()->addPermanentWidget(autorouterIndicator);
  autorouterIndicator->SetState(1);
  RestoreLayout();
  document.Reset();
}

cBoardEditorWindow::~cBoardEditorWindow()
{
  SaveLayout();
}

void cBoardEditorWindow::SetDocument(const ManagedRef& document)
{
  const oDrawing* previous = GetDrawing();
  cEditorWindow::SetDocument(document);
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing == previous)
    return;
  slotShowErrorWindow(cCommand::sewHide);
  EmitVariantOrganisation();
  // The board editor's layers are all but the schematic's.
  cDrawingSettings& settings = drawing->GetSettings();
  uint8_t* flags = settings.GetLayerInfo().flags;
  for (int layer = 0; layer < 256; ++layer) {
    flags[layer] &= uint8_t(~lfUsable);
    if (!SchematicLayers.Contains(layer))
      flags[layer] |= lfUsable;
  }
  constexpr uint8_t usable = lfUsable | lfActive | lfDisplay | lfDisplay2;
  if ((flags[1] & usable) == usable) {
    settings.SetCurrentLayer(1);
  } else {
    // Without a usable top layer the first usable layer of the drawing's list is current.
    int SelectedLayer = -1;
    for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* layer = it.Current(); it.Next())
      if ((flags[layer->GetLayer() & 0xFF] & usable) == usable) {
        SelectedLayer = layer->GetLayer();
        break;
      }
    if (KELVO_ASSERT(SelectedLayer >= 0))
      settings.SetCurrentLayer(SelectedLayer);
  }
  ResetLookupTables();
  UpdateWindowIcon();
  UpdateWindowMenu(true);
  GetDrawWindow()->Redraw(true);
  if (cObserverManager* observers = drawing->GetObserverManager())
    observers->enabled = true;
  drawing->NotifyObservers(0);
}

void cBoardEditorWindow::UpdateWindowIcon()
{
  setWindowIcon(GetSvgIcon(QStringLiteral("Brd")));
  UpdateTitle();
}

// ---- Schematic ----

cSchematicEditorWindow::cSchematicEditorWindow(ManagedRef document, int sheet) : cEditorWindow(wkSchematic)
{
  simulationPopup.setParent(this, simulationPopup.windowFlags());
  simulationPopup.setObjectName(QStringLiteral("Sch.CommandPopup.Simulate"));
  cMenuCommandPopup::Init(&simulationPopup, this, QStringLiteral("Sch.CommandPopup.Simulate"),
                          QStringLiteral("simulation"), true, nullptr, false);
  simulationMenu = new cSimulationMenu(QStringLiteral("Sch."), this, 2);
  simulationMenu->setObjectName(QStringLiteral("SimulationMenu"));
  cDrawWindow* canvas = GetDrawWindow();
  canvas->SetPaletteType(KelvoRc.GetInt(QStringLiteral("Sch.Palette"), 1, true));
  canvas->SetLargeCursor(KelvoRc.GetInt(QStringLiteral("Sch.LargeCursor"), 0, true) != 0);
  canvas->SetGroupAnnotationMode(KelvoRc.GetInt(QStringLiteral("Sch.GroupAnnotations"), 1, true));
  connect(simulationMenu->toggleViewAction(), &QAction::toggled, this,
          &cSchematicEditorWindow::slotToggleSimulationMenu);
  connect(this, &cEditorWindow::AdjustSchUserInterface, this, &cSchematicEditorWindow::slotAdjustSchUserInterface);
  if (document) {
    SetDocument(document);
    if (EditSheet(cSheetID(sheet, QString())) || GetDrawing())
      canvas->FitDrawing(false);
  }
  addToolBar(Qt::TopToolBarArea, simulationMenu);
  slotAdjustUserInterface();
  RestoreLayout();
  document.Reset();
}

cSchematicEditorWindow::~cSchematicEditorWindow()
{
  SaveLayout();
}

void cSchematicEditorWindow::UpdateWindowIcon()
{
  setWindowIcon(GetSvgIcon(QStringLiteral("Sch")));
  UpdateTitle();
}

void cSchematicEditorWindow::slotToggleSimulationMenu(bool Checked)
{
  ToggleViewAction(Checked, "Simulation.ShowMenu");
}

void cSchematicEditorWindow::slotAdjustSchUserInterface()
{
  ShowBar(simulationMenu, KelvoRc.GetInt(QStringLiteral("Simulation.ShowMenu"), 1, true) != 0);
}

// ---- Library ----

cLibraryEditorWindow::cLibraryEditorWindow(ManagedRef document, bool checkForUpdates)
  : cEditorWindow(wkLibrary), checkForUpdates(checkForUpdates)
{
  if (document) {
    SetDocument(document);
    slotAdjustUserInterface();
  }
  RestoreLayout();
  document.Reset();
}

cLibraryEditorWindow::~cLibraryEditorWindow()
{
  emit DeviceChanged(nullptr, false);
  SaveLayout();
}

void cLibraryEditorWindow::SetDocument(const ManagedRef& document)
{
  const oDrawing* previous = GetDrawing();
  cEditorWindow::SetDocument(document);
  if (GetDrawing() && GetDrawing() != previous)
    emit DrawingTypeChanged(4);
}
