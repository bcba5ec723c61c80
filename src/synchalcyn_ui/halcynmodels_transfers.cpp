// The link's transfers with the MCAD web service: a push sends the board and follows
// the service's translation job to its end, a pull brings the mechanical side of the
// linked design back into the board, and the folders for new designs are made here.
#include "synchalcyn_ui/halcynmodels.h"

#include "cam_ui/processor/bxml.h"
#include "editor/drawwindow.h"
#include "synchalcyn_ui/kilnornode.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_list.h"
#include "model/o_wire.h"
#include "synchalcyn_ui/o_halcynteammodel.h"
#include "synchalcyn_ui/halcynerrors.h"

#include <QDateTime>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>

#include <memory>
#include <vector>

namespace HalcynTransfers {

// Held in jobId from the sending of an update until the service has named the job. CancelPush
// compares against it to choose between aborting the upload and cancelling a job.
const QString waitingForJobId = QStringLiteral("waiting_for_job_id");

// The reply that finished, scheduled for deletion once its slot has read it.
QNetworkReply* FinishedReply(QObject* sender)
{
  // A slot that was not called by a reply's signal gets null here and returns at once. deleteLater
  // waits for the event loop, so the reply can still be read for the rest of the slot.
  auto* reply = qobject_cast<QNetworkReply*>(sender);
  if (reply)
    reply->deleteLater();
  return reply;
}

// The finished upload's answer: the job id the service gave it.
QJsonObject JobAnswer(QNetworkReply* reply)
{
  CheckReplyMessage(reply);
  const QJsonObject answer = ParseJsonReply(reply).object();
  // Without an id there is nothing to poll, so an absent or empty one throws. Both callers catch
  // it and emit PushToHalcynError.
  if (answer.value(QLatin1String("jobId")).toVariant().toString().isEmpty())
    throw cTranslationFailedError(QStringLiteral("No job id returned"));
  return answer;
}

QString Text(const QJsonObject& object, const char* key)
{
  // The way through QVariant accepts numbers as well as strings: a jobId sent as the number 4711
  // gives "4711". A missing key gives an empty string.
  return object.value(QLatin1String(key)).toVariant().toString();
}

// The board's plain objects on the layer, in their order.
std::vector<oAny*> PlainObjectsOn(const oBoard* board, int layer)
{
  // A negative layer selects the holes, whatever layer they are on; any other value selects the
  // objects of exactly that layer that are not holes. The result is a separate list because
  // ApplyPulledBoard removes objects from the board while it walks through it.
  std::vector<oAny*> objects;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetChildren())); oAny* object = it.Current(); it.Next())
    if (layer < 0 ? object->ToHole() != nullptr : object->ToHole() == nullptr && object->GetLayer() == layer)
      objects.push_back(object);
  return objects;
}

} // namespace HalcynTransfers

// ---- Push ----

void oHalcynSyncModel::CheckBoardOutline() const
{
  // Each missing link, be it drawing, board or shape, passes a null on, so all of them end in the
  // same error as an open outline. The error is thrown, which is why both pushes call this before
  // they change a guid or send a request.
  const oDrawing* drawing = GetOwnerDrawing();
  const oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  const std::shared_ptr<oBoardShape> shape = board ? board->GetBoardShape() : nullptr;
  // Detected afresh: a shape found before the last change may be stale.
  if (shape)
    shape->Invalidate();
  const oBoardShape::tContour outline = shape ? shape->GetOutline() : nullptr;
  if (!outline)
    throw cBadBoardError(
        tr("Please define a closed board outline in the Dimension layer before pushing to Halcyn."));
}

QByteArray oHalcynSyncModel::BuildExchangeDocument() const
{
  const tBxmlConfig configuration;
  // The document carries pushChangeGuid, so the caller has to assign a new one before calling
  // this.
  cBxml exporter(GetOwnerDrawing(), &configuration, pushChangeGuid);
  QByteArray document;
  exporter.BuildDocument(document);
  return document;
}

