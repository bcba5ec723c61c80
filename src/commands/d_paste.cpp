#include "commands/d_paste.h"

#include "checks/designrules.h"
#include "checks/sch2brd.h"
#include "commands/undo.h"
#include "cstools.h"
#include "editor/editorwindow.h"
#include "geometry/nametable.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_device.h"
#include "model/o_elemen.h"
#include "model/o_grid.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/writereq.h"
#include "settings.h"
#include "texttools.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <cstdlib>
#include <vector>

namespace PasteDetail {

// Farthest that an array copy may land from the content it copies.
constexpr int64_t ArrayOffsetLimit = 640000000;

// The live entries of a list, taken before the list changes.
std::vector<oAny*> Entries(const cObjectList& list)
{
  std::vector<oAny*> entries;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    entries.push_back(object);
  return entries;
}

oBoard* BoardOf(const oDrawing* drawing)
{
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root ? root->ToBoard() : nullptr;
}

oSchematic* SchematicOf(const oDrawing* drawing)
{
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root ? root->ToSchematic() : nullptr;
}

// A net class as one row of the conflict question.
QString ClassRow(const cNetClass& netClass)
{
  return QStringLiteral("<td>%1</td><td>%2</td><td>%3</td>")
      .arg(netClass.GetName().toHtmlEscaped(), FormatLengthAuto(netClass.GetWidth()),
           FormatLengthAuto(netClass.GetDrill()));
}

} // namespace PasteDetail

using namespace PasteDetail;

cCmdPaste::cCmdPaste()
{
}

cCmdPaste::~cCmdPaste()
{
  if (m_arrayMode && !m_committed)
    AbandonOpenStep();
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
}

QString cCmdPaste::AddNameOffset(const QString& name, int n)
{
  int start = name.size();
  while (start > 0 && name.at(start - 1).isDigit())
    --start;
  const qlonglong number = start < name.size() ? name.mid(start).toLongLong() : 0;
  return name.left(start) + QString::number(number + n);
}

// ---- Parameters ----

cCommand::eCommandState cCmdPaste::Start()
{
  oDrawing* drawing = GetDrawing();
  m_targetDrawing = drawing;
  if (!drawing)
    return csError;
  if (drawing->GetCurrentDeviceSet())
    return Error(TR("Can't Cut/Paste devices!"));
  m_contentObject = nullptr;
  m_arrayColumns = m_arrayRows = m_arrayColumnStep = m_arrayRowStep = -1;
  m_arrayValues = 0;
  m_arrayColumnsLeft = m_arrayRowsUp = false;
  m_committed = false;
  m_designBlockMode = m_arrayMode = false;
  if (BoardOf(drawing)) {
    m_boardDrawing = drawing;
    m_schematicDrawing = drawing->GetPartner();
  } else if (SchematicOf(drawing)) {
    m_schematicDrawing = drawing;
    m_boardDrawing = drawing->GetPartner();
  }
  // Carrying from the start: a point on the command line pastes at once.
  SetCurrentObject(&m_placeholder, 0, 0, drawing->GetSettings().rotation, true, 0, false);
  return csContinue;
}

