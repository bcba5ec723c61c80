#include "library/u_lbr.h"

#include "cstools.h"
#include "directories.h"
#include "filelocation.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_libraryasset.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "operations/async/assetsids.h"
#include "urns.h"
#include "webapi/assetrecords.h"
#include "webapi/contentserver.h"
#include "webapi/libraryservice.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QNetworkReply>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>

namespace DeviceDialogDetail {

struct tLoaded {
  std::unique_ptr<oDrawing> drawing;
  QDateTime modified;
};

// Libraries read so far by their path. A library read again after a change on disk
// keeps its earlier drawing alive: what a command chose from it may still point there.
std::map<QString, tLoaded>& Loaded()
{
  static std::map<QString, tLoaded> loaded;
  return loaded;
}

std::vector<std::unique_ptr<oDrawing>>& Retired()
{
  static std::vector<std::unique_ptr<oDrawing>> retired;
  return retired;
}

QPointer<cDeviceDialog>& BoardInstance()
{
  static QPointer<cDeviceDialog> instance;
  return instance;
}

QPointer<cDeviceDialog>& SchematicInstance()
{
  static QPointer<cDeviceDialog> instance;
  return instance;
}

// The pattern matches the whole name, ignoring case; "*" and "?" are wildcards.
bool MatchesPattern(const QString& pattern, const QString& name)
{
  if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?')))
    return pattern.compare(name, Qt::CaseInsensitive) == 0;
  const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
  return expression.match(name).hasMatch();
}

// The library text names the file by its path, its file name or its base name.
bool MatchesLibrary(const QString& text, const QString& path)
{
  if (text.isEmpty())
    return true;
  const QFileInfo info(path);
  return ComparePaths(text, path) == 0 || text.compare(info.fileName(), Qt::CaseInsensitive) == 0 ||
         text.compare(info.completeBaseName(), Qt::CaseInsensitive) == 0;
}

oPackage3d* FindNamed3d(const QList<oPackage3d*>& candidates, const QString& name)
{
  for (oPackage3d* candidate : candidates)
    if (candidate->GetName().compare(name, Qt::CaseInsensitive) == 0)
      return candidate;
  return nullptr;
}

} // namespace DeviceDialogDetail

QStringList GetLibraryFilesInUse()
{
  QStringList files;
  for (const cFileLocation& location : GetLibrariesInUse()) {
    if (location.IsManaged() || location.GetFilePath().isEmpty())
      continue;
    const QString absolute = QFileInfo(location.GetFilePath()).absoluteFilePath();
    bool known = false;
    for (const QString& file : files)
      known = known || ComparePaths(file, absolute) == 0;
    if (!known)
      files << absolute;
  }
  return files;
}

void ClearOpenAddDialogs()
{
  using namespace DeviceDialogDetail;
  for (cDeviceDialog* dialog : {BoardInstance().data(), SchematicInstance().data()})
    if (dialog)
      dialog->RebuildTree();
}

oLibrary* GetLoadedLibrary(const QString& path)
{
  using namespace DeviceDialogDetail;
  const QFileInfo info(path);
  if (!info.isFile())
    return nullptr;
  const QString key = info.absoluteFilePath();
  auto& loaded = Loaded();
  auto found = loaded.find(key);
  if (found != loaded.end() && found->second.modified == info.lastModified())
    return found->second.drawing ? found->second.drawing->GetLibrary() : nullptr;
  tLoaded entry;
  entry.modified = info.lastModified();
  entry.drawing.reset(LoadDrawingFile(key, cFileLocation(key), true, true));
  if (entry.drawing && !entry.drawing->GetLibrary())
    entry.drawing.reset();
  if (found != loaded.end()) {
    if (found->second.drawing)
      Retired().push_back(std::move(found->second.drawing));
    found->second = std::move(entry);
  } else {
    found = loaded.emplace(key, std::move(entry)).first;
  }
  return found->second.drawing ? found->second.drawing->GetLibrary() : nullptr;
}

// ---------------------------------------------------------------------------------

