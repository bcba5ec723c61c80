// Forward and back annotation of parts and elements in a linked board and schematic:
// every edit is made in one drawing inside an undo step, checked in the partner, and
// undone until both files read as before.
#include "checks/o_projec.h"

#include "editor/drawwindow.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_macro.h"
#include "model/o_signal.h"
#include "model/o_device.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "model/o_librar.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_variant.h"

#include "../model/board_editing.h"
#include "../model/test_schematic.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>

namespace o_projec_annotation_test {

using namespace BoardEditingTest;

// Library "lib": package T (an SMD 1 mm wide, 2 mm tall), package W (2 mm wide, 1 mm
// tall), symbol R of two pins, device set R with -T on T, -W on W and -N without a
// package; its one technology carries MPN "M1" and TOL "5%". Parts R1 (-T, own MPN
// "OWN") and R2 (-W) are placed.
QString Schematic()
{
  // N1 joins pin 1 of R1 and R2; N2 has R1's pin 2 on the first sheet and a bare wire on the
  // second; N3 is a bare wire on the second sheet. Pin 2 of R2 is left free for the case that
  // connects it. Other fixtures splice pieces into this text with QString::replace, which silently
  // changes nothing when its search text is not found, so the order of the tags and the line
  // breaks between them count as much as the content.
  return QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n<schematic>\n"
    "<libraries>\n<library name=\"lib\">\n<packages>\n"
    "<package name=\"T\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"2\" layer=\"1\"/>\n"
    "<smd name=\"2\" x=\"0\" y=\"-3\" dx=\"1\" dy=\"2\" layer=\"1\"/>\n</package>\n"
    "<package name=\"W\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"2\" dy=\"1\" layer=\"1\"/>\n"
    "<smd name=\"2\" x=\"3\" y=\"0\" dx=\"2\" dy=\"1\" layer=\"1\"/>\n</package>\n"
    "</packages>\n<symbols>\n<symbol name=\"R\">\n<pin name=\"1\" x=\"-5.08\" y=\"0\"/>\n"
    "<pin name=\"2\" x=\"5.08\" y=\"0\"/>\n</symbol>\n</symbols>\n<devicesets>\n"
    "<deviceset name=\"R\" prefix=\"R\">\n<gates>\n<gate name=\"G$1\" symbol=\"R\" x=\"0\" y=\"0\"/>\n</gates>\n"
    "<devices>\n"
    "<device name=\"-T\" package=\"T\">\n<connects>\n<connect gate=\"G$1\" pin=\"1\" pad=\"1\"/>\n"
    "<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>\n</connects>\n<technologies>\n<technology name=\"\">\n"
    "<attribute name=\"MPN\" value=\"M1\"/>\n<attribute name=\"TOL\" value=\"5%\"/>\n</technology>\n"
    "</technologies>\n</device>\n"
    "<device name=\"-W\" package=\"W\">\n<connects>\n<connect gate=\"G$1\" pin=\"1\" pad=\"1\"/>\n"
    "<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>\n</connects>\n<technologies>\n<technology name=\"\">\n"
    "<attribute name=\"MPN\" value=\"M1\"/>\n<attribute name=\"TOL\" value=\"5%\"/>\n</technology>\n"
    "</technologies>\n</device>\n"
    "<device name=\"-N\">\n<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n"
    "</devices>\n</deviceset>\n</devicesets>\n</library>\n</libraries>\n<parts>\n"
    "<part name=\"R1\" library=\"lib\" deviceset=\"R\" device=\"-T\">\n"
    "<attribute name=\"MPN\" value=\"OWN\"/>\n</part>\n"
    "<part name=\"R2\" library=\"lib\" deviceset=\"R\" device=\"-W\"/>\n</parts>\n<sheets>\n<sheet>\n"
    "<instances>\n<instance part=\"R1\" gate=\"G$1\" x=\"10.16\" y=\"10.16\"/>\n"
    "<instance part=\"R2\" gate=\"G$1\" x=\"30.48\" y=\"10.16\"/>\n</instances>\n"
    "<nets>\n<net name=\"N1\" class=\"0\">\n<segment>\n<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>\n"
    "<pinref part=\"R2\" gate=\"G$1\" pin=\"1\"/>\n</segment>\n</net>\n"
    "<net name=\"N2\" class=\"0\">\n<segment>\n<pinref part=\"R1\" gate=\"G$1\" pin=\"2\"/>\n</segment>\n</net>\n"
    "</nets>\n</sheet>\n<sheet>\n<nets>\n<net name=\"N2\" class=\"0\">\n<segment>\n"
    "<wire x1=\"0\" y1=\"0\" x2=\"5.08\" y2=\"0\" width=\"0.1524\" layer=\"91\"/>\n</segment>\n</net>\n"
    "<net name=\"N3\" class=\"0\">\n<segment>\n"
    "<wire x1=\"0\" y1=\"5.08\" x2=\"5.08\" y2=\"5.08\" width=\"0.1524\" layer=\"91\"/>\n</segment>\n</net>\n"
    "</nets>\n</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
}

// The library of the schematic as the board holds it.
QString BoardLibrary()
{
  // Packages T and W repeat the pads of Schematic() with the same names, sizes and places, while
  // symbols and device sets stay out. A pad changed in one of the two texts has to change in the
  // other, or the pair no longer describes one library.
  return QStringLiteral(
    "<libraries>\n<library name=\"lib\">\n<packages>\n"
    "<package name=\"T\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"2\" layer=\"1\"/>\n"
    "<smd name=\"2\" x=\"0\" y=\"-3\" dx=\"1\" dy=\"2\" layer=\"1\"/>\n</package>\n"
    "<package name=\"W\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"2\" dy=\"1\" layer=\"1\"/>\n"
    "<smd name=\"2\" x=\"3\" y=\"0\" dx=\"2\" dy=\"1\" layer=\"1\"/>\n</package>\n"
    "</packages>\n</library>\n</libraries>\n");
}

QString ElementText(const char* name, const char* package, const char* attributes)
{
  // The x position comes from the second character of the name: R1, Q1 and U1:R2 lie at 0, while
  // R2 and U5:P1 lie at 20. The four values go in through one arg call, which fills the places in
  // a single pass, so a percent sign in the attributes can't be taken for a place marker.
  return QStringLiteral("<element name=\"%1\" library=\"lib\" package=\"%2\" value=\"\" x=\"%3\" y=\"0\">\n%4"
                        "</element>\n")
    .arg(QLatin1String(name), QLatin1String(package), QLatin1String(name[1] == '1' ? "0" : "20"),
         QLatin1String(attributes));
}

// The board of the two parts, with an outline from (0, 0) to (50, 40) mm when asked.
QString Board(bool outline)
{
  // The attributes are written as annotation would leave them: R1 shows its own MPN instead of the
  // technology's M1 and takes TOL from the technology, R2 takes both from it. They sit on layer 27
  // with display off, like those expected on a freshly created element.
  const QString elements =
    ElementText("R1", "T", "<attribute name=\"MPN\" value=\"OWN\" layer=\"27\" display=\"off\"/>\n"
                           "<attribute name=\"TOL\" value=\"5%\" layer=\"27\" display=\"off\"/>\n") +
    ElementText("R2", "W", "<attribute name=\"MPN\" value=\"M1\" layer=\"27\" display=\"off\"/>\n"
                           "<attribute name=\"TOL\" value=\"5%\" layer=\"27\" display=\"off\"/>\n");
  const QString plain =
    outline ? QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"50\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                             "<wire x1=\"50\" y1=\"0\" x2=\"50\" y2=\"40\" width=\"0\" layer=\"20\"/>\n"
                             "<wire x1=\"50\" y1=\"40\" x2=\"0\" y2=\"40\" width=\"0\" layer=\"20\"/>\n"
                             "<wire x1=\"0\" y1=\"40\" x2=\"0\" y2=\"0\" width=\"0\" layer=\"20\"/>\n")
            : QString();
  const QString signalText =
    QStringLiteral("<signal name=\"N1\">\n<contactref element=\"R1\" pad=\"1\"/>\n<contactref element=\"R2\" pad=\"1\"/>\n"
                   "</signal>\n<signal name=\"N2\">\n<contactref element=\"R1\" pad=\"2\"/>\n</signal>\n"
                   "<signal name=\"N3\">\n</signal>\n");
  // Without the outline the elements and signals are left out as well, so nothing is put on the
  // board beside its library. N3 is an empty signal, the partner of a net that has no pins.
  return EditBoard(outline ? elements : QString(), outline ? signalText : QString(), plain, QString(), BoardLibrary());
}

// A board and a schematic paired as a project, each drawing in a window of its own so
// that the undo logs are partners; the texts written before any edit are kept.
struct tAnnotatedPair {
  tEditBoard board;
  std::unique_ptr<oDrawing> schematic;
  // Declared after the drawing it shows, so it is destroyed before it. The project, which is held
  // inside board, outlives both and is therefore detached in the destructor.
  cDrawWindow schematicWindow;
  QString report;
  QString boardBefore;
  QString schematicBefore;

