// The validators of the bill of materials and pick-and-place items of a CAM job: the
// checks in their fixed order, every later message after the first failure, and the
// readers that hand the values on as written.
#include "cam_ui/validator/bomulpenginevalidator.h"
#include "cam_ui/validator/pickandplacevalidator.h"
#include "qt_print.h"

#include "../builder/builder_boards.h"

#include <QJsonObject>
#include <gtest/gtest.h>

#include <vector>

namespace OutputValidatorsTest {

using BuilderTest::Json;

// A valid item of its kind with the keys of the changes replaced; a null value
// removes the key.
QJsonObject Item(const char* base, const char* changes)
{
  // Works on a copy made from the base text, so no case can leak its changes into the next one.
  QJsonObject item = Json(base);
  const QJsonObject change = Json(changes);
  for (auto it = change.begin(); it != change.end(); ++it) {
    // Because null means removal here, a case cannot give a key the JSON value null; it tests the
    // missing key instead.
    if (it.value().isNull())
      item.remove(it.key());
    else
      item.insert(it.key(), it.value());
  }
  return item;
}

// Passes every check as it stands, so a case that changes one key fails for that key alone.
const char* const GoodBom = R"({"type": "bom", "name": "Bill of Material", "list_type": "values",
    "output_format": "txt", "list_attribute": true, "filename_format": "%ASSEMBLYPREFIX/BOM_%N"})";
const char* const GoodPlacement = R"({"type": "pick_and_place", "name": "Pick and Place", "output_format": "txt",
    "filename_format": "%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE"})";

// The order is the order of the checks, so mid(n) gives what is expected when the first n checks
// pass and the next one fails. A wrong name is check 1, counted from 0, and leaves four messages.
const QStringList AllBom{"Invalid BOM Type", "Invalid Name", "Invalid List Type", "Output Format", "List Attribute"};
// Shorter than the list above because a placement item has no list type and no list attribute to
// check.
const QStringList AllPlacement{"Invalid Pick and Place Type", "Invalid Name", "Output Format"};

// Shared by both validator tests; the changes are JSON text that Item lays over the good item.
struct tCase {
  const char* changes;
  QStringList messages;  // empty: valid
};

}  // namespace OutputValidatorsTest
using namespace OutputValidatorsTest;

TEST(BOMULPEngineValidator, ChecksInOrderAndKeepsEveryMessageFromTheFirstFailureOn)
{
  // With list_type "part" the type and the name pass, the third check fails, and mid(2) leaves
  // three messages. Words must match whole: "part" is not "parts" and "csv " keeps its blank. An
  // empty name passes, since it is still a string, while "true" in quotes is no bool. The file
  // name format is not checked, so 5 passes there.
  const std::vector<tCase> cases = {
      {"{}", {}},
      // Words are compared in lower case, the type exactly.
      {R"({"list_type": "VALUES", "output_format": "CSV"})", {}},
      {R"({"list_type": "Parts", "output_format": "Html"})", {}},
      {R"({"name": ""})", {}},
      {R"({"type": "BOM"})", AllBom},
      {R"({"type": null})", AllBom},
      {R"({"type": 1})", AllBom},
      {R"({"name": 3})", AllBom.mid(1)},
      {R"({"name": null})", AllBom.mid(1)},
      {R"({"list_type": "part"})", AllBom.mid(2)},
      {R"({"list_type": ["parts"]})", AllBom.mid(2)},
      {R"({"output_format": "pdf"})", {"Output Format", "List Attribute"}},
      {R"({"output_format": "csv "})", {"Output Format", "List Attribute"}},
      {R"({"list_attribute": "true"})", {"List Attribute"}},
      {R"({"list_attribute": null})", {"List Attribute"}},
      {R"({"list_attribute": 1})", {"List Attribute"}},
      // Later checks are not asked once one failed: the good ones are listed as well.
      {R"({"name": 3, "list_type": "values"})", AllBom.mid(1)},
      {R"({"filename_format": 5})", {}},
  };
  for (const tCase& c : cases) {
    // A new validator for each case keeps messages of the previous one out of the comparison.
    cBOMULPEngineValidator validator;
    validator.SetJson(Item(GoodBom, c.changes));
    // The expected result follows from the list: valid exactly when no message is expected.
    EXPECT_EQ(validator.Validate(), c.messages.isEmpty()) << c.changes;
    EXPECT_EQ(validator.GetErrors(), c.messages) << c.changes;
  }
}

