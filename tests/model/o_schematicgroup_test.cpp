/*
 * Builds schematics in memory or from XML text and checks what a schematic group does with them:
 * its element in the file, the rules of membership, its boundary and title, picking and deletion.
 * A selectable group with members is represented on its sheet by a sheet group, which is made anew
 * when the group changes, so the tests fetch it again after a change instead of keeping an old
 * pointer. Edits that must be undoable run inside Step, and Undo then reverts the last one.
 * Messages go to a recorder that supplies the answers, and drawing goes to a recording device, so
 * both can be compared as data.
 */
#include "model/o_schematicgroup.h"

#include "UI/Inspector/PropertySet.h"
#include "file_contents.h"
#include "geometry/contour.h"
#include "geometry/units.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_attribute.h"
#include "model/o_label.h"
#include "model/o_probe.h"
#include "model/o_rectangle.h"
#include "model/o_text.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"

#include "qt_print.h"
#include "recording_device.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace o_schematicgroup_test {

// Drawing units in a millimetre. One grid step of 2.54 mm is therefore 812800 units, and a width
// of 0.254 mm is 81280.
constexpr int32_t Mm = 320000;

using TestObjects::tDrawCall;
using TestObjects::tRecordingDevice;

// The inner block ends the writer's life before the text is returned, so whatever the writer still
// adds on destruction is part of the result.
QString WrittenXml(const oAny* object)
{
  QString text;
  {
    cXmlWriter writer(&text);
    object->WriteXml(writer);
  }
  return text;
}

// The directory macro has to expand to a string literal, because it is joined with the rest of the
// path at compile time.
QString GroupFixturePath(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name);
}

// Owns the loaded drawing. Pointers obtained through Schematic() or Group() are good only while
// this object lives, so the tests keep it in a local variable or a vector.
struct tGroupFileLoaded {
  std::unique_ptr<oDrawing> drawing;
  QString report;
  oSchematic* Schematic() const { return drawing ? drawing->GetSchematic() : nullptr; }
  // Returns null when the file was refused, when no group has the name, or when the object found
  // is not a schematic group. Callers can thus assert on the result alone.
  oSchematicGroup* Group(const char* name) const
  {
    oAny* group = Schematic() ? Schematic()->FindGroup(QLatin1String(name)) : nullptr;
    return group ? group->ToSchematicGroup() : nullptr;
  }
};

// A refused file gives a null drawing, while a file with mere warnings gives a drawing and a
// non-empty report. The tests tell the two cases apart by these two fields.
tGroupFileLoaded LoadGroupSchematic(const QString& text)
{
  tGroupFileLoaded loaded;
  loaded.drawing.reset(LoadDrawingFromXml(QStringLiteral("g.sch"), text, &loaded.report));
  return loaded;
}

// The two-sheet fixture with a <groups> list before the parts and the first plain
// object of each sheet given group references.
QString TwoSheetsWithGroups(const QString& groups, const QString& firstPlainRefs = QString())
{
  QString text = QString::fromUtf8(ReadFileBytes(GroupFixturePath("two_sheets.sch")));
  text.replace(QLatin1String("<parts>\n"), QStringLiteral("<groups>\n") + groups + QStringLiteral("</groups>\n<parts>\n"));
  // With no references given the objects stay as they are, instead of getting an empty grouprefs
  // attribute.
  if (!firstPlainRefs.isEmpty())
    text.replace(QLatin1String("layer=\"94\"/>"), QStringLiteral("layer=\"94\" grouprefs=\"%1\"/>").arg(firstPlainRefs));
  return text;
}

// A schematic of two sheets in a window with a 2.54 mm grid; messages are answered.
struct tGroupSchematic : TestSchematic::tSchematicDrawing {
  // Answers are queued here before the step that asks, and the texts shown are read back
  // afterwards. They pile up within a test, so a test that checks several messages clears them in
  // between.
  cMessageAnswers answers;

  explicit tGroupSchematic(int sheets = 2) : tSchematicDrawing(sheets)
  {
    // The boundary is rounded to this grid, so the expected coordinates in the boundary tests
    // follow from the 2.54 mm step and change with it.
    drawing.GetSettings().GetGridSnap().Set(unitMm, unitMm, 2.54, unitMm, unitMm, 0.254);
  }
  oSchematicGroup* Group(const QString& name, bool selectable = true)
  {
    auto* group = new oSchematicGroup;
    group->SetName(name);
    // Set before the group is added, so creation together with its selectable state is one undo
    // step.
    group->SetSelectable(selectable);
    Step([&] { Schematic()->Add(group); });
    return group;
  }
  // A rectangle on the Symbols layer of the sheet, corners in millimetres.
  oRectangle* Rect(int sheet, double x1, double y1, double x2, double y2)
  {
    auto* rectangle = new oRectangle;
    // The millimetres are scaled to units and the cast drops any fraction; a corner at 3 mm
    // becomes 960000.
    rectangle->Set(int32_t(x1 * Mm), int32_t(y1 * Mm), int32_t(x2 * Mm), int32_t(y2 * Mm), 94, cRotation());
    Step([&] { Sheet(sheet)->Add(rectangle); });
    return rectangle;
  }
  bool Join(oBaseGroup* group, oAny* object)
  {
    // Step takes a callable and its result is not used, so the answer of AddObject is carried out
    // through a captured variable.
    bool joined = false;
    Step([&] { joined = group->AddObject(object); });
    return joined;
  }
  bool Leave(oBaseGroup* group, oAny* object)
  {
    bool left = false;
    Step([&] { left = group->RemoveObject(object); });
    return left;
  }
  void Undo() { Log().Undo(false); }
  // Draws the sheet as it would appear and keeps just the calls that belong to group annotations:
  // lines on layer 97 and texts on layer 95. Everything else on the sheet is dropped, so the
  // rectangles on layer 94 do not disturb the counts. An empty result means that no group showed
  // itself.
  std::vector<tDrawCall> DrawSheet(int sheet = 1)
  {
    tRecordingDevice device;
    // With the identity transformation the recorded coordinates are drawing units and can be
    // compared with the group's own boundary.
    Sheet(sheet)->Draw(device, &drawing.GetSettings(), IdentityTransformation);
    // The boundary's sides and the title; the title's origin mark is left out.
    std::vector<tDrawCall> annotations;
    for (const tDrawCall& call : device.calls)
      if ((call.layer == 97 && call.kind == QLatin1String("Line")) || (call.layer == 95 && call.kind == QLatin1String("Text")))
        annotations.push_back(call);
    return annotations;
  }
};

} // namespace o_schematicgroup_test

using namespace o_schematicgroup_test;

// ---- The schematic_group element ----

