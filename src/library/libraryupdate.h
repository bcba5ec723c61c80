// The check for a newer version of a managed library: asks the library service for the
// library's record and offers the latest saved version when it is newer than the one
// of the file location.
#pragma once

#include "filelocation.h"
#include "operations/async/networktransaction.h"

#include <QObject>
#include <QString>

#include <memory>

class cDownloadAssetList;

class cLibraryUpdate : public QObject {
  Q_OBJECT
public:
  explicit cLibraryUpdate(const cFileLocation& location, QObject* parent = nullptr);
  ~cLibraryUpdate() override;
  void Execute();
  const cFileLocation& GetFileLocation() const { return location; }
  // What the check found: the latest saved version, -1 before an answer.
  int GetLatestVersion() const { return latestVersion; }

signals:
  void UpdateAvailable(int version);
  void Fail(const QString& error);
  // No newer version: the check ends without an offer.
  void Canceled();

private:
  cFileLocation location;
  std::unique_ptr<cDownloadAssetList> request;
  int latestVersion = -1;
};

// Moves the local library file a managed library was made from into the archive folder
// of the user's data, under a name no file there has yet. Failing to archive is no
// failure of the operation: the result text tells the user where the file is.
class cLibraryArchivate : public cTransaction {
  Q_OBJECT
public:
  cLibraryArchivate(const QString& libraryPath, bool archive);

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
