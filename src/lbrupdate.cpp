/*
 * Replaces assets in a library by incoming versions and moves whatever refers to the old ones. For
 * footprints and symbols a mapper's Run finds the local candidates, asks about conflicts and
 * builds the name tables, and Apply then uses what Run left in the object. 3D packages follow the
 * same split: DecidePackage3dCopy gathers the footprint mappers that ReplacePackage3dInLibrary
 * applies. For a schematic, cLibraryUpdateContext swaps device sets under the placed parts, and
 * Finish clears out assets that lost their last user. Outcomes travel as bit flags that accumulate
 * across the steps.
 */
#include "lbrupdate.h"

#include "checks/o_projec.h"
#include "dialogs/u_dialog.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_spicepinmapping.h"
#include "model/o_symbol.h"
#include "texttools.h"
#include "urns.h"

#include <QStringList>

#include <algorithm>

namespace LibraryUpdate {

QList<oLibraryAsset*> AssetsOf(const QList<oPackage*>& packages)
{
  // A list of derived pointers does not convert to a list of base pointers, so the elements are
  // copied one by one.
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

// Whether the library uses the pad or pin (a device connects it), and so needs a
// counterpart in the asset that replaces its owner.
bool IsUsed(const oAny* object)
{
  // Null, or an object without an asset and a library above it, counts as unused.
  const oAny* asset = object ? object->Parent() : nullptr;
  const oAny* library = asset ? asset->Parent() : nullptr;
  return library && library->ContainsObject(object, false);
}

// Whether a used pad or pin of the old asset has no counterpart in the name table.
bool LosesUsed(const QHash<QString, QString>& byNames, const std::function<const oAny*(const QString&)>& find)
{
  // The table runs from old names to new ones, and a null value means no counterpart. If "3" maps
  // to null, the update is blocked only when a device connects pad 3; an unconnected pad may
  // disappear.
  for (auto it = byNames.constBegin(); it != byNames.constEnd(); ++it)
    if (it->isNull() && IsUsed(find(it.key())))
      return true;
  return false;
}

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
  // The callback returns true to stop the update. Run calls it when one incoming asset would
  // replace two local ones; with interaction off that case goes ahead without a question.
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

bool tUpdateOptions::ConfirmLocalCopyUpdate(const oLibraryAsset* local, const oLibraryAsset* incoming, bool& backup,
                                            bool& retain) const
{
  // Returns false only when the user cancels the dialog. backup is reset at once, but retain is
  // assigned only after an answer, so callers must pass it in as false.
  backup = false;
  if (!checkLocalCopies)
    return true;
  QString description;
  if (!DescribeLocalConflict(local, incoming, &description))
    return true;
  const int answer = AskLocalCopyUpdate(local, incoming, description);
  if (answer < 0)
    return false;
  // The numbers are positions in the choices of AskLocalCopyUpdate: 0 backs up, 1 overwrites and 2
  // retains.
  backup = answer == 0;
  retain = answer == 2;
  return true;
}

int tUpdateOptions::AskLocalCopyUpdate(const oLibraryAsset* local, const oLibraryAsset* incoming,
                                       const QString& description) const
{
  Q_UNUSED(incoming);
  // The caller interprets the returned index, so the order of these entries is fixed. The optional
  // retain entry has to stay last, or the other two would shift.
  QStringList choices{TR("Update %1 and backup your local copy").arg(kind),
                      TR("Update %1 and overwrite your local copy").arg(kind)};
  if (offerRetain)
    choices << TR("Retain local %1").arg(kind);
  QString title = TR("Update %1").arg(kind);
  // With index 2 and count 5 the title ends in " (2 of 5)"; a zero in either one leaves the
  // counter out.
  if (index != 0 && count != 0)
    title += QStringLiteral(" (%1 of %2)").arg(index).arg(count);
  // The placeholders are out of order on purpose: description fills %1, kind %2 and the name %3,
  // as in "contains a footprint SO8 with local edits".
  cOptionsDialog dialog(nullptr, title,
                        TR("Your local library contains a %2 %3 %1. Would you like to:")
                          .arg(description, kind, local->GetName()),
                        choices, 0);
  if (!dialog.Execute())
    return -1;
  return dialog.GetOption();
}

bool DescribeLocalConflict(const oLibraryAsset* local, const oLibraryAsset* incoming, QString* phrase)
{
  if (!local)
    return false;
  const bool sameAsset = UrnsMatch(local->GetUrn(), incoming->GetUrn(), false);
  // No question is needed when the URNs match, the local version is lower, and local edits, if
  // there are any, left the asset the same as the incoming one. Local 3 against incoming 4 passes
  // silently; local 5 against incoming 4 is a conflict.
  const bool silent = sameAsset && local->GetVersionNumber() < incoming->GetVersionNumber() &&
                      !(local->IsLocallyModified() && !local->IsSameAsset(incoming));
  if (silent)
    return false;
  // Callers that need just the yes or no can pass null. A different URN takes precedence over
  // local edits, and those over the version.
  if (phrase) {
    if (!sameAsset)
      *phrase = TR("with a different URN");
    else if (local->IsLocallyModified())
      *phrase = TR("with local edits");
    else
      *phrase = TR("at a newer version");
  }
  return true;
}

void BackupLocalAsset(oLibraryAsset* asset)
{
  const oLibrary* library = asset->GetLibrary();
  QString name;
  // For "SO8" the names tried are "SO8-BACKUP", "SO8-BACKUP2", "SO8-BACKUP3" and so on until one
  // is free. Without a library the first one is taken.
  for (int n = 1;; ++n) {
    name = QStringLiteral("%1-BACKUP%2").arg(asset->GetName(), n == 1 ? QString() : QString::number(n));
    oAny* taken = library ? library->FindChildByName(asset, name) : nullptr;
    if (!taken)
      break;
  }
  // The backup gives up its URN and update marks along with its name, so it no longer carries the
  // identity of the asset that replaces it. One undo step covers all four changes.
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
}

// Looks up at most two local candidates and prepares a name table for each. Assets are not
// replaced here; the only marks left on a candidate are those of a retained copy. The caller
// should go on to Apply only when the result holds lufApply.
int cAssetMapper::Run()
{
  QString description;
  targetLibrary->FindReplacedAsset(asset, options.kind, options.checkLocalCopies != 0, primaryCandidate, secondCandidate,
                                   &description);
  if (primaryCandidate && secondCandidate && options.declined(asset->GetName(), description)) {
    flags |= lufRefused;
    return flags;
  }
  MapCandidate(primaryCandidate, backupPrimary, retainPrimary, primaryContactMap);
  if (!(flags & lufStop))
    MapCandidate(secondCandidate, backupSecond, retainSecond, secondContactMap);
  // The first candidate may have set lufApply before the second one hit a stop. Taking the flag
  // back keeps the update from being applied halfway.
  if (flags & lufStop)
    flags &= ~lufApply;
  return flags;
}

int cAssetMapper::MapCandidate(oLibraryAsset* candidate, bool& backup, bool& retain,
                               QHash<QString, QString>& contactMap)
{
  // A missing candidate or one equal to the incoming asset adds no flag, so when there is nothing
  // else to replace Run ends without lufApply.
  if (!candidate || candidate->Equals(asset))
    return flags;
  if (!options.ConfirmLocalCopyUpdate(candidate, asset, backup, retain)) {
    flags |= lufRefused;
    return flags;
  }
  if (retain) {
    // Remembers the refusal: DecidePackage3dCopy compares this number with the incoming version.
    // After declining version 5, version 5 is skipped there without asking, while version 6 comes
    // up again.
    candidate->SetDeclinedVersion(asset->GetVersionNumber());
    candidate->SetUpdateAvailable(false);
    flags |= lufRetained;
    return flags;
  }
  // BuildMappingsForUpdate returns true when a used pad or pin would be lost. The contact map is
  // filled in either case.
  flags |= BuildMappingsForUpdate(candidate, contactMap) ? lufImpossible : lufApply;
  return flags;
}

oLibraryAsset* cAssetMapper::GetRetainedAsset() const
{
  // When both candidates were retained, the primary one is reported.
  if (retainPrimary && primaryCandidate)
    return primaryCandidate;
  if (retainSecond && secondCandidate)
    return secondCandidate;
  return nullptr;
}

int cAssetMapper::ApplyTo(const QList<oLibraryAsset*>& list, const tReplace& replace)
{
  // Run used lufApply to say that the update can be done. It is cleared here and set again at the
  // end, so after this call it says that the replacement went through.
  flags &= ~lufApply;
  if (!primaryCandidate && !secondCandidate) {
    flags |= lufNoCandidate;
    return flags;
  }
  flags |= lufApplied;
  // The copy must be in the library before the candidates are replaced, because devices, gates and
  // 3D packages are pointed at it. Both candidates are replaced by this one copy.
  oLibraryAsset* copy = AddCopyBeforeCandidates(list);
  if (primaryCandidate)
    replace(copy, primaryCandidate, backupPrimary, &primaryContactMap);
  if (secondCandidate)
    replace(copy, secondCandidate, backupSecond, &secondContactMap);
  flags |= lufApply;
  return flags;
}

oLibraryAsset* cAssetMapper::AddCopyBeforeCandidates(const QList<oLibraryAsset*>& list)
{
  // Finds whichever candidate comes first in the library's order, so that the copy takes that
  // place. It stays null when the list holds neither.
  oLibraryAsset* before = nullptr;
  for (oLibraryAsset* entry : list)
    if (entry == primaryCandidate || entry == secondCandidate) {
      before = entry;
      break;
    }
  oLibraryAsset* copy = asset->CopyTo(IdentityTransformation)->ToLibraryAsset();
  // The copy is detached from any owner before the target library takes it over.
  copy->SetOwner(nullptr);
  targetLibrary->Add(copy, before);
  return copy;
}

cMapSinglePackage::cMapSinglePackage(oPackage* package, oLibrary* targetLibrary, const tUpdateOptions& options)
    : cAssetMapper(package, targetLibrary, options)
{
  // The parameter hides the member of the same name, hence this->. The kind set here overrides the
  // caller's and appears in the titles, choices and questions.
  this->options.kind = TR("footprint");
}

bool cMapSinglePackage::BuildMappingsForUpdate(const oLibraryAsset* candidate, QHash<QString, QString>& byNames)
{
  // The old package does the mapping, so the keys are its contact names and the values those of
  // the incoming package. The lookup passed to LosesUsed must search the old package too.
  const oPackage* old = candidate->ToPackage();
  byNames = old->MapContactNames(asset->ToPackage(), true);
  return LibraryUpdate::LosesUsed(byNames, [old](const QString& name) { return old->FindContact(name); });
}

// Needs a preceding Run, which finds the candidates and fills the contact maps used here.
int cMapSinglePackage::Apply()
{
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

bool cMapSingleSymbol::BuildMappingsForUpdate(const oLibraryAsset* candidate, QHash<QString, QString>& byNames)
{
  const oSymbol* old = candidate->ToSymbol();
  // As with footprints, the table leads from the old symbol's pin names to the new ones.
  byNames = old->MapPinNames(asset->ToSymbol(), true);
  return LibraryUpdate::LosesUsed(byNames, [old](const QString& name) { return old->FindPin(name); });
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
  // The map translates the old pad names for each device that uses the package. Null skips the
  // devices, but the 3D packages below are still switched.
  if (padMap)
    for (oDeviceSet* set : library->GetDeviceSets())
      for (oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices()))
        if (device->GetPackage() == oldPackage)
          device->SetPackage(newPackage, *padMap);
  for (oPackage3d* package3d : library->GetPackages3d()) {
    QList<oPackage*> packages = package3d->GetPackages();
    if (!packages.contains(oldPackage))
      continue;
    // The exchange is made in a local list and stored in one undoable step. The new footprint
    // takes the old one's position, and the 3D package counts as locally modified since its list
    // changed here.
    std::replace(packages.begin(), packages.end(), oldPackage, newPackage);
    ModifyObjectUndoable(package3d, [package3d, packages] {
      package3d->SetPackages(packages);
      package3d->SetLocallyModified(true);
    });
  }
  // Comes last, after the references above have moved to the new package.
  if (backup)
    BackupLocalAsset(oldPackage);
  else
    library->RemoveChild(oldPackage, true);
}

void ReplaceSymbolInLibrary(oLibrary* library, oSymbol* newSymbol, oSymbol* oldSymbol, bool backup,
                            const QHash<QString, QString>* pinMap)
{
  if (pinMap)
    for (oDeviceSet* set : library->GetDeviceSets())
      for (oGate* gate : LibraryLists::Of<oGate>(set->GetGates())) {
        if (gate->GetSymbol() != oldSymbol)
          continue;
        // Each object changes by itself, so that undo puts every one of them back.
        ModifyObjectUndoable(gate, [gate, newSymbol] { gate->SetSymbol(newSymbol); });
        // The closure holds its own copy of the table, so it does not depend on the caller's. All
        // devices of the set are remapped, since each connects the pins of this gate to its own
        // pads.
        for (oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices()))
          ModifyObjectUndoable(device, [device, gate, pinMap = *pinMap] { device->RemapPinsOfGate(gate, &pinMap); });
        // The mapping sits behind a shared pointer. Renaming pins in a fresh copy leaves the old
        // object intact for undo and for other holders.
        if (const std::shared_ptr<oSpicePinMapping>& mapping = set->GetSpicePinMapping()) {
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

// ---- 3D packages ----

oPackage3d* FindExistingPackage3d(const tPackage3dCopy& copy)
{
  // The match goes by URN, so a local 3D package that merely has the same name is not found.
  return copy.targetLibrary->FindPackage3dByUrn(copy.newPackage3d->GetUrn(), false);
}

// Asks all questions and collects the work without replacing anything: keptFootprints and
// footprintMappers are filled for ReplacePackage3dInLibrary. result refers to copy.flags, so each
// return also updates the struct. The result is 0 when the library already holds an equal 3D
// package.
int DecidePackage3dCopy(tPackage3dCopy& copy, int mode)
{
  int& result = copy.flags;
  result = 0;
  if (oPackage3d* local = FindExistingPackage3d(copy)) {
    if (local->Equals(copy.newPackage3d))
      return result;
    const int incoming = GetUrnVersion(copy.newPackage3d->GetUrn());
    // Only an update that would go backwards is questioned, for example incoming 3 over local 5.
    // Keeping the local one records 3 as handled and ends the whole operation with lufRetained.
    if (copy.updateMode && incoming < GetUrnVersion(local->GetUrn())) {
      cOptionsDialog dialog(nullptr, TR("Update"),
                            TR("Your local library contains a newer version of 3D package '%1' than the one being "
                               "copied. Do you want to:")
                              .arg(local->GetName()),
                            {TR("Keep your local 3D package."), TR("Replace your local 3D package.")}, 0);
      if (!dialog.Execute())
        return result |= lufRefused;
      if (dialog.GetOption() == 0) {
        local->SetHandledVersion(incoming);
        local->SetUpdateAvailable(false);
        return result |= lufRetained;
      }
    }
    // A differing local 3D package is reason enough to apply. Without one, lufApply can only come
    // from the footprint mappers below.
    result |= lufApply;
  }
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
      // The user turned down this version or a later one before, so the local footprint stays
      // without a new question. One such candidate skips the footprint altogether, even if the
      // other candidate could be replaced.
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
    // Footprints without a differing local counterpart are included too. Their mappers come back
    // without lufApply and are dropped below.
    toUpdate << footprint;
    for (oLibraryAsset* local : locals)
      overwritten << local->GetName();
  }
  // One question covers all footprints together, which is why the mappers below run with
  // SetInteractive(false).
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
      // Outside update mode nothing is added to kept, so the overwritten list cannot be empty
      // here.
      text = TR("The following footprint(s) already exists in the library:\n\n%1\nWould you like to overwrite "
                "them?\n\nNote: 3D packages will not be overwritten.")
               .arg(LibraryUpdate::Names(overwritten));
    }
    if (ShowMessage(mkWarning | mbYes | mbNo, text) != mbYes)
      return result |= lufRefused;
  }
  for (oPackage* footprint : toUpdate) {
    tUpdateOptions options;
    options.mode = uint8_t(mode);
    // In update mode a footprint with a local conflict still gets its own dialog, with the retain
    // choice offered.
    options.checkLocalCopies = uint8_t(copy.updateMode != 0);
    options.SetInteractive(false);
    options.offerRetain = 1;
    options.kind = TR("footprint");
    auto mapper = std::make_unique<cMapSinglePackage>(footprint, copy.targetLibrary, options);
    int word = mapper->Run();
    // Retaining concerns this one footprint. The flag is removed so that it does not read as if
    // the whole 3D package had been retained.
    if (word & lufRetained) {
      copy.keptFootprints.insert(mapper->GetRetainedAsset()->ToPackage());
      word &= ~lufRetained;
    }
    result |= word;
    if (word & lufApply)
      copy.footprintMappers.push_back(std::move(mapper));
    // A failure withdraws lufApply, including what earlier footprints contributed.
    if (word & lufFailed)
      return result &= ~lufApply;
  }
  return result;
}

// Carries out what DecidePackage3dCopy prepared, so that call has to come first. The flags start
// again from 0 and describe the replacement alone.
int ReplacePackage3dInLibrary(tPackage3dCopy& copy)
{
  int& result = copy.flags;
  result = 0;
  oLibrary* source = copy.newPackage3d->Parent() ? copy.newPackage3d->Parent()->ToLibrary() : nullptr;
  // The new 3D package has to list the local footprints the user kept.
  for (oPackage* kept : copy.keptFootprints)
    if (source && !source->MapPackage(kept, tUpdateOptions(), nullptr))
      return result = lufRefused;
  // The footprints go in before the 3D package that lists them is copied. A failure ends the work
  // here, with the footprints before it already replaced.
  for (const std::unique_ptr<cMapSinglePackage>& mapper : copy.footprintMappers) {
    const int word = mapper->Apply();
    if (word & lufFailed)
      return result = word;
  }
  result &= ~lufApply;
  oPackage3d* old = FindExistingPackage3d(copy);
  // With no local 3D package under this URN there is nothing to replace, and the result carries
  // neither lufApplied nor lufApply.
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
      // The replacement takes the old entry's position, so the order of the device's 3D packages
      // is kept.
      std::replace(packages.begin(), packages.end(), old, replacement);
      ModifyObjectUndoable(device, [device, packages] { device->SetPackages3d(packages); });
      changed = true;
    }
    if (changed)
      ModifyObjectUndoable(set, [set] { set->SetLocallyModified(true); });
  }
  // The old 3D package may go only after the devices have let go of it.
  copy.targetLibrary->RemoveChild(old, true);
  return result |= lufApply;
}

