/*
 * Exercises board elements from the outside: most cases build a board document as text, load it,
 * change the element and compare object state, the load report or the text written back.
 * ElementBoard splices a small library, elements and signals into an empty board document, and
 * WrittenElements cuts the elements back out of the saved text. The fixture loads such a text,
 * attaches the drawing to a window so that changes land in an undo log, and keeps the element
 * named R1; Load has to run before its other helpers are used. The remaining cases work without
 * the fixture: on elements created directly, on a paired board and schematic, or on the XML
 * reader's own table of elements and contacts.
 */
#include "checks/connectivitygraph.h"
#include "checks/o_projec.h"
#include "commands/cutpaste.h"
#include "geometry/decomposer.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "model/o_attribute.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "UI/Inspector/PropertySet.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_multip.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_variant.h"
#include "model/o_wire.h"
#include "model/properties.h"

#include "board_file.h"
#include "drawing_pair.h"
#include "library_objects.h"
#include "message_answers.h"
#include "recording_device.h"
#include "seeded_board.h"
#include "test_objects.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

namespace ElementTest {

using namespace BoardFileTest;

// Coordinate units per millimetre: x="10" in a document becomes 3200000. The product is an
// int32_t, so an expected coordinate may reach about 6710 mm before it overflows.
constexpr int32_t kElementMm = 320000;

// A library with one package: two SMDs, a wire from the first, and placeholders.
const char* const kLibrary =
    "<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"P\">\n"
    "<smd name=\"1\" x=\"-1\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
    "<smd name=\"2\" x=\"2\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
    "<wire x1=\"-1\" y1=\"0\" x2=\"-1\" y2=\"-2\" width=\"0.2\" layer=\"1\"/>\n"
    "<wire x1=\"0\" y1=\"-3\" x2=\"1\" y2=\"-3\" width=\"0.2\" layer=\"21\"/>\n"
    "<text x=\"0\" y=\"1\" size=\"1.27\" layer=\"25\">&gt;NAME</text>\n"
    "<text x=\"0\" y=\"-1\" size=\"1.27\" layer=\"27\">&gt;VALUE</text>\n"
    "<text x=\"3\" y=\"1\" size=\"1\" layer=\"27\">&gt;Rating=</text>\n"
    "<text x=\"3\" y=\"2\" size=\"1\" layer=\"27\">&gt;Rating!</text>\n"
    "<text x=\"3\" y=\"3\" size=\"1\" layer=\"27\">&gt;REV</text>\n"
    "<text x=\"3\" y=\"4\" size=\"1\" layer=\"27\">&gt;TOL</text>\n"
    "</package>\n</packages>\n</library>\n</libraries>\n";

// Builds a complete board document whose elements and signals are the given fragments. Each
// replacement looks for the exact text of an empty section, and QString::replace leaves the text
// alone when it finds no match, so a change in how the empty document is laid out shows up as a
// board without library or elements and not as an error here.
QString ElementBoard(const QString& elements, const QString& signalText = QString())
{
  return BoardDocument([&](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<libraries>\n</libraries>\n"), QLatin1String(kLibrary));
    // The closing tag follows the fragment directly, so a fragment has to end with its own newline
    // for the section to look like written text. Tests that compare whole strings with
    // WrittenElements depend on that.
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n") + elements + QStringLiteral("</elements>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n") + signalText + QStringLiteral("</signals>\n"));
    return body;
  });
}

// Saves the drawing and returns what lies between the elements tags, in the same form as the
// fragment given to ElementBoard, so that the two can be compared as strings.
QString WrittenElements(const oDrawing& drawing)
{
  const QString text = drawing.WriteString();
  // 11 is the length of the opening tag, ten characters, plus its newline. The cut therefore
  // starts at the first element and not at a line break.
  const int start = text.indexOf(QLatin1String("<elements>\n")) + 11;
  return text.mid(start, text.indexOf(QLatin1String("</elements>")) - start);
}

// Collects the element's attributes of exactly this name in child order. Several can share a name,
// one for each place that shows it, and tests index into the result, so the order matters. The
// pointers still belong to the element; fetch them again after an undo or any change that may
// remove attributes.
std::vector<const oAttribute*> AttributesNamed(const oElement* element, const QString& name)
{
  std::vector<const oAttribute*> found;
  // The iterator takes a non-const list, hence the cast; the loop itself changes nothing.
  for (cObjectListIterator it(const_cast<cObjectList&>(element->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oAttribute* attribute = child->ToAttribute())
      if (attribute->GetName() == name)
        found.push_back(attribute);
  return found;
}

// A loaded board shown in a window, so that changes are undoable.
struct tLoadedElementBoard : ::testing::Test {
  // Declared before the board and the window, so it is constructed first and destroyed last and is
  // there for everything they do.
  cMessageAnswers answers;
  tLoadedBoard loaded;
  cDrawWindow window;
  // The element named R1 of the board loaded last. It is null until Load has found one, and it
  // points into that board, so another Load makes an older copy of the pointer useless.
  oElement* element = nullptr;

  // Loads the text, shows the drawing in the window and looks up R1. The ASSERT inside leaves this
  // function only, not the calling test, which is why many tests check element or loaded.Board()
  // again before going on.
  void Load(const QString& text)
  {
    // The assignment lets go of the drawing of an earlier load. A test that loads more than once
    // therefore detaches the window first, as the loop over the two drawing paths does at the end
    // of each round.
    loaded = LoadBoard(text);
    ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
    window.SetDrawing(loaded.drawing.get());
    element = loaded.Board()->FindElement(QStringLiteral("R1"));
  }
  // The destructor body runs before the members are destroyed, so the window gives up the drawing
  // while both still exist.
  ~tLoadedElementBoard() override { window.SetDrawing(nullptr); }
  oDrawing& Drawing() { return *loaded.drawing; }
  cUndoHandler& Log() { return window.GetUndoHandler(); }
  // Runs a change as one undo step, so that a single Undo takes back all of it. The template
  // accepts lambdas as well as std::function. An ASSERT inside the change returns from the change
  // alone, and the step is still closed after it.
  template <class Change>
  void Step(Change change)
  {
    Drawing().BeginUndoStep(QStringLiteral("step"));
    change();
    Drawing().EndUndoStep();
  }
};

} // namespace ElementTest

using namespace ElementTest;

// Reads an element and expects the very same text back. This works only with input already in the
// writer's form: attributes in its order, defaults left out and smashed="yes" given, since an
// element not marked so gets a name and a value attribute built from the placeholders and would be
// written with children.
TEST(ElementFile, APlainElementWritesOnlyWhatItMust)
{
  const QString plain = QStringLiteral(
      "<element name=\"R1\" library=\"lib\" package=\"P\" value=\"\" x=\"0\" y=\"0\" smashed=\"yes\"/>\n");
  const tLoadedBoard loaded = LoadBoard(ElementBoard(plain));
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report, QString());
  EXPECT_EQ(WrittenElements(*loaded.drawing).toStdString(), plain.toStdString());

  // The mirrored counterpart with non-default settings. Its attributes sit on layers 26 and 28,
  // the bottom partners of 25 and 27, and have to come back unchanged in layer and rotation.
  const QString full = QStringLiteral(
      "<element name=\"R2\" library=\"lib\" package=\"P\" value=\"10k\" x=\"5\" y=\"-2.5\" locked=\"yes\" "
      "populate=\"no\" smashed=\"yes\" rot=\"MR90\">\n"
      "<attribute name=\"NAME\" x=\"5\" y=\"-1.5\" size=\"1.27\" layer=\"26\" rot=\"MR90\"/>\n"
      "<attribute name=\"VALUE\" x=\"5\" y=\"-3.5\" size=\"1.27\" layer=\"28\" rot=\"MR90\"/>\n</element>\n");
  const tLoadedBoard second = LoadBoard(ElementBoard(full));
  ASSERT_TRUE(second.Board()) << second.report.toStdString();
  EXPECT_EQ(WrittenElements(*second.drawing).toStdString(), full.toStdString());
  // The text comparison alone would pass if the reader merely carried strings through, so the
  // flags are checked on the object too.
  const oElement* element = second.Board()->FindElement(QStringLiteral("R2"));
  EXPECT_TRUE(element->IsLocked());
  EXPECT_FALSE(element->GetPopulate());
  EXPECT_EQ(element->GetDisplayLayer(), 24) << "mirrored: bottom origins";
}

// Separates errors, which leave no drawing at all, from warnings, which are reported while the
// board still loads.
TEST(ElementFile, ReaderErrorsRefuseTheFile)
{
  // Each case has one thing wrong: a required name missing, a name used twice, or a library or
  // package that is not there. The first expected text is the tail of the second, so a single
  // message with the longer wording satisfies both rows.
  const struct {
    const char* elements;
    const char* report;
  } cases[] = {
      {"<element name=\"R1\" package=\"P\"/>\n", "missing attribute 'library' in tag <element>"},
      {"<element name=\"R1\" package=\"P\"/>\n", "invalid/missing attribute 'library' in tag <element>"},
      {"<element library=\"lib\" package=\"P\"/>\n", "invalid/missing attribute 'name' in tag <element>"},
      {"<element name=\"R1\" library=\"lib\" package=\"P\"/>\n<element name=\"R1\" library=\"lib\" package=\"P\"/>\n",
       "redefinition of name 'R1' in tag <element>"},
      {"<element name=\"R1\" library=\"other\" package=\"P\"/>\n",
       "tag <element> references undefined library 'other'"},
      {"<element name=\"R1\" library=\"lib\" package=\"Q\"/>\n",
       "attribute 'package' references undefined object 'Q' in tag <element>"},
  };
  for (const auto& c : cases) {
    const tLoadedBoard loaded = LoadBoard(ElementBoard(QLatin1String(c.elements)));
    EXPECT_EQ(loaded.drawing, nullptr) << c.elements;
    EXPECT_TRUE(loaded.report.contains(QLatin1String(c.report))) << loaded.report.toStdString();
  }
  // Three oddities in one element that must not refuse the file: a bad value for locked, an
  // unknown attribute and an unknown child tag. Each gets its own message, and the bad value falls
  // back to the default, so the element ends up unlocked.
  const tLoadedBoard warned = LoadBoard(ElementBoard(QStringLiteral(
      "<element name=\"R1\" library=\"lib\" package=\"P\" locked=\"perhaps\" colour=\"red\"><gadget/></element>\n")));
  ASSERT_TRUE(warned.Board()) << warned.report.toStdString();
  for (const char* text : {"invalid value 'perhaps' for attribute 'locked' in tag <element>",
                           "unknown attribute 'colour' in tag <element>", "skipped unexpected tag <gadget>"})
    EXPECT_TRUE(warned.report.contains(QLatin1String(text))) << text;
  EXPECT_FALSE(warned.Board()->FindElement(QStringLiteral("R1"))->IsLocked());
}

// Contact 2 lies 2 mm right of the package origin, so with the element at (10, 0) it starts at
// (12, 0). Quarter turns about the element's origin take it to (10, 2), (8, 0), (10, -2) and back
// to (12, 0). The comparison is exact, so no rounding may build up over the turns.
TEST_F(tLoadedElementBoard, FourQuarterTurnsLeaveTheContactsWhereTheLibraryPutsThem)
{
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"10\" y=\"0\"/>\n")));
  ASSERT_TRUE(element);
  // Asks the element for its contacts on each call, so it sees the package as placed at that
  // moment. A missing contact gives (-1, -1) in raw units, which matches none of the expected
  // points.
  const auto contactAt = [this](const char* name) {
    for (oAny* contact : element->GetContacts())
      if (contact->GetName() == QLatin1String(name)) {
        int32_t x, y;
        contact->GetCenter(x, y);
        return tPoint(x, y);
      }
    return tPoint(-1, -1);
  };
  EXPECT_EQ(contactAt("2"), tPoint(12 * kElementMm, 0));
  cTransformation quarter;
  // Both points passed are the element's origin, so the origin stays put and the rest turns around
  // it.
  quarter.Init(cRotation(cRotation::QuarterTurn), 10 * kElementMm, 0, 10 * kElementMm, 0);
  const tPoint expected[] = {{10 * kElementMm, 2 * kElementMm}, {8 * kElementMm, 0}, {10 * kElementMm, -2 * kElementMm}, {12 * kElementMm, 0}};
  for (const tPoint& point : expected) {
    Step([&] { element->TransformWithUndo(quarter); });
    EXPECT_EQ(contactAt("2"), point);
  }
  EXPECT_EQ(element->GetRotation().word, 0);
  // Each turn was its own undo step, so one Undo removes just the fourth and the contact is back
  // where the third had put it, at (10, -2).
  Log().Undo(false);
  EXPECT_EQ(contactAt("2"), tPoint(10 * kElementMm, -2 * kElementMm)) << "undo turns the placed package back";

  // Mirroring about the origin switches the element to the other side: its origin layer goes from
  // 23 to 24 and it now counts as being on layer 16.
  cTransformation mirror;
  mirror.Init(cRotation(cRotation::MirrorBit), 10 * kElementMm, 0, 10 * kElementMm, 0);
  Step([&] { element->TransformWithUndo(mirror); });
  EXPECT_EQ(element->GetDisplayLayer(), 24);
  EXPECT_TRUE(element->IsOnLayer(16));

  // Locks the element in its mirrored state. The next turn must leave the rotation word as it is,
  // although it runs through the same call that worked before.
  Step([&] { element->SetLocked(true); });
  const cRotation turned = element->GetRotation();
  Step([&] { element->TransformWithUndo(quarter); });
  EXPECT_EQ(element->GetRotation().word, turned.word) << "a locked element stays";
  {
    // The override holds for the lifetime of this object, hence the inner braces: the same turn
    // that was ignored above now takes effect, and the lock is back in force after the block.
    cLockOverride override;
    Step([&] { element->TransformWithUndo(quarter); });
  }
  EXPECT_NE(element->GetRotation().word, turned.word);
}

// Checks the size rule for the origin cross against the element's real box: a tenth of the shorter
// side, kept between 81280 units (0.254 mm) and 325120 units (1.016 mm).
TEST_F(tLoadedElementBoard, OriginCrossSizeFollowsTheBox)
{
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\"/>\n")));
  const cBox box = element->GetBoundingBox();
  // Widened to 64 bits before subtracting, because the difference of two int32_t coordinates can
  // exceed the int32_t range.
  const int64_t side = std::min(int64_t(box.right) - box.left, int64_t(box.top) - box.bottom);
  TestObjects::tRecordingDevice device;
  device.mode = 3;
  element->Draw(device, &Drawing().GetSettings(), IdentityTransformation);
  // The package has nothing on layer 23, so the lines found there are the two arms of the cross.
  // The horizontal arm comes first, and the expectations below rely on that order.
  std::vector<TestObjects::tDrawCall> cross;
  for (const TestObjects::tDrawCall& call : device.calls)
    if (call.kind == QLatin1String("Line") && call.layer == 23)
      cross.push_back(call);
  ASSERT_EQ(cross.size(), 2u);
  const int32_t half = int32_t(std::clamp<int64_t>(side / 10, 81280, 325120));
  EXPECT_EQ(cross[0].x, -half);
  EXPECT_EQ(cross[0].a, half) << "the horizontal arm ends at the half size";
}

