#include "commands/d_write.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_librar.h"
#include "model/o_schema.h"
#include "model/o_drawin.h"
#include "model/writereq.h"
#include "texttools.h"

#include <QFileInfo>

namespace WriteCommandDetail {

enum { woDesignBlock, woSelection, woVersion7 };
const char* const Options[] = {"dbl", "selection", "7", nullptr};

// The name that asks for the "Save as" dialog.
const QChar AskForName(1);

}  // namespace WriteCommandDetail

using namespace WriteCommandDetail;

cCmdWrite::cCmdWrite() = default;

cCommand::eCommandState cCmdWrite::Start()
{
  m_name.clear();
  m_version7Copy = m_designBlockMode = m_named = false;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return Error(TR("No drawing loaded!"));
  oAny* object = drawing->GetCurrentObject();
  // A sheet or a module is saved with its schematic.
  if (object && (object->ToSheet() || object->ToModule()))
    object = drawing->GetSchematic();
  if (!object)
    object = drawing->GetLibrary();
  if (!object)
    return Error(TR("No object to save!"));
  m_objectToSave = object;
  return csContinue;
}

cCommand::eCommandState cCmdWrite::WordParameter(const QString& text)
{
  const oDrawing* drawing = GetDrawing();
  const bool boardOrSchematic = drawing && (drawing->GetBoard() || drawing->GetSchematic());
  switch (FindStringInTablePrefix(Options, text)) {
  case woDesignBlock:
    if (!boardOrSchematic) {
      ShowError(TR("Option DBL only supported in schematic or board."));
      return csError;
    }
    m_designBlockMode = true;
    return csContinue;
  case woSelection:
    if (!boardOrSchematic) {
      ShowError(TR("Option SELECTION only supported in schematic or board context."));
      return csError;
    }
    return csContinue;
  case woVersion7:
    m_version7Copy = true;
    return csContinue;
  default:
    m_named = text != QString(AskForName);
    m_name = text;
    return csFinished;
  }
}

cCommand::eCommandState cCmdWrite::AfterParameters()
{
  m_name.clear();
  return csFinished;
}

void cCmdWrite::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !m_objectToSave)
    return;
  if (m_designBlockMode) {
    // Design blocks are made and written by their own model.
    Error(TR("There is no Design Block to save!"));
    return;
  }
  const QString path = drawing->GetFilePath();
  if (!path.isEmpty() && m_name.isEmpty() && QFileInfo(path).isFile() && !HasUnsavedChanges(drawing) &&
      !m_version7Copy && !m_named)
    return;
  WriteRequest request(drawing, m_name, false);
  request.Run(false, m_version7Copy);
}