cDeviceDialog::cDeviceDialog(QWidget* parent, const QString& title, bool schematic)
    : cDialog(parent, title), schematic(schematic)
{
  tree = new QTreeWidget(this);
  tree->setObjectName(QStringLiteral("DeviceTree"));
  tree->setColumnCount(2);
  tree->setHeaderLabels({TR("Name"), TR("Description")});
  tree->setRootIsDecorated(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  GetContentLayout()->addWidget(tree, 1);
  connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item && item->parent())
      accept();
  });
  SetDialogName(schematic ? QStringLiteral("Add.Sch") : QStringLiteral("Add.Brd"), QSize(1028, 720));
}

cDeviceDialog::cDeviceDialog(QWidget* parent, const QString& title, eImportKind kind)
    : cDeviceDialog(parent, title, kind == ImportDeviceSets)
{
  importKind = kind;
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SetDialogName(QStringLiteral("Import.%1").arg(int(kind)), QSize(1028, 720));
}

cDeviceDialog::~cDeviceDialog()
{
  using namespace DeviceDialogDetail;
  if (BoardInstance() == this)
    BoardInstance() = nullptr;
  if (SchematicInstance() == this)
    SchematicInstance() = nullptr;
}

std::vector<cDeviceDialog::tRow> cDeviceDialog::CollectRows(const QString& libraryText) const
{
  std::vector<tRow> result;
  for (const QString& path : GetLibraryFilesInUse()) {
    if (!DeviceDialogDetail::MatchesLibrary(libraryText, path))
      continue;
    oLibrary* library = GetLoadedLibrary(path);
    if (!library)
      continue;
    if (importKind == ImportPackages3d || importKind == ImportSymbols) {
      if (importKind == ImportPackages3d)
        for (oPackage3d* package3d : library->GetPackages3d()) {
          tRow row;
          row.library = library;
          row.package3d = package3d;
          row.name = package3d->GetName();
          result.push_back(row);
        }
      else
        for (oSymbol* symbol : library->GetSymbols()) {
          tRow row;
          row.library = library;
          row.name = symbol->GetName();
          result.push_back(row);
        }
    } else if (schematic) {
      for (oDeviceSet* set : library->GetDeviceSets())
        for (oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices())) {
          for (const QString& technology : device->GetTechnologies()) {
            tRow row;
            row.library = library;
            row.device = device;
            row.technology = technology;
            row.name = device->GetFullName(technology, false);
            result.push_back(row);
          }
        }
    } else {
      for (oPackage* package : library->GetPackages()) {
        tRow row;
        row.library = library;
        row.package = package;
        row.name = package->GetName();
        result.push_back(row);
      }
    }
  }
  return result;
}

void cDeviceDialog::RebuildTree()
{
  tree->clear();
  rows = CollectRows(QString());
  QTreeWidgetItem* libraryItem = nullptr;
  const oLibrary* last = nullptr;
  for (size_t i = 0; i < rows.size(); ++i) {
    const tRow& row = rows[i];
    if (row.library != last) {
      last = row.library;
      const oDrawing* drawing = row.library->GetOwnerDrawing();
      libraryItem = new QTreeWidgetItem(tree);
      libraryItem->setText(0, drawing ? QFileInfo(drawing->GetFilePath()).fileName() : row.library->GetName());
      libraryItem->setText(1, row.library->GetDescription());
    }
    auto* item = new QTreeWidgetItem(libraryItem);
    item->setText(0, row.name);
    if (row.device)
      item->setText(1, row.device->GetDeviceSet() ? row.device->GetDeviceSet()->GetDescription() : QString());
    else if (row.package)
      item->setText(1, row.package->GetDescription());
    else if (row.package3d)
      item->setText(1, row.package3d->GetDescription());
    item->setData(0, Qt::UserRole, int(i));
  }
  tree->expandAll();
  tree->header()->resizeSections(QHeaderView::ResizeToContents);
}

int cDeviceDialog::SelectByName(const QString& name, const QString& package3d)
{
  using namespace DeviceDialogDetail;
  const int at = name.indexOf(QLatin1Char('@'));
  const QString pattern = at < 0 ? name : name.left(at);
  const QString library = at < 0 ? QString() : name.mid(at + 1);
  if (pattern.isEmpty())
    return -1;
  int count = 0;
  for (tRow& row : CollectRows(library)) {
    if (!MatchesPattern(pattern, row.name))
      continue;
    if (!package3d.isEmpty()) {
      const QList<oPackage3d*> candidates =
        row.device ? row.device->GetPackages3d() : row.library->GetPackages3dOfPackage(row.package);
      row.package3d = FindNamed3d(candidates, package3d);
      if (!row.package3d)
        continue;
    }
    if (++count == 1)
      selection = row;
  }
  hasSelection = count == 1;
  return count;
}

