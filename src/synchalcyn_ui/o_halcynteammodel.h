// The record of where a design was last published in a cloud team space, stored in
// boards and schematics as <halcynteam>. At run time it also keeps the cloud nodes of
// the published files and of the folder, fetched on request, and tells by a fingerprint
// of the drawing whether the design still matches what was published.
#pragma once

#include "model/o_any.h"
// The exceptions of cloud requests, passed on as exception pointers.
#include "webapi/contentserver.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <stdexcept>

class QHttpMultiPart;
class QJsonObject;
class cKilnorNode;
class cKilnorFolder;
class cKilnorWipItem;
class cXmlReadContext;
class oDrawing;

// The MD5 digest of the drawing's design-file text without the one-line element of the
// given tag and without the compatibility block, each with the blanks after it up to its
// line feed: saving or re-linking the drawing does not change it, editing it does.
QByteArray DrawingFingerprint(const oDrawing* drawing, const QString& elementName);
// The 16 digest bytes as a GUID text: 36 lower-case characters without braces.
QString DigestGuidText(const QByteArray& digest);
// A new random GUID as its 36-character text without braces.
QString NewGuidText();

// A publish the service did not take: no job id came back, or its job ended without
// success.
class cPublishTranslationFailedError : public std::runtime_error
{
public:
  explicit cPublishTranslationFailedError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Ends a folder creation of a sync or team model by its reply: a folder that exists
// and three refusals the user is told of are told apart; any other failure ends like a
// success, since the window then reloads the parent and finds no new folder.
template <class tModel>
void EndFolderCreation(tModel* model, QNetworkReply* reply)
{
  reply->deleteLater();
  try {
    CheckReplyMessage(reply);
  } catch (const cKilnorReplyError& error) {
    switch (error.GetNetworkError()) {
    case QNetworkReply::ContentConflictError:
      emit model->CreateFolderConflictError(std::current_exception());
      return;
    case QNetworkReply::ConnectionRefusedError:
      emit model->CreateFolderError(std::current_exception(), tModel::tr("Connection Refused Error"));
      return;
    case QNetworkReply::ProtocolInvalidOperationError:
      emit model->CreateFolderError(std::current_exception(), tModel::tr("Protocol Invalid Operation Error"));
      return;
    case QNetworkReply::InternalServerError:
      emit model->CreateFolderError(std::current_exception(), tModel::tr("Internal Server Error"));
      return;
    default:
      break;
    }
  }
  emit model->CreateFolderFinished();
}

class oHalcynTeamModel : public QObject, public oAny
{
  Q_OBJECT
public:
  KELVO_OBJECT_CAST(HalcynTeamModel)
  explicit oHalcynTeamModel(oAny* owner = nullptr);
  // The nine stored texts of the other model; nothing fetched, nothing pending.
  oHalcynTeamModel(const oHalcynTeamModel& other, oAny* owner);
  ~oHalcynTeamModel() override;

  // An empty urn: nothing is published.
  bool IsPublished() const { return !urn.isEmpty(); }
  // Takes the element's attributes through SetPublishState and skips its content.
  void ReadXml(cXmlReadContext& reader);

  oAny* Duplicate() const override { return new oHalcynTeamModel(*this, nullptr); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("HalcynTeamModel"); }
  // Writes nothing while nothing is published, or for the older file format.
  void WriteXml(cXmlWriter& writer) const override;

  // Stores the texts unless all eight equal the current ones; new texts drop what was
  // fetched for the old ones.
  void SetPublishState(const QString& hub, const QString& project, const QString& folder, const QString& fileUrn,
                       const QString& fileVersionUrn, const QString& camUrn, const QString& camVersionUrn,
                       const QString& publish);
  // Drops the published and CAM items and their pending requests; the folder stays.
  void DropCloudObjects();
  // Forgets the publish record and everything fetched for it.
  void Clear();
  void SaveStateForRestore();
  void SetLastPublishedChangeGuid(const QString& guid);
  void RestorePreviousState();

  // The team model of the partner schematic, or none.
  oHalcynTeamModel* GetSchematicModel() const;
  // The team model of the partner board, else this model.
  oHalcynTeamModel* GetBoardModel() const;

  cKilnorWipItem* GetPublishedItem() const { return publishedItem; }
  cKilnorWipItem* GetCamItem() const { return camItem; }
  cKilnorFolder* GetFolder() const { return folder; }
  bool HasLineageFailed() const { return lineageFailed; }
  bool HasCamLineageFailed() const { return camLineageFailed; }
  bool HasFolderFailed() const { return folderFailed; }
  bool IsLineageRequestPending() const { return lineageReply != nullptr; }
  const QString& GetChangeGuid() const { return currentChangeGuid; }

  // The fingerprint of the model's drawing as it stands now.
  QString ComputeChangeGuid() const;
  void UpdateChangeGuid() { currentChangeGuid = ComputeChangeGuid(); }

