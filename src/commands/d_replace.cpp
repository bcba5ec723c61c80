/*
 * Gives a part another device or an element another footprint. Start settles which drawings take
 * part, and so whether a device or a footprint is chosen; WordParameter gathers the typed names,
 * and AfterParameters turns them or the chooser's answer into m_device or m_package. A named part,
 * a click and the selection then meet in ReplaceObject, which sends parts to ReplacePart and
 * elements to ReplaceElement, unless the partner schematic has a part of the element's name. The
 * choice stays in the members, so that one choice serves several clicks.
 */
#include "commands/d_replace.h"

#include "Document/DocumentSelection.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "library/lbrupdate.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/properties.h"
#include "settings.h"
#include "texttools.h"
#include "u_ctrl/commandpopup.h"
#include "u_ctrl/commandtext.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace ReplaceDetail {

// The library file a chosen asset came from, or null for one of a design.
const oLibrary* SourceLibrary(const oAny* asset)
{
  const oAny* owner = asset ? asset->Parent() : nullptr;
  while (owner && !owner->ToLibrary())
    owner = owner->Parent();
  const oLibrary* library = owner ? owner->ToLibrary() : nullptr;
  return library && library->IsTopLevel() ? library : nullptr;
}

} // namespace ReplaceDetail

cCmdReplace::cCmdReplace()
{
}

cCommand::eCommandState cCmdReplace::Start()
{
  oDrawing* drawing = GetDrawing();
  m_schematic = drawing ? drawing->GetSchematic() : nullptr;
  m_board = drawing ? drawing->GetBoard() : nullptr;
  if (m_schematic)
    m_schematicBase = drawing->GetCurrentSchematicBase();
  if (!m_schematic && !m_board)
    return Error(TR("The Replace command can only be used in a schematic or a board!"));
  if (!CheckDefaultVariant(true))
    return csError;
  // A board with a partner schematic works on parts: m_schematic comes from the partner while
  // m_board stays set. Having both is what lets ReplaceObject go from an element to its part.
  if (m_board) {
    if (oDrawing* partner = drawing->GetPartner()) {
      m_schematic = partner->GetSchematic();
      m_schematicBase = m_schematic ? partner->GetCurrentSchematicBase() : nullptr;
    }
    if (KelvoRc.GetInt(QStringLiteral("Cmd.Replace.IgnoreSchematicInBoard"), 0, true) != 0) {
      m_schematic = nullptr;
      m_schematicBase = nullptr;
    }
  }
  // Settled last, after the partner and the setting have had their say: true makes the choice a
  // footprint, false a device.
  m_boardMode = !m_schematic;
  return csContinue;
}

cCommand::eCommandState cCmdReplace::WordParameter(const QString& text)
{
  if (text.startsWith(QLatin1String("P3D="), Qt::CaseInsensitive)) {
    m_package3dText = text.mid(4);
    return csContinue;
  }
  // A third name means that a pair is complete: it is carried out first, which empties both names,
  // and the new word starts the next pair. For "R1 RES R2 CAP", R1 gets RES when R2 arrives, and
  // CAP then turns R2 into the part name.
  if (!m_partName.isEmpty()) {
    if (AfterParameters() == csError)
      return csError;
    m_deviceName = text;
    return csNotForMe;
  }
  // The first name counts as a device until a second one follows; then it moves to m_partName, in
  // upper case for the lookup in AfterParameters.
  if (!m_deviceName.isEmpty())
    m_partName = ToUpperAscii(m_deviceName);
  m_deviceName = text;
  return csContinue;
}

