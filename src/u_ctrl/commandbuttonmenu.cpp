/*
 * Provides the command button used by the toolbars and the panel that lays such buttons out in
 * rows of at most two. A click runs Command(), which emits the button's text, and that goes to the
 * editor window's slotCommand. The panel is filled from a table filtered twice, by the row's mask
 * and by the command's own editor mask. The window's signals then rebuild it, press the button of
 * the current command or enable buttons. A button with a popup can take over the identity of
 * another command from that popup, so its code may change during its life.
 */
#include "u_ctrl/commandbuttonmenu.h"

#include "commands/bustools.h"
#include "commands/commands.h"
#include "commands/scriptreader.h"
#include "controls/iconset.h"
#include "editor/editorwindow.h"
#include "geometry/busnames.h"
#include "kelvoassert.h"
#include "kelvorc.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSize>
#include <QStringList>
#include <QToolBar>
#include <QWidget>
#include <QWidgetAction>

namespace CommandButtonDetail {

// Drawing types.
enum : int {
  dtBoard = 1,
  dtSchematic = 2,
  dtLibrary = 4,
  dtSymbol = 8,
  dtPackage = 16,
  dtDeviceSet = 32,
  // The sum is 59: type 4, a library with nothing open, is left out, so no table row matches it
  // and Build() treats it apart.
  dtAll = dtBoard | dtSchematic | dtSymbol | dtPackage | dtDeviceSet,
};

// The window's popups by the window's numbering.
enum : int { puNone = -1, puAdd = 0, puReplace = 1, puValue = 5, puBus = 9, puRoute = 10 };

// Status tips that differ by drawing type.
enum eTip : int { tpDefault, tpSame, tpAdd, tpReplace };

// One item of the panel: a button, or a separator when the code is 0. The button is
// made only in the drawing types of the mask (and then only when its command fits).
struct tPanelItem {
  // The mask is only the first filter. A row marked dtAll is still dropped where the command table
  // does not allow the command in the current editor.
  int types;
  // The key for FindCommandByCode(), and later the value by which Update() and SetEnabled() find
  // the button.
  int code;
  // The drawing types in which the button starts a new row.
  int rowTypes;
  const char* label;  // null: the command's name
  bool translate;
  // Chooses the status tip in Build(); where that leaves the tip empty, the button shows the
  // command's description.
  eTip tip;
  // A text here also changes the picture: Build() gives such a row the PasteDbl icon in place of
  // the command's own.
  const char* commandText;  // null: the command's name
  // A window popup number. puBus is handled apart, because that popup also has to be filled with
  // bus names.
  int popup;
  // A label from the command's description instead of its name.
  bool descriptionLabel = false;
};

// The order of the rows is the order on the panel. A command that sits in different places in
// different editors has several rows with separate masks, such as TEXT with 1, 8 | 16 and 2;
// overlapping masks would give an editor two buttons. That is the case for code 97, which boards
// and schematics get both as PASTE and as the design block button, so the two are enabled and
// pressed together.
const tPanelItem PanelItems[] = {
    {dtAll, 67, dtAll, nullptr, false, tpDefault, nullptr, puNone},                   // INFO
    {dtAll, 134, 0, nullptr, false, tpDefault, nullptr, puNone},                      // SHOW
    {dtAll, 64, 0, nullptr, false, tpDefault, nullptr, puNone},                       // GROUP
    {dtAll, 0, 0, nullptr, false, tpDefault, nullptr, puNone},                        //
    {dtAll, 86, dtAll, nullptr, false, tpDefault, nullptr, puNone},                   // MOVE
    {dtAll, 83, 0, nullptr, false, tpDefault, nullptr, puNone},                       // MIRROR
    {dtAll, 127, dtAll, nullptr, false, tpDefault, nullptr, puNone},                  // ROTATE
    {dtAll, 30, 0, nullptr, false, tpDefault, nullptr, puNone},                       // ALIGN
    {dtAll, 0, 0, nullptr, false, tpDefault, nullptr, puNone},                        //
    {dtAll, 47, dtAll, nullptr, false, tpDefault, nullptr, puNone},                   // CUT, classic mode only
    {dtAll, 46, 0, nullptr, false, tpDefault, nullptr, puNone},                       // COPY
    {dtAll, 97, 0, nullptr, false, tpDefault, nullptr, puNone},                       // PASTE
    {dtAll, 48, 0, nullptr, false, tpDefault, nullptr, puNone},                       // DELETE
    {dtAll, 41, 0, nullptr, false, tpDefault, nullptr, puNone},                       // CHANGE
    {dtBoard, 0, 0, nullptr, false, tpDefault, nullptr, puNone},                      //
    {dtAll, 128, dtAll, nullptr, false, tpDefault, nullptr, puRoute, true},           // ROUTE
    {dtAll, 126, 0, nullptr, false, tpDefault, nullptr, puNone},                      // RIPUP
    {dtAll, 58, dtAll, nullptr, false, tpDefault, nullptr, puNone},                   // FANOUT
    {dtAll, 34, 0, "Autorouter", false, tpDefault, nullptr, puNone},                  // AUTO
    {dtAll, 157, dtAll, nullptr, false, tpDefault, nullptr, puNone},                  // VIA
    {dtBoard, 66, 0, nullptr, false, tpDefault, nullptr, puNone},                     // HOLE
    {dtBoard, 104, dtAll, nullptr, false, tpDefault, nullptr, puNone},                // POLYGON
    {dtBoard, 150, 0, nullptr, false, tpDefault, nullptr, puNone},                    // TEXT
    {dtAll, 117, dtAll, nullptr, false, tpDefault, nullptr, puNone},                  // RATSNEST
    {dtAll, 135, 0, nullptr, false, tpDefault, nullptr, puNone},                      // SIGNAL
    {dtBoard, 146, dtAll, nullptr, false, tpDefault, nullptr, puNone},                // SPLIT
    {dtBoard, 84, 0, nullptr, false, tpDefault, nullptr, puNone},                     // MITER
    {dtBoard, 138, dtAll, nullptr, false, tpDefault, nullptr, puNone},                // SLICE
    {dtBoard, 80, 0, nullptr, false, tpDefault, nullptr, puNone},                     // MEANDER
    {dtAll, 0, 0, nullptr, false, tpDefault, nullptr, puNone},                        //
    {dtAll, 94, dtAll, nullptr, false, tpDefault, nullptr, puNone},                   // PAD
    {dtAll, 140, 0, nullptr, false, tpDefault, nullptr, puNone},                      // SMD
    {dtAll, 99, 0, nullptr, false, tpDefault, nullptr, puNone},                       // PIN
    {dtSymbol, 0, 0, nullptr, false, tpDefault, nullptr, puNone},                     //
    {dtSymbol | dtPackage, 73, 0, nullptr, false, tpDefault, nullptr, puNone},        // LINE
    {dtSymbol | dtPackage, 150, 0, nullptr, false, tpDefault, nullptr, puNone},       // TEXT
    {dtPackage, 66, 0, nullptr, false, tpDefault, nullptr, puNone},                   // HOLE
    {dtBoard | dtSchematic, 97, 0, "Add a Design Block", true, tpSame, "paste dbl *", puNone},  // design block
    {dtAll, 28, 0, "Add Part", true, tpAdd, nullptr, puAdd},                          // ADD
    {dtAll, 85, dtAll, nullptr, false, tpDefault, nullptr, puNone},                   // MODULE
    {dtAll, 108, 0, nullptr, false, tpDefault, nullptr, puNone},                      // PORT
    {dtSchematic, 0, 0, nullptr, false, tpDefault, nullptr, puNone},                  //
    {dtAll, 88, dtAll, nullptr, false, tpDefault, nullptr, puNone},                   // NET
    {dtAll, 36, 0, nullptr, false, tpDefault, nullptr, puBus},                        // BUS
    {dtAll, 69, 0, nullptr, false, tpDefault, nullptr, puNone},                       // JUNCTION
    {dtAll, 70, 0, nullptr, false, tpDefault, nullptr, puNone},                       // LABEL
    {dtAll, 0, 0, nullptr, false, tpDefault, nullptr, puNone},                        //
    {dtBoard | dtSchematic, 87, dtAll, nullptr, false, tpDefault, nullptr, puNone},   // NAME
    {dtAll & ~dtDeviceSet, 155, 0, nullptr, false, tpDefault, nullptr, puValue},      // VALUE
    {dtAll, 124, dtAll, "Reposition Attributes", false, tpDefault, nullptr, puNone},  // REPOSITION
    {dtAll, 123, 0, nullptr, false, tpReplace, nullptr, puReplace},                   // REPLACE
    {dtBoard | dtSchematic, 76, dtAll, nullptr, false, tpDefault, nullptr, puNone},   // EDIT3D
    {dtBoard | dtSchematic | dtDeviceSet, 33, 0, nullptr, false, tpDefault, nullptr, puNone},  // ATTRIBUTE
    {dtAll & ~dtBoard, 146, dtAll, nullptr, false, tpDefault, nullptr, puNone},       // SPLIT
    {dtAll & ~dtBoard, 84, 0, nullptr, false, tpDefault, nullptr, puNone},            // MITER
    {dtAll & ~dtBoard, 138, dtAll, nullptr, false, tpDefault, nullptr, puNone},       // SLICE
    {dtDeviceSet, 87, 0, nullptr, false, tpDefault, nullptr, puNone},                 // NAME
    {dtAll, 96, dtSchematic, nullptr, false, tpDefault, nullptr, puNone},             // PAINTROLLER
    {dtAll, 98, 0, nullptr, false, tpDefault, nullptr, puNone},                       // PATTERN
    {dtAll, 74, 0, nullptr, false, tpDefault, nullptr, puNone},                       // LOCK
    {dtAll, 102, 0, nullptr, false, tpDefault, nullptr, puNone},                      // PINSWAP
    {dtAll, 61, 0, nullptr, false, tpDefault, nullptr, puNone},                       // GATESWAP
    {dtAll, 92, 0, nullptr, false, tpDefault, nullptr, puNone},                       // OPTIMIZE
    {dtSymbol | dtPackage, 87, 0, nullptr, false, tpDefault, nullptr, puNone},        // NAME
    {dtAll, 68, 0, nullptr, false, tpDefault, nullptr, puNone},                       // INVOKE
    {dtAll, 0, 0, nullptr, false, tpDefault, nullptr, puNone},                        //
    {dtDeviceSet, 75, dtAll, "Add Model", true, tpDefault, nullptr, puNone},          // ADDMODEL
    {dtDeviceSet, 121, 0, "Remove Model", true, tpDefault, nullptr, puNone},          // REMOVEMODEL
    {dtBoard | dtSchematic, 73, dtAll, nullptr, false, tpDefault, nullptr, puNone},   // LINE
    {dtSchematic, 150, 0, nullptr, false, tpDefault, nullptr, puNone},                // TEXT
    {dtAll, 31, 0, nullptr, false, tpDefault, nullptr, puNone},                       // ARC
    {dtSchematic | dtSymbol | dtPackage, 104, 0, nullptr, false, tpDefault, nullptr, puNone},  // POLYGON
    {dtAll, 42, dtAll, nullptr, false, tpDefault, nullptr, puNone},                   // CIRCLE
    {dtAll, 118, 0, nullptr, false, tpDefault, nullptr, puNone},                      // RECT
    {dtBoard, 145, dtAll, nullptr, false, tpDefault, nullptr, puNone},                // SPLINE
    {dtAll, 0, 0, nullptr, false, tpDefault, nullptr, puNone},                        //
    {dtAll, 79, dtAll, nullptr, false, tpDefault, nullptr, puNone},                   // MARK
    {dtAll, 50, 0, nullptr, false, tpDefault, nullptr, puNone},                       // DIMENSION
    {dtAll, 55, dtAll, "ERC", false, tpDefault, nullptr, puNone},                     // ERC
    {dtAll, 52, 0, "DRC", false, tpDefault, nullptr, puNone},                         // DRC
    {dtAll, 56, 0, nullptr, false, tpDefault, nullptr, puNone},                       // ERRORS
};

const QString& BusPopupKey()
{
  // The common stem of the stored bus entries, which get ".1", ".2" and so on appended. Reading
  // and writing both start from it, so they must go on sharing it.
  static const QString key = QStringLiteral("Sch.CommandPopup.Bus");
  return key;
}

// The name and the recomposed text of a bus text; false when it does not parse.
bool ParseBus(const QString& text, QString& name, QString& composed)
{
  // On failure the two output strings keep their former contents. Callers reuse them from one
  // entry to the next and therefore have to test the result first.
  cBusName bus(text);
  if (!bus.Parse())
    return false;
  name = bus.GetSynonym().toUpper();
  composed = bus.ComposeText(QString(), QString(), QString());
  return true;
}

}  // namespace CommandButtonDetail