void oHalcynSyncModel::PushNewDesign(cKilnorNode* folder, const QString& description)
{
  CheckBoardOutline();
  pushChangeGuid = NewGuidText();
  const QByteArray document = BuildExchangeDocument();
  const QString designName = GetOwnerDrawing()->GetName();
  const QString featureGuid = NewGuidText();
  // Brought up to date before the request, which sends boardHashGuid along.
  UpdateBoardHashGuid();
  QNetworkReply* reply = cContentServer::Instance().CreatePCBFromKelvo(
      folder ? folder->GetId() : QString(), designName, featureGuid, boardHashGuid, document, description);
  pushReply = reply;
  // The folder may be deleted while the upload runs. The guarded pointer is then null when the
  // answer comes, where a plain one would dangle.
  const QPointer<cKilnorNode> target(folder);
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, target, featureGuid] { NewDesignRecv(reply, target, featureGuid); });
  emit SyncLineageUpdated();
}

void oHalcynSyncModel::NewDesignRecv(QNetworkReply* reply, const QPointer<cKilnorNode>& folder,
                                     const QString& featureGuid)
{
  reply->deleteLater();
  try {
    const QJsonObject answer = HalcynTransfers::JobAnswer(reply);
    jobId = HalcynTransfers::Text(answer, "jobId");
    const QString designFile = HalcynTransfers::Text(answer, "qx7Urn");
    // The hub and project ids for the link are read from the folder's parents, so without the
    // folder no link can be made and the push ends as an error.
    if (!folder)
      throw std::runtime_error("Unexpected missing folder");
    const cKilnorHub* hub = folder->GetHub();
    const cKilnorProject* project = folder->GetProject();
    const QString hubId = hub ? hub->GetId() : QString();
    const QString projectId = project ? project->GetId() : QString();
    // The old link is saved before the new one replaces it, since CancelPush brings it back with
    // RestoreSavedLink.
    ModifyUndoable([&] {
      SaveLinkForRestore();
      SetFeatureLink(hubId, projectId, designFile, featureGuid);
    });
    // Set once the link has been replaced. CancelPush takes it as the sign that there is a saved
    // link to restore.
    pushIsNewDesign = true;
    emit PushToHalcynStarted();
    PollPushStatus();
    RefreshSyncLineage();
  } catch (...) {
    // A job nobody follows is no pending push.
    jobId.clear();
    emit PushToHalcynError(std::current_exception());
  }
  pushReply = nullptr;
}

void oHalcynSyncModel::PushToHalcyn(const QString& description)
{
  CheckBoardOutline();
  RefreshSyncLineage();
  const bool pcb3d = HasPcb3dLinkKind();
  QByteArray document;
  // A link of the 3D kind gets the exchange document under a new change guid and is sent with an
  // empty pcbGuid. The other kind gets the drawing's own text as UTF-8, with pcbGuid naming the
  // feature to update.
  if (pcb3d) {
    pushChangeGuid = NewGuidText();
    document = BuildExchangeDocument();
    pcbGuid.clear();
  } else {
    document = GetOwnerDrawing()->WriteString().toUtf8();
  }
  UpdateBoardHashGuid();
  pushIsNewDesign = false;
  pushReply =
      cContentServer::Instance().UpdatePCBFromKelvo(qx7Urn, pcbGuid, boardHashGuid, document, description, pcb3d);
  connect(pushReply, &QNetworkReply::finished, this, &oHalcynSyncModel::PushToHalcynRecv);
  // The finished signal comes through the event loop, after this method has returned, so the
  // marker cannot overwrite the real id that PushToHalcynRecv stores.
  jobId = HalcynTransfers::waitingForJobId;
}

void oHalcynSyncModel::PushToHalcynRecv()
{
  QNetworkReply* reply = HalcynTransfers::FinishedReply(sender());
  if (!reply)
    return;
  try {
    jobId = HalcynTransfers::Text(HalcynTransfers::JobAnswer(reply), "jobId");
    emit PushToHalcynStarted();
    PollPushStatus();
  } catch (...) {
    emit PushToHalcynError(std::current_exception());
    jobId.clear();
  }
  // Cleared only if it still refers to this reply, so that a newer upload keeps its own pointer.
  if (pushReply == reply)
    pushReply = nullptr;
}

void oHalcynSyncModel::EndPushWithoutUpload()
{
  emit PushToHalcynFinished();
  emit SyncLineageUpdated();
}

