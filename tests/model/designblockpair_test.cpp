// Selecting a design block in a board and schematic pair.
#include "model/designblockpair.h"

#include "checks/o_projec.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_group.h"
#include "model/o_instan.h"
#include "model/o_junction.h"
#include "model/o_librar.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/o_wire.h"

#include "drawing_pair.h"
#include "library_objects.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace {

// Sets the flags directly, with no group involved: the object itself is selected, and every owner
// up to the root is marked as containing something selected. Marking a wire thus also marks its
// segment, net and sheet, which is how a segment can carry a flag without having been chosen
// itself.
void MarkSelected(oAny* object)
{
  object->SetFlags(ofSelected);
  for (oAny* owner = object->Parent(); owner; owner = owner->Parent())
    owner->SetFlags(ofContainsSelected);
}

template <class T>
bool Lists(const QList<T*>& list, const T* object)
{
  return list.contains(const_cast<T*>(object));
}

// A schematic and a board of one design, linked through a project. The schematic has
// the device sets R (one gate of a two-pin symbol, footprint pads 1 and 2), DUAL (gates
// A and B, pads 1 to 4) and REG (one gate with the supply pin VCC on pad 8); the board
// has the elements of the parts with the same footprints.
struct tPair : TestObjects::tDrawingPair {
  // The schematic's library is inserted into the schematic, which then holds it. The board's
  // library stays outside the board drawing and serves as the source of packages for ApplyPackage.
  oLibrary* schLibrary = nullptr;
  oLibrary boardLibrary;

  tPair()
  {
    // NewGroup builds its group on the drawing's current object, so both have to be set before any
    // test asks for a group. Sheet 1 is also the current sheet against which a board selection is
    // checked.
    board->SetCurrentObject(board->GetBoard());
    schematic->SetCurrentObject(Sheet());

    schLibrary = new oLibrary(Schematic());
    Schematic()->Insert(schLibrary);
    oSymbol* res = LibraryObjects::AddSymbol(*schLibrary, QStringLiteral("RES"));
    AddPin(res, QStringLiteral("1"), pdPas);
    AddPin(res, QStringLiteral("2"), pdPas);
    oSymbol* reg = LibraryObjects::AddSymbol(*schLibrary, QStringLiteral("REG"));
    AddPin(reg, QStringLiteral("OUT"), pdOut);
    AddPin(reg, QStringLiteral("VCC"), pdPwr);
    // Each row is gate, pin, a 0 and pad, separated by tabs: "G1\tVCC\t0\t8" ties pin VCC of gate
    // G1 to pad 8. The gate names must be those the gates have when the rows are set.
    AddDeviceSet(QStringLiteral("R"), {res}, {"G$1\t1\t0\t1", "G$1\t2\t0\t2"}, {"1", "2"});
    AddDeviceSet(QStringLiteral("DUAL"), {res, res},
                 {"G1\t1\t0\t1", "G1\t2\t0\t2", "G2\t1\t0\t3", "G2\t2\t0\t4"}, {"1", "2", "3", "4"});
    AddDeviceSet(QStringLiteral("REG"), {reg}, {"G1\tOUT\t0\t1", "G1\tVCC\t0\t8"}, {"1", "8"});
    AddDeviceSet(QStringLiteral("OPAMP"), {res, reg}, {"G1\t1\t0\t1", "G2\tVCC\t0\t8"}, {"1", "8"});
    // The rename follows the connects, whose rows call this gate G1. From here on an instance of
    // it in part U3 is found as U3A.
    First(schLibrary->FindDeviceSet(QStringLiteral("OPAMP"))->GetGates())->SetName(QStringLiteral("A"));
  }

  oSchematic* Schematic() { return schematic->GetSchematic(); }
  oSheet* Sheet(int number = 1)
  {
    // Numbers start at 1, and missing sheets are added on the way: asking for sheet 2 of a
    // schematic with one sheet inserts one more. A test can therefore name a sheet without
    // creating it first.
    while (Schematic()->GetSheetCount() < number)
      Schematic()->Insert(new oSheet(Schematic()));
    return Schematic()->GetSheet(number);
  }
  oBoard* Board() { return board->GetBoard(); }

