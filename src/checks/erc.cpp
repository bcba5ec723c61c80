#include "checks/erc.h"

#include <algorithm>

cErcErrorHandler& cErcErrorHandler::Instance()
{
  static cErcErrorHandler handler;
  return handler;
}

cErcErrorHandler::~cErcErrorHandler()
{
  ClearErrors(true);
}

int cErcErrorHandler::GetErrorCount(bool notApprovedOnly) const
{
  if (!notApprovedOnly)
    return int(m_errors.size());
  return int(std::count_if(m_errors.begin(), m_errors.end(), [](const cErcError* e) { return !e->IsApproved(); }));
}

cErcError* cErcErrorHandler::GetError(int index) const
{
  return index >= 0 && index < int(m_errors.size()) ? m_errors[size_t(index)] : nullptr;
}

void cErcErrorHandler::ClearErrors(bool all)
{
  std::vector<cErcError*> kept;
  for (cErcError* error : m_errors) {
    if (!all && error->IsApproved())
      kept.push_back(error);
    else
      delete error;
  }
  m_errors.swap(kept);
  m_checked = !all;
}

void cErcErrorHandler::AddError(cErcError* error)
{
  m_errors.push_back(error);
}

QStringList cErcErrorHandler::GetApprovedErrors() const
{
  QStringList texts;
  for (const cErcError* error : m_errors)
    if (error->IsApproved())
      texts << error->GetTextForm();
  return texts;
}

void cErcErrorHandler::SetApprovedErrors(const QStringList& texts, const oSchematic* schematic)
{
  ClearErrors(true);
  for (const QString& text : texts)
    m_errors.push_back(new cErcError(text));
  m_schematic = schematic;
}

void cErcErrorHandler::ApplyApprovedErrors(const QStringList& texts)
{
  for (cErcError* error : m_errors)
    error->SetState(texts.contains(error->GetTextForm()) ? cErcError::ERROR_STATE_APPROVED
                                                          : cErcError::ERROR_STATE_ACTIVE);
}

void cErcErrorHandler::ForgetSchematic(const oSchematic* schematic)
{
  if (schematic == m_schematic)
    m_schematic = nullptr;
}