bool cDeviceDialog::Exec(const QPoint& position)
{
  RebuildTree();
  tree->setFocus();
  return Execute(position);
}

void cDeviceDialog::accept()
{
  if (importKind) {
    chosen.clear();
    for (QTreeWidgetItem* item : tree->selectedItems()) {
      const QVariant index = item->data(0, Qt::UserRole);
      if (!index.isValid() || index.toInt() < 0 || index.toInt() >= int(rows.size()))
        continue;
      const tRow& row = rows[size_t(index.toInt())];
      const oDrawing* drawing = row.library->GetOwnerDrawing();
      // A device set is imported whole, whichever of its variants was chosen.
      const QString name =
        row.device && row.device->GetDeviceSet() ? row.device->GetDeviceSet()->GetName() : row.name;
      chosen.insert(name, drawing ? drawing->GetFilePath() : row.library->GetName());
    }
    if (chosen.isEmpty()) {
      static const char* const kinds[] = {"", "Devices", "Footprints", "Symbols"};
      ShowError(TR("No valid assets have been selected. %1 required.")
                  .arg(importKind == ImportPackages3d ? TR("3D packages") : TR(kinds[importKind])));
      return;
    }
    cDialog::accept();
    return;
  }
  QTreeWidgetItem* item = tree->currentItem();
  const QVariant index = item ? item->data(0, Qt::UserRole) : QVariant();
  if (!index.isValid() || index.toInt() < 0 || index.toInt() >= int(rows.size())) {
    ShowError(TR("No valid assets have been selected. %1 required.").arg(TR("Footprints")));
    return;
  }
  const tRow previous = selection;
  const bool hadSelection = hasSelection;
  selection = rows[size_t(index.toInt())];
  hasSelection = true;
  bool accepted = true;
  emit AcceptSelection(accepted);
  if (!accepted) {
    selection = previous;
    hasSelection = hadSelection;
    return;
  }
  cDialog::accept();
}

oDevice* cDeviceDialog::GetSelectedDevice(QString* technology, oPackage3d** package3d) const
{
  if (!hasSelection || !selection.device)
    return nullptr;
  if (technology)
    *technology = selection.technology;
  if (package3d)
    *package3d = selection.package3d;
  return selection.device;
}

oPackage* cDeviceDialog::GetSelectedPackage(oPackage3d** package3d) const
{
  if (!hasSelection || !selection.package || schematic)
    return nullptr;
  if (package3d)
    *package3d = selection.package3d;
  return selection.package;
}

namespace DeviceDialogDetail {

cDeviceDialog* Fetch(QPointer<cDeviceDialog>& instance, QWidget* parent, const QString& title, bool schematic)
{
  if (instance)
    instance->setWindowTitle(title);
  else
    instance = new cDeviceDialog(parent, title, schematic);
  if (instance->parentWidget() != parent)
    instance->setParent(parent, instance->windowFlags());
  return instance;
}

} // namespace DeviceDialogDetail

cDeviceDialog* GetBoardDeviceDialog(QWidget* parent, const QString& title)
{
  return DeviceDialogDetail::Fetch(DeviceDialogDetail::BoardInstance(), parent, title, false);
}

cDeviceDialog* GetSchematicDeviceDialog(QWidget* parent, const QString& title)
{
  return DeviceDialogDetail::Fetch(DeviceDialogDetail::SchematicInstance(), parent, title, true);
}

void DeleteSharedDeviceDialogs()
{
  delete DeviceDialogDetail::BoardInstance().data();
  delete DeviceDialogDetail::SchematicInstance().data();
}