  static oPin* AddPin(oSymbol* symbol, const QString& name, int direction)
  {
    auto* pin = new oPin(symbol);
    pin->SetName(name);
    pin->SetDirection(direction);
    symbol->Insert(pin);
    return pin;
  }
  void AddDeviceSet(const QString& name, const QList<oSymbol*>& symbols, const QStringList& connects,
                    const QStringList& pads)
  {
    // The package is built twice under one name, R giving RPAC in both libraries, with the same
    // pad names. The two sides are matched through these names, so the copies must not drift
    // apart.
    oPackage* package = LibraryObjects::AddPackage(*schLibrary, name + QStringLiteral("PAC"));
    oPackage* boardPackage = LibraryObjects::AddPackage(boardLibrary, name + QStringLiteral("PAC"));
    for (const QString& pad : pads) {
      // All pads lie at the origin, as these tests look them up by name and never by place.
      LibraryObjects::AddSmd(*package, pad, 0, 0);
      LibraryObjects::AddSmd(*boardPackage, pad, 0, 0);
    }
    oDeviceSet* set = LibraryObjects::AddDeviceSet(*schLibrary, name, symbols, {package});
    // This has to come before SetConnects, since the rows of R name their gate G$1.
    if (name == QLatin1String("R"))
      First(set->GetGates())->SetName(QStringLiteral("G$1"));
    First(set->GetDevices())->ToDevice()->SetConnects(connects);
  }

  // The part with its gates placed on the sheets given, one sheet number per gate, and
  // its element when asked.
  oPart* AddPart(const QString& name, const QString& deviceSet, std::initializer_list<int> sheets, bool element = true)
  {
    // The device set must exist already, as its first device is used without a check.
    oDeviceSet* set = schLibrary->FindDeviceSet(deviceSet);
    auto* part = new oPart(Schematic());
    part->SetName(name);
    part->SetDevice(First(set->GetDevices())->ToDevice());
    Schematic()->Insert(part);
    // This relies on the gates coming first among the children of the set, ahead of its devices.
    // There must not be more sheet numbers than gates.
    const std::vector<oAny*> gates = Children(set);
    size_t gate = 0;
    // Gates are taken in order, one per number: {1, 1} puts both gates of DUAL on sheet 1, while
    // {1} for OPAMP places the first gate and leaves the supply gate unplaced.
    for (int sheet : sheets) {
      auto* instance = new oInstance(Sheet(sheet));
      instance->SetPartAndGate(part, gates[gate++]->ToGate());
      Sheet(sheet)->Insert(instance);
    }
    // The element bears the name of the part, which is what makes the two correspond. Its package
    // has to be applied for AddSignal to find contacts on it.
    if (element) {
      auto* placed = new oElement(Board());
      placed->SetName(name);
      placed->ApplyPackage(boardLibrary.FindPackage(deviceSet + QStringLiteral("PAC")));
      Board()->Insert(placed);
    }
    return part;
  }
  oInstance* Instance(const QString& name)
  {
    // Instances go by their own names, which for a part with several gates include the gate: U1G1,
    // not U1. Sheets are searched in order, and null means that no sheet has the name.
    for (int number = 1; number <= Schematic()->GetSheetCount(); ++number)
      for (cObjectListIterator it(Sheet(number)->GetInstances()); oAny* entry = it.Current(); it.Next())
        if (entry->GetName() == name)
          return entry->ToInstance();
    return nullptr;
  }
  oPin* PinOf(oInstance* instance, const QString& name)
  {
    // Needs an instance that was placed with a gate; the pin comes from the gate's symbol and is
    // therefore the same object for all instances of that gate.
    return instance->GetGate()->ToGate()->GetSymbol()->FindPin(name);
  }

