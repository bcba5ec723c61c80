/*
 * Edits the list of technologies of the current package variant. Start copies the variant's list
 * into m_list, and the parameters or the dialog change only that copy. Finish compares the copy
 * with the device and writes it back in one undo step if they differ.
 */
#include "commands/d_technology.h"

#include "commands/d_package.h"
#include "commands/d_technologydialog.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "settings.h"
#include "texttools.h"

#include <QSet>

namespace TechnologyCommand {

const QString EmptyTechnology = QStringLiteral("''");

// Lists compare in natural order; no technology at all is the empty one, which is what a
// variant keeps when its list is emptied.
QStringList Normalised(const QStringList& list)
{
  return list.isEmpty() ? QStringList{EmptyTechnology} : SortNaturallyUnique(list);
}

} // namespace TechnologyCommand

using namespace TechnologyCommand;

cCmdTechnology::cCmdTechnology() {}

cCommand::eCommandState cCmdTechnology::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  const oAny* root = drawing->GetRootObject();
  // In a drawing that is not a library, the work is handed over to the CHANGE command.
  if (!root || !root->ToLibrary()) {
    HandOverToChange(*this, QStringLiteral("technology"));
    return Error(QString());
  }
  const oDeviceSet* set = drawing->GetCurrentDeviceSet();
  if (!set)
    return Error(TR("The Technology command can only be used in a device!"));
  m_device = set->FindDevice(drawing->GetSettings().currentDeviceName);
  if (!m_device)
    return Error(TR("Use the PACKAGE command to select a package variant first!"));
  m_list = SortNaturallyUnique(m_device->GetTechnologies(true));
  m_text = QString();
  return csContinue;
}

cCommand::eCommandState cCmdTechnology::WordParameter(const QString& text)
{
  if (!text.startsWith(QLatin1Char('-')))
    return NameParameter(text);
  const QString name = text.mid(1);
  // "-*" empties the whole list, and names after it on the same line start a new one.
  if (name.startsWith(QLatin1Char('*'))) {
    m_list.clear();
    return csNotForMe;
  }
  // Case is ignored, so "-ls" removes "LS". A name that is not in the list is an error, not a
  // silent success.
  for (int i = 0; i < m_list.size(); ++i)
    if (m_list[i].compare(name, Qt::CaseInsensitive) == 0) {
      m_list.removeAt(i);
      return csNotForMe;
    }
  return Error(TR("No technology %1 in package variant %2!").arg(name, m_device->GetName()));
}

cCommand::eCommandState cCmdTechnology::QuotedParameter(const QString& text)
{
  // Quoted text skips the minus test above, so a quoted "-A" adds a technology of that name.
  return NameParameter(text);
}

cCommand::eCommandState cCmdTechnology::NameParameter(const QString& text)
{
  for (int i = 0; i < text.size(); ++i) {
    // The caret is right-aligned to i + 1 columns and so stands under the bad character: for
    // "AB;C" i is 2, which gives two blanks and the caret below the semicolon.
    const ushort code = text[i].unicode();
    // ";" ends a name in the design file's name lists, and a delete is a control
    // character: the reader refuses both.
    if (code <= 32 || code >= 127 || code == ';')
      return Error(TR("<pre>%1\n%2</pre><br>Invalid character in technology!")
                       .arg(text, QStringLiteral("%1").arg(QLatin1Char('^'), i + 1)));
  }
  const QString name = text.isEmpty() ? EmptyTechnology : ToUpperAscii(text);
  if (!m_list.contains(name))
    m_list << name;
  // Set even if the name was in the list already, so naming an existing technology is enough to
  // make it current.
  m_text = name;
  return csNotForMe;
}

cCommand::eCommandState cCmdTechnology::AfterParameters()
{
  oDrawing* drawing = GetDrawing();
  const oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  const oDeviceSet* set = m_device ? m_device->GetDeviceSet() : nullptr;
  if (!library || !set)
    return csError;
  // The dialog offers the names used by any device of the library, not just this variant's. The
  // set removes duplicates but has no order; the dialog sorts.
  QSet<QString> used;
  for (const oDeviceSet* other : library->GetDeviceSets())
    for (const oDevice* device : LibraryLists::Of<oDevice>(other->GetDevices()))
      for (const QString& name : device->GetTechnologies(true))
        used.insert(name);
  const QString title = set->GetName() + QStringLiteral(" (") + m_device->GetName() + QLatin1Char(')');
  cMenuTechnology dialog(editorWindow, title, used.values(), m_list);
  if (!dialog.Execute())
    return csError;
  m_list = dialog.GetCheckedNames();
  return csFinished;
}

void cCmdTechnology::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !m_device)
    return;
  const QStringList wanted = Normalised(m_list);
  // Both sides are normalised, so a different order or a repeated name counts as no change and
  // leaves no undo step.
  if (wanted != Normalised(m_device->GetTechnologies(true))) {
    drawing->BeginUndoStep(GetCommandLine(QString()));
    m_device->SetTechnologies(wanted);
    drawing->EndUndoStep();
    emit RefreshEditorWindowCore(false);
  }
  if (m_text.isNull())
    return;
  const QString current = m_text == EmptyTechnology ? QString(QLatin1String("")) : m_text;
  // The check matters for a line like "HC -HC", where the last name given is no longer in the
  // variant; the current technology then stays as it was.
  if (m_device->HasTechnology(current))
    drawing->GetSettings().currentTechnology = current;
}