  tAnnotatedPair(const QString& boardText, const QString& schematicText) : board(boardText)
  {
    schematic = TestSchematic::LoadSchematicText(schematicText, &report);
    // A failed load leaves the pair unlinked and the two snapshots empty; Ready() is then false,
    // so a test has to assert it before it touches anything else, and can print report for the
    // schematic's side.
    if (!schematic || !board.Board())
      return;
    schematicWindow.SetDrawing(schematic.get());
    board.Drawing().SetFilePath(QStringLiteral("x.brd"));
    schematic->SetFilePath(QStringLiteral("x.sch"));
    board.project.SetBoard(&board.Drawing());
    board.project.SetSchematic(schematic.get());
    // Taken after the pairing, so that anything that linking the drawings writes into them belongs
    // to the state an undo must return to.
    boardBefore = board.Drawing().WriteString();
    schematicBefore = schematic->WriteString();
  }
  ~tAnnotatedPair()
  {
    // The body of the destructor runs before the members go, so the project lets go of both
    // drawings while they still exist. This also holds for a pair that was never linked.
    board.project.SetBoard(nullptr);
    board.project.SetSchematic(nullptr);
  }
  bool Ready() const { return schematic && board.loaded.drawing && board.project.IsActive(); }
};

// The pair of the two parts.
struct tLinkedPair : tAnnotatedPair {
  explicit tLinkedPair(bool outline = true) : tAnnotatedPair(Board(outline), Schematic()) {}
  tLinkedPair(const QString& boardText, const QString& schematicText) : tAnnotatedPair(boardText, schematicText) {}
  oSchematic* Sch() { return schematic->GetSchematic(); }
  oPart* Part(const char* name) { return Sch()->FindPart(QString::fromLatin1(name)); }
  oDevice* Device(const char* name)
  {
    const oLibrary* library = Sch()->FindLibrary(cLibraryRef(QStringLiteral("lib"), QString()));
    return library ? library->FindDeviceSet(QStringLiteral("R"))->FindDevice(QString::fromLatin1(name)) : nullptr;
  }
  QString Attribute(const char* element, const char* name)
  {
    // A missing element and a missing attribute both give the same marker text, so a failed
    // comparison shows something readable instead of ending the program on a null pointer.
    oElement* found = board.Elem(element);
    const oAttribute* attribute = found ? found->FindAttribute(QString::fromLatin1(name), false) : nullptr;
    return attribute ? attribute->GetOwnValue() : QStringLiteral("<none>");
  }
  int CountAttributes(const char* element, const char* name)
  {
    // Finding an attribute by name cannot show that it is there twice; counting the children can.
    // The const_cast is for the iterator, which takes a non-const list; nothing is changed through
    // it.
    int count = 0;
    if (oElement* found = board.Elem(element))
      for (cObjectListIterator it(const_cast<cObjectList&>(found->GetChildren())); oAny* child = it.Current(); it.Next())
        if (child->ToAttribute() && child->GetName() == QLatin1String(name))
          ++count;
    return count;
  }
  // One edit step in the drawing that the change starts in; the partner records into
  // the same step.
  void Step(oDrawing& drawing, const std::function<void()>& change)
  {
    drawing.BeginUndoStep(QStringLiteral("edit"));
    change();
    drawing.EndUndoStep();
  }
  // The step and the later undo have to name the same side: a step begun here goes with the undo
  // handler of schematicWindow, one begun by StepInBoard with board.Log().
  void StepInSchematic(const std::function<void()>& change) { Step(*schematic, change); }
  void StepInBoard(const std::function<void()>& change) { Step(board.Drawing(), change); }
  // One undo in the drawing that was edited takes back both.
  void ExpectUndoneBy(cUndoHandler& log)
  {
    // Takes back a single step and compares with the stored texts. A test with several steps must
    // undo the others itself or renew boardBefore or schematicBefore, as the tests of variant
    // definitions and of a device change do.
    log.Undo(false);
    EXPECT_EQ(board.Drawing().WriteString(), boardBefore);
    EXPECT_EQ(schematic->WriteString(), schematicBefore);
  }
};

} // namespace o_projec_annotation_test

using namespace o_projec_annotation_test;

