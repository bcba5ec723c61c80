/*
 * Publishes a board, its schematic and a CAM archive to a cloud team folder and keeps each
 * drawing's publish record in step with the outcome. Publish builds a multipart upload,
 * OnPublishReply saves the old records and writes the new ones, and PollPublishStatus then asks
 * for the job's state until it ends; a failed job puts the saved records back. Separately,
 * RefreshPublishLineage fetches the cloud nodes of the recorded files, which GetPublishStatus
 * compares with the drawing's current fingerprint. Requests run asynchronously, so results arrive
 * through slots and leave as signals. Lineage and folder updates are signalled from the board's
 * model, even when the schematic's model did the fetching.
 */
#include "synchalcyn_ui/o_halcynteammodel.h"

#include "cam_ui/processor/outputzipper.h"
#include "synchalcyn_ui/kilnornode.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/parsexml.h"
#include "output/jsonloader.h"
#include "output/savedboardcamjob.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QHttpPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

// ---- Fingerprints ----

QByteArray DrawingFingerprint(const oDrawing* drawing, const QString& elementName)
{
  // Without a drawing the empty text is hashed, so the result is still a full 16-byte digest and
  // not an empty array.
  QString text = drawing ? drawing->WriteString() : QString();
  // The element holds the stored fingerprint itself, and the compatibility notes depend
  // on the features written, not on the design.
  const QRegularExpression unstable(QStringLiteral("(<") + QRegularExpression::escape(elementName) +
                                        QStringLiteral(" [^>]*/>|<compatibility>.*</compatibility>)\\s*\n"),
                                    QRegularExpression::DotMatchesEverythingOption);
  text.remove(unstable);
  return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
}

QString DigestGuidText(const QByteArray& digest)
{
  const QString hex = QString::fromLatin1(digest.toHex());
  // An MD5 digest of 16 bytes gives 32 hex digits; a digest of another length cannot form a GUID
  // and yields an empty text.
  if (hex.size() != 32)
    return QString();
  // Cuts the digits into the groups 8-4-4-4-12, so 00112233445566778899aabbccddeeff becomes
  // 00112233-4455-6677-8899-aabbccddeeff.
  const QString dashed = hex.left(8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) +
                         QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20);
  return QUuid(dashed).toString(QUuid::WithoutBraces);
}

