#include "commands/d_rename.h"

#include "commands/undo.h"
#include "dialogs/u_dialog.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "texttools.h"

#include <QPoint>
#include <QString>

namespace RenameCommand {

// The kind word of a library object's file extension; empty for other extensions.
QString KindOfExtension(const QString& extension)
{
  static const struct {
    const char* extension;
    const char* kind;
  } Kinds[] = {
    {".dev", "Device"}, {".sym", "Symbol"}, {".pac", "Footprint"}, {".fpt", "Footprint"}, {".p3d", "3D Package"},
  };
  for (const auto& entry : Kinds)
    if (extension.compare(QLatin1String(entry.extension), Qt::CaseInsensitive) == 0)
      return QLatin1String(entry.kind);
  return QString();
}

// 3D packages are named by ".p3d" here, though no editor opens them by that name.
QString ExtensionOf(const oAny* object)
{
  return object->ToPackage3d() ? QStringLiteral(".p3d") : object->GetFileExtension();
}

} // namespace RenameCommand

using namespace RenameCommand;

cCmdRename::cCmdRename()
{
}

cCommand::eCommandState cCmdRename::Start()
{
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  m_library = root ? root->ToLibrary() : nullptr;
  m_schematic = root ? root->ToSchematic() : nullptr;
  if (!m_library && !m_schematic)
    return Error(TR("The Rename command can only be used in a library or schematic!"));
  m_object = nullptr;
  return csContinue;
}

QString cCmdRename::KindOf(const oAny* object) const
{
  if (m_schematic)
    return TR("Module");
  return KindOfExtension(object ? ExtensionOf(object) : QString());
}

cCommand::eCommandState cCmdRename::WordParameter(const QString& text)
{
  if (m_object)
    return RenameObject(text) ? csFinished : csContinue;
  QString kind;
  if (m_library) {
    m_object = m_library->FindAssetByFileName(text, kind);
    if (kind.isEmpty())
      kind = KindOfExtension(GetFileExtension(text));
  } else {
    m_object = m_schematic->FindModule(text);
    kind = TR("Module");
  }
  if (!m_object)
    return Error(TR("%1 '%2' not found!").arg(kind, text));
  return csContinue;
}

cCommand::eCommandState cCmdRename::AfterParameters()
{
  oDrawing* drawing = GetDrawing();
  if (!m_object)
    m_object = m_library ? drawing->GetCurrentObject() : drawing->GetCurrentModule();
  if (!m_object) {
    SetPrompt(TR("Type in the name of the object to rename"));
    return csContinue;
  }
  SetPrompt(QStringLiteral(""));
  QString name = m_object->GetName();
  for (;;) {
    cStringDialog prompt(editorWindow, TR("Rename"), TR("Enter new name for '%1':").arg(m_object->GetName()), name,
                         -1, cObjectNameValidator::Instance());
    if (!prompt.Execute(QPoint(-1, -1)))
      return Error(QString());
    name = prompt.GetText();
    if (RenameObject(name))
      return csFinished;
  }
}

void cCmdRename::ReopenEditor(const QString& name)
{
  // The window edits the object again by its new name, so that its title, lists and
  // canvas show that name.
  if (m_object->ToDeviceSet())
    editorWindow->EditDeviceSet(name);
  else if (m_object->ToPackage())
    editorWindow->EditFootprint(name);
  else if (m_object->ToSymbol())
    editorWindow->EditSymbol(name);
}

bool cCmdRename::RenameObject(const QString& typed)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !m_object)
    return false;
  if (!IsValidObjectName(typed, TR("name"), nullptr, m_schematic ? ncmNoAmpersand : ncmPlain))
    return false;
  const QString extension = ExtensionOf(m_object);
  // A footprint is named with ".pac" or ".fpt": the new name may carry either.
  const QString typedExtension = GetFileExtension(typed);
  const QString kind = KindOf(m_object);
  const bool carried = m_library && !kind.isEmpty() && KindOfExtension(typedExtension) == kind;
  QString name = typed;
  if (m_library && !carried)
    name += extension;
  QString foundKind;
  const bool taken =
    m_library ? m_library->FindAssetByFileName(name, foundKind) != nullptr : m_schematic->FindModule(name) != nullptr;
  if (taken) {
    ShowError(TR("%1 %2 already exists!").arg(kind, typed));
    return false;
  }
  if (carried)
    name.chop(typedExtension.length());
  else if (!extension.isEmpty() && name.endsWith(extension, Qt::CaseInsensitive))
    name.chop(extension.length());
  name = ToUpperAscii(name);
  // A name that is no more than the extension leaves nothing: the reader refuses an
  // empty name.
  if (!IsValidObjectName(name, TR("name"), nullptr, m_schematic ? ncmNoAmpersand : ncmPlain))
    return false;
  const bool shown = m_library && drawing->GetCurrentObject() == m_object;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  m_object->ChangeName(name);
  drawing->EndUndoStep();
  if (shown && editorWindow)
    ReopenEditor(name);
  else if (m_schematic && editorWindow)
    if (const oSheet* sheet = drawing->GetCurrentSheet())
      editorWindow->EmitSheetOrganisation(SheetChanged, sheet->GetSheetID(), cSheetID());
  // What refers to the object by name (the partner drawing's copies, the steps
  // before) would no longer match it, so nothing before the rename can be undone.
  if (cUndoHandler* undo = drawing->GetWindowUndoHandler()) {
    undo->Clear(false);
    undo->UpdateUndoState(2);
  }
  emit RefreshEditorWindowCore(false);
  emit RefreshEditorWindowCoreLists();
  return true;
}
