// A fresh property record and one let go of: which values hold what from the start.
#include "UI/Inspector/PropertySet.h"
#include "model/properties.h"

#include <gtest/gtest.h>

// Checks how a property record is emptied and how informational texts are stored by kind. The
// first test fills the kind sets, texts and plain values, then frees a copy and initialises the
// original, so each function starts from a filled record. The second writes a text through its
// kind and reads it back both from the field and through the getter, then tries a kind that has no
// text field.
TEST(PropertyRecord, InitStartsEmptyWithTheFirstViaSpanAndFreeLetsGoOfTexts)
{
  PrimitiveAttributeValues record;
  record.Mark(pkWidth);
  record.toChange.Insert(pkWidth);
  record.changeable.Insert(pkLayer);
  record.rotation = 0x1400;
  // Differs from the 1 expected after initialising, so that value can't be a leftover.
  record.viaSpan = 0xF0;
  record.name = QStringLiteral("N");
  record.partnerPart = QStringLiteral("R1");
  record.groups << QStringLiteral("G");
  record.width = 7;

  PrimitiveAttributeValues freed = record;
  FreePrimitiveAttributeValues(freed);
  EXPECT_TRUE(freed.present.IsEmpty() && freed.changeable.IsEmpty() && freed.toChange.IsEmpty());
  EXPECT_TRUE(freed.name.isEmpty() && freed.partnerPart.isEmpty() && freed.groups.isEmpty());
  EXPECT_EQ(freed.width, 7) << "plain values are no resources";

  InitPrimitiveAttributeValues(record);
  EXPECT_TRUE(record.present.IsEmpty() && record.changeable.IsEmpty() && record.toChange.IsEmpty());
  EXPECT_EQ(record.rotation, 0);
  EXPECT_EQ(record.viaSpan, 1);
  EXPECT_TRUE(record.name.isEmpty() && record.partnerPart.isEmpty() && record.groups.isEmpty());
}

TEST(PropertyRecord, InformationTextsGoToTheirFields)
{
  const struct {
    int kind;
    // A pointer to member lets one loop look into a different field for each row, which catches a
    // text stored under the wrong kind.
    QString PrimitiveAttributeValues::*field;
  } cases[] = {
    {pkDeviceName, &PrimitiveAttributeValues::device},
    {pkGateName, &PrimitiveAttributeValues::gate},
    {pkPackageVersion, &PrimitiveAttributeValues::packageVersion},
    {pkPackage3dUrn, &PrimitiveAttributeValues::package3dUrn},
    {pkOverridden3dPackage, &PrimitiveAttributeValues::libraryPackage3d},
    {pkCustom3dPackage, &PrimitiveAttributeValues::customPackage3d},
    {pkLibraryUrn, &PrimitiveAttributeValues::libraryUrn},
    {pkSymbolVersion, &PrimitiveAttributeValues::symbolVersion},
    {pkModuleLocation, &PrimitiveAttributeValues::partnerLocation},
  };
  for (const auto& c : cases) {
    // A new record for each row, so a mark or text from an earlier kind can't make this one pass.
    PrimitiveAttributeValues record;
    record.SetInfoText(c.kind, QStringLiteral("t"));
    EXPECT_TRUE(record.Has(c.kind)) << c.kind;
    EXPECT_EQ(record.*c.field, QStringLiteral("t")) << c.kind;
    EXPECT_EQ(record.GetInfoText(c.kind), QStringLiteral("t")) << c.kind;
  }
  // A kind without a text field takes none.
  PrimitiveAttributeValues record;
  record.SetInfoText(pkWidth, QStringLiteral("t"));
  EXPECT_FALSE(record.Has(pkWidth));
  EXPECT_TRUE(record.GetInfoText(pkWidth).isEmpty());
}