TEST(SchematicGroupFile, WritesOnlyWhatDiffersFromTheDefaultsAndReadsItBack)
{
  tGroupSchematic s;
  oSchematicGroup* top = s.Group(QStringLiteral("TOP"), false);
  oSchematicGroup* group = s.Group(QStringLiteral("G1"));
  // A selectable group with nothing else set is written with its name alone, so selectable is the
  // default and appears in the file only as "no".
  EXPECT_EQ(WrittenXml(group), QStringLiteral("<schematic_group name=\"G1\"/>\n"));

  // From here each property is moved away from its default so that each one must show up in the
  // element. Widths and sizes are written in millimetres: 81280 units come out as 0.254.
  group->SetWidth(int32_t(0.254 * Mm));
  group->SetStyle(0);
  group->SetTitleSize(int32_t(2.54 * Mm));
  group->SetTitleFont(tfVector);
  group->SetShowAnnotations(false);
  group->SetSelectable(false);
  group->SetLayer(96);
  group->SetDescription(QStringLiteral("a<b"));
  auto* attribute = new oAttribute;
  attribute->Set(0, 0, int32_t(1.778 * Mm), 8, tfProportional, cRotation(), 96, adValue, QStringLiteral("ROLE"),
                 QStringLiteral("power"), 0);
  s.Step([&] { group->Add(attribute); });
  // Joining TOP adds the grouprefs attribute to G1. TOP was made non-selectable, so it may hold
  // G1, which has just given up being selectable.
  ASSERT_TRUE(s.Join(top, group));
  const QString written = WrittenXml(group);
  EXPECT_EQ(written.toStdString(),
            (QStringLiteral("<schematic_group name=\"G1\" width=\"0.254\" style=\"continuous\" titleSize=\"2.54\" "
                            "titleFont=\"vector\" showAnnotations=\"no\" selectable=\"no\" layer=\"96\" grouprefs=\"TOP\">\n"
                            "<description>a&lt;b</description>\n") +
             WrittenXml(attribute) + QStringLiteral("</schematic_group>\n"))
              .toStdString());

  // Both elements go into the file, because G1 refers to TOP by name and the reference can be
  // bound only if TOP is there.
  const tGroupFileLoaded loaded = LoadGroupSchematic(TwoSheetsWithGroups(WrittenXml(top) + written));
  ASSERT_TRUE(loaded.Schematic()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report, QString());
  oSchematicGroup* read = loaded.Group("G1");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetDescription(), QStringLiteral("a<b"));
  EXPECT_TRUE(read->IsInGroup(loaded.Group("TOP")));
  ASSERT_TRUE(read->FindAttribute(QStringLiteral("ROLE"), false));
  EXPECT_EQ(read->FindAttribute(QStringLiteral("ROLE"), false)->GetOwnValue(), QStringLiteral("power"));
  // Writing the loaded group again must give the same text, which covers the properties that are
  // not compared one by one above.
  EXPECT_EQ(WrittenXml(read), written);
}

TEST(SchematicGroupFile, BadValuesWarnAndKeepTheDefaults)
{
  // Each case pairs an element with one warning that the report must contain. The report may hold
  // more than that: the element with the unknown colour also has a bad selectable value and an
  // unknown child, yet only the colour is looked for.
  const struct {
    const char* element;
    const char* warning;
  } cases[] = {
    {"<schematic_group name=\"G1\" layer=\"5\"/>\n", "invalid value '5' for attribute 'layer' in tag <schematic_group>"},
    {"<schematic_group name=\"G1\" width=\"250\"/>\n", "invalid value '250' for attribute 'width' in tag <schematic_group>"},
    {"<schematic_group name=\"G1\" titleSize=\"-1\"/>\n",
     "invalid value '-1' for attribute 'titleSize' in tag <schematic_group>"},
    {"<schematic_group name=\"G1\" style=\"dotted\"/>\n",
     "invalid value 'dotted' for attribute 'style' in tag <schematic_group>"},
    {"<schematic_group name=\"G1\" titleFont=\"serif\"/>\n",
     "invalid value 'serif' for attribute 'titleFont' in tag <schematic_group>"},
    {"<schematic_group name=\"G1\" selectable=\"maybe\" colour=\"red\">\n<gadget/>\n</schematic_group>\n",
     "unknown attribute 'colour' in tag <schematic_group>"},
    {"<schematic_group name=\"G1\">\n<gadget/>\n</schematic_group>\n", "skipped unexpected tag <gadget>"},
  };
  for (const auto& c : cases) {
    const tGroupFileLoaded loaded = LoadGroupSchematic(TwoSheetsWithGroups(QLatin1String(c.element)));
    // A bad value is no reason to refuse the file, unlike a missing name; the group must still be
    // there.
    ASSERT_TRUE(loaded.Group("G1")) << c.element << loaded.report.toStdString();
    EXPECT_TRUE(loaded.report.contains(QLatin1String(c.warning))) << c.element << loaded.report.toStdString();
    // The group is written back with its name alone, which shows that the bad value was dropped
    // and the default kept. A selectable value of "maybe", for example, leaves the group
    // selectable.
    EXPECT_EQ(WrittenXml(loaded.Group("G1")), QStringLiteral("<schematic_group name=\"G1\"/>\n")) << c.element;
  }
}

TEST(SchematicGroupFile, AGroupWithoutANameRefusesTheFile)
{
  // A missing name and an empty one are treated alike. The second element also has a valid width,
  // which does not save it.
  for (const char* element : {"<schematic_group/>\n", "<schematic_group width=\"1\" name=\"\"/>\n"}) {
    const tGroupFileLoaded loaded = LoadGroupSchematic(TwoSheetsWithGroups(QLatin1String(element)));
    EXPECT_EQ(loaded.drawing, nullptr) << element;
    EXPECT_TRUE(loaded.report.contains(QLatin1String("invalid/missing attribute 'name' in tag <schematic_group>")))
      << loaded.report.toStdString();
  }
}

TEST(SchematicGroupFile, TheFixtureWithTwoGroupsRoundTripsByteForByte)
{
  const QByteArray fixture = ReadFileBytes(GroupFixturePath("groups.sch"));
  const tGroupFileLoaded loaded = LoadGroupSchematic(QString::fromUtf8(fixture));
  ASSERT_TRUE(loaded.Schematic()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report, QString());
  oSchematicGroup* power = loaded.Group("POWER");
  oSchematicGroup* notes = loaded.Group("NOTES");
  ASSERT_TRUE(power && notes);
  // The members were bound after reading; the selectable group stands on its sheet.
  EXPECT_EQ(power->GetMembers().size(), 3);
  // POWER is selectable and has members, so it has a sheet group on sheet 1. NOTES has none,
  // although it contains POWER.
  ASSERT_TRUE(power->GetSheetGroup());
  EXPECT_EQ(power->GetSheetGroup()->Parent(), loaded.Schematic()->GetSheet(1));
  EXPECT_EQ(loaded.Schematic()->GetSheet(1)->FindSheetGroup(QStringLiteral("POWER")), power->GetSheetGroup());
  EXPECT_FALSE(notes->GetSheetGroup());
  EXPECT_TRUE(notes->Contains(power));
  // Loading keeps the attributes as they were written.
  ASSERT_TRUE(notes->FindAttribute(QStringLiteral("NAME"), false));
  // The whole file is compared as bytes, so order, spacing and number format count as much as the
  // content.
  EXPECT_EQ(loaded.drawing->WriteString().toUtf8(), fixture);
}

