/*
 * Places library parts by clicks: a footprint as an element on a board, a device's gates on a
 * schematic sheet, or a symbol as a gate in a device set. Start picks the dialog that suits the
 * drawing, the parameter methods gather names, and AfterParameters turns these into a package,
 * device or symbol, which Prepare checks and attaches to the cursor. Click places what is attached
 * and then attaches what the next click is to place. The name in deviceName outlives DropPrepared,
 * while the pointers into the library do not. The symbol browser at the end serves the device set
 * case.
 */
#include "commands/d_add.h"

#include "editor/drawwindow.h"
#include "geometry/nametable.h"
#include "editor/editorwindow.h"
#include "editor/objectviewer.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_libraryasset.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "model/writereq.h"
#include "optionvariables.h"
#include "settings.h"
#include "texttools.h"
#include "u_ctrl/commandpopup.h"
#include "u_ctrl/commandtext.h"
#include "u_ctrl/textbrowser.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QSet>
#include <QSplitter>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "dialogs/widgets/splitter.h"

namespace AddDetail {

// The add levels of the library model as bits of a device set's level mask.
constexpr int MaskOf(int level)
{
  return 1 << level;
}
// The levels whose presence keeps the gates of the remaining levels from being placed along with a
// new part; see PlaceOnSheet.
constexpr int PlacedWithPartMask = MaskOf(addMust) | MaskOf(addNext) | MaskOf(addAlways);

// ORs the bit of each gate's add level, so a set without gates gives 0 and counts as having none
// of the levels.
int LevelMask(const oDeviceSet* set)
{
  int mask = 0;
  for (const oGate* gate : LibraryLists::Of<oGate>(set->GetGates()))
    mask |= MaskOf(gate->GetAddLevel());
  return mask;
}

// Gates of these two levels come with the part's first click. An addNext gate is left out here,
// because ChooseGate hands those out one click at a time.
bool IsPlacedWithPart(const oGate* gate)
{
  return gate->GetAddLevel() == addMust || gate->GetAddLevel() == addAlways;
}

// The point of the click plus the offset turned with the placement.
tPoint Offset(int32_t x, int32_t y, cRotation rotation, int32_t dx, int32_t dy)
{
  // The transformation has no shift of its own, so just the offset turns and the click stays the
  // pivot. Without a turn, a click at (100, 50) with the offset (30, 0) gives (130, 50).
  const cTransformation turn(rotation, 0, 0);
  int32_t tx = 0, ty = 0;
  turn.TransformPoint(dx, dy, tx, ty);
  return tPoint(x + tx, y + ty);
}

// "G$" and the lowest number that no gate of the set has.
QString NextFreeGateName(const oDeviceSet* set)
{
  // Gaps are filled first: with G$1 and G$3 in the set the result is G$2. The loop needs no upper
  // bound, since a set has a finite number of gates.
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("G$%1").arg(n);
    if (!set->FindGate(name))
      return name;
  }
}

} // namespace AddDetail

using namespace AddDetail;

cMenuCommandPopup* GetAddHistory(cEditorWindow* window)
{
  return FindCommandPopup(window, QStringLiteral("Add"), QStringLiteral("add %1"), nullptr, true);
}

oSheet* GetShownSheet(const oDrawing* drawing)
{
  if (!drawing)
    return nullptr;
  if (oSheet* sheet = drawing->GetCurrentSheet())
    return sheet;
  // A schematic window that was never told of a sheet shows the first one.
  const oSchematic* schematic = drawing->GetSchematic();
  // The fallback holds just while the schematic itself is the current object; a schematic without
  // sheets still gives null, which callers have to expect.
  if (schematic && drawing->GetCurrentObject() == schematic)
    return schematic->GetSheets().First() ? schematic->GetSheets().First()->ToSheet() : nullptr;
  return nullptr;
}

cCmdAdd::cCmdAdd() = default;

cCmdAdd::~cCmdAdd()
{
  // Takes the object off the cursor while libraryDrawing is still held, since that object may lie
  // in the library's drawing.
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
}

// ---------------------------------------------------------------------------------
// Start and parameters

cCommand::eCommandState cCmdAdd::Start()
{
  // A new start forgets the part name as well as the prepared objects; the device name and the 3D
  // package name are cleared separately because DropPrepared leaves them alone.
  DropPrepared(false);
  deviceName.clear();
  package3dName.clear();
  redoSelection = false;
  if (!CheckDefaultVariant(true))
    return csError;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  drawing->GetSettings().rotation = cRotation();
  if (drawing->GetBoard()) {
    // The name tables are the program's, not the board's: what another board left in
    // them must not decide this board's names.
    ResetLookupTables();
    deviceDialog = GetBoardDeviceDialog(editorWindow, TR("ADD"));
  } else if (oSheet* sheet = GetShownSheet(drawing)) {
    // The sheet's own container is remembered, not the drawing's schematic: new parts are added to
    // it and names are checked against it, while library copies go to the drawing's schematic.
    targetSchematic = sheet->GetSchematicBase();
    deviceDialog = GetSchematicDeviceDialog(editorWindow, TR("ADD"));
  } else if (!drawing->GetCurrentDeviceSet()) {
    return Error(TR("The Add command can only be used in a schematic, board or device set!"));
  }
  // Gates added to a device set are stored without a rotation, so mirroring has no use in a
  // library.
  mirrorOnMiddleClick = !drawing->GetLibrary();
  QueueEvent(evParameterChanged);
  return csContinue;
}

