/*
 * Builds small boards from generated XML text, runs model edits on them inside undo steps and
 * compares the resulting pads, signals, wires and packages. The edits swap an element's package
 * through a pad map, update packages from a second board's library, paste one board into another
 * and snap wire ends onto contacts. The text builders feed EditBoard, tEditBoard loads the text,
 * and a test asserts Board() before it follows pointers into the model. Incoming packages and
 * pasted objects come from a second tEditBoard, which has to outlive the pointers taken from it.
 */
#include "model/o_board.h"

#include "commands/cutpaste.h"
#include "library/lbrupdate.h"
#include "dialog_driver.h"
#include "model/drawfile.h"
#include "model/o_basegroup.h"
#include "model/o_boardgroup.h"
#include "model/o_group.h"
#include "model/o_librar.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_variant.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include "board_editing.h"

#include <gtest/gtest.h>

#include <QRadioButton>

#include <optional>

using namespace BoardEditingTest;

namespace {

// OLD: pads 1 (-2, 0), 2 (2, 0), 3 (0, 2). NEW: pads 1 (-2, 0), 3 (2, 0), 4 (0, -2), 5 (0, 4).
QString PackageLibrary(const QString& extraPackages = QString())
{
  // Pad 1 keeps its place in both packages, but pad 3 lies at (0, 2) in OLD and at (2, 0) in NEW,
  // so a mapping by name and one by place give different results. extraPackages must consist of
  // whole package elements.
  return QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"OLD\">\n"
                        "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.8\"/>\n<pad name=\"2\" x=\"2\" y=\"0\" drill=\"0.8\"/>\n"
                        "<pad name=\"3\" x=\"0\" y=\"2\" drill=\"0.8\"/>\n</package>\n<package name=\"NEW\">\n"
                        "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.8\"/>\n<pad name=\"3\" x=\"2\" y=\"0\" drill=\"0.8\"/>\n"
                        "<pad name=\"4\" x=\"0\" y=\"-2\" drill=\"0.8\"/>\n<pad name=\"5\" x=\"0\" y=\"4\" drill=\"0.8\"/>\n"
                        "</package>\n") +
         extraPackages + QStringLiteral("</packages>\n</library>\n</libraries>\n");
}

// E on OLD at the origin: A holds pads 1 and 2 with a wire between them, B holds pad 3
// with a wire from it, a via on it and a via one unit beside it.
QString PlacementBoard()
{
  // The second via sits at the far end of B's wire, 10 mm up. Its x of 0.000003125 mm is 1 unit at
  // 320000 units per mm, which shows whether an edit moves or rounds copper it should leave alone.
  return EditBoard(Element("E", "OLD", 0, 0),
                   QStringLiteral("<signal name=\"A\">\n<contactref element=\"E\" pad=\"1\"/>\n"
                                  "<contactref element=\"E\" pad=\"2\" routetag=\"T2\"/>\n"
                                  "<wire x1=\"-2\" y1=\"0\" x2=\"2\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n</signal>\n"
                                  "<signal name=\"B\">\n<contactref element=\"E\" pad=\"3\" routetag=\"T3\"/>\n"
                                  "<wire x1=\"0\" y1=\"2\" x2=\"0\" y2=\"10\" width=\"0.2\" layer=\"1\"/>\n"
                                  "<via x=\"0\" y=\"2\" extent=\"1-16\" drill=\"0.3\"/>\n"
                                  "<via x=\"0.000003125\" y=\"10\" extent=\"1-16\" drill=\"0.3\"/>\n</signal>\n"),
                   QString(), QString(), PackageLibrary());
}

struct tRef {
  QString pad;
  QString tag;
};

// Keeps the order of the child list, which the expected strings rely on. A reference without a
// contact is listed with an empty pad name rather than skipped. The const_cast is there because
// the iterator takes a non-const list; the loop only reads.
std::vector<tRef> Refs(const oSignal* signal)
{
  std::vector<tRef> refs;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oContactRef* reference = child->ToContactRef())
      refs.push_back({reference->GetContact() ? reference->GetContact()->GetName() : QString(), reference->GetRouteTag()});
  return refs;
}

// Gives one comparable line: pad 3 with tag T3 and pad 1 without a tag become "3:T3 1:". An empty
// list gives an empty string.
QString Describe(const std::vector<tRef>& refs)
{
  QStringList texts;
  for (const tRef& ref : refs)
    texts << ref.pad + QLatin1Char(':') + ref.tag;
  return texts.join(QLatin1Char(' '));
}

} // namespace