TEST(SchematicGroupFile, ASelectableGroupReadOverTwoSheetsStandsOnTheFirst)
{
  // OUTER holds the wire of sheet 1 and INNER, whose wires lie on sheet 2; the rules
  // refuse such a group when it is made, but a file can hold one. INNER's wires come
  // last, so OUTER's sheet group is made once its objects lie on both sheets.
  const auto text = [](bool outer) {
    QString wires;
    // The four wires lie at y = 20, 22.54, 25.08 and 27.62 mm, all marked as members of INNER.
    for (int i = 0; i < 4; ++i)
      wires += QStringLiteral("<wire x1=\"20\" y1=\"%1\" x2=\"25\" y2=\"%1\" width=\"0.1524\" layer=\"94\" "
                              "grouprefs=\"INNER\"/>\n")
                 .arg(20 + 2.54 * i);
    QString result = outer ? TwoSheetsWithGroups(QStringLiteral("<schematic_group name=\"OUTER\"/>\n"
                                                                "<schematic_group name=\"INNER\" grouprefs=\"OUTER\"/>\n"),
                                                 QStringLiteral("OUTER"))
                           : TwoSheetsWithGroups(QStringLiteral("<schematic_group name=\"INNER\"/>\n"));
    // The wires are put in by text replacement, which acts on each match. One match is required,
    // or they would land on more than one sheet and the member count of four would be wrong.
    EXPECT_EQ(result.count(QLatin1String("<plain>\n</plain>")), 1);
    return result.replace(QLatin1String("<plain>\n</plain>"), QStringLiteral("<plain>\n") + wires + QStringLiteral("</plain>"));
  };
  // INNER loaded without OUTER gives the box that sheet 2 should have. The loads with OUTER are
  // measured against it.
  const tGroupFileLoaded alone = LoadGroupSchematic(text(false));
  ASSERT_TRUE(alone.Schematic()) << alone.report.toStdString();
  const cBox sheetBox = alone.Schematic()->GetSheet(2)->GetBoundingBox();

  // Each load puts the objects at other addresses, which is what the order of a set
  // of them follows; every load must agree.
  std::vector<tGroupFileLoaded> loads;
  for (int load = 0; load < 8; ++load) {
    // The loads stay in the vector, so their memory remains taken and the next load gets other
    // addresses. Freeing each one first could hand the same addresses out again and hide a result
    // that depends on them.
    loads.push_back(LoadGroupSchematic(text(true)));
    // The reference is used within this round only, because the next push_back may move the
    // elements.
    const tGroupFileLoaded& loaded = loads.back();
    ASSERT_TRUE(loaded.Schematic()) << loaded.report.toStdString();
    EXPECT_EQ(loaded.report, QString());
    oSchematicGroup* outer = loaded.Group("OUTER");
    oSchematicGroup* inner = loaded.Group("INNER");
    ASSERT_TRUE(outer && inner);
    EXPECT_TRUE(outer->IsSelectable());
    EXPECT_TRUE(outer->Contains(inner));
    EXPECT_EQ(inner->GetMembers().size(), 4);
    oSheet* first = loaded.Schematic()->GetSheet(1);
    oSheet* second = loaded.Schematic()->GetSheet(2);
    // OUTER has objects on both sheets, directly on the first and through INNER on the second. The
    // choice must fall on the first each time.
    EXPECT_EQ(outer->GetSheet(), first) << "load " << load;
    ASSERT_TRUE(outer->GetSheetGroup());
    EXPECT_EQ(outer->GetSheetGroup()->Parent(), first) << "load " << load;
    ASSERT_TRUE(inner->GetSheetGroup());
    EXPECT_EQ(inner->GetSheetGroup()->Parent(), second);
    // The second sheet's box takes in what lies on it, not the boundary of a group
    // that stands on the first.
    EXPECT_EQ(second->GetBoundingBox(), sheetBox) << "load " << load;
  }
}

// A probe hangs below a segment of a net rather than directly on a sheet, so its group reference
// has to be written and bound at that depth as well.
TEST(SchematicGroupFile, AProbeKeepsItsGroupThroughARoundTrip)
{
  tGroupSchematic s;
  oNet* net = s.AddNet(QStringLiteral("VCC"));
  oSegment* segment = net->GetChildren().First()->ToSegment();
  auto* probe = new oProbe(oProbe::ptVoltage, segment);
  probe->Set(Mm, Mm, int32_t(1.778 * Mm), 8, tfProportional, cRotation(), 89);
  s.Step([&] { segment->Add(probe); });
  oSchematicGroup* group = s.Group(QStringLiteral("PROBES"), false);
  ASSERT_TRUE(s.Join(group, probe));

  const tGroupFileLoaded loaded = LoadGroupSchematic(s.drawing.WriteString());
  ASSERT_TRUE(loaded.Schematic()) << loaded.report.toStdString();
  oSchematicGroup* read = loaded.Group("PROBES");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->GetMembers().size(), 1);
  // The set holds one member, as asserted just before, so its first element is the probe whatever
  // the order.
  oAny* member = *read->GetMembers().begin();
  EXPECT_TRUE(member->ToProbe());
  EXPECT_TRUE(member->IsInGroup(read));
  EXPECT_EQ(loaded.drawing->WriteString(), s.drawing.WriteString());
}

// ---- Membership and the selectable rules ----

TEST(SchematicGroupRules, SelectableNeedsOneSheetAndSelectableSubGroups)
{
  tGroupSchematic s;
  // Made non-selectable on purpose: such a group takes objects from two sheets without a question.
  // The conflict shows only when it is to become selectable.
  oSchematicGroup* spread = s.Group(QStringLiteral("SPREAD"), false);
  ASSERT_TRUE(s.Join(spread, s.Rect(1, 1, 1, 3, 2)));
  ASSERT_TRUE(s.Join(spread, s.Rect(2, 1, 1, 3, 2)));
  s.Step([&] { EXPECT_FALSE(spread->ChangeGroupSelectable(true)); });
  EXPECT_FALSE(spread->IsSelectable());
  EXPECT_EQ(s.answers.Texts(),
            QStringList{QStringLiteral("Cannot check Selectable property: A selectable group may not contain objects on "
                                       "multiple sheets.")});

  s.answers.Clear();
  // The second argument asks for the verdict without a message. The answers were cleared first, so
  // an empty list proves that nothing was shown.
  EXPECT_FALSE(spread->CheckSelectableChange(true, true));
  EXPECT_TRUE(s.answers.Texts().isEmpty()) << "a quiet refusal shows nothing";
  oSchematicGroup* outer = s.Group(QStringLiteral("OUTER"), false);
  oSchematicGroup* plain = s.Group(QStringLiteral("PLAIN"), false);
  ASSERT_TRUE(s.Join(plain, s.Rect(1, 6, 6, 7, 7)));
  ASSERT_TRUE(s.Join(outer, plain));
  // PLAIN lies wholly on sheet 1, so the sheet rule is met and the refusal comes from the
  // sub-group that is not selectable.
  s.Step([&] { EXPECT_FALSE(outer->ChangeGroupSelectable(true)); });
  EXPECT_EQ(s.answers.Texts(), QStringList{QStringLiteral("Cannot check Selectable property: All sub-groups of a "
                                                          "selectable group must also be selectable.")});

  // A selectable group of selectable groups: the inner one cannot give it up.
  s.answers.Clear();
  oSchematicGroup* top = s.Group(QStringLiteral("TOP"));
  oSchematicGroup* inner = s.Group(QStringLiteral("INNER"));
  ASSERT_TRUE(s.Join(inner, s.Rect(1, 4, 4, 5, 5)));
  ASSERT_TRUE(s.Join(top, inner));
  // Giving up selectable is refused here because of the parent: TOP is selectable and would be
  // left with a sub-group that is not.
  s.Step([&] { EXPECT_FALSE(inner->ChangeGroupSelectable(false)); });
  EXPECT_TRUE(inner->IsSelectable());
  EXPECT_EQ(s.answers.Texts(), QStringList{QStringLiteral("Cannot uncheck Selectable property: All sub-groups of a "
                                                          "selectable group must also be selectable.")});
  // The top group may, and its sheet group goes with it.
  ASSERT_TRUE(top->GetSheetGroup());
  s.Step([&] { EXPECT_TRUE(top->ChangeGroupSelectable(false)); });
  EXPECT_FALSE(top->GetSheetGroup());
  EXPECT_TRUE(inner->GetSheetGroup());
}

