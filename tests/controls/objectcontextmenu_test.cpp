// The right-click menu of a design object: which entries it offers for the object, its
// owner and the running command, and what each choice hands to the interpreter.
#include "managed_toc_entry.h"
#include "u_ctrl/objectcontextmenu.h"

#include "../application/window_cleanup.h"
#include "commands/commands.h"
#include "commands/d_busbreakout.h"
#include "routing/d_fanout.h"
#include "commands/d_pinbreakout.h"
#include "routing/d_ripup.h"
#include "dialog_driver.h"
#include "directories.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_attribute.h"
#include "model/o_device.h"
#include "model/o_modinst.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_part.h"
#include "model/o_polygo.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_spicepinmapping.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "screenshot.h"
#include "texttools.h"
#include "u_ctrl/objectproperties.h"
#include "scoped_setting.h"
#include "control_windows.h"
#include "../model/library_objects.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Renders an action's data for comparison: a command text comes back in quotes, a command code as
// a bare number with its modifier bits cut off. A code of 124 with 0x02000000 set becomes
// 124|Shift, while the text edit R.sym; becomes "edit R.sym;".
QString DataText(const QVariant& data)
{
  // The type is asked before toInt(), which would turn a command text into 0 and lose it. An
  // action without data does end up as 0.
  if (data.type() == QVariant::String)
    return QLatin1Char('"') + data.toString() + QLatin1Char('"');
  const int value = data.toInt();
  QString text = QString::number(value & ~cObjectContextMenu::ModifierMask);
  // Only the Shift bit is spelled out. The mask has already removed the other modifier bits, so
  // they do not show in the result.
  if (value & 0x02000000)
    text += QStringLiteral("|Shift");
  return text;
}

// Every entry of the menu and its submenus, "Sub>Label=data", with "!" in front of a
// disabled one; separators are left out.
QStringList Entries(const QMenu& menu, const QString& path = QString())
{
  QStringList entries;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator())
      continue;
    if (action->menu()) {
      // The submenu's own action adds no line, only a path in front of its children, so a submenu
      // without entries leaves nothing in the list.
      entries << Entries(*action->menu(), path + action->text() + QLatin1Char('>'));
      continue;
    }
    // The mark for a disabled entry goes before the whole path, not before the label. It tells of
    // the entry itself; whether the submenu above it is enabled is not shown.
    entries << (action->isEnabled() ? QString() : QStringLiteral("!")) + path + action->text() + QLatin1Char('=') +
                 DataText(action->data());
  }
  return entries;
}

// Searches depth first and returns the first action with exactly this text, or null. A submenu's
// title is compared before its children, so a title equal to an entry's label wins. The action
// belongs to the menu and must not be used after the menu is gone.
QAction* FindEntry(const QMenu& menu, const QString& label)
{
  for (QAction* action : menu.actions()) {
    if (action->text() == label)
      return action;
    if (action->menu())
      if (QAction* found = FindEntry(*action->menu(), label))
        return found;
  }
  return nullptr;
}

// Chooses the entry as a click on it does: the action triggers, and the menu that
// was opened hears of it also when the entry lies in a submenu.
bool Choose(cObjectContextMenu& menu, const QString& label)
{
  QAction* action = FindEntry(menu, label);
  if (!action)
    return false;
  action->trigger();
  // A direct entry already makes the menu emit triggered() through trigger(). Emitting again for
  // it would deliver the choice twice, so the signal is sent by hand just for entries of submenus,
  // which are never popped up here.
  if (!menu.actions().contains(action))
    emit menu.triggered(action);
  return true;
}

// The directory macro is a string literal that is joined with the path at compile time, so it has
// to be a literal and not a variable.
QByteArray Fixture(const char* name)
{
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name));
}

// A consistent board and schematic of two resistors, an amplifier of two gates and two
// module instances.
QByteArray PairFixture(const char* extension)
{
  // The extension comes with its dot: ".brd" reads consist-base.brd. Both halves must come from
  // the same base name, or the two drawings would not match each other.
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base") + QLatin1String(extension));
}

// The owner and the layer together decide which kind of wire the menu sees; the geometry is the
// same for all callers. The wire is inserted into its owner, and the tests keep just the plain
// pointer and do not delete it.
oWire* AddWire(oAny* owner, int layer)
{
  auto* wire = new oWire(owner);
  wire->Set(0, 0, 320000, 0, 10000, layer, 0);
  owner->Insert(wire);
  return wire;
}