cCommand::eCommandState cCmdAdd::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  // The prefix is tested before everything else and in any case, so it may stand before or after
  // the device name: "p3d=BODY" leaves "BODY".
  if (text.startsWith(QLatin1String("P3D="), Qt::CaseInsensitive)) {
    package3dName = text.mid(4);
    return csContinue;
  }
  // Rotations and levels are recognised once a device name is there. The first word is therefore
  // taken as the name even if it reads like a rotation.
  if (!deviceName.isEmpty() && drawing) {
    // A part name such as R1 reads as a rotation of one degree: the refusal says how
    // to give it as a name.
    const int mode = drawing->GetSettings().GetMode();
    cRotation rotation;
    if (ParseRotation(text, rotation) && !rotation.IsRightAngle() && mode != emBoard && mode != emFootprint)
      return Error(TR("Non orthogonal orientations can only be used in a board or footprint!") + QStringLiteral("\n\n") +
                   TR("A name that reads as a rotation is written in quotes ('%1').").arg(text));
    if (ParseOrthogonalRotation(drawing->GetSettings(), text))
      return csContinue;
    if (drawing->GetCurrentDeviceSet()) {
      // The add level is tried before the swap level. Any text that converts to an int ends here,
      // either as a swap level or as an error, so a gate name made of digits has to be quoted.
      if (SetAddLevel(drawing->GetSettings(), text))
        return csContinue;
      bool number = false;
      text.toInt(&number);
      if (number)
        return SetSwapLevel(drawing->GetSettings(), text) ? csContinue : Error(QString());
    }
  }
  return NameParameter(text);
}

// Quoting skips the tests for P3D=, rotations and levels, so the text is taken as a name whatever
// it looks like.
cCommand::eCommandState cCmdAdd::QuotedParameter(const QString& text)
{
  return NameParameter(text);
}

// Fills the names in order: device, part, gate. Once something is prepared, a further name starts
// over with the same device: the prepared objects and the old part and gate names go, deviceName
// stays, and the new text becomes the part name.
cCommand::eCommandState cCmdAdd::NameParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  // Ties the name to the library it came from, so that the next search finds the same device and
  // not a namesake elsewhere: "RES" from /lib/a.lbr becomes "RES@/lib/a.lbr". This has to come
  // before DropPrepared, which clears the pointers that lead to the library.
  if ((device || package) && !deviceName.isEmpty() && !deviceName.contains(QLatin1Char('@')))
    if (const oLibrary* library = GetPreparedLibrary())
      if (const oDrawing* holder = library->GetOwnerDrawing())
        deviceName += QLatin1Char('@') + holder->GetFilePath();
  if (device || gate || package || symbol) {
    DropPrepared(false);
    gateName.clear();
  }
  if (deviceName.isEmpty()) {
    deviceName = text;
  } else if (partName.isEmpty()) {
    partName = ToUpperAscii(text);
  } else if (gateName.isEmpty()) {
    // A gate name makes sense just on a sheet; on a board or in a device set the third name is
    // refused.
    if (!drawing || !GetShownSheet(drawing))
      return Error(TR("Invalid parameter: %1").arg(text));
    gateName = ToUpperAscii(text);
  }
  return csContinue;
}

// ---------------------------------------------------------------------------------
// Resolution

cCommand::eCommandState cCmdAdd::AfterParameters()
{
  // The flag is cleared as soon as it is read, so one Reset leads to one new choice, even if the
  // user then cancels it.
  const bool redo = redoSelection;
  redoSelection = false;
  // Click calls this method each time, so with something prepared it must return at once and not
  // search or ask again.
  if (!redo && (device || package || symbol))
    return csContinue;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  if (drawing->GetCurrentDeviceSet()) {
    // The user placed what was chosen and is done: the browser would ask again.
    if (redo && placedGate)
      return csFinished;
    // A redo asks even though deviceName still holds the previous symbol. Closing the browser
    // without a symbol ends the command like a cancel.
    if (deviceName.isEmpty() || redo) {
      oLibrary* library = drawing->GetLibrary();
      if (!library)
        return csError;
      cMenuSymbol browser(editorWindow, library);
      if (!browser.Execute())
        return csError;
      const QString chosen = browser.GetResult();
      if (chosen.isEmpty())
        return csError;
      deviceName = chosen;
    }
    return Prepare();
  }
  if (!deviceDialog)
    return csError;
  // The part name is kept because it may have been given on the same line as the device name that
  // is about to be resolved.
  DropPrepared(true);
  const bool board = !deviceDialog->IsSchematic();
  bool chosen = false;
  if (!deviceName.isEmpty() && !redo) {
    // A negative result ends the command without a further message, 0 is reported as not found,
    // and exactly 1 is taken without asking. A larger number opens the dialog below for the user
    // to choose.
    const int found = deviceDialog->SearchFor(deviceName, false, package3dName);
    if (found < 0)
      return csError;
    if (found == 0) {
      QString text = (board ? TR("Footprint not found: ") : TR("Device not found: ")) + deviceName;
      if (!package3dName.isEmpty())
        text += TR(" (w/ 3d package: %1)").arg(package3dName);
      return Error(text);
    }
    chosen = found == 1;
  }
  if (!chosen) {
    // Lets the dialog stay open when the chosen footprint is refused, instead of closing and then
    // failing. The connection lasts for this one Exec; left in place, it would run again at each
    // later opening of the dialog.
    const QMetaObject::Connection veto =
      connect(deviceDialog, &cDeviceDialog::AcceptSelection, this, [this, board](bool& accept) {
        if (!board)
          return;
        oPackage3d* chosen3d = nullptr;
        const oPackage* footprint = deviceDialog->GetSelectedPackage(&chosen3d);
        if (footprint && RefusesFootprint(footprint))
          accept = false;
      });
    const bool accepted = deviceDialog->Exec();
    disconnect(veto);
    if (!accepted)
      return csError;
  }
  if (board) {
    package = deviceDialog->GetSelectedPackage(&package3d);
    if (!package)
      return csError;
  } else {
    device = deviceDialog->GetSelectedDevice(&technology, &package3d);
    if (!device)
      return csError;
  }
  // Keeps a hold on the library's drawing while device, package and package3d point into it.
  // DropPrepared clears those pointers first and then gives this up.
  libraryDrawing = ShareLoadedLibraryDrawing();
  return Prepare();
}