TEST(SchematicGroupRules, AnObjectOfAnotherSheetAsksToGiveUpSelectable)
{
  // Each answer gets a fresh schematic, since Yes changes the group for good. Yes lets the object
  // in and costs the group its selectable state and sheet group; No keeps the group as it was and
  // leaves the object out.
  for (int answer : {mbYes, mbNo}) {
    tGroupSchematic s;
    oSchematicGroup* group = s.Group(QStringLiteral("G1"));
    ASSERT_TRUE(s.Join(group, s.Rect(1, 1, 1, 3, 2)));
    oRectangle* other = s.Rect(2, 1, 1, 3, 2);
    s.answers.Answer(answer);
    EXPECT_EQ(s.Join(group, other), answer == mbYes);
    EXPECT_EQ(s.answers.Texts(), QStringList{QStringLiteral("Cannot add objects from multiple sheets to selectable "
                                                            "group. Uncheck selectable property of G1?")});
    EXPECT_EQ(group->Contains(other), answer == mbYes);
    EXPECT_EQ(other->IsInGroup(group), answer == mbYes);
    EXPECT_EQ(group->IsSelectable(), answer == mbNo);
    EXPECT_EQ(group->GetSheetGroup() != nullptr, answer == mbNo);
    EXPECT_EQ(s.Sheet(1)->GetSheetGroups().Count(), answer == mbNo ? 1 : 0);
    // Holds for both answers: after Yes the group is no longer selectable, and after No it must
    // still refuse an object of sheet 2. The second argument keeps the check quiet.
    EXPECT_FALSE(group->CanAddToSelectableGroup(s.Rect(2, 4, 4, 5, 5), true) && group->IsSelectable());
  }
}

TEST(SchematicGroupRules, TheFirstMemberMakesTheSheetGroupAndTheLastTakesItAlong)
{
  tGroupSchematic s;
  oSchematicGroup* group = s.Group(QStringLiteral("G1"));
  EXPECT_FALSE(group->GetSheetGroup());
  // The members lie on sheet 2, so the checks show that the sheet group goes to the sheet of its
  // members and not simply to the first one.
  oRectangle* first = s.Rect(2, 1, 1, 3, 2);
  oRectangle* second = s.Rect(2, 4, 1, 6, 2);
  ASSERT_TRUE(s.Join(group, first));
  oSheetGroup* sheetGroup = group->GetSheetGroup();
  ASSERT_TRUE(sheetGroup);
  EXPECT_EQ(sheetGroup->Parent(), s.Sheet(2));
  EXPECT_EQ(sheetGroup->GetName(), QStringLiteral("G1"));
  EXPECT_EQ(sheetGroup->GetInfoText(), QStringLiteral("Schematic Group: G1"));
  EXPECT_EQ(sheetGroup->GetTypeName(), QStringLiteral("SchematicGroup"));
  ASSERT_TRUE(s.Join(group, second));
  EXPECT_EQ(s.Sheet(2)->GetSheetGroups().Count(), 1);

  // The sheet group stays while one member is left and goes with the second, so the two removals
  // are separate steps.
  ASSERT_TRUE(s.Leave(group, first));
  EXPECT_TRUE(group->GetSheetGroup());
  ASSERT_TRUE(s.Leave(group, second));
  EXPECT_FALSE(group->GetSheetGroup());
  EXPECT_EQ(s.Sheet(2)->GetSheetGroups().Count(), 0);
  // Reverts just the last step, the removal of the second rectangle. The membership must return on
  // both sides, in the group's set and in the object's reference, and the sheet group with it.
  s.Undo();
  EXPECT_TRUE(group->Contains(second));
  EXPECT_TRUE(second->IsInGroup(group));
  ASSERT_TRUE(group->GetSheetGroup());
  EXPECT_EQ(group->GetSheetGroup()->Parent(), s.Sheet(2));
  EXPECT_EQ(s.Sheet(2)->GetSheetGroups().Count(), 1);

  // A deleted member leaves at the end of the step; undo brings both back.
  s.Step([&] { s.Sheet(2)->DeleteChild(second, 1, false); });
  EXPECT_FALSE(group->GetSheetGroup());
  s.Undo();
  EXPECT_TRUE(group->Contains(second));
  EXPECT_TRUE(group->GetSheetGroup());
}

TEST(SchematicGroupRules, AnEmptySelectableGroupIsAChildOfTheSheet)
{
  tGroupSchematic s(1);
  oSchematicGroup* empty = s.Group(QStringLiteral("EMPTY"));
  oSchematicGroup* hidden = s.Group(QStringLiteral("HIDDEN"), false);
  // Walks the sheet's child lists one after the other, so the result tells whether an object is
  // reached as a child of the sheet, and how often.
  const auto children = [&s] {
    std::vector<oAny*> objects;
    for (cObjectList* list : s.Sheet()->GetChildLists())
      for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
        objects.push_back(object);
    return objects;
  };
  const auto selectable = [&s] {
    std::vector<oAny*> objects;
    s.Schematic()->GetAllSelectableObjects(objects);
    return objects;
  };
  const auto holds = [](const std::vector<oAny*>& objects, const oAny* object) {
    // Counting instead of searching also catches a group that is reported twice, once by the sheet
    // and once through its sheet group.
    return std::count(objects.begin(), objects.end(), object);
  };
  EXPECT_EQ(holds(children(), empty), 1);
  EXPECT_EQ(holds(selectable(), empty), 1);
  EXPECT_EQ(holds(children(), hidden), 0);
  EXPECT_EQ(holds(selectable(), hidden), 0);

  // With a member the group is reached through its sheet group; once the member is
  // gone, through the sheet again.
  oRectangle* member = s.Rect(1, 1, 1, 3, 2);
  ASSERT_TRUE(s.Join(empty, member));
  // The two views part here: the group leaves the sheet's child lists once a sheet group stands
  // for it, yet it must still appear exactly once among the selectable objects.
  EXPECT_EQ(holds(children(), empty), 0);
  EXPECT_EQ(holds(selectable(), empty), 1);
  s.Step([&] { s.Sheet()->DeleteChild(member, 1, false); });
  EXPECT_FALSE(empty->GetSheetGroup());
  EXPECT_EQ(holds(children(), empty), 1);
  EXPECT_EQ(holds(selectable(), empty), 1);
  EXPECT_EQ(empty->Parent(), s.Schematic()) << "the sheet only lends it";
}