QString SearchHelpText(bool devices)
{
  if (devices)
    return TR("<i>Search pattern</i> can be one or more words, separated by blanks. These words are searched case "
              "insensitively in the device names and descriptions (if <i>Description</i> is checked), and must "
              "<u>all</u> match.<p>The wildcard character '*' matches any number of non-whitespace characters, while "
              "'?' matches exactly <u>one</u> of these characters.<p>If <i>Pads</i> is checked, devices that contain "
              "PADs will be included in the search.<p>If <i>Smds</i> is checked, devices that contain SMDs will be "
              "included in the search.<p>If attribute search patterns 'name=value' (e.g.: tolerance=5%) are given, "
              "these patterns have to match additionally. An attribute search pattern without the character '=' is "
              "searched in the attribute names and values.<p>To find all NAND devices from the 74xx series, enter: "
              "<tt>74* nand</tt>");
  return TR("<i>Search pattern</i> can be one or more words, separated by blanks. These words are searched case "
            "insensitively in the package names and descriptions (if <i>Description</i> is checked), and must "
            "<u>all</u> match.<p>The wildcard character '*' matches any number of non-whitespace characters, while "
            "'?' matches exactly <u>one</u> of these characters.<p>If <i>Pads</i> is checked, packages that contain "
            "PADs will be included in the search.<p>If <i>Smds</i> is checked, packages that contain SMDs will be "
            "included in the search.<p>For example, to find all QFP packages enter: <tt>QFP*</tt>");
}

int PickLibrary(const QList<cLibraryUniqueIdentifier>& locations, QWidget* parent, const QString& title,
                const QString& text, cLibraryUniqueIdentifier& location)
{
  if (locations.isEmpty())
    return 0;
  if (locations.size() == 1) {
    location = locations.first();
    return 1;
  }
  QStringList lines;
  for (const cLibraryUniqueIdentifier& candidate : locations)
    lines << candidate.GetBaseName() + QStringLiteral(" (") + candidate.GetId() + QLatin1Char(')');
  cPromptListDialog dialog(parent, title, text, lines, 0);
  if (!dialog.Execute() || dialog.GetCurrentRow() < 0)
    return -1;
  location = locations.at(dialog.GetCurrentRow());
  return 1;
}

// ---------------------------------------------------------------------------------
// Managed-library records

