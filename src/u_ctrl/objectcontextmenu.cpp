/*
 * Builds the context menu of a drawing object and turns the chosen entry into a result for the
 * caller. The constructor fills the menu from the commands the object offers, the running
 * command's group entry, the user's configured entries and entries that depend on the object's
 * type. An entry carries its meaning in its action data, a number for a command or result code and
 * a string for command text, and Action decodes that into the result members. For some commands
 * the visible text is part of the choice as well, because Action passes it on. Requests to open a
 * placed part's library objects go through MakeOpenLibraryCommand, which checks the library file
 * before it composes a command.
 */
#include "u_ctrl/objectcontextmenu.h"

#include "commands/commands.h"
#include "commands/d_busbreakout.h"
#include "routing/d_fanout.h"
#include "commands/d_pinbreakout.h"
#include "routing/d_ripup.h"
#include "commands/groupmenus.h"
#include "controls/iconset.h"
#include "Document/DocumentSelection.h"
#include "directories.h"
#include "editor/windowfiles.h"
#include "kelvoassert.h"
#include "filelocation.h"
#include "geometry/busnames.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_any.h"
#include "model/o_basegroup.h"
#include "model/o_bus.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_segmen.h"
#include "model/o_symbol.h"
#include "model/o_wire.h"
#include "model/objecttypes.h"
#include "settings.h"
#include "texttools.h"
#include "u_ctrl/objectproperties.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPoint>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

namespace ObjectMenuDetail {

// This bit is or'ed onto a command code in an action's data, and Action takes the two apart again
// with ModifierMask. A command code must therefore stay clear of the modifier bits.
constexpr int Shift = 0x02000000;

oDrawing* DrawingOf(const oAny* object)
{
  return object ? object->GetOwnerDrawing() : nullptr;
}

const oAny* RootOf(const oAny* object)
{
  const oDrawing* drawing = DrawingOf(object);
  return drawing ? drawing->GetRootObject() : nullptr;
}

// Climbs from the wire to its segment and from there to the bus. The result is null as soon as one
// step does not fit, so a wire whose segment belongs to something other than a bus gives null, as
// does a null object.
oBus* BusOfWire(const oAny* object)
{
  const oWire* wire = object ? object->ToWire() : nullptr;
  oAny* segment = wire ? wire->Parent() : nullptr;
  oAny* bus = segment && segment->ToSegment() ? segment->Parent() : nullptr;
  return bus ? bus->ToBus() : nullptr;
}

bool LibraryWindowOpen()
{
  return FindWindowForFile(QStringLiteral(".lbr"), false) != nullptr;
}

} // namespace ObjectMenuDetail

using namespace ObjectMenuDetail;

// The labels are more than captions: when an entry is chosen as a command, Action hands its text
// to SetRipupModeFromMenu. A changed label or translation must still be understood there.
tHintMenu MakeRipupHints()
{
  tHintMenu menu;
  menu.code = cmdRipup;
  menu.title = QStringLiteral("Ripup");
  menu.groupTitle = TR("Group: Ripup");
  menu.icon = SvgIcons::Ripup;
  menu.hints = {
    tHintMenu::tHint{cmdRipup, SvgIcons::RipupDefault, TR("Trace, via, or polygon")},
    tHintMenu::tHint{cmdRipup, SvgIcons::RipupTracesVias, TR("Connected copper")},
    tHintMenu::tHint{cmdRipup, SvgIcons::RipupConnectedCopperOnLayer, TR("Connected copper On Same Layer")},
    tHintMenu::tHint{cmdRipup, SvgIcons::RipupSignal, TR("Signal")},
  };
  return menu;
}

