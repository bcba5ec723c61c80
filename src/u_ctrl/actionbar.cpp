/*
 * Fills a toolbar from a static table whose rows say in which drawing types they appear. Build()
 * clears the bar, walks the table and ends by connecting the window's signals; it runs in the
 * constructor and again after each change of drawing type. Button clicks travel to the window as
 * command texts or direct slot calls. In return the window's signals enable, disable or release
 * buttons, which are found by their code, so nothing outside the widgets has to be kept in step.
 */
#include "u_ctrl/actionbar.h"

#include "application/kelvoapp.h"
#include "commands/commands.h"
#include "commands/scriptreader.h"
#include "controls/iconset.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "u_ctrl/commandbuttonmenu.h"
#include "u_ctrl/commandpopup.h"
#include "u_ctrl/sheetdisplay.h"
#include "u_ctrl/variantdisplay.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

namespace ActionBarDetail {

// Bit masks over the drawing type, so one table row can serve several editors. The library mask is
// 4 + 8 + 16 + 32 = 60, and the mask for all types is 63.
enum : int {
  abBoard = 1,
  abSchematic = 2,
  abLibraryTypes = 4 | 8 | 16 | 32,
  abPackage = 16,
  abAll = abBoard | abSchematic | abLibraryTypes,
  abNotLibrary = abBoard | abSchematic,
};

// The kind decides which fields of a row count: for a separator or a selector Build() reads just
// the types and the hosted flag.
enum eActionItem : int {
  aiButton,
  aiSlotButton,
  aiSeparator,
  aiSheetSelector,
  aiVariantSelector,
};

// The drop-down menu of a button: a recent-files menu of the window or one of its
// command popups (by the window's numbering).
enum eActionMenu : int {
  amNone,
  amRecentDrawings,
  amRecentScripts,
  amRecentUlps,
  amEditDev,
  amEditPac,
  amEditSym,
  amWindow,
};

struct tActionItem {
  eActionItem kind;
  // The drawing types that show the item.
  int types;
  // Set for Save alone; Open, which has no row, is left out in hosted mode by its own test in
  // Build().
  bool hiddenWhenHosted;
  const char* label;
  // False passes the label on as Latin-1 text, untranslated. The status tip is translated in
  // either case.
  bool translateLabel;
  // Null: the command's description.
  const char* statusTip;
  const char* icon;
  // A command code or one of the pseudo-codes from the header. Several rows may share one, as the
  // zoom buttons do with cmdWindow; such buttons are then enabled and disabled together.
  int code;
  // Null: the command's name. For a slot button the slot's signature.
  const char* text;
  eActionMenu menu;
};

// Open differs by editor and is made apart from the table.
const tActionItem ActionItems[] = {
    {aiButton, abAll, true, "Save", true, nullptr, "FileSave", cmdWrite, nullptr, amNone},
    {aiButton, abAll, false, "Print", true, nullptr, "Print", cmdPrint, nullptr, amNone},
    {aiSeparator, abAll, false, nullptr, false, nullptr, nullptr, 0, nullptr, amNone},
    {aiButton, abBoard, false, "Switch to schematic", true, "Switch to schematic", "WindowSchematic", cmdEdit,
     "edit .sch", amNone},
    {aiButton, abSchematic, false, "Generate/switch to board", true, "Generate/switch to board", "WindowBoard",
     cmdEdit, "edit .brd", amNone},
    {aiSheetSelector, abSchematic, false, nullptr, false, nullptr, nullptr, 0, nullptr, amNone},
    {aiButton, abLibraryTypes, false, "Table of contents", true, "Show table of contents", "LbrOpen", cmdOpen,
     "edit ;", amNone},
    {aiButton, abLibraryTypes, false, "Device", false, "Edit a device", "WindowDevice", cmdEdit, "edit *.dev",
     amEditDev},
    {aiButton, abLibraryTypes, false, "Footprint", false, "Edit a package", "WindowPackage", cmdEdit, "edit *.fpt",
     amEditPac},
    {aiButton, abLibraryTypes, false, "Symbol", false, "Edit a symbol", "WindowSymbol", cmdEdit, "edit *.sym",
     amEditSym},
    {aiSeparator, abBoard, false, nullptr, false, nullptr, nullptr, 0, nullptr, amNone},
    {aiSlotButton, abBoard, false, "CAM Processor", true, "Start CAM Processor", "Cam", ActionManufacturing,
     SLOT(slotCamProcessor()), amNone},
    {aiSlotButton, abBoard, false, "Generate CAM data", true, "Generate CAM data", "Factory", ActionManufacturing,
     SLOT(slotDirectCamProcessor()), amNone},
    {aiSeparator, abNotLibrary, false, nullptr, false, nullptr, nullptr, 0, nullptr, amNone},
    {aiButton, abNotLibrary, false, "Open library manager", true, nullptr, "Use", cmdUse, nullptr, amNone},
    {aiSeparator, abAll, false, nullptr, false, nullptr, nullptr, 0, nullptr, amNone},
    {aiButton, abAll, false, "Execute script", true, nullptr, "Script", cmdScript, nullptr, amRecentScripts},
    {aiButton, abAll, false, "Run DAZ", true, nullptr, "Run", cmdRun, nullptr, amRecentUlps},
    {aiSeparator, abAll, false, nullptr, false, nullptr, nullptr, 0, nullptr, amNone},
    {aiButton, abAll, false, "Zoom to fit", true, "Zoom to fit", "ZoomAll", cmdWindow, "window fit", amNone},
    {aiButton, abAll, false, "Zoom in", true, "Zoom in", "ZoomIn", cmdWindow, "window 2", amNone},
    {aiButton, abAll, false, "Zoom out", true, "Zoom out", "ZoomOut", cmdWindow, "window 0.5", amNone},
    {aiButton, abAll, false, "Redraw", true, "Redraw", "ZoomRedraw", cmdWindow, "window;", amNone},
    {aiButton, abAll, false, "Zoom select", true, "Zoom select", "ZoomSelect", cmdWindow, "window", amWindow},
    {aiButton, abBoard | abPackage, false, "Flip Board", true, "Flip Board", "ZoomFlip", ActionFlipBoard,
     "window flip", amNone},
    {aiButton, abBoard | abPackage, false, "Single Layer Mode", true, "Single Layer Mode", "SingleLayerOn",
     ActionSingleLayerMode, "set single_layer_mode toggle", amNone},
    {aiSeparator, abAll, false, nullptr, false, nullptr, nullptr, 0, nullptr, amNone},
    {aiButton, abAll, false, "Undo", true, nullptr, "Undo", cmdUndo, nullptr, amNone},
    {aiButton, abAll, false, "Redo", true, nullptr, "Redo", cmdRedo, nullptr, amNone},
    {aiSeparator, abAll, false, nullptr, false, nullptr, nullptr, 0, nullptr, amNone},
    {aiSlotButton, abAll, false, "Stop", false, "Stop command", "Stop", ActionStop, SLOT(slotCancelCommand()),
     amNone},
    {aiButton, abAll, false, "GO", false, nullptr, "Go", evEndOfCommand, nullptr, amNone},
    {aiSeparator, abNotLibrary, false, nullptr, false, nullptr, nullptr, 0, nullptr, amNone},
    {aiVariantSelector, abNotLibrary, false, nullptr, false, nullptr, nullptr, 0, nullptr, amNone},
    {aiSeparator, abAll, false, nullptr, false, nullptr, nullptr, 0, nullptr, amNone},
    {aiButton, abAll, false, "Help", true, nullptr, "Help", cmdHelp, nullptr, amNone},
};

// A null text becomes an empty string, which the command button's constructor replaces with the
// command's own name or description.
QString ActionText(const char* text, bool translate)
{
  if (!text)
    return QString();
  return translate ? Translate(KELVO_SOURCE_FILE, text, nullptr) : QString::fromLatin1(text);
}

}  // namespace ActionBarDetail


