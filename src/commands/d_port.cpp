/*
 * Adds and deletes ports of a module and changes their direction, driven by clicks on a module
 * instance or by typed parameters. With m_instance set, a preview port follows the mouse along the
 * instance's sides until PlaceAttached adds it to the module; with only m_module set, a port is
 * placed by coordinates. Both ways share SetPortName, and an empty name makes PlaceAttached open
 * the net chooser. The instance merely borrows the preview, so it has to let go of it before the
 * port is deleted or handed to the module.
 */
#include "commands/d_port.h"

#include "commands/d_net.h"
#include "commands/undo.h"
#include "dialogs/widgets/treewidget.h"
#include "dialogs/widgets/treewidgetitemalnum.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/busnames.h"
#include "geometry/geomutils.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "settings.h"
#include "texttools.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace PortCommand {

// Pin directions 0 to 7 are port directions; supply (8) is not.
constexpr int FirstNonPortDirection = 8;
constexpr int DirectionIo = 3;

QString InstancePrompt()
{
  return TR("Left-click (or type name) to select module instance");
}

// The names a port can stand for: every net of the module's sheets, and every bus
// without alias whose name is a single member term.
QStringList CollectNetNames(const oModule* module)
{
  // A set, so a net found on several sheets is offered once. Its order is arbitrary; the chooser
  // sorts the names.
  QSet<QString> names;
  if (!module)
    return {};
  for (cObjectListIterator sheets(const_cast<cObjectList&>(module->GetSheets())); oAny* object = sheets.Current();
       sheets.Next()) {
    oSheet* sheet = object->ToSheet();
    if (!sheet)
      continue;
    for (cObjectListIterator nets(sheet->GetNets()); oAny* net = nets.Current(); nets.Next())
      names.insert(net->GetName());
    for (cObjectListIterator busses(sheet->GetBusses()); oAny* entry = busses.Current(); busses.Next()) {
      const oBus* bus = entry->ToBus();
      if (!bus || !bus->GetAlias().isEmpty())
        continue;
      cBusName parsed(bus->GetName());
      if (parsed.Parse() && parsed.GetMembers().size() == 1)
        names.insert(bus->GetName());
    }
  }
  return names.values();
}

} // namespace PortCommand

// ---------------------------------------------------------------------------------
// The net chooser

cMenuSelectNet::cMenuSelectNet(QWidget* parent, const oModule* module) : cSelect(parent, TR("Select"))
{
  cTreeWidget* tree = GetTree();
  tree->setHeaderLabels({TR("Net or bus of module: %1").arg(module ? module->GetName() : QString())});
  tree->setSortingEnabled(false);
  for (const QString& name : PortCommand::CollectNetNames(module)) {
    auto* item = new cTreeWidgetItemAlnum(tree, name);
    // Names that already have a port stay visible but can't be chosen. Without a module the name
    // list is empty, so this line is not reached with a null pointer.
    if (module->FindPort(name))
      item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  }
  tree->sortItems(0, Qt::AscendingOrder);
  tree->setSortingEnabled(true);
  tree->setCurrentItem(nullptr);
  tree->clearSelection();
  tree->setFocus();

  auto* grid = new QGridLayout;
  m_newEdit = new QLineEdit(this);
  m_newEdit->setValidator(cObjectNameValidator::Instance());
  auto* label = new QLabel(TR("&New:"), this);
  label->setBuddy(m_newEdit);
  grid->addWidget(label, 0, 0);
  grid->addWidget(m_newEdit, 0, 1);
  GetContentLayout()->addLayout(grid);
  connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { SelectionChanged(current); });
  // textEdited fires for the user's typing only. With textChanged, the clear() in SelectionChanged
  // would trigger TextEdited and wipe the selection just made.
  connect(m_newEdit, &QLineEdit::textEdited, this, &cMenuSelectNet::TextEdited);
  SetDialogName(QStringLiteral("SelectNet"), QSize());
}

void cMenuSelectNet::SelectionChanged(QTreeWidgetItem* current)
{
  // TextEdited sets the current item to null and so lands here too; clearing the edit in that case
  // would remove what the user is typing.
  if (current)
    m_newEdit->clear();
}

