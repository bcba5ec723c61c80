// A schematic and its board linked as one project, each in a window of its own: the
// parts R1 (a resistor that takes typed values), C1 (a capacitor whose value comes from
// its technology, X7R or C0G) and the supply GND, the net VCC in class 1 "power".
#pragma once

#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "optionvariables.h"

#include "../application/window_cleanup.h"
#include "file_contents.h"
#include "file_windows.h"

#include <QString>
#include <QTemporaryDir>

namespace VariantsTest {

inline QString FixturePath(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/") + QString::fromLatin1(name);
}

class tVariantsPair
{
public:
  // Without the board the schematic stands alone.
  explicit tVariantsPair(bool withBoard = true)
  {
    OptionVariables.groupDefault = false;
    const QString schematic = dir.filePath(QStringLiteral("variants.sch"));
    WriteFileBytes(schematic, ReadFileBytes(FixturePath("variants.sch")));
    if (withBoard) {
      const QString board = dir.filePath(QStringLiteral("variants.brd"));
      WriteFileBytes(board, ReadFileBytes(FixturePath("variants.brd")));
      boardWindow = OpenFileEditorWindow(board);
    }
    schematicWindow = OpenFileEditorWindow(schematic);
    answers.Clear();
  }
  ~tVariantsPair()
  {
    CloseEditorWindowsAndPanel();
    OptionVariables.groupDefault = savedGroupDefault;
  }
  // Closes both windows and opens the written files again, the board first.
  void Reopen()
  {
    CloseEditorWindowsAndPanel();
    answers.Clear();
    boardWindow = OpenFileEditorWindow(dir.filePath(QStringLiteral("variants.brd")));
    schematicWindow = OpenFileEditorWindow(dir.filePath(QStringLiteral("variants.sch")));
  }
  bool IsLinked() const { return boardWindow && schematicWindow && boardWindow->GetDrawing()->GetPartner(); }
  oDrawing* schematic() { return schematicWindow->GetDrawing(); }
  oDrawing* board() { return boardWindow->GetDrawing(); }
  QString SchematicXml() { return schematic()->WriteString(); }
  QString BoardXml() { return boardWindow ? board()->WriteString() : QString(); }
  QString BothXml() { return SchematicXml() + BoardXml(); }
  void Type(cEditorWindow* window, const QString& text)
  {
    answers.Clear();
    TypeCommandLine(window, text);
  }
  void TypeInSchematic(const QString& text) { Type(schematicWindow, text); }
  cUndoHandler& SchematicLog() { return schematicWindow->GetDrawWindow()->GetUndoHandler(); }

  cMessageAnswers answers;
  QTemporaryDir dir;
  cEditorWindow* boardWindow = nullptr;
  cEditorWindow* schematicWindow = nullptr;

private:
  bool savedGroupDefault = OptionVariables.groupDefault;
};

} // namespace VariantsTest
