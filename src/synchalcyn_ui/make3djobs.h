// The background jobs that have the web service translate boards into 3D STEP models.
// In its least form the list records each job; running it and reporting on the control
// panel's home page come with the web service's client.
#pragma once

#include <QList>
#include <QString>

struct cMake3dJob {
  QString boardFile;
  QString title;
};

class cMake3dJobs
{
public:
  static cMake3dJobs& Instance();
  // Queues a job for the board file, shown under the title.
  void AddJob(const QString& boardFile, const QString& title);
  const QList<cMake3dJob>& GetJobs() const { return jobs; }
  void Clear() { jobs.clear(); }

private:
  cMake3dJobs() = default;
  QList<cMake3dJob> jobs;
};
