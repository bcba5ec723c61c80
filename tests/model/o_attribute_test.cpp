/*
 * Checks how an attribute chooses the text it shows, how it is written as XML and read back, and
 * what it records for undo. Most tests hang attributes on one element of a board shown in a
 * window, then compare the text, the flags, the drawn lines or the number of recorded changes. The
 * XML tests need no such board: they write a free-standing attribute or parse a tag into the box
 * of a primitive sheet, then compare object, error and warnings. A null value and an empty one
 * differ throughout: null falls back to the owner, while empty is a value of its own.
 */
#include "UI/Inspector/PropertySet.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "message_answers.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "primitive_sheet.h"
#include "recording_device.h"
#include "settings.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

using TestObjects::mm;

namespace o_attribute_test {

// A board in a window, with the element R1 (value 10k) whose attributes are tested.
struct tElementBoard {
  // Members are destroyed in reverse order, so the window goes before the drawing whose address it
  // was given, and the answers outlive both.
  cMessageAnswers answers;
  oDrawing drawing;
  cDrawWindow window;
  // Handed to the drawing in the constructor; the fixture never deletes it.
  oElement* element = new oElement;

  tElementBoard()
  {
    // The window gets the drawing before the element is added, so that step already runs with the
    // window's undo handler attached.
    drawing.InitNewDrawing(QStringLiteral("board"), emBoard);
    window.SetDrawing(&drawing);
    element->SetName(QStringLiteral("R1"));
    element->SetValue(QStringLiteral("10k"));
    Add(element, drawing.GetBoard());
  }
  // Runs as an undo step of its own, so setting up a test also counts as recorded changes. Returns
  // the same pointer for chaining.
  template <class T>
  T* Add(T* object, oAny* owner)
  {
    drawing.BeginUndoStep(QStringLiteral("add"));
    drawing.AddObject(object, owner, nullptr);
    drawing.EndUndoStep();
    return object;
  }
  // Places the text at (1, 2) mm with size 1 mm, ratio 8 and layer 25. The drawing test relies on
  // this position, and the XML test repeats the same numbers.
  oAttribute* Attribute(const QString& name, const QString& value, int display)
  {
    auto* attribute = new oAttribute;
    attribute->Set(mm, 2 * mm, mm, 8, tfProportional, cRotation(), 25, display, name, value, alBottomLeft);
    return Add(attribute, element);
  }
  // Adding objects counts too, so take a base value after the setup and compare against that.
  uint32_t Changes() { return window.GetUndoHandler().GetChangeCount(); }
};

// The caller holds the sheet, so the box that was read into is still there while the result is
// examined. The lambda narrows the object found to an attribute.
TestObjects::tReadResult<oAttribute> ReadAttribute(const QString& xml, TestObjects::tPrimitiveSheet& sheet)
{
  return TestObjects::ReadIntoBox<oAttribute>(xml, *sheet.box, ReadXmlAttribute,
                                              [](oAny* object) { return object->ToAttribute(); });
}

} // namespace o_attribute_test

using namespace o_attribute_test;

