/*
 * Creates, deletes and switches assembly variants, and sets what a single part has in a variant.
 * Start finds the schematic, its board and schematicBase, which is the main schematic or the
 * module whose sheet is shown; FillParameter then sorts the words by position, and Finish picks
 * the action from what was filled in. Without parameters the dialog does the work instead. The
 * helpers run inside the undo step that Finish opens and leave their message in failure, which is
 * shown once the step is closed. Changes to definitions and part entries are enclosed by two
 * RecordVariantState calls, and the editor windows are told at the end.
 */
#include "commands/d_variant.h"

#include "commands/d_variantdialog.h"
#include "commands/scriptreader.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_variant.h"
#include "settings.h"
#include "u_ctrl/commandtext.h"

#include <QString>

#include <vector>

namespace VariantCommand {

std::vector<oPart*> PartsOf(const oSchematicBase* base)
{
  std::vector<oPart*> parts;
  // The parts are gathered into a separate vector, so callers can change them without an open
  // iterator on the list. The cast is there because the iterator takes a non-const list.
  for (cObjectListIterator it(const_cast<cObjectList&>(base->GetParts())); oAny* object = it.Current(); it.Next())
    if (oPart* part = object->ToPart())
      parts.push_back(part);
  return parts;
}

// The populate keywords match by any leading part: N, NO, P, POP.
int MatchPopulateKeyword(const QString& text)
{
  // Must come first: every text starts with the empty one, so an empty word would otherwise count
  // as NoPopulate.
  if (text.isEmpty())
    return -1;
  if (QStringLiteral("NoPopulate").startsWith(text, Qt::CaseInsensitive))
    return 0;
  if (QStringLiteral("Populate").startsWith(text, Qt::CaseInsensitive))
    return 1;
  return -1;
}

} // namespace VariantCommand

cCmdVariant::cCmdVariant()
{
}

oDrawing* cCmdVariant::GetBoardDrawing() const
{
  return board ? board->GetOwnerDrawing() : nullptr;
}

bool cCmdVariant::IsMainSchematic() const
{
  // False also when schematicBase is null. While a module's sheet is shown the two pointers
  // differ, and the methods below take their module path.
  return schematicBase && schematicBase == static_cast<oSchematicBase*>(schematic);
}

cCommand::eCommandState cCmdVariant::Start()
{
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  schematic = nullptr;
  schematicBase = nullptr;
  board = nullptr;
  if (root && root->ToBoard()) {
    board = root->ToBoard();
    // The partner's schematic is set although the command is refused, so that NotifyVariantChange
    // reaches both windows.
    if (oDrawing* partner = drawing->GetPartner())
      schematic = partner->GetSchematic();
    Error(TR("Changing the assembly variant is only possible\nin the corresponding schematic's main sheets!"));
    NotifyVariantChange();
    return csError;
  }
  if (!root || !root->ToSchematic())
    return Error(TR("The Variant command can only be used in schematic!"));
  schematic = root->ToSchematic();
  const oSheet* sheet = drawing->GetCurrentSheet();
  schematicBase = sheet && sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
  // Without a current sheet that leads to a base, the command works on the main schematic.
  if (!schematicBase)
    schematicBase = schematic;
  if (oDrawing* partner = drawing->GetPartner())
    board = partner->GetBoard();
  sign = 0;
  // A null string means "not given yet" in all these fields; FillParameter and Finish test for
  // null, not for empty. Clearing them here keeps words of an earlier run out of this one.
  variantName = QString();
  partName = QString();
  populate = false;
  populateGiven = false;
  value = QString();
  technology = QString();
  failure = QString();
  return csContinue;
}

cCommand::eCommandState cCmdVariant::WordParameter(const QString& text)
{
  return FillParameter(text);
}

cCommand::eCommandState cCmdVariant::QuotedParameter(const QString& text)
{
  return FillParameter(text);
}

cCommand::eCommandState cCmdVariant::FillParameter(const QString& text)
{
  // The first field still null takes the word, so the order is fixed: variant, part, populate
  // keyword, value, technology. "V1 R1 pop 10k" fills the first four and leaves technology null.
  if (variantName.isNull()) {
    QString name = text;
    // The sign may stand apart from the name: "+" alone sets sign and leaves variantName null, so
    // the next word becomes the name. With sign already set, a leading "+" or "-" of that word
    // stays part of the name.
    if (sign == 0 && (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))) {
      sign = text.startsWith(QLatin1Char('+')) ? 1 : -1;
      name = text.mid(1);
    }
    if (!name.isEmpty())
      variantName = name;
    return csNotForMe;
  }
  if (partName.isNull()) {
    partName = text.toUpper();
    return csNotForMe;
  }
  if (!populateGiven) {
    const int keyword = VariantCommand::MatchPopulateKeyword(text);
    if (keyword < 0)
      return Error(TR("Invalid option: %1").arg(text));
    populate = keyword == 1;
    populateGiven = true;
    return csNotForMe;
  }
  if (value.isNull()) {
    value = text;
    return csNotForMe;
  }
  if (technology.isNull()) {
    // The empty technology stays an empty text, not a missing one.
    technology = text.isEmpty() ? QString("") : UnquoteEmptyText(text.toUpper());
    return csNotForMe;
  }
  // Whatever follows the technology ends the line with what was given.
  return csFinished;
}

