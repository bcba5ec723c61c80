// The link of a schematic document and a board document of one design: a project
// pairs the two drawings, and the manager closes them only together.
#pragma once

#include <QSet>
#include <QUuid>

#include <memory>
#include <vector>

class ManagedRef;
class oProject;

namespace Document {

class cDocumentLink
{
public:
  // With a new project that accepts the pair whatever their file names.
  cDocumentLink();
  cDocumentLink(const cDocumentLink&) = delete;
  cDocumentLink& operator=(const cDocumentLink&) = delete;
  cDocumentLink(cDocumentLink&&) noexcept;
  cDocumentLink& operator=(cDocumentLink&&) noexcept;
  // Deleting the project leaves both drawings without owner.
  virtual ~cDocumentLink();

  bool Contains(const QUuid& id) const { return m_documentIds.contains(id); }
  const QSet<QUuid>& GetDocumentIds() const { return m_documentIds; }
  // Forgets the documents and deletes the project.
  void Clear();
  bool HasProject() const { return m_project != nullptr; }
  oProject* GetProject() const { return m_project.get(); }
  // Checks the pair again; whether annotation is active afterwards.
  bool CheckConsistency(bool report) const;
  bool IsActive() const;

private:
  friend std::shared_ptr<cDocumentLink> CreateDocumentLink(const std::vector<ManagedRef>& documents);

  QSet<QUuid> m_documentIds;
  std::unique_ptr<oProject> m_project;
};

// A link of the one schematic and the one board among the documents (others are
// passed over); empty when either is missing or given twice.
std::shared_ptr<cDocumentLink> CreateDocumentLink(const std::vector<ManagedRef>& documents);

} // namespace Document