namespace ManagedRecordDetail {

const char* const RecordPrefix = "Lbr.Managed.";

QString Prefix()
{
  return QString::fromLatin1(RecordPrefix);
}

QString RecordKey(int number, const char* field)
{
  return QStringLiteral("%1%2.%3").arg(Prefix()).arg(number).arg(QLatin1String(field));
}

QString FolderNameKey(int folderId)
{
  return QStringLiteral("Lbr.Folder.%1.name").arg(folderId);
}

// The last record number considered in this run; new records are numbered above it.
int& LastRecordNumber()
{
  static int number = 0;
  return number;
}

// A name from the service becomes one component below the managed-library folder and
// never a way out of it.
bool IsPlainComponent(const QString& name)
{
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace ManagedRecordDetail

QString GetManagedLibraryDirectory()
{
  const QString environment = GetDevEnvironment();
  QString folder = GetAppDataDirectory();
  if (!environment.isNull())
    folder += QLatin1Char('/') + environment;
  folder += QStringLiteral("/lbr");
  QDir().mkpath(folder);
  return folder;
}

bool IsInManagedLibraryDirectory(const QString& path)
{
  return ToSlashes(ExpandPathVariables(path).toLower()).startsWith(ToSlashes(GetManagedLibraryDirectory().toLower()));
}

bool IsFolderInsideManagedLibraryDirectory(const QString& folder)
{
  const auto parts = [](const QString& path) {
    return QDir::cleanPath(ToSlashes(ExpandPathVariables(path)).toLower()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  };
  const QStringList managed = parts(GetManagedLibraryDirectory());
  const QStringList inner = parts(folder);
  if (managed.isEmpty() || inner.size() <= managed.size())
    return false;
  return std::equal(managed.begin(), managed.end(), inner.begin());
}

void MigrateManagedLibrarySettings()
{
  using namespace ManagedRecordDetail;
  cSettingsStore& store = GetDefaultSettingsStore();
  if (store.Read(GetManagedLibraryDirectory() + QStringLiteral("/libraries.rc")) || !GetDevEnvironment().isNull())
    return;
  const QString prefix = Prefix();
  const QStringList mainKeys = KelvoRc.GetList(prefix);
  if (mainKeys.isEmpty()) {
    cSettingsStore earlier(true);
    earlier.Read(GetUserSettingsFileName());
    for (const QString& key : earlier.GetList(prefix))
      store.Set(prefix + key, earlier.GetString(prefix + key));
  } else {
    for (const QString& key : mainKeys)
      store.Set(prefix + key, KelvoRc.GetString(prefix + key));
    KelvoRc.RemoveWithPrefix(prefix);
  }
  store.Save();
}

int FindManagedRecordIndex(const QString& urn)
{
  using namespace ManagedRecordDetail;
  cSettingsStore& store = GetDefaultSettingsStore();
  for (const QString& key : store.GetList(Prefix())) {
    if (!key.endsWith(QLatin1String(".urn")) || store.GetString(Prefix() + key) != urn)
      continue;
    const int number = key.section(QLatin1Char('.'), 0, 0).toInt();
    if (number != 0)
      return number;
  }
  return -1;
}

void RemoveManagedRecord(const QString& urn)
{
  const int number = FindManagedRecordIndex(urn);
  if (number < 0)
    return;
  cSettingsStore& store = GetDefaultSettingsStore();
  store.RemoveWithPrefix(QStringLiteral("%1%2.").arg(ManagedRecordDetail::Prefix()).arg(number));
  store.Save();
}

void ResetManagedRecordNumbers()
{
  ManagedRecordDetail::LastRecordNumber() = 0;
}

bool StoreDownloadedLibrary(const QByteArray& data, const QString& urn, int version, bool hasUrns, const QString& name,
                            const QString& author, const QString& userId, QString& path, int folderId,
                            QString& error)
{
  using namespace ManagedRecordDetail;
  const QString root = GetManagedLibraryDirectory();
  const QString folderName = UrnToFolderName(urn);
  if (!IsPlainComponent(folderName) || !QDir(root).mkpath(folderName)) {
    error = QStringLiteral("Error creating sub-directory %1 in %2").arg(folderName, root);
    return false;
  }
  const QString fileName =
    name.endsWith(QLatin1String(".lbr"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".lbr");
  if (!IsPlainComponent(fileName)) {
    error = QStringLiteral("Error creating download file %1").arg(fileName);
    return false;
  }
  QFile file(root + QLatin1Char('/') + folderName + QLatin1Char('/') + fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error = QStringLiteral("Error creating download file %1").arg(file.fileName());
    return false;
  }
  if (file.write(data) != data.size()) {
    file.close();
    error = QStringLiteral("Error writing download file %1").arg(file.fileName());
    return false;
  }
  path = file.fileName();
  file.close();
  cSettingsStore& store = GetDefaultSettingsStore();
  int number = FindManagedRecordIndex(urn);
  if (number < 0) {
    number = LastRecordNumber();
    do
      ++number;
    while (!store.GetList(QStringLiteral("%1%2.").arg(Prefix()).arg(number)).isEmpty());
    LastRecordNumber() = number;
  }
  store.Set(RecordKey(number, "urn"), urn);
  store.Set(RecordKey(number, "name"), name);
  store.Set(RecordKey(number, "path"), path);
  store.Set(RecordKey(number, "author"), author);
  if (!userId.isEmpty())
    store.Set(RecordKey(number, "user_id"), userId);
  store.SetInt(RecordKey(number, "version"), version);
  store.SetInt(RecordKey(number, "modified"), 0);
  store.SetInt(RecordKey(number, "has_urns"), hasUrns ? 1 : 0);
  if (folderId > 0)
    store.SetInt(RecordKey(number, "folder_id"), folderId);
  return true;
}

bool cLbrTocLibrary::InstallDownload(const QByteArray& data, int version, bool hasUrns, bool modified,
                                     const QString& name, const QString& author, const QString& userId,
                                     const QString& description, int folderId, QString& error)
{
  QString path = localPath;
  if (!StoreDownloadedLibrary(data, location.GetUrn(), version, hasUrns, name, author, userId, path, folderId, error))
    return false;
  // A merged copy holds the user's edits: its record says so, or the next start would
  // take it for a plain download and a later update would replace the edits unasked.
  if (modified)
    GetDefaultSettingsStore().SetInt(
      ManagedRecordDetail::RecordKey(FindManagedRecordIndex(location.GetUrn()), "modified"), 1);
  GetDefaultSettingsStore().Save();
  downloaded = true;
  updateAvailable = false;
  localPath = path;
  normalizedLocalPath = ToSlashes(path.toLower());
  location = cLibraryUniqueIdentifier(location.GetUrn(), version, modified ? 1 : 0, name);
  this->name = name;
  this->author = author;
  ownerId = userId;
  this->description = description;
  this->hasUrns = hasUrns;
  toc->CheckDuplicateName(this);
  Refresh();
  if (inUse)
    UseLibraryLocation(true, location);
  return true;
}

void cLbrToc::LoadManagedLibraries()
{
  using namespace ManagedRecordDetail;
  cSettingsStore& store = GetDefaultSettingsStore();
  const QStringList keys = store.GetList(Prefix());
  for (const QString& key : keys) {
    if (!key.endsWith(QLatin1String(".urn")))
      continue;
    const QString record = Prefix() + key.left(key.size() - 4);
    const QString urn = store.GetString(record + QStringLiteral(".urn"));
    const int version = store.GetInt(record + QStringLiteral(".version"), -1, true);
    const int modified = store.GetInt(record + QStringLiteral(".modified"), 0, true);
    const QString name = store.GetString(record + QStringLiteral(".name"));
    const QString author = store.GetString(record + QStringLiteral(".author"));
    const QString userId = store.GetString(record + QStringLiteral(".user_id"));
    const QString path = store.GetString(record + QStringLiteral(".path"));
    const bool hasUrns = store.GetInt(record + QStringLiteral(".has_urns"), 0, true) != 0;
    const int folderId = store.GetInt(record + QStringLiteral(".folder_id"), -2, false);
    const cLibraryUniqueIdentifier location(urn, version, modified, name);
    QString folderName = store.GetString(FolderNameKey(folderId));
    if (folderName.isEmpty())
      folderName = TR("Unknown Managed Folder");
    cLbrTocLibrary* library = FindLibrary(location);
    if (library) {
      library->Refresh();
    } else {
      library = Append(new cLbrTocLibrary(this, location, false));
      library->name = name;
      library->author = author;
      library->ownerId = userId;
      library->localPath = path;
      library->normalizedLocalPath = ToSlashes(path.toLower());
      library->downloaded = true;
      library->hasUrns = hasUrns;
      library->folderName = folderName;
      library->folderId = folderId;
    }
    library->inUse = true;
  }
}

void MarkManagedLibraryModified(const QString& path)
{
  for (cLbrTocLibrary* library : cLbrToc::Instance().GetLibraries()) {
    if (!library->location.IsManaged() || ComparePaths(library->localPath, path) != 0)
      continue;
    library->location.flag = 1;
    const int number = FindManagedRecordIndex(library->location.GetUrn());
    cSettingsStore& store = GetDefaultSettingsStore();
    if (number >= 0)
      store.SetInt(ManagedRecordDetail::RecordKey(number, "modified"), 1);
    store.Save();
    return;
  }
}

bool GetOnlyShowLocalLibraries()
{
  return KelvoRc.GetInt(QStringLiteral("Option.OnlyShowLocalLibraries"), 0, true) != 0;
}

void SetOnlyShowLocalLibraries(bool on)
{
  KelvoRc.SetInt(QStringLiteral("Option.OnlyShowLocalLibraries"), on ? 1 : 0);
  KelvoRc.Save();
}

// ---------------------------------------------------------------------------------
// The managed-library list of the library service

int ParseManagedLibraryJson(const QJsonObject& object, QString& id, QString& name, QString& userName, QString& userId,
                            QString& summary, QString& description, QString& folderName, int& folderId)
{
  id = LibraryServiceText(object.value(QLatin1String("id")));
  name = object.value(QLatin1String("name")).toString();
  userName = object.value(QLatin1String("user_name")).toString();
  userId = LibraryServiceText(object.value(QLatin1String("user_id")));
  summary = object.value(QLatin1String("summary")).toString();
  description = object.value(QLatin1String("description")).toString();
  const QJsonValue hub = object.value(QLatin1String("hub"));
  if (hub.isUndefined() || hub.isNull()) {
    folderId = -2;
    folderName = TR("Unknown Managed Folder");
  } else {
    folderId = LibraryServiceText(hub).toInt();
    folderName = object.contains(QLatin1String("hub_name")) ? object.value(QLatin1String("hub_name")).toString()
                                                             : QString::number(folderId);
  }
  const QJsonArray points = object.value(QLatin1String("save_points")).toArray();
  for (int i = points.size() - 1; i >= 0; --i) {
    const QJsonObject point = points.at(i).toObject();
    const QJsonValue version = point.value(QLatin1String("version"));
    if (point.value(QLatin1String("type")).toString() != QLatin1String("savedSnapshot") || !version.isDouble())
      continue;
    const double number = version.toDouble();
    if (number == double(int(number)))
      return int(number);
  }
  return -1;
}

void cLbrToc::StartLibraryListDownload()
{
  serverLibraries.clear();
  RequestLibraryListPage(0);
}

void cLbrToc::RequestLibraryListPage(int start)
{
  QNetworkReply* reply = cContentServer::Instance().GetLibraryList(start);
  connect(reply, &QNetworkReply::finished, this, &cLbrToc::ProcessLibraryList);
}

void cLbrToc::ProcessLibraryList()
{
  auto* reply = qobject_cast<QNetworkReply*>(sender());
  if (!reply)
    return;
  reply->deleteLater();
  if (reply->error() != QNetworkReply::NoError) {
    emit DownloadLibraryListFail(reply->errorString());
    return;
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
  const QJsonObject page = document.object();
  if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
      !page.value(QLatin1String("results")).isArray()) {
    emit DownloadLibraryListFail(TR("Invalid content"));
    return;
  }
  for (const QJsonValue& library : page.value(QLatin1String("results")).toArray())
    UpdateManagedLibraryFromJson(library.toObject(), true);
  const QJsonValue start = page.value(QLatin1String("start"));
  const QJsonValue rows = page.value(QLatin1String("rows"));
  const QJsonValue total = page.value(QLatin1String("numberOfResults"));
  if (!start.isDouble() || !rows.isDouble() || !total.isDouble()) {
    emit DownloadLibraryListFail(TR("Invalid content"));
    return;
  }
  const qint64 received = qint64(start.toDouble()) + qint64(rows.toDouble());
  const qint64 count = qint64(total.toDouble());
  // A page that brings nothing before the end would be asked for again and again.
  if (rows.toDouble() <= 0 && received < count) {
    emit DownloadLibraryListFail(TR("Invalid content"));
    return;
  }
  emit DownloadLibraryListProgress(received, count);
  if (received < count) {
    RequestLibraryListPage(int(received));
    return;
  }
  const QStringList removed = CollectRemovedLibraries();
  if (!removed.isEmpty())
    emit DownloadLibraryListRemovedUrn(removed);
  emit DownloadLibraryListSuccess();
}

void cLbrToc::UpdateManagedLibraryFromJson(const QJsonObject& object, bool listed)
{
  QString id, name, userName, userId, summary, description, folderName;
  int folderId = -2;
  const int version =
    ParseManagedLibraryJson(object, id, name, userName, userId, summary, description, folderName, folderId);
  if (version < 0)
    return;
  AddOrUpdateManagedLibrary(id, version, name, userName, userId, summary, description, folderName, folderId);
  if (listed)
    serverLibraries.push_back(cLibraryUniqueIdentifier(BuildLibraryUrn(id), version, 0, name));
}

void cLbrToc::AddOrUpdateManagedLibrary(const QString& id, int version, const QString& name, const QString& userName,
                                        const QString& userId, const QString& summary, const QString& description,
                                        const QString& folderName, int folderId)
{
  using namespace ManagedRecordDetail;
  const QString urn = BuildLibraryUrn(id);
  const cLibraryUniqueIdentifier location(urn, version, 0, name);
  cLbrTocLibrary* library = FindLibrary(location);
  if (!library) {
    library = Append(new cLbrTocLibrary(this, location, false));
    library->inUse = false;
  }
  library->folderId = folderId;
  library->folderName = folderName;
  cSettingsStore& store = GetDefaultSettingsStore();
  if (folderId != -2)
    store.Set(FolderNameKey(folderId), folderName);
  if (!library->downloaded) {
    library->location.number = version;
    library->location.baseName = name;
    library->name = name;
    library->description = summary + QLatin1Char('\n') + description;
    library->author = userName;
    library->ownerId = userId;
    CheckDuplicateName(library);
  } else if (library->NeedsUpdate(version)) {
    library->updateAvailable = true;
  }
  const int number = FindManagedRecordIndex(urn);
  if (number > 0)
    store.SetInt(RecordKey(number, "folder_id"), folderId);
}

QStringList cLbrToc::CollectRemovedLibraries()
{
  QStringList removed;
  for (int i = 0; i < libraries.size();) {
    cLbrTocLibrary* library = libraries.at(i);
    const bool listed = std::find(serverLibraries.begin(), serverLibraries.end(), library->location) !=
                        serverLibraries.end();
    if (!library->location.IsManaged() || listed) {
      ++i;
      continue;
    }
    if (library->downloaded) {
      library->updateAvailable = false;
      ++i;
      continue;
    }
    removed << QStringLiteral("%1 (%2)").arg(library->name, library->location.GetUrn());
    Remove(library, true);
  }
  return removed;
}

void cLbrToc::CompleteFolderIds()
{
  using namespace ManagedRecordDetail;
  if (!cWebAPI::Instance().IsSignedIn())
    return;
  cSettingsStore& store = GetDefaultSettingsStore();
  static const QRegularExpression urnKey(QStringLiteral(".*\\.urn"));
  QStringList ids;
  for (const QString& key : store.GetList(Prefix())) {
    if (!urnKey.match(key).hasMatch())
      continue;
    const QString record = Prefix() + QString(key).remove(QStringLiteral(".urn"));
    if (store.GetInt(record + QStringLiteral(".folder_id"), -2, false) == -2)
      ids << SplitAssetIdFromUrn(store.GetString(record + QStringLiteral(".urn")));
  }
  if (!ids.isEmpty())
    RequestLibraryDetails(ids);
}

void cLbrToc::RequestLibraryDetails(const QStringList& ids)
{
  auto* request = new cDownloadAssetList(QStringLiteral("libraries"), ids);
  connect(request, &cDownloadAssetList::Success, this, &cLbrToc::ProcessLibraryUpdates);
  connect(request, &cDownloadAssetList::Fail, request, &QObject::deleteLater);
  request->Start();
}

void cLbrToc::ProcessLibraryUpdates()
{
  auto* request = qobject_cast<cDownloadAssetList*>(sender());
  if (!request)
    return;
  request->deleteLater();
  const QJsonObject answer = QJsonDocument::fromJson(request->GetResult().toByteArray()).object();
  for (const QJsonValue& library : answer)
    UpdateManagedLibraryFromJson(library.toObject(), false);
}

cManagedLibraryDeleter::cManagedLibraryDeleter(const cLibraryUniqueIdentifier& location, QObject* parent)
    : QObject(parent), location(location)
{
}

void cManagedLibraryDeleter::DeleteFromServer()
{
  const QUrl url(cContentServer::Instance().GetAddress() + QStringLiteral("/libraries/") +
                 QString::fromLatin1(QUrl::toPercentEncoding(SplitAssetIdFromUrn(location.GetUrn()))));
  QNetworkReply* reply = cContentServer::Instance().Delete(url);
  connect(reply, &QNetworkReply::finished, this, &cManagedLibraryDeleter::DeleteFinished);
}

void cManagedLibraryDeleter::DeleteFinished()
{
  auto* reply = qobject_cast<QNetworkReply*>(sender());
  if (!reply)
    return;
  reply->deleteLater();
  if (reply->error() != QNetworkReply::NoError) {
    emit LibraryDeleteFailed(reply->errorString());
    return;
  }
  DeleteLocalCopy();
  DropLibrary(location, false);
  emit LibraryDeleted();
}

void cManagedLibraryDeleter::DeleteLocalCopy()
{
  const QString path = GetLocationFilePath(location);
  if (FindManagedRecordIndex(location.GetUrn()) < 0)
    return;
  RemoveManagedRecord(location.GetUrn());
  // Records are a file the user may edit: only a copy's own folder inside the
  // managed-library folder goes, never that folder itself with every other library
  // and the records, nor anything outside it.
  const QString folder = QFileInfo(path).absolutePath();
  if (path.isEmpty() || !IsFolderInsideManagedLibraryDirectory(folder))
    return;
  QDir(folder).removeRecursively();
  DropLibrary(location, true);
}
