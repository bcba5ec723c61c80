// What the drawing answers and changes as a whole for the other parts of the program:
// the polygon warning before plotting, the checks before a simulation, the drawing's
// text variables, its query filters, the undoable changes of its own settings and
// design rules, the current assembly variant and the services of the editor windows.
#include "model/o_drawin.h"

#include "Document/Observer.h"
#include "checks/designrules.h"
#include "checks/d_errors.h"
#include "checks/drcerrors.h"
#include "checks/erc.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_macro.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_polygo.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/writereq.h"
#include "UI/QueryFilter/o_queryfilter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace DrawChecks {

// The live entries of a list, in order.
std::vector<oAny*> EntriesOf(const cObjectList& list)
{
  // The entries are copied into a vector first, so callers walk a fixed set of pointers even if
  // the list itself changes during their loop. The vector holds plain pointers and does not own
  // the objects.
  std::vector<oAny*> entries;
  // The iterator takes a non-const list, hence the cast; nothing is written here. The loop ends at
  // the first null from Current().
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* entry = it.Current(); it.Next())
    entries.push_back(entry);
  return entries;
}

// A polygon whose plot data may be huge: thin, not a cutout, on a layer being output.
bool IsThinPolygon(const oAny* object, int32_t limit, const cLayerInfo& layers)
{
  // Objects of other kinds give null here and so fail the test below.
  const oPolygon* polygon = object->ToPolygon();
  // A width equal to the limit still counts as thin. The mask keeps the index into the flags
  // within 0 to 255, and all three low flag bits must be set: 0x0F passes, 0x05 does not.
  return polygon && polygon->width <= limit && polygon->pour != ppCutout &&
         (layers.flags[polygon->GetLayer() & 0xFF] & 0x07) == 0x07;
}

// The sentence has no subject because callers put the place in front of it, as in "Signal 'GND'
// contains a polygon ...".
QString PlotQuestion()
{
  return TR("contains a polygon that may cause extremely large plot data.\nContinue?");
}

// Asks about one place; the answer goes on only after Yes.
bool AskAboutPlace(const QString& text, int& answer)
{
  // Both mbYesToAll and mbNo make the result false, so the caller stops asking in either case and
  // tells them apart by the answer it passes on.
  answer = ShowMessage(mkWarning | mbYes | mbYesToAll | mbNo, text);
  return answer == mbYes;
}

// The simulation checks look at the schematic or module of the current sheet.
const oSchematicBase* SimulatedSchematic(const oDrawing& drawing)
{
  return drawing.GetCurrentSchematicBase();
}

// An empty path and a path to a file that does not exist give the same text as a drawing that was
// not saved.
QString FileDateTime(const QString& path)
{
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists())
    return TR("not saved!");
  return QLocale::system().toString(info.lastModified(), QLocale::ShortFormat);
}

// A drawing may have no window; its change then simply goes without a redraw.
void RefreshDisplay(cDrawWindow* window)
{
  if (window)
    window->InvalidateAll(false);
}

} // namespace DrawChecks

// The result is true when no thin polygon was found, and also for a null container, so callers
// negate it before they ask. It looks through the container's direct child lists and does not
// descend further, which is why footprints, signals and symbols are each passed in separately.
bool ContainsThinPolygon(oAny* container, int32_t limit, const cLayerInfo& layers)
{
  if (!container)
    return true;
  for (cObjectList* list : container->GetChildLists())
    for (oAny* child : DrawChecks::EntriesOf(*list))
      if (DrawChecks::IsThinPolygon(child, limit, layers))
        return false;
  return true;
}

// Returns the last answer given, for the current board or else for the current sheet. Yes moves on
// to the next place, while yes to all or no ends the search at once and is returned as it is.
int oDrawing::CheckPlotPolygons(int32_t limit)
{
  using namespace DrawChecks;
  const cLayerInfo& layers = m_settings.GetLayerInfo();
  const QString question = PlotQuestion();
  // Starting with yes means that a drawing without thin polygons passes without any message.
  int answer = mbYes;
  if (oBoard* board = m_currentObject ? m_currentObject->ToBoard() : nullptr) {
    // The question is put per element, so two elements that use the same footprint each raise it.
    for (oAny* entry : EntriesOf(board->GetElements())) {
      oElement* element = entry->ToElement();
      oAny* package = element->GetPackage();
      if (package && !ContainsThinPolygon(package, limit, layers) &&
          !AskAboutPlace(TR("Footprint '%1' of element '%2' %3").arg(package->GetName(), element->GetName(), question),
                         answer))
        return answer;
    }
    for (oAny* signal : EntriesOf(board->GetSignals()))
      if (!ContainsThinPolygon(signal, limit, layers) &&
          !AskAboutPlace(TR("Signal '%1' %2").arg(signal->GetName(), question), answer))
        return answer;
    // This is the last place to look at, so the return value of the question is not needed; the
    // answer variable already holds what the user chose.
    if (!ContainsThinPolygon(board, limit, layers))
      AskAboutPlace(TR("Board %1").arg(question), answer);
    return answer;
  }
  oSheet* sheet = GetCurrentSheet();
  if (!sheet)
    return mbYes;
  for (oAny* entry : EntriesOf(sheet->GetInstances())) {
    oInstance* instance = entry->ToInstance();
    // An instance may lack a gate, and a gate may lack a symbol; either way it is passed over.
    const oGate* gate = instance->GetGate() ? instance->GetGate()->ToGate() : nullptr;
    oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
    if (symbol && !ContainsThinPolygon(symbol, limit, layers) &&
        !AskAboutPlace(TR("Symbol '%1' of instance '%2' %3").arg(symbol->GetName(), instance->GetName(), question),
                       answer))
      return answer;
  }
  if (!ContainsThinPolygon(sheet, limit, layers))
    AskAboutPlace(TR("Sheet %1").arg(question), answer);
  return answer;
}

