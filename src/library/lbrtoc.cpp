/*
 * Keeps the list of library entries, each with records of its device sets, packages, 3D packages
 * and symbols, and finds the real library object behind a record. Records come from scanning a
 * library file and cost no loaded drawing; a lookup such as FindDevice first loads the entry's
 * drawing into one slot that all tables share, then searches it by name or URN. Because there is a
 * single slot, loading one library drops the drawing of the previous one, and a plain object
 * pointer ends with it unless its holder shares the drawing. File times decide when records are
 * scanned again and when a drawing is loaded again. The free functions at the end work on the
 * process-wide table and, where rows may have gone stale, clear the open ADD dialogs.
 */
#include "library/lbrtoc.h"

#include "UI/textwindow.h"
#include "application/kelvoapp.h"
#include "cstools.h"
#include "dialogs/u_dialog.h"
#include "directories.h"
#include "editor/objectviewer.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "library/u_lbr.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "model/scanfile.h"
#include "texttools.h"
#include "UI/ControlPanel/u_panel.h"
#include "urns.h"
#include "webapi/webapi.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace LbrTocDetail {

struct tLoadedLibrary {
  // Shared with the holders that keep using objects of it after the slot moved on.
  std::shared_ptr<oDrawing> drawing;
  // The result of the latest FindDevice. It belongs to the drawing above, so both are reset
  // together.
  oDevice* device = nullptr;
};

// The entry is only pointed at, not owned, so its destructor has to empty any slot that names it.
struct tLoadedSlot {
  cLbrTocLibrary* library = nullptr;
  tLoadedLibrary loaded;

  // Gives up the slot's share only: the drawing lives on while a holder from
  // ShareLoadedLibraryDrawing still keeps it.
  void Release()
  {
    library = nullptr;
    loaded.drawing.reset();
    loaded.device = nullptr;
  }
};

// The one loaded library of the process, and the one a private table parked.
tLoadedSlot& CurrentSlot()
{
  static tLoadedSlot slot;
  return slot;
}

tLoadedSlot& SavedSlot()
{
  static tLoadedSlot slot;
  return slot;
}

// An invalid time stands for a missing file, so callers test isValid before they trust a
// comparison: two invalid times compare equal.
QDateTime FileTime(const QString& path)
{
  const QFileInfo info(path);
  return info.exists() ? info.lastModified() : QDateTime();
}

bool HasDirectoryPart(const QString& spec)
{
  return spec.contains(QLatin1Char('/')) || spec.contains(QLatin1Char('\\'));
}

// Path variables are expanded for the test only; the caller's text stays as it was.
bool IsDirectory(const QString& path)
{
  return !path.isEmpty() && QFileInfo(ExpandPathVariables(path)).isDir();
}

// The library files of a folder list that match the pattern, as local locations.
QList<cLibraryUniqueIdentifier> ListFiles(const QString& folders, const QString& pattern)
{
  QList<cLibraryUniqueIdentifier> found;
  cPathList list;
  // After a successful Set the list already stands on its first match, so the loop reads before it
  // steps. Without a match the result is empty.
  if (list.Set(folders, pattern, false))
    do
      found << cLibraryUniqueIdentifier(QFileInfo(list.GetCurrentPath()).absoluteFilePath());
    while (list.Next());
  return found;
}

// A location of the update against an entry (step 3.2 of the update).
bool Matches(const cLbrTocLibrary& library, const cLibraryUniqueIdentifier& location, bool directory)
{
  // An empty location matches every entry. A managed one is judged empty by its display name, a
  // local one by its path.
  const bool empty = location.IsManaged() ? location.GetDisplayName().isEmpty() : location.GetFilePath().isEmpty();
  if (empty)
    return true;
  // A managed entry never matches a local location, even when its downloaded copy lies at that
  // path.
  if (library.location.IsManaged() != location.IsManaged())
    return false;
  if (location.IsManaged())
    return library.location.GetUrn() == location.GetUrn();
  // Only files directly in the folder match: for /lib/ the entry /lib/a.lbr does, /lib/sub/b.lbr
  // does not. cleanPath takes off the trailing slash, which absolutePath never has.
  if (directory)
    return ComparePaths(QFileInfo(library.location.GetFilePath()).absolutePath(),
                        QDir::cleanPath(QFileInfo(location.GetFilePath()).absoluteFilePath())) == 0;
  return ComparePaths(library.location.GetFilePath(), location.GetFilePath()) == 0;
}

} // namespace LbrTocDetail

// --------------------------------------------------------------------------------
// Records

tTocDeviceSet::~tTocDeviceSet()
{
  // The set owns its devices; the packages and 3D packages they point at belong to the library
  // entry.
  qDeleteAll(devices);
}

