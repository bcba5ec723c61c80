#include "autorouter/armain.h"

#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"
#include "editor/drawwindow.h"
#include "files.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"

#include <QMutexLocker>

#include <algorithm>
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

void cAutoMain::DrawLayoutWire(const tWire& wire, int mode)
{
  if (!m_drawWindow || mode < 0 || mode > 1)
    return;
  const int32_t half = wire.width / 2;
  emit Update(cBox(std::min(wire.x1, wire.x2) - half, std::min(wire.y1, wire.y2) - half,
                   std::max(wire.x1, wire.x2) + half, std::max(wire.y1, wire.y2) + half));
}

void cAutoMain::DrawLayoutVia(const tVia& via, int mode)
{
  if (!m_drawWindow || mode < 0 || mode > 1)
    return;
  const int32_t half = std::max(via.outerDiameter, via.innerDiameter) / 2;
  emit Update(cBox(via.x - half, via.y - half, via.x + half, via.y + half));
}

bool cAutoMain::SelectNetClass(int netClass)
{
  if (netClass == m_netClass)
    return false;
  m_netClass = netClass;
  if (!designRules)
    return true;
  classWireWidth = designRules->GetMinWidth(netClass);
  classDrill = designRules->GetMinDrill(netClass);
  classViaDiameter1 = designRules->GetViaDiameter(1, classDrill, 0, false);
  classViaDiameter2 = designRules->GetViaDiameter(2, classDrill, 0, false);
  ruleDrillDistance = designRules->mdDrill;
  return true;
}

void cAutoMain::SetSearchBudget(int base)
{
  if (base != 0)
    searchBudget.baseLimit = base;
  searchBudget.limit = searchBudget.baseLimit;
  searchBudget.count = 0;
}

void cAutoMain::SetSearchBudgetForGrid(int columns, int rows, int layers)
{
  SetSearchBudget(int(int64_t(columns + 1) * (rows + 1) * (layers + 1) / 50));
}

tArSearchQueue* cAutoMain::NewSearchSet(bool resetLimit)
{
  m_searchSet.reset(new tArSearchQueue(*this));
  searchBudget.count = 0;
  if (resetLimit)
    searchBudget.limit = searchBudget.baseLimit;
  return m_searchSet.get();
}

void cAutoMain::FreeSearchSet()
{
  m_searchSet.reset();
  searchBudget.count = 0;
}

int cAutoMain::HighestLayer() const { return std::min(int(LastRouterLayer()), matrix.Layers() - 1); }