// A design "design.brd" and "design.sch" with the library "fix.lbr" of its resistors
// beside them, opened in a board and a schematic window.
class ObjectContextMenu : public ::testing::Test {
protected:
  // All three files must be on disk before the first window opens, and the board and schematic
  // share the base name "design" so that they find each other. A failed assertion here skips the
  // test body, but TearDown still runs.
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(WriteFileBytes(Path("design.brd"), PairFixture(".brd")));
    ASSERT_TRUE(WriteFileBytes(Path("design.sch"), PairFixture(".sch")));
    // The file is stored under the name "fix" because the drawings refer to their library by that
    // name, and the open commands look for it beside the drawing.
    ASSERT_TRUE(WriteFileBytes(Path("fix.lbr"), Fixture("design.lbr")));
    board = OpenFileEditorWindow(Path("design.brd"));
    ASSERT_NE(board, nullptr);
    schematic = OpenFileEditorWindow(Path("design.sch"));
    ASSERT_NE(schematic, nullptr);
    // Without a partner the two drawings would be unrelated, and the menus would leave out entries
    // that need the other side. The messages collected so far are printed to tell why the pairing
    // did not happen.
    ASSERT_NE(board->GetDrawing()->GetPartner(), nullptr) << answers.Texts().join(QLatin1Char(10)).toStdString();
  }
  // Runs before the members are destroyed, so the windows are closed while the folder with their
  // files, the icons and the message answers still exist.
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  QString Path(const char* name) const { return folder.filePath(QLatin1String(name)); }
  oBoard* Board() const { return board->GetDrawing()->GetBoard(); }
  oSheet* Sheet() const { return schematic->GetDrawing()->GetCurrentSheet(); }
  oElement* Element(const char* name) const { return Board()->FindElement(QLatin1String(name)); }
  // Gives the first placed instance of the part, or null when the part is unknown or has no placed
  // instance. For a part with several gates this is just one of them.
  oInstance* Instance(const char* part) const
  {
    const oPart* found = schematic->GetDrawing()->GetSchematic()->FindPart(QLatin1String(part));
    return found && !found->GetPlacedInstances().empty() ? found->GetPlacedInstances().front() : nullptr;
  }
  // The index counts wires only; other children of the signal are passed over. Index 0 is thus the
  // first wire even if it is not the first child. The signal must exist, and null means that it
  // has too few wires. The cast is there because the iterator takes a list that is not const.
  oWire* SignalWire(const char* signal, int index = 0) const
  {
    int seen = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(Board()->FindSignal(QLatin1String(signal))->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (oWire* wire = child->ToWire())
        if (seen++ == index)
          return wire;
    return nullptr;
  }
  // Builds the chain that FirstWire walks: the bus in the sheet, one segment in the bus, one wire
  // in the segment. Each call adds a further bus to the current sheet.
  oBus* AddBus(const QString& name)
  {
    auto* bus = new oBus(Sheet());
    bus->SetName(name);
    Sheet()->Insert(bus);
    auto* segment = new oSegment(bus);
    bus->Insert(segment);
    AddWire(segment, 92);
    return bus;
  }
  // Expects the shape made by AddBus: the first child of the bus is a segment and the first child
  // of that segment is a wire. Nothing is checked on the way.
  static oWire* FirstWire(oBus* bus)
  {
    return bus->GetChildren().First()->ToSegment()->GetChildren().First()->ToWire();
  }

  // Members are destroyed in reverse order, so the icons and the message answers outlast the
  // folder.
  ControlWindows::tIcons icons;
  cMessageAnswers answers;
  QTemporaryDir folder;
  // Both windows are closed by TearDown and not deleted here; the pointers are of no use after
  // that.
  cEditorWindow* board = nullptr;
  cEditorWindow* schematic = nullptr;
};

// The four entries carry the same code, so the code alone does not tell them apart. The choice
// travels separately as the ripup mode, which is 0 for the first, 1 for the second and 3 for the
// last of them.
const QStringList RipupHints = {"Ripup>Trace, via, or polygon=126", "Ripup>Connected copper=126",
                                "Ripup>Connected copper On Same Layer=126", "Ripup>Signal=126"};

// Compares complete lists, so a missing, additional or moved entry breaks the test. All three
// objects are wires: what differs is whether a signal owns them and on which layer they lie. The
// airwire gains Route but loses entries such as Move, Miter and Split; the wire outside a signal
// loses Ratsnest and Ripup.
TEST_F(ObjectContextMenu, BoardObjectsOfferTheirCommandsInMenuOrder)
{
  oWire* track = SignalWire("VCC");
  // Layer 19 within a signal makes the airwire. The wire below belongs to the board itself, so
  // entries that need a signal must not appear for it.
  oWire* airwire = AddWire(Board()->FindSignal(QStringLiteral("VCC")), 19);
  oWire* outline = AddWire(Board(), 21);
  struct tCase {
    const char* what;
    oAny* object;
    QStringList entries;
  } cases[] = {
    {"track", track,
     QStringList{"Convert To Polygon>Copy=106", "Convert To Polygon>Replace=107", "Copy=46", "Delete=48",
                 "Dimension=50", "Fanout Signal=58", "Lock=74", "Meander=80", "Miter=84", "Move=86", "Name=87",
                 "Optimize=92", "Ratsnest=117"} +
       RipupHints + QStringList{"Show=134", "Split=146", "New Group=90", "Properties=41"}},
    {"airwire", airwire,
     QStringList{"Convert To Polygon>Copy=106", "Convert To Polygon>Replace=107", "Delete=48", "Dimension=50",
                 "Fanout Signal=58", "Name=87", "Optimize=92", "Ratsnest=117"} +
       RipupHints + QStringList{"Route=128", "Show=134", "Properties=41"}},
    {"wire on tPlace", outline,
     {"Convert To Polygon>Copy=106", "Convert To Polygon>Replace=107", "Copy=46", "Delete=48", "Dimension=50",
      "Lock=74", "Miter=84", "Move=86", "Show=134", "Split=146", "New Group=90", "Properties=41"}},
  };
  for (const tCase& c : cases) {
    // After the parent and the object come the running command, whether the group has content,
    // whether several objects are in question, and whether the menu belongs to a board. Null for
    // the command means that none is running.
    cObjectContextMenu menu(nullptr, c.object, nullptr, false, false, true);
    EXPECT_EQ(Entries(menu), c.entries) << c.what;
  }
}