TEST(SchematicGroupRules, SheetGroupsStandForTheirGroups)
{
  tGroupSchematic s;
  oSchematicGroup* inner = s.Group(QStringLiteral("INNER"));
  oSchematicGroup* outer = s.Group(QStringLiteral("OUTER"));
  ASSERT_TRUE(s.Join(inner, s.Rect(1, 1, 1, 3, 2)));
  ASSERT_TRUE(inner->GetSheetGroup());
  // The sheet group is handed over, but the group behind it is what becomes the member, as the
  // checks below show.
  ASSERT_TRUE(s.Join(outer, inner->GetSheetGroup()));
  // Every change of a group makes its sheet group anew.
  oAny* standIn = inner->GetSheetGroup();
  ASSERT_TRUE(standIn);
  EXPECT_TRUE(outer->Contains(inner));
  EXPECT_TRUE(outer->Contains(standIn));
  EXPECT_TRUE(inner->IsInGroup(outer));
  // Contains looks through a sheet group to its group, while IsInGroup on the sheet group itself
  // does not. Membership is kept on the group.
  EXPECT_FALSE(standIn->IsInGroup(outer));
  EXPECT_TRUE(outer->GetSheetGroup()) << "the first member made the outer group's sheet group";
  oAny* resolved = standIn;
  // The pointer is replaced in place and true is returned when there was a sheet group to resolve.
  // A second call on the same pointer finds the group itself, changes nothing and returns false.
  EXPECT_TRUE(ResolveSheetGroup(resolved));
  EXPECT_EQ(resolved, inner);
  EXPECT_FALSE(ResolveSheetGroup(resolved));
  EXPECT_FALSE(s.Join(inner, inner->GetSheetGroup())) << "a group never joins itself";

  // Selecting the sheet group selects the group.
  s.drawing.SelectObjects({inner->GetSheetGroup()});
  EXPECT_TRUE(s.drawing.IsObjectSelected(inner));
  EXPECT_TRUE(inner->IsSelected());
  EXPECT_TRUE(inner->GetSheetGroup()->HasFlags(ofSelected)) << "the sheet group carries the group's marks";

  // A sheet group of a name already on the sheet replaces the old one.
  auto* twin = new oSheetGroup(s.Sheet(1), inner);
  s.Sheet(1)->Insert(twin);
  EXPECT_EQ(s.Sheet(1)->FindSheetGroup(QStringLiteral("INNER")), twin);
  // The group has lost its link along with the old sheet group; the twin is on the sheet but is
  // not taken up as the group's own.
  EXPECT_FALSE(inner->GetSheetGroup());
  // The twin took the place of the old sheet group of INNER, so with that of OUTER there are still
  // two.
  EXPECT_EQ(s.Sheet(1)->GetSheetGroups().Count(), 2);
}

TEST(SchematicGroupRules, ANameFindsTheSheetGroupOfASelectableGroupOnItsSheetOnly)
{
  tGroupSchematic s;
  oSchematicGroup* group = s.Group(QStringLiteral("G1"));
  ASSERT_TRUE(s.Join(group, s.Rect(2, 1, 1, 3, 2)));
  QString message;
  // On the group's own sheet the name gives the sheet group and no message. On the other sheet the
  // same name gives null with a message, although the group exists in the schematic.
  EXPECT_EQ(s.Sheet(2)->FindObjectByName(QStringLiteral("G1"), message), group->GetSheetGroup());
  EXPECT_EQ(message, QString());
  EXPECT_EQ(s.Sheet(1)->FindObjectByName(QStringLiteral("G1"), message), nullptr);
  EXPECT_EQ(message, QStringLiteral("Non-selectable group: G1"));
}

TEST(SchematicGroupRules, PaintRollerRefusesATakenNameAndAppliesTheRest)
{
  tGroupSchematic s;
  oSchematicGroup* source = s.Group(QStringLiteral("G2"));
  oSchematicGroup* target = s.Group(QStringLiteral("G1"));
  source->SetWidth(int32_t(0.254 * Mm));
  source->SetStyle(0);
  PrimitiveAttributeValues record;
  source->GetProperties(record);
  EXPECT_TRUE(record.present.Contains(pkWidth));
  // The result is false because of the name clash, yet width and style are taken over. A caller
  // must not read false as "nothing changed".
  s.Step([&] { EXPECT_FALSE(target->ApplyPaintRoller(record)); });
  EXPECT_EQ(s.answers.Texts(), QStringList{QStringLiteral("Group name 'G2' already exists!")});
  EXPECT_EQ(target->GetName(), QStringLiteral("G1"));
  EXPECT_EQ(target->GetWidth(), int32_t(0.254 * Mm));
  EXPECT_EQ(target->GetStyle(), 0);

  PrimitiveAttributeValues own;
  target->GetProperties(own);
  // The group's own name is in this record. It must not count as taken, so the call succeeds and
  // the list of messages does not grow.
  s.Step([&] { EXPECT_TRUE(target->ApplyPaintRoller(own)); }) ;
  EXPECT_EQ(s.answers.Texts().size(), 1) << "its own name is no clash";

  // A group that is not selectable shows no boundary properties, whatever was asked
  // before.
  oSchematicGroup* plain = s.Group(QStringLiteral("G3"), false);
  // The selectable group is asked first and the plain one after it, so an answer kept from the
  // first would show up in the second.
  EXPECT_TRUE(target->GetSupportedProperties().Contains(pkRotation));
  EXPECT_FALSE(plain->GetSupportedProperties().Contains(pkRotation));
  EXPECT_FALSE(plain->GetSupportedProperties().Contains(pkMirror));
  EXPECT_FALSE(plain->CanChangeProperty(pkWidth));
  EXPECT_TRUE(plain->CanChangeProperty(pkName));
}

TEST(SchematicGroupRules, NameIsTheGroupsEvenWhenAnAttributeHasIt)
{
  tGroupSchematic s;
  oSchematicGroup* group = s.Group(QStringLiteral("G1"));
  // An attribute called NAME is allowed beside the real name. ROLE is added the same way to show
  // that an ordinary attribute does answer.
  for (const char* name : {"NAME", "ROLE"}) {
    auto* attribute = new oAttribute;
    attribute->Set(0, 0, Mm, 8, tfProportional, cRotation(), 97, adValue, QLatin1String(name), QStringLiteral("x"), 0);
    s.Step([&] { group->Add(attribute); });
  }
  int mode = 1;
  // The group's name comes before the attribute of that name, so the result is G1 and not x.
  EXPECT_EQ(group->GetTextVariable(QStringLiteral("NAME"), &mode, false), QStringLiteral("G1"));
  EXPECT_EQ(group->GetTextVariable(QStringLiteral("ROLE"), &mode, false), QStringLiteral("x"));
  EXPECT_EQ(group->GetTextVariable(QStringLiteral("SHEETS"), &mode, false), QString()) << "the schematic's answer";
  EXPECT_FALSE(group->FindAttribute(QStringLiteral("NAME"), true)) << "a reserved name finds nothing";
  // With the flag off the reserved name is not filtered and the attribute is found. The file test
  // relies on this to see what was loaded.
  EXPECT_TRUE(group->FindAttribute(QStringLiteral("NAME"), false));
}

// ---- Boundary, title, drawing and picking ----

