#include "checks/drcerrors.h"

#include "checks/errorsignature.h"

#include <algorithm>

namespace {

// The names of the finding kinds, by kind number.
const char* const kKindNames[] = {
  "",
  "Drill Size",
  "Drill Distance",
  "Width",
  "Dimension",
  "Clearance",
  "Restrict",
  "Keepout",
  "Angle",
  "Off Grid",
  "Wire Style",
  "No Vector Font",
  "No real Vector Font",
  "Layer Abuse",
  "Layer Setup",
  "Blind Via Ratio",
  "Micro Via Size",
  "Invalid Polygon",
  "Stop Mask",
  "Overlap",
  "Clearance (polygons with same rank)",
  "Airwire",
  "Unconnected Wires",
  "Wire Stub",
  "undefined",
};
constexpr int kKindCount = int(sizeof kKindNames / sizeof kKindNames[0]);
constexpr int kUnconnectedWires = 22;
constexpr int kWireStub = 23;
// Airwire findings lie on the layer of the unrouted signals and have a type of their own.
constexpr int kUnroutedLayer = 19;
constexpr int kUnroutedType = 4;

} // namespace

QString cDrcPolygon::GetKindName(int kind)
{
  return kind >= 0 && kind < kKindCount ? QString::fromLatin1(kKindNames[kind]) : QString(QLatin1String(""));
}

int cDrcPolygon::GetType() const
{
  if (m_layer == kUnroutedLayer)
    return kUnroutedType;
  if (m_kind == kUnconnectedWires || m_kind == kWireStub)
    return ERROR_TYPE_WARNING;
  return ERROR_TYPE_ERROR;
}

bool cDrcPolygon::GetBoardArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const
{
  m_box.GetCorners(left, bottom, right, top);
  return true;
}

QString cDrcPolygon::GetText(int& code, int& location) const
{
  code = m_kind;
  return GetDescription(location);
}

QString cDrcPolygon::GetDescription(int& location) const
{
  location = m_layer;
  return GetKindName(m_kind);
}

QString cDrcPolygon::GetSignatureText() const
{
  // The hash runs over the points of the outline; a finding without one hashes to 0.
  return cErrorSignature(0, m_kind, uint8_t(m_layer)).ToString();
}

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
  finding->m_state = cError::ERROR_STATE_ACTIVE;
  finding->m_first = first;
  finding->m_second = second;
  m_errors.push_back(finding);
}

int cDrcErrorHandler::GetErrorCount(bool notApprovedOnly) const
{
  if (!notApprovedOnly)
    return int(m_errors.size());
  return int(std::count_if(m_errors.begin(), m_errors.end(), [](const cDrcPolygon* finding) {
    return !finding->IsApproved();
  }));
}

cDrcPolygon* cDrcErrorHandler::GetError(int index) const
{
  return index >= 0 && index < int(m_errors.size()) ? m_errors[size_t(index)] : nullptr;
}

void cDrcErrorHandler::RemoveError(int index)
{
  if (index < 0 || index >= int(m_errors.size()))
    return;
  delete m_errors[size_t(index)];
  m_errors.erase(m_errors.begin() + index);
}

void cDrcErrorHandler::ClearErrors(bool invalidate)
{
  for (cDrcPolygon* finding : m_errors)
    delete finding;
  m_errors.clear();
  m_valid = !invalidate;
}
