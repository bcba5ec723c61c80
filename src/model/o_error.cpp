/*
 * Steps through the findings held by one of two error handlers and answers questions about the one
 * reached. Next must have returned true before the getters that ask the finding itself have
 * anything to report; without a current finding they fall back to 0, false or an empty text.
 */
#include "model/o_error.h"

#include "checks/drcerrors.h"
#include "checks/erc.h"

// The list is chosen from m_mode, so m_mode has to stay declared before m_list: members are
// initialised in declaration order.
oError::oError(oAny* owner)
    : oAnyPseudo(owner), m_mode(owner && owner->ToSchematic() ? emErc : emDrc),
      m_list(m_mode == emErc ? static_cast<cErrorHandler*>(&cErcErrorHandler::Instance())
                             : static_cast<cErrorHandler*>(&cDrcErrorHandler::Instance())),
      m_description(QLatin1String(""))
{
}

bool oError::Next()
{
  ++m_index;
  m_current = m_list->GetError(m_index);
  // Both typed pointers are cleared before the end test, so neither outlives the last finding.
  m_drcError = nullptr;
  m_ercError = nullptr;
  if (!m_current)
    return false;
  m_description = m_current->GetText(m_code, m_secondValue);
  if (m_mode == emErc)
    m_ercError = static_cast<cErcError*>(m_current);
  else
    m_drcError = static_cast<cDrcPolygon*>(m_current);
  return true;
}

int oError::GetLayer() const
{
  // A second value of 0x0110 gives layer 16.
  return m_mode == emErc ? 0 : (m_secondValue & 0xff);
}

QString oError::GetTextField(int index) const
{
  return m_ercError ? m_ercError->GetTextField(index) : QString(QLatin1String(""));
}

int32_t oError::GetX() const
{
  if (m_ercError)
    return m_ercError->GetX();
  int32_t left = 0, bottom = 0, right = 0, top = 0;
  if (!m_current || !m_current->GetBoardArea(left, bottom, right, top))
    return 0;
  // The sum is formed in 64 bits because two large coordinates can overflow 32.
  return int32_t((int64_t(left) + right) / 2);
}

int32_t oError::GetY() const
{
  if (m_ercError)
    return m_ercError->GetY();
  int32_t left = 0, bottom = 0, right = 0, top = 0;
  if (!m_current || !m_current->GetBoardArea(left, bottom, right, top))
    return 0;
  return int32_t((int64_t(bottom) + top) / 2);
}

const cBox* oError::GetDrcArea() const
{
  return m_drcError ? &m_drcError->GetBox() : nullptr;
}

int oError::GetType() const
{
  return m_current ? m_current->GetType() : 0;
}

int oError::GetState() const
{
  return m_current ? m_current->GetState() : 0;
}

QString oError::GetSignature() const
{
  return m_current ? m_current->GetSignatureText() : QString(QLatin1String(""));
}

bool oError::GetArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const
{
  if (!m_current)
    return false;
  if (m_mode == emErc && m_modeSwitch != 2)
    return m_current->GetSchematicArea(left, bottom, right, top);
  return m_current->GetBoardArea(left, bottom, right, top);
}
