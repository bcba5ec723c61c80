#include "synchalcyn_ui/halcynmodels.h"

#include "model/parsexml.h"

#include <QTimer>

namespace {
// The MCAD side is asked about the state of a linked board this often.
constexpr int PollIntervalMs = 30000;
} // namespace

oHalcynSyncModel::oHalcynSyncModel(oAny* owner) : oAnyPseudo(owner)
{
  qRegisterMetaType<std::exception_ptr>();
  qRegisterMetaType<oHalcynSyncModel::eActionRequired>();
}

oHalcynSyncModel::~oHalcynSyncModel() = default;

void oHalcynSyncModel::WriteXml(cXmlWriter& writer) const
{
  if (m_xmlText.isEmpty() || writer.Omits(xoMcadSync))
    return;
  writer << m_xmlText << "\n";
  writer.SetUsed(xuMcadSync);
}

void oHalcynSyncModel::StartSyncStatusPolling()
{
  if (!m_pollTimer) {
    m_pollTimer = std::make_unique<QTimer>();
    m_pollTimer->setInterval(PollIntervalMs);
    QObject::connect(m_pollTimer.get(), &QTimer::timeout, this, &oHalcynSyncModel::RequestSyncLineage);
  }
  RequestSyncLineage();
  m_pollTimer->start();
}

void oHalcynSyncModel::StopPollingTimer()
{
  if (m_pollTimer)
    m_pollTimer->stop();
}

bool oHalcynSyncModel::IsPolling() const
{
  return m_pollTimer && m_pollTimer->isActive();
}

void oHalcynSyncModel::RequestSyncLineage()
{
  // The lineage request goes through the MCAD link's web layer, which answers with
  // SyncStateChanged; until a board is linked there is nothing to ask about.
  if (!IsLinked())
    return;
}
