/*
 * Changes the value of parts and elements, or switches the user-value flag when a device set is
 * being edited. The target comes from a click, from a name typed before the value, or from the
 * selection; each way passes MayChange, sets m_target and ends in SetValue, directly or through
 * the dialog of Prompt. m_pending carries a typed word between calls, and m_valueGiven tells
 * whether a click has already used that word as a value. m_target is set only for the duration of
 * one change and is null in between.
 */
#include "commands/d_value.h"

#include "commands/d_name.h"
#include "dialogs/u_dialog.h"
#include "dialogs/widgets/popupmenu.h"
#include "Document/DocumentSelection.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "texttools.h"
#include "u_ctrl/commandpopup.h"

#include <QString>

namespace {

// The window's popup of the values given last; made and loaded on first use.
cMenuCommandPopup* FindValuePopup(cEditorWindow* window)
{
  // A history of values: any text is one, also one that starts with a digit.
  return FindCommandPopup(window, QStringLiteral("Value"), QStringLiteral("value %1"), nullptr, true);
}

} // namespace

cCmdValue::cCmdValue() = default;

cCommand::eCommandState cCmdValue::Start()
{
  oDrawing* drawing = GetDrawing();
  // Comes before the check below, which accepts a schematic only when it has a current sheet.
  ShowFirstSheetIfNone(drawing);
  if (!drawing || (!drawing->GetCurrentDeviceSet() && !drawing->GetBoard() && !drawing->GetCurrentSheet()))
    return Error(TR("The Value command can only be used in a board, schematic or device!"));
  if (!CheckDefaultVariant(true))
    return csError;
  m_valueGiven = false;
  // A device set has nothing to click on here: it takes "on" or "off", so no prompt is set.
  if (!drawing->GetCurrentDeviceSet())
    SetPrompt(TR("Left-click to select object to change value"));
  return csContinue;
}

bool cCmdValue::SetUserValue(bool on)
{
  oDrawing* drawing = GetDrawing();
  oDeviceSet* set = drawing ? drawing->GetCurrentDeviceSet() : nullptr;
  // Leaving before BeginUndoStep keeps a call that changes nothing from adding an undo step.
  if (!set || set->GetUserValue() == on)
    return false;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  set->SetUserValue(on);
  drawing->EndUndoStep();
  emit RefreshEditorWindowCore(false);
  return true;
}

cCommand::eCommandState cCmdValue::AfterParameters()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetCurrentDeviceSet())
    return csContinue;
  static const char* const entries[] = {"off", "on", nullptr};
  cPopupMenu menu(entries);
  // The index follows the order of entries: 0 is "off", 1 is "on". A cancelled menu leaves the
  // flag alone.
  if (menu.Execute())
    SetUserValue(menu.GetIndex() == 1);
  return csError;
}

bool cCmdValue::MayChange(oAny*& object)
{
  oDrawing* drawing = GetDrawing();
  oAny* asked = object;
  if (const oElement* element = object->ToElement()) {
    const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
    if (const oSchematic* schematic = partner ? partner->GetSchematic() : nullptr) {
      const QString name = element->GetName();
      // A name that the schematic finds only as a hierarchical name belongs to a part inside a
      // module, so the board can't change it.
      if (!schematic->FindPart(name) && schematic->FindPartByHierarchicalName(name)) {
        ShowError(TR("Can't change value of element '%1'.\nParts in hierarchical structures have to be changed in the "
                     "schematic!")
                    .arg(name));
        return false;
      }
      // From here on the schematic part is asked in place of the element, so the warning below
      // also covers values changed in the board. An element without a part may be changed freely.
      asked = schematic->FindPart(name);
      if (!asked)
        return true;
    }
  }
  if (const oPart* part = asked->ToPart(); part && !part->IsUserValue() && CachedOptions.warnPartHasNoUserDefinableValue)
    return ShowMessage(mkWarning | mbYes | mbNo,
                       TR("Part '%1' has no user definable value.\n\nDo you want to change it anyway?")
                         .arg(part->GetName())) == mbYes;
  return true;
}

void cCmdValue::SetValue(const QString& text)
{
  // The text enters the history first, so it is remembered even when the target already has that
  // value and no undo step is made.
  if (cMenuCommandPopup* popup = FindValuePopup(editorWindow))
    popup->AddAlias(text, QString());
  oDrawing* drawing = GetDrawing();
  if (!drawing || !m_target || m_target->GetValue() == text)
    return;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  m_target->ChangeValue(text);
  drawing->EndUndoStep();
}