TEST(Attribute, ShowsItsOwnValueOrItsOwnersInItsDisplayMode)
{
  const struct {
    const char* name;
    QString value; // null: the owner's
    int display;
    const char* shown;
  } cases[] = {
      {"VALUE", QString(), adValue, "10k"},
      {"VALUE", QStringLiteral(""), adValue, ""},
      {"VALUE", QStringLiteral("4k7"), adValue, "4k7"},
      {"NAME", QString(), adBoth, "NAME = R1"},
      {"NAME", QString(), adName, "NAME"},
      {"NAME", QString(), adOff, ""},
      {"PARTNO", QString(), adValue, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tElementBoard board;
    // A new board for each case keeps one attribute's own value from answering for another.
    const oAttribute* attribute = board.Attribute(QLatin1String(c.name), c.value, c.display);
    // GetValue returns the text as displayed, not the raw value: NAME without an own value takes
    // R1 from the element, and adBoth turns that into "NAME = R1".
    EXPECT_EQ(attribute->GetValue(), QString::fromUtf8(c.shown));
    // PARTNO has neither an own value nor an answer from the element, so it alone is null. NAME
    // under adOff also shows nothing, yet its effective value is still R1.
    EXPECT_EQ(attribute->GetEffectiveValue().isNull(), c.value.isNull() && QLatin1String(c.name) == "PARTNO");
  }
  // The element answers its own attribute texts to everybody but them.
  tElementBoard board;
  board.Attribute(QStringLiteral("PARTNO"), QStringLiteral("X-1"), adValue);
  EXPECT_EQ(board.element->GetAttributeValue(QStringLiteral("PARTNO"), false), QStringLiteral("X-1"));
  // With true the attribute's X-1 is left out, and as the element has no other answer for PARTNO
  // the result is null rather than empty.
  EXPECT_TRUE(board.element->GetAttributeValue(QStringLiteral("PARTNO"), true).isNull());
}

TEST(Attribute, WritesItsElementAndReadsItBack)
{
  // A null value writes no value attribute, while an empty one writes value="". The display mode
  // is left out for adValue; ratio 8 and the bottom left alignment do not appear either.
  const struct {
    QString value;
    int display;
    const char* xml;
  } cases[] = {
      {QString(), adValue,
       "<attribute name=\"VALUE\" x=\"1\" y=\"2\" size=\"1\" layer=\"25\"/>\n"},
      {QStringLiteral(""), adBoth,
       "<attribute name=\"VALUE\" value=\"\" x=\"1\" y=\"2\" size=\"1\" layer=\"25\" display=\"both\"/>\n"},
      {QStringLiteral("a<b"), adOff,
       "<attribute name=\"VALUE\" value=\"a&lt;b\" x=\"1\" y=\"2\" size=\"1\" layer=\"25\" display=\"off\"/>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    oAttribute attribute;
    attribute.Set(mm, 2 * mm, mm, 8, tfProportional, cRotation(), 25, c.display, QStringLiteral("VALUE"), c.value,
                  alBottomLeft);
    EXPECT_EQ(TestObjects::WrittenXml(attribute), QString::fromLatin1(c.xml));
    TestObjects::tPrimitiveSheet sheet;
    const auto read = ReadAttribute(QString::fromLatin1(c.xml), sheet);
    // Stops here on failure, because the checks below dereference the object.
    ASSERT_NE(read.object, nullptr) << read.error.toStdString();
    EXPECT_TRUE(read.warnings.isEmpty());
    // Compares nullness and not the strings, since QString treats a null and an empty string as
    // equal.
    EXPECT_EQ(read.object->GetOwnValue().isNull(), c.value.isNull());
    EXPECT_EQ(TestObjects::WrittenXml(*read.object), QString::fromLatin1(c.xml));
  }
}

TEST(Attribute, ReaderRefusesAnAttributeWithoutLayerOrName)
{
  // The layer is examined before the name: the first tag lacks both and reports the layer. A value
  // that is present but unusable adds a warning to the error, a missing one does not. Ratio 32
  // gives a warning alone and the attribute is still read.
  const struct {
    const char* xml;
    const char* error;
    int warnings;
  } cases[] = {
      {"<attribute x=\"1\" y=\"2\" size=\"1\"/>", "invalid/missing attribute 'layer' in tag <attribute>", 0},
      {"<attribute layer=\"0\" size=\"1\"/>", "invalid/missing attribute 'layer' in tag <attribute>", 1},
      {"<attribute name=\"n\" layer=\"256\"/>", "invalid/missing attribute 'layer' in tag <attribute>", 1},
      {"<attribute layer=\"25\"/>", "invalid/missing attribute 'name' in tag <attribute>", 0},
      {"<attribute name=\"a b\" layer=\"25\"/>", "invalid/missing attribute 'name' in tag <attribute>", 1},
      {"<attribute name=\"n\" layer=\"25\" ratio=\"32\"/>", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    TestObjects::tPrimitiveSheet sheet;
    const auto read = ReadAttribute(QString::fromLatin1(c.xml), sheet);
    EXPECT_EQ(read.error, QLatin1String(c.error));
    EXPECT_EQ(read.warnings.size(), c.warnings);
    EXPECT_EQ(read.object != nullptr, QLatin1String(c.error).isEmpty());
    if (read.object) {
      // The refused ratio 32 leaves the ratio at 8.
      EXPECT_EQ(read.object->GetRatio(), 8);
      // The reader turns the name into upper case: "n" becomes "N".
      EXPECT_EQ(read.object->GetName(), QStringLiteral("N"));
    }
  }
}

TEST(Attribute, TrailingMarkersAndReservedNames)
{
  const struct {
    const char* name;
    int display;
    const char* base;
  } markers[] = {{"PARTNO~", adName, "PARTNO"}, {"PARTNO=", adBoth, "PARTNO"}, {"PARTNO!", adOff, "PARTNO"},
                 {"PARTNO ", adValue, "PARTNO"}, {"PARTNO", adValue, "PARTNO"},  {"PARTNO#", adValue, "PARTNO#"},
                 {"", adValue, ""}};
  for (const auto& c : markers) {
    // Starting from a text that is in no row proves that base is written even when the name is
    // empty or has no marker.
    QString base = QStringLiteral("unchanged");
    // The marker chooses the display mode and is cut from the name: "PARTNO=" gives adBoth and
    // "PARTNO". A trailing blank is cut too but means the same as no marker, and "#" is no marker,
    // so it stays.
    EXPECT_EQ(SplitTrailingMarker(QLatin1String(c.name), base), c.display) << c.name;
    EXPECT_EQ(base, QLatin1String(c.base)) << c.name;
  }
  // The comparison is exact: lower case or a leading ">" makes a name unreserved.
  const struct {
    const char* name;
    bool reserved;
  } names[] = {{"SHEETNR_TOTAL", true}, {"NAME", true},    {"ASSEMBLY_VARIANT", true}, {"sheetnr_total", false},
               {">SHEETNR_TOTAL", false}, {"PARTNO", false}, {"", false}};
  for (const auto& c : names)
    EXPECT_EQ(IsReservedAttributeName(QLatin1String(c.name)), c.reserved) << c.name;
}

TEST(Attribute, PlainListsAreSortedAndRefuseARepeatedName)
{
  cAttributeList list;
  list.insert(QStringLiteral("b"), QStringLiteral("2"));
  // A null value is written as value="" in a plain list, unlike in an attribute on a drawing,
  // where it is left out.
  list.insert(QStringLiteral("A"), QString());
  list.insert(QStringLiteral("a"), QStringLiteral("x&y"));
  QString text;
  {
    // The writer's scope ends before the text is compared, so nothing it does on destruction can
    // come too late.
    cXmlWriter writer(&text);
    WriteXmlAttributeList(writer, list);
  }
  EXPECT_EQ(text, QStringLiteral("<attribute name=\"A\" value=\"\"/>\n<attribute name=\"a\" value=\"x&amp;y\"/>\n"
                                 "<attribute name=\"b\" value=\"2\"/>\n"));

  const auto readList = [](const QString& xml, cAttributeList& into) {
    cXmlReadContext reader(xml);
    // Steps onto <attributes>, so that the loop below sees its children.
    reader.readNextStartElement();
    while (reader.ReadNextXmlChild())
      if (reader.isStartElement())
        ReadXmlAttributeList(reader, into);
    return std::make_pair(reader.hasError() ? reader.errorString() : QString(), reader.GetWarnings());
  };
  cAttributeList read;
  auto result = readList(QStringLiteral("<attributes><attribute name=\"pn\" value=\"1\"/><attribute name=\"x\"/>"
                                        "<attribute value=\"3\"/></attributes>"),
                         read);
  EXPECT_TRUE(result.first.isEmpty());
  ASSERT_EQ(result.second.size(), 1);
  EXPECT_TRUE(result.second[0].endsWith(QStringLiteral("missing attribute 'name' in tag <attribute>")));
  EXPECT_EQ(read.value(QStringLiteral("PN")), QStringLiteral("1"));
  // Needs its own check, because value() returns a null string for an absent key as well as for a
  // name read without a value.
  EXPECT_TRUE(read.contains(QStringLiteral("X")));
  EXPECT_TRUE(read.value(QStringLiteral("X")).isNull());

  cAttributeList twice;
  // "pn" is stored as "PN", so the second tag collides with it. That is an error, and the first
  // value stays.
  result = readList(QStringLiteral("<attributes><attribute name=\"pn\" value=\"1\"/><attribute name=\"PN\" value=\"2\"/>"
                                   "</attributes>"),
                    twice);
  EXPECT_EQ(result.first, QStringLiteral("redefinition of name 'PN' in tag <attribute>"));
  EXPECT_EQ(twice.value(QStringLiteral("PN")), QStringLiteral("1"));
}

TEST(Attribute, ChangesRecordUndoOnlyWhenSomethingChanges)
{
  tElementBoard board;
  oAttribute* attribute = board.Attribute(QStringLiteral("PARTNO"), QStringLiteral("1"), adValue);
  // Taken after the attribute was added, so that its own recording is not counted.
  const uint32_t before = board.Changes();
  board.drawing.BeginUndoStep(QStringLiteral("attribute"));
  EXPECT_FALSE(attribute->Modify(QStringLiteral("PARTNO"), QStringLiteral("1"), adValue));
  EXPECT_EQ(board.Changes(), before);
  // A null value (the owner's) is not the own value "1".
  EXPECT_TRUE(attribute->Modify(QStringLiteral("PARTNO"), QString(), adValue));
  EXPECT_TRUE(attribute->GetOwnValue().isNull());
  EXPECT_TRUE(attribute->Modify(QStringLiteral("ORDER"), QStringLiteral("7"), adBoth));
  board.drawing.EndUndoStep();
  EXPECT_EQ(attribute->GetValue(), QStringLiteral("ORDER = 7"));
  EXPECT_GT(board.Changes(), before);
  // One undo takes back both modifications, as they share a step: name and value return to PARTNO
  // and "1", past the null value in between.
  board.window.GetUndoHandler().Undo(false);
  EXPECT_EQ(attribute->GetName(), QStringLiteral("PARTNO"));
  EXPECT_EQ(attribute->GetOwnValue(), QStringLiteral("1"));

  board.drawing.BeginUndoStep(QStringLiteral("value"));
  attribute->ChangeValue(QStringLiteral("9"));
  // Has no effect on an attribute: the value stays "9".
  attribute->ChangeText(QStringLiteral("ignored"));
  attribute->ChangeDisplay(adName);
  board.drawing.EndUndoStep();
  EXPECT_EQ(attribute->GetOwnValue(), QStringLiteral("9"));
  EXPECT_EQ(attribute->GetDisplay(), adName);

  PrimitiveAttributeValues record;
  attribute->GetProperties(record);
  EXPECT_EQ(record.attributeName, QStringLiteral("PARTNO"));
  EXPECT_EQ(record.attributeValue, QStringLiteral("9"));
  EXPECT_EQ(record.display, adName);
  EXPECT_TRUE(board.answers.Messages().isEmpty());
}

TEST(Attribute, FollowsItsMovedOwnerAndShowsALineWhenCarriedAlone)
{
  tElementBoard board;
  oAttribute* attribute = board.Attribute(QStringLiteral("PARTNO"), QStringLiteral("1"), adValue);
  uint8_t found = 0;
  EXPECT_FALSE(attribute->MarkAtPoint(0, 0, cLayerSet(), false, 0, found));
  board.element->SetFlags(0x10);
  // The same call that failed before now succeeds with the same empty layer set, because the owner
  // carries 0x10. The mark comes from the owner, not from hitting the text.
  EXPECT_TRUE(attribute->MarkAtPoint(0, 0, cLayerSet(), false, 0, found));
  EXPECT_EQ(attribute->GetFlags() & 0x2F0, 0x2F0u);

  // Claims that carried objects are being drawn, the state in which the line to the owner appears.
  struct tCarrying : TestObjects::tRecordingDevice {
    bool IsDrawingCarriedObjects() override { return true; }
  };
  const cTransformation move(cRotation(), 3 * mm, 0);
  for (bool ownerMoves : {false, true}) {
    // Clears the 0x10 set above, which would otherwise reach the first pass, where the owner must
    // be unmarked.
    board.element->ClearFlags(0xFFF);
    if (ownerMoves)
      board.element->SetFlags(0x10F);
    tCarrying device;
    attribute->Draw(device, attribute->GetDrawingSettings(), move);
    // The line from the owner's centre; the text's origin mark is drawn as well.
    std::vector<TestObjects::tDrawCall> lines;
    for (const auto& line : device.Of(QStringLiteral("Line")))
      if (line.x == 0 && line.y == 0)
        lines.push_back(line);
    // An owner that moves along gets no line. Otherwise there is one, ending at the moved text: 1
    // mm + 3 mm = 4 mm across and 2 mm up.
    ASSERT_EQ(lines.size(), ownerMoves ? 0u : 1u);
    if (!ownerMoves) {
      EXPECT_EQ(lines[0].x, 0);
      EXPECT_EQ(lines[0].a, 4 * mm);
      EXPECT_EQ(lines[0].b, 2 * mm);
      EXPECT_EQ(lines[0].layer, 25);
    }
  }
}