namespace LibraryUpdateDetail {

tPadMappingStep& PadMappingStep()
{
  // A function-local static is built on first use, so a step can be set even while other static
  // objects are still being initialised.
  static tPadMappingStep step;
  return step;
}

} // namespace LibraryUpdateDetail

std::optional<QHash<QString, QString>> MapPadsForUpdate(const QString& kind, const QString& fullName,
                                                        const QString& item, const QHash<QString, QString>& byName,
                                                        const QHash<QString, QString>& byPosition, int compareMode)
{
  // An installed step gets both tables and decides alone; its result is passed on unchanged and
  // may be an empty optional. Without a step the names win and byPosition is ignored.
  if (const tPadMappingStep& step = LibraryUpdateDetail::PadMappingStep())
    return step(kind, fullName, item, byName, byPosition, compareMode);
  return byName;
}

tPadMappingStep SetPadMappingStep(tPadMappingStep step)
{
  // Returning the previous step lets a caller install one for a while and then put the old one
  // back. Setting an empty step restores mapping by name.
  tPadMappingStep previous = LibraryUpdateDetail::PadMappingStep();
  LibraryUpdateDetail::PadMappingStep() = std::move(step);
  return previous;
}

// ---- Updating a schematic's embedded library ----

namespace LibraryUpdateDetail {

// Every pin reference on the sheets, each with the net it lies on.
template <class Visit> void ForEachPinRef(const oSchematic* schematic, Visit visit)
{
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
  // Matches by name twice, first the gate and then the pin in that gate's symbol. A pin "VCC" of
  // gate "A" needs a gate "A" in the new set whose symbol has a "VCC". Any missing link gives
  // null.
  const oInstance* instance = reference->GetInstance();
  const oGate* gate = instance && instance->GetGate() ? incoming->FindGate(instance->GetGate()->GetName()) : nullptr;
  const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
  return symbol && reference->GetPin() ? symbol->FindPin(reference->GetPin()->GetName()) : nullptr;
}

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
  // Other kinds of asset count as used, so Finish leaves them in place.
  return true;
}

} // namespace LibraryUpdateDetail

