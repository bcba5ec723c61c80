/*
 * Prepares schematic parts, or the library device set being edited, for SPICE simulation, and
 * shows them in a modal table where element types are chosen and models are mapped. Start, Click
 * and WordParameter find the object, PrepareAndOpen turns it or the selection into table rows, and
 * AfterParameters runs the dialog and cleans up when it is cancelled. The dialog writes choices
 * straight into the parts or the device set's pin mapping, then refills its table from them. The
 * command holds what both sides share: the row instances, the prefixes saved before a change, and
 * the undo step calls that bracket the edits.
 */
#include "commands/d_makespice.h"

#include "commands/spicepicking.h"
#include "commands/d_addspicemodel.h"
#include "controls/iconset.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_spicepinmapping.h"
#include "model/o_symbol.h"
#include "model/objecttypes.h"
#include "spice_simulation/spiceelements.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QSignalMapper>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace MakeSpice {

constexpr int InstancePick = 116;
const char* const FormContext = "cMakeSpiceDialog";
// TypeChanged and onItemChangedHelper recognise this entry by the text "Ground / Power" inside it,
// so the string shown in the combo box has to keep containing those words.
const char* const GroundItem = "Ground / Power Pin";

QString FormText(const char* text)
{
  return Translate(FormContext, text);
}

// The one symbol and pin of a one-gate, one-pin supply device; null otherwise.
const oSymbol* SupplySymbol(const oDevice* device, const oPin** pin)
{
  // The tests run from the device down to the symbol, so a null anywhere on the way ends in a null
  // result. The pin is written only on success; callers must test the returned symbol before they
  // use it.
  const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
  if (!set || device->GetPackage() || !device->IsSupplyDevice() || set->GetPinCount() != 1 ||
      set->GetGateCount() != 1)
    return nullptr;
  // The iterator takes a non-const list, hence the cast; the list is only read here.
  cObjectListIterator it(const_cast<cObjectList&>(set->GetGates()));
  const oGate* gate = it.Current() ? it.Current()->ToGate() : nullptr;
  const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
  const QList<oPin*> pins = symbol ? symbol->GetPins() : QList<oPin*>();
  if (pins.size() != 1)
    return nullptr;
  *pin = pins.first();
  return symbol;
}

void ShowNotGroundCapable()
{
  ShowError(TR("This part is not capable of conversion to a ground."));
}

bool HoldsGround(const QString& text)
{
  // A match anywhere in the name, in either case, is enough: "AGND" and "gnd1" both count.
  return text.contains(QLatin1String("GND"), Qt::CaseInsensitive);
}

// A part that may be turned into the ground: a supply of one pin with GND in a name.
bool IsGroundCandidate(const oDevice* device, const oPart* part)
{
  return device && device->IsGroundSupply(part);
}

int PinCount(const oInstance* instance)
{
  // A missing instance, gate or symbol gives 0, the same as a symbol without pins.
  // DropPinlessInstances relies on this to throw out all of these with one test.
  const oGate* gate = instance ? instance->GetGate() : nullptr;
  const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
  return symbol ? symbol->CountPins() : 0;
}

int GatesWithSymbols(const oDevice* device)
{
  // Gates without a symbol are not counted. GuessPrefix proposes the letter X for a part when the
  // result is above 1.
  const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
  int count = 0;
  if (set)
    for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* object = it.Current(); it.Next())
      if (object->ToGate() && object->ToGate()->GetSymbol())
        ++count;
  return count;
}

// The first form of an element letter that the table offers (never the code model A).
const tSpiceElementSyntax* OfferedForm(const QString& letter)
{
  if (letter.isEmpty() || letter == QLatin1String("A"))
    return nullptr;
  // The letter is looked up exactly as given, so a caller with text of unknown case must raise it
  // first, as GuessPrefix does for the stored device prefix. The result points into the table
  // itself and is not owned by the caller.
  const auto found = SpiceElementSyntaxTable.constFind(letter);
  return found == SpiceElementSyntaxTable.constEnd() || found->isEmpty() ? nullptr : &found->first();
}

// A copy of the device set's mapping (a new one when it has none), so that a change
// to it is undone by putting the old one back.
std::shared_ptr<oSpicePinMapping> CopyOfMapping(const oDeviceSet* set)
{
  auto copy = std::make_shared<oSpicePinMapping>();
  if (set && set->GetSpicePinMapping())
    copy->CopyFrom(set->GetSpicePinMapping());
  return copy;
}

} // namespace MakeSpice

