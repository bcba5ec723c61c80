/*
 * Sets, changes, deletes and places attributes on parts, elements and groups, on a whole drawing
 * and on library devices. Words fill in the object, the name, and then a value or an option; a
 * click picks the object and goes on to the dialog. A given value changes a text already shown, or
 * becomes a text carried at the cursor until a click or Finish places it. Without a value or
 * option, AfterParameters opens the dialog for the object and writes its changed rows back.
 * Outside libraries, ResetToSelection returns to waiting for an object. Changes to the model stand
 * between BeginUndoStep and EndUndoStep.
 */
#include "commands/d_attribute.h"

#include "Document/DocumentSelection.h"
#include "checks/o_projec.h"
#include "commands/d_add.h"
#include "commands/d_attribute_device.h"
#include "commands/scriptreader.h"
#include "commands/undo.h"
#include "dialogs/u_attribute.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_attribute.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"
#include "model/o_variant.h"
#include "settings.h"
#include "texttools.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace AttributeCommand {

// A row whose value the user may change without being asked: the library leaves it
// variable, or only the part has it.
constexpr int afVariable = 0x1000;

// The layer memory of one kind of editor: the layer the next command starts on, the
// layer the owning command gives back, and the command that switched.
struct tLayerMemory {
  int last;
  int restore = 0;
  const cCmdAttribute* owner = nullptr;
};
// Shared by all ATTRIBUTE commands of the process, so the last layer outlives the command that
// used it. While one command owns a memory, another one started in the same kind of editor leaves
// the layer as it is.
tLayerMemory SchematicLayerMemory{96};
tLayerMemory BoardLayerMemory{27};

// Null without a drawing and for a drawing that is neither schematic nor board. A result that
// isn't null therefore also proves that the drawing exists.
tLayerMemory* MemoryOf(const oDrawing* drawing)
{
  if (!drawing)
    return nullptr;
  if (drawing->GetSchematic())
    return &SchematicLayerMemory;
  if (drawing->GetBoard())
    return &BoardLayerMemory;
  return nullptr;
}

// The index of a word becomes the command's option value, so the order must match the opt
// constants: OptionWord compares the index with optDelete.
const char* const OptionWords[] = {"constant", "variable", "delete"};

