#include "autorouter/armain.h"

#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"
#include "editor/drawwindow.h"
#include "files.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"

#include <QMutexLocker>

#include <atomic>

namespace {

// Only the user-interface thread builds jobs.
int g_jobCounter = 0;
// Set by the first job error after a construction; jobs on pool threads report too.
std::atomic<bool> g_jobErrorShown{false};

} // namespace

cAutoMain::cAutoMain(int jobNumber) : matrix(&m_mutex)
{
  m_jobNumber = jobNumber >= 0 ? jobNumber : g_jobCounter;
  ++g_jobCounter;
  g_jobErrorShown = false;
}

cAutoMain::~cAutoMain()
{
  FreeLayout(*this, layout);
  FreeStatistics(*this);
  matrix.FreeMatrix();
}

void cAutoMain::ResetJobCounter() { g_jobCounter = 0; }

void cAutoMain::ReportJobError(const QString& text)
{
  if (g_jobErrorShown.exchange(true))
    return;
  ShowErrorOnUiThread(text);
}

bool cAutoMain::WriteLoops(cFile& file) const { return file.Write(&Loops, sizeof(tLoops), 1); }

bool cAutoMain::ReadLoops(cFile& file) { return file.Read(&Loops, sizeof(tLoops), 1); }

bool cAutoMain::SaveRipupHistory(cFile& file) const
{
  return file.Write(&ripupCount, 1, 1) && file.Write(ripupHistory, sizeof(ripupHistory[0]), 64);
}

bool cAutoMain::LoadRipupHistory(cFile& file)
{
  return file.Read(&ripupCount, 1, 1) && file.Read(ripupHistory, sizeof(ripupHistory[0]), 64);
}

bool cAutoMain::WriteJobBoard(cFile& file, cAutoMain& job)
{
  cDrawWindow* window = job.RouterDrawWindow();
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  return drawing && drawing->WriteFile(file, false, false);
}

bool cAutoMain::PollStop()
{
  QMutexLocker lock(&m_mutex);
  if (HasDisplay())
    emit MsgActivitySignal(QString());
  return m_stopRequest == 0;
}

bool cAutoMain::ReportActivity(const QString& text)
{
  QMutexLocker lock(&m_mutex);
  m_activityText = text;
  if (HasDisplay())
    emit MsgActivitySignal(text);
  return m_stopRequest == 0;
}

void cAutoMain::SetHeader(const QString& text)
{
  QMutexLocker lock(&m_mutex);
  m_headerText = text.isEmpty() ? text : text + QStringLiteral(": ");
  if (HasDisplay()) {
    emit MsgHeaderSignal(m_headerText);
    emit MsgActivitySignal(QString());
  }
  emit UpdateList();
  UpdateProgress(*this);
}

void cAutoMain::ReportProgress(int total, int done)
{
  QMutexLocker lock(&m_mutex);
  m_progressTotal = total;
  m_progressDone = done;
  if (HasDisplay())
    emit MsgProgressSignal(total, done);
}

QString cAutoMain::GetCurrentSignalName(int signalIndex) const
{
  if (!m_drawWindow || !m_drawWindow->GetDrawing())
    return QString();
  const oBoard* board = m_drawWindow->GetDrawing()->GetBoard();
  if (!board || signalIndex < 1)
    return QString();
  int position = 0;
  QString name;
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    if (++position == signalIndex)
      name = static_cast<oSignal*>(object)->GetName();
  });
  return name;
}

void cAutoMain::SetRouterDrawWindow(cDrawWindow* window)
{
  QMutexLocker lock(&m_mutex);
  m_drawWindow = window;
  if (!window)
    return;
  emit MsgActivitySignal(m_activityText);
  emit MsgHeaderSignal(m_headerText);
  emit MsgProgressSignal(m_progressTotal, m_progressDone);
}

QString cAutoMain::HeaderText() const
{
  QMutexLocker lock(&m_mutex);
  return m_headerText;
}

QString cAutoMain::ActivityText() const
{
  QMutexLocker lock(&m_mutex);
  return m_activityText;
}

int cAutoMain::ProgressTotal() const
{
  QMutexLocker lock(&m_mutex);
  return m_progressTotal;
}

int cAutoMain::ProgressDone() const
{
  QMutexLocker lock(&m_mutex);
  return m_progressDone;
}