TEST_F(ObjectContextMenu, ElementsOfferLockOrUnlockAndTheirLibraryEntries)
{
  oElement* r1 = Element("R1");
  ASSERT_NE(r1, nullptr);
  // These entries close the menu of an element. Both copy entries are disabled because no library
  // window is open; their data is already the finished command with the quoted name.
  const QStringList tail = {"Open Footprint=\"_OpenLbrPac\"",
                            "Add Custom 3D Package=77",
                            "Open Device=\"_OpenLbrDev\"",
                            "!Copy Footprint to Library=\"copy footprint 'R1';\"",
                            "!Copy Device to Library=\"copy device 'R1';\"",
                            "Properties=41"};
  {
    cObjectContextMenu menu(nullptr, r1, nullptr, false, false, true);
    const QStringList entries = Entries(menu);
    EXPECT_TRUE(entries.contains(QStringLiteral("Lock=74"))) << entries.join('\n').toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Fanout Device=58")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Restore Position=124|Shift")));
    // Takes as many entries from the end as the tail has, so the order and the closing position
    // are checked without listing everything that comes before.
    EXPECT_EQ(entries.mid(entries.size() - tail.size()), tail);
    SaveScreenshot(&menu, QStringLiteral("objectcontextmenu_element"));
  }
  // Locking changes the label and adds Shift, while the code stays 74: the same command serves
  // both directions. A second menu is built because the first one was filled for the unlocked
  // element.
  ASSERT_TRUE(r1->SetLocked(true));
  cObjectContextMenu menu(nullptr, r1, nullptr, false, false, true);
  const QStringList entries = Entries(menu);
  EXPECT_TRUE(entries.contains(QStringLiteral("Unlock=74|Shift")));
  EXPECT_FALSE(entries.contains(QStringLiteral("Lock=74")));
  EXPECT_FALSE(FindEntry(menu, QStringLiteral("Unlock"))->icon().isNull());
}

// The board "alone" has no schematic of that name beside it. Entries that open or copy a device
// are therefore left out altogether instead of being disabled.
TEST_F(ObjectContextMenu, AnElementOfABoardWithoutSchematicOffersNoDeviceAndItsThreeDState)
{
  ASSERT_TRUE(WriteFileBytes(Path("alone.brd"), Fixture("design.brd")));
  cEditorWindow* alone = OpenFileEditorWindow(Path("alone.brd"));
  ASSERT_NE(alone, nullptr);
  oElement* element = alone->GetDrawing()->GetBoard()->FindElement(QStringLiteral("Q1"));
  oLibrary* library = element->GetPackage()->GetLibrary();
  {
    cObjectContextMenu menu(nullptr, element, nullptr, false, false, true);
    const QStringList entries = Entries(menu);
    // The filter also matches Open Device, so the single Fanout Device shows that the other one is
    // missing.
    EXPECT_EQ(entries.filter(QStringLiteral("Device=")), QStringList({"Fanout Device=58"}))
      << entries.join('\n').toStdString();
    EXPECT_EQ(entries.filter(QStringLiteral("Device to")), QStringList());
    EXPECT_EQ(entries.filter(QStringLiteral("3D")), QStringList({"Add Custom 3D Package=77"}));
  }
  // Gives the element a package of its library to compare against. Each reference below is judged
  // against this urn, 501/1.
  oPackage3d* body = LibraryObjects::AddPackage3d(*library, QStringLiteral("BODY"),
                                                  QStringLiteral("urn:velm.kelvo:package:501/1"));
  element->SetPackage3dLink(body);
  // An empty reference keeps the library's package. 501/2 differs from 501/1 only after the slash
  // and offers to revert to the library. 777/1 names another package, so it counts as custom and
  // can be edited or removed. Revert and Remove share code 78 and differ by label.
  struct tCase {
    const char* reference;
    QStringList entries;
  } cases[] = {
    {"", {"Edit 3D Package=76", "Add Custom 3D Package=77", "!Copy 3D Package to Library=\"copy package 'Q1';\""}},
    {"urn:velm.kelvo:package:501/2",
     {"Edit 3D Package=76", "Add Custom 3D Package=77", "Revert to 3D Package from Library=78",
      "!Copy 3D Package to Library=\"copy package 'Q1';\""}},
    {"urn:velm.kelvo:package:777/1",
     {"Edit Custom 3D Package=76", "Remove Custom 3D Package=78",
      "!Copy 3D Package to Library=\"copy package 'Q1';\""}},
  };
  for (const tCase& c : cases) {
    element->SetOverridePackage3dUrn(QLatin1String(c.reference));
    cObjectContextMenu menu(nullptr, element, nullptr, false, false, true);
    EXPECT_EQ(Entries(menu).filter(QStringLiteral("3D")), c.entries) << c.reference;
  }
  // Open Device of such an element fails and says nothing.
  answers.Clear();
  // Both values are preset to the opposite of what is expected or to a marker, so the test can see
  // that the failure is reported and that the command text stays untouched.
  bool failed = false;
  QString command = QStringLiteral("kept");
  MakeOpenLibraryCommand(element, QStringLiteral("_OpenLbrDev"), failed, command);
  EXPECT_TRUE(failed);
  EXPECT_EQ(command, QStringLiteral("kept"));
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('\n').toStdString();
}