  // A net of one segment: a wire and the pins given as "instance.pin".
  oSegment* AddNet(const QString& name, const QStringList& pins, int sheet = 1, int wires = 1)
  {
    // A net is looked up on the given sheet only. A second call with the same name there adds
    // another segment to the net, while the same name on another sheet makes a net of its own.
    oNet* net = Sheet(sheet)->FindNet(name);
    if (!net) {
      net = new oNet(Sheet(sheet));
      net->SetNameAndClass(name, 0);
      Sheet(sheet)->Insert(net);
    }
    auto* segment = new oSegment(net);
    net->Insert(segment);
    for (int i = 0; i < wires; ++i) {
      auto* wire = new oWire(segment);
      // Parallel wires of length 254000, one above the other at the same distance: wire 0 lies at
      // y 0, wire 1 at 254000. They share a segment because they are inserted into it, not because
      // they touch.
      wire->Set(0, i * 254000, 254000, i * 254000, 6096, 91, 0);
      segment->Insert(wire);
    }
    for (const QString& pin : pins) {
      // "R1.2" gives instance R1 and pin 2. The part must have been placed before, and names with
      // a dot of their own would be cut in the wrong place.
      const QStringList parts = pin.split(QLatin1Char('.'));
      oInstance* instance = Instance(parts[0]);
      auto* reference = new oPinRef(segment);
      reference->Set(instance, PinOf(instance, parts[1]));
      segment->Insert(reference);
    }
    return segment;
  }
  // A signal with the contact references given as "element.pad".
  oSignal* AddSignal(const QString& name, const QStringList& contacts)
  {
    // Unlike AddNet this makes a new signal at each call, so a test passes all contacts of a name
    // at once.
    auto* signal = new oSignal(Board());
    signal->SetName(name);
    Board()->Insert(signal);
    for (const QString& contact : contacts) {
      const QStringList parts = contact.split(QLatin1Char('.'));
      oElement* element = Board()->FindElement(parts[0]);
      auto* reference = new oContactRef(signal);
      // The contact is taken from the package placed with the element, not from the one in the
      // library, so the element must have gone through ApplyPackage.
      reference->Set(element, element->GetPlacedPackage()->FindContact(parts[1]));
      signal->Insert(reference);
    }
    return signal;
  }
  static oAny* First(const cObjectList& list)
  {
    // The iterator wants a list it could change, hence the cast; nothing is changed here. An empty
    // list gives null.
    cObjectListIterator it(const_cast<cObjectList&>(list));
    return it.Current();
  }
  static std::vector<oAny*> Children(oAny* container)
  {
    // The children of all lists in one row, in the order in which the object gives its lists.
    // Tests index into this, so a position depends on that order between kinds and on the
    // insertion order within one kind.
    std::vector<oAny*> children;
    for (cObjectList* list : container->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        children.push_back(child);
    return children;
  }
  // The first group of a selection, made before anything is marked.
  oGroup* NewGroup(oDrawing* drawing)
  {
    auto* group = new oGroup(drawing->GetCurrentObject(), true);
    // The drawing takes the group over: setting another one, or null, ends the life of this one.
    drawing->SetGroup(group);
    return group;
  }
};

QString Shown(const cMessageAnswers& answers)
{
  // Several messages are joined by a bar, so a comparison with a single text also fails when a
  // second message was shown.
  return answers.Texts().join(QLatin1Char('|'));
}

} // namespace

TEST(DesignBlockPairing, ARecordNeedsAPartnerDrawingAndGoesWithEitherGroup)
{
  tPair pair;
  oGroup* group = pair.NewGroup(pair.schematic);
  cDesignBlockPair* record = group->GetDesignBlockPair();
  ASSERT_TRUE(record);
  // Asking again must give the same record, as the tests fetch it from the group anew between the
  // check and later questions.
  EXPECT_EQ(group->GetDesignBlockPair(), record);
  EXPECT_EQ(record->GetFirstGroup(), group);
  // Nothing is selected, and an empty selection counts as independent. The check comes before the
  // build, here and in the other tests.
  ASSERT_TRUE(record->CheckIndependence());
  ASSERT_TRUE(record->BuildPartnerGroup());
  ASSERT_TRUE(record->GetPartnerGroup());
  EXPECT_EQ(pair.board->GetGroup(), record->GetPartnerGroup());
  // Deleting the first group leaves the partner group without the record.
  pair.schematic->SetGroup(nullptr);
  EXPECT_EQ(static_cast<oGroup*>(pair.board->GetGroup())->GetDesignBlockPair() != nullptr, true)
    << "a new record is made on demand";

  oDrawing alone;
  alone.InitNewDrawing(QStringLiteral("y"), emBoard);
  // A board without a schematic has nothing to pair with, so its group gets no record at all.
  oGroup single(alone.GetBoard(), true);
  EXPECT_EQ(single.GetDesignBlockPair(), nullptr);
}