void cCmdValue::Prompt(bool showTarget)
{
  if (!m_target)
    return;
  if (showTarget && drawWindow)
    drawWindow->SetPseudoObject(m_target, false, false, IdentityTransformation, false);
  const QString initial = m_target->GetValue();
  cStringDialog dialog(editorWindow, TR("Value"), TR("New value for %1: ").arg(m_target->GetName()), initial);
  if (drawWindow)
    dialog.SetSavedRect(drawWindow->GetObjectScreenRect(m_target));
  const bool accepted = dialog.Execute();
  // The highlight must go whether the dialog was accepted or cancelled, and before the value
  // changes.
  if (showTarget && drawWindow)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  // Confirming the unchanged text does nothing at all, not even to the history.
  if (accepted && dialog.GetText() != initial)
    SetValue(dialog.GetText());
}

cCommand::eCommandState cCmdValue::Click(int32_t x, int32_t y, uint32_t)
{
  oAny* object = PickObject(x, y, cLayerSet(), cLayerSet(), 0x1000, 116, false);
  if (!object)
    return csContinue;
  // A click on a schematic symbol hits an instance, but the value belongs to the part behind it.
  if (oInstance* instance = object->ToInstance())
    object = instance->GetPart();
  if (!object || !MayChange(object))
    return csContinue;
  m_target = object->ToPart() || object->ToElement() ? object : nullptr;
  if (!m_target)
    return csContinue;
  // The pending word is kept after use: "VALUE 10k" followed by three clicks gives 10k to three
  // objects.
  if (!m_pending.isEmpty()) {
    SetValue(m_pending);
    // Makes the next word replace the value. Without it, "22k" typed after clicks with "10k" would
    // be read as the value for an object named 10K.
    m_valueGiven = true;
  } else {
    Prompt(true);
  }
  m_target = nullptr;
  return csContinue;
}

cCommand::eCommandState cCmdValue::WordParameter(const QString& word)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  if (drawing->GetCurrentDeviceSet()) {
    bool on = false;
    if (word.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
      on = true;
    else if (word.compare(QLatin1String("off"), Qt::CaseInsensitive) != 0)
      return Error(TR("Invalid option: %1").arg(word));
    SetUserValue(on);
    return csFinished;
  }
  // A first word is only stored, since it may be a value for later clicks or a name. In "VALUE R1
  // 10k", R1 waits in m_pending, then 10k arrives and R1 is looked up as the name. The name is
  // upper-cased for the search; the value stays as typed.
  if (m_valueGiven || m_pending.isEmpty()) {
    m_pending = word;
    m_valueGiven = false;
    return csContinue;
  }
  const QString name = ToUpperAscii(m_pending);
  oAny* object = nullptr;
  if (oBoard* board = drawing->GetBoard()) {
    object = board->FindElement(name);
    if (!object)
      Error(TR("Unknown element: %1").arg(m_pending));
  } else if (oSheet* sheet = drawing->GetCurrentSheet()) {
    if (oInstance* instance = sheet->FindInstanceByPartName(name))
      object = instance->GetPart();
    if (!object)
      Error(TR("Unknown part: %1").arg(m_pending));
  }
  if (object && MayChange(object)) {
    m_target = object;
    SetValue(word);
    m_target = nullptr;
  }
  // Cleared after a failed lookup too, so the next word starts a new name and value pair.
  m_pending.clear();
  return csContinue;
}

void cCmdValue::EditSelection()
{
  oDrawing* drawing = GetDrawing();
  const cDocumentSelection* selection = drawing ? drawing->GetSelection() : nullptr;
  // Works on exactly one object; an empty or larger selection is ignored.
  if (!selection || selection->GetCount() != 1)
    return;
  oAny* object = *selection->GetObjects().begin();
  if (oInstance* instance = object ? object->ToInstance() : nullptr)
    object = instance->GetPart();
  if (!object || !MayChange(object))
    return;
  m_target = object;
  if (!m_pending.isEmpty())
    SetValue(m_pending);
  else
    Prompt(false);
  m_target = nullptr;
}

void EditValueOfSelection(oDrawing* drawing)
{
  cDrawWindow* canvas = drawing ? drawing->GetWindow() : nullptr;
  cEditorWindow* window = canvas ? canvas->GetEditorWindow() : nullptr;
  if (!window)
    return;
  cCmdValue command;
  // The command runs without Start, so Link has to supply the window and canvas that Prompt and
  // SetValue use. Its m_pending is empty, which leads EditSelection to the dialog.
  command.Link(window, canvas, &window->GetQueue(), FindCommandByCode(cmdValue));
  command.EditSelection();
}
