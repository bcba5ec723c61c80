#include "synchalcyn_ui/make3djobs.h"

cMake3dJobs& cMake3dJobs::Instance()
{
  static cMake3dJobs instance;
  return instance;
}

void cMake3dJobs::AddJob(const QString& boardFile, const QString& title)
{
  jobs.append({boardFile, title});
}