  // What a publish sends, a bit set.
  enum ePublishPart { PublishBoard = 1, PublishSchematic = 2, PublishCamArchive = 8 };
  // What GetPublishStatus tells.
  enum ePublishStatus { PublishOutOfDate = 0, PublishUpToDate = 1, NothingPublished = 2, PublishProcessing = 3 };

  // Sends the chosen parts into the node's folder (none: the recorded folder) and
  // returns at once; the reply is recorded at once and the job followed.
  void Publish(cKilnorNode* folderNode, const QString& description, int parts, const QString& camJobPath);
  int GetPublishStatus();
  // The job is being polled: it has an id and its upload is no longer pending.
  bool IsPollingJob() const { return !jobId.isEmpty() && !publishReply; }
  bool IsPublishRequestPending() const { return publishReply != nullptr; }
  const QString& GetJobId() const { return jobId; }
  void SetPublishPollInterval(int milliseconds) { publishPollInterval = milliseconds; }
  void CreateFolder(const QString& parentId, const QString& name, bool createProject);
  static QString NewPublishId() { return NewGuidText(); }

  // The drawing name the published files carry: a title up to its last "." when that
  // "." is not its first character.
  static QString BaseName(const QString& title);

  // The nine persistent texts.
  QString hubUrn;
  QString projectUrn;
  QString folderUrn;
  QString urn;
  QString versionUrn;
  QString camFileUrn;
  QString camFileVersionUrn;
  // The last publish request that succeeded since the program started; never stored.
  QString publishId;
  QString lastPublishedChangeGuid;

signals:
  void PublishLineageUpdated();
  void PublishLineageError(std::exception_ptr Eptr);
  void PublishToHalcynTeamFinished();
  void PublishToHalcynTeamError(std::exception_ptr Eptr);
  void PollPublishStatusError(std::exception_ptr Eptr);
  void CreateFolderConflictError(std::exception_ptr Eptr);
  void CreateFolderError(std::exception_ptr Eptr, QString Message);
  void CreateFolderFinished();

public slots:
  void PollPublishStatus();
  void RefreshPublishLineage();
  void RefreshPublishFolder();

private slots:
  void PollPublishStatusRecv();
  void PublishLineageRecv();
  void PublishFolderRecv();
  void PublishCamLineageRecv();

private:
  void AddBoardPart(QHttpMultiPart* multipart);
  void AddSchematicPart(QHttpMultiPart* multipart);
  // Runs the CAM job on the board as saved and appends everything it wrote as one ZIP
  // archive; a failure is shown and leaves the archive out.
  void AddCamArchivePart(QHttpMultiPart* multipart, const QString& camJobPath);
  void OnPublishReply(QNetworkReply* reply, int parts, const QString& hub, const QString& project,
                      const QString& folderText, const QString& publish);
  // Puts back the records the running job wrote, and no other.
  void RestorePublishedRecords();
  void AssignPersistent(const oHalcynTeamModel& other);
  // Reads a lineage reply into the item of its kind: the design file's or the CAM
  // archive's, kept when the title fits the drawing name and the folder is ours.
  void ReadLineageReply(QNetworkReply* reply, bool cam);
  // The common start of the readers: the request is no longer pending and the reply goes
  // once read; a failed or unreadable reply sets the flag, is reported and gives false.
  bool TakeReply(QNetworkReply* reply, QNetworkReply*& pending, bool& failed, QJsonObject& object);
  void ReadFolderReply(QNetworkReply* reply);
  // Ends a pending request at once; its reader reports it as failed.
  void AbortRequest(QNetworkReply*& pending, bool cam);

  const QString elementName = QStringLiteral("halcynteam");

  QNetworkReply* lineageReply = nullptr;
  QNetworkReply* folderReply = nullptr;
  QNetworkReply* camLineageReply = nullptr;
  bool lineageFailed = false;
  bool camLineageFailed = false;
  bool folderFailed = false;
  cKilnorWipItem* publishedItem = nullptr;
  cKilnorFolder* folder = nullptr;
  cKilnorWipItem* camItem = nullptr;
  QString currentChangeGuid;
  QNetworkReply* publishReply = nullptr;
  // Empty while idle, "waiting_for_job_id" while the upload is pending, then the service's.
  QString jobId;
  int publishPollInterval = 10000;
  // The parts of the running job, whose records a failure takes back.
  int jobParts = 0;
  // The schematic model whose record the running job wrote.
  QPointer<oHalcynTeamModel> jobSchematicModel;

  // What a publish replaced, for putting it back when the publish fails.
  struct tRestore {
    QString hubUrn, projectUrn, folderUrn, urn, versionUrn, camFileUrn, camFileVersionUrn, publishId;
    QString lastPublishedChangeGuid;
  } restore;
};
