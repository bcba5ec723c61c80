/*
 * Brings newer versions of library assets into a library, or into a schematic's embedded library
 * together with its partner board. Inside a library, a mapper first looks up the local
 * counterparts and settles conflicts and connections with the user; a separate apply step then
 * swaps footprints, symbols or 3D packages. For a drawing, a tLibraryUpdateContext is created,
 * Prepare analyses old and new device sets into record lists, and Execute carries those records
 * out. The active context, its flag word and the replacement targets are globals that the free
 * mapping and dialog functions read, so a second context is refused while one is under way. The
 * ofInUse marks limit the mapping to what the drawing uses, and on new device sets they also end
 * the recursion through dependent sets.
 */
#include "library/lbrupdate.h"

#include "checks/consist.h"
#include "checks/o_projec.h"
#include "checks/supplylist.h"
#include "commands/undo.h"
#include "dialogs/u_dialog.h"
#include "editor/objectviewer.h"
#include "kelvoassert.h"
#include "library/u_lbr.h"
#include "library/u_mergedialog.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_junction.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_spicepinmapping.h"
#include "model/o_symbol.h"
#include "model/o_variant.h"
#include "model/o_wire.h"
#include "optionvariables.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"
#include "urns.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPair>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace LibraryUpdate {

// Builds a list of base-class pointers, because a QList of derived pointers does not convert to
// one of base pointers. The order is kept: AddCopyBeforeCandidates takes the first match in the
// list as the place for the new copy.
QList<oLibraryAsset*> AssetsOf(const QList<oPackage*>& packages)
{
  QList<oLibraryAsset*> assets;
  for (oPackage* package : packages)
    assets << package;
  return assets;
}

QList<oLibraryAsset*> AssetsOf(const QList<oSymbol*>& symbols)
{
  QList<oLibraryAsset*> assets;
  for (oSymbol* symbol : symbols)
    assets << symbol;
  return assets;
}

// The children of the object that pass the test, in child order.
template <class T> QList<T*> ChildrenOf(const oAny* object, T* (oAny::*cast)())
{
  QList<T*> children;
  // The const_cast is needed because the child lists are fetched and iterated through non-const
  // access; this loop itself changes nothing in the object.
  for (cObjectList* list : const_cast<oAny*>(object)->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (T* item = (child->*cast)())
        children << item;
  return children;
}

// Takes the old object's items that nothing connects out of both maps and into ignored.
template <class T>
void SetUnusedAside(const QList<T*>& items, const QSet<const T*>& used, tNameMap& names, tNameMap& coordinates,
                    QSet<QString>& ignored)
{
  for (const T* item : items)
    if (!used.contains(item)) {
      // The ignored names are later handed to HideItems of the merge dialog, so the user is not
      // asked about contacts or pins whose mapping has no effect on a connection.
      ignored.insert(item->GetName());
      names.remove(item->GetName());
      coordinates.remove(item->GetName());
    }
}

// Puts a newline after each name, the last one included, so "A" and "B" become "A\nB\n". An empty
// list gives an empty text.
QString Names(const QList<QString>& names)
{
  QString text;
  for (const QString& name : names)
    text += name + QLatin1Char('\n');
  return text;
}

} // namespace LibraryUpdate

// ---- options ----

void tUpdateOptions::SetInteractive(bool on)
{
  // The callable answers "did the user decline?", so true stops the run. It is asked when two
  // different local assets would both be replaced by one incoming asset; the non-interactive form
  // lets that pass without a question.
  if (on)
    declined = [](const QString& name, const QString& description) {
      return ShowMessage(mbYes | mbNo,
                         TR("Retaining local %1.\n\nWill replace both assets in the latest version of the "
                            "library:\n%2\n\nProceed?")
                           .arg(name, description)) == mbNo;
    };
  else
    declined = [](const QString&, const QString&) { return false; };
}

// Decides what happens to a local asset that the incoming one would replace. It returns false only
// when the user cancels the question; no check requested and no conflict found both count as
// consent. On those early returns backup is false and retain keeps the value the caller gave it.
bool tUpdateOptions::ConfirmLocalCopyUpdate(const oLibraryAsset* local, const oLibraryAsset* incoming, bool& backup,
                                            bool& retain) const
{
  backup = false;
  if (!checkLocalCopies)
    return true;
  QString description;
  if (!DescribeLocalConflict(local, incoming, &description))
    return true;
  const int answer = AskLocalCopyUpdate(local, incoming, description);
  if (answer < 0)
    return false;
  // The numbers are positions in the choice list of AskLocalCopyUpdate: 0 is update with backup, 1
  // is overwrite, which leaves both flags false, and 2 is retain.
  backup = answer == 0;
  retain = answer == 2;
  return true;
}

// Shows both versions side by side and returns the index of the chosen option, or -1 when the
// dialog is cancelled. ConfirmLocalCopyUpdate depends on the order of the choices.
int tUpdateOptions::AskLocalCopyUpdate(const oLibraryAsset* local, const oLibraryAsset* incoming,
                                       const QString& description) const
{
  QStringList choices{TR("Update %1 and backup your local copy").arg(kind),
                      TR("Update %1 and overwrite your local copy").arg(kind)};
  // The retain choice has to stay last: it is optional, and the two choices before it keep the
  // indexes 0 and 1 whether or not it is offered.
  if (offerRetain)
    choices << TR("Retain local %1").arg(kind);
  QString title = TR("Update %1").arg(kind);
  // The position is added when the update is one of a series, for example " (2 of 5)"; a zero in
  // either number leaves the plain title.
  if (index != 0 && count != 0)
    title += QStringLiteral(" (%1 of %2)").arg(index).arg(count);
  // The arguments do not fill the text in reading order: %1 is the description, %2 the kind and %3
  // the name. A footprint SO8 with the phrase "with local edits" reads "a footprint SO8 with local
  // edits".
  cOptionsDialog dialog(nullptr, title,
                        TR("Your local library contains a %2 %3 %1. Would you like to:")
                          .arg(description, kind, local->GetName()),
                        choices, 0);
  auto* previews = new cObjectViewerArray(&dialog, true);
  previews->setObjectName(QStringLiteral("localCopyPreviews"));
  previews->setMinimumSize(480, 240);
  // The local asset is the first column and the incoming one the second; the pointer comparison
  // picks the matching caption.
  for (const oLibraryAsset* shown : {local, incoming})
    AddObjectColumn(previews, const_cast<oLibraryAsset*>(shown),
                    FormatAssetCaption(shown == local ? TR("Local") : TR("New"), shown, true), shown->GetUrn());
  dialog.AddWidget(previews);
  if (!dialog.Execute(QPoint(-1, -1)))
    return -1;
  return dialog.GetOption();
}

// Builds a caption such as "Local - SO8 " followed by the version text. The edited mark needs both
// a URN and a local modification, so an asset without a URN is not shown as edited even when
// markEdits is set.
QString FormatAssetCaption(const QString& which, const oLibraryAsset* asset, bool markEdits)
{
  const bool edited = markEdits && !asset->GetUrn().isEmpty() && asset->IsLocallyModified();
  return which + QStringLiteral(" - ") + asset->GetName() + QLatin1Char(' ') +
         FormatAssetVersionText(asset->GetUrn(), edited, true);
}

// Tells whether replacing the local asset needs a question, and why. A null local asset is no
// conflict. The phrase pointer may be null when the caller wants just the answer.
bool DescribeLocalConflict(const oLibraryAsset* local, const oLibraryAsset* incoming, QString* phrase)
{
  if (!local)
    return false;
  const bool sameAsset = UrnsMatch(local->GetUrn(), incoming->GetUrn(), false);
  // An update passes silently if it is the same asset, the local version is lower, and any local
  // edit left it the same as the incoming asset. Local version 3 against incoming 5 without edits
  // is silent; local 7 against incoming 5 is a conflict.
  const bool silent = sameAsset && local->GetVersionNumber() < incoming->GetVersionNumber() &&
                      !(local->IsLocallyModified() && !local->IsSameAsset(incoming));
  if (silent)
    return false;
  if (phrase) {
    // The order of the tests decides which reason is given: a different URN comes before local
    // edits, and the version is named when neither of those applies.
    if (!sameAsset)
      *phrase = TR("with a different URN");
    else if (local->IsLocallyModified())
      *phrase = TR("with local edits");
    else
      *phrase = TR("at a newer version");
  }
  return true;
}

// Keeps the replaced asset under a free name and cuts its link to the update mechanism by clearing
// its URN, its latest version and its update mark. ReplacePackageInLibrary and
// ReplaceSymbolInLibrary call it in place of removing the old asset.
void BackupLocalAsset(oLibraryAsset* asset)
{
  const oLibrary* library = asset->GetLibrary();
  QString name;
  // The first try has no number: SO8 becomes SO8-BACKUP, then SO8-BACKUP2, SO8-BACKUP3 and so on
  // until the library has no child of that name. Without a library the first name is taken.
  for (int n = 1;; ++n) {
    name = QStringLiteral("%1-BACKUP%2").arg(asset->GetName(), n == 1 ? QString() : QString::number(n));
    oAny* taken = library ? library->FindChildByName(asset, name) : nullptr;
    if (!taken)
      break;
  }
  ModifyObjectUndoable(asset, [asset, name] {
    asset->SetUpdateAvailable(false);
    asset->SetLatestVersion(-1);
    asset->SetName(name);
    asset->SetUrn(QString());
  });
}

// ---- the single-asset mapper ----

cAssetMapper::cAssetMapper(oLibraryAsset* asset, oLibrary* targetLibrary, const tUpdateOptions& options)
    : asset(asset), options(options), targetLibrary(targetLibrary)
{
  // A caller's empty callable would end the program at the first pair of local assets;
  // such options keep the interactive question.
  if (!this->options.declined)
    this->options.SetInteractive(true);
}

// Looks up the local assets that the incoming one would replace, at most two, and settles the
// questions for them in turn. The assets are exchanged later by Apply, which relies on the
// candidates, backup choices and contact maps stored here. The returned flags tell the caller
// whether Apply is due.
int cAssetMapper::Run()
{
  QString description;
  targetLibrary->FindReplacedAsset(asset, options.kind, options.checkLocalCopies != 0, primaryCandidate, secondCandidate,
                                   &description);
  // The question comes up only with two candidates, because then one incoming asset takes the
  // place of both. A refusal ends the run before any mapping dialog opens.
  if (primaryCandidate && secondCandidate && options.declined(asset->GetName(), description)) {
    flags |= lufRefused;
    return flags;
  }
  MapCandidate(primaryCandidate, backupPrimary, retainPrimary, primaryByNames, primaryByCoordinates,
               primaryContactMap);
  if (!(flags & lufStop))
    MapCandidate(secondCandidate, backupSecond, retainSecond, secondByNames, secondByCoordinates, secondContactMap);
  // The first candidate may already have set lufApply when the second one is refused. Dropping the
  // bit keeps the caller from replacing one half of the pair.
  if (flags & lufStop)
    flags &= ~lufApply;
  return flags;
}

// Settles one candidate and adds the outcome to flags: refused, retained, or ready to apply with
// the contact map the user confirmed. A missing candidate, or one equal to the incoming asset,
// leaves the flags as they were.
int cAssetMapper::MapCandidate(oLibraryAsset* candidate, bool& backup, bool& retain, tNameMap& byNames,
                               tNameMap& byCoordinates, QHash<QString, QString>& contactMap)
{
  if (!candidate || candidate->Equals(asset))
    return flags;
  if (!options.ConfirmLocalCopyUpdate(candidate, asset, backup, retain)) {
    flags |= lufRefused;
    return flags;
  }
  if (retain) {
    // Records which version the user turned down. DecidePackage3dCopy compares this number with
    // the incoming footprint's version and keeps the local footprint without asking again until a
    // higher version comes.
    candidate->SetDeclinedVersion(asset->GetVersionNumber());
    candidate->SetUpdateAvailable(false);
    flags |= lufRetained;
    return flags;
  }
  QSet<QString> ignored;
  // False means that the library has no device sets, so no connection can depend on contact names.
  // The candidate is then ready to apply with an empty contact map and without a dialog.
  if (!BuildMappingsForUpdate(candidate, byNames, byCoordinates, ignored)) {
    flags |= lufApply;
    return flags;
  }
  // RunMergeDialog hands over a heap object that the caller owns; the unique_ptr frees it after
  // the copy below. Null stands for a cancelled dialog.
  const std::unique_ptr<QHash<QString, QString>> chosen(
    RunMergeDialog(options, candidate, asset, byNames, byCoordinates, ignored));
  if (!chosen) {
    flags |= lufRefused;
    return flags;
  }
  contactMap = *chosen;
  flags |= lufApply;
  return flags;
}

// Returns the local asset the user chose to keep, the primary one first if both were kept, or
// null. DecidePackage3dCopy uses it to note the footprint that the new 3D package has to list.
oLibraryAsset* cAssetMapper::GetRetainedAsset() const
{
  if (retainPrimary && primaryCandidate)
    return primaryCandidate;
  if (retainSecond && secondCandidate)
    return secondCandidate;
  return nullptr;
}

// Adds one copy of the incoming asset to the target library and lets it take the place of both
// candidates through the given replace function. Run has to come first, as it finds the candidates
// and fills the maps.
int cAssetMapper::ApplyTo(const QList<oLibraryAsset*>& list, const tReplace& replace)
{
  // lufApply is cleared on entry and set again at the end, so after this call the bit means that
  // the replacement was carried out, not that it is still due.
  flags &= ~lufApply;
  if (!primaryCandidate && !secondCandidate) {
    flags |= lufNoCandidate;
    return flags;
  }
  flags |= lufApplied;
  oLibraryAsset* copy = AddCopyBeforeCandidates(list);
  if (primaryCandidate)
    replace(copy, primaryCandidate, backupPrimary, &primaryContactMap);
  if (secondCandidate)
    replace(copy, secondCandidate, backupSecond, &secondContactMap);
  flags |= lufApply;
  return flags;
}

// Inserts the copy in front of whichever candidate comes first in the list, so that the new asset
// takes over the old one's place in the library. If neither is in the list, Add receives a null
// position.
oLibraryAsset* cAssetMapper::AddCopyBeforeCandidates(const QList<oLibraryAsset*>& list)
{
  oLibraryAsset* before = nullptr;
  for (oLibraryAsset* entry : list)
    if (entry == primaryCandidate || entry == secondCandidate) {
      before = entry;
      break;
    }
  oLibraryAsset* copy = asset->CopyTo(IdentityTransformation)->ToLibraryAsset();
  // The owner is reset before Add, which is the step that puts the copy under the target library.
  copy->SetOwner(nullptr);
  targetLibrary->Add(copy, before);
  return copy;
}

cMapSinglePackage::cMapSinglePackage(oPackage* package, oLibrary* targetLibrary, const tUpdateOptions& options)
    : cAssetMapper(package, targetLibrary, options)
{
  // The kind goes into the mapper's own copy of the options, so the caller's object keeps its
  // value. The this-> is needed because the constructor parameter has the same name.
  this->options.kind = TR("footprint");
}

// Builds the old-to-new contact maps, one by name and one by place, and limits them to contacts
// that matter. A contact counts as used when at least one device with this package connects it.
// Returns false if there are no device sets.
bool cMapSinglePackage::BuildMappingsForUpdate(const oLibraryAsset* old, tNameMap& names, tNameMap& coordinates,
                                               QSet<QString>& ignored)
{
  const oPackage* package = old->ToPackage();
  const QList<oContact*> contacts = LibraryUpdate::ChildrenOf(package, &oAny::ToContact);
  const QList<oDeviceSet*> sets = targetLibrary->GetDeviceSets();
  QSet<const oContact*> used;
  for (const oDeviceSet* set : sets)
    for (const oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices()))
      if (device->GetPackage() == package)
        for (const oContact* contact : contacts)
          if (device->IsPadConnected(contact))
            used.insert(contact);
  if (sets.isEmpty())
    return false;
  // The flag selects the method: true maps contacts by name, false by coordinates. The merge
  // dialog gets both maps.
  names = package->MapContactNames(asset->ToPackage(), true);
  coordinates = package->MapContactNames(asset->ToPackage(), false);
  LibraryUpdate::SetUnusedAside(contacts, used, names, coordinates, ignored);
  return true;
}

int cMapSinglePackage::Apply()
{
  // The list fixes where the copy goes, and the lambda fixes how references move from the old
  // footprint to the copy. ApplyTo calls the lambda once per candidate with that candidate's own
  // pad map.
  return ApplyTo(LibraryUpdate::AssetsOf(targetLibrary->GetPackages()),
                 [this](oLibraryAsset* copy, oLibraryAsset* old, bool backup, const QHash<QString, QString>* map) {
                   ReplacePackageInLibrary(targetLibrary, copy->ToPackage(), old->ToPackage(), backup, map);
                 });
}

cMapSingleSymbol::cMapSingleSymbol(oSymbol* symbol, oLibrary* targetLibrary, const tUpdateOptions& options)
    : cAssetMapper(symbol, targetLibrary, options)
{
  this->options.kind = TR("symbol");
}

// Same scheme as for footprints, but a pin is connected through a gate: it is used when a gate
// drawn with this symbol has it connected in at least one device of the set.
bool cMapSingleSymbol::BuildMappingsForUpdate(const oLibraryAsset* old, tNameMap& names, tNameMap& coordinates,
                                              QSet<QString>& ignored)
{
  const oSymbol* symbol = old->ToSymbol();
  const QList<oPin*> pins = symbol->GetPins();
  const QList<oDeviceSet*> sets = targetLibrary->GetDeviceSets();
  QSet<const oPin*> used;
  for (const oDeviceSet* set : sets)
    for (const oGate* gate : LibraryLists::Of<oGate>(set->GetGates()))
      if (gate->GetSymbol() == symbol)
        for (const oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices()))
          for (const oPin* pin : pins)
            if (device->IsPinConnected(gate, pin))
              used.insert(pin);
  if (sets.isEmpty())
    return false;
  names = symbol->MapPinNames(asset->ToSymbol(), true);
  coordinates = symbol->MapPinNames(asset->ToSymbol(), false);
  LibraryUpdate::SetUnusedAside(pins, used, names, coordinates, ignored);
  return true;
}