cCommand::eCommandState cCmdPaste::WordParameter(const QString& text)
{
  if (m_arrayMode) {
    ++m_arrayValues;
    if (m_arrayValues > 4) {
      if (m_arrayValues == 5)
        m_arrayColumnsLeft = text == QLatin1String("1");
      else
        m_arrayRowsUp = text == QLatin1String("1");
      return csContinue;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    // Columns and rows come before the steps, so a step is known to be too large for
    // its count as soon as it is read.
    const auto outOfRange = [&value](int count) {
      return count > 1 && std::llabs(int64_t(count - 1) * value) > ArrayOffsetLimit;
    };
    if (ok && m_arrayValues == 3 && outOfRange(m_arrayColumns))
      ok = false;
    if (ok && m_arrayValues == 4 && outOfRange(m_arrayRows))
      ok = false;
    if (!ok) {
      AbandonOpenStep();
      return Error(TR("Invalid option: %1").arg(text));
    }
    int* const fields[] = {&m_arrayColumns, &m_arrayRows, &m_arrayColumnStep, &m_arrayRowStep};
    *fields[m_arrayValues - 1] = value;
    return csContinue;
  }
  if (text.compare(QLatin1String("@secondDrop@"), Qt::CaseInsensitive) == 0)
    return Error(TR("There is no Design Block to drop here!"));
  if (text.compare(QLatin1String("dbl"), Qt::CaseInsensitive) == 0) {
    if (!m_boardDrawing && !m_schematicDrawing)
      return Error(TR("PASTE DBL is only possible in a board or a schematic!"));
    m_designBlockMode = true;
    return csContinue;
  }
  cRotation rotation;
  if (ParseRotation(text, rotation)) {
    if (oDrawing* drawing = GetDrawing()) {
      ParseOrthogonalRotation(drawing->GetSettings(), text);
      QueueEvent(evParameterChanged);
    }
    return csContinue;
  }
  static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
  if (number.match(text).hasMatch()) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
      return Error(TR("Invalid option: %1").arg(text));
    m_nameOffset = value;
    return csContinue;
  }
  if (text.compare(QLatin1String("@array@"), Qt::CaseInsensitive) == 0) {
    m_arrayMode = true;
    // The array is undone as a whole when it is abandoned, so it needs a step to
    // undo; a caller that opened none gets one of its own.
    if (m_targetDrawing && m_targetDrawing->GetWindowUndoHandler() &&
        !m_targetDrawing->GetWindowUndoHandler()->IsRecording()) {
      m_targetDrawing->BeginUndoStep(GetCommandLine(QString()));
    }
    return csContinue;
  }
  return QuotedParameter(text);
}

cCommand::eCommandState cCmdPaste::QuotedParameter(const QString& text)
{
  // Board and schematic files and design blocks are read by their own road, which
  // this command does not take yet.
  return Error(TR("Can't paste from a file: %1").arg(text));
}

cCommand::eCommandState cCmdPaste::AfterParameters()
{
  if (m_cancelled)
    return csError;
  if (!LoadContent())
    return csError;
  const oBoard* sourceBoard = BoardOf(m_sourceDrawing.get());
  const oSchematic* sourceSchematic = SchematicOf(m_sourceDrawing.get());
  if (sourceBoard ? sourceBoard->Empty() : sourceSchematic && sourceSchematic->Empty())
    return csFinished;
  m_contentObject = FindContentObject();
  if (!m_contentObject)
    return csFinished;
  if (m_arrayMode && !m_arrayReplicated)
    ReplicateArray();
  mirrorOnMiddleClick = true;
  SetPrompt(TR("Left-click to place objects"));
  oDrawing* drawing = GetDrawing();
  SetCurrentObject(m_contentObject, m_pasteContext.x, m_pasteContext.y,
                   drawing ? drawing->GetSettings().rotation : DefaultRotation, false,
                   uint32_t(m_pasteContext.m) | pmUnsnapped, true);
  return csContinue;
}

cCommand::eCommandState cCmdPaste::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation rotation)
{
  m_placeX = x;
  m_placeY = y;
  m_placeRotation = rotation;
  return csFinished;
}

void cCmdPaste::Reset(bool, bool discard)
{
  if (!discard)
    return;
  if (m_arrayMode && !m_committed)
    AbandonOpenStep();
  m_contentObject = nullptr;
  m_cancelled = true;
}

// ---- Content ----