// Packages and 3D packages are linked by looking up records that already exist, so the library
// must have them before its devices are added. An unknown package leaves the pointer unset, an
// unknown URN is left out.
tTocDevice* tTocDeviceSet::AddDevice(const QString& variantName, const QString& packageName,
                                     const QString& technology, const QStringList& package3dUrns)
{
  auto* device = new tTocDevice;
  device->deviceSet = this;
  device->variantName = variantName;
  device->technology = technology;
  device->fullName = BuildDeviceName(name, variantName, technology, false);
  if (!packageName.isEmpty())
    device->package = library->FindPackageRecord(packageName);
  for (const QString& urn : package3dUrns)
    if (tTocPackage3d* package3d = library->FindPackage3dRecord(urn))
      device->packages3d.insert(package3d);
  devices << device;
  return device;
}

// The technology is stored before the library is loaded, so the caller gets it even when the
// device is not found and null is returned.
oDevice* tTocDevice::GetDevice(QString* technologyOut) const
{
  if (technologyOut)
    *technologyOut = technology;
  return deviceSet->library->FindDevice(this);
}

oPackage* tTocPackage::GetPackage() const
{
  return library->FindPackage(this);
}

oSymbol* tTocSymbol::GetSymbol() const
{
  return library->FindSymbol(this);
}

// --------------------------------------------------------------------------------
// Entries

cLbrTocLibrary::cLbrTocLibrary(cLbrToc* toc, const cLibraryUniqueIdentifier& location, bool fromLibraryDirectory)
    : toc(toc), location(location), fromLibraryDirectory(fromLibraryDirectory)
{
  // A local entry takes its name from the file at once. A managed one starts without a name, so
  // the duplicate check is left out here. The entry is not yet in the table's list when the check
  // runs.
  if (!location.IsManaged()) {
    name = location.GetBaseName();
    toc->CheckDuplicateName(this);
  }
}

// Both slots are emptied before the records go, since either may name this entry.
cLbrTocLibrary::~cLbrTocLibrary()
{
  using namespace LbrTocDetail;
  if (CurrentSlot().library == this)
    CurrentSlot().Release();
  // A parked library of the process-wide table that goes while a private table lives
  // must not come back as a dangling entry.
  if (SavedSlot().library == this)
    SavedSlot().Release();
  ClearContents();
}

// Goes up when an entry that has records drops them, but not when an empty entry is scanned for
// the first time. Whoever keeps record pointers can compare an earlier count: a different one
// means that some records have been deleted since.
quint64& TocScanCounter()
{
  static quint64 count = 0;
  return count;
}

quint64 GetTocScanCount()
{
  return TocScanCounter();
}

void cLbrTocLibrary::ClearContents()
{
  // Counted before the deletion, because the lists are empty afterwards and could no longer tell
  // whether anything was lost.
  if (!deviceSets.isEmpty() || !packages.isEmpty() || !packages3d.isEmpty() || !symbols.isEmpty())
    ++TocScanCounter();
  qDeleteAll(deviceSets);
  deviceSets.clear();
  qDeleteAll(packages);
  packages.clear();
  qDeleteAll(packages3d);
  packages3d.clear();
  qDeleteAll(symbols);
  symbols.clear();
}

// Entries that share a name are told apart by their id: "Resistors" becomes "Resistors (id)", and
// an empty description gives just "(id)" without a leading blank.
QString cLbrTocLibrary::GetDescriptionLine() const
{
  QString line = GetFirstPlainTextLine(description);
  if (duplicateName) {
    if (!line.isEmpty())
      line += QLatin1Char(' ');
    line += QLatin1Char('(') + location.GetId() + QLatin1Char(')');
  }
  return line;
}

bool cLbrTocLibrary::IsOwnedByCurrentUser() const
{
  return ownerId == cWebAPI::GetSignedInUserId();
}

// Version 3 against server version 3 needs no update if the entry has URNs; without them it needs
// one at any version. A local version above the server's counts as current.
bool cLbrTocLibrary::NeedsUpdate(int serverVersion) const
{
  return !(location.number >= serverVersion && hasUrns);
}

// Scans the file again only when its time differs from the one noted. All records are replaced, so
// pointers to the old ones are invalid afterwards.
void cLbrTocLibrary::Refresh()
{
  using namespace LbrTocDetail;
  if (!IsAvailable())
    return;
  // A local library may be open as a file. If closing it is not confirmed, the old records stay in
  // place and nothing is scanned.
  if (!location.IsManaged() && !ConfirmCloseFile(location.GetFilePath()))
    return;
  const QString path = GetLocalPath();
  const QDateTime time = FileTime(path);
  if (scanned && time == fileTime)
    return;
  ClearContents();
  // When the file is gone the old records have been dropped and no new ones are made.
  if (time.isValid()) {
    ScanLibraryFile(path, *this);
    fileTime = time;
    scanned = true;
  }
  // The loaded drawing shows the file as it was before the scan; emptying the slot makes the next
  // lookup load it anew.
  if (CurrentSlot().library == this)
    CurrentSlot().Release();
}

// Resets the marks only: the records, the name and the place in the table stay.
void cLbrTocLibrary::ClearDownload()
{
  inUse = false;
  downloaded = false;
  location.flag = 0;
}

