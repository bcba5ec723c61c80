/*
 * Pairs one schematic with one board by placing both drawings in a project and remembering the ids
 * of their documents. CreateDocumentLink sorts the given handles by type id, checks the pair and
 * fills the link last, so a refused pair leaves the drawings untouched. The link stores ids rather
 * than handles, so it does not itself keep its documents in use.
 */
#include "Document/DocumentLink.h"

#include "Document/Document.h"
#include "Document/ManagedRef.h"
#include "checks/o_projec.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"

namespace Document {

cDocumentLink::cDocumentLink() : m_project(std::make_unique<oProject>())
{
  m_project->SetCheckFileNames(false);
}

// The moves and the destructor are defaulted here because deleting the project needs the complete
// oProject.
cDocumentLink::cDocumentLink(cDocumentLink&&) noexcept = default;
cDocumentLink& cDocumentLink::operator=(cDocumentLink&&) noexcept = default;
cDocumentLink::~cDocumentLink() = default;

void cDocumentLink::Clear()
{
  // Holders of the shared link may still call it afterwards: without a project, CheckConsistency
  // and IsActive both answer false.
  m_documentIds.clear();
  m_project.reset();
}

bool cDocumentLink::CheckConsistency(bool report) const
{
  return m_project && m_project->CheckConsistency(report);
}

bool cDocumentLink::IsActive() const
{
  return m_project && m_project->IsActive();
}

std::shared_ptr<cDocumentLink> CreateDocumentLink(const std::vector<ManagedRef>& documents)
{
  auto link = std::make_shared<cDocumentLink>();
  ManagedRef schematic;
  ManagedRef board;
  for (const ManagedRef& document : documents) {
    if (!document) {
      ReportAssertion(QStringLiteral("Document"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
      continue;
    }
    const std::string id = document->GetType() ? document->GetType()->GetId() : std::string();
    // Points at the handle to fill; a library, or a document without type, matches neither id and
    // is passed over.
    ManagedRef* slot = id == "schematic" ? &schematic : id == "board" ? &board : nullptr;
    if (!slot)
      continue;
    // With schematic, board, board the third document finds its slot taken, and no link is made.
    if (*slot) {
      ReportAssertion(QStringLiteral("false"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
      return nullptr;
    }
    *slot = document;
  }
  if (!schematic || !board) {
    ReportAssertion(QStringLiteral("false"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    return nullptr;
  }
  oDrawing* schematicDrawing = schematic->GetDrawing();
  oDrawing* boardDrawing = board->GetDrawing();
  const bool schematicFree = schematicDrawing && !schematicDrawing->Parent();
  const bool boardFree = boardDrawing && !boardDrawing->Parent();
  if (!schematicFree)
    ReportAssertion(QStringLiteral("Schematic->Drawing() && !Schematic->Drawing()->Parent()"),
                    QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  if (!boardFree)
    ReportAssertion(QStringLiteral("Board->Drawing() && !Board->Drawing()->Parent()"),
                    QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  // A drawing that has an owner already, or none at all, cannot join the pair.
  if (!schematicFree || !boardFree)
    return nullptr;
  link->m_project->SetSchematic(schematicDrawing);
  link->m_project->SetBoard(boardDrawing);
  link->m_documentIds = {schematic->GetId(), board->GetId()};
  return link;
}

} // namespace Document