TEST(DesignBlockPairing, EachMissingDependencyIsReportedOnceAndOnlyTenAreShown)
{
  tPair pair;
  // Eleven parts, one more than the message shows.
  for (int i = 1; i <= 11; ++i)
    pair.AddPart(QStringLiteral("U%1").arg(i), QStringLiteral("DUAL"), {1, 1});
  oGroup* group = pair.NewGroup(pair.schematic);
  for (int i = 1; i <= 11; ++i) {
    // Just the G1 instance is marked. The G2 instance of the same part is placed on the same sheet
    // and stays out, which makes one missing dependency per part.
    MarkSelected(pair.Instance(QStringLiteral("U%1G1").arg(i)));
    MarkSelected(pair.Instance(QStringLiteral("U%1G1").arg(i)));
  }
  EXPECT_FALSE(group->GetDesignBlockPair()->CheckIndependence());
  QString expected = QStringLiteral("The selection doesn't form an independent Design Block!\n\n");
  // U1 to U10 are spelled out in the order of the parts; U11 is covered by the dots.
  for (int i = 1; i <= 10; ++i)
    expected += QStringLiteral("Not all instances of U%1 are included in the selection.\n").arg(i);
  expected += QStringLiteral("...\n\nAdd or remove objects from selection or restart!");
  EXPECT_EQ(Shown(pair.answers).toStdString(), expected.toStdString());
  EXPECT_FALSE(group->GetDesignBlockPair()->IsPartnerBuilt());
  EXPECT_TRUE(group->GetDesignBlockPair()->CanDeselect(pair.Board())) << "nothing is held before a build";
}

TEST(DesignBlockPairing, SegmentsAndInstancesOfTheSchematicSelectionAreChecked)
{
  tPair pair;
  pair.AddPart(QStringLiteral("R1"), QStringLiteral("R"), {1});
  pair.AddPart(QStringLiteral("R2"), QStringLiteral("R"), {1});
  // Two wires, of which one is marked below, so this segment is the partly included one.
  oSegment* partial = pair.AddNet(QStringLiteral("A"), {QStringLiteral("R1.1")}, 1, 2);
  oSegment* whole = pair.AddNet(QStringLiteral("B"), {QStringLiteral("R1.2"), QStringLiteral("R2.1")});
  auto* junction = new oJunction(whole);
  whole->Insert(junction);
  // The same pin as in net A. Only pin references of this segment get marked, to show that they
  // alone do not choose a segment.
  oSegment* onlyPins = pair.AddNet(QStringLiteral("C"), {QStringLiteral("R1.1")});
  oGroup* group = pair.NewGroup(pair.schematic);
  MarkSelected(pair.Instance(QStringLiteral("R1")));
  MarkSelected(pair.Children(partial)[0]);
  // Only the wire of net B is marked; its pins and the junction are left for the check to take in.
  for (oAny* child : pair.Children(whole))
    if (child->ToWire())
      MarkSelected(child);
  for (oAny* child : pair.Children(onlyPins))
    if (child->ToPinRef())
      MarkSelected(child);

  cDesignBlockPair* record = group->GetDesignBlockPair();
  // Two separate faults are reported in one message: the second wire of A is missing, and B leads
  // to R2, which is not selected.
  EXPECT_FALSE(record->CheckIndependence());
  EXPECT_EQ(Shown(pair.answers).toStdString(),
            "The selection doesn't form an independent Design Block!\n\n"
            "A net segment of A is only partially included in the selection.\n"
            "Instance R2 connected to net B is not included in the selection.\n"
            "\nAdd or remove objects from selection or restart!");
  // The pins and the junction of a chosen segment were taken in; a segment reached only
  // through its pins was not chosen.
  for (oAny* child : pair.Children(whole))
    EXPECT_TRUE(child->HasFlags(ofSelected)) << child->GetTypeName().toStdString();
  EXPECT_TRUE(junction->HasFlags(ofSelected));
  // Marking the pins had set ofContainsSelected on this segment; the check has to take that off
  // again.
  EXPECT_FALSE(onlyPins->HasFlags(ofAllSelection));
  // The nets A and B, keyed by net; C is not among them. R1 is the only part, since R2 was
  // reported and not added.
  EXPECT_EQ(record->GetNetSegments().Keys().size(), 2);
  EXPECT_EQ(record->GetParts().size(), 1);

  // Once R2 is in, the pair is independent and the board side follows.
  MarkSelected(pair.Instance(QStringLiteral("R2")));
  MarkSelected(pair.Children(partial)[1]);
  // The earlier report would otherwise still be part of what Shown returns.
  pair.answers.Clear();
  // R2.2 belongs to the signal on the board, but pin 2 of R2 is on no chosen segment. It is there
  // to be left out.
  pair.AddSignal(QStringLiteral("B"), {QStringLiteral("R1.2"), QStringLiteral("R2.1"), QStringLiteral("R2.2")});
  // The same record is checked a second time and has to work from the selection as it is now, not
  // from its first result.
  ASSERT_TRUE(record->CheckIndependence()) << Shown(pair.answers).toStdString();
  ASSERT_TRUE(record->BuildPartnerGroup());
  EXPECT_EQ(record->GetElements().size(), 2);
  oSignal* signal = pair.Board()->FindSignal(QStringLiteral("B"));
  ASSERT_TRUE(record->GetSignalContacts().Contains(signal));
  QStringList contacts;
  for (const oContactRef* reference : record->GetSignalContacts().ListOf(signal))
    contacts << reference->GetElement()->GetName() + QLatin1Char('.') + reference->GetContact()->GetName();
  EXPECT_EQ(contacts, QStringList({QStringLiteral("R1.2"), QStringLiteral("R2.1")}))
    << "only the pads of the selected pins";
}