// Names are unique within an entry: a second call with a known name returns the first record
// unchanged and ignores the other arguments. The URN is stored without its mark for local edits,
// which lives on in the modified flag.
tTocPackage* cLbrTocLibrary::AddPackage(const QString& name, const QString& description, const QString& urn,
                                        bool locallyModified, bool hasPads, bool hasSmds)
{
  if (tTocPackage* known = packages.value(name))
    return known;
  auto* package = new tTocPackage;
  package->library = this;
  package->name = name;
  package->description = description;
  package->urn = RemoveLocalEditsMark(urn);
  package->modified = locallyModified || UrnHasLocalEdits(urn);
  package->hasPads = hasPads;
  package->hasSmds = hasSmds;
  packages.insert(name, package);
  return package;
}

// Keyed by URN, not by name. A second call with the same URN keeps the first name and type but
// still adds its packages: first P1, then P2 gives one record with both. Package names without a
// record are skipped, so packages have to be added first.
tTocPackage3d* cLbrTocLibrary::AddPackage3d(const QString& name, const QString& description, const QString& urn,
                                            const QString& type, bool locallyModified,
                                            const QStringList& packageNames)
{
  tTocPackage3d* package3d = packages3d.value(urn);
  if (!package3d) {
    package3d = new tTocPackage3d;
    package3d->library = this;
    package3d->name = name;
    package3d->description = description;
    package3d->urn = urn;
    package3d->type = type;
    package3d->modified = locallyModified;
    packages3d.insert(urn, package3d);
  }
  for (const QString& packageName : packageNames)
    if (tTocPackage* package = packages.value(packageName))
      package3d->packages << package;
  return package3d;
}

// As with packages, the first symbol of a name wins and later calls get that record back.
tTocSymbol* cLbrTocLibrary::AddSymbol(const QString& name, const QString& description, const QString& urn,
                                      bool locallyModified)
{
  if (tTocSymbol* known = symbols.value(name))
    return known;
  auto* symbol = new tTocSymbol;
  symbol->library = this;
  symbol->name = name;
  symbol->description = description;
  symbol->urn = RemoveLocalEditsMark(urn);
  symbol->modified = locallyModified || UrnHasLocalEdits(urn);
  symbols.insert(name, symbol);
  return symbol;
}

// Does not look for an existing set of the same name: each call makes a new record, and the entry
// owns it.
tTocDeviceSet* cLbrTocLibrary::AddDeviceSet(const QString& name, const QString& description, const QString& urn,
                                            bool locallyModified)
{
  auto* set = new tTocDeviceSet;
  set->library = this;
  set->name = name;
  set->description = description;
  set->urn = RemoveLocalEditsMark(urn);
  set->modified = locallyModified || UrnHasLocalEdits(urn);
  deviceSets << set;
  return set;
}

// Gives 3D packages that came without package instances their packages in two steps: first from
// the devices that use them, then, for those still without one, from the package of the same name.
// Needs all devices and packages of the library to be in place.
void cLbrTocLibrary::LinkOldPackages3d()
{
  for (tTocDeviceSet* set : deviceSets)
    for (tTocDevice* device : set->devices) {
      if (!device->package)
        continue;
      for (tTocPackage3d* package3d : device->packages3d)
        if (!package3d->hasPackageInstances && !package3d->packages.contains(device->package))
          package3d->packages << device->package;
    }
  for (tTocPackage3d* package3d : packages3d) {
    if (!package3d->hasPackageInstances && package3d->packages.isEmpty())
      if (tTocPackage* package = packages.value(package3d->name))
        package3d->packages << package;
    // Set only now, after the pass over the devices: a 3D package used by two devices must still
    // count as unlinked when the second one is reached. A repeated call then changes nothing.
    package3d->hasPackageInstances = true;
  }
}

namespace LbrTocDetail {

// The library of the entry's drawing, loaded first; null when it does not load.
const oLibrary* LoadedLibraryOf(cLbrTocLibrary* library)
{
  // A successful load guarantees that the slot holds this entry's drawing, so the pointer needs no
  // test here.
  return LoadLibraryDrawing(library) ? CurrentSlot().loaded.drawing->GetLibrary() : nullptr;
}

// A found object tells the views of its drawing that it may have been reloaded.
template <class T>
T* Found(T* object)
{
  // The object is tested first because after a failed load the slot holds no drawing to notify.
  if (object)
    CurrentSlot().loaded.drawing->BumpChangeCounter();
  return object;
}

} // namespace LbrTocDetail

// Loads the library, then goes by set name and variant name, as records hold no pointers into a
// drawing. The device belongs to the loaded drawing and is lost when another library is loaded,
// unless that drawing is shared.
oDevice* cLbrTocLibrary::FindDevice(const tTocDevice* record)
{
  using namespace LbrTocDetail;
  const oLibrary* library = record ? LoadedLibraryOf(this) : nullptr;
  const oDeviceSet* set = library ? library->FindDeviceSet(record->deviceSet->name) : nullptr;
  oDevice* device = set ? set->FindDevice(record->variantName) : nullptr;
  // Null is stored too, so after a failed search the slot does not keep the device of an earlier
  // one. If the load failed, the slot is left alone.
  if (library)
    CurrentSlot().loaded.device = device;
  return Found(device);
}