// Compares whole words without regard to case; an abbreviation such as "del" gives -1.
int FindOption(const QString& word)
{
  for (int i = 0; i < 3; ++i)
    if (word.compare(QLatin1String(OptionWords[i]), Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// The attribute texts among the object's children, in list order.
std::vector<oAttribute*> AttributeTexts(oAny* owner)
{
  std::vector<oAttribute*> texts;
  if (!owner)
    return texts;
  for (cObjectList* list : owner->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (oAttribute* attribute = child->ToAttribute())
        texts.push_back(attribute);
  return texts;
}

cAttributeValues ToValues(const QHash<QString, QString>& hash)
{
  cAttributeValues values;
  for (auto it = hash.cbegin(); it != hash.cend(); ++it)
    values.insert(it.key(), it.value());
  return values;
}

QHash<QString, QString> GlobalAttributesOf(const oDrawing* drawing)
{
  if (const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr)
    return schematic->GetGlobalAttributes();
  if (const oBoard* board = drawing ? drawing->GetBoard() : nullptr)
    return board->GetGlobalAttributes();
  return {};
}

// Null if there is no drawing, no partner, or a partner of the other kind. Callers use this as
// their test for a linked schematic.
oSchematic* PartnerSchematic(const oDrawing* drawing)
{
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  return partner ? partner->GetSchematic() : nullptr;
}

oBoard* PartnerBoard(const oDrawing* drawing)
{
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  return partner ? partner->GetBoard() : nullptr;
}

// The sheet a schematic window shows; a schematic whose window was never told of a
// sheet shows its first one.
oSheet* ShownSheet(const oDrawing* drawing)
{
  if (oSheet* sheet = GetShownSheet(drawing))
    return sheet;
  // Without a schematic the result is null, which callers use to tell a board from a schematic.
  const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  oAny* first = schematic ? schematic->GetSheets().First() : nullptr;
  return first ? first->ToSheet() : nullptr;
}

// Opens the change dialog of the row the list made current, once the list shows.
void OpenChangeOfSelected(cMenuAttributes& dialog, const QString& name)
{
  // Call this before Execute: the zero timer fires once the dialog's event loop runs. As the timer
  // is tied to the dialog, it is dropped if the dialog is gone by then.
  dialog.SelectAttribute(name);
  if (!name.isEmpty())
    QTimer::singleShot(0, &dialog, &cMenuAttributes::Change);
}

} // namespace AttributeCommand

using namespace AttributeCommand;

cCmdAttribute::cCmdAttribute() = default;

cCmdAttribute::~cCmdAttribute()
{
  HideTarget();
  // The canvas has to let go of the carried text before it is deleted at the end of this
  // destructor.
  if (pending && attached == pending)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  oDrawing* drawing = GetDrawing();
  tLayerMemory* memory = MemoryOf(drawing);
  // Only the command that switched the layer gives it back. One that found the memory taken, or
  // was never started, leaves the layer alone.
  if (memory && memory->owner == this) {
    // Must be read before the next line switches the layer, or the restored layer would be
    // remembered in place of the one last used for attributes.
    memory->last = drawing->GetSettings().GetCurrentLayer();
    SetCurrentLayer(memory->restore, false);
    memory->owner = nullptr;
  }
  delete pending;
}

int cCmdAttribute::GetLastSchematicLayer()
{
  return SchematicLayerMemory.last;
}

int cCmdAttribute::GetLastBoardLayer()
{
  return BoardLayerMemory.last;
}

bool cCmdAttribute::IsLibrary() const
{
  const oDrawing* drawing = GetDrawing();
  const oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root && root->ToLibrary();
}

oDevice* cCmdAttribute::GetCurrentDevice() const
{
  const oDrawing* drawing = GetDrawing();
  const oDeviceSet* set = drawing ? drawing->GetCurrentDeviceSet() : nullptr;
  return set ? set->FindDevice(drawing->GetSettings().currentDeviceName) : nullptr;
}

QString cCmdAttribute::GetCurrentTechnology() const
{
  const oDrawing* drawing = GetDrawing();
  QString technology = drawing ? drawing->GetSettings().currentTechnology : QString();
  // Null means that no technology was chosen, while an empty text is a technology without a name.
  // A device with a single technology supplies it unasked. With several, the result is the empty
  // name, and it is not null in any case.
  if (technology.isNull())
    if (const oDevice* device = GetCurrentDevice()) {
      const QStringList technologies = device->GetTechnologies();
      if (technologies.size() == 1)
        technology = technologies.first();
    }
  return technology.isNull() ? QStringLiteral("") : technology;
}

// ---------------------------------------------------------------------------------
// Start and the selection state

cCommand::eCommandState cCmdAttribute::Start()
{
  option = optNone;
  global = false;
  target = nullptr;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  // The user's layer is saved before the switch, and only if no other command holds the memory; a
  // second save would record the attribute layer as the one to restore.
  if (tLayerMemory* memory = MemoryOf(drawing); memory && !memory->owner) {
    memory->restore = drawing->GetSettings().GetCurrentLayer();
    SetCurrentLayer(memory->last, true);
    memory->owner = this;
  }
  // A library has no object to select: the current device is the target, so both the device set
  // and the device must be there before any word is read.
  if (IsLibrary()) {
    if (!drawing->GetCurrentDeviceSet())
      return Error(TR("The Attribute command can only be used in a device!"));
    if (!GetCurrentDevice())
      return Error(TR("Use the PACKAGE command to select a package variant first!"));
    return csContinue;
  }
  ResetToSelection();
  return csContinue;
}

void cCmdAttribute::ResetToSelection()
{
  global = false;
  // Must come before target is cleared, because HideTarget recognises its own highlight by
  // comparing it with target.
  HideTarget();
  target = nullptr;
  if (pending) {
    // Detached first, so that the canvas doesn't keep a pointer to the deleted text.
    if (attached == pending)
      SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
    delete pending;
    pending = nullptr;
  }
  name = QString();
  // Set to null, not just to empty: throughout the command a null value means that none was given,
  // while an empty text is a value like any other.
  value = QString();
  option = optNone;
  const oDrawing* drawing = GetDrawing();
  SetPrompt(TR("Left-click to select %1")
              .arg(ShownSheet(drawing) ? TR("part") : TR("element")));
}

void cCmdAttribute::ShowTarget()
{
  if (drawWindow && target)
    drawWindow->SetHighlightObject(target, 1);
}

void cCmdAttribute::HideTarget()
{
  // The highlight is cleared only while it is still on this command's target; one that has since
  // moved to another object stays.
  if (drawWindow && target && drawWindow->GetHighlightObject() == target)
    drawWindow->SetHighlightObject(nullptr, 0);
}

// ---------------------------------------------------------------------------------
// Words and values

cCommand::eCommandState cCmdAttribute::WordParameter(const QString& word)
{
  // What is already known decides what a word means. With R1 TOLERANCE '5%' R90, and no such text
  // on R1 yet, R1 is the object and TOLERANCE the name, the quoted 5% goes to QuotedParameter, and
  // R90 turns the text now being carried. In a library the first word is already the name.
  if (!target && !global && !IsLibrary())
    return ObjectWord(word);
  if (name.isEmpty())
    return NameWord(word);
  // A value given, an empty one too: the word turns its text.
  if (target && !value.isNull()) {
    oDrawing* drawing = GetDrawing();
    if (!ParseOrthogonalRotation(drawing->GetSettings(), word))
      return Error(TR("Invalid rotation: '%1'").arg(word));
    // The carried text takes its rotation from the drawing's settings when it is set up, so it is
    // detached, set up again and attached anew for the turn to show.
    if (pending && attached == pending) {
      SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
      PreparePlacement();
    }
    return csContinue;
  }
  return OptionWord(word);
}

cCommand::eCommandState cCmdAttribute::ObjectWord(const QString& word)
{
  // The star stands for the drawing itself: the words that follow name a global attribute, and no
  // object is chosen.
  if (word == QLatin1String("*")) {
    global = true;
    return csContinue;
  }
  objectName = ToUpperAscii(word);
  oDrawing* drawing = GetDrawing();
  bool highlight = true;
  if (oSheet* sheet = ShownSheet(drawing)) {
    oSchematicBase* schematic = sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
    // A part name stands for its instance on the shown sheet and returns at once, leaving the
    // highlight and the current rotation as they are. If the part has no instance here, the word
    // is tried as a full gate name and then as a group name.
    if (oPart* part = schematic ? schematic->FindPart(objectName) : nullptr)
      if (oInstance* instance = sheet->FindInstance(part)) {
        target = instance;
        return csContinue;
      }
    if (oInstance* instance = sheet->FindInstanceByFullName(objectName)) {
      target = instance;
    } else {
      oAny* found = schematic ? schematic->FindGroup(objectName) : nullptr;
      oBaseGroup* group = found ? found->ToBaseGroup() : nullptr;
      if (!group)
        return Error(TR("Invalid part or gate name: '%1'").arg(objectName));
      target = group;
      // A group that can't be selected is still a valid target, but it gets no highlight and
      // doesn't pass on its rotation.
      highlight = group->IsSelectable();
    }
  } else {
    // An element is looked up first, so it hides a group of the same name.
    oBoard* board = drawing->GetBoard();
    oAny* found = board ? static_cast<oAny*>(board->FindElement(objectName)) : nullptr;
    if (!found && board)
      found = board->FindGroup(objectName);
    if (!found)
      return Error(TR("Invalid element name: '%1'").arg(objectName));
    target = found;
  }
  if (highlight) {
    // The object's rotation becomes the current one, so a text carried later starts out turned
    // like its object. A rotation word can still change it.
    drawing->GetSettings().rotation = target->GetRotation();
    QueueEvent(evParameterChanged);
    ShowTarget();
  }
  return csContinue;
}

cCommand::eCommandState cCmdAttribute::NameWord(const QString& word)
{
  const bool library = IsLibrary();
  // With several technologies and none chosen, it would be open which of them gets the attribute.
  // A device with one or none needs no choice.
  if (library && GetDrawing()->GetSettings().currentTechnology.isNull())
    if (const oDevice* device = GetCurrentDevice(); device && device->GetTechnologies().size() > 1)
      return Error(TR("Use the TECHNOLOGY command to select a technology first!"));
  const QString typed = ToUpperAscii(word);
  // The name check shows what is wrong with the name itself.
  if (!IsValidAttributeName(typed, true))
    return Error(QString());
  // VALUE is the one reserved name that a library device may be given as an attribute.
  if (IsReservedAttributeName(typed) && !(library && typed == QLatin1String("VALUE")))
    return Error(TR("Reserved attribute name: '%1'").arg(typed));
  name = typed;
  return csContinue;
}

cCommand::eCommandState cCmdAttribute::OptionWord(const QString& word)
{
  const bool library = IsLibrary();
  const int index = FindOption(word);
  // "constant" and "variable" describe a library attribute and are refused elsewhere; "delete"
  // works in all editors.
  if (index < 0 || (index != optDelete && !library))
    return Error(TR("Invalid option: '%1'").arg(word));
  option = index;
  // For a library device or a global attribute the option is just noted and Finish carries it out.
  // For an element or a gate the deletion happens right here.
  if (library || !target)
    return csContinue;
  if (oElement* element = target->ToElement())
    return DeleteFromElement(element);
  if (oInstance* instance = target->ToInstance())
    return DeleteFromGate(instance);
  // A group keeps its attributes here: they go in its dialog.
  return csContinue;
}

cCommand::eCommandState cCmdAttribute::DeleteFromElement(oElement* element)
{
  oDrawing* drawing = GetDrawing();
  // With a linked schematic, an attribute that the part has there can't be deleted from the board.
  // The device is then asked for the same name, but just to say in the message whether the library
  // or the schematic defines it.
  if (oSchematic* schematic = PartnerSchematic(drawing))
    if (const oPart* part = schematic->FindPart(element->GetName()))
      if (!part->GetAttribute(name, true).isNull()) {
        const oDevice* device = part->GetDevice();
        const bool library = device && !device->GetAttributeValue(part->GetTechnology(), name, false).isNull();
        return Error(library ? TR("Attribute '%1' is defined in the schematic library and can't be deleted here.").arg(name)
                             : TR("Attribute '%1' is defined in the schematic and can't be deleted here.").arg(name));
      }
  const std::vector<oAttribute*> texts = FindAttributeChildren(element, name);
  if (texts.empty())
    return Error(TR("Attribute '%1' not found in '%2'.").arg(name, objectName));
  HideTarget();
  drawing->BeginUndoStep(GetCommandLine(QString()));
  AddRedrawMarker(element, true);
  element->Redraw(IdentityTransformation, nullptr);
  // The texts were collected beforehand, so removing children doesn't disturb the loop. An
  // attribute shown by several texts loses all of them.
  for (oAttribute* text : texts)
    element->RemoveChild(text, true);
  element->Redraw(IdentityTransformation, nullptr);
  AddRedrawMarker(element, false);
  drawing->EndUndoStep();
  ResetToSelection();
  return csContinue;
}

cCommand::eCommandState cCmdAttribute::DeleteFromGate(oInstance* instance)
{
  oPart* part = instance->GetPart();
  if (!part)
    return csContinue;
  // A removal that finds nothing of its own to remove says so instead of passing for one
  // that happened.
  bool shown = false;
  // The attribute belongs to the part, so its text may sit on another gate. If gate A was chosen
  // and the text stands at gate B, it still counts as found.
  for (oInstance* placed : part->GetPlacedInstances())
    shown = shown || !FindAttributeChildren(placed, name).empty();
  // Either a value of the part's own or a shown text is enough to go on. With neither, the message
  // tells an attribute that comes from the library from one that doesn't exist.
  if (!part->GetOwnAttributes().contains(name) && !shown) {
    const oDevice* device = part->GetDevice();
    if (device && !device->GetAttributeValue(part->GetTechnology(), name, false).isNull())
      return Error(TR("Attribute '%1' is defined in the library and can't be deleted here.").arg(name));
    return Error(TR("Attribute '%1' not found in '%2'.").arg(name, objectName));
  }
  oDrawing* drawing = GetDrawing();
  HideTarget();
  drawing->BeginUndoStep(GetCommandLine(QString()));
  // Marker and redraw cover the whole part, not just the chosen gate, since the deletion is made
  // on the part.
  AddRedrawMarker(part, true);
  part->Redraw(IdentityTransformation, nullptr);
  part->DeleteAttribute(name);
  part->Redraw(IdentityTransformation, nullptr);
  AddRedrawMarker(part, false);
  drawing->EndUndoStep();
  ResetToSelection();
  return csContinue;
}

cCommand::eCommandState cCmdAttribute::QuotedParameter(const QString& text)
{
  // Tested for null, so an empty first value counts as set too and a second one is refused.
  if (!value.isNull())
    return Error(TR("Value of attribute '%1' already set to '%2'").arg(name, value));
  // Before a name is known, a quoted text is treated like a plain word: the object, the star or
  // the name.
  if (name.isEmpty())
    return WordParameter(text);
  oDrawing* drawing = GetDrawing();
  oInstance* instance = target ? target->ToInstance() : nullptr;
  oElement* element = target ? target->ToElement() : nullptr;
  const oPart* part = instance ? instance->GetPart() : nullptr;
  // For an element with a linked schematic, the part of the same name tells what the library says
  // about the attribute. An element that stands for a part inside a hierarchical structure is
  // refused only if that part has the attribute; any other name may be set on the board.
  if (element)
    if (oSchematic* schematic = PartnerSchematic(drawing)) {
      part = schematic->FindPart(element->GetName());
      if (!part)
        if (const oPart* inner = schematic->FindPartByHierarchicalName(element->GetName()))
          if (!inner->GetAttribute(name, true).isNull())
            return Error(TR("Can't change attribute '%1' of element '%2'.\nParts in hierarchical structures have to be "
                            "changed in the schematic!")
                           .arg(name, element->GetName()));
    }
  QString libraryValue;
  bool constant = false;
  if (const oDevice* device = part ? part->GetDevice() : nullptr) {
    // A null library value means that the device doesn't define the attribute. It counts as
    // constant only if the device has a value and marks it as not variable; without a part or
    // device it isn't constant.
    bool variable = true;
    libraryValue = device->GetAttributeValue(part->GetTechnology(), name, true, &variable);
    constant = !libraryValue.isNull() && !variable;
  }

  oAttribute* existing = nullptr;
  if (element)
    existing = element->FindAttribute(name, false);
  else if (instance)
    existing = FindAttributeChild(instance, name, false);
  // An attribute already shown is changed where it stands, and nothing is carried. For a constant
  // one the question comes only while the text still shows the library's value; once that has been
  // overwritten, further changes go through unasked.
  if (existing) {
    // A gate's text holds no value: what it shows is the part's.
    if (constant && libraryValue == existing->GetEffectiveValue() && !AskForceOverwrite(name))
      return Error(QString());
    HideTarget();
    drawing->BeginUndoStep(GetCommandLine(QString()));
    existing->ChangeValue(text);
    drawing->EndUndoStep();
    ResetToSelection();
    return csContinue;
  }
  // No text stands at the gate yet. Overwriting a constant value needs consent here, and so does a
  // name that the library doesn't define but an element of the part already shows on the board.
  if (instance && part) {
    if (constant && !AskForceOverwrite(name))
      return Error(QString());
    if (libraryValue.isNull() && PartnerBoard(drawing))
      if (const oProject* project = part->GetProject())
        for (oElement* partnerElement : project->GetElementsOfPart(part))
          if (const oAttribute* shown = partnerElement->FindAttribute(name, false))
            if (ShowMessage(mkWarning | mkSecondIsDefault | mbYes | mbNo,
                            TR("The attribute '%1' is already defined in the board with value '%2'!\n\nOverwrite?")
                              .arg(name, shown->GetEffectiveValue())) != mbYes)
              return Error(QString());
  }
  // Set after all questions have been answered, so a refusal leaves value null.
  value = text;
  // A global value has no place in the drawing, so the command ends and Finish stores it.
  if (global)
    return csFinished;
  // In a library there is no target and this call does nothing; AfterParameters then finds name
  // and value complete.
  PreparePlacement();
  return csContinue;
}

// ---------------------------------------------------------------------------------
// The carried text

void cCmdAttribute::MakePendingAttribute(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return;
  // Made once and then just set again, so the pointer that the canvas carries stays valid. Until
  // PlacePending hands it to an owner, this command owns the text and has to delete it.
  if (!pending)
    pending = new oAttribute(target ? target : static_cast<oAny*>(drawing));
  const cDrawingSettings& settings = drawing->GetSettings();
  // Everything but position, name and value comes from the drawing's settings. After a change of
  // settings this has to run again for the carried text to follow.
  pending->Set(x, y, settings.textSize.GetCurrent(), settings.textRatio, settings.textFont, settings.rotation,
               settings.GetCurrentLayer(), settings.attributeDisplay, name, value, settings.textAlign);
}

void cCmdAttribute::PreparePlacement()
{
  if (!target)
    return;
  MakePendingAttribute(0, 0);
  SetCurrentObject(pending, 0, 0, DefaultRotation, false, attachFlags, true);
  SetPrompt(TR("Left-click to place attribute"));
}

void cCmdAttribute::LayerChanged()
{
  // Layer, size and the other text settings show on the carried text at once.
  if (pending && attached == pending)
    MakePendingAttribute(0, 0);
}

cRotation cCmdAttribute::GetAttachedRotation()
{
  // The carried text already has the current rotation.
  return DefaultRotation;
}

void cCmdAttribute::PlacePending(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  HideTarget();
  if (attached == pending)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  oInstance* instance = target->ToInstance();
  // For a gate the whole part is redrawn; an element or a group stands for itself.
  oAny* owner = instance && instance->GetPart() ? static_cast<oAny*>(instance->GetPart()) : target;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  AddRedrawMarker(owner, true);
  owner->Redraw(IdentityTransformation, nullptr);
  // The text was carried at 0,0 and gets its real position here. This has to happen while pending
  // still points to it, or a second text would be made.
  MakePendingAttribute(x, y);
  oAttribute* text = pending;
  // The text now passes to the drawing. With pending still set, ResetToSelection or the destructor
  // would delete a text that the model holds.
  pending = nullptr;
  if (instance)
    instance->AddAttribute(text);
  else
    target->Add(text);
  owner->Redraw(IdentityTransformation, nullptr);
  AddRedrawMarker(owner, false);
  drawing->EndUndoStep();
}

cCommand::eCommandState cCmdAttribute::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  if (!target || !pending)
    return csContinue;
  PlacePending(x, y);
  ResetToSelection();
  return csContinue;
}

cCommand::eCommandState cCmdAttribute::MiddleClick(int32_t, int32_t, uint32_t)
{
  if (!IsLibrary())
    if (oDrawing* drawing = GetDrawing())
      ChooseLayer(layers, drawing->GetSettings().GetCurrentLayer());
  return csContinue;
}

void cCmdAttribute::Reset(bool first, bool discard)
{
  if (!discard)
    return;
  // Escape, or a command that took the canvas: the object chosen and its carried text
  // are given up.
  if (first || target) {
    if (pending && attached == pending)
      SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
    // Cleared before ResetToSelection deletes the carried text, so that it can't go on pointing
    // there.
    savedAttached = nullptr;
    if (!IsLibrary())
      ResetToSelection();
  }
}

// ---------------------------------------------------------------------------------
// Clicks

cCommand::eCommandState cCmdAttribute::Click(int32_t x, int32_t y, uint32_t)
{
  if (global || IsLibrary())
    return csContinue;
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0x41, 116, false);
  if (!picked)
    return csContinue;
  ResolveSheetGroup(picked);
  oAny* candidate = picked;
  // A click on an attribute's text means the object it belongs to. Its name is kept, unless
  // reserved, so that the dialog opens with that attribute chosen.
  if (const oAttribute* text = picked->ToAttribute()) {
    if (!IsReservedAttributeName(text->GetName()))
      name = text->GetName();
    candidate = text->Parent();
    ResolveSheetGroup(candidate);
  }
  // Anything but a gate, an element or a group is refused with a beep, and an object chosen
  // earlier is given up as well.
  if (!candidate || !(candidate->ToInstance() || candidate->ToElement() || candidate->ToBaseGroup())) {
    Beep();
    HideTarget();
    target = nullptr;
    return csContinue;
  }
  // The old highlight goes while target still names the old object; after the assignment
  // HideTarget wouldn't recognise it.
  HideTarget();
  target = candidate;
  objectName = target->GetName();
  ShowTarget();
  // A click acts like the end of a line: with no value given yet, the dialog for the object opens
  // at once.
  return AfterParameters();
}

// ---------------------------------------------------------------------------------
// The end of a line and of the command

cCommand::eCommandState cCmdAttribute::AfterParameters()
{
  // In a library a name with a value, or with an option alone, is complete and Finish stores it. A
  // name by itself goes on to the dialog, with that attribute chosen.
  if (IsLibrary() && !name.isEmpty() && (!value.isNull() || option != optNone))
    return csFinished;
  // A value given (an empty one is a value): its text is being placed.
  if (!value.isNull())
    return csContinue;
  if (global && option == optDelete)
    return csFinished;
  return RunDialogStep();
}

void cCmdAttribute::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  // Completes what the line left open, in three cases: an object in the drawing, a library device,
  // or the drawing's global attributes.
  if (!global) {
    if (!IsLibrary()) {
      if (target && !name.isEmpty()) {
        if (value.isNull()) {
          Error(TR("Missing attribute value"));
          return;
        }
        oInstance* instance = target->ToInstance();
        oPart* part = instance ? instance->GetPart() : nullptr;
        // If the part already has the attribute, just its value is set; the carried text isn't
        // placed and is deleted along with this command. Otherwise the command has ended before a
        // click, and the text goes to the object's centre.
        if (part && !part->GetAttribute(name, true).isNull()) {
          drawing->BeginUndoStep(GetCommandLine(QString()));
          AddRedrawMarker(part, true);
          part->SetAttribute(name, value, QString());
          AddRedrawMarker(part, false);
          drawing->EndUndoStep();
        } else if (pending) {
          int32_t x = 0, y = 0;
          target->GetCenter(x, y);
          PlacePending(x, y);
        }
      }
    } else if (!name.isEmpty() && (!value.isNull() || option != optNone)) {
      if (oDevice* device = GetCurrentDevice()) {
        drawing->BeginUndoStep(GetCommandLine(QString()));
        // An option without a value is passed on with a null value, so "variable" alone reaches
        // the device as such and not as an empty text.
        device->SetAttribute(GetCurrentTechnology(), name, value, option);
        device->NotifyChanged(nullptr);
        drawing->EndUndoStep();
      }
    }
  } else if (!name.isEmpty() && (!value.isNull() || option == optDelete)) {
    drawing->BeginUndoStep(GetCommandLine(QString()));
    if (oSchematic* schematic = drawing->GetSchematic()) {
      // Deletion takes precedence here, even if a value was given too.
      if (option == optDelete)
        schematic->DeleteGlobalAttributes({name});
      else
        schematic->SetGlobalAttribute(name, value);
    } else if (oBoard* board = drawing->GetBoard()) {
      if (option == optDelete)
        board->DeleteGlobalAttributes({name});
      else
        board->SetGlobalAttribute(name, value);
    }
    drawing->BumpChangeCounter();
    drawing->EndUndoStep();
  }
  // While a script runs, the window isn't refreshed after the command.
  if (!IsScriptRunning())
    emit RefreshEditorWindowCore(false);
}