bool IsNamedGroundSupply(const oDevice* device, const oPart* part)
{
  // Symbol and pin must both hold GND while the part's own name must not: with symbol and pin
  // "GND", a part "U$1" passes and a part "GND1" does not. Without a part the name test is
  // skipped. Parts that pass count as ground with no attribute set, so the rest of the code
  // neither asks for nor writes a prefix for them.
  const oPin* pin = nullptr;
  const oSymbol* symbol = MakeSpice::SupplySymbol(device, &pin);
  return symbol && MakeSpice::HoldsGround(symbol->GetName()) && MakeSpice::HoldsGround(pin->GetName()) &&
         !(part && MakeSpice::HoldsGround(part->GetName()));
}

// ---------------------------------------------------------------------------------
// The command.

cCmdMakeSpice::cCmdMakeSpice() = default;

cCmdMakeSpice::~cCmdMakeSpice()
{
  delete dialog.data();
}

void cCmdMakeSpice::BeginUndoStep()
{
  // Calls must be paired with EndUndoStep on every path out, early returns included. Each step
  // carries the command line text that Start stored.
  if (drawing)
    drawing->BeginUndoStep(undoDescription);
}

void cCmdMakeSpice::EndUndoStep()
{
  if (drawing)
    drawing->EndUndoStep();
}

oGate* cCmdMakeSpice::GetLibraryGate() const
{
  return singleObject ? singleObject->ToGate() : nullptr;
}

cCommand::eCommandState cCmdMakeSpice::Start()
{
  // The mode is fixed here for the whole run: a current device set in the drawing means library
  // mode, with one row for the set; otherwise the rows are part instances.
  drawing = GetDrawing();
  undoDescription = GetCommandLine(QString());
  deviceSet = drawing ? drawing->GetCurrentDeviceSet() : nullptr;
  libraryMode = deviceSet != nullptr;
  selectionCount = 0;
  SetPrompt(TR("Select a part to make it compatible for SPICE simulation."));
  if (SpicePicking::RefuseReadOnlyDocument(*this))
    return csFinished;
  if (!drawing)
    return csError;
  // Must come before the count. If only instances without pins were selected, the count is then 0
  // and the command waits for a click instead of opening on nothing.
  DropPinlessInstances();
  selectionCount = int32_t(drawing->GetSelectedObjects(otInstance).size());
  // The object is already known in both cases, so Click is called directly; the branches it takes
  // then do not look at the coordinates.
  if (libraryMode || selectionCount > 0)
    return Click(0, 0, 0);
  return csContinue;
}

void cCmdMakeSpice::DropPinlessInstances()
{
  if (!drawing)
    return;
  for (oAny* object : drawing->GetSelectedObjects(otInstance))
    if (MakeSpice::PinCount(object->ToInstance()) == 0)
      drawing->DeselectTree(object);
}

cCommand::eCommandState cCmdMakeSpice::Click(int32_t x, int32_t y, uint32_t flags)
{
  Q_UNUSED(flags);
  oAny* object = nullptr;
  if (libraryMode) {
    // The device set is the row: its last gate stands for it, whatever lies at the point.
    // Every gate is marked selected up its owner chain, so that the editor's views show the
    // whole device set as the thing being made ready.
    oAny* last = nullptr;
    // Ends as the outermost owner of the last gate. It is told of the change once, after the flags
    // of all gates and their owners are set.
    oAny* top = nullptr;
    BeginUndoStep();
    for (cObjectListIterator it(deviceSet->GetGates()); oAny* gate = it.Current(); it.Next()) {
      for (oAny* marked = gate; marked; marked = marked->Parent()) {
        marked->SetFlags(ofAllSelection);
        top = marked;
      }
      last = gate;
    }
    if (top)
      top->ChildSelectionChanged(true);
    EndUndoStep();
    object = last;
  } else if (selectionCount > 0) {
    const std::vector<oAny*> selected = drawing->GetSelectedObjects(otInstance);
    // One selected instance is enough here, because PrepareAndOpen reads the selection again and
    // makes a row of every instance in it.
    object = selected.empty() ? nullptr : selected.front();
  } else {
    oAny* pending = nullptr;
    object = PickObject(x, y, cLayerSet(), cLayerSet(), 0, MakeSpice::InstancePick, false, &pending);
  }
  if (!object)
    return csContinue;
  // A gate yields no instance, so in library mode pickedInstance becomes null and the gate itself
  // is passed on as the row object.
  pickedInstance = object->ToInstance();
  oAny* row = pickedInstance ? static_cast<oAny*>(pickedInstance) : static_cast<oAny*>(object->ToGate());
  if (!row)
    return csContinue;
  PrepareAndOpen(row);
  return AfterParameters();
}

cCommand::eCommandState cCmdMakeSpice::WordParameter(const QString& text)
{
  // This is the state handed back when no instance of that name is found.
  eCommandState state = csError;
  pickedInstance = SpicePicking::FindNamedInstance(*this, text, state);
  if (!pickedInstance)
    return state;
  PrepareAndOpen(pickedInstance);
  return AfterParameters();
}