QString NewGuidText()
{
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// ---- Construction ----

oHalcynTeamModel::oHalcynTeamModel(oAny* owner) : oAny(owner) {}

// A QObject cannot be copied, so that base starts afresh and signal connections of the other model
// do not come along.
oHalcynTeamModel::oHalcynTeamModel(const oHalcynTeamModel& other, oAny* owner) : QObject(), oAny(owner)
{
  AssignPersistent(other);
}

oHalcynTeamModel::~oHalcynTeamModel()
{
  // A reply still awaited must not come back to a model that is gone.
  for (QNetworkReply* reply : {lineageReply, folderReply, camLineageReply, publishReply}) {
    if (!reply)
      continue;
    // Must come before the abort, which can emit finished at once and would then call into a model
    // half destroyed. It also removes the lambda connected to the publish reply, because that
    // connection has this model as its context.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
  }
  delete publishedItem;
  delete folder;
  delete camItem;
}

// A plain copy of the texts: unlike SetPublishState it drops no cloud objects and sends no signal.
void oHalcynTeamModel::AssignPersistent(const oHalcynTeamModel& other)
{
  hubUrn = other.hubUrn;
  projectUrn = other.projectUrn;
  folderUrn = other.folderUrn;
  urn = other.urn;
  versionUrn = other.versionUrn;
  camFileUrn = other.camFileUrn;
  camFileVersionUrn = other.camFileVersionUrn;
  publishId = other.publishId;
  lastPublishedChangeGuid = other.lastPublishedChangeGuid;
}

// ---- The element ----

void oHalcynTeamModel::ReadXml(cXmlReadContext& reader)
{
  const QXmlStreamAttributes attributes = reader.attributes();
  const auto value = [&attributes](const char* name) { return attributes.value(QLatin1String(name)).toString(); };
  // Assigned directly, not through SetLastPublishedChangeGuid, so loading a file leaves the
  // fingerprint kept for a restore alone. A missing attribute reads as an empty text.
  lastPublishedChangeGuid = value("lastpublishedchangeguid");
  // The publish id is not part of the file, hence the empty last argument.
  SetPublishState(value("huburn"), value("projecturn"), value("folderUrn"), value("urn"), value("versionUrn"),
                  value("camFileUrn"), value("camFileVersionUrn"), QString());
  reader.SkipXmlElement();
}

void oHalcynTeamModel::WriteXml(cXmlWriter& writer) const
{
  if (!IsPublished() || writer.Omits(xoMcadTeamSpace))
    return;
  // The attribute names must match those ReadXml asks for, including their mixed upper and lower
  // case, or a value is lost on loading. The element must also stay one tag closed by "/>" and a
  // line feed, since DrawingFingerprint cuts it out by that shape; otherwise storing a record
  // would change the fingerprint.
  writer << "<halcynteam" << XmlStringAttribute("huburn", hubUrn) << XmlStringAttribute("projecturn", projectUrn)
         << XmlStringAttribute("folderUrn", folderUrn) << XmlStringAttribute("urn", urn) << ' '
         << XmlStringAttribute("versionUrn", versionUrn) << XmlStringAttribute("camFileUrn", camFileUrn)
         << XmlStringAttribute("camFileVersionUrn", camFileVersionUrn)
         << XmlStringAttribute("lastpublishedchangeguid", lastPublishedChangeGuid) << "/>\n";
  // Reached only after the element was written, so an unpublished design does not mark the feature
  // as used.
  writer.SetUsed(xuMcadTeamSpace);
}

// ---- Undo ----

void oHalcynTeamModel::Exchange(oAny* other)
{
  auto* model = other ? other->ToHalcynTeamModel() : nullptr;
  if (!model || model == this)
    return;
  // Holds this side's texts through the swap, because the next calls overwrite them.
  const oHalcynTeamModel saved(*this, nullptr);
  // This side goes through SetPublishState so that cloud nodes fetched for the old texts do not
  // outlive them; the other side gets a plain copy below.
  SetPublishState(model->hubUrn, model->projectUrn, model->folderUrn, model->urn, model->versionUrn,
                  model->camFileUrn, model->camFileVersionUrn, model->publishId);
  SetLastPublishedChangeGuid(model->lastPublishedChangeGuid);
  model->AssignPersistent(saved);
}

// ---- State ----

void oHalcynTeamModel::SetPublishState(const QString& hub, const QString& project, const QString& folderText,
                                       const QString& fileUrn, const QString& fileVersionUrn, const QString& camUrn,
                                       const QString& camVersionUrn, const QString& publish)
{
  // An unchanged record keeps its fetched nodes and pending requests, so setting the same state
  // twice costs nothing and signals nothing.
  if (hub == hubUrn && project == projectUrn && folderText == folderUrn && fileUrn == urn &&
      fileVersionUrn == versionUrn && camUrn == camFileUrn && camVersionUrn == camFileVersionUrn &&
      publish == publishId)
    return;
  hubUrn = hub;
  projectUrn = project;
  folderUrn = folderText;
  urn = fileUrn;
  versionUrn = fileVersionUrn;
  camFileUrn = camUrn;
  camFileVersionUrn = camVersionUrn;
  publishId = publish;
  // Comes after all assignments, because it can emit signals and their receivers should find the
  // new texts.
  DropCloudObjects();
}

void oHalcynTeamModel::DropCloudObjects()
{
  delete camItem;
  camItem = nullptr;
  if (publishedItem) {
    delete publishedItem;
    // Cleared before the signal, since a receiver may ask for the published item and must not get
    // a deleted one. The signal is sent only when there was such an item.
    publishedItem = nullptr;
    emit GetBoardModel()->PublishLineageUpdated();
  }
  AbortRequest(lineageReply, false);
  AbortRequest(camLineageReply, true);
}

void oHalcynTeamModel::AbortRequest(QNetworkReply*& pending, bool cam)
{
  // The parameter refers to the member itself, which TakeReply sets to null while the abort runs,
  // so the reply is kept in a local pointer for the test below.
  QNetworkReply* reply = pending;
  if (!reply)
    return;
  // The abort finishes the reply at once, and its reader reports the cancelled request.
  reply->abort();
  // Still pending means that the abort did not reach the reader. It is then called by hand, after
  // disconnecting so that a late finished signal cannot have the same reply read twice.
  if (pending == reply) {
    disconnect(reply, nullptr, this, nullptr);
    ReadLineageReply(reply, cam);
  }
}

// Goes further than DropCloudObjects: the folder node goes as well, and the signal is sent in
// every case, from this model, once all the pointers are null.
void oHalcynTeamModel::Clear()
{
  hubUrn.clear();
  projectUrn.clear();
  folderUrn.clear();
  urn.clear();
  versionUrn.clear();
  camFileUrn.clear();
  camFileVersionUrn.clear();
  publishId.clear();
  lastPublishedChangeGuid.clear();
  delete publishedItem;
  publishedItem = nullptr;
  delete folder;
  folder = nullptr;
  delete camItem;
  camItem = nullptr;
  emit PublishLineageUpdated();
}

void oHalcynTeamModel::SaveStateForRestore()
{
  // The whole structure is replaced below, but its fingerprint belongs to
  // SetLastPublishedChangeGuid, so it is carried over.
  const QString guid = restore.lastPublishedChangeGuid;
  // The values are matched to the structure's members by position. All nine are strings, so a
  // changed order would compile and mix up the record.
  restore = {hubUrn, projectUrn, folderUrn, urn, versionUrn, camFileUrn, camFileVersionUrn, publishId, guid};
}

void oHalcynTeamModel::SetLastPublishedChangeGuid(const QString& guid)
{
  // Keeps one step of history: with A stored, setting B keeps A for the restore; setting C after
  // that keeps B, and A is gone. A publish must therefore set the fingerprint just once per
  // record.
  restore.lastPublishedChangeGuid = lastPublishedChangeGuid;
  lastPublishedChangeGuid = guid;
}

void oHalcynTeamModel::RestorePreviousState()
{
  // Written directly, since the setter would overwrite the kept fingerprint with the one being
  // undone. It comes first so that receivers of signals from SetPublishState already see it.
  // Without an earlier SaveStateForRestore the kept texts are empty and the model ends up
  // unpublished.
  lastPublishedChangeGuid = restore.lastPublishedChangeGuid;
  SetPublishState(restore.hubUrn, restore.projectUrn, restore.folderUrn, restore.urn, restore.versionUrn,
                  restore.camFileUrn, restore.camFileVersionUrn, restore.publishId);
}

// ---- Partner drawings ----

oHalcynTeamModel* oHalcynTeamModel::GetSchematicModel() const
{
  // Each step may find nothing: no owner, no partner drawing, or a partner whose root is not a
  // schematic all give nullptr, which callers must check.
  oAny* owner = Parent();
  oDrawing* partner = owner ? owner->GetPartnerDrawing(nullptr) : nullptr;
  oAny* root = partner ? partner->GetRootObject() : nullptr;
  oSchematic* schematic = root ? root->ToSchematic() : nullptr;
  return schematic ? schematic->GetTeamModel() : nullptr;
}

oHalcynTeamModel* oHalcynTeamModel::GetBoardModel() const
{
  oAny* owner = Parent();
  oDrawing* partner = owner ? owner->GetPartnerDrawing(nullptr) : nullptr;
  oAny* root = partner ? partner->GetRootObject() : nullptr;
  oBoard* board = root ? root->ToBoard() : nullptr;
  // Falling back to this model gives a drawing without a partner board a model to signal from; the
  // cast is needed because the method is const.
  return board ? board->GetTeamModel() : const_cast<oHalcynTeamModel*>(this);
}

// ---- Fingerprint ----

QString oHalcynTeamModel::ComputeChangeGuid() const
{
  // The model's own element is left out of the hashed text, so storing the result in the record
  // does not alter the next result.
  return DigestGuidText(DrawingFingerprint(GetOwnerDrawing(), elementName));
}

QString oHalcynTeamModel::BaseName(const QString& title)
{
  // "amp.v2.brd" gives "amp.v2", while ".brd" (position 0) and "amp" (position -1) come back
  // whole.
  const int point = title.lastIndexOf(QLatin1Char('.'));
  return point >= 1 ? title.left(point) : title;
}

// ---- Cloud objects ----

void oHalcynTeamModel::RefreshPublishLineage()
{
  // A request already under way is not doubled. The failure flag is reset with each new request,
  // so it speaks of the latest one.
  if (!urn.isEmpty() && !lineageReply) {
    lineageFailed = false;
    lineageReply = cContentServer::Instance().GetLineage(urn);
    connect(lineageReply, &QNetworkReply::finished, this, &oHalcynTeamModel::PublishLineageRecv);
  }
  if (!camFileUrn.isEmpty() && !camLineageReply) {
    camLineageFailed = false;
    camLineageReply = cContentServer::Instance().GetLineage(camFileUrn);
    connect(camLineageReply, &QNetworkReply::finished, this, &oHalcynTeamModel::PublishCamLineageRecv);
  }
  RefreshPublishFolder();
}

void oHalcynTeamModel::RefreshPublishFolder()
{
  if (folderUrn.isEmpty() || folderReply)
    return;
  folderFailed = false;
  folderReply = cContentServer::Instance().GetProjectFolder(projectUrn, folderUrn);
  connect(folderReply, &QNetworkReply::finished, this, &oHalcynTeamModel::PublishFolderRecv);
}

void oHalcynTeamModel::PublishLineageRecv()
{
  // The reply is taken from sender() here and passed on as an argument, because AbortRequest also
  // calls the reader directly, where sender() would not name the reply.
  if (auto* reply = qobject_cast<QNetworkReply*>(sender()))
    ReadLineageReply(reply, false);
}

void oHalcynTeamModel::PublishCamLineageRecv()
{
  if (auto* reply = qobject_cast<QNetworkReply*>(sender()))
    ReadLineageReply(reply, true);
}

void oHalcynTeamModel::PublishFolderRecv()
{
  if (auto* reply = qobject_cast<QNetworkReply*>(sender()))
    ReadFolderReply(reply);
}

bool oHalcynTeamModel::TakeReply(QNetworkReply* reply, QNetworkReply*& pending, bool& failed, QJsonObject& object)
{
  // Cleared only for the same reply, so a newer request in that member stays pending.
  if (pending == reply)
    pending = nullptr;
  // Deletion waits for the event loop: the reply may be emitting its signal right now, and its
  // content is still read below.
  reply->deleteLater();
  try {
    object = ParseJsonReply(reply).object();
  } catch (...) {
    failed = true;
    // Errors leave from the model that made the request, while successful updates are signalled
    // through GetBoardModel.
    emit PublishLineageError(std::current_exception());
    return false;
  }
  return true;
}

void oHalcynTeamModel::ReadLineageReply(QNetworkReply* reply, bool cam)
{
  QJsonObject object;
  // On failure the item fetched earlier stays in place; it is replaced only after a readable
  // answer.
  if (!TakeReply(reply, cam ? camLineageReply : lineageReply, cam ? camLineageFailed : lineageFailed, object))
    return;
  cKilnorWipItem*& item = cam ? camItem : publishedItem;
  delete item;
  item = nullptr;
  const QJsonObject lineage = object.value(QLatin1String("lineage")).toObject();
  const QString title = lineage.value(QLatin1String("title")).toString();
  const QString parent = lineage.value(QLatin1String("parentFolderUrn")).toString();
  const oDrawing* drawing = GetOwnerDrawing();
  const QString name = drawing ? drawing->GetName() : QString();
  // A file renamed or moved since it was published is no longer the published one.
  const bool ours = cam ? title == name + QLatin1String(".cam.zip") : BaseName(title) == name;
  // For a drawing "amp" the design title "amp.brd" is reduced to "amp" and fits. The archive title
  // is compared whole, since "amp.cam.zip" would be reduced to "amp.cam". A file that does not fit
  // leaves the item null, which GetPublishStatus reports as NothingPublished for the design file.
  if (ours && parent == folderUrn)
    item = new cKilnorWipItem(object, nullptr);
  // Sent even when no item was kept, so that the receivers learn the answer has come.
  emit GetBoardModel()->PublishLineageUpdated();
}

void oHalcynTeamModel::ReadFolderReply(QNetworkReply* reply)
{
  QJsonObject object;
  if (!TakeReply(reply, folderReply, folderFailed, object))
    return;
  delete folder;
  folder = new cKilnorFolder(object.value(QLatin1String("data")).toObject(), nullptr);
  emit GetBoardModel()->PublishLineageUpdated();
}

// ---- Publishing ----

namespace HalcynTeamPublish {

QHttpPart DrawingPart(const oDrawing* drawing, const QString& extension, const QString& changeGuid)
{
  QHttpPart part;
  // Both texts go into one arg call, which fills the places in a single pass; with chained calls a
  // "%2" inside a file name would be replaced too.
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; filename=%1;changeGuid=%2")
                     .arg(cContentServer::QuotedFileName(drawing->GetName() + extension),
                          cContentServer::QuotedFileName(changeGuid)));
  part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml"));
  // The body is the drawing as it stands in memory, the same text the fingerprint is computed
  // from.
  part.setBody(drawing->WriteString().toUtf8());
  return part;
}

QString Text(const QJsonObject& object, const char* key)
{
  // Going through a variant also turns a number into text, where the JSON value's own toString
  // would give an empty one. A missing key gives an empty text.
  return object.value(QLatin1String(key)).toVariant().toString();
}

} // namespace HalcynTeamPublish