// ---------------------------------------------------------------------------------
// The dialog step

cCommand::eCommandState cCmdAttribute::RunDialogStep()
{
  if (target) {
    if (oBaseGroup* group = target->ToBaseGroup())
      EditGroupAttributes(group);
    else if (oInstance* instance = target->ToInstance())
      EditPartAttributes(instance);
    else if (oElement* element = target->ToElement())
      EditElementAttributes(element);
    // The command waits for the next object whether the dialog was confirmed or not. The name is
    // cleared as well, so it doesn't carry over to that object.
    ResetToSelection();
    return csContinue;
  }
  if (global) {
    // The dialog has stored everything itself. Finish adds nothing, because AfterParameters comes
    // here only without a value and, for global attributes, without the delete option.
    if (EditGlobalAttributes())
      return csFinished;
    ResetToSelection();
    return csContinue;
  }
  if (IsLibrary())
    return EditDeviceAttributes() ? csFinished : Error(QString());
  return csContinue;
}

void cCmdAttribute::RunDialogForSelection()
{
  oDrawing* drawing = GetDrawing();
  const cDocumentSelection* selection = drawing ? drawing->GetSelection() : nullptr;
  target = nullptr;
  // Works on exactly one selected object; with none or several, nothing happens.
  if (!selection || selection->GetCount() != 1)
    return;
  oAny* object = *selection->GetObjects().cbegin();
  ResolveSheetGroup(object);
  if (const oAttribute* text = object ? object->ToAttribute() : nullptr) {
    if (!IsReservedAttributeName(text->GetName()))
      name = text->GetName();
    object = text->Parent();
    ResolveSheetGroup(object);
  }
  if (object && (object->ToInstance() || object->ToElement() || object->ToBaseGroup())) {
    target = object;
    objectName = object->GetName();
    // A value was not given, so this leads to the dialog. ResetToSelection then clears name and
    // target, which is why object and name must be set before the call.
    AfterParameters();
  }
  target = nullptr;
}