bool cCmdMakeSpice::PrepareAndOpen(oAny* rowObject)
{
  if (!drawing)
    return false;
  // Decides between one row and many. With R1 and R2 selected, naming R3 sets singleObject and
  // gives one row for R3; naming R1 leaves singleObject alone, and while that is null both R1 and
  // R2 become rows.
  std::vector<oAny*> selected = drawing->GetSelectedObjects(otInstance);
  if (libraryMode || selected.empty()) {
    singleObject = rowObject;
  } else {
    oInstance* instance = rowObject ? rowObject->ToInstance() : nullptr;
    if (std::find(selected.begin(), selected.end(), instance) == selected.end())
      singleObject = instance;
  }
  rowInstances.clear();
  if (!libraryMode) {
    if (singleObject) {
      if (oInstance* instance = singleObject->ToInstance())
        rowInstances << instance;
    } else {
      for (oAny* object : selected)
        rowInstances << object->ToInstance();
    }
    BeginUndoStep();
    // The question is put at most once, at the first ground candidate, and the answer holds for
    // that part and those after it. With three GND supplies selected the user sees one message
    // box.
    bool asked = false;
    bool convert = false;
    for (oInstance* instance : rowInstances) {
      oPart* part = instance->GetPart();
      const oDevice* device = part ? part->GetDevice() : nullptr;
      if (!part)
        continue;
      if (!asked && MakeSpice::IsGroundCandidate(device, part)) {
        asked = true;
        convert = ShowMessage(mkInfo | mbYes | mbNo,
                              TR("Do you want to convert all parts including GND in the name to SPICE ground node 0?")) ==
                  mbYes;
      }
      // These parts already stand for node 0, so they are given no prefix.
      if (IsNamedGroundSupply(device, part))
        continue;
      if (!part->EnsureSpicePrefix(convert)) {
        // The step has to be closed before leaving. No dialog is opened on this path.
        EndUndoStep();
        return false;
      }
    }
    EndUndoStep();
    if (rowInstances.isEmpty()) {
      ShowError(TR("You must select at least one object to use this feature. "));
      return true;
    }
  } else if (!GetLibraryGate()) {
    return false;
  }
  // Filling the table already writes prefixes or a device set mapping, so opening the dialog needs
  // an undo step of its own.
  BeginUndoStep();
  OpenDialog();
  EndUndoStep();
  return true;
}

void cCmdMakeSpice::OpenDialog()
{
  // A dialog left from an earlier pass is deleted first, so the command has one at most. Init has
  // to precede Refresh, since it creates the model and widgets that Refresh updates. The second
  // pass also matters for the Done column: during the first, a row's state is worked out before
  // its prefix is saved and written.
  delete dialog.data();
  dialog = new cCmdMakeSpiceDialog(this, editorWindow);
  dialog->Init();
  dialog->Refresh();
}

cCommand::eCommandState cCmdMakeSpice::AfterParameters()
{
  if (!dialog)
    return csContinue;
  // A window shown without modality stays so while it is visible.
  dialog->hide();
  // DoneMapping closes the dialog with 1 and Escape closes it with 0; everything below handles the
  // second case.
  if (dialog->Execute(QPoint(-1, -1)))
    return csFinished;
  if (!libraryMode) {
    RestorePrefixes();
  } else if (deviceSet && !deviceSet->HasCompleteSpiceMapping()) {
    // Opening the dialog may have given the device set a mapping that holds little more than a
    // guessed letter. An incomplete mapping is removed on cancel, while a complete one stays.
    BeginUndoStep();
    deviceSet->SetSpicePinMapping(nullptr);
    EndUndoStep();
  }
  return csError;
}

