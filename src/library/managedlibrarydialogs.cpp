#include "library/managedlibrarydialogs.h"

#include "kelvoassert.h"

#include "library/libraryupdate.h"
#include "messages.h"

namespace ManagedLibraryDialogs {

cCreateManagedLibraryDialog::tHandler& CreateHandler()
{
  static cCreateManagedLibraryDialog::tHandler handler;
  return handler;
}

cUpdateManagedLibraryDialog::tHandler& UpdateHandler()
{
  static cUpdateManagedLibraryDialog::tHandler handler;
  return handler;
}

bool Unavailable()
{
  ShowError(TR("Managed libraries are made and updated with the library service, which this version of the "
               "program cannot reach yet."));
  return false;
}

} // namespace ManagedLibraryDialogs

using namespace ManagedLibraryDialogs;

// ---- cCreateManagedLibraryDialog ----

cCreateManagedLibraryDialog::cCreateManagedLibraryDialog(const QString& fileName, const QString& urn,
                                                         int folderIdToHide, QWidget* parent)
  : QDialog(parent, Qt::Dialog), fileName(fileName), urn(urn), folderIdToHide(folderIdToHide)
{
  setWindowTitle(TR("Create Managed Library"));
}

bool cCreateManagedLibraryDialog::Run(const QPoint& position)
{
  if (position.x() >= 0 && position.y() >= 0)
    move(position);
  if (const tHandler handler = CreateHandler())
    return handler(*this);
  return Unavailable();
}

void cCreateManagedLibraryDialog::Complete(const QString& oldFileName, const QString& newFileName,
                                           const cFileLocation& location) const
{
  if (completion)
    completion(oldFileName, newFileName, location);
}

cCreateManagedLibraryDialog::tHandler cCreateManagedLibraryDialog::SetHandler(tHandler handler)
{
  tHandler previous = std::move(CreateHandler());
  CreateHandler() = std::move(handler);
  return previous;
}

// ---- cUpdateManagedLibraryDialog ----

cUpdateManagedLibraryDialog::cUpdateManagedLibraryDialog(const cFileLocation& location, int mode, QWidget* parent)
  : QDialog(parent, Qt::Dialog), location(location), mode(mode)
{
  setWindowTitle(mode == Revert ? TR("Revert Managed Library") : TR("Update Managed Library"));
}

cUpdateManagedLibraryDialog::cUpdateManagedLibraryDialog(cLibraryUpdate* update, int version, QWidget* parent)
  : QDialog(parent, Qt::Dialog), location(update ? update->GetFileLocation() : cFileLocation()), update(update),
    offeredVersion(version)
{
  setWindowTitle(TR("Update Managed Library"));
}

bool cUpdateManagedLibraryDialog::Run(const QPoint& position)
{
  if (position.x() >= 0 && position.y() >= 0)
    move(position);
  if (const tHandler handler = UpdateHandler())
    return handler(*this);
  return Unavailable();
}

void cUpdateManagedLibraryDialog::SetOutcome(bool isDone, bool isFailed, const QString& fileName,
                                             const cFileLocation& location)
{
  done = isDone;
  failed = isFailed;
  resultFileName = fileName;
  resultLocation = location;
}

void cUpdateManagedLibraryDialog::LibraryMergeFinished(oDrawing* drawing)
{
  mergeAnswer = 1;
  mergedDrawing = drawing;
}

void cUpdateManagedLibraryDialog::LibraryMergeCancelled()
{
  mergeAnswer = 0;
  mergedDrawing = nullptr;
}

cUpdateManagedLibraryDialog::tHandler cUpdateManagedLibraryDialog::SetHandler(tHandler handler)
{
  tHandler previous = std::move(UpdateHandler());
  UpdateHandler() = std::move(handler);
  return previous;
}