// PlaceElementPackage gets a map from old pads to new ones, and the signals must follow it. In the
// first case B's reference goes from pad 3 to pad 5, so the wire end and the via on the pad go
// from (0, 2) to (0, 4). A pad without an entry loses its reference, but the copper stays where it
// was.
TEST(ElementPlacement, ThePadMapCarriesTheConnectionsOver)
{
  struct tCase {
    const char* name;
    // A key is one old pad, or a pin followed by its pads. "G.P 1 2" to "G.P 1 3 4" pairs 1 with 1
    // and 2 with 3 and adds 4; the tag T2 gives way to G.P on all three references.
    QHash<QString, QString> map;
    QString a, b;  // the references of A and B afterwards: "pad:tag"
    tPoint bWireEnd;
  } const cases[] = {
      {"3 to 5 keeps the tag and moves the wire end", {{"3", "5"}}, QString(), QStringLiteral("5:T3"),
       tPoint(0, 4 * kMm)},
      {"a pin's pads: pad 2 becomes 3 and the new pad 4 joins the first signal",
       {{"G.P 1 2", "G.P 1 3 4"}}, QStringLiteral("1:G.P 3:G.P 4:G.P"), QString(), tPoint(0, 2 * kMm)},
      {"unmapped pads lose their references", {{"1", "1"}}, QStringLiteral("1:"), QString(), tPoint(0, 2 * kMm)},
  };
  for (const tCase& test : cases) {
    tEditBoard board(PlacementBoard());
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    // The same element object stays in place through the swap and the undo, so this pointer is
    // read again after both.
    oElement* element = board.Elem("E");
    oLibrary* library = element->GetPackage()->GetLibrary();
    oPackage* next = library->FindPackage(QStringLiteral("NEW"));
    board.Step([&] { board.Board()->PlaceElementPackage(element, next, test.map, false); });
    EXPECT_EQ(element->GetPackage()->GetName(), QStringLiteral("NEW")) << test.name;
    const oSignal* a = board.Sig("A");
    const oSignal* b = board.Sig("B");
    // A missing signal and one without references both read as an empty string here, so the test
    // accepts either for A.
    EXPECT_EQ(a ? Describe(Refs(a)) : QString(), test.a) << test.name;
    EXPECT_EQ(b ? Describe(Refs(b)) : QString(), test.b) << test.name;
    ASSERT_TRUE(b) << test.name;
    const oWire* wire = nullptr;
    // The vias are told apart by their place in the child list: the one on the pad comes first in
    // the board text.
    std::vector<tPoint> vias;
    for (cObjectListIterator it(const_cast<cObjectList&>(b->GetChildren())); oAny* child = it.Current(); it.Next()) {
      if (child->ToWire())
        wire = child->ToWire();
      if (child->ToVia()) {
        int32_t x, y;
        child->GetCenter(x, y);
        vias.push_back(tPoint(x, y));
      }
    }
    ASSERT_TRUE(wire) << test.name;
    EXPECT_TRUE(wire->OneEnd() == test.bWireEnd) << test.name << " " << wire->y1;
    ASSERT_EQ(vias.size(), 2u);
    EXPECT_TRUE(vias[0] == test.bWireEnd) << "the via on the pad follows it: " << test.name;
    EXPECT_TRUE(vias[1] == tPoint(1, 10 * kMm)) << "the one beside it stays: " << test.name;
    // One undo gives the old package and connections back.
    board.Log().Undo(false);
    EXPECT_EQ(element->GetPackage()->GetName(), QStringLiteral("OLD")) << test.name;
    EXPECT_EQ(Describe(Refs(board.Sig("A"))), QStringLiteral("1: 2:T2")) << test.name;
  }
}

// The map sends both pads of A to one. The wire from (-2, 0) to (2, 0) gets its first end moved to
// (2, 0), has no length left and is deleted.
TEST(ElementPlacement, AWireBetweenTwoPadsThatMeetInOnePlaceGoes)
{
  tEditBoard board(PlacementBoard());
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  oElement* element = board.Elem("E");
  oPackage* next = element->GetPackage()->GetLibrary()->FindPackage(QStringLiteral("NEW"));
  ASSERT_EQ(CountChildren(board.Sig("A"), "Wire"), 1);
  // Old pads 1 (-2, 0) and 2 (2, 0) both become the new pad 3 at (2, 0).
  board.Step([&] { board.Board()->PlaceElementPackage(element, next, {{"1", "3"}, {"2", "3"}}, false); });
  // Two references to the one contact remain: they aren't merged, and the second keeps its tag T2.
  EXPECT_EQ(Describe(Refs(board.Sig("A"))), QStringLiteral("3: 3:T2"));
  EXPECT_EQ(CountChildren(board.Sig("A"), "Wire"), 0) << "folded to nothing";
  board.Log().Undo(false);
  EXPECT_EQ(CountChildren(board.Sig("A"), "Wire"), 1);
}

// The map leaves out pad 3, which B holds. With the package unchanged that must not cost B its
// reference, unlike in a real swap, where an unmapped pad loses it. The drop flag is true as well,
// and OLD must still stay in the library.
TEST(ElementPlacement, TheSamePackageWithAnIdentityMapChangesNothing)
{
  tEditBoard board(PlacementBoard());
  ASSERT_TRUE(board.Board());
  oElement* element = board.Elem("E");
  const QString before = board.Drawing().WriteString();
  const int steps = board.Log().GetStepCount();
  board.Step([&] {
    board.Board()->PlaceElementPackage(element, element->GetPackage(), {{"1", "1"}, {"2", "2"}}, true);
  });
  EXPECT_EQ(board.Drawing().WriteString(), before);
  // An empty step in the log is allowed; more than one is not.
  EXPECT_LE(board.Log().GetStepCount(), steps + 1);
  EXPECT_FALSE(board.Log().GetStepCount() > steps && board.Log().CanUndo() &&
               board.Drawing().WriteString() != before);
}