int cMapSingleSymbol::Apply()
{
  return ApplyTo(LibraryUpdate::AssetsOf(targetLibrary->GetSymbols()),
                 [this](oLibraryAsset* copy, oLibraryAsset* old, bool backup, const QHash<QString, QString>* map) {
                   ReplaceSymbolInLibrary(targetLibrary, copy->ToSymbol(), old->ToSymbol(), backup, map);
                 });
}

// ---- replacing in a library ----

void ReplacePackageInLibrary(oLibrary* library, oPackage* newPackage, oPackage* oldPackage, bool backup,
                             const QHash<QString, QString>* padMap)
{
  // Devices go over to the new package together with the pad map, which renames the pads in their
  // connections. An empty map is not the same as a null one: with null the devices are left alone.
  if (padMap)
    for (oDeviceSet* set : library->GetDeviceSets())
      for (oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices()))
        if (device->GetPackage() == oldPackage)
          device->SetPackage(newPackage, *padMap);
  // 3D packages list the footprints they fit. The new footprint takes the old one's position in
  // that list, and the 3D package is marked as modified because its content no longer is what it
  // was.
  for (oPackage3d* package3d : library->GetPackages3d()) {
    QList<oPackage*> packages = package3d->GetPackages();
    if (!packages.contains(oldPackage))
      continue;
    std::replace(packages.begin(), packages.end(), oldPackage, newPackage);
    ModifyObjectUndoable(package3d, [package3d, packages] {
      package3d->SetPackages(packages);
      package3d->SetLocallyModified(true);
    });
  }
  // The old package goes last, after devices and 3D packages have been pointed at the new one.
  // With backup it stays in the library under another name and without a URN.
  if (backup)
    BackupLocalAsset(oldPackage);
  else
    library->RemoveChild(oldPackage, true);
}

void ReplaceSymbolInLibrary(oLibrary* library, oSymbol* newSymbol, oSymbol* oldSymbol, bool backup,
                            const QHash<QString, QString>* pinMap)
{
  // For each gate drawn with the old symbol three things follow the new pin names: the gate's
  // symbol, the connections of the devices in the set, and the set's SPICE pin mapping.
  if (pinMap)
    for (oDeviceSet* set : library->GetDeviceSets())
      for (oGate* gate : LibraryLists::Of<oGate>(set->GetGates())) {
        if (gate->GetSymbol() != oldSymbol)
          continue;
        // Each object changes by itself, so that undo puts every one of them back.
        ModifyObjectUndoable(gate, [gate, newSymbol] { gate->SetSymbol(newSymbol); });
        // The map is captured by value, so the change carries its own copy and does not depend on
        // the caller's pointer.
        for (oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices()))
          ModifyObjectUndoable(device, [device, gate, pinMap = *pinMap] { device->RemapPinsOfGate(gate, &pinMap); });
        if (const std::shared_ptr<oSpicePinMapping>& mapping = set->GetSpicePinMapping()) {
          // The mapping is held by a shared pointer, so it is copied and the copy renamed. Editing
          // it in place would also change the state that undo has to bring back.
          auto renamed = std::make_shared<oSpicePinMapping>(*mapping);
          renamed->RenamePins(gate->GetName(), pinMap);
          ModifyObjectUndoable(set, [set, renamed] { set->SetSpicePinMapping(renamed); });
        }
      }
  if (backup)
    BackupLocalAsset(oldSymbol);
  else
    library->RemoveChild(oldSymbol, true);
}

// ---- choices of a device-set update ----

oDevice* ChoosePackageVariant(oDeviceSet* newDeviceSet, const QString& oldVariantName)
{
  // In a REPLACE the target device is already known, so no dialog opens; the result is null if the
  // new set has no device of that name.
  if (ReplaceTargetDevice)
    return newDeviceSet->FindDevice(ReplaceTargetDevice->GetName());
  // Otherwise a device of the old variant's name is taken at once, and the user is asked only if
  // there is none.
  if (oDevice* namesake = newDeviceSet->FindDevice(oldVariantName))
    return namesake;
  const oDrawing* drawing = newDeviceSet->GetOwnerDrawing();
  if (!drawing)
    return nullptr;
  const oAny* root = drawing->GetRootObject();
  // The selection dialog works on a library file. If the new set lies in some other kind of
  // drawing, there is no file to list, and the user is told instead to update the old device
  // first.
  if (!root || !root->ToLibrary()) {
    ShowError(TR("Package variant %1 in the old version of device set %2 is not\npresent in the new version of this "
                 "device set. A library update for the old device may be required first.\n")
                .arg(oldVariantName, newDeviceSet->GetName()));
    return nullptr;
  }
  // The dialog lists the library file alone; the set is searched by its exact name.
  cDeviceDialog dialog(QStringLiteral("UPDATE"), true, true, false, false, false,
                       TR("<html>Package variant <b>%1</b> is not present in the new version of device set "
                          "<b>%2</b>.<p>Please select a new package variant:</html>")
                         .arg(oldVariantName, newDeviceSet->GetName()));
  dialog.AddLibraryFile(drawing->GetFilePath());
  // Both an empty search result and a cancelled dialog give null, which MapDeviceSet treats as a
  // failed mapping.
  if (dialog.SearchFor(QString(QChar(1)) + newDeviceSet->GetName(), false, QString()) < 1 || !dialog.Exec())
    return nullptr;
  // The dialog's device comes from its own view of the library file, so its name is looked up once
  // more in the set being updated.
  const oDevice* selected = dialog.GetSelectedDevice(nullptr, nullptr);
  return selected ? newDeviceSet->FindDevice(selected->GetName()) : nullptr;
}

// Picks the 3D package for a device that goes over to its new version. The order is: the REPLACE
// target, the same asset in any version, the single one on offer, and last a question. Null means
// none, whether because the user cancelled, nothing is offered, or the REPLACE has no 3D package.
oPackage3d* ChoosePackage3d(QWidget* parent, const oDevice* oldDevice, oDevice* newDevice, const QString& oldUrn,
                            const QString& oldName)
{
  if (ReplaceTargetDevice)
    return ReplaceTarget3dPackage;
  QStringList labels;
  QList<oPackage3d*> candidates;
  oPackage3d* sameAsset = nullptr;
  // The version is cut off before comparing, so version 2 of an asset in the old device finds
  // version 5 of the same asset in the new one.
  const QString oldAsset = GetUrnWithoutVersion(oldUrn);
  for (oPackage3d* package3d : newDevice->GetPackages3d()) {
    labels << package3d->GetName() + QStringLiteral(": ") + package3d->GetDescription();
    candidates << package3d;
    // An old device without a 3D package names no asset to look for.
    if (!oldUrn.isEmpty() && GetUrnWithoutVersion(package3d->GetUrn()) == oldAsset)
      sameAsset = package3d;
  }
  if (sameAsset)
    return sameAsset;
  // With a single 3D package there is nothing to choose, so it is taken even if it is a different
  // asset or the old device had none.
  if (candidates.size() == 1)
    return candidates.first();
  const oDeviceSet* oldSet = oldDevice ? oldDevice->GetDeviceSet() : nullptr;
  const QString setName = oldSet ? oldSet->GetName() : QString();
  const QString variant = oldDevice ? oldDevice->GetName() : QString();
  if (candidates.size() > 1) {
    // The text depends on whether an old 3D package is missing from the new device, or the old
    // device had none and a default is being chosen for such parts.
    const QString text =
      !oldUrn.isEmpty()
        ? TR("<html>3d package <b>%1</b> in the old version of device <b>%2</b> (package variant <b>'%3'</b>) is not "
             "present in the new version of this device.<p>Please select a new 3d package:</html>")
            .arg(oldName, setName, variant)
        : TR("<html>The new version of device <b>%1</b> (package variant <b>'%2'</b>) contains 3D packages.<p>Please "
             "select one for use when updating old versions of the device that lack a reference to a 3D "
             "package:</html>")
            .arg(setName, variant);
    cPromptListDialog dialog(parent, QStringLiteral("UPDATE"), text, labels, 0);
    if (!dialog.Execute(QPoint(-1, -1)))
      return nullptr;
    // The row is checked against the list because the dialog may be accepted with no row selected.
    const int row = dialog.GetCurrentRow();
    return row >= 0 && row < candidates.size() ? candidates[row] : nullptr;
  }
  // The warning appears only when a 3D package is really lost. An old device without one loses
  // nothing, and null is returned silently.
  if (!oldUrn.isEmpty())
    ShowMessage(mkWarning | mbOk,
                TR("<html>New version of device contains no 3d packages so no replacements are available for 3d "
                   "package <b>'%1'</b> in the old version of device <b>%2</b> (package variant <b>%3</b>).<p>The "
                   "3d package will be removed from this device.</html>")
                  .arg(oldName, setName, variant),
                true);
  return nullptr;
}

// ---- a device's package ----

int AskDevicePackageChange(tPackageChange& change)
{
  // A device without a package has no pad connections to carry over, so the change is accepted
  // without a dialog.
  oPackage* current = change.device->GetPackage();
  if (!current)
    return change.flags |= lufApply;
  change.padsByNames = current->MapContactNames(change.newPackage, true);
  change.padsByCoordinates = current->MapContactNames(change.newPackage, false);
  const QList<oContact*> contacts = LibraryUpdate::ChildrenOf(current, &oAny::ToContact);
  QSet<const oContact*> used;
  // Contacts the device does not connect are taken out of both maps and hidden in the dialog, so
  // the user decides only about pads that carry a connection.
  for (const oContact* contact : contacts)
    if (change.device->IsPadConnected(contact))
      used.insert(contact);
  QSet<QString> unconnected;
  LibraryUpdate::SetUnusedAside(contacts, used, change.padsByNames, change.padsByCoordinates, unconnected);
  cMergeDialog dialog(current, change.newPackage, &change.padsByNames, &change.padsByCoordinates,
                      change.newPackage->GetName(), true);
  dialog.SetInfoText(TR("A different footprint is present in the device"));
  dialog.HideItems(unconnected);
  if (!dialog.Execute(QPoint(-1, -1)))
    return change.flags |= lufRefused;
  // The confirmed map is kept in the change record, since asking and applying are separate steps;
  // ApplyDevicePackage reads it from there.
  change.chosenPadMap = std::make_unique<QHash<QString, QString>>(*dialog.GetMapping());
  return change.flags |= lufApply;
}

// Carries out what AskDevicePackageChange prepared. A device that already has the new package is
// left alone, and without a confirmed map an empty one is used. The apply bit is cleared first, so
// that afterwards it reports the finished change.
int ApplyDevicePackage(tPackageChange& change)
{
  change.flags &= ~lufApply;
  if (change.device->GetPackage() != change.newPackage)
    change.device->SetPackage(change.newPackage,
                            change.chosenPadMap ? *change.chosenPadMap : QHash<QString, QString>());
  return change.flags |= lufApply;
}

// ---- 3D packages ----

oPackage3d* FindExistingPackage3d(const tPackage3dCopy& copy)
{
  // The lookup finds the asset in other versions too; DecidePackage3dCopy depends on that when it
  // compares the local version with the incoming one.
  return copy.targetLibrary->FindPackage3dByUrn(copy.newPackage3d->GetUrn(), false);
}

// Asks all questions for copying a 3D package with its footprints and prepares one mapper for each
// footprint to be replaced. The 3D package itself and its devices stay unchanged until
// ReplacePackage3dInLibrary. The result is collected in copy.flags, through the reference that is
// reset here.
int DecidePackage3dCopy(tPackage3dCopy& copy, int mode)
{
  int& result = copy.flags;
  result = 0;
  if (oPackage3d* local = FindExistingPackage3d(copy)) {
    // An equal local 3D package ends the work with zero flags: nothing to apply and nothing
    // refused.
    if (local->Equals(copy.newPackage3d))
      return result;
    const int incoming = GetUrnVersion(copy.newPackage3d->GetUrn());
    // A question is needed only if an update would step back, for example from local version 6 to
    // incoming version 4. An equal or higher incoming version replaces the local one without it.
    if (copy.updateMode && incoming < GetUrnVersion(local->GetUrn())) {
      cOptionsDialog dialog(nullptr, TR("Update"), QString(),
                            {TR("Keep your local 3D package."), TR("Replace your local 3D package.")}, 0);
      // A group-box title never wraps and the thumbnail strip sets the dialog's width, so the question
      // stands above the options in a label that wraps to that width.
      auto* question = new QLabel(TR("Your local library contains a newer version of 3D package '%1' than the one "
                                     "being copied. Do you want to:")
                                    .arg(local->GetName()));
      question->setWordWrap(true);
      dialog.GetContentLayout()->insertWidget(0, question);
      auto* thumbnails = new cAssetThumbnailViewerArray(&dialog, true);
      thumbnails->setObjectName(QStringLiteral("package3dThumbnails"));
      thumbnails->setMinimumHeight(200);
      for (const oPackage3d* shown : {static_cast<const oPackage3d*>(local), static_cast<const oPackage3d*>(copy.newPackage3d)})
        AddThumbnailColumn(thumbnails, shown->GetUrn(),
                           (shown == local ? TR("Local") : TR("New")) + QStringLiteral(" - ") + shown->GetName() +
                             QLatin1Char(' ') +
                             FormatAssetVersionText(shown->GetUrn(), shown->IsLocallyModified(), true),
                           shown->GetUrn());
      dialog.AddWidget(thumbnails);
      if (!dialog.Execute(QPoint(-1, -1)))
        return result |= lufRefused;
      if (dialog.GetOption() == 0) {
        // The turned-down version is noted on the local 3D package and its update mark is cleared,
        // so the refused version counts as dealt with.
        local->SetHandledVersion(incoming);
        local->SetUpdateAvailable(false);
        return result |= lufRetained;
      }
    }
    result |= lufApply;
  }
  // First pass over the footprints: sort them into those to update and those the user decided
  // earlier to keep. The names are collected so that one question can cover them all.
  QList<oPackage*> toUpdate;
  QList<QString> overwritten, kept;
  for (oPackage* footprint : copy.newPackage3d->GetPackages()) {
    oLibraryAsset* primary = nullptr;
    oLibraryAsset* second = nullptr;
    copy.targetLibrary->FindReplacedAsset(footprint, TR("footprint"), copy.updateMode != 0, primary, second, nullptr);
    bool skipped = false;
    QList<oLibraryAsset*> locals;
    for (oLibraryAsset* candidate : {primary, second}) {
      if (!candidate || candidate->Equals(footprint))
        continue;
      // A declined version of 4 keeps the local footprint against incoming version 4 or lower;
      // incoming version 5 makes it a candidate for replacement again.
      if (copy.updateMode && candidate->GetDeclinedVersion() >= footprint->GetVersionNumber()) {
        copy.keptFootprints.insert(candidate->ToPackage());
        kept << candidate->GetName();
        skipped = true;
        break;
      }
      locals << candidate;
    }
    if (skipped)
      continue;
    // A footprint without a differing local counterpart is listed here too. Its name appears in no
    // message, and its mapper then finds nothing to ask about.
    toUpdate << footprint;
    for (oLibraryAsset* local : locals)
      overwritten << local->GetName();
  }
  // Nothing is asked when no local footprint is affected. In update mode the text also names the
  // footprints that stay local, because the new 3D package will be changed to use them.
  if (!overwritten.isEmpty() || !kept.isEmpty()) {
    QString text;
    if (copy.updateMode) {
      text = TR("Updating 3D Package %1 to version %2.\n\n")
               .arg(copy.newPackage3d->GetName())
               .arg(GetUrnVersion(copy.newPackage3d->GetUrn()));
      if (!overwritten.isEmpty())
        text += TR("This will also update the following footprint(s):\n\n%1\n").arg(LibraryUpdate::Names(overwritten));
      if (!kept.isEmpty())
        text += TR("The updated version of the 3D package will be modified to use the local versions of the "
                   "following footprints (to which updates were rejected):\n\n%1\n")
                  .arg(LibraryUpdate::Names(kept));
      text += TR("Would you like to proceed?");
    } else {
      text = TR("The following footprint(s) already exists in the library:\n\n%1\nWould you like to overwrite "
                "them?\n\nNote: 3D packages will not be overwritten.")
               .arg(LibraryUpdate::Names(overwritten));
    }
    if (ShowMessage(mkWarning | mbYes | mbNo, text) != mbYes)
      return result |= lufRefused;
  }
  // Second pass, after the user agreed: each footprint gets its own mapper, which may still open a
  // dialog for conflicts and pad mapping.
  for (oPackage* footprint : toUpdate) {
    tUpdateOptions options;
    options.mode = uint8_t(mode);
    options.checkLocalCopies = uint8_t(copy.updateMode != 0);
    // The question about replacing two assets at once is switched off here, since the list of
    // overwritten footprints was confirmed just above.
    options.SetInteractive(false);
    options.offerRetain = 1;
    options.kind = TR("footprint");
    auto mapper = std::make_unique<cMapSinglePackage>(footprint, copy.targetLibrary, options);
    int word = mapper->Run();
    // A footprint kept at this point is noted like the ones declined earlier. The bit is removed
    // from the word because lufRetained in the overall result would say that the 3D package itself
    // was kept.
    if (word & lufRetained) {
      copy.keptFootprints.insert(mapper->GetRetainedAsset()->ToPackage());
      word &= ~lufRetained;
    }
    // Outcomes of all footprints are joined, so one refused footprint shows in the overall result
    // even if others are ready. Mappers are stored only when they have something to apply.
    result |= word;
    if (word & lufApply)
      AddMapperOnce(copy.footprintMappers, std::move(mapper));
    if (word & lufFailed)
      return result &= ~lufApply;
  }
  return result;
}