void cMenuSelectNet::TextEdited()
{
  GetTree()->clearSelection();
  GetTree()->setCurrentItem(nullptr);
}

QString cMenuSelectNet::GetNetName() const
{
  // Typed text wins over the list. An invalid name gives an empty result, on which PlaceAttached
  // opens the chooser again.
  const QString typed = m_newEdit->text().trimmed();
  if (typed.isEmpty()) {
    const QTreeWidgetItem* item = GetTree()->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
  }
  if (!IsValidObjectName(typed, TR("net or bus name"), nullptr, ncmNoColon))
    return QString("");
  return ToUpperAscii(typed);
}

void cMenuSelectNet::done(int result)
{
  // Confirming with neither text nor selection warns and keeps the dialog open; cancelling passes
  // straight through.
  const QTreeWidgetItem* item = GetTree()->currentItem();
  if (result == Accepted && m_newEdit->text().trimmed().isEmpty() && !(item && item->isSelected())) {
    ShowMessage(mkWarning | mbOk, TR("No net name specified.\nPlease select a net or enter a new name."));
    return;
  }
  cSelect::done(result);
}

// ---------------------------------------------------------------------------------
// The command

cCmdPort::cCmdPort() = default;

cCmdPort::~cCmdPort()
{
  if (m_instance)
    m_instance->SetPreviewPort(nullptr);
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  delete m_preview;
}

int cCmdPort::GetPortDirection() const
{
  // The setting is shared with pins and may hold a value no port can have: 0 to 7 pass, while 8 or
  // a negative value becomes 3.
  const oDrawing* drawing = GetDrawing();
  const int direction = drawing ? drawing->GetSettings().pinDirection : PortCommand::DirectionIo;
  return direction >= 0 && direction < PortCommand::FirstNonPortDirection ? direction : PortCommand::DirectionIo;
}

cCommand::eCommandState cCmdPort::Start()
{
  m_portName.clear();
  m_instance = nullptr;
  m_module = nullptr;
  m_directionGiven = false;
  oDrawing* drawing = GetDrawing();
  if (drawing) {
    drawing->GetSettings().rotation = cRotation();
    if (drawing->GetSettings().pinDirection >= PortCommand::FirstNonPortDirection)
      drawing->GetSettings().pinDirection = PortCommand::DirectionIo;
  }
  if (!EditShownSheet(editorWindow, drawing))
    return Error(TR("The Port command can only be used in a schematic!"));
  ResetToInstanceSelection();
  QueueEvent(evParameterChanged);
  return csContinue;
}

void cCmdPort::ResetToInstanceSelection()
{
  // The instance lets go of the preview and is redrawn before the preview is deleted below.
  // m_portName keeps its value here; choosing the next module clears it.
  if (m_instance) {
    m_instance->SetPreviewPort(nullptr);
    m_instance->Redraw(IdentityTransformation, nullptr);
  }
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  delete m_preview;
  m_preview = nullptr;
  m_instance = nullptr;
  m_module = nullptr;
  SetPrompt(PortCommand::InstancePrompt());
}

void cCmdPort::PreparePort()
{
  if (!m_module)
    return;
  // An existing preview is reused. After a placement m_preview is null, because the port now
  // belongs to the module, and a new one is made.
  if (!m_preview)
    m_preview = new oPort(m_module);
  m_preview->SetName(m_portName);
  m_preview->SetDirection(GetPortDirection());
}

void cCmdPort::SetPortName(const QString& name)
{
  m_portName = name;
  // With a module but no instance there is nothing to show, so just the name is kept;
  // PlaceAttached creates the port later.
  if (!m_instance)
    return;
  PreparePort();
  m_instance->SetPreviewPort(m_preview);
  int32_t x = 0, y = 0;
  m_instance->GetCenter(x, y);
  SetCurrentObject(m_instance, x, y, m_instance->GetRotation(), true, 0, true);
  SetPrompt(TR("Left-click to place port"));
}