// Stops at the first hit, so one net is reported per call. Characters are tried in the order of
// the array: for a net "A)(" the opening bracket is named, although it comes second in the name.
QString oDrawing::CheckNetNamesForSimulation() const
{
  const oSchematicBase* schematic = DrawChecks::SimulatedSchematic(*this);
  if (!schematic)
    return QString("");
  static const QChar special[] = {QLatin1Char('('), QLatin1Char(')'), QLatin1Char('{'),
                                  QLatin1Char('}'), QLatin1Char('"'), QLatin1Char('\'')};
  for (oAny* sheet : DrawChecks::EntriesOf(schematic->GetSheets()))
    for (oAny* net : DrawChecks::EntriesOf(sheet->ToSheet()->GetNets()))
      for (QChar character : special)
        if (net->GetName().contains(character))
          return TR("Net %1 contains a special character %2 which may cause simulation errors. Rename your nets to "
                    "use only letters and numbers before simulating for best results. ")
            .arg(net->GetName(), QString(character));
  return QString("");
}

// Without a sheet the answer is no, whatever the part list holds.
bool oDrawing::HasDigitalParts() const
{
  const oSchematicBase* schematic = DrawChecks::SimulatedSchematic(*this);
  if (!schematic || schematic->GetSheetCount() == 0)
    return false;
  const std::vector<oAny*> parts = DrawChecks::EntriesOf(schematic->GetParts());
  return std::any_of(parts.begin(), parts.end(), [](oAny* part) { return part->ToPart()->IsDigitalModel(); });
}

// The children of a net can be something other than segments, so the conversion is tested before
// the probe is asked for.
bool oDrawing::HasSimulationProbes() const
{
  const oSchematicBase* schematic = DrawChecks::SimulatedSchematic(*this);
  if (!schematic)
    return false;
  for (oAny* sheet : DrawChecks::EntriesOf(schematic->GetSheets()))
    for (oAny* net : DrawChecks::EntriesOf(sheet->ToSheet()->GetNets()))
      for (oAny* segment : DrawChecks::EntriesOf(net->ToNet()->GetChildren()))
        if (segment->ToSegment() && segment->ToSegment()->HasProbe())
          return true;
  return false;
}

// The counter goes up only for a sheet with a selected child, and the walk ends at the second such
// sheet. Selections on sheets 1 and 3 give true; several objects on one sheet give false.
bool oDrawing::HasSelectionOnSeveralSheets()
{
  const oSchematicBase* schematic = DrawChecks::SimulatedSchematic(*this);
  if (!schematic)
    return false;
  int sheets = 0;
  for (oAny* sheet : DrawChecks::EntriesOf(schematic->GetSheets()))
    if (IsObjectChildSelected(sheet) && ++sheets > 1)
      return true;
  return false;
}

// Names the parts with a digital source model whose source file is not set or cannot be found. The
// attribute is taken relative to the drawing's own folder, so moving the drawing without its
// source files makes those parts appear here.
QStringList oDrawing::GetPartsWithoutDigitalSource() const
{
  QStringList names;
  const oSchematicBase* schematic = DrawChecks::SimulatedSchematic(*this);
  if (!schematic)
    return names;
  const QString folder = GetDirectoryPart(m_filePath);
  for (oAny* entry : DrawChecks::EntriesOf(schematic->GetParts())) {
    const oPart* part = entry->ToPart();
    if (!part->IsDigitalSourceModel())
      continue;
    const QString file = part->GetAttribute(QStringLiteral("KELVO_DIGITAL_SOURCE_FILE"), false);
    if (file.isEmpty() || !QFileInfo::exists(folder + QLatin1Char('/') + file))
      names << part->GetName();
  }
  return names;
}