using namespace CommandButtonDetail;

// ---------------------------------------------------------------------------------
// The button

cCommandButton::cCommandButton(QWidget* toolBar, const QIcon& icon, Events code, QString label, QString statusTip,
                               QString commandText)
  : code(int(code))
{
  // Empty arguments fall back on the command table: the label and the command text on the
  // command's name, the status tip on its description.
  if (label.isEmpty())
    label = GetCommandName(int(code));
  setIcon(icon);
  setText(label);
  setToolTip(label);
  setStatusTip(statusTip.isEmpty() ? GetCommandDescription(int(code)) : statusTip);
  this->commandText = commandText.isEmpty() ? GetCommandName(int(code)) : commandText;
  Connect(toolBar);
}

cCommandButton::cCommandButton(QWidget* toolBar, const QIcon& icon, int code, QString label, QString statusTip,
                               QObject* receiver, const char* slot)
  : code(code)
{
  // Nothing is looked up in the command table here, as the code may be a pseudo-code that no
  // command has. Empty texts simply stay unset.
  setIcon(icon);
  setText(label);
  if (!label.isEmpty())
    setToolTip(label);
  if (!statusTip.isEmpty())
    setStatusTip(statusTip);
  // With a receiver the button is a plain push button: returning before Connect() leaves it
  // uncheckable and without a command to emit. The connection uses the string form because the
  // slot arrives as SLOT() text.
  if (receiver && slot) {
    connect(this, SIGNAL(clicked()), receiver, slot);
    return;
  }
  Connect(toolBar);
}