void oHalcynSyncModel::PollPushStatus()
{
  // A timer started before CancelPush can still fire after it; the cleared job id stops the
  // polling here.
  if (jobId.isEmpty())
    return;
  QNetworkReply* reply = cContentServer::Instance().GetTranslationJobStatus(jobId);
  connect(reply, &QNetworkReply::finished, this, &oHalcynSyncModel::PollPushStatusRecv);
}

void oHalcynSyncModel::PollPushStatusRecv()
{
  QNetworkReply* reply = HalcynTransfers::FinishedReply(sender());
  if (!reply)
    return;
  QJsonObject answer;
  try {
    CheckReplyMessage(reply);
    answer = ParseJsonReply(reply).object();
  } catch (...) {
    // The job id stays: the window may still cancel the job.
    emit PollPushStatusError(std::current_exception());
    return;
  }
  const QString status = answer.value(QLatin1String("status")).toString();
  const QString message = answer.value(QLatin1String("message")).toString();
  if (status == QLatin1String("completed")) {
    // The hash and the change guid taken when the push began become the synced state now that the
    // service has finished. Until then they describe a transfer that may still fail.
    StoreBoardHashGuid();
    lastSyncedRevisionId = pushChangeGuid;
    latestRevisionId = pushChangeGuid;
    SetLastPushedTime(QDateTime::currentDateTimeUtc());
    emit PushToHalcynFinished();
    // Without a lineage the kind the link has stands.
    linkToPcb3d = HasPcb3dLinkKind();
    // The link's kind is noted above before the lineage goes, because HasPcb3dLinkKind may depend
    // on the lineage.
    DropSyncLineage();
    RefreshSyncLineage();
    jobId.clear();
    pushIsNewDesign = false;
  } else if (status == QLatin1String("running")) {
    // The job may have been cancelled while this answer was on its way. Its id is then empty and
    // no further question is scheduled.
    if (!jobId.isEmpty())
      QTimer::singleShot(pushPollInterval, this, &oHalcynSyncModel::PollPushStatus);
  } else if (status == QLatin1String("error")) {
    jobId.clear();
    pushIsNewDesign = false;
    emit PushToHalcynError(std::make_exception_ptr(cTranslationFailedError(message)));
  } else {
    // Any other status, a missing one included, ends the polling too, but is reported as an error
    // of the status request and not of the push.
    jobId.clear();
    pushIsNewDesign = false;
    emit PollPushStatusError(std::make_exception_ptr(cTranslationFailedError(message)));
  }
}

void oHalcynSyncModel::CancelPush()
{
  if (jobId == HalcynTransfers::waitingForJobId && pushReply) {
    // The aborted upload still reaches its handler, which reports it.
    jobId.clear();
    pushReply->abort();
    return;
  }
  if (jobId.isEmpty())
    return;
  // An update of an existing design leaves the link as it was, so there is a link to put back only
  // after the push of a new design.
  if (pushIsNewDesign) {
    ModifyUndoable([this] {
      RestoreLastSyncedChangeGuid();
      RestoreSavedLink();
    });
    pushIsNewDesign = false;
  }
  QNetworkReply* reply = cContentServer::Instance().CancelTranslationJob(jobId);
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    try {
      CheckReplyMessage(reply);
    } catch (...) {
      emit PushToHalcynError(std::current_exception());
    }
  });
  // Cleared after the cancel request has taken the id. It also ends the polling without waiting
  // for the service to confirm.
  jobId.clear();
}

void oHalcynSyncModel::CreateFolder(const QString& parentUrn, const QString& name, bool createProject)
{
  QNetworkReply* reply = cContentServer::Instance().CreateFolder(parentUrn, name, createProject);
  connect(reply, &QNetworkReply::finished, this, [this, reply] { EndFolderCreation(this, reply); });
}

// ---- Pull ----

void oHalcynSyncModel::PullFromHalcyn()
{
  pullReply = cContentServer::Instance().CreateKelvoFromPCB(qx7Urn, pcbGuid);
  connect(pullReply, &QNetworkReply::finished, this, &oHalcynSyncModel::PullFromHalcynRecv);
}

