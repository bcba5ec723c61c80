// The check for a newer version of a managed library: asks the library service for the
// library's record and offers the latest saved version when it is newer than the one
// of the file location.
#pragma once

#include "filelocation.h"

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
