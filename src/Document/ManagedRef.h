// Counted handles to the documents of the document manager. The release of the last
// handle to a document lets the manager close it.
#pragma once

#include <QHash>

class cDocumentManager;
namespace Document {
class cDocument;
}

// The use count of every document that some handle holds.
class ManagedRefRegistry
{
public:
  explicit ManagedRefRegistry(cDocumentManager& manager) : m_manager(manager) {}
  ManagedRefRegistry(const ManagedRefRegistry&) = delete;
  ManagedRefRegistry& operator=(const ManagedRefRegistry&) = delete;

  cDocumentManager& GetManager() const { return m_manager; }
  void Acquire(Document::cDocument* document);
  // The remaining count; a document that no handle holds is reported and keeps its
  // state (the answer is then -1, which closes nothing).
  int Release(Document::cDocument* document);
  int GetUseCount(const Document::cDocument* document) const;

private:
  cDocumentManager& m_manager;
  QHash<const Document::cDocument*, int> m_useCounts;
};

class ManagedRef
{
public:
  ManagedRef() = default;
  ManagedRef(const ManagedRef& other);
  // Passes the document on; the count does not change and the source is left empty.
  ManagedRef(ManagedRef&& other) noexcept;
  ManagedRef& operator=(const ManagedRef& other);
  ManagedRef& operator=(ManagedRef&& other) noexcept;
  ~ManagedRef();

  // Releases what the handle holds, then holds the document of the one manager.
  void Assign(Document::cDocument* document);
  void Reset();

  Document::cDocument* Get() const { return m_document; }
  Document::cDocument* operator->() const { return m_document; }
  Document::cDocument& operator*() const { return *m_document; }
  explicit operator bool() const { return m_document != nullptr; }
  bool IsEmpty() const { return m_document == nullptr; }

private:
  friend class cDocumentManager;
  // Holds the document and counts it.
  ManagedRef(Document::cDocument* document, cDocumentManager* manager, ManagedRefRegistry* registry);

  Document::cDocument* m_document = nullptr;
  cDocumentManager* m_manager = nullptr;
  ManagedRefRegistry* m_registry = nullptr;
};