void cCmdMakeSpice::RestorePrefixes()
{
  BeginUndoStep();
  // Handles the parts whose prefix the dialog recorded. The attribute is deleted where the part
  // has a mapping that is not a user map; a part with a user map, or with no mapping, keeps its
  // letter. Dropping the saved entry means a second call finds nothing left to do for that part.
  for (oInstance* instance : rowInstances) {
    oPart* part = instance->GetPart();
    if (!part || !savedPrefixes.contains(part))
      continue;
    const std::shared_ptr<oSpicePinMapping> mapping = part->GetSpicePinMapping();
    if (mapping && !mapping->IsUserMap() && !part->GetAttribute(QStringLiteral("SPICEPREFIX"), false).isEmpty())
      part->DeleteAttribute(QStringLiteral("SPICEPREFIX"));
    savedPrefixes.remove(part);
  }
  EndUndoStep();
  const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  if (!schematic)
    return;
  // The prefix belongs to the part, whose gates may be placed on several sheets, so the flags of
  // the instances on all sheets are brought up to date, not just those in the table.
  for (cObjectListIterator sheets(const_cast<cObjectList&>(schematic->GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetInstances()); oAny* entry = it.Current(); it.Next())
      entry->ToInstance()->UpdateSpiceFlags();
}

// ---------------------------------------------------------------------------------
// The form.

void Ui::cMakeSpiceDialog::setupUi(QWidget* form)
{
  using MakeSpice::FormText;
  form->setObjectName(QStringLiteral("cMakeSpiceDialog"));
  form->resize(775, 363);
  form->setMinimumSize(775, 363);
  form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  gridLayout = new QGridLayout(form);
  gridLayout->setObjectName(QStringLiteral("gridLayout"));
  gridLayout->setContentsMargins(0, 0, 0, 0);
  widget = new QWidget(form);
  widget->setObjectName(QStringLiteral("widget"));
  verticalLayout = new QVBoxLayout(widget);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setContentsMargins(8, 8, 8, 8);
  infoLabel = new QLabel(widget);
  infoLabel->setObjectName(QStringLiteral("infoLabel"));
  QFont font = infoLabel->font();
  font.setPointSize(14);
  infoLabel->setFont(font);
  infoLabel->setWordWrap(true);
  infoLabel->setText(FormText("Verify the spice types for all parts below, and map spice models to those parts not "
                              "already mapped.  The DONE column will show a green checkmark when all parts are "
                              "properly updated.  Click Done when you have mapped all parts in the table. "));
  verticalLayout->addWidget(infoLabel);
  mapTable = new QTableView(widget);
  mapTable->setObjectName(QStringLiteral("mapTable"));
  // Row numbers index the command's row instances and doneFlags and are stored in the combo boxes
  // and button mapping. Sorting would break that link.
  mapTable->setSortingEnabled(false);
  verticalLayout->addWidget(mapTable);
  auto* row = new QHBoxLayout();
  row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  doneBtn = new QPushButton(FormText("Done"), widget);
  doneBtn->setObjectName(QStringLiteral("doneBtn"));
  doneBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  doneBtn->setIconSize(QSize(16, 10));
  doneBtn->setAutoDefault(true);
  // As the default button, Done is also triggered by Enter.
  doneBtn->setDefault(true);
  row->addWidget(doneBtn);
  verticalLayout->addLayout(row);
  gridLayout->addWidget(widget, 0, 0);
}

// ---------------------------------------------------------------------------------
// The dialog.

cCmdMakeSpiceDialog::cCmdMakeSpiceDialog(cCmdMakeSpice* command, cEditorWindow* window)
  : cDialog(window, MakeSpice::FormText("Add Model"), DialogNoCancel | DialogNoOk, false),
    command(command),
    window(window)
{
}

int cCmdMakeSpiceDialog::TypeColumn() const
{
  // The two modes have different column layouts, four columns in the library and eight in a
  // schematic. Code that looks up the type or map widget must go through TypeColumn and MapColumn
  // rather than use a fixed number.
  return command->IsLibraryMode() ? LibraryColumnType : ColumnType;
}

int cCmdMakeSpiceDialog::MapColumn() const
{
  return command->IsLibraryMode() ? LibraryColumnMap : ColumnMap;
}

oInstance* cCmdMakeSpiceDialog::RowInstance(int row) const
{
  const QList<oInstance*>& rows = command->GetRowInstances();
  return row >= 0 && row < rows.size() ? rows[row] : nullptr;
}

QComboBox* cCmdMakeSpiceDialog::GetTypeCombo(int row) const
{
  // The view holds the widgets and no separate list is kept. The result is null before the model
  // exists and for a row that got no combo box, such as one whose instance has no part.
  return tableModel ? qobject_cast<QComboBox*>(form.mapTable->indexWidget(tableModel->index(row, TypeColumn())))
                    : nullptr;
}

QPushButton* cCmdMakeSpiceDialog::GetMapButton(int row) const
{
  return tableModel ? qobject_cast<QPushButton*>(form.mapTable->indexWidget(tableModel->index(row, MapColumn())))
                    : nullptr;
}

void cCmdMakeSpiceDialog::Init()
{
  form.setupUi(this);
  connect(form.doneBtn, &QPushButton::released, this, &cCmdMakeSpiceDialog::DoneMapping);
  installEventFilter(this);
  form.mapTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Stays false until the first fill is complete, so signals sent while the table is being built
  // are not taken for user input.
  filled = false;
  FillTable(true);
  show();
  setFocus();
  // Needs to follow show, because the widths are worked out from the table's actual width, and
  // FillTable, which resizes the columns to their contents.
  SetColumnWidths();
  form.mapTable->setFocus();
}

void cCmdMakeSpiceDialog::Refresh()
{
  // Updates the existing cells and widgets instead of rebuilding them. TypeChanged calls this from
  // within a combo box's own signal, so that combo box must survive the call.
  FillTable(false);
  show();
  setFocus();
  SetColumnWidths();
  form.mapTable->setFocus();
}

QStringList cCmdMakeSpiceDialog::BuildTypeList(const oDevice* device, const oPart* part, int pins) const
{
  QStringList types;
  const bool library = command->IsLibraryMode();
  if (!library) {
    const bool supply = IsNamedGroundSupply(device, part);
    // The ground entry has to come first, because GuessPrefix selects it by index 0. For a named
    // ground supply it is the sole choice.
    if (supply || MakeSpice::IsGroundCandidate(device, part))
      types << MakeSpice::FormText(MakeSpice::GroundItem);
    if (supply)
      return types;
  }
  for (auto it = SpiceElementSyntaxTable.constBegin(); it != SpiceElementSyntaxTable.constEnd(); ++it) {
    const tSpiceElementSyntax* form = MakeSpice::OfferedForm(it.key());
    if (!form)
      continue;
    // The count is that of the row's own gate symbol. A form with minPins 2 and maxPins 2 is left
    // out for a symbol with 3 pins; a maxPins of -1 switches off both limits. The library lists
    // the forms whatever the pin count.
    if (!library && form->maxPins != -1 && (pins < form->minPins || pins > form->maxPins))
      continue;
    // An entry for key R starts with "R: ". GuessPrefix searches for that start, while WritePrefix
    // and TypeChanged take the first character back as the prefix, so the three depend on this
    // format.
    types << it.key() + QStringLiteral(": ") + form->name;
  }
  return types;
}

void cCmdMakeSpiceDialog::SetCell(int row, int column, const QString& text, int role)
{
  QStandardItem* item = tableModel->item(row, column);
  if (!item) {
    item = new QStandardItem();
    tableModel->setItem(row, column, item);
  }
  // Equal text is not written again, which spares needless itemChanged signals. The validity test
  // covers a new cell: its missing data also reads as an empty string, so an empty text would
  // otherwise never be stored.
  if (item->data(role).toString() != text || !item->data(role).isValid())
    item->setData(text, role);
}

void cCmdMakeSpiceDialog::UpdateDoneCell(int row, oPart* part, const oDevice* device)
{
  bool done = false;
  if (command->IsLibraryMode()) {
    done = command->GetDeviceSet() && command->GetDeviceSet()->HasCompleteSpiceMapping();
  } else if (part) {
    const bool ground = part->IsSpiceGround() || IsNamedGroundSupply(device, part);
    const oDeviceSet* set = part->GetDeviceSet();
    const bool mapped = part->HasOwnSpicePinMapping() || (set && set->HasCompleteSpiceMapping());
    // A part is pending while its prefix differs from the saved one. With "" saved and "R" now set
    // the row is not done, even if a mapping exists, until a successful MAP drops the saved value.
    const bool changed = command->HasSavedPrefix(part) &&
                         command->GetSavedPrefix(part) != part->GetAttribute(QStringLiteral("SPICEPREFIX"), false);
    done = ground || (mapped && !changed);
  }
  doneFlags[row] = done;
  QStandardItem* item = tableModel->item(row, ColumnDone);
  if (!item) {
    item = new QStandardItem();
    tableModel->setItem(row, ColumnDone, item);
  }
  const QIcon& icon = done ? SvgIcons::Ok : SvgIcons::Modified;
  // QIcon has no equality operator, so the cache keys tell whether the icon is already the right
  // one.
  if (item->icon().cacheKey() != icon.cacheKey())
    item->setIcon(icon);
  if (item->textAlignment() != Qt::AlignHCenter)
    item->setTextAlignment(Qt::AlignHCenter);
}

void cCmdMakeSpiceDialog::GuessPrefix(int row, QComboBox* combo, oPart* part, const oDevice* device, bool groundRow)
{
  Q_UNUSED(row);
  QString shown;
  if (command->IsLibraryMode()) {
    oDeviceSet* set = command->GetDeviceSet();
    const QString mappingPrefix = set && set->GetSpicePinMapping() ? set->GetSpicePinMapping()->GetSpicePrefix()
                                                                    : QString();
    // The mapping's own letter wins. Failing that, the device prefix is used if the table offers a
    // form for it, otherwise the letter the combo box shows; the result is stored in a changed
    // copy of the mapping, so the next fill takes the first branch.
    if (!mappingPrefix.isEmpty()) {
      shown = mappingPrefix;
    } else if (set) {
      const QString stored = GetDevicePrefix(set);
      shown = MakeSpice::OfferedForm(stored.toUpper()) ? stored : combo->currentText().left(1);
      auto mapping = MakeSpice::CopyOfMapping(set);
      mapping->SetSpicePrefix(shown);
      set->SetSpicePinMapping(mapping);
    }
  } else if (groundRow) {
    combo->setCurrentIndex(0);
  } else if (part) {
    // An existing attribute wins. Without one, a device with several drawn gates gets X, and other
    // parts get the first letter of their name, so "R12" proposes R.
    shown = part->GetAttribute(QStringLiteral("SPICEPREFIX"), false);
    if (shown.isEmpty())
      shown = MakeSpice::GatesWithSymbols(device) > 1 ? QStringLiteral("X") : part->GetName().left(1);
  }
  if (shown.isEmpty())
    return;
  // If no entry starts with this text, the combo box keeps its current choice, and for a part
  // WritePrefix then stores that choice's letter.
  const QString start = shown.toUpper() + QStringLiteral(": ");
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i).startsWith(start)) {
      combo->setCurrentIndex(i);
      break;
    }
}