// Follows SetAttribute through its outcomes: a name with no placeholder, a name with several, a
// changed value, a mirrored element and a reserved name.
TEST_F(tLoadedElementBoard, AttributesSetWithAndWithoutPlaceholders)
{
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"10\" y=\"0\"/>\n")));
  // The package has no placeholder for PARTNO, so a single attribute appears at the element's
  // origin (10, 0) with default looks: size 568960 units (1.778 mm), ratio 8, layer 27 and display
  // off, so that it does not clutter the board.
  Step([&] { element->SetAttribute(QStringLiteral("PARTNO"), QStringLiteral("X-1")); });
  std::vector<const oAttribute*> partno = AttributesNamed(element, QStringLiteral("PARTNO"));
  ASSERT_EQ(partno.size(), 1u);
  int32_t x, y;
  partno[0]->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(10 * kElementMm, 0));
  EXPECT_EQ(partno[0]->GetSize(), 568960);
  EXPECT_EQ(partno[0]->GetRatio(), 8);
  EXPECT_EQ(partno[0]->GetFont(), 1);
  EXPECT_EQ(partno[0]->GetLayer(), 27);
  EXPECT_EQ(partno[0]->GetDisplay(), adOff);

  // The package spells the name "Rating" and the test sets "RATING", so placeholders match
  // regardless of case. The result is three attributes; the second shows name and value and the
  // third shows nothing, in line with the placeholders' endings "=" and "!".
  Step([&] { element->SetAttribute(QStringLiteral("RATING"), QStringLiteral("1W")); });
  std::vector<const oAttribute*> rating = AttributesNamed(element, QStringLiteral("RATING"));
  ASSERT_EQ(rating.size(), 3u);
  EXPECT_EQ(rating[1]->GetDisplay(), adBoth);
  EXPECT_EQ(rating[2]->GetDisplay(), adOff);
  // Setting the name again changes the value in the attributes that exist and adds none. All
  // copies have to change together, and one Undo has to bring all of them back to 1W.
  Step([&] { element->SetAttribute(QStringLiteral("RATING"), QStringLiteral("2W")); });
  for (const oAttribute* attribute : AttributesNamed(element, QStringLiteral("RATING")))
    EXPECT_EQ(attribute->GetOwnValue(), QStringLiteral("2W")) << "every copy shows the new value";
  Log().Undo(false);
  for (const oAttribute* attribute : AttributesNamed(element, QStringLiteral("RATING")))
    EXPECT_EQ(attribute->GetOwnValue(), QStringLiteral("1W"));
  // The second Undo removes the step that created the attributes, so none of the three may be left
  // behind.
  Log().Undo(false);
  EXPECT_TRUE(AttributesNamed(element, QStringLiteral("RATING")).empty());

  // Mirrors the element so that the next attribute without a placeholder takes the bottom layer,
  // 28 in place of 27, and a mirrored rotation.
  Step([&] { element->TransformWithUndo(cTransformation(cRotation(cRotation::MirrorBit), 0, 0)); });
  Step([&] { element->SetAttribute(QStringLiteral("MPN"), QStringLiteral("M-1")); });
  const std::vector<const oAttribute*> mpn = AttributesNamed(element, QStringLiteral("MPN"));
  ASSERT_EQ(mpn.size(), 1u);
  EXPECT_EQ(mpn[0]->GetLayer(), 28) << "a mirrored element puts it on bValues";
  EXPECT_TRUE(mpn[0]->GetRotation().IsMirrored());

  // VALUE exists as an attribute because the element was not marked smashed. With true as second
  // argument FindAttribute passes over reserved names and returns null; with false it finds the
  // attribute.
  Step([&] { element->SetAttribute(QStringLiteral("VALUE"), QString()); });
  EXPECT_EQ(element->FindAttribute(QStringLiteral("VALUE"), true), nullptr) << "reserved names are skipped";
  EXPECT_NE(element->FindAttribute(QStringLiteral("VALUE"), false), nullptr);
}

// The file puts its attributes at (9, 9). Repositioning takes those with a placeholder to it,
// creates the missing VALUE, and leaves PARTNO where it is because the package has no place for
// it.
TEST_F(tLoadedElementBoard, RepositioningBuildsTheAttributesAtThePlaceholders)
{
  Load(ElementBoard(QStringLiteral(
      "<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\">\n"
      "<attribute name=\"NAME\" x=\"9\" y=\"9\" size=\"1\" layer=\"25\"/>\n"
      "<attribute name=\"PARTNO\" value=\"X-1\" x=\"9\" y=\"9\" size=\"1\" layer=\"27\" display=\"off\"/>\n"
      "<attribute name=\"TOL\" value=\"5%\" x=\"9\" y=\"9\" size=\"1\" layer=\"27\"/>\n</element>\n")));
  Step([&] { element->RepositionAttributes(); });
  // Returns raw (-1, -1) when the attribute does not exist, so a missing attribute fails the
  // comparison without a null pointer being used.
  const auto at = [this](const char* name) {
    const oAttribute* attribute = element->FindAttribute(QLatin1String(name), false);
    int32_t x = -1, y = -1;
    if (attribute)
      attribute->GetCenter(x, y);
    return tPoint(x, y);
  };
  EXPECT_EQ(at("NAME"), tPoint(0, 1 * kElementMm)) << "at the placeholder >NAME";
  EXPECT_EQ(at("VALUE"), tPoint(0, -1 * kElementMm));
  // TOL moves to its placeholder at (3, 4) and must keep its own value of 5%. If repositioning
  // built the attribute anew without carrying the value over, the position would be right and the
  // value lost.
  EXPECT_EQ(at("TOL"), tPoint(3 * kElementMm, 4 * kElementMm));
  EXPECT_EQ(element->FindAttribute(QStringLiteral("TOL"), false)->GetOwnValue(), QStringLiteral("5%"));
  EXPECT_EQ(at("PARTNO"), tPoint(9 * kElementMm, 9 * kElementMm)) << "no placeholder: unchanged";
  // A placeholder alone does not create an attribute: neither the element nor the board has a
  // value for REV, so nothing is made for it.
  EXPECT_TRUE(AttributesNamed(element, QStringLiteral("REV")).empty()) << "no element or board value";
}

// Follows contact references from reading to writing and then through a move of their element. The
// input mixes a lower-case element name, a contact used in two signals, a tag on a reference with
// route all and a repeat within one signal.
TEST_F(tLoadedElementBoard, ContactReferencesFollowTheElement)
{
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\"/>\n"),
                    QStringLiteral("<signal name=\"A\">\n<contactref element=\"r1\" pad=\"1\" route=\"any\"/>\n"
                                   "</signal>\n<signal name=\"B\">\n<contactref element=\"R1\" pad=\"1\"/>\n"
                                   "<contactref element=\"R1\" pad=\"2\" route=\"all\" routetag=\"x\"/>\n"
                                   "<contactref element=\"R1\" pad=\"2\" route=\"sometimes\"/>\n</signal>\n")));
  const QString report = loaded.report;
  // Counted and not merely searched for: the clash of signals A and B over contact 1 has to be
  // reported exactly once. It is a warning, and both references are kept, as the written text
  // below shows.
  EXPECT_EQ(report.count(QLatin1String("Contact '1' of element 'R1' is connected to several signals: 'A' and 'B'")), 1)
      << report.toStdString();
  EXPECT_TRUE(report.contains(QLatin1String("invalid value 'sometimes' for attribute 'route' in tag <contactref>")));
  const QString written = Drawing().WriteString();
  // Three things are normalised on the way out: "r1" is written as "R1", route any without a tag
  // gets the tag "?", and the attributes follow the writer's order.
  EXPECT_TRUE(written.contains(QLatin1String("<contactref element=\"R1\" pad=\"1\" route=\"any\" routetag=\"?\"/>")));
  EXPECT_TRUE(written.contains(QLatin1String("<signal name=\"B\">\n<contactref element=\"R1\" pad=\"1\"/>\n"
                                             "<contactref element=\"R1\" pad=\"2\"/>\n</signal>")))
      << "a tag with route all is cleared; the repeat in one signal is dropped";
  // Reading the written text and saving it again has to change nothing. That shows the first save
  // to be a stable form and "?" to be an accepted tag.
  const tLoadedBoard reread = LoadBoard(written);
  ASSERT_TRUE(reread.Board()) << reread.report.toStdString();
  EXPECT_EQ(reread.drawing->WriteString().toStdString(), written.toStdString()) << "the \"?\" tag reads back";

  oSignal* b = loaded.Board()->FindSignal(QStringLiteral("B"));
  std::vector<oAny*> found;
  // Contact 2 of the element at the origin lies at (2, 0) on layer 1, and the signal's
  // connectivity graph finds it there.
  b->GetConnectivityGraph().CollectObjectsAt(2 * kElementMm, 0, 1, found);
  EXPECT_EQ(found.size(), 1u);
  cTransformation move(cRotation(), 5 * kElementMm, 0);
  Step([&] { element->TransformWithUndo(move); });
  // Cleared so that the count below comes from the second query alone. After the move by 5 mm the
  // contact is expected at (7, 0); an entry left at the old place would give none.
  found.clear();
  b->GetConnectivityGraph().CollectObjectsAt(7 * kElementMm, 0, 1, found);
  EXPECT_EQ(found.size(), 1u) << "the graph knows the moved contact";
  std::vector<oAny*> located;
  // The package has a line on layer 21 from (0, -3) to (1, -3). After the move it runs from (5,
  // -3) to (6, -3), and the query point is its middle, (5.5, -3).
  cLayerSet place{21, cLayerSet::BSEND};
  Drawing().FindObjectsAtPoint(5 * kElementMm + kElementMm / 2, -3 * kElementMm, place, located);
  EXPECT_TRUE(std::any_of(located.begin(), located.end(), [](oAny* object) { return object->ToWire(); }))
      << "the placed package's wire is in the layer index";
}

// The tags are kept once each for the process, in three bytes a reference: a file that
// would need more distinct tags than there are numbers loads with the extra tags left
// out and named in the report, instead of ending the program.
TEST_F(tLoadedElementBoard, RouteTagsBeyondWhatCanBeKeptAreLeftOutWithAWarning)
{
  // Registered while there is still room, so this tag already has a number when the limit comes
  // down.
  const QString already = QStringLiteral("tag kept before the limit");
  ContactRefDetail::RouteTagNumber(already);
  // Leaves room for exactly one more tag. The table is shared by the whole process, so its count
  // depends on which tests ran earlier, and the limit has to be set relative to it.
  const uint32_t before = ContactRefDetail::LimitRouteTags(ContactRefDetail::CountRouteTags() + 1);
  // Puts the old limit back however the test ends, including the early return of a failed ASSERT.
  // Without it, later tests in the same process would lose their tags.
  struct tRestore {
    uint32_t limit;
    ~tRestore() { ContactRefDetail::LimitRouteTags(limit); }
  } restore{before};
  // Taken from the fixture's address, which keeps these tags apart from the fixed tag texts of
  // other tests. A tag that was already registered would need no new number and would defeat the
  // limit.
  const QString unique = QStringLiteral("%1").arg(quintptr(this));
  oContactRef last;
  // This new tag uses up the one number left. From here on, any tag not seen before is refused.
  last.Set(nullptr, nullptr, QStringLiteral("first %1").arg(unique));
  EXPECT_EQ(last.GetRouteTag(), QStringLiteral("first %1").arg(unique)) << "the last number is still given";

  // Signal A uses the tag registered at the start and so loads unchanged. Signal B brings a new
  // one, "second", for which there is no number: the board loads all the same, and the report
  // names the tag, the contact and the element.
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\"/>\n"),
                    QStringLiteral("<signal name=\"A\">\n<contactref element=\"R1\" pad=\"1\" route=\"any\" routetag=\"%1\"/>\n"
                                   "</signal>\n<signal name=\"B\">\n"
                                   "<contactref element=\"R1\" pad=\"2\" route=\"any\" routetag=\"second %2\"/>\n"
                                   "</signal>\n")
                        .arg(already, unique)));
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  const QString report = loaded.report;
  EXPECT_TRUE(report.contains(QStringLiteral("Too many distinct route tags: the route tag 'second %1' of contact '2' of "
                                             "element 'R1' is left out")
                                  .arg(unique)))
      << report.toStdString();
  EXPECT_FALSE(report.contains(already)) << "a tag kept before needs no new number";
  const QString written = Drawing().WriteString();
  EXPECT_TRUE(written.contains(QStringLiteral("pad=\"1\" route=\"any\" routetag=\"%1\"/>").arg(already)))
      << written.toStdString();
  // Without its tag the reference is written with no route at all, not as route any with "?".
  // Reading that back gives the same text, so the loss happens once and the file is stable
  // afterwards.
  EXPECT_TRUE(written.contains(QLatin1String("<contactref element=\"R1\" pad=\"2\"/>"))) << written.toStdString();
  EXPECT_FALSE(written.contains(QStringLiteral("second %1").arg(unique)));
  const tLoadedBoard reread = LoadBoard(written);
  ASSERT_TRUE(reread.Board()) << reread.report.toStdString();
  EXPECT_EQ(reread.drawing->WriteString().toStdString(), written.toStdString());

  // An edit past the limit leaves the tag out too, without ending the program.
  oContactRef loose;
  // The same limit reached through a direct call, with no reader to report to: the tag just stays
  // empty.
  loose.Set(nullptr, nullptr, QStringLiteral("third %1").arg(unique));
  EXPECT_TRUE(loose.GetRouteTag().isEmpty());
}