cCommand::eCommandState cCmdReplace::AfterParameters()
{
  cDeviceDialog* chooser = m_boardMode ? GetBoardDeviceDialog(GetEditorWindow(), TR("REPLACE"))
                                       : GetSchematicDeviceDialog(GetEditorWindow(), TR("REPLACE"));
  bool chosen = false;
  // A negative result gives csError without a message from here, 0 shows the message, and 1 is
  // taken without asking. A higher count, like no typed name at all, opens the chooser.
  if (!m_deviceName.isEmpty()) {
    const int found = chooser->SearchFor(m_deviceName, false, m_package3dText);
    if (found < 0)
      return csError;
    if (found == 0) {
      QString message = (m_boardMode ? TR("Footprint not found: %1") : TR("Device not found: %1")).arg(m_deviceName);
      if (!m_package3dText.isEmpty())
        message += TR(" (w/ 3d package: %1)").arg(m_package3dText);
      ShowError(message);
      return csError;
    }
    chosen = found == 1;
  }
  if (!chosen && !chooser->Exec())
    return csError;
  m_package3dText.clear();
  QString name;
  const oAny* asset = nullptr;
  // One of m_package and m_device is set and the other nulled, so that an earlier choice of the
  // other kind can't be used by a later click.
  if (m_boardMode) {
    m_device = nullptr;
    m_package = chooser->GetSelectedPackage(&m_package3d);
    if (!m_package)
      return csError;
    name = m_package->GetName();
    asset = m_package;
    SetPrompt(TR("Left-click to select element to replace"));
  } else {
    m_package = nullptr;
    m_device = chooser->GetSelectedDevice(&m_technology, &m_package3d);
    if (!m_device)
      return csError;
    name = m_device->GetFullName(m_technology, false);
    asset = m_device->GetDeviceSet();
    SetPrompt(TR("Left-click to select part to replace"));
  }
  m_libraryDrawing = ShareLoadedLibraryDrawing();
  AddPopupAlias(name, asset);
  if (m_partName.isEmpty())
    return csContinue;
  oAny* target = nullptr;
  if (m_schematicBase)
    target = m_schematicBase->FindPart(m_partName);
  else if (m_board)
    target = m_board->FindElement(m_partName);
  if (!target)
    return Error(TR("Unknown part: %1").arg(m_partName));
  ReplaceObject(target);
  m_partName.clear();
  m_deviceName.clear();
  return csFinished;
}

void cCmdReplace::AddPopupAlias(const QString& name, const oAny* asset)
{
  const oLibrary* library = ReplaceDetail::SourceLibrary(asset);
  cEditorWindow* window = GetEditorWindow();
  cMenuCommandPopup* popup = window && library ? window->GetCommandPopup(1) : nullptr;
  if (!popup)
    return;
  const oDrawing* file = library->GetOwnerDrawing();
  const QString path = file ? file->GetFilePath() : QString();
  // The arg call with three values fills the places in one pass, so a percent sign in a name or
  // path is not taken for a place marker.
  const QString label = QStringLiteral("%1 %2(%3)")
                          .arg(name, m_package3d ? m_package3d->GetName() + QLatin1Char(' ') : QString(),
                               GetFileNamePart(path));
  // The command is in the form WordParameter reads: the name with its library path, then the P3D=
  // word, which gives the 3D package by URN where the label shows its name.
  const QString command = QStringLiteral("'%1@%2'%3")
                            .arg(name, path, m_package3d ? QStringLiteral(" P3D=") + m_package3d->GetUrn() : QString());
  popup->AddAlias(label, command);
}

cCommand::eCommandState cCmdReplace::Click(int32_t x, int32_t y, uint32_t flags)
{
  if (!m_device && !m_package && AfterParameters() == csError)
    return csError;
  // Elements, placed gates and module instances carry the first pick bit.
  if (oAny* object = PickObject(x, y, cLayerSet(), cLayerSet(), 1, pkSelf, false))
    ReplaceObject(object);
  return csNotForMe;
}

void cCmdReplace::Finish()
{
  // Carries out a pair that is still waiting. AfterParameters empties m_partName after a
  // replacement, so a finished pair is not run again.
  if (!m_partName.isEmpty())
    AfterParameters();
}

void cCmdReplace::ReplaceObject(oAny* object)
{
  if (!object)
    return;
  if (oInstance* instance = object->ToInstance())
    object = instance->GetPart();
  if (!object || object->ToModInst())
    return;
  if (oElement* element = object->ToElement()) {
    if (m_schematic) {
      const QString name = element->GetName();
      // A name that the plain search misses but the second form finds belongs to a part within the
      // hierarchy, which can't be exchanged from the board.
      if (!m_schematic->FindPart(name) && m_schematic->FindPart(name, true)) {
        ShowError(TR("Can't replace element '%1'.\nParts in hierarchical structures have to be changed in the "
                     "schematic!")
                    .arg(name));
        return;
      }
      if (oPart* part = m_schematicBase ? m_schematicBase->FindPart(name) : nullptr) {
        ReplacePart(part);
        return;
      }
    }
    ReplaceElement(element);
    return;
  }
  if (oPart* part = object->ToPart())
    ReplacePart(part);
}