void oHalcynTeamModel::AddBoardPart(QHttpMultiPart* multipart)
{
  const oDrawing* drawing = GetOwnerDrawing();
  if (!drawing)
    return;
  // Taken right before the text is written, so the GUID in the part's header fits its body.
  // OnPublishReply later records the value from currentChangeGuid.
  UpdateChangeGuid();
  multipart->append(HalcynTeamPublish::DrawingPart(drawing, QStringLiteral(".brd"), currentChangeGuid));
}

void oHalcynTeamModel::AddSchematicPart(QHttpMultiPart* multipart)
{
  oAny* owner = Parent();
  const oDrawing* partner = owner ? owner->GetPartnerDrawing(nullptr) : nullptr;
  oHalcynTeamModel* schematicModel = GetSchematicModel();
  if (!partner || !schematicModel)
    return;
  // The schematic's fingerprint is kept in its own model, from which OnPublishReply records it.
  schematicModel->UpdateChangeGuid();
  multipart->append(
      HalcynTeamPublish::DrawingPart(partner, QStringLiteral(".sch"), schematicModel->GetChangeGuid()));
}

void oHalcynTeamModel::AddCamArchivePart(QHttpMultiPart* multipart, const QString& camJobPath)
{
  const oDrawing* drawing = GetOwnerDrawing();
  if (!drawing)
    return;
  // Everything is written here; the folder goes with its content, whatever the outcome.
  QTemporaryDir temporary;
  if (!temporary.isValid()) {
    ShowError(tr("Failed to create temporary folder."));
    return;
  }
  const QString base = QDir::cleanPath(temporary.path());
  // The job writes into a subfolder and the archive is placed beside it, so the archive does not
  // lie within the folder being packed.
  const QString output = base + QStringLiteral("/output");
  if (!QDir().mkpath(output)) {
    ShowError(tr("Failed to create temporary folder."));
    return;
  }
  // A job that cannot be run, a board file that cannot be opened and an archive that
  // cannot be read back would otherwise send the publish without the manufacturing files
  // the user asked for, and the window would report success.
  const QString noExport = tr("Error: Could not generate CAM export");
  QFile jobFile(camJobPath);
  cJsonLoader loader;
  if (!loader.LoadFile(jobFile) || !loader.IsValid()) {
    ShowError(noExport);
    return;
  }
  cSavedBoardCamJob prepared;
  // The job is given the board's file path, so it works on the file on disk, unlike the board
  // part, which is written from memory.
  if (prepared.Prepare(drawing->GetFilePath(), loader.GetRootObject(), output) != cSavedBoardCamJob::Ready) {
    ShowError(noExport);
    return;
  }
  if (!prepared.MakeOutputDirectories()) {
    ShowError(tr("Could not create the temporary directory for CAM export"));
    return;
  }
  prepared.Runner().Run();
  const QString archivePath = base + QLatin1Char('/') + drawing->GetName() + QStringLiteral(".cam.zip");
  cOutputZipper zipper;
  zipper.SetSourceFolder(output);
  zipper.SetZipFilePath(archivePath);
  if (!zipper.CreateArchive()) {
    ShowTitledMessage(mkWarning | mbOk, tr("CAM Exporter: process failed"), tr("Error while creating ZIP archive."),
                      nullptr);
    return;
  }
  QFile archive(archivePath);
  if (!archive.open(QIODevice::ReadOnly)) {
    ShowError(noExport);
    return;
  }
  QHttpPart part;
  // The ".cam.zip" ending matters: OnPublishReply sorts the returned files by it and
  // ReadLineageReply expects it in the title.
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; filename=%1")
                     .arg(cContentServer::QuotedFileName(drawing->GetName() + QStringLiteral(".cam.zip"))));
  part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/zip"));
  // The bytes are held by the part itself, so the upload does not need the temporary folder, which
  // is removed on return.
  part.setBody(archive.readAll());
  archive.close();
  multipart->append(part);
}

