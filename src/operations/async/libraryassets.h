// What the library service knows of the assets of a library: the asset lists it
// answers, the monitor that asks for them again and again while a library editor
// shows the library, and the manager that brings assets to their latest version.
#pragma once

#include "operations/async/assetsids.h"
#include "webapi/assetrecords.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>

class oAny;
class oDeviceSet;
class oDrawing;
class oLibrary;
class oPackage;
class oPackage3d;
class oSymbol;

// Asks the library service again and again about the cloud assets of a library that
// the library editor shows (symbols, footprints, 3D packages and device sets with a
// URN): batch after batch of 100 through the whole library, then a pause of 30 seconds
// before the next pass, which collects the assets anew. It stops when it is deleted.
// The library must outlive the monitor.
class LibraryAssetMonitor : public QObject {
  Q_OBJECT
public:
  LibraryAssetMonitor(QObject* parent, oLibrary* library);
  ~LibraryAssetMonitor() override;

  void Start();
  // Sends the next batch, or waits for the next pass when there is none.
  void Check();
  // Appends the next batch of (asset id, kind) pairs.
  void NextBatch(QList<QPair<QString, QString>>& batch);
  void CollectAssetIds();

  // The pause between passes, after a failed batch and while the library has no cloud
  // assets; tests shorten it.
  static int PauseMs;
  static constexpr const char* TransactionKey = "LibraryAssetMonitor";

signals:
  void LibraryAssetData(const QList<cLibraryAssetData>& data);

public slots:
  void GetJsonFinished();

private:
  void CheckLater();

  int batchSize = 100;
  // The batch on its way, to be given up when the monitor goes.
  QPointer<cDownloadAssetList> running;
  QList<QPair<QString, QString>> assetIds;
  int cursor = 0;
  oLibrary* library;
};

// Brings assets of the drawing's library to the latest version the service offers
// (the asset's latest offered version): downloads a library holding that version and
// updates the asset from it in one undo step. One asset at a time; an asset already
// waiting or being updated is not asked for twice.
class cAssetUpdateManager : public QObject {
  Q_OBJECT
public:
  struct tRequested {
    // The asset's URN and the version it had when it was asked for.
    QString urn;
    int version = -1;
  };

  explicit cAssetUpdateManager(QObject* parent = nullptr);
  ~cAssetUpdateManager() override;

  void SetDrawing(oDrawing* drawing);
  oDrawing* GetDrawing() const { return drawing; }

  void UpdateDeviceSet(oDeviceSet* deviceSet);
  void UpdatePackage(oPackage* package);
  void UpdatePackage3d(oPackage3d* package3d);
  void UpdateSymbol(oSymbol* symbol);
  // Starts over: the lists are updated one after the other and AssetListUpdateFinished
  // tells when the last has been dealt with (or the updates were cancelled).
  void UpdateAssets(const QList<oSymbol*>& symbols, const QList<oPackage*>& packages,
                    const QList<oPackage3d*>& packages3d, const QList<oDeviceSet*>& deviceSets);
  const QList<tRequested>& GetRequestedAssets() const { return requested; }
  bool IsUpdating() const { return current != nullptr || !pending.empty(); }

signals:
  void NotifyUpdateInformation(const QString& info);
  void AssetUpdated(oAny* Asset);
  void AssetUpdateFailed(const QString& asset);
  void AssetListUpdateFinished();

public slots:
  // Drops what waits and what runs; the assets keep their versions.
  void CancelRunningUpdates();

private:
  struct tJob {
    QString type;
    QString urn;
    QString name;
    QString kindWord;
    int latest = -1;
  };
  class cDownload;

  void Queue(const QString& type, const QString& kindWord, const QString& urn, const QString& name, int version,
             int latest);
  void Next();
  void Downloaded();
  void Failed(const QString& error);
  void Done();
  // The asset of the job in the drawing's library, by URN without version.
  oAny* FindLocal(const QString& urn) const;

  oDrawing* drawing = nullptr;
  std::deque<tJob> pending;
  tJob job;
  std::unique_ptr<cDownload> current;
  QList<tRequested> requested;
  bool listRunning = false;
};

// The version an asset has now: its version URN's number, for a 3D package its URN's.
int GetAssetVersion(const oAny* asset);