// The object may be null, in which case the menu holds at most the entries for the next candidate
// and for the group. It is kept as a plain pointer and read again in Action, so it must stay alive
// until the choice has been handled.
cObjectContextMenu::cObjectContextMenu(QWidget* parent, oAny* object, const cCommandTableEntry* running,
                                       bool groupNotEmpty, bool severalCandidates, bool boardEditor)
    : QMenu(parent), m_object(object)
{
  ResolveSheetGroup(m_object);
  // The command set is fetched after ResolveSheetGroup, so it belongs to the object that m_object
  // holds from here on. It must also be filled before any entry is added, because Offers reads it.
  if (m_object)
    m_offered = GetContextCommandSet(m_object);
  if (severalCandidates) {
    addAction(TR("Ne&xt"))->setData(int(rcNextObject));
    addSeparator();
  }
  if (m_object)
    AddCommandEntries(boardEditor);
  // A running command that can act on the group gets its entry even when the group is empty, but
  // disabled. Ripup gets a submenu of its hints in place of the single entry.
  if (running && (running->runFlags & rfGroupInContextMenu)) {
    if (running->GetName() == QLatin1String("Ripup")) {
      AddHintMenu(MakeRipupHints(), groupNotEmpty, false);
    } else {
      QAction* group = addAction(TR("%1: Group").arg(running->GetName()));
      group->setData(int(rcGroup));
      group->setEnabled(groupNotEmpty);
    }
    addSeparator();
  }
  if (m_object)
    AddObjectEntries();
  // Choices made in the submenus arrive here too, since QMenu reports them through the parent
  // menu's signal. That is why the submenu entries need no connections of their own.
  connect(this, &QMenu::triggered, this, &cObjectContextMenu::Action);
}

// True means that there is an object, that it offers the command and that the command table has an
// entry for it. Callers rely on the last part when they use the table entry without a null check.
bool cObjectContextMenu::Offers(int code) const
{
  return m_object && m_offered.Contains(code) && FindCommandByCode(code);
}

// Takes the icon from the command table, or an empty one if the entry has none, and leaves the
// rest to the overload below. The result is null when the command is not offered, so most calls
// can simply list commands without testing first.
QAction* cObjectContextMenu::AddCommandEntry(int code, const QString& label, int modifiers)
{
  if (!Offers(code))
    return nullptr;
  const cCommandTableEntry* entry = FindCommandByCode(code);
  return AddCommandEntry(code, label, entry->icon ? *entry->icon : QIcon(), modifiers);
}

QAction* cObjectContextMenu::AddCommandEntry(int code, const QString& label, const QIcon& icon, int modifiers)
{
  if (!Offers(code))
    return nullptr;
  QAction* action = addAction(icon, label);
  action->setData(code | modifiers);
  return action;
}

// Builds one of two forms from the same hints. As a command, each hint carries its command code
// with the menu's modifiers; as a group entry, each carries rcGroup and follows the enabled flag,
// which the command form ignores. Neither form appears unless the object offers the command.
void cObjectContextMenu::AddHintMenu(const tHintMenu& menu, bool enabled, bool asCommand)
{
  if (!Offers(menu.code))
    return;
  if (asCommand) {
    QMenu* submenu = addMenu(menu.icon, menu.title);
    for (const tHintMenu::tHint& hint : menu.hints)
      submenu->addAction(hint.icon, hint.label)->setData(hint.code | menu.modifiers);
  } else {
    QMenu* submenu = addMenu(menu.groupTitle);
    for (const tHintMenu::tHint& hint : menu.hints) {
      QAction* action = submenu->addAction(hint.icon, hint.label);
      action->setData(int(rcGroup));
      action->setEnabled(enabled);
    }
  }
}

namespace ObjectMenuDetail {

const QIcon& CommandIcon(int code)
{
  // The empty icon is static because the function returns a reference, which would dangle with a
  // local object.
  static const QIcon none;
  const cCommandTableEntry* entry = FindCommandByCode(code);
  return entry && entry->icon ? *entry->icon : none;
}

} // namespace ObjectMenuDetail