void oHalcynTeamModel::Publish(cKilnorNode* folderNode, const QString& description, int parts,
                               const QString& camJobPath)
{
  QString target = folderUrn;
  QString hub = hubUrn;
  QString project = projectUrn;
  // A given node replaces folder, hub and project together, so the record cannot mix a new folder
  // with the old project. A node without a hub or project leaves that text empty.
  if (folderNode) {
    target = folderNode->GetId();
    cKilnorHub* nodeHub = folderNode->GetHub();
    cKilnorProject* nodeProject = folderNode->GetProject();
    hub = nodeHub ? nodeHub->GetId() : QString();
    project = nodeProject ? nodeProject->GetId() : QString();
  } else if (folderUrn.isEmpty()) {
    // Checked before anything is built: nothing goes out.
    throw std::runtime_error("Unexpected missing folder");
  }
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  // The parts are independent bits: 3 sends board and schematic, 11 (1 + 2 + 8) adds the CAM
  // archive.
  if (parts & PublishBoard)
    AddBoardPart(multipart);
  if (parts & PublishSchematic)
    AddSchematicPart(multipart);
  if (parts & PublishCamArchive)
    AddCamArchivePart(multipart, camJobPath);
  const QString publish = NewPublishId();
  QNetworkReply* reply = cContentServer::Instance().PublishToHalcynTeam(target, multipart, description);
  publishReply = reply;
  // The targets are captured by value because the record is written only when the reply arrives.
  // With this model as context, the lambda is not called after the model is gone.
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, parts, hub, project, target, publish] { OnPublishReply(reply, parts, hub, project, target, publish); });
  jobId = QStringLiteral("waiting_for_job_id");
}