// In the swap OLD loses its last element, so with the flag it leaves the library and without the
// flag it stays. The second step then passes a null package, which takes the element off the
// board.
TEST(ElementPlacement, ANullPackageRemovesTheElementAndTheFlagDropsAnUnusedPackage)
{
  for (const bool drop : {false, true}) {
    tEditBoard board(PlacementBoard());
    ASSERT_TRUE(board.Board());
    oElement* element = board.Elem("E");
    oLibrary* library = element->GetPackage()->GetLibrary();
    board.Step([&] {
      board.Board()->PlaceElementPackage(element, library->FindPackage(QStringLiteral("NEW")), {{"1", "1"}}, drop);
    });
    EXPECT_EQ(library->FindPackage(QStringLiteral("OLD")) != nullptr, !drop);
    board.Step([&] { board.Board()->PlaceElementPackage(board.Elem("E"), nullptr, {}, drop); });
    EXPECT_FALSE(board.Elem("E"));
  }
}

// ---- Package updates ----

namespace {

// The board library "lib" as a newer version: OLD's pad 3 moves (keep) or goes (drop).
// Another version of OLD in a library "lib" of its own, with these pads.
std::unique_ptr<tEditBoard> NewVersion(const char* pads)
{
  // The board has no elements and no signals; it exists to own the library. The caller must keep
  // the returned pointer as long as it uses a library or package taken from it.
  const QString library = QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"OLD\">\n") +
                          QLatin1String(pads) + QStringLiteral("</package>\n</packages>\n</library>\n</libraries>\n");
  return std::make_unique<tEditBoard>(EditBoard(QString(), QString(), QString(), QString(), library));
}

// The versions of OLD that the update meets.
const char* const MovedPad3 = "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.8\"/>\n<pad name=\"2\" x=\"2\" y=\"0\" "
                              "drill=\"0.8\"/>\n<pad name=\"3\" x=\"0\" y=\"3\" drill=\"0.8\"/>\n";
// Nothing has the name 3 and nothing lies at (0, 2), so B's pad 3 finds a partner in neither way.
const char* const DroppedPad3 =
    "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.8\"/>\n<pad name=\"2\" x=\"2\" y=\"0\" drill=\"0.8\"/>\n";
// No name matches OLD, but all three places do, so pairing by coordinates is the one way left and
// no question is needed.
const char* const RenamedPads = "<pad name=\"A1\" x=\"-2\" y=\"0\" drill=\"0.8\"/>\n<pad name=\"A2\" x=\"2\" y=\"0\" "
                                "drill=\"0.8\"/>\n<pad name=\"A3\" x=\"0\" y=\"2\" drill=\"0.8\"/>\n";
// Pads 1 and 3 trade places: by names and by coordinates both work, differently.
const char* const SwappedPads = "<pad name=\"3\" x=\"-2\" y=\"0\" drill=\"0.8\"/>\n<pad name=\"2\" x=\"2\" y=\"0\" "
                                "drill=\"0.8\"/>\n<pad name=\"1\" x=\"0\" y=\"2\" drill=\"0.8\"/>\n";

} // namespace