TEST(SchematicGroupBoundary, GrowsByAGridStepRoundedUpAndCarriesTheTitleAboveIt)
{
  tGroupSchematic s;
  ASSERT_EQ(s.drawing.GetSettings().GetGridSnap().GetStep(0), 2.54 * Mm);
  oSchematicGroup* group = s.Group(QStringLiteral("G1"));
  EXPECT_TRUE(group->ComputeBoundary().IsEmpty()) << "a group without members has no boundary";
  ASSERT_TRUE(s.Join(group, s.Rect(1, 1, 1, 3, 2)));
  // The rectangle spans 1 to 3 by 1 to 2 mm. One grid step more on each side gives -1.54 to 5.54
  // by -1.54 to 4.54, and rounding up to the 2.54 mm grid gives 0 to 7.62 by 0 to 5.08. Rounding
  // up moves the left and lower sides inwards, here from -1.54 to 0.
  EXPECT_EQ(group->ComputeBoundary(), cBox(0, 0, int32_t(7.62 * Mm), int32_t(5.08 * Mm)));
  tPoint corners[4];
  group->GetCorners(corners);
  // The corners start at the top right, and the one opposite, index 2, is at the bottom left.
  EXPECT_EQ(corners[0], tPoint(int32_t(7.62 * Mm), int32_t(5.08 * Mm)));
  EXPECT_EQ(corners[2], tPoint(0, 0));

  const std::unique_ptr<oText> title = group->MakeTitleText(group->ComputeBoundary());
  EXPECT_EQ(title->GetText(), QStringLiteral("G1"));
  int32_t x = 0, y = 0;
  title->GetCenter(x, y);
  // The title is centred on the box at 7.62 / 2 = 3.81 mm and stands half a grid step above it, at
  // 5.08 + 1.27 = 6.35 mm.
  EXPECT_EQ(tPoint(x, y), tPoint(int32_t(3.81 * Mm), int32_t(6.35 * Mm)));
  EXPECT_EQ(title->GetAlignment(), 1) << "bottom-center";
  EXPECT_EQ(title->GetLayer(), 95);
  EXPECT_EQ(group->GetTitleAnchor(), tPoint(x, y)) << "a selectable group keeps where its title went";

  // The box holds the line and, once placed, the title, rounded up to the grid.
  const cBox box = group->GetBoundingBox();
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.bottom, 0);
  // Larger than the boundary of 7.62 by 5.08 mm, because the title was placed by MakeTitleText
  // before. The order matters: without a placed title there would be the line alone to measure.
  EXPECT_EQ(box.right, int32_t(10.16 * Mm));
  EXPECT_EQ(box.top, int32_t(10.16 * Mm));
  EXPECT_EQ(group->GetTitleAnchor(), tPoint(x, y)) << "asking for the box leaves the title where it is";
  EXPECT_TRUE(group->AreAnnotationsShown());
  // Starting from 1 instead of 0 makes it visible whether GetCenter wrote to the variables. The
  // check for the plain group further down depends on the same trick.
  int32_t cx = 1, cy = 1;
  group->GetCenter(cx, cy);
  EXPECT_EQ(tPoint(cx, cy), group->GetTitleAnchor());

  // A label counts with its own box, not with the wiring it names.
  oNet* net = s.AddNet(QStringLiteral("LONG"));
  oSegment* segment = net->GetChildren().First()->ToSegment();
  // The net's wire is stretched to 100 mm, so that the label's bounding box, which takes in the
  // wiring, passes 90 mm while the group around the label must stay below 20 mm.
  segment->GetChildren().First()->ToWire()->Set(0, 0, 100 * Mm, 0, 48768, 91, 0);
  auto* label = new oLabel;
  label->Set(Mm, Mm, int32_t(1.778 * Mm), 8, tfProportional, cRotation(), 95, 0);
  s.Step([&] { segment->Add(label); });
  oSchematicGroup* labels = s.Group(QStringLiteral("LABELS"));
  ASSERT_TRUE(s.Join(labels, label));
  EXPECT_GT(label->GetBoundingBox().right, 90 * Mm);
  EXPECT_LT(labels->ComputeBoundary().right, 20 * Mm);

  oSchematicGroup* plain = s.Group(QStringLiteral("G2"), false);
  ASSERT_TRUE(s.Join(plain, s.Rect(1, 1, 1, 3, 2)));
  cx = 1, cy = 1;
  plain->GetCenter(cx, cy);
  EXPECT_EQ(tPoint(cx, cy), tPoint(1, 1)) << "a group that is not selectable leaves the point";
  EXPECT_FALSE(plain->AreAnnotationsShown());
}

TEST(SchematicGroupBoundary, DrawsFourSidesAndTheTitleWithinTheModesRules)
{
  tGroupSchematic s;
  oSchematicGroup* group = s.Group(QStringLiteral("G1"));
  ASSERT_TRUE(s.Join(group, s.Rect(1, 1, 1, 3, 2)));
  const int32_t right = int32_t(7.62 * Mm), top = int32_t(5.08 * Mm);

  // Selected: doubled width, continuous line even though the group's style dashes.
  s.drawing.SelectObjects({group->GetSheetGroup()});
  std::vector<tDrawCall> calls = s.DrawSheet();
  // Four sides in one line each, and the title last. A dashed side would be split into several
  // calls, so the count also shows that the line is continuous.
  ASSERT_EQ(calls.size(), 5u);
  // The sides run counter-clockwise from the lower right corner, each starting where the one
  // before it ended.
  const tPoint ends[4][2] = {{{right, 0}, {right, top}}, {{right, top}, {0, top}}, {{0, top}, {0, 0}}, {{0, 0}, {right, 0}}};
  for (int side = 0; side < 4; ++side) {
    EXPECT_EQ(calls[side].kind, QStringLiteral("Line")) << side;
    EXPECT_EQ(tPoint(calls[side].x, calls[side].y), ends[side][0]) << side;
    EXPECT_EQ(tPoint(calls[side].a, calls[side].b), ends[side][1]) << side;
    // For a line the device keeps its end point in a and b and its width in ratio. Selection
    // doubles the width.
    EXPECT_EQ(calls[side].ratio, 2 * oSchematicGroup::DefaultWidth) << side;
    EXPECT_EQ(calls[side].layer, 97);
  }
  EXPECT_EQ(calls[4].kind, QStringLiteral("Text"));
  EXPECT_EQ(calls[4].text, QStringLiteral("G1"));
  EXPECT_EQ(tPoint(calls[4].x, calls[4].y), tPoint(int32_t(3.81 * Mm), int32_t(6.35 * Mm)));

  // Not selected: the short dashes of the group's own width.
  s.drawing.ClearSelection();
  calls = s.DrawSheet();
  // The dashes break each side into pieces, so there are more calls than with the four plain
  // sides.
  ASSERT_GT(calls.size(), 5u);
  EXPECT_EQ(calls.front().ratio, oSchematicGroup::DefaultWidth);

  // Mode 2: only a hovered or selected group shows and can be picked.
  s.window.SetGroupAnnotationMode(2);
  EXPECT_TRUE(s.DrawSheet().empty());
  cPickList picks;
  // The point lies on the left side of the boundary, where a pick would find the group if it were
  // shown. Mode 2 hides it, and what is hidden must not be picked.
  picks.Run(0, Mm, s.Sheet(1), nullptr, 192, pkSelf, 10 * Mm, 10 * Mm);
  for (oAny* picked : picks.GetObjects())
    EXPECT_FALSE(picked->ToSheetGroup());
  // The mark is set by hand here, which keeps the test apart from the tracking of the pointer. It
  // is removed again before the selection is tried, so each condition is proved alone.
  group->SetHovered(true);
  EXPECT_FALSE(s.DrawSheet().empty());
  group->SetHovered(false);
  s.drawing.SelectObjects({group});
  EXPECT_FALSE(s.DrawSheet().empty());

  // Mode 0, the group's own switch, a hidden layer and a drawing outside a project draw
  // nothing.
  s.window.SetGroupAnnotationMode(0);
  EXPECT_TRUE(s.DrawSheet().empty());
  s.window.SetGroupAnnotationMode(1);
  group->SetShowAnnotations(false);
  EXPECT_TRUE(s.DrawSheet().empty());
  group->SetShowAnnotations(true);
  // Without an owner the drawing shows no annotations. The owner is put back before the last
  // check, where the group must reappear; this ties the blank result to the owner and to nothing
  // else.
  s.drawing.SetOwner(nullptr);
  EXPECT_TRUE(s.DrawSheet().empty());
  s.drawing.SetOwner(&s.recorder);
  EXPECT_FALSE(s.DrawSheet().empty());
}

