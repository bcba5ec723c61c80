/*
 * Keeps the fly-out's picture, board figures and drill table in step with the edited board. Editor
 * notifications end in BoardEditEvent, which marks the data dirty and, while the fly-out is live
 * and visible, has flyOutsInterface update its state and clears the mark again. Clearing the mark
 * is what refills the tables, through a BoardDataDirtyChanged slot; the picture is redrawn
 * separately, on designChanged. Chosen colours travel as signals to flyOutsInterface, the board's
 * present ones being only the dialogs' starting point. In manual mode or while hidden, an edit
 * just leaves the mark set.
 */
#include "cam_ui/mfgflyout.h"

#include "cam_ui/boardpropertiesmodel.h"
#include "cam_ui/flyoutsinterface.h"
#include "cam_ui/mainwindow.h"
#include "cam_ui/mfgpreviewcolors.h"
#include "cam_ui/processor/drillcollector.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "legacyobserverhelper.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "routing/d_interactiveroute.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

// The order counts: the collector and both models exist before Connect, whose slots use them, and
// SetUpdateType comes after it, so that the change from manual to live reaches the check box.
// While the fly-out is still hidden, BoardEditEvent leaves the data dirty and the first showEvent
// does the filling.
cManufacturingFlyOut::cManufacturingFlyOut(cEditorWindow* window)
    : ManufacturingFlyOutWidget(window), editorWindow(window)
{
  drawWindow = window->GetDrawWindow();
  drillCollector.reset(new cDrillCollector(window->GetDrawing()));
  flyOutsInterface = new cFlyOutsInterface(window, this);
  SetBoardDataDirty(true);

  setObjectName(QStringLiteral("ManufacturingFlyOut"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::NoDropShadowWindowHint);
  SetStatusText(TR("Initializing preview..."));
  boardPropertiesModel = new cBoardPropertiesModel(drillCollector.get(), this);
  BoardTableView()->setModel(boardPropertiesModel);
  BoardTableView()->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  drillTableModel = new QStandardItemModel(this);
  // setModel gives the view a new selection model, so it has to come before ConnectDrills, which
  // connects to that selection model's signals.
  DrillsTableView()->setModel(drillTableModel);
  // Reads the options once now, so that the first filling of the table has its kinds and
  // tolerance; later only the update action reads them.
  UpdateDrillTableProperties();
  resize(minimumSize());

  Connect();
  flyOutsInterface->start();
  SetPreviewBackgroundColor(cMfgPreviewColors::DefaultBackgroundColor());
  // Walking through drills is for the SHOW command.
  SetDrillNavigationEnabled(false);
  SetUpdateType(MfgUpdateLive);
  BoardEditEvent(true);
}

cManufacturingFlyOut::~cManufacturingFlyOut()
{
  // Qt cuts the connections to this object only in the QObject destructor, after the members of
  // this class are gone. A notification in between would run a lambda on destroyed members, so the
  // held connections are cut first.
  for (const QMetaObject::Connection& connection : heldConnections)
    disconnect(connection);
  // The canvas must not keep drawing the container that goes with this window.
  if (drawWindow && installedHighlight && drawWindow->GetPseudoObject() == installedHighlight)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, true);
  drillCollector.reset();
  drillHighlight.ClearDrills();
}