TEST_F(ObjectContextMenu, GateInstancesOfferModelsAndTheirLibraryEntries)
{
  oInstance* q1 = Instance("R2");
  ASSERT_NE(q1, nullptr);
  const QStringList tail = {"Add Custom 3D Package=77", "Open Symbol=\"_OpenLbrSym\"", "Open Device=\"_OpenLbrDev\"",
                            "!Copy Symbol to Library=\"copy symbol 'R2';\"",
                            "!Copy Device to Library=\"copy device 'R2';\"", "Properties=41"};
  {
    cObjectContextMenu menu(nullptr, q1, nullptr, false, false, false);
    const QStringList entries = Entries(menu);
    EXPECT_TRUE(entries.contains(QStringLiteral("Add Model=75"))) << entries.join('\n').toStdString();
    EXPECT_FALSE(entries.contains(QStringLiteral("Remove Model=121")));
    EXPECT_EQ(entries.filter(QStringLiteral("Lock")), QStringList()) << "no lock in a schematic";
    // All naming choices carry code 101. Which one was taken is known from the label, which is why
    // the labels must match exactly, down to the angle brackets.
    EXPECT_EQ(entries.filter(QStringLiteral("Breakout Pins>")),
              QStringList({"Breakout Pins>Select pins ...=101", "Breakout Pins>All Pins>Unique (<part>_<gate>_<pin>)=101",
                           "Breakout Pins>All Pins>Pin names (<pin>)=101", "Breakout Pins>All Pins>Default (N$1)=101",
                           "Breakout Pins>All Pins>None=101"}));
    EXPECT_EQ(entries.mid(entries.size() - tail.size()), tail);
    SaveScreenshot(&menu, QStringLiteral("objectcontextmenu_gate_instance"));
  }
  // An empty mapping is enough: its presence on the part brings up Remove Model, and Add Model
  // stays on offer beside it.
  q1->GetPart()->AssignSpicePinMapping(std::make_shared<oSpicePinMapping>());
  cObjectContextMenu menu(nullptr, q1, nullptr, false, false, false);
  const QStringList entries = Entries(menu);
  EXPECT_TRUE(entries.contains(QStringLiteral("Add Model=75")));
  EXPECT_TRUE(entries.contains(QStringLiteral("Remove Model=121")));
}

// Builds objects whose owner or state changes the menu. For the layer, the same object is shown
// twice, and just the flag for several objects adds the Next entry. Its label is compared with the
// ampersand that marks the shortcut letter.
TEST_F(ObjectContextMenu, OwnersAndGroupsDecideWhatIsOffered)
{
  auto* attribute = new oAttribute(Element("R1"));
  attribute->SetName(QStringLiteral("PART"));
  Element("R1")->Insert(attribute);
  auto* polygon = new oPolygon(Board());
  Board()->Insert(polygon);
  auto* text = new oText(polygon);
  polygon->Insert(text);
  auto* group = new oBoardGroup(Board());
  group->SetName(QStringLiteral("G"));
  Board()->Insert(group);
  group->SetSelectable(false);
  oAny* layer = board->GetDrawing()->FindLayer(1);
  struct tCase {
    const char* what;
    oAny* object;
    bool several;
    QStringList entries;
  } cases[] = {
    // An attribute offers nothing of its element.
    {"attribute", attribute, false,
     {"Attribute=33", "Delete=48", "Lock=74", "Mirror=83", "Move=86", "Rotate=127", "Show=134", "Properties=41"}},
    {"text of a polygon", text, false, {}},
    {"group not selectable", group, false, {"Attribute=33", "Move=86", "Name=87", "New Group=90", "Ungroup=152", "Properties=41"}},
    {"layer", layer, false, {"Properties=41"}},
    {"layer among others", layer, true, {"Ne&xt=21", "Properties=41"}},
  };
  for (const tCase& c : cases) {
    cObjectContextMenu menu(nullptr, c.object, nullptr, false, c.several, true);
    const QStringList entries = Entries(menu);
    // The text is checked for one entry only, and the empty list in its row is not compared. The
    // label names the owning polygon, and Shift on the delete code sets this entry apart from a
    // plain Delete.
    if (c.object == text) {
      EXPECT_TRUE(entries.contains(QStringLiteral("Delete: Polygon=48|Shift"))) << entries.join('\n').toStdString();
      continue;
    }
    EXPECT_EQ(entries, c.entries) << c.what;
  }
}