void cCmdReplace::ReplacePart(oPart* part)
{
  if (!m_device || !m_schematic)
    return;
  oDrawing* drawing = m_schematic->GetOwnerDrawing();
  // The undo log, for undoing a refused exchange at once.
  cUndoHandler* log = drawing->GetUndoHandler();
  const int steps = log ? log->GetStepCount() : 0;
  const QString description = GetCommandLine(QString());
  drawing->BeginUndoStep(description);
  oDeviceSet* chosenSet = m_device->GetDeviceSet();
  const oLibrary* chosenLibrary = chosenSet ? chosenSet->GetLibrary() : nullptr;
  int flags = 0;
  if (!chosenSet || !chosenLibrary || !m_schematic->UpdateLibraryAsset(chosenLibrary, chosenSet, flags, false, nullptr)) {
    drawing->EndUndoStep(0);
    return;
  }
  oDeviceSet* ownSet = part->GetDeviceSet();
  if (ownSet && ownSet->GetLibrary() && GetNamePair(ownSet->GetLibrary()) == GetNamePair(chosenLibrary) &&
      ownSet->GetName() == chosenSet->GetName()) {
    // Another variant of the part's own device set: the part's set is the one to use from
    // now on.
    oDevice* own = ownSet->FindDevice(m_device->GetName());
    // From here m_device is the design's own device, no longer the library's. If the set has none
    // of that name it becomes null: the part stays as it is, and ReplacePart returns early until a
    // new choice is made.
    m_device = own;
    if (own) {
      oPackage3d* package3d = m_package3d ? own->FindPackage3dByUrn(m_package3d->GetUrn(), false) : nullptr;
      // A null technology means that none was chosen, so the part keeps its own. The 3D package
      // was looked up by URN because m_package3d belongs to the chosen library's device.
      part->ChangeFootprint(own, m_technology.isNull() ? part->GetTechnology() : m_technology, package3d);
    }
    drawing->EndUndoStep(0);
    return;
  }
  tLibraryUpdateContext run(m_schematic, part, m_device, m_package3d);
  bool done = run.IsValid() && run.Prepare(ownSet, chosenSet, &flags);
  // The pairing was asked about as for one asset; the exchange of one part reminds of
  // no DRC.
  SingleAssetUpdate = false;
  done = done && run.Execute(flags);
  if (done && !m_technology.isNull() && part->GetDevice() && part->GetDevice()->GetTechnologies().contains(m_technology))
    part->ChangeFootprint(part->GetDevice(), m_technology, part->GetPackage3d());
  drawing->EndUndoStep(0);
  // The step is closed before it is undone, and the count protects the log: had this exchange
  // added no step, Undo would take back the user's previous one.
  if (!done && log && log->GetStepCount() > steps) {
    // A refused exchange leaves nothing behind, not even a step to redo.
    log->Undo(false);
    log->DropRedoSteps();
  }
}

