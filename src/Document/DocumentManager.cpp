/*
 * Owns the open documents, keyed by id, and hands out counted handles to them. Opening a path goes
 * from its extension to a type, then to an already open document, a loaded file or a new drawing,
 * and ends in AddDocument. The registry counts the handles; when a count falls to zero, Unregister
 * closes the document, or holds it open while a linked partner is still in use. Links and
 * documents refer to one another by id, so both lists must be updated together when a pair closes.
 */
#include "Document/DocumentManager.h"

#include "backup.h"
#include "controls/iconset.h"
#include "editor/windowfiles.h"
#include "filelocation.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

using Document::cDocument;
using Document::cDocumentLink;
using Document::cDocumentType;
using Document::cDocumentTypePtr;

namespace DocumentManagerFiles {

// The absolute, symlink-free form of a path, so that two spellings of one file
// compare equal.
QString CanonicalPath(const QString& path)
{
  const QFileInfo info(path);
  // Qt gives an empty canonical path for a file that does not exist, so a document not yet saved
  // is compared by its absolute path.
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QFileInfo(info.absoluteFilePath()).absoluteFilePath() : canonical;
}

cDocumentManager::cFactory MakeNewDrawingFactory(int kind, cDocumentTypePtr type)
{
  // The captures are copies, because the factory is stored and runs long after the registering
  // loop has ended. A null result reaches AddDocument, which turns it into an empty handle.
  return [kind, type]() -> std::unique_ptr<cDocument> {
    oDrawing* drawing = CreateNewDrawing(QString(), kind, true);
    if (!drawing)
      return nullptr;
    return std::make_unique<cDocument>(drawing, type);
  };
}

} // namespace DocumentManagerFiles

cDocumentManager& cDocumentManager::Instance()
{
  // Allocated and not deleted, so open documents are not torn down during static destruction at
  // program exit.
  static cDocumentManager* manager = new cDocumentManager;
  return *manager;
}

cDocumentManager::cDocumentManager() : m_registry(*this)
{
  struct Builtin
  {
    const char* id;
    const char* name;
    const char* extension;
    const char* description;
    const char* icon;
    int kind;
  };
  static const Builtin builtins[] = {
    {"board", "Board", "brd", "Printed circuit board design.", "Brd", dkBoard},
    {"schematic", "Schematic", "sch", "circuit schematic design.", "Sch", dkSchematic},
    {"library", "Library", "lbr", "Components library.", "Lbr", dkLibrary},
  };
  for (const Builtin& b : builtins) {
    auto type = std::make_shared<const cDocumentType>(b.id, b.name, b.extension, b.description,
                                                      GetSvgIcon(QString::fromLatin1(b.icon)));
    RegisterType(type, DocumentManagerFiles::MakeNewDrawingFactory(b.kind, type));
  }
}

void cDocumentManager::RegisterType(cDocumentTypePtr type, cFactory factory)
{
  if (!type || FindTypeById(type->GetId()))
    return;
  // The id must be read before the next line moves the type away.
  m_factories[type->GetId()] = std::move(factory);
  m_types.push_back(std::move(type));
}

void cDocumentManager::UnregisterType(const cDocumentTypePtr& type)
{
  if (!type)
    return;
  // A copy, since the argument may refer to an element of m_types itself, which the erase below
  // destroys.
  const std::string id = type->GetId();
  m_types.erase(std::remove_if(m_types.begin(), m_types.end(),
                               [&id](const cDocumentTypePtr& t) { return t->GetId() == id; }),
                m_types.end());
  m_factories.erase(id);
}

cDocumentTypePtr cDocumentManager::FindTypeById(const std::string& id) const
{
  for (const cDocumentTypePtr& type : m_types)
    if (type->GetId() == id)
      return type;
  return nullptr;
}

cDocumentTypePtr cDocumentManager::FindTypeByExtension(const std::string& extension) const
{
  // Goes in order of registration, so the earlier type wins when two share an extension.
  for (const cDocumentTypePtr& type : m_types)
    if (type->HasExtension(extension))
      return type;
  return nullptr;
}

ManagedRef cDocumentManager::MakeHandle(cDocument* document)
{
  return ManagedRef(document, this, &m_registry);
}

ManagedRef cDocumentManager::AddDocument(std::unique_ptr<cDocument> document)
{
  if (!document)
    return ManagedRef();
  cDocument* raw = document.get();
  // A document already stored under this id is set aside and deleted only after the new one is in
  // the map, so lookups during its destruction find the new one. For a new id the slot is created
  // here and holds null until the next line.
  std::unique_ptr<cDocument> replaced = std::move(m_documents[raw->GetId()]);
  m_documents[raw->GetId()] = std::move(document);
  replaced.reset();
  return MakeHandle(raw);
}

