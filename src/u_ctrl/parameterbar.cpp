/*
 * Keeps a tool bar in step with the running command by deleting its controls and building them
 * anew when another command has to be shown. Window signals record the request and start a timer;
 * when it fires, Populate compares the request with what is shown, empties the bar and adds the
 * head, the layer box and the sections the command's table record calls for. The Add helpers share
 * the run fields, the current button group and the separator flag, so the order of their calls
 * decides what a button edits and where separators stand.
 */
#include "u_ctrl/parameterbar.h"

#include "commands/commands.h"
#include "commands/scriptreader.h"
#include "controls/iconset.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/primitiv.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "u_ctrl/commandbuttonmenu.h"
#include "u_ctrl/commandpopup.h"
#include "u_ctrl/parameterbuttons.h"
#include "u_ctrl/parametercombobox.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QSize>
#include <QToolButton>
#include <QWidget>

namespace ParameterBarDetail {

enum : int {
  // The code the bar is built for before the first command; no command has it.
  NoCommand = 9,
  // The code of the selection-filter button; no command has it either.
  SelectionFilterCode = 3,
  cmdAttributeCode = 33,
  cmdDisplayCode = 51,
  cmdGridCode = 63,
  // The window's popups by the window's numbering.
  DisplayPopup = 6,
  GridPopup = 7,
  // Drawing types.
  ptBoard = 1,
  ptSchematic = 2,
  ptSymbol = 8,
  ptPackage = 16,
  ptDeviceSet = 32,
};

constexpr int FirstDelayMs = 50;
constexpr int RepeatDelayMs = 200;

void StyleToolButton(QToolButton* button)
{
  const int size = cToolBar::GetSharedIconSize();
  button->setIconSize(QSize(size, size));
  button->setAutoRaise(true);
}

}  // namespace ParameterBarDetail

using namespace ParameterBarDetail;

cParameterBar::cParameterBar(const QString& prefix, QObject* parent, int drawingType, cDrawWindow* canvas)
  : cToolBar(TR("Parameters"), prefix + QStringLiteral("ToolBar.Parameters"), qobject_cast<QWidget*>(parent)),
    canvas(canvas),
    drawingType(drawingType)
{
  if (cEditorWindow* window = qobject_cast<cEditorWindow*>(parent)) {
    connect(window, &cEditorWindow::DrawingTypeChanged, this, &cParameterBar::ChangeDrawingType);
    connect(window, &cEditorWindow::ParameterChanged, this, &cParameterBar::Update);
    connect(window, &cEditorWindow::CommandChanged, this, &cParameterBar::CommandChanged);
    connect(window, &cEditorWindow::LayerVisibilityChanged, this, &cParameterBar::Repopulate);
    connect(window, &cEditorWindow::ParameterChanged, this, &cParameterBar::UpdateToggles);
  }
  rebuildTimer.setSingleShot(true);
  connect(&rebuildTimer, &QTimer::timeout, this, &cParameterBar::Populate);
  Populate();
  installEventFilter(this);
}

cEditorWindow* cParameterBar::GetWindow() const
{
  return qobject_cast<cEditorWindow*>(parentWidget());
}

// ---------------------------------------------------------------------------------
// Scheduling

void cParameterBar::CommandChanged(Events CommandCode)
{
  requestedCommand = int(CommandCode);
  // A burst of changes ends in one build, for the last of them.
  rebuildTimer.setSingleShot(true);
  // The pending state is read before the timer restarts, so a lone change waits 50 ms and one that
  // arrives during the wait puts the build off to 200 ms after itself. Changes at 0 and 30 ms give
  // one build at about 230 ms.
  rebuildTimer.start(rebuildTimer.isActive() ? RepeatDelayMs : FirstDelayMs);
}

void cParameterBar::ChangeDrawingType(int DrawingType)
{
  // The controls of the other type go even while the same command is shown.
  if (DrawingType != drawingType)
    shownCommand = NoCommand;
  // Stored before Populate runs, which reads it for the head, the attribute check and the
  // sections.
  drawingType = DrawingType;
  Populate();
}

void cParameterBar::Repopulate()
{
  // Without this Populate would take the command as already shown and return. If the last request
  // was 0, it also makes the next build fall back to 9, which brings only the head and the layer
  // box.
  shownCommand = NoCommand;
  CommandChanged(Events(requestedCommand));
}

void cParameterBar::Update()
{
  emit UpdateChildren();
}

void cParameterBar::UpdateToggles()
{
  if (IsScriptRunning())
    return;
  const bool shown = IsSelectionFilterVisible(GetWindow());
  for (cCommandButton* button : findChildren<cCommandButton*>())
    if (button->GetCode() == SelectionFilterCode)
      button->setChecked(shown);
}