// Carries out a copy that DecidePackage3dCopy prepared: kept footprints first, then the footprint
// mappers, and last the 3D package itself with the devices that list it.
int ReplacePackage3dInLibrary(tPackage3dCopy& copy)
{
  int& result = copy.flags;
  result = 0;
  // The kept footprints are mapped into the library the new 3D package comes from, so that its
  // footprint list is right before it is copied to the target.
  oLibrary* source = copy.newPackage3d->Parent() ? copy.newPackage3d->Parent()->ToLibrary() : nullptr;
  // The new 3D package has to list the local footprints the user kept. A copy that
  // did not come about stops everything: a refusal as such, anything else as a failure,
  // never as "nothing to do".
  for (oPackage* kept : copy.keptFootprints) {
    int word = 0;
    if (!source)
      return result = lufNoCandidate;
    if (!source->MapPackage(kept, tUpdateOptions(), nullptr, &word))
      return result = (word & lufRefused) ? lufRefused : lufNoCandidate;
  }
  result = 0;
  for (const std::unique_ptr<cMapSinglePackage>& mapper : copy.footprintMappers) {
    // A failed footprint ends the run with that mapper's word as the whole result, so bits of
    // earlier footprints do not hide the failure.
    const int word = mapper->Apply();
    if (word & lufFailed)
      return result = word;
    result |= word;
  }
  // The mappers leave lufApply behind. It is dropped here and set again at the very end, so it
  // reports the exchange of the 3D package and not just that of a footprint.
  result &= ~lufApply;
  // Without an older 3D package of this asset in the target there is nothing to replace, and the
  // footprint results are returned as they are.
  oPackage3d* old = FindExistingPackage3d(copy);
  if (!old)
    return result;
  result |= lufApplied;
  oPackage3d* replacement = copy.newPackage3d->CopyIntoLibrary(copy.targetLibrary, old);
  for (oDeviceSet* set : copy.targetLibrary->GetDeviceSets()) {
    bool changed = false;
    for (oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices())) {
      QList<oPackage3d*> packages = device->GetPackages3d();
      if (!packages.contains(old))
        continue;
      // The replacement takes the old 3D package's position in the device's list, so the order of
      // the list is kept.
      std::replace(packages.begin(), packages.end(), old, replacement);
      ModifyObjectUndoable(device, [device, packages] { device->SetPackages3d(packages); });
      changed = true;
    }
    // The set is marked as modified once after its devices, and only if at least one of them
    // listed the old 3D package.
    if (changed)
      ModifyObjectUndoable(set, [set] { set->SetLocallyModified(true); });
  }
  // The old 3D package is removed after all devices list the replacement; removing it earlier
  // would leave them with a pointer to an object no longer in the library.
  copy.targetLibrary->RemoveChild(old, true);
  return result |= lufApply;
}

// ---- pad, pin and gate mapping ----

bool IsCompleteMapping(const tNameMap& map)
{
  // An empty map does not count as complete, so a method that mapped nothing is not offered. An
  // empty value marks a name without a counterpart and makes the whole map unusable.
  if (map.isEmpty())
    return false;
  for (const QString& value : map)
    if (value.isEmpty())
      return false;
  return true;
}

// True when each name maps to itself. An empty map passes as well, which lets ChooseNameMapping
// return at once when no gate or pin is in use.
bool IsIdentityMapping(const tNameMap& map)
{
  for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    if (it.key() != it.value())
      return false;
  return true;
}

// Picks one of two maps, by names or by coordinates, and asks only where the choice is open or
// force is set. The result points to one of the two arguments, so it lives as long as they do and
// callers may compare its address to see which was chosen. Null means refused or impossible. A set
// asked pointer becomes true once the user saw a dialog or the error.
const tNameMap* ChooseNameMapping(const QString& message, const QString& kind, const QString& name,
                                  const QString& what, const tNameMap& names, const tNameMap& coordinates, bool force,
                                  bool* asked)
{
  const tNameMap* agreed = nullptr;
  // Equal maps leave no choice of method. If they also change no name, there is nothing to
  // confirm, and this return comes before force is looked at.
  if (names == coordinates) {
    if (IsIdentityMapping(names))
      return &names;
    agreed = &names;
  }
  // Take names {A to A, B to nothing} and coordinates {A to A, B to B}: only the second is
  // complete, so it is returned without a question. If both are complete but differ, as when two
  // pins swapped places, the user decides.
  const bool byNames = IsCompleteMapping(names);
  const bool byCoordinates = IsCompleteMapping(coordinates);
  const QString heading =
    message.isEmpty() ? TR("A different version of %1 %2 is already present in this file").arg(kind, name) : message;
  if (!byNames && !byCoordinates) {
    // Kept untranslated: it is the one text support asks users to quote.
    ShowError(QStringLiteral("%1,\nbut the %2 can't be mapped by names or coordinates!").arg(heading, what));
    LibraryUpdateFlags() |= lufRefused;
    if (asked)
      *asked = true;
    return nullptr;
  }
  // When the maps agree on new names, the dialog appears only with force, and any confirmed mode
  // leads to the same map.
  if (force || (!agreed && byNames && byCoordinates)) {
    cLibraryUpdateDialog dialog(heading, kind, name, what, byNames, byCoordinates);
    const tNameMap* chosen = nullptr;
    if (!dialog.Execute(QPoint(-1, -1)))
      LibraryUpdateFlags() |= lufRefused;
    else if (agreed)
      chosen = agreed;
    else if (dialog.GetMode() == 1)
      chosen = &names;
    else if (dialog.GetMode() == 2)
      chosen = &coordinates;
    if (asked)
      *asked = true;
    return chosen;
  }
  // At this point at least one map is complete. If both are, they are equal, so taking names first
  // makes no difference.
  return byNames ? &names : &coordinates;
}

// Lets the user confirm or change the mapping between two assets. The returned hash belongs to the
// caller; null means that the dialog was cancelled.
QHash<QString, QString>* RunMergeDialog(const tUpdateOptions& options, oLibraryAsset* oldObject, oLibraryAsset* newObject,
                                        const tNameMap& names, const tNameMap& coordinates,
                                        const QSet<QString>& ignored)
{
  cMergeDialog dialog(oldObject, newObject, &names, &coordinates, newObject->GetName(), options.mode == 0);
  dialog.HideItems(ignored);
  if (options.count != 0)
    dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" (%1 of %2)").arg(options.index).arg(options.count));
  if (!dialog.Execute(QPoint(-1, -1)))
    return nullptr;
  return new QHash<QString, QString>(*dialog.GetMapping());
}

// Reports an internal error with a number that identifies the place, and sets the failure bit in
// the current flag word. It returns false so that a bool function can report and leave in one
// statement.
bool ReportUpdateError(int code)
{
  ShowError(TR("Library update failed (error code %1)\nPlease contact Velmonte!")
              .arg(QStringLiteral(KELVO_VERSION_TEXT "-%1").arg(code)));
  LibraryUpdateFlags() |= tLibraryUpdateContext::lucFailed;
  return false;
}

// Builds the question from what is possible. The mode buttons appear when at least one mapping
// works, and a mapping that does not work has its button disabled.
cLibraryUpdateDialog::cLibraryUpdateDialog(const QString& heading, const QString& kind, const QString& name,
                                           const QString& what, bool namesPossible, bool coordinatesPossible)
    : cDialog(nullptr, TR("Update Library"))
{
  Q_UNUSED(kind);
  Q_UNUSED(name);
  QVBoxLayout* layout = GetContentLayout();
  layout->addWidget(new QLabel(TR("%1.").arg(heading), this));
  if (namesPossible || coordinatesPossible) {
    layout->addSpacing(10);
    layout->addWidget(new QLabel(TR("Since there are differences in the %1, they will be replaced by...").arg(what), this));
    modeGroup = new QButtonGroup(this);
    namesButton = new QRadioButton(TR("&Names"), this);
    coordinatesButton = new QRadioButton(TR("&Coordinates"), this);
    // The ids are what GetMode returns and ChooseNameMapping tests, so they have to change
    // together. Both are above 0, which GetMode uses for "nothing checked".
    modeGroup->addButton(namesButton, 1);
    modeGroup->addButton(coordinatesButton, 2);
    layout->addWidget(namesButton);
    layout->addWidget(coordinatesButton);
    // If one mapping is possible it is preselected. If both are, none is, and Ok insists that the
    // user makes the choice.
    if (namesPossible != coordinatesPossible)
      (namesPossible ? namesButton : coordinatesButton)->setChecked(true);
    namesButton->setEnabled(namesPossible);
    coordinatesButton->setEnabled(coordinatesPossible);
  }
  layout->addSpacing(10);
  layout->addWidget(new QLabel(TR("Ok to update with new version?"), this));
}

// Returns -1 when the dialog has no mode buttons, 0 when none is checked, else 1 for names or 2
// for coordinates. QButtonGroup reports -1 for no checked button, which std::max turns into 0.
int cLibraryUpdateDialog::GetMode() const
{
  if (!modeGroup)
    return -1;
  return std::max(modeGroup->checkedId(), 0);
}

void cLibraryUpdateDialog::Ok()
{
  // Only 0 blocks the dialog. The -1 of a dialog without mode buttons passes, as there is nothing
  // to select.
  if (GetMode() == 0) {
    ShowError(TR("Please select a replacement mode!"));
    return;
  }
  cDialog::Ok();
}

// ---- Updating a schematic's embedded library ----

namespace LibraryUpdateDetail {

// Every pin reference on the sheets, each with the net it lies on.
template <class Visit> void ForEachPinRef(const oSchematic* schematic, Visit visit)
{
  // The nesting follows the structure of a schematic: sheets hold nets, nets hold segments, and
  // the pin references are children of the segments.
  for (oSheet* sheet : schematic->GetAllSheets())
    for (cObjectListIterator nets(sheet->GetNets()); oAny* net = nets.Current(); nets.Next())
      for (cObjectList* segments : net->GetChildLists())
        for (cObjectListIterator it(*segments); oAny* segment = it.Current(); it.Next())
          for (cObjectList* children : segment->GetChildLists())
            for (cObjectListIterator child(*children); oAny* object = child.Current(); child.Next())
              if (oPinRef* reference = object->ToPinRef())
                visit(reference, net);
}

// The new set's pin that stands for the reference's pin; null when there is none.
oPin* MappedPin(const oPinRef* reference, const oDeviceSet* incoming)
{
  // The way to the new pin goes by gate name and then by pin name. A missing instance, gate,
  // symbol or pin at any step gives null.
  const oInstance* instance = reference->GetInstance();
  const oGate* gate = instance && instance->GetGate() ? incoming->FindGate(instance->GetGate()->GetName()) : nullptr;
  const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
  return symbol && reference->GetPin() ? symbol->FindPin(reference->GetPin()->GetName()) : nullptr;
}

// Tells whether an asset of the embedded library still has a user, so that
// RemoveReplacedDeviceSets may drop the others. Symbols are used by device sets, packages by
// device sets or 3D packages, and 3D packages by parts or device sets.
bool IsStillUsed(const oSchematic* schematic, const oLibrary* library, const oAny* asset)
{
  if (const oSymbol* symbol = asset->ToSymbol())
    return !library->GetDeviceSetsUsingSymbol(symbol).isEmpty();
  if (const oPackage* package = asset->ToPackage())
    return !library->GetDeviceSetsUsingPackage(package).isEmpty() || !library->GetPackages3dOfPackage(package).isEmpty();
  if (const oPackage3d* package3d = asset->ToPackage3d()) {
    // A part may still show a 3D package its new device does not list.
    for (const oPart* part : schematic->GetAllParts())
      if (part->GetPackage3d() == package3d)
        return true;
    return !library->GetDeviceSetsUsingPackage3d(package3d).isEmpty();
  }
  // An object of any other kind is reported as used, so it is kept.
  return true;
}

} // namespace LibraryUpdateDetail

// The update under way, set by Begin and cleared by that context's destructor. There is at most
// one, because Begin refuses a second.
tLibraryUpdateContext* ActiveLibraryUpdate = nullptr;
// True while a single asset is updated or a part is replaced. It forces the mapping dialog in
// ChooseNameMapping and enables the question in ConfirmDeviceSetUpdate.
bool SingleAssetUpdate = false;
// Set only during a REPLACE of one part. While it is set, ChoosePackageVariant and ChoosePackage3d
// give their answer without a dialog.
oDevice* ReplaceTargetDevice = nullptr;
// Goes with ReplaceTargetDevice and may be null in a REPLACE too; ChoosePackage3d then returns
// null, which means no 3D package.
oPackage3d* ReplaceTarget3dPackage = nullptr;
// The technology last picked in MapDevice, offered again to further technologies of the same
// REPLACE. A null string means that nothing was picked yet, while an empty one is a valid choice.
QString LastChosenTechnology;

// Gives the flag word that questions and errors write to: the active context's own, or a shared
// static one outside an update. The free functions need no context argument this way.
int& LibraryUpdateFlags()
{
  // Questions asked outside an update still need a word to set.
  static int outside = 0;
  return ActiveLibraryUpdate ? ActiveLibraryUpdate->m_flags : outside;
}

// Context for updating an embedded library. The schematic is stored only if the embedded library
// is a child of it and differs from the new library; Begin takes a missing schematic as an invalid
// context.
tLibraryUpdateContext::tLibraryUpdateContext(oAny* container, oLibrary* embedded, const oLibrary* library, bool single)
    : m_embedded(embedded), m_library(library), m_single(single)
{
  oSchematic* schematic = container ? container->ToSchematic() : nullptr;
  if (schematic && embedded && library && embedded != library && embedded->Parent() == schematic)
    m_schematic = schematic;
  Begin();
}

// Context for a REPLACE of one part. The two libraries are derived from the part's and the new
// device's sets. They may be the same library here, since a part can be replaced by another device
// of its own set.
tLibraryUpdateContext::tLibraryUpdateContext(oSchematic* schematic, oPart* part, const oDevice* device,
                                             const oPackage3d* package3d)
    : m_part(part), m_device(device), m_package3d(package3d), m_single(true)
{
  m_embedded = part && part->GetDeviceSet() ? part->GetDeviceSet()->GetLibrary() : nullptr;
  m_library = device && device->GetDeviceSet() ? device->GetDeviceSet()->GetLibrary() : nullptr;
  if (schematic && m_embedded && m_library && m_embedded->Parent() == schematic)
    m_schematic = schematic;
  Begin();
}

// Makes this context the active one and publishes its settings in the globals. A context that is
// refused, or lacks a schematic, is not valid, and Execute then returns without a change.
void tLibraryUpdateContext::Begin()
{
  if (ActiveLibraryUpdate) {
    // The error sets the failure bit of the context already under way, because that is the word
    // LibraryUpdateFlags returns. The refused context therefore marks its own flags as well.
    ReportUpdateError(864);
    m_flags |= lucFailed;
    return;
  }
  ActiveLibraryUpdate = this;
  m_flags = 0;
  SingleAssetUpdate = m_single;
  ReplaceTargetDevice = m_part ? const_cast<oDevice*>(m_device) : nullptr;
  ReplaceTarget3dPackage = m_part ? const_cast<oPackage3d*>(m_package3d) : nullptr;
  // Both constructors store the schematic only after their checks, so a non-null pointer stands
  // for passed checks.
  valid = m_schematic != nullptr;
  // Marks left from earlier work would make unused gates and pins look used. On a new device set
  // they would also make AnalyseDeviceSetPair take it for one already analysed.
  if (valid) {
    // The in-use mark is a working mark of the update, not content of the new library.
    m_embedded->ClearFlagsRecursive(ofInUse);
    const_cast<oLibrary*>(m_library)->ClearFlagsRecursive(ofInUse);
  }
}

tLibraryUpdateContext::~tLibraryUpdateContext()
{
  // A context refused for another one under way leaves that one's state alone.
  if (ActiveLibraryUpdate != this)
    return;
  ReplaceTargetDevice = nullptr;
  // QString::clear makes the string null, so the next REPLACE starts with no technology chosen and
  // asks again where it has to.
  LastChosenTechnology.clear();
  ReplaceTarget3dPackage = nullptr;
  ActiveLibraryUpdate = nullptr;
  SingleAssetUpdate = false;
}

// Analyses one pair and adds its records; it may be called for several pairs before Execute. A
// null old set means that the incoming one is new to the drawing, a null incoming set that the old
// one is kept. Once a call fails, valid stays false and later calls skip the analysis.
bool tLibraryUpdateContext::Prepare(oDeviceSet* old, const oDeviceSet* incoming, int* out)
{
  // The first call names the subject of the update, which ConfirmDeviceSetUpdate tells apart from
  // other sets that have to follow.
  if (subjectName.isEmpty())
    subjectName = old ? old->GetName() : incoming ? incoming->GetName() : QString();
  // Only a set of the drawing's own library (or, in a REPLACE, the part's) is updated.
  if (valid && old && !(m_part ? m_part->GetDeviceSet() == old : old->GetLibrary() == m_embedded))
    valid = false;
  // With neither an old nor an incoming set there is nothing to analyse, and the call counts as
  // failed.
  if (valid && !old && !incoming)
    valid = false;
  if (valid) {
    tInUse technologies, packages3d;
    valid = AnalyseDeviceSetPair(this, old, const_cast<oDeviceSet*>(incoming), technologies, packages3d);
    // A pair that needs no mapping (equal sets of one reference) still has its record,
    // so that the exchange finds the pair settled.
    if (valid && old && !FindDeviceSetUpdate(this, old)) {
      auto record = std::make_unique<tDeviceSetUpdate>();
      record->ok = record->identical = record->mappingSettled = true;
      record->oldDeviceSet = old;
      record->newDeviceSet = const_cast<oDeviceSet*>(incoming);
      deviceSetUpdates.Append(std::move(record));
    }
  }
  // A failure the analysis gave no reason for counts as failed, never as success.
  if (!valid && !(m_flags & (lucCanceled | lucImpossible | lucFailed)))
    m_flags |= lucFailed;
  // Flags are handed out on success as well as on failure, so the caller can tell a cancelled
  // analysis from a broken one.
  if (out)
    *out = LibraryUpdateFlags();
  return valid;
}

