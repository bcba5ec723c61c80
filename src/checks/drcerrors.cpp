#include "checks/drcerrors.h"

#include <algorithm>

cDrcErrorHandler& cDrcErrorHandler::Instance()
{
  static cDrcErrorHandler handler;
  return handler;
}

cDrcErrorHandler::~cDrcErrorHandler()
{
  ClearErrors(true);
}

void cDrcErrorHandler::AddError(cDrcPolygon* finding, int layer, oAny* first, oAny* second, int secondLayer)
{
  finding->m_layer = layer;
  finding->m_secondLayer = secondLayer;
  finding->m_state = cDrcPolygon::ERROR_STATE_ACTIVE;
  finding->m_first = first;
  finding->m_second = second;
  m_errors.push_back(finding);
}

int cDrcErrorHandler::GetErrorCount(bool notApprovedOnly) const
{
  if (!notApprovedOnly)
    return int(m_errors.size());
  return int(std::count_if(m_errors.begin(), m_errors.end(), [](const cDrcPolygon* finding) {
    return finding->GetState() != cDrcPolygon::ERROR_STATE_APPROVED;
  }));
}

cDrcPolygon* cDrcErrorHandler::GetError(int index) const
{
  return index >= 0 && index < int(m_errors.size()) ? m_errors[size_t(index)] : nullptr;
}

void cDrcErrorHandler::ClearErrors(bool invalidate)
{
  for (cDrcPolygon* finding : m_errors)
    delete finding;
  m_errors.clear();
  m_valid = !invalidate;
}