void cCommandButton::Connect(QWidget* toolBar)
{
  // Set before the test for an owner, so a button without a window can still be pressed and
  // released.
  setCheckable(true);
  // The toolbar only leads to the window here; it does not become the button's parent until the
  // button is added to it.
  QWidget* owner = toolBar ? toolBar->parentWidget() : nullptr;
  if (!owner)
    return;
  // Command names both a slot without arguments and a signal with the text, so each connection has
  // to pick its overload.
  connect(this, &QToolButton::clicked, this, qOverload<>(&cCommandButton::Command));
  if (auto* editor = qobject_cast<cEditorWindow*>(owner))
    connect(this, qOverload<const QString&>(&cCommandButton::Command), editor, &cEditorWindow::slotCommand);
}

void cCommandButton::Command()
{
  // Qt has already toggled a checkable button when clicked arrives, so a click on a pressed one
  // releases it. Pressing it again keeps the button down when its command is started a second
  // time.
  if (!isChecked())
    setChecked(true);
  emit Command(commandText);
}

void cCommandButton::AdoptCommand(const cCommandTableEntry& record)
{
  // The button changes its code as well as its looks, so from now on it is matched as the new
  // command and a click sends that command's name.
  setIcon(record.icon ? *record.icon : QIcon());
  code = int(record.code);
  commandText = record.GetName();
  setText(QString());
  setToolTip(record.GetDescription());
  setStatusTip(record.GetDescription());
}