// Records symbols, packages and 3D packages that differ between the two libraries, also those no
// device set leads to, so that RenameClashingAssets makes room for them. Device-set pairs are
// still added through Prepare. The whole-library mark also lets Execute take over the library
// description.
void tLibraryUpdateContext::PrepareWholeLibrary()
{
  m_whole = true;
  if (!valid)
    return;
  oLibrary* incoming = GetNewLibrary();
  for (oSymbol* symbol : incoming->GetSymbols()) {
    oSymbol* old = m_embedded->FindSymbol(symbol->GetName());
    if (old && !old->Equals(symbol))
      FindOrAddSymbolUpdate(symbolUpdates, old, symbol, false);
  }
  for (oPackage* package : incoming->GetPackages()) {
    oPackage* old = m_embedded->FindPackage(package->GetName());
    if (old && !old->Equals(package))
      FindOrAddPackageUpdate(packageUpdates, old, package);
  }
  // 3D packages are matched by URN and not by name, because the URN identifies the asset even
  // after it was renamed.
  for (oPackage3d* package3d : incoming->GetPackages3d()) {
    oPackage3d* old = m_embedded->FindPackage3dByUrn(package3d->GetUrn(), false);
    if (old && !old->Equals(package3d))
      FindOrAddPackage3dUpdate(package3dUpdates, old, package3d);
  }
}

namespace LibraryUpdateDetail {

// The record of the pair in the list, the cursor left on it; null when there is none.
template <class T, class Old, class New>
T* FindPair(tUpdateList<T>& list, const Old* oldObject, const New* newObject, Old* T::*oldField, New* T::*newField)
{
  // The search moves the list's own cursor. A loop that walks a list with Reset, Current and Next
  // must therefore not search the same list in its body; such places walk it by index with At.
  for (list.Reset(); T* record = list.Current(); list.Next())
    if (record->*oldField == oldObject && record->*newField == newObject)
      return record;
  return nullptr;
}

} // namespace LibraryUpdateDetail

// Returns the one record for a pair of symbols and creates it on first use. With mapPins the pins
// are mapped on each call, also for an existing record, because more pins may have been marked as
// used in the meantime.
tSymbolUpdate* tLibraryUpdateContext::FindOrAddSymbolUpdate(tUpdateList<tSymbolUpdate>& list, oSymbol* oldSymbol,
                                                            oSymbol* newSymbol, bool mapPins)
{
  tSymbolUpdate* record = LibraryUpdateDetail::FindPair(list, oldSymbol, newSymbol, &tSymbolUpdate::oldSymbol,
                                                        &tSymbolUpdate::newSymbol);
  if (!record) {
    auto made = std::make_unique<tSymbolUpdate>();
    made->oldSymbol = oldSymbol;
    made->newSymbol = newSymbol;
    // Both pointers are tested first, since a gate may come without a symbol.
    made->identical = oldSymbol && newSymbol && oldSymbol->Equals(newSymbol);
    record = list.Append(std::move(made));
  }
  if (mapPins)
    MapSymbolPins(record, oldSymbol, newSymbol);
  return record;
}

namespace LibraryUpdateDetail {

template <class T>
tAssetUpdate<T>* FindOrAddAssetUpdate(tUpdateList<tAssetUpdate<T>>& list, T* oldObject, T* newObject)
{
  using tRecord = tAssetUpdate<T>;
  if (tRecord* found = FindPair(list, oldObject, newObject, &tRecord::oldObject, &tRecord::newObject))
    return found;
  auto made = std::make_unique<tRecord>();
  made->oldObject = oldObject;
  made->newObject = newObject;
  const auto libraryOf = [](const oAny* object) {
    return object && object->Parent() ? object->Parent()->ToLibrary() : nullptr;
  };
  const oLibrary* oldLibrary = libraryOf(oldObject);
  const oLibrary* newLibrary = libraryOf(newObject);
  // An asset may stay as it is only if its content is equal and both libraries have the same
  // reference. The library tests come first: they are null for a null object, which keeps Equals
  // from being called on it.
  made->keepOld = oldLibrary && newLibrary && oldObject->Equals(newObject) &&
                  GetNamePair(oldLibrary) == GetNamePair(newLibrary);
  return list.Append(std::move(made));
}

} // namespace LibraryUpdateDetail

// Either object may be null: a null old package stands for a change that concerns the board alone,
// or for a device that had no package before.
tPackageUpdate* tLibraryUpdateContext::FindOrAddPackageUpdate(tUpdateList<tPackageUpdate>& list, oPackage* oldPackage,
                                                              oPackage* newPackage)
{
  return LibraryUpdateDetail::FindOrAddAssetUpdate(list, oldPackage, newPackage);
}

tPackage3dUpdate* tLibraryUpdateContext::FindOrAddPackage3dUpdate(tUpdateList<tPackage3dUpdate>& list,
                                                                  oPackage3d* oldPackage3d, oPackage3d* newPackage3d)
{
  return LibraryUpdateDetail::FindOrAddAssetUpdate(list, oldPackage3d, newPackage3d);
}

tPinPair* tLibraryUpdateContext::FindOrAddPinPair(tUpdateList<tPinPair>& list, oPin* oldPin, oPin* newPin)
{
  if (tPinPair* found = LibraryUpdateDetail::FindPair(list, oldPin, newPin, &tPinPair::oldPin, &tPinPair::newPin))
    return found;
  auto made = std::make_unique<tPinPair>();
  made->oldPin = oldPin;
  made->newPin = newPin;
  return list.Append(std::move(made));
}

// Copies the new objects into the drawing and redirects the records from the new library's objects
// to those copies, so that later steps link parts and gates to objects of the drawing. Symbols,
// packages and 3D packages go first, then the device set, then gates and devices are found again
// in the copied set by name.
bool tLibraryUpdateContext::CopyNewObjectsIntoDrawing()
{
  const bool sameLibrary = GetNamePair(m_library) == GetNamePair(m_embedded);
  for (deviceSetUpdates.Reset(); tDeviceSetUpdate* r = deviceSetUpdates.Current(); deviceSetUpdates.Next()) {
    // An equal set of the same library stays. Pointing the new set at the old one is what
    // ExchangedSet and RemoveReplacedDeviceSets later read as "not exchanged".
    if (sameLibrary && r->identical) {
      r->newDeviceSet = r->oldDeviceSet;
      continue;
    }
    oLibrary* target = ProvideDesignLibrary(m_schematic, m_library, nullptr);
    if (!target || !r->newDeviceSet)
      continue;
    for (r->gateUpdates.Reset(); tGateUpdate* gate = r->gateUpdates.Current(); r->gateUpdates.Next()) {
      tSymbolUpdate* symbols = gate->symbolUpdate;
      if (!gate->newGate || !symbols)
        continue;
      // Within the same library an equal symbol is reused. A symbol from another library is copied
      // even if equal, because it has to exist under the target library.
      if (!sameLibrary || !symbols->identical)
        symbols->newSymbol = symbols->newSymbol->CopyIntoLibrary(target, symbols->oldSymbol, true);
      else
        symbols->newSymbol = symbols->oldSymbol;
      for (symbols->pinPairs.Reset(); tPinPair* pair = symbols->pinPairs.Current(); symbols->pinPairs.Next())
        // The pairing may have gone by places: the copy's pin is the one of the paired
        // pin's name.
        pair->newPin = pair->newPin && symbols->newSymbol ? symbols->newSymbol->FindPin(pair->newPin->GetName())
                                                          : nullptr;
    }
    for (r->deviceUpdates.Reset(); tDeviceUpdate* device = r->deviceUpdates.Current(); r->deviceUpdates.Next()) {
      // keepOld takes the part here that identical has for symbols: an equal package of the same
      // library stays in use and is not copied.
      if (tPackageUpdate* package = device->packageUpdate; package && package->newObject)
        package->newObject = !sameLibrary || !package->keepOld
                               ? package->newObject->CopyIntoLibrary(target, package->oldObject)
                               : package->oldObject;
      tUpdateList<tPackage3dUpdate>& packages3d = device->package3dUpdates;
      for (packages3d.Reset(); tPackage3dUpdate* package3d = packages3d.Current(); packages3d.Next())
        if (package3d->newObject)
          package3d->newObject = !sameLibrary || !package3d->keepOld
                                   ? package3d->newObject->CopyIntoLibrary(target, package3d->oldObject)
                                   : package3d->oldObject;
    }
    // The assets the set refers to are in the target library by now. The copy may be null, and
    // then the gate and device records lose their new objects.
    oDeviceSet* copy = r->newDeviceSet->CopyIntoDrawing(m_schematic, r->oldDeviceSet);
    r->newDeviceSet = copy;
    for (r->gateUpdates.Reset(); tGateUpdate* gate = r->gateUpdates.Current(); r->gateUpdates.Next())
      if (gate->newGate)
        gate->newGate = copy ? copy->FindGate(gate->newGate->GetName()) : nullptr;
    for (r->deviceUpdates.Reset(); tDeviceUpdate* device = r->deviceUpdates.Current(); r->deviceUpdates.Next()) {
      if (device->newDevice)
        device->newDevice = copy ? copy->FindDevice(device->newDevice->GetName()) : nullptr;
      tUpdateList<tPackage3dUpdate>& packages3d = device->package3dUpdates;
      for (packages3d.Reset(); tPackage3dUpdate* package3d = packages3d.Current(); packages3d.Next())
        if (package3d->newObject)
          package3d->newObject = target->FindPackage3dByUrn(package3d->newObject->GetUrn(), true);
    }
    LibraryUpdateFlags() |= lucSchematicModified;
  }
  return true;
}

// Notes where a connected pin was and where its counterpart will be, in sheet coordinates. Nothing
// is recorded when the point stays the same, so wires are touched only where a pin really moves.
void tLibraryUpdateContext::RecordMovedContact(oAny* segment, const tPinPair& pair,
                                               const cTransformation& transformation)
{
  if (!pair.oldPin || !pair.newPin)
    return;
  auto moved = std::make_unique<tMovedContact>();
  moved->segment = segment;
  pair.oldPin->GetCenter(moved->oldX, moved->oldY);
  pair.newPin->GetCenter(moved->newX, moved->newY);
  // Pin centres are relative to the symbol, so both go through the instance's placement. For an
  // unrotated instance at (100, 0), an old pin at (0, 0) and a new one at (10, 0) give a move from
  // (100, 0) to (110, 0).
  transformation.TransformPoint(moved->oldX, moved->oldY);
  transformation.TransformPoint(moved->newX, moved->newY);
  if (moved->oldX != moved->newX || moved->oldY != moved->newY)
    movedContacts.Append(std::move(moved));
}

// Pairs the pins of two symbols, by name or by coordinates, and stores the result in the record.
// Pins in use must all have a counterpart; the others are paired where possible. The record serves
// all gates with this symbol pair, so the method can run again for one with pairs in it.
void MapSymbolPins(tSymbolUpdate* update, oSymbol* oldSymbol, oSymbol* newSymbol)
{
  // A pair that failed once stays failed, so the user does not see the same error again for the
  // next gate with these symbols.
  if (!update->mappable)
    return;
  // Cleared until the last line, so each early return below leaves the record marked as not
  // mappable.
  update->mappable = false;
  tNameMap names, coordinates;
  const QList<oPin*> pins = oldSymbol->GetPins();
  for (const oPin* pin : pins) {
    if (!pin->HasFlags(ofInUse))
      continue;
    // Existing pairs mean that the way was chosen in an earlier call. It must not change now,
    // since other gates already rely on those pairs.
    const bool earlier = update->pinPairs.Size() > 0;
    // A second lookup of the pair recomputes only the map it chose the first time.
    for (const bool byName : {true, false})
      if (!earlier || update->mappedByNames == byName) {
        const oPin* match = newSymbol->FindMatchingPin(pin, byName);
        (byName ? names : coordinates).insert(pin->GetName(), match ? match->GetName() : QString());
      }
    // A pin in use with no match in either map stops the update, as its connection would be lost.
    // In a later call the map that was not chosen is empty, so only the chosen way counts.
    if (names.value(pin->GetName()).isEmpty() && coordinates.value(pin->GetName()).isEmpty()) {
      const QString how = !earlier ? QString() : update->mappedByNames ? TR(" by name") : TR(" by coordinates");
      ShowError(TR("Pin %1 in the old version of symbol %2 can't be\nmapped%3 to any pin in the new version of this "
                   "symbol.")
                  .arg(pin->GetName(), oldSymbol->GetName(), how));
      LibraryUpdateFlags() |= tLibraryUpdateContext::lucImpossible;
      return;
    }
  }
  const tNameMap* chosen = nullptr;
  // The question is asked on the first call only; single-asset updates force it. Later calls
  // repeat the stored choice.
  if (update->pinPairs.Size() == 0)
    chosen = ChooseNameMapping(QString(), QStringLiteral("symbol"), oldSymbol->GetName(), QStringLiteral("pins"), names,
                               coordinates, SingleAssetUpdate, nullptr);
  else
    chosen = update->mappedByNames ? &names : &coordinates;
  if (!chosen)
    return;
  // ChooseNameMapping returns one of the two maps passed in, so the address tells which way was
  // taken.
  update->mappedByNames = chosen == &names;
  for (oPin* pin : pins) {
    // A pin the drawing does not reach was not tested, but it still gets its
    // counterpart where the chosen way finds one.
    QString target = chosen->value(pin->GetName());
    if (!chosen->contains(pin->GetName()))
      if (const oPin* match = newSymbol->FindMatchingPin(pin, update->mappedByNames))
        target = match->GetName();
    if (target.isEmpty())
      continue;
    // The name came from the new symbol itself, so a pin that cannot be found now is an internal
    // error and not a mapping problem.
    oPin* counterpart = newSymbol->FindPin(target);
    if (!counterpart) {
      ReportUpdateError(401);
      return;
    }
    tLibraryUpdateContext::FindOrAddPinPair(update->pinPairs, pin, counterpart);
  }
  update->mappable = true;
}

// ---- the analysis of a device-set pair ----

namespace LibraryUpdateAnalysis {

// Accepts null, so callers can mark a gate's symbol or a reference's pin without testing for it.
void Mark(oAny* object)
{
  if (object)
    object->SetFlags(ofInUse);
}

// Without a package, with pins on the symbols of its gates: the device stands for a
// supply connection, not for a part on the board.
bool IsSupply(const oDevice* device)
{
  const oDeviceSet* set = device->GetDeviceSet();
  return !device->GetPackage() && set && set->HasPins();
}

// "not " for a device that is not of the kind.
QString Negation(bool is)
{
  return is ? QString() : TR("not") + QLatin1Char(' ');
}

// The label and the pad names of a pin's connection, the pads once each.
QString ConnectionText(const oDevice* device, const oGate* gate, const oPin* pin)
{
  // Used as key and as value of a device's connection map. A label "x" with the pads 1, 2 and 1
  // gives "x 1 2". Because label and pads are both part of the text, a pin whose pads changed no
  // longer maps to itself.
  QString label;
  QStringList pads = device->GetPadNamesOfPin(gate, pin, &label);
  pads.removeDuplicates();
  return label + QLatin1Char(' ') + pads.join(QLatin1Char(' '));
}

// Null for a missing object and for one that does not lie directly in a library.
// AnalyseDeviceSetPair counts an unknown library as a difference.
oLibrary* LibraryOf(const oAny* object)
{
  oAny* owner = object ? const_cast<oAny*>(object)->Parent() : nullptr;
  return owner ? owner->ToLibrary() : nullptr;
}

template <class T, class Key>
T* FindRecord(tUpdateList<T>& list, const Key* key, Key* T::*field)
{
  // Returns the first record with this old object and leaves the list's cursor on it, or null
  // after the whole list was walked.
  for (list.Reset(); T* record = list.Current(); list.Next())
    if (record->*field == key)
      return record;
  return nullptr;
}

} // namespace LibraryUpdateAnalysis

// This lookup and the ones below accept a null context or record and answer null, so calls can be
// nested and only the last result needs a test.
tDeviceSetUpdate* FindDeviceSetUpdate(tLibraryUpdateContext* context, const oDeviceSet* old)
{
  return context ? LibraryUpdateAnalysis::FindRecord(context->deviceSetUpdates, old, &tDeviceSetUpdate::oldDeviceSet)
                 : nullptr;
}

tGateUpdate* FindGateUpdate(tDeviceSetUpdate* record, const oGate* old)
{
  return record ? LibraryUpdateAnalysis::FindRecord(record->gateUpdates, old, &tGateUpdate::oldGate) : nullptr;
}

tDeviceUpdate* FindDeviceUpdate(tDeviceSetUpdate* record, const oDevice* old)
{
  return record ? LibraryUpdateAnalysis::FindRecord(record->deviceUpdates, old, &tDeviceUpdate::oldDevice) : nullptr;
}

tPinPair* FindPinPair(tSymbolUpdate* record, const oPin* old)
{
  return record ? LibraryUpdateAnalysis::FindRecord(record->pinPairs, old, &tPinPair::oldPin) : nullptr;
}

tPinPair* FindPinPairOfGate(tGateUpdate* record, const oPin* old)
{
  return record ? FindPinPair(record->symbolUpdate, old) : nullptr;
}

// Fills the record for one gate of the old set. Its symbol pair comes from the list shared by the
// whole update, so gates drawn with the same symbols use one pin mapping and the user is asked
// once.
bool MapGate(tGateUpdate* record, oGate* old, oGate* incoming, tUpdateList<tSymbolUpdate>& symbols)
{
  record->ok = false;
  record->oldGate = old;
  record->newGate = incoming;
  // No counterpart was looked up because the drawing does not use the gate. That is a valid
  // result: the record exists, with neither new gate nor symbol pair.
  if (!incoming) {
    record->ok = true;
    return true;
  }
  record->symbolUpdate =
    tLibraryUpdateContext::FindOrAddSymbolUpdate(symbols, old->GetSymbol(), incoming->GetSymbol(), true);
  record->ok = record->symbolUpdate->mappable;
  return record->ok;
}

