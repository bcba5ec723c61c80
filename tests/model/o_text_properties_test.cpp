/*
 * Checks how oText exposes its fields as properties and how they are changed, compared, exchanged
 * and undone. Fields travel through a PrimitiveAttributeValues record, which holds the values and
 * a mark for every kind that is set: GetProperties fills it, and ApplyPaintRoller writes marked
 * kinds to the text and takes their marks away. The Change methods work on one field at a time and
 * are grouped into undo steps by the drawing. Most tests start from one sheet with a fully
 * specified text, so their expected values refer to the numbers set there.
 */
#include "UI/Inspector/PropertySet.h"
#include "message_answers.h"
#include "editor/drawwindow.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"
#include "settings.h"
#include "model/o_text.h"
#include "model/properties.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace o_text_properties_test {

// A text whose fields mostly have values other than zero, so that a field left out by a copy or a
// record shows up. The text is constructed with box as its owner, so box has to be declared before
// it. Set takes no line distance, which is why that is given separately.
struct tTextSheet {
  oDrawing drawing;
  TestObjects::tBox* box = new TestObjects::tBox;
  oText* text = new oText(box);
  tTextSheet()
  {
    drawing.InstallRootObject(box);
    box->children.InsertBefore(text, nullptr);
    text->Set(1000, 2000, 50000, 10, tfVector, cRotation(1024), 21, QStringLiteral("hello"), 3);
    text->SetLineDistance(40);
  }
};

} // namespace o_text_properties_test

using o_text_properties_test::tTextSheet;

TEST(TextProperties, FillTheRecordWithEveryKind)
{
  tTextSheet t;
  PrimitiveAttributeValues record;
  t.text->GetProperties(record);
  std::vector<int> kinds;
  for (int n = 0; n < 256; ++n)
    if (record.Has(n))
      kinds.push_back(n);
  // The loop collects the kinds in ascending order and the comparison is exact, so the expected
  // list must be ascending too and a surplus kind fails. The group kind is missing because the
  // text is in no group; pkLocked is marked although its value is false.
  EXPECT_EQ(kinds, (std::vector<int>{pkLayer, pkSize, pkRatio, pkFont, pkAlign, pkLineDistance, pkValue, pkRotation,
                                     pkLocked, pkX, pkY, pkPosition}));
  EXPECT_EQ(record.value, QStringLiteral("hello"));
  EXPECT_EQ(record.x1, 1000);
  EXPECT_EQ(record.y1, 2000);
  EXPECT_EQ(record.textSize, 50000);
  EXPECT_EQ(record.ratio, 10);
  EXPECT_EQ(record.font, tfVector);
  EXPECT_EQ(record.align, 3);
  EXPECT_EQ(record.lineDistance, 40);
  EXPECT_EQ(record.rotation, 1024);
  EXPECT_EQ(record.layer, 21);
  EXPECT_FALSE(record.locked);
}