void cManufacturingFlyOut::Connect()
{
  cLegacyObserverHelper* notifier = GetSettingsObserver();
  // Only edits in this fly-out's own canvas count. The highlight is dropped before the refresh
  // because it may point at objects the edit has removed.
  heldConnections << connect(notifier, &cLegacyObserverHelper::InformMod, this, [this](const oAny* source) {
    if (!source || !drawWindow || source->GetDrawWindow() != drawWindow)
      return;
    DropStaleDrillHighlight();
    BoardEditEvent(true);
  });
  // A null drawing does not mark the data dirty, yet BoardEditEvent still lets a live, visible
  // fly-out update its picture.
  heldConnections << connect(notifier, &cLegacyObserverHelper::RatsnestFinished, this,
                             [this](const oDrawing* drawing) { BoardEditEvent(drawing != nullptr); });
  connect(notifier, &cLegacyObserverHelper::EditorWindowDrawingChanged, this,
          [this](const cEditorWindow* window, const oDrawing*) {
            if (window == editorWindow)
              DropStaleDrillHighlight();
            BoardEditEvent(window != nullptr);
          });
  connect(CamExporterAction(), &QAction::triggered, this, [this]() {
    emit editorWindow->RunCommand(QStringLiteral("MANUFACTURING CAM"));
    hide();
  });
  connect(ExportImageAction(), &QAction::triggered, this, &cManufacturingFlyOut::ExportImage);
  connect(ExportDxfAction(), &QAction::triggered, this, &cManufacturingFlyOut::ExportDxf);
  // The refill happens on the change from dirty to clean, so BoardEditEvent must have the
  // collector on the right drawing before it clears the mark.
  connect(this, &cManufacturingFlyOut::BoardDataDirtyChanged, this, [this](bool dirty) {
    if (dirty)
      return;
    const cMfgPreviewColors* colours = GetPreviewColors();
    SetPreviewBackgroundColor(colours ? colours->GetBackgroundColor()
                                      : cMfgPreviewColors::DefaultBackgroundColor());
    UpdateInfoTable();
    UpdateDrillTable();
  });
  // Success empties the status line, which also removes a "Loading preview..." left by
  // PreviewUpdating. The interface's own message is not shown.
  heldConnections << connect(
      flyOutsInterface, &cFlyOutsInterface::PreviewResultStateChanged, this,
      [this](bool success, const QString&) { SetStatusText(success ? QString() : TR("Preview error")); });
  connect(flyOutsInterface, &cFlyOutsInterface::PreviewUpdating, this,
          [this]() { SetStatusText(TR("Loading preview...")); });
  connect(TopSideAction(), &QAction::triggered, flyOutsInterface,
          [this]() { flyOutsInterface->SetPreviewMode(PreviewTop); });
  connect(BottomSideAction(), &QAction::triggered, flyOutsInterface,
          [this]() { flyOutsInterface->SetPreviewMode(PreviewBottom); });
  connect(DrillsAction(), &QAction::triggered, flyOutsInterface,
          [this]() { flyOutsInterface->SetPreviewMode(PreviewDrills); });
  // Both slots hang on the same action and Qt calls them in the order they were connected: the
  // options are read first, then the table is filled with them. Swapped, the table would show the
  // previous options.
  connect(UpdateDrillTablePropertiesAction(), &QAction::triggered, this,
          &cManufacturingFlyOut::UpdateDrillTableProperties);
  connect(UpdateDrillTablePropertiesAction(), &QAction::triggered, this,
          &cManufacturingFlyOut::UpdateDrillTable);
  ConnectDrills();
  // The action's checked state arrives as NoFileDialog. An action that is not checkable sends
  // false, so the user is asked for a file, whatever default the export method declares.
  connect(ExportDrillTableJsonAction(), &QAction::triggered, this,
          [this](bool checked) { ExportDrillTableJson(checked); });
  connect(ExportDrillTableCsvAction(), &QAction::triggered, this,
          [this](bool checked) { ExportDrillTableCsv(checked); });
  // The box and updateType set each other. The circle ends because SetUpdateType returns on an
  // equal value and setChecked emits nothing when the state stays the same.
  connect(this, &cManufacturingFlyOut::UpdateTypeChanged, this, [this](MfgUpdateType, MfgUpdateType now) {
    LiveUpdateCheckBox()->setChecked(now == MfgUpdateLive);
  });
  connect(LiveUpdateCheckBox(), &QCheckBox::stateChanged, this,
          [this](int state) { SetUpdateType(state == Qt::Checked ? MfgUpdateLive : MfgUpdateManual); });
  // Edits made in manual mode were only marked, so the switch to live catches up at once if the
  // fly-out is visible.
  connect(this, &cManufacturingFlyOut::UpdateTypeChanged, this, [this](MfgUpdateType, MfgUpdateType now) {
    if (now == MfgUpdateLive)
      BoardEditEvent(true);
  });
  connect(this, &cManufacturingFlyOut::BoardDataDirtyChanged, this,
          [this](bool dirty) { SetOutOfDateText(dirty ? TR("<i>(out-of-date)</i>") : QString()); });
  connect(this, &ManufacturingFlyOutWidget::SoldermaskColorChanged, flyOutsInterface,
          &cFlyOutsInterface::SetSoldermaskColor);
  connect(this, &ManufacturingFlyOutWidget::SilkscreenColorChanged, flyOutsInterface,
          &cFlyOutsInterface::SetSilkscreenColor);
  connect(this, &ManufacturingFlyOutWidget::CopperColorChanged, flyOutsInterface,
          &cFlyOutsInterface::SetCopperColor);
  connect(this, &ManufacturingFlyOutWidget::SubstrateColorChanged, flyOutsInterface,
          &cFlyOutsInterface::SetSubstrateColor);
  // A new background goes two ways: to the view around the picture here, and to the interface in
  // the next connection.
  connect(this, &ManufacturingFlyOutWidget::BackgroundColorChanged, this,
          &ManufacturingFlyOutWidget::SetPreviewBackgroundColor);
  connect(this, &ManufacturingFlyOutWidget::BackgroundColorChanged, flyOutsInterface,
          &cFlyOutsInterface::SetBackgroundColor);
  connect(this, &ManufacturingFlyOutWidget::PreviewImageSizeChanged, flyOutsInterface,
          &cFlyOutsInterface::SetPreviewSize);
  connect(flyOutsInterface, &cFlyOutsInterface::designChanged, this, &cManufacturingFlyOut::ShowPreview);
}