void oHalcynTeamModel::OnPublishReply(QNetworkReply* reply, int parts, const QString& hub, const QString& project,
                                      const QString& folderText, const QString& publish)
{
  reply->deleteLater();
  try {
    CheckReplyMessage(reply);
    const QJsonObject answer = ParseJsonReply(reply).object();
    jobId = HalcynTeamPublish::Text(answer, "jobId");
    // Ends in the general handler below, before any record has been touched, so nothing has to be
    // restored.
    if (jobId.isEmpty())
      throw cPublishTranslationFailedError(QStringLiteral("No job id returned"));
    QString boardUrn, boardVersion, schematicUrn, schematicVersion, camUrn, camVersion;
    const QJsonValue files = answer.value(QLatin1String("fileUrns"));
    for (const QJsonValue& value : files.toArray()) {
      const QJsonObject file = value.toObject();
      const QString name = HalcynTeamPublish::Text(file, "name");
      const QString fileUrn = HalcynTeamPublish::Text(file, "urn");
      const QString fileVersion = HalcynTeamPublish::Text(file, "versionUrn");
      // The first file of each kind is the one published; later ones are ignored.
      if (boardUrn.isEmpty() && name.endsWith(QLatin1String(".brd"))) {
        boardUrn = fileUrn;
        boardVersion = fileVersion;
      } else if (schematicUrn.isEmpty() && name.endsWith(QLatin1String(".sch"))) {
        schematicUrn = fileUrn;
        schematicVersion = fileVersion;
      } else if (camUrn.isEmpty() && name.endsWith(QLatin1String(".cam.zip"))) {
        camUrn = fileUrn;
        camVersion = fileVersion;
      }
    }
    jobParts = parts;
    // Forgets the schematic of an earlier job, so a failure of this one cannot roll that record
    // back.
    jobSchematicModel = nullptr;
    if (parts & PublishBoard) {
      // Must precede SetPublishState, or the new texts would be saved as the ones to go back to.
      SaveStateForRestore();
      // When the answer names no archive, the record of the one published earlier is kept.
      if (camUrn.isEmpty()) {
        camUrn = camFileUrn;
        camVersion = camFileVersionUrn;
      }
      SetPublishState(hub, project, folderText, boardUrn, boardVersion, camUrn, camVersion, publish);
      SetLastPublishedChangeGuid(currentChangeGuid);
      RefreshPublishLineage();
    }
    oHalcynTeamModel* schematicModel = GetSchematicModel();
    if ((parts & PublishSchematic) && schematicModel) {
      jobSchematicModel = schematicModel;
      schematicModel->SaveStateForRestore();
      // The schematic's record carries no CAM urns; the archive is recorded with the board alone.
      schematicModel->SetPublishState(hub, project, folderText, schematicUrn, schematicVersion, QString(), QString(),
                                      publish);
      schematicModel->SetLastPublishedChangeGuid(schematicModel->GetChangeGuid());
      schematicModel->RefreshPublishLineage();
    }
    // The first status request goes out at once; later ones wait for the poll interval.
    PollPublishStatus();
  } catch (const cKilnorReplyError& error) {
    jobId.clear();
    // A cancelled upload was the user's own doing.
    if (error.GetNetworkError() != QNetworkReply::OperationCanceledError)
      emit PublishToHalcynTeamError(std::current_exception());
  } catch (...) {
    jobId.clear();
    emit PublishToHalcynTeamError(std::current_exception());
  }
  // Leaves the member alone if another publish has taken it over in the meantime.
  if (publishReply == reply)
    publishReply = nullptr;
}