bool cCmdPaste::LoadContent()
{
  if (!m_sourceDrawing)
    m_sourceDrawing.reset(m_pasteContext.ReadClipboard(m_targetDrawing));
  if (m_sourceDrawing) {
    if (!m_contentObject)
      m_contentObject = FindContentObject();
    if (m_contentObject && !CheckBackannotation()) {
      Error(QString());
      return false;
    }
  }
  if (!m_sourceDrawing || !m_contentObject) {
    const QString text = m_pasteContext.GetErrorText();
    Error(text.isEmpty() ? TR("Clipboard buffer is empty!") : text);
    return false;
  }
  return true;
}

oAny* cCmdPaste::FindContentObject() const
{
  oAny* root = m_sourceDrawing ? m_sourceDrawing->GetRootObject() : nullptr;
  if (!root)
    return nullptr;
  if (root->ToBoard())
    return root;
  if (oSchematic* schematic = root->ToSchematic()) {
    if (oSheet* sheet = schematic->GetSheet(1))
      return sheet;
    const std::vector<oAny*> modules = Entries(schematic->GetModules());
    return modules.empty() ? nullptr : modules.back()->ToModule()->GetSheet(1);
  }
  if (oLibrary* library = root->ToLibrary()) {
    if (!library->GetDeviceSets().isEmpty())
      return library->GetDeviceSets().first();
    if (!library->GetSymbols().isEmpty())
      return library->GetSymbols().first();
    if (!library->GetPackages().isEmpty())
      return library->GetPackages().first();
  }
  return nullptr;
}

bool cCmdPaste::CheckBackannotation()
{
  const oBoard* source = BoardOf(m_sourceDrawing.get());
  if (!source || !BoardOf(m_boardDrawing))
    return true;
  bool contacts = false;
  for (oAny* entry : Entries(source->GetElements())) {
    const oPackage* package = entry->ToElement()->GetPackage();
    if (package && package->HasContacts())
      contacts = true;
  }
  for (oAny* entry : Entries(source->GetSignals()))
    for (oAny* child : Entries(entry->ToSignal()->GetChildren()))
      if (child->ToContactRef())
        contacts = true;
  return !contacts || RefuseBackAnnotation(m_boardDrawing);
}

void cCmdPaste::ApplyNameOffset()
{
  if (m_nameOffset < 1)
    return;
  if (oSchematic* schematic = SchematicOf(m_sourceDrawing.get()))
    for (oAny* part : Entries(schematic->GetParts()))
      part->SetName(AddNameOffset(part->GetName(), m_nameOffset));
  if (oBoard* board = BoardOf(m_sourceDrawing.get()))
    for (oAny* element : Entries(board->GetElements()))
      element->SetName(AddNameOffset(element->GetName(), m_nameOffset));
}