cCommand::eCommandState cCmdVariant::AfterParameters()
{
  RunDialog();
  // The dialog did its work, or was cancelled: nothing is left to finish.
  return Error(QString());
}

void cCmdVariant::RunDialog()
{
  oDrawing* drawing = GetDrawing();
  // The last argument is true when a module's sheet is shown.
  cMenuVariants dialog(nullptr, drawing, !IsMainSchematic());
  // A cancelled dialog returns before the undo step is opened and leaves nothing behind.
  if (!dialog.Execute())
    return;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  RecordVariantState();
  dialog.Apply();
  RecordVariantState();
  drawing->EndUndoStep();
  NotifyVariantChange();
}

void cCmdVariant::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !schematic)
    return;
  failure = QString();
  drawing->BeginUndoStep(GetCommandLine(QString()));
  // A part name decides before the sign does: with one given, a leading "+" or "-" on the variant
  // has no effect.
  if (variantName.isNull()) {
    failure = TR("Missing variant name!");
  } else if (!partName.isNull()) {
    if (!populateGiven) {
      // The step is already open at this point, so this early return has to close it itself.
      drawing->EndUndoStep();
      Error(TR("Missing populate keyword!"));
      return;
    }
    SetPartVariant(variantName);
  } else if (sign > 0) {
    CreateVariant(variantName);
  } else if (sign < 0) {
    if (variantName == QLatin1String("*")) {
      // A running script is not asked, for one variant as for all of them. The loop stops at the
      // first variant that can't be removed, and failure then holds the reason.
      if (IsScriptRunning() ||
          ShowMessage(mkWarning | mbYes | mbNo, TR("Delete all assembly variants?")) == mbYes)
        for (const QString& name : schematicBase->GetVariantNames(false))
          if (!RemoveVariant(name))
            break;
    } else if (IsScriptRunning() ||
               ShowMessage(mkWarning | mbYes | mbNo, TR("Delete assembly variant '%1'?").arg(variantName)) == mbYes) {
      RemoveVariant(variantName);
    }
  } else {
    SwitchVariant(variantName);
  }
  drawing->EndUndoStep();
  if (!failure.isEmpty())
    Error(failure);
  NotifyVariantChange();
}

void cCmdVariant::RecordVariantState()
{
  // Only variants of the main schematic are recorded here; for a module the call does nothing.
  // Callers use it in pairs, once before and once after the change, and the board's log gets the
  // same event as the schematic's.
  if (!schematic || !IsMainSchematic())
    return;
  if (cUndoHandler* log = schematic->GetUndoHandler())
    log->AddVariantChangeEvent(nullptr, nullptr, true);
  if (board)
    if (cUndoHandler* log = board->GetUndoHandler())
      log->AddVariantChangeEvent(nullptr, nullptr, true);
}

void cCmdVariant::NotifyVariantChange()
{
  std::vector<oDrawing*> drawings;
  if (schematic)
    drawings.push_back(schematic->GetOwnerDrawing());
  if (board)
    drawings.push_back(board->GetOwnerDrawing());
  // A drawing without a window or editor is passed over.
  for (oDrawing* drawing : drawings)
    if (cDrawWindow* window = drawing ? drawing->GetWindow() : nullptr)
      if (cEditorWindow* editor = window->GetEditorWindow())
        editor->EmitVariantOrganisation();
}

bool cCmdVariant::CreateVariant(const QString& name)
{
  if (name.isEmpty()) {
    failure = TR("Missing variant name!");
    return false;
  }
  // An existing name counts as success, so "+V1" can be repeated without a second definition or a
  // message.
  if (!schematicBase || schematicBase->FindVariantDef(name))
    return true;
  RecordVariantState();
  auto* definition = new oVariantDef();
  definition->SetName(name);
  schematicBase->Add(definition);
  RecordVariantState();
  return true;
}