// Fills the record for one device: technologies, 3D packages, footprint and pin connections. The
// gates of the set have to be mapped before, because the connections are built from their pin
// pairs. A false result means that the user cancelled or the devices do not fit; the record then
// stays not ok.
bool MapDevice(tDeviceUpdate* record, oDevice* old, oDevice* incoming, const tInUse& technologies,
               const tInUse& packages3d, tUpdateList<tGateUpdate>& gateUpdates, tUpdateList<tPackageUpdate>& packages,
               tUpdateList<tPackage3dUpdate>& packageList3d)
{
  using namespace LibraryUpdateAnalysis;
  record->ok = false;
  record->oldDevice = old;
  record->newDevice = incoming;
  const oDeviceSet* oldSet = old->GetDeviceSet();
  const oDeviceSet* newSet = incoming->GetDeviceSet();
  const QString oldSetName = oldSet ? oldSet->GetName() : QString();
  const QString newSetName = newSet ? newSet->GetName() : QString();

  const QHash<QString, bool> usedTechnologies = technologies.value(old);
  // Only technologies that parts or their variants really use are mapped, so the user is not asked
  // about the rest.
  for (const QString& technology : old->GetTechnologies()) {
    if (!usedTechnologies.contains(technology))
      continue;
    QString chosen;
    if (incoming->HasTechnology(technology))
      chosen = technology;
    else if (ReplaceTargetDevice)
      chosen = LastChosenTechnology;
    // Null, not empty, is the test for "not decided yet", because the empty string is a technology
    // a device can have.
    if (chosen.isNull()) {
      QStringList offered = incoming->GetTechnologies();
      offered.removeDuplicates();
      // Two parallel lists: the shown one replaces the empty technology by '' to make it visible,
      // while the row number picks the real name from the other.
      QStringList shown = offered;
      for (QString& name : shown)
        if (name.isEmpty())
          name = QStringLiteral("''");
      cPromptListDialog dialog(nullptr, QStringLiteral("UPDATE"),
                               TR("<html>Technology <b>'%1'</b> in the old version of device <b>%2</b> (package "
                                  "variant <b>%3</b>) is not present in the new version of this device.<p>Please "
                                  "select a new technology:</html>")
                                 .arg(technology, oldSetName, old->GetName()),
                               shown, 0);
      const int row = dialog.Execute(QPoint(-1, -1)) ? dialog.GetCurrentRow() : -1;
      if (row < 0 || row >= offered.size()) {
        LibraryUpdateFlags() |= lufRefused;
        return false;
      }
      // Not null even for the empty technology: a later REPLACE takes it as chosen.
      chosen = offered[row].isNull() ? QStringLiteral("") : offered[row];
      LastChosenTechnology = chosen;
    }
    record->technologyMap[technology] = chosen;
  }

  const QHash<QString, bool> used3d = packages3d.value(old);
  for (oPackage3d* package3d : old->GetPackages3d()) {
    // 3D packages no part uses need no replacement. Those in use are recorded even if nothing was
    // chosen; the null new object then tells UpdateParts to remove the 3D package from the part.
    if (!used3d.contains(package3d->GetUrn()))
      continue;
    oPackage3d* chosen = ChoosePackage3d(nullptr, old, incoming, package3d->GetUrn(), package3d->GetName());
    tLibraryUpdateContext::FindOrAddPackage3dUpdate(record->package3dUpdates, package3d, chosen);
    // The device's own list drives the exchange on the parts. The update-wide list serves
    // RenameClashingAssets, which has use only for an object that will be copied.
    if (chosen)
      tLibraryUpdateContext::FindOrAddPackage3dUpdate(packageList3d, package3d, chosen);
  }
  // The empty key stands for parts that show no 3D package. The record with a null old object
  // gives them the one chosen for the new device.
  if (used3d.contains(QString())) {
    oPackage3d* chosen = ChoosePackage3d(nullptr, old, incoming, QString(), QString());
    tLibraryUpdateContext::FindOrAddPackage3dUpdate(record->package3dUpdates, nullptr, chosen);
    if (chosen)
      tLibraryUpdateContext::FindOrAddPackage3dUpdate(packageList3d, nullptr, chosen);
  }

  const bool oldSupply = IsSupply(old), newSupply = IsSupply(incoming);
  // A supply symbol has no element on the board, so it cannot turn into a real part or the other
  // way round; the update stops with a message.
  if (oldSupply != newSupply) {
    ShowError(TR("No mapping between supply and non supply devices.\n%1 (%2supply) can't be mapped to new version of "
                 "%3 (%4supply).")
                .arg(oldSetName, Negation(oldSupply), newSetName, Negation(newSupply)));
    return false;
  }
  const bool oldExternal = old->IsExternal(), newExternal = incoming->IsExternal();
  if (oldExternal != newExternal) {
    ShowError(TR("No mapping between external and non external devices.\n%1 (%2external) can't be mapped to new "
                 "version of %3 (%4external).")
                .arg(oldSetName, Negation(oldExternal), newSetName, Negation(newExternal)));
    return false;
  }
  // One side may lack a package. Without an old one UpdateParts creates elements on the board;
  // with one it exchanges the package of existing elements.
  if (!oldSupply && !oldExternal && (old->GetPackage() || incoming->GetPackage()))
    record->packageUpdate =
      tLibraryUpdateContext::FindOrAddPackageUpdate(packages, old->GetPackage(), incoming->GetPackage());

  if (record->packageUpdate && oldSet) {
    for (const oGate* gate : LibraryLists::Of<oGate>(oldSet->GetGates())) {
      // MapDeviceSet adds a record for each gate, used or not, before it maps devices. A missing
      // one is therefore an internal error.
      tGateUpdate* gateUpdate = LibraryUpdateAnalysis::FindRecord(gateUpdates, gate, &tGateUpdate::oldGate);
      if (!gateUpdate)
        return ReportUpdateError(575);
      if (!gateUpdate->newGate || !gate->GetSymbol())
        continue;
      for (const oPin* pin : gate->GetSymbol()->GetPins()) {
        // A pin the old device connects to pads must find its counterpart, or the pads
        // would lose their connection.
        const tPinPair* pair = FindPinPairOfGate(gateUpdate, pin);
        if (!pair && !old->IsPinConnected(gate, pin))
          continue;
        if (!pair || !pair->newPin) {
          ShowError(TR("Can't map connected pins from %1, gate %2\nto new version.").arg(old->GetName(), gate->GetName()));
          return false;
        }
        // Old connection text to new connection text: the board exchange uses this map to bring
        // the pads' connections over to the new footprint.
        record->connectionMap[ConnectionText(old, gate, pin)] =
          ConnectionText(incoming, gateUpdate->newGate, pair->newPin);
      }
    }
  }
  record->ok = true;
  return true;
}

// Maps the used gates of the old set to gates of the new one, then the used devices. ok is set at
// the very end, so a return on the way leaves a failed record, which stays in the list and stops
// the update.
bool MapDeviceSet(tDeviceSetUpdate* record, oDeviceSet* old, oDeviceSet* incoming, const tInUse& technologies,
                  const tInUse& packages3d, tUpdateList<tSymbolUpdate>& symbols, tUpdateList<tPackageUpdate>& packages,
                  tUpdateList<tPackage3dUpdate>& packageList3d)
{
  record->ok = false;
  record->oldDeviceSet = old;
  record->newDeviceSet = incoming;
  // A set with equal content needs no confirmation, so its mapping counts as settled from the
  // start.
  record->identical = record->mappingSettled = !incoming || old->Equals(incoming);
  if (!incoming)
    return false;
  tNameMap byNames, byCoordinates;
  for (const oGate* gate : LibraryLists::Of<oGate>(old->GetGates())) {
    if (!gate->HasFlags(ofInUse))
      continue;
    // Each gate in use is looked up twice, by name and by place. An empty entry means that this
    // way finds nothing; if both ways fail, the update is impossible.
    const oGate* named = incoming->FindGate(gate->GetName());
    byNames.insert(gate->GetName(), named ? named->GetName() : QString());
    int32_t x = 0, y = 0;
    gate->GetCenter(x, y);
    // The gate's name and symbol name go along with the position, as further marks for finding the
    // right gate at that point.
    const oGate* placed =
      incoming->FindGateAt(x, y, gate->GetName(), gate->GetSymbol() ? gate->GetSymbol()->GetName() : QString());
    byCoordinates.insert(gate->GetName(), placed ? placed->GetName() : QString());
    if (!named && !placed) {
      ShowError(TR("Gate %1 in the old version of device set %2 can't be\nmapped to any gate in the new version of this "
                   "device set\n(neither by name nor by coordinates).")
                  .arg(gate->GetName(), old->GetName()));
      LibraryUpdateFlags() |= lufImpossible;
      return false;
    }
  }
  // mappingSettled becomes true if the user was asked here, and ConfirmDeviceSetUpdate then does
  // not ask about this set again.
  const tNameMap* chosen = ChooseNameMapping(QString(), QStringLiteral("device"), old->GetName(), QStringLiteral("gates"),
                                             byNames, byCoordinates, SingleAssetUpdate, &record->mappingSettled);
  if (!chosen)
    return false;
  // Unused gates get a record with no counterpart, because MapDevice expects to find one for each
  // gate of the old set.
  for (oGate* gate : LibraryLists::Of<oGate>(old->GetGates())) {
    oGate* counterpart = gate->HasFlags(ofInUse) ? incoming->FindGate(chosen->value(gate->GetName())) : nullptr;
    auto gateUpdate = std::make_unique<tGateUpdate>();
    tGateUpdate* added = record->gateUpdates.Append(std::move(gateUpdate));
    if (!MapGate(added, gate, counterpart, symbols))
      return false;
  }
  for (oDevice* device : LibraryLists::Of<oDevice>(old->GetDevices())) {
    if (!device->HasFlags(ofInUse))
      continue;
    // Null means cancelled or not possible, and the whole set fails: a used device without a
    // successor would leave its parts behind.
    oDevice* counterpart = ChoosePackageVariant(incoming, device->GetName());
    if (!counterpart)
      return false;
    // With this option on, a new device with a package whose pins are not all connected is
    // rejected before any part switches to it.
    if (OptionVariables.checkConnects && counterpart->GetPackage() && incoming->HasPins()) {
      const QString unconnected = counterpart->CheckPinsConnected();
      if (!unconnected.isEmpty()) {
        ShowError(TR("Package variant %1 in the new version of device set %2\n%3!")
                    .arg(counterpart->GetName(), incoming->GetName(), unconnected));
        return false;
      }
    }
    tDeviceUpdate* added = record->deviceUpdates.Append(std::make_unique<tDeviceUpdate>());
    if (!MapDevice(added, device, counterpart, technologies, packages3d, record->gateUpdates, packages, packageList3d))
      return false;
  }
  record->ok = true;
  return true;
}

// Record for a set the new library does not contain: it maps to itself. Its symbols may still have
// namesakes there, and the set can be kept only if none of those pairs has already turned out not
// to be mappable.
bool MapKeptDeviceSet(tDeviceSetUpdate* record, oDeviceSet* deviceSet, oLibrary* newLibrary,
                      tUpdateList<tSymbolUpdate>& symbols)
{
  record->ok = false;
  record->identical = record->mappingSettled = true;
  record->oldDeviceSet = record->newDeviceSet = deviceSet;
  for (const oGate* gate : LibraryLists::Of<oGate>(deviceSet->GetGates())) {
    oSymbol* symbol = gate->GetSymbol();
    oSymbol* namesake = symbol && newLibrary ? newLibrary->FindSymbol(symbol->GetName()) : nullptr;
    if (namesake && !tLibraryUpdateContext::FindOrAddSymbolUpdate(symbols, symbol, namesake, false)->mappable)
      return false;
  }
  record->ok = true;
  return true;
}

// Returns the record of an old set and creates it at the first call; a record that failed is
// returned as it is and not tried again. Without an incoming set the old one is recorded as kept.
tDeviceSetUpdate* tLibraryUpdateContext::FindOrAddDeviceSetUpdate(oDeviceSet* old, oDeviceSet* incoming,
                                                                  const tInUse& technologies, const tInUse& packages3d)
{
  if (tDeviceSetUpdate* listed = FindDeviceSetUpdate(this, old))
    return listed;
  tDeviceSetUpdate* record = deviceSetUpdates.Append(std::make_unique<tDeviceSetUpdate>());
  if (incoming)
    MapDeviceSet(record, old, incoming, technologies, packages3d, symbolUpdates, packageUpdates, package3dUpdates);
  else
    MapKeptDeviceSet(record, old, GetNewLibrary(), symbolUpdates);
  // The mapping may have asked questions that appended further records: the cursor is
  // left on this one.
  FindDeviceSetUpdate(this, old);
  return record;
}

// Power pins join their supply net by name, without a wire, so they are in use even where the gate
// is not placed. The result tells whether the symbol has such pins and the gate therefore counts
// as used.
bool tLibraryUpdateContext::MarkPowerPins(oSymbol* symbol)
{
  bool any = false;
  if (!symbol)
    return false;
  for (oPin* pin : symbol->GetPins())
    if (pin->GetDirection() == pdPwr) {
      pin->SetFlags(ofInUse);
      any = true;
    }
  if (any)
    symbol->SetFlags(ofInUse);
  return any;
}

// Marks what the drawing uses of the old set, records the mapping to the incoming one, and pulls
// in other sets that share its assets. It and CollectDependentDeviceSets call each other. The two
// maps collect, for each device, the technologies and 3D package URNs in use.
bool AnalyseDeviceSetPair(tLibraryUpdateContext* context, oDeviceSet* old, oDeviceSet* incoming, tInUse& technologies,
                          tInUse& packages3d)
{
  using namespace LibraryUpdateAnalysis;
  if (incoming) {
    // The mark on the incoming set means "already visited". Without it, two sets that share a
    // symbol would call for each other without end.
    if (incoming->HasFlags(ofInUse))
      return true;
    incoming->SetFlags(ofInUse);
    for (oGate* gate : LibraryLists::Of<oGate>(incoming->GetGates())) {
      gate->ClearFlags(ofInUse);
      if (oSymbol* symbol = gate->GetSymbol())
        symbol->ClearFlagsRecursive(ofInUse);
    }
  }
  // A set that is new to the drawing has nothing to map, but it may bring a symbol or package that
  // differs from the one other sets use.
  if (!old)
    return context->CollectDependentDeviceSets(incoming) && context->CollectSymbolUpdates(incoming) &&
           context->CollectPackageUpdates(incoming) && context->CollectPackage3dUpdates(incoming);

  const oSchematic* schematic = context->GetDrawing();
  const oPart* only = context->GetPart();
  // Pairs of part and gate that are placed on a sheet, collected once, so the loop over the parts
  // does not search the sheets again.
  QSet<QPair<const oPart*, const oGate*>> placed;
  for (oSheet* sheet : schematic->GetAllSheets())
    for (cObjectListIterator it(sheet->GetInstances()); oAny* object = it.Current(); it.Next())
      if (const oInstance* instance = object->ToInstance())
        placed.insert(qMakePair(static_cast<const oPart*>(instance->GetPart()),
                                static_cast<const oGate*>(instance->GetGate())));
  for (oPart* part : schematic->GetAllParts()) {
    oDevice* device = part->GetDevice();
    if ((only && part != only) || !device || device->GetDeviceSet() != old)
      continue;
    Mark(device);
    technologies[device].insert(part->GetOwnTechnology(), true);
    for (cObjectListIterator it(const_cast<cObjectList&>(part->GetVariants())); oAny* object = it.Current(); it.Next())
      if (const oVariant* variant = object->ToVariant())
        if (!variant->GetTechnology().isNull())
          technologies[device].insert(variant->GetTechnology(), true);
    // An empty URN records that a part shows no 3D package. A 3D package that the device does not
    // list is not recorded, as the mapping covers the device's own list.
    if (!part->GetPackage3d())
      packages3d[device].insert(QString(), true);
    else if (device->GetPackages3d().contains(part->GetPackage3d()))
      packages3d[device].insert(part->GetPackage3d()->GetUrn(), true);
    Mark(old);
    // A gate is in use if this part has it placed, or if its symbol has power pins that connect by
    // name.
    for (oGate* gate : LibraryLists::Of<oGate>(old->GetGates()))
      if (placed.contains(qMakePair(static_cast<const oPart*>(part), static_cast<const oGate*>(gate))) ||
          tLibraryUpdateContext::MarkPowerPins(gate->GetSymbol())) {
        Mark(gate);
        Mark(gate->GetSymbol());
      }
  }
  // The filter reads the marks on the gates, so this pass has to follow the loop over the parts.
  // Afterwards the marked pins are those that must find a counterpart.
  LibraryUpdateDetail::ForEachPinRef(schematic, [&](oPinRef* reference, const oAny*) {
    const oInstance* instance = reference->GetInstance();
    if (!instance || (only && instance->GetPart() != only) || !instance->GetGate() ||
        !instance->GetGate()->HasFlags(ofInUse))
      return;
    Mark(reference->GetPin());
  });

  if (!incoming) {
    const tDeviceSetUpdate* record = context->FindOrAddDeviceSetUpdate(old, nullptr, technologies, packages3d);
    return record->ok;
  }
  const oLibrary* oldLibrary = LibraryOf(old);
  const oLibrary* newLibrary = LibraryOf(incoming);
  // Equal content is not enough: the same set from a library of another reference is exchanged
  // too, and so is one whose library cannot be determined.
  const bool differs = !old->Equals(incoming) || !oldLibrary || !newLibrary ||
                       GetNamePair(oldLibrary) != GetNamePair(newLibrary);
  if (differs) {
    // Dependent sets are analysed before the pair's own record is made. If one of them cannot be
    // updated, this set cannot either, since they share assets.
    if (!context->CollectDependentDeviceSets(incoming))
      return false;
    const tDeviceSetUpdate* record = context->FindOrAddDeviceSetUpdate(old, incoming, technologies, packages3d);
    return record->ok && context->CollectSymbolUpdates(incoming) && context->CollectPackageUpdates(incoming) &&
           context->CollectPackage3dUpdates(incoming);
  }
  // The schematic already has this version, but the partner board may hold another make of its
  // packages. Those are recorded with no old object, for the board alone.
  for (const oDevice* device : LibraryLists::Of<oDevice>(incoming->GetDevices())) {
    if (device->GetPackage() && !context->CollectBoardPackageUpdate(device->GetPackage()))
      return false;
    for (oPackage3d* package3d : device->GetPackages3d())
      if (!context->CollectBoardPackage3dUpdate(package3d))
        return false;
  }
  return true;
}