cCommandButton* AddCommandButton(QToolBar* toolBar, const QIcon& icon, Events code, const QString& label,
                                 const QString& statusTip, const QString& commandText)
{
  // The toolbar takes ownership in addWidget(). Without a toolbar the button is returned with no
  // parent and belongs to the caller.
  auto* button = new cCommandButton(toolBar, icon, code, label, statusTip, commandText);
  if (toolBar)
    toolBar->addWidget(button);
  return button;
}

cCommandButton* AddSlotButton(QToolBar* toolBar, const QIcon& icon, int code, const QString& label,
                              const QString& statusTip, QObject* receiver, const char* slot)
{
  auto* button = new cCommandButton(toolBar, icon, code, label, statusTip, receiver, slot);
  if (toolBar)
    toolBar->addWidget(button);
  return button;
}

// ---------------------------------------------------------------------------------
// The panel

cCommandButtonMenu::cCommandButtonMenu(const QString& prefix, cEditorWindow* window, int drawingType)
  : cToolBar(TR("Command buttons"), prefix + QStringLiteral("ToolBar.CommandButtons"), window), window(window)
{
  // Rows of two buttons stacked downwards suit a vertical bar, so docking is limited to the left
  // and right sides.
  setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
  setOrientation(Qt::Vertical);
  if (window) {
    connect(window, &cEditorWindow::DrawingTypeChanged, this, &cCommandButtonMenu::ChangeDrawingType);
    connect(window, &cEditorWindow::CommandChanged, this, &cCommandButtonMenu::Update);
    connect(window, &cEditorWindow::EnableButton, this, &cCommandButtonMenu::SetEnabled);
  }
  // The first filling takes the same path as later changes. It relies on the member differing from
  // the argument, as the early return would otherwise leave the panel empty.
  ChangeDrawingType(drawingType);
}