bool cCmdVariant::RemoveVariant(const QString& name)
{
  if (!schematicBase)
    return true;
  oVariantDef* definition = schematicBase->FindVariantDef(name);
  if (!definition) {
    failure = TR("Unknown variant name: '%1'").arg(name);
    return false;
  }
  oDrawing* drawing = GetDrawing();
  // Everything that refers to the definition is released before the definition itself is removed:
  // the current variant in the main schematic, or the module instances that use it, then the
  // entries of the parts. These are found through the definition's pointer, so it must still exist
  // while they are searched.
  if (IsMainSchematic()) {
    if (drawing && drawing->GetSettings().currentVariant.compare(definition->GetName(), Qt::CaseInsensitive) == 0)
      MakeCurrent(nullptr);
  } else if (oModule* module = schematicBase->ToModule()) {
    for (oModInst* instance : schematic->GetModuleInstances(module))
      if (instance->GetVariantDef() == definition)
        instance->ChangeModuleVariant(nullptr);
  }
  for (oPart* part : VariantCommand::PartsOf(schematicBase))
    if (oVariant* entry = part->FindVariantOfDef(definition))
      part->RemoveChild(entry, true);
  RecordVariantState();
  schematicBase->RemoveChild(definition, true);
  RecordVariantState();
  return true;
}

void cCmdVariant::MakeCurrent(oVariantDef* definition)
{
  // The parts take the variant's data first and tell the board's elements, which keep
  // no entries of their own; the switch itself then finds the parts done.
  for (oPart* part : VariantCommand::PartsOf(schematic))
    part->SetVariant(definition, true, true);
  if (oDrawing* drawing = GetDrawing())
    drawing->SetCurrentVariant(definition ? definition->GetName() : QString(""), true, true, true);
}

bool cCmdVariant::SwitchVariant(const QString& name)
{
  // A module's variants are chosen per module instance, not here.
  if (!IsMainSchematic())
    return true;
  oDrawing* drawing = GetDrawing();
  if (!drawing || !schematic->FindVariantDef(name)) {
    failure = TR("Unknown variant name: '%1'").arg(name);
    return false;
  }
  MakeCurrent(schematic->FindVariantDef(name));
  return true;
}

bool cCmdVariant::SetPartVariant(const QString& name)
{
  if (!schematicBase)
    return true;
  // All checks come before the first RecordVariantState, so a refused request leaves the part as
  // it was.
  oVariantDef* definition = schematicBase->FindVariantDef(name);
  if (!definition) {
    failure = TR("Unknown variant name: '%1'").arg(name);
    return false;
  }
  oPart* part = schematicBase->FindPart(partName);
  if (!part) {
    failure = TR("Unknown part name: '%1'").arg(partName);
    return false;
  }
  const oDevice* device = part->GetDevice();
  const oDeviceSet* deviceSet = part->GetDeviceSet();
  if (!device || !device->GetPackage()) {
    failure = TR("Part '%1' has no package").arg(part->GetName());
    return false;
  }
  const bool userValue = deviceSet && deviceSet->GetUserValue();
  // A value is refused only when one was typed; leaving it out is fine for any part.
  if (!value.isNull() && !userValue) {
    failure = TR("Part '%1' has no user definable value").arg(part->GetName());
    return false;
  }
  if (!technology.isNull() && !device->HasTechnology(technology)) {
    failure = TR("Unknown technology '%1' in device '%2'")
                .arg(technology, device->GetFullName(part->GetOwnTechnology(), false));
    return false;
  }
  oVariant* entry = part->FindVariantOfDef(definition);
  const QString ownValue = part->GetOwnValue();
  const QString ownTechnology = part->GetOwnTechnology();
  // A technology that was left out keeps the one in the part's entry for this variant, or the
  // part's own when there is no entry. An empty but given technology is not null and is used as it
  // stands.
  const QString newTechnology = !technology.isNull() ? technology : entry ? entry->GetTechnology() : ownTechnology;
  QString newValue = value;
  if (newValue.isNull()) {
    if (userValue)
      newValue = entry ? entry->GetValue() : ownValue;
    else if (ownValue == device->GetDefaultValue(ownTechnology))
      // A value the library derives from the technology follows the technology.
      newValue = device->GetDefaultValue(newTechnology);
    else
      newValue = entry ? entry->GetValue() : ownValue;
  }
  // An entry is kept only where the variant differs from the part itself. For a part with its own
  // value 10k and the same technology, "pop 22k" stores an entry, while "pop 10k" stores none and
  // removes one that exists. "nopop" needs an entry in any case.
  const bool needed = !populate || newValue != ownValue || newTechnology != ownTechnology;
  RecordVariantState();
  if (needed) {
    if (entry) {
      entry->Set(populate, newValue, newTechnology);
    } else {
      auto* added = new oVariant();
      added->Init(definition, populate, newValue, newTechnology);
      part->Add(added);
    }
    part->NotifyChanged(nullptr);
  } else if (entry) {
    // The part now matches its own data in this variant, so the entry goes and the part's own
    // values apply.
    part->RemoveChild(entry, true);
  }
  RecordVariantState();
  return true;
}