cLibraryUpdateContext::cLibraryUpdateContext(oAny* container, oLibrary* embedded, const oLibrary* library, bool single)
    : m_embedded(embedded), m_library(library), m_single(single)
{
  // m_schematic is set only if the embedded library is a direct child of the schematic and is not
  // the source library itself. Otherwise it keeps its default and there is no schematic to work
  // on.
  oSchematic* schematic = container ? container->ToSchematic() : nullptr;
  if (schematic && embedded && library && embedded != library && embedded->Parent() == schematic)
    m_schematic = schematic;
}

cLibraryUpdateContext::cLibraryUpdateContext(oSchematic* schematic, oPart* part, const oDevice* device,
                                             const oPackage3d* package3d)
    : m_part(part), m_device(device), m_package3d(package3d), m_single(true)
{
  // This form serves the exchange of a single part's device. Both libraries are derived: the
  // embedded one from the part's present device set, the source from the chosen device.
  m_embedded = part && part->GetDeviceSet() ? part->GetDeviceSet()->GetLibrary() : nullptr;
  m_library = device && device->GetDeviceSet() ? device->GetDeviceSet()->GetLibrary() : nullptr;
  if (schematic && m_embedded && m_library && m_embedded->Parent() == schematic)
    m_schematic = schematic;
}

