/*
 * Brings a managed library to this computer in two network requests, metadata first and then the
 * library file, and hands the data to the library's entry in the table of contents to install. The
 * member replyHandler says which step a finished reply belongs to, so it is set before each
 * request. The steps meet only through the signals UpdateAvailable and LibraryDownloaded, which an
 * owner may answer itself or have chained. A separate transaction moves a local library file into
 * the archive folder.
 */
#include "library/libraryupdate.h"

#include "directories.h"
#include "files.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "webapi/contentserver.h"
#include "webapi/libraryservice.h"
#include "kelvoassert.h"
#include "UI/textwindow.h"
#include "urns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrl>
#include <QStringList>

cLibraryUpdate::cLibraryUpdate(const QString& libraryId) : libraryId(libraryId)
{
  SetStatusText(TR("Downloading managed library..."));
}

cLibraryUpdate::cLibraryUpdate(cLbrTocLibrary* entry)
    : libraryId(SplitAssetIdFromUrn(entry->location.GetUrn())), entry(entry), location(entry->location)
{
  SetStatusText(TR("Downloading managed library..."));
}

// The entry may be null here; GetLibraryMetadataFinished then creates it from the service's
// answer.
cLibraryUpdate::cLibraryUpdate(const cLibraryUniqueIdentifier& location)
    : libraryId(SplitAssetIdFromUrn(location.GetUrn())), entry(cLbrToc::Instance().FindLibrary(location)),
      location(location)
{
  SetStatusText(TR("Downloading managed library..."));
}

cLibraryUpdate::~cLibraryUpdate() = default;

cLibraryUniqueIdentifier cLibraryUpdate::GetFileLocation() const
{
  if (location.IsManaged() || !entry)
    return location;
  return entry->location;
}

void cLibraryUpdate::SetChained(cLibraryUpdate* update, bool on)
{
  if (!update)
    return;
  // Old connections go first, so chaining an update twice does not download and install everything
  // twice.
  disconnect(update->chainedDownload);
  disconnect(update->chainedInstall);
  if (!on)
    return;
  update->chainedDownload =
    connect(update, &cLibraryUpdate::UpdateAvailable, update, &cLibraryUpdate::DownloadUpdate);
  update->chainedInstall = connect(update, &cLibraryUpdate::LibraryDownloaded, update,
                                   qOverload<QByteArray>(&cLibraryUpdate::InstallLibrary));
}

QVariant cLibraryUpdate::GetResult()
{
  return QVariant::fromValue(static_cast<void*>(entry));
}

void cLibraryUpdate::Request(QNetworkReply* started, void (cLibraryUpdate::*progress)(qlonglong, qlonglong))
{
  TakeRequest(started);
  if (started)
    connect(started, &QNetworkReply::downloadProgress, this, progress);
}

void cLibraryUpdate::Start()
{
  // Set anew because an earlier DownloadUpdate leaves the handler of the file step behind.
  replyHandler = &cLibraryUpdate::GetLibraryMetadataFinished;
  if (!RefuseWithoutSession())
    Request(cContentServer::Instance().GetLibrary(libraryId), &cLibraryUpdate::GetLibraryMetadataProgress);
  emit Status(GetStatusText());
}

// The metadata step fills the first 20 of 100: 512 of 1024 bytes gives 10. A total of -1 (length
// unknown) is passed on, and 0 is caught before the division.
void cLibraryUpdate::GetLibraryMetadataProgress(qlonglong Received, qlonglong Total)
{
  if (Total == -1)
    emit Progress(Received, -1);
  else if (Total == 0)
    emit Progress(20, 100);
  else
    emit Progress(Received * 20 / Total, 100);
}

// The file step fills the remaining 80, so half the file gives 20 + 40 = 60.
void cLibraryUpdate::GetLibraryXmlProgress(qlonglong Received, qlonglong Total)
{
  if (Total == -1)
    emit Progress(Received, -1);
  else if (Total == 0)
    emit Progress(100, 100);
  else
    emit Progress(20 + Received * 80 / Total, 100);
}

