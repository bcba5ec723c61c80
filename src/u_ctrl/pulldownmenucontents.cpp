// What the menus of an editor window hold for each drawing type.
#include "u_ctrl/pulldownmenu.h"

#include "commands/commands.h"
#include "controls/iconset.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "model/o_drawin.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QString>

namespace PulldownContentsDetail {

// Each type has its own bit, so a table row can name several types and be tested with one &. The
// tests with == further down count on builtType holding exactly one of these bits.
enum : int { tBoard = 1, tSchematic = 2, tLibrary0 = 4, tSymbol = 8, tFootprint = 16, tDeviceSet = 32 };
constexpr int LibraryTypes = tLibrary0 | tSymbol | tFootprint | tDeviceSet;
constexpr int BoardOrSchematic = tBoard | tSchematic;

// Differs from ShortcutMarker (3), so a text that ends with this character, as the one of Save as
// does, is not taken for an entry that came with its own shortcut.
const QChar NewDrawingMarker = QChar(0x0001);

// Hands out the address of the icon GetSvgIcon refers to, because AddEntry takes a pointer in
// which null means no icon. The caller does not own it and must not delete it.
const QIcon* Icon(const char* key)
{
  return &GetSvgIcon(QLatin1String(key));
}

// A command code with the letter AddNamedCommandEntry gets as its mnemonic; 0 is passed where no
// letter is chosen. Letters may repeat within a table, as P does for Pad, Pin and Port.
struct tCommandItem {
  int code;
  char mnemonic;
};

// The export kinds in the order of the EXPORT command, with the drawing types each
// one is offered for.
const struct {
  // Serves twice, as the untranslated label and as the word after "Export " in the command, so
  // changing it changes the command too.
  const char* kind;
  int types;
} ExportKinds[] = {
  {"Script", LibraryTypes},   {"Directory", LibraryTypes}, {"Netlist", BoardOrSchematic},
  {"SpiceNetList", tSchematic}, {"Partlist", BoardOrSchematic}, {"Pinlist", BoardOrSchematic},
  {"NetScript", tSchematic},  {"Image", BoardOrSchematic | LibraryTypes},
};

} // namespace PulldownContentsDetail

using namespace PulldownContentsDetail;