oPackage* cLbrTocLibrary::FindPackage(const tTocPackage* record)
{
  using namespace LbrTocDetail;
  const oLibrary* library = record ? LoadedLibraryOf(this) : nullptr;
  return Found(library ? library->FindPackage(record->name) : nullptr);
}

oSymbol* cLbrTocLibrary::FindSymbol(const tTocSymbol* record)
{
  using namespace LbrTocDetail;
  const oLibrary* library = record ? LoadedLibraryOf(this) : nullptr;
  return Found(library ? library->FindSymbol(record->name) : nullptr);
}

// Without load the search runs in whatever drawing the slot holds at the moment, so the caller
// must already have this library loaded. Unlike the other lookups it does not raise the drawing's
// change counter.
oPackage3d* cLbrTocLibrary::FindPackage3d(const tTocPackage3d* record, bool load)
{
  using namespace LbrTocDetail;
  if (!record || (load && !LoadLibraryDrawing(this)))
    return nullptr;
  const oDrawing* drawing = CurrentSlot().loaded.drawing.get();
  const oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  return library ? library->FindPackage3dByUrn(record->urn, true) : nullptr;
}

// Either viewer may be null. When the device is not found, both keep what they show.
void cLbrTocLibrary::PreviewDevice(const tTocDevice* record, cObjectViewer* deviceViewer,
                                   cObjectViewer* packageViewer)
{
  oDevice* device = FindDevice(record);
  if (!device)
    return;
  if (deviceViewer)
    deviceViewer->SetObject(device);
  if (packageViewer)
    packageViewer->SetObject(device->GetPackage());
}

void cLbrTocLibrary::PreviewPackage(const tTocPackage* record, cObjectViewer* viewer)
{
  if (oPackage* package = FindPackage(record))
    if (viewer)
      viewer->SetObject(package);
}

void cLbrTocLibrary::PreviewSymbol(const tTocSymbol* record, cObjectViewer* viewer)
{
  if (oSymbol* symbol = FindSymbol(record))
    if (viewer)
      viewer->SetObject(symbol);
}

// Without a record, or when the library does not load, the viewer is hidden, so it cannot go on
// showing the thumbnail of an earlier choice.
void cLbrTocLibrary::ShowPackage3dThumbnail(const tTocPackage3d* record, cAssetThumbnailViewer* viewer)
{
  if (!viewer)
    return;
  if (record && LoadLibraryDrawing(this))
    RequestThumbnail(viewer, record->urn);
  else
    viewer->hide();
}

// One switch for the whole process, on at the start. It is handed out by reference, so callers
// read and set it through the same function.
bool& ListTechnologies()
{
  static bool list = true;
  return list;
}

// Makes the slot hold the drawing of the given entry and returns whether it does. An unavailable
// entry is refused before the slot is touched, so the drawing already loaded stays.
bool LoadLibraryDrawing(cLbrTocLibrary* library)
{
  using namespace LbrTocDetail;
  if (!library || !library->IsAvailable())
    return false;
  tLoadedSlot& slot = CurrentSlot();
  const QString path = library->GetLocalPath();
  const QDateTime time = FileTime(path);
  // The loaded drawing is used again only for the same entry and an unchanged file. The test for a
  // valid time is needed because a vanished file and a reset fileTime are both invalid and would
  // compare equal.
  if (slot.library == library && slot.loaded.drawing && time.isValid() && time == library->fileTime)
    return true;
  // Released before the load, so a failure leaves an empty slot and not the drawing of another
  // library.
  slot.Release();
  oDrawing* drawing = library->location.IsManaged() ? LoadDrawingFile(path, library->location, true, false)
                                                    : Application::OpenDrawingFile(path, 1, 0);
  if (!drawing) {
    // A library that cannot be loaded is taken out of use; its entry and records stay.
    library->inUse = false;
    return false;
  }
  slot.loaded.drawing.reset(drawing);
  // A file written within the last two seconds may still change within the same
  // second of its time stamp: it is loaded again on the next access.
  const qint64 age = time.isValid() ? time.msecsTo(QDateTime::currentDateTime()) : 0;
  // At an age of 1500 ms the time is left invalid and the next call loads again; at 5000 ms it is
  // kept. qAbs treats a stamp slightly in the future, as from another machine's clock, as recent
  // too.
  library->fileTime = (time.isValid() && qAbs(age) > 2000) ? time : QDateTime();
  slot.library = library;
  return true;
}

// A borrowed pointer, null when nothing is loaded. It is good only until the slot changes; to keep
// it longer, take the shared one below.
oDrawing* GetLoadedLibraryDrawing()
{
  return LbrTocDetail::CurrentSlot().loaded.drawing.get();
}

std::shared_ptr<oDrawing> ShareLoadedLibraryDrawing()
{
  return LbrTocDetail::CurrentSlot().loaded.drawing;
}

// --------------------------------------------------------------------------------
// The table

cLbrToc& cLbrToc::Instance()
{
  static cLbrToc toc;
  return toc;
}