// Finds the sets of the drawing that share a symbol, package or 3D package with the incoming set
// and analyses them too; otherwise they would be left with an asset that is being replaced. A
// REPLACE concerns one part, so it pulls in nothing.
bool tLibraryUpdateContext::CollectDependentDeviceSets(oDeviceSet* incoming)
{
  if (m_part || !incoming)
    return true;
  oLibrary* newLibrary = GetNewLibrary();
  // Scratch maps of the dependent registrations.
  tInUse technologies, packages3d;
  // A dependent set is paired with the set of its name in the new library. If there is none, null
  // is passed on and the set is recorded as kept.
  const auto analyse = [&](oDeviceSet* dependent) {
    return AnalyseDeviceSetPair(this, dependent, newLibrary->FindDeviceSet(dependent->GetName()), technologies,
                                packages3d);
  };
  for (const oGate* gate : LibraryLists::Of<oGate>(incoming->GetGates())) {
    const QString symbol = gate->GetSymbol() ? gate->GetSymbol()->GetName() : QString();
    for (oDeviceSet* dependent : m_embedded->GetDeviceSets())
      for (const oGate* other : LibraryLists::Of<oGate>(dependent->GetGates()))
        if (other->GetSymbol() && other->GetSymbol()->GetName() == symbol) {
          if (!analyse(dependent))
            return false;
          // One shared symbol is enough for a set to depend on the incoming one, so its other
          // gates need no look.
          break;
        }
  }
  for (const oDevice* device : LibraryLists::Of<oDevice>(incoming->GetDevices()))
    if (!CollectPackageUsers(device->GetPackage()))
      return false;
  for (const oDevice* device : LibraryLists::Of<oDevice>(incoming->GetDevices()))
    for (oPackage3d* package3d : device->GetPackages3d()) {
      // A 3D package that the drawing does not hold, or holds with equal content, changes nothing
      // for other sets.
      const oPackage3d* local = m_embedded->FindPackage3dByUrn(package3d->GetUrn(), false);
      if (!local || local->Equals(package3d))
        continue;
      for (oDeviceSet* user : m_embedded->GetDeviceSets()) {
        bool uses = false;
        for (const oDevice* other : LibraryLists::Of<oDevice>(user->GetDevices()))
          uses = uses || other->FindPackage3dByUrn(package3d->GetUrn(), false) != nullptr;
        if (uses && !analyse(user))
          return false;
      }
      if (!CollectBoardPackage3dUpdate(package3d))
        return false;
      // A changed 3D package brings its footprints along, so sets that use those footprints depend
      // on the update as well.
      for (oPackage* footprint : package3d->GetPackages())
        if (!CollectPackageUsers(footprint))
          return false;
    }
  return true;
}

// Analyses the sets that use a package of this name, provided that the drawing's package differs
// from the incoming one. Names are compared, as the two packages lie in different libraries and
// are different objects.
bool tLibraryUpdateContext::CollectPackageUsers(oPackage* incoming)
{
  if (!incoming || m_part)
    return true;
  const oPackage* local = m_embedded->FindPackage(incoming->GetName());
  if (!local || local->Equals(incoming))
    return true;
  tInUse technologies, packages3d;
  oLibrary* newLibrary = GetNewLibrary();
  for (oDeviceSet* user : m_embedded->GetDeviceSets())
    for (const oDevice* device : LibraryLists::Of<oDevice>(user->GetDevices())) {
      // A device uses a footprint directly or through one of its 3D packages; either way it is
      // affected when the footprint changes.
      bool uses = device->GetPackage() && device->GetPackage()->GetName() == incoming->GetName();
      for (const oPackage3d* package3d : device->GetPackages3d())
        for (const oPackage* fitted : package3d->GetPackages())
          uses = uses || fitted->GetName() == incoming->GetName();
      if (uses && !AnalyseDeviceSetPair(this, user, newLibrary->FindDeviceSet(user->GetName()), technologies, packages3d))
        return false;
    }
  return CollectBoardPackageUpdate(incoming);
}

// Records each symbol of the incoming set whose namesake in the drawing has other content. Pins
// are not mapped here: that needs the in-use marks of an old set and is done through MapGate.
bool tLibraryUpdateContext::CollectSymbolUpdates(oDeviceSet* incoming)
{
  if (m_part || !incoming)
    return true;
  for (const oGate* gate : LibraryLists::Of<oGate>(incoming->GetGates()))
    if (oSymbol* symbol = gate->GetSymbol())
      for (oSymbol* old : m_embedded->GetSymbols())
        if (old->GetName() == symbol->GetName() && !old->Equals(symbol))
          FindOrAddSymbolUpdate(symbolUpdates, old, symbol, false);
  return true;
}

// As for symbols, but along the devices. The records make RenameClashingAssets give way for the
// incoming packages.
bool tLibraryUpdateContext::CollectPackageUpdates(oDeviceSet* incoming)
{
  if (m_part || !incoming)
    return true;
  for (const oDevice* device : LibraryLists::Of<oDevice>(incoming->GetDevices()))
    if (oPackage* package = device->GetPackage())
      for (oPackage* old : m_embedded->GetPackages())
        if (old->GetName() == package->GetName() && !old->Equals(package))
          FindOrAddPackageUpdate(packageUpdates, old, package);
  return true;
}

bool tLibraryUpdateContext::CollectPackage3dUpdates(oDeviceSet* incoming)
{
  if (m_part || !incoming)
    return true;
  for (const oDevice* device : LibraryLists::Of<oDevice>(incoming->GetDevices()))
    for (oPackage3d* package3d : device->GetPackages3d())
      for (oPackage3d* old : m_embedded->GetPackages3d())
        if (GetUrnWithoutVersion(old->GetUrn()) == GetUrnWithoutVersion(package3d->GetUrn()) &&
            !old->Equals(package3d)) {
          FindOrAddPackage3dUpdate(package3dUpdates, old, package3d);
          // The new 3D package is copied together with its footprints, so a differing footprint of
          // the same name needs a record too.
          CollectPackage3dFootprintUpdates(package3d);
        }
  return true;
}

bool tLibraryUpdateContext::CollectPackage3dFootprintUpdates(oPackage3d* incoming)
{
  if (m_part || !incoming)
    return true;
  for (oPackage* package : incoming->GetPackages())
    for (oPackage* old : m_embedded->GetPackages())
      if (old->GetName() == package->GetName() && !old->Equals(package))
        FindOrAddPackageUpdate(packageUpdates, old, package);
  return true;
}

namespace LibraryUpdateAnalysis {

// The partner board's library of the reference of the object's library.
oLibrary* BoardLibraryOf(const oSchematic* schematic, const oAny* object)
{
  // Null when there is no partner drawing, when it has no board, or when the board has no library
  // of this reference. The callers then record nothing for the board.
  const oDrawing* drawing = schematic ? schematic->GetOwnerDrawing() : nullptr;
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  const oBoard* board = partner ? partner->GetBoard() : nullptr;
  const oLibrary* library = LibraryOf(object);
  return board && library ? board->FindLibrary(GetNamePair(library)) : nullptr;
}

} // namespace LibraryUpdateAnalysis

// Records a package that differs on the board while the schematic already has it. The null old
// object makes RenameClashingAssets leave the schematic's library alone and work on the board's.
bool tLibraryUpdateContext::CollectBoardPackageUpdate(oPackage* incoming)
{
  if (!incoming)
    return true;
  const oLibrary* library = LibraryUpdateAnalysis::BoardLibraryOf(m_schematic, incoming);
  const oPackage* there = library ? library->FindPackage(incoming->GetName()) : nullptr;
  if (there && !there->Equals(incoming))
    FindOrAddPackageUpdate(packageUpdates, nullptr, incoming);
  return true;
}

bool tLibraryUpdateContext::CollectBoardPackage3dUpdate(oPackage3d* incoming)
{
  if (!incoming)
    return true;
  const oLibrary* library = LibraryUpdateAnalysis::BoardLibraryOf(m_schematic, incoming);
  const oPackage3d* there = library ? library->FindPackage3dByUrn(incoming->GetUrn(), false) : nullptr;
  if (there && !there->Equals(incoming))
    FindOrAddPackage3dUpdate(package3dUpdates, nullptr, incoming);
  return true;
}

// Asks once for consent before a single-asset update changes device sets that the user has not
// been asked about yet. The text names the subject of the update and lists other sets that have to
// follow because they share assets with it.
bool ConfirmDeviceSetUpdate(tLibraryUpdateContext* context)
{
  if (!SingleAssetUpdate || !context)
    return true;
  QStringList names;
  for (context->deviceSetUpdates.Reset(); tDeviceSetUpdate* record = context->deviceSetUpdates.Current();
       context->deviceSetUpdates.Next())
    if (!record->mappingSettled && record->oldDeviceSet)
      names << record->oldDeviceSet->GetName();
  // Counted before the subject is taken out. If R is updated and both R and C are open, count is 2
  // and C is listed as the other one; if R is the only one, the question still appears without a
  // list.
  const int count = names.size();
  const bool present = names.removeAll(context->subjectName) > 0;
  if (count == 0)
    return true;
  const QString heading = present ? TR("A different version of device set %1 is already present in this file and "
                                       "needs to be updated.")
                                  : TR("Device %1 is being added.");
  const QString others = names.isEmpty() ? QString()
                                         : TR("In order to do this, the following other devices need to be updated, "
                                              "because they share symbols and/or packages:<p>") +
                                             names.join(QStringLiteral(", "));
  // The heading brings %1 and this line adds %2; both are filled in together below. With no other
  // sets %2 becomes empty.
  QString question = heading + QStringLiteral("<p>%2<br><br>") + TR("Ok to update with new version?");
  question
    .replace(QStringLiteral("%1"), context->subjectName)
    .replace(QStringLiteral("%2"), others);
  if (ShowMessage(mkWarning | mbYes | mbNo, question) != mbYes) {
    LibraryUpdateFlags() |= lufRefused;
    return false;
  }
  return true;
}

// ---- the replacement run ----

namespace LibraryUpdateRun {

constexpr int NetLayer = 91;
// Work marks of a segment's wires and junctions while moved contacts are applied: a
// start, an end or a junction that already follows its pin.
constexpr uint32_t StartMoved = 0x10;
constexpr uint32_t EndMoved = 0x20;
// May share its value with StartMoved: this mark is put on junctions and the other on wires, so
// they do not meet on one object.
constexpr uint32_t JunctionMoved = 0x10;

oBoard* PartnerBoard(const oSchematic* schematic)
{
  const oDrawing* drawing = schematic ? schematic->GetOwnerDrawing() : nullptr;
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  oAny* root = partner ? partner->GetRootObject() : nullptr;
  return root ? root->ToBoard() : nullptr;
}

using tPlacedInstances = QHash<QPair<const oPart*, const oGate*>, oInstance*>;

// The first placed instance of every part and gate, over the sheets of the schematic
// and its modules.
tPlacedInstances PlacedInstances(const oSchematic* schematic)
{
  tPlacedInstances table;
  for (oSheet* sheet : schematic->GetAllSheets())
    for (cObjectListIterator it(sheet->GetInstances()); oAny* object = it.Current(); it.Next())
      if (oInstance* instance = object->ToInstance())
        if (instance->GetPart() && !table.contains({instance->GetPart(), instance->GetGate()}))
          table.insert({instance->GetPart(), instance->GetGate()}, instance);
  return table;
}

// A power pin that joins its supply net by name: on a placed gate only while no net
// of the instance's sheet refers to it.
bool IsImplicitSupplyPin(const oPin* pin, const oInstance* instance)
{
  // Without an instance, or with one that is on no sheet, nothing can refer to the pin, so it
  // joins its supply by name.
  if (!pin || pin->GetDirection() != pdPwr)
    return false;
  const oSheet* sheet = instance ? instance->GetSheet() : nullptr;
  return !sheet || !sheet->FindSegmentOfPinRef(instance, pin);
}

// The schematic or module the part lies in. Net names and sheet numbers are local to it, so supply
// lookups have to start there.
oSchematicBase* OwnerBase(const oPart* part)
{
  oAny* owner = part ? part->Parent() : nullptr;
  return owner ? owner->ToSchematicBase() : nullptr;
}

// The sheet number that a supply name of the gate's pin is looked up on: the gate's
// instance, else any instance of the part, else the first sheet.
int SupplySheetNumber(const oSchematicBase* base, const oPart* part, const oGate* gate)
{
  const oSheet* any = nullptr;
  for (cObjectListIterator sheets(const_cast<cObjectList&>(base->GetSheets())); oAny* object = sheets.Current();
       sheets.Next()) {
    oSheet* sheet = object->ToSheet();
    if (!sheet)
      continue;
    // The gate's own sheet wins at once. A sheet with another gate of the part is only remembered,
    // since the right one may still come.
    if (sheet->FindInstanceOfGate(part, gate))
      return sheet->GetNumber();
    if (!any && sheet->FindInstance(part))
      any = sheet;
  }
  return any ? any->GetNumber() : 1;
}

// One place on the board that a part's supply net reaches. A part in a module can have several,
// one for each use of the module.
struct tBoardName {
  QString element;
  QString net;
  int netClass = 0;
};

// The element and signal names that the part's supply net reaches on the board.
std::vector<tBoardName> BoardNamesOfNet(const oSchematicBase* base, const oPart* part, const QString& net)
{
  const int netClass = base->GetNetClass(net, 0);
  std::vector<tBoardName> names;
  if (const oModule* module = base->ToModule()) {
    // Names inside a module are resolved through its instances, as the board has an element and a
    // signal for each of them. In a plain schematic the names carry over unchanged.
    HierarchyNameList entries;
    module->ResolveNetThroughInstances(entries, net, part, netClass, nullptr, nullptr);
    for (const HierarchyNameEntry& entry : entries)
      names.push_back({entry.partName, entry.netName, entry.netClass});
  } else {
    names.push_back({part->GetName(), net, netClass});
  }
  return names;
}

oContactRef* FindContactRef(const oSignal* signal, const oElement* element, const oContact* contact)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oContactRef* reference = child->ToContactRef())
      if (reference->GetElement() == element && reference->GetContact() == contact)
        return reference;
  return nullptr;
}

// The board names of a part: every hierarchical name of a part in a module with its
// assembly-variant entry, else the part's own name.
std::vector<std::pair<QString, oVariant*>> BoardNamesOfPart(const oPart* part)
{
  std::vector<std::pair<QString, oVariant*>> names;
  const oModule* module = part->GetModule();
  // A part outside a module has no hierarchical names, so its own name is the one the board uses.
  const oSchematic* top = module ? module->GetTopSchematic() : nullptr;
  if (!top) {
    names.emplace_back(part->GetName(), nullptr);
    return names;
  }
  cHierarchicalPartMap map;
  top->CollectHierarchicalParts(map, nullptr, nullptr, part);
  for (const auto& [name, entry] : map)
    names.emplace_back(name, entry.variant);
  return names;
}

// The value a device gives by itself for a technology: its VALUE attribute, else, for a
// set without user values, its full name.
QString DefaultValue(const oDevice* device, const QString& technology, bool userValue)
{
  if (!device)
    return QString();
  // With user values the full name is no default, so the result can be empty; UpdateParts then
  // leaves the value as it is.
  const QString value = device->GetTechnologyAttributes(technology, false, false).value(QStringLiteral("VALUE"));
  if (!value.isEmpty() || userValue)
    return value;
  return device->GetFullName(technology, false);
}

bool IsUsedByBoard(const oBoard* board, const oPackage3d* package3d)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* element = it.Current(); it.Next())
    if (element->ToElement() && element->ToElement()->GetPackage3d() == package3d)
      return true;
  return false;
}

// The record of the part's set whose old objects are actually exchanged; null for a
// set that stays what it is.
tDeviceSetUpdate* ExchangedSet(tLibraryUpdateContext* context, const oPart* part)
{
  // Null also for parts a REPLACE does not concern and for sets of other libraries. Equal old and
  // new pointers were set by CopyNewObjectsIntoDrawing for a set that stays.
  if (!part || (context->GetPart() && context->GetPart() != part))
    return nullptr;
  const oDeviceSet* set = part->GetDeviceSet();
  if (!set || set->GetLibrary() != context->GetOldLibrary())
    return nullptr;
  tDeviceSetUpdate* record = FindDeviceSetUpdate(context, set);
  return record && record->newDeviceSet && record->newDeviceSet != record->oldDeviceSet ? record : nullptr;
}

template <class T> std::vector<T*> ChildrenOfKind(oAny* object, T* (oAny::*cast)())
{
  // Collects the children first and returns them as a vector, so a caller may add or remove
  // children of the object while it walks the result.
  std::vector<T*> children;
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (T* typed = (child->*cast)())
        children.push_back(typed);
  return children;
}