// Fills the menus from top to bottom: BeginMenu opens a slot, and the Add calls after it put their
// entries into currentMenu, so the order of the calls is the order on screen. The type, the
// managed state and the settings are read while building; a later change shows only once the menus
// are built again. For a library type msTools is not begun here, so users of GetMenu(msTools)
// cannot count on a menu for it.
void cPulldownMenu::BuildMenus()
{
  const int type = builtType;
  const bool boardOrSchematic = type & BoardOrSchematic;

  // ---- File
  BeginMenu(TR("&File"), msFile);
  // Boards and schematics are opened with Edit, library types with Open; New and Open below share
  // the word and differ in what follows it.
  const QString editOrOpen = boardOrSchematic ? QStringLiteral("Edit") : QStringLiteral("Open");
  AddEntry(TR("&New"), editOrOpen + QLatin1Char(' ') + NewDrawingMarker + QStringLiteral("untitled"),
           QKeySequence(QKeySequence::New), QString());
  AddEntry(TR("&Open..."), editOrOpen, QKeySequence(QKeySequence::Open), QString(), Icon("FileOpen"));
  // addMenu with an existing menu takes no ownership: the list of recent drawings still belongs to
  // the window and is merely shown here.
  if (window && window->GetRecentDrawingsMenu())
    currentMenu->addMenu(window->GetRecentDrawingsMenu());
  AddSeparator();
  AddEntry(TR("&Save"), QStringLiteral("Write"), QKeySequence(QKeySequence::Save), QString(), Icon("FileSave"));
  // With three arguments the nullptr can only mean the icon, so this picks the overload that has
  // neither shortcut nor status tip.
  AddEntry(TR("Save &as..."), QStringLiteral("Write ") + NewDrawingMarker, nullptr);
  AddEntry(TR("Save Copy for KELVO 7.x..."), QStringLiteral("Write 7"), nullptr);
  // An entry without command text names a slot of the window instead. SLOT() passes that name as a
  // string, so renaming the slot in the window still compiles here and the entry has to be changed
  // by hand.
  AddEntry(TR("Save a&ll"), QString(), QKeySequence(), TR("Save all modified files"), 0, SLOT(slotSaveAll()));
  if (boardOrSchematic) {
    AddEntry(TR("Save as Design Block..."), QStringLiteral("Write dbl"), nullptr);
    AddEntry(TR("Save Selection as Design Block..."), QStringLiteral("Group @con"), nullptr);
  }
  AddSeparator();
  AddEntry(TR("Pr&int setup..."), QString(), QKeySequence(), TR("Printer setup"), 0, SLOT(slotPrinterSetup()));
  AddCommandEntry(TR("&Print..."), cmdPrint, QKeySequence(QKeySequence::Print));
  if (type == tBoard) {
    AddEntry(TR("CA&M Processor..."), QString(), QKeySequence(), TR("Start CAM Processor"), 8,
             SLOT(slotCamProcessor()), Icon("Cam"));
    AddEntry(TR("Generate CAM data"), QString(), QKeySequence(), TR("Generate CAM data"), 8,
             SLOT(slotDirectCamProcessor()), Icon("Factory"));
  }
  AddSeparator();
  if (type == tBoard)
    AddEntry(TR("S&witch to schematic"), QStringLiteral("Edit .sch"), QKeySequence(), TR("Switch to schematic"),
             Icon("WindowSchematic"));
  if (type == tSchematic)
    AddEntry(TR("S&witch to board"), QStringLiteral("Edit .brd"), QKeySequence(), TR("Generate/switch to board"),
             Icon("WindowBoard"));
  AddSeparator();

  // The Add calls write to currentMenu, so it is pointed at the Import and then the Export
  // sub-menu while these are filled. The File menu is kept here to return to afterwards.
  QMenu* file = currentMenu;
  currentMenu = file->addMenu(TR("&Import"));
  if (boardOrSchematic) {
    AddEntry(TR("KELVO drawing..."), QStringLiteral("Paste *"), QKeySequence(), TR("Import KELVO drawing file"));
    AddSeparator();
    AddEntry(QStringLiteral("P-CAD/Altium/Protel..."), QStringLiteral("Run import-accel.ulp"), QKeySequence(),
             TR("Import P-CAD/Altium/Protel drawing in ACCEL ASCII format"));
    AddEntry(QStringLiteral("Bitmap..."), QStringLiteral("Run import-bmp.ulp"), QKeySequence(),
             TR("Import bitmap image"));
    AddEntry(QStringLiteral("DXF..."), QStringLiteral("Run import-dxf.ulp"), nullptr);
    if (type == tBoard) {
      AddEntry(QStringLiteral("Gerber..."), QStringLiteral("Run import-gerber.ulp"), QKeySequence(),
               TR("Import Gerber file"));
      AddEntry(QStringLiteral("Netlist..."), QStringLiteral("Run netlist-converter.ulp"), QKeySequence(),
               TR("Start netlist converter"));
    }
  } else {
    AddEntry(QStringLiteral("BSDL..."), QStringLiteral("Run make-symbol-device-package-bsdl.ulp"), QKeySequence(),
             TR("Create symbol/device/package from BSDL format"));
    // Only an open symbol or footprint can take a DXF import; a device set or a library without an
    // open object gets BSDL alone.
    if (type & (tSymbol | tFootprint))
      AddEntry(QStringLiteral("DXF..."), QStringLiteral("Run import-dxf.ulp"), nullptr);
  }
  currentMenu = file->addMenu(TR("&Export"));
  // For a schematic (2) the rows with LibraryTypes (4+8+16+32 = 60) drop out, as 60 & 2 is 0, and
  // Netlist with mask 3 stays. That leaves six kinds for a schematic, four for a board and three
  // for a library type.
  for (const auto& row : ExportKinds)
    if (row.types & type)
      AddEntry(QLatin1String(row.kind), QStringLiteral("Export ") + QLatin1String(row.kind), nullptr);
  if (boardOrSchematic) {
    AddSeparator();
    const struct {
      const char* label;
      const char* text;
      int types;
    } exports[] = {
      {"BOM", "Run bom.ulp", tSchematic},          {"DXF", "Run dxf.ulp", BoardOrSchematic},
      {"Fabmaster", "Run fabmaster.ulp", tBoard},   {"Hyperlynx", "Run hyperlynx.ulp", tBoard},
      {"IDF 3D", "Run kelvoidfexporter.ulp", tBoard}, {"IPC", "Run ipc-d-356.ulp", tBoard},
      {"Mount SMD", "Run mountsmd.ulp", tBoard},    {"Libraries", "Run exp-lbrs.ulp", BoardOrSchematic},
    };
    // A schematic gets BOM, DXF and Libraries from this table; a board gets all rows but BOM,
    // followed by STEP, which is a command of its own and not a program to run.
    for (const auto& row : exports)
      if (row.types & type)
        AddEntry(QLatin1String(row.label), QLatin1String(row.text), nullptr);
    if (type == tBoard)
      AddCommandEntry(QStringLiteral("STEP"), cmdExportstep);
  }
  // Without this step the script, run and close entries would land in the Export sub-menu.
  currentMenu = file;
  AddCommandEntry(TR("Execute Scrip&t..."), cmdScript);
  AddCommandEntry(TR("&Run DAZ..."), cmdRun);
  AddSeparator();
  AddEntry(TR("&Close"), QStringLiteral("Close;"), QKeySequence(QKeySequence::Close), QString());
  // Goes straight to QMenu and makes no cPulldownMenuEntry for Exit. The action calls the window
  // itself, so without a window the entry is left out.
  if (window)
    currentMenu->addAction(TR("E&xit"), window, SLOT(LeaveProgram()), QKeySequence(Qt::ALT | Qt::Key_X));

  // ---- Edit
  BeginMenu(TR("&Edit"), msEdit);
  AddCommandEntry(TR("Undo"), cmdUndo, QKeySequence(QKeySequence::Undo));
  // AddCommandEntry may give no action, hence the test before the shortcuts are set.
  if (QAction* redo = AddCommandEntry(TR("Redo"), cmdRedo, QKeySequence(QKeySequence::Redo))) {
    // Both desktops' Redo keys, the platform's own first; a key the user binds to one of
    // them still comes first.
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Only keys the platform does not list already are appended, so none appears twice: where
    // Ctrl+Y is among its bindings, just Ctrl+Shift+Z can be added.
    for (const QKeySequence& other : {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
      if (!keys.contains(other))
        keys << other;
    // Replaces the single shortcut given above with the whole list. Qt shows the first one in the
    // menu, while all of them trigger the action.
    redo->setShortcuts(keys);
  }
  AddEntry(TR("Undo/Redo list..."), QStringLiteral("Undo list"), QKeySequence(), TR("List of previous operations"));
  AddSeparator();
  AddEntry(TR("Stop command"), QString(), QKeySequence(), QString(), 9, SLOT(slotCancelCommand()), Icon("Stop"));
  // Puts in the line without AddSeparator, so the counter of entries since the last separator has
  // to be zeroed by hand to agree with the menu.
  currentMenu->addSeparator();
  entriesSinceSeparator = 0;
  // Cut is offered only while this setting is nonzero; with the default of 0 the loop below skips
  // it.
  const bool classicCut = KelvoRc.GetInt(QStringLiteral("Cmd.Copy.ClassicKelvoMode"), 0) != 0;
  const tCommandItem editCommands[] = {
    {cmdAdd, 'A'},      {cmdAlign, 0},      {cmdChange, 'C'},     {cmdConnect, 'O'},   {cmdCopy, 'Y'},
    {cmdCut, 'T'},      {cmdDelete, 'D'},   {cmdFanout, 'F'},     {cmdGateswap, 'W'},  {cmdGroup, 'G'},
    {cmdInvoke, 'I'},   {cmdLock, 0},       {cmdMeander, 0},      {cmdMirror, 0},      {cmdMiter, 0},
    {cmdMove, 'M'},     {cmdName, 'N'},     {cmdOptimize, 'O'},   {cmdPackage, 'P'},   {cmdPaintroller, 0},
    {cmdPaste, 'E'},    {cmdPinswap, 'W'},  {cmdPrefix, 'X'},     {cmdReplace, 'L'},   {cmdReposition, 'R'},
    {cmdRipup, 'U'},    {cmdRotate, 0},     {cmdRoute, 'R'},      {cmdSlice, 0},       {cmdSplit, 'S'},
    {cmdTechnology, 'H'}, {cmdValue, 'V'},
  };
  // Cut is the only command this loop drops. The drawing type has no say in which rows are passed
  // on, only in their status tips.
  for (const tCommandItem& item : editCommands) {
    if (item.code == cmdCut && !classicCut)
      continue;
    // Stays empty except for four pairs of command and type. Add in a schematic, for example,
    // passes an empty tip, the same as the parameter's default.
    QString tip;
    if (item.code == cmdAdd && type == tBoard)
      tip = TR("Add an element");
    else if (item.code == cmdAdd && type == tDeviceSet)
      tip = TR("Add a symbol");
    else if (item.code == cmdReplace && type == tBoard)
      tip = TR("Replace an element with a different package");
    else if (item.code == cmdValue && type == tDeviceSet)
      tip = TR("Turn user definable value for this deviceset on/off");
    AddNamedCommandEntry(item.mnemonic, item.code, QKeySequence(), tip);
  }
  AddSeparator();
  if (type == tBoard)
    AddEntry(TR("Design rules..."), QStringLiteral("Drc *"), nullptr);
  if (boardOrSchematic) {
    AddEntry(TR("Global attributes..."), QStringLiteral("Attribute *"), QKeySequence(), TR("Define global attributes"));
    AddCommandEntry(TR("Net classes..."), cmdClass);
  }
  if (type == tSchematic) {
    AddCommandEntry(TR("Assembly variants..."), cmdVariant);
    // The sub-menu is a child of the window, and addMenu does not take it over, so it would
    // outlive the Edit menu it was shown in. Deleting it before making a new one keeps old ones
    // from piling up. The QPointer turns null if the menu has already been destroyed, and deleting
    // null does nothing.
    delete descriptionMenu;
    descriptionMenu = new cEditDescriptionMenu(window);
    currentMenu->addMenu(descriptionMenu);
  } else {
    // Outside schematics there is a single description to edit, so a plain command takes the place
    // of the sub-menu.
    AddNamedCommandEntry('I', cmdDescription);
  }
  if (boardOrSchematic)
    AddEntry(TR("Design Block properties..."), QStringLiteral("info .dbl"), nullptr);

  // ---- Draw
  BeginMenu(TR("&Draw"), msDraw);
  // Goes unused for tLibrary0: the Draw menu is still begun then, but gets no entries here.
  const tCommandItem drawCommands[] = {
    {cmdArc, 'A'},    {cmdAttribute, 'U'}, {cmdBus, 'B'},     {cmdCircle, 'C'}, {cmdDimension, 'D'},
    {cmdFrame, 'F'},  {cmdHole, 'H'},      {cmdJunction, 'J'}, {cmdLabel, 'L'},  {cmdLine, 'I'},
    {cmdModule, 'M'}, {cmdNet, 'N'},       {cmdPad, 'P'},     {cmdPin, 'P'},    {cmdPolygon, 'O'},
    {cmdPort, 'P'},   {cmdRect, 'R'},      {cmdSignal, 'S'},  {cmdSmd, 'S'},    {cmdText, 'T'},
    {cmdVia, 'V'},
  };
  // A library without an open object draws nothing.
  if (type != tLibrary0)
    for (const tCommandItem& item : drawCommands)
      AddNamedCommandEntry(item.mnemonic, item.code);

  // ---- View
  BeginMenu(TR("&View"), msView);
  AddCommandEntry(TR("&Layer settings..."), cmdDisplay);
  AddCommandEntry(TR("&Grid..."), cmdGrid);
  AddSeparator();
  AddSeparator();
  AddNamedCommandEntry('M', cmdMark);
  AddNamedCommandEntry('S', cmdShow);
  AddNamedCommandEntry('N', cmdInfo);
  AddSeparator();
  AddEntry(TR("&Redraw"), QStringLiteral("Window;"), Icon("ZoomRedraw"));
  AddEntry(TR("Zoom to &fit"), QStringLiteral("Window fit"), Icon("ZoomAll"));
  AddEntry(TR("Zoom &in"), QStringLiteral("Window 2"), Icon("ZoomIn"));
  AddEntry(TR("Zoom &out"), QStringLiteral("Window 0.5"), Icon("ZoomOut"));
  AddEntry(TR("&Zoom select"), QStringLiteral("Window"), Icon("ZoomSelect"));
  if (type == tBoard)
    AddEntry(TR("Fli&p Board"), QStringLiteral("Window flip"), Icon("ZoomFlip"));

  // ---- Tools
  if (boardOrSchematic) {
    BeginMenu(TR("&Tools"), msTools);
    AddCommandEntry(TR("&ERC"), cmdErc);
    AddCommandEntry(TR("&DRC..."), cmdDrc);
    AddCommandEntry(TR("Error&s"), cmdErrors);
    if (type == tBoard)
      AddSeparator();
    AddCommandEntry(QStringLiteral("&Autorouter..."), cmdAuto);
    if (type == tBoard)
      AddEntry(QStringLiteral("&BGA Autorouter..."), QStringLiteral("auto bga"), Icon("Bga"));
    AddCommandEntry(TR("&Ratsnest"), cmdRatsnest);
    if (type == tSchematic) {
      AddNamedCommandEntry(0, cmdVprobe);
      AddNamedCommandEntry(0, cmdVpprobe);
    }
    AddSeparator();
    struct tProgram {
      QString name;
      QString statusTip;
      int types;
    };
    // Keyed by the translated label, so the entries come out sorted by it whatever the order of
    // the collect calls: in English "Drill legend..." precedes "Element array placement..."
    // although it is collected later. The order follows character codes, not the rules of a
    // language. Two labels translated alike would share a key, and the one collected last would
    // replace the other.
    QMap<QString, tProgram> programs;
    const auto collect = [&programs](const QString& label, const char* name, const QString& tip, int types) {
      programs.insert(label, tProgram{QLatin1String(name), tip, types});
    };
    collect(TR("Calculate print inductor..."), "print-inductor", TR("Calculate print inductor"), tBoard);
    collect(TR("Element array placement..."), "component-array", TR("Placement of an array of elements"), tBoard);
    collect(TR("Drill legend..."), "drillegend-stack", TR("Create drill legend"), tBoard);
    collect(TR("Mill outlines..."), "mill-outlines", TR("Generate mill outlines"), tBoard);
    collect(TR("Panelize..."), "panelize", TR("Panelize board"), tBoard);
    collect(TR("Renumber parts..."), "renumber-sheet", TR("Renumber parts"), tSchematic);
    collect(TR("Search..."), "find", TR("Search"), BoardOrSchematic);
    collect(TR("Snap on grid..."), "snap-on-grid-sch", TR("Snap on grid..."), tSchematic);
    // One row serves both types because the program is chosen here, before the row is stored; the
    // map could not hold two rows with this label.
    collect(TR("Statistics..."), type == tBoard ? "statistic-brd" : "statistic-sch", TR("Display statistics"),
            BoardOrSchematic);
    // The type is tested only here, after sorting. The stored name lacks command and extension:
    // "find" becomes "Run find.ulp".
    for (auto it = programs.cbegin(); it != programs.cend(); ++it)
      if (it->types & type)
        AddEntry(it.key(), QStringLiteral("Run ") + it->name + QStringLiteral(".ulp"), QKeySequence(), it->statusTip);
  }

  // ---- Library
  BeginMenu(TR("&Library"), msLibrary);
  if (boardOrSchematic) {
    AddCommandEntry(TR("Open library &manager"), cmdUse);
    AddCommandEntry(TR("&Open library..."), cmdOpen);
  } else {
    AddEntry(TR("Descr&iption..."), QStringLiteral("Description *"), nullptr);
    AddSeparator();
    AddEntry(TR("&Table of contents"), QStringLiteral("Edit;"), Icon("LbrOpen"));
    AddEntry(QStringLiteral("Manage &devices..."), QStringLiteral("Edit *.dev"), Icon("WindowDevice"));
    AddEntry(QStringLiteral("Manage &packages..."), QStringLiteral("Edit *.fpt"), Icon("WindowPackage"));
    AddEntry(QStringLiteral("Manage &symbols..."), QStringLiteral("Edit *.sym"), Icon("WindowSymbol"));
    AddSeparator();
    AddCommandEntry(TR("Remo&ve..."), cmdRemove);
    AddCommandEntry(TR("&Rename..."), cmdRename);
  }
  AddSeparator();
  AddEntry(TR("U&pdate..."), QStringLiteral("Update"), QKeySequence(),
           TR("Update library objects from a single library"));
  if (!boardOrSchematic) {
    AddSeparator();
    const QString assetsTip = TR("Update assets with pending updates without modifying current library version");
    // The branch follows the state the menus are built for; isManaged is not consulted here.
    if (builtManaged) {
      // A read-only library loses only the entry that publishes a version; updating, discarding
      // edits and copying remain.
      if (!isReadOnly)
        AddEntry(TR("&Create new version..."), QString(), QKeySequence(),
                 TR("Publish a new version of this managed library"), 0, SLOT(slotCreateManagedLibrary()), nullptr,
                 Qt::QueuedConnection);
      AddEntry(TR("&Update library to latest version..."), QString(), QKeySequence(),
               TR("Update to the latest version of this managed library"), 0, SLOT(slotUpdateManagedLibrary()),
               nullptr, Qt::QueuedConnection);
      QAction* assets = AddEntry(TR("&Update all assets to latest version..."), QString(), QKeySequence(), assetsTip,
                                 0, SLOT(slotUpdateManagedAssets()));
      // The signal says disable, so its value is inverted. With the action as context object Qt
      // drops the connection when the action is destroyed, and the captured pointer is not used
      // after a rebuild.
      connect(this, &cPulldownMenu::DisableUpdateLibraryControls, assets,
              [assets](bool Disable) { assets->setEnabled(!Disable); });
      AddEntry(TR("&Discard local edits..."), QString(), QKeySequence(),
               TR("Discard local edits and revert to the last downloaded version of this managed library"), 0,
               SLOT(slotRevertManagedLibrary()), nullptr, Qt::QueuedConnection);
      AddEntry(TR("&Copy URN"), QString(), QKeySequence(), TR("Copy Library URN to the clipboard"), 0,
               SLOT(slotCopyUrnToClipboard()));
      AddEntry(TR("View on &web"), QString(), QKeySequence(), TR("View this managed library in a web browser"), 0,
               SLOT(slotViewOnWeb()));
      AddEntry(TR("Copy to another &managed folder..."), QString(), QKeySequence(),
               TR("Copy this library to another managed folder"), 0, SLOT(slotCopyManagedLibrary()));
    } else {
      // Calls the same slot as "Create new version" does for a managed library; only label and tip
      // tell the two entries apart.
      AddEntry(TR("&Create managed library..."), QString(), QKeySequence(), TR("Publish library as a managed library"),
               0, SLOT(slotCreateManagedLibrary()), nullptr, Qt::QueuedConnection);
      AddEntry(TR("&Update all assets to latest version..."), QString(), QKeySequence(), assetsTip, 0,
               SLOT(slotUpdateManagedAssets()));
    }
  } else {
    // The semicolon sets this apart from the Update entry above, which works on a single library,
    // while this one covers all library objects.
    AddEntry(TR("Update &all"), QStringLiteral("Update;"), QKeySequence(), TR("Update all library objects"));
  }

  // ---- Options
  BeginMenu(TR("&Options"), msOptions);
  AddCommandEntry(TR("&Assign..."), cmdAssign);
  AddCommandEntry(TR("&Set..."), cmdSet);
  AddEntry(TR("&User interface..."), QString(), QKeySequence(), TR("Change user interface settings"), 0,
           SLOT(slotOptionsUserInterface()));
  AddEntry(TR("&Reset toolbars"), QString(), QKeySequence(), TR("Restore default window layout"), 0,
           SLOT(slotRestoreDefaultState()));
}

// Refilling on aboutToShow means the entries match the sheet edited at the moment of opening.
// Without a window the menu still emits Command but connects it to nothing itself.
cEditDescriptionMenu::cEditDescriptionMenu(cEditorWindow* window)
  : QMenu(TR("Description..."), window), window(window)
{
  connect(this, &QMenu::aboutToShow, this, &cEditDescriptionMenu::SlotUpdate);
  connect(this, &QMenu::triggered, this, &cEditDescriptionMenu::SlotTriggered);
  if (window)
    connect(this, &cEditDescriptionMenu::Command, window, &cEditorWindow::slotCommand);
}

void cEditDescriptionMenu::SlotUpdate()
{
  // The hash is keyed by action pointers, and clear() deletes those actions. Emptying both
  // together leaves no stale address that a new action could happen to reuse.
  texts.clear();
  clear();
  texts.insert(addAction(TR("Schematic")), QStringLiteral("Description *"));
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  // Asterisks select the target: one for the schematic, two for the module, none for the sheet.
  // The module entry needs a drawing whose current module is set.
  if (drawing && drawing->GetCurrentModule())
    texts.insert(addAction(TR("Module")), QStringLiteral("Description **"));
  texts.insert(addAction(TR("Sheet")), QStringLiteral("Description"));
}

void cEditDescriptionMenu::SlotTriggered(QAction* Action)
{
  // value() gives an empty text for an action that is not in the hash, and no command is sent
  // then.
  const QString text = texts.value(Action);
  if (!text.isEmpty())
    emit Command(text);
}