// What a part used before its move. TellPartner needs the old device and 3D package once the part
// already shows the new ones.
struct cLibraryUpdateContext::tMovedPart {
  oPart* part;
  oDevice* oldDevice;
  oPackage3d* oldPackage3d;
};

std::vector<oPart*> cLibraryUpdateContext::PartsUsing(const oDeviceSet* set) const
{
  // The result is a snapshot. UpdateDeviceSet takes it before the move, because afterwards the
  // same search for the old set would no longer find these parts.
  std::vector<oPart*> parts;
  for (oPart* part : m_schematic->GetAllParts())
    if (part->GetDeviceSet() == set)
      parts.push_back(part);
  return parts;
}

// Returns the first obstacle as a message, or an empty text when the new set can take over. It
// runs before anything is changed, and MovePart relies on it: devices and gates are used there
// without a null test.
QString cLibraryUpdateContext::CheckMapping(const std::vector<oPart*>& parts, const oDeviceSet* incoming) const
{
  using namespace LibraryUpdateDetail;
  for (const oPart* part : parts) {
    // For a single part the variant is the one chosen for it; otherwise each part keeps its
    // present variant name.
    const QString device = m_part ? m_device->GetName() : part->GetDevice()->GetName();
    if (!incoming->FindDevice(device))
      return TR("Package variant '%1' of part %2 can't be found in the new version of device %3.")
        .arg(device, part->GetName(), incoming->GetName());
    // Only placed gates need a counterpart, so the new set may lack a gate that no instance shows.
    for (const oInstance* instance : part->GetPlacedInstances())
      if (!instance->GetGate() || !incoming->FindGate(instance->GetGate()->GetName()))
        return TR("Gate '%1' of part %2 can't be found in the new version of device %3.")
          .arg(instance->GetGate() ? instance->GetGate()->GetName() : QString(), part->GetName(), incoming->GetName());
  }
  QString reason;
  ForEachPinRef(m_schematic, [&](const oPinRef* reference, const oAny* net) {
    const oInstance* instance = reference->GetInstance();
    // The walk cannot be stopped early, so once a reason is found the remaining visits return at
    // once. Unconnected pins have no reference on a net and may therefore vanish.
    if (!reason.isEmpty() || !instance || !instance->GetPart() ||
        std::find(parts.begin(), parts.end(), instance->GetPart()) == parts.end() || MappedPin(reference, incoming))
      return;
    reason = TR("Pin %1 of part %2 is connected to net %3, but can't be mapped\nto any pin in the new version of "
                "device %4.")
               .arg(reference->GetPin() ? reference->GetPin()->GetName() : QString(), instance->GetPart()->GetName(),
                    net->GetName(), incoming->GetName());
  });
  return reason;
}