// UpdateLibraryPackage pairs the old pads with the new ones by name or by place. If just one way
// works it is taken, if both work with different results the user is asked, and if neither works
// the update is refused and the board stays as it was.
TEST(PackageUpdate, ConnectedPadsMapOrTheUpdateIsRefused)
{
  enum eAnswer { NoDialog, Names, Coordinates, Cancel };
  struct tCase {
    const char* name;
    const char* pads;
    eAnswer answer;
    // Puts a part named like the element into the schematic. Such an element keeps its package,
    // and the call still returns true.
    bool withPart;
    bool result;
    // The cases expect 0x2 when the element took the new version, 0x1000 when the update was
    // refused and 0 when nothing changed.
    uint32_t counter;
    // With SwappedPads the names leave B on pad 3, now at (-2, 0), so y is 0. The coordinates keep
    // B at (0, 2), where the pad is now called 1, so y stays 2.
    const char* padOfB;  // the pad signal B holds afterwards
    int yOfB;            // its y in mm
    const char* message; // a text shown, or null
  } const cases[] = {
      {"the same pads: E gets the new version", MovedPad3, NoDialog, false, true, 0x2, "3", 3, nullptr},
      {"a dropped connected pad refuses", DroppedPad3, NoDialog, false, false, 0x1000, "3", 2,
       "A different version of package OLD@lib is already present in this file,\nbut the pads can't be mapped by "
       "names or coordinates!"},
      {"renamed pads follow their places without a question", RenamedPads, NoDialog, false, true, 0x2, "A3", 2,
       nullptr},
      {"both ways work: the user takes the names", SwappedPads, Names, false, true, 0x2, "3", 0, nullptr},
      {"both ways work: the user takes the places", SwappedPads, Coordinates, false, true, 0x2, "1", 2, nullptr},
      {"a cancelled mapping refuses", SwappedPads, Cancel, false, false, 0x1000, "3", 2, nullptr},
      {"an element with a schematic part keeps its package", MovedPad3, NoDialog, true, true, 0, "3", 2, nullptr},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.name);
    tEditBoard board(PlacementBoard(), test.withPart);
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    if (test.withPart) {
      auto* part = new oPart();
      part->SetName(QStringLiteral("E"));
      board.schematic->GetRootObject()->Insert(part);
      part->SetOwner(board.schematic->GetRootObject());
    }
    // Has to be created after board: messages go to the newest answers in scope, and the checks
    // below read them from version.
    const std::unique_ptr<tEditBoard> version = NewVersion(test.pads);
    ASSERT_TRUE(version->Board()) << version->loaded.report.toStdString();
    const oLibrary* library = version->Board()->FindLibrary(cLibraryRef(QStringLiteral("lib"), QString()));
    ASSERT_TRUE(library);
    cModalDriver driver;
    QStringList enabled;
    // The answer must be queued before the update runs, because the modal dialog opens inside that
    // call and holds it until it closes.
    if (test.answer != NoDialog)
      driver.Queue([&](QWidget* widget) {
        auto* dialog = qobject_cast<cLibraryUpdateDialog*>(widget);
        ASSERT_TRUE(dialog);
        for (const QRadioButton* button : dialog->findChildren<QRadioButton*>())
          if (button->isEnabled())
            enabled << button->text();
        if (test.answer == Cancel)
          return dialog->reject();
        // The index follows the order of the buttons in the dialog: Names first, Coordinates
        // second, as in the list checked below.
        dialog->findChildren<QRadioButton*>().value(test.answer == Names ? 0 : 1)->click();
        dialog->Ok();
      });
    uint32_t counter = 0;
    QStringList conflicts, conflicts3d;
    bool result = false;
    board.Step([&] {
      result = board.Board()->UpdateLibraryPackage(library, library->FindPackage(QStringLiteral("OLD")), nullptr,
                                                   counter, conflicts, conflicts3d);
    });
    EXPECT_EQ(result, test.result);
    EXPECT_EQ(counter, test.counter);
    EXPECT_EQ(driver.Handled(), test.answer == NoDialog ? 0 : 1);
    if (test.answer != NoDialog)
      EXPECT_EQ(enabled, (QStringList{"&Names", "&Coordinates"}));
    // The newest answers in scope (the version's) see the messages.
    const QStringList texts = version->answers.Texts();
    if (test.message)
      EXPECT_TRUE(texts.contains(QLatin1String(test.message))) << texts.join('|').toStdString();
    else
      EXPECT_TRUE(texts.isEmpty()) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.join('|').contains(QLatin1String("Pad 3 of element E is connected")))
        << "the pairing refuses before the check of connected pads";
    // One reference in all cases: a refusal must not drop it and an update must not double it.
    ASSERT_EQ(Refs(board.Sig("B")).size(), 1u);
    EXPECT_EQ(Describe(Refs(board.Sig("B"))), QLatin1String(test.padOfB) + QLatin1String(":T3"))
        << "connections stay";
    const oContact* pad = board.Contact("E", test.padOfB);
    ASSERT_TRUE(pad);
    int32_t x, y;
    pad->GetCenter(x, y);
    // E stands unturned at the origin, so the pad's y on the board is its y in the package: 3 mm
    // for MovedPad3, 2 mm if nothing moved.
    EXPECT_EQ(y, test.yOfB * kMm);
  }
}

// A schematic library with another version of the package blocks the update. The board has a
// schematic but no part for E, so the difference between the libraries is what holds the update
// back. The call still returns true and names the package in conflicts.
TEST(PackageUpdate, APackageTheSchematicsLibraryHoldsOtherwiseIsAConflict)
{
  for (const bool schematicDiffers : {true, false}) {
    tEditBoard board(PlacementBoard(), true);
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    const cLibraryRef reference(QStringLiteral("lib"), QString());
    // The schematic's "lib" holds OLD as the board has it (another version than the one
    // coming in), or already as the new version.
    const std::unique_ptr<tEditBoard> version = NewVersion(MovedPad3);
    const oLibrary* library = version->Board()->FindLibrary(reference);
    // The board's OLD has pad 3 at y 2 and the incoming one at y 3. Copying the first makes the
    // schematic disagree with the update, copying the second makes it agree.
    const oPackage* model = schematicDiffers ? board.Board()->FindLibrary(reference)->FindPackage(QStringLiteral("OLD"))
                                             : library->FindPackage(QStringLiteral("OLD"));
    auto* schematicLibrary = new oLibrary();
    schematicLibrary->SetLibraryRef(reference);
    oAny* root = board.schematic->GetRootObject();
    root->Insert(schematicLibrary);
    schematicLibrary->SetOwner(root);
    // The schematic's library gets a copy, because the model still belongs to the library it was
    // found in.
    oAny* copy = model->DuplicateTree();
    copy->SetOwner(schematicLibrary);
    schematicLibrary->Insert(copy);

    uint32_t counter = 0;
    QStringList conflicts, conflicts3d;
    bool result = false;
    board.Step([&] {
      result = board.Board()->UpdateLibraryPackage(library, library->FindPackage(QStringLiteral("OLD")), nullptr,
                                                   counter, conflicts, conflicts3d);
    });
    EXPECT_TRUE(result) << schematicDiffers;
    EXPECT_EQ(conflicts, schematicDiffers ? QStringList{QStringLiteral("OLD")} : QStringList()) << schematicDiffers;
    EXPECT_TRUE(conflicts3d.isEmpty());
    int32_t x, y;
    board.Contact("E", "3")->GetCenter(x, y);
    EXPECT_EQ(y, schematicDiffers ? 2 * kMm : 3 * kMm) << "updated only without a conflict: " << schematicDiffers;
    EXPECT_EQ(counter, schematicDiffers ? 0u : 0x2u) << schematicDiffers;
  }
}