void cCmdAttribute::EditGroupAttributes(oBaseGroup* group)
{
  oDrawing* drawing = GetDrawing();
  oBoardGroup* boardGroup = group->ToBoardGroup();
  oSchematicGroup* schematicGroup = group->ToSchematicGroup();
  const cAttributeValues globals = ToValues(GlobalAttributesOf(drawing));
  cMenuAttributes dialog(editorWindow, group->GetName(), alPart, &globals);
  const int context = boardGroup ? afBoard : afSchematic;
  // An attribute can be shown by several texts but gets one row, filled from the first of them.
  QSet<QString> listed;
  for (const oAttribute* text : AttributeTexts(group)) {
    if (IsReservedAttributeName(text->GetName()) || listed.contains(text->GetName()))
      continue;
    listed.insert(text->GetName());
    dialog.AddAttribute(context | afPart | text->GetDisplay(), text->GetName(), QString(), text->GetOwnValue(), true);
  }
  OpenChangeOfSelected(dialog, name);
  if (!dialog.Execute() || !dialog.modified)
    return;

  drawing->BeginUndoStep(GetCommandLine(QString()));
  group->Redraw(IdentityTransformation, nullptr);
  // Deletions come before the rows. An attribute deleted and entered again under the same name
  // would otherwise lose its new text too.
  for (const QString& deleted : dialog.deletedNames)
    group->RemoveAttributes(deleted);
  for (int i = 0; const cAttrListItem* row = dialog.GetItem(i); ++i) {
    if (!row->GetChanges())
      continue;
    // A board group shows its attributes only through its placeholders.
    const int display = boardGroup ? adOff : row->GetDisplayMode();
    bool matched = false;
    // The texts are found under the name the row had when the dialog opened, so a renamed
    // attribute still reaches them. A new row has no such name and goes on to be placed.
    if (!row->GetInitialName().isEmpty())
      for (oAttribute* text : FindAttributeChildren(group, row->GetInitialName())) {
        text->Modify(row->GetName(), row->GetValue(), display);
        matched = true;
      }
    if (matched)
      continue;
    if (boardGroup)
      boardGroup->AddPlaceholderAttributes(row->GetName(), row->GetValue());
    else if (schematicGroup)
      schematicGroup->PlaceAttribute(row->GetName(), row->GetValue());
    // If the group shows the attribute by now, it is done. Otherwise a text is added at the board
    // group's origin or at the schematic group's title anchor.
    if (group->FindAttribute(row->GetName(), false))
      continue;
    const tPoint origin = boardGroup ? tPoint(boardGroup->GetOriginX(), boardGroup->GetOriginY())
                          : schematicGroup ? schematicGroup->GetTitleAnchor()
                                           : tPoint(0, 0);
    group->Add(MakeAttributeInTextSettings(drawing, group, origin.x, origin.y, group->GetRotation(), 96,
                                           display, row->GetName(), row->GetValue()));
  }
  group->Redraw(IdentityTransformation, nullptr);
  drawing->EndUndoStep();
}