cActionBar::cActionBar(const QString& settingsPrefix, cEditorWindow* window, int drawingType)
  : cToolBar(TR("Actions"), settingsPrefix + QStringLiteral("ToolBar.Action"), window), window(window),
    drawingType(drawingType)
{
  // Build() reads the member drawingType, so it can run only after the initializer list has set
  // it.
  Build();
  if (window)
    connect(window, &cEditorWindow::DrawingTypeChanged, this, &cActionBar::ChangeDrawingType);
}

QList<cCommandButton*> cActionBar::GetButtons() const
{
  // The buttons are looked up afresh on every call; a stored list would hold deleted buttons after
  // the next Build().
  return findChildren<cCommandButton*>();
}

cSheetDisplay* cActionBar::GetSheetDisplay() const
{
  return findChild<cSheetDisplay*>();
}

cVariantDisplay* cActionBar::GetVariantDisplay() const
{
  // Found even while its action is hidden, since the search goes by parentage and not by
  // visibility.
  return findChild<cVariantDisplay*>();
}

void cActionBar::Connect()
{
  if (!window)
    return;
  // Build() calls this after every rebuild while the bar itself lives on. Without the unique flag
  // a second build would make each signal run its slot twice.
  connect(window, &cEditorWindow::EnableButton, this, &cActionBar::SetEnabled, Qt::UniqueConnection);
  connect(window, &cEditorWindow::CommandChanged, this, &cActionBar::Update, Qt::UniqueConnection);
}