// Needs a non-null m_object, which the constructor checks. The order of the calls is the order in
// the menu, and commands that are not offered leave no gap.
void cObjectContextMenu::AddCommandEntries(bool boardEditor)
{
  AddCommandEntry(cmdAttribute, QStringLiteral("Attribute"));
  AddBusBreakout();
  // The object's parent decides the direction in the title: an edge of a polygon is converted to
  // wires, anything else to a polygon. Copy and Replace have codes of their own, so the choice
  // between them survives in the action data.
  if (Offers(cmdPolygonize)) {
    const oAny* owner = m_object->Parent();
    QMenu* convert = addMenu(CommandIcon(cmdPolygonize), owner && owner->ToPolygon()
                                                             ? QStringLiteral("Convert To Wires")
                                                             : QStringLiteral("Convert To Polygon"));
    convert->addAction(QStringLiteral("Copy"))->setData(int(cmdPolygonizeCopy));
    convert->addAction(QStringLiteral("Replace"))->setData(int(cmdPolygonizeReplace));
  }
  AddCommandEntry(cmdCopy, QStringLiteral("Copy"));
  AddCommandEntry(cmdPattern, QStringLiteral("Pattern"));
  AddCommandEntry(cmdDelete, QStringLiteral("Delete"));
  AddCommandEntry(cmdDimension, QStringLiteral("Dimension"));
  // Action passes this label to SetFanoutModeFromMenu, so the wording selects the fanout mode and
  // must match what that function expects.
  AddCommandEntry(cmdFanout, m_object->ToElement() ? QStringLiteral("Fanout Device") : QStringLiteral("Fanout Signal"));
  AddCommandEntry(cmdGateswap, QStringLiteral("Gateswap"));
  AddCommandEntry(cmdInvoke, QStringLiteral("Invoke"));
  AddCommandEntry(cmdLabel, QStringLiteral("Label"));
  const oAny* root = RootOf(m_object);
  // Locking is offered in the board editor and in libraries. Both labels use the same command
  // code, and the Shift modifier is what makes the entry for a locked object an unlock.
  if (boardEditor || (root && root->ToLibrary())) {
    if (m_object->IsLocked())
      AddCommandEntry(cmdLock, QStringLiteral("Unlock"), SvgIcons::Unlock, Shift);
    else
      AddCommandEntry(cmdLock, QStringLiteral("Lock"));
  }
  AddCommandEntry(cmdBusfromsel, QStringLiteral("Make Bus"));
  AddCommandEntry(cmdMeander, QStringLiteral("Meander"));
  AddCommandEntry(cmdMirror, QStringLiteral("Mirror"));
  AddCommandEntry(cmdMiter, QStringLiteral("Miter"));
  AddCommandEntry(cmdMove, QStringLiteral("Move"));
  AddCommandEntry(cmdName, QStringLiteral("Name"));
  AddCommandEntry(cmdNet, QStringLiteral("Net"));
  AddCommandEntry(cmdOptimize, QStringLiteral("Optimize"));
  AddCommandEntry(cmdPackage, QStringLiteral("Package"));
  AddPinBreakout();
  AddCommandEntry(cmdPort, QStringLiteral("Port"));
  AddCommandEntry(cmdRatsnest, QStringLiteral("Ratsnest"));
  AddCommandEntry(cmdReplace, QStringLiteral("Replace"));
  if (root && root->ToBoard())
    AddHintMenu(MakeRipupHints(), true, true);
  AddCommandEntry(cmdRotate, QStringLiteral("Rotate"));
  AddCommandEntry(cmdRoute, QStringLiteral("Route"));
  AddCommandEntry(cmdShow, QStringLiteral("Show"));
  AddCommandEntry(cmdReposition, QStringLiteral("Restore Position"), Shift);
  AddCommandEntry(cmdSplit, QStringLiteral("Split"));
  AddCommandEntry(cmdTechnology, QStringLiteral("Technology"));
  AddCommandEntry(cmdValue, QStringLiteral("Value"));
  // Separators are added without checking whether entries surround them, because QMenu by default
  // collapses adjoining separators and hides those at either end.
  addSeparator();
  AddCommandEntry(cmdAddmodel, QStringLiteral("Add Model"));
  AddCommandEntry(cmdRemovemodel, QStringLiteral("Remove Model"));
  AddCommandEntry(cmdDsourcesetup, QStringLiteral("Digital Source Setup"));
  AddCommandEntry(cmdSourcesetup, QStringLiteral("Analog Source Setup"));
  AddCommandEntry(cmdVpprobe, QStringLiteral("Phase Probe"));
  AddCommandEntry(cmdVprobe, QStringLiteral("Voltage Probe"));
  addSeparator();
  AddCommandEntry(cmdNewgroup, QStringLiteral("New Group"));
  if (Offers(cmdEditgroup))
    AddGroupMenus();
  AddCommandEntry(cmdUngroup, QStringLiteral("Ungroup"));
  addSeparator();
}

