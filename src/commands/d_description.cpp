/*
 * Changes the description of a target object, taking the text from the command line or from an
 * editor dialog. Start picks the target, and "*" or "**" can move it to the root object or the
 * enclosing module. The text gathers in m_text, and Finish writes it in one undo step, but only if
 * m_given was set.
 */
#include "commands/d_description.h"

#include "dialogs/u_dialog.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_sheet.h"
#include "texttools.h"

#include <QPoint>
#include <QString>

cCmdDescription::cCmdDescription()
{
}

cCommand::eCommandState cCmdDescription::Start()
{
  oDrawing* drawing = GetDrawing();
  m_target = drawing ? drawing->GetCurrentObject() : nullptr;
  // With no current object, the root serves as target only if it is the library itself.
  if (!m_target && drawing && drawing->GetLibrary() && drawing->GetRootObject() == drawing->GetLibrary())
    m_target = drawing->GetRootObject();
  return csContinue;
}

cCommand::eCommandState cCmdDescription::WordParameter(const QString& text)
{
  if (text == QLatin1String("**")) {
    oAny* owner = m_target ? m_target->Parent() : nullptr;
    if (!owner || !owner->ToModule())
      return Error(TR("A module description can only be edited in a module context!"));
    m_target = owner;
    return csContinue;
  }
  if (text == QLatin1String("*")) {
    oDrawing* drawing = GetDrawing();
    m_target = drawing ? drawing->GetRootObject() : nullptr;
    return csContinue;
  }
  // Words arrive one by one and are joined by single spaces: "Quad" and then "gate" give "Quad
  // gate".
  if (!m_text.isEmpty())
    m_text += QLatin1Char(' ');
  // A command line holds no line breaks; "\n" stands for one.
  m_text += UnescapeScriptLineBreaks(text);
  m_given = true;
  return csNotForMe;
}

cCommand::eCommandState cCmdDescription::AfterParameters()
{
  if (!m_target)
    return Error(QString());
  // The added line break is part of the comparison below too, so closing the editor without a
  // change still counts as unchanged.
  const QString current = m_target->GetDescription() + QLatin1Char('\n');
  cHtmlEditor editor(editorWindow, TR("Description of %1").arg(m_target->GetName()), current, true);
  // Images of the description are kept beside the drawing's file.
  if (oDrawing* drawing = GetDrawing())
    editor.SetSearchPath(GetDirectoryPart(drawing->GetFilePath()));
  if (!editor.Execute(QPoint(-1, -1)))
    return Error(QString());
  const QString edited = editor.GetText();
  if (edited == current)
    return Error(QString());
  m_text = edited;
  m_given = true;
  return csFinished;
}

void cCmdDescription::Finish()
{
  oDrawing* drawing = GetDrawing();
  // "DESCRIPTION;" ends before any text was given or edited: the description stays.
  if (!m_target || !drawing || !m_given)
    return;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  // Trimming removes the line break added for the editor; text made only of blanks becomes an
  // empty description.
  m_target->ChangeDescription(m_text.trimmed());
  if (const oSheet* sheet = m_target->ToSheet())
    if (editorWindow)
      editorWindow->EmitSheetOrganisation(SheetChanged, sheet->GetSheetID(), cSheetID());
  drawing->EndUndoStep();
  emit RefreshEditorWindowCore(false);
}