// A name that is a single range lists its nets directly under Single Net: D[0..3] gives D0 to D3.
// In a name of several parts, a plain net such as A stands directly, and each range gets a
// submenu, even C[5] with its one net C5. B$7 names no nets and offers none.
TEST_F(ObjectContextMenu, BusWiresBreakOutAllSelectedOrSingleNets)
{
  struct tCase {
    QString name;
    QStringList single;
  } cases[] = {
    {"D[0..3]", {"Single Net>D0=39", "Single Net>D1=39", "Single Net>D2=39", "Single Net>D3=39"}},
    {"A,B[0..1],C[5]", {"Single Net>A=39", "Single Net>B[0..1]>B0=39", "Single Net>B[0..1]>B1=39",
                        "Single Net>C[5]>C5=39"}},
    {"B$7", {}},
  };
  for (const tCase& c : cases) {
    oBus* bus = AddBus(c.name);
    cObjectContextMenu menu(nullptr, FirstWire(bus), nullptr, false, false, false);
    QStringList breakout;
    // Only the part after "Breakout Bus>" is kept; 13 is the length of that prefix.
    for (const QString& entry : Entries(menu))
      if (entry.startsWith(QLatin1String("Breakout Bus>")))
        breakout << entry.mid(13);
    EXPECT_EQ(breakout, QStringList({"All Nets=37", "Selected Nets=38"}) + c.single) << c.name.toStdString();
  }
  cObjectContextMenu menu(nullptr, FirstWire(AddBus(QStringLiteral("D[0..3]"))), nullptr, false, false, false);
  // D2 lies in a nested submenu, so this also goes through the signal that Choose sends by hand.
  // The code says just that a single net is wanted; its name is handed over in
  // BreakoutSingleNetName.
  ASSERT_TRUE(Choose(menu, QStringLiteral("D2")));
  EXPECT_EQ(BreakoutSingleNetName, QStringLiteral("D2"));
  EXPECT_EQ(menu.GetResultCode(), 39) << "the net is stored and BREAKOUTSNG queued";
}

// The action for the group stands directly after New Group. With an empty group it is shown but
// disabled. For Move it is one entry, while for Ripup it is a submenu with the four ripup modes.
TEST_F(ObjectContextMenu, TheRunningCommandOffersItsGroupAction)
{
  oWire* track = SignalWire("VCC");
  struct tCase {
    int running;
    bool groupNotEmpty;
    QStringList group;
  } cases[] = {
    {cmdMove, false, {"!Move: Group=64"}},
    {cmdMove, true, {"Move: Group=64"}},
    {cmdRipup, true,
     {"Group: Ripup>Trace, via, or polygon=64", "Group: Ripup>Connected copper=64",
      "Group: Ripup>Connected copper On Same Layer=64", "Group: Ripup>Signal=64"}},
  };
  for (const tCase& c : cases) {
    cObjectContextMenu menu(nullptr, track, FindCommandByCode(c.running), c.groupNotEmpty, false, true);
    const QStringList entries = Entries(menu);
    const int at = entries.indexOf(QStringLiteral("New Group=90"));
    ASSERT_GE(at, 0);
    // Starts one place after New Group and takes as many entries as the case expects, so the
    // position is checked along with the content.
    EXPECT_EQ(entries.mid(at + 1, c.group.size()), c.group) << c.running;
    if (!c.groupNotEmpty)
      continue;
    // The last of the group entries: a click on it gives the running command the click.
    QList<QAction*> actions = menu.actions();
    // Going backwards reaches the group action before New Group, which stands above it. For Ripup
    // the match is the submenu's title, so its last child is taken; for Move the match is the
    // entry itself.
    for (int i = actions.size() - 1; i >= 0; --i)
      if (actions[i]->text().contains(QLatin1String("Group"))) {
        QAction* action = actions[i]->menu() ? actions[i]->menu()->actions().last() : actions[i];
        emit menu.triggered(action);
        break;
      }
    EXPECT_EQ(menu.GetResultCode(), 64) << c.running;
    EXPECT_EQ(menu.GetResultModifiers(), 0);
  }
}