void cCmdReplace::ReplaceElement(oElement* element)
{
  if (!m_board)
    return;
  // A device gets here when the partner schematic has no part for the element; its footprint is
  // used then. AfterParameters nulls m_package with a new device, so that the footprint is derived
  // afresh.
  if (!m_package && m_device)
    m_package = m_device->GetPackage();
  if (!m_package)
    return;
  oDrawing* drawing = m_board->GetOwnerDrawing();
  drawing->BeginUndoStep(GetCommandLine(QString()));
  const oLibrary* library = m_package->GetLibrary();
  if (m_device && m_schematic) {
    int flags = 0;
    if (!m_schematic->UpdateLibraryAsset(m_device->GetDeviceSet()->GetLibrary(), nullptr, flags, false, nullptr)) {
      drawing->EndUndoStep(0);
      return;
    }
  }
  uint32_t counter = 0;
  QStringList packages, packages3d;
  if (!m_board->UpdateLibraryPackage(library, m_package, m_package3d, counter, packages, packages3d)) {
    drawing->EndUndoStep(0);
    return;
  }
  // A name in either list means that schematic parts still refer to what would change, so the work
  // stops before the element is touched.
  if (!packages.isEmpty() || !packages3d.isEmpty()) {
    drawing->EndUndoStep(0);
    const QString footprint = packages.isEmpty() ? QString() : TR("footprint ") + packages.first();
    const QString package3d = packages3d.isEmpty() ? QString() : TR("3d package ") + packages3d.first();
    const QString both = !footprint.isEmpty() && !package3d.isEmpty() ? TR(" and ") : QString();
    Error(TR("Can't backannotate this operation.\nPlease update or replace the schematic's parts that refer to "
             "%1%2%3 first.")
            .arg(footprint, both, package3d));
    return;
  }
  const bool byNames = drawing->GetSettings().replaceMode == 0;
  QHash<QString, QString> map;
  // The pads are paired before the element changes, so that a mismatch leaves it with its old
  // footprint.
  if (!MatchContacts(element, map, byNames)) {
    const QString current = element->GetPackage() ? element->GetPackage()->GetName() : QString();
    Error(TR("Can't replace %1 with %2. Contacts do not match by their %3.")
            .arg(current, m_package->GetName(), byNames ? TR("names") : TR("coordinates")));
    drawing->EndUndoStep(0);
    return;
  }
  oPackage3d* previous = element->GetPackage3d();
  m_board->PlaceElementPackage(element, m_package, map, true);
  drawing->MergeLayers(const_cast<oLibrary*>(library));
  oPackage3d* copy = m_package3d ? m_package3d->CopyIntoDrawing(m_board, nullptr) : nullptr;
  element->SetPackage3d(copy);
  // The old 3D package goes only after the element has been given the new one, so that the element
  // doesn't refer to a removed object. It stays when both are the same object.
  if (previous && previous != copy && previous->Parent() && !previous->IsInOwner())
    previous->Parent()->RemoveChild(previous);
  drawing->EndUndoStep(0);
}

bool cCmdReplace::MatchContacts(const oElement* element, QHash<QString, QString>& map, bool byNames) const
{
  const oPackage* current = element->GetPackage();
  if (!current || !m_package || !m_board)
    return false;
  for (oAny* contact : element->GetContacts()) {
    // Pads without a signal need no counterpart. A three-pad footprint with only pads 1 and 2
    // connected can give way to one with just those two: both go into the map and pad 3 is passed
    // over.
    if (!m_board->FindSignalOfContact(element, contact->GetName()))
      continue;
    // A pad the footprint lacks can't be carried over: the match fails rather than
    // going on without it.
    const oContact* own = current->FindContact(contact->GetName());
    const oContact* match = own ? m_package->FindMatchingContact(own, byNames) : nullptr;
    if (!match)
      return false;
    map.insert(own->GetName(), match->GetName());
  }
  return true;
}

void cCmdReplace::ReplaceSelection()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  // A copy: a replacement may change what is selected.
  const cSelectionSet& set = drawing->GetSelection()->GetObjects();
  const std::vector<oAny*> selected(set.begin(), set.end());
  // Two selected gates of one part bring that part to ReplacePart twice, since ReplaceObject goes
  // from the gate to its part.
  for (oAny* object : selected)
    if (object->GetPickMask() & 1)
      ReplaceObject(object);
  drawing->EndUndoStep(0);
}

void RunReplaceOnSelection(oDrawing* drawing)
{
  cEditorWindow* window = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* editor = qobject_cast<cEditorWindow*>(widget))
      if (drawing && editor->GetDrawing() == drawing)
        window = editor;
  if (!window)
    return;
  cCmdReplace command;
  command.Link(window, window->GetDrawWindow(), &window->GetQueue(), FindCommandByCode(cmdReplace));
  // With no name typed, AfterParameters opens the chooser and returns csContinue, the choice being
  // held in the command. Cancelling gives csError, and the selection stays as it was.
  if (command.Start() == cCommand::csContinue && command.AfterParameters() != cCommand::csError)
    command.ReplaceSelection();
}