TEST(ProjectParts, AnInsertedPartGetsItsElementBesideTheBoard)
{
  const struct {
    const char* what;
    const char* device;
    bool outline;
    bool created;
    int side; // 0 the origin, 1 left of the board, 2 below
  } cases[] = {
    {"a device without a package makes no element", "-N", true, false, 0},
    {"an empty board takes the element at the origin", "-T", false, true, 0},
    {"a package narrower than tall lands left of the board", "-T", true, true, 1},
    {"a package wider than tall lands below the board", "-W", true, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tLinkedPair s(c.outline);
    ASSERT_TRUE(s.Ready()) << s.report.toStdString();
    oDevice* device = s.Device(c.device);
    ASSERT_TRUE(device);
    auto* part = new oPart(s.Sch());
    part->Init(QStringLiteral("R9"), QString(), device, QString(""), nullptr);
    s.StepInSchematic([&] { s.schematic->AddObject(part, s.Sch(), nullptr); });
    oElement* element = s.board.Elem("R9");
    // With -N both sides are false: no element may appear, the checks below are skipped, and the
    // undo still has to give back both texts.
    ASSERT_EQ(element != nullptr, c.created);
    if (element) {
      int32_t x = 0, y = 0;
      element->GetCenter(x, y);
      // By its pads T covers x from -0.5 to 0.5 and y from -4 to 1, so it is 1 mm by 5 mm and goes
      // left; W covers x from -1 to 4 and y from -0.5 to 0.5, 5 mm by 1 mm, and goes below. The
      // checks use the whole box, since the centre alone could lie outside while a pad still
      // reached over the edge at 0.
      const cBox box = element->GetPlacedPackage()->GetBoundingBox();
      if (c.side == 0) {
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
      } else if (c.side == 1) {
        EXPECT_LE(box.right, 0) << "right edge at or left of the board's left edge";
        EXPECT_LE(box.bottom, 0);
      } else {
        EXPECT_LE(box.top, 0) << "top edge at or below the board's bottom edge";
        EXPECT_GE(box.left, 0);
      }
      // R9 brings no attributes of its own, so those of its element can only come from the
      // device's technology.
      EXPECT_EQ(s.Attribute("R9", "MPN"), QStringLiteral("M1"));
      EXPECT_EQ(s.Attribute("R9", "TOL"), QStringLiteral("5%"));
      const oAttribute* attribute = element->FindAttribute(QStringLiteral("MPN"), false);
      EXPECT_EQ(attribute->GetDisplay(), adOff);
      EXPECT_EQ(attribute->GetLayer(), 27);
    }
    s.ExpectUndoneBy(s.schematicWindow.GetUndoHandler());
  }
}

TEST(ProjectParts, ElementEditsReachThePart)
{
  // Each case pairs a board edit with a check of the schematic and runs on a new pair, so no case
  // sees the edits of another. Attributes flow one-sidedly: MPN, which R1 has, follows the
  // element, but EXTRA, which it lacks, stays on the board.
  const struct {
    const char* what;
    std::function<void(tLinkedPair&)> edit;
    std::function<void(tLinkedPair&)> check;
  } cases[] = {
    {"an element renamed to a name no part has renames its part",
     [](tLinkedPair& s) { s.board.Elem("R1")->ChangeName(QStringLiteral("R7")); },
     [](tLinkedPair& s) {
       EXPECT_TRUE(s.Part("R7"));
       EXPECT_FALSE(s.Part("R1"));
     }},
    {"an element value reaches the part", [](tLinkedPair& s) { s.board.Elem("R2")->ChangeValue(QStringLiteral("1k")); },
     [](tLinkedPair& s) { EXPECT_EQ(s.Part("R2")->GetValue(), QStringLiteral("1k")); }},
    {"an element attribute the part has changes it",
     [](tLinkedPair& s) { s.board.Elem("R1")->SetAttribute(QStringLiteral("MPN"), QStringLiteral("NEW")); },
     [](tLinkedPair& s) { EXPECT_EQ(s.Part("R1")->GetAttribute(QStringLiteral("MPN"), false), QStringLiteral("NEW")); }},
    {"an element attribute the part lacks stays off the part",
     [](tLinkedPair& s) { s.board.Elem("R1")->SetAttribute(QStringLiteral("EXTRA"), QStringLiteral("x")); },
     [](tLinkedPair& s) { EXPECT_TRUE(s.Part("R1")->GetAttribute(QStringLiteral("EXTRA"), false).isNull()); }},
    {"a removed element takes its part along",
     [](tLinkedPair& s) {
       // A connected element can't go while the pair is linked.
       oSignal* signal = s.board.Sig("N1");
       // R2 has just one connected pad, pad 1 in N1, so one removal frees the element. The loop
       // ends right there because the iterator stands on the child that was removed. Both removals
       // belong to the same step, so one undo must bring back element, part and connection.
       for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
         if (child->ToContactRef() && child->ToContactRef()->GetElement() == s.board.Elem("R2")) {
           signal->RemoveChild(child);
           break;
         }
       s.board.Board()->DeleteChild(s.board.Elem("R2"));
     },
     [](tLinkedPair& s) { EXPECT_FALSE(s.Part("R2")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tLinkedPair s;
    ASSERT_TRUE(s.Ready()) << s.report.toStdString();
    s.StepInBoard([&] { c.edit(s); });
    c.check(s);
    s.ExpectUndoneBy(s.board.Log());
  }
}

TEST(ProjectParts, RenamingAnElementWithoutAPartLeavesTheSchematic)
{
  tLinkedPair s;
  ASSERT_TRUE(s.Ready()) << s.report.toStdString();
  auto* element = new oElement(s.board.Board());
  s.StepInBoard([&] {
    element->Set(0, 0, cRotation(), QStringLiteral("E5"), QString(), s.board.Elem("R1")->GetPackage(), nullptr);
    s.board.Board()->Add(element);
  });
  // Taken after E5 is on the board, so that only the rename is judged, whatever adding it did.
  const QString schematicBefore = s.schematic->WriteString();
  s.StepInBoard([&] { element->ChangeName(QStringLiteral("E6")); });
  EXPECT_EQ(s.schematic->WriteString(), schematicBefore);
  EXPECT_EQ(element->GetName(), QStringLiteral("E6"));
}

TEST(ProjectParts, PartEditsReachTheElement)
{
  // Here a new attribute does cross over: R2 has no NEW, and its element gets it, unlike an
  // unknown attribute set on an element. Passing the old name as third argument turns the call
  // into a rename.
  const struct {
    const char* what;
    std::function<void(tLinkedPair&)> edit;
    std::function<void(tLinkedPair&)> check;
  } cases[] = {
    {"a part attribute the element lacks is added to it",
     [](tLinkedPair& s) { s.Part("R2")->SetAttribute(QStringLiteral("NEW"), QStringLiteral("v")); },
     [](tLinkedPair& s) { EXPECT_EQ(s.Attribute("R2", "NEW"), QStringLiteral("v")); }},
    {"a renamed part attribute moves its value to the new name",
     [](tLinkedPair& s) { s.Part("R1")->SetAttribute(QStringLiteral("PN"), QStringLiteral("OWN"), QStringLiteral("MPN")); },
     [](tLinkedPair& s) {
       // The old name must be gone entirely: after the rename the element shows no MPN at all, not
       // even the technology's M1.
       EXPECT_EQ(s.Attribute("R1", "PN"), QStringLiteral("OWN"));
       EXPECT_EQ(s.CountAttributes("R1", "MPN"), 0);
     }},
    {"a removed part attribute brings back the technology value",
     [](tLinkedPair& s) { s.Part("R1")->SetAttribute(QStringLiteral("MPN"), QStringLiteral("M1")); },
     [](tLinkedPair& s) {
       // Giving MPN the technology's own value M1 ends the override by OWN. The count guards
       // against the technology value being added beside the old attribute instead of replacing
       // it.
       EXPECT_EQ(s.Attribute("R1", "MPN"), QStringLiteral("M1"));
       EXPECT_EQ(s.CountAttributes("R1", "MPN"), 1);
     }},
    {"a part value reaches the element", [](tLinkedPair& s) { s.Part("R1")->ChangeValue(QStringLiteral("22k")); },
     [](tLinkedPair& s) { EXPECT_EQ(s.board.Elem("R1")->GetValue(), QStringLiteral("22k")); }},
    {"a renamed part renames its element", [](tLinkedPair& s) { s.Part("R2")->ChangeName(QStringLiteral("R5")); },
     [](tLinkedPair& s) {
       EXPECT_TRUE(s.board.Elem("R5"));
       EXPECT_FALSE(s.board.Elem("R2"));
     }},
    {"a removed part takes its element along", [](tLinkedPair& s) { s.Sch()->DeleteChild(s.Part("R2")); },
     [](tLinkedPair& s) { EXPECT_FALSE(s.board.Elem("R2")); }},
    {"a package URN override reaches the element",
     [](tLinkedPair& s) { s.Part("R1")->SetOverridePackageUrn(QStringLiteral("urn:x")); },
     [](tLinkedPair& s) { EXPECT_EQ(s.board.Elem("R1")->GetOverridePackageUrn(), QStringLiteral("urn:x")); }},
    {"a locally-modified mark reaches the element", [](tLinkedPair& s) { s.Part("R1")->SetOverrideLocallyModified(true); },
     [](tLinkedPair& s) { EXPECT_TRUE(s.board.Elem("R1")->IsOverrideLocallyModified()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tLinkedPair s;
    ASSERT_TRUE(s.Ready()) << s.report.toStdString();
    s.StepInSchematic([&] { c.edit(s); });
    c.check(s);
    s.ExpectUndoneBy(s.schematicWindow.GetUndoHandler());
  }
}

TEST(ProjectParts, ADeviceChangeKeepsTheConnectionsThroughThePadMap)
{
  tLinkedPair s;
  ASSERT_TRUE(s.Ready()) << s.report.toStdString();
  // Pad 2 of R1 in signal S.
  oElement* element = s.board.Elem("R1");
  oBoard* board = s.board.Board();
  s.StepInBoard([&] {
    auto* signal = new oSignal(board);
    signal->SetName(QStringLiteral("S"));
    board->Add(signal);
    auto* reference = new oContactRef(signal);
    reference->Set(element, element->GetPlacedPackage()->FindContact(QStringLiteral("2")));
    signal->Add(reference);
  });
  // The undo at the end takes back the device change alone, so the board must then still hold
  // signal S; its text is therefore taken anew. The schematic text is kept from the start, which
  // also asserts that adding S left the schematic alone.
  s.boardBefore = s.board.Drawing().WriteString();
  // Devices -T and -W both map pin 1 to pad 1 and pin 2 to pad 2, so S leads from pad 2 of T over
  // pin 2 to pad 2 of W and still names R1.2.
  s.StepInSchematic([&] { s.Part("R1")->ChangePackageVariant(QStringLiteral("-W")); });
  // The pointer was fetched before the change: the element is altered in place and not replaced by
  // a new one.
  EXPECT_EQ(element->GetPackage()->GetName(), QStringLiteral("W"));
  EXPECT_EQ(ContactNames(s.board.Sig("S")), QStringList{QStringLiteral("R1.2")});
  s.ExpectUndoneBy(s.schematicWindow.GetUndoHandler());
}

namespace o_projec_annotation_test {

// Two 3D packages for package T, told apart by their URNs ending in 1/1 and 2/1. The text goes
// between the packages and the symbols of the schematic and behind the packages of the board.
const char* const k3dPackages =
  "<packages3d>\n<package3d name=\"A\" urn=\"urn:x:p3d:1/1\">\n<packageinstances>\n<packageinstance name=\"T\"/>\n"
  "</packageinstances>\n</package3d>\n<package3d name=\"B\" urn=\"urn:x:p3d:2/1\">\n<packageinstances>\n"
  "<packageinstance name=\"T\"/>\n</packageinstances>\n</package3d>\n</packages3d>\n";

// R1's device -T offers the 3D packages A and B; R1 and its element use A.
QString Schematic3d()
{
  // Each replacement below leans on the exact wording of Schematic(): first the library gains both
  // 3D packages, then device -T lists both as its choices, then part R1 picks A.
  QString text = Schematic();
  text.replace(QLatin1String("</packages>\n<symbols>"), QLatin1String("</packages>\n") + QLatin1String(k3dPackages) +
                                                           QLatin1String("<symbols>"));
  text.replace(QLatin1String("<device name=\"-T\" package=\"T\">\n"),
               QLatin1String("<device name=\"-T\" package=\"T\">\n<package3dinstances>\n"
                             "<package3dinstance package3d_urn=\"urn:x:p3d:1/1\"/>\n"
                             "<package3dinstance package3d_urn=\"urn:x:p3d:2/1\"/>\n</package3dinstances>\n"));
  text.replace(QLatin1String("<part name=\"R1\" library=\"lib\" deviceset=\"R\" device=\"-T\">"),
               QLatin1String("<part name=\"R1\" library=\"lib\" deviceset=\"R\" device=\"-T\" "
                             "package3d_urn=\"urn:x:p3d:1/1\">"));
  return text;
}

QString Board3d()
{
  QString text = Board(true);
  // The insertion point is right behind the packages of library lib: the search for the closing
  // tag starts at the library, and its length is added because indexOf returns where it begins.
  const int library = text.indexOf(QLatin1String("<library name=\"lib\">"));
  const int end = text.indexOf(QLatin1String("</packages>\n"), library) + int(strlen("</packages>\n"));
  // For the board, B is renamed to UNUSED and given the URN ending in 9/1. The board thus lacks B,
  // which has to be copied in when R1 switches to it, and holds one 3D package that no element
  // uses.
  text.insert(end, QString::fromLatin1(k3dPackages).replace(QLatin1String("<package3d name=\"B\""),
                                                             QLatin1String("<package3d name=\"UNUSED\""))
                     .replace(QLatin1String("urn:x:p3d:2/1"), QLatin1String("urn:x:p3d:9/1")));
  text.replace(QLatin1String("<element name=\"R1\" library=\"lib\" package=\"T\""),
               QLatin1String("<element name=\"R1\" library=\"lib\" package=\"T\" package3d_urn=\"urn:x:p3d:1/1\""));
  return text;
}

} // namespace o_projec_annotation_test

TEST(ProjectParts, AReplaced3dPackageLeavesTheBoardLibraryWhenNothingUsesIt)
{
  tLinkedPair s(Board3d(), Schematic3d());
  ASSERT_TRUE(s.Ready()) << s.report.toStdString();
  const QString before = s.board.Drawing().WriteString();
  ASSERT_TRUE(before.contains(QLatin1String("urn:x:p3d:1/1")));
  s.StepInSchematic([&] { s.Part("R1")->ChangePackage3d(QStringLiteral("urn:x:p3d:2/1")); });
  const QString after = s.board.Drawing().WriteString();
  EXPECT_TRUE(after.contains(QLatin1String("package3d_urn=\"urn:x:p3d:2/1\""))) << "the element takes B";
  EXPECT_TRUE(after.contains(QLatin1String("<package3d name=\"B\""))) << "B is copied into the board";
  EXPECT_FALSE(after.contains(QLatin1String("urn:x:p3d:1/1"))) << "A, now unused, leaves the library";
  EXPECT_TRUE(after.contains(QLatin1String("urn:x:p3d:9/1"))) << "a 3D package that was unused before stays";
  s.ExpectUndoneBy(s.schematicWindow.GetUndoHandler());
}

TEST(ProjectParts, VariantDefinitionsOfTheSchematicReachTheBoard)
{
  tLinkedPair s;
  ASSERT_TRUE(s.Ready()) << s.report.toStdString();
  auto* definition = new oVariantDef(s.Sch());
  definition->SetName(QStringLiteral("V1"));
  s.StepInSchematic([&] { s.schematic->AddObject(definition, s.Sch(), nullptr); });
  ASSERT_TRUE(s.board.Board()->FindVariantDef(QStringLiteral("V1")));
  s.StepInSchematic([&] { definition->ChangeName(QStringLiteral("V2")); });
  EXPECT_FALSE(s.board.Board()->FindVariantDef(QStringLiteral("V1")));
  EXPECT_TRUE(s.board.Board()->FindVariantDef(QStringLiteral("V2")));
  // The log unwinds from the newest step: this undo takes back the rename and V1 is there again;
  // the one inside ExpectUndoneBy then takes back the insertion and compares with the start.
  s.schematicWindow.GetUndoHandler().Undo(false);
  EXPECT_TRUE(s.board.Board()->FindVariantDef(QStringLiteral("V1")));
  s.ExpectUndoneBy(s.schematicWindow.GetUndoHandler());
}

namespace o_projec_annotation_test {

oSheet* SheetOf(tLinkedPair& s, int number)
{
  int i = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(s.Sch()->GetSheets())); oAny* sheet = it.Current(); it.Next())
    if (++i == number)
      return sheet->ToSheet();
  return nullptr;
}

oPinRef* FindPinRef(tLinkedPair& s, const char* netName, const char* part, const char* pin)
{
  // Looks on the first sheet, where the net has to exist since it is used unchecked; the children
  // of a net are its segments. Null means that no segment has this pin of this part, which the
  // tests use to ask whether a pin is still connected.
  oNet* net = SheetOf(s, 1)->FindNet(QString::fromLatin1(netName));
  for (cObjectListIterator segments(const_cast<cObjectList&>(net->GetChildren())); oAny* segment = segments.Current();
       segments.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(segment->ToSegment()->GetChildren())); oAny* child = it.Current(); it.Next())
      if (oPinRef* reference = child->ToPinRef())
        if (reference->GetInstance()->GetPart()->GetName() == QLatin1String(part) &&
            reference->GetPin()->GetName() == QLatin1String(pin))
          return reference;
  return nullptr;
}

oInstance* InstanceOf(tLinkedPair& s, const char* part)
{
  return SheetOf(s, 1)->FindInstance(s.Part(part));
}

oPin* PinOf(oInstance* instance, const char* name)
{
  // The pin belongs to the symbol in the library, which R1 and R2 share, so a pin alone does not
  // say whose it is; a reference needs it together with the instance.
  oAny* pin = instance->GetGate()->ToGate()->GetSymbol()->FindPin(QString::fromLatin1(name));
  return pin ? pin->ToPin() : nullptr;
}

} // namespace o_projec_annotation_test

TEST(ProjectNets, SchematicNetEditsReachTheSignals)
{
  // N2 lies on two sheets and N3 on one. Removing one net N2 therefore leaves another that still
  // needs the signal, while N3 has nothing left in the schematic and its signal, empty from the
  // start, goes with it. The swap moves R1's pins between N1 and N2, which leaves R2's pad where
  // it was.
  const struct {
    const char* what;
    std::function<void(tLinkedPair&)> edit;
    std::function<void(tLinkedPair&)> check;
  } cases[] = {
    {"a pin joining a net brings its pad into the signal",
     [](tLinkedPair& s) {
       oInstance* instance = InstanceOf(s, "R2");
       oAny* segment = const_cast<cObjectList&>(SheetOf(s, 1)->FindNet(QStringLiteral("N2"))->GetChildren()).First();
       // Pin 2 of R2 is in no net before. Its reference is completed before it joins the segment,
       // because joining is the change that must carry pad 2 of package W into signal N2.
       auto* reference = new oPinRef(segment);
       reference->Set(instance, PinOf(instance, "2"));
       segment->Add(reference);
     },
     [](tLinkedPair& s) {
       EXPECT_EQ(ContactNames(s.board.Sig("N2")), (QStringList{QStringLiteral("R1.2"), QStringLiteral("R2.2")}));
     }},
    {"a pin leaving a net takes its pad out of the signal",
     [](tLinkedPair& s) {
       oPinRef* reference = FindPinRef(s, "N1", "R2", "1");
       reference->Parent()->RemoveChild(reference);
     },
     [](tLinkedPair& s) {
       EXPECT_FALSE(ContactNames(s.board.Sig("N1")).contains(QStringLiteral("R2.1")));
       // Taking one of two pins out may affect what remains of N1, so this compares the two sides
       // instead of fixing an answer: pad R1.1 is in the signal exactly when R1's pin 1 is still
       // in net N1. The net is looked up first, because FindPinRef needs it to exist.
       EXPECT_EQ(ContactNames(s.board.Sig("N1")).contains(QStringLiteral("R1.1")),
                 SheetOf(s, 1)->FindNet(QStringLiteral("N1")) && FindPinRef(s, "N1", "R1", "1") != nullptr);
     }},
    {"a net class reaches the signal", [](tLinkedPair& s) { SheetOf(s, 1)->FindNet(QStringLiteral("N1"))->ChangeNetClass(2); },
     [](tLinkedPair& s) { EXPECT_EQ(s.board.Sig("N1")->netClass, 2); }},
    {"a net renamed on its only sheet renames the signal",
     [](tLinkedPair& s) { SheetOf(s, 1)->FindNet(QStringLiteral("N1"))->ChangeName(QStringLiteral("N5")); },
     [](tLinkedPair& s) {
       EXPECT_FALSE(s.board.Sig("N1"));
       EXPECT_EQ(ContactNames(s.board.Sig("N5")), (QStringList{QStringLiteral("R1.1"), QStringLiteral("R2.1")}));
     }},
    {"removing N2 from one of its two sheets keeps signal N2",
     [](tLinkedPair& s) { SheetOf(s, 2)->DeleteChild(SheetOf(s, 2)->FindNet(QStringLiteral("N2"))); },
     [](tLinkedPair& s) { EXPECT_TRUE(s.board.Sig("N2")); }},
    {"removing the only net N3 deletes its empty signal",
     [](tLinkedPair& s) { SheetOf(s, 2)->DeleteChild(SheetOf(s, 2)->FindNet(QStringLiteral("N3"))); },
     [](tLinkedPair& s) { EXPECT_FALSE(s.board.Sig("N3")); }},
    {"two pins of one pad each swapped in the schematic swap the pads",
     [](tLinkedPair& s) {
       oInstance* instance = InstanceOf(s, "R1");
       SheetOf(s, 1)->SwapPins(instance, PinOf(instance, "1"), PinOf(instance, "2"));
     },
     [](tLinkedPair& s) {
       EXPECT_EQ(ContactNames(s.board.Sig("N1")), (QStringList{QStringLiteral("R2.1"), QStringLiteral("R1.2")}));
       EXPECT_EQ(ContactNames(s.board.Sig("N2")), QStringList{QStringLiteral("R1.1")});
     }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tLinkedPair s;
    ASSERT_TRUE(s.Ready()) << s.report.toStdString();
    s.StepInSchematic([&] { c.edit(s); });
    c.check(s);
    s.ExpectUndoneBy(s.schematicWindow.GetUndoHandler());
  }
}

namespace o_projec_annotation_test {

// The symbol P of a supply pin GND and a pin 1, as a device set on package T.
QString WithSupplyDeviceSet(QString text)
{
  // Adds a second symbol and a device set with one unnamed device on package T: supply pin GND
  // goes to pad 1 and pin 1 to pad 2. Each closing tag searched for occurs once in the schematic
  // texts, so the pieces are inserted once.
  text.replace(QLatin1String("</symbols>"),
               QLatin1String("<symbol name=\"P\">\n<pin name=\"GND\" x=\"-5.08\" y=\"0\" direction=\"pwr\"/>\n"
                             "<pin name=\"1\" x=\"5.08\" y=\"0\"/>\n</symbol>\n</symbols>"));
  text.replace(QLatin1String("</devicesets>"),
               QLatin1String("<deviceset name=\"P\" prefix=\"P\">\n<gates>\n<gate name=\"G$1\" symbol=\"P\" x=\"0\" y=\"0\"/>\n"
                             "</gates>\n<devices>\n<device name=\"\" package=\"T\">\n<connects>\n"
                             "<connect gate=\"G$1\" pin=\"GND\" pad=\"1\"/>\n<connect gate=\"G$1\" pin=\"1\" pad=\"2\"/>\n"
                             "</connects>\n<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n"
                             "</devices>\n</deviceset>\n</devicesets>"));
  return text;
}

// Beside R1 and R2: R3, whose device -A connects pin 1 to both pads to be routed to
// either, and Q1 with the supply pin GND on no net, in the board's signal GND.
QString PadsAndSupplySchematic()
{
  QString text = WithSupplyDeviceSet(Schematic());
  // Pin 2 of device -A has no pad at all, as pin 1 takes both; the swap case below depends on that
  // imbalance.
  text.replace(QLatin1String("<device name=\"-N\">"),
               QLatin1String("<device name=\"-A\" package=\"T\">\n<connects>\n"
                             "<connect gate=\"G$1\" pin=\"1\" pad=\"1 2\" route=\"any\"/>\n</connects>\n"
                             "<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n<device name=\"-N\">"));
  text.replace(QLatin1String("</parts>\n<sheets>"),
               QLatin1String("<part name=\"R3\" library=\"lib\" deviceset=\"R\" device=\"-A\"/>\n"
                             "<part name=\"Q1\" library=\"lib\" deviceset=\"P\" device=\"\"/>\n</parts>\n<sheets>"));
  text.replace(QLatin1String("</instances>"),
               QLatin1String("<instance part=\"R3\" gate=\"G$1\" x=\"50.8\" y=\"10.16\"/>\n"
                             "<instance part=\"Q1\" gate=\"G$1\" x=\"71.12\" y=\"10.16\"/>\n</instances>"));
  return text;
}

QString PadsAndSupplyBoard()
{
  QString text = Board(true);
  text.replace(QLatin1String("</elements>"),
               ElementText("R3", "T", "") + ElementText("Q1", "T", "") + QLatin1String("</elements>"));
  text.replace(QLatin1String("<signal name=\"N3\">"),
               QLatin1String("<signal name=\"GND\">\n<contactref element=\"Q1\" pad=\"1\"/>\n</signal>\n"
                             "<signal name=\"N3\">"));
  return text;
}

oPinRef* JoinNet(tLinkedPair& s, const char* net, const char* part, const char* pin)
{
  // The pin is put into the first segment of a net on the first sheet; net, segment and pin must
  // exist. The new reference is returned so that a case can take it out again.
  oInstance* instance = InstanceOf(s, part);
  oAny* segment = const_cast<cObjectList&>(SheetOf(s, 1)->FindNet(QString::fromLatin1(net))->GetChildren()).First();
  auto* reference = new oPinRef(segment);
  reference->Set(instance, PinOf(instance, pin));
  segment->Add(reference);
  return reference;
}

QStringList RouteTags(const oSignal* signal)
{
  // One entry for each contact in the order of the signal's children, so the tags line up with the
  // names from ContactNames; a pad without a choice has an empty tag.
  QStringList tags;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oContactRef* reference = child->ToContactRef())
      tags << reference->GetRouteTag();
  return tags;
}

} // namespace o_projec_annotation_test

TEST(ProjectNets, PinsOfSeveralPadsAndSupplyPins)
{
  const struct {
    const char* what;
    std::function<void(tLinkedPair&)> edit;
    std::function<void(tLinkedPair&)> check;
  } cases[] = {
    {"a pin of two pads to be routed to either brings both, tagged gate.pin",
     [](tLinkedPair& s) { JoinNet(s, "N1", "R3", "1"); },
     [](tLinkedPair& s) {
       // R3's pin 1 brings pads 1 and 2 together. Both carry the tag G$1.1, gate G$1 and pin 1,
       // which marks them as alternatives of one pin; R1 and R2 have a single pad for the pin and
       // stay untagged.
       EXPECT_EQ(ContactNames(s.board.Sig("N1")),
                 (QStringList{QStringLiteral("R1.1"), QStringLiteral("R2.1"), QStringLiteral("R3.1"), QStringLiteral("R3.2")}));
       EXPECT_EQ(RouteTags(s.board.Sig("N1")),
                 (QStringList{QString(), QString(), QStringLiteral("G$1.1"), QStringLiteral("G$1.1")}));
     }},
    {"a supply pin joining a net leaves its supply signal",
     [](tLinkedPair& s) { JoinNet(s, "N1", "Q1", "GND"); },
     [](tLinkedPair& s) {
       EXPECT_TRUE(ContactNames(s.board.Sig("N1")).contains(QStringLiteral("Q1.1")));
       EXPECT_TRUE(!s.board.Sig("GND") || ContactNames(s.board.Sig("GND")).isEmpty());
     }},
    {"a supply pin leaving its net goes back to its supply signal",
     [](tLinkedPair& s) {
       // Joining and leaving happen in one step, so the pad goes from GND to N1 and back within
       // it, and GND must exist again in the end.
       oPinRef* reference = JoinNet(s, "N1", "Q1", "GND");
       reference->Parent()->RemoveChild(reference, true);
     },
     [](tLinkedPair& s) {
       EXPECT_FALSE(ContactNames(s.board.Sig("N1")).contains(QStringLiteral("Q1.1")));
       ASSERT_TRUE(s.board.Sig("GND"));
       EXPECT_EQ(ContactNames(s.board.Sig("GND")), QStringList{QStringLiteral("Q1.1")});
     }},
    {"a pin of two pads is not swapped on the board",
     [](tLinkedPair& s) {
       // Pin 1 has two pads and pin 2 none, so there is no pair of pads to exchange; both pads
       // keep their place in N1.
       JoinNet(s, "N1", "R3", "1");
       oInstance* instance = InstanceOf(s, "R3");
       SheetOf(s, 1)->SwapPins(instance, PinOf(instance, "1"), PinOf(instance, "2"));
     },
     [](tLinkedPair& s) {
       EXPECT_TRUE(ContactNames(s.board.Sig("N1")).contains(QStringLiteral("R3.1")));
       EXPECT_TRUE(ContactNames(s.board.Sig("N1")).contains(QStringLiteral("R3.2")));
     }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tLinkedPair s(PadsAndSupplyBoard(), PadsAndSupplySchematic());
    ASSERT_TRUE(s.Ready()) << s.report.toStdString();
    s.StepInSchematic([&] { c.edit(s); });
    c.check(s);
    s.ExpectUndoneBy(s.schematicWindow.GetUndoHandler());
  }
}

TEST(ProjectNets, BoardSignalEditsReachTheNets)
{
  const struct {
    const char* what;
    std::function<void(tLinkedPair&)> edit;
    std::function<void(tLinkedPair&)> check;
  } cases[] = {
    {"a renamed signal renames its nets on every sheet",
     [](tLinkedPair& s) { s.board.Sig("N2")->ChangeName(QStringLiteral("N7")); },
     [](tLinkedPair& s) {
       EXPECT_FALSE(SheetOf(s, 1)->FindNet(QStringLiteral("N2")));
       EXPECT_FALSE(SheetOf(s, 2)->FindNet(QStringLiteral("N2")));
       EXPECT_TRUE(SheetOf(s, 1)->FindNet(QStringLiteral("N7")));
       EXPECT_TRUE(SheetOf(s, 2)->FindNet(QStringLiteral("N7")));
     }},
    {"signal N2 merged into N1 renames the nets N2 on every sheet",
     [](tLinkedPair& s) { s.board.Board()->RenameOrMergeSignal(QStringLiteral("N2"), QStringLiteral("N1")); },
     [](tLinkedPair& s) {
       // After the merge the schematic as a whole has no N2 left, and the bare wire on the second
       // sheet has become part of N1.
       EXPECT_FALSE(s.Sch()->FindNet(QStringLiteral("N2")));
       EXPECT_TRUE(SheetOf(s, 2)->FindNet(QStringLiteral("N1")));
     }},
    {"a signal class reaches the net", [](tLinkedPair& s) { s.board.Sig("N1")->ChangeNetClass(1); },
     [](tLinkedPair& s) { EXPECT_EQ(SheetOf(s, 1)->FindNet(QStringLiteral("N1"))->GetNetClass(), 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tLinkedPair s;
    ASSERT_TRUE(s.Ready()) << s.report.toStdString();
    s.StepInBoard([&] { c.edit(s); });
    c.check(s);
    s.ExpectUndoneBy(s.board.Log());
  }
}

TEST(ProjectNets, APadSwapAcrossPartsLeavesTheSchematic)
{
  tLinkedPair s;
  ASSERT_TRUE(s.Ready()) << s.report.toStdString();
  // R1.2 is in N2 and R2.1 in N1; the swap exchanges them across two parts, and no exchange of
  // pins inside one gate matches that. The schematic is expected to keep its text, so from here on
  // the two drawings name different connections.
  s.StepInBoard([&] {
    s.board.Board()->SwapContacts(s.board.Elem("R1"), s.board.Contact("R1", "2"), s.board.Elem("R2"),
                                  s.board.Contact("R2", "1"));
  });
  EXPECT_EQ(ContactNames(s.board.Sig("N2")), QStringList{QStringLiteral("R2.1")});
  EXPECT_EQ(s.schematic->WriteString(), s.schematicBefore);
}

TEST(ProjectNets, APadSwapInsideOneGateSwapsThePins)
{
  tLinkedPair s;
  ASSERT_TRUE(s.Ready()) << s.report.toStdString();
  // Pads 1 and 2 of R1 belong to pins 1 and 2 of the same gate, so the schematic can follow: N1
  // now holds pin 2 and N2 pin 1.
  s.StepInBoard([&] {
    s.board.Board()->SwapContacts(s.board.Elem("R1"), s.board.Contact("R1", "1"), s.board.Elem("R1"),
                                  s.board.Contact("R1", "2"));
  });
  EXPECT_TRUE(FindPinRef(s, "N1", "R1", "2"));
  EXPECT_TRUE(FindPinRef(s, "N2", "R1", "1"));
  s.ExpectUndoneBy(s.board.Log());
}

TEST(ProjectNets, HierarchyNameListsStayAsHandedOut)
{
  HierarchyNameList list;
  list.push_back({QStringLiteral("M1:R1"), QStringLiteral("M1:N1"), QString(), 1, 0});
  // The copy has to be a value of its own. Changing an entry of the original in place and then
  // appending to it cover two ways in which a shared buffer could show through.
  const HierarchyNameList handedOut = list;
  list[0].netName = QStringLiteral("changed");
  list.push_back({});
  ASSERT_EQ(handedOut.size(), 1);
  EXPECT_EQ(handedOut[0].netName, QStringLiteral("M1:N1"));
}

namespace o_projec_annotation_test {

// Module M holds R1 and R2 (device -T; R1 has an entry for the module variant LOW with
// technology B, which lacks MPN) and net N1 at R1's pin 1; module E is empty. The top
// sheet places M as U1 and U2.
QString ModuleSchematic()
{
  QString text = Schematic();
  // The same technology block stands in -T and in -W. Searching on up to the start of device -W
  // lets the match hit the block of -T alone, so technology B is added to that device, and its TOL
  // of 1% differs from the 5% of the unnamed technology.
  text.replace(QLatin1String("<technology name=\"\">\n<attribute name=\"MPN\" value=\"M1\"/>\n"
                             "<attribute name=\"TOL\" value=\"5%\"/>\n</technology>\n</technologies>\n</device>\n"
                             "<device name=\"-W\""),
               QLatin1String("<technology name=\"\">\n<attribute name=\"MPN\" value=\"M1\"/>\n"
                             "<attribute name=\"TOL\" value=\"5%\"/>\n</technology>\n<technology name=\"B\">\n"
                             "<attribute name=\"TOL\" value=\"1%\"/>\n</technology>\n</technologies>\n</device>\n"
                             "<device name=\"-W\""));
  // Everything from the first part list to the end of the schematic is cut out and replaced; of
  // the base text the libraries remain. Both positions are found before the new text, which
  // contains part lists of its own, is put in.
  const int start = text.indexOf(QLatin1String("<parts>\n"));
  const int end = text.indexOf(QLatin1String("</schematic>"));
  // The port of M has the name of its net N1, which is how the outside reaches that net. R1's
  // variant LOW picks technology B. U1 and U2 are two placements of one module, so a change inside
  // M has to reach the board twice, while the net TOP outside has no pin and thus no signal.
  const QString modules = QStringLiteral(
    "<modules>\n<module name=\"M\" prefix=\"U\" dx=\"30.48\" dy=\"20.32\">\n<ports>\n"
    "<port name=\"N1\" side=\"left\" coord=\"2.54\" direction=\"io\"/>\n</ports>\n"
    "<variantdefs>\n<variantdef name=\"LOW\"/>\n</variantdefs>\n<parts>\n"
    "<part name=\"R1\" library=\"lib\" deviceset=\"R\" device=\"-T\">\n"
    "<variant name=\"LOW\" technology=\"B\"/>\n</part>\n"
    "<part name=\"R2\" library=\"lib\" deviceset=\"R\" device=\"-T\"/>\n</parts>\n<sheets>\n<sheet>\n<instances>\n"
    "<instance part=\"R1\" gate=\"G$1\" x=\"10.16\" y=\"10.16\"/>\n"
    "<instance part=\"R2\" gate=\"G$1\" x=\"30.48\" y=\"10.16\"/>\n</instances>\n<nets>\n"
    "<net name=\"N1\" class=\"0\">\n<segment>\n<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>\n</segment>\n</net>\n"
    "</nets>\n</sheet>\n</sheets>\n</module>\n"
    "<module name=\"E\" prefix=\"E\" dx=\"30.48\" dy=\"20.32\">\n<ports>\n</ports>\n<parts>\n</parts>\n"
    "<sheets>\n<sheet>\n</sheet>\n</sheets>\n</module>\n</modules>\n<parts>\n</parts>\n<sheets>\n<sheet>\n"
    "<moduleinsts>\n<moduleinst name=\"U1\" module=\"M\" x=\"50.8\" y=\"50.8\"/>\n"
    "<moduleinst name=\"U2\" module=\"M\" x=\"101.6\" y=\"50.8\"/>\n</moduleinsts>\n"
    "<nets>\n<net name=\"TOP\" class=\"0\">\n<segment>\n"
    "<wire x1=\"0\" y1=\"0\" x2=\"5.08\" y2=\"0\" width=\"0.1524\" layer=\"91\"/>\n</segment>\n</net>\n</nets>\n"
    "</sheet>\n</sheets>\n");
  return text.left(start) + modules + text.mid(end);
}

// Elements U1:R1, U1:R2, U2:R1 and U2:R2 and the signals of the paths,
// with some that only look alike.
QString ModuleBoard()
{
  const QString elements = ElementText("U1:R1", "T", "") + ElementText("U1:R2", "T", "") +
                           ElementText("U2:R1", "T", "") + ElementText("U2:R2", "T", "");
  // U10:GND begins with U1 and X:U1:GND contains U1:, but neither belongs to the instance U1: a
  // path counts only when the whole name up to the colon matches at the start. The three GND
  // signals have no contacts, so the names alone decide what happens to them.
  const QString signalText = QStringLiteral(
    "<signal name=\"U1:N1\">\n<contactref element=\"U1:R1\" pad=\"1\"/>\n</signal>\n"
    "<signal name=\"U2:N1\">\n<contactref element=\"U2:R1\" pad=\"1\"/>\n</signal>\n"
    "<signal name=\"U1:GND\">\n</signal>\n<signal name=\"U10:GND\">\n</signal>\n<signal name=\"X:U1:GND\">\n</signal>\n");
  return EditBoard(elements, signalText, QString(), QString(), BoardLibrary());
}

struct tModulePair : tAnnotatedPair {
  tModulePair() : tAnnotatedPair(ModuleBoard(), ModuleSchematic()) {}
  tModulePair(const QString& boardText, const QString& schematicText) : tAnnotatedPair(boardText, schematicText) {}
  oSheet* Top() { return schematic->GetSchematic()->GetSheets().First()->ToSheet(); }
  oModInst* Inst(const char* name) { return schematic->GetSchematic()->FindModInst(QString::fromLatin1(name)); }
  QStringList ElementNames()
  {
    QStringList names;
    for (cObjectListIterator it(const_cast<cObjectList&>(board.Board()->GetElements())); oAny* e = it.Current(); it.Next())
      names << e->GetName();
    // Sorted, so that expected lists need not follow the order in the board; R3 comes before
    // U1:R1.
    names.sort();
    return names;
  }
  QStringList SignalNames()
  {
    QStringList names;
    for (cObjectListIterator it(const_cast<cObjectList&>(board.Board()->GetSignals())); oAny* s = it.Current(); it.Next())
      names << s->GetName();
    names.sort();
    return names;
  }
};

} // namespace o_projec_annotation_test

TEST(ProjectModules, ModuleInstanceEditsReachTheBoard)
{
  const struct {
    const char* what;
    std::function<void(tModulePair&)> edit;
    std::function<void(tModulePair&)> check;
  } cases[] = {
    {"removing U1 takes U1:GND but neither U10:GND nor X:U1:GND",
     [](tModulePair& s) { s.Top()->DeleteChild(s.Inst("U1")); },
     [](tModulePair& s) {
       EXPECT_EQ(s.ElementNames(), (QStringList{QStringLiteral("U2:R1"), QStringLiteral("U2:R2")}));
       EXPECT_EQ(s.SignalNames(),
                 (QStringList{QStringLiteral("U10:GND"), QStringLiteral("U2:N1"), QStringLiteral("X:U1:GND")}));
     }},
    {"an offset from 1 to 2 renames R3 to R4 and R2 to R3 and no signal",
     [](tModulePair& s) {
       // With an offset the elements lose the path and get numbers instead: offset 1 makes R2 and
       // R3 out of U2's R1 and R2, offset 2 makes R3 and R4. The second change is the hard one,
       // since R3 is taken until its holder has become R4. Signals keep their path, so U2:N1 now
       // names R3.1.
       s.Inst("U2")->ChangeOffset(1);
       EXPECT_TRUE(s.board.Elem("R2") && s.board.Elem("R3"));
       s.Inst("U2")->ChangeOffset(2);
     },
     [](tModulePair& s) {
       EXPECT_EQ(s.ElementNames(), (QStringList{QStringLiteral("R3"), QStringLiteral("R4"), QStringLiteral("U1:R1"),
                                                QStringLiteral("U1:R2")}));
       EXPECT_EQ(ContactNames(s.board.Sig("U2:N1")), QStringList{QStringLiteral("R3.1")});
     }},
    {"renaming U1 to B renames U1:N1 and U1:R1",
     [](tModulePair& s) { s.Inst("U1")->ChangeName(QStringLiteral("B")); },
     [](tModulePair& s) {
       // B:GND shows that signals are renamed by their path and not by the nets of the module, as
       // M has no net GND.
       EXPECT_TRUE(s.board.Elem("B:R1"));
       EXPECT_TRUE(s.board.Elem("B:R2"));
       EXPECT_TRUE(s.board.Sig("B:N1"));
       EXPECT_TRUE(s.board.Sig("B:GND"));
       EXPECT_TRUE(s.board.Sig("U10:GND"));
     }},
    {"a port connection renames the signal of the net behind it",
     [](tModulePair& s) {
       oAny* segment = const_cast<cObjectList&>(s.Top()->FindNet(QStringLiteral("TOP"))->GetChildren()).First();
       auto* reference = new oPortRef(segment);
       reference->Set(s.Inst("U1"), s.Inst("U1")->GetModule()->FindPort(QStringLiteral("N1")));
       segment->Add(reference);
     },
     [](tModulePair& s) {
       // The port N1 of U1 now belongs to the outer net TOP, so what was U1:N1 is one net with TOP
       // and takes its name. U2 has a port of the same name that is not connected, and keeps
       // U2:N1.
       EXPECT_FALSE(s.board.Sig("U1:N1"));
       EXPECT_EQ(ContactNames(s.board.Sig("TOP")), QStringList{QStringLiteral("U1:R1.1")});
       EXPECT_EQ(ContactNames(s.board.Sig("U2:N1")), QStringList{QStringLiteral("U2:R1.1")});
     }},
    {"a port connection taken away again gives the pad back to the module's signal",
     [](tModulePair& s) {
       oAny* segment = const_cast<cObjectList&>(s.Top()->FindNet(QStringLiteral("TOP"))->GetChildren()).First();
       auto* reference = new oPortRef(segment);
       reference->Set(s.Inst("U1"), s.Inst("U1")->GetModule()->FindPort(QStringLiteral("N1")));
       segment->Add(reference);
       segment->RemoveChild(reference, true);
     },
     [](tModulePair& s) {
       // The outer net TOP has no pin of its own, so with the port gone there is nothing left that
       // would keep a signal TOP on the board.
       EXPECT_FALSE(s.board.Sig("TOP"));
       EXPECT_EQ(ContactNames(s.board.Sig("U1:N1")), QStringList{QStringLiteral("U1:R1.1")});
     }},
    {"the class of a module net reaches the signal of every path",
     [](tModulePair& s) {
       // One net in the module stands for one signal in each instance, so a single change must
       // arrive at U1:N1 and at U2:N1.
       s.Inst("U1")->GetModule()->GetSheets().First()->ToSheet()->FindNet(QStringLiteral("N1"))->ChangeNetClass(2);
     },
     [](tModulePair& s) {
       EXPECT_EQ(s.board.Sig("U1:N1")->netClass, 2);
       EXPECT_EQ(s.board.Sig("U2:N1")->netClass, 2);
     }},
    {"a module part's value reaches its element in both instances",
     [](tModulePair& s) { s.Inst("U1")->GetModule()->FindPart(QStringLiteral("R2"))->ChangeValue(QStringLiteral("4k7")); },
     [](tModulePair& s) {
       EXPECT_EQ(s.board.Elem("U1:R2")->GetValue(), QStringLiteral("4k7"));
       EXPECT_EQ(s.board.Elem("U2:R2")->GetValue(), QStringLiteral("4k7"));
     }},
    {"a module's variant definition stays off the board",
     [](tModulePair& s) {
       oModule* module = s.Inst("U1")->GetModule();
       auto* definition = new oVariantDef(module);
       definition->SetName(QStringLiteral("HIGH"));
       s.schematic->AddObject(definition, module, nullptr);
     },
     [](tModulePair& s) {
       EXPECT_FALSE(s.board.Board()->FindVariantDef(QStringLiteral("HIGH")));
       EXPECT_EQ(s.board.Drawing().WriteString(), s.boardBefore);
     }},
    {"a variant whose technology lacks MPN takes the attribute off the element",
     [](tModulePair& s) {
       // ModuleBoard gives its elements no attributes, so MPN has to be put there first, or its
       // absence below would prove nothing. LOW switches R1 to technology B, which has TOL 1% and
       // no MPN.
       s.board.Elem("U1:R1")->SetAttribute(QStringLiteral("MPN"), QStringLiteral("M1"));
       s.Inst("U1")->ChangeModuleVariant(s.Inst("U1")->GetModule()->FindVariantDef(QStringLiteral("LOW")));
     },
     [](tModulePair& s) {
       EXPECT_FALSE(s.board.Elem("U1:R1")->FindAttribute(QStringLiteral("MPN"), false));
       EXPECT_EQ(s.board.Elem("U1:R1")->FindAttribute(QStringLiteral("TOL"), false)->GetOwnValue(),
                 QStringLiteral("1%"));
     }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tModulePair s;
    ASSERT_TRUE(s.Ready()) << s.report.toStdString();
    s.schematic->BeginUndoStep(QStringLiteral("edit"));
    c.edit(s);
    s.schematic->EndUndoStep();
    c.check(s);
    s.schematicWindow.GetUndoHandler().Undo(false);
    EXPECT_EQ(s.board.Drawing().WriteString(), s.boardBefore);
    EXPECT_EQ(s.schematic->WriteString(), s.schematicBefore);
  }
}

TEST(ProjectModules, PlacingAnInstanceCreatesItsElementsAndConnections)
{
  const struct {
    const char* what;
    const char* module;
    QStringList added;
  } cases[] = {
    {"an instance of M brings U3:R1 and U3:R2 with U3:N1", "M", {QStringLiteral("U3:R1"), QStringLiteral("U3:R2")}},
    {"an instance of the empty module creates nothing", "E", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tModulePair s;
    ASSERT_TRUE(s.Ready()) << s.report.toStdString();
    const QStringList before = s.ElementNames();
    const QStringList signalsBefore = s.SignalNames();
    auto* instance = new oModInst(s.Top());
    // Module and name are set before the instance enters the sheet, since both are needed to
    // derive U3:R1, U3:R2 and U3:N1 when it arrives.
    instance->Set(0, 0, cRotation(), QStringLiteral("U3"),
                  s.schematic->GetSchematic()->FindModule(QString::fromLatin1(c.module)), nullptr);
    s.schematic->BeginUndoStep(QStringLiteral("edit"));
    s.schematic->AddObject(instance, s.Top(), nullptr);
    s.schematic->EndUndoStep();
    QStringList expected = before + c.added;
    expected.sort();
    EXPECT_EQ(s.ElementNames(), expected);
    if (!c.added.isEmpty())
      EXPECT_EQ(ContactNames(s.board.Sig("U3:N1")), QStringList{QStringLiteral("U3:R1.1")});
    else
      EXPECT_EQ(s.SignalNames(), signalsBefore);
    s.schematicWindow.GetUndoHandler().Undo(false);
    EXPECT_EQ(s.board.Drawing().WriteString(), s.boardBefore);
  }
}

TEST(ProjectModulesDeathTest, NamesThatWaitOnEachOtherStopTheProgram)
{
  // No message answers here: the stop is shown on standard error.
  const BoardFileTest::tLoadedBoard board = BoardFileTest::LoadBoard(ModuleBoard());
  ASSERT_TRUE(board.Board()) << board.report.toStdString();
  const cRenameMap cycle{{QStringLiteral("R2"), QStringLiteral("R3")}, {QStringLiteral("R3"), QStringLiteral("R2")}};
  // The call runs in a child process, which lets the test go on after the stop. The expected text
  // is a regular expression, hence the escaped brackets and dots.
  EXPECT_DEATH(oSchematicBase::RenameElementsInPasses(board.Board(), cycle, true),
               "Cycle in renaming elements due to modinst changes \\(R2 -> R3, \\.\\.\\.\\)");
}

TEST(ProjectModules, PassesRenameAChainFromItsFreeEnd)
{
  tModulePair s;
  ASSERT_TRUE(s.Ready()) << s.report.toStdString();
  // R2 -> R3 has to wait for R3 -> R4; at no point do two elements share a name.
  const cRenameMap offsetOne{{QStringLiteral("U2:R1"), QStringLiteral("R2")}, {QStringLiteral("U2:R2"), QStringLiteral("R3")}};
  oSchematicBase::RenameElementsInPasses(s.board.Board(), offsetOne, true);
  oElement* second = s.board.Elem("R2");
  oElement* third = s.board.Elem("R3");
  ASSERT_TRUE(second && third);
  const cRenameMap chain{{QStringLiteral("R2"), QStringLiteral("R3")}, {QStringLiteral("R3"), QStringLiteral("R4")}};
  oSchematicBase::RenameElementsInPasses(s.board.Board(), chain, true);
  // The pointers follow the elements and not the names: the one that was R2 is now R3, and the
  // former R3 is R4. Checking names alone would not notice if the two had been exchanged.
  EXPECT_EQ(second->GetName(), QStringLiteral("R3"));
  EXPECT_EQ(third->GetName(), QStringLiteral("R4"));
  EXPECT_EQ(s.ElementNames(),
            (QStringList{QStringLiteral("R3"), QStringLiteral("R4"), QStringLiteral("U1:R1"), QStringLiteral("U1:R2")}));
}

namespace o_projec_annotation_test {

// Counts every event that reaches the project, handled or skipped.
class tSpyProject : public TestObjects::tConsistentProject
{
public:
  std::map<int, int> seen;
  bool HandleEvent(cProjectEvent& event) override
  {
    // Counted on arrival, before the base class decides whether to act on it, so skipped echoes
    // are counted too, and so are those that arrive while an outer event is still being handled.
    ++seen[event.type];
    return tConsistentProject::HandleEvent(event);
  }
};

struct tSpyPair {
  // Declared first, so it is in place before the board is loaded by the next member's initialiser,
  // and it is destroyed last.
  cMessageAnswers answers;
  BoardFileTest::tLoadedBoard board = BoardFileTest::LoadBoard(Board(true));
  std::unique_ptr<oDrawing> schematic;
  cDrawWindow boardWindow;
  cDrawWindow schematicWindow;
  // The project is destroyed before the windows and drawings, in reverse order of declaration; the
  // destructor has detached it from both drawings by then.
  tSpyProject project;
  QString report;

  tSpyPair()
  {
    schematic = TestSchematic::LoadSchematicText(Schematic(), &report);
    if (!schematic || !board.drawing)
      return;
    boardWindow.SetDrawing(board.drawing.get());
    schematicWindow.SetDrawing(schematic.get());
    board.drawing->SetFilePath(QStringLiteral("x.brd"));
    schematic->SetFilePath(QStringLiteral("x.sch"));
    project.SetBoard(board.drawing.get());
    project.SetSchematic(schematic.get());
  }
  ~tSpyPair()
  {
    project.SetBoard(nullptr);
    project.SetSchematic(nullptr);
  }
};

} // namespace o_projec_annotation_test

TEST(ProjectEcho, AHandlersOwnChangesComeBackOnceAndAreSkipped)
{
  const struct {
    const char* what;
    bool inBoard;
    std::function<void(tSpyPair&)> edit;
    // The cause is the event of the edit itself, the echo the one that the partner's answer
    // raises. In the signal case N1 has just one net, so a single echo is expected there as well.
    int cause;
    int echo;
  } cases[] = {
    {"a part rename renames the element, whose event is skipped", false,
     [](tSpyPair& s) { s.schematic->GetSchematic()->FindPart(QStringLiteral("R2"))->ChangeName(QStringLiteral("R5")); },
     pePartRenamed, peElementRenamed},
    {"an element value changes the part, whose event is skipped", true,
     [](tSpyPair& s) { s.board.Board()->FindElement(QStringLiteral("R1"))->ChangeValue(QStringLiteral("4k7")); },
     peElementValueChanged, pePartValueChanged},
    {"a part value changes the element, whose event is skipped", false,
     [](tSpyPair& s) { s.schematic->GetSchematic()->FindPart(QStringLiteral("R1"))->ChangeValue(QStringLiteral("22k")); },
     pePartValueChanged, peElementValueChanged},
    {"an element rename renames the part, whose event is skipped", true,
     [](tSpyPair& s) { s.board.Board()->FindElement(QStringLiteral("R2"))->ChangeName(QStringLiteral("R8")); },
     peElementRenamed, pePartRenamed},
    {"a part attribute reaches the element, whose event is skipped", false,
     [](tSpyPair& s) {
       s.schematic->GetSchematic()->FindPart(QStringLiteral("R2"))->SetAttribute(QStringLiteral("MPN"), QStringLiteral("X"));
     },
     pePartAttributeChanged, peBoardAttributeChanged},
    {"a signal rename renames the nets, whose events are skipped", true,
     [](tSpyPair& s) { s.board.Board()->FindSignal(QStringLiteral("N1"))->ChangeName(QStringLiteral("N7")); },
     peSignalRenamed, peNetNameChanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tSpyPair s;
    ASSERT_TRUE(s.schematic && s.board.drawing && s.project.IsActive()) << s.report.toStdString();
    oDrawing& drawing = c.inBoard ? *s.board.drawing : *s.schematic;
    // Loading and linking may already have sent events; only those of the edit are to be counted.
    s.project.seen.clear();
    drawing.BeginUndoStep(QStringLiteral("edit"));
    c.edit(s);
    drawing.EndUndoStep();
    // An event that never came reads as 0, as the map adds a zero entry for an unknown key, and so
    // fails here.
    EXPECT_EQ(s.project.seen[c.cause], 1) << "the change";
    EXPECT_EQ(s.project.seen[c.echo], 1) << "its one echo";
    // Suspending and resuming annotation bracket work and may repeat; every change
    // comes once.
    for (const auto& seen : s.project.seen) {
      if (seen.first != peSuspendAnnotation && seen.first != peResumeAnnotation) {
        EXPECT_LE(seen.second, 1) << "event type " << seen.first << " came back more than once";
      }
    }
    EXPECT_FALSE(s.project.IsBusy());
  }
}

namespace o_projec_annotation_test {

// Module S holds P1, whose supply pin GND (pad 1) is on no net, and a port GND; the top
// sheet places S as U5 beside the instances of M.
QString SupplyModuleSchematic()
{
  QString text = WithSupplyDeviceSet(ModuleSchematic());
  // S has no nets at all: the supply pin GND of P1 is connected by nothing but its name, which the
  // port shares. This makes the port GND the one way out of the module for it.
  text.replace(QLatin1String("</modules>"),
               QLatin1String("<module name=\"S\" prefix=\"S\" dx=\"30.48\" dy=\"20.32\">\n<ports>\n"
                             "<port name=\"GND\" side=\"left\" coord=\"2.54\" direction=\"io\"/>\n</ports>\n<parts>\n"
                             "<part name=\"P1\" library=\"lib\" deviceset=\"P\" device=\"\"/>\n</parts>\n<sheets>\n"
                             "<sheet>\n<instances>\n<instance part=\"P1\" gate=\"G$1\" x=\"10.16\" y=\"10.16\"/>\n"
                             "</instances>\n</sheet>\n</sheets>\n</module>\n</modules>"));
  text.replace(QLatin1String("</moduleinsts>"),
               QLatin1String("<moduleinst name=\"U5\" module=\"S\" x=\"152.4\" y=\"50.8\"/>\n</moduleinsts>"));
  return text;
}

QString SupplyModuleBoard()
{
  QString text = ModuleBoard();
  text.replace(QLatin1String("</elements>"), ElementText("U5:P1", "T", "") + QLatin1String("</elements>"));
  // Pin GND of device set P lies on pad 1, so that pad stands in the supply signal under the path
  // of U5. Element U5:P1 gets no attributes and its pad 2 is in no signal.
  text.replace(QLatin1String("<signal name=\"U1:GND\">"),
               QLatin1String("<signal name=\"U5:GND\">\n<contactref element=\"U5:P1\" pad=\"1\"/>\n</signal>\n"
                             "<signal name=\"U1:GND\">"));
  return text;
}

struct tSupplyModulePair : tModulePair {
  tSupplyModulePair() : tModulePair(SupplyModuleBoard(), SupplyModuleSchematic()) {}
  oPortRef* ConnectGround(oAny* segment)
  {
    auto* reference = new oPortRef(segment);
    reference->Set(Inst("U5"), Inst("U5")->GetModule()->FindPort(QStringLiteral("GND")));
    segment->Add(reference);
    return reference;
  }
  oAny* TopSegment() { return const_cast<cObjectList&>(Top()->FindNet(QStringLiteral("TOP"))->GetChildren()).First(); }
};

} // namespace o_projec_annotation_test

// A module's supply pin on no net belongs to the module's supply signal; a port of that
// supply's name takes it to the outer net, and gives it back when the port goes.
TEST(ProjectModules, ImplicitSupplyPinsFollowThePortsOfTheirModule)
{
  {
    // Connecting alone: pad 1 of P1 moves from U5:GND to TOP, a signal the board did not have
    // before, and one undo takes back the move and the new signal.
    tSupplyModulePair s;
    ASSERT_TRUE(s.Ready()) << s.report.toStdString();
    ASSERT_EQ(ContactNames(s.board.Sig("U5:GND")), QStringList{QStringLiteral("U5:P1.1")});
    s.schematic->BeginUndoStep(QStringLiteral("edit"));
    s.ConnectGround(s.TopSegment());
    s.schematic->EndUndoStep();
    EXPECT_EQ(ContactNames(s.board.Sig("TOP")), QStringList{QStringLiteral("U5:P1.1")});
    ASSERT_TRUE(s.board.Sig("U5:GND")) << "the emptied source signal stays";
    EXPECT_TRUE(ContactNames(s.board.Sig("U5:GND")).isEmpty());
    s.schematicWindow.GetUndoHandler().Undo(false);
    EXPECT_EQ(s.board.Drawing().WriteString(), s.boardBefore);
    EXPECT_EQ(s.schematic->WriteString(), s.schematicBefore);
  }
  {
    tSupplyModulePair s;
    ASSERT_TRUE(s.Ready()) << s.report.toStdString();
    s.schematic->BeginUndoStep(QStringLiteral("connect"));
    oAny* segment = s.TopSegment();
    oPortRef* reference = s.ConnectGround(segment);
    s.schematic->EndUndoStep();
    // Taken between the steps: the undo below takes back the disconnection alone, so the board has
    // to return to the connected state and not to boardBefore.
    const QString connected = s.board.Drawing().WriteString();
    s.schematic->BeginUndoStep(QStringLiteral("disconnect"));
    segment->RemoveChild(reference, true);
    s.schematic->EndUndoStep();
    EXPECT_EQ(ContactNames(s.board.Sig("U5:GND")), QStringList{QStringLiteral("U5:P1.1")});
    EXPECT_TRUE(!s.board.Sig("TOP") || ContactNames(s.board.Sig("TOP")).isEmpty());
    s.schematicWindow.GetUndoHandler().Undo(false);
    EXPECT_EQ(s.board.Drawing().WriteString(), connected);
  }
}