// The settings are numbered 1, 10, 9 and 2 on purpose. The menu must order them by number, so
// Ninth comes before Tenth, which a sort by text would turn round. Setting 2 has no label and
// command and must leave no entry. The doubled apostrophe in the first label becomes a single one.
TEST_F(ObjectContextMenu, ChoicesGiveCodesTextsAndModifiers)
{
  cScopedSetting entry(QStringLiteral("Brd.MenuContext.Wire.1"), QStringLiteral("'It''s' = 'move'"));
  cScopedSetting second(QStringLiteral("Brd.MenuContext.Wire.10"), QStringLiteral("'Tenth' = 'show;'"));
  cScopedSetting ninth(QStringLiteral("Brd.MenuContext.Wire.9"), QStringLiteral("'Ninth' = 'info'"));
  cScopedSetting broken(QStringLiteral("Brd.MenuContext.Wire.2"), QStringLiteral("no entry"));
  oWire* track = SignalWire("VCC");
  {
    cObjectContextMenu menu(nullptr, track, nullptr, false, false, true);
    const QStringList entries = Entries(menu);
    const int at = entries.indexOf(QStringLiteral("It's=\"move\""));
    ASSERT_GE(at, 0) << entries.join('\n').toStdString();
    // Three neighbouring entries are compared, so a trace of the broken setting between the first
    // and the ninth would be noticed.
    EXPECT_EQ(entries.mid(at, 3), QStringList({"It's=\"move\"", "Ninth=\"info\"", "Tenth=\"show;\""}));
  }
  struct tCase {
    oAny* object;
    const char* label;
    int code;
    int modifiers;
    QString text;
    int ripupMode;
    int fanoutMode;
  } cases[] = {
    {track, "It's", 18, 0, "move", 3, -1},
    {track, "Connected copper", 126, 0, "", 1, -1},
    {track, "Trace, via, or polygon", 126, 0, "", 0, -1},
    {track, "Fanout Signal", 58, 0, "", 3, 1},
    {track, "Lock", 74, 0, "", 3, -1},
    {Element("R1"), "Restore Position", 124, 0x02000000, "", 3, -1},
    {Element("R1"), "Fanout Device", 58, 0, "", 3, 0},
  };
  for (const tCase& c : cases) {
    cObjectContextMenu menu(nullptr, c.object, nullptr, false, false, true);
    // Both modes are static and outlive a menu. They are set to 3 and -1 before each choice, so
    // that a case which must not change them, such as Lock, is not judged by what the case before
    // left behind.
    cCmdRipup::SetRipupModeFromMenu(QStringLiteral("Signal"));
    cCmdFanout::SetFanoutModeFromMenu(QString());
    ASSERT_TRUE(Choose(menu, QLatin1String(c.label))) << c.label;
    EXPECT_EQ(cCmdRipup::ripupModeOverride, c.ripupMode) << c.label;
    EXPECT_EQ(cCmdFanout::fanoutModeOverride, c.fanoutMode) << c.label;
    // A choice that carries a text gives code 18 and the text; the others give their own code and
    // an empty text. Restore Position is the case where the modifier must be split from the code:
    // 124 and 0x02000000.
    EXPECT_EQ(menu.GetResultCode(), c.code) << c.label;
    EXPECT_EQ(menu.GetResultModifiers(), c.modifiers) << c.label;
    EXPECT_EQ(menu.GetResultText(), c.text) << c.label;
  }
  // The label itself is what gets stored as the naming, so renaming an entry also changes the
  // value that the command receives.
  for (const char* choice : {"Pin names (<pin>)", "Select pins ..."}) {
    cObjectContextMenu menu(nullptr, Instance("R2"), nullptr, false, false, false);
    ASSERT_TRUE(Choose(menu, QLatin1String(choice)));
    EXPECT_EQ(PinBreakoutFormat, QLatin1String(choice));
    EXPECT_EQ(menu.GetResultCode(), 101) << "the naming is stored and PINBREAKOUT queued";
  }
  // The naming is global and would otherwise stay set for the tests that run later in the same
  // process.
  PinBreakoutFormat.clear();
}

// The same entry is looked at before and after a library window opens. The part is renamed first,
// since the command text is built together with the menu.
TEST_F(ObjectContextMenu, CopyEntriesNeedALibraryWindowAndQuoteTheName)
{
  oInstance* r1 = Instance("R1");
  r1->GetPart()->SetName(QStringLiteral("R'1"));
  {
    cObjectContextMenu menu(nullptr, r1, nullptr, false, false, false);
    EXPECT_FALSE(FindEntry(menu, QStringLiteral("Copy Symbol to Library"))->isEnabled());
  }
  // The third window needs no member of its own, because TearDown closes it together with the
  // others.
  ASSERT_NE(OpenFileEditorWindow(Path("fix.lbr")), nullptr);
  cObjectContextMenu menu(nullptr, r1, nullptr, false, false, false);
  QAction* copy = FindEntry(menu, QStringLiteral("Copy Symbol to Library"));
  EXPECT_TRUE(copy->isEnabled());
  ASSERT_TRUE(Choose(menu, QStringLiteral("Copy Device to Library")));
  EXPECT_EQ(menu.GetResultCode(), 18);
  // The apostrophe is doubled: the whole name stays one word of the command.
  EXPECT_EQ(menu.GetResultText(), QStringLiteral("copy device 'R''1';"));
  EXPECT_EQ(copy->data().toString(), QStringLiteral("copy symbol 'R''1';"));
}

// Each command first opens the library file and then edits the object in it. The ending of the
// name follows the request: sym, fpt or dev. A device also selects its package variant, here 0805,
// while the footprint itself is called R0805.
TEST_F(ObjectContextMenu, OpenLibraryEntriesBuildTheCommandThatOpensTheObject)
{
  const QString library = QStringLiteral("open %1; ").arg(QuoteForScript(Path("fix.lbr")));
  struct tCase {
    oAny* object;
    const char* request;
    QString command;
  } cases[] = {
    {Instance("R1"), "_OpenLbrSym", library + "edit R.sym;"},
    {Instance("R2"), "_OpenLbrDev", library + "edit R.dev; package '0805';"},
    {Element("R1"), "_OpenLbrPac", library + "edit R0805.fpt;"},
    {Element("R1"), "_OpenLbrDev", library + "edit R.dev; package '0805';"},
  };
  for (const tCase& c : cases) {
    bool failed = false;
    QString command;
    MakeOpenLibraryCommand(c.object, QLatin1String(c.request), failed, command);
    EXPECT_FALSE(failed) << c.request;
    EXPECT_EQ(command, c.command) << c.request;
  }
  // A user entry of the request is the menu's own entry.
  cScopedSetting entry(QStringLiteral("Sch.MenuContext.Instance.1"), QStringLiteral("'Mine' = '_OpenLbrSym'"));
  cObjectContextMenu menu(nullptr, Instance("R1"), nullptr, false, false, false);
  ASSERT_TRUE(Choose(menu, QStringLiteral("Mine")));
  EXPECT_EQ(menu.GetResultCode(), 18);
  EXPECT_EQ(menu.GetResultText(), library + "edit R.sym;");
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('\n').toStdString();
}