void oHalcynSyncModel::AbortPull()
{
  // The local copy is needed because abort emits finished, and the handler run by it sets
  // pullReply to null.
  if (QNetworkReply* reply = pullReply) {
    reply->abort();
    pullReply = nullptr;
  }
}

void oHalcynSyncModel::PullFromHalcynRecv()
{
  QNetworkReply* reply = HalcynTransfers::FinishedReply(sender());
  if (!reply)
    return;
  try {
    CheckReplyMessage(reply);
    const QString text = QString::fromUtf8(reply->readAll());
    QString report;
    // The reply is loaded into a drawing of its own and checked before the board is touched, so an
    // unreadable answer leaves the board as it is. That drawing is deleted at the end of the
    // block.
    const std::unique_ptr<oDrawing> pulled(LoadDrawingFromXml(QStringLiteral("ZUNT.brd"), text, &report));
    oBoard* board = pulled ? pulled->GetBoard() : nullptr;
    if (!board)
      throw cTranslationFailedError(QStringLiteral("Received invalid .brd reply from ZUNT"));
    ApplyPulledBoard(board);
    RefreshSyncLineage();
    SetLastSyncedRevisionId(GetLineageRevisionId());
    // Headers stay readable after the body has been read. If the service sent none, the guid is
    // empty.
    const QString changeGuid = QString::fromUtf8(reply->rawHeader("x-change-guid"));
    ModifyUndoable([&] {
      SetLastSyncedChangeGuid(changeGuid);
      SetLastPulledTime(QDateTime::currentDateTimeUtc());
    });
    emit PullFromHalcynFinished();
    RefreshSyncLineage();
  } catch (...) {
    emit PullFromHalcynError(std::current_exception());
  }
  if (pullReply == reply)
    pullReply = nullptr;
}

void oHalcynSyncModel::ApplyPulledBoard(oBoard* pulled)
{
  oDrawing* drawing = GetOwnerDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board || !pulled)
    return;
  // Placement of the elements both boards have.
  for (cObjectListIterator it(const_cast<cObjectList&>(pulled->GetElements())); oAny* object = it.Current();
       it.Next()) {
    oElement* source = object->ToElement();
    // Elements are matched by name. One that exists on just one of the two boards is neither
    // added, removed nor moved.
    oElement* element = source ? board->FindElement(source->GetName()) : nullptr;
    if (!element)
      continue;
    int32_t x = 0, y = 0, toX = 0, toY = 0;
    element->GetCenter(x, y);
    source->GetCenter(toX, toY);
    cRotation rotation = source->GetRotation();
    // The shift is the difference of the two centres: from (1000, 2000) to (1500, 1800) it is 500
    // and -200. It is computed in 64 bits so that the subtraction cannot overflow.
    element->PlaceTransformed(rotation, x, y, int32_t(int64_t(toX) - x), int32_t(int64_t(toY) - y), true, nullptr);
  }
  // The holes, then the outline and milling layers, each replaced as a whole.
  for (const int layer : {-1, 20, 46}) {
    // The first wire or circle removed from the layer sets the width for all objects that replace
    // it, so the board keeps its own line width: with an old width of 500, pulled wires of width 0
    // become 500 wide. On a layer without wires or circles, and for the holes, the width stays -1
    // and the pulled widths stand.
    int width = -1;
    for (oAny* object : HalcynTransfers::PlainObjectsOn(board, layer)) {
      if (width < 0 && layer >= 0) {
        if (const oWire* wire = object->ToWire())
          width = wire->width;
        else if (const oCircle* circle = object->ToCircle())
          width = circle->GetWidth();
      }
      drawing->RemoveObject(object, false);
    }
    for (oAny* object : HalcynTransfers::PlainObjectsOn(pulled, layer)) {
      if (width >= 0)
        object->ChangeWidth(width);
      // Copies are added because the originals belong to the pulled drawing, which
      // PullFromHalcynRecv deletes afterwards.
      drawing->AddObject(object->DuplicateTree(), board, nullptr);
    }
  }
  // The outline objects have just been replaced, so a shape detected earlier no longer matches
  // them.
  if (const std::shared_ptr<oBoardShape> shape = board->GetBoardShape())
    shape->Invalidate();
  if (cDrawWindow* window = board->GetDrawWindow())
    window->Redraw(false);
}
