/*
 * Gives a drawing an identity, a type and an owner, and answers questions about its file and its
 * linked partners. A document knows nothing of its link itself: GetLinkedDocuments asks the
 * manager by id. Extensions are lowered once in the type's constructor, and HasExtension relies on
 * that.
 */
#include "Document/Document.h"

#include "Document/DocumentManager.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"

namespace Document {

std::string LowerAscii(std::string text)
{
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return text;
}

cDocumentType::cDocumentType(std::string id, std::string name, std::string extension, std::string description,
                             QIcon icon)
  : m_id(std::move(id)), m_name(std::move(name)), m_extension(LowerAscii(std::move(extension))),
    m_description(std::move(description)), m_icon(std::move(icon))
{
}

bool cDocumentType::HasExtension(const std::string& extension) const
{
  // Only the argument needs lowering: "BRD" becomes "brd" and then equals the stored form.
  return LowerAscii(extension) == m_extension;
}

cDocument::cDocument(oDrawing* drawing, cDocumentTypePtr type)
  : m_id(QUuid::createUuid()), m_drawing(drawing), m_type(std::move(type))
{
  // The assertion does not stop construction; GetFileName answers such a document with an empty
  // string.
  if (!drawing)
    ReportAssertion(QStringLiteral("Drawing"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
}

// Defined here, where oDrawing is a complete type, as the unique_ptr must delete it.
cDocument::~cDocument() = default;

std::string cDocument::GetFileName() const
{
  return m_drawing ? m_drawing->GetFilePath().toStdString() : std::string();
}

std::vector<ManagedRef> cDocument::GetLinkedDocuments() const
{
  std::vector<ManagedRef> documents;
  cDocumentManager& manager = cDocumentManager::Instance();
  const std::shared_ptr<cDocumentLink> link = manager.FindLink(m_id);
  if (!link)
    return documents;
  for (const QUuid& id : link->GetDocumentIds())
    if (id != m_id) {
      ManagedRef handle = manager.GetDocument(id);
      // An id that is no longer open gives an empty handle, which is left out.
      if (handle)
        documents.push_back(std::move(handle));
    }
  return documents;
}

} // namespace Document