void cCmdAttribute::EditElementAttributes(oElement* element)
{
  oDrawing* drawing = GetDrawing();
  const cAttributeValues globals = ToValues(GlobalAttributesOf(drawing));
  cMenuAttributes dialog(editorWindow, element->GetName(), alElement, &globals);
  QHash<QString, QString> partValues;
  QHash<QString, QString> libraryValues;
  bool hierarchical = false;
  if (oSchematic* schematic = PartnerSchematic(drawing)) {
    oVariant* entry = nullptr;
    // If the lookup also yields a variant entry, the values and the technology come from that
    // entry and not from the part itself.
    if (const oPart* part = schematic->FindPart(element->GetName(), false, &entry)) {
      partValues = part->GetAllAttributes(true, entry);
      if (const oDevice* device = part->GetDevice())
        libraryValues = device->GetTechnologyAttributes(entry ? entry->GetTechnology() : part->GetTechnology(), true, true);
      hierarchical = part->GetModule() != nullptr;
    }
  }
  QSet<QString> listed;
  for (const oAttribute* text : AttributeTexts(element)) {
    const QString& key = text->GetName();
    if (IsReservedAttributeName(key) || listed.contains(key))
      continue;
    listed.insert(key);
    const bool library = libraryValues.contains(key);
    // Tells the dialog where the attribute comes from: from the element alone if the part doesn't
    // have it, else from the library if the device defines it, else from the part.
    int flags = !partValues.contains(key) ? (afBoard | afElement)
                : library                 ? (afBoard | afElement | afLibrary)
                                          : (afBoard | afElement | afPart);
    if (hierarchical)
      flags |= afInModule;
    flags |= text->GetDisplay();
    // The library value carries its kind as a first character: "C5%" gives the value "5%" and a
    // constant row. A name missing from the table gives an empty text here, which doesn't start
    // with C, so that row is variable.
    const QString prefixed = libraryValues.value(key);
    dialog.AddAttribute(flags, key, library ? prefixed.mid(1) : QString(), text->GetOwnValue(),
                        !prefixed.startsWith(QLatin1Char('C')));
  }
  OpenChangeOfSelected(dialog, name);
  if (!dialog.Execute() || !dialog.modified)
    return;

  drawing->BeginUndoStep(GetCommandLine(QString()));
  AddRedrawMarker(element, true);
  element->Redraw(IdentityTransformation, nullptr);
  for (const QString& deleted : dialog.deletedNames)
    for (oAttribute* text : FindAttributeChildren(element, deleted))
      element->RemoveChild(text, true);
  for (int i = 0; const cAttrListItem* row = dialog.GetItem(i); ++i) {
    if (!row->GetChanges())
      continue;
    // One changed row updates every text of its old name. Only if there was none are the
    // placeholders tried, and if those show nothing either, a text is placed at the element's
    // centre.
    bool matched = false;
    if (!row->GetInitialName().isEmpty())
      for (oAttribute* text : FindAttributeChildren(element, row->GetInitialName())) {
        text->Modify(row->GetName(), row->GetValue(), row->GetDisplayMode());
        matched = true;
      }
    if (matched)
      continue;
    element->AddPlaceholderAttributes(row->GetName(), row->GetValue());
    if (element->FindAttribute(row->GetName(), false))
      continue;
    int32_t x = 0, y = 0;
    element->GetCenter(x, y);
    const cRotation rotation = element->GetRotation();
    element->Add(MakeAttributeInTextSettings(drawing, element, x, y, rotation,
                                             rotation.IsMirrored() ? 28 : 27, row->GetDisplayMode(),
                                             row->GetName(), row->GetValue()));
  }
  element->Redraw(IdentityTransformation, nullptr);
  AddRedrawMarker(element, false);
  drawing->EndUndoStep();
}