ManagedRef cDocumentManager::CreateDocument(oDrawing* drawing, cDocumentTypePtr type)
{
  return AddDocument(std::make_unique<cDocument>(drawing, std::move(type)));
}

ManagedRef cDocumentManager::CreateNewDocument(const cDocumentTypePtr& type)
{
  if (!type)
    return ManagedRef();
  const auto it = m_factories.find(type->GetId());
  // A type may be registered with an empty function, and calling that would throw.
  if (it == m_factories.end() || !it->second)
    return ManagedRef();
  return AddDocument(it->second());
}

ManagedRef cDocumentManager::CreateNamedDocument(const cDocumentTypePtr& type, const QString& path)
{
  ManagedRef document = CreateNewDocument(type);
  if (document) {
    oDrawing* drawing = document->GetDrawing();
    // Drops only the last suffix: "amp.v2.sch" names the drawing "amp.v2".
    drawing->SetName(QFileInfo(path).completeBaseName());
    drawing->SetFilePath(path);
  }
  return document;
}

ManagedRef cDocumentManager::LoadDocument(const cDocumentTypePtr& type, const QString& path,
                                          const cFileLocation& location)
{
  oDrawing* drawing = LoadDrawingFile(path, location, false, false);
  return drawing ? CreateDocument(drawing, type) : ManagedRef();
}

ManagedRef cDocumentManager::LoadEditedDocument(const cDocumentTypePtr& type, const QString& path,
                                                const cFileLocation& location)
{
  // The autosave of a session that ended without saving (a crash, a killed program)
  // is offered, else nobody would know it is there. Declined, it stays where it is
  // until the drawing is saved.
  if (HasNewerAutosave(path)) {
    const QString autosave = GetAutosaveFileName(path);
    const QString question =
      TR("The autosave %1 from %2 is newer than %3: it holds changes that were not saved.\n\n"
         "Open the autosave instead of the file?")
        .arg(QDir::toNativeSeparators(autosave),
             QLocale().toString(QFileInfo(autosave).lastModified(), QLocale::ShortFormat),
             QDir::toNativeSeparators(path));
    if (ShowMessage(mkWarning | mkSecondIsDefault | mbYes | mbNo, question) == mbYes) {
      // If the autosave cannot be loaded, control falls through to the file itself.
      if (oDrawing* drawing = LoadAutosavedDrawing(path, location)) {
        ManagedRef document = CreateDocument(drawing, type);
        document->MarkRestoredFromAutosave();
        return document;
      }
    }
  }
  return LoadDocument(type, path, location);
}

ManagedRef cDocumentManager::OpenDocument(const std::string& path, const cFileLocation& location, int flags)
{
  const QString filePath = QString::fromStdString(path);
  // The dot is sought in the file name alone, so "/v1.2/amp" has no extension and is refused,
  // while "Amp.SCH" yields "SCH" and finds the schematic type.
  const QString fileName = QFileInfo(filePath).fileName();
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  const cDocumentTypePtr type = dot >= 0 ? FindTypeByExtension(fileName.mid(dot + 1).toStdString()) : nullptr;
  if (!type)
    return ManagedRef();
  const bool editorMode = flags & odEditorMode;
  // odNewDocument has no effect without odEditorMode: flags 0x200 give false here, 0x300 true.
  const bool newDocument = editorMode && (flags & odNewDocument);
  const bool exists = QFileInfo(filePath).isFile();

  // A second copy of an open file would overwrite the first when saved.
  if (!newDocument) {
    ManagedRef open = FindDocumentByPath(path);
    if (open) {
      if (editorMode || (flags & odAddToRecentFiles))
        AddToRecentFiles(open);
      return open;
    }
  }

  if (editorMode) {
    // In editor mode a missing file yields a new document without odCreateMissing. It is not put
    // in the recent files, as nothing exists on disk under that name through this call.
    if (!exists || newDocument) {
      ManagedRef document = CreateNamedDocument(type, filePath);
      if (document)
        document->GetDrawing()->SetFileNameUnconfirmed(newDocument);
      return document;
    }
    ManagedRef document = LoadEditedDocument(type, filePath, location);
    if (document)
      AddToRecentFiles(document);
    return document;
  }
  // Outside editor mode the file is loaded directly, with no question about an autosave, and a
  // missing file stays unopened unless odCreateMissing is set.
  if (exists) {
    ManagedRef document = LoadDocument(type, filePath, location);
    if (document && (flags & odAddToRecentFiles))
      AddToRecentFiles(document);
    return document;
  }
  if (flags & odCreateMissing)
    return CreateNamedDocument(type, filePath);
  return ManagedRef();
}

ManagedRef cDocumentManager::OpenDocumentByPath(const std::string& path, int flags)
{
  return OpenDocument(path, cFileLocation(), flags);
}

