#include "library/librarydialogs.h"

#include "kelvoassert.h"
#include "library/lbrtoc.h"

#include <QListWidget>
#include <QListWidgetItem>
#include <QVBoxLayout>

namespace {

// The libraries with a local file.
QList<cLibraryUniqueIdentifier> AvailableLibraries()
{
  QList<cLibraryUniqueIdentifier> found;
  for (const cLbrTocLibrary* library : cLbrToc::Instance().GetLibraries())
    if (library->IsAvailable())
      found << library->location;
  return found;
}

} // namespace

cListLibrariesDialog::cListLibrariesDialog(QWidget* parent, const QString& title)
    : cDialog(parent, title), list(new QListWidget(this)), entries(AvailableLibraries())
{
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setMinimumWidth(480);
  for (const cFileLocation& location : entries)
    list->addItem(location.GetDisplayText());
  GetContentLayout()->addWidget(list);
}

bool cListLibrariesDialog::GetSelectedLibraries(QList<cFileLocation>& locations) const
{
  locations.clear();
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected())
      locations << entries.at(row);
  return !locations.isEmpty();
}

cManageLibrariesDialog::cManageLibrariesDialog(QWidget* parent)
    : cDialog(parent, TR("Library Manager")), list(new QListWidget(this))
{
  // Room for the paths, which tell libraries of one name apart.
  list->setMinimumWidth(480);
  GetContentLayout()->addWidget(list);
}

void cManageLibrariesDialog::Fill()
{
  list->clear();
  entries = GetAllLibraryLocations();
  for (const cFileLocation& location : entries) {
    auto* item = new QListWidgetItem(location.GetDisplayText(), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(IsLibraryInUse(location) ? Qt::Checked : Qt::Unchecked);
  }
}

cManageLibrariesDialog::cManageLibrariesDialog(bool showDownload, bool showUpdate, QWidget* parent)
    : cManageLibrariesDialog(parent)
{
  this->showDownload = showDownload;
  this->showUpdate = showUpdate;
}

bool cManageLibrariesDialog::Exec(const QPoint& position)
{
  Fill();
  if (!Execute(position))
    return false;
  for (int row = 0; row < list->count(); ++row) {
    const bool use = list->item(row)->checkState() == Qt::Checked;
    if (use != IsLibraryInUse(entries.at(row)))
      UseLibraryLocation(use, entries.at(row));
  }
  return true;
}