void cCmdAttribute::EditPartAttributes(oInstance* instance)
{
  oDrawing* drawing = GetDrawing();
  oPart* part = instance->GetPart();
  if (!part)
    return;
  const QHash<QString, QString> globalHash = GlobalAttributesOf(drawing);
  const cAttributeValues globals = ToValues(globalHash);
  cMenuAttributes dialog(editorWindow, instance->GetName(), alPart, &globals);

  // Gathers for each name what the device, the part and the gate's texts say about it. Being a map
  // ordered by key, it also gives the rows in order of name.
  QMap<QString, int> rowFlags;
  QHash<QString, QString> libraryValues;
  QHash<QString, QString> partValues;
  const oDevice* device = part->GetDevice();
  if (device) {
    const QString technology = part->GetTechnology();
    for (const QString& key : device->GetTechnologyAttributes(technology, false, true).keys()) {
      bool variable = false;
      libraryValues.insert(key, device->GetAttributeValue(technology, key, true, &variable));
      rowFlags[key] |= afLibrary | (variable ? afVariable : 0);
    }
  }
  const QHash<QString, QString> all = part->GetAllAttributes(true, nullptr);
  for (auto it = all.cbegin(); it != all.cend(); ++it) {
    partValues.insert(it.key(), it.value());
    // Where the library defines the attribute, its own setting decides whether it is variable. One
    // that only the part has is variable: it gets afPart and afVariable, while a constant library
    // attribute ends with afLibrary and afPart.
    rowFlags[it.key()] |= afPart | ((rowFlags.value(it.key()) & afLibrary) ? 0 : afVariable);
  }
  for (const oAttribute* text : AttributeTexts(instance))
    if (!IsReservedAttributeName(text->GetName()))
      rowFlags[text->GetName()] |= text->GetDisplay();
  // A name the gate shows but the part doesn't have takes its value from the global attributes.
  // Globals without a row aren't added to the list.
  for (auto it = rowFlags.cbegin(); it != rowFlags.cend(); ++it)
    if (globalHash.contains(it.key()) && !partValues.contains(it.key()))
      partValues.insert(it.key(), globalHash.value(it.key()));
  for (auto it = rowFlags.cbegin(); it != rowFlags.cend(); ++it) {
    // afVariable is a mark of this code alone. It is taken out of the flags and given to the
    // dialog as the last argument instead.
    const int flags = it.value() | afSchematic;
    dialog.AddAttribute(flags & ~afVariable, it.key(), (flags & afLibrary) ? libraryValues.value(it.key()) : QString(),
                        partValues.value(it.key()), (flags & afVariable) != 0);
  }
  // Collects what the part's elements show on the board under names the part doesn't have, so that
  // the dialog knows about them.
  if (PartnerBoard(drawing))
    if (const oProject* project = part->GetProject())
      for (oElement* element : project->GetElementsOfPart(part))
        for (const oAttribute* text : AttributeTexts(element))
          if (!all.contains(text->GetName()) && !IsReservedAttributeName(text->GetName()))
            dialog.boardNames.insert(text->GetName(), text->GetEffectiveValue());
  OpenChangeOfSelected(dialog, name);
  if (!dialog.Execute() || !dialog.modified)
    return;

  drawing->BeginUndoStep(GetCommandLine(QString()));
  AddRedrawMarker(part, true);
  part->Redraw(IdentityTransformation, nullptr);
  for (const QString& deleted : dialog.deletedNames)
    part->DeleteAttribute(deleted);
  for (int i = 0; const cAttrListItem* row = dialog.GetItem(i); ++i) {
    // Bit 4 leads to a new display mode for the gate's texts, bits 1 and 2 to a new name or value
    // for the part. A row with 5 gets both.
    const int changes = row->GetChanges();
    if (!changes)
      continue;
    const QString& previous = row->GetInitialName();
    bool shown = false;
    if (!previous.isEmpty()) {
      const std::vector<oAttribute*> texts = FindAttributeChildren(instance, previous);
      shown = !texts.empty();
      if (changes & 4)
        for (oAttribute* text : texts)
          text->ChangeDisplay(row->GetDisplayMode());
      if (changes & 3)
        part->SetAttribute(row->GetName(), row->GetValue(), previous);
    }
    // Goes on to place a text for a new row, or for a known one whose display changed while the
    // gate shows no text. With changes 4 and no text a text is placed; with changes 1 the row is
    // done.
    if (!previous.isEmpty() && !((changes & 4) && !shown))
      continue;
    instance->SmashAttribute(row->GetName(), row->GetValue());
    if (instance->FindAttribute(row->GetName(), false))
      continue;
    int32_t x = 0, y = 0;
    instance->GetCenter(x, y);
    instance->AddAttribute(MakeAttributeInTextSettings(drawing, instance, x, y, instance->GetRotation(), 96,
                                                       row->GetDisplayMode(), row->GetName(),
                                                       row->GetValue()));
  }
  part->Redraw(IdentityTransformation, nullptr);
  AddRedrawMarker(part, false);
  part->NotifyChanged(nullptr);
  drawing->EndUndoStep();
}