TEST(DesignBlockPairing, ASupplyPinBringsTheContactsOfTheSignalOfItsNet)
{
  tPair pair;
  pair.AddPart(QStringLiteral("U1"), QStringLiteral("REG"), {1});
  pair.AddPart(QStringLiteral("U2"), QStringLiteral("REG"), {2});
  pair.AddNet(QStringLiteral("+5V"), {QStringLiteral("U1.VCC")});
  // Pad 8 is the supply pin VCC and pad 1 the output. U1.1 and U2.1 are in the signal to show that
  // neither another pin of the chosen part nor another part comes along.
  pair.AddSignal(QStringLiteral("+5V"), {QStringLiteral("U1.8"), QStringLiteral("U1.1"), QStringLiteral("U2.1")});
  // A signal with the pin's own name, as a trap: the VCC pin of U1 is on net +5V, so this one must
  // not be taken.
  pair.AddSignal(QStringLiteral("VCC"), {QStringLiteral("U2.8")});
  oGroup* group = pair.NewGroup(pair.schematic);
  // Only the instance is marked and no part of the net, so the contact can come in through the
  // supply pin alone.
  MarkSelected(pair.Instance(QStringLiteral("U1")));
  cDesignBlockPair* record = group->GetDesignBlockPair();
  ASSERT_TRUE(record->CheckIndependence()) << Shown(pair.answers).toStdString();
  ASSERT_TRUE(record->BuildPartnerGroup());
  oSignal* supply = pair.Board()->FindSignal(QStringLiteral("+5V"));
  ASSERT_EQ(record->GetSignalContacts().ListOf(supply).size(), 1);
  EXPECT_EQ(record->GetSignalContacts().ListOf(supply)[0]->GetContact()->GetName(), QStringLiteral("8"));
  EXPECT_FALSE(record->GetSignalContacts().Contains(pair.Board()->FindSignal(QStringLiteral("VCC"))));

  // A supply gate never placed has no net on any sheet: its pin's own name is the net's.
  tPair uninvoked;
  // One sheet number for two gates: the gate with VCC is never placed.
  uninvoked.AddPart(QStringLiteral("U3"), QStringLiteral("OPAMP"), {1});
  oSignal* vcc = uninvoked.AddSignal(QStringLiteral("VCC"), {QStringLiteral("U3.8")});
  oGroup* opampGroup = uninvoked.NewGroup(uninvoked.schematic);
  MarkSelected(uninvoked.Instance(QStringLiteral("U3A")));
  cDesignBlockPair* opamp = opampGroup->GetDesignBlockPair();
  // The gate that was never placed does not count as missing, unlike the placed but unselected G2
  // of DUAL in the test above.
  ASSERT_TRUE(opamp->CheckIndependence()) << Shown(uninvoked.answers).toStdString();
  ASSERT_TRUE(opamp->BuildPartnerGroup());
  ASSERT_EQ(opamp->GetSignalContacts().ListOf(vcc).size(), 1);
  EXPECT_EQ(opamp->GetSignalContacts().ListOf(vcc)[0]->GetElement()->GetName(), QStringLiteral("U3"));
}