// Parks the loaded library of the table used so far, so that a private table starts with an empty
// slot. One level is parked: a further table made meanwhile drops what was parked before, which is
// then loaded again when needed. Using the slots here also makes a static table end before they
// do.
cLbrToc::cLbrToc()
{
  using namespace LbrTocDetail;
  SavedSlot().Release();
  std::swap(SavedSlot(), CurrentSlot());
  connect(&cWebAPI::Instance(), &cWebAPI::ConnectionChanged, this, &cLbrToc::CompleteFolderIds);
}

// Has to undo the constructor in this order: release this table's library, then bring the parked
// one back. The entries are deleted last; none of them is named by the slot that came back, so it
// survives.
cLbrToc::~cLbrToc()
{
  using namespace LbrTocDetail;
  CurrentSlot().Release();
  std::swap(SavedSlot(), CurrentSlot());
  SavedSlot().Release();
  Clear();
}

void cLbrToc::Clear()
{
  // The list is emptied before the entries are deleted, so code that asks the table during the
  // deletion meets no half-destroyed entry.
  const QList<cLbrTocLibrary*> all = libraries;
  libraries.clear();
  restriction = nullptr;
  qDeleteAll(all);
}

// From here on the table owns the entry. No signal is sent; the caller emits it once all its
// changes are made.
cLbrTocLibrary* cLbrToc::Append(cLbrTocLibrary* library)
{
  libraries << library;
  return library;
}

// With destroy false the caller takes over the entry and has to delete it.
void cLbrToc::Remove(cLbrTocLibrary* library, bool destroy)
{
  libraries.removeOne(library);
  if (restriction == library)
    restriction = nullptr;
  if (destroy)
    delete library;
}

// Takes libraries into or out of use. Using an empty location rebuilds the set from the library
// directories, using a folder takes in its files, and everything else, including putting a folder
// out of use, goes through the loop over existing entries. LibrariesStatusUpdated is sent at the
// end in each case.
void cLbrToc::UpdateLibraries(bool use, const cLibraryUniqueIdentifier& location, bool onlyFromLibraryDirectories)
{
  using namespace LbrTocDetail;
  const bool directory = !location.IsManaged() && IsDirectory(location.GetFilePath());
  const QString text = location.IsManaged() ? location.GetDisplayName() : location.GetFilePath();
  if (use && (text.isEmpty() || directory)) {
    QString folders = location.GetFilePath();
    if (text.isEmpty()) {
      // Everything from the library directories goes out of use first, so a library whose file is
      // no longer found below stays out. The call passes false and therefore cannot come back to
      // this branch.
      UpdateLibraries(false, cLibraryUniqueIdentifier(), true);
      LoadManagedLibraries();
      folders = GetLibraryDirectories();
    }
    for (const cLibraryUniqueIdentifier& file : ListFiles(folders, QStringLiteral("*.lbr"))) {
      // A known file keeps its entry, so pointers to the entry stay valid; only its records may be
      // replaced. This also keeps a file from being listed twice.
      if (cLbrTocLibrary* known = FindLibrary(file)) {
        known->Refresh();
        known->inUse = true;
      } else {
        Append(new cLbrTocLibrary(this, file, true));
      }
    }
    emit LibrariesStatusUpdated();
    return;
  }
  bool matched = false;
  for (int i = 0; i < libraries.size();) {
    cLbrTocLibrary* library = libraries.at(i);
    if ((onlyFromLibraryDirectories && !library->fromLibraryDirectory) || !Matches(*library, location, directory)) {
      ++i;
      continue;
    }
    matched = true;
    if (use && !location.IsManaged() && !library->location.IsManaged() &&
        !QFileInfo::exists(library->location.GetFilePath())) {
      // The next entry moves to index i, so i is not advanced; advancing would skip it.
      Remove(library, true);
      continue;
    }
    if (use)
      library->Refresh();
    library->inUse = use;
    // A local library that goes out of use also loses its report window.
    if (!use && !library->location.IsManaged())
      CloseReportWindow(library->location.GetFilePath());
    ++i;
  }
  // Nothing in the table matched, so an entry is made. A managed location gets a placeholder that
  // names the missing URN, while a local path gets an entry only if the file exists; otherwise the
  // call changes nothing.
  if (use && !matched && !text.isEmpty() && !directory) {
    if (location.IsManaged()) {
      cLbrTocLibrary* placeholder = Append(new cLbrTocLibrary(this, location, false));
      placeholder->name = TR("Unknown Library");
      placeholder->description = TR("No local or remote data found for library (%1)").arg(location.GetUrn());
    } else if (QFileInfo(location.GetFilePath()).isFile()) {
      Append(new cLbrTocLibrary(this, location, false));
    }
  }
  emit LibrariesStatusUpdated();
}

// The path may be the downloaded copy of a managed library. Then the managed entry is switched,
// instead of a second, local entry being made for the same file.
void cLbrToc::UseLibraryFile(bool use, const QString& path)
{
  for (cLbrTocLibrary* library : libraries)
    if (library->IsDownloaded() && library->localPath == path) {
      // Copied, so that the update does not depend on the entry while it changes the table. The
      // return right after it also keeps the loop from going on over a changed list.
      const cLibraryUniqueIdentifier location = library->location;
      UpdateLibraries(use, location, false);
      return;
    }
  UpdateLibraries(use, cLibraryUniqueIdentifier(path), false);
}