ManagedRef cDocumentManager::GetDocument(const QUuid& id)
{
  const auto it = m_documents.find(id);
  return it == m_documents.end() ? ManagedRef() : MakeHandle(it->second.get());
}

ManagedRef cDocumentManager::FindDocumentByPath(const std::string& path)
{
  // Both sides are brought to canonical form, so a path through a symlink finds the document
  // opened by its real path. Drawings without a file path are passed over.
  const QString wanted = DocumentManagerFiles::CanonicalPath(QString::fromStdString(path));
  for (const auto& entry : m_documents) {
    const oDrawing* drawing = entry.second->GetDrawing();
    if (drawing && !drawing->GetFilePath().isEmpty() &&
        DocumentManagerFiles::CanonicalPath(drawing->GetFilePath()) == wanted)
      return MakeHandle(entry.second.get());
  }
  return ManagedRef();
}

bool cDocumentManager::IsUnused(const QUuid& id) const
{
  const auto it = m_documents.find(id);
  // An unknown id is reported and then counts as unused, in line with GetUseCount, which answers 0
  // for it.
  if (it == m_documents.end()) {
    ReportAssertion(QStringLiteral("documents.count(Id)"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    return true;
  }
  return m_registry.GetUseCount(it->second.get()) == 0;
}

int cDocumentManager::GetUseCount(const QUuid& id) const
{
  const auto it = m_documents.find(id);
  if (it == m_documents.end()) {
    ReportAssertion(QStringLiteral("documents.count(Id) > 0"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    return 0;
  }
  return m_registry.GetUseCount(it->second.get());
}

void cDocumentManager::AddToRecentFiles(const ManagedRef& document)
{
  AddRecentFile(QStringLiteral(".") + QString::fromStdString(document->GetType()->GetExtension()),
                QString::fromStdString(document->GetFileName()));
}

// Looks at neither use counts nor links, so the caller must have settled both; an unknown id is
// ignored.
void cDocumentManager::Close(const QUuid& id)
{
  const auto it = m_documents.find(id);
  if (it == m_documents.end())
    return;
  // Out of the map before it goes, so that nothing its destruction does finds it.
  std::unique_ptr<cDocument> document = std::move(it->second);
  m_documents.erase(it);
}

void cDocumentManager::Unregister(cDocument* document, int remaining)
{
  if (remaining != 0 || !document)
    return;
  const QUuid id = document->GetId();
  // This shared pointer keeps the link alive after UnlinkDocuments has taken it off the list.
  const std::shared_ptr<cDocumentLink> link = FindLink(id);
  if (!link) {
    Close(id);
    return;
  }
  // Must be a copy: unlinking clears the link's own set, and the closing loop below still needs
  // the ids.
  const QSet<QUuid> ids = link->GetDocumentIds();
  for (const QUuid& linked : ids) {
    const auto it = m_documents.find(linked);
    if (it == m_documents.end()) {
      ReportAssertion(QStringLiteral("documents.count(Id)"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
      continue;
    }
    // One partner in use keeps both open. If the schematic falls to 0 while the board is at 1,
    // nothing closes; when the board's last handle goes, this loop finds both at 0 and the pair
    // closes.
    if (m_registry.GetUseCount(it->second.get()) > 0)
      return;
  }
  // The project gives the drawings back before they are deleted, and the link goes
  // with them, so that nothing is left pointing at a closed drawing.
  UnlinkDocuments(link);
  for (const QUuid& linked : ids)
    Close(linked);
}

std::shared_ptr<cDocumentLink> cDocumentManager::LinkDocuments(const std::vector<ManagedRef>& documents)
{
  // Refusing documents that are linked already keeps each document in at most one link, which lets
  // FindLink stop at its first match.
  for (const ManagedRef& document : documents)
    if (!document || IsLinked(document))
      return nullptr;
  std::shared_ptr<cDocumentLink> link = Document::CreateDocumentLink(documents);
  if (link)
    m_links.push_back(link);
  return link;
}

bool cDocumentManager::UnlinkDocuments(const std::shared_ptr<cDocumentLink>& link)
{
  const auto it = std::find(m_links.begin(), m_links.end(), link);
  if (!link || it == m_links.end())
    return false;
  // Cleared before it leaves the list, because others may still hold the shared pointer and would
  // otherwise reach the project through it.
  link->Clear();
  m_links.erase(it);
  return true;
}

std::shared_ptr<cDocumentLink> cDocumentManager::FindLink(const QUuid& id) const
{
  for (const std::shared_ptr<cDocumentLink>& link : m_links)
    if (link->Contains(id))
      return link;
  return nullptr;
}

std::shared_ptr<cDocumentLink> cDocumentManager::FindLink(const ManagedRef& document) const
{
  return document ? FindLink(document->GetId()) : nullptr;
}