void cActionBar::Build()
{
  using namespace ActionBarDetail;
  // A widget action takes its button or selector with it.
  for (QAction* action : actions()) {
    // actions() returned a list by value, so taking actions out of the bar does not disturb the
    // loop.
    removeAction(action);
    delete action;
  }
  // A symbol, type 8, gives 8 & 60 = 8 and so Open runs "open"; a board gives 1 & 60 = 0 and runs
  // "edit".
  const bool library = (drawingType & abLibraryTypes) != 0;
  const bool hosted = Application::IsHostedMode();
  // Maps a table entry to a menu owned by the window, which is why the table can stay constant: it
  // holds numbers, and the menus are fetched at build time. Without a window there is no menu.
  auto menuOf = [this](eActionMenu menu) -> QMenu* {
    if (!window)
      return nullptr;
    switch (menu) {
    case amNone:
      return nullptr;
    case amRecentDrawings:
      return window->GetRecentDrawingsMenu();
    case amRecentScripts:
      return window->GetRecentScriptsMenu();
    case amRecentUlps:
      return window->GetRecentUlpsMenu();
    case amEditDev:
      return window->GetCommandPopup(2);
    case amEditPac:
      return window->GetCommandPopup(3);
    case amEditSym:
      return window->GetCommandPopup(4);
    case amWindow:
      return window->GetCommandPopup(8);
    }
    return nullptr;
  };

  if (!hosted) {
    cCommandButton* open =
        AddCommandButton(this, GetSvgIcon(QStringLiteral("FileOpen")), library ? cmdOpen : cmdEdit, TR("Open"),
                         TR("Open a file"), library ? QStringLiteral("open") : QStringLiteral("edit"));
    AttachPopupToButton(open, menuOf(amRecentDrawings));
  }
  for (const tActionItem& item : ActionItems) {
    // For a footprint, type 16, the Flip Board row with mask 1 | 16 passes, while for a symbol,
    // type 8, the same row is skipped.
    if (!(item.types & drawingType) || (item.hiddenWhenHosted && hosted))
      continue;
    switch (item.kind) {
    case aiSeparator:
      addSeparator();
      break;
    case aiButton: {
      // The cast also lets pseudo-codes through. They only identify the button later, since a
      // click sends the text: Flip Board carries code 1 but sends "window flip".
      cCommandButton* button =
          AddCommandButton(this, GetSvgIcon(QLatin1String(item.icon)), Events(item.code),
                           ActionText(item.label, item.translateLabel), ActionText(item.statusTip, true), ActionText(item.text, false));
      AttachPopupToButton(button, menuOf(item.menu));
      break;
    }
    case aiSlotButton:
      // The slot is called on the window itself and no command text is sent. Such a button is not
      // checkable, so Update() never finds it pressed.
      AddSlotButton(this, GetSvgIcon(QLatin1String(item.icon)), item.code, ActionText(item.label, item.translateLabel),
                    ActionText(item.statusTip, true), window, item.text);
      break;
    case aiSheetSelector: {
      auto* sheets = new cSheetDisplay;
      addWidget(sheets);
      if (window) {
        // SelectSheet is overloaded; the variant with a string is chosen because slotCommand takes
        // a command text.
        connect(sheets, qOverload<const QString&>(&cSheetDisplay::SelectSheet), window, &cEditorWindow::slotCommand);
        connect(window, &cEditorWindow::SheetOrganisation, sheets, &cSheetDisplay::SetSheetOrganisation);
      }
      break;
    }
    case aiVariantSelector: {
      auto* variants = new cVariantDisplay;
      // A widget in a QToolBar is shown and hidden through the action that addWidget() returns,
      // not through the widget, so the selector is given that action.
      variants->SetAction(addWidget(variants));
      // Without variant definitions the list is not shown at all.
      variants->GetAction()->setVisible(false);
      if (window) {
        connect(variants, &cVariantDisplay::SelectVariant, window, &cEditorWindow::slotCommand);
        connect(window, &cEditorWindow::VariantOrganisation, variants, &cVariantDisplay::SetVariants);
      }
      break;
    }
    }
  }
  Connect();
}