// ---- Paste ----

namespace {

// R1 has pad 1 at (-2, 0) in GND, with a wire leading away from it. The third argument adds a wire
// outside any signal, which a paste leaves out.
QString PasteSource()
{
  return EditBoard(Element("R1", "P2", 0, 0),
                   QStringLiteral("<signal name=\"GND\">\n<contactref element=\"R1\" pad=\"1\"/>\n"
                                  "<wire x1=\"-2\" y1=\"0\" x2=\"-2\" y2=\"5\" width=\"0.2\" layer=\"1\"/>\n</signal>\n"),
                   QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"5\" y2=\"0\" width=\"0\" layer=\"21\"/>\n"));
}

} // namespace

// Source and target hold the same names, so R1 and GND collide. Without keepNames the copies get
// free names and GND's copy is a second signal; with it the copper joins the target's GND, and the
// board has two elements named R1.
TEST(BoardPaste, NamesAreKeptOrMadeFreeAndReferencesPointAtTheCopies)
{
  for (const bool keep : {false, true}) {
    tEditBoard source(PasteSource());
    tEditBoard target(PasteSource());
    ASSERT_TRUE(source.Board() && target.Board());
    cGroupBuffer buffer;
    buffer.keepNames = keep;
    const cTransformation offset(cRotation(), 10 * kMm, 0);
    target.Step([&] { target.Board()->PasteFrom(buffer, source.Board(), offset); });

    int elementCount = 0, signalCount = 0, plainCount = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(target.Board()->GetElements())); it.Current(); it.Next())
      ++elementCount;
    for (cObjectListIterator it(const_cast<cObjectList&>(target.Board()->GetSignals())); it.Current(); it.Next())
      ++signalCount;
    for (cObjectListIterator it(const_cast<cObjectList&>(target.Board()->GetChildren())); it.Current(); it.Next())
      ++plainCount;
    EXPECT_EQ(elementCount, 2) << keep;
    // The plain wire's copy test refuses it: it stays out and the buffer says so.
    EXPECT_EQ(plainCount, 1) << keep;
    EXPECT_TRUE(buffer.skippedUnsuitable);
    EXPECT_EQ(signalCount, keep ? 1 : 2) << "GND merged when names are kept";
    oElement* pasted = nullptr;
    // Without keepNames the copy is the element that isn't found as R1. With it both have that
    // name, so the test takes the last in the list.
    for (cObjectListIterator it(const_cast<cObjectList&>(target.Board()->GetElements())); oAny* e = it.Current();
         it.Next())
      if (e != target.Elem("R1") || keep)
        pasted = e->ToElement();
    ASSERT_TRUE(pasted);
    if (!keep) {
      EXPECT_NE(pasted->GetName(), QStringLiteral("R1"));
    }
    // Every reference points at an element of the target.
    int references = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(target.Board()->GetSignals())); oAny* s = it.Current();
         it.Next())
      for (cObjectListIterator c(const_cast<cObjectList&>(s->ToSignal()->GetChildren())); oAny* child = c.Current(); c.Next())
        if (const oContactRef* reference = child->ToContactRef()) {
          ++references;
          EXPECT_EQ(reference->GetElement()->Parent(), target.Board());
          ASSERT_TRUE(reference->GetContact());
          int32_t x, y;
          reference->GetContact()->GetCenter(x, y);
          // Pad 1 lies at -2 mm; the copy's is at -2 + 10 = 8 mm.
          EXPECT_TRUE(x == -2 * kMm || x == 8 * kMm) << x;
        }
    EXPECT_EQ(references, 2);
  }
}

