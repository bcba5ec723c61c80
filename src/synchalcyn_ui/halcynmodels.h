// What a board keeps of its link with a design of the mechanical CAD product: which hub,
// project, design file and PCB feature it is linked with, what was last pulled and
// pushed, and the live view of the linked design that the cloud reports (its lineage).
// It is stored in the board file as <halcynsync>, takes part in undo and lives as long
// as the board, whose undo copies share it. The editor shows its sync state on the side
// tool bar and reports the outcome of pushes.
#pragma once

#include "model/o_any.h"
// The exceptions of cloud requests, passed on as exception pointers.
#include "webapi/contentserver.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QNetworkReply;
class QTimer;
class cKilnorNode;
class cKilnorWipItem;
class oBoard;
class cPcb3dDoc;
class cPcbFeature;
class cXmlReadContext;

class oHalcynSyncModel : public QObject, public oAny
{
  Q_OBJECT
public:
  KELVO_OBJECT_CAST(HalcynSyncModel)
  // What one direction of the sync needs; the push and the pull direction share them.
  enum eActionRequired : int {
    OutOfSync = 0,
    UpToDate = 1,
    Undetermined = 2,
    PushInProgress = 3,
    PushFailed = 4,
    FixInHalcyn = 5,
  };
  Q_ENUM(eActionRequired)

  explicit oHalcynSyncModel(oAny* owner);
  // The eight fields of the link; no connections, nothing fetched.
  oHalcynSyncModel(const oHalcynSyncModel& other, oAny* owner);
  ~oHalcynSyncModel() override;

  // The design-object side.
  oAny* Duplicate() const override { return new oHalcynSyncModel(*this, nullptr); }
  // Undo and redo: this model takes the other's link through the setters, so that its
  // listeners hear of it; the other, a kept copy, takes this one's directly.
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("HalcynSyncModel"); }
  // The <halcynsync> line; nothing for an unlinked board or for the older file format.
  void WriteXml(cXmlWriter& writer) const override;
  void ReadXml(cXmlReadContext& reader);

  // The link. Setting another link drops the lineage and, while the refresh runs, asks
  // for the new one at once.
  void SetFeatureLink(const QString& hub, const QString& project, const QString& designFile,
                      const QString& featureGuid);
  void SetPcb3dLink(const QString& hub, const QString& project, const QString& designFile,
                    const QString& revisionId);
  // Under the drawing's undo; a null feature unlinks the board.
  void LinkToPcbFeature(const cPcbFeature* feature);
  void LinkToPcb3dDocument(const cPcb3dDoc* document);
  void SetLastPulledTime(const QDateTime& time);
  void SetLastPushedTime(const QDateTime& time);
  void SetLastSyncedChangeGuid(const QString& guid);
  void RestoreLastSyncedChangeGuid();
  void SaveLinkForRestore();
  void RestoreSavedLink();
  void SetLastSyncedRevisionId(const QString& revisionId) { lastSyncedRevisionId = revisionId; }
  // The push records its job here: "waiting_for_job_id" until the service names it.
  void SetPushJobId(const QString& id) { jobId = id; }

  // Queries.
  bool IsLinked() const { return !qx7Urn.isEmpty(); }
  bool IsLinkedToPcb3d() const;
  bool IsPushJobPending() const { return !jobId.isEmpty(); }
  bool IsUploading() const { return IsPushJobPending() && pushReply; }
  bool IsWaitingForJob() const { return IsPushJobPending() && !pushReply; }
  bool HasSyncLineageError() const { return lineageErrorCode != 0; }
  int GetSyncLineageErrorCode() const { return lineageErrorCode; }
  bool IsSyncLineageRequestPending() const { return lineageReply != nullptr; }
  cKilnorWipItem* GetLineageDocument() const { return lineageDocument; }
  cPcb3dDoc* GetPcb3dDocument() const;
  cPcbFeature* GetSyncFeature() const;
  QString GetLineageRevisionId() const;
  QDateTime GetLastPulledTime() const { return lastPulledTime; }
  QDateTime GetLastPushedTime() const;

  const QString& GetHubUrn() const { return hubUrn; }
  const QString& GetProjectUrn() const { return projectUrn; }
  const QString& GetQx7Urn() const { return qx7Urn; }
  const QString& GetPcbGuid() const { return pcbGuid; }
  const QString& GetLastSyncedChangeGuid() const { return lastSyncedChangeGuid; }
  const QString& GetLatestRevisionId() const { return latestRevisionId; }
  const QString& GetLastSyncedRevisionId() const { return lastSyncedRevisionId; }
  const QString& GetLastBoardHashGuid() const { return lastBoardHashGuid; }
  const QString& GetPushJobId() const { return jobId; }

  // ---- Push ----
  // Throws cBadBoardError when the board has no closed outline to send.
  void CheckBoardOutline() const;
  // Sends the board as the exchange document into the cloud folder as a new design; its
  // answer links the board with that design under undo and starts the job's polls.
  void PushNewDesign(cKilnorNode* folder, const QString& description);
  // Sends the board to the linked design as its next version: the exchange document to
  // a 3D document, the board file to a PCB feature.
  void PushToHalcyn(const QString& description);
  // The window's target needs no upload: the push ends at once.
  void EndPushWithoutUpload();
  // Asks for the running job's status; nothing while no job runs.
  void PollPushStatus();
  // Stops the upload or the job; the link set by a push into a folder goes back.
  void CancelPush();
  void CreateFolder(const QString& parentUrn, const QString& name, bool createProject);
  const QString& GetPushChangeGuid() const { return pushChangeGuid; }
  // How long a running job waits between two polls; 3 s unless a test shortens it.
  void SetPushPollInterval(int milliseconds) { pushPollInterval = milliseconds; }

  // ---- Pull ----
  // Fetches the linked design as a board file and applies its mechanical side.
  void PullFromHalcyn();
  void AbortPull();
  bool IsPullPending() const { return pullReply != nullptr; }
  // Element placement, holes and the outline layers of the pulled board replace the
  // board's; inside the caller's undo step when one is open.
  void ApplyPulledBoard(oBoard* pulled);

  // The lineage refresh that the board's editor runs while it shows the MCAD buttons.
  void StartSyncLineageRefresh();
  void StopSyncLineageRefresh();
  bool IsSyncLineageRefreshActive() const { return lineageRefreshActive; }
  void DropSyncLineage();

  // The sync states. Both are Undetermined while no lineage is known.
  eActionRequired GetPushState();
  eActionRequired GetPullState() const;

  // The board hash: a digest of the board file without this model's own line and the
  // compatibility notes.
  QByteArray ComputeBoardHash() const;
  QString GetBoardHashGuid() const;
  void UpdateBoardHashGuid() { boardHashGuid = GetBoardHashGuid(); }
  void StoreBoardHashGuid();
  const QString& GetCurrentBoardHashGuid() const { return boardHashGuid; }
  static QString NewGuidText();