bool cCmdAttribute::EditGlobalAttributes()
{
  oDrawing* drawing = GetDrawing();
  const QHash<QString, QString> globals = GlobalAttributesOf(drawing);
  cMenuAttributes dialog(editorWindow, QStringLiteral("*"), alGlobal, nullptr);
  for (auto it = globals.cbegin(); it != globals.cend(); ++it)
    dialog.AddAttribute(0, it.key(), it.value(), it.value(), true);
  OpenChangeOfSelected(dialog, name);
  if (!dialog.Execute() || !dialog.modified)
    return false;
  // Holds every row, changed or not, because the whole table is replaced. renames leads from the
  // present name to the former one: REV renamed to VERSION gives VERSION the entry REV, an
  // unchanged row its own name, and a new row an empty text.
  QHash<QString, QString> table;
  QHash<QString, QString> renames;
  for (int i = 0; const cAttrListItem* row = dialog.GetItem(i); ++i) {
    table.insert(row->GetName(), row->GetValue());
    renames.insert(row->GetName(), row->GetInitialName());
  }
  drawing->BeginUndoStep(GetCommandLine(QString()));
  if (oSchematic* schematic = drawing->GetSchematic()) {
    if (!dialog.deletedNames.isEmpty())
      schematic->DeleteGlobalAttributes(dialog.deletedNames);
    schematic->ReplaceGlobalAttributes(table, renames);
  } else if (oBoard* board = drawing->GetBoard()) {
    if (!dialog.deletedNames.isEmpty())
      board->DeleteGlobalAttributes(dialog.deletedNames);
    board->SetGlobalAttributes(table, renames);
  }
  drawing->BumpChangeCounter();
  drawing->EndUndoStep();
  return true;
}