void cCmdMakeSpiceDialog::WritePrefix(oPart* part, QComboBox* combo)
{
  const QString current = part->GetAttribute(QStringLiteral("SPICEPREFIX"), false);
  // The old value must be recorded before the attribute is overwritten, and only the first time,
  // so that later refills do not replace it with a letter the dialog wrote itself.
  if (!command->HasSavedPrefix(part))
    command->SavePrefix(part, current);
  const QString letter = combo->currentText().left(1);
  if (current != letter)
    part->SetAttribute(QStringLiteral("SPICEPREFIX"), letter);
}

void cCmdMakeSpiceDialog::DropSavedPrefix(oPart* part)
{
  // Used when a part becomes ground, which needs no prefix. With the saved entry gone as well,
  // RestorePrefixes passes the part over on cancel.
  if (!part->GetAttribute(QStringLiteral("SPICEPREFIX"), false).isEmpty())
    part->DeleteAttribute(QStringLiteral("SPICEPREFIX"));
  command->DropSavedPrefix(part);
}

void cCmdMakeSpiceDialog::FillTable(bool first)
{
  const bool library = command->IsLibraryMode();
  const int rows = library ? 1 : command->GetRowInstances().size();
  // Blocks TypeChanged and onItemChanged while cells and combo boxes are set from code. Without
  // it, a refill would be taken for user edits and start further refills.
  filling = true;
  if (first) {
    doneFlags = QVector<bool>(rows, false);
    delete tableModel;
    tableModel = new QStandardItemModel(rows, library ? 4 : 8, this);
    form.mapTable->setModel(tableModel);
    delete mapper;
    mapper = new QSignalMapper(this);
  }
  for (int r = 0; r < rows; ++r) {
    oInstance* instance = library ? nullptr : RowInstance(r);
    oPart* part = instance ? instance->GetPart() : nullptr;
    const oDevice* device = part ? part->GetDevice() : nullptr;
    if (!library && !part)
      continue;
    QComboBox* combo = first ? nullptr : GetTypeCombo(r);
    if (first) {
      combo = new QComboBox();
      combo->addItems(BuildTypeList(device, part, MakeSpice::PinCount(instance)));
      doneFlags[r] = false;
    }
    UpdateDoneCell(r, part, device);

    QString model, prefix;
    if (library) {
      const oDeviceSet* set = command->GetDeviceSet();
      if (set && set->GetSpicePinMapping()) {
        model = set->GetSpicePinMapping()->GetModelName();
        prefix = set->GetSpicePinMapping()->GetSpicePrefix();
      }
    } else {
      model = part->GetAttribute(QStringLiteral("SPICEMODEL"), false);
      prefix = part->GetAttribute(QStringLiteral("SPICEPREFIX"), false);
    }
    const bool groundRow = !library && (part->IsSpiceGround() || IsNamedGroundSupply(device, part));
    if (!library) {
      SetCell(r, ColumnGate, instance->GetGate() ? instance->GetGate()->GetName() : QString(), Qt::DisplayRole);
      SetCell(r, ColumnPart, part->GetName(), Qt::DisplayRole);
      SetCell(r, ColumnValue, part->GetValue(), Qt::EditRole);
      // A ground row has no element form to take a unit from, so its Unit cell is left as it is.
      if (!groundRow) {
        const tSpiceElementSyntax* form = MakeSpice::OfferedForm(prefix);
        SetCell(r, ColumnUnit, form ? form->unit : QString(), Qt::DisplayRole);
      }
    }
    if (first)
      form.mapTable->setIndexWidget(tableModel->index(r, TypeColumn()), combo);
    GuessPrefix(r, combo, part, device, groundRow);
    if (!library && !groundRow)
      WritePrefix(part, combo);
    // Connected after GuessPrefix has set the starting entry, so that choice sends no change. The
    // "row" property is how TypeChanged finds the part again.
    if (first) {
      combo->setProperty("row", r);
      combo->setProperty("col", TypeColumn());
      connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
              [this, combo](int index) { TypeChanged(combo, combo->itemText(index)); });
    }
    SetCell(r, library ? LibraryColumnModel : ColumnModel, model, Qt::DisplayRole);
    if (first) {
      auto* button = new QPushButton(MakeSpice::FormText("MAP"));
      button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
      form.mapTable->setIndexWidget(tableModel->index(r, MapColumn()), button);
      // The mapper turns a click on any MAP button into its row number, which onButtonPushed
      // receives.
      mapper->setMapping(button, r);
      connect(button, &QPushButton::clicked, mapper, QOverload<>::of(&QSignalMapper::map));
    }
  }
  if (first) {
    connect(mapper, &QSignalMapper::mappedInt, this, &cCmdMakeSpiceDialog::onButtonPushed);
    connect(tableModel, &QStandardItemModel::itemChanged, this, &cCmdMakeSpiceDialog::onItemChanged);
    tableModel->setHorizontalHeaderLabels(
      library ? QStringList{"Done", "Spice Type", "Model", "Map"}
              : QStringList{"Done", "Part", "Gate", "Spice Type", "Value", "Unit", "Model", "Map"});
  }
  form.mapTable->show();
  form.mapTable->resizeColumnsToContents();
  filling = false;
  if (first)
    filled = true;
}