// Sends one signal however many libraries the folder has. The result says that the folder has
// available libraries, even if they were already in the wanted state.
bool cLbrToc::UseManagedFolder(bool use, int folderId)
{
  bool changed = false;
  for (cLbrTocLibrary* library : libraries) {
    if (!library->location.IsManaged() || !library->IsAvailable() || library->folderId != folderId)
      continue;
    library->inUse = use;
    if (use)
      library->Refresh();
    changed = true;
  }
  if (changed)
    emit LibrariesStatusUpdated();
  return changed;
}

// Only marks entries as outdated; scanning and loading follow at the next access. An empty path
// checks all entries, a given one stops at the first changed entry. An entry already marked has no
// valid time and is not reported again.
bool cLbrToc::InvalidateChangedLibraries(const QString& path)
{
  bool changed = false;
  for (cLbrTocLibrary* library : libraries) {
    const QString local = library->GetLocalPath();
    if (!path.isEmpty() && ComparePaths(local, path) != 0)
      continue;
    if (library->fileTime.isValid() && library->fileTime != LbrTocDetail::FileTime(local)) {
      library->fileTime = QDateTime();
      if (!path.isEmpty())
        return true;
      changed = true;
    }
  }
  return changed;
}

// Takes in a newly written library file, but only from a search folder and only if it has no entry
// yet, so saving a known library again adds nothing.
bool cLbrToc::AddWrittenLibrary(const QString& path)
{
  if (path.isEmpty() || !QFileInfo(path).isFile() || FindLibrary(cLibraryUniqueIdentifier(path)))
    return false;
  const QString folder = QFileInfo(path).absolutePath();
  const QStringList folders = LibrarySearchFolders();
  const QString project = ExpandPathVariables(GetProjectDirectory());
  bool reached = false;
  bool fromLibraryDirectory = false;
  for (const QString& candidate : folders)
    if (ComparePaths(QFileInfo(candidate).absoluteFilePath(), folder) == 0) {
      reached = true;
      // The loop runs on after a match, since the same folder may be listed more than once. A file
      // reached only through the project directory does not count as coming from a library
      // directory, so a rebuild from those directories does not put it out of use.
      fromLibraryDirectory = fromLibraryDirectory || candidate != project;
    }
  if (!reached)
    return false;
  Append(new cLbrTocLibrary(this, cLibraryUniqueIdentifier(path), fromLibraryDirectory));
  emit LibrariesStatusUpdated();
  return true;
}

// Lists the folder's libraries without using them and returns how many were new. Known files keep
// their state.
int cLbrToc::AddFolderLibraries(const QString& folder)
{
  using namespace LbrTocDetail;
  if (!IsDirectory(folder))
    return 0;
  int added = 0;
  for (const cLibraryUniqueIdentifier& file : ListFiles(ExpandPathVariables(folder), QStringLiteral("*.lbr"))) {
    if (FindLibrary(file))
      continue;
    Append(new cLbrTocLibrary(this, file, false))->inUse = false;
    ++added;
  }
  if (added > 0)
    emit LibrariesStatusUpdated();
  return added;
}

// An empty new path means that the file is gone, and the entry is deleted. The return after the
// first match is needed because Remove changes the list being walked.
void cLbrToc::LibraryFileRenamed(const QString& oldPath, const QString& newPath)
{
  for (cLbrTocLibrary* library : libraries) {
    if (library->location.IsManaged() || ComparePaths(library->location.GetFilePath(), oldPath) != 0)
      continue;
    if (newPath.isEmpty())
      Remove(library, true);
    else
      library->location.SetFileName(newPath);
    return;
  }
}

// Entries that are not available are kept, since a missing file is expected for them. No signal is
// sent; the count tells the caller whether the table changed.
int cLbrToc::RemoveMissingLibraries()
{
  int removed = 0;
  for (int i = 0; i < libraries.size();) {
    cLbrTocLibrary* library = libraries.at(i);
    if (!library->IsAvailable() || QFileInfo::exists(library->GetLocalPath())) {
      ++i;
      continue;
    }
    // The stored record of a managed library goes too, and before the entry is deleted, as the URN
    // is read from it.
    if (library->location.IsManaged() && !library->location.GetUrn().isEmpty())
      RemoveManagedRecord(library->location.GetUrn());
    Remove(library, true);
    ++removed;
  }
  return removed;
}

void cLbrToc::DropLibrary(const cLibraryUniqueIdentifier& location, bool keepEntry)
{
  cLbrTocLibrary* library = FindLibrary(location);
  if (!library)
    return;
  if (keepEntry) {
    library->ClearDownload();
    return;
  }
  // Rows of open lists may still point at it until the event loop runs again.
  Remove(library, false);
  library->deleteLater();
}

