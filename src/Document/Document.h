// An open design file: one drawing with an identity and a document type.
#pragma once

#include <QIcon>
#include <QUuid>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class ManagedRef;
class oDrawing;

namespace Document {

// One kind of design file. Shared as a constant between the manager and its
// documents.
class cDocumentType
{
public:
  // The extension is given without the dot and kept in lower case.
  cDocumentType(std::string id, std::string name, std::string extension, std::string description, QIcon icon);

  const std::string& GetId() const { return m_id; }
  const std::string& GetName() const { return m_name; }
  const std::string& GetExtension() const { return m_extension; }
  const std::string& GetDescription() const { return m_description; }
  const QIcon& GetIcon() const { return m_icon; }
  // Ignores the case of the text.
  bool HasExtension(const std::string& extension) const;

private:
  std::string m_id;
  std::string m_name;
  std::string m_extension;
  std::string m_description;
  QIcon m_icon;
};

using cDocumentTypePtr = std::shared_ptr<const cDocumentType>;

// Lower-cases ASCII letters and leaves every other byte alone.
std::string LowerAscii(std::string text);

class cDocument
{
public:
  // Takes the drawing over; it lives exactly as long as the document.
  cDocument(oDrawing* drawing, cDocumentTypePtr type);
  cDocument(const cDocument&) = delete;
  cDocument& operator=(const cDocument&) = delete;
  virtual ~cDocument();

  const QUuid& GetId() const { return m_id; }
  oDrawing* GetDrawing() const { return m_drawing.get(); }
  cDocumentTypePtr GetType() const { return m_type; }
  // The drawing's file path in UTF-8.
  std::string GetFileName() const;
  // Handles to the other documents of this document's link; empty when unlinked.
  std::vector<ManagedRef> GetLinkedDocuments() const;

  // The drawing was read from its autosave, not from its file: the window that takes
  // it shows it unsaved. Taking the mark clears it.
  void MarkRestoredFromAutosave() { m_restoredFromAutosave = true; }
  bool TakeRestoredFromAutosave() { return std::exchange(m_restoredFromAutosave, false); }

private:
  QUuid m_id;
  std::unique_ptr<oDrawing> m_drawing;
  cDocumentTypePtr m_type;
  bool m_restoredFromAutosave = false;
};

} // namespace Document