void cCmdMakeSpiceDialog::SetColumnWidths()
{
  const int width = form.mapTable->width();
  const int tenth = width / 10;
  QTableView* table = form.mapTable;
  table->setColumnWidth(0, 40);
  if (command->IsLibraryMode()) {
    table->setColumnWidth(LibraryColumnType, width / 2);
    table->setColumnWidth(LibraryColumnModel, width / 2);
    table->setColumnWidth(LibraryColumnMap, tenth);
  } else {
    for (int column : {ColumnPart, ColumnGate, ColumnValue, ColumnUnit, ColumnModel, ColumnMap})
      table->setColumnWidth(column, tenth);
    // For a width of 800, six columns take 80 each and Type gets 800 - 480 - 50 = 270, with the 50
    // covering the 40 of Done and a margin of 10. The stretch mode set below then lets Type take
    // up whatever space is left.
    table->setColumnWidth(ColumnType, width - 6 * tenth - 50);
  }
  table->horizontalHeader()->setSectionResizeMode(TypeColumn(), QHeaderView::Stretch);
}

void cCmdMakeSpiceDialog::onDeviceTypeChanged(const QString& Selection)
{
  TypeChanged(qobject_cast<QComboBox*>(sender()), Selection);
}

void cCmdMakeSpiceDialog::TypeChanged(QComboBox* combo, const QString& Selection)
{
  // Lets through only choices made after the first fill and outside a refill.
  if (!filled || filling || !combo)
    return;
  const int row = combo->property("row").toInt();
  const QString letter = Selection.left(1);
  command->BeginUndoStep();
  if (command->IsLibraryMode()) {
    if (oDeviceSet* set = command->GetDeviceSet()) {
      auto mapping = MakeSpice::CopyOfMapping(set);
      mapping->SetSpicePrefix(letter);
      set->SetSpicePinMapping(mapping);
    }
    if (window && window->GetDrawWindow())
      window->GetDrawWindow()->Redraw(false);
  } else if (oInstance* instance = RowInstance(row); instance && instance->GetPart()) {
    oPart* part = instance->GetPart();
    const oDevice* device = part->GetDevice();
    if (!Selection.contains(QLatin1String("Ground / Power"))) {
      // The ground mark must go before a prefix is set, or the part would still count as ground
      // and its row would stay done.
      if (part->IsSpiceGround())
        part->DeleteAttribute(QStringLiteral("SPICEGROUND"));
      if (!IsNamedGroundSupply(device, part)) {
        // A row that was ground has no saved prefix, because FillTable does not call WritePrefix
        // for ground rows. The value is recorded here before the new letter replaces it.
        if (!command->HasSavedPrefix(part))
          command->SavePrefix(part, part->GetAttribute(QStringLiteral("SPICEPREFIX"), false));
        part->SetAttribute(QStringLiteral("SPICEPREFIX"), letter);
      }
    } else if (MakeSpice::IsGroundCandidate(device, part) || part->IsSpiceGround()) {
      part->MakeSpiceGround();
      DropSavedPrefix(part);
    } else if (IsNamedGroundSupply(device, part)) {
      DropSavedPrefix(part);
    } else {
      MakeSpice::ShowNotGroundCapable();
    }
  }
  // Inside the undo step because the refill can itself write a prefix. After a refused ground
  // choice it also sets the combo box back to the entry that matches the part's stored prefix.
  Refresh();
  command->EndUndoStep();
}

