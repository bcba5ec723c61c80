#include "library/libraryupdate.h"

#include "directories.h"
#include "files.h"
#include "operations/async/libraryassets.h"
#include "kelvoassert.h"
#include "UI/textwindow.h"
#include "urns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

cLibraryUpdate::cLibraryUpdate(const cFileLocation& location, QObject* parent) : QObject(parent), location(location)
{
}

cLibraryUpdate::~cLibraryUpdate() = default;

void cLibraryUpdate::Execute()
{
  request = std::make_unique<cDownloadAssetList>(QStringLiteral("library"),
                                                 QStringList{SplitAssetIdFromUrn(location.GetUrn())});
  connect(request.get(), &cTransaction::Fail, this, &cLibraryUpdate::Fail);
  connect(request.get(), &cTransaction::Success, this, [this] {
    for (const cLibraryAssetData& record : request->GetRecords())
      if (UrnsMatch(record.urn, location.GetUrn(), false))
        latestVersion = qMax(latestVersion, record.latestVersion);
    const int own = location.number >= 0 ? location.number : GetUrnVersion(location.GetUrn());
    if (latestVersion > own)
      emit UpdateAvailable(latestVersion);
    else
      emit Canceled();
  });
  request->Start();
}

cLibraryArchivate::cLibraryArchivate(const QString& libraryPath, bool archive)
    : libraryPath(libraryPath),
      archiveFolder(ExpandPathVariables(GetUserDataRoot()) + QStringLiteral("/archive/libraries")),
      archive(archive)
{
}

void cLibraryArchivate::Start()
{
  if (canceled)
    return;
  emit Step(GetWeight());
  if (archive) {
    emit Status(QStringLiteral("Archiving local library..."));
    if (QDir().mkpath(archiveFolder)) {
      const QFileInfo info(libraryPath);
      const QString base = archiveFolder + QLatin1Char('/') + info.completeBaseName();
      const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
      QString target = base + ext;
      for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n) + ext;
      if (QFile::rename(libraryPath, target)) {
        NotifyFileChanged(libraryPath);
        resultText = TR("Your original library file can now be found in <i>%1</i>").arg(target);
      } else {
        resultText = TR("Your original library file couldn't be archived and remains at its original location.");
      }
    }
  }
  emit Success();
}

void cLibraryArchivate::Cancel()
{
  if (canceled)
    return;
  canceled = true;
  emit Canceled();
}

cLibraryListDownload::cLibraryListDownload() = default;