QList<cCommandButton*> cCommandButtonMenu::GetButtons() const
{
  // The search has to go deeper than direct children, because the buttons are children of the row
  // widgets and not of the panel.
  return findChildren<cCommandButton*>();
}

cMenuCommandPopup* cCommandButtonMenu::WindowPopup(int index) const
{
  // puNone is -1 and no popup number, so it is sorted out before the window is asked.
  return window && index != puNone ? window->GetCommandPopup(index) : nullptr;
}

void cCommandButtonMenu::ChangeDrawingType(int DrawingType)
{
  if (DrawingType == drawingType)
    return;
  // Build() and AddPanelButton() filter by this member, so it must hold the new type before they
  // run.
  drawingType = DrawingType;
  setUpdatesEnabled(false);
  // A widget action takes its row, and the row its buttons, with it.
  for (QAction* action : actions()) {
    removeAction(action);
    delete action;
  }
  // The layout it may point to has just been deleted with its row; PlaceButton() would otherwise
  // add to freed memory.
  openRow = nullptr;
  Build();
  // Build() can end on a row with one button. Closing it keeps a button placed later from slipping
  // into that row.
  EndRow(false);
  setUpdatesEnabled(true);
}

void cCommandButtonMenu::Build()
{
  // With nothing open in the library EDIT is the single button offered, and the table is not
  // consulted.
  if (drawingType == dtLibrary) {
    AddPanelButton(cmdEdit, true);
    return;
  }
  // Read at every build, so a changed setting shows when the panel is next filled.
  const bool classic = KelvoRc.GetInt(QStringLiteral("Cmd.Copy.ClassicKelvoMode"), 0, true) != 0;
  for (const tPanelItem& item : PanelItems) {
    if (!(item.types & drawingType))
      continue;
    if (item.code == 0) {
      // A separator also closes a half-filled row. In a board GROUP is the third button of its
      // block, stands alone in its row and is followed by the line.
      EndRow(true);
      continue;
    }
    if (item.code == cmdCut && !classic)
      continue;
    // A description comes before the table's label, and with neither the string stays empty, so
    // that the button uses the command's name.
    QString label;
    if (item.descriptionLabel)
      label = GetCommandDescription(item.code);
    else if (item.label)
      label = item.translate ? Translate(KELVO_SOURCE_FILE, item.label, nullptr) : QLatin1String(item.label);
    QString tip;
    switch (item.tip) {
    case tpDefault:
      break;
    case tpSame:
      tip = label;
      break;
    case tpAdd:
      // A schematic is left out of both tests on purpose of the default: its tip stays empty and
      // the command's description is shown. A board gets "Add an element", the remaining types
      // "Add a symbol".
      if (drawingType == dtBoard)
        tip = TR("Add an element");
      else if (drawingType != dtSchematic)
        tip = TR("Add a symbol");
      break;
    case tpReplace:
      if (drawingType != dtSchematic)
        tip = TR("Replace an element with a different package");
      break;
    }
    const QString text = item.commandText ? QLatin1String(item.commandText) : QString();
    // Declared outside the branch because the pointer below refers to it until AddPanelButton()
    // has returned.
    QIcon designBlock;
    const QIcon* icon = nullptr;
    if (item.commandText) {
      designBlock = GetSvgIcon(QStringLiteral("PasteDbl"));
      icon = &designBlock;
    }
    // The row start can depend on the editor: PAINTROLLER has rowTypes 2, so it opens a new row in
    // a schematic, while in a board it may fill the free place beside the button before it.
    cCommandButton* button = AddPanelButton(item.code, (item.rowTypes & drawingType) != 0, label, tip, text, icon);
    // Null is an ordinary result, for a command that does not belong to this editor. The open row
    // is untouched, so the next button can take the place.
    if (!button)
      continue;
    if (item.popup == puBus)
      SetUpBusPopup(button);
    else if (cMenuCommandPopup* popup = WindowPopup(item.popup))
      AttachPopupToButton(button, popup);
  }
}