// Works on a wire that belongs to a bus and adds nothing for other objects. Each entry under
// Single Net must have exactly the net's name as its text, since Action stores that text in
// BreakoutSingleNetName.
void cObjectContextMenu::AddBusBreakout()
{
  const oBus* bus = BusOfWire(m_object);
  if (!bus || !Offers(cmdBreakoutbus))
    return;
  QMenu* breakout = addMenu(CommandIcon(cmdBreakoutbus), QStringLiteral("Breakout Bus"));
  breakout->addAction(QStringLiteral("All Nets"))->setData(int(cmdBreakoutbus));
  breakout->addAction(QStringLiteral("Selected Nets"))->setData(int(cmdBreakoutsel));
  // A placeholder name lists no nets to choose from, so the menu ends with the entries for all and
  // for selected nets.
  if (bus->HasPlaceholderName())
    return;
  QMenu* single = breakout->addMenu(QStringLiteral("Single Net"));
  cBusName name(bus->GetName());
  name.Parse();
  const auto& members = name.GetMembers();
  auto addNets = [](QMenu* menu, const cBusMember& member) {
    for (const QString& net : member.GetNetNames())
      menu->addAction(net)->setData(int(cmdBreakoutsng));
  };
  // With a single member its nets go straight into the submenu, which saves a level that would
  // hold just one item.
  if (members.size() == 1) {
    addNets(single, *members.front());
    return;
  }
  for (const auto& member : members) {
    // A member without an index is itself a net and becomes an entry. An indexed one becomes a
    // submenu titled with its range: a member D from 0 to 7 gives D[0..7], and one whose low and
    // high are both 5 gives D[5].
    if (!member->HasIndex()) {
      single->addAction(member->GetName())->setData(int(cmdBreakoutsng));
      continue;
    }
    const QString range = member->GetLow() == member->GetHigh()
                            ? QString::asprintf("[%d]", member->GetLow())
                            : QString::asprintf("[%d..%d]", member->GetLow(), member->GetHigh());
    addNets(single->addMenu(member->GetName() + range), *member);
  }
}

// The texts of the format entries are the formats themselves, because all entries share one
// command code and Action stores the text in PinBreakoutFormat.
void cObjectContextMenu::AddPinBreakout()
{
  oInstance* instance = m_object->ToInstance();
  if (!instance)
    return;
  if (Offers(cmdPinbreakout)) {
    QMenu* breakout = addMenu(CommandIcon(cmdPinbreakout), QStringLiteral("Breakout Pins"));
    QMenu* options = breakout;
    const oDrawing* drawing = DrawingOf(instance);
    const std::vector<oAny*> selected = drawing ? drawing->GetSelectedObjects(otInstance) : std::vector<oAny*>();
    // Choosing single pins makes sense for one instance, so that entry appears when nothing is
    // selected or when the selection is just this instance. The formats then move down into All
    // Pins. With two instances selected, or one other than this, they stand directly in the
    // breakout menu.
    if (selected.empty() || (selected.size() == 1 && selected.front() == instance)) {
      breakout->addAction(QLatin1String(PinBreakoutSelectPins))->setData(int(cmdPinbreakout));
      options = breakout->addMenu(QStringLiteral("All Pins"));
    }
    for (const QString& format : PinBreakoutFormats())
      options->addAction(format)->setData(int(cmdPinbreakout));
  }
  // Pins are connected to a bus only when a selected wire belongs to one.
  if (const oDrawing* drawing = DrawingOf(instance)) {
    std::vector<oAny*> wires = drawing->GetSelectedObjects(otBusWire);
    drawing->GetSelectedObjects(otWire, wires);
    if (std::any_of(wires.begin(), wires.end(), [](const oAny* wire) { return BusOfWire(wire) != nullptr; }))
      AddCommandEntry(cmdPintobus, QStringLiteral("Connect pins to bus"));
  }
}