void cCmdPaste::ReplicateArray()
{
  if (!m_contentObject)
    return;
  m_arrayReplicated = true;
  const int rows = std::max(m_arrayRows, 0);
  const int columns = std::max(m_arrayColumns, 0);
  QSet<oAny*> copies;
  std::vector<oAny*> originals;
  for (cObjectList* list : m_contentObject->GetChildLists())
    for (oAny* child : Entries(*list))
      if (!child->ToSignal())
        originals.push_back(child);
  oBoard* board = m_contentObject->ToBoard();
  const std::vector<oAny*> signalList = board ? Entries(board->GetSignals()) : std::vector<oAny*>();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      int64_t dx = int64_t(c) * std::max(m_arrayColumnStep, 0);
      int64_t dy = int64_t(r) * std::max(m_arrayRowStep, 0);
      if (m_arrayColumnsLeft)
        dx = -dx;
      if (!m_arrayRowsUp)
        dy = -dy;
      const cTransformation shift(DefaultRotation, int32_t(dx), int32_t(dy));
      QHash<const oElement*, oElement*> elements;
      for (oAny* original : originals) {
        oAny* copy = original->CopyTo(shift);
        copy->SetOwner(nullptr);
        if (oInstance* instance = copy->ToInstance()) {
          oPart* part = instance->GetPart();
          if (part) {
            oPart* fresh = part->DuplicateBare();
            fresh->SetOwner(nullptr);
            if (oSchematicBase* schematic = part->Parent() ? part->Parent()->ToSchematicBase() : nullptr) {
              fresh->SetName(schematic->GetNextFreeName(fresh, part->GetName(), part->GetName()));
              schematic->Add(fresh);
            }
            instance->SetPartAndGate(fresh, instance->GetGate());
          }
        }
        if (oElement* element = copy->ToElement())
          elements.insert(original->ToElement(), element);
        original->Parent()->Add(copy);
        copies.insert(copy);
      }
      for (oAny* entry : signalList) {
        oAny* copy = entry->CopyTo(shift);
        copy->SetOwner(nullptr);
        for (oAny* child : Entries(copy->ToSignal()->GetChildren()))
          if (oContactRef* reference = child->ToContactRef()) {
            oElement* element = elements.value(reference->GetElement());
            oPackage* placed = element ? element->GetPlacedPackage() : nullptr;
            oContact* contact = placed && reference->GetContact()
                                    ? placed->FindContact(reference->GetContact()->GetName())
                                    : nullptr;
            if (contact)
              reference->Set(element, contact, reference->GetRouteTag());
          }
        board->Add(copy);
        copies.insert(copy);
      }
    }
  for (oAny* original : originals) {
    original->Parent()->Take(original);
    delete original;
  }
  for (oAny* entry : signalList) {
    board->Take(entry);
    delete entry;
  }
  for (oAny* copy : copies)
    copy->ApplyConnections(nullptr);
}

// ---- The insertion ----

void cCmdPaste::AbandonOpenStep()
{
  if (m_committed)
    return;
  m_committed = true;
  oDrawing* drawing = m_targetDrawing;
  cUndoHandler* undo = drawing ? drawing->GetWindowUndoHandler() : nullptr;
  // Without an open step there is nothing of the paste's to undo; undoing anyway
  // would take back somebody else's step.
  if (!undo || !undo->IsRecording())
    return;
  drawing->EndUndoStep(0);
  undo->Undo(false);
  drawing->NotifyObservers(1);
  undo->DropRedoSteps();
}

void cCmdPaste::CompletePlacement()
{
  m_placement.Init(m_placeRotation, m_placeX, m_placeY, m_pasteContext.x, m_pasteContext.y);
}

void cCmdPaste::RenameCollidingPins()
{
  const QStringList* names = m_pasteContext.GetPinNames();
  oSymbol* symbol = m_targetDrawing ? m_targetDrawing->GetCurrentSymbol() : nullptr;
  if (!m_pasteContext.toSymbol || !names || !symbol)
    return;
  for (const QString& name : *names) {
    oPin* pin = symbol->FindPin(name);
    if (!pin)
      continue;
    QString renamed = name;
    do
      renamed = MakeUniqueNameSuffix(renamed);
    while (symbol->FindPin(renamed) || names->contains(renamed));
    m_pasteContext.AddPinRename(name, renamed);
    pin->ChangeName(renamed);
  }
  if (!names->isEmpty())
    ResetLookupTables();
}