void oHalcynTeamModel::PollPublishStatus()
{
  // A timer may still fire after the job has ended; the empty id stops the chain here.
  if (jobId.isEmpty())
    return;
  QNetworkReply* reply = cContentServer::Instance().GetPublishJobStatus(jobId);
  connect(reply, &QNetworkReply::finished, this, &oHalcynTeamModel::PollPublishStatusRecv);
}

void oHalcynTeamModel::RestorePublishedRecords()
{
  if (jobParts & PublishBoard)
    RestorePreviousState();
  // The guarded pointer turns null if the schematic's model was destroyed while the job ran, and
  // its record is then skipped.
  if ((jobParts & PublishSchematic) && jobSchematicModel)
    jobSchematicModel->RestorePreviousState();
  // Cleared so that a second call cannot restore the same records again.
  jobParts = 0;
  jobSchematicModel = nullptr;
}

void oHalcynTeamModel::PollPublishStatusRecv()
{
  auto* reply = qobject_cast<QNetworkReply*>(sender());
  if (!reply)
    return;
  reply->deleteLater();
  QJsonObject answer;
  try {
    CheckReplyMessage(reply);
    answer = ParseJsonReply(reply).object();
  } catch (...) {
    jobId.clear();
    // One failed status request ends the following of the job; it is not retried. The records go
    // back before the signal, so its receivers see the restored state.
    RestorePublishedRecords();
    emit PollPublishStatusError(std::current_exception());
    return;
  }
  const QString status = HalcynTeamPublish::Text(answer, "status");
  const QString message = HalcynTeamPublish::Text(answer, "message");
  if (status == QLatin1String("completed")) {
    emit PublishToHalcynTeamFinished();
    // Fetches the nodes anew, since those requested when the upload was answered may predate the
    // end of the job.
    RefreshPublishLineage();
    if (oHalcynTeamModel* schematicModel = GetSchematicModel())
      schematicModel->RefreshPublishLineage();
    jobId.clear();
    // With no parts left to take back, the records written for this job stand.
    jobParts = 0;
    jobSchematicModel = nullptr;
  } else if (status == QLatin1String("running")) {
    if (!jobId.isEmpty())
      QTimer::singleShot(publishPollInterval, this, &oHalcynTeamModel::PollPublishStatus);
  } else {
    jobId.clear();
    // Reached for "error" and for every status not handled above, including a missing one. All of
    // them take the records back; only the signal differs.
    RestorePublishedRecords();
    const auto failure = std::make_exception_ptr(cPublishTranslationFailedError(message));
    if (status == QLatin1String("error"))
      emit PublishToHalcynTeamError(failure);
    else
      emit PollPublishStatusError(failure);
  }
}

