// A new, empty board document of the document manager, for the editor window tests.
#pragma once

#include "Document/DocumentManager.h"

namespace EditorTestDocuments {

inline ManagedRef NewBoard()
{
  cDocumentManager& manager = cDocumentManager::Instance();
  return manager.CreateNewDocument(manager.FindTypeById("board"));
}

} // namespace EditorTestDocuments