// Changes the names of the library and the symbol in the drawing while the files stay as they are.
// An empty report marks a case that must succeed. The ending is added only where it is missing:
// "gone" is reported as gone.lbr, but FIX.LBR is used as it stands.
TEST_F(ObjectContextMenu, OpenLibraryReportsWhatIsMissing)
{
  const QString closing = QStringLiteral("Please adjust the library paths or download or export the drawing libraries first!");
  oInstance* r1 = Instance("R1");
  oLibrary* source = r1->GetGate()->GetSymbol()->GetLibrary();
  struct tCase {
    const char* libraryName;
    const char* symbolName;
    const char* fileOnDisk;
    QString report;
  } cases[] = {
    {"fix", "R", nullptr, ""},
    {"FIX.LBR", "R", "FIX.LBR", ""},
    {"gone", "R", nullptr, "Library gone.lbr was not found in current library path(s).\n" + closing},
    {"fix", "X", nullptr, "Symbol X does not exist in current library %1.\n" + closing},
  };
  // Holds the same content as fix.lbr, so the contents do not matter where a file system treats
  // both names as one file.
  ASSERT_TRUE(WriteFileBytes(Path("FIX.LBR"), Fixture("design.lbr")));
  for (const tCase& c : cases) {
    // Every case sets both names anew, so nothing carries over from the case before.
    source->SetName(QLatin1String(c.libraryName));
    r1->GetGate()->GetSymbol()->SetName(QLatin1String(c.symbolName));
    answers.Clear();
    bool failed = false;
    QString command = QStringLiteral("kept");
    MakeOpenLibraryCommand(r1, QStringLiteral("_OpenLbrSym"), failed, command);
    if (c.report.isEmpty()) {
      EXPECT_FALSE(failed) << c.libraryName;
      const QString file = Path(c.fileOnDisk ? c.fileOnDisk : "fix.lbr");
      EXPECT_EQ(command, QStringLiteral("open %1; edit R.sym;").arg(QuoteForScript(file))) << c.libraryName;
      continue;
    }
    EXPECT_TRUE(failed) << c.libraryName;
    EXPECT_EQ(command, QStringLiteral("kept"));
    ASSERT_EQ(answers.Messages().size(), 1) << c.libraryName;
    EXPECT_TRUE(answers.Messages().first().flags & mkError);
    // The placeholder stands for the full path of the library file. The report is copied first,
    // because replace() changes the string it is called on and the case is const.
    EXPECT_EQ(answers.Messages().first().text, QString(c.report).replace(QStringLiteral("%1"), Path("fix.lbr")));
  }
}

TEST_F(ObjectContextMenu, TheTableOfContentsFindsLibrariesElsewhere)
{
  // Not beside the drawing nor in the library folders: the table of contents knows
  // where the library is.
  QTemporaryDir elsewhere;
  const QString file = elsewhere.filePath(QStringLiteral("fix.lbr"));
  ASSERT_TRUE(WriteFileBytes(file, Fixture("design.lbr")));
  // As long as this file lay beside the drawing it would be found first, and the table of contents
  // would not be put to use.
  ASSERT_TRUE(QFile::remove(Path("fix.lbr")));
  UseLibraryFile(true, file);
  bool failed = false;
  QString command;
  MakeOpenLibraryCommand(Element("R1"), QStringLiteral("_OpenLbrPac"), failed, command);
  // Cleared before the checks: the table is shared by the whole process, and its entry points into
  // a folder that disappears at the end of this test.
  cLbrToc::Instance().Clear();
  EXPECT_FALSE(failed);
  EXPECT_EQ(command, QStringLiteral("open %1; edit R0805.fpt;").arg(QuoteForScript(file)));
}

// The membership changes at once when the entry is chosen. Result code 0 tells the caller that
// nothing is left for the interpreter to run.
TEST_F(ObjectContextMenu, GroupMenusAddTheObjectAndGiveNoCommand)
{
  auto* group = new oBoardGroup(Board());
  group->SetName(QStringLiteral("G"));
  Board()->Insert(group);
  oElement* r1 = Element("R1");
  {
    cObjectContextMenu menu(nullptr, r1, nullptr, false, false, true);
    const QStringList entries = Entries(menu);
    EXPECT_EQ(entries.filter(QStringLiteral("Add To>")).size(), 1) << entries.join('\n').toStdString();
    EXPECT_EQ(entries.filter(QStringLiteral("Remove From>")).size(), 0) << "an empty menu is left out";
    ASSERT_TRUE(Choose(menu, QStringLiteral("G")));
    EXPECT_EQ(menu.GetResultCode(), 0);
  }
  EXPECT_TRUE(r1->GetGroupRefs().contains(group));
  // With the only group already holding the element there is nothing left to add to, so the two
  // submenus change places: Add To disappears and Remove From lists the group.
  cObjectContextMenu menu(nullptr, r1, nullptr, false, false, true);
  const QStringList entries = Entries(menu);
  EXPECT_EQ(entries.filter(QStringLiteral("Add To>")).size(), 0) << entries.join('\n').toStdString();
  EXPECT_EQ(entries.filter(QStringLiteral("Remove From>")).size(), 1);
}

