// A board and its schematic read from files, linked as the program's pair and each shown
// in an editor window of its own, as the editors have them once a project opens.
#pragma once

#include "Document/ManagedRef.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class cEditorWindow;
class oDrawing;
namespace Document {
class cDocumentLink;
}

class cLinkedPairWindows
{
public:
  // Objects pasted or added in the tests are not grouped, whatever the user option says.
  cLinkedPairWindows();
  // Fixtures whose members a closing window may still reach (message answers, dialog
  // drivers) call Close in their own destructor first.
  virtual ~cLinkedPairWindows();
  cLinkedPairWindows(const cLinkedPairWindows&) = delete;
  cLinkedPairWindows& operator=(const cLinkedPairWindows&) = delete;

  // Opens the drawings of the two files (an empty board path: the schematic alone) in
  // their windows, shows the schematic's first sheet, and joins the windows' undo logs
  // as the project does when both editors open.
  void Open(const QString& boardPath, const QString& schematicPath);
  // Ends the windows' commands, closes them and undoes the link; nothing when closed.
  void Close();

  oDrawing* board() const;
  oDrawing* schematic() const;
  QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

  QTemporaryDir dir;
  ManagedRef boardDocument;
  ManagedRef schematicDocument;
  std::shared_ptr<Document::cDocumentLink> link;
  std::unique_ptr<cEditorWindow> boardWindow;
  std::unique_ptr<cEditorWindow> schematicWindow;

private:
  bool savedGroupDefault;
};