// Marks both sides of a name clash. The first match is enough: with a third "rcl" the first two
// already carry the mark from the second one's check. The other entry is told because its
// description line now shows its id.
bool cLbrToc::CheckDuplicateName(cLbrTocLibrary* library)
{
  bool duplicate = false;
  for (cLbrTocLibrary* other : libraries)
    if (other != library && other->name == library->name) {
      other->duplicateName = true;
      emit other->OnLibraryUpdated();
      duplicate = true;
      break;
    }
  library->duplicateName = duplicate;
  return duplicate;
}

// --------------------------------------------------------------------------------
// Queries

QList<cLibraryUniqueIdentifier> cLbrToc::FindLibraries(const QString& spec, bool includeUnavailable,
                                                       bool allowWildcards)
{
  using namespace LbrTocDetail;
  // The text is tried as a URN, then as a plain name, then as a path. Unavailable entries can be
  // included only in the first two cases.
  if (IsUrn(spec))
    return FindLibrariesByUrn(spec, includeUnavailable);
  const bool directory = IsDirectory(spec);
  if (!HasDirectoryPart(spec) && !(allowWildcards && directory))
    return FindLibrariesByName(spec, includeUnavailable, allowWildcards);
  QList<cLibraryUniqueIdentifier> found;
  // A path that is exactly the local file of an entry gives that entry's own location, so a
  // downloaded library is found as the managed one.
  for (const cLbrTocLibrary* library : libraries)
    if (library->IsAvailable() && library->GetLocalPath() == spec)
      found << library->location;
  if (!found.isEmpty())
    return found;
  // Without wildcards the path is answered as it stands after expansion, neither checked for
  // existence nor looked up in the table.
  if (!allowWildcards)
    return {cLibraryUniqueIdentifier(ExpandPathVariables(spec))};
  // With wildcards the disk is searched, not the table, so the result can hold files that have no
  // entry. A folder stands for all its libraries.
  const QString folder = ExpandPathVariables(directory ? spec : GetDirectoryPart(spec));
  const QString pattern = AddFileExtension(directory ? QStringLiteral("*") : GetFileNamePart(spec), QStringLiteral(".lbr"));
  return ListFiles(folder, pattern);
}

QList<cLibraryUniqueIdentifier> cLbrToc::FindLibrariesByName(const QString& name, bool includeUnavailable,
                                                             bool wildcards)
{
  QList<cLibraryUniqueIdentifier> found;
  for (const cLbrTocLibrary* library : libraries)
    if ((includeUnavailable || library->IsAvailable()) && library->location.MatchesNamePattern(name, wildcards))
      found << library->location;
  return found;
}

QList<cLibraryUniqueIdentifier> cLbrToc::FindLibrariesByUrn(const QString& urn, bool includeUnavailable)
{
  QList<cLibraryUniqueIdentifier> found;
  for (const cLbrTocLibrary* library : libraries)
    if ((includeUnavailable || library->IsAvailable()) && library->location.MatchesUrn(urn))
      found << library->location;
  return found;
}

QList<cLibraryUniqueIdentifier> cLbrToc::FindLibrariesByRef(const cLibraryRef& ref, bool includeUnavailable)
{
  QList<cLibraryUniqueIdentifier> found;
  for (const cLbrTocLibrary* library : libraries)
    if ((includeUnavailable || library->IsAvailable()) && library->location.MatchesLibraryRef(ref))
      found << library->location;
  return found;
}

QList<cLibraryUniqueIdentifier> cLbrToc::GetAllLibraryLocations() const
{
  QList<cLibraryUniqueIdentifier> found;
  for (const cLbrTocLibrary* library : libraries)
    found << library->location;
  return found;
}

QList<cLibraryUniqueIdentifier> cLbrToc::GetLibrariesInUse() const
{
  QList<cLibraryUniqueIdentifier> found;
  for (const cLbrTocLibrary* library : libraries)
    if (library->inUse)
      found << library->location;
  return found;
}

// The path has to be spelled exactly like the entry's local path, and the first entry with it
// decides.
bool cLbrToc::IsLibraryFileInUse(const QString& path) const
{
  for (const cLbrTocLibrary* library : libraries)
    if (library->GetLocalPath() == path)
      return library->inUse;
  return false;
}

bool cLbrToc::IsLibraryInUse(const cLibraryUniqueIdentifier& location) const
{
  const cLbrTocLibrary* library = FindLibrary(location);
  return library && library->inUse;
}

cLibraryUniqueIdentifier cLbrToc::FindLocationByLocalPath(const QString& path) const
{
  // Brought to lower case and one kind of slash, the form that the normalized paths of the entries
  // must have as well. Without a match an empty location is returned.
  const QString wanted = ToSlashes(path.toLower());
  for (const cLbrTocLibrary* library : libraries)
    if (library->GetNormalizedLocalPath() == wanted)
      return library->location;
  return cLibraryUniqueIdentifier();
}