// The board's global attributes and the elements' own ones share the placeholders. R1 has no REV
// attribute of its own while R2 brings one with the value "A", so each step shows how the two
// kinds are treated.
TEST_F(tLoadedElementBoard, GlobalAttributesReachThePlaceholders)
{
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\"/>\n"
                                   "<element name=\"R2\" library=\"lib\" package=\"P\" x=\"20\" y=\"0\">\n"
                                   "<attribute name=\"REV\" value=\"A\" x=\"20\" y=\"0\" size=\"1\" layer=\"27\"/>\n"
                                   "</element>\n")));
  oBoard* board = loaded.Board();
  oElement* other = board->FindElement(QStringLiteral("R2"));
  // R1 gets an attribute at its placeholder that stores no value and shows the board's. R2 already
  // has a REV, so it must not receive a second one.
  Step([&] { board->SetGlobalAttribute(QStringLiteral("REV"), QStringLiteral("B")); });
  std::vector<const oAttribute*> rev = AttributesNamed(element, QStringLiteral("REV"));
  ASSERT_EQ(rev.size(), 1u);
  EXPECT_TRUE(rev[0]->GetOwnValue().isNull()) << "no own value: it shows the board's";
  EXPECT_EQ(rev[0]->GetEffectiveValue(), QStringLiteral("B"));
  EXPECT_EQ(AttributesNamed(other, QStringLiteral("REV")).size(), 1u) << "R2 had one already";

  // Replaces the whole set of global attributes. The second argument pairs a new name with the old
  // one it replaces, so R1's valueless REV becomes REVISION, whereas R2's REV has a value of its
  // own and keeps its name.
  Step([&] {
    board->SetGlobalAttributes({{QStringLiteral("REVISION"), QStringLiteral("C")}},
                               {{QStringLiteral("REVISION"), QStringLiteral("REV")}});
  });
  EXPECT_EQ(AttributesNamed(element, QStringLiteral("REVISION")).size(), 1u);
  EXPECT_EQ(AttributesNamed(other, QStringLiteral("REV")).size(), 1u) << "an own value keeps its name";
  EXPECT_EQ(board->GetGlobalAttribute(QStringLiteral("REV")), QString());

  // Brings REV back as a new attribute with no renaming. R2's attribute was read with the value
  // "A", yet the effective value expected of it here is the board's "B".
  Step([&] { board->SetGlobalAttributes({{QStringLiteral("REV"), QStringLiteral("B")}}, {}); });
  EXPECT_EQ(AttributesNamed(other, QStringLiteral("REV"))[0]->GetEffectiveValue(), QStringLiteral("B"));

  // Deleting a name that does not exist returns false and must leave the change count alone. The
  // call is made outside an undo step, since nothing may be recorded.
  const uint32_t before = Log().GetChangeCount();
  EXPECT_FALSE(board->DeleteGlobalAttributes({QStringLiteral("NONE")}));
  EXPECT_EQ(Log().GetChangeCount(), before);
  Step([&] { EXPECT_TRUE(board->DeleteGlobalAttributes({QStringLiteral("REV")})); });
  EXPECT_EQ(board->GetGlobalAttribute(QStringLiteral("REV")), QString());
  Log().Undo(false);
  EXPECT_EQ(board->GetGlobalAttribute(QStringLiteral("REV")), QStringLiteral("B"));
}

// A contact reference and its contact point at each other, and the signal's graph knows the
// contact as well. All three have to move together, forwards, on undo and on redo.
TEST_F(tLoadedElementBoard, SetContactMovesTheBackLinkAndTheGraphWithUndo)
{
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\"/>\n"),
                    QStringLiteral("<signal name=\"B\">\n<contactref element=\"R1\" pad=\"2\"/>\n</signal>\n")));
  oSignal* signal = loaded.Board()->FindSignal(QStringLiteral("B"));
  oContactRef* reference = signal->GetChildren().First()->ToContactRef();
  oContact* one = nullptr;
  oContact* two = nullptr;
  // Sorts the two contacts of the package by name: "1" goes to one, the other to two. The
  // conditional picks the variable that is assigned to.
  for (oAny* contact : element->GetContacts())
    (contact->GetName() == QLatin1String("1") ? one : two) = contact->ToContact();
  ASSERT_TRUE(reference && one && two);
  EXPECT_EQ(two->GetContactRef(), reference);
  // Asks the graph at a point on the x axis on layer 1, where both contacts of this element lie:
  // contact 1 at -1 mm and contact 2 at 2 mm.
  const auto graphAt = [signal](int32_t x) {
    std::vector<oAny*> found;
    signal->GetConnectivityGraph().CollectObjectsAt(x, 0, 1, found);
    return found;
  };

  const uint32_t before = Log().GetChangeCount();
  // Same contact and same empty tag as before. An unchanged reference must not leave an entry in
  // the log, or the user would get an undo that does nothing.
  Step([&] { reference->SetContact(two, QString()); });
  EXPECT_EQ(Log().GetChangeCount(), before) << "nothing changes, nothing is recorded";

  // Moves the reference to contact 1 and gives it a tag in the same call. The old contact's back
  // link has to be cleared as well; otherwise two contacts would claim one reference.
  Step([&] { reference->SetContact(one, QStringLiteral("t")); });
  EXPECT_EQ(one->GetContactRef(), reference);
  EXPECT_EQ(two->GetContactRef(), nullptr) << "the old contact lets go";
  EXPECT_EQ(graphAt(-1 * kElementMm), std::vector<oAny*>{one});
  EXPECT_TRUE(graphAt(2 * kElementMm).empty());
  // The contact sits on layer 1, so the reference connects there and on layer 19, but not on layer
  // 16 on the other side.
  EXPECT_TRUE(reference->ConnectsAt(-1 * kElementMm, 0, 1));
  EXPECT_TRUE(reference->ConnectsAt(-1 * kElementMm, 0, 19));
  EXPECT_FALSE(reference->ConnectsAt(-1 * kElementMm, 0, 16));

  // One Undo restores the contact, both back links and the graph. The empty result at -1 mm shows
  // that the graph entry is moved and not just added again.
  Log().Undo(false);
  EXPECT_EQ(reference->GetContact(), two);
  EXPECT_EQ(two->GetContactRef(), reference);
  EXPECT_EQ(one->GetContactRef(), nullptr);
  EXPECT_EQ(graphAt(2 * kElementMm), std::vector<oAny*>{two});
  EXPECT_TRUE(graphAt(-1 * kElementMm).empty());
  Log().Redo(false);
  EXPECT_EQ(one->GetContactRef(), reference);
  EXPECT_EQ(reference->GetRouteTag(), QStringLiteral("t"));
}

// Loads a board with something in each section and expects a stable text from the first save on.
// The first written text may differ from the input, because variants are resolved and attributes
// normalised; the second must equal the first.
TEST(ElementFile, ACompleteBoardSavesTheSameTheSecondTime)
{
  const QString elements = QStringLiteral(
      "<element name=\"R1\" library=\"lib\" package=\"P\" value=\"10k\" x=\"0\" y=\"0\" smashed=\"yes\">\n"
      "<variant name=\"PROTO\" value=\"22k\"/>\n</element>\n"
      "<element name=\"R2\" library=\"lib\" package=\"P\" value=\"1k\" x=\"10\" y=\"0\" smashed=\"yes\">\n"
      "<variant name=\"OTHER\" populate=\"no\"/>\n</element>\n");
  const QString signalText = QStringLiteral(
      "<signal name=\"A\">\n<contactref element=\"R1\" pad=\"2\"/>\n<contactref element=\"R2\" pad=\"1\"/>\n"
      "<wire x1=\"2\" y1=\"0\" x2=\"9\" y2=\"0\" width=\"0.25\" layer=\"1\"/>\n"
      "<via x=\"5\" y=\"0\" extent=\"1-16\" drill=\"0.4\"/>\n</signal>\n"
      "<signal name=\"GND\">\n<contactref element=\"R1\" pad=\"1\"/>\n"
      "<polygon width=\"0.3\" layer=\"16\" rank=\"2\">\n<vertex x=\"-5\" y=\"-5\"/>\n<vertex x=\"15\" y=\"-5\"/>\n"
      "<vertex x=\"15\" y=\"5\"/>\n</polygon>\n</signal>\n");
  QString text = ElementBoard(elements, signalText);
  // Fills the remaining empty sections: a line on layer 20, a global attribute and two variant
  // definitions. PROTO is the current variant, and that decides which of the elements' variant
  // entries count.
  text.replace(QLatin1String("<plain>\n</plain>\n"),
               QStringLiteral("<plain>\n<wire x1=\"-10\" y1=\"-10\" x2=\"20\" y2=\"-10\" width=\"0\" layer=\"20\"/>\n</plain>\n"));
  text.replace(QLatin1String("<attributes>\n</attributes>\n"),
               QStringLiteral("<attributes>\n<attribute name=\"REV\" value=\"B\"/>\n</attributes>\n"));
  text.replace(QLatin1String("<variantdefs>\n</variantdefs>\n"),
               QStringLiteral("<variantdefs>\n<variantdef name=\"OTHER\"/>\n<variantdef name=\"PROTO\" current=\"yes\"/>\n"
                              "</variantdefs>\n"));
  const tLoadedBoard first = LoadBoard(text);
  ASSERT_TRUE(first.Board()) << first.report.toStdString();
  EXPECT_EQ(first.report, QString());
  const oElement* r1 = first.Board()->FindElement(QStringLiteral("R1"));
  // R1's entry belongs to the current variant PROTO, so 22k takes the place of the 10k in the
  // file. R2's entry is for OTHER and is dropped, leaving the element populated. After loading,
  // nothing of either entry is written.
  EXPECT_EQ(r1->GetValue(), QStringLiteral("22k")) << "the current variant's value";
  EXPECT_TRUE(first.Board()->FindElement(QStringLiteral("R2"))->GetPopulate()) << "another variant changes nothing";
  const QString written = first.drawing->WriteString();
  EXPECT_FALSE(written.contains(QLatin1String("<variant "))) << "elements keep no variants";
  const tLoadedBoard second = LoadBoard(written);
  ASSERT_TRUE(second.Board()) << second.report.toStdString();
  EXPECT_EQ(second.drawing->WriteString().toStdString(), written.toStdString());
  // Equal text could hide objects that differ in ways not written, so the two boards are compared
  // as objects too.
  EXPECT_TRUE(second.Board()->Equals(first.Board()));

  // The contact references name elements read before them.
  QString early = text;
  // Cuts out the signals section with its closing tag and newline, ten characters plus one, and
  // puts it back in front of the elements. The place to insert is searched for after the removal,
  // so the index fits the shortened text.
  const int signalsAt = early.indexOf(QLatin1String("<signals>"));
  const int signalsEnd = early.indexOf(QLatin1String("</signals>\n")) + 11;
  const QString signalsSection = early.mid(signalsAt, signalsEnd - signalsAt);
  early.remove(signalsAt, signalsEnd - signalsAt);
  early.insert(early.indexOf(QLatin1String("<elements>")), signalsSection);
  // A contact reference is resolved while it is read. With the signals first, R1 is not known yet,
  // and the file is refused with the same message as for an element that does not exist.
  const tLoadedBoard refused = LoadBoard(early);
  EXPECT_EQ(refused.drawing, nullptr);
  EXPECT_TRUE(refused.report.contains(QLatin1String("attribute 'element' references undefined object 'R1' in tag <contactref>")))
      << refused.report.toStdString();
}

// The limits are passed as both x values, then both y values. What counts is the element's origin
// at (10, 10), not whether its contacts or texts reach into the area.
TEST_F(tLoadedElementBoard, AnAreaTakesTheElementByItsOrigin)
{
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"10\" y=\"10\"/>\n")));
  const uint8_t* flags = Drawing().GetSettings().GetLayerInfo().flags;
  EXPECT_EQ(element->SelectInPolygon(0, 5 * kElementMm, 0, 5 * kElementMm, nullptr, flags, false), 0u) << "the origin is outside";
  EXPECT_EQ(element->GetFlags() & ofSelected, 0u);
  EXPECT_EQ(element->SelectInPolygon(9 * kElementMm, 11 * kElementMm, 9 * kElementMm, 11 * kElementMm, nullptr, flags, false),
            uint32_t(ofContainsSelected));
  EXPECT_EQ(element->GetFlags() & ofSelected, uint32_t(ofSelected));
  // With true as the last argument a miss leaves an earlier selection in place: the tiny area near
  // zero does not contain the origin, the call answers 0, and the element stays selected.
  EXPECT_EQ(element->SelectInPolygon(0, 1, 0, 1, nullptr, flags, true), 0u);
  EXPECT_EQ(element->GetFlags() & ofSelected, uint32_t(ofSelected)) << "kept";

  uint8_t outFlag = 0;
  element->SetFlags(ofMarked);
  // Locking applies to marking at a point too: the call at the element's exact origin answers
  // false until an override exists.
  Step([&] { element->SetLocked(true); });
  EXPECT_FALSE(element->MarkAtPoint(10 * kElementMm, 10 * kElementMm, cLayerSet(), false, 0, outFlag)) << "locked";
  // Lives to the end of the test, so that the same call now succeeds and leaves ofMarkedInside
  // set.
  cLockOverride override;
  EXPECT_TRUE(element->MarkAtPoint(10 * kElementMm, 10 * kElementMm, cLayerSet(), false, 0, outFlag));
  EXPECT_TRUE(element->HasFlags(ofMarkedInside));
}

// Shows who owns a child. Add refuses the variant, so the test still owns it and deletes it. The
// attribute is accepted, and after RemoveChild it belongs to the test again.
TEST(Element, RefusesAVariantAsAChildAndKeepsItsLastAttribute)
{
  oElement element;
  auto* variant = new oVariant();
  element.Add(variant);
  EXPECT_EQ(element.GetChildren().Count(), 0);
  delete variant;
  auto* attribute = new oAttribute();
  element.Add(attribute);
  element.RemoveChild(attribute, false);
  delete attribute;
  EXPECT_EQ(element.GetChildren().Count(), 0);
  EXPECT_FALSE(element.UsesCustom3dPackage());
}

namespace ElementTest {

// A package whose box is 6 mm by 4 mm around the origin, with a silkscreen line.
const char* const kBoxLibrary =
    "<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"P\">\n"
    "<wire x1=\"-3\" y1=\"-2\" x2=\"3\" y2=\"-2\" width=\"0\" layer=\"21\"/>\n"
    "<wire x1=\"-3\" y1=\"2\" x2=\"3\" y2=\"2\" width=\"0\" layer=\"21\"/>\n"
    "</package>\n</packages>\n</library>\n</libraries>\n";

// Swaps the library in a finished document, so the elements section and all else stay as
// ElementBoard made them. The lines of this package have width 0, which keeps its box at exactly 6
// by 4 mm with nothing added for line width.
QString BoxBoard(const QString& elements)
{
  QString text = ElementBoard(elements);
  text.replace(QLatin1String(kLibrary), QLatin1String(kBoxLibrary));
  return text;
}

// Keeps the wires handed to it without entering anything.
struct tWireCollector : cDecomposer {
  // Set to false, the collector declares that it ignores generated objects such as the origin
  // cross, and is then expected to receive none.
  bool generated = true;
  std::vector<std::pair<int, int32_t>> wires; // layer and length
  // Notes layer and length of each wire and drops the position, so a test can check the cross by
  // its size alone. The differences are taken in double, where neither they nor their squares can
  // overflow.
  bool Visit(oAny* object, const cTransformation&) override
  {
    if (const oWire* wire = object->ToWire())
      wires.emplace_back(wire->layer, int32_t(std::hypot(double(wire->x2) - wire->x1, double(wire->y2) - wire->y1)));
    return true;
  }
  bool IgnoresGeneratedObjects() const override { return !generated; }
  // The lengths of the wires on one layer, in the order they were visited.
  std::vector<int32_t> On(int layer) const
  {
    std::vector<int32_t> lengths;
    for (const auto& wire : wires)
      if (wire.first == layer)
        lengths.push_back(wire.second);
    return lengths;
  }
};

// Picks the line calls on one layer in drawing order, so that index 0 is the line drawn first.
std::vector<TestObjects::tDrawCall> LinesOn(const TestObjects::tRecordingDevice& device, int layer)
{
  std::vector<TestObjects::tDrawCall> lines;
  for (const TestObjects::tDrawCall& call : device.calls)
    if (call.kind == QLatin1String("Line") && call.layer == layer)
      lines.push_back(call);
  return lines;
}

} // namespace ElementTest