TEST(SchematicGroupBoundary, APickOnTheBoundaryFindsTheSheetGroup)
{
  tGroupSchematic s;
  oSchematicGroup* group = s.Group(QStringLiteral("G1"));
  ASSERT_TRUE(s.Join(group, s.Rect(1, 1, 1, 3, 2)));
  // Drawing places the title, and the pick at the title further down needs its anchor to be known.
  s.DrawSheet();
  cPickList picks;
  // The point (0, 2.54) mm lies on the left side, which runs from (0, 5.08) to (0, 0). Nothing
  // else is there: the rectangle starts at 1 mm, and the sheet group is the one candidate with the
  // value 0.
  ASSERT_TRUE(picks.Run(0, int32_t(2.54 * Mm), s.Sheet(1), nullptr, 192, pkSelf, Mm, Mm));
  ASSERT_EQ(picks.GetCandidates().size(), 1u);
  EXPECT_EQ(picks.GetCandidates().begin()->first, 0);
  EXPECT_EQ(picks.GetCurrent(), group->GetSheetGroup());
  oAny* picked = picks.GetCurrent();
  EXPECT_TRUE(ResolveSheetGroup(picked));
  // The pick yields the sheet group, so code that wants to change the group has to resolve it
  // first.
  EXPECT_EQ(picked, group);
  // The title anchor counts as well.
  ASSERT_TRUE(picks.Run(int32_t(3.81 * Mm), int32_t(6.35 * Mm), s.Sheet(1), nullptr, 192, pkSelf, Mm, Mm));
  EXPECT_EQ(picks.GetCandidates().begin()->first, 0);
}

TEST(SchematicGroupBoundary, AParentIsDrawnAfterItsSubGroupAroundItsTitle)
{
  // A shown sub-group makes its parent wait until the inner title has its place, since the outer
  // boundary has to enclose it. A sub-group without annotations places no title, so waiting for it
  // would keep the parent from being drawn.
  for (bool innerShown : {true, false}) {
    tGroupSchematic s;
    oSchematicGroup* outer = s.Group(QStringLiteral("OUTER"));
    oSchematicGroup* inner = s.Group(QStringLiteral("INNER"));
    ASSERT_TRUE(s.Join(inner, s.Rect(1, 1, 1, 3, 2)));
    ASSERT_TRUE(s.Join(outer, inner));
    // A change makes the inner group's sheet group anew, behind the outer one: the outer
    // group is drawn first and meets the inner one unplaced.
    s.Step([&] { inner->ChangeWidth(2 * oSchematicGroup::DefaultWidth); });
    inner->SetShowAnnotations(innerShown);
    // Makes sure of the hard order, with the outer group first in the list. With the inner one
    // first, the test would pass even if no waiting took place.
    ASSERT_EQ(s.Sheet(1)->GetSheetGroups().First(), outer->GetSheetGroup());
    const std::vector<tDrawCall> calls = s.DrawSheet();
    QStringList titles;
    for (const tDrawCall& call : calls)
      if (call.kind == QLatin1String("Text"))
        titles << call.text;
    if (innerShown) {
      // The titles come out in the opposite order to the list: OUTER is put off until INNER is
      // drawn.
      EXPECT_EQ(titles, (QStringList{QStringLiteral("INNER"), QStringLiteral("OUTER")}));
      // The outer boundary holds the inner title.
      EXPECT_GT(outer->ComputeBoundary().top, inner->GetTitleAnchor().y);
    } else {
      EXPECT_EQ(titles, QStringList{QStringLiteral("OUTER")}) << "a sub-group that shows nothing holds nothing back";
    }
    // The waiting mark must be gone once the sheet is drawn, whichever way the loop went.
    EXPECT_FALSE(outer->IsWaiting());
  }
}

// ---- Deletion ----

namespace o_schematicgroup_test {

// A part of two "must" gates, both placed on sheet 1, and a rectangle, all in group G1.
struct tMustGateSchematic : tGroupSchematic {
  // The pointers have no initial value; the constructor sets all four before a test can read them.
  oInstance* gateA;
  oInstance* gateB;
  oRectangle* rectangle;
  oSchematicGroup* group;

  tMustGateSchematic()
  {
    oDevice* device = AddDevice(QStringLiteral("OPAMP"));
    oSymbol* symbol = AddSymbol(device);
    AddGate(device->GetDeviceSet(), QStringLiteral("A"), symbol, addMust);
    AddGate(device->GetDeviceSet(), QStringLiteral("B"), symbol, addMust);
    oPart* part = AddPart(QStringLiteral("IC1"), device);
    gateA = Place(part, QStringLiteral("A"), 0, 0, cRotation());
    gateB = Place(part, QStringLiteral("B"), 10 * Mm, 0, cRotation());
    rectangle = Rect(1, 1, 1, 3, 2);
    group = Group(QStringLiteral("G1"));
    // Both objects join in one step. The other gate is not in this list, so the part still has a
    // "must" gate placed outside it when the group asks about this one.
    Step([&] { group->AddObjects({gateA, rectangle}); });
  }
  // A parent pointer alone is no proof of being placed, so the parent is also asked whether it
  // still has the object. The tests call this for objects after their deletion.
  bool IsPlaced(const oAny* object) { return object->Parent() && object->Parent()->HasChild(object); }
};

} // namespace o_schematicgroup_test

TEST(SchematicGroupDeletion, DeletingAGroupDeletesItsMembersAndUngroupKeepsThem)
{
  for (bool ungroup : {false, true}) {
    tGroupSchematic s;
    oSchematicGroup* outer = s.Group(QStringLiteral("OUTER"), false);
    oSchematicGroup* group = s.Group(QStringLiteral("G1"));
    oRectangle* first = s.Rect(1, 1, 1, 3, 2);
    oRectangle* second = s.Rect(1, 4, 1, 6, 2);
    ASSERT_TRUE(s.Join(group, first));
    ASSERT_TRUE(s.Join(group, second));
    ASSERT_TRUE(s.Join(outer, group));
    auto* attribute = new oAttribute;
    attribute->Set(0, 0, Mm, 8, tfProportional, cRotation(), 97, adValue, QStringLiteral("ROLE"), QStringLiteral("x"), 0);
    s.Step([&] { group->Add(attribute); });
    // Fetched after the last change to the group, because each change makes a new sheet group and
    // an earlier pointer would be out of date.
    oSheetGroup* sheetGroup = group->GetSheetGroup();
    ASSERT_TRUE(sheetGroup);
    // A global switch, so it is set for this one step and put back straight after; left on, it
    // would turn later deletions into ungrouping. With it on, the two rectangles stay on the
    // sheet, and with it off they go with the group.
    UngroupMode = ungroup;
    // Deleting the sheet group is enough to delete the group it stands for; the caller does not
    // resolve it first.
    s.Step([&] { EXPECT_EQ(s.Sheet(1)->DeleteChild(sheetGroup, 1, false), 1); });
    UngroupMode = false;
    EXPECT_FALSE(s.Schematic()->FindGroup(QStringLiteral("G1")));
    EXPECT_EQ(s.Sheet(1)->GetSheetGroups().Count(), 0);
    EXPECT_EQ(s.Sheet(1)->GetChildren().Count(), ungroup ? 2 : 0);
    EXPECT_FALSE(first->IsInGroup(group));
    EXPECT_FALSE(outer->Contains(group)) << "the deleted group leaves its parent at the end of the step";
    EXPECT_EQ(group->GetChildren().Count(), 0) << "its attributes went with it";

    s.Undo();
    // The lookup must give the very same object, so pointers held from before the deletion are
    // valid group members again.
    EXPECT_EQ(s.Schematic()->FindGroup(QStringLiteral("G1")), group);
    EXPECT_EQ(s.Sheet(1)->GetChildren().Count(), 2);
    EXPECT_TRUE(group->Contains(first) && first->IsInGroup(group));
    EXPECT_TRUE(outer->Contains(group));
    EXPECT_TRUE(group->GetSheetGroup()) << "undo puts the group back on its sheet";
  }
}