void cObjectContextMenu::AddGroupMenus()
{
  // The selection joins or leaves when the object is part of it, else the object alone.
  std::vector<oAny*> objects;
  // Whether the object itself is selected matters: a right click on an object outside the
  // selection must not change the group membership of the selected ones.
  oDrawing* drawing = DrawingOf(m_object);
  if (drawing && drawing->IsObjectSelected(m_object) && drawing->GetSelection())
    for (oAny* selected : drawing->GetSelection()->GetObjects())
      objects.push_back(selected);
  if (objects.empty())
    objects.push_back(m_object);
  auto* add = new cMenuAddToGroup(TR("Add To"), this);
  auto* remove = new cMenuRemoveFromGroup(TR("Remove From"), this);
  for (oAny* object : objects) {
    add->AddObject(object);
    remove->AddObject(object);
  }
  // The menus are built after all objects have been added, so that their contents can take the
  // whole set into account.
  add->BuildMenu();
  remove->BuildMenu();
  for (QMenu* menu : std::initializer_list<QMenu*>{add, remove}) {
    // QMenu does not take ownership of a menu passed to addMenu, so the menus were created with
    // this one as parent. An empty one is deleted at once and never shown.
    if (menu->isEmpty())
      delete menu;
    else
      addMenu(menu);
  }
}

// Splits a setting such as 'Fine grid' = 'grid mm;' into its label and command. The pattern is
// greedy, so if the separator with its quotes occurs more than once, the last one divides the
// text. Without a match the result is false and both outputs keep their values.
bool SplitContextMenuEntry(const QString& value, QString& label, QString& command)
{
  static const QRegularExpression pattern(QStringLiteral("('.*') = ('.*')"));
  const QRegularExpressionMatch match = pattern.match(value);
  if (!match.hasMatch())
    return false;
  label = UnquoteScriptString(match.captured(1));
  command = UnquoteScriptString(match.captured(2));
  return true;
}

// Reads the entries configured for this editor mode and object type. Their commands are stored as
// strings, so Action returns them as command text without looking them up in the command table.
void cObjectContextMenu::AddUserEntries()
{
  const cDrawingSettings* settings = m_object->GetDrawingSettings();
  const QString prefix = GetSettingsKeyPrefix(settings ? settings->GetMode() : 0) + QStringLiteral("MenuContext.") +
                         m_object->GetTypeName();
  // The map serves as the sorter: its keys are natural sort keys, and iterating it yields the
  // suffixes in that order. Suffixes with equal keys would share one slot, and the later would
  // replace the earlier.
  QMap<QString, QString> suffixes;
  for (const QString& suffix : KelvoRc.GetList(prefix))
    suffixes.insert(MakeNaturalSortKey(suffix), suffix);
  bool added = false;
  for (const QString& suffix : suffixes) {
    QString label, command;
    if (!SplitContextMenuEntry(KelvoRc.GetString(prefix + suffix), label, command))
      continue;
    addAction(label)->setData(command);
    added = true;
  }
  if (added)
    addSeparator();
}

// Serves parts and elements alike. The caller passes the custom flag because the two classes ask
// for it through differently named methods. These entries do not go through Offers, so they depend
// on the 3D package state alone.
template <class Object>
void cObjectContextMenu::Add3dEntries(const Object* object, bool custom)
{
  if (custom) {
    addAction(SvgIcons::Package3dEdit, TR("Edit Custom 3D Package"))->setData(int(cmdEdit3d));
    addAction(SvgIcons::Package3dDelete, TR("Remove Custom 3D Package"))->setData(int(cmdOverrideremove));
  } else if (object->GetPackage3d()) {
    addAction(SvgIcons::Package3dEdit, TR("Edit 3D Package"))->setData(int(cmdEdit3d));
    addAction(SvgIcons::Package3dAdd, TR("Add Custom 3D Package"))->setData(int(cmdCustom3d));
    // A recorded override is taken back with the same command that removes a custom package; only
    // the label differs.
    if (!object->GetOverridePackage3dUrn().isEmpty())
      addAction(SvgIcons::Package3dDelete, TR("Revert to 3D Package from Library"))->setData(int(cmdOverrideremove));
  } else {
    addAction(SvgIcons::Package3dAdd, TR("Add Custom 3D Package"))->setData(int(cmdCustom3d));
  }
}