void cCmdPaste::PasteSingle()
{
  cGroupBuffer& context = m_pasteContext;
  oDrawing* target = m_targetDrawing;
  oAny* current = target->GetCurrentObject();
  oSheet* currentSheet = target->GetCurrentSheet();
  context.toBoard = BoardOf(target) != nullptr;
  context.toSheet = currentSheet != nullptr;
  context.toPackage = target->GetCurrentPackage() != nullptr;
  context.toSymbol = target->GetCurrentSymbol() != nullptr;
  // Pasted signalList keep their contact references, which now lead to the pasted
  // elements.
  context.copyContactRefs = context.toBoard;
  // Only for layers the target lacks: the merge also reaches a schematic's board,
  // which would take the schematic's layers outside the undo step.
  bool lacksLayers = false;
  for (oAny* layer : Entries(m_sourceDrawing->GetLayers()))
    lacksLayers = lacksLayers || !target->FindLayer(layer->GetLayer());
  if (lacksLayers)
    target->MergeLayers(m_contentObject);
  if (!UpdateLibrariesFromPastedDrawing(m_sourceDrawing.get(), target))
    return;
  CompletePlacement();
  ApplyNameOffset();
  oSheet* contentSheet = m_contentObject->ToSheet();
  if (contentSheet && currentSheet) {
    oAny* sourceContainer = contentSheet->Parent();
    context.sourceModule = sourceContainer ? sourceContainer->ToModule() : nullptr;
    context.targetModule = target->GetCurrentModule();
    if (context.targetModule && !oModule::CanPasteToModule(context.targetModule, sourceContainer, true))
      return;
    context.receivingContainer = context.targetModule;
    if (oSchematic* schematic = target->GetSchematic())
      schematic->CopyContentFrom(context, sourceContainer, m_placement);
    context.receivingContainer = nullptr;
  } else if ((context.toBoard && !m_contentObject->ToBoard()) || (context.toSheet && !contentSheet)) {
    // A board's content has no place on a sheet, nor a sheet's on a board.
    context.skippedUnsuitable = true;
  } else {
    RenameCollidingPins();
    // A board is edited as a whole: its editor may have no current object.
    if (oBoard* board = context.toBoard ? BoardOf(target) : nullptr)
      current = board;
    if (current)
      current->PasteFrom(context, m_contentObject, m_placement);
    context.ReportRenamedPins();
  }
  if (currentSheet) {
    currentSheet->UpdatePinJunctions();
    if (!currentSheet->ReconnectInstances()) {
      target->EndUndoStep(0);
      m_stepOpen = false;
      if (cUndoHandler* undo = target->GetWindowUndoHandler()) {
        undo->Undo(false);
        target->NotifyObservers(1);
        undo->DropRedoSteps();
      }
      m_committed = true;
      return;
    }
  }
  PlaceNewElements();
  if (editorWindow) {
    editorWindow->EmitVariantOrganisation();
    if (cEditorWindow* partner = editorWindow->GetPartnerWindow())
      partner->EmitVariantOrganisation();
  }
  if (context.skippedUnsuitable)
    ShowMessage(mkWarning | mbOk, TR("Skipped unsuitable objects!"));
}

void cCmdPaste::Finish()
{
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  if (!LoadContent())
    return;
  oDrawing* target = m_targetDrawing;
  if (!target)
    return;
  // An array paste closes the step that is open when it is placed; any other paste
  // has a step of its own.
  if (m_arrayMode) {
    // A point on the command line places the array before the line's end has
    // built it.
    if (!m_arrayReplicated)
      ReplicateArray();
    m_committed = true;
    cUndoHandler* undo = target->GetWindowUndoHandler();
    m_stepOpen = undo && undo->IsRecording();
  } else {
    target->BeginUndoStep(GetCommandLine(QString()));
    m_stepOpen = true;
  }
  if (CheckNetClassConflicts() == 1 && ConfirmCoarseGrid()) {
    const cBusyCursor busy;
    OverwriteNetClasses();
    PasteSingle();
  }
  if (m_stepOpen)
    target->EndUndoStep(0);
  m_stepOpen = false;
}

// ---- Libraries ----