// A local location carries its own path and needs no entry. A managed one is resolved through the
// table and gives an empty text when it is not listed.
QString cLbrToc::GetLocationFilePath(const cLibraryUniqueIdentifier& location) const
{
  if (!location.IsManaged())
    return location.GetFilePath();
  const cLbrTocLibrary* library = FindLibrary(location);
  return library ? library->localPath : QString();
}

QString cLbrToc::GetLibraryOwnerId(const cLibraryUniqueIdentifier& location) const
{
  const cLbrTocLibrary* library = FindLibrary(location);
  return library ? library->ownerId : QString();
}

// The value -2 is the answer for a location without an entry.
int cLbrToc::GetLibraryHubId(const cLibraryUniqueIdentifier& location) const
{
  const cLbrTocLibrary* library = FindLibrary(location);
  return library ? library->folderId : -2;
}

// The common lookup by exact location, which callers also use to avoid a second entry for the same
// library. Null when there is none.
cLbrTocLibrary* cLbrToc::FindLibrary(const cLibraryUniqueIdentifier& location) const
{
  for (cLbrTocLibrary* library : libraries)
    if (library->location == location)
      return library;
  return nullptr;
}

// --------------------------------------------------------------------------------
// The process-wide forms

void UseLibraryFile(bool use, const QString& path)
{
  cLbrToc::Instance().UseLibraryFile(use, path);
  ClearOpenAddDialogs();
}

void UseLibraryLocation(bool use, const cLibraryUniqueIdentifier& location)
{
  cLbrToc::Instance().UpdateLibraries(use, location, false);
  ClearOpenAddDialogs();
}

void UseManagedFolder(bool use, int folderId)
{
  cLbrToc::Instance().UseManagedFolder(use, folderId);
  ClearOpenAddDialogs();
}

void LibraryFileChanged(const QString& path)
{
  cLbrToc& toc = cLbrToc::Instance();
  // Both calls are made before the test, so a change found by the first cannot keep the second
  // from running. Open dialogs are left alone when the file concerns no library of the table.
  const bool changed = toc.InvalidateChangedLibraries(path);
  const bool added = toc.AddWrittenLibrary(path);
  if (changed || added)
    ClearOpenAddDialogs();
}

// Empty parts are dropped, so "a;;b" gives a and b. The project directory comes last and is added
// even if it is listed already.
QStringList LibrarySearchFolders()
{
  QStringList folders = GetLibraryDirectories().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  const QString project = ExpandPathVariables(GetProjectDirectory());
  if (!project.isEmpty())
    folders << project;
  return folders;
}

void LibraryFileRenamed(const QString& oldPath, const QString& newPath)
{
  cLbrToc::Instance().LibraryFileRenamed(oldPath, newPath);
  ClearOpenAddDialogs();
}

void DropLibrary(const cLibraryUniqueIdentifier& location, bool keepEntry)
{
  cLbrToc::Instance().DropLibrary(location, keepEntry);
}

// This and the following forms ask the process-wide table; a private table has to be asked through
// its own methods.
QList<cLibraryUniqueIdentifier> FindLibraries(const QString& spec, bool includeUnavailable, bool allowWildcards)
{
  return cLbrToc::Instance().FindLibraries(spec, includeUnavailable, allowWildcards);
}

QList<cLibraryUniqueIdentifier> FindLibrariesByName(const QString& name, bool includeUnavailable, bool wildcards)
{
  return cLbrToc::Instance().FindLibrariesByName(name, includeUnavailable, wildcards);
}

QList<cLibraryUniqueIdentifier> FindLibrariesByUrn(const QString& urn, bool includeUnavailable)
{
  return cLbrToc::Instance().FindLibrariesByUrn(urn, includeUnavailable);
}

QList<cLibraryUniqueIdentifier> FindLibrariesByRef(const cLibraryRef& ref, bool includeUnavailable)
{
  return cLbrToc::Instance().FindLibrariesByRef(ref, includeUnavailable);
}

QList<cLibraryUniqueIdentifier> GetAllLibraryLocations()
{
  return cLbrToc::Instance().GetAllLibraryLocations();
}

QList<cLibraryUniqueIdentifier> GetLibrariesInUse()
{
  return cLbrToc::Instance().GetLibrariesInUse();
}

bool IsLibraryFileInUse(const QString& path)
{
  return cLbrToc::Instance().IsLibraryFileInUse(path);
}

bool IsLibraryInUse(const cLibraryUniqueIdentifier& location)
{
  return cLbrToc::Instance().IsLibraryInUse(location);
}

cLibraryUniqueIdentifier FindLocationByLocalPath(const QString& path)
{
  return cLbrToc::Instance().FindLocationByLocalPath(path);
}

// For a managed library this is the path of the downloaded file and may be empty, so test it
// before opening.
QString GetLocationFilePath(const cLibraryUniqueIdentifier& location)
{
  return cLbrToc::Instance().GetLocationFilePath(location);
}

QString GetLibraryOwnerId(const cLibraryUniqueIdentifier& location)
{
  return cLbrToc::Instance().GetLibraryOwnerId(location);
}

int GetLibraryHubId(const cLibraryUniqueIdentifier& location)
{
  return cLbrToc::Instance().GetLibraryHubId(location);
}

