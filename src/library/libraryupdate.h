// The transactions that move managed libraries between the library service and this
// computer.
#pragma once

#include "filelocation.h"
#include "operations/async/networktransaction.h"

#include <QByteArray>
#include <QObject>
#include <QVariant>
#include <QString>


class QNetworkReply;
class cLbrTocLibrary;

// A managed library between the library service and this computer: asks for its
// metadata (the newest saved version and its descriptive data), downloads the library
// file of one version and installs downloaded data as the library's local copy. Alone it
// is a check for a newer version; chained with itself (SetChained) one start checks,
// downloads and installs the newest version.
class cLibraryUpdate : public cNetworkTransaction {
  Q_OBJECT
public:
  explicit cLibraryUpdate(const QString& libraryId);
  // The entry must not be null.
  explicit cLibraryUpdate(cLbrTocLibrary* entry);
  explicit cLibraryUpdate(const cLibraryUniqueIdentifier& location);
  ~cLibraryUpdate() override;

  // On: the update's own UpdateAvailable downloads that version and its
  // LibraryDownloaded installs it; off takes both connections away.
  static void SetChained(cLibraryUpdate* update, bool on);

  QVariant GetResult() override;
  const QString& GetLibraryId() const { return libraryId; }
  cLbrTocLibrary* GetEntry() const { return entry; }
  // The location it was made for; for the other constructors, the entry's once known.
  cLibraryUniqueIdentifier GetFileLocation() const;
  QString GetLibraryName() const { return libraryName; }
  QString GetAuthor() const { return author; }
  QString GetOwnerId() const { return ownerId; }
  QString GetDescription() const { return description; }
  QString GetFolderName() const { return folderName; }
  int GetFolderId() const { return folderId; }
  int GetVersion() const { return version; }

  // Started after this one succeeded by the owner that chains several; never read here.
  cLibraryUpdate* next = nullptr;

signals:
  void UpdateAvailable(int Version);
  void LibraryDownloaded(QByteArray Buf);
  void Progress(qlonglong Received, qlonglong Total);

public slots:
  void Start() override;
  void DownloadUpdate(int Version);
  void InstallLibrary(QByteArray Buf, bool LocallyModified);
  void InstallLibrary(QByteArray Buf);

private slots:
  void GetLibraryMetadataFinished();
  void GetLibraryXmlFinished();
  void GetLibraryMetadataProgress(qlonglong Received, qlonglong Total);
  void GetLibraryXmlProgress(qlonglong Received, qlonglong Total);
  void HandleNoErrorReply() override;

private:
  void Request(QNetworkReply* started, void (cLibraryUpdate::*progress)(qlonglong, qlonglong));

  QString libraryName;
  QString author;
  QString ownerId;
  QString description;
  QString folderName;
  int version = 0;
  int folderId = 0;
  void (cLibraryUpdate::*replyHandler)() = &cLibraryUpdate::GetLibraryMetadataFinished;
  QString libraryId;
  cLbrTocLibrary* entry = nullptr;
  cLibraryUniqueIdentifier location;
  QMetaObject::Connection chainedDownload;
  QMetaObject::Connection chainedInstall;
};

// Moves the local library file a managed library was made from into the archive folder
// of the user's data, under a name no file there has yet. Failing to archive is no
// failure of the operation: the result text tells the user where the file is.
class cLibraryArchivate : public cTransaction {
  Q_OBJECT
public:
  cLibraryArchivate(const QString& libraryPath, bool archive);
  // <user data root>/archive/libraries
  static QString ArchiveFolder();

public slots:
  void Start() override;
  void Cancel() override;
  QVariant GetResult() override { return resultText; }

private:
  QString libraryPath;
  QString archiveFolder;
  QString resultText;
  bool archive;
  bool canceled = false;
};

// Passes on the ending and the progress of the table of contents' download of the
// managed-library list to whoever follows this one download.
class cLibraryListDownload : public QObject {
  Q_OBJECT
public:
  cLibraryListDownload();

signals:
  void Fail(QString Message);
  void Success();
  void Progress(qlonglong Received, qlonglong Total);
};
