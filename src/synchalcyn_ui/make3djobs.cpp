/*
 * Carries a board through a chain of network replies: StartJob uploads it, the start reply brings
 * the service's id and the first poll, and poll replies either set a timer for the next poll or
 * deliver the model. Jobs report by signals, which the list turns into JobStatusChanged for the
 * display. The list and the jobs file are kept in step by merging: where the two differ in a job's
 * status, the file wins. A job already in the file is therefore changed after MergeFromFile and
 * before SaveJobs, under one lock.
 */
#include "synchalcyn_ui/make3djobs.h"

#include "directories.h"
#include "files.h"
#include "model/o_drawin.h"
#include "webapi/contentserver.h"
#include "webapi/webapi.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLockFile>
#include <QNetworkReply>
#include <QUuid>

namespace Make3dJobsDetail {

// Shared by all jobs; a new value takes effect when a poll timer is next started, not for one
// already running.
int pollInterval = 10000;

QString NowText()
{
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// Holds the jobs file's lock for as long as it lives; waits without a time limit.
class tJobsFileLock
{
public:
  // The lock file sits beside the jobs file, so the folder must exist first; GetJobsFilePath makes
  // it. The lock is not recursive: code that holds it must not call ReloadLocked or SaveLocked,
  // which would wait for their own caller.
  explicit tJobsFileLock(const QString& jobsFile) : lock(jobsFile + QStringLiteral(".lock")) { lock.lock(); }
  ~tJobsFileLock() { lock.unlock(); }

private:
  QLockFile lock;
};

// Indexed by eStatus, so the order must follow the enum. The words are also what the jobs file
// stores: after renaming one, entries already written with the old word read back as Unknown.
const char* const statusWords[] = {"unknown", "preparing", "running", "completed", "deleted", "error"};

} // namespace Make3dJobsDetail

// ---- One job ----

cMake3dJob::cMake3dJob(cMake3dJobs* list, const oDrawing* drawing) : list(list), drawing(drawing)
{
  // Single shot, so polling goes on only as long as a "running" answer starts the timer again.
  pollTimer.setSingleShot(true);
  connect(&pollTimer, &QTimer::timeout, this, &cMake3dJob::Poll);
}

void cMake3dJob::SetPollInterval(int milliseconds)
{
  Make3dJobsDetail::pollInterval = milliseconds;
}

QString cMake3dJob::StatusWord(int status)
{
  // Keeps the array index in range: 7 or -1 gives "unknown".
  if (status < Unknown || status > Failed)
    status = Unknown;
  return QLatin1String(Make3dJobsDetail::statusWords[status]);
}

int cMake3dJob::StatusOfWord(const QString& word)
{
  for (int status = Unknown; status <= Failed; ++status)
    if (word == QLatin1String(Make3dJobsDetail::statusWords[status]))
      return status;
  // Covers an entry without a status too, since its text is empty and matches no word.
  return Unknown;
}

// The drawing must be alive during this call only: its text is taken here and the pointer dropped,
// so the board may be closed while the job runs.
void cMake3dJob::Start()
{
  // This id is made locally and identifies the job between instances and to the control panel;
  // jobId is the service's and stays empty until the start reply.
  id = QUuid::createUuid().toString();
  QByteArray text;
  if (drawing) {
    fileName = drawing->GetName();
    text = drawing->WriteString().toUtf8();
  }
  drawing = nullptr;
  QNetworkReply* reply = cContentServer::Instance().Generate3dDesign(text);
  status = Preparing;
  startTime = Make3dJobsDetail::NowText();
  // With the job as context, the connection ends when the job is destroyed, as SetFolders can do
  // while a reply is pending.
  connect(reply, &QNetworkReply::finished, this, [this, reply] { OnStartReply(reply); });
}

void cMake3dJob::OnStartReply(QNetworkReply* reply)
{
  reply->deleteLater();
  // Anything thrown in here becomes the fail signal, because an exception must not leave a slot
  // into Qt's event loop.
  try {
    CheckReplyMessage(reply);
    const QJsonObject answer = ParseJsonReply(reply).object();
    // Going through a variant accepts a number as well as a text: 42 becomes "42".
    jobId = answer.value(QLatin1String("jobId")).toVariant().toString();
    // Must come before the save, since SaveJobs leaves out jobs that are still Preparing. The job
    // is not in the file yet, so the merge inside SaveLocked cannot put an older status back.
    status = Running;
    list->SaveLocked();
    emit Make3dJobIdGenerated();
    Poll();
  } catch (...) {
    emit Make3dJobFail();
  }
}

void cMake3dJob::Poll()
{
  // The timer can fire after a merge has taken over another instance's result; the job is then no
  // longer Running and the chain ends here.
  if (jobId.isEmpty() || status != Running)
    return;
  QNetworkReply* reply = cContentServer::Instance().PollGenerationStatus(jobId);
  connect(reply, &QNetworkReply::finished, this, [this, reply] { OnPollReply(reply); });
}

void cMake3dJob::OnPollReply(QNetworkReply* reply)
{
  reply->deleteLater();
  try {
    CheckReplyMessage(reply);
    const QByteArray body = reply->readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // The kind of body tells the two answers apart. A JSON object such as {"status":"running"} is
    // a progress report; STEP text, which starts with "ISO-10303-21;", does not parse as JSON and
    // is taken as the model. An empty body does not parse either and goes on to be marked Failed
    // below.
    if (error.error == QJsonParseError::NoError && document.isObject()) {
      const QString word = document.object().value(QLatin1String("status")).toString();
      if (word == QLatin1String("running")) {
        status = Running;
        // The wait counts from this answer, not from the last request, so a slow service is not
        // asked again before it has replied.
        pollTimer.start(Make3dJobsDetail::pollInterval);
      } else if (word == QLatin1String("error")) {
        // The status is not set here: OnJobFailed does that after merging, under the lock.
        emit Make3dJobFail();
      }
      // Any other word leaves the job running without a poll until the next sign-in.
      return;
    }
    {
      // Held while the model is written, too. A second instance that receives the same model waits
      // here, then merges the finished status and writes no second file.
      Make3dJobsDetail::tJobsFileLock lock(list->GetJobsFilePath());
      list->MergeFromFile();
      // Another instance may have written the model already.
      if (status == Running) {
        endTime = Make3dJobsDetail::NowText();
        // An empty model, or one that cannot be written, is a failure: the user must not
        // be told of a file that is not there.
        status = !body.isEmpty() && WriteResult(body) ? Completed : Failed;
        list->SaveJobs(true);
      }
    }
    // Sent after the lock is released, and also when the write failed or another instance had
    // finished the job. The list only passes it on as a refresh; the outcome is read from the
    // status.
    emit Make3dJobSucceed();
  } catch (...) {
    emit Make3dJobFail();
  }
}

bool cMake3dJob::WriteResult(const QByteArray& body)
{
  const QString folder = list->GetStepOutputDirectory();
  // Chosen while OnPollReply holds the jobs lock, so two instances cannot pick the same free name
  // at once.
  const QString name = list->MakeUniqueStepName(fileName, folder) + QStringLiteral(".step");
  resultFileName = QDir(folder).absoluteFilePath(name);
  QFile file(resultFileName);
  bool whole = file.open(QIODevice::ReadWrite | QIODevice::Truncate) && file.write(body) == body.size();
  file.close();
  // Writes are buffered, so a full disk may show only when close flushes them; the error is
  // therefore checked after closing.
  whole = whole && file.error() == QFileDevice::NoError;
  // Keeps a job that failed from naming a result file.
  if (!whole)
    resultFileName.clear();
  return whole;
}

QJsonObject cMake3dJob::ToJson() const
{
  // A JSON object keeps its members sorted by key, as the file wants them.
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("jobId"), jobId},
                     {QStringLiteral("status"), StatusWord(status)},
                     {QStringLiteral("fileName"), fileName},
                     {QStringLiteral("resultFileName"), resultFileName},
                     {QStringLiteral("startTime"), startTime},
                     {QStringLiteral("endTime"), endTime}};
}

