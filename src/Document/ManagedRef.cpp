/*
 * Counts how many handles hold a document and passes the remaining count to the manager after a
 * release. A handle counts when it is built from a document, copied or assigned; a move carries
 * the existing count over. The destructor, Assign and move assignment give a document up through
 * Reset.
 */
#include "Document/ManagedRef.h"

#include "Document/DocumentManager.h"
#include "kelvoassert.h"

void ManagedRefRegistry::Acquire(Document::cDocument* document)
{
  ++m_useCounts[document];
}

int ManagedRefRegistry::Release(Document::cDocument* document)
{
  const auto it = m_useCounts.find(document);
  if (it == m_useCounts.end() || *it <= 0) {
    ReportAssertion(QStringLiteral("i.useCount > 0"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    return -1;
  }
  const int remaining = --*it;
  // The entry goes at zero, so one release too many ends in the report above and does not count
  // down to -1.
  if (remaining == 0)
    m_useCounts.erase(it);
  return remaining;
}

int ManagedRefRegistry::GetUseCount(const Document::cDocument* document) const
{
  return m_useCounts.value(document, 0);
}

ManagedRef::ManagedRef(Document::cDocument* document, cDocumentManager* manager, ManagedRefRegistry* registry)
  : m_document(document), m_manager(manager), m_registry(registry)
{
  if (m_document)
    m_registry->Acquire(m_document);
}

ManagedRef::ManagedRef(const ManagedRef& other) : ManagedRef(other.m_document, other.m_manager, other.m_registry) {}

ManagedRef::ManagedRef(ManagedRef&& other) noexcept
  : m_document(other.m_document), m_manager(other.m_manager), m_registry(other.m_registry)
{
  // Emptied so that the source's destructor releases nothing.
  other.m_document = nullptr;
}

ManagedRef& ManagedRef::operator=(const ManagedRef& other)
{
  if (this != &other) {
    // Counted before the old one is let go, so that a handle assigned from a copy of
    // itself never closes its own document.
    ManagedRef copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ManagedRef& ManagedRef::operator=(ManagedRef&& other) noexcept
{
  if (this != &other) {
    Reset();
    m_document = other.m_document;
    m_manager = other.m_manager;
    m_registry = other.m_registry;
    other.m_document = nullptr;
  }
  return *this;
}

ManagedRef::~ManagedRef()
{
  Reset();
}

void ManagedRef::Assign(Document::cDocument* document)
{
  Reset();
  if (!document)
    return;
  cDocumentManager& manager = cDocumentManager::Instance();
  m_document = document;
  m_manager = &manager;
  m_registry = &manager.GetRegistry();
  m_registry->Acquire(document);
}

void ManagedRef::Reset()
{
  Document::cDocument* document = m_document;
  if (!document)
    return;
  // Cleared before the calls below, so that a nested Reset of this handle returns early and the
  // document is released once.
  m_document = nullptr;
  const int remaining = m_registry->Release(document);
  m_manager->Unregister(document, remaining);
}