TEST_F(ObjectContextMenu, ModulesGatesAndSelectionsAddTheirEntries)
{
  // A module instance edits its module.
  oAny* module = Sheet()->FindModInst(QStringLiteral("M1"));
  ASSERT_NE(module, nullptr);
  {
    cObjectContextMenu menu(nullptr, module, nullptr, false, false, false);
    EXPECT_TRUE(Entries(menu).contains(QStringLiteral("Edit Module=\"edit DIV.mod;\"")))
      << Entries(menu).join('\n').toStdString();
  }
  // A gate of a device set edits its symbol.
  std::unique_ptr<oDrawing> library(LoadDrawingFile(QStringLiteral(KELVO_TEST_DATA_DIR "/controls/data/deviceset.lbr"),
                                                    cFileLocation(), false, true));
  ASSERT_NE(library, nullptr);
  oAny* gate = library->GetLibrary()->FindDeviceSet(QStringLiteral("R"))->FindGate(QStringLiteral("G$1"));
  {
    cObjectContextMenu menu(nullptr, gate, nullptr, false, false, false);
    EXPECT_TRUE(Entries(menu).contains(QStringLiteral("Edit Symbol=\"edit R.sym;\"")))
      << Entries(menu).join('\n').toStdString();
  }
  // With another gate instance selected the naming options stand in Breakout Pins
  // itself; a selected bus wire offers to connect pins to the bus.
  oDrawing* drawing = schematic->GetDrawing();
  // The selection of the drawing counts, not just the clicked object. With R1 selected and the
  // menu opened on R2, the choice between selected and all pins falls away and the namings move up
  // one level.
  drawing->SetObjectSelected(Instance("R1"), true);
  oWire* busWire = FirstWire(AddBus(QStringLiteral("D[0..3]")));
  drawing->SetObjectSelected(busWire, true);
  cObjectContextMenu menu(nullptr, Instance("R2"), nullptr, false, false, false);
  const QStringList entries = Entries(menu);
  EXPECT_EQ(entries.filter(QStringLiteral("Breakout Pins>")),
            QStringList({"Breakout Pins>Unique (<part>_<gate>_<pin>)=101", "Breakout Pins>Pin names (<pin>)=101",
                         "Breakout Pins>Default (N$1)=101", "Breakout Pins>None=101"}));
  EXPECT_TRUE(entries.contains(QStringLiteral("Connect pins to bus=103"))) << entries.join('\n').toStdString();
}

// A managed library is opened by its urn, although the table of contents leads to a local file.
// That file still has to be present: without it the request fails with one message and an empty
// command.
TEST_F(ObjectContextMenu, AManagedLibraryIsOpenedByItsUrnFromItsLocalFile)
{
  QTemporaryDir cache;
  const QString local = cache.filePath(QStringLiteral("fix.lbr"));
  ASSERT_TRUE(WriteFileBytes(local, Fixture("design.lbr")));
  oLibrary* source = Element("R1")->GetPackage()->GetLibrary();
  source->SetLibraryRef(cLibraryRef(QStringLiteral("fix"), QStringLiteral("urn:velm.kelvo:library:42")));
  cFileLocation managed;
  managed.kind = cFileLocation::flManagedItem;
  // Must equal the urn in the library reference set above, since the urn is what ties the
  // drawing's library to its entry in the table.
  managed.urn = QStringLiteral("urn:velm.kelvo:library:42");
  managed.displayName = QStringLiteral("fix");
  struct tCase {
    bool present;
    bool opens;
  } cases[] = {{true, true}, {false, false}};
  for (const tCase& c : cases) {
    // Without this the entry of the first case, whose file is present, would still be there when
    // the second case expects a failure.
    cLbrToc::Instance().Clear();
    AddManagedTocEntry(managed, local, c.present);
    answers.Clear();
    bool failed = false;
    QString command;
    MakeOpenLibraryCommand(Element("R1"), QStringLiteral("_OpenLbrPac"), failed, command);
    EXPECT_EQ(failed, !c.opens);
    // The library beside the drawing does not count for a managed library.
    EXPECT_EQ(command, c.opens ? QStringLiteral("open 'urn:velm.kelvo:library:42'; edit R0805.fpt;") : QString());
    EXPECT_EQ(answers.Messages().size(), c.opens ? 0 : 1);
  }
  cLbrToc::Instance().Clear();
}

TEST_F(ObjectContextMenu, PropertiesOpensTheObjectsDialogAndQueuesNothing)
{
  cModalDriver driver;
  bool propertiesShown = false;
  // The handler has to be queued before the choice, because the dialog is modal and Choose does
  // not return until it closes. It rejects whatever dialog appears, also one of another type, so
  // that a wrong dialog gives a failed check and not a test that hangs.
  driver.Queue([&propertiesShown](QWidget* dialog) {
    propertiesShown = dynamic_cast<cMenuObjectProperties*>(dialog) != nullptr;
    static_cast<QDialog*>(dialog)->reject();
  });
  cObjectContextMenu menu(nullptr, Element("R1"), nullptr, false, false, true);
  ASSERT_TRUE(Choose(menu, QStringLiteral("Properties")));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(propertiesShown);
  // The dialog has done all the work by itself, so no command may be left for the interpreter.
  EXPECT_EQ(menu.GetResultCode(), 0);
}

} // namespace
