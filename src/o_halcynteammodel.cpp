/*
 * Keeps a design's record of its last publication and looks up the cloud objects it names. The
 * record comes from the drawing's XML or from SetPublishState, which drops the looked-up items
 * whenever a value changes. The refresh methods start up to three requests side by side, and each
 * finished reply passes through its slot to a reader, where TakeReply frees the pending pointer
 * before the answer is used. Results are announced through the board's record when the partner
 * drawing is a board, so listeners of a board and schematic pair need only that one. A saved state
 * allows one step back.
 */
#include "o_halcynteammodel.h"

#include "kilnornode.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/parsexml.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUuid>

// ---- Fingerprints ----

QByteArray DrawingFingerprint(const oDrawing* drawing, const QString& elementName)
{
  // A null drawing is hashed as empty text, so the digest has its 16 bytes in that case too.
  QString text = drawing ? drawing->WriteString() : QString();
  // The element holds the stored fingerprint itself, and the compatibility notes depend
  // on the features written, not on the design.
  const QRegularExpression unstable(QStringLiteral("(<") + QRegularExpression::escape(elementName) +
                                        QStringLiteral(" [^>]*/>|<compatibility>.*</compatibility>)\\s*\n"),
                                    QRegularExpression::DotMatchesEverythingOption);
  // The named element is cut only as a self-closing tag with a line end after it, the form
  // WriteXml gives it. Written otherwise, it would stay in the text, and storing a fingerprint
  // would change the next one.
  text.remove(unstable);
  return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
}

// Sets the 32 hex digits of a 16-byte digest in groups of 8, 4, 4, 4 and 12:
// d41d8cd98f00b204e9800998ecf8427e becomes d41d8cd9-8f00-b204-e980-0998ecf8427e. A digest of
// another length gives a null text.
QString DigestGuidText(const QByteArray& digest)
{
  const QString hex = QString::fromLatin1(digest.toHex());
  if (hex.size() != 32)
    return QString();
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

// Copies the record alone. Replies, cloud objects and the saved state stay with the other model,
// so both destructors can delete what they hold.
oHalcynTeamModel::oHalcynTeamModel(const oHalcynTeamModel& other, oAny* owner) : QObject(), oAny(owner)
{
  AssignPersistent(other);
}

oHalcynTeamModel::~oHalcynTeamModel()
{
  // A reply still awaited must not come back to a model that is gone.
  for (QNetworkReply* reply : {lineageReply, folderReply, camLineageReply}) {
    if (!reply)
      continue;
    // Must come before the abort, which emits finished at once and would run a slot of this
    // half-destroyed model.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
  }
  delete publishedItem;
  delete folder;
  delete camItem;
}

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
  lastPublishedChangeGuid = value("lastpublishedchangeguid");
  // The publish id is not part of the element, so reading resets it to empty.
  SetPublishState(value("huburn"), value("projecturn"), value("folderUrn"), value("urn"), value("versionUrn"),
                  value("camFileUrn"), value("camFileVersionUrn"), QString());
  reader.SkipXmlElement();
}

void oHalcynTeamModel::WriteXml(cXmlWriter& writer) const
{
  if (!IsPublished() || writer.Omits(xoMcadTeamSpace))
    return;
  writer << "<halcynteam" << XmlStringAttribute("huburn", hubUrn) << XmlStringAttribute("projecturn", projectUrn)
         << XmlStringAttribute("folderUrn", folderUrn) << XmlStringAttribute("urn", urn) << ' '
         << XmlStringAttribute("versionUrn", versionUrn) << XmlStringAttribute("camFileUrn", camFileUrn)
         << XmlStringAttribute("camFileVersionUrn", camFileVersionUrn)
         << XmlStringAttribute("lastpublishedchangeguid", lastPublishedChangeGuid) << "/>\n";
  // Reached only when the element was written, so a skipped record does not mark the feature as
  // used.
  writer.SetUsed(xuMcadTeamSpace);
}

// ---- Undo ----

void oHalcynTeamModel::Exchange(oAny* other)
{
  auto* model = other ? other->ToHalcynTeamModel() : nullptr;
  if (!model || model == this)
    return;
  // Holds the old values, which the next two calls overwrite, until the other model can take them.
  const oHalcynTeamModel saved(*this, nullptr);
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
  // Unchanged values return early, which keeps the items already fetched and lets running requests
  // go on.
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
  DropCloudObjects();
}

// Each item is deleted and its pointer cleared before the signal, so a listener that asks for it
// finds null and no dangling pointer. The new urns are already in place by then.
void oHalcynTeamModel::DropCloudObjects()
{
  delete camItem;
  camItem = nullptr;
  if (publishedItem) {
    delete publishedItem;
    publishedItem = nullptr;
    emit GetBoardModel()->PublishLineageUpdated();
  }
  AbortRequest(lineageReply, false);
  AbortRequest(camLineageReply, true);
}

// Takes the member pointer by reference, since that shows whether the finished slot has already
// handled the reply: TakeReply sets it to null.
void oHalcynTeamModel::AbortRequest(QNetworkReply*& pending, bool cam)
{
  QNetworkReply* reply = pending;
  if (!reply)
    return;
  // The abort finishes the reply at once, and its reader reports the cancelled request.
  reply->abort();
  // Still pending means that no slot ran during the abort, so the reply is read here. The
  // disconnect keeps it from being read a second time.
  if (pending == reply) {
    disconnect(reply, nullptr, this, nullptr);
    ReadLineageReply(reply, cam);
  }
}