TEST(SchematicGroupDeletion, AMustGateOfAPartPlacedTwiceIsAskedAbout)
{
  {
    tMustGateSchematic s;
    s.answers.Answer(mbOk);
    // OK means skip this gate and go on, not delete it. The gate stays placed, the rectangle is
    // deleted and the group goes.
    s.Step([&] { s.Schematic()->DeleteChild(s.group, 1, false); });
    ASSERT_EQ(s.answers.Messages().size(), 1);
    EXPECT_EQ(s.answers.Messages()[0].flags, mkError | mbOk | mbCancel);
    EXPECT_EQ(s.answers.Texts()[0], QStringLiteral("This part has several \"Must\" gates.\nUse Shift+Left to delete them "
                                                   "all!\n\nClick OK to skip deleting 'IC1A',\nCancel to cancel "
                                                   "deleting the objects in group."));
    EXPECT_TRUE(s.IsPlaced(s.gateA)) << "OK takes the gate out of the group and keeps it";
    EXPECT_FALSE(s.gateA->IsInGroup(s.group));
    EXPECT_FALSE(s.IsPlaced(s.rectangle));
    EXPECT_FALSE(s.Schematic()->FindGroup(QStringLiteral("G1")));
  }
  {
    tMustGateSchematic s;
    s.answers.Answer(mbCancel);
    // Cancel stops the deletion of the members but not that of the group, so this ends like an
    // ungroup: both objects stay and the rectangle no longer refers to the group.
    s.Step([&] { s.Schematic()->DeleteChild(s.group, 1, false); });
    EXPECT_TRUE(s.IsPlaced(s.gateA));
    EXPECT_TRUE(s.IsPlaced(s.rectangle)) << "Cancel keeps every member";
    EXPECT_FALSE(s.rectangle->IsInGroup(s.group));
    EXPECT_FALSE(s.Schematic()->FindGroup(QStringLiteral("G1"))) << "the group goes all the same";
  }
  {
    // A "must" gate beside a gate of another level cannot go alone either.
    tMustGateSchematic s;
    s.Step([&] { s.gateB->GetGate()->SetAddLevel(addCan); });
    // The first gate is placed and still a "must" gate, yet the count is 0 once a gate of another
    // level is placed beside it. This value leads to the other message below.
    EXPECT_EQ(s.gateA->GetPart()->CountPlacedMustGates(), 0);
    s.answers.Answer(mbOk);
    // The question is asked directly, without deleting the group. The result is true after OK, so
    // the deletion could go on with the remaining members.
    s.Step([&] { EXPECT_TRUE(s.group->ConfirmGateDeletion()); });
    EXPECT_TRUE(s.answers.Texts()[0].startsWith(
      QStringLiteral("This part has also gates with another addlevel,\nwhich have to be deleted first!")));
  }
}

TEST(SchematicGroupBoundary, SelectionMarksTheMembersAndAnAreaFindsTheTitle)
{
  tGroupSchematic s;
  oSchematicGroup* group = s.Group(QStringLiteral("G1"));
  oNet* net = s.AddNet(QStringLiteral("VCC"));
  // The path runs from net to segment to wire. The test needs this depth, because both containers
  // must be marked when the wire is selected through its group.
  oAny* wire = net->GetChildren().First()->ToSegment()->GetChildren().First();
  ASSERT_TRUE(s.Join(group, wire));
  oSheetGroup* sheetGroup = group->GetSheetGroup();
  ASSERT_TRUE(sheetGroup);

  // The flag is set on the group alone and spreads from there: the sheet group takes it over, the
  // member gets the flag of group selection, and segment and net learn that they contain something
  // selected.
  group->SetFlags(ofSelected);
  EXPECT_TRUE(sheetGroup->HasFlags(ofSelected));
  EXPECT_TRUE(wire->HasFlags(ofGroupSelected));
  EXPECT_TRUE(wire->Parent()->HasFlags(ofContainsSelected));
  EXPECT_TRUE(net->HasFlags(ofContainsSelected));
  group->ClearFlags(ofSelected);
  EXPECT_FALSE(sheetGroup->HasFlags(ofSelected));
  EXPECT_FALSE(wire->HasFlags(ofGroupSelected));

  // Picked by MOVE: the members are marked where the point drags them.
  sheetGroup->SetFlags(ofMarked);
  uint8_t flag = 0;
  EXPECT_TRUE(sheetGroup->MarkAtPoint(0, 0, cLayerSet(), false, 0, flag));
  EXPECT_TRUE(wire->HasFlags(ofGroupSelected | ofMarkedInside));
  group->ClearFlags(ofMarked | ofMarkedInside);
  EXPECT_FALSE(sheetGroup->MarkAtPoint(0, 0, cLayerSet(), false, 0, flag)) << "an unpicked group marks nothing";

  // An area selects the group when it holds the title.
  s.DrawSheet();
  const tPoint title = group->GetTitleAnchor();
  // A title that was never placed would have its anchor at the origin, and the area below would
  // then test the wrong spot.
  ASSERT_NE(title, tPoint(0, 0));
  tContourList around(NewContour(16));
  // A square of 20 units around the anchor. It touches no part of the boundary, so the hit comes
  // from the title alone.
  around->SetRectangle(title.x - 10, title.y - 10, title.x + 10, title.y + 10);
  EXPECT_EQ(sheetGroup->SelectInPolygon(title.x - 10, title.x + 10, title.y - 10, title.y + 10, around.get(), nullptr,
                                        false),
            1024u);
  EXPECT_TRUE(group->HasFlags(ofSelected));
  tContourList beside(NewContour(16));
  // This area starts ten units right of and above the anchor, so it misses the title by a little.
  // A miss returns 0 and also clears the selection that the hit before it had set.
  beside->SetRectangle(title.x + 10, title.y + 10, title.x + 20, title.y + 20);
  EXPECT_EQ(group->SelectInPolygon(title.x + 10, title.x + 20, title.y + 10, title.y + 20, beside.get(), nullptr, false),
            0u);
  EXPECT_FALSE(group->HasFlags(ofSelected));
}
