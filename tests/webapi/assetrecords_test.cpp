// The readers of the content service's library lists: record fields, key order, the
// newest saved version, ids as numbers or texts, and the hub settings they write.
#include "kelvorc.h"
#include "webapi/assetrecords.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace AssetRecordsTest {

// The three hub settings of the default store, "-" for a missing one.
QStringList HubSettings(int hub)
{
  cSettingsStore& store = GetDefaultSettingsStore();
  QStringList values;
  for (const char* suffix : {".name", ".user_is_owner", ".user_is_member"}) {
    const QString key = QStringLiteral("Lbr.Folder.%1%2").arg(hub).arg(QLatin1String(suffix));
    values << (store.Contains(key) ? store.GetString(key) : QStringLiteral("-"));
  }
  return values;
}

TEST(AssetRecords, IdsAreTextsOfIntegralNumbersOrStrings)
{
  const struct {
    QJsonValue value;
    const char* text;
  } cases[] = {
      {QJsonValue(42), "42"}, {QJsonValue(QStringLiteral("42")), "42"}, {QJsonValue(0), "0"},
      {QJsonValue(-3), "-3"}, {QJsonValue(2.5), ""},                     {QJsonValue(true), ""},
      {QJsonValue(), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JsonIdToText(c.value), QLatin1String(c.text)) << c.text;
}

TEST(AssetRecords, RecordsComeInKeyOrderWithTheirNewestSavedVersion)
{
  struct tCase {
    const char* what;
    QByteArray json;
    QStringList urns; // type:id/version per record, in order
    QList<int> versions;
  };
  const tCase cases[] = {
      {"keys b then a in the text",
       R"({"b": {"id": 2, "type": "library"}, "a": {"id": "1", "type": "library"}})",
       {"urn:velm.kelvo:library:1", "urn:velm.kelvo:library:2"}, {-1, -1}},
      {"the last snapshot with a version wins",
       R"({"x": {"id": 5, "type": "package", "save_points": [{"type": "savedSnapshot", "version": 4},
          {"type": "savedSnapshot"}]}})",
       {"urn:velm.kelvo:package:5/4"}, {4}},
      {"version 0 counts",
       R"({"x": {"id": 5, "type": "library", "save_points": [{"type": "savedSnapshot", "version": 0}]}})",
       {"urn:velm.kelvo:library:5/0"}, {0}},
      {"drafts, texts and fractions are no saved version",
       R"({"x": {"id": 5, "type": "library", "save_points": [{"type": "savedSnapshot", "version": 2},
          {"type": "draft", "version": 7}, {"type": "savedSnapshot", "version": "8"},
          {"type": "savedSnapshot", "version": 8.5}]}})",
       {"urn:velm.kelvo:library:5/2"}, {2}},
      {"a member that is no object is an empty record", R"({"x": 3})", {"urn:velm.kelvo::"}, {-1}},
      {"an array is no list", R"([{"id": 1, "type": "library"}])", {}, {}},
      {"no JSON at all", "<html/>", {}, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QList<tLibraryInfo> list;
    ParseLibraryInfoList(c.json, list);
    QStringList urns;
    QList<int> versions;
    for (const tLibraryInfo& info : list) {
      urns << info.urn;
      versions << info.version;
      EXPECT_FALSE(info.hubInformationPresent);
    }
    EXPECT_EQ(urns, c.urns);
    EXPECT_EQ(versions, c.versions);
  }
}

TEST(AssetRecords, TheTextFieldsAreRead)
{
  QList<tLibraryInfo> list;
  ParseLibraryInfoList(R"({"1": {"id": 1, "type": "library", "name": "rcl", "user_name": "Ada", "user_id": "u7",
                        "summary": "R", "description": "Resistors"}})",
                       list);
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].type, QStringLiteral("library"));
  EXPECT_EQ(list[0].name, QStringLiteral("rcl"));
  EXPECT_EQ(list[0].userName, QStringLiteral("Ada"));
  EXPECT_EQ(list[0].userId, QStringLiteral("u7"));
  EXPECT_EQ(list[0].summary, QStringLiteral("R"));
  EXPECT_EQ(list[0].description, QStringLiteral("Resistors"));
}

// The hub members count only all five together; a deleted hub or one without a name
// writes no settings.
TEST(AssetRecords, HubInformationAndItsSettings)
{
  struct tCase {
    const char* what;
    int hub;
    QByteArray members;
    bool present;
    bool owner;
    bool member;
    bool deleted;
    QStringList settings;
  };
  const tCase cases[] = {
      {"an owned hub", 701,
       R"("is_hub_owner": true, "is_hub_member": false, "hub": 701, "hub_deleted": false, "hub_name": "Team")", true,
       true, false, false, {"Team", "1", "0"}},
      {"a deleted hub", 702,
       R"("is_hub_owner": true, "is_hub_member": true, "hub": 702, "hub_deleted": true, "hub_name": "Gone")", true,
       false, false, true, {"-", "-", "-"}},
      {"a hub without a name", 703,
       R"("is_hub_owner": false, "is_hub_member": true, "hub": 703, "hub_deleted": false, "hub_name": null)", true,
       false, true, false, {"-", "-", "-"}},
      {"flags that are no bools", 704,
       R"("is_hub_owner": "yes", "is_hub_member": 1, "hub": 704, "hub_deleted": null, "hub_name": "Odd")", true, false,
       false, false, {"Odd", "0", "0"}},
      {"one member missing", 705, R"("is_hub_owner": true, "is_hub_member": true, "hub": 705, "hub_name": "Half")",
       false, false, false, false, {"-", "-", "-"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QList<tLibraryInfo> list;
    ParseLibraryInfoList("{\"k\": {\"id\": 1, \"type\": \"library\", " + c.members + "}}", list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].hubInformationPresent, c.present);
    EXPECT_EQ(list[0].userIsOwner, c.owner);
    EXPECT_EQ(list[0].userIsMember, c.member);
    EXPECT_EQ(list[0].hubDeleted, c.deleted);
    if (c.present)
      EXPECT_EQ(list[0].hub, c.hub);
    EXPECT_EQ(HubSettings(c.hub), c.settings);
  }
}

TEST(AssetRecords, VersionListsNameEachLibrarysNewestVersion)
{
  QList<tLibraryVersion> list;
  ParseLibraryVersionList(R"({"z": {"id": 42, "name": "late"},
      "a": {"id": "7", "name": "rcl", "save_points": [{"type": "savedSnapshot", "version": 3}]}})",
                          list);
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].urn, QStringLiteral("urn:velm.kelvo:library:7/3"));
  EXPECT_EQ(list[0].name, QStringLiteral("rcl"));
  EXPECT_EQ(list[0].version, 3);
  EXPECT_EQ(list[1].urn, QStringLiteral("urn:velm.kelvo:library:42"));
  EXPECT_EQ(list[1].version, -1);
  list.clear();
  ParseLibraryVersionList("[]", list);
  EXPECT_TRUE(list.isEmpty());
}

} // namespace AssetRecordsTest