signals:
  void SyncStateChanged(oHalcynSyncModel::eActionRequired PushState, oHalcynSyncModel::eActionRequired PullState,
                        bool SyncLineageError);
  void SyncLineageUpdated();
  void SyncLineageError(std::exception_ptr Eptr);
  void LastSyncedChangeGuidUpdated();
  void LastPushedToHalcynUpdated();
  void LastPulledFromHalcynUpdated();
  void PushToHalcynStarted();
  void PushToHalcynFinished();
  void PushToHalcynError(std::exception_ptr Eptr);
  void PollPushStatusError(std::exception_ptr Eptr);
  void PullFromHalcynFinished();
  void PullFromHalcynError(std::exception_ptr Eptr);
  // Relayed from the undo log of the board's editor.
  void DataChangeStateChanged(bool Undo, bool Redo, bool Modified);
  void CreateFolderConflictError(std::exception_ptr Eptr);
  void CreateFolderError(std::exception_ptr Eptr, QString Message);
  void CreateFolderFinished();

public slots:
  void RefreshSyncLineage();

private slots:
  void SyncLineageRecv();
  void PushToHalcynRecv();
  void PollPushStatusRecv();
  void PullFromHalcynRecv();

private:
  void AssignPersistent(const oHalcynSyncModel& other);
  void NewDesignRecv(QNetworkReply* reply, const QPointer<cKilnorNode>& folder, const QString& featureGuid);
  QByteArray BuildExchangeDocument() const;
  // The stored kind while no lineage tells it.
  bool HasPcb3dLinkKind() const;
  void ReadLineageReply(QNetworkReply* reply);
  void EmitSyncState();
  // The lineage of the old link goes; a running refresh asks for the new one at once.
  void LinkChanged();
  // Runs the link change under the drawing's undo when the model lies in one.
  void ModifyUndoable(const std::function<void()>& change);

  // The link and what was last exchanged; copied and undone.
  QString hubUrn;
  QString projectUrn;
  QString qx7Urn;
  QString pcbGuid;
  QString lastSyncedChangeGuid;
  QDateTime lastPulledTime;
  QString latestRevisionId;
  QString lastSyncedRevisionId;
  // Stored, but neither copied nor undone.
  QString lastBoardHashGuid;
  QDateTime lastPushedTime;
  bool linkToPcb3d = false;

  const QString elementName = QStringLiteral("halcynsync");
  const int lineageRefreshInterval = 60000;
  // Made on the first start, so that it belongs to the thread of the editor that runs it;
  // the model's child.
  QTimer* refreshTimer = nullptr;
  bool lineageRefreshActive = false;
  QNetworkReply* pushReply = nullptr;
  QNetworkReply* lineageReply = nullptr;
  int lineageErrorCode = 0;
  cKilnorWipItem* lineageDocument = nullptr;
  QString boardHashGuid;
  QString jobId;
  QString savedHubUrn;
  QString savedProjectUrn;
  QString savedQx7Urn;
  QString savedLatestRevisionId;
  QString previousSyncedChangeGuid;
  QString savedPcbGuid;
  bool savedLinkToPcb3d = false;
  QString pushChangeGuid;
  int pushPollInterval = 3000;
  // The running job belongs to a push into a folder, whose link a cancel takes back.
  bool pushIsNewDesign = false;
  QNetworkReply* pullReply = nullptr;
};