// The names are matched exactly, including case. A name that matches none of them falls through to
// the last return.
QString oDrawing::GetTextVariable(const QString& name, int* mode, bool option) const
{
  if (name == QLatin1String("DRAWING_NAME"))
    return GetName();
  if (name == QLatin1String("LAST_DATE_TIME")) {
    // A drawing with changes has no saved state to date.
    if (HasUnsavedChanges(this))
      return TR("not saved!");
    return DrawChecks::FileDateTime(m_filePath);
  }
  if (name == QLatin1String("PLOT_DATE_TIME"))
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  if (name == QLatin1String("ASSEMBLY_VARIANT"))
    return m_settings.currentVariant.isNull() ? QString("") : m_settings.currentVariant;
  return QString("");
}

// A schematic goes before a board. If the current schematic is wanted but there is none, the
// drawing's own schematic answers instead.
QStringList oDrawing::GetVariantNames(bool useCurrentSchematic) const
{
  if (oSchematic* schematic = GetSchematic()) {
    const oSchematicBase* base = useCurrentSchematic ? GetCurrentSchematicBase() : nullptr;
    return (base ? base : schematic)->GetVariantNames(false);
  }
  if (oBoard* board = GetBoard())
    return board->GetVariantNames();
  return QStringList();
}

// ---- Query filters ----

oQueryFilter* oDrawing::FindQueryFilter(const QString& name) const
{
  // Case does not count, so of two filters whose names differ only in case, the first in the list
  // is found.
  if (name.isEmpty())
    return nullptr;
  for (oAny* filter : DrawChecks::EntriesOf(m_queryFilters))
    if (filter->GetName().compare(name, Qt::CaseInsensitive) == 0)
      return filter->ToQueryFilter();
  return nullptr;
}

void oDrawing::AddQueryFilter(oQueryFilter* filter)
{
  if (filter)
    AddObject(filter, this, nullptr);
}

bool oDrawing::RemoveQueryFilter(oQueryFilter* filter)
{
  // The result is false only for null; for a given filter it says that the deletion was requested.
  if (!filter)
    return false;
  DeleteChild(filter);
  return true;
}

QStringList oDrawing::GetQueryFilterNames() const
{
  QStringList names;
  for (oAny* filter : DrawChecks::EntriesOf(m_queryFilters))
    names << filter->GetName();
  // This sort compares character codes, so capitals come before small letters: "Zero" stands
  // before "alpha". FindQueryFilter, in contrast, ignores case.
  std::sort(names.begin(), names.end());
  return names;
}

// ---- Undoable changes of the drawing's settings ----

void oDrawing::ChangeOwnSetting(const std::function<void()>& change)
{
  // The change is handed over as a function so that ModifyObject can run it as part of an undoable
  // modification. The redraw comes after it and so shows the new value. The setters below compare
  // first, so setting the same value again makes neither an undo entry nor a redraw.
  ModifyObject(this, change);
  DrawChecks::RefreshDisplay(m_window);
}

void oDrawing::SetAlwaysVectorFont(bool on)
{
  if (on != m_alwaysVectorFont)
    ChangeOwnSetting([this, on] { m_alwaysVectorFont = on; });
}

void oDrawing::SetKeepOldVectorFont(bool on)
{
  if (on != m_keepOldVectorFont)
    ChangeOwnSetting([this, on] { m_keepOldVectorFont = on; });
}

void oDrawing::SetVerticalText(int32_t value)
{
  if (value != m_verticalText)
    ChangeOwnSetting([this, value] { m_verticalText = value; });
}

void oDrawing::ChangeDesignRules(const cDesignRules& rules, bool addCopperLayers)
{
  // Rules without a difference, or a drawing without a board, leave the undo log alone. The
  // function below holds the rules by reference, so it has to run before this method returns;
  // LoadDesignRules passes a local object.
  if (!GetBoard() || !rules.Differs(*m_designRules))
    return;
  // The rules object is replaced, not changed: the undo log's copy of the drawing keeps
  // the old one and gets it back on undo.
  ChangeOwnSetting([this, &rules, addCopperLayers] {
    // The copy must be in place before SetDesignRules runs, otherwise the new values would go into
    // the object that the undo log's copy still refers to.
    m_designRules = std::make_shared<cDesignRules>(*m_designRules);
    SetDesignRules(rules, addCopperLayers);
  });
}