// The cross follows two size rules, one for the screen and one for visitors. With a box of 6 by 4
// mm the shorter side is 4 mm, or 1280000 units.
TEST_F(tLoadedElementBoard, TheScreenCrossIsATenthOfTheBoxAndTheVisitorsAThird)
{
  Load(BoxBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\" smashed=\"yes\"/>\n")));
  ASSERT_TRUE(element);
  const cBox box = element->GetBoundingBox();
  ASSERT_EQ(box.right - box.left, 6 * kElementMm);
  ASSERT_EQ(box.top - box.bottom, 4 * kElementMm);

  // A tenth of 1280000 is 128000, within the limits of 81280 and 325120, so the arm runs from
  // -128000 to 128000 without being clamped.
  TestObjects::tRecordingDevice screen;
  element->Draw(screen, &Drawing().GetSettings(), IdentityTransformation);
  std::vector<TestObjects::tDrawCall> cross = LinesOn(screen, 23);
  ASSERT_EQ(cross.size(), 2u);
  EXPECT_EQ(cross[0].x, -128000) << "0.4 mm: a tenth of 4 mm";
  EXPECT_EQ(cross[0].a, 128000);

  tWireCollector visitor;
  element->Accept(visitor, IdentityTransformation);
  EXPECT_EQ(visitor.On(23), (std::vector<int32_t>{2 * 325120, 2 * 325120})) << "a third of 4 mm is above 1.016 mm";
  EXPECT_EQ(visitor.On(21).size(), 2u) << "the placed package's lines";
  tWireCollector plain;
  plain.generated = false;
  element->Accept(plain, IdentityTransformation);
  EXPECT_TRUE(plain.On(23).empty()) << "a visitor that ignores generated objects gets no cross";

  // A locked element shows a diagonal cross with two thirds of the half size: -2 * 128000 / 3 is
  // -256000 / 3, which integer division cuts to -85333. Both coordinates have it, since the lines
  // run diagonally.
  Step([&] { element->SetLocked(true); });
  TestObjects::tRecordingDevice locked;
  element->Draw(locked, &Drawing().GetSettings(), IdentityTransformation);
  cross = LinesOn(locked, 23);
  ASSERT_EQ(cross.size(), 2u);
  EXPECT_EQ(cross[0].x, -2 * 128000 / 3) << "a locked element gets diagonals of two thirds";
  EXPECT_EQ(cross[0].y, -2 * 128000 / 3);
}

// An element that is not populated hides some layers, and which ones depends on the drawing mode.
// The first half checks the two layer sets, the second that Draw applies them and leaves no trace
// in the shared settings.
TEST_F(tLoadedElementBoard, AnUnpopulatedElementHidesWhatIsNotFitted)
{
  // The output set holds 31 and 32 of the layers tested, and the screen set holds those two and
  // many more. Neither the copper layers 1 and 16 nor the origin layers 23 and 24 are hidden on
  // screen, so the element can still be seen and picked.
  const cLayerSet output = UnpopulatedLayerGuard::GetSuppressedLayers(3);
  const cLayerSet screenSet = UnpopulatedLayerGuard::GetSuppressedLayers(0);
  for (int layer : {31, 32})
    EXPECT_TRUE(output.Contains(layer) && screenSet.Contains(layer)) << layer;
  for (int layer : {20, 21, 22, 25, 26, 27, 28, 35, 36, 47, 48, 49, 51, 52, 100, 255}) {
    EXPECT_TRUE(screenSet.Contains(layer)) << layer;
    EXPECT_FALSE(output.Contains(layer)) << layer;
  }
  for (int layer : {1, 16, 17, 18, 19, 23, 24, 29, 30, 44, 45, 46, 99})
    EXPECT_FALSE(screenSet.Contains(layer)) << layer;

  Load(BoxBoard(QStringLiteral(
      "<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\" populate=\"no\" smashed=\"yes\"/>\n")));
  ASSERT_TRUE(element);
  cDrawingSettings& settings = Drawing().GetSettings();
  // Drawing works with layer flags that belong to the whole drawing. They are copied here so that
  // each round can prove they came back; flags left changed would hide the same layers for
  // everything drawn afterwards.
  uint8_t before[256];
  std::copy(settings.GetLayerInfo().flags, settings.GetLayerInfo().flags + 256, before);
  oAny* const current = settings.currentObject;
  const struct {
    int mode;
    size_t silkscreen;
  } cases[] = {{0, 0}, {1, 0}, {3, 2}};
  // Modes 0 and 1 hide the two lines on layer 21, while mode 3 draws them. The two lines of the
  // origin cross appear in all three.
  for (const auto& c : cases) {
    TestObjects::tRecordingDevice device;
    device.mode = c.mode;
    element->Draw(device, &settings, IdentityTransformation);
    EXPECT_EQ(LinesOn(device, 21).size(), c.silkscreen) << "mode " << c.mode;
    EXPECT_EQ(LinesOn(device, 23).size(), 2u) << "the origin stays";
    EXPECT_TRUE(std::equal(before, before + 256, settings.GetLayerInfo().flags)) << "the flags come back";
    EXPECT_EQ(settings.currentObject, current) << "and the current object";
  }
  // A visitor is handed the wires even though the element is not populated. The hiding is told
  // through the layers and elementFlag, and that flag has to be true again once the element is
  // done.
  tWireCollector visitor;
  visitor.mode = 0;
  element->Accept(visitor, IdentityTransformation);
  EXPECT_FALSE(visitor.wires.empty()) << "visitors see the objects; the layers tell them what is hidden";
  EXPECT_TRUE(visitor.elementFlag) << "set back after the element";
  // Populated again, the same element draws its two lines on layer 21 with the device in its
  // default mode.
  Step([&] { element->ChangePopulate(true); });
  TestObjects::tRecordingDevice populated;
  element->Draw(populated, &settings, IdentityTransformation);
  EXPECT_EQ(LinesOn(populated, 21).size(), 2u);
}

namespace ElementTest {

// A package with copper, silkscreen and a plain text on the names and the values layer.
const char* const kPrintLibrary =
    "<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"P\">\n"
    "<smd name=\"1\" x=\"-1\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
    "<wire x1=\"0\" y1=\"-3\" x2=\"1\" y2=\"-3\" width=\"0.2\" layer=\"21\"/>\n"
    "<text x=\"0\" y=\"1\" size=\"1.27\" layer=\"25\">N</text>\n"
    "<text x=\"0\" y=\"-1\" size=\"1.27\" layer=\"27\">V</text>\n"
    "</package>\n</packages>\n</library>\n</libraries>\n";

} // namespace ElementTest

// An untransformed view takes the board's fast path, which draws the element's objects
// one by one from the layers' index: each must still be hidden as the element hides it.
TEST_F(tLoadedElementBoard, TheBoardDrawsAnUnpopulatedElementTheSameOnBothPaths)
{
  // Covers screen and output, populated and not. Each row names layers that must have no drawing
  // call and layers that must have at least one, so that two paths which agree by drawing nothing
  // cannot pass.
  const struct {
    const char* label;
    int mode;
    bool populate;
    std::vector<int> hidden;
    std::vector<int> shown;
  } cases[] = {
      {"screen, unpopulated", 0, false, {21, 25, 27, 31, 32}, {1, 23}},
      {"screen, populated", 0, true, {}, {1, 21, 23, 25, 27}},
      {"output, unpopulated", 3, false, {31, 32}, {1, 21, 23, 25, 27}},
      {"output, populated", 3, true, {}, {1, 21, 23, 25, 27}},
  };
  for (const auto& c : cases) {
    // The element is unpopulated by an attribute in the file, and each round loads a new board, so
    // no state is carried from one case to the next.
    QString text = ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\"%1/>\n")
                                    .arg(c.populate ? QString() : QStringLiteral(" populate=\"no\"")));
    text.replace(QLatin1String(kLibrary), QLatin1String(kPrintLibrary));
    Load(text);
    ASSERT_TRUE(element) << c.label;
    // Draws the board once on one of the two paths and returns the calls as text of the form
    // kind@layer x,y. drawEverything selects the path. The visible box of 10 mm to each side
    // encloses the whole element, so nothing is missing merely for being out of view.
    const auto drawn = [&](bool everything) {
      TestObjects::tRecordingDevice device;
      device.mode = c.mode;
      device.drawEverything = everything;
      device.visibleBox = cBox(-10 * kElementMm, -10 * kElementMm, 10 * kElementMm, 10 * kElementMm);
      loaded.Board()->Draw(device, &Drawing().GetSettings(), IdentityTransformation);
      QStringList calls;
      for (const TestObjects::tDrawCall& call : device.calls)
        calls << QStringLiteral("%1@%2 %3,%4").arg(call.kind).arg(call.layer).arg(call.x).arg(call.y);
      // The fast path meets an element and its objects apart in the index and may draw
      // one of them twice; what is drawn must be the same.
      calls.sort();
      calls.removeDuplicates();
      return calls;
    };
    const QStringList fast = drawn(false);
    const QStringList slow = drawn(true);
    EXPECT_EQ(fast.join('\n').toStdString(), slow.join('\n').toStdString()) << c.label;
    // The pattern includes the "@" in front and the blank behind the number, so a search for layer
    // 1 does not count calls on layers 16 or 21.
    const auto onLayer = [&fast](int layer) {
      return std::count_if(fast.begin(), fast.end(),
                           [layer](const QString& call) { return call.contains(QStringLiteral("@%1 ").arg(layer)); });
    };
    for (int layer : c.hidden)
      EXPECT_EQ(onLayer(layer), 0) << c.label << ": layer " << layer;
    for (int layer : c.shown)
      EXPECT_GT(onLayer(layer), 0) << c.label << ": layer " << layer;
    // The next round's Load replaces the drawing, so the window has to let go of this one first.
    window.SetDrawing(nullptr);
  }
}

// A part and an element belong together when they have the same name in the paired drawings. No
// explicit link is made here: naming both "IC1" is enough.
TEST(Element, ThePartnerPartDecidesWhetherTheValueMayChange)
{
  TestObjects::tDrawingPair pair;
  oBoard* board = pair.board->GetBoard();
  auto* element = new oElement(board);
  element->SetName(QStringLiteral("IC1"));
  board->Insert(element);
  auto* other = new oElement(board);
  other->SetName(QStringLiteral("IC2"));
  board->Insert(other);
  oSchematic* schematic = pair.schematic->GetSchematic();
  auto* part = new oPart(schematic);
  part->SetName(QStringLiteral("IC1"));
  schematic->Insert(part);

  // The part found for IC1 blocks the element's value, while its name stays changeable. IC2 has no
  // part of that name, so nothing restricts it.
  EXPECT_EQ(element->FindPartnerPart(), part);
  EXPECT_EQ(other->FindPartnerPart(), nullptr);
  EXPECT_FALSE(element->CanChangeProperty(pkValue)) << "a device set without user value";
  EXPECT_TRUE(other->CanChangeProperty(pkValue)) << "no partner part";
  EXPECT_TRUE(element->CanChangeProperty(pkName));

  // An element on no board has no schematic to search, so it finds no part although the name would
  // fit, and its value can be changed.
  oElement alone;
  alone.SetName(QStringLiteral("IC1"));
  EXPECT_EQ(alone.FindPartnerPart(), nullptr);
  EXPECT_TRUE(alone.CanChangeProperty(pkValue));
}

// A contact reference has no place of its own to pick: it is selected when its element is selected
// and its contact lies in the area.
TEST_F(tLoadedElementBoard, ContactReferencesAreMarkedThroughTheirElement)
{
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\"/>\n"),
                    QStringLiteral("<signal name=\"B\">\n<contactref element=\"R1\" pad=\"2\"/>\n</signal>\n")));
  oContactRef* reference = loaded.Board()->FindSignal(QStringLiteral("B"))->GetChildren().First()->ToContactRef();
  ASSERT_TRUE(reference);
  oContact* contact = reference->GetContact();
  // The box is a single point, the centre of contact 2 at (2, 0).
  EXPECT_EQ(reference->GetBoundingBox(), cBox(2 * kElementMm, 0, 2 * kElementMm, 0));

  // The first area spans 1 to 3 mm and holds the contact at 2 mm. The second row has the same area
  // but an unmarked element, the third a marked element and an area from 3 to 4 mm that misses the
  // contact. Only the first may select.
  const struct {
    bool elementMarked;
    int32_t x1, x2;
    uint32_t answer;
  } cases[] = {
      {true, kElementMm, 3 * kElementMm, ofContainsSelected},
      {false, kElementMm, 3 * kElementMm, 0},
      {true, 3 * kElementMm, 4 * kElementMm, 0},
  };
  for (const auto& c : cases) {
    element->ClearFlags(ofSelected);
    if (c.elementMarked)
      element->SetFlags(ofSelected);
    EXPECT_EQ(reference->SelectInPolygon(c.x1, c.x2, -kElementMm, kElementMm, nullptr, nullptr, false), c.answer);
    EXPECT_EQ(reference->HasFlags(ofSelected), c.answer != 0);
    EXPECT_EQ(contact->HasFlags(ofSelected), c.answer != 0) << "the contact carries the marks too";
  }
  element->ClearFlags(ofSelected);
  // Sets the mark by force without the element being selected. SelectContents has to take it back
  // from the reference and the contact alike.
  reference->SetFlags(ofSelected);
  reference->SelectContents();
  EXPECT_FALSE(reference->HasFlags(ofSelected)) << "a reference does not go without its element";
  EXPECT_FALSE(contact->HasFlags(ofSelected));

  // A copy leaves references out unless the buffer asks for them, and records in skippedUnsuitable
  // that something was passed over. With copyContactRefs set, the same reference is included and
  // the note stays unset.
  cGroupBuffer buffer;
  EXPECT_FALSE(reference->IsIncludedInCopy(buffer));
  EXPECT_TRUE(buffer.skippedUnsuitable);
  cGroupBuffer withReferences;
  withReferences.copyContactRefs = true;
  EXPECT_TRUE(reference->IsIncludedInCopy(withReferences));
  EXPECT_FALSE(withReferences.skippedUnsuitable);

  // Two boards read from one text: references to equal elements are equal.
  const tLoadedBoard twin = LoadBoard(Drawing().WriteString());
  // The twin board has objects of its own, so Equals cannot go by pointers. The references count
  // as equal because their elements do, and moving one element by 1 mm ends that.
  ASSERT_TRUE(twin.Board());
  const oAny* twinReference = twin.Board()->FindSignal(QStringLiteral("B"))->GetChildren().First();
  EXPECT_TRUE(reference->Equals(twinReference));
  Step([&] { element->TransformWithUndo(cTransformation(cRotation(), kElementMm, 0)); });
  EXPECT_FALSE(reference->Equals(twinReference)) << "the elements differ now";
}