TEST(DesignBlockPairing, ABoardSelectionNeedsItsElementsAndItsSchematicOnTheCurrentSheet)
{
  tPair pair;
  pair.AddPart(QStringLiteral("R1"), QStringLiteral("R"), {1});
  // On sheet 2, while sheet 1 is the current one.
  pair.AddPart(QStringLiteral("R2"), QStringLiteral("R"), {2});
  pair.AddNet(QStringLiteral("N1"), {QStringLiteral("R1.1")});
  pair.AddNet(QStringLiteral("N2"), {QStringLiteral("R2.1")}, 2);
  oSignal* n1 = pair.AddSignal(QStringLiteral("N1"), {QStringLiteral("R1.1")});
  oSignal* n2 = pair.AddSignal(QStringLiteral("N2"), {QStringLiteral("R2.1")});
  oGroup* group = pair.NewGroup(pair.board);
  MarkSelected(pair.Board()->FindElement(QStringLiteral("R1")));
  MarkSelected(pair.Children(n1)[0]);
  // The contact of R2 is marked but its element is not. That one mark causes both complaints
  // below: R2 is missing, and N2 has its net on sheet 2.
  MarkSelected(pair.Children(n2)[0]);
  cDesignBlockPair* record = group->GetDesignBlockPair();
  EXPECT_FALSE(record->CheckIndependence());
  EXPECT_EQ(Shown(pair.answers).toStdString(),
            "The selection doesn't form an independent Design Block!\n\n"
            "Element R2 connected to signal N2 is not included in the group.\n"
            "Some corresponding schematic objects of current selection are not on current sheet or present on "
            "multiple sheets:\n  N2\n\n"
            "\nAdd or remove objects from selection or restart!");

  // Without the contact of R2 the selection stands alone; the schematic side follows.
  pair.Children(n2)[0]->ClearFlags(ofAllSelection);
  pair.answers.Clear();
  ASSERT_TRUE(record->CheckIndependence()) << Shown(pair.answers).toStdString();
  ASSERT_TRUE(record->BuildPartnerGroup());
  // An empty list becomes null, so the assertion below fails cleanly instead of the index running
  // past the end.
  oPart* r1 = record->GetParts().isEmpty() ? nullptr : record->GetParts()[0];
  ASSERT_TRUE(r1);
  EXPECT_EQ(r1->GetName(), QStringLiteral("R1"));
  oNet* net = pair.Sheet()->FindNet(QStringLiteral("N1"));
  ASSERT_EQ(record->GetNetSegments().ListOf(net).size(), 1);
  // Children other than wires pass; each wire has to be selected, although on the board only a
  // contact of the signal was marked.
  for (oAny* child : pair.Children(record->GetNetSegments().ListOf(net)[0]))
    EXPECT_TRUE(!child->ToWire() || child->HasFlags(ofSelected)) << "the whole segment";

  // In the schematic the first selection stays; other things may go.
  EXPECT_FALSE(record->CanDeselect(pair.Instance(QStringLiteral("R1"))));
  EXPECT_TRUE(record->CanDeselect(pair.Instance(QStringLiteral("R2"))));
  // The sheet is refused because it contains objects that are held.
  EXPECT_FALSE(record->CanDeselect(pair.Sheet()));
  EXPECT_FALSE(record->CanDeselect(pair.Children(record->GetNetSegments().ListOf(net)[0])[0]));
}