// The paste has to find the contact of the copied element that matches a copied reference. If
// there is none, the reference is left out, while the signal and its wire are still pasted.
TEST(BoardPaste, AReferenceWhoseContactThePastedElementLacksIsDropped)
{
  tEditBoard source(PasteSource());
  tEditBoard target(EditBoard(QString(), QString()));
  ASSERT_TRUE(source.Board() && target.Board());
  // The source's reference points at a contact that is no contact of R1's package.
  tEditBoard other(EditBoard(Element("X", "S1", 0, 0), QString()));
  oContactRef* reference = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(source.Sig("GND")->GetChildren())); oAny* c = it.Current();
       it.Next())
    if (c->ToContactRef())
      reference = c->ToContactRef();
  ASSERT_TRUE(reference);
  oContact* foreign = other.Contact("X", "1");
  // Under its own name 1 the foreign contact would share a name with pad 1 of R1, and the
  // reference would not lack a match by name.
  foreign->SetName(QStringLiteral("9"));
  oContact* own = reference->GetContact();
  reference->Set(reference->GetElement(), foreign);
  cGroupBuffer buffer;
  target.Step([&] { target.Board()->PasteFrom(buffer, source.Board(), cTransformation()); });
  // Puts the real contact back before the boards are destroyed: other goes before source, and the
  // reference would be left pointing into it.
  reference->Set(reference->GetElement(), own);
  const oSignal* pasted = target.Sig("GND");
  ASSERT_TRUE(pasted);
  EXPECT_TRUE(ContactNames(pasted).isEmpty()) << "dropped, not kept without a contact";
  EXPECT_EQ(CountChildren(pasted, "Wire"), 1);
  EXPECT_TRUE(target.Drawing().WriteString().contains(QLatin1String("<signal name=\"GND\">")));
}

// ---- Snapping copper onto contacts at odd angles ----

namespace {

// E turned by 45 degrees with pad 2 in S; a top wire ends the offset to the right of
// the pad's place.
struct tTurnedElement {
  std::unique_ptr<tEditBoard> board;
  oWire* wire = nullptr;
  // The contact's centre, measured rather than computed: (2, 0) mm turned by 45 degrees is about
  // (1.414, 1.414) mm, which isn't a whole number of units.
  tPoint pad;

  // If the text fails to load, wire stays null and pad is not measured, so a test must check
  // Board() before it uses them.
  explicit tTurnedElement(int32_t offset)
      : board(std::make_unique<tEditBoard>(EditBoard(
            Element("E", "P2", 0, 0, "R45"),
            QStringLiteral("<signal name=\"S\">\n<contactref element=\"E\" pad=\"2\"/>\n</signal>\n"))))
  {
    if (!board->Board())
      return;
    oContact* contact = board->Contact("E", "2");
    contact->GetCenter(pad.x, pad.y);
    board->Step([&] {
      wire = new oWire();
      wire->Set(pad.x + offset, pad.y, pad.x + offset + 5 * kMm, pad.y, 640, 1, 0);
      board->Sig("S")->Add(wire);
    });
  }
};

} // namespace

// A turn by an odd angle puts contacts on rounded coordinates, so wire ends can miss them
// slightly. An end 159 units off is pulled onto the contact and one 160 units off (160 / 320000 =
// 0.0005 mm) stays. Three ways into the snapping must agree on that limit.
TEST(ElementPlacement, WireEndsNearAContactOfATurnedElementSnapOntoIt)
{
  struct tCase {
    int32_t offset;
    bool snaps;
  } const cases[] = {{100, true}, {159, true}, {160, false}, {200, false}};
  for (const tCase& test : cases) {
    for (const int path : {0, 1, 2}) {
      tTurnedElement fixture(test.offset);
      ASSERT_TRUE(fixture.board->Board()) << fixture.board->loaded.report.toStdString();
      oBoard* board = fixture.board->Board();
      oElement* element = fixture.board->Elem("E");
      fixture.board->Step([&] {
        if (path == 0) {
          board->SnapSignalsToContacts(element);
        } else if (path == 1) {
          // A group turned by an odd angle.
          oGroup group(board, true);
          // The flags are set for the length of this call and cleared afterwards. The expected end
          // is still the pad place that the fixture measured before.
          element->SetFlags(0x0F);
          oGroup::UpdateBoardAfterTransform(&group, cRotation(512));
          element->ClearFlags(0x0F);
        } else {
          // The fix-up of a converted drawing after loading.
          FixConvertedElements(&fixture.board->Drawing());
        }
      });
      const tPoint expected = test.snaps ? fixture.pad : tPoint(fixture.pad.x + test.offset, fixture.pad.y);
      EXPECT_TRUE(fixture.wire->OneEnd() == expected) << test.offset << " path " << path;
      // The far end stays, so the wire is stretched rather than shifted.
      EXPECT_TRUE(fixture.wire->OtherEnd() == tPoint(fixture.pad.x + test.offset + 5 * kMm, fixture.pad.y));
    }
  }
}

// ---- 3D packages ----

namespace {

// "lib" with P2 and the 3D package M of P2, described as given.
QString Library3d(const char* description)
{
  // Name and urn are the same for all descriptions, so the description alone makes two versions of
  // M differ.
  return QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"P2\">\n"
                        "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.8\"/>\n<pad name=\"2\" x=\"2\" y=\"0\" drill=\"0.8\"/>\n"
                        "</package>\n</packages>\n<packages3d>\n<package3d name=\"M\" urn=\"urn:x:p3d:1/1\">\n"
                        "<description>%1</description>\n<packageinstances>\n<packageinstance name=\"P2\"/>\n"
                        "</packageinstances>\n</package3d>\n</packages3d>\n</library>\n</libraries>\n")
      .arg(QLatin1String(description));
}