// Reads the package, library and version data that an element reports from its library, and then
// checks that placed packages do not share lists with the library.
TEST(ElementFile, PropertiesShowTheLibraryObjects)
{
  QString text = ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\"/>\n"));
  // Gives the package a URN that ends in version 4, an edit mark and a description. The package
  // version is then shown as "4 + Edits": the number comes from the end of the URN, the addition
  // from locally_modified.
  text.replace(QLatin1String("<package name=\"P\">\n"),
               QStringLiteral("<package name=\"P\" urn=\"urn:adsk.eagle:footprint:12/4\" locally_modified=\"yes\" "
                              "library_version=\"7\">\n<description>Resistor</description>\n"));
  const tLoadedBoard loaded = LoadBoard(text);
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  oElement* element = loaded.Board()->FindElement(QStringLiteral("R1"));
  PrimitiveAttributeValues record;
  element->GetProperties(record);
  const struct {
    int kind;
    const char* text;
  } present[] = {
      {pkPackageName, "P"},
      {pkLibraryName, "lib"},
      {pkPackageVersion, "4 + Edits"},
      {pkLibraryVersion, "7"},
      {pkPackageUrn, "urn:adsk.eagle:footprint:12/4"},
  };
  for (const auto& p : present) {
    EXPECT_TRUE(record.Has(p.kind)) << p.kind;
    EXPECT_EQ(record.GetInfoText(p.kind).toStdString(), p.text) << p.kind;
  }
  // None of these has a source in the document, so the kinds must be absent from the record and
  // not present with an empty text.
  for (int kind : {pkLibraryUrn, pkPackage3dName, pkPackage3dUrn, pkPackage3dVersion, pkOverridden3dPackage,
                   pkCustom3dPackage, pkModuleLocation, pkDeviceName})
    EXPECT_FALSE(record.Has(kind)) << kind;
  EXPECT_TRUE(record.Has(pkDescription));
  EXPECT_EQ(record.description, QStringLiteral("Resistor"));

  // Placed packages are copies of the library's: none shares the copper list of a
  // library contact.
  int withCopper = 0;
  for (oAny* placed : element->GetContacts()) {
    const oContact* library = element->GetPackage()->FindContact(placed->GetName());
    ASSERT_TRUE(library);
    // Null for a contact with no copper attached. In this package that is contact 2; contact 1 has
    // a wire from its centre at (-1, 0) on the same layer.
    const oContainer* wires = placed->ToContact()->GetAttachedWires();
    if (wires) {
      ++withCopper;
      // If the copy shared the list with the library, moving or mirroring this element would reach
      // the library's wires. Both the list and the parent of each wire have to belong to the
      // placed package.
      EXPECT_NE(wires, library->GetAttachedWires()) << placed->GetName().toStdString();
      for (const oAny* wire : wires->GetItems())
        EXPECT_EQ(wire->Parent(), element->GetPlacedPackage()) << "its own copper";
    }
  }
  EXPECT_EQ(withCopper, 1) << "the wire from contact 1";
  // A second placement goes through the copying again, so the same rule is checked for the new
  // contacts.
  element->RebuildPlacedPackage();
  for (oAny* placed : element->GetContacts()) {
    if (const oContainer* wires = placed->ToContact()->GetAttachedWires()) {
      EXPECT_NE(wires, element->GetPackage()->FindContact(placed->GetName())->GetAttachedWires());
    }
  }
}

namespace ElementTest {

// The frame cell of an element as "<column><row>", "0" when none.
std::string CellOf(const oElement* element)
{
  // Start values that GetFrameCell has to overwrite. If it returned without writing, the result
  // would read "-1?" and match no expected cell.
  int column = -1;
  char row = '?';
  element->GetFrameCell(column, row);
  // Column and row both zero mean no cell. A column with a zero row is shown with "-", so it
  // cannot be mistaken for that.
  if (column == 0 && row == 0)
    return "0";
  return std::to_string(column) + (row ? std::string(1, row) : std::string("-"));
}

// A frame from (0, 0) to (100, 80) mm with four columns and four rows: the fields lie
// inside the 3.81 mm border strips, so column 1 runs up to 26.9 mm, column 3 from 50
// to 73.1 mm, row A (at the top) down to 58.1 mm and row D below 21.9 mm.
const char* const kFrame = "<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" columns=\"4\" rows=\"4\" layer=\"%1\"/>\n";

} // namespace ElementTest

// Finds the cell of each element and watches the table that holds them. R4 at (-20, 90) lies
// outside the frame and is filed under the nearest cell, 1A. R2 at (60, 30) is in column 3 and,
// between 21.9 and 40 mm, in row C.
TEST_F(tLoadedElementBoard, ElementsAreFiledUnderTheFieldsOfTheBoardFrame)
{
  QString text = ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"10\" y=\"70\"/>\n"
                                             "<element name=\"R2\" library=\"lib\" package=\"P\" x=\"60\" y=\"30\"/>\n"
                                             "<element name=\"R3\" library=\"lib\" package=\"P\" x=\"90\" y=\"10\"/>\n"
                                             "<element name=\"R4\" library=\"lib\" package=\"P\" x=\"-20\" y=\"90\"/>\n"));
  text.replace(QLatin1String("<plain>\n</plain>\n"),
               QStringLiteral("<plain>\n") + QString::fromLatin1(kFrame).arg(48) + QStringLiteral("</plain>\n"));
  Load(text);
  ASSERT_TRUE(element);
  cDrawingSettings& settings = Drawing().GetSettings();
  EXPECT_FALSE(settings.frameCellsValid[2]) << "nothing asked yet";
  const struct {
    const char* name;
    const char* cell;
  } cases[] = {{"R1", "1A"}, {"R2", "3C"}, {"R3", "4D"}, {"R4", "1A"}};
  // The first question fills the table for the whole board, which is why it holds four entries
  // afterwards.
  for (const auto& c : cases)
    EXPECT_EQ(CellOf(loaded.Board()->FindElement(QLatin1String(c.name))), c.cell) << c.name;
  EXPECT_TRUE(settings.frameCellsValid[2]);
  EXPECT_EQ(settings.frameCells[4].size(), 4) << "all elements at once";

  // A change of the board empties the table; the next question fills it again.
  Step([&] { element->TransformWithUndo(cTransformation(cRotation(), 50 * kElementMm, -50 * kElementMm)); });
  // The move takes R1 from (10, 70) to (60, 20), below the 21.9 mm line, so its cell becomes 3D. A
  // table kept from before would still say 1A, so the change has to invalidate it, and so does the
  // undo.
  EXPECT_FALSE(settings.frameCellsValid[2]);
  EXPECT_EQ(CellOf(element), "3D") << "at (60, 20)";
  Log().Undo(false);
  EXPECT_EQ(CellOf(element), "1A");
}

// A frame may also sit in a package and then has to be seen through the placement of the element
// that brings it.
TEST_F(tLoadedElementBoard, AFrameInAPackageCountsWithItsElementsPlacement)
{
  QString text = ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"190\" y=\"10\"/>\n"
                                             "<element name=\"R2\" library=\"lib\" package=\"P\" x=\"130\" y=\"60\"/>\n"
                                             "<element name=\"F1\" library=\"lib\" package=\"FRAME\" x=\"200\" y=\"0\" "
                                             "rot=\"R90\"/>\n"));
  // Adds a second package that holds just the frame. The element F1 places it.
  text.replace(QLatin1String("</package>\n</packages>"),
               QStringLiteral("</package>\n<package name=\"FRAME\">\n") + QString::fromLatin1(kFrame).arg(51) +
                   QStringLiteral("</package>\n</packages>"));
  Load(text);
  ASSERT_TRUE(element) << loaded.report.toStdString();
  // Turned by 90 degrees about (200, 0) the frame covers x 120 to 200 and y 0 to 100 on
  // the board; a board point (x, y) lies at (y, 200 - x) in the frame.
  const struct {
    const char* name;
    const char* cell;
  } cases[] = {{"R1", "1D"}, {"R2", "3A"}, {"F1", "1D"}};
  for (const auto& c : cases)
    EXPECT_EQ(CellOf(loaded.Board()->FindElement(QLatin1String(c.name))), c.cell) << c.name;

  // The board's own frame comes before one in a package.
  QString withPlain = text;
  // Now the board has a frame of its own from (0, 0) to (100, 80). R2 at (130, 60) is past its
  // right edge and so in column 4, and 60 mm is above the 58.1 mm line, row A. The package's frame
  // would have given 3A.
  withPlain.replace(QLatin1String("<plain>\n</plain>\n"),
                    QStringLiteral("<plain>\n") + QString::fromLatin1(kFrame).arg(48) + QStringLiteral("</plain>\n"));
  const tLoadedBoard both = LoadBoard(withPlain);
  ASSERT_TRUE(both.Board()) << both.report.toStdString();
  EXPECT_EQ(CellOf(both.Board()->FindElement(QStringLiteral("R2"))), "4A") << "x 130 lies beyond the last column";
}

// Without a frame the search must still end with a valid table, or it would be repeated for each
// question. An element on no board gets the same answer of no cell.
TEST_F(tLoadedElementBoard, WithoutAFrameNoElementHasACell)
{
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"10\" y=\"70\"/>\n")));
  ASSERT_TRUE(element);
  EXPECT_EQ(CellOf(element), "0");
  EXPECT_TRUE(Drawing().GetSettings().frameCellsValid[2]) << "the table is valid, and empty";
  EXPECT_TRUE(Drawing().GetSettings().frameCells[4].isEmpty());
  oElement alone;
  EXPECT_EQ(CellOf(&alone), "0") << "an element on no board";
}

namespace ElementTest {

// The centre of the named contact as placed on the board, or raw (-1, -1) if the element has no
// such contact, a point none of the tests expects.
tPoint ContactAt(const oElement* element, const char* name)
{
  for (oAny* contact : element->GetContacts())
    if (contact->GetName() == QLatin1String(name)) {
      int32_t x, y;
      contact->GetCenter(x, y);
      return tPoint(x, y);
    }
  return tPoint(-1, -1);
}

} // namespace ElementTest

// The paint roller applies a rotation and a move together, takes the connected copper along and
// gets past a lock, all within one undo step.
TEST_F(tLoadedElementBoard, ThePaintRollerTurnsAndMovesInOneStepEvenWhenLocked)
{
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"10\" y=\"0\"/>\n"),
                    QStringLiteral("<signal name=\"S\">\n<contactref element=\"R1\" pad=\"2\"/>\n"
                                   "<wire x1=\"12\" y1=\"0\" x2=\"20\" y2=\"0\" width=\"0.25\" layer=\"1\"/>\n"
                                   "</signal>\n")));
  ASSERT_TRUE(element) << loaded.report.toStdString();
  // The signal's children are a contact reference and a wire; the loop keeps the first child that
  // is a wire.
  const oWire* wire = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(loaded.Board()->FindSignal(QStringLiteral("S"))->GetChildren()));
       oAny* child = it.Current(); it.Next())
    if (!wire)
      wire = child->ToWire();
  ASSERT_TRUE(wire);

  // Turned to R90 about the origin and moved by 5 mm: contact 2 goes from (12, 0) to
  // (15, 2) and takes the wire's end with it.
  PrimitiveAttributeValues record;
  record.rotation = cRotation::QuarterTurn;
  // The record holds the position (10, 0) and a move of (5, 0). Contact 2 lies 2 mm from the
  // origin, and the quarter turn puts it above the origin, so it ends at (15, 2).
  record.SetPoint(1, cPropertyPoint{10 * kElementMm, 0, 5 * kElementMm, 0});
  // Only marked kinds are applied. The element clears the marks of those it has dealt with, which
  // is what the check after the step looks at.
  record.Mark(pkRotation);
  record.Mark(pkPosition);
  const int before = Log().GetStepCount();
  Step([&] { EXPECT_TRUE(element->ApplyPaintRoller(record)); });
  EXPECT_FALSE(record.Has(pkRotation) || record.Has(pkPosition)) << "both kinds are taken";
  EXPECT_EQ(element->GetRotation().word, cRotation::QuarterTurn);
  int32_t x, y;
  element->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(15 * kElementMm, 0));
  EXPECT_EQ(ContactAt(element, "2"), tPoint(15 * kElementMm, 2 * kElementMm));
  // The end that touched contact 2 moves from (12, 0) to (15, 2), while the other end stays at
  // (20, 0). If the wire did not follow, the connection would be broken by the turn.
  EXPECT_EQ(wire->GetEndPoint(false), tPoint(15 * kElementMm, 2 * kElementMm)) << "the copper follows the contact";
  EXPECT_EQ(wire->GetEndPoint(true), tPoint(20 * kElementMm, 0));
  EXPECT_EQ(Log().GetStepCount(), before + 1) << "one undo step";
  Log().Undo(false);
  EXPECT_EQ(element->GetRotation().word, 0);
  EXPECT_EQ(ContactAt(element, "2"), tPoint(12 * kElementMm, 0));
  EXPECT_EQ(wire->GetEndPoint(false), tPoint(12 * kElementMm, 0));

  // A locked element: the plain placement leaves it alone, the paint roller turns it.
  Step([&] { element->SetLocked(true); });
  cRotation requested(cRotation::HalfTurn);
  // PlaceTransformed respects the lock: without an override the call changes nothing, so the
  // rotation is still 0.
  Step([&] { element->PlaceTransformed(requested, 10 * kElementMm, 0, 0, 0, true, nullptr); });
  EXPECT_EQ(element->GetRotation().word, 0) << "no lock override: the group skips it";
  // No position is marked this time, so the element turns in place. A half turn about (10, 0)
  // takes contact 2 from (12, 0) to (8, 0), and the wire's end goes with it.
  PrimitiveAttributeValues turn;
  turn.rotation = cRotation::HalfTurn;
  turn.Mark(pkRotation);
  Step([&] { EXPECT_TRUE(element->ApplyPaintRoller(turn)); });
  EXPECT_EQ(element->GetRotation().word, cRotation::HalfTurn);
  element->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(10 * kElementMm, 0)) << "without a position it turns about its origin";
  EXPECT_EQ(ContactAt(element, "2"), tPoint(8 * kElementMm, 0));
  EXPECT_EQ(wire->GetEndPoint(false), tPoint(8 * kElementMm, 0));
  EXPECT_TRUE(element->IsLocked());
  // The paint roller's way past the lock must not outlast the call. The element is still locked
  // and no override is left counted, so rotation and position are again reported as not
  // changeable.
  EXPECT_EQ(LockOverrideCount, 0);
  EXPECT_FALSE(element->CanChangeProperty(pkRotation));
  EXPECT_FALSE(element->CanChangeProperty(pkPosition));
}