// The command text needs a %1 where the name goes. Copying needs a library window to receive the
// object, so the entry is disabled when none is open at the time the menu is built.
QAction* cObjectContextMenu::AddLibraryCopyEntry(const QString& label, const QString& command, const QString& name)
{
  // The name is quoted as a script word, so an apostrophe in it cannot end the word.
  QAction* action = addAction(QIcon(), label);
  action->setData(command.arg(QuoteForScript(name)));
  action->setEnabled(LibraryWindowOpen());
  return action;
}

void cObjectContextMenu::AddObjectEntries()
{
  const oAny* owner = m_object->Parent();
  // The object here is an edge of the polygon, for which the plain Delete entry carries no
  // modifier. Shift tells the command that the whole polygon is meant.
  if (owner && owner->ToPolygon()) {
    addAction(TR("Delete: Polygon"))->setData(int(cmdDelete | Shift));
    addSeparator();
  }
  AddUserEntries();
  if (const oGate* gate = m_object->ToGate()) {
    if (const oSymbol* symbol = gate->GetSymbol())
      addAction(TR("Edit Symbol"))->setData(QStringLiteral("edit %1.sym;").arg(symbol->GetName()));
  }
  if (const oModInst* instance = m_object->ToModInst()) {
    if (const oModule* module = instance->GetModule())
      addAction(SvgIcons::Module, TR("Edit Module"))->setData(QStringLiteral("edit %1.mod;").arg(module->GetName()));
  }
  if (const oInstance* instance = m_object->ToInstance()) {
    if (const oPart* part = instance->GetPart())
      Add3dEntries(part, part->HasPackage3dOverride());
    // These strings are not commands but requests. Action recognises their common prefix and has
    // MakeOpenLibraryCommand work out the real command when the entry is chosen, which avoids
    // loading a library just to show the menu.
    addAction(SvgIcons::OpenSym, TR("Open Symbol"))->setData(QStringLiteral("_OpenLbrSym"));
    addAction(SvgIcons::OpenDev, TR("Open Device"))->setData(QStringLiteral("_OpenLbrDev"));
    addSeparator();
    AddLibraryCopyEntry(TR("Copy Symbol to Library"), QStringLiteral("copy symbol %1;"), instance->GetName());
    AddLibraryCopyEntry(TR("Copy Device to Library"), QStringLiteral("copy device %1;"), instance->GetName());
  }
  if (const oElement* element = m_object->ToElement()) {
    addAction(SvgIcons::OpenPac, TR("Open Footprint"))->setData(QStringLiteral("_OpenLbrPac"));
    Add3dEntries(element, element->UsesCustom3dPackage());
    // Device entries need the part that belongs to the element. Without one, Open Device is shown
    // disabled, while the entry for copying the device is left out.
    const bool withPart = element->FindPartnerPart() != nullptr;
    if (Offers(cmdPackage)) {
      QAction* open = addAction(SvgIcons::OpenDev, TR("Open Device"));
      open->setData(QStringLiteral("_OpenLbrDev"));
      open->setEnabled(withPart);
    }
    addSeparator();
    const QString name = element->GetName();
    AddLibraryCopyEntry(TR("Copy Footprint to Library"), QStringLiteral("copy footprint %1;"), name);
    const oLibrary* library = element->GetPackage() ? element->GetPackage()->GetLibrary() : nullptr;
    if (library && !library->GetPackages3d().isEmpty())
      AddLibraryCopyEntry(TR("Copy 3D Package to Library"), QStringLiteral("copy package %1;"), name);
    if (Offers(cmdPackage) && withPart)
      AddLibraryCopyEntry(TR("Copy Device to Library"), QStringLiteral("copy device %1;"), name);
  }
  addSeparator();
  addAction(TR("Properties"))->setData(int(cmdChange));
}

