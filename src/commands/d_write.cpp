#include "commands/d_write.h"

#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "library/preparedbldialog.h"
#include "messages.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_schema.h"
#include "model/writereq.h"
#include "texttools.h"
#include "UI/ControlPanel/u_panel.h"

#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace WriteCommandDetail {

enum { woDesignBlock, woSelection, woVersion7 };
const char* const Options[] = {"dbl", "selection", "7", nullptr};

// The name that asks for the "Save as" dialog.
const QChar AskForName(1);

oDesignblock* OpenDesignBlockOf(const oDrawing* drawing)
{
  const cControlPanel* panel = cControlPanel::Existing();
  return panel ? panel->FindDesignBlockEdit(drawing) : nullptr;
}

}  // namespace WriteCommandDetail

using namespace WriteCommandDetail;

cCmdWrite::cCmdWrite() = default;

cCmdWrite::~cCmdWrite()
{
  ForgetDesignBlock();
}

void cCmdWrite::ForgetDesignBlock()
{
  if (!m_openBlock)
    delete m_designBlock;
  m_designBlock = nullptr;
  m_openBlock = false;
}

cCommand::eCommandState cCmdWrite::Start()
{
  m_name.clear();
  m_version7Copy = m_designBlockMode = m_selection = m_askForBlock = m_named = false;
  ForgetDesignBlock();
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return Error(TR("No drawing loaded!"));
  m_designBlockMode = OpenDesignBlockOf(drawing) != nullptr;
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
    m_designBlockMode = m_askForBlock = true;
    return csContinue;
  case woSelection:
    if (!boardOrSchematic) {
      ShowError(TR("Option SELECTION only supported in schematic or board context."));
      return csError;
    }
    m_selection = true;
    return csContinue;
  case woVersion7:
    m_version7Copy = true;
    return csContinue;
  default:
    if (m_designBlockMode && text == QString(AskForName)) {
      m_askForBlock = true;
      return csContinue;
    }
    m_named = text != QString(AskForName);
    m_name = text;
    return csFinished;
  }
}

cCommand::eCommandState cCmdWrite::AfterParameters()
{
  if (!m_designBlockMode) {
    m_name.clear();
    return csFinished;
  }
  std::unique_ptr<cPrepareDblDialog> dialog;
  oDesignblock* open = OpenDesignBlockOf(GetDrawing());
  if (open && !m_selection) {
    ForgetDesignBlock();
    m_designBlock = open;
    m_openBlock = true;
    // The block goes to its own file.
    if (m_name.isEmpty() && !m_askForBlock)
      return csFinished;
    dialog = std::make_unique<cPrepareDblDialog>(open, GetEditorWindow());
    // The block stays the control panel's.
    dialog->TakeDesignBlock();
  } else {
    dialog = std::make_unique<cPrepareDblDialog>(GetEditorWindow(), m_selection);
  }
  if (!dialog->IsValid()) {
    ForgetDesignBlock();
    return Error(TR("There is no Design Block to save!"));
  }
  if (!dialog->Execute()) {
    ForgetDesignBlock();
    return Error(QString());
  }
  m_name = dialog->GetFileName();
  if (!m_openBlock) {
    ForgetDesignBlock();
    m_designBlock = dialog->TakeDesignBlock();
  }
  return csFinished;
}

void cCmdWrite::FinishDesignBlock()
{
  oDrawing* drawing = GetDrawing();
  // A name ended by ";" skips AfterParameters: the open block is still the one saved,
  // with its description and attributes, not a new block of the drawings.
  if (!m_designBlock && !m_selection)
    if (oDesignblock* open = OpenDesignBlockOf(drawing)) {
      m_designBlock = open;
      m_openBlock = true;
    }
  if (!m_designBlock) {
    // A cancelled file dialog makes nothing and writes nothing.
    QString chosen;
    if (!AskFileName(chosen, TR("Select a file name for the Design Block"), QStringLiteral("Directories.Dbl"),
                     GetDesignBlockDirectories(), m_name, QStringLiteral(".dbl"), afSave)) {
      Error(QString());
      return;
    }
    m_name = chosen;
    auto block = std::make_unique<oDesignblock>();
    bool added = true;
    for (oDrawing* member : {drawing, drawing->GetPartnerDrawing(nullptr)}) {
      if (!member || !added)
        continue;
      if (member->GetBoard())
        added = block->AddDrawing(member, false);
      else if (member->GetSchematic())
        added = block->SetSchematic(member, false);
    }
    if (added)
      m_designBlock = block.release();
  }
  if (!m_designBlock) {
    Error(TR("There is no Design Block to save!"));
    return;
  }
  // An empty name writes the open block to its own file.
  WriteRequest request(m_designBlock, m_name, false);
  request.Run(false, false);
  ForgetDesignBlock();
}

void cCmdWrite::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !m_objectToSave)
    return;
  if (m_designBlockMode) {
    FinishDesignBlock();
    return;
  }
  const QString path = drawing->GetFilePath();
  if (!path.isEmpty() && m_name.isEmpty() && QFileInfo(path).isFile() && !HasUnsavedChanges(drawing) &&
      !m_version7Copy && !m_named)
    return;
  WriteRequest request(drawing, m_name, false);
  // A library written under a new name is that file from now on, at once: the window
  // went on with the old file until the rest of the line had run, and the next WRITE
  // of a script wrote the original library again.
  if (drawing->GetLibrary() && !m_name.isEmpty() && !m_version7Copy)
    request.rename = request.keepHistory = true;
  if (!request.Run(false, m_version7Copy) || !drawing->GetLibrary() || request.requestedName.isEmpty())
    return;
  // The library window goes on with the library under its new name, once this command
  // is over.
  const QString saved =
    AddFileExtension(MakeAbsolutePath(request.requestedName, GetLibraryDirectories()), QStringLiteral(".lbr"));
  // A write under "@" renamed the drawing: the window shows the new file already, and
  // opening it again would meet the next command of a script as a busy window.
  if (ComparePaths(saved, path) != 0 && ComparePaths(saved, drawing->GetFilePath()) != 0)
    QTimer::singleShot(0, [saved] { OpenFileWindow(cControlPanel::Instance(), saved); });
}