// ---------------------------------------------------------------------------------
// Building

void cParameterBar::Populate()
{
  // A request for the grid command first unchecks its button and ends there if its controls are
  // already up. A request of 0 means keep what is shown, yet still builds: with 74 shown, 0
  // becomes 74 and the bar is made again. In the constructor 0 becomes 9 the same way. Another
  // command that is already shown ends the call.
  int code = requestedCommand;
  if (gridButton && code == cmdGridCode) {
    gridButton->setChecked(false);
    if (code == shownCommand)
      return;
  } else if (code == 0 && shownCommand != 0) {
    code = shownCommand;
  } else if (code == shownCommand) {
    return;
  }
  shownCommand = code;

  const cCommandTableEntry* record = FindCommandByCode(code);
  oDrawing* drawing = canvas ? canvas->GetDrawing() : nullptr;
  uint32_t mask = 0;
  cDrawingSettings* settings = nullptr;
  if (record && drawing) {
    mask = record->barFlags;
    // In a package (16), for example, 16 & 3 is 0, so the attribute command gets no mask sections
    // there; the head and the layer box are still built.
    if (code == cmdAttributeCode && !(drawingType & (ptBoard | ptSchematic)))
      mask = 0;
    settings = &drawing->GetSettings();
  }

  separatorAdded = false;
  setUpdatesEnabled(false);
  // The loop walks a copy of the action list, so removing from the bar is allowed inside it.
  // Deleting a widget's action deletes the widget too, which also ends the connections made to it.
  for (QAction* action : actions()) {
    removeAction(action);
    delete action;
  }
  // The groups of the last build hold no buttons any more.
  for (QButtonGroup* group : findChildren<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly))
    delete group;
  // These three point at objects deleted just above. The group must be null before the head is
  // built, or AddButton would add to a dead group.
  currentGroup = nullptr;
  gridButton = nullptr;
  layerBox = nullptr;

  PopulateHead();
  AddLayerComboBox(Events(code));
  if (settings)
    PopulateCommandSection(code, *settings);
  if (mask && settings)
    PopulateMaskSections(code, mask, *settings);
  adjustSize();
  setUpdatesEnabled(true);
  ++buildCount;
}

void cParameterBar::PopulateHead()
{
  cEditorWindow* window = GetWindow();
  cCommandButton* display = AddCommandButton(GetSvgIcon(QStringLiteral("Display")), Events(cmdDisplayCode),
                                             TR("Layer Settings"), QString(), QString());
  if (window)
    AttachCommandPopup(display, window->GetCommandPopup(DisplayPopup));
  gridButton = AddCommandButton(GetSvgIcon(QStringLiteral("Grid")), Events(cmdGridCode), TR("Grid"), QString(),
                                QString());
  if (window)
    AttachCommandPopup(gridButton, window->GetCommandPopup(GridPopup));
  if (drawingType & (ptBoard | ptSchematic | ptSymbol | ptPackage)) {
    cCommandButton* filter =
      AddCommandButton(GetSvgIcon(QStringLiteral("Filter")), Events(SelectionFilterCode), TR("Selection Filter"),
                       TR("Selection Filter"), QStringLiteral("set selection_filter toggle"));
    filter->setChecked(IsSelectionFilterVisible(window));
  }
}

cLayerSet cParameterBar::GetAllowedLayers(int code)
{
  cLayerSet layers;
  switch (code) {
  case 31:   // ARC
  case 42:   // CIRCLE
  case 50:   // DIMENSION
  case 73:   // LINE
  case 104:  // POLYGON
  case 118:  // RECT
  case 150:  // TEXT
  case 161:  // WIRE
  case 162:  // WRITE
    // These commands get layers 1 to 255 without the five listed; the default branch, which also
    // serves code 9, offers the same range without gaps.
    layers.InsertRange(1, 255);
    for (int layer : {17, 18, 19, 23, 24})
      layers.Remove(layer);
    break;
  case 112:  // the quick-route commands
  case 113:
  case 114:
  case 115:
  case 128:  // ROUTE, ROUTEDIFF, ROUTEMULTI
  case 129:
  case 130:
    layers.InsertRange(1, 16);
    break;
  case 140:  // SMD
    layers.Insert(1);
    layers.Insert(16);
    break;
  case 145:  // SPLINE
    layers.Insert(20);
    break;
  default:
    layers.InsertRange(1, 255);
    break;
  }
  return layers;
}