TEST(DesignBlockPairing, ThePartnerBoardKeepsTheFirstSelectionAndDropsWhatDoesNotFit)
{
  tPair pair;
  pair.AddPart(QStringLiteral("R1"), QStringLiteral("R"), {1});
  pair.AddPart(QStringLiteral("R2"), QStringLiteral("R"), {1});
  oSegment* segment = pair.AddNet(QStringLiteral("N1"), {QStringLiteral("R1.1")});
  // R1.1 matches the selected pin; R2.2 belongs to a part that stays outside the selection and is
  // child 1 of the signal below.
  oSignal* signal = pair.AddSignal(QStringLiteral("N1"), {QStringLiteral("R1.1"), QStringLiteral("R2.2")});
  // An element with neither a part in the schematic nor a package.
  auto* fiducial = new oElement(pair.Board());
  fiducial->SetName(QStringLiteral("FID1"));
  pair.Board()->Insert(fiducial);
  oGroup* group = pair.NewGroup(pair.schematic);
  MarkSelected(pair.Instance(QStringLiteral("R1")));
  for (oAny* child : pair.Children(segment))
    MarkSelected(child);
  cDesignBlockPair* record = group->GetDesignBlockPair();
  ASSERT_TRUE(record->CheckIndependence()) << Shown(pair.answers).toStdString();
  ASSERT_TRUE(record->BuildPartnerGroup());

  oElement* r1 = pair.Board()->FindElement(QStringLiteral("R1"));
  oElement* r2 = pair.Board()->FindElement(QStringLiteral("R2"));
  EXPECT_FALSE(record->CanDeselect(r1));
  EXPECT_TRUE(record->CanDeselect(r2));
  EXPECT_FALSE(record->CanDeselect(pair.Board()));
  // The signal and its contact references are refused as such, even the reference to R2, whose
  // element may be deselected.
  EXPECT_FALSE(record->CanDeselect(signal));
  EXPECT_FALSE(record->CanDeselect(pair.Children(signal)[1])) << "a contact reference";
  EXPECT_TRUE(record->CanDeselect(fiducial));

  // The user clicked R2, the fiducial and R2's contact into the partner group.
  MarkSelected(r1);
  MarkSelected(r2);
  MarkSelected(fiducial);
  MarkSelected(pair.Children(signal)[1]);
  // Works on the flags as they are now: an element whose part exists but was not selected goes
  // out, and so does its contact, while an element without a part stays.
  record->RestrictPartnerGroup();
  EXPECT_TRUE(r1->HasFlags(ofSelected));
  EXPECT_FALSE(r2->HasFlags(ofSelected)) << "its part is not in the first selection";
  EXPECT_TRUE(fiducial->HasFlags(ofSelected)) << "no part corresponds to it";
  EXPECT_FALSE(pair.Children(signal)[1]->HasFlags(ofSelected));
}

TEST(DesignBlockPairing, SheetPinNetsNameTheNetOfEachPlacedPin)
{
  tPair pair;
  pair.AddPart(QStringLiteral("R1"), QStringLiteral("R"), {1});
  pair.AddNet(QStringLiteral("IN"), {QStringLiteral("R1.1")});
  pair.AddNet(QStringLiteral("OUT"), {QStringLiteral("R1.2")});
  const auto table = CollectSheetPinNets(pair.Sheet());
  oInstance* r1 = pair.Instance(QStringLiteral("R1"));
  // One entry per instance, not per net: both nets lead to R1, whose entry maps each pin to the
  // name of its net.
  ASSERT_EQ(table.size(), 1);
  EXPECT_EQ(table[r1].value(pair.PinOf(r1, QStringLiteral("1"))), QStringLiteral("IN"));
  EXPECT_EQ(table[r1].value(pair.PinOf(r1, QStringLiteral("2"))), QStringLiteral("OUT"));
  // No sheet gives an empty table, so a caller need not test for null first.
  EXPECT_TRUE(CollectSheetPinNets(nullptr).isEmpty());
}