TEST(PickAndPlaceValidator, ChecksInOrderAndKeepsEveryMessageFromTheFirstFailureOn)
{
  // html is refused here although the bill of materials takes it. Keys this kind does not use may
  // hold anything.
  const std::vector<tCase> cases = {
      {"{}", {}},
      {R"({"output_format": "CSV"})", {}},
      {R"({"name": ""})", {}},
      // No list keys for a placement list.
      {R"({"list_type": 4, "list_attribute": "x"})", {}},
      {R"({"output_format": "html"})", {"Output Format"}},
      {R"({"output_format": null})", {"Output Format"}},
      {R"({"type": null})", AllPlacement},
      {R"({"type": null, "name": 1, "output_format": "pdf"})", AllPlacement},
      {R"({"type": "bom"})", AllPlacement},
      {R"({"type": "Pick_and_place"})", AllPlacement},
      {R"({"name": false})", AllPlacement.mid(1)},
  };
  for (const tCase& c : cases) {
    cPickAndPlaceValidator validator;
    validator.SetJson(Item(GoodPlacement, c.changes));
    EXPECT_EQ(validator.Validate(), c.messages.isEmpty()) << c.changes;
    EXPECT_EQ(validator.GetErrors(), c.messages) << c.changes;
  }
}

TEST(OutputValidators, AValidatorStartsEmptyAndEachRunStartsWithoutMessages)
{
  cBOMULPEngineValidator bom;
  EXPECT_TRUE(bom.GetErrors().isEmpty());
  // Without SetJson there is no type key, so the first check fails and the full list follows.
  EXPECT_FALSE(bom.Validate()) << "an empty item";
  EXPECT_EQ(bom.GetErrors(), AllBom);
  bom.SetJson(Json(GoodBom));
  EXPECT_TRUE(bom.Validate());
  EXPECT_TRUE(bom.GetErrors().isEmpty());
  bom.SetJson(Item(GoodBom, R"({"output_format": "pdf"})"));
  EXPECT_FALSE(bom.Validate());
  // The second run on the same item must replace the messages: two are expected afterwards, not
  // four.
  EXPECT_FALSE(bom.Validate());
  EXPECT_EQ(bom.GetErrors(), QStringList({"Output Format", "List Attribute"}));

  cPickAndPlaceValidator placement;
  EXPECT_FALSE(placement.Validate());
  EXPECT_EQ(placement.GetErrors(), AllPlacement);
  placement.SetJson(Json(GoodPlacement));
  EXPECT_TRUE(placement.Validate());
  EXPECT_TRUE(placement.GetErrors().isEmpty());
}

// The readers are called without Validate, so they must work on an unchecked item and must not
// change the case of its words.
TEST(OutputValidators, ReadersAnswerTheValuesAsWritten)
{
  // A missing key or a value of the wrong type reads as an empty string or false, without
  // conversion: 3 does not become "3", nor "true" in quotes true. Comparing QStrings does not tell
  // null from empty, so that difference stays open.
  const struct {
    const char* changes;
    QString filenameFormat;
    QString outputFormat;
    QString listType;
    bool listAttribute;
  } cases[] = {
      {R"({"output_format": "CSV", "list_type": "PARTS"})", "%ASSEMBLYPREFIX/BOM_%N", "CSV", "PARTS", true},
      {R"({"list_attribute": false})", "%ASSEMBLYPREFIX/BOM_%N", "txt", "values", false},
      {R"({"filename_format": null, "list_attribute": null})", "", "txt", "values", false},
      {R"({"filename_format": 3, "output_format": 1, "list_type": true, "list_attribute": "true"})", "", "", "",
       false},
  };
  for (const auto& c : cases) {
    cBOMULPEngineValidator bom;
    bom.SetJson(Item(GoodBom, c.changes));
    EXPECT_EQ(bom.GetFilenameFormat(), c.filenameFormat) << c.changes;
    EXPECT_EQ(bom.GetOutputFormat(), c.outputFormat) << c.changes;
    EXPECT_EQ(bom.GetListType(), c.listType) << c.changes;
    EXPECT_EQ(bom.GetListAttribute(), c.listAttribute) << c.changes;
  }
  cPickAndPlaceValidator placement;
  placement.SetJson(Item(GoodPlacement, R"({"output_format": "Csv"})"));
  EXPECT_EQ(placement.GetFilenameFormat(), QStringLiteral("%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE"));
  EXPECT_EQ(placement.GetOutputFormat(), QStringLiteral("Csv"));
  // Reuses the validator, so values left over from the previous item would show up here.
  placement.SetJson(Item(GoodPlacement, R"({"output_format": 2, "filename_format": null})"));
  EXPECT_EQ(placement.GetFilenameFormat(), QString());
  EXPECT_EQ(placement.GetOutputFormat(), QString());
}
