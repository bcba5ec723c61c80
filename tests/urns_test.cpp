/*
 * Checks the functions that take apart, build, renumber and compare URN texts of the form
 * "urn:authority:type:id/version". An "@n" behind the id marks a variant, and a "+" behind the
 * version marks local edits. Several tests distinguish a null text, for a part that is absent,
 * from an empty one, for a part that is there but has no characters.
 */
#include "urns.h"

#include <gtest/gtest.h>

#include <QString>

TEST(Urns, VersionsBasesAndTheEditsMark)
{
  struct Case {
    const char* urn;
    const char* base;
    const char* version;  // null: no version part
    // The version as a number, or -1 if it is absent, empty or not a number. The "+" does not
    // disturb it: "12+" is 12, while "1a2" is -1.
    int number;
    bool edits;
  };
  const Case cases[] = {
    {"urn:velm.kelvo:package:1234/5", "urn:velm.kelvo:package:1234", "5", 5, false},
    {"urn:velm.kelvo:package:1234/12+", "urn:velm.kelvo:package:1234", "12+", 12, true},
    {"urn:velm.kelvo:package:1234/", "urn:velm.kelvo:package:1234", "", -1, false},
    {"urn:velm.kelvo:package:1234/1a2", "urn:velm.kelvo:package:1234", "1a2", -1, false},
    {"urn:velm.kelvo:package:1234", "urn:velm.kelvo:package:1234", nullptr, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.urn);
    const QString urn = QLatin1String(c.urn);
    EXPECT_EQ(GetUrnWithoutVersion(urn), QLatin1String(c.base));
    // Null and empty texts compare equal, so this needs a check of its own: a trailing "/" gives
    // an empty version, no "/" at all a null one.
    EXPECT_EQ(GetUrnVersionText(urn).isNull(), c.version == nullptr);
    if (c.version) {
      EXPECT_EQ(GetUrnVersionText(urn), QLatin1String(c.version));
    }
    EXPECT_EQ(GetUrnVersion(urn), c.number);
    EXPECT_EQ(UrnHasLocalEdits(urn), c.edits);
    // Removing the mark takes off the last character if it is the "+", and otherwise leaves the
    // text as it was.
    EXPECT_EQ(RemoveLocalEditsMark(urn), c.edits ? urn.chopped(1) : urn);
  }
  EXPECT_TRUE(IsUrn(QStringLiteral("URN:velm.kelvo:package:1/2")));
  EXPECT_FALSE(IsUrn(QStringLiteral("urn")));
  EXPECT_EQ(BuildUrn(QStringLiteral("library"), QStringLiteral("77"), 3), QStringLiteral("urn:velm.kelvo:library:77/3"));
}

TEST(Urns, AssetIdsAndRenumberedVariants)
{
  // The id ends at the "@" or the "/", whichever comes first, or at the end of the text.
  for (const char* urn : {"urn:velm.kelvo:package:1234/5", "urn:velm.kelvo:package:1234/5+",
                          "urn:velm.kelvo:package:1234@2/5", "urn:velm.kelvo:package:1234"})
    EXPECT_EQ(SplitAssetIdFromUrn(QLatin1String(urn)), QStringLiteral("1234")) << urn;
  // An empty id counts as none and gives a null text.
  EXPECT_TRUE(SplitAssetIdFromUrn(QStringLiteral("urn:velm.kelvo:package:/5")).isNull());
  EXPECT_TRUE(SplitAssetIdFromUrn(QStringLiteral("no colon")).isNull());

  // The variant number goes between id and version, so the version stays last. An existing number
  // is raised, @1 to @2. An ending that is not a number is taken as part of the id, so "@x"
  // becomes "@x@1".
  const QString first = MakeNextUrnVariant(QStringLiteral("urn:velm.kelvo:package:1234/5"));
  EXPECT_EQ(first, QStringLiteral("urn:velm.kelvo:package:1234@1/5"));
  EXPECT_EQ(MakeNextUrnVariant(first), QStringLiteral("urn:velm.kelvo:package:1234@2/5"));
  EXPECT_EQ(MakeNextUrnVariant(QStringLiteral("urn:velm.kelvo:package:1234@x/5")),
            QStringLiteral("urn:velm.kelvo:package:1234@x@1/5"));
  EXPECT_EQ(MakeNextUrnVariant(QStringLiteral("urn:a:b:c")), QStringLiteral("urn:a:b:c@1"));
}

TEST(Urns, MatchingWithAndWithoutVersions)
{
  struct Case {
    const char* a;
    const char* b;
    bool withoutVersions;
    bool withVersions;
  };
  // Letter case is ignored. When versions count, one that is missing on either side matches any,
  // but "5+" and "5" differ. Two equal texts that are not URNs do not match.
  const Case cases[] = {
    {"urn:x:p:1234/5", "urn:x:p:1234/6", true, false},
    {"urn:x:p:1234/5", "URN:X:P:1234/5", true, true},
    {"urn:x:p:1234/5", "urn:x:p:1234", true, true},
    {"urn:x:p:1234/5+", "urn:x:p:1234/5", true, false},
    {"urn:x:p:1234/5", "urn:x:p:1235/5", false, false},
    {"NAME", "NAME", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    EXPECT_EQ(UrnsMatch(QLatin1String(c.a), QLatin1String(c.b), false), c.withoutVersions);
    EXPECT_EQ(UrnsMatch(QLatin1String(c.a), QLatin1String(c.b), true), c.withVersions);
  }
}

TEST(Urns, VersionTexts)
{
  EXPECT_EQ(FormatVersionText(5, true, true), QStringLiteral(" (Version 5 + Edits)"));
  EXPECT_EQ(FormatVersionText(5, false, false), QStringLiteral("5"));
  // A version of -1, the result for a URN without a usable one, gives an empty text instead of
  // brackets around nothing.
  EXPECT_EQ(FormatVersionText(-1, true, true), QString());
  // With the edits switched off the "+" in the URN is left out, and the bracketed form remains.
  EXPECT_EQ(FormatAssetVersionText(QStringLiteral("urn:x:p:1/7+"), false, true), QStringLiteral(" (Version 7)"));
}

TEST(Urns, LibraryUrnsAndTheirIds)
{
  EXPECT_EQ(MakeLibraryUrn(QStringLiteral("12")), QStringLiteral("urn:velm.kelvo:library:12"));
  // The prefix is compared without regard to case and what follows is returned unchanged, a
  // version included: "12/3" stays whole. The prefix alone gives an empty id, while another type
  // or a shortened prefix gives a null one.
  const struct {
    const char* urn;
    const char* id; // null: a null text
  } cases[] = {
      {"urn:velm.kelvo:library:12", "12"},
      {"URN:VELM.KELVO:LIBRARY:12/3", "12/3"},
      {"urn:velm.kelvo:library:", ""},
      {"urn:velm.kelvo:package:12", nullptr},
      {"urn:velm.kelvo:librar", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const QString id = GetLibraryIdFromUrn(QLatin1String(c.urn));
    EXPECT_EQ(id.isNull(), c.id == nullptr) << c.urn;
    if (c.id)
      EXPECT_EQ(id, QLatin1String(c.id)) << c.urn;
  }
}