void cLibraryUpdateContext::MakeRoomFor(const oDeviceSet* incoming)
{
  const auto setAside = [this](oAny* existing, bool renamed) {
    if (renamed && existing && !m_leftBehind.contains(existing))
      m_leftBehind << existing;
  };
  for (const oGate* gate : LibraryLists::Of<oGate>(incoming->GetGates()))
    if (const oSymbol* symbol = gate->GetSymbol()) {
      // The existing symbol is looked up before the rename, because afterwards it no longer
      // answers to this name. If it was pushed aside, it is noted for Finish, which removes it
      // when it has no users.
      oSymbol* existing = m_embedded->FindSymbol(symbol->GetName());
      setAside(existing, m_embedded->RenameClashingSymbol(symbol));
    }
  // The packages of the devices and those their 3D packages fit are copied alike.
  const auto makeRoomForPackage = [&](const oPackage* package) {
    oPackage* existing = m_embedded->FindPackage(package->GetName());
    setAside(existing, m_embedded->RenameClashingPackage(package));
  };
  for (const oDevice* device : LibraryLists::Of<oDevice>(incoming->GetDevices())) {
    if (const oPackage* package = device->GetPackage())
      makeRoomForPackage(package);
    for (const oPackage3d* package3d : device->GetPackages3d())
      for (const oPackage* package : package3d->GetPackages())
        makeRoomForPackage(package);
  }
}