// Leaves the outcome in the result members for the caller. String data becomes command text;
// numeric data is split into code and modifiers, so cmdDelete with Shift arrives as code cmdDelete
// and modifiers Shift.
void cObjectContextMenu::Action(QAction* action)
{
  const QVariant data = action ? action->data() : QVariant();
  if (data.type() == QVariant::String) {
    const QString text = data.toString();
    if (text.startsWith(QLatin1String("_OpenLbr"))) {
      bool failed = false;
      QString command;
      MakeOpenLibraryCommand(m_object, text, failed, command);
      // On failure the result members keep their values, so no command text is handed to the
      // caller.
      if (!failed) {
        m_resultCode = rcCommandText;
        m_resultText = command;
      }
      return;
    }
    m_resultCode = rcCommandText;
    m_resultText = text;
    return;
  }
  const int value = data.toInt();
  const int code = value & ~ModifierMask;
  m_resultModifiers = value & ModifierMask;
  // Properties are shown directly from here and no result code is set, so no further command
  // follows. The sheet group is resolved on a local copy, which leaves m_object unchanged.
  if (code == cmdChange && m_object) {
    oAny* object = m_object;
    ResolveSheetGroup(object);
    cMenuObjectProperties dialog(parentWidget(), object);
    dialog.Execute(QPoint(-1, -1));
    return;
  }
  // The commands read the chosen net and naming when they start, so both are stored
  // before the command is queued.
  if (code == cmdBreakoutsng)
    BreakoutSingleNetName = action->text();
  else if (code == cmdPinbreakout)
    PinBreakoutFormat = action->text();
  m_resultCode = code;
  if (code == cmdRipup)
    cCmdRipup::SetRipupModeFromMenu(action->text());
  else if (code == cmdFanout)
    cCmdFanout::SetFanoutModeFromMenu(action->text());
}

// ---------------------------------------------------------------------------------
// Opening a placed part's library objects

namespace ObjectMenuDetail {

// Finds the file of a library on disk. A library with a URN is looked up by that alone; one
// without is sought first in the folders and then by name. On success the report is untouched,
// which the caller uses to tell success from failure.
bool LocateLibrary(const oLibrary& library, const oDrawing* drawing, cFileLocation& location, QString& report)
{
  QString fileName = library.GetName();
  if (!fileName.endsWith(QLatin1String(".lbr"), Qt::CaseInsensitive))
    fileName += QStringLiteral(".lbr");
  const QString urn = library.GetLibraryRef().GetUrn();
  QList<cFileLocation> candidates;
  if (!urn.isEmpty()) {
    candidates = FindLibrariesByUrn(urn, false);
  } else {
    const QString drawingFolder =
      drawing && !drawing->GetFilePath().isEmpty() ? QFileInfo(drawing->GetFilePath()).absolutePath() : QString();
    // The drawing's own folder comes first, so a library beside the drawing wins over one of the
    // same name in the library directories. For a drawing without a path the list starts with a
    // semicolon, and SkipEmptyParts drops the empty part.
    for (const QString& folder : (drawingFolder + QLatin1Char(';') + GetLibraryDirectories())
                                   .split(QLatin1Char(';'), QString::SkipEmptyParts)) {
      const QFileInfo file(QDir(folder), fileName);
      if (file.isFile()) {
        location = cFileLocation(file.absoluteFilePath());
        return true;
      }
    }
    candidates = FindLibrariesByName(library.GetName(), false, false);
  }
  if (!candidates.isEmpty()) {
    const QString local = GetLocationFilePath(candidates.first());
    // Just the first candidate is considered, and it must exist as a local file. A managed
    // location is kept as it is because the caller needs its URN; any other is reduced to the
    // local path.
    if (QFileInfo(local).isFile()) {
      location = candidates.first();
      if (!location.IsManaged())
        location = cFileLocation(local);
      return true;
    }
  }
  report = TR("Library %1 was not found in current library path(s).\n").arg(fileName);
  return false;
}

} // namespace ObjectMenuDetail