int oHalcynTeamModel::GetPublishStatus()
{
  // Null also covers a lineage not fetched yet, so this answer does not prove that the record is
  // empty.
  if (!publishedItem)
    return NothingPublished;
  if (!publishedItem->IsContentAvailable())
    return PublishProcessing;
  // Writes and hashes the whole drawing on each call, so the cost grows with the design.
  UpdateChangeGuid();
  // A different fingerprint means the design has changed since the published version; a different
  // version urn means the cloud holds another version than the recorded one.
  if (currentChangeGuid != publishedItem->GetChangeGuid() || publishedItem->GetVersionUrn() != versionUrn)
    return PublishOutOfDate;
  // The archive counts only when its node was fetched; without one the design file decides alone.
  if (camItem && camItem->GetVersionUrn() != camFileVersionUrn)
    return PublishOutOfDate;
  return PublishUpToDate;
}

void oHalcynTeamModel::CreateFolder(const QString& parentId, const QString& name, bool createProject)
{
  QNetworkReply* reply = cContentServer::Instance().CreateFolder(parentId, name, createProject);
  // The reply is held by the lambda and not by a member, so several creations can run side by
  // side, each ended by its own reply.
  connect(reply, &QNetworkReply::finished, this, [this, reply] { EndFolderCreation(this, reply); });
}
