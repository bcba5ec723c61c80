#include "library/u_lbr.h"

#include "directories.h"
#include "filelocation.h"
#include "files.h"
#include "kelvoassert.h"
#include "library/librariesinuse.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_libraryasset.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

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

void ResetSharedDeviceDialogLists()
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