void cCommandButtonMenu::SetUpBusPopup(cCommandButton* button)
{
  cMenuCommandPopup* popup = WindowPopup(puBus);
  if (!popup)
    return;
  AttachPopupToButton(button, popup);
  const QStringList keys = KelvoRc.GetList(BusPopupKey());
  QString name;
  QString composed;
  // Without stored entries the default buses are written to the settings and put in the popup in
  // one pass; later builds take the other branch and read them back.
  if (keys.isEmpty()) {
    int n = 0;
    // The buses a new settings store offers.
    for (const tPredefinedBus& bus : DefaultPredefinedBuses()) {
      // Counts entries that fail to parse too, so the keys may have gaps: if the second of three
      // is rejected, ".1" and ".3" are stored.
      ++n;
      if (!ParseBus(bus.busText, name, composed))
        continue;
      KelvoRc.Set(BusPopupKey() + QStringLiteral(".%1").arg(n), name + QLatin1Char(';') + composed);
      popup->AddAlias(name, composed);
    }
    return;
  }
  for (const QString& key : keys) {
    // An entry has the form name;text. The stored name is passed over and derived again from the
    // text, so the two cannot disagree in the popup.
    const QStringList parts = KelvoRc.GetString(BusPopupKey() + key).split(QLatin1Char(';'));
    if (parts.size() < 2)
      continue;
    if (ParseBus(parts.at(1), name, composed))
      popup->AddAlias(name, composed);
  }
}

