/*
 * Checks the lookups between type numbers, display names and icon files, and those from property
 * kinds to keywords. Each test walks a local table of inputs and expected answers, with numbers
 * outside the known range among them. Names are followed in both directions, so a name shared by
 * two types must settle on one number.
 */
#include "model/objecttypes.h"
#include "model/properties.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ObjectTypeNames, NamesAndLookups)
{
  // Types 13 and 22 share the name "Part". A number without a type of its own, such as -1 or 1000,
  // is answered with "None".
  struct Name {
    int type;
    const char* name;
  } names[] = {{0, "Airwire"},   {4, "Bus Wire"}, {13, "Part"},     {20, "NetClass"},
               {22, "Part"},     {26, "Polygon Edge"}, {36, "Wire"}, {37, "None"},
               {-1, "None"},     {1000, "None"}};
  for (const Name& n : names)
    EXPECT_EQ(GetObjectTypeName(n.type), QString::fromLatin1(n.name)) << n.type;

  // Both lookups ignore case, but the compact one knows names with their spaces taken out:
  // "polygonedge" finds 26 there and nothing in the other.
  struct Lookup {
    const char* text;
    int byName, byCompactName;
  } lookups[] = {
      {"part", 13, 13},          {"bus", 3, 3},           {"Polygon Edge", 26, otNone},
      {"PolygonEdge", otNone, 26}, {"polygonedge", otNone, 26}, {"NetClass", 20, 20},
      {"BUS WIRE", 4, otNone},   {"None", otNone, otNone}, {"", otNone, otNone},
  };
  for (const Lookup& l : lookups) {
    EXPECT_EQ(FindObjectTypeByName(QString::fromLatin1(l.text)), l.byName) << l.text;
    EXPECT_EQ(FindObjectTypeByCompactName(QString::fromLatin1(l.text)), l.byCompactName) << l.text;
  }
  // Every known name leads back to its first number.
  for (int type = 0; type < otNone; ++type) {
    const int found = FindObjectTypeByName(GetObjectTypeName(type));
    EXPECT_EQ(found, type == 22 ? 13 : type);
  }
}

TEST(ObjectTypeNames, Icons)
{
  struct Case {
    int type;
    const char* file; // empty: none
  } cases[] = {{0, "Signal.svg"}, {11, "PersistentGroup.svg"}, {27, "SimCurrentProbe.svg"},
               {28, "Rect.svg"},  {2, ""},                  {20, ""},
               {37, ""},          {-5, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(GetObjectTypeIconFile(c.type), QString::fromLatin1(c.file)) << c.type;
  // A type without a file gets a null icon.
  EXPECT_TRUE(GetObjectTypeIcon(2).isNull());
  EXPECT_TRUE(GetObjectTypeIcon(37).isNull());
}

TEST(PropertyKinds, KeywordsSitAtTheirKinds)
{
  struct Case {
    int kind;
    const char* keyword; // null: none
  } cases[] = {{pkLayer, "Layer"},         {pkSmd, "Smd"},         {pkClass, "Class"},
               {pkTechnology, "Technology"}, {pkLineDistance, "LineDistance"},
               {pkPopulate, "Populate"},   {44, nullptr},          {pkName, nullptr},
               {-1, nullptr}};
  for (const Case& c : cases) {
    const char* keyword = GetPropertyKeyword(c.kind);
    if (c.keyword)
      EXPECT_STREQ(keyword, c.keyword) << c.kind;
    else
      EXPECT_EQ(keyword, nullptr) << c.kind;
  }
  // The table ends at a null entry, so the 44 keywords sit at kinds 0 to 43.
  int count = 0;
  while (PropertyKeywords[count])
    ++count;
  EXPECT_EQ(count, 44);
}