std::vector<oSegment*> SegmentsOf(oSheet* sheet)
{
  std::vector<oSegment*> segments;
  for (cObjectListIterator nets(sheet->GetNets()); oAny* net = nets.Current(); nets.Next())
    for (oSegment* segment : ChildrenOfKind(net, &oAny::ToSegment))
      segments.push_back(segment);
  return segments;
}

} // namespace LibraryUpdateRun

LibraryUpdateHooks::tHooks& LibraryUpdateHooks::Get()
{
  // One object for the whole program, created at the first call. UpdateParts reads failPartUpdate
  // from it and reports an error at the part of that name.
  static tHooks hooks;
  return hooks;
}

// Lists the power pins that are connected by name before the update. It has to run while sheets
// and parts still refer to the old pins, because DropStaleSupplyConnections later asks which
// connections existed then.
bool RecordSupplyPins(oSchematic* schematic)
{
  using namespace LibraryUpdateRun;
  tLibraryUpdateContext* context = ActiveLibraryUpdate;
  if (!context || !schematic)
    return true;
  const tPlacedInstances placed = PlacedInstances(schematic);
  for (oPart* part : schematic->GetAllParts()) {
    const oDeviceSet* set = part->GetDeviceSet();
    if (!set)
      continue;
    for (oGate* gate : LibraryLists::Of<oGate>(set->GetGates()))
      if (const oSymbol* symbol = gate->GetSymbol())
        for (oPin* pin : symbol->GetPins())
          if (IsImplicitSupplyPin(pin, placed.value({part, gate}))) {
            auto record = std::make_unique<tSupplyPin>();
            record->part = part;
            record->gate = gate;
            record->pin = pin;
            context->supplyPins.Append(std::move(record));
          }
  }
  return true;
}

// Notes for one sheet which connected pins change their place. It has to run before
// UpdatePinReferences, since the segment is found through the reference to the old pin.
bool CollectMovedContacts(oSheet* sheet)
{
  tLibraryUpdateContext* context = ActiveLibraryUpdate;
  if (!context || !sheet)
    return true;
  for (cObjectListIterator it(sheet->GetInstances()); oAny* object = it.Current(); it.Next()) {
    oInstance* instance = object->ToInstance();
    oPart* part = instance ? instance->GetPart() : nullptr;
    if (!part || (context->GetPart() && part != context->GetPart()))
      continue;
    const oDeviceSet* set = part->GetDeviceSet();
    if (!set || set->GetLibrary() != context->GetOldLibrary())
      continue;
    tDeviceSetUpdate* record = FindDeviceSetUpdate(context, set);
    // Sets with equal content have their pins at the same places, so there is nothing to move.
    if (!record || record->identical)
      continue;
    tGateUpdate* gate = FindGateUpdate(record, instance->GetGate());
    if (!gate)
      continue;
    // A placed gate was marked as used and so must have a symbol pair; a record without one is an
    // internal error.
    if (!gate->symbolUpdate)
      return ReportUpdateError(1533);
    cTransformation placement;
    instance->GetTransformation(placement);
    tUpdateList<tPinPair>& pairs = gate->symbolUpdate->pinPairs;
    for (int i = 0; i < pairs.Size(); ++i)
      if (oSegment* segment = sheet->FindSegmentOfPinRef(instance, pairs.At(i)->oldPin))
        context->RecordMovedContact(segment, *pairs.At(i), placement);
  }
  return true;
}

bool IsSupplyPinRecorded(tUpdateList<tSupplyPin>& supplyPins, const oPart* part, const oGate* gate, const oPin* pin)
{
  for (supplyPins.Reset(); const tSupplyPin* record = supplyPins.Current(); supplyPins.Next())
    if (record->part == part && record->gate == gate && record->pin == pin)
      return true;
  return false;
}

// True if the board connection of an old supply pin is out of date: the pin has no counterpart,
// the counterpart is no power pin, or it has another name and so joins another net. A power pin
// named VCC that stays a power pin named VCC gives false. Missing records are reported, with false
// as result and failed set.
bool IsSupplyPinRemapped(const oGate* gate, const oPin* pin, tDeviceSetUpdate* record, bool* failed)
{
  tGateUpdate* gateUpdate = FindGateUpdate(record, gate);
  if (!gateUpdate || !gateUpdate->symbolUpdate) {
    if (failed)
      *failed = true;
    return ReportUpdateError(gateUpdate ? 745 : 748);
  }
  const tPinPair* pair = FindPinPairOfGate(gateUpdate, pin);
  if (!pair || !pair->newPin)
    return true;
  if (pair->newPin->GetDirection() == pdPwr)
    return pair->newPin->GetName() != pin->GetName();
  return true;
}

// Removes the board's references for supply pins that no longer join the same net. It has to run
// while the part still has its old device, because pads and net names are taken from the old pins.
// ConnectImplicitSupplyPins adds the new connections after the exchange.
bool DropStaleSupplyConnections(tUpdateList<tSupplyPin>& supplyPins, oBoard* board, oPart* part,
                                tDeviceSetUpdate* record, QSet<oSignal*>& touchedSignals)
{
  using namespace LibraryUpdateRun;
  const oSchematicBase* base = OwnerBase(part);
  const oDeviceSet* set = part->GetDeviceSet();
  if (!base || !set || !board)
    return true;
  const SheetSupplyList supplies(base);
  for (oGate* gate : LibraryLists::Of<oGate>(set->GetGates())) {
    const oSymbol* symbol = gate->GetSymbol();
    if (!symbol)
      continue;
    for (oPin* pin : symbol->GetPins()) {
      // A power pin that was wired on the sheet is not recorded, and its connection is left alone
      // here.
      if (!IsSupplyPinRecorded(supplyPins, part, gate, pin))
        continue;
      bool failed = false;
      const bool remapped = IsSupplyPinRemapped(gate, pin, record, &failed);
      if (failed)
        return false;
      if (!remapped)
        continue;
      const QStringList pads = part->GetDevice() ? part->GetDevice()->GetPadNamesOfPin(gate, pin) : QStringList();
      if (pads.isEmpty())
        return ReportUpdateError(786);
      const QString net =
        supplies.GetSupplyNetName(SupplySheetNumber(base, part, gate), pin->GetDisplayName());
      for (const tBoardName& name : BoardNamesOfNet(base, part, net)) {
        oSignal* signal = board->FindSignal(name.net);
        const oElement* element = board->FindElement(name.element);
        if (!signal || !element)
          continue;
        // Works on a collected list, so references can be removed from the signal within the loop.
        for (oContactRef* reference : ChildrenOfKind(signal, &oAny::ToContactRef))
          if (reference->GetElement() == element && reference->GetContact() &&
              pads.contains(reference->GetContact()->GetName()))
            signal->RemoveChild(reference, true);
        touchedSignals.insert(signal);
      }
    }
  }
  return true;
}

// Connects the power pins of the part's new device that join their supply by name. The part must
// have its new device and the elements their new packages by now, as the pads are looked up in
// both.
bool ConnectImplicitSupplyPins(oBoard* board, oPart* part, QSet<oSignal*>& touchedSignals)
{
  using namespace LibraryUpdateRun;
  const oSchematicBase* base = OwnerBase(part);
  const oDevice* device = part ? part->GetDevice() : nullptr;
  const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
  if (!board || !base || !set)
    return true;
  const SheetSupplyList supplies(base);
  for (oGate* gate : LibraryLists::Of<oGate>(set->GetGates())) {
    const oSymbol* symbol = gate->GetSymbol();
    if (!symbol)
      continue;
    oInstance* instance = nullptr;
    for (oInstance* placed : part->GetPlacedInstances())
      if (placed->GetGate() == gate) {
        instance = placed;
        break;
      }
    for (oPin* pin : symbol->GetPins()) {
      if (!IsImplicitSupplyPin(pin, instance))
        continue;
      std::vector<oContact*> pads;
      int route = 0;
      // A pin without pads has no place on the board that could be connected.
      if (!device->GetPadsOfPin(gate, pin, pads, route) || pads.empty())
        continue;
      // Supply names are looked up for a sheet: that of the placed gate, or the one
      // SupplySheetNumber picks when the gate is not placed.
      const int sheet = instance && instance->GetSheet() ? instance->GetSheet()->GetNumber()
                                                         : SupplySheetNumber(base, part, gate);
      const QString net = supplies.GetSupplyNetName(sheet, pin->GetDisplayName());
      for (const tBoardName& name : BoardNamesOfNet(base, part, net)) {
        oSignal* signal = board->FindSignal(name.net);
        // The update can bring in a supply the board did not have; its signal is then created with
        // the net class of the schematic's net.
        if (!signal) {
          signal = new oSignal(board);
          signal->SetName(name.net);
          signal->netClass = uint8_t(name.netClass);
          board->Add(signal);
        }
        oElement* element = board->FindElement(name.element);
        if (!element)
          continue;
        for (const oContact* pad : pads) {
          // The pad belongs to the library's package; the reference needs the matching contact of
          // the package placed on the board. If that one is missing, device and board no longer
          // agree, which is an internal error.
          oContact* contact = element->GetPlacedPackage() ? element->GetPlacedPackage()->FindContact(pad->GetName())
                                                          : nullptr;
          if (!contact)
            return ReportUpdateError(845);
          // A pad that is already connected is skipped, so repeating the step adds no second
          // reference.
          if (FindContactRef(signal, element, contact))
            continue;
          auto* reference = new oContactRef(signal);
          // As forward annotation tags them: only a connect routed "any" names its gate and pin.
          reference->Set(element, contact, route == 1 ? gate->GetName() + QLatin1Char('.') + pin->GetName() : QString());
          signal->Add(reference);
          touchedSignals.insert(signal);
        }
      }
    }
  }
  return true;
}

// Removes the exchanged sets from the drawing, and after them the symbols, packages and 3D
// packages that nothing uses any more. The parts must have changed over before this runs.
bool RemoveReplacedDeviceSets()
{
  using namespace LibraryUpdateDetail;
  tLibraryUpdateContext* context = ActiveLibraryUpdate;
  if (!context)
    return true;
  oSchematic* schematic = context->GetDrawing();
  const auto dropUnused = [schematic](oLibrary* library, const QList<oAny*>& assets) {
    // A package counts as used while a 3D package lists it: 3D packages go first.
    for (int pass = 0; pass < 3; ++pass)
      for (oAny* asset : assets) {
        const bool kind = pass == 0   ? asset->ToSymbol() != nullptr
                          : pass == 1 ? asset->ToPackage3d() != nullptr
                                      : asset->ToPackage() != nullptr;
        // An asset can be in the list although it was already taken out of the library, hence the
        // tests for parent and owner.
        if (kind && asset->Parent() == library && asset->IsInOwner() && !IsStillUsed(schematic, library, asset))
          library->RemoveChild(asset, true);
      }
  };
  tUpdateList<tDeviceSetUpdate>& records = context->deviceSetUpdates;
  for (int i = 0; i < records.Size(); ++i) {
    tDeviceSetUpdate* record = records.At(i);
    oDeviceSet* old = record->oldDeviceSet;
    oLibrary* library = old ? old->GetLibrary() : nullptr;
    // Equal pointers mean that the set was kept, and then it must not be removed.
    if (!library || !record->newDeviceSet || old == record->newDeviceSet)
      continue;
    QList<oAny*> assets;
    // In a REPLACE only one part changes its set. If others still use the old one it stays, and
    // the whole library is searched for assets left without a user.
    if (context->GetPart() && context->PartsUsing(old).size() > 0) {
      // Other parts keep the old set; only what nothing uses any more goes.
      for (oSymbol* symbol : library->GetSymbols())
        assets << symbol;
      for (oPackage* package : library->GetPackages())
        assets << package;
      dropUnused(library, assets);
      continue;
    }
    // What the old set used, and what was renamed out of the way, may be left unused.
    for (const oGate* gate : LibraryLists::Of<oGate>(old->GetGates()))
      if (gate->GetSymbol() && !assets.contains(gate->GetSymbol()))
        assets << gate->GetSymbol();
    for (const oDevice* device : LibraryLists::Of<oDevice>(old->GetDevices())) {
      if (device->GetPackage() && !assets.contains(device->GetPackage()))
        assets << device->GetPackage();
      for (oAny* package3d : device->GetPackages3d())
        if (!assets.contains(package3d))
          assets << package3d;
    }
    // The set goes first. While it is in the library, IsStillUsed would count it as a user of its
    // own assets and keep them.
    library->RemoveChild(old, true);
    dropUnused(library, assets);
  }
  return true;
}

// Checks that schematic and board still agree after the update. A schematic without a partner
// drawing has nothing to compare and passes. On a mismatch the partner is notified and the update
// is marked as failed.
bool CheckUpdateConsistency()
{
  tLibraryUpdateContext* context = ActiveLibraryUpdate;
  oDrawing* drawing = context && context->GetDrawing() ? context->GetDrawing()->GetOwnerDrawing() : nullptr;
  oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  if (!partner)
    return true;
  cConsistencyChecker checker(partner, drawing, nullptr);
  if (checker.RunConsistencyCheck())
    return true;
  partner->PostProjectEvent(false);
  LibraryUpdateFlags() |= tLibraryUpdateContext::lucFailed;
  return false;
}

std::vector<oPart*> tLibraryUpdateContext::PartsUsing(const oDeviceSet* set) const
{
  std::vector<oPart*> parts;
  for (oPart* part : m_schematic->GetAllParts())
    if (part->GetDeviceSet() == set)
      parts.push_back(part);
  return parts;
}

// Gives way for the incoming assets by renaming different ones of the same name, in the
// schematic's library and in the board's. It has to run before CopyNewObjectsIntoDrawing:
// afterwards the records no longer point to the new library's objects.
bool tLibraryUpdateContext::RenameClashingAssets()
{
  // Null when the drawing has no library of the new one's reference yet. Then there is nothing to
  // clash with.
  oLibrary* own = m_schematic->FindLibrary(GetNamePair(m_library));
  for (int i = 0; i < symbolUpdates.Size(); ++i) {
    const tSymbolUpdate* record = symbolUpdates.At(i);
    // A record without an old symbol, or with equal ones, needs no room in the library.
    if (own && record->oldSymbol && !record->identical && record->newSymbol && own->RenameClashingSymbol(record->newSymbol))
      m_flags |= lucSchematicModified;
  }
  oDrawing* drawing = m_schematic->GetOwnerDrawing();
  oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  oLibrary* boardLibrary = nullptr;
  if (partner) {
    oAny* root = partner->GetRootObject();
    if (!root || !root->ToBoard())
      return ReportUpdateError(1297);
    boardLibrary = root->ToBoard()->FindLibrary(GetNamePair(m_library));
  }
  for (int i = 0; i < packageUpdates.Size(); ++i) {
    const tPackageUpdate* record = packageUpdates.At(i);
    if (!record->newObject)
      continue;
    // The schematic gives way only for a package that replaces a differing one, whereas the
    // board's library is asked for each record, also for those made for the board alone.
    if (own && record->oldObject && !record->keepOld && own->RenameClashingPackage(record->newObject))
      m_flags |= lucSchematicModified;
    if (boardLibrary && boardLibrary->RenameClashingPackage(record->newObject))
      m_flags |= lucBoardModified;
  }
  for (int i = 0; i < package3dUpdates.Size(); ++i) {
    const tPackage3dUpdate* record = package3dUpdates.At(i);
    if (!record->newObject)
      continue;
    if (own && own->RenameClashingPackage3d(record->newObject))
      m_flags |= lucSchematicModified;
    if (boardLibrary && boardLibrary->RenameClashingPackage3d(record->newObject))
      m_flags |= lucBoardModified;
  }
  return true;
}

// Lets the wires and junctions of a segment follow the pins that moved. Marks on wire ends and
// junctions show what has moved already; without them a point could be moved again when one pin's
// new place is another pin's old one.
bool tLibraryUpdateContext::MoveSegmentContacts(oSegment* segment)
{
  using namespace LibraryUpdateRun;
  segment->SetFlagsRecursive(ofPointMarks, false);
  bool matched = false;
  for (int i = 0; i < movedContacts.Size(); ++i) {
    tMovedContact* moved = movedContacts.At(i);
    if (moved->segment != segment)
      continue;
    matched = true;
    const tPoint from(moved->oldX, moved->oldY), to(moved->newX, moved->newY);
    // Pins that share a point are numbered downwards. With two pins at a point, both moving, the
    // records get 2 and 1; with three pins of which two move, they get 3 and 2. A single pin keeps
    // 0.
    if (moved->counter == 0) {
      int n = segment->CountPinRefsAt(from.x, from.y);
      if (n > 1)
        for (int j = i; j < movedContacts.Size() && n > 0; ++j) {
          tMovedContact* same = movedContacts.At(j);
          if (same->segment == segment && same->oldX == from.x && same->oldY == from.y)
            same->counter = n--;
        }
    }
    // The first record of a point takes the existing wires along to its pin's new place.
    for (oWire* wire : ChildrenOfKind(segment, &oAny::ToWire)) {
      const bool start = wire->OneEnd() == from && !wire->HasFlags(StartMoved);
      const bool end = wire->OtherEnd() == from && !wire->HasFlags(EndMoved);
      if (!start && !end)
        continue;
      ModifyObjectUndoable(wire, [wire, start, end, to] {
        if (start)
          wire->SetStart(to);
        if (end)
          wire->SetEnd(to);
      });
      wire->SetFlags((start ? StartMoved : 0) | (end ? EndMoved : 0));
    }
    // With records 2 and 1, the first adds a wire from the old point to its new place, and the
    // second pulls the start of that wire to its own pin, so both stay joined. With 3 and 2, the
    // second adds a wire as well, which leads back to the pin that did not move.
    if (moved->counter > 1) {
      // The pins that shared the point are joined again; the next record of the point
      // takes this wire's start along to its own pin.
      auto* wire = new oWire(segment);
      wire->Set(from.x, from.y, to.x, to.y, OptionVariables.netWireWidth, NetLayer, 0);
      segment->Add(wire);
      wire->SetFlags(EndMoved);
    }
    // A junction goes along with the first record of its point and is marked, so further records
    // leave it there.
    for (oJunction* junction : ChildrenOfKind(segment, &oAny::ToJunction)) {
      int32_t x = 0, y = 0;
      junction->GetCenter(x, y);
      if (x != from.x || y != from.y || junction->HasFlags(JunctionMoved))
        continue;
      ModifyObjectUndoable(junction, [junction, to] { junction->Set(to.x, to.y, junction->GetLayer()); });
      junction->SetFlags(JunctionMoved);
    }
  }
  segment->SetFlagsRecursive(ofPointMarks, false);
  // Moving can leave wires that overlap or have no length, so the net layer is tidied up, but only
  // in a segment that had a moved contact.
  if (matched)
    segment->Optimize(cLayerSet(NetLayer));
  return true;
}