cCommandButton* cCommandButtonMenu::AddPanelButton(int code, bool startRow, const QString& label,
                                                   const QString& statusTip, const QString& commandText,
                                                   const QIcon* icon)
{
  // The second filter: an unknown code, or a command whose editor mask lacks the current type,
  // yields null before a button is made.
  const cCommandTableEntry* record = FindCommandByCode(code);
  if (!record || !(record->editorMask & drawingType))
    return nullptr;
  // A picture given by the caller wins over the command's own; with neither the icon is empty.
  const QIcon shown = icon ? *icon : record->icon ? *record->icon : QIcon();
  auto* button = new cCommandButton(this, shown, Events(code), label, statusTip, commandText);
  // The new button has no parent yet; placing it in a row gives it its owner.
  PlaceButton(button, startRow);
  return button;
}

void cCommandButtonMenu::PlaceButton(cCommandButton* button, bool startRow)
{
  if (!button)
    return;
  const int size = cToolBar::GetSharedIconSize();
  // The button's parent is a row widget and not the toolbar, so QToolBar does not pass on its icon
  // size and flat look, and both are set here.
  button->setIconSize(QSize(size, size));
  button->setAutoRaise(true);
  // An open row is one that holds a single button. MOVE opens a row, MIRROR fills it, and ROTATE
  // finds none open; had MIRROR been dropped, ROTATE would close the row here and leave MOVE alone
  // in it.
  if (openRow && startRow)
    EndRow(false);
  if (!openRow) {
    auto* row = new QWidget(this);
    openRow = new QHBoxLayout(row);
    openRow->setContentsMargins(0, 0, 0, 0);
    openRow->setSpacing(0);
    openRow->setAlignment(Qt::AlignLeft);
    // The toolbar wraps the row in a widget action, which ChangeDrawingType() later deletes
    // together with the row and its buttons.
    addWidget(row);
    openRow->addWidget(button, 0, Qt::AlignLeft);
    return;
  }
  openRow->addWidget(button, 0, Qt::AlignLeft);
  // Two buttons make a full row, so the next one starts another even without asking for it.
  openRow = nullptr;
}

void cCommandButtonMenu::EndRow(bool withSeparator)
{
  // Only the pointer is dropped; the row itself stays in the toolbar as it is.
  openRow = nullptr;
  if (withSeparator)
    addSeparator();
}

void cCommandButtonMenu::TakeOverCommand(cCommandButton* button, int code)
{
  const cCommandTableEntry* record = FindCommandByCode(code);
  // A command without an icon is refused because AdoptCommand() clears the text, which would leave
  // the button blank.
  if (button && record && (record->editorMask & drawingType) && record->HasIcon())
    button->AdoptCommand(*record);
}

bool cCommandButtonMenu::PopupHandlesCommand(cCommandButton* button, int code) const
{
  // The cast gives null for a button without a menu as well as for one with another kind of menu,
  // and both count as not handling the command.
  const auto* popup = button ? qobject_cast<const cMenuCommandPopup*>(button->menu()) : nullptr;
  return popup && popup->HandlesCommand(code);
}

void cCommandButtonMenu::Update(Events CommandCode)
{
  if (IsScriptRunning())
    return;
  const int code = int(CommandCode);
  for (cCommandButton* button : GetButtons()) {
    // The takeover has to come before the comparison below: a button that has just adopted the
    // code then matches and is pressed. If the takeover is refused, the old code stays and the
    // button is released.
    if (button->GetCode() != code && PopupHandlesCommand(button, code))
      TakeOverCommand(button, code);
    // Unlike the action bar, the panel also presses the button of a command that was started some
    // other way than by a click.
    button->setChecked(button->GetCode() == code);
  }
}

void cCommandButtonMenu::SetEnabled(Events CommandCode, bool Enable)
{
  // Matching uses the present code, so after a takeover a button follows the adopted command and
  // no longer its former one. The pressed state is left to Update().
  for (cCommandButton* button : GetButtons())
    if (button->GetCode() == int(CommandCode))
      button->setEnabled(Enable);
}