bool cCmdAdd::AsksAtEndOfCommand()
{
  // Only ADD alone: with a name or a placement the ";" ends the command as usual.
  return deviceName.isEmpty() && partName.isEmpty() && !device && !package && !symbol && !gate;
}

// A footprint without contacts passes without RefuseBackAnnotation being called at all, so placing
// it brings up no question of back annotation.
bool cCmdAdd::RefusesFootprint(const oPackage* footprint)
{
  return footprint->HasContacts() && !RefuseBackAnnotation(GetDrawing());
}

// A prepared symbol gives null: it comes from the library being edited, and its name needs no
// library path.
oLibrary* cCmdAdd::GetPreparedLibrary() const
{
  if (device && device->GetDeviceSet())
    return device->GetDeviceSet()->GetLibrary();
  if (package)
    return package->GetLibrary();
  return nullptr;
}

// Runs the checks for the kind of target, each of which attaches its object on success. The device
// set is tested first, as its symbol is found only during that preparation and no package or
// device is set.
cCommand::eCommandState cCmdAdd::Prepare()
{
  oDrawing* drawing = GetDrawing();
  eCommandState state = csError;
  if (drawing->GetCurrentDeviceSet())
    state = PrepareDeviceSet();
  else if (package)
    state = PrepareBoard();
  else if (device)
    state = PrepareSchematic();
  // Whatever the check had already attached or looked up is dropped here, so a failed preparation
  // never leaves a half-prepared command behind; the part name survives.
  if (state != csContinue) {
    DropPrepared(true);
    return state;
  }
  // The name typed may have been a pattern or in another case, so it is replaced by the name of
  // what was found. NameParameter builds on this when a further name arrives.
  if (symbol)
    deviceName = symbol->GetName();
  else if (package)
    deviceName = package->GetName();
  else if (device)
    deviceName = device->GetFullName(technology, false);
  if (cMenuCommandPopup* history = GetAddHistory(editorWindow)) {
    const oLibrary* library = GetPreparedLibrary();
    const oDrawing* holder = library ? library->GetOwnerDrawing() : nullptr;
    if (symbol) {
      history->AddAlias(deviceName, QString());
    } else if (holder) {
      const QString path = holder->GetFilePath();
      // The first text shows the file name alone, the second carries the full path in the syntax
      // the parameters accept. RES from /lib/a.lbr with the 3D package BODY gives "RES BODY
      // (a.lbr)" and "'RES@/lib/a.lbr' P3D=BODY". All values go into one arg call, so a percent
      // sign in a name or path is not taken for a placeholder.
      history->AddAlias(QStringLiteral("%1 %2(%3)")
                          .arg(deviceName, package3d ? package3d->GetName() + QLatin1Char(' ') : QString(),
                               QFileInfo(path).fileName()),
                        QStringLiteral("'%1@%2'%3")
                          .arg(deviceName, path,
                               package3d ? QStringLiteral(" P3D=") + package3d->GetName() : QString()));
    }
  }
  SetPrompt(TR("Left-click to place '%1'").arg(deviceName));
  return csContinue;
}

