/*
 * Keeps a board's link to a cloud design, fetches that design's lineage, and derives from both
 * whether the board needs a push or a pull. A changed link drops the old lineage and, while the
 * refresh runs, requests the new one; the reply becomes the lineage document that the queries
 * read. Changes and failures are signalled, and most of these signals lead to one combined state
 * signal. Link changes made by the user go through the drawing's undo, which swaps the persistent
 * fields with a kept copy. One lineage request runs at a time, and the model owns both the
 * document and its replies.
 */
#include "synchalcyn_ui/halcynmodels.h"

#include "synchalcyn_ui/kilnornode.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"
#include "synchalcyn_ui/o_halcynteammodel.h"
#include "synchalcyn_ui/halcynerrors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>

namespace {

QString SyncIsoTime(const QDateTime& time)
{
  // An invalid time is stored as empty text, which reads back as an invalid time.
  return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

} // namespace

// ---- Construction ----

oHalcynSyncModel::oHalcynSyncModel(oAny* owner) : oAny(owner)
{
  // Signals carry these types, and Qt needs them registered to pass them through queued
  // connections.
  qRegisterMetaType<std::exception_ptr>();
  qRegisterMetaType<oHalcynSyncModel::eActionRequired>();
  for (auto signal : {&oHalcynSyncModel::SyncLineageUpdated, &oHalcynSyncModel::LastSyncedChangeGuidUpdated,
                      &oHalcynSyncModel::PushToHalcynFinished, &oHalcynSyncModel::PullFromHalcynFinished})
    connect(this, signal, this, &oHalcynSyncModel::EmitSyncState);
  // This signal has an argument, so its type does not fit the list above and it is connected on
  // its own.
  connect(this, &oHalcynSyncModel::SyncLineageError, this, &oHalcynSyncModel::EmitSyncState);
  // A new push time travels on as a lineage update and so reaches EmitSyncState through the first
  // connection.
  connect(this, &oHalcynSyncModel::LastPushedToHalcynUpdated, this, &oHalcynSyncModel::SyncLineageUpdated);
}

oHalcynSyncModel::oHalcynSyncModel(const oHalcynSyncModel& other, oAny* owner) : QObject(), oAny(owner)
{
  AssignPersistent(other);
}

oHalcynSyncModel::~oHalcynSyncModel()
{
  if (refreshTimer)
    refreshTimer->stop();
  // A reply still awaited must not come back to a model that is gone.
  if (lineageReply) {
    // abort() can emit finished before it returns, so the connection has to be cut first.
    disconnect(lineageReply, nullptr, this, nullptr);
    lineageReply->abort();
    lineageReply->deleteLater();
  }
  for (QNetworkReply* reply : {pushReply, pullReply})
    if (reply) {
      disconnect(reply, nullptr, this, nullptr);
      reply->abort();
      reply->deleteLater();
    }
  delete lineageDocument;
}

void oHalcynSyncModel::AssignPersistent(const oHalcynSyncModel& other)
{
  hubUrn = other.hubUrn;
  projectUrn = other.projectUrn;
  qx7Urn = other.qx7Urn;
  pcbGuid = other.pcbGuid;
  lastSyncedChangeGuid = other.lastSyncedChangeGuid;
  lastPulledTime = other.lastPulledTime;
  latestRevisionId = other.latestRevisionId;
  lastSyncedRevisionId = other.lastSyncedRevisionId;
}

void oHalcynSyncModel::EmitSyncState()
{
  // Working out the push state can recompute the board hash, so it is done before the signal is
  // emitted and listeners find the current hash.
  const eActionRequired push = GetPushState();
  emit SyncStateChanged(push, GetPullState(), HasSyncLineageError());
}

// ---- The element ----

void oHalcynSyncModel::WriteXml(cXmlWriter& writer) const
{
  if (qx7Urn.isEmpty() || writer.Omits(xoMcadSync))
    return;
  // Until a lineage tells the kind of the linked document, the kind read or set last
  // stands: a board saved offline keeps its link to a 3D document.
  const bool pcb3d = HasPcb3dLinkKind();
  writer << "<halcynsync" << XmlStringAttribute("huburn", hubUrn) << XmlStringAttribute("projecturn", projectUrn)
         << XmlStringAttribute("qx7urn", qx7Urn) << XmlStringAttribute("pcbguid", pcbGuid)
         << XmlStringAttribute("lastpulledtime", SyncIsoTime(lastPulledTime))
         << XmlStringAttribute("lastsyncedchangeguid", lastSyncedChangeGuid)
         << XmlStringAttribute("latestrevisionid", latestRevisionId)
         << XmlStringAttribute("lastsyncedrevisionid", lastSyncedRevisionId)
         << XmlStringAttribute("lastboardhashguid", lastBoardHashGuid)
         << XmlStringAttribute("lastpushedtime", SyncIsoTime(lastPushedTime))
         << XmlStringAttribute("linktopcb3d", pcb3d ? QStringLiteral("true") : QStringLiteral("false")) << "/>\n";
  writer.SetUsed(xuMcadSync);
}

void oHalcynSyncModel::ReadXml(cXmlReadContext& reader)
{
  // The link parts are gathered in locals because the attributes may come in any order and the
  // link setters compare with the members. Written straight into the members, the new link would
  // look unchanged and the old lineage would stay.
  QString hub, project, designFile, feature;
  for (const QXmlStreamAttribute& attribute : reader.attributes()) {
    const QStringRef name = attribute.name();
    const QString value = attribute.value().toString();
    if (name == QLatin1String("huburn"))
      hub = value;
    else if (name == QLatin1String("projecturn"))
      project = value;
    else if (name == QLatin1String("qx7urn"))
      designFile = value;
    else if (name == QLatin1String("pcbguid"))
      feature = value;
    else if (name == QLatin1String("lastpulledtime"))
      lastPulledTime = QDateTime::fromString(value, Qt::ISODate);
    else if (name == QLatin1String("lastpushedtime"))
      lastPushedTime = QDateTime::fromString(value, Qt::ISODate);
    else if (name == QLatin1String("lastsyncedchangeguid"))
      lastSyncedChangeGuid = value;
    else if (name == QLatin1String("latestrevisionid"))
      latestRevisionId = value;
    else if (name == QLatin1String("lastsyncedrevisionid"))
      lastSyncedRevisionId = value;
    else if (name == QLatin1String("lastboardhashguid"))
      lastBoardHashGuid = value;
    else if (name == QLatin1String("linktopcb3d"))
      linkToPcb3d = value == QLatin1String("true");
  }
  if (linkToPcb3d)
    SetPcb3dLink(hub, project, designFile, latestRevisionId);
  else
    SetFeatureLink(hub, project, designFile, feature);
  reader.SkipXmlElement();
}

// ---- Undo ----

void oHalcynSyncModel::Exchange(oAny* other)
{
  auto* model = other ? other->ToHalcynSyncModel() : nullptr;
  if (!model || model == this)
    return;
  // Taken before the first setter runs, since the other model must receive the link as it was
  // before the exchange.
  const oHalcynSyncModel saved(*this, nullptr);
  SetFeatureLink(model->hubUrn, model->projectUrn, model->qx7Urn, model->pcbGuid);
  // The kept copy holds no link kind; a link without a feature is one to a 3D document,
  // which a redo must not turn into a feature link while no lineage tells.
  if (IsLinked() && pcbGuid.isEmpty())
    linkToPcb3d = true;
  SetLastPulledTime(model->lastPulledTime);
  SetLastSyncedChangeGuid(model->lastSyncedChangeGuid);
  latestRevisionId = model->latestRevisionId;
  lastSyncedRevisionId = model->lastSyncedRevisionId;
  model->AssignPersistent(saved);
}

void oHalcynSyncModel::ModifyUndoable(const std::function<void()>& change)
{
  // A model outside a drawing has no undo to record in, so the change just runs.
  if (oDrawing* drawing = GetOwnerDrawing())
    drawing->ModifyObject(this, change);
  else
    change();
}

// ---- The link ----

void oHalcynSyncModel::SetFeatureLink(const QString& hub, const QString& project, const QString& designFile,
                                      const QString& featureGuid)
{
  // Setting the same link again keeps the lineage already fetched.
  if (hub == hubUrn && project == projectUrn && designFile == qx7Urn && featureGuid == pcbGuid)
    return;
  hubUrn = hub;
  projectUrn = project;
  qx7Urn = designFile;
  pcbGuid = featureGuid;
  // A link that names a feature is no link to a 3D document. Without a feature (an
  // unlinked board, or the undo of a link change) the kind stays as it was.
  if (!featureGuid.isEmpty())
    linkToPcb3d = false;
  LinkChanged();
}

void oHalcynSyncModel::LinkChanged()
{
  // The drop must come first: it ends a pending request and clears an access-denied error, and
  // either one would make the refresh return without asking.
  DropSyncLineage();
  if (lineageRefreshActive)
    RefreshSyncLineage();
}

void oHalcynSyncModel::SetPcb3dLink(const QString& hub, const QString& project, const QString& designFile,
                                    const QString& revisionId)
{
  // The revision is part of the comparison, so another revision of the same document counts as a
  // new link and drops the lineage.
  if (hub == hubUrn && project == projectUrn && designFile == qx7Urn && revisionId == latestRevisionId)
    return;
  hubUrn = hub;
  projectUrn = project;
  qx7Urn = designFile;
  latestRevisionId = revisionId;
  pcbGuid.clear();
  linkToPcb3d = true;
  LinkChanged();
}

void oHalcynSyncModel::LinkToPcbFeature(const cPcbFeature* feature)
{
  QString hub, project, designFile, key;
  // For a null feature all four texts stay empty, and an empty design file id is what makes the
  // board unlinked.
  if (feature) {
    auto* node = const_cast<cPcbFeature*>(feature);
    if (cKilnorHub* owner = node->GetHub())
      hub = owner->GetId();
    if (cKilnorProject* owner = node->GetProject())
      project = owner->GetId();
    if (cKilnorNode* item = node->GetParent())
      designFile = item->GetId();
    key = feature->GetId();
  }
  ModifyUndoable([&]() {
    SetFeatureLink(hub, project, designFile, key);
    // The pull time belonged to the former link, so it goes back to invalid within the same undo
    // step.
    SetLastPulledTime(QDateTime());
  });
}

void oHalcynSyncModel::LinkToPcb3dDocument(const cPcb3dDoc* document)
{
  if (!document)
    return;
  auto* node = const_cast<cPcb3dDoc*>(document);
  const cKilnorHub* hub = node->GetHub();
  const cKilnorProject* project = node->GetProject();
  const QString hubId = hub ? hub->GetId() : QString();
  const QString projectId = project ? project->GetId() : QString();
  ModifyUndoable([&]() {
    SetPcb3dLink(hubId, projectId, document->GetId(), document->GetRevisionId());
    SetLastPulledTime(QDateTime());
  });
}

void oHalcynSyncModel::SetLastPulledTime(const QDateTime& time)
{
  lastPulledTime = time;
  emit LastPulledFromHalcynUpdated();
}

void oHalcynSyncModel::SetLastPushedTime(const QDateTime& time)
{
  lastPushedTime = time;
  emit LastPushedToHalcynUpdated();
}

void oHalcynSyncModel::SetLastSyncedChangeGuid(const QString& guid)
{
  // One earlier value is kept, so that RestoreLastSyncedChangeGuid can take back the latest
  // change.
  previousSyncedChangeGuid = lastSyncedChangeGuid;
  lastSyncedChangeGuid = guid;
  emit LastSyncedChangeGuidUpdated();
}

void oHalcynSyncModel::RestoreLastSyncedChangeGuid()
{
  // The values are not swapped: a second restore in a row changes nothing.
  lastSyncedChangeGuid = previousSyncedChangeGuid;
  emit LastSyncedChangeGuidUpdated();
}

void oHalcynSyncModel::SaveLinkForRestore()
{
  savedHubUrn = hubUrn;
  savedProjectUrn = projectUrn;
  savedQx7Urn = qx7Urn;
  savedLatestRevisionId = latestRevisionId;
  savedPcbGuid = pcbGuid;
  // The stored kind alone is not enough, because unlinking leaves it as it was; an unlinked board
  // could otherwise be saved as linked to a 3D document.
  savedLinkToPcb3d = IsLinked() && HasPcb3dLinkKind();
  // The synced change a restore goes back to is the one of this link, not the one
  // before the last pull.
  previousSyncedChangeGuid = lastSyncedChangeGuid;
}

void oHalcynSyncModel::RestoreSavedLink()
{
  // The link comes back as the kind it was: a feature link with its feature, an
  // unlinked board unlinked.
  if (savedLinkToPcb3d) {
    SetPcb3dLink(savedHubUrn, savedProjectUrn, savedQx7Urn, savedLatestRevisionId);
    return;
  }
  SetFeatureLink(savedHubUrn, savedProjectUrn, savedQx7Urn, savedPcbGuid);
  // SetFeatureLink takes no revision and leaves the kind alone when the feature is empty, so both
  // are put back here.
  latestRevisionId = savedLatestRevisionId;
  linkToPcb3d = false;
}

bool oHalcynSyncModel::HasPcb3dLinkKind() const
{
  // A fetched lineage overrules the stored kind, which counts only until one is there.
  return lineageDocument ? IsLinkedToPcb3d() : linkToPcb3d;
}

// ---- Queries ----

bool oHalcynSyncModel::IsLinkedToPcb3d() const
{
  return GetPcb3dDocument() != nullptr;
}

cPcb3dDoc* oHalcynSyncModel::GetPcb3dDocument() const
{
  // The cast also yields null while there is no lineage, so callers need no check of their own.
  return dynamic_cast<cPcb3dDoc*>(lineageDocument);
}

cPcbFeature* oHalcynSyncModel::GetSyncFeature() const
{
  if (!lineageDocument || GetPcb3dDocument())
    return nullptr;
  // Null as well when the linked design no longer holds the feature; ReadLineageReply reports that
  // as an error.
  return dynamic_cast<cPcbFeature*>(lineageDocument->FindChildById(pcbGuid));
}

QString oHalcynSyncModel::GetLineageRevisionId() const
{
  const cPcb3dDoc* document = GetPcb3dDocument();
  return document ? document->GetRevisionId() : QString();
}

QDateTime oHalcynSyncModel::GetLastPushedTime() const
{
  // A feature brings its own push time from the cloud. For a 3D document the time stored with the
  // board is used, and without a usable lineage the result is invalid.
  if (const cPcbFeature* feature = GetSyncFeature())
    return feature->GetLastPushedTime();
  return GetPcb3dDocument() ? lastPushedTime : QDateTime();
}

// ---- Lineage ----

void oHalcynSyncModel::StartSyncLineageRefresh()
{
  // The first request goes out at once; the timer then repeats it every 60000 ms, one minute.
  // Starting again while it runs begins a new interval.
  RefreshSyncLineage();
  if (!refreshTimer) {
    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(lineageRefreshInterval);
    connect(refreshTimer, &QTimer::timeout, this, &oHalcynSyncModel::RefreshSyncLineage);
  }
  refreshTimer->start();
  lineageRefreshActive = true;
}

void oHalcynSyncModel::StopSyncLineageRefresh()
{
  if (refreshTimer)
    refreshTimer->stop();
  // A request already sent is not cancelled, and its reply is still read. From here on a changed
  // link no longer asks for its lineage.
  lineageRefreshActive = false;
}

// Does nothing for an unlinked board, while a request is running, or once the pull state is
// OutOfSync. After a failure other than denied access, the next tick tries again.
void oHalcynSyncModel::RefreshSyncLineage()
{
  // Access denied stays denied until the link changes or a push completes.
  if (!IsLinked() || lineageReply || lineageErrorCode == QNetworkReply::ContentAccessDenied ||
      GetPullState() == OutOfSync)
    return;
  lineageErrorCode = 0;
  lineageReply = cContentServer::Instance().GetLineage(qx7Urn);
  connect(lineageReply, &QNetworkReply::finished, this, &oHalcynSyncModel::SyncLineageRecv);
}

void oHalcynSyncModel::SyncLineageRecv()
{
  // sender() is valid only inside a slot called by a signal; the reading is a separate method so
  // that DropSyncLineage can call it directly.
  if (auto* reply = qobject_cast<QNetworkReply*>(sender()))
    ReadLineageReply(reply);
}

void oHalcynSyncModel::ReadLineageReply(QNetworkReply* reply)
{
  // Cleared before any signal goes out, so listeners no longer see a pending request. The reply
  // may be the one emitting right now, hence deleteLater rather than delete.
  if (lineageReply == reply)
    lineageReply = nullptr;
  reply->deleteLater();
  QJsonObject object;
  try {
    object = ParseJsonReply(reply).object();
  } catch (const cKilnorReplyError& error) {
    // The former lineage document stays after a failed request, so the states go on from the last
    // known design while the error flag is set.
    lineageErrorCode = error.GetNetworkError();
    emit SyncLineageError(std::current_exception());
    return;
  } catch (...) {
    // Failures without a network code get this one, because zero would mean no error.
    lineageErrorCode = QNetworkReply::UnknownNetworkError;
    emit SyncLineageError(std::current_exception());
    return;
  }
  // Replaced only after the reply was parsed; the document's type property decides which kind of
  // node is built.
  delete lineageDocument;
  if (KilnorNode::PropertyValue(object, "PCBDocType") == QLatin1String(KilnorNode::Pcb3dDocType))
    lineageDocument = new cPcb3dDoc(object, KilnorNode::PropertyValue(object, "PCB3DRevisionId"), nullptr);
  else
    lineageDocument = new cKilnorWipItem(object, nullptr);
  if (!GetPcb3dDocument() && !GetSyncFeature()) {
    // The document is kept although the feature is missing. The pull state is then Undetermined,
    // so the next refresh asks again.
    lineageErrorCode = QNetworkReply::ContentGoneError;
    emit SyncLineageError(
        std::make_exception_ptr(cSyncFeatureNotFound(QStringLiteral("PCB feature not found in sync lineage"))));
    return;
  }
  emit SyncLineageUpdated();
}

void oHalcynSyncModel::DropSyncLineage()
{
  if (lineageDocument) {
    delete lineageDocument;
    // Reset before the signal, since its listeners query the document right away.
    lineageDocument = nullptr;
    emit SyncLineageUpdated();
  }
  // A local copy is needed because reading the reply during the abort clears the member.
  if (QNetworkReply* reply = lineageReply) {
    // The abort finishes the reply at once, and its reader reports the cancelled request.
    reply->abort();
    // Still the same reply means that the abort did not deliver finished, so the reply is cut off
    // and read here instead; either way it is read once.
    if (lineageReply == reply) {
      disconnect(reply, nullptr, this, nullptr);
      ReadLineageReply(reply);
    }
    lineageReply = nullptr;
  }
  // Comes last, because reading the cancelled reply has just set an error code that does not
  // belong to the new link.
  lineageErrorCode = 0;
}

// ---- Sync states ----

oHalcynSyncModel::eActionRequired oHalcynSyncModel::GetPushState()
{
  if (!lineageDocument)
    return Undetermined;
  // The state of the translation in the cloud goes before any comparison: while one runs or after
  // one failed, the hash is not looked at.
  if (lineageDocument->IsTranslateStarted())
    return PushInProgress;
  if (lineageDocument->IsTranslateFailed())
    return PushFailed;
  if (GetPcb3dDocument()) {
    // The hash is computed anew on each query, since the board may have been edited. A 3D document
    // is compared with the hash stored at this board, a feature further down with the change the
    // cloud recorded for its last push.
    UpdateBoardHashGuid();
    return boardHashGuid == lastBoardHashGuid ? UpToDate : OutOfSync;
  }
  const cPcbFeature* feature = GetSyncFeature();
  if (!feature)
    return Undetermined;
  if (feature->GetFeatureState() != 0)
    return FixInHalcyn;
  UpdateBoardHashGuid();
  return boardHashGuid == feature->GetLastPushedChange() ? UpToDate : OutOfSync;
}

oHalcynSyncModel::eActionRequired oHalcynSyncModel::GetPullState() const
{
  if (!lineageDocument)
    return Undetermined;
  // A 3D document is compared by revision, a feature by its change id. If the last synced revision
  // is A and the lineage reports B, the result is OutOfSync.
  if (const cPcb3dDoc* document = GetPcb3dDocument())
    return document->GetRevisionId() == lastSyncedRevisionId ? UpToDate : OutOfSync;
  const cPcbFeature* feature = GetSyncFeature();
  if (!feature)
    return Undetermined;
  if (feature->GetFeatureState() != 0)
    return FixInHalcyn;
  // An empty id means nothing was synced yet. Without the first test, an empty change at the
  // feature would match it and pass for UpToDate.
  return !lastSyncedChangeGuid.isEmpty() && lastSyncedChangeGuid == feature->GetChange() ? UpToDate : OutOfSync;
}

// ---- Board hash ----

QByteArray oHalcynSyncModel::ComputeBoardHash() const
{
  // The name of this model's own element is passed to leave it out; otherwise storing a new sync
  // time would change the hash and make the board look edited.
  return DrawingFingerprint(GetOwnerDrawing(), elementName);
}

QString oHalcynSyncModel::GetBoardHashGuid() const
{
  return DigestGuidText(ComputeBoardHash());
}

void oHalcynSyncModel::StoreBoardHashGuid()
{
  // Computed afresh, as the hash from the last query may be older than the latest edit. Until the
  // next edit, a board linked to a 3D document then compares as UpToDate.
  UpdateBoardHashGuid();
  lastBoardHashGuid = boardHashGuid;
}

QString oHalcynSyncModel::NewGuidText()
{
  // The leading :: picks the free function; without it this method would call itself without end.
  return ::NewGuidText();
}