void cLibraryUpdate::HandleNoErrorReply()
{
  (this->*replyHandler)();
}

void cLibraryUpdate::GetLibraryMetadataFinished()
{
  const QJsonObject object = reply ? QJsonDocument::fromJson(reply->readAll()).object() : QJsonObject();
  QString id, name, userName, userId, summary, details, hubName;
  int hub = 0;
  const int newest = ParseManagedLibraryJson(object, id, name, userName, userId, summary, details, hubName, hub);
  if (newest == -1) {
    FailWith(QStringLiteral("No library version available."));
    return;
  }
  // The reply is let go before UpdateAvailable, because a chained DownloadUpdate starts the next
  // request inside that emit.
  reply = nullptr;
  if (!entry) {
    cLbrToc& toc = cLbrToc::Instance();
    toc.AddOrUpdateManagedLibrary(libraryId, newest, name, userName, userId, summary, details, hubName, hub);
    entry = toc.FindLibrary(cLibraryUniqueIdentifier(MakeLibraryUrn(libraryId), newest, 0, name));
  }
  libraryName = name;
  author = userName;
  ownerId = userId;
  description = summary + QLatin1Char('\n') + details;
  folderId = hub;
  folderName = hubName;
  // A check alone ends here without Success, and GetVersion changes only once DownloadUpdate is
  // called.
  emit UpdateAvailable(newest);
}

void cLibraryUpdate::DownloadUpdate(int Version)
{
  version = Version;
  replyHandler = &cLibraryUpdate::GetLibraryXmlFinished;
  if (RefuseWithoutSession())
    return;
  Request(cContentServer::Instance().ExportLibrary(libraryId, Version), &cLibraryUpdate::GetLibraryXmlProgress);
}

void cLibraryUpdate::GetLibraryXmlFinished()
{
  if (!reply)
    return;
  const QByteArray disposition = reply->rawHeader("Content-Disposition");
  const QByteArray lead = "attachment; filename=";
  // The file name sent by the service replaces the name from the metadata: "attachment;
  // filename=My%20Parts.lbr" gives "My Parts". Without this lead the metadata name stays.
  if (disposition.startsWith(lead))
    libraryName = StripFileExtension(GetFileNamePart(QUrl::fromPercentEncoding(disposition.mid(lead.size()))));
  const QByteArray body = reply->readAll();
  emit LibraryDownloaded(body);
}

void cLibraryUpdate::InstallLibrary(QByteArray Buf)
{
  InstallLibrary(Buf, false);
}

// Installs under the version last given to DownloadUpdate, so even merged data made elsewhere
// needs that call first. The entry is missing if the metadata step has not run for a library
// unknown to the table.
void cLibraryUpdate::InstallLibrary(QByteArray Buf, bool LocallyModified)
{
  QString error;
  if (!entry) {
    emit Fail(TR("The library %1 is not known.").arg(libraryId));
    return;
  }
  if (!entry->InstallDownload(Buf, version, true, LocallyModified, libraryName, author, ownerId, description,
                              folderId, error)) {
    emit Fail(error);
    return;
  }
  reply = nullptr;
  emit Success();
}

cLibraryArchivate::cLibraryArchivate(const QString& libraryPath, bool archive)
    : libraryPath(libraryPath), archiveFolder(ArchiveFolder()), archive(archive)
{
}

QString cLibraryArchivate::ArchiveFolder()
{
  return ExpandPathVariables(GetUserDataRoot()) + QStringLiteral("/archive/libraries");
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
      // Counts up until a name is free: with parts.lbr and parts-2.lbr present the file becomes
      // parts-3.lbr.
      for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n) + ext;
      // QFile::rename does not overwrite, so a file that appears under the target name after the
      // check makes the move fail.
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