// Sets failed on failure but never clears it, so the caller must pass it in as false. The command
// is written on success alone. Some failures are silent, such as a missing part or an unloadable
// file; a library or object that cannot be found is reported in a message.
void MakeOpenLibraryCommand(oAny* object, const QString& request, bool& failed, QString& command)
{
  // The prefix _OpenLbr has eight characters, so _OpenLbrSym yields Sym.
  const QString kind = request.mid(8, 3);
  oInstance* instance = object ? object->ToInstance() : nullptr;
  oElement* element = instance || !object ? nullptr : object->ToElement();
  // Symbols need an instance and footprints an element, while devices can be reached from either.
  // After this check exactly one of the two pointers is set, which the lines below rely on.
  if ((!instance && !element) || (kind == QLatin1String("Sym") && !instance) ||
      (kind == QLatin1String("Pac") && !element) ||
      (kind != QLatin1String("Sym") && kind != QLatin1String("Pac") && kind != QLatin1String("Dev"))) {
    failed = true;
    return;
  }
  const oGate* gate = instance ? instance->GetGate() : nullptr;
  const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
  const oPackage* package = element ? element->GetPackage() : nullptr;
  const oLibrary* source = instance ? (symbol ? symbol->GetLibrary() : nullptr) : (package ? package->GetLibrary() : nullptr);
  const oPart* part = instance ? instance->GetPart() : element->FindPartnerPart();
  // A source library exists only if the symbol or the package does, so this test also covers the
  // later uses of those two pointers.
  if (!source || (kind == QLatin1String("Dev") && !part)) {
    failed = true;
    return;
  }
  cFileLocation location;
  QString report;
  QString text;
  if (LocateLibrary(*source, DrawingOf(object), location, report)) {
    const QString path = location.IsManaged() ? GetLocationFilePath(location)
                                              : location.GetFilePath();
    // The library file is loaded to check that the object is still in it, as the drawing may hold
    // something the file lacks. The loaded drawing is released on return; the command keeps just
    // names as text.
    const std::unique_ptr<oDrawing> loaded(LoadDrawingFile(path, location, false, true));
    const oLibrary* library = loaded ? loaded->GetContentLibrary() : nullptr;
    if (!library) {
      failed = true;
      return;
    }
    // A managed library is opened by its URN, although the check above read its local file.
    text = QStringLiteral("open %1; ").arg(QuoteForScript(location.IsManaged() ? location.GetUrn() : path));
    if (kind == QLatin1String("Sym")) {
      const QString name = symbol->GetName();
      if (library->FindSymbol(name))
        text += QStringLiteral("edit %1.sym;").arg(name);
      else
        report = TR("%1 does not exist in current library %2.\n").arg(QStringLiteral("Symbol ") + name, path);
    } else if (kind == QLatin1String("Pac")) {
      const QString name = package->GetName();
      if (library->FindPackage(name))
        text += QStringLiteral("edit %1.fpt;").arg(name);
      else
        report = TR("%1 does not exist in current library %2.\n").arg(QStringLiteral("Footprint ") + name, path);
    } else {
      // Both the device set and the variant must be in the library, since the command opens the
      // set and then selects the variant in it.
      const oDeviceSet* deviceSet = part->GetDeviceSet();
      const QString setName = deviceSet ? deviceSet->GetName() : QString();
      const QString deviceName = part->GetDevice() ? part->GetDevice()->GetName() : QString();
      const oDeviceSet* found = library->FindDeviceSet(setName);
      if (found && found->FindDevice(deviceName))
        text += QStringLiteral("edit %1.dev; package '%2';").arg(setName, deviceName);
      else
        report = TR("%1 does not exist in current library %2.\n")
                   .arg(TR("Package variant '%1' of deviceset %2").arg(deviceName, setName), path);
    }
  }
  // Covers both a library that was not found and an object missing from it. In the second case the
  // text already holds the open command, which is dropped here so that no library is opened
  // without its object.
  if (!report.isEmpty()) {
    ShowMessage(mkError, report + TR("Please adjust the library paths or download or export the drawing libraries first!"));
    failed = true;
    return;
  }
  command = text;
}