void cCmdMakeSpiceDialog::onItemChanged(QStandardItem* Item)
{
  if (!filled || filling || !Item)
    return;
  onItemChangedHelper(Item, Item->index());
}

void cCmdMakeSpiceDialog::onButtonPushed(int Index)
{
  if (!filled || !tableModel)
    return;
  // The column of this index is what lets onItemChangedHelper tell a pushed button from an edited
  // cell.
  const QModelIndex index = tableModel->index(Index, MapColumn());
  onItemChangedHelper(tableModel->itemFromIndex(index), index);
}

bool cCmdMakeSpiceDialog::RunMapToModel(oAny* object)
{
  if (!window || !object)
    return false;
  // Runs the mapping command directly on the given object instead of through the command line.
  // Link has to come first, as it hands over the window, queue and command entry. Any end state
  // other than csError counts as success.
  cCmdAddSpiceModel map;
  map.Link(window, window->GetDrawWindow(), &window->GetQueue(), FindCommandByCode(cmdMaptomodel));
  cCommand::eCommandState state = map.ChooseObject(window, object);
  if (state != cCommand::csError)
    state = map.AfterParameters();
  return state != cCommand::csError;
}

void cCmdMakeSpiceDialog::onItemChangedHelper(QStandardItem* Item, QModelIndex Index)
{
  if (!filled || !Index.isValid())
    return;
  const int row = Index.row();
  QComboBox* combo = GetTypeCombo(row);
  command->BeginUndoStep();
  const bool library = command->IsLibraryMode();
  oInstance* instance = library ? nullptr : RowInstance(row);
  oPart* part = instance ? instance->GetPart() : nullptr;
  const oDevice* device = part ? part->GetDevice() : nullptr;
  if (part && Index.column() == ColumnValue && Item)
    part->ChangeValue(Item->text());
  // Shows the new value and also discards edits to cells that merely display data: text typed over
  // a part name is replaced by the part's real name.
  Refresh();
  if (!library && part && Index.column() == ColumnMap) {
    if (combo && combo->currentText().contains(QLatin1String("Ground / Power"))) {
      if (MakeSpice::IsGroundCandidate(device, part) || part->IsSpiceGround()) {
        if (!IsNamedGroundSupply(device, part))
          part->MakeSpiceGround();
      } else if (!IsNamedGroundSupply(device, part)) {
        MakeSpice::ShowNotGroundCapable();
      }
    } else if (RunMapToModel(instance)) {
      // Accepts the current letter as the new baseline. With "" saved and "R" set, dropping the
      // entry lets the Refresh below mark the mapped part done, after which WritePrefix saves "R"
      // for later comparisons.
      command->DropSavedPrefix(part);
    }
    Refresh();
  } else if (library && Index.column() == LibraryColumnMap) {
    // The result is not needed, since the Done state follows from whether the device set's mapping
    // is complete.
    RunMapToModel(command->GetLibraryGate());
    Refresh();
  }
  command->EndUndoStep();
}