TEST(TextProperties, PaintRollerAppliesAndTakesEachKind)
{
  struct Case {
    const char* what;
    std::vector<int> kinds;
    void (*fill)(PrimitiveAttributeValues&);
    bool (*check)(const oText&);
  };
  // The values differ from those of the sheet, so an apply that does nothing fails the check. The
  // rotation is taken as it stands: the text goes from 1024 to 2048, not to 3072. For the
  // position, the text at (1000, 2000) ends at (1100, 2200), the point plus the second pair.
  const Case cases[] = {
      {"align", {pkAlign}, [](PrimitiveAttributeValues& r) { r.align = 5; }, [](const oText& t) { return t.GetAlignment() == 5; }},
      {"font", {pkFont}, [](PrimitiveAttributeValues& r) { r.font = tfFixed; }, [](const oText& t) { return t.GetFont() == tfFixed; }},
      {"layer", {pkLayer}, [](PrimitiveAttributeValues& r) { r.layer = 25; }, [](const oText& t) { return t.GetLayer() == 25; }},
      {"line distance", {pkLineDistance}, [](PrimitiveAttributeValues& r) { r.lineDistance = 80; },
       [](const oText& t) { return t.GetLineDistance() == 80; }},
      {"ratio", {pkRatio}, [](PrimitiveAttributeValues& r) { r.ratio = 15; }, [](const oText& t) { return t.GetRatio() == 15; }},
      {"size", {pkSize}, [](PrimitiveAttributeValues& r) { r.textSize = 70000; }, [](const oText& t) { return t.GetSize() == 70000; }},
      {"string", {pkValue}, [](PrimitiveAttributeValues& r) { r.value = QStringLiteral("world"); },
       [](const oText& t) { return t.GetText() == QLatin1String("world"); }},
      {"locked", {pkLocked}, [](PrimitiveAttributeValues& r) { r.locked = true; }, [](const oText& t) { return t.IsLocked(); }},
      {"turn keeps the origin", {pkRotation}, [](PrimitiveAttributeValues& r) { r.rotation = 2048; },
       [](const oText& t) {
         int32_t x, y;
         t.GetCenter(x, y);
         return t.GetRotation().word == 2048 && x == 1000 && y == 2000;
       }},
      {"move keeps the rotation", {pkPosition}, [](PrimitiveAttributeValues& r) { r.SetPoint(1, {1000, 2000, 100, 200}); },
       [](const oText& t) {
         int32_t x, y;
         t.GetCenter(x, y);
         return t.GetRotation().word == 1024 && x == 1100 && y == 2200;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cMessageAnswers answers;
    tTextSheet t;
    PrimitiveAttributeValues record;
    // Filling in a value is not enough: the kind has to be marked for the text to look at it.
    for (int kind : c.kinds)
      record.Mark(kind);
    c.fill(record);
    EXPECT_TRUE(t.text->ApplyPaintRoller(record));
    EXPECT_TRUE(c.check(*t.text));
    // An applied kind is no longer marked, so what is left in the record shows what was not
    // applied.
    for (int kind : c.kinds)
      EXPECT_FALSE(record.Has(kind));
    EXPECT_TRUE(answers.Texts().isEmpty());
  }
}

namespace o_text_properties_test {

// An owner that lets its texts change the kinds it names.
class tDeciding : public TestObjects::tBox
{
public:
  bool CanChangeProperty(int kind) const override { return kind == 30; }
};

} // namespace o_text_properties_test

TEST(TextProperties, ALockedTextKeepsItsPlacementTheOwnerDecidesTheRest)
{
  struct Case {
    int kind;
    bool unlocked;
    bool locked;
  };
  // Three groups of kinds: the first seven may change only while the text is unlocked, size, line
  // distance and value may change in either state, and any other number is passed to the owner,
  // which here allows 30 and refuses 31.
  const Case cases[] = {
      {pkLayer, true, false}, {pkRatio, true, false},    {pkFont, true, false},
      {pkAlign, true, false}, {pkRotation, true, false}, {pkPosition, true, false},
      {pkGroupRefs, true, false}, {pkSize, true, true},  {pkLineDistance, true, true},
      {pkValue, true, true},  {30, true, true},          {31, false, false},
  };
  o_text_properties_test::tDeciding owner;
  oText text(&owner);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    text.SetLockedFlag(false);
    EXPECT_EQ(text.CanChangeProperty(c.kind), c.unlocked);
    text.SetLockedFlag(true);
    EXPECT_EQ(text.CanChangeProperty(c.kind), c.locked);
  }
  // Without an owner nobody allows the other kinds.
  oText alone;
  EXPECT_FALSE(alone.CanChangeProperty(30));
  EXPECT_TRUE(alone.CanChangeProperty(pkSize));

  // The text is still locked from the last row, and the sets are expected in full all the same:
  // the lock limits what may be changed, not what is listed.
  EXPECT_EQ(text.GetSupportedProperties(), (cLayerSet{0, 17, 18, 19, 20, 21, 42, 50, 51, 61, 69, cLayerSet::BSEND}));
  EXPECT_EQ(text.GetContextCommands(), (cLayerSet{46, 48, 74, 83, 86, 127, 134, cLayerSet::BSEND}));
  EXPECT_EQ(text.GetPickMask(), 384u);
  EXPECT_EQ(text.GetTypeName(), QStringLiteral("Text"));
}

TEST(TextProperties, EqualityComparesEveryFieldAndExchangeSwapsThemAll)
{
  struct Case {
    const char* what;
    void (*change)(oText&);
  };
  // The rows alter one field by the smallest step or to another value. Where Set is used, the
  // remaining arguments repeat those of the sheet, so they must be changed together with it.
  const Case cases[] = {
      {"string", [](oText& t) { t.SetText(QStringLiteral("other")); }},
      {"alignment", [](oText& t) { t.Set(1000, 2000, 50000, 10, tfVector, cRotation(1024), 21, QStringLiteral("hello"), 4); }},
      {"rotation", [](oText& t) { t.Set(1000, 2000, 50000, 10, tfVector, cRotation(1025), 21, QStringLiteral("hello"), 3); }},
      {"x", [](oText& t) { t.SetOrigin(1001, 2000); }},
      {"y", [](oText& t) { t.SetOrigin(1000, 2001); }},
      {"size", [](oText& t) { t.Set(1000, 2000, 50001, 10, tfVector, cRotation(1024), 21, QStringLiteral("hello"), 3); }},
      {"font", [](oText& t) { t.Set(1000, 2000, 50000, 10, tfFixed, cRotation(1024), 21, QStringLiteral("hello"), 3); }},
      {"layer", [](oText& t) { t.SetLayer(22); }},
      {"line distance", [](oText& t) { t.SetLineDistance(41); }},
      {"ratio", [](oText& t) { t.Set(1000, 2000, 50000, 11, tfVector, cRotation(1024), 21, QStringLiteral("hello"), 3); }},
      {"locked", [](oText& t) { t.SetLockedFlag(true); }},
  };
  tTextSheet t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The change is made to a copy, so the sheet's text stays as it was for the next row. Both
    // directions are compared because either text may be the one asked.
    oText copy(*t.text);
    EXPECT_TRUE(copy.Equals(t.text));
    c.change(copy);
    EXPECT_FALSE(copy.Equals(t.text));
    EXPECT_FALSE(t.text->Equals(&copy));
  }
  // Another type of object and a null pointer are both answered with false.
  EXPECT_FALSE(t.text->Equals(t.box));
  EXPECT_FALSE(t.text->Equals(nullptr));

  // Exchange swaps the fields and the owners.
  TestObjects::tBox otherOwner;
  oText other(&otherOwner);
  other.Set(5, 6, 70000, 12, tfFixed, cRotation(cRotation::MirrorBit), 22, QStringLiteral("x\ny"), 8);
  other.SetLineDistance(90);
  other.SetLockedFlag(true);
  // Copies taken beforehand are needed because after the exchange neither text holds its old
  // values any more.
  const oText before(*t.text), otherBefore(other);
  t.text->Exchange(&other);
  EXPECT_TRUE(t.text->Equals(&otherBefore));
  EXPECT_TRUE(other.Equals(&before));
  EXPECT_EQ(t.text->Parent(), &otherOwner);
  EXPECT_EQ(other.Parent(), t.box);
  // Anything but a text is ignored.
  t.text->Exchange(t.box);
  EXPECT_TRUE(t.text->Equals(&otherBefore));
  // Exchanging again gives the text its own parent back. Otherwise it would be left with
  // otherOwner, which is declared after the sheet and so destroyed before it.
  t.text->Exchange(&other);
  EXPECT_EQ(t.text->Parent(), t.box);
}

