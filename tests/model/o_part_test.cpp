#include "model/o_part.h"

#include "model/namecheck.h"
#include "model/o_variant.h"

#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace o_part_test {

// A part R1 of the schematic, built outside undo.
struct tPartSchematic : TestSchematic::tSchematicDrawing {
  oPart* part;

  tPartSchematic()
  {
    part = new oPart(Schematic());
    part->SetName(QStringLiteral("R1"));
    part->SetOwnValue(QStringLiteral("10k"));
    Schematic()->Insert(part);
  }
};

} // namespace o_part_test

using namespace o_part_test;

TEST(PartAttributes, OwnValuesWinOverNonEmptyGlobalOnes)
{
  tPartSchematic s;
  QHash<QString, QString>& globals = s.Schematic()->GetGlobalAttributes();
  globals.insert(QStringLiteral("AUTHOR"), QStringLiteral("me"));
  globals.insert(QStringLiteral("EMPTY"), QStringLiteral(""));
  s.part->GetOwnAttributes().insert(QStringLiteral("TOL"), QStringLiteral("1%"));
  s.part->GetOwnAttributes().insert(QStringLiteral("BLANK"), QStringLiteral(""));
  const struct {
    const char* name;
    bool noGlobal;
    const char* value; // null: none
  } cases[] = {
    {"TOL", false, "1%"},     {"BLANK", false, ""},  {"AUTHOR", false, "me"},
    {"AUTHOR", true, nullptr}, {"EMPTY", false, nullptr}, {"NONE", false, nullptr},
  };
  for (const auto& c : cases) {
    const QString value = s.part->GetAttribute(QLatin1String(c.name), c.noGlobal);
    EXPECT_EQ(value.isNull(), c.value == nullptr) << c.name << " " << c.noGlobal;
    if (c.value) {
      EXPECT_EQ(value, QLatin1String(c.value)) << c.name;
    }
  }
  const QHash<QString, QString> all = s.part->GetAllAttributes(false, nullptr);
  EXPECT_EQ(all.value(QStringLiteral("EMPTY")), QString(""));
  EXPECT_FALSE(all.value(QStringLiteral("EMPTY")).isNull());
  EXPECT_EQ(all.size(), 4);
  EXPECT_EQ(s.part->GetAllAttributes(true, nullptr).size(), 2);
}

TEST(PartAttributes, ChangesAreUndoableAndTellTheProject)
{
  tPartSchematic s;
  s.Step([&] { s.part->SetAttribute(QStringLiteral("TOL"), QStringLiteral("5%")); });
  s.Step([&] { s.part->SetAttribute(QStringLiteral("TOLERANCE"), QStringLiteral("5%"), QStringLiteral("TOL")); });
  EXPECT_TRUE(s.part->GetAttribute(QStringLiteral("TOL"), false).isNull());
  EXPECT_EQ(s.part->GetAttribute(QStringLiteral("TOLERANCE"), false), QStringLiteral("5%"));
  s.Step([&] { s.part->DeleteAttribute(QStringLiteral("TOLERANCE")); });
  s.Step([&] { s.part->ChangeName(QStringLiteral("R1")); });
  s.Step([&] { s.part->ChangeName(QStringLiteral("R2")); });
  s.Step([&] { s.part->ChangeValue(QStringLiteral("10k")); });
  s.Step([&] { s.part->ChangeValue(QStringLiteral("22k")); });
  s.Step([&] { s.part->SetOverridePackageUrn(QStringLiteral("urn:x")); });
  EXPECT_EQ(s.recorder.events, QStringList({QStringLiteral("21 Part TOL"), QStringLiteral("21 Part TOLERANCE"),
                                            QStringLiteral("22 Part TOLERANCE"), QStringLiteral("24 Part R1"),
                                            QStringLiteral("25 Part 22k"), QStringLiteral("27 Part ")}));
  for (int i = 0; i < 6; ++i)
    s.Log().Undo(false);
  EXPECT_EQ(s.part->GetName(), QStringLiteral("R1"));
  EXPECT_EQ(s.part->GetValue(), QStringLiteral("10k"));
  EXPECT_TRUE(s.part->GetOverridePackageUrn().isEmpty());
  EXPECT_TRUE(s.part->GetOwnAttributes().isEmpty());
}

TEST(PartAttributes, AChangedValueFollowsIntoTheEntriesThatHadTheOldOne)
{
  tPartSchematic s;
  auto* definition = new oVariantDef(s.Schematic());
  definition->SetName(QStringLiteral("PROTO"));
  s.Schematic()->Insert(definition);
  for (const char* value : {"10k", "47k"}) {
    auto* entry = new oVariant(nullptr);
    entry->Init(definition, true, QLatin1String(value), QString());
    s.Step([&] { s.drawing.AddObject(entry, s.part, nullptr); });
  }
  s.Step([&] { s.part->ChangeValue(QStringLiteral("22k")); });
  QStringList values;
  for (cObjectListIterator it(const_cast<cObjectList&>(s.part->GetVariants())); oAny* entry = it.Current(); it.Next())
    values << entry->GetValue();
  EXPECT_EQ(values, QStringList({QStringLiteral("22k"), QStringLiteral("47k")}));
  EXPECT_EQ(s.part->GetOwnValue(), QStringLiteral("22k"));
}

TEST(PartNames, NameCheckModeAndFreeNamesOverParts)
{
  tPartSchematic s;
  EXPECT_FALSE(s.Schematic()->IsPartNameFree(QStringLiteral("R1")));
  EXPECT_TRUE(s.Schematic()->IsPartNameFree(QStringLiteral("r1")));
  EXPECT_TRUE(s.Schematic()->IsPartNameFree(QStringLiteral("R2")));
  EXPECT_EQ(GetNameCheckMode(s.part, QStringLiteral("R2")), ncmNoAmpersand);
  EXPECT_EQ(GetNameCheckMode(s.part, QStringLiteral("R&2")), ncmPlain);
  EXPECT_EQ(GetNameCheckMode(s.part, QStringLiteral("M1:R2")), ncmPlain);
}
