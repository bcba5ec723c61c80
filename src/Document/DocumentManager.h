// The one document manager: the document types, the open documents with their use
// counts, and the links that close documents together.
#pragma once

#include "Document/Document.h"
#include "Document/DocumentLink.h"
#include "Document/ManagedRef.h"

#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class cFileLocation;
class oDrawing;

// Flags of OpenDocument.
enum : int {
  odCreateMissing = 0x001,
  odAddToRecentFiles = 0x002,
  odEditorMode = 0x100,
  // With the editor mode: a new document under the path even when the file exists.
  odNewDocument = 0x200,
};

class cDocumentManager
{
public:
  // Makes a new empty document of its type, or null.
  using cFactory = std::function<std::unique_ptr<Document::cDocument>()>;

  // Created on first use with the board, schematic and library types.
  static cDocumentManager& Instance();

  cDocumentManager(const cDocumentManager&) = delete;
  cDocumentManager& operator=(const cDocumentManager&) = delete;

  // ---- Types ----
  // A type whose id is registered already keeps its place and factory.
  void RegisterType(Document::cDocumentTypePtr type, cFactory factory);
  void UnregisterType(const Document::cDocumentTypePtr& type);
  Document::cDocumentTypePtr FindTypeById(const std::string& id) const;
  // Ignores the case of the extension (given without the dot).
  Document::cDocumentTypePtr FindTypeByExtension(const std::string& extension) const;
  const std::vector<Document::cDocumentTypePtr>& GetTypes() const { return m_types; }
  int GetTypeCount() const { return int(m_types.size()); }
  // std::out_of_range outside the list.
  Document::cDocumentTypePtr GetTypeAt(int index) const { return m_types.at(size_t(index)); }

  // ---- Documents ----
  ManagedRef AddDocument(std::unique_ptr<Document::cDocument> document);
  ManagedRef CreateDocument(oDrawing* drawing, Document::cDocumentTypePtr type);
  ManagedRef CreateNewDocument(const Document::cDocumentTypePtr& type);
  // Empty when nothing was opened. A file that is open already gives its document
  // (unless a new document is asked for under its path).
  ManagedRef OpenDocument(const std::string& path, const cFileLocation& location, int flags);
  ManagedRef OpenDocumentByPath(const std::string& path, int flags);
  ManagedRef GetDocument(const QUuid& id);
  // The open document whose drawing has this file; empty when none.
  ManagedRef FindDocumentByPath(const std::string& path);
  int GetDocumentCount() const { return int(m_documents.size()); }
  bool IsUnused(const QUuid& id) const;
  int GetUseCount(const QUuid& id) const;
  // Told of every release of a handle with the count that remains; closes the
  // document, together with the documents linked to it, once none of them is held.
  void Unregister(Document::cDocument* document, int remaining);
  ManagedRefRegistry& GetRegistry() { return m_registry; }

  // ---- Links ----
  std::shared_ptr<Document::cDocumentLink> LinkDocuments(const std::vector<ManagedRef>& documents);
  bool UnlinkDocuments(const std::shared_ptr<Document::cDocumentLink>& link);
  std::shared_ptr<Document::cDocumentLink> FindLink(const QUuid& id) const;
  std::shared_ptr<Document::cDocumentLink> FindLink(const ManagedRef& document) const;
  bool IsLinked(const QUuid& id) const { return FindLink(id) != nullptr; }
  bool IsLinked(const ManagedRef& document) const { return FindLink(document) != nullptr; }
  int GetLinkCount() const { return int(m_links.size()); }
  // std::out_of_range outside the list.
  std::shared_ptr<Document::cDocumentLink> GetLinkAt(int index) const { return m_links.at(size_t(index)); }

private:
  struct cIdHash
  {
    size_t operator()(const QUuid& id) const { return qHash(id); }
  };

  cDocumentManager();
  ManagedRef MakeHandle(Document::cDocument* document);
  // A new document named after the file, or an empty handle.
  ManagedRef CreateNamedDocument(const Document::cDocumentTypePtr& type, const QString& path);
  ManagedRef LoadDocument(const Document::cDocumentTypePtr& type, const QString& path, const cFileLocation& location);
  // A file opened for editing: its newer autosave is offered first.
  ManagedRef LoadEditedDocument(const Document::cDocumentTypePtr& type, const QString& path,
                                const cFileLocation& location);
  void AddToRecentFiles(const ManagedRef& document);
  void Close(const QUuid& id);

  std::unordered_map<QUuid, std::unique_ptr<Document::cDocument>, cIdHash> m_documents;
  std::vector<Document::cDocumentTypePtr> m_types;
  std::vector<std::shared_ptr<Document::cDocumentLink>> m_links;
  std::map<std::string, cFactory> m_factories;
  ManagedRefRegistry m_registry;
};