bool cCmdPaste::UpdateLibrariesFromPastedDrawing(oDrawing* source, oDrawing* target)
{
  if (oSchematic* to = SchematicOf(target))
    if (const oSchematic* from = SchematicOf(source)) {
      ShowStatusMessage(TR("Updating libraries from pasted drawing..."));
      for (oAny* library : Entries(from->GetLibraries())) {
        int flags = 0;
        if (!to->UpdateLibraryAsset(library->ToLibrary(), nullptr, flags, true, nullptr))
          return false;
      }
      ShowStatusMessageResetProgress(QString());
      return true;
    }
  if (oBoard* to = BoardOf(target))
    if (const oBoard* from = BoardOf(source)) {
      ShowStatusMessage(TR("Updating libraries from pasted drawing..."));
      uint32_t combined = 0;
      for (oAny* library : Entries(from->GetLibraries())) {
        uint32_t counter = 0;
        QStringList packageConflicts, package3dConflicts;
        if (!to->UpdateLibraryPackage(library->ToLibrary(), nullptr, nullptr, counter, packageConflicts,
                                      package3dConflicts))
          return false;
        combined |= counter;
      }
      if (combined & 2)
        ShowMessage(mkWarning | mbOk, TR("The library update from the pasted drawing has modified the board.\n\n"
                                         "Please run a Design Rule Check (DRC)."));
      ShowStatusMessageResetProgress(QString());
      return true;
    }
  return true;
}

// ---- Net classes ----

int cCmdPaste::CheckNetClassConflicts()
{
  oDrawing* target = m_targetDrawing;
  oDrawing* source = m_sourceDrawing.get();
  if (!target || !source || (!BoardOf(target) && !target->GetCurrentSheet()))
    return 1;
  const cDesignRules* targetRules = target->GetDesignRules();
  const cDesignRules* sourceRules = source->GetDesignRules();
  if (!targetRules || !sourceRules)
    return 1;
  const int count = std::min(targetRules->GetNetClassCount(), sourceRules->GetNetClassCount());
  for (int i = 0; i < count; ++i) {
    if (!source->IsNetClassInUse(i))
      continue;
    const cNetClass& mine = *targetRules->GetNetClassConst(i);
    const cNetClass& theirs = *sourceRules->GetNetClassConst(i);
    if (mine == theirs)
      continue;
    for (int j = 0; j < targetRules->GetNetClassCount() && !theirs.GetName().isEmpty(); ++j) {
      const cNetClass& other = *targetRules->GetNetClassConst(j);
      if (j == i || theirs.GetName().compare(other.GetName(), Qt::CaseInsensitive) != 0)
        continue;
      ShowMessage(mkError | mbOk,
                  QStringLiteral("<html><nobr><b>%1</b></nobr><br><br><table><tr><td></td><td><b>%2</b></td><td><b>%3</b>"
                                 "</td></tr><tr><td><b>%4</b> </td><td>%5</td><td>%6</td></tr><tr><td><b>%7</b></td>"
                                 "<td>%8</td><td>%9</td></tr></table></html>")
                      .arg(TR("Can't paste due to conflicting net class numbers/names!"), TR("Nr"), TR("Name"),
                           TR("Buffer:"), QString::number(i), theirs.GetName().toHtmlEscaped(), TR("Drawing:"),
                           QString::number(j), other.GetName().toHtmlEscaped()),
                  true);
      return 0;
    }
    if (mine.GetName().isEmpty()) {
      m_overwriteClasses.insert(i);
      continue;
    }
    const QString question =
        TR("<html><nobr><b>Conflicting net class %1!</b></nobr><br><br><table cellspacing=\"8\"><tr><td></td>"
           "<td><b>Name</b></td><td><b>Width</b></td><td><b>Drill</b></td><td colspan=\"8\"><b>Clearance(s)</b>"
           "</td></tr><tr><td><b>Buffer:</b></td>%2</tr><tr><td><b>Drawing:</b></td>%3</tr></table><br>"
           "Overwrite net class in drawing with net class from buffer?</html>")
            .arg(i)
            .arg(ClassRow(theirs), ClassRow(mine));
    const int answer = ShowMessage(mkWarning | mkSecondIsDefault | mbYes | mbNo | mbCancel, question, true);
    if (answer == mbYes)
      m_overwriteClasses.insert(i);
    else if (answer != mbNo)
      return 0;
  }
  return 1;
}