// The pointers in the list must not be null, since they are read without a test.
void oDrawing::ChangeNetClasses(const QVector<const cNetClass*>& classes)
{
  const cDesignRules& current = *m_designRules;
  // A different count settles the matter and keeps the loop from asking the current rules for an
  // index they do not have. Classes are compared by position, so the same two classes in swapped
  // order count as a change.
  bool same = classes.size() == current.GetNetClassCount();
  for (int i = 0; same && i < classes.size(); ++i) {
    const cNetClass& a = *classes.at(i);
    const cNetClass& b = *current.GetNetClassConst(i);
    same = a.GetNumber() == b.GetNumber() && a.GetName() == b.GetName() && a.GetWidth() == b.GetWidth() &&
           a.GetDrill() == b.GetDrill() && a.GetClearances() == b.GetClearances();
  }
  if (same)
    return;
  // Replaced like the whole rules, so that the undo log's copy keeps the old classes. A
  // copy would share its class objects with the old rules, so the new rules take
  // everything else from them around class objects of their own.
  ChangeOwnSetting([this, &classes] {
    // The new object is completed before it is assigned, because its owner and its other rules are
    // read from the old one, which m_designRules must still point to until then.
    auto replaced = std::make_shared<cDesignRules>(m_designRules->GetOwner());
    replaced->CopyRulesOnly(*m_designRules);
    replaced->SetNetClasses(classes);
    m_designRules = replaced;
  });
}

bool oDrawing::LoadDesignRules(const QString& path, bool addCopperLayers)
{
  // The file is read into a local object before the undo step opens, so a failed read leaves both
  // the drawing and the undo log as they were. True means that the file was read, even if its
  // rules equal the current ones.
  cDesignRules rules(this);
  if (!rules.ReadDruFile(path))
    return false;
  BeginUndoStep(TR("Design Rules"));
  ChangeDesignRules(rules, addCopperLayers);
  EndUndoStep(0);
  return true;
}

bool oDrawing::SetCurrentVariant(const QString& name, bool undoable, bool applyToParts, bool alsoPartner)
{
  // This drawing comes first, then the partner if asked for and present. A failure here ends the
  // loop before the partner is reached, while a failure in the partner comes after this drawing
  // was already switched.
  oDrawing* partner = alsoPartner ? GetPartner() : nullptr;
  for (oDrawing* drawing : {this, partner}) {
    if (!drawing)
      continue;
    // Undo brings the settings with the previous variant name back.
    if (undoable && drawing->m_settings.currentVariant != name)
      drawing->ModifyObject(drawing, [] {});
    // A root that is neither schematic nor board, or no root at all, is passed over and does not
    // count as a failure.
    oAny* root = drawing->GetRootObject();
    if (oSchematic* schematic = root ? root->ToSchematic() : nullptr) {
      if (!schematic->SetCurrentVariant(name, undoable, applyToParts))
        return false;
    } else if (oBoard* board = root ? root->ToBoard() : nullptr) {
      if (!board->SetCurrentVariant(name, undoable))
        return false;
    }
  }
  return true;
}

// ---- Services of the editor windows ----

void oDrawing::ResetCheckErrors()
{
  // The error handlers are single instances shared by the program, so this replaces or clears what
  // they held before.
  if (oSchematic* schematic = GetSchematic()) {
    cErcErrorHandler::Instance().SetApprovedErrors(schematic->GetApprovedErrors(), schematic);
  } else if (GetBoard()) {
    cDrcErrorHandler::Instance().ClearErrors(true);
  }
}

void oDrawing::DropCheckErrors()
{
  // The order of the two tests matters: errors are removed only for a board, and the window is
  // left alone if the removal reports false.
  if (!GetBoard() || !cDrcErrorHandler::Instance().RemoveErrorsOfDrawing(this))
    return;
  cDrawWindow* window = GetWindow();
  // The window may be showing another drawing by now; its error list is then not refreshed from
  // here.
  cEditorWindow* editor = window && window->GetDrawing() == this ? window->GetEditorWindow() : nullptr;
  cMenuErrors* errors = editor ? editor->GetErrorsWindow() : nullptr;
  if (errors && errors->isVisible())
    errors->Refresh(true, true);
}

void oDrawing::AnnounceAllObjects()
{
  oBoard* board = GetBoard();
  if (!board)
    return;
  // Observers are told about the elements first, then about the objects within the signals, and
  // last about the board's own children and groups.
  for (oAny* element : DrawChecks::EntriesOf(board->GetElements()))
    m_observers->NotifyInserted(element);
  // The signals themselves are not announced, only the objects in their child lists.
  for (oAny* signal : DrawChecks::EntriesOf(board->GetSignals()))
    for (cObjectList* list : signal->GetChildLists())
      for (oAny* object : DrawChecks::EntriesOf(*list))
        m_observers->NotifyInserted(object);
  for (const cObjectList* list : {&board->GetChildren(), &board->GetGroups()})
    for (oAny* object : DrawChecks::EntriesOf(*list))
      m_observers->NotifyInserted(object);
}