// Swaps the closing "/>" for the attribute and a new "/>", so it needs Element to return one
// self-closing tag. The urn has to equal the one in Library3d for the element to find M.
QString Element3d(const char* name, double x)
{
  return Element(name, "P2", x, 0).replace(QLatin1String("/>"), QLatin1String(" package3d_urn=\"urn:x:p3d:1/1\"/>"));
}

} // namespace

// UpdatePackage3d moves the elements from the old 3D package to the incoming version. An element
// with a part in the schematic is passed over, and the old package leaves the library once no
// element uses it.
TEST(PackageUpdate, ElementsWithoutASchematicPartTakeTheNew3dPackage)
{
  struct tCase {
    const char* name;
    const char* newDescription;  // null: no new 3D package
    bool withPart;               // R2 has a part in the schematic
    uint32_t counter;
    const char* r1, *r2;  // the descriptions of the elements' 3D packages afterwards
    bool oldStays;
  } const cases[] = {
      {"a new version goes to every element", "new", false, 0x2, "new", "new", false},
      {"an element with a part keeps the old one, and so does the library", "new", true, 0x2, "new", "old", true},
      {"an equal version changes nothing", "old", false, 0, "old", "old", true},
      {"no new version changes nothing", nullptr, false, 0, "old", "old", true},
  };
  for (const tCase& test : cases) {
    tEditBoard board(EditBoard(Element3d("R1", 0) + Element3d("R2", 10), QString(), QString(), QString(),
                               Library3d("old")),
                     test.withPart);
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    if (test.withPart) {
      auto* part = new oPart();
      part->SetName(QStringLiteral("R2"));
      board.schematic->GetRootObject()->Insert(part);
      part->SetOwner(board.schematic->GetRootObject());
    }
    oPackage3d* old = board.Elem("R1")->GetPackage3d();
    ASSERT_TRUE(old) << test.name;
    oLibrary* library = old->Parent()->ToLibrary();
    tEditBoard version(EditBoard(QString(), QString(), QString(), QString(),
                                 Library3d(test.newDescription ? test.newDescription : "old")));
    ASSERT_TRUE(version.Board()) << version.loaded.report.toStdString();
    const oPackage3d* incoming =
        test.newDescription ? version.Board()->GetLibraries().First()->ToLibrary()->FindPackage3d(QStringLiteral("M"))
                            : nullptr;
    uint32_t counter = 0;
    bool result = false;
    board.Step([&] { result = board.Board()->UpdatePackage3d(old, incoming, 1, counter); });
    EXPECT_TRUE(result) << test.name;
    EXPECT_EQ(counter, test.counter) << test.name;
    // The first entry spells out the pair type, since a bare brace list gives the compiler nothing
    // to deduce it from.
    for (const auto& [element, description] : {std::pair<const char*, const char*>{"R1", test.r1}, {"R2", test.r2}}) {
      const oPackage3d* now = board.Elem(element)->GetPackage3d();
      ASSERT_TRUE(now) << test.name;
      EXPECT_EQ(now->GetDescription(), QString::fromLatin1(description)) << element << ": " << test.name;
      EXPECT_EQ(now->Parent(), library) << "in the board's own library: " << test.name;
    }
    EXPECT_EQ(library->GetPackages3d().contains(old), test.oldStays) << test.name;
    board.Log().Undo(false);
    // Undo must bring back the very same object, not an equal one, as pointers are compared here.
    EXPECT_EQ(board.Elem("R1")->GetPackage3d(), old) << "undone: " << test.name;
    EXPECT_TRUE(library->GetPackages3d().contains(old)) << "undone: " << test.name;
  }
}

