/*
 * Creates, switches, renames, deletes or updates the package variants of a device set, depending
 * on how many names were given and on a prefix of the first. The parameter methods only collect:
 * m_text1 and m_text2 with their m_has flags, and the delete and update switches. AfterParameters
 * fills the same fields from a dialog, and Finish settles open names, lets ChooseStrategy pick the
 * operation and runs it in one undo step. Outside a library the work is handed to CHANGE.
 */
#include "commands/d_package.h"

#include "dialogs/u_dialog.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "library/packagevariantdialog.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/variantsoperations.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"
#include "urns.h"

#include <memory>

// For "package" the queue then starts with the end of line, CHANGE and the quoted keyword, in that
// order, ahead of what was queued before.
void HandOverToChange(cCommand& command, const QString& keyword)
{
  // Each entry goes in front of the one queued before it, so they are queued backwards.
  command.QueueEntryFirst(new cEvent(evQuoted, keyword));
  command.QueueEntryFirst(new cEvent(cmdChange));
  command.QueueEntryFirst(new cEvent(evEndOfLine));
}

cCmdPackage::cCmdPackage() {}

cCommand::eCommandState cCmdPackage::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  const oAny* root = drawing->GetRootObject();
  if (root && root->ToLibrary()) {
    if (!drawing->GetCurrentDeviceSet())
      return Error(TR("The Package command can only be used in a device!"));
    m_delete = false;
    m_update = false;
    return csContinue;
  }
  HandOverToChange(*this, QStringLiteral("package"));
  return Error(QString());
}

cCommand::eCommandState cCmdPackage::WordParameter(const QString& text)
{
  // A prefix counts on the first name only: -A sets m_delete and stores A, while a later name
  // keeps its leading character.
  if (!m_hasText1 && text.startsWith(QLatin1Char('-'))) {
    m_delete = true;
    return NameParameter(text.mid(1));
  }
  if (!m_hasText1 && text.startsWith(QLatin1Char('@'))) {
    m_update = true;
    const eCommandState state = NameParameter(text.mid(1));
    // Without a reference after it the end of the line opens the dialog.
    return state == csError ? state : csContinue;
  }
  return NameParameter(text);
}

cCommand::eCommandState cCmdPackage::QuotedParameter(const QString& text)
{
  // A quoted name never carries a delete or update prefix.
  return NameParameter(text);
}

// The first name stays as typed; the second is upper-cased as a variant name, except for an
// update, where its case is kept. The m_has flags tell whether a name was given, because an empty
// text is itself a usable variant name.
cCommand::eCommandState cCmdPackage::NameParameter(const QString& text)
{
  const QString name = UnquoteEmptyText(text);
  if (!m_hasText1) {
    m_text1 = name;
    m_hasText1 = true;
    return csNotForMe;
  }
  if (!m_hasText2) {
    m_text2 = m_update ? name : ToUpperAscii(name);
    m_hasText2 = true;
    return csNotForMe;
  }
  return Error(TR("Unexpected parameter: %1").arg(text));
}

cCommand::eCommandState cCmdPackage::AfterParameters()
{
  oDrawing* drawing = GetDrawing();
  oDeviceSet* set = drawing ? drawing->GetCurrentDeviceSet() : nullptr;
  if (!set)
    return csError;
  cMenuPackage dialog(editorWindow, set->GetName(), drawing->GetLibrary(), set->GetPinCount(), m_update);
  const bool accepted = dialog.Execute();
  // The imported package's PACKAGE comes next and ends this one.
  if (dialog.IsImportQueued())
    return csNotForMe;
  if (!accepted)
    return csError;
  // For an update m_text1 already holds the name typed after the @, so the chosen package becomes
  // the second name. Otherwise the dialog supplies both.
  if (m_update) {
    m_text2 = dialog.GetChosenPackage();
    m_hasText2 = true;
  } else {
    m_text1 = dialog.GetChosenPackage();
    m_hasText1 = true;
    m_text2 = ToUpperAscii(UnquoteEmptyText(dialog.GetVariantName()));
    m_hasText2 = true;
  }
  return csFinished;
}

