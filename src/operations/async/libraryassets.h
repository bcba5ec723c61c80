// What the library service knows of the assets of a library: the asset lists it
// answers, the monitor that asks for them again and again while a library editor
// shows the library, and the manager that brings assets to their latest version.
#pragma once

#include "operations/async/assetsids.h"
#include "webapi/assetrecords.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>

class QNetworkReply;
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
  void LibraryAssetData(const QList<tLibraryInfo>& data);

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

// Brings assets of the drawing's library to the latest version the library service
// offers: downloads the asset's export in that version and replaces the asset in one
// undo step. A cycle over lists of assets (symbols, footprints, 3D packages, device
// sets, in this order) takes one asset after the other; single assets may be updated
// beside it, but never the same name twice at once. Each download remembers the
// drawing it was asked for: an answer for a drawing the window no longer shows changes
// nothing and counts as failed.
class cAssetUpdateManager : public QObject {
  Q_OBJECT
public:
  // The kinds of a cycle, in its order.
  enum eKind : int { akSymbols = 0, akFootprints = 1, akPackages3d = 2, akDeviceSets = 3 };
  struct tRequested {
    // The asset's URN and the version it had when it was asked for.
    QString urn;
    int version = -1;
  };

  explicit cAssetUpdateManager(QObject* parent = nullptr);
  ~cAssetUpdateManager() override;

  // A change of drawing ends the updates under way.
  void SetDrawing(oDrawing* drawing);
  oDrawing* GetDrawing() const { return drawing; }

  // Runs a cycle over the lists of the kinds; AssetListUpdateFinished tells when the
  // last asset has been dealt with (not when there was none).
  void StartUpdate(const QHash<int, QList<oAny*>>& assets);
  void UpdateOne(oSymbol* symbol);
  void UpdateOne(oPackage* package);
  void UpdateOne(oPackage3d* package3d);
  void UpdateOne(oDeviceSet* deviceSet);
  // Asks for the sign-in and keeps a name from being updated twice at once; a refusal
  // is reported as the asset's failure.
  bool CanStart(const QString& name);

  // The URNs whose update failed in the running or last cycle.
  const QStringList& GetFailedUrns() const { return failedUrns; }
  // The assets asked for since the last cycle started.
  const QList<tRequested>& GetRequestedAssets() const { return requested; }
  bool IsUpdating() const;

signals:
  void NotifyUpdateInformation(const QString& info);
  // The object is the downloaded one: it is gone once the signal returns.
  void AssetUpdated(oAny* Asset);
  void AssetUpdateFailed(const QString& asset);
  void AssetListUpdateFinished();

public slots:
  void DownloadLibraryAssetFinished();
  // Drops what waits and what runs; the assets keep their versions.
  void CancelRunningUpdates();

private:
  void NextStep();
  void Request(int kind, const QString& urn, const QString& name, int version, int current);
  // The answer of the reply, once.
  void Finish(QNetworkReply* reply);
  void Failed(const QString& name, const QString& urn);

  bool cancelRequested = false;
  QNetworkReply* currentReply = nullptr;
  QHash<int, QList<oAny*>> pendingAssets;
  QStringList failedUrns;
  oDrawing* drawing = nullptr;
  QSet<QString> runningNames;
  uint32_t kindState = 0;
  QList<QMetaObject::Connection> cycleConnections;
  QList<tRequested> requested;
};

// The version an asset has now: its version URN's number, for a 3D package its URN's.
int GetAssetVersion(const oAny* asset);