bool cCmdAttribute::EditDeviceAttributes()
{
  oDrawing* drawing = GetDrawing();
  oDeviceSet* set = drawing ? drawing->GetCurrentDeviceSet() : nullptr;
  oDevice* device = GetCurrentDevice();
  if (!set || !device)
    return false;
  cMenuDevAttributes dialog(editorWindow, set->GetName(), device);
  dialog.SelectAttribute(name, drawing->GetSettings().currentTechnology);
  // The false result becomes an error without a text in RunDialogStep, so a cancelled dialog ends
  // the command without a message.
  if (!dialog.Execute() || !dialog.IsModified())
    return false;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  dialog.ApplyToDevice();
  device->NotifyChanged(nullptr);
  drawing->EndUndoStep();
  return true;
}

// ---------------------------------------------------------------------------------
// The inspector's entry

void OpenAttributeDialog(oDrawing* drawing)
{
  cDrawWindow* canvas = drawing ? drawing->GetWindow() : nullptr;
  cEditorWindow* window = canvas ? canvas->GetEditorWindow() : nullptr;
  if (!window)
    return;
  // The command takes the highlight off the object it edits, so the canvas's present highlight is
  // kept and put back afterwards.
  oAny* shown = canvas->GetHighlightObject();
  const int mode = canvas->GetHighlightMode();
  {
    // Linked but not started, so the current layer isn't switched and the destructor has none to
    // give back. The block ends the command, destructor included, before the highlight is
    // restored.
    cCmdAttribute command;
    command.Link(window, canvas, &window->GetQueue(), FindCommandByCode(cmdAttribute));
    command.RunDialogForSelection();
  }
  canvas->SetHighlightObject(shown, mode);
}