cCommand::eCommandState cCmdAdd::PrepareBoard()
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing->GetBoard();
  if (!board)
    return csError;
  if (!partName.isEmpty()) {
    // With a schematic as partner the name has to hold there too, so the check is the one
    // PrepareSchematic uses for parts.
    const bool paired = drawing->GetPartner() != nullptr;
    if (!IsValidObjectName(partName, TR("element name"), nullptr, paired ? ncmNoAmpersand : ncmPlain))
      return csError;
    // A temporary element that is never added to the board; it serves to ask whether the name
    // would be accepted.
    oElement probe(board);
    if (!board->AcceptsChild(&probe, partName)) {
      const oDrawing* partner = drawing->GetPartner();
      const oSchematic* schematic = partner ? partner->GetSchematic() : nullptr;
      ShowError((schematic && schematic->FindPart(partName) ? TR("Part name '%1' already exists!")
                                                             : TR("Element name '%1' already exists!"))
                  .arg(partName));
      // A name already in use does not end the command. After the message the element is placed
      // under a name that MakeUniqueName finds without a wish.
      partName.clear();
    }
  }
  // Asked again here because a footprint found directly by its name never went through the
  // dialog's check.
  if (RefusesFootprint(package))
    return csError;
  const oLibrary* library = package->GetLibrary();
  QStringList packageConflicts, package3dConflicts;
  uint32_t counter = 0;
  // The board's copy of the footprint is updated in an undo step of its own, before any click, so
  // undoing a placement leaves the update in place.
  drawing->BeginUndoStep(GetCommandLine(QString()));
  board->UpdateLibraryPackage(library, package, package3d, counter, packageConflicts, package3dConflicts);
  drawing->EndUndoStep();
  if (!packageConflicts.isEmpty() || !package3dConflicts.isEmpty()) {
    // Just the first conflict of each kind is named, joined by "and" if both kinds occur, for
    // example "footprint A and 3d package B".
    const QString first = packageConflicts.isEmpty() ? QString() : TR("footprint ") + packageConflicts.first();
    const QString both = !packageConflicts.isEmpty() && !package3dConflicts.isEmpty() ? TR(" and ") : QString();
    const QString third = package3dConflicts.isEmpty() ? QString() : TR("3d package ") + package3dConflicts.first();
    return Error(TR("Can't backannotate this operation.\nPlease update or replace the schematic's parts that "
                    "refer to %1%2%3 first.")
                   .arg(first, both, third));
  }
  Attach(package, 0, 0);
  return csContinue;
}

cCommand::eCommandState cCmdAdd::PrepareSchematic()
{
  oDrawing* drawing = GetDrawing();
  oSchematic* schematic = drawing->GetSchematic();
  oDeviceSet* set = device->GetDeviceSet();
  if (!schematic || !targetSchematic || !set)
    return csError;
  if (!partName.isEmpty()) {
    if (!IsValidObjectName(partName, TR("part name"), nullptr, ncmNoAmpersand))
      return csError;
    oPart probe(targetSchematic);
    probe.SetName(partName);
    cNameConflict conflict;
    // The three messages tell apart a clash through a module instance, a name taken on the board's
    // side alone and a name taken by a part. The instance case has to be tested first, as its
    // message needs the data in conflict.
    if (!targetSchematic->CheckNameWithInstances(&probe, partName, &conflict)) {
      if (conflict.instance)
        ShowError(TR("'%1' leads to a name conflict with '%2' in main schematic due to module instance '%3'!")
                    .arg(partName, conflict.name, conflict.instance->GetName()));
      else if (drawing->IsNameTakenInPartnerOnly(&probe, partName))
        ShowError(TR("Element name '%1' already exists!").arg(partName));
      else
        ShowError(TR("Part name '%1' already exists!").arg(partName));
      partName.clear();
    }
  }
  const QString fullName = device->GetFullName(technology, false);
  // With the option on, a device with pins needs a footprint with its pins connected. Supply
  // devices and external devices may lack a footprint, and a set without pins is not tested.
  if (OptionVariables.checkConnects && set->HasPins()) {
    if (device->GetPackage()) {
      const QString reason = device->CheckPinsConnected();
      if (!reason.isEmpty())
        return Error(TR("Device %1 %2!").arg(fullName, reason));
    } else if (!device->IsSupplyDevice() && !device->IsExternal()) {
      return Error(TR("Device %1 has no footprint!").arg(fullName));
    }
  }
  // An older version of the device set in the schematic's library is brought up to
  // date now; a new one comes in with the first part, inside that click's step.
  int flags = 0;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  const bool updated = schematic->UpdateLibraryAsset(set->GetLibrary(), set, flags, false, nullptr);
  drawing->EndUndoStep();
  if (!updated)
    return csError;
  return ChooseGate() ? csContinue : csError;
}

cCommand::eCommandState cCmdAdd::PrepareDeviceSet()
{
  oDrawing* drawing = GetDrawing();
  oDeviceSet* set = drawing->GetCurrentDeviceSet();
  oLibrary* library = drawing->GetLibrary();
  if (!set || !library)
    return csError;
  if (!partName.isEmpty()) {
    if (!IsValidObjectName(partName, TR("gate name"), nullptr, ncmPlain))
      return csError;
    oGate probe(set);
    probe.SetAddLevel(addNext);
    if (!set->AcceptsChild(&probe, partName)) {
      ShowError(TR("Gate name '%1' already exists!").arg(partName));
      partName.clear();
    }
  }
  // The search is made with the upper case form, so a symbol typed as "nand" is looked up as
  // "NAND".
  deviceName = ToUpperAscii(deviceName);
  symbol = library->FindSymbol(deviceName);
  if (!symbol)
    return Error(TR("Can't find symbol %1").arg(deviceName));
  const QString refusal = set->CheckSymbolFitsPackages(symbol);
  if (!refusal.isEmpty())
    return Error(refusal);
  Attach(symbol, 0, 0);
  return csContinue;
}