bool cCmdPackage::IsOwnPackage(const QString& name) const
{
  const oDrawing* drawing = GetDrawing();
  const oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  return library && library->FindPackage(ToUpperAscii(name));
}

bool cCmdPackage::EnsureFreeVariantName()
{
  const oDeviceSet* set = GetDrawing()->GetCurrentDeviceSet();
  // Each answer goes round the loop again, so a name typed here is checked like one from the
  // command line. A variant without a package counts as free.
  for (;;) {
    if (m_hasText2) {
      const oDevice* device = set->FindDevice(m_text2);
      // Without a second name a question is needed only for a package from elsewhere: DIP8@ic has
      // its @ at index 4 and asks, DIP8 has none and passes. A leading @, at index 0, does not
      // count.
      if (!device || !device->GetPackage())
        return true;
    } else if ((m_text1.indexOf(QLatin1Char('@')) <= 0 && !IsUrn(m_text1)) || IsOwnPackage(m_text1)) {
      return true;
    }
    QString label = TR("Enter name of new package variant");
    if (m_hasText2)
      label = TR("Package variant %1 already defined!").arg(m_text2) + QStringLiteral("\n\n") + label;
    cStringDialog prompt(editorWindow, TR("Package Variant"), label, QString(), -1,
                         cObjectNameValidator::Instance());
    if (!prompt.Execute())
      return false;
    const QString answer = prompt.GetText();
    if (answer.isNull())
      continue;
    m_text2 = ToUpperAscii(UnquoteEmptyText(answer));
    m_hasText2 = true;
  }
}

// The order of the tests decides. Update comes before all else; then A B creates variant B with
// package A, and -A B modifies A to B; a single name deletes with the prefix and switches without
// it.
iVariantStrategy* cCmdPackage::ChooseStrategy()
{
  oDrawing* drawing = GetDrawing();
  const oDeviceSet* set = drawing->GetCurrentDeviceSet();
  if (m_update)
    return new UpdateVariant(drawing, m_text1, m_text2);
  if (m_hasText2) {
    if (m_delete)
      return new ModifyVariant(drawing, m_text1, m_text2);
    return new cCreateVariant(drawing, m_text2, m_text1, editorWindow);
  }
  if (m_delete) {
    QString name = m_text1;
    // A trailing # turns the question off: -A# deletes variant A with ask false, and the # is cut
    // from the name.
    const bool ask = !name.endsWith(QLatin1Char('#'));
    if (!ask)
      name.chop(1);
    return new DeleteVariant(drawing, name, ask);
  }
  if (set->FindDevice(m_text1))
    return new SwitchVariant(drawing, m_text1);
  for (const oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices()))
    if (device->GetPackage())
      return new FailureStrategy(TR("Can't find package variant %1").arg(m_text1));
  // The first variant with a package: it takes the empty name.
  return new cCreateVariant(drawing, QString(QLatin1String("")), m_text1, editorWindow);
}

void cCmdPackage::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (!m_hasText1 || !drawing || !drawing->GetCurrentDeviceSet())
    return;
  // Questions and name checks come before the undo step opens, so a cancelled prompt leaves no
  // step. An update defines no new variant and needs no free name.
  if (!m_update && !EnsureFreeVariantName())
    return;
  if (!m_text2.isEmpty() && !IsValidObjectName(m_text2, TR("package name")))
    return;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  std::unique_ptr<iVariantStrategy> strategy(ChooseStrategy());
  if (strategy->Execute())
    emit RefreshEditorWindowCore(false);
  else
    Error(strategy->GetError());
  // Reached after success and failure alike, so the step is closed either way.
  drawing->EndUndoStep();
}