// Parts inside a module reach the board under a name made from the instance's offset. An element
// with such a name cannot be renamed on the board, since its name follows from the schematic.
TEST(Element, AModulePartsElementKeepsTheNameTheSchematicGivesIt)
{
  TestObjects::tDrawingPair pair;
  oBoard* board = pair.board->GetBoard();
  oSchematic* schematic = pair.schematic->GetSchematic();
  auto* module = new oModule(schematic);
  module->SetName(QStringLiteral("M"));
  schematic->Insert(module);
  module->Insert(new oSheet(module));
  auto* inner = new oPart(module);
  inner->SetName(QStringLiteral("R1"));
  module->Insert(inner);
  auto* top = new oPart(schematic);
  top->SetName(QStringLiteral("IC1"));
  schematic->Insert(top);
  oSheet* sheet = schematic->GetSheets().First()->ToSheet();
  // Places module M on the schematic's first sheet with offset 100. Part R1 in the module
  // therefore appears on the board as R101, 1 plus 100.
  auto* instance = new oModInst(sheet);
  instance->SetName(QStringLiteral("I"));
  instance->SetModule(module);
  instance->SetOffset(100);
  sheet->Insert(instance);

  // One element for each situation: the part in the module, a part directly in the schematic, and
  // a name with no part at all. The first two may not change their value, but only the first is
  // also barred from a new name and reports a module.
  const struct {
    const char* name;
    bool renamable;
    bool valueChangeable;
    const char* location;
  } cases[] = {
      {"R101", false, false, "M"}, // R1 of module M through instance I with offset 100
      {"IC1", true, false, nullptr}, // a device set without user value
      {"R7", true, true, nullptr},
  };
  for (const auto& c : cases) {
    auto* element = new oElement(board);
    element->SetName(QLatin1String(c.name));
    board->Insert(element);
    EXPECT_EQ(element->CanChangeProperty(pkName), c.renamable) << c.name;
    EXPECT_EQ(element->CanChangeProperty(pkValue), c.valueChangeable) << c.name;
    PrimitiveAttributeValues record;
    element->GetProperties(record);
    EXPECT_EQ(record.Has(pkModuleLocation), c.location != nullptr) << c.name;
    if (c.location) {
      EXPECT_EQ(record.GetInfoText(pkModuleLocation).toStdString(), c.location) << c.name;
      // The record names the part as the module knows it, R1, not R101 as the board does.
      EXPECT_EQ(record.partnerPart, QStringLiteral("R1")) << "the part inside the module";
    }
  }
  oElement alone;
  alone.SetName(QStringLiteral("R101"));
  EXPECT_TRUE(alone.CanChangeProperty(pkName)) << "no schematic";
}

// Compares the two forms of GetProperties on one element: the brief form has what the element
// itself holds plus the package version, and the full one adds the texts from the library.
TEST(ElementFile, TheBriefPropertiesLeaveOutTheLibraryTexts)
{
  QString text = ElementBoard(QStringLiteral(
      "<element name=\"R1\" library=\"lib\" package=\"P\" value=\"1k\" x=\"5\" y=\"6\" rot=\"R90\" locked=\"yes\" "
      "populate=\"no\"/>\n"));
  text.replace(QLatin1String("<package name=\"P\">\n"),
               QStringLiteral("<package name=\"P\" urn=\"urn:adsk.eagle:footprint:12/4\" library_version=\"7\">\n"
                              "<description>Resistor</description>\n"));
  const tLoadedBoard loaded = LoadBoard(text);
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  const oElement* element = loaded.Board()->FindElement(QStringLiteral("R1"));
  PrimitiveAttributeValues brief, full;
  element->GetProperties(brief, true);
  element->GetProperties(full);
  // These must be in both records. The package version is among them although it comes from the
  // library, shown as "4" because this package is not marked as edited.
  for (int kind : {pkPosition, pkX, pkY, pkName, pkValue, pkRotation, pkLocked, pkPopulate, pkPackageVersion}) {
    EXPECT_TRUE(brief.Has(kind)) << kind;
    EXPECT_TRUE(full.Has(kind)) << kind;
  }
  for (int kind : {pkPackageName, pkLibraryName, pkLibraryVersion, pkPackageUrn, pkDescription}) {
    EXPECT_FALSE(brief.Has(kind)) << kind;
    EXPECT_TRUE(full.Has(kind)) << kind;
  }
  EXPECT_EQ(brief.GetInfoText(pkPackageVersion), QStringLiteral("4"));
  EXPECT_EQ(brief.x1, 5 * kElementMm);
  EXPECT_EQ(brief.y1, 6 * kElementMm);
  EXPECT_EQ(brief.name, QStringLiteral("R1"));
  EXPECT_EQ(brief.value, QStringLiteral("1k"));
  EXPECT_EQ(brief.rotation, cRotation::QuarterTurn);
  EXPECT_TRUE(brief.locked);
  EXPECT_FALSE(brief.populate) << "populate";
}

// Only an element marked smashed stores its attributes: any other has its name and value
// built at its package's placeholders, whatever the version of the file, or it would show
// them nowhere.
TEST(ElementFile, ElementsNotMarkedSmashedBuildTheAttributesFromThePlaceholders)
{
  // The versions change while the expected result follows smashed alone: "yes" keeps the stored
  // attributes as they are; "no" or a missing mark has NAME and VALUE built.
  const struct {
    const char* version;
    const char* smashed;
    bool rebuilt;
  } cases[] = {
      {"9.1.3", "", true},
      {"9.1.3", " smashed=\"no\"", true},
      {"9.1.3", " smashed=\"yes\"", false},
      {"9.2.0", "", true},
      {"9.6.2", "", true},
      {"9.6.2", " smashed=\"no\"", true},
      {"9.6.2", " smashed=\"yes\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + c.smashed);
    QString text = ElementBoard(
        QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" value=\"1k\" x=\"0\" y=\"0\"%1>\n"
                       "<attribute name=\"PARTNO\" value=\"X-1\" x=\"9\" y=\"9\" size=\"1\" layer=\"27\"/>\n</element>\n")
            .arg(QLatin1String(c.smashed)));
    // 16 is the length of the searched text up to and including the opening quote, so the
    // replacement starts at the version's first character and ends before the closing quote.
    const int at = text.indexOf(QLatin1String("<kelvo version=\"")) + 16;
    text.replace(at, text.indexOf(QLatin1Char('"'), at) - at, QLatin1String(c.version));
    const tLoadedBoard loaded = LoadBoard(text);
    ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
    const oElement* element = loaded.Board()->FindElement(QStringLiteral("R1"));
    EXPECT_EQ(element->FindAttribute(QStringLiteral("NAME"), false) != nullptr, c.rebuilt);
    EXPECT_EQ(element->FindAttribute(QStringLiteral("VALUE"), false) != nullptr, c.rebuilt);
    EXPECT_NE(element->FindAttribute(QStringLiteral("PARTNO"), false), nullptr) << "kept without a placeholder";
    // Three children are NAME, VALUE and the stored PARTNO; a smashed element has PARTNO alone.
    // The package's other placeholders add nothing, because neither the element nor the board has
    // values for them.
    EXPECT_EQ(element->GetChildren().Count(), c.rebuilt ? 3 : 1);
    EXPECT_TRUE(element->AreAttributesApplied());
  }
}

TEST(ElementFile, OverridesReadBackAsWrittenUnlessThe3dPackageCaughtUp)
{
  // Binding the package must not mark an override read from the file as a local edit.
  const struct {
    // Each set of overrides must be written as it was read, with one exception in the last row:
    // there the 3D package's URN equals the override, so the overrides have nothing left to say
    // and all three are dropped. In the row before, the two URNs differ and both stay.
    const char* attributes;
    const char* written;  // null: as read
  } cases[] = {
      {" override_package3d_urn=\"urn:test:package:123/2\"", nullptr},
      {" override_package3d_urn=\"urn:test:package:123/2\" override_package_urn=\"urn:test:footprint:5/1\"", nullptr},
      {" override_package3d_urn=\"urn:test:package:123/2\" override_package_urn=\"urn:test:footprint:5/1\" "
       "override_locally_modified=\"yes\"",
       nullptr},
      {" package3d_urn=\"urn:test:package:77/1\" override_package3d_urn=\"urn:test:package:123/2\"", nullptr},
      {" package3d_urn=\"urn:test:package:123/2\" override_package3d_urn=\"urn:test:package:123/2\" "
       "override_package_urn=\"urn:test:footprint:5/1\" override_locally_modified=\"yes\"",
       " package3d_urn=\"urn:test:package:123/2\""},
  };
  const QString element =
      QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\"%1 value=\"\" x=\"0\" y=\"0\" smashed=\"yes\"/>\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    QString text = ElementBoard(element.arg(QLatin1String(c.attributes)));
    // Adds 3D packages for both URNs, so that the package3d_urn of an element can be resolved and
    // the report stays empty.
    text.replace(QLatin1String("</packages>\n</library>"),
                 QLatin1String("</packages>\n<packages3d>\n<package3d name=\"M\" urn=\"urn:test:package:123/2\"/>\n"
                               "<package3d name=\"N\" urn=\"urn:test:package:77/1\"/>\n</packages3d>\n</library>"));
    const tLoadedBoard loaded = LoadBoard(text);
    ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
    EXPECT_EQ(loaded.report, QString());
    EXPECT_EQ(WrittenElements(*loaded.drawing).toStdString(),
              element.arg(QLatin1String(c.written ? c.written : c.attributes)).toStdString());
  }
}

// The input lists the attributes as VALUE, NAME, PARTNO, ABC, and the output must have them sorted
// by name, so that the file does not depend on the order they were made in. The angle "45.0" is
// shortened to "45", and smashed="yes" is written although the input did not have it.
TEST(ElementFile, AttributesAreWrittenInNameOrderAndTheRotationInShortForm)
{
  const tLoadedBoard loaded = LoadBoard(ElementBoard(QStringLiteral(
      "<element name=\"R1\" library=\"lib\" package=\"P\" value=\"1k\" x=\"0\" y=\"0\" rot=\"SR45.0\">\n"
      "<attribute name=\"VALUE\" x=\"0\" y=\"0\" size=\"1\" layer=\"27\"/>\n"
      "<attribute name=\"NAME\" x=\"0\" y=\"0\" size=\"1\" layer=\"25\"/>\n"
      "<attribute name=\"PARTNO\" value=\"X\" x=\"0\" y=\"0\" size=\"1\" layer=\"27\"/>\n"
      "<attribute name=\"ABC\" value=\"l\" x=\"0\" y=\"0\" size=\"1\" layer=\"27\"/>\n</element>\n")));
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  const QString written = WrittenElements(*loaded.drawing);
  EXPECT_TRUE(written.startsWith(QLatin1String("<element name=\"R1\" library=\"lib\" package=\"P\" value=\"1k\" x=\"0\" "
                                               "y=\"0\" smashed=\"yes\" rot=\"SR45\">\n")))
      << written.toStdString();
  // The places of the four names in alphabetical order must ascend. A name that is missing gives
  // -1, which breaks the ascending order or, for the first one, the check that it is above 0.
  std::vector<int> positions;
  for (const char* name : {"ABC", "NAME", "PARTNO", "VALUE"})
    positions.push_back(written.indexOf(QStringLiteral("<attribute name=\"%1\"").arg(QLatin1String(name))));
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()) && positions.front() > 0)
      << written.toStdString();
}

// Runs one reference at a time through the reader. A tag that is given makes the route any, even
// when no route or a wrong one is stated, and an empty tag with route any becomes "?".
TEST(ElementFile, ContactReferencesAreReadAsTheirRouteAndNamesSay)
{
  const QString r1 = QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\"/>\n");
  // The rows fall into three groups: accepted without a word, accepted with a warning, and
  // refused. A blank in the element name, an empty name, a missing pad and a pad the package does
  // not have all belong to the last group.
  const struct {
    const char* reference;
    const char* written; // null: the file is refused
    const char* report;  // a text the report holds, or empty for none
  } cases[] = {
      {"<contactref element=\"R1\" pad=\"1\" routetag=\"t\"/>",
       "<contactref element=\"R1\" pad=\"1\" route=\"any\" routetag=\"t\"/>", ""},
      {"<contactref element=\"R1\" pad=\"1\" route=\"any\" routetag=\"\"/>",
       "<contactref element=\"R1\" pad=\"1\" route=\"any\" routetag=\"?\"/>", ""},
      {"<contactref element=\"R1\" pad=\"2\" route=\"sideways\" routetag=\"t\"/>",
       "<contactref element=\"R1\" pad=\"2\" route=\"any\" routetag=\"t\"/>",
       "invalid value 'sideways' for attribute 'route' in tag <contactref>"},
      {"<contactref element=\"R1\" pad=\"1\" colour=\"red\"><gadget/></contactref>",
       "<contactref element=\"R1\" pad=\"1\"/>", "unknown attribute 'colour' in tag <contactref>"},
      {"<contactref element=\"R1\" pad=\"1\"><gadget/></contactref>", "<contactref element=\"R1\" pad=\"1\"/>",
       "skipped unexpected tag <gadget>"},
      {"<contactref element=\"\" pad=\"1\"/>", nullptr, "invalid/missing attribute 'element' in tag <contactref>"},
      {"<contactref element=\"R 1\" pad=\"1\"/>", nullptr, "invalid value 'R 1' for attribute 'element' in tag <contactref>"},
      {"<contactref element=\"R1\"/>", nullptr, "invalid/missing attribute 'pad' in tag <contactref>"},
      {"<contactref element=\"R1\" pad=\"9\"/>", nullptr,
       "attribute 'pad' references undefined object '9' in tag <contactref>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    const tLoadedBoard loaded = LoadBoard(ElementBoard(
        r1, QStringLiteral("<signal name=\"S\">\n%1\n</signal>\n").arg(QLatin1String(c.reference))));
    // An empty expected text means the report itself has to be empty, so unexpected warnings are
    // caught too.
    if (*c.report)
      EXPECT_TRUE(loaded.report.contains(QLatin1String(c.report))) << loaded.report.toStdString();
    else
      EXPECT_EQ(loaded.report, QString());
    if (!c.written) {
      EXPECT_EQ(loaded.drawing, nullptr);
      continue;
    }
    ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
    const QString written = loaded.drawing->WriteString();
    EXPECT_TRUE(written.contains(QLatin1String(c.written))) << written.toStdString();
  }
}

// Every reference of a board of many elements and packages takes the contact its file
// names, of the element its file names, in that element's placed package, and that
// contact points back at it.
TEST(ElementFile, EachContactReferenceTakesTheNamedContactOfItsElement)
{
  // Checks the reader against an independent scan of the same text, on a generated board too large
  // to write out by hand.
  cMessageAnswers answers;
  const QString text = MakeSeededBoardText(5, 60, 1);
  std::vector<std::pair<QString, QString>> named;
  QXmlStreamReader scan(text);
  // Collects the element and pad name of each contactref tag in file order with a plain stream
  // reader. The loop below walks the board's signals and their references in the same order, so
  // the comparison also fails if loading reorders or drops any.
  while (!scan.atEnd())
    if (scan.readNext() == QXmlStreamReader::StartElement && scan.name() == QLatin1String("contactref"))
      named.emplace_back(scan.attributes().value(QLatin1String("element")).toString(),
                         scan.attributes().value(QLatin1String("pad")).toString());
  const tLoadedBoard loaded = LoadBoard(text);
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  size_t next = 0;
  for (cObjectListIterator each(const_cast<cObjectList&>(loaded.Board()->GetSignals()));
       oAny* signal = each.Current(); each.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->ToSignal()->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      const oContactRef* reference = child->ToContactRef();
      if (!reference)
        continue;
      // Guards the index: more references on the board than in the file would otherwise read past
      // the end of the list.
      ASSERT_LT(next, named.size());
      const auto& [elementName, padName] = named[next++];
      ASSERT_TRUE(reference->GetElement() && reference->GetContact()) << elementName.toStdString();
      EXPECT_EQ(reference->GetElement()->GetName(), elementName);
      EXPECT_EQ(reference->GetContact()->GetName(), padName) << elementName.toStdString();
      // The contact has to be the one in the placed package of this element. The library's contact
      // of the same name would pass the check of the name but not this one.
      EXPECT_EQ(reference->GetContact()->Parent(), reference->GetElement()->GetPlacedPackage())
          << elementName.toStdString() << " " << padName.toStdString();
      EXPECT_EQ(reference->GetContact()->GetContactRef(), reference);
    }
  // All names from the file must be used up, and there have to be more than 100, so that a nearly
  // empty board cannot pass.
  EXPECT_EQ(next, named.size());
  EXPECT_GT(next, 100u);
}