// A caller can hand three maps to the buffer and have PasteFrom fill them, with the source's
// objects as keys and their counterparts in the target as values.
TEST(BoardPaste, TheBuffersMapsLeadFromTheSourcesGroupsVariantsAnd3dPackagesToTheCopies)
{
  // Works by replacing the exact text of an empty variantdefs block. If that text differed nothing
  // would be replaced, which the counts asserted below would reveal.
  const auto withVariants = [](QString text, const char* definitions) {
    text.replace(QLatin1String("<variantdefs>\n</variantdefs>\n"),
                 QStringLiteral("<variantdefs>\n%1</variantdefs>\n").arg(QLatin1String(definitions)));
    return text;
  };
  tEditBoard source(withVariants(
      EditBoard(Element3d("R1", 0).replace(QLatin1String("/>"), QLatin1String(" grouprefs=\"G\"/>")), QString(),
                QString(), QStringLiteral("<board_group name=\"G\"/>\n"), Library3d("old")),
      "<variantdef name=\"A\"/>\n<variantdef name=\"B\"/>\n"));
  tEditBoard target(withVariants(EditBoard(QString(), QString()), "<variantdef name=\"A\"/>\n"));
  ASSERT_TRUE(source.Board()) << source.loaded.report.toStdString();
  ASSERT_TRUE(target.Board()) << target.loaded.report.toStdString();
  ASSERT_EQ(source.Board()->GetVariantDefs().Count(), 2);
  ASSERT_EQ(target.Board()->GetVariantDefs().Count(), 1);
  QHash<oBaseGroup*, oBaseGroup*> groups;
  QHash<oVariantDef*, oVariantDef*> variants;
  QHash<oPackage3d*, oPackage3d*> packages3d;
  cGroupBuffer buffer;
  // The buffer stores plain pointers, so the maps must live until the paste is done. The other
  // paste tests don't set them.
  buffer.groupMap = &groups;
  buffer.variantMap = &variants;
  buffer.package3dMap = &packages3d;
  target.Step([&] { target.Board()->PasteFrom(buffer, source.Board(), cTransformation()); });

  oBoardGroup* sourceGroup = source.Board()->FindGroup(QStringLiteral("G"));
  ASSERT_EQ(groups.size(), 1);
  oBaseGroup* pastedGroup = groups.value(sourceGroup);
  ASSERT_TRUE(pastedGroup);
  EXPECT_EQ(pastedGroup->Parent(), target.Board());
  EXPECT_EQ(pastedGroup->GetMembers().size(), 1) << "the pasted element joined it";

  // Both variants are in the map although one was new: A leads to the target's existing definition
  // and B to the added one, hence 2 definitions and not 3.
  ASSERT_EQ(variants.size(), 2);
  EXPECT_EQ(target.Board()->GetVariantDefs().Count(), 2);
  for (const char* name : {"A", "B"}) {
    oVariantDef* from = source.Board()->FindVariantDef(QString::fromLatin1(name));
    EXPECT_EQ(variants.value(from), target.Board()->FindVariantDef(QString::fromLatin1(name))) << name;
  }
  EXPECT_EQ(variants.value(source.Board()->FindVariantDef(QStringLiteral("A")))->Parent(), target.Board())
      << "the target's own A";

  oPackage3d* sourcePackage = source.Elem("R1")->GetPackage3d();
  ASSERT_EQ(packages3d.size(), 1);
  oPackage3d* pasted = packages3d.value(sourcePackage);
  ASSERT_TRUE(pasted);
  EXPECT_NE(pasted, sourcePackage);
  ASSERT_TRUE(pasted->Parent());
  EXPECT_EQ(pasted->Parent()->Parent(), target.Board());
  ASSERT_EQ(target.Board()->GetElements().Count(), 1);
  const oElement* element = target.Board()->GetElements().First()->ToElement();
  EXPECT_EQ(element->GetPackage3d(), pasted);
}

// The group G has three members: R1, R2 and the GND wire. With kept names the wire goes into the
// target's own GND and isn't a member of the pasted group, leaving 2. Otherwise GND is copied
// under a free name and its wire stays a member, which makes 3.
TEST(BoardPaste, APastedGroupHasThePastedMembersButNoneInMergedSignals)
{
  for (const bool keep : {false, true}) {
    tEditBoard source(EditBoard(
        Element("R1", "P2", 0, 0).replace(QLatin1String("/>"), QLatin1String(" grouprefs=\"G\"/>")) +
            Element("R2", "P2", 10, 0).replace(QLatin1String("/>"), QLatin1String(" grouprefs=\"G\"/>")),
        QStringLiteral("<signal name=\"GND\">\n<contactref element=\"R1\" pad=\"1\"/>\n"
                       "<wire x1=\"-2\" y1=\"0\" x2=\"-2\" y2=\"5\" width=\"0.2\" layer=\"1\" grouprefs=\"G\"/>\n"
                       "</signal>\n"),
        QString(), QStringLiteral("<board_group name=\"G\"/>\n")));
    // Has a GND and an R1 to collide with but no group, so the one group found later is the pasted
    // one.
    tEditBoard target(PasteSource());
    ASSERT_TRUE(source.Board()) << source.loaded.report.toStdString();
    ASSERT_TRUE(target.Board());
    ASSERT_EQ(source.Board()->FindGroup(QStringLiteral("G"))->GetMembers().size(), 3) << keep;
    cGroupBuffer buffer;
    buffer.keepNames = keep;
    target.Step([&] { target.Board()->PasteFrom(buffer, source.Board(), cTransformation()); });
    ASSERT_EQ(target.Board()->GetGroups().Count(), 1) << keep;
    const oBoardGroup* pasted = target.Board()->GetGroups().First()->ToBoardGroup();
    EXPECT_EQ(pasted->GetMembers().size(), keep ? 2 : 3) << keep;
    int elements = 0, wires = 0;
    for (oAny* member : pasted->GetMembers()) {
      EXPECT_TRUE(member->GetBoard() == target.Board()) << keep;
      elements += member->ToElement() != nullptr;
      wires += member->ToWire() != nullptr;
    }
    EXPECT_EQ(elements, 2) << keep;
    EXPECT_EQ(wires, keep ? 0 : 1) << keep;
  }
}