// Replaces one device set of the embedded library and moves its parts. Mapping is checked first,
// so an unmappable set is reported while the schematic is still unchanged. Call Finish after the
// last set; until then replaced symbols and packages stay in the library.
bool cLibraryUpdateContext::UpdateDeviceSet(oDeviceSet* old, const oDeviceSet* incoming)
{
  using namespace LibraryUpdateDetail;
  if (m_part)
    return ReplacePartDeviceSet(old, incoming);
  if (!IsValid() || !old || !incoming || old->GetLibrary() != m_embedded) {
    m_flags |= lucFailed;
    return false;
  }
  // An equal set is a success that leaves no flag, so the schematic does not count as modified.
  if (old->Equals(incoming))
    return true;
  const std::vector<oPart*> parts = PartsUsing(old);
  const QString reason = CheckMapping(parts, incoming);
  if (!reason.isEmpty()) {
    ShowError(reason);
    m_flags |= lucFailed;
    return false;
  }

  // What the old set used may be left without users.
  for (const oGate* gate : LibraryLists::Of<oGate>(old->GetGates()))
    if (gate->GetSymbol() && !m_leftBehind.contains(gate->GetSymbol()))
      m_leftBehind << gate->GetSymbol();
  for (const oDevice* device : LibraryLists::Of<oDevice>(old->GetDevices())) {
    if (device->GetPackage() && !m_leftBehind.contains(device->GetPackage()))
      m_leftBehind << device->GetPackage();
    for (oAny* package3d : device->GetPackages3d())
      if (!m_leftBehind.contains(package3d))
        m_leftBehind << package3d;
  }

  // The copy takes the old set's name and place; the old set steps aside until its users
  // have moved.
  MakeRoomFor(incoming);
  QString aside = old->GetName();
  do
    aside = MakeUniqueNameSuffix(aside);
  while (m_embedded->FindDeviceSet(aside));
  // Frees the name before the copy is made. The old set has to stay for now, since its parts still
  // refer to its devices and gates.
  old->ChangeName(aside);
  oDeviceSet* copy = incoming->CopyIntoLibrary(m_embedded, old);

  std::vector<tMovedPart> moved;
  for (oPart* part : parts)
    moved.push_back(MovePart(part, copy, part->GetDevice()->GetName()));
  // This must follow the moves, since the references are picked by whether their instance's gate
  // already belongs to the copy.
  RemapPinReferences(copy);
  // The events carry pointers to the old devices, so they are sent before the old set is removed.
  TellPartner(moved);
  m_embedded->RemoveChild(old, true);
  m_flags |= lucSchematicModified;
  return true;
}