// The contacts listed with each element read are found by name, whatever their count,
// whether the names are short or long, and whatever the elements around it have.
TEST(ElementFile, EachElementListedFindsItsContactsByNameWhateverTheirCount)
{
  // Uses the reader's table of elements directly. The document "<x/>" is just there to construct
  // the reader; the entries come from AddElement.
  oLibrary library;
  cXmlReadContext reader(QStringLiteral("<x/>"));
  // Counts on both sides of small sizes, and names of different lengths, so that a lookup which
  // treats short or few names differently is tried either way. Elements without contacts and with
  // many stand next to each other on purpose.
  const struct {
    int count;
    const char* prefix;  // "PIN_1" has five characters, "PIN_10" six
  } elements[] = {{0, ""}, {1, ""}, {8, ""}, {9, "PIN_"}, {20, "PIN_"}, {3, ""}, {7, "CONTACT"}, {12, ""}};
  const auto nameOf = [](const char* prefix, int number) { return QLatin1String(prefix) + QString::number(number); };
  std::vector<std::vector<oAny*>> lists;
  for (size_t e = 0; e < std::size(elements); ++e) {
    oPackage* package = LibraryObjects::AddPackage(library, QStringLiteral("P%1").arg(e));
    std::vector<oAny*> contacts;
    for (int i = 0; i < elements[e].count; ++i)
      contacts.push_back(LibraryObjects::AddSmd(*package, nameOf(elements[e].prefix, i + 1), i * 100000, 0));
    reader.AddElement(QStringLiteral("E%1").arg(e), nullptr, contacts, 0);
    lists.push_back(contacts);
  }
  // Looked up in a second pass, once all elements are in, so that an entry damaged by a later one
  // is noticed.
  for (size_t e = 0; e < std::size(elements); ++e) {
    SCOPED_TRACE(elements[e].count);
    const cXmlReadElement* found = reader.FindElement(QStringLiteral("E%1").arg(e));
    ASSERT_NE(found, nullptr);
    for (int i = 0; i < elements[e].count; ++i)
      EXPECT_EQ(reader.FindElementContact(*found, nameOf(elements[e].prefix, i + 1)), lists[e][size_t(i)]) << i + 1;
    // Three names that must not be found: the number after the last, a valid name with one
    // character added, and a name unlike the others. For the element without contacts the first of
    // these is simply "1".
    EXPECT_EQ(reader.FindElementContact(*found, nameOf(elements[e].prefix, elements[e].count + 1)), nullptr);
    EXPECT_EQ(reader.FindElementContact(*found, nameOf(elements[e].prefix, 1) + QLatin1Char('X')), nullptr);
    EXPECT_EQ(reader.FindElementContact(*found, QStringLiteral("A")), nullptr);
  }
  EXPECT_EQ(reader.FindElement(QStringLiteral("E99")), nullptr);
}

// The table keeps every element's record whole however many come and whatever their size:
// thousands of elements past several growths of the hash and many blocks, names that are
// prefixes of each other or differ in case only, names beyond Latin-1, an element whose
// name and one whose contacts need more than a block, and a package listing a name twice,
// where the first contact of the name is the one found.
TEST(ElementFile, ElementsOfEverySizeKeepTheirNamesAndContactsAcrossTheTablesBlocks)
{
  // Fills one table with 6005 elements of very different record sizes and then looks up each
  // element and each of its contacts.
  oLibrary library;
  cXmlReadContext reader(QStringLiteral("<x/>"));
  std::vector<std::vector<oAny*>> packages;
  // Contacts are named from "1" upwards. The package of 6000 is the ninth and so has index 8, the
  // value of large below; the package with the doubled name follows it at index 9.
  for (int count : {0, 1, 2, 3, 8, 9, 16, 31, 6000}) {
    oPackage* package = LibraryObjects::AddPackage(library, QStringLiteral("P%1").arg(count));
    std::vector<oAny*> contacts;
    for (int i = 0; i < count; ++i)
      contacts.push_back(LibraryObjects::AddSmd(*package, QString::number(i + 1), i * 1000, 0));
    packages.push_back(contacts);
  }
  // A package whose second contact has the name of its first.
  {
    oPackage* package = LibraryObjects::AddPackage(library, QStringLiteral("TWICE"));
    packages.push_back({LibraryObjects::AddSmd(*package, QStringLiteral("A"), 0, 0),
                        LibraryObjects::AddSmd(*package, QStringLiteral("A"), 1000, 0),
                        LibraryObjects::AddSmd(*package, QStringLiteral("B"), 2000, 0)});
  }
  QStringList names;
  std::vector<size_t> packageOf;
  // A fixed seed makes the mix of packages the same on each run, so a failure can be repeated.
  std::mt19937 random(11);
  for (int i = 1; i <= 6000; ++i)
    names << QStringLiteral("E%1").arg(i);
  // Awkward names: "e1" differs from "E1" in case alone, two have the same characters in reverse
  // order, and two very long ones differ by a single character in length.
  names << QStringLiteral("e1") << QStringLiteral("\u00c4\u4e2d") << QStringLiteral("\u4e2d\u00c4")
        << QString(40000, QLatin1Char('L')) << QString(39999, QLatin1Char('L'));
  // The package of 6000 contacts (a record of 72 kB) for two elements only, among the first
  // and in the middle.
  const size_t large = 8;
  // The first three elements get the package with the doubled name, the last in the list. The
  // others draw an index from 0 to 7, so the package of 6000 is left out here and given to two
  // elements by hand.
  for (int i = 0; i < names.size(); ++i)
    packageOf.push_back(i < 3 ? packages.size() - 1 : random() % large);
  packageOf[5] = packageOf[3000] = large;
  // What each contact's name finds: the first contact of the name.
  std::vector<std::vector<oAny*>> firsts;
  // For the package with the names A, A, B this gives its first contact twice and then B, since
  // looking up "A" has to find the first of them. For all other packages the result is the list
  // itself.
  for (const std::vector<oAny*>& contacts : packages) {
    QHash<QString, oAny*> first;
    for (oAny* contact : contacts)
      if (!first.contains(contact->GetName()))
        first.insert(contact->GetName(), contact);
    firsts.emplace_back();
    for (oAny* contact : contacts)
      firsts.back().push_back(first.value(contact->GetName()));
  }
  // Each element gets a stamp of its own, its index plus one, so that a mixed-up record shows even
  // where two elements share a package.
  for (int i = 0; i < names.size(); ++i)
    reader.AddElement(names[i], nullptr, packages[packageOf[size_t(i)]], uint64_t(i) + 1);
  for (int i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].left(20).toStdString());
    const cXmlReadElement* found = reader.FindElement(names[i]);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->stamp, uint64_t(i) + 1);
    EXPECT_EQ(found->element, nullptr);
    const std::vector<oAny*>& contacts = packages[packageOf[size_t(i)]];
    ASSERT_EQ(found->contactCount, contacts.size());
    for (size_t c = 0; c < contacts.size(); ++c)
      ASSERT_EQ(reader.FindElementContact(*found, contacts[c]->GetName()), firsts[packageOf[size_t(i)]][c])
          << contacts[c]->GetName().toStdString();
    // No package has a contact "0", and "a" must not find the "A" of the package with the doubled
    // name, so contact names are compared with case. A null name finds nothing.
    EXPECT_EQ(reader.FindElementContact(*found, QStringLiteral("0")), nullptr);
    EXPECT_EQ(reader.FindElementContact(*found, QStringLiteral("a")), nullptr);
    EXPECT_EQ(reader.FindElementContact(*found, QString()), nullptr);
  }
  // Names close to existing ones: just outside the numbered range, a shared prefix, the other
  // case, a blank at the end, and lengths next to the long names. "e2" finds nothing although "E2"
  // exists, so this lookup tells case apart.
  for (const QString& absent : {QStringLiteral("E0"), QStringLiteral("E6001"), QStringLiteral("E"),
                                QStringLiteral("e2"), QStringLiteral("E1 "), QStringLiteral("\u00c4"), QString(),
                                QString(40001, QLatin1Char('L')), QString(20000, QLatin1Char('L'))})
    EXPECT_EQ(reader.FindElement(absent), nullptr) << absent.left(20).toStdString();
  // After the release nothing may be found, and the table has to be usable again: a new entry
  // under an old name finds its new contacts.
  reader.ReleaseBoardTables();
  EXPECT_EQ(reader.FindElement(names[0]), nullptr);
  reader.AddElement(names[0], nullptr, packages[1], 7);
  ASSERT_NE(reader.FindElement(names[0]), nullptr);
  EXPECT_EQ(reader.FindElementContact(*reader.FindElement(names[0]), QStringLiteral("1")), packages[1][0]);
}

const char* const kOneElement = "<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\"/>\n";

// The contacts listed while an element was read stand for it only while it places the
// same package: one placed anew since has contacts of its own, which a reference takes.
TEST(ElementFile, AReferenceTakesTheContactOfThePackageItsElementPlacesNow)
{
  cMessageAnswers answers;
  const tLoadedBoard loaded = LoadBoard(ElementBoard(QLatin1String(kOneElement)));
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  oElement* element = loaded.Board()->FindElement(QStringLiteral("R1"));
  ASSERT_TRUE(element && element->GetPlacedPackage());
  // A copy of the placed package supplies contacts that have the right names but do not belong to
  // the element. The copy stays alive for the whole test, so a reader that wrongly took one of
  // them fails a comparison and does not touch freed memory.
  std::shared_ptr<oPackage> before(static_cast<oPackage*>(element->GetPlacedPackage()->DuplicateTree()));
  std::vector<oAny*> listed;
  for (cObjectList* list : before->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (child->ToContact())
        listed.push_back(child);
  ASSERT_EQ(listed.size(), 2u);
  for (const char* pad : {"1", "2"}) {
    cXmlReadContext reader(QStringLiteral("<contactref element=\"r1\" pad=\"%1\"/>").arg(QLatin1String(pad)));
    ASSERT_TRUE(reader.readNextStartElement());
    // Lists the contacts together with the current count of replacements. The rebuild right after
    // it raises that count, so by the time the reference is read the list is out of date and the
    // reader has to ask the element itself.
    reader.AddElement(QStringLiteral("R1"), element, listed, oElement::GetPlacedPackageReplacements());
    element->RebuildPlacedPackage();
    const std::unique_ptr<oContactRef> reference(ReadXmlContactRef(reader, nullptr));
    ASSERT_TRUE(reference) << reader.GetXmlReadReport().toStdString();
    EXPECT_EQ(reference->GetElement(), element);
    EXPECT_EQ(reference->GetContact(), element->FindContact(QLatin1String(pad))) << pad;
    // The contact found must be none of the listed ones. The check before it goes by the element's
    // own lookup, and this one rules out the old list explicitly.
    EXPECT_EQ(std::find(listed.begin(), listed.end(), reference->GetContact()), listed.end()) << pad;
  }
}

// The count a reader trusts its lists by moves with every replaced or released placed
// package, and only with those.
TEST(Element, ReplacingOrReleasingAPlacedPackageIsCounted)
{
  // Runs through the ways an element gains, swaps or loses its placed package. A replacement that
  // is not counted would let a reader use contacts of a package that is gone.
  cMessageAnswers answers;
  const tLoadedBoard loaded = LoadBoard(ElementBoard(QLatin1String(kOneElement)));
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  oElement* placedOne = loaded.Board()->FindElement(QStringLiteral("R1"));
  ASSERT_TRUE(placedOne);
  oPackage* package = placedOne->GetPackage();
  oElement fresh;
  oElement other;
  // The steps build on each other and have to run in this order. A first placement counts 0
  // because nothing was replaced, and binding the same package again counts 1 because it is placed
  // anew. Releasing counts only when there was something to release.
  const struct {
    const char* step;
    std::function<void()> run;
    uint64_t counted;
  } steps[] = {
      {"a first placement", [&] { fresh.ApplyPackage(package); }, 0},
      {"placing anew", [&] { fresh.RebuildPlacedPackage(); }, 1},
      {"binding the package again", [&] { fresh.ApplyPackage(package); }, 1},
      {"taking another's placement", [&] { fresh = *placedOne; }, 1},
      {"taking the same placement again", [&] { fresh = *placedOne; }, 0},
      {"releasing it", [&] { fresh.ReleasePlacedPackage(); }, 1},
      {"releasing none", [&] { fresh.ReleasePlacedPackage(); }, 0},
      {"assigning to one without a placement", [&] { other = *placedOne; }, 0},
  };
  for (const auto& step : steps) {
    // The count belongs to the class and not to one element, so earlier tests have moved it
    // already; just the difference over the step means anything.
    const uint64_t before = oElement::GetPlacedPackageReplacements();
    step.run();
    EXPECT_EQ(oElement::GetPlacedPackageReplacements() - before, step.counted) << step.step;
  }
  other.ReleasePlacedPackage();
  fresh.ReleasePlacedPackage();
}

namespace ElementTest {

// Keeps the project events that reach it from its children.
class tEventOwner : public oAny
{
public:
  // One entry per event: its type and its two texts, in the order of arrival.
  std::vector<std::tuple<int, QString, QString>> events;
  oAny* Duplicate() const override { return nullptr; }
  void Exchange(oAny*) override {}
  QString GetTypeName() const override { return QStringLiteral("EventOwner"); }
  void WriteXml(cXmlWriter&) const override {}
  // Copies what the test needs out of the event, since the reference need not outlive the call,
  // and answers true.
  bool HandleEvent(cProjectEvent& event) override
  {
    events.emplace_back(event.type, event.text1, event.text2);
    return true;
  }
};

} // namespace ElementTest

// The element is created with the owner as its parent, which is how its events get there. The
// owner is declared first and therefore outlives the element.
TEST(Element, NameAndValueChangesTellTheProjectOnce)
{
  tEventOwner owner;
  oElement element(&owner);
  // SetName is the plain setter and tells nobody. The two Change calls that follow pass what is
  // already there and must stay silent as well.
  element.SetName(QStringLiteral("R1"));
  element.ChangeName(QStringLiteral("R1"));
  element.ChangeValue(QString());
  EXPECT_TRUE(owner.events.empty()) << "nothing changed, nothing told";
  element.ChangeName(QStringLiteral("R2"));
  element.ChangeValue(QStringLiteral("10k"));
  using tEvent = std::tuple<int, QString, QString>;
  // The first event carries the old and the new name. The second carries the element's name and
  // the new value, and the name is already R2 because the renaming came first.
  const std::vector<tEvent> expected = {{6, QStringLiteral("R1"), QStringLiteral("R2")},
                                        {7, QStringLiteral("R2"), QStringLiteral("10k")}};
  EXPECT_EQ(owner.events, expected);
  EXPECT_EQ(element.GetName(), QStringLiteral("R2"));
  EXPECT_EQ(element.GetValue(), QStringLiteral("10k"));
}

// Each setter has to compare before it records. Otherwise opening a dialog and confirming it
// unchanged would fill the undo log.
TEST_F(tLoadedElementBoard, SettingWhatIsThereRecordsNothing)
{
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\" "
                                   "override_package_urn=\"urn:x:1\"/>\n")));
  ASSERT_TRUE(element);
  oPackage* package = element->GetPackage();
  // Each entry sets a property to the value it has after loading. The override URN is in the file
  // so that this setter is tried with a real text, while the other texts are either the existing
  // name or empty.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"populate", [&] { element->ChangePopulate(true); }},
      {"locked", [&] { element->SetLocked(false); }},
      {"package", [&] { element->SetPackage(package); }},
      {"3D package", [&] { element->SetPackage3d(nullptr); }},
      {"override 3D URN", [&] { element->SetOverridePackage3dUrn(QString()); }},
      {"override URN", [&] { element->SetOverridePackageUrn(QStringLiteral("urn:x:1")); }},
      {"locally modified", [&] { element->SetOverrideLocallyModified(false); }},
      {"name", [&] { element->ChangeName(QStringLiteral("R1")); }},
      {"value", [&] { element->ChangeValue(QString()); }},
  };
  for (const auto& change : changes) {
    const uint32_t before = Log().GetChangeCount();
    Step(change.second);
    EXPECT_EQ(Log().GetChangeCount(), before) << change.first;
  }
  const uint32_t before = Log().GetChangeCount();
  // The counterpart that keeps the checks above honest: if the count never moved at all, they
  // would pass for the wrong reason.
  Step([&] { element->ChangePopulate(false); });
  EXPECT_NE(Log().GetChangeCount(), before) << "a real change is recorded";

  // Equal elements stay equal whatever their overrides say.
  const tLoadedBoard twin = LoadBoard(ElementBoard(QStringLiteral(
      "<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\" populate=\"no\" "
      "override_package3d_urn=\"urn:y:2\" override_locally_modified=\"yes\"/>\n")));
  ASSERT_TRUE(twin.Board()) << twin.report.toStdString();
  const oElement* other = twin.Board()->FindElement(QStringLiteral("R1"));
  // Both elements are now unpopulated and otherwise alike, but their override URNs and the edit
  // mark differ. Equals leaves those out of the comparison, while the value changed next does
  // count.
  EXPECT_TRUE(element->Equals(other));
  Step([&] { element->ChangeValue(QStringLiteral("1k")); });
  EXPECT_FALSE(element->Equals(other));
}