// The new picture is in the view before previewUpdated is called.
void cManufacturingFlyOut::ShowPreview()
{
  SetPreviewPixmap(flyOutsInterface->RenderPreview(false));
  flyOutsInterface->previewUpdated();
}

// The flag is stored before the signal goes out, so a slot that asks IsBoardDataDirty gets the new
// answer. Repeated edits while already dirty emit nothing and cost no refill.
void cManufacturingFlyOut::SetBoardDataDirty(bool dirty)
{
  if (dirty == boardDataDirty)
    return;
  boardDataDirty = dirty;
  emit BoardDataDirtyChanged(dirty);
}

// updateType is set before the signal because a slot of it runs BoardEditEvent, which reads the
// field and would otherwise still see manual mode.
void cManufacturingFlyOut::SetUpdateType(MfgUpdateType New)
{
  if (New == updateType)
    return;
  const MfgUpdateType previous = updateType;
  updateType = New;
  emit UpdateTypeChanged(previous, New);
}

// Looks the colours up afresh on each call, since the window's drawing can change; callers fetch
// the pointer when they need it and do not keep it.
cMfgPreviewColors* cManufacturingFlyOut::GetPreviewColors() const
{
  const oDrawing* drawing = editorWindow->GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  return board ? board->GetPreviewColors() : nullptr;
}

// With SetDirty true, a live and visible fly-out goes dirty and clean again within this call, and
// so refills its tables. With false on clean data only the picture's state is updated, since
// SetBoardDataDirty(false) then changes nothing.
void cManufacturingFlyOut::BoardEditEvent(bool SetDirty)
{
  if (SetDirty)
    SetBoardDataDirty(true);
  // Leaving here keeps the mark set, which is how a later showEvent or switch to live knows that
  // the tables need filling.
  if (updateType != MfgUpdateLive || !isVisible())
    return;
  // Every move of a track being routed edits the board: the picture waits for the end.
  if (!dynamic_cast<cCmdInteractiveRoute*>(editorWindow->GetCurrentCommand()))
    flyOutsInterface->UpdateState();
  // Must precede SetBoardDataDirty(false), whose slots read the collector at once. The tables are
  // refreshed even during routing, when the picture waits.
  drillCollector->SetDrawing(editorWindow->GetDrawing());
  SetBoardDataDirty(false);
}

void cManufacturingFlyOut::UpdateInfoTable()
{
  // An empty model has no last row to name, so nothing is announced for it. Otherwise the range
  // covers all rows and columns 0 to 2.
  const int last = boardPropertiesModel->rowCount() - 1;
  if (last >= 0)
    emit boardPropertiesModel->dataChanged(boardPropertiesModel->index(0, 0),
                                           boardPropertiesModel->index(last, 2));
  BoardTableView()->resizeColumnToContents(0);
}

// The caller passes the signal to emit as a member pointer, so one dialog serves all five colours.
// A cancelled dialog returns an invalid colour and nothing is emitted.
void cManufacturingFlyOut::ChooseColor(const QColor& current, const QString& title, bool alpha,
                                       void (ManufacturingFlyOutWidget::*changed)(QColor))
{
  QColorDialog::ColorDialogOptions options = QColorDialog::DontUseNativeDialog;
  if (alpha)
    options |= QColorDialog::ShowAlphaChannel;
  const QColor chosen = QColorDialog::getColor(current, this, title, options);
  if (chosen.isValid())
    emit(this->*changed)(chosen);
}