// Decides what the next click places and attaches it. A named gate comes first; then, if the set
// has an addNext gate, a free gate of a part already on the sheet, or else a new part; without
// such a gate the whole device. The reference point given to Attach has to match the offsets
// PlaceOnSheet works with.
bool cCmdAdd::ChooseGate()
{
  oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
  if (!set)
    return false;
  existingPart = nullptr;
  if (!gateName.isEmpty()) {
    gate = set->FindGate(gateName);
    if (!gate) {
      Error(TR("Can't find gate '%1' in device '%2'").arg(gateName, deviceName));
      return false;
    }
    placement = placeNamedGate;
    // The named gate is good for one click. After it, PlaceOnSheet calls this method again and the
    // usual choice applies.
    gateName.clear();
    int32_t gx = 0, gy = 0;
    gate->GetCenter(gx, gy);
    Attach(gate, gx, gy);
    return true;
  }
  oGate* first = nullptr;
  for (oGate* candidate : LibraryLists::Of<oGate>(set->GetGates()))
    if (candidate->GetAddLevel() == addNext) {
      first = candidate;
      break;
    }
  if (!first) {
    placement = placeDevice;
    gate = nullptr;
    // The device hangs at its own origin, so PlaceOnSheet adds each gate's full centre to the
    // click.
    Attach(device, 0, 0);
    return true;
  }
  oGate* freeGate = nullptr;
  // A part name asks for a new part, so no existing part is considered then. NewPart clears the
  // name, and from the next click on the search takes place.
  if (partName.isEmpty())
    existingPart = FindPartWithFreeGate(&freeGate);
  int32_t gx = 0, gy = 0;
  if (existingPart) {
    placement = placeFreeGate;
    gate = freeGate;
    gate->GetCenter(gx, gy);
    Attach(gate, gx, gy);
  } else {
    placement = placeNewPart;
    gate = first;
    first->GetCenter(gx, gy);
    // The whole device is shown but held by the centre of its first addNext gate, so that this
    // gate lands on the click.
    Attach(device, gx, gy);
  }
  return true;
}

// Goes through the parts with an instance on the shown sheet and returns the first one of the same
// device and technology that still lacks an addNext gate. With A and B of the gates A to D placed,
// it returns that part with gate C. The gate handed back is the library's, not the design's copy.
oPart* cCmdAdd::FindPartWithFreeGate(oGate** freeGate) const
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = GetShownSheet(drawing);
  const oDeviceSet* set = device->GetDeviceSet();
  const oLibrary* library = set ? set->GetLibrary() : nullptr;
  if (!sheet || !library)
    return nullptr;
  // A part with several gates on the sheet turns up once per instance; it needs to be examined
  // just once.
  QSet<const oPart*> visited;
  for (cObjectListIterator it(sheet->GetInstances()); oAny* entry = it.Current(); it.Next()) {
    oPart* part = entry->ToInstance() ? entry->ToInstance()->GetPart() : nullptr;
    if (!part || visited.contains(part))
      continue;
    visited.insert(part);
    // The part's device lies in the design's copy of the library: the same library,
    // device set and device by their names.
    const oDevice* own = part->GetDevice();
    const oDeviceSet* ownSet = own ? own->GetDeviceSet() : nullptr;
    const oLibrary* ownLibrary = ownSet ? ownSet->GetLibrary() : nullptr;
    if (!ownLibrary || part->GetTechnology() != technology || ownSet->GetName() != set->GetName() ||
        own->GetName() != device->GetName() || ownLibrary->GetName() != library->GetName())
      continue;
    // Names are compared, not pointers, because the placed gates belong to the design's copy of
    // the set and the candidates to the source library.
    QSet<QString> placed;
    for (const oAny* placedGate : part->GetInstancesByGate().keys())
      placed.insert(placedGate->GetName());
    for (oGate* candidate : LibraryLists::Of<oGate>(set->GetGates()))
      if (candidate->GetAddLevel() == addNext && !placed.contains(candidate->GetName())) {
        *freeGate = candidate;
        return part;
      }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------
// Placing

cCommand::eCommandState cCmdAdd::Click(int32_t x, int32_t y, uint32_t flags)
{
  const eCommandState state = AfterParameters();
  if (state != csContinue)
    return state;
  oDrawing* drawing = GetDrawing();
  if (!drawing || !IsCarrying())
    return csError;
  // The cursor is emptied before placing. A successful placement attaches the next object itself,
  // and a failed one leaves nothing hanging there.
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  return PlaceAttached(x, y, flags, drawing->GetSettings().rotation);
}

cCommand::eCommandState cCmdAdd::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation rotation)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  // One undo step spans the whole click, so the part, its gates and the library copies it brought
  // in are undone together. The step is closed on failure as well.
  drawing->BeginUndoStep(GetCommandLine(QString()));
  eCommandState state = csError;
  if (drawing->GetCurrentDeviceSet())
    state = PlaceInDeviceSet(x, y);
  else if (package)
    state = PlaceOnBoard(x, y, rotation);
  else if (device)
    state = PlaceOnSheet(x, y, rotation);
  drawing->EndUndoStep();
  return state;
}