bool cLibraryUpdateContext::ReplacePartDeviceSet(oDeviceSet* old, const oDeviceSet* incoming)
{
  if (!IsValid() || !old || !incoming || m_part->GetDeviceSet() != old) {
    m_flags |= lucFailed;
    return false;
  }
  // The check covers this one part, so other parts using the old set cannot block the exchange.
  const QString reason = CheckMapping({m_part}, incoming);
  if (!reason.isEmpty()) {
    ShowError(reason);
    m_flags |= lucFailed;
    return false;
  }
  oLibrary* target = ProvideDesignLibrary(m_schematic, incoming->GetLibrary(), nullptr);
  if (!target) {
    m_flags |= lucFailed;
    return false;
  }
  // What the copy pushes aside goes at the end when nothing uses it any more.
  m_embedded = target;
  MakeRoomFor(incoming);
  oDeviceSet* copy = incoming->CopyIntoLibrary(target, nullptr);
  std::vector<tMovedPart> moved{MovePart(m_part, copy, m_device->GetName())};
  RemapPinReferences(copy);
  TellPartner(moved);
  // Other parts may still use the old set, because only m_part has moved; it goes when the last
  // user is gone.
  if (PartsUsing(old).empty() && old->GetLibrary())
    old->GetLibrary()->RemoveChild(old);
  m_flags |= lucSchematicModified;
  return true;
}