void cManufacturingFlyOut::ChooseSoldermaskColor()
{
  const cMfgPreviewColors* colours = GetPreviewColors();
  ChooseColor(colours ? colours->GetSoldermaskColor() : cMfgPreviewColors::DefaultSoldermaskColor(),
              TR("Select Soldermask Color"), true, &ManufacturingFlyOutWidget::SoldermaskColorChanged);
}

void cManufacturingFlyOut::ChooseSilkscreenColor()
{
  const cMfgPreviewColors* colours = GetPreviewColors();
  ChooseColor(colours ? colours->GetSilkscreenColor() : cMfgPreviewColors::DefaultSilkscreenColor(),
              TR("Select Silkscreen Color"), false, &ManufacturingFlyOutWidget::SilkscreenColorChanged);
}

void cManufacturingFlyOut::ChooseBackgroundColor()
{
  const cMfgPreviewColors* colours = GetPreviewColors();
  ChooseColor(colours ? colours->GetBackgroundColor() : cMfgPreviewColors::DefaultBackgroundColor(),
              TR("Select Background Color"), true, &ManufacturingFlyOutWidget::BackgroundColorChanged);
}

void cManufacturingFlyOut::ChooseCopperColor()
{
  const cMfgPreviewColors* colours = GetPreviewColors();
  ChooseColor(colours ? colours->GetCopperColor() : cMfgPreviewColors::DefaultCopperColor(),
              TR("Select Copper Color"), false, &ManufacturingFlyOutWidget::CopperColorChanged);
}

void cManufacturingFlyOut::ChooseSubstrateColor()
{
  const cMfgPreviewColors* colours = GetPreviewColors();
  ChooseColor(colours ? colours->GetSubstrateColor() : cMfgPreviewColors::DefaultSubstrateColor(),
              TR("Select Substrate Color"), false, &ManufacturingFlyOutWidget::SubstrateColorChanged);
}

// Without a board there is nothing to reset, so the question is not even asked. Each default goes
// out through the same signal as a chosen colour and takes the same path to the interface.
void cManufacturingFlyOut::SetColorsDefault()
{
  if (!GetPreviewColors())
    return;
  if (ShowMessage(mbYes | mbNo, TR("Reset the Preview display to default colors?")) == mbNo)
    return;
  emit BackgroundColorChanged(cMfgPreviewColors::DefaultBackgroundColor());
  emit CopperColorChanged(cMfgPreviewColors::DefaultCopperColor());
  emit SilkscreenColorChanged(cMfgPreviewColors::DefaultSilkscreenColor());
  emit SoldermaskColorChanged(cMfgPreviewColors::DefaultSoldermaskColor());
  emit SubstrateColorChanged(cMfgPreviewColors::DefaultSubstrateColor());
}

void cManufacturingFlyOut::UpdatePosition()
{
  MainWindow* host = editorWindow->GetSideToolBarHost();
  QToolBar* bar = host ? host->SideToolBar() : nullptr;
  if (!bar)
    return;
  // The fly-out is a top-level window, so move expects screen coordinates. With the bar's corner
  // at (1800, 100) and a frame 400 wide it goes to (1400, 105).
  const QPoint corner = bar->mapToGlobal(QPoint(0, 0));
  move(corner.x() - frameGeometry().width(), corner.y() + 5);
}

// The widget already counts as visible here, so BoardEditEvent passes its visibility test. False
// is enough: edits made while hidden have left the mark set, and an unchanged board keeps its
// tables.
void cManufacturingFlyOut::showEvent(QShowEvent* event)
{
  ManufacturingFlyOutWidget::showEvent(event);
  BoardEditEvent(false);
}

void cManufacturingFlyOut::mousePressEvent(QMouseEvent* event)
{
  pressPosition = event->pos();
  ManufacturingFlyOutWidget::mousePressEvent(event);
}

void cManufacturingFlyOut::mouseMoveEvent(QMouseEvent* event)
{
  // Both positions are relative to the window, which moves along, so their difference is added to
  // the current place. Pressed at (10, 10) and now at (15, 12), a window at (100, 50) goes to
  // (105, 52) and the grabbed point stays under the mouse.
  if (event->buttons() & Qt::LeftButton)
    move(pos() + (event->pos() - pressPosition));
  ManufacturingFlyOutWidget::mouseMoveEvent(event);
}