void cCmdPaste::OverwriteNetClasses()
{
  const cDesignRules* sourceRules = m_sourceDrawing ? m_sourceDrawing->GetDesignRules() : nullptr;
  if (m_overwriteClasses.isEmpty() || !sourceRules)
    return;
  for (oDrawing* drawing : {m_boardDrawing, m_schematicDrawing}) {
    const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
    if (!rules)
      continue;
    std::vector<cNetClass> replaced;
    replaced.reserve(size_t(rules->GetNetClassCount()));
    for (int i = 0; i < rules->GetNetClassCount(); ++i) {
      const bool fromSource = m_overwriteClasses.contains(i) && i < sourceRules->GetNetClassCount();
      replaced.push_back(fromSource ? *sourceRules->GetNetClassConst(i) : *rules->GetNetClassConst(i));
      replaced.back().SetNumber(i);
    }
    QVector<const cNetClass*> classes;
    for (const cNetClass& netClass : replaced)
      classes.append(&netClass);
    drawing->ChangeNetClasses(classes);
  }
}

// ---- The board around a paste ----

bool cCmdPaste::ConfirmCoarseGrid()
{
  m_elementCountBefore = 0;
  const oBoard* board = BoardOf(m_boardDrawing);
  if (!board)
    return true;
  m_boardBoxBefore = board->GetBoundingBox();
  m_elementCountBefore = int(Entries(board->GetElements()).size());
  m_boardGrid.SetFromGrid(m_boardDrawing->GetGrid());
  const cGridSnap::cBlock& grid = m_boardGrid.GetBlock(0);
  if (m_targetDrawing && m_targetDrawing->GetCurrentSheet() && grid.step > 406400) {
    const QString step = QString::number(InternalToUnit(grid.step, grid.distanceUnit)) +
                         QLatin1String(GetUnitName(grid.distanceUnit));
    const int answer = ShowMessage(mkWarning | mbYes | mbNo,
                                   TR("The current grid in your board window is '%1', which is larger than '50 mil'.\n"
                                      "Do you really want to place the footprints in such a coarse grid?")
                                       .arg(step));
    if (answer != mbYes)
      return false;
  }
  return true;
}

void cCmdPaste::PlaceNewElements()
{
  oBoard* board = BoardOf(m_boardDrawing);
  if (!board)
    return;
  const std::vector<oAny*> all = Entries(board->GetElements());
  std::vector<oElement*> added;
  for (size_t i = size_t(std::max(m_elementCountBefore, 0)); i < all.size(); ++i)
    added.push_back(all[i]->ToElement());
  if (added.empty())
    return;
  if (BoardOf(m_targetDrawing)) {
    for (oElement* element : added)
      if (!m_placement.rotation.IsRightAngle() || !element->GetRotation().IsRightAngle())
        board->SnapSignalsToContacts(element);
    return;
  }
  cPlacementList boxes;
  for (oElement* element : added) {
    int32_t x = 0, y = 0;
    element->GetCenter(x, y);
    const cBox box = element->GetBoundingBox();
    boxes.Add(element->GetName(), box.left - x, box.bottom - y, box.right - x, box.top - y);
  }
  const cBox& before = m_boardBoxBefore;
  const bool upward = before.bottom < -320000000 && before.top < std::llabs(int64_t(before.bottom));
  boxes.Arrange(before.left, upward ? before.top : before.bottom, upward ? 1 : 4, m_boardGrid, 0);
  for (oElement* element : added) {
    int32_t x = 0, y = 0, placeX = 0, placeY = 0;
    element->GetCenter(x, y);
    if (!boxes.FindPlacement(element->GetName(), placeX, placeY))
      continue;
    const cTransformation shift(DefaultRotation, placeX - x, placeY - y);
    element->TransformUndoable(shift, false);
    // Its smashed texts go along.
    for (cObjectList* list : element->GetChildLists())
      for (oAny* child : Entries(*list))
        child->TransformUndoable(shift, true);
    element->Redraw(IdentityTransformation, nullptr);
  }
}
