// The jobs that have the MCAD web service turn boards into STEP models. A job uploads
// the board, receives the service's job id, polls it every 10 seconds and writes the
// model it gets back into the downloads folder. The jobs of the signed-in account live
// in one JSON file that every running instance of the program shares: each change is a
// read-merge-write under the file's lock, and each instance watches the file, so that
// the control panel's home page of every instance lists the same running, finished
// and failed conversions, also after a restart.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class QFileSystemWatcher;
class QNetworkReply;
class cMake3dJobs;
class oDrawing;

class cMake3dJob : public QObject
{
  Q_OBJECT
public:
  enum eStatus : int { Unknown = 0, Preparing = 1, Running = 2, Completed = 3, Deleted = 4, Failed = 5 };

  // A job for the board drawing, started by Start; without a drawing a job read from
  // the file.
  cMake3dJob(cMake3dJobs* list, const oDrawing* drawing);

  // Uploads the board: a new id, the drawing's name and text (the drawing is not kept).
  void Start();
  // Asks the service about a running job; nothing for any other.
  void Poll();

  // The job object of the file: "id", "jobId", "status" (its word), "fileName",
  // "resultFileName", "startTime", "endTime". Missing members read as empty texts.
  QJsonObject ToJson() const;
  void FromJson(const QJsonObject& object);
  // The control panel's object ("filePath", "date", "status", "id") as UTF-8 JSON text.
  QByteArray GetStatusText() const;
  void CopyFrom(const cMake3dJob& other);
  void MarkFailed();
  void MarkDeleted() { status = Deleted; }

  static QString StatusWord(int status);
  static int StatusOfWord(const QString& word);

  const QString& GetId() const { return id; }
  const QString& GetJobId() const { return jobId; }
  int GetStatus() const { return status; }
  const QString& GetFileName() const { return fileName; }
  const QString& GetResultFileName() const { return resultFileName; }
  const QString& GetStartTime() const { return startTime; }
  const QString& GetEndTime() const { return endTime; }
  bool IsPollScheduled() const { return pollTimer.isActive(); }

  // How long a running job waits between two polls; 10 s unless a test shortens it.
  static void SetPollInterval(int milliseconds);

signals:
  void Make3dJobFail();
  void Make3dJobSucceed();
  void Make3dJobIdGenerated();

private:
  void OnStartReply(QNetworkReply* reply);
  void OnPollReply(QNetworkReply* reply);
  // Writes the model into the output folder under a free name; false when the file
  // could not be written whole.
  bool WriteResult(const QByteArray& body);

  cMake3dJobs* list;
  QString id;
  const oDrawing* drawing;
  QString fileName;
  QString resultFileName;
  int status = Unknown;
  QString jobId;
  QString startTime;
  QString endTime;
  QTimer pollTimer;
};

class cMake3dJobs : public QObject
{
  Q_OBJECT
public:
  // The list of this process, made on first use: it reads the jobs file and follows the
  // web API's connection state.
  static cMake3dJobs& Instance();
  // A list over the jobs file below the application data folder that writes its models
  // into the downloads folder, as each instance of the program has one.
  cMake3dJobs(const QString& applicationData, const QString& downloads);
  ~cMake3dJobs() override;

  // Moves the list to other folders (tests give their own) and reads the jobs there.
  void SetFolders(const QString& applicationData, const QString& downloads);
  // "<application data>/cloud-processing/3d-models-jobs-<account>.json".
  QString GetJobsFilePath() const;
  // The downloads folder, made when missing; the projects folder when it cannot be.
  QString GetStepOutputDirectory() const;
  // The base name for the next model of the board in the folder: base, or base(n) with
  // n one above the highest number in use and no completed job's result of that name.
  QString MakeUniqueStepName(const QString& base, const QString& folder) const;

  // Starts a job for the board drawing.
  void StartJob(const oDrawing* drawing);
  // Marks the job deleted in the file once (other instances then drop it); the STEP
  // file stays.
  void DeleteJob(const QString& id);
  // The control panel's texts of all jobs but deleted ones, the newest first.
  QStringList GetStatusTexts() const;
  cMake3dJob* FindJob(const QString& id) const;
  bool HasResultNamed(const QString& name) const;
  void PollRunningJobs();
  QList<cMake3dJob*> GetJobs() const;

  // The read-merge-write steps; the caller of MergeFromFile and SaveJobs holds the lock.
  void MergeFromFile();
  void ReloadLocked();
  void SaveJobs(bool dropDeleted);
  void SaveLocked();
  bool IsWatching() const { return watcher != nullptr; }

signals:
  void JobStatusChanged();

public slots:
  void OnConnectionChanged();

private:
  friend class cMake3dJob;
  void ConnectJob(cMake3dJob* job);
  void OnJobFailed(cMake3dJob* job);
  void Watch();
  void JobsFileChanged();

  QFileSystemWatcher* watcher = nullptr;
  QList<std::shared_ptr<cMake3dJob>> jobs;
  QString applicationDataFolder;
  QString downloadsFolder;
};