void cActionBar::SetEnabled(Events CommandCode, bool Enable)
{
  // There is no early exit after a match, because codes repeat: disabling cmdEdit in a library
  // greys Device, Footprint and Symbol alike.
  for (cCommandButton* button : GetButtons()) {
    if (button->GetCode() != int(CommandCode))
      continue;
    button->setEnabled(Enable);
    if (!Enable)
      button->setChecked(false);
  }
}

void cActionBar::Update(Events CommandCode)
{
  if (IsScriptRunning())
    return;
  // Both pointers may be null, and then the two state buttons keep the look they have.
  cDrawWindow* canvas = window ? window->GetDrawWindow() : nullptr;
  const oDrawing* drawing = canvas ? canvas->GetDrawing() : nullptr;
  for (cCommandButton* button : GetButtons()) {
    switch (button->GetCode()) {
    case ActionFlipBoard:
      // A click always leaves the button pressed, see cCommandButton::Command(), so the pressed
      // look has to be set from the real state here. If the view is no longer mirrored after a
      // click, this call releases the button.
      if (canvas && canvas->GetDisplayDevice())
        button->setChecked(canvas->GetDisplayDevice()->IsMirrored());
      break;
    case ActionSingleLayerMode:
      if (drawing)
        button->setChecked(drawing->GetSettings().IsSingleLayerMode());
      break;
    default:
      // Only the code is compared: a pressed Zoom in stays pressed when another cmdWindow command
      // is reported.
      if (button->isChecked() && button->GetCode() != int(CommandCode))
        button->setChecked(false);
      break;
    }
  }
}

void cActionBar::ChangeDrawingType(int DrawingType)
{
  if (DrawingType == drawingType)
    return;
  // Has to be set before Build(), which picks the rows by it.
  drawingType = DrawingType;
  // Painting is held back so that the emptied, half-filled bar does not flicker on the screen.
  setUpdatesEnabled(false);
  Build();
  setUpdatesEnabled(true);
  // The new buttons come up enabled; a window restored from a project runs no command
  // whose end would tell them otherwise.
  if (window)
    window->RefreshEnabledButtons();
}