// Leaves the saved state alone, so RestorePreviousState can still bring back a record saved
// before.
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

// Saves the current values except the change guid, which SetLastPublishedChangeGuid has charge of.
// After a change from A to B the saved guid is A, and saving here must not replace it with B.
void oHalcynTeamModel::SaveStateForRestore()
{
  const QString guid = restore.lastPublishedChangeGuid;
  restore = {hubUrn, projectUrn, folderUrn, urn, versionUrn, camFileUrn, camFileVersionUrn, publishId, guid};
}

// Remembers one step only: setting B and then C over A leaves B to go back to.
void oHalcynTeamModel::SetLastPublishedChangeGuid(const QString& guid)
{
  restore.lastPublishedChangeGuid = lastPublishedChangeGuid;
  lastPublishedChangeGuid = guid;
}

void oHalcynTeamModel::RestorePreviousState()
{
  // Assigned directly, because SetLastPublishedChangeGuid would first overwrite the saved guid
  // with the current one.
  lastPublishedChangeGuid = restore.lastPublishedChangeGuid;
  SetPublishState(restore.hubUrn, restore.projectUrn, restore.folderUrn, restore.urn, restore.versionUrn,
                  restore.camFileUrn, restore.camFileVersionUrn, restore.publishId);
}

// ---- Partner drawings ----

oHalcynTeamModel* oHalcynTeamModel::GetSchematicModel() const
{
  oAny* owner = Parent();
  oDrawing* partner = owner ? owner->GetPartnerDrawing(nullptr) : nullptr;
  oAny* root = partner ? partner->GetRootObject() : nullptr;
  oSchematic* schematic = root ? root->ToSchematic() : nullptr;
  return schematic ? schematic->GetTeamModel() : nullptr;
}

// Falls back to this model when the partner is missing or is no board, so a board's record answers
// with itself and a schematic's with that of its board.
oHalcynTeamModel* oHalcynTeamModel::GetBoardModel() const
{
  oAny* owner = Parent();
  oDrawing* partner = owner ? owner->GetPartnerDrawing(nullptr) : nullptr;
  oAny* root = partner ? partner->GetRootObject() : nullptr;
  oBoard* board = root ? root->ToBoard() : nullptr;
  return board ? board->GetTeamModel() : const_cast<oHalcynTeamModel*>(this);
}

// ---- Fingerprint ----

QString oHalcynTeamModel::ComputeChangeGuid() const
{
  // Derived from the drawing's content, not random: the same written text gives the same guid,
  // whatever fingerprint is stored in it.
  return DigestGuidText(DrawingFingerprint(GetOwnerDrawing(), elementName));
}

// Cuts at the last point only: "amp.v2.brd" gives "amp.v2". A title without a point, or with its
// only point in front as in ".brd", stays whole.
QString oHalcynTeamModel::BaseName(const QString& title)
{
  const int point = title.lastIndexOf(QLatin1Char('.'));
  return point >= 1 ? title.left(point) : title;
}

// ---- Cloud objects ----

void oHalcynTeamModel::RefreshPublishLineage()
{
  // A pending reply blocks a second request for the same lineage. The file, its cam file and the
  // folder are checked separately, so one still running does not hold up the others.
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
  // The reply is known only as the sender of the signal. AbortRequest has no such sender to offer
  // and therefore calls ReadLineageReply itself.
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

// Detaches a finished reply and parses it. False means that the error has been recorded and
// signalled, and the caller must leave its old object as it is.
bool oHalcynTeamModel::TakeReply(QNetworkReply* reply, QNetworkReply*& pending, bool& failed, QJsonObject& object)
{
  // Cleared before any signal goes out, so a listener may start a new request from its handler.
  if (pending == reply)
    pending = nullptr;
  // Deletion waits for the event loop, so the reply can still be read below.
  reply->deleteLater();
  try {
    object = ParseJsonReply(reply).object();
  } catch (...) {
    failed = true;
    // Must be emitted inside the handler, where current_exception still refers to the error
    // caught.
    emit PublishLineageError(std::current_exception());
    return false;
  }
  return true;
}

void oHalcynTeamModel::ReadLineageReply(QNetworkReply* reply, bool cam)
{
  QJsonObject object;
  if (!TakeReply(reply, cam ? camLineageReply : lineageReply, cam ? camLineageFailed : lineageFailed, object))
    return;
  // A reference to the member itself, so the delete and the assignments below act on the model.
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
  if (ours && parent == folderUrn)
    item = new cKilnorWipItem(object, nullptr);
  // Sent for a file that did not match too, since the item is then null and listeners must learn
  // of it.
  emit GetBoardModel()->PublishLineageUpdated();
}

void oHalcynTeamModel::ReadFolderReply(QNetworkReply* reply)
{
  QJsonObject object;
  if (!TakeReply(reply, folderReply, folderFailed, object))
    return;
  // The old folder is kept until a good answer has arrived; a failed request returns above.
  delete folder;
  folder = new cKilnorFolder(object.value(QLatin1String("data")).toObject(), nullptr);
  emit GetBoardModel()->PublishLineageUpdated();
}