TEST(TextProperties, ChangesAreUndoneAndRotationsThatReadAlikeAreLeft)
{
  cMessageAnswers answers;
  tTextSheet t;
  cDrawWindow window;
  window.SetDrawing(&t.drawing);
  const oText before(*t.text);

  // All eight changes lie in one step, so a single Undo must bring back every field and a single
  // Redo must set them all again. The lock is set last; CanChangeProperty refuses layer, font,
  // alignment and rotation for a locked text.
  t.drawing.BeginUndoStep(QStringLiteral("change"));
  t.text->ChangeAlign(8);
  t.text->ChangeFont(tfFixed);
  t.text->ChangeLayer(25);
  t.text->ChangeLineDistance(120);
  t.text->ChangeSize(90000);
  t.text->ChangeText(QStringLiteral("a\nb"));
  t.text->ChangeRotation(cRotation(cRotation::MirrorBit | 2048));
  EXPECT_TRUE(t.text->SetLocked(true));
  t.drawing.EndUndoStep();
  oText after(*t.text);
  EXPECT_EQ(t.text->GetAlignment(), 8);
  EXPECT_EQ(t.text->GetFont(), tfFixed);
  EXPECT_EQ(t.text->GetLayer(), 25);
  EXPECT_EQ(t.text->GetLineDistance(), 120);
  EXPECT_EQ(t.text->GetSize(), 90000);
  EXPECT_EQ(t.text->GetText(), QStringLiteral("a\nb"));
  EXPECT_EQ(t.text->GetRotation().word, cRotation::MirrorBit | 2048);
  EXPECT_TRUE(t.text->IsLocked());

  window.GetUndoHandler().Undo(false);
  EXPECT_TRUE(t.text->Equals(&before));
  window.GetUndoHandler().Redo(false);
  EXPECT_TRUE(t.text->Equals(&after));

  // Two words whose rotation texts read alike: the change is left out.
  uint16_t first = 0;
  // Searches for the first word that FormatRotation writes the same way as its successor. The
  // words differ by 1, so what ChangeRotation compares is the written text and not the number.
  while (FormatRotation(cRotation(first)) != FormatRotation(cRotation(uint16_t(first + 1))))
    ++first;
  t.text->Set(0, 0, 50000, 8, tfVector, cRotation(first), 21, QStringLiteral("t"), 0);
  t.drawing.BeginUndoStep(QStringLiteral("rotate"));
  t.text->ChangeRotation(cRotation(uint16_t(first + 1)));
  EXPECT_EQ(t.text->GetRotation().word, first);
  // Two words further on the text reads differently, so this change is made. It starts from first,
  // since the one before was left out.
  t.text->ChangeRotation(cRotation(uint16_t(first + 2)));
  EXPECT_EQ(t.text->GetRotation().word, first + 2);
  t.drawing.EndUndoStep();
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
}