cCommand::eCommandState cCmdAdd::PlaceOnBoard(int32_t x, int32_t y, cRotation rotation)
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing->GetBoard();
  if (!board)
    return csError;
  drawing->MergeLayers(package);
  // The element refers to the board's own copies; the originals belong to the library's drawing,
  // which is let go when the command drops its choice.
  oPackage* cached = package->CopyIntoDrawing(board, nullptr);
  oPackage3d* cached3d = package3d ? package3d->CopyIntoDrawing(board, nullptr) : nullptr;
  if (!cached)
    return csError;
  auto* element = new oElement(board);
  const QString name = board->MakeUniqueName(element, partName, QString());
  element->Set(x, y, rotation, name, QString(""), cached, cached3d, QString(), QString());
  // The given name holds for the first element. Later clicks pass an empty wish and get generated
  // names.
  partName.clear();
  board->Add(element);
  element->Redraw(IdentityTransformation, nullptr);
  // Attaches the library's footprint again, not the board's copy, so the next click starts from
  // the same source.
  Attach(package, 0, 0);
  drawing->GetSettings().rotation = rotation;
  return csContinue;
}

// Copies the device set into the schematic and creates a part of the copied device in
// targetSchematic, without any gates yet. Null means that no part was made; layers or a library
// copy may have come in all the same, which PlaceOnSheet takes out again.
oPart* cCmdAdd::NewPart()
{
  oDrawing* drawing = GetDrawing();
  oSchematic* schematic = drawing->GetSchematic();
  const oDeviceSet* set = device->GetDeviceSet();
  if (!schematic || !set || !targetSchematic)
    return nullptr;
  drawing->MergeLayers(device);
  oDeviceSet* cachedSet = set->CopyIntoDrawing(schematic, nullptr);
  oDevice* cached = cachedSet ? cachedSet->FindDevice(device->GetName()) : nullptr;
  if (!cached)
    return nullptr;
  // The prepared 3D package is the source library's, so its counterpart in the copied device is
  // looked up by URN.
  oPackage3d* cached3d = package3d ? cached->FindPackage3dByUrn(package3d->GetUrn(), true) : nullptr;
  auto* part = new oPart(targetSchematic);
  const bool named = !partName.isEmpty();
  const QString prefix = set->GetPrefix();
  const QString name =
    named ? partName : targetSchematic->GetNextFreeName(part, QString(), prefix.isEmpty() ? QString() : prefix);
  // Without a VALUE of the device the part's value stays unset, so that the part shows
  // what the device gives (its name, unless the user is to type one); an empty text would
  // be a value of its own and show nothing.
  QString value = cached->GetAttributeValue(technology, QStringLiteral("VALUE"), false);
  if (value.isEmpty())
    value = QString();
  // This setting overrides the device's VALUE attribute too, not just a missing value.
  if (KelvoRc.GetInt(QStringLiteral("Sch.Cmd.Add.AlwaysUseDeviceNameAsValue"), 0, false) != 0)
    value = cached->GetFullName(technology, false);
  part->Init(name, value, cached, technology, cached3d);
  partName.clear();
  targetSchematic->Add(part);
  if (named)
    targetSchematic->RegisterName(part);
  return part;
}