bool cCmdMakeSpiceDialog::CheckAllMapped()
{
  // In the library the one row is the device set, whose mapping needs no prefix check.
  for (oInstance* instance : command->IsLibraryMode() ? QList<oInstance*>() : command->GetRowInstances()) {
    oPart* part = instance->GetPart();
    if (!part)
      continue;
    // The named ground supply stands for the ground without any prefix.
    if (!IsNamedGroundSupply(part->GetDevice(), part) && !part->CheckSpicePrefix())
      return false;
  }
  // An empty table counts as not mapped. The flags are those of the last FillTable, so whatever
  // changes a part must refresh the table for this test to see it.
  bool all = !doneFlags.isEmpty();
  for (bool done : doneFlags)
    all = all && done;
  if (!all)
    ShowError(TR("All devices need to be mapped to a native device, model card, or SPICE model."));
  return all;
}

void cCmdMakeSpiceDialog::DoneMapping()
{
  if (CheckAllMapped())
    done(1);
}

bool cCmdMakeSpiceDialog::eventFilter(QObject* object, QEvent* event)
{
  if (object == this && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Closing with 0 makes Execute report a cancel, so AfterParameters runs its cleanup. The event
    // is consumed here and does not reach the base class.
    done(0);
    return true;
  }
  return cDialog::eventFilter(object, event);
}