TEST(TextProperties, GroupsAreListedWrittenAndLeft)
{
  cMessageAnswers answers;
  oDrawing drawing;
  auto* board = new oBoard(nullptr);
  drawing.AddBoardLayers();
  drawing.InstallRootObject(board);
  drawing.GetSettings().mode = emBoard;
  auto* text = new oText(board);
  text->Set(0, 0, 320000, 8, tfVector, cRotation(), 21, QStringLiteral("t"), 0);
  board->Add(text);
  PrimitiveAttributeValues none;
  text->GetProperties(none);
  // Without a group neither the kind nor the XML attribute may appear, not even empty.
  EXPECT_FALSE(none.Has(pkGroupRefs));
  EXPECT_EQ(TestObjects::WrittenXml(*text).indexOf(QStringLiteral("grouprefs")), -1);

  for (const char* name : {"G1", "G2"}) {
    auto* group = new oBaseGroup;
    group->SetName(QString::fromLatin1(name));
    drawing.AddObject(group, board, nullptr);
    // Membership is kept on both sides: the group lists the text and the text lists the group, and
    // each has to be told.
    ASSERT_TRUE(group->AddMember(text));
    ASSERT_TRUE(text->InsertToGroupsList(group));
  }
  PrimitiveAttributeValues record;
  text->GetProperties(record);
  ASSERT_TRUE(record.Has(pkGroupRefs));
  QStringList names = record.groups;
  // Sorted so that the test does not depend on the order in which the text lists its groups.
  names.sort();
  EXPECT_EQ(names, (QStringList{"G1", "G2"}));
  QString xml;
  {
    cXmlWriter writer(&xml);
    text->WriteXml(writer);
    // The writer notes which features were used. The groups count as one; the single-line text "t"
    // must not be noted as a multi-line text.
    EXPECT_TRUE(writer.WasUsed(xuPersistentGroups));
    EXPECT_FALSE(writer.WasUsed(xuMultiLineText));
  }
  EXPECT_NE(xml.indexOf(QStringLiteral(" grouprefs=\"")), -1);
  EXPECT_TRUE(xml.endsWith(QStringLiteral("\">t</text>\n")));

  // The list replaces the old membership: the text leaves G1, stays in G2, and the unknown name X
  // is passed over without a message.
  text->ChangeGroupRefs(QStringList{"G2", "X"});
  EXPECT_EQ(text->GetGroupRefNames(), QStringList{"G2"});
  EXPECT_TRUE(answers.Messages().isEmpty());
}