// Places what ChooseGate decided on, then lets it choose for the next click. Gates are taken from
// the source set for their levels and centres, but instances are made with the design's copies of
// them.
cCommand::eCommandState cCmdAdd::PlaceOnSheet(int32_t x, int32_t y, cRotation rotation)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = GetShownSheet(drawing);
  oDeviceSet* set = device->GetDeviceSet();
  if (!sheet || !set)
    return csError;
  // The design's copies of the device set's gates by name.
  const auto own = [](oPart* part, const oGate* gate) {
    const oDeviceSet* ownSet = part && part->GetDevice() ? part->GetDevice()->GetDeviceSet() : nullptr;
    // A gate the design's set lacks gives null, which PlaceGate refuses, so the whole click fails
    // and is taken back.
    return ownSet && gate ? ownSet->FindGate(gate->GetName()) : nullptr;
  };
  // What this click brings into the drawing besides the part, so that a failed click
  // can take it out again.
  std::vector<int> layersBefore;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* layer = it.Current(); it.Next())
    layersBefore.push_back(layer->GetLayer());
  const oLibrary* source = set->GetLibrary();
  // Noted before NewPart runs, since afterwards a library that came in with this click could not
  // be told from one that was there already.
  const bool hadLibrary = source && FindDesignLibrary(drawing->GetSchematic(), GetNamePair(source));
  oPart* created = nullptr;
  bool ok = false;
  // The status line names the pins this click joined to pins it put them down on.
  QStringList joins;
  // Takes the log away from the sheet on every way out of the function. joins is declared first
  // and so outlives this guard; the sheet never keeps a pointer to a list that is gone.
  struct tJoinLog {
    oSheet* sheet;
    ~tJoinLog() { sheet->SetPinJoinLog(nullptr); }
  } joinLog{sheet};
  sheet->SetPinJoinLog(&joins);
  switch (placement) {
  case placeDevice: {
    created = NewPart();
    ok = created != nullptr;
    // ChooseGate comes here just when the set has no addNext gate, so this asks whether there is
    // an addMust or addAlways gate either. If there is none, all gates are placed, as the part
    // would otherwise have nothing on the sheet.
    const bool all = (LevelMask(set) & PlacedWithPartMask) == 0;
    for (oGate* each : LibraryLists::Of<oGate>(set->GetGates())) {
      if (!ok)
        break;
      if (!all && !IsPlacedWithPart(each))
        continue;
      int32_t gx = 0, gy = 0;
      each->GetCenter(gx, gy);
      const tPoint at = Offset(x, y, rotation, gx, gy);
      ok = PlaceGate(at.x, at.y, rotation, created, own(created, each));
    }
    break;
  }
  case placeNewPart:
  case placeNamedGate: {
    created = NewPart();
    ok = created && PlaceGate(x, y, rotation, created, own(created, gate));
    // A named gate is placed alone; with a new part the addMust and addAlways gates follow it.
    if (ok && placement == placeNewPart) {
      int32_t fx = 0, fy = 0;
      gate->GetCenter(fx, fy);
      for (oGate* each : LibraryLists::Of<oGate>(set->GetGates())) {
        if (each == gate || !IsPlacedWithPart(each))
          continue;
        int32_t gx = 0, gy = 0;
        each->GetCenter(gx, gy);
        // Keeps the gates as far apart as in the device set. With the first gate's centre at (10,
        // 0) and another's at (30, 0), an unturned click at (100, 50) puts them at (100, 50) and
        // (120, 50).
        const tPoint at = Offset(x, y, rotation, gx - fx, gy - fy);
        ok = PlaceGate(at.x, at.y, rotation, created, own(created, each));
        if (!ok)
          break;
      }
    }
    break;
  }
  case placeFreeGate:
    ok = existingPart && PlaceGate(x, y, rotation, existingPart, own(existingPart, gate));
    break;
  default:
    break;
  }
  if (!ok) {
    // A part that lost its click would stay in the schematic without gates, listed
    // and handed on to the board but drawn nowhere.
    if (created && created->Parent()) {
      // The instances go before their part, as they refer to it.
      for (oInstance* placed : created->GetPlacedInstances())
        if (placed->Parent())
          placed->Parent()->RemoveChild(placed, true);
      created->Parent()->RemoveChild(created, true);
    }
    // Just a library that this click brought in is considered, and it goes only if it is empty;
    // one that still holds something stays.
    if (source && !hadLibrary)
      if (oLibrary* copy = FindDesignLibrary(drawing->GetSchematic(), GetNamePair(source)))
        if (copy->Empty() && copy->Parent())
          copy->Parent()->RemoveChild(copy, true);
    // The new layers are gathered first and removed in a second loop, because removing them during
    // the walk would change the list under the iterator. They are recognised by their numbers.
    std::vector<oAny*> added;
    for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* layer = it.Current(); it.Next())
      if (std::find(layersBefore.begin(), layersBefore.end(), layer->GetLayer()) == layersBefore.end())
        added.push_back(layer);
    for (oAny* layer : added)
      drawing->RemoveObject(layer, true);
    if (!added.empty()) {
      drawing->RebuildLayerIndex();
      drawing->RebuildLocators();
    }
    return csError;
  }
  // Ends the logging before the refresh and the choice of the next gate, so that nothing done
  // there can add to the message.
  sheet->SetPinJoinLog(nullptr);
  emit RefreshEditorWindowCore(false);
  // Has to come before ChooseGate, whose call of Attach reads the rotation from the settings.
  drawing->GetSettings().rotation = rotation;
  if (!joins.isEmpty())
    ShowStatusMessage(joins.join(QStringLiteral("; ")));
  return ChooseGate() ? csContinue : csError;
}

// Puts one gate of the part on the shown sheet. An instance passed in is taken over: it is deleted
// if the input is unusable and otherwise belongs to the sheet; without one, a new instance is
// made.
bool cCmdAdd::PlaceGate(int32_t x, int32_t y, cRotation rotation, oPart* part, oGate* placed, oInstance* instance)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = GetShownSheet(drawing);
  if (!sheet || !part || !placed) {
    delete instance;
    return false;
  }
  if (!instance)
    instance = new oInstance(sheet);
  instance->Set(x, y, rotation, part, placed);
  sheet->Add(instance);
  instance->Redraw(IdentityTransformation, nullptr);
  // The instance must be set up, on the sheet and drawn before its pins can be joined to what they
  // touch. If that fails, it is taken off again.
  if (!sheet->ApplyConnections(instance)) {
    sheet->RemoveChild(instance, true);
    return false;
  }
  return sheet->OfferSpiceMapping(instance);
}

cCommand::eCommandState cCmdAdd::PlaceInDeviceSet(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  oDeviceSet* set = drawing->GetCurrentDeviceSet();
  if (!set || !symbol)
    return csError;
  cDrawingSettings& settings = drawing->GetSettings();
  auto* added = new oGate(set);
  const QString name = partName.isEmpty() ? NextFreeGateName(set) : partName;
  added->Set(x, y, settings.swapLevel, settings.addLevel, name, symbol);
  partName.clear();
  set->Add(added);
  placedGate = true;
  emit RefreshEditorWindowCore(false);
  // The check from PrepareDeviceSet is repeated for the next gate, as the set now holds one more.
  // If another gate of this symbol would not fit, nothing is attached again.
  if (!set->CheckSymbolFitsPackages(symbol).isEmpty())
    return csError;
  Attach(symbol, 0, 0);
  return csContinue;
}

// ---------------------------------------------------------------------------------
// Clicks and cancelling