cLibraryUpdateContext::tMovedPart cLibraryUpdateContext::MovePart(oPart* part, oDeviceSet* set,
                                                                  const QString& deviceName)
{
  const tMovedPart moved{part, part->GetDevice(), part->GetPackage3d()};
  // Read while the part still has its old device. UpdateTechnologyAttributes gets these as the
  // earlier values once the device has changed.
  const QHash<QString, QString> attributes = part->GetTechnologyAttributes(part->GetTechnology());
  oDevice* device = set->FindDevice(deviceName);
  const oPackage3d* wanted = m_part ? m_package3d : part->GetPackage3d();
  oPackage3d* package3d = wanted ? device->FindPackage3dByUrn(wanted->GetUrn(), false) : nullptr;
  // In a set update the part keeps its present 3D package when the new device lists none with that
  // URN. In a single exchange the choice is the caller's, so the part may end up with none.
  if (!package3d && !m_part)
    package3d = part->GetPackage3d();
  for (oInstance* instance : part->GetPlacedInstances()) {
    oGate* gate = set->FindGate(instance->GetGate()->GetName());
    ModifyObjectUndoable(instance, [instance, part, gate] { instance->SetPartAndGate(part, gate); });
  }
  ModifyObjectUndoable(part, [part, device, package3d] {
    part->SetDevice(device);
    part->SetPackage3d(package3d);
  });
  // The attributes the technology gives follow the new device.
  part->UpdateTechnologyAttributes(attributes, true, nullptr);
  return moved;
}

void cLibraryUpdateContext::RemapPinReferences(const oDeviceSet* set)
{
  using namespace LibraryUpdateDetail;
  // Filtering by the gate's parent limits the change to parts that now use the given set. The pin
  // is found by name again, this time in the copied symbols.
  ForEachPinRef(m_schematic, [&](oPinRef* reference, const oAny*) {
    const oInstance* instance = reference->GetInstance();
    if (instance && instance->GetGate() && instance->GetGate()->Parent() == set)
      if (oPin* pin = MappedPin(reference, set))
        reference->SetPin(pin);
  });
}

void cLibraryUpdateContext::TellPartner(const std::vector<tMovedPart>& moved)
{
  const oDrawing* drawing = m_schematic->GetOwnerDrawing();
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  const oBoard* board = partner ? partner->GetBoard() : nullptr;
  for (const tMovedPart& entry : moved) {
    const oElement* element = board ? board->FindElement(entry.part->GetName()) : nullptr;
    // The board side may exchange the element's package while it handles the event. Comparing the
    // package before and after shows whether the board changed; without a matching element the
    // event is still sent.
    const oPackage* before = element ? element->GetPackage() : nullptr;
    cProjectEvent event(pePartDeviceChanged, entry.part);
    event.object2 = entry.oldDevice;
    event.object3 = entry.oldPackage3d;
    entry.part->HandleEvent(event);
    if (element && element->GetPackage() != before)
      m_flags |= lucBoardModified;
  }
}

// Removes leftovers and reports the collected flags. These are handed over in every case, while
// the return value is true only for a valid context that was neither canceled nor failed.
bool cLibraryUpdateContext::Finish(int& flags)
{
  if (IsValid()) {
    if (m_whole && m_embedded->GetDescription() != m_library->GetDescription()) {
      m_embedded->ChangeDescription(m_library->GetDescription());
      m_flags |= lucSchematicModified;
    }
    // A package counts as used while a 3D package lists it: 3D packages go first.
    for (int pass = 0; pass < 3; ++pass)
      for (oAny* asset : m_leftBehind) {
        // Pass 0 takes symbols, pass 1 3D packages and pass 2 packages. If a 3D package and its
        // footprint are both unused, removing the first in pass 1 lets the second go in pass 2.
        const bool kind = pass == 0 ? asset->ToSymbol() != nullptr
                                    : pass == 1 ? asset->ToPackage3d() != nullptr : asset->ToPackage() != nullptr;
        // An asset may have left the library since it was noted, so its owner is tested before its
        // users are counted.
        if (kind && asset->Parent() == m_embedded && asset->IsInOwner() &&
            !LibraryUpdateDetail::IsStillUsed(m_schematic, m_embedded, asset))
          m_embedded->RemoveChild(asset, true);
      }
  }
  m_leftBehind.clear();
  flags = m_flags;
  return IsValid() && !(m_flags & (lucCanceled | lucFailed));
}