void cParameterBar::AddLayerComboBox(Events code)
{
  auto* box = new cParameterComboBox4Layers2(this, canvas, GetAllowedLayers(int(code)), TR("Select layer"));
  // A new current layer may have been made visible: the whole drawing area is drawn
  // anew.
  cDrawWindow* target = canvas;
  // The lambda holds its own copy of the canvas pointer. The box reaches 2000 mm from the origin
  // in each direction, in internal units.
  connect(box, &cParameterComboBox::ParameterSet, this, [target]() {
    if (target)
      target->InvalidateBox(cBox(-2000 * InternalPerMm, -2000 * InternalPerMm, 2000 * InternalPerMm,
                                 2000 * InternalPerMm),
                            true);
  });
  layerBox = box;
  AddLabelledWidget(TR("Layer"), box, true);
}

// ---------------------------------------------------------------------------------
// Helpers

void cParameterBar::NewButtonGroup(bool exclusive)
{
  addSeparator();
  // A separator was just added, but the flag is cleared, so a labelled box after the group's
  // buttons gets a separator of its own.
  separatorAdded = false;
  currentGroup = new QButtonGroup(this);
  currentGroup->setExclusive(exclusive);
}

cParameterButton* cParameterBar::AddFirstButton(const QIcon& icon, int value, const QString& label,
                                                const QString& statusTip, uint8_t size, void* field, int mask)
{
  // These stay in force for each AddButton and AddPushButton that follows until the next run
  // begins, so a forgotten first button would make later ones edit the field of the previous run.
  runField = field;
  runMask = mask;
  runSize = size;
  runLabel = label;
  runStatusTip = statusTip;
  return AddButton(icon, value, label, statusTip);
}

cParameterButton* cParameterBar::AddButton(const QIcon& icon, int value, const QString& label,
                                           const QString& statusTip)
{
  runLabel = label;
  runStatusTip = statusTip;
  auto* button = new cParameterButton(this, icon, value, runSize, runField, runMask, runLabel, runStatusTip);
  StyleToolButton(button);
  if (currentGroup)
    currentGroup->addButton(button);
  addWidget(button);
  return button;
}

cParameterButton* cParameterBar::AddButton(const QIcon& icon, int value, const QString& label, bool keep)
{
  // Pass a QString to reach the other overload: a plain string literal as last argument converts
  // to bool and lands here, as if true had been given.
  return AddButton(icon, value, label, keep ? runStatusTip : label);
}

cParameterButton* cParameterBar::AddPushButton(const QIcon& icon, int value, const QString& label,
                                               const QString& statusTip, bool checkable, bool enabled)
{
  cParameterButton* button = AddButton(icon, value, label, statusTip);
  button->setCheckable(checkable);
  button->setEnabled(enabled);
  return button;
}

cParameterButton* cParameterBar::AddToggleButton(const QIcon& icon, const QString& label, const QString& statusTip,
                                                 uint8_t* field)
{
  // The run's field and size change here but its mask does not, so start a new run with
  // AddFirstButton before adding ordinary buttons after a toggle.
  runField = field;
  runSize = 1;
  auto* button = new cParameterToggleButton(this, icon, field, -1, label, statusTip);
  StyleToolButton(button);
  addWidget(button);
  return button;
}

cCommandButton* cParameterBar::AddCommandButton(const QIcon& icon, Events code, const QString& text,
                                                const QString& statusTip, const QString& commandText)
{
  cCommandButton* button = ::AddCommandButton(this, icon, code, text, statusTip, commandText);
  StyleToolButton(button);
  return button;
}

void cParameterBar::AddLabelledWidget(const QString& label, QWidget* control, bool withLabel)
{
  if (!separatorAdded)
    addSeparator();
  separatorAdded = true;
  if (withLabel)
    addWidget(new QLabel(QLatin1Char(' ') + label + QLatin1Char(':')));
  control->setWindowTitle(label);
  addWidget(control);
}

void cParameterBar::AttachCommandPopup(QToolButton* button, QMenu* menu)
{
  if (!button || !menu)
    return;
  // QToolButton does not take ownership of the menu, so the popup outlives the button and can be
  // attached again at the next build.
  button->setMenu(menu);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(button, &QWidget::customContextMenuRequested, button, &QToolButton::showMenu);
}

int cParameterBar::CountGroupMembers() const
{
  oDrawing* drawing = canvas ? canvas->GetDrawing() : nullptr;
  oAny* group = drawing ? drawing->GetGroup() : nullptr;
  if (!group)
    return 0;
  int members = 0;
  for (cObjectList* list : group->GetChildLists())
    for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
      if (object->GetFlags() & ofAllSelection)
        ++members;
  return members;
}

// ---------------------------------------------------------------------------------
// Keys

bool cParameterBar::eventFilter(QObject* watched, QEvent* event)
{
  // The bar filters its own events, so this also sees keys that a child control ignored and Qt
  // passed up. Both the accept and the true result are needed to keep the key from travelling on
  // to the window.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      event->accept();
      return true;
    }
  }
  return cToolBar::eventFilter(watched, event);
}