// First moves the wires of the sheet, then switches its pin references to the new pins. The order
// matters: MoveSegmentContacts counts the references at the old points. The instances must still
// have their old gates, as the gate records are found by those.
bool tLibraryUpdateContext::UpdatePinReferences(oSheet* sheet)
{
  using namespace LibraryUpdateRun;
  if (movedContacts.Size() > 0) {
    for (oSegment* segment : SegmentsOf(sheet))
      MoveSegmentContacts(segment);
    m_flags |= lucSchematicModified;
  }
  for (oSegment* segment : SegmentsOf(sheet))
    for (oPinRef* reference : ChildrenOfKind(segment, &oAny::ToPinRef)) {
      const oInstance* instance = reference->GetInstance();
      oPart* part = instance ? instance->GetPart() : nullptr;
      if (!part)
        return ReportUpdateError(1659);
      tDeviceSetUpdate* record = ExchangedSet(this, part);
      tGateUpdate* gate = record ? FindGateUpdate(record, instance->GetGate()) : nullptr;
      // Parts outside the update, and sets that stay, have no gate record here and keep their
      // references.
      if (!gate)
        continue;
      const tPinPair* pair = FindPinPairOfGate(gate, reference->GetPin() ? reference->GetPin()->ToPin() : nullptr);
      // A referenced pin was marked as used and had to be paired in the analysis, so a missing
      // pair is an internal error.
      if (!pair)
        return ReportUpdateError(1652);
      if (pair->newPin && pair->newPin != pair->oldPin) {
        oPin* pin = pair->newPin;
        ModifyObjectUndoable(reference, [reference, pin] { reference->SetPin(pin); });
        m_flags |= lucSchematicModified;
      }
    }
  return true;
}

// Puts the new gates into the instances of a sheet. It follows UpdatePinReferences, which looks up
// its records by the old gate, and precedes UpdateParts, because the record is found through the
// part's old set.
bool tLibraryUpdateContext::UpdateGateInstances(oSheet* sheet)
{
  for (cObjectListIterator it(sheet->GetInstances()); oAny* object = it.Current(); it.Next()) {
    oInstance* instance = object->ToInstance();
    oPart* part = instance ? instance->GetPart() : nullptr;
    tDeviceSetUpdate* record = LibraryUpdateRun::ExchangedSet(this, part);
    const tGateUpdate* gate = record ? FindGateUpdate(record, instance->GetGate()) : nullptr;
    if (gate && gate->newGate && gate->newGate != gate->oldGate) {
      oGate* newGate = gate->newGate;
      ModifyObjectUndoable(instance, [instance, part, newGate] { instance->SetPartAndGate(part, newGate); });
    }
  }
  return true;
}

// Signals changed through supply connections do not set the board flag themselves. This is done
// here once, after UpdateParts has filled touchedSignals.
bool tLibraryUpdateContext::MarkBoardChanged()
{
  if (!touchedSignals.isEmpty() && LibraryUpdateRun::PartnerBoard(m_schematic))
    m_flags |= lucBoardModified;
  return true;
}

// Moves the parts to their new devices and brings technology, 3D package, values, attributes and
// the elements on the board in line. What depends on the old device is read before SetDevice, what
// depends on the new one after it.
bool tLibraryUpdateContext::UpdateParts(oSchematic* schematic)
{
  using namespace LibraryUpdateRun;
  oBoard* board = PartnerBoard(schematic);
  for (oPart* part : schematic->GetAllParts()) {
    if (m_part && part != m_part)
      continue;
    oDeviceSet* set = part->GetDeviceSet();
    if (!set || set->GetLibrary() != m_embedded)
      continue;
    tDeviceSetUpdate* record = FindDeviceSetUpdate(this, set);
    if (!record) {
      // REPLACE within the part's own set: the device of that name, with what it brings.
      if (m_part && ReplaceTargetDevice)
        if (oDevice* device = set->FindDevice(ReplaceTargetDevice->GetName()))
          part->ChangeFootprint(device, part->GetTechnology(),
                                m_package3d ? device->FindPackage3dByUrn(m_package3d->GetUrn(), false) : nullptr);
      continue;
    }
    // Skips a part whose device has no record, and one whose set stays as it is.
    if (!FindDeviceUpdate(record, part->GetDevice()) || !ExchangedSet(this, part))
      continue;
    // Has to come before the device changes, since the pads of the old supply pins are taken from
    // the old device.
    if (board && !DropStaleSupplyConnections(supplyPins, board, part, record, touchedSignals))
      return false;
    tDeviceUpdate* update = FindDeviceUpdate(record, part->GetDevice());
    if (!update || !update->newDevice || LibraryUpdateHooks::Get().failPartUpdate == part->GetName())
      return ReportUpdateError(1857);

    oDevice* oldDevice = part->GetDevice();
    oDevice* newDevice = update->newDevice;
    // The attributes the old device gave, for the part and each assembly-variant entry.
    std::vector<std::pair<const oVariant*, QHash<QString, QString>>> oldAttributes;
    oldAttributes.emplace_back(nullptr, part->GetTechnologyAttributes(part->GetTechnology()));
    for (cObjectListIterator it(const_cast<cObjectList&>(part->GetVariants())); oAny* object = it.Current(); it.Next())
      if (const oVariant* variant = object->ToVariant())
        oldAttributes.emplace_back(variant, part->GetTechnologyAttributes(part->GetTechnology(variant)));
    const QString oldValue = part->GetValue();
    // One set with user values is enough: then a value may be the user's own and must not be
    // replaced by a device name.
    const bool userValue = (record->oldDeviceSet && record->oldDeviceSet->GetUserValue()) ||
                           (record->newDeviceSet && record->newDeviceSet->GetUserValue());

    for (cObjectListIterator it(const_cast<cObjectList&>(part->GetVariants())); oAny* object = it.Current(); it.Next()) {
      oVariant* variant = object->ToVariant();
      // A variant without a technology of its own follows the part and is left out here.
      if (!variant || variant->GetTechnology().isNull())
        continue;
      const QString technology = variant->GetTechnology();
      const QString newTechnology = update->technologyMap.value(technology, QStringLiteral(""));
      QString value = variant->GetValue();
      // The variant's value is replaced if it was the old device's default, or if the new device
      // brings a VALUE attribute in a set with user values. A value that differs from the default
      // in a set without them stays.
      if (!value.isEmpty() && (userValue || value == DefaultValue(oldDevice, technology, userValue))) {
        const QString given = DefaultValue(newDevice, newTechnology, userValue);
        if (!given.isEmpty())
          value = given;
      }
      variant->Set(variant->GetPopulate(), value, newTechnology);
    }

    const QString oldTechnology = part->GetOwnTechnology();
    const QString valueAttribute = part->GetAttribute(QStringLiteral("VALUE"), false);
    // Finds out before the change whether the value was just the device's own, that is, its full
    // name or its VALUE attribute. Such a value follows the new device: a part valued with the old
    // full name "X1A" becomes "X1B" if that is the new full name.
    const bool defaultValue =
      !userValue && ((oldDevice && part->GetOwnValue() == oldDevice->GetFullName(part->GetTechnology(), false)) ||
                     (!valueAttribute.isNull() && part->GetValue() == valueAttribute));
    ModifyObjectUndoable(part, [part, newDevice] { part->SetDevice(newDevice); });
    tUpdateList<tPackage3dUpdate>& bodies = update->package3dUpdates;
    for (int i = 0; i < bodies.Size(); ++i) {
      const tPackage3dUpdate* body = bodies.At(i);
      const oPackage3d* current = part->GetPackage3d();
      // The version is left out of the comparison. A part without a 3D package matches only the
      // record without an old object, and the first match decides.
      const bool applies = current ? body->oldObject && GetUrnWithoutVersion(body->oldObject->GetUrn()) ==
                                                          GetUrnWithoutVersion(current->GetUrn())
                                   : !body->oldObject;
      if (applies) {
        oPackage3d* newBody = body->newObject;
        ModifyObjectUndoable(part, [part, newBody] { part->SetPackage3d(newBody); });
        break;
      }
    }
    // A technology that needed no mapping stays as it is.
    const QString newTechnology =
      update->technologyMap.contains(oldTechnology) ? update->technologyMap.value(oldTechnology) : oldTechnology;
    if (newTechnology != oldTechnology)
      ModifyObjectUndoable(part, [part, newTechnology] { part->SetOwnTechnology(newTechnology); });
    const QString newValueAttribute = part->GetAttribute(QStringLiteral("VALUE"), false);
    QString ownValue = part->GetOwnValue();
    // A VALUE attribute of the new device goes first, then the new full name for a value that was
    // a default. In the remaining case the user's value stays.
    if (!newValueAttribute.isNull())
      ownValue = newValueAttribute;
    else if (defaultValue)
      ownValue = newDevice->GetFullName(part->GetTechnology(), false);
    if (ownValue != part->GetOwnValue())
      ModifyObjectUndoable(part, [part, ownValue] { part->SetOwnValue(ownValue); });
    const QString newValue = part->GetValue();
    // Variants that showed the part's old value follow it to the new one; those with another value
    // keep it.
    if (newValue != oldValue)
      for (cObjectListIterator it(const_cast<cObjectList&>(part->GetVariants())); oAny* object = it.Current();
           it.Next())
        if (oVariant* variant = object->ToVariant(); variant && variant->GetValue() == oldValue)
          variant->Set(variant->GetPopulate(), newValue, variant->GetTechnology());
    part->NotifyChanged(nullptr);
    m_flags |= lucSchematicModified;

    if (board) {
      // A part in a module has several names on the board, one for each hierarchical use, and all
      // of their elements have to follow.
      const std::vector<std::pair<QString, oVariant*>> names = BoardNamesOfPart(part);
      const tPackageUpdate* footprint = update->packageUpdate;
      if (footprint && footprint->oldObject) {
        for (const auto& [name, variant] : names) {
          oElement* element = board->FindElement(name);
          // The old device had a package, so the board must have an element for it; a missing one
          // means that schematic and board already differed.
          if (!element)
            return ReportUpdateError(1802);
          // An unchanged footprint is still brought in where the board holds another make.
          const bool unchanged = footprint->keepOld && IsIdentityMapping(update->connectionMap);
          if (unchanged && (!footprint->newObject || !element->GetPackage() ||
                            element->GetPackage()->Equals(footprint->newObject)))
            continue;
          board->PlaceElementPackage(element, footprint->newObject, update->connectionMap, true);
          m_flags |= lucBoardModified;
        }
      } else if (footprint && newDevice->GetPackage()) {
        if (!footprint->newObject)
          return ReportUpdateError(1827);
        // The old device had no package, so there are no elements yet. One copy of the footprint
        // is brought into the board and used for all names.
        oPackage* copy = footprint->newObject->CopyIntoDrawing(board, nullptr);
        for (const auto& [name, variant] : names) {
          if (!copy || board->FindElement(name))
            continue;
          auto* element = new oElement(board);
          // Places the new element left of the board's contents: with a board edge at 0 and a
          // package reaching 5 to the right, x is -5 and the two just touch.
          element->Set(board->GetBoundingBox().left - copy->GetBoundingBox().right, 0, cRotation(), name,
                       part->GetValue(variant), copy, nullptr);
          board->Add(element);
          m_flags |= lucBoardModified;
        }
      }
      for (const auto& [name, variant] : names) {
        oElement* element = board->FindElement(name);
        if (!element)
          continue;
        for (int i = 0; i < bodies.Size(); ++i) {
          const tPackage3dUpdate* body = bodies.At(i);
          oPackage3d* previous = element->GetPackage3d();
          const bool applies = previous ? body->oldObject && GetUrnWithoutVersion(body->oldObject->GetUrn()) ==
                                                               GetUrnWithoutVersion(previous->GetUrn())
                                        : !body->oldObject;
          if (!applies)
            continue;
          oPackage3d* copy = body->newObject ? body->newObject->CopyIntoDrawing(board, previous) : nullptr;
          // The previous 3D package is removed from the board only after the element has let go of
          // it and no other element shows it.
          if (copy != previous) {
            element->SetPackage3d(copy);
            if (previous && previous->Parent() && previous->IsInOwner() && !IsUsedByBoard(board, previous))
              previous->Parent()->RemoveChild(previous, true);
          }
          break;
        }
        const QString value = part->GetValue(variant);
        if (element->GetValue() != value)
          element->ChangeValue(value);
      }
      // Comes after the elements have their new packages, since the supply pads are looked up in
      // the placed package.
      if (!ConnectImplicitSupplyPins(board, part, touchedSignals))
        return ReportUpdateError(1851);
    }
    for (const auto& [variant, attributes] : oldAttributes)
      part->UpdateTechnologyAttributes(attributes, true, variant);
  }
  return true;
}

// Carries out the prepared update. Order: ask, rename clashing assets, copy the new objects,
// update each sheet, update the parts, remove the old sets, check consistency. The flags go to the
// caller on each way out; true means that the update is complete.
bool tLibraryUpdateContext::Execute(int& flags)
{
  using namespace LibraryUpdateRun;
  if (!valid) {
    flags = m_flags;
    return false;
  }
  oDrawing* drawing = m_schematic->GetOwnerDrawing();
  oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  // Where the run stands in the caller's open step, to take back a broken run.
  cUndoHandler* log = drawing ? drawing->GetWindowUndoHandler() : nullptr;
  cUndoHandler* partnerLog = partner ? partner->GetWindowUndoHandler() : nullptr;
  // The caller's step may already hold events. Their number is kept so that a rollback takes back
  // what this run added and leaves the earlier ones.
  const int logStart = log ? log->GetOpenEventCount() : 0;
  const int partnerStart = partnerLog ? partnerLog->GetOpenEventCount() : 0;

  bool result = true;
  if (!m_part)
    result = ConfirmDeviceSetUpdate(this) && RenameClashingAssets();
  // REPLACE asks nothing; it still makes room where its copy would meet a namesake.
  else
    result = RenameClashingAssets();
  if (result)
    result = CopyNewObjectsIntoDrawing();
  // Without the failure bit this is the user's refusal in ConfirmDeviceSetUpdate. Nothing has been
  // changed then, so there is nothing to take back.
  if (!result && !(m_flags & lucFailed)) {
    flags = m_flags;
    return false;
  }
  if (result) {
    // Comes before the sheets are touched, while references and instances still show the old pins.
    RecordSupplyPins(m_schematic);
    for (oSheet* sheet : m_schematic->GetAllSheets()) {
      // The records belong to one sheet. Leftovers would make UpdatePinReferences treat the next
      // sheet as one with moved contacts.
      movedContacts.records.clear();
      movedContacts.Reset();
      // The three steps depend on this order: contacts are found through old pins, references
      // through old gates, and the gates change last.
      if (!CollectMovedContacts(sheet) || !UpdatePinReferences(sheet) || !UpdateGateInstances(sheet)) {
        result = false;
        break;
      }
    }
    movedContacts.records.clear();
    if (result) {
      UpdateParts(m_schematic);
      // The old sets can go only after the parts have left them.
      result = RemoveReplacedDeviceSets() && MarkBoardChanged();
    }
  }
  // Taken before the consistency check, to tell a run that broke off from one that finished but
  // left schematic and board apart.
  const bool broken = (m_flags & lucFailed) != 0;
  if (!broken) {
    if ((m_flags & lucBoardModified) && SingleAssetUpdate)
      ShowMessage(mkWarning | mbOk, TR("The library update has modified the board.\n\nPlease run a Design Rule Check (DRC)."));
    if (!CheckUpdateConsistency()) {
      ShowError(TR("Consistency lost during library update!\nNo forward-/backannotation will be performed!\n\nPlease "
                   "contact Velmonte."));
      m_flags |= lucFailed;
      result = false;
    }
  }
  if ((m_flags & lucFailed) && (m_flags & (lucSchematicModified | lucBoardModified))) {
    // A run broken by an internal error takes its changes back, so that nothing is left
    // half done; a lost consistency after a complete run keeps them.
    if (broken) {
      // The single | is intended: both logs have to be rolled back, and || would skip the second
      // after the first reports success.
      const bool undone = (partnerLog && partnerLog->UndoOpenEventsAfter(partnerStart)) |
                          (log && log->UndoOpenEventsAfter(logStart));
      // After the rollback the drawing is as it was before the run, so the caller must not be told
      // that it was modified.
      if (undone)
        m_flags &= ~(lucSchematicModified | lucBoardModified);
    }
    ShowError(TR("The library update has failed!\n\nYour drawing may be seriously damaged.\nPlease revert to a backup!"));
  }
  result = result && !(m_flags & lucFailed);
  if (result) {
    // The description belongs to the library as a whole and is taken over only if
    // PrepareWholeLibrary was called, not for single assets.
    if (m_whole && m_embedded->GetDescription() != m_library->GetDescription()) {
      m_embedded->ChangeDescription(m_library->GetDescription());
      m_flags |= lucSchematicModified;
    }
    // The new objects may use layers the drawing does not have yet, so the library's layers are
    // merged in after a successful run.
    if (drawing && drawing->MergeLayers(const_cast<oLibrary*>(m_library)))
      m_flags |= lucSchematicModified;
  }
  flags = m_flags;
  return result;
}