// Does no checking: a missing member becomes an empty text, and a missing or unfamiliar status
// becomes Unknown.
void cMake3dJob::FromJson(const QJsonObject& object)
{
  id = object.value(QLatin1String("id")).toString();
  jobId = object.value(QLatin1String("jobId")).toString();
  status = StatusOfWord(object.value(QLatin1String("status")).toString());
  fileName = object.value(QLatin1String("fileName")).toString();
  resultFileName = object.value(QLatin1String("resultFileName")).toString();
  startTime = object.value(QLatin1String("startTime")).toString();
  endTime = object.value(QLatin1String("endTime")).toString();
}

// The words here are the control panel's, not the file's: Preparing and Running both give
// "running", Completed gives "succeed", and the rest keep "error". Only a completed job puts a
// path and a date in; for the others "filePath" carries the message to show.
QByteArray cMake3dJob::GetStatusText() const
{
  QString filePath, date, word = QStringLiteral("error");
  switch (status) {
  case Unknown:
    filePath = tr("The current job is in an unknown state.");
    break;
  case Preparing:
    filePath = tr("Preparing to start 3D model generation for %1 .").arg(fileName);
    word = QStringLiteral("running");
    break;
  case Running:
    filePath = tr("Generating 3D model for %1.").arg(fileName);
    word = QStringLiteral("running");
    break;
  case Completed:
    filePath = resultFileName;
    date = endTime;
    word = QStringLiteral("succeed");
    break;
  case Failed:
    filePath = tr("3D model generation for %1 has failed.").arg(fileName);
    break;
  default:
    filePath = tr("An unexpected error has occurred.");
    break;
  }
  const QJsonObject object{{QStringLiteral("filePath"), filePath},
                           {QStringLiteral("date"), date},
                           {QStringLiteral("status"), word},
                           {QStringLiteral("id"), id}};
  return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Overwrites the stored fields in place, so the object's connections, its timer and pointers to it
// stay valid.
void cMake3dJob::CopyFrom(const cMake3dJob& other)
{
  id = other.id;
  jobId = other.jobId;
  status = other.status;
  fileName = other.fileName;
  resultFileName = other.resultFileName;
  startTime = other.startTime;
  endTime = other.endTime;
}

// Call it after merging: a merge that follows would find "running" in the file and undo it.
void cMake3dJob::MarkFailed()
{
  status = Failed;
  endTime = Make3dJobsDetail::NowText();
}

// ---- The list ----

cMake3dJobs& cMake3dJobs::Instance()
{
  // Never deleted, so no timer or watcher is torn down during static destruction, after the
  // application object is gone.
  static cMake3dJobs* instance = new cMake3dJobs(GetAppDataDirectory(), GetDownloadDirectory());
  return *instance;
}

cMake3dJobs::cMake3dJobs(const QString& applicationData, const QString& downloads)
    : applicationDataFolder(applicationData), downloadsFolder(downloads)
{
  ReloadLocked();
  connect(&cWebAPI::Instance(), &cWebAPI::ConnectionChanged, this, &cMake3dJobs::OnConnectionChanged);
}

cMake3dJobs::~cMake3dJobs() = default;

void cMake3dJobs::SetFolders(const QString& applicationData, const QString& downloads)
{
  applicationDataFolder = applicationData;
  downloadsFolder = downloads;
  delete watcher;
  watcher = nullptr;
  // Needed because merging only adds and updates; the old folder's jobs would otherwise stay in
  // the list. Pointers from GetJobs or FindJob end here.
  jobs.clear();
  ReloadLocked();
}

QString cMake3dJobs::GetJobsFilePath() const
{
  const QString folder = applicationDataFolder + QStringLiteral("/cloud-processing");
  // Made on every call, because the lock file, the jobs file and the folder watch all need it to
  // exist.
  QDir().mkpath(folder);
  return folder + QStringLiteral("/3d-models-jobs-%1.json")
                      .arg(SanitizeFileName(cWebAPI::GetSignedInUserId(), QLatin1Char('_')));
}

QString cMake3dJobs::GetStepOutputDirectory() const
{
  if (QDir().mkpath(downloadsFolder))
    return QDir(downloadsFolder).absolutePath();
  // The setting can hold several folders separated by semicolons; the first is used, so
  // "D:/a;D:/b" gives "D:/a".
  return QDir(GetProjectsDirectories(0).split(QLatin1Char(';')).value(0)).absolutePath();
}

QString cMake3dJobs::MakeUniqueStepName(const QString& base, const QString& folder) const
{
  // -1 means that no file has the name yet, 0 that only the plain name is taken. With amp.step and
  // amp(3).step in the folder, highest becomes 3 and the result is amp(4); with amp.step alone it
  // is amp(1); with neither it is amp.
  int highest = -1;
  const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.step")}, QDir::Files, QDir::NoSort);
  for (const QFileInfo& file : files) {
    const QString name = file.baseName();
    if (!name.startsWith(base))
      continue;
    if (name == base) {
      highest = std::max(highest, 0);
      continue;
    }
    const QString rest = name.mid(base.size());
    const int open = rest.indexOf(QLatin1Char('('));
    const int close = rest.indexOf(QLatin1Char(')'));
    // Text between the brackets that is not a number counts as 0.
    if (open >= 0 && close >= 0)
      highest = std::max(highest, rest.mid(open + 1, close - open - 1).toInt());
  }
  int number = highest + 1;
  QString result = highest == -1 ? base : QStringLiteral("%1(%2)").arg(base).arg(number);
  // A completed job keeps its name even when its file has been moved away, so that two jobs do not
  // list the same path. If amp is held this way and the folder is empty, number goes from 0 to 1
  // and the result is amp(1).
  while (HasResultNamed(result))
    result = QStringLiteral("%1(%2)").arg(base).arg(++number);
  return result;
}

void cMake3dJobs::StartJob(const oDrawing* drawing)
{
  // Has no QObject parent; the shared pointer in the list is what owns it.
  auto job = std::make_shared<cMake3dJob>(this, drawing);
  // Must come before Start, so that the signals are connected before a reply can raise them.
  ConnectJob(job.get());
  job->Start();
  // SaveLocked writes only listed jobs, so the job must be in the list by the time its start reply
  // is handled.
  jobs.append(job);
  emit JobStatusChanged();
}

void cMake3dJobs::DeleteJob(const QString& id)
{
  Make3dJobsDetail::tJobsFileLock lock(GetJobsFilePath());
  // Merging first matters: the file may still say "running" for this job, and a merge after the
  // mark would bring that back.
  MergeFromFile();
  if (cMake3dJob* job = FindJob(id))
    job->MarkDeleted();
  // The deleted entry is written out this once, so that other instances read the status and hide
  // the job. The next save with dropDeleted set leaves it out.
  SaveJobs(false);
  emit JobStatusChanged();
}

QStringList cMake3dJobs::GetStatusTexts() const
{
  QStringList texts;
  // New jobs are appended, so prepending turns the order round. Deleted jobs stay in the list and
  // are skipped here.
  for (const auto& job : jobs)
    if (job->GetStatus() != cMake3dJob::Deleted)
      texts.prepend(QString::fromUtf8(job->GetStatusText()));
  return texts;
}

cMake3dJob* cMake3dJobs::FindJob(const QString& id) const
{
  for (const auto& job : jobs)
    if (job->GetId() == id)
      return job.get();
  return nullptr;
}

bool cMake3dJobs::HasResultNamed(const QString& name) const
{
  // Ignores case, so a result Amp.step also blocks the name amp.
  for (const auto& job : jobs)
    if (job->GetStatus() == cMake3dJob::Completed &&
        QFileInfo(job->GetResultFileName()).baseName().compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

void cMake3dJobs::PollRunningJobs()
{
  // A copy: a poll answered at once must not change the list under the loop.
  const auto running = jobs;
  for (const auto& job : running)
    if (job->GetStatus() == cMake3dJob::Running)
      job->Poll();
}

// The pointers are borrowed from the list and must not be deleted or kept beyond a SetFolders
// call.
QList<cMake3dJob*> cMake3dJobs::GetJobs() const
{
  QList<cMake3dJob*> list;
  for (const auto& job : jobs)
    list << job.get();
  return list;
}

// Adds and updates but removes nothing: jobs the file lacks, such as one still Preparing, stay. A
// missing file, or text that is not a JSON array, leaves the list as it was.
void cMake3dJobs::MergeFromFile()
{
  QFile file(GetJobsFilePath());
  if (!file.open(QIODevice::ReadOnly))
    return;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  if (!document.isArray())
    return;
  for (const QJsonValue& value : document.array()) {
    auto read = std::make_shared<cMake3dJob>(this, nullptr);
    read->FromJson(value.toObject());
    if (cMake3dJob* known = FindJob(read->GetId())) {
      // Status is the only sign of change. When a job known as Running reads "completed", the
      // whole record is taken over, with its result path and end time.
      if (known->GetStatus() != read->GetStatus())
        known->CopyFrom(*read);
      continue;
    }
    if (read->GetStatus() == cMake3dJob::Running)
      ConnectJob(read.get());
    jobs.append(read);
  }
}

void cMake3dJobs::ReloadLocked()
{
  Make3dJobsDetail::tJobsFileLock lock(GetJobsFilePath());
  MergeFromFile();
}

void cMake3dJobs::SaveJobs(bool dropDeleted)
{
  const QString path = GetJobsFilePath();
  // The watch is lifted during the write, so that this instance does not react to its own change.
  if (watcher)
    watcher->removePath(path);
  QJsonArray array;
  for (const auto& job : jobs) {
    const int status = job->GetStatus();
    // A Preparing job has no service id yet, so no other instance, and no later run, could poll
    // it.
    if (status == cMake3dJob::Preparing || (dropDeleted && status == cMake3dJob::Deleted))
      continue;
    array.append(job->ToJson());
  }
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    file.write(QJsonDocument(array).toJson(QJsonDocument::Indented));
  file.close();
  // If only the folder was watched so far, this starts the watch on the file itself.
  if (watcher)
    watcher->addPath(path);
}

void cMake3dJobs::SaveLocked()
{
  Make3dJobsDetail::tJobsFileLock lock(GetJobsFilePath());
  MergeFromFile();
  SaveJobs(true);
}

void cMake3dJobs::ConnectJob(cMake3dJob* job)
{
  // Only a new job still waits for its id; a running one read from the file already has it.
  if (job->GetJobId().isEmpty())
    connect(job, &cMake3dJob::Make3dJobIdGenerated, this, &cMake3dJobs::JobStatusChanged);
  connect(job, &cMake3dJob::Make3dJobFail, this, [this, job] { OnJobFailed(job); });
  connect(job, &cMake3dJob::Make3dJobSucceed, this, &cMake3dJobs::JobStatusChanged);
}

void cMake3dJobs::OnJobFailed(cMake3dJob* job)
{
  {
    Make3dJobsDetail::tJobsFileLock lock(GetJobsFilePath());
    // The order is the point: the merge may reset the job to the file's "running", and only then
    // is it marked failed and saved. The inner block releases the lock before the signal.
    MergeFromFile();
    job->MarkFailed();
    SaveJobs(true);
  }
  emit JobStatusChanged();
}

void cMake3dJobs::OnConnectionChanged()
{
  if (cWebAPI::Instance().GetConnectionState() == cWebAPI::StateConnected) {
    // The file's name contains the signed-in user's id, so the jobs are read again once the
    // connection is up. Polling comes after, as it also resumes running jobs just read from the
    // file.
    ReloadLocked();
    emit JobStatusChanged();
    PollRunningJobs();
  }
  // The first connection change makes the watcher, whatever the new state; after SetFolders has
  // dropped it, the next change makes another.
  if (!watcher)
    Watch();
}

void cMake3dJobs::Watch()
{
  watcher = new QFileSystemWatcher(this);
  const QString path = GetJobsFilePath();
  // Until some instance writes the file, its folder tells when it appears.
  watcher->addPath(QFile::exists(path) ? path : QFileInfo(path).absolutePath());
  connect(watcher, &QFileSystemWatcher::fileChanged, this, &cMake3dJobs::JobsFileChanged);
  connect(watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
    const QString jobsFile = GetJobsFilePath();
    // Lock files come and go in the same folder and raise this signal too, so it acts only once
    // the jobs file exists and is not yet watched. The folder watch is then dropped, and
    // JobsFileChanged puts the file in its place.
    if (!watcher->files().contains(jobsFile) && QFile::exists(jobsFile)) {
      watcher->removePaths(watcher->directories());
      JobsFileChanged();
    }
  });
}

void cMake3dJobs::JobsFileChanged()
{
  // The reload only reads the jobs file, so it does not set off the watchers of other instances in
  // turn.
  ReloadLocked();
  emit JobStatusChanged();
  // A file that was replaced as a whole is no longer watched.
  const QString jobsFile = GetJobsFilePath();
  if (watcher && !watcher->files().contains(jobsFile) && QFile::exists(jobsFile))
    watcher->addPath(jobsFile);
}