void cCmdPort::ChooseInstance(oModInst* instance, oModule* module)
{
  // Both members must be set before SetPortName, which returns early without an instance and can
  // make no preview without a module.
  m_instance = instance;
  m_module = module;
  SetPortName(QString());
}

cCommand::eCommandState cCmdPort::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return Error(QString());
  // Direction words are tested first, so a port with such a name has to be given in quotes.
  if (SetPinDirection(drawing->GetSettings(), text)) {
    m_directionGiven = true;
    if (m_preview)
      m_preview->SetDirection(GetPortDirection());
    QueueEvent(evParameterChanged);
    return csContinue;
  }
  // DELETE acts as a keyword only once a module and a port name are known, as in M1 CLK DELETE;
  // before that it is taken as a name.
  if (text.compare(QLatin1String("DELETE"), Qt::CaseInsensitive) == 0 && m_module && !m_portName.isEmpty()) {
    oPort* port = m_module->FindPort(m_portName);
    if (!port)
      return Error(TR("Port Delete: '%1' does not exist!\n").arg(m_portName));
    drawing->BeginUndoStep(GetCommandLine(QString()));
    m_module->DeleteChild(port);
    drawing->EndUndoStep();
    ResetToInstanceSelection();
    return csFinished;
  }
  return NameParameter(text);
}

cCommand::eCommandState cCmdPort::QuotedParameter(const QString& text)
{
  return NameParameter(text);
}

cCommand::eCommandState cCmdPort::NameParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return Error(QString());
  // The first name selects the module, later ones name ports. A module wins over an instance of
  // the same name on the sheet and leaves m_instance null.
  if (!m_module) {
    const QString name = ToUpperAscii(text);
    if (oModule* module = FindModuleForward(drawing->GetSchematic(), name)) {
      m_module = module;
      m_instance = nullptr;
      SetPortName(QString());
      return csContinue;
    }
    oModInst* instance = sheet->FindModInst(name);
    if (!instance || !instance->GetModule())
      return Error(TR("Module (instance) '%1' does not exist!").arg(name));
    ChooseInstance(instance, instance->GetModule());
    return csContinue;
  }
  if (!oPort::IsValidPortName(text))
    return Error(TR("Invalid port name: '%1'").arg(text));
  SetPortName(ToUpperAscii(text));
  return csContinue;
}

cCommand::eCommandState cCmdPort::AfterParameters()
{
  // A module chosen by its own name gives the mouse no instance to work on. The command still ends
  // normally if a port was placed and no name is left over, since PlaceAttached clears the name
  // after each success.
  if (!m_module || m_instance)
    return csContinue;
  if (m_placed > 0 && m_portName.isEmpty())
    return csFinished;
  return Error(TR("In the interactive mode a module instance has to be selected first!"));
}

cCommand::eCommandState cCmdPort::Click(int32_t x, int32_t y, uint32_t flags)
{
  if (m_module && !m_instance && !m_portName.isEmpty())
    return PlaceAttached(x, y, flags, DefaultRotation);
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
  // With a module chosen, the click has to hit a segment or a direct child of one, whose net or
  // bus then names the port. Clicking another instance here beeps instead of switching to it.
  if (picked && m_module) {
    oAny* owner = picked->Parent();
    const oSegment* segment = picked->ToSegment() ? picked->ToSegment() : owner ? owner->ToSegment() : nullptr;
    const oAny* wiring = segment ? segment->Parent() : nullptr;
    if (wiring && (wiring->ToNet() || wiring->ToBus())) {
      SetPortName(wiring->GetName());
      return csContinue;
    }
  } else if (picked && picked->ToModInst() && picked->ToModInst()->GetModule()) {
    ChooseInstance(picked->ToModInst(), picked->ToModInst()->GetModule());
    return csContinue;
  }
  Beep();
  Error(QString());
  return csContinue;
}

