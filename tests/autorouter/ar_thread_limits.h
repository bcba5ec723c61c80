// Keeps the global pool's limit and the process-wide maximum of the setup dialog for a
// test: both come back when it ends.
#pragma once

#include "autorouter/d_autodialogs.h"

#include <QThreadPool>

class ArThreadLimits
{
public:
  ArThreadLimits() : pool(QThreadPool::globalInstance()->maxThreadCount()), initial(initialMaxThreads) {}
  ~ArThreadLimits()
  {
    QThreadPool::globalInstance()->setMaxThreadCount(pool);
    initialMaxThreads = initial;
  }
  ArThreadLimits(const ArThreadLimits&) = delete;
  ArThreadLimits& operator=(const ArThreadLimits&) = delete;

private:
  int pool;
  int initial;
};