// Polygons in the placed package have to change sides with the element, and return on undo.
TEST_F(tLoadedElementBoard, MirroringMovesThePlacedPolygonsToTheMirrorLayer)
{
  QString text = ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\"/>\n"));
  // Inserts a polygon on layer 21 in front of the name text. The searched beginning occurs once in
  // the library, because the other text at x 0 has y="-1".
  text.replace(QLatin1String("<text x=\"0\" y=\"1\""),
               QStringLiteral("<polygon width=\"0.1\" layer=\"21\">\n<vertex x=\"0\" y=\"0\"/>\n"
                              "<vertex x=\"1\" y=\"0\"/>\n<vertex x=\"1\" y=\"1\"/>\n</polygon>\n<text x=\"0\" y=\"1\""));
  Load(text);
  ASSERT_TRUE(element) << loaded.report.toStdString();
  // Searches the placed package anew on each call, because mirroring or undoing may have put
  // different objects there. Null if it holds no polygon.
  const auto placedPolygon = [this]() -> const oAny* {
    for (cObjectList* list : element->GetPlacedPackage()->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (child->ToPolygon())
          return child;
    return nullptr;
  };
  ASSERT_TRUE(placedPolygon());
  EXPECT_EQ(placedPolygon()->GetLayer(), 21);
  cTransformation mirror;
  mirror.Init(cRotation(cRotation::MirrorBit), 0, 0, 0, 0);
  Step([&] { element->TransformWithUndo(mirror); });
  EXPECT_EQ(placedPolygon()->GetLayer(), 22) << "tPlace mirrors to bPlace";
  EXPECT_EQ(element->GetDisplayLayer(), 24);
  EXPECT_TRUE(element->IsOnLayer(16));
  Log().Undo(false);
  EXPECT_EQ(placedPolygon()->GetLayer(), 21);
  EXPECT_EQ(element->GetDisplayLayer(), 23);
}

// An attribute without a value of its own exists just to show the board's, so it goes when the
// global attribute goes. One with its own value is the element's and stays.
TEST_F(tLoadedElementBoard, DeletingAGlobalAttributeTakesOnlyTheAttributesThatShowedIt)
{
  Load(ElementBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\"/>\n"
                                   "<element name=\"R2\" library=\"lib\" package=\"P\" x=\"20\" y=\"0\">\n"
                                   "<attribute name=\"REV\" value=\"A\" x=\"20\" y=\"0\" size=\"1\" layer=\"27\"/>\n"
                                   "</element>\n")));
  oBoard* board = loaded.Board();
  oElement* other = board->FindElement(QStringLiteral("R2"));
  // The first call creates the attribute on R1, and the second changes the board's value alone. R1
  // still has one attribute, which now shows "C" without having been written to.
  Step([&] { board->SetGlobalAttribute(QStringLiteral("REV"), QStringLiteral("B")); });
  Step([&] { board->SetGlobalAttribute(QStringLiteral("REV"), QStringLiteral("C")); });
  EXPECT_EQ(AttributesNamed(element, QStringLiteral("REV")).size(), 1u) << "an existing name adds nothing";
  ASSERT_EQ(AttributesNamed(other, QStringLiteral("REV")).size(), 1u);
  EXPECT_EQ(AttributesNamed(other, QStringLiteral("REV"))[0]->GetOwnValue(), QStringLiteral("A")) << "untouched";
  EXPECT_EQ(AttributesNamed(element, QStringLiteral("REV"))[0]->GetEffectiveValue(), QStringLiteral("C"));

  // One of the two names does not exist. The call still answers true, because the other one was
  // deleted.
  Step([&] { EXPECT_TRUE(board->DeleteGlobalAttributes({QStringLiteral("NONE"), QStringLiteral("REV")})); });
  EXPECT_TRUE(AttributesNamed(element, QStringLiteral("REV")).empty()) << "it only showed the board's value";
  EXPECT_EQ(AttributesNamed(other, QStringLiteral("REV")).size(), 1u) << "an own value stays";
  EXPECT_TRUE(board->GetGlobalAttribute(QStringLiteral("REV")).isNull());
  // One Undo has to restore both halves of the step: the board's value and the attribute removed
  // from R1.
  Log().Undo(false);
  EXPECT_EQ(board->GetGlobalAttribute(QStringLiteral("REV")), QStringLiteral("C"));
  ASSERT_EQ(AttributesNamed(element, QStringLiteral("REV")).size(), 1u) << "undo brings it back";
  EXPECT_EQ(AttributesNamed(element, QStringLiteral("REV"))[0]->GetEffectiveValue(), QStringLiteral("C"));
}

// The package is 6 by 4 mm around its origin. For R1 at (10, 10) that gives 7 to 13 by 8 to 12; R2
// at (30, 10) is turned by 90 degrees, so the sides swap and it covers 28 to 32 by 7 to 13.
TEST_F(tLoadedElementBoard, TheExtentIsThatOfThePlacedPackage)
{
  Load(BoxBoard(QStringLiteral("<element name=\"R1\" library=\"lib\" package=\"P\" x=\"10\" y=\"10\" smashed=\"yes\"/>\n"
                               "<element name=\"R2\" library=\"lib\" package=\"P\" x=\"30\" y=\"10\" rot=\"R90\" "
                               "smashed=\"yes\"/>\n")));
  ASSERT_TRUE(element);
  oAny* const current = Drawing().GetSettings().currentObject;
  EXPECT_EQ(element->GetExtent(), cBox(7 * kElementMm, 8 * kElementMm, 13 * kElementMm, 12 * kElementMm));
  EXPECT_EQ(loaded.Board()->FindElement(QStringLiteral("R2"))->GetExtent(),
            cBox(28 * kElementMm, 7 * kElementMm, 32 * kElementMm, 13 * kElementMm));
  // Finding the extent may use the drawing's current object along the way, and drawing code relies
  // on it afterwards, so it has to be as before.
  EXPECT_EQ(Drawing().GetSettings().currentObject, current) << "the current object comes back";
  EXPECT_TRUE(oElement().GetExtent().IsEmpty()) << "no package, no extent";
}

// A lock holds the element in place on the board, but a copy of it has to go where the
// transformation sends it. The copy is locked again afterwards, and the source does not move.
TEST_F(tLoadedElementBoard, ALockedElementsCopyGoesWhereItIsPut)
{
  Load(ElementBoard(QStringLiteral(
      "<element name=\"R1\" library=\"lib\" package=\"P\" x=\"10\" y=\"0\" locked=\"yes\">\n"
      "<attribute name=\"NAME\" x=\"10\" y=\"1\" size=\"1\" layer=\"25\"/>\n</element>\n")));
  ASSERT_TRUE(element);
  ASSERT_TRUE(element->IsLocked());
  const cTransformation move(cRotation(), 5 * kElementMm, 0);
  // The caller owns the copy, which is on no board; the smart pointer deletes it at the end of the
  // test.
  std::unique_ptr<oAny> copy(element->CopyTo(move));
  oElement* placed = copy->ToElement();
  ASSERT_TRUE(placed);
  int32_t x, y;
  placed->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(15 * kElementMm, 0));
  // The source's contact 2 is at (12, 0), so the copy's must be at (17, 0). The copy needs a
  // placed package of its own, or moving it would have moved the source's contacts too.
  EXPECT_EQ(ContactAt(placed, "2"), tPoint(17 * kElementMm, 0)) << "with its own placed package";
  EXPECT_NE(placed->GetPlacedPackage(), element->GetPlacedPackage());
  const oAttribute* name = placed->FindAttribute(QStringLiteral("NAME"), false);
  ASSERT_TRUE(name);
  name->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(15 * kElementMm, 1 * kElementMm)) << "the attribute went along";
  EXPECT_TRUE(placed->IsLocked());
  element->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(10 * kElementMm, 0)) << "the source stays";
  EXPECT_EQ(ContactAt(element, "2"), tPoint(12 * kElementMm, 0));
  EXPECT_EQ(LockOverrideCount, 0);
}

TEST_F(tLoadedElementBoard, AnElementHoldsTheLayersItsPackageAndAttributesUse)
{
  // The box package has only two silkscreen lines on tPlace.
  Load(BoxBoard(QStringLiteral(
      "<element name=\"R1\" library=\"lib\" package=\"P\" x=\"0\" y=\"0\" smashed=\"yes\">\n"
      "<attribute name=\"NAME\" x=\"0\" y=\"1\" size=\"1\" layer=\"25\"/>\n</element>\n"
      "<element name=\"R2\" library=\"lib\" package=\"P\" x=\"20\" y=\"0\" rot=\"MR0\" smashed=\"yes\"/>\n")));
  ASSERT_TRUE(element);
  // R2 is the same element mirrored, with no attribute, so each difference in the table comes from
  // the side or from the NAME attribute of R1.
  const oElement* mirrored = loaded.Board()->FindElement(QStringLiteral("R2"));
  // top is the answer expected of R1, bottom that of R2. An element holds a layer when something
  // of it really lies there: layer 25 counts for R1 because of its attribute, while 1 and 16 count
  // for neither, as the package has no copper.
  const struct {
    int layer;
    bool top, bottom;
  } cases[] = {
      {1, false, false},  // no copper, whatever the side
      {16, false, false},
      {21, true, false},  // tPlace, and the mirrored one's bPlace
      {22, false, true},
      {23, true, false},  // the origins
      {24, false, true},
      {25, true, false},  // the attribute
      {27, false, false},
  };
  for (const auto& c : cases) {
    const oLayer* layer = Drawing().FindLayer(c.layer);
    ASSERT_TRUE(layer) << c.layer;
    EXPECT_EQ(element->ContainsObject(layer, false), c.top) << c.layer;
    EXPECT_EQ(mirrored->ContainsObject(layer, false), c.bottom) << c.layer;
  }
  // IsOnLayer asks a different question: it goes by the side the element is on, so it answers true
  // for layer 1 even without copper there.
  EXPECT_TRUE(element->IsOnLayer(1)) << "the side still counts as the element's layer";
}

// Builds an element the way a command does, with a single call and on no board. The board loaded
// here has no elements and only supplies the library, so the fixture's element is not used.
TEST_F(tLoadedElementBoard, ACommandsElementTakesItsPlacementAndOverrides)
{
  Load(ElementBoard(QString()));
  oLibrary* library = loaded.Board()->GetLibraries().First()->ToLibrary();
  oPackage* package = library->FindPackage(QStringLiteral("P"));
  ASSERT_TRUE(package);
  // Set takes position, rotation, name, value, package, 3D package and the two override URNs. The
  // 3D package is null while its override is given, and this combination makes the element count
  // as using a custom 3D package.
  oElement created;
  created.Set(10 * kElementMm, 0, cRotation(cRotation::QuarterTurn), QStringLiteral("R9"), QStringLiteral("1k"), package,
              nullptr, QStringLiteral("urn:adsk.eagle:package:7/2"), QStringLiteral("urn:adsk.eagle:footprint:7/1"));
  EXPECT_EQ(created.GetName(), QStringLiteral("R9"));
  EXPECT_EQ(created.GetValue(), QStringLiteral("1k"));
  EXPECT_EQ(created.GetOverridePackage3dUrn(), QStringLiteral("urn:adsk.eagle:package:7/2"));
  EXPECT_EQ(created.GetOverridePackageUrn(), QStringLiteral("urn:adsk.eagle:footprint:7/1"));
  EXPECT_TRUE(created.UsesCustom3dPackage()) << "an override without a 3D package of its asset";
  // Contact 2 lies 2 mm right of the package origin; turned by 90 degrees and placed at (10, 0) it
  // comes to (10, 2). This works without a board, so Set itself builds the placed package.
  EXPECT_EQ(ContactAt(&created, "2"), tPoint(10 * kElementMm, 2 * kElementMm)) << "the placed package is built in place";
}