cCommand::eCommandState cCmdPort::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !m_module)
    return csContinue;
  // The chooser returns until it delivers a usable name; cancelling it gives up the instance as
  // well.
  while (m_portName.isEmpty()) {
    cMenuSelectNet chooser(editorWindow, m_module);
    if (!chooser.Execute()) {
      ResetToInstanceSelection();
      return csContinue;
    }
    const QString name = chooser.GetNetName();
    if (!name.isEmpty())
      SetPortName(name);
  }
  if (m_module->FindPort(m_portName))
    return Error(TR("A Port for '%1' already exists in module '%2'!").arg(m_portName, m_module->GetName()));
  drawing->BeginUndoStep(GetCommandLine(QString()));
  if (m_instance)
    m_instance->SetPreviewPort(nullptr);
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  PreparePort();
  int side = 0;
  int32_t position = 0;
  FindPortPlace(x, y, side, position);
  // On a taken place the undo step is closed with no port added, and SetPortName brings back the
  // preview and the attachment released above.
  if (oPort* taken = m_module->FindPortAt(side, position)) {
    drawing->EndUndoStep();
    const QString message = TR("Can't place port %1 on port %2!").arg(m_portName, taken->GetName());
    Error(message);
    SetPortName(m_portName);
    return csContinue;
  }
  m_preview->AssignPlacement(side, position);
  m_module->Add(m_preview);
  // The module owns the port from here on; with the pointer kept, the destructor would delete it
  // too.
  m_preview = nullptr;
  m_module->NotifyInstances(m_module);
  ++m_placed;
  drawing->EndUndoStep();
  if (m_instance)
    m_instance->Redraw(IdentityTransformation, nullptr);
  // With an instance, the empty name sets up a fresh preview, so one selection serves several
  // placements.
  SetPortName(QString());
  return csContinue;
}

void cCmdPort::FindPortPlace(int32_t x, int32_t y, int& side, int32_t& position) const
{
  // A turned or mirrored instance has the point turned back first.
  if (m_instance) {
    // The inverse of the instance's placement brings the point into module coordinates, with the
    // centre at 0,0. Without an instance the point is taken to be in those coordinates already.
    int32_t cx = 0, cy = 0;
    m_instance->GetCenter(cx, cy);
    cTransformation back(m_instance->GetRotation(), cx, cy);
    back.Invert();
    back.TransformPoint(x, y);
  }
  // A module of 2000 by 1000 gives a box from -1000,-500 to 1000,500.
  const int32_t halfWidth = m_module->GetDx() / 2, halfHeight = m_module->GetDy() / 2;
  GetNearestBoxSide(x, y, -halfWidth, -halfHeight, halfWidth, halfHeight, side, position);
}

bool cCmdPort::RawMouseMove(tPoint point, uint32_t modifiers)
{
  if (!m_instance || !m_module || !m_preview || m_instance->GetPreviewPort() != m_preview)
    return false;
  const tPoint snapped = SnapPoint(point.x, point.y, modifiers, snapGrid);
  int side = 0;
  int32_t position = 0;
  FindPortPlace(snapped.x, snapped.y, side, position);
  // The instance is redrawn before and after the move, for the old and the new place of the
  // preview. Mouse moves that leave side and position unchanged cost no redraw.
  if (side != m_preview->GetSide() || position != m_preview->GetCoord()) {
    m_instance->Redraw(IdentityTransformation, nullptr);
    m_preview->AssignPlacement(side, position);
    m_instance->Redraw(IdentityTransformation, nullptr);
  }
  return false;
}

cCommand::eCommandState cCmdPort::RightClick(int32_t, int32_t, uint32_t)
{
  // Ports keep the orientation of their side.
  Beep();
  return csContinue;
}

void cCmdPort::Reset(bool first, bool discard)
{
  if (first && discard)
    ResetToInstanceSelection();
}

void cCmdPort::Finish()
{
  oDrawing* drawing = GetDrawing();
  // Serves a command that names a module, an existing port and a direction, and gives that port
  // the direction. After a placement the name is empty, so a port just added is left alone.
  if (!drawing || !m_module || m_instance || m_portName.isEmpty() || !m_directionGiven)
    return;
  oPort* port = m_module->FindPort(m_portName);
  if (!port)
    return;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  port->ChangeDirection(GetPortDirection());
  drawing->EndUndoStep();
}