cCommand::eCommandState cCmdAdd::RightClick(int32_t x, int32_t y, uint32_t flags)
{
  const oDrawing* drawing = GetDrawing();
  // A gate in a device set has no rotation, so the usual action of the right button is answered
  // with a beep and the command goes on.
  if (drawing && drawing->GetCurrentDeviceSet()) {
    Beep();
    return csContinue;
  }
  return cCommand::RightClick(x, y, flags);
}

// Acts just when the choice is to be discarded. deviceName is left as it was, so redoSelection is
// what makes AfterParameters ask again instead of resolving the old name.
void cCmdAdd::Reset(bool, bool discard)
{
  if (!discard)
    return;
  DropPrepared(false);
  redoSelection = true;
}

void cCmdAdd::DropPrepared(bool keepPartName)
{
  // Comes first, so that the cursor lets go of the object before the library drawing that may hold
  // it is released.
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  placement = placeNothing;
  device = nullptr;
  gate = nullptr;
  package = nullptr;
  package3d = nullptr;
  symbol = nullptr;
  existingPart = nullptr;
  libraryDrawing.reset();
  if (!keepPartName)
    partName.clear();
}

void cCmdAdd::Attach(oAny* object, int32_t x, int32_t y)
{
  const oDrawing* drawing = GetDrawing();
  SetCurrentObject(object, x, y, drawing ? drawing->GetSettings().rotation : DefaultRotation, false, 0, true);
}

// ---------------------------------------------------------------------------------
// The symbol browser

cMenuSymbolListItem::cMenuSymbolListItem(QTreeWidget* parent, oSymbol* symbol)
    : QTreeWidgetItem(parent), symbol(symbol)
{
  // A null symbol gives a row without text, which SetViewer and GetResult pass over.
  setText(0, symbol ? symbol->GetName() : QString());
}

cMenuSymbol::cMenuSymbol(QWidget* parent, oLibrary* library) : cDialog(parent, TR("Add")), library(library)
{
  auto* horizontal = new cSplitter(this);
  horizontal->setOrientation(Qt::Horizontal);
  GetContentLayout()->addWidget(horizontal, 1);
  auto* left = new QWidget(horizontal);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  list = new QTreeWidget(left);
  list->setObjectName(QStringLiteral("SymbolList"));
  list->setColumnCount(1);
  list->setHeaderLabels({TR("Symbol")});
  list->setSortingEnabled(true);
  list->sortByColumn(0, Qt::AscendingOrder);
  list->setRootIsDecorated(false);
  list->setAlternatingRowColors(true);
  list->setAttribute(Qt::WA_MacShowFocusRect, false);
  leftLayout->addWidget(list);
  horizontal->addWidget(left);
  auto* right = new cSplitter(horizontal);
  right->setOrientation(Qt::Vertical);
  viewer = new cObjectViewer(nullptr, false, 0, 0);
  viewer->setObjectName(QStringLiteral("SymbolPreview"));
  right->addWidget(viewer);
  description = new cTextBrowser(right);
  description->setObjectName(QStringLiteral("SymbolDescription"));
  description->setOpenExternalLinks(true);
  // The link goes out through OpenLink alone; the view itself never navigates.
  description->setOpenLinks(false);
  right->addWidget(description);
  horizontal->addWidget(right);
  connect(description, &QTextBrowser::anchorClicked, this, &cMenuSymbol::OpenLink);
  // Connected before SetList fills the list, so a current item that is set while filling already
  // reaches the preview.
  connect(list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { SetViewer(item); });
  connect(list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { DoubleClicked(item); });
  list->setFocus();
  SetList();
  SetDialogName(QStringLiteral("AddSymbol"), QSize(576, 576));
}

void cMenuSymbol::SetList()
{
  // Clearing deletes the old rows; the new ones made below belong to the tree through their
  // parent, so nobody else frees them.
  list->clear();
  if (library)
    for (oSymbol* symbol : library->GetSymbols())
      new cMenuSymbolListItem(list, symbol);
  if (QTreeWidgetItem* current = list->currentItem())
    list->scrollToItem(current);
  list->header()->resizeSections(QHeaderView::ResizeToContents);
  list->sortByColumn(0, Qt::AscendingOrder);
}

void cMenuSymbol::SetViewer(QTreeWidgetItem* Item)
{
  const auto* item = dynamic_cast<cMenuSymbolListItem*>(Item);
  // Without a current row the last preview and description stay as they are.
  if (!item || !item->GetSymbol())
    return;
  viewer->SetObject(item->GetSymbol());
  description->setHtml(item->GetSymbol()->GetDescription());
}

void cMenuSymbol::DoubleClicked(QTreeWidgetItem*)
{
  Ok();
}

void cMenuSymbol::OpenLink(const QUrl& Link)
{
  QDesktopServices::openUrl(Link);
  description->setSource(QUrl());
}

// Gives the name instead of the symbol; PrepareDeviceSet looks it up again in the same library. An
// empty result stands for no selection, which AfterParameters treats as a cancel.
QString cMenuSymbol::GetResult() const
{
  const auto* item = dynamic_cast<const cMenuSymbolListItem*>(list->currentItem());
  return item && item->GetSymbol() ? item->GetSymbol()->GetName() : QString();
}
