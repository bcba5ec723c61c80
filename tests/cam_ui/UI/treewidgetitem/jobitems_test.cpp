// The items of the CAM window's job tree: the containers' default keys and their group
// JSON rebuilt from the children, the details' texts, lenient getters and setters, the
// advanced options, unit conversion through internal units, and the status marks.
#include "../../camwindow_fixture.h"

#include "cam_ui/UI/treewidgetitem/container/twiassemblyjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/container/twidrawingjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/container/twidrilljobcontainer.h"
#include "cam_ui/UI/treewidgetitem/container/twigerberjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/container/twioldcamjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/detail/twiautoexcellonjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twibomjobulpdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twidxfjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twiexcellonjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twigerberjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twioldcamjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twipickandplacejobdetail.h"

#include "cam_ui/parser/gerberjsonparser.h"
#include "cam_ui/parser/item/assemblyitemparsers.h"
#include "cam_ui/parser/item/gerberdetailjsonparser.h"

#include "../../builder/builder_boards.h"

#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <vector>

namespace JobItemsTest {

using BuilderTest::Json;
using CamWindowTest::cCamWindow;

// QJsonObject keeps its keys sorted, so two equal objects give the same compact text whatever
// order their keys were inserted in. Comparing texts also makes a failed check print both objects
// in readable form.
QString Text(const QJsonObject& object)
{
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The label installed in column 0, if any.
QLabel* ItemLabel(QTreeWidgetItem* item)
{
  // The item must already sit in a tree, since treeWidget() is dereferenced unchecked. A cell with
  // no widget, or with a widget of another class, gives null, which callers must test before using
  // the label.
  return qobject_cast<QLabel*>(item->treeWidget()->itemWidget(item, 0));
}

// An icon counts as shown when the cell holds a label with the expected object name and a non-null
// pixmap. A label whose pixmap was cleared therefore answers false here although ItemLabel still
// returns it.
bool ShowsIcon(QTreeWidgetItem* item)
{
  QLabel* label = ItemLabel(item);
  return label && label->objectName() == QLatin1String("TWIIconLabel") && !label->pixmap(Qt::ReturnByValue).isNull();
}

using MakeContainer = std::function<Job*(const QJsonObject&, QTreeWidget*)>;

// Wraps a container's constructor in one common signature, so that a table of cases can hold
// different classes. The object is made with new and handed to the view, which deletes its items
// when it is destroyed.
template <typename Container>
MakeContainer Maker()
{
  return [](const QJsonObject& group, QTreeWidget* view) { return new Container(group, view); };
}

// Each container is built twice: from an empty object, which brings in the default keys, and from
// a non-empty one, which is kept without adding defaults. Type 1005 is the exception in both
// halves, as its JSON stays "{}" whatever it was given.
TEST(CamJobContainers, HoldTheirDefaultKeysOrTheObjectTheyAreGiven)
{
  struct tCase {
    const char* text;
    int type;
    MakeContainer make;
    const char* defaults;
    // Whether the container shows an icon in column 0 straight after construction, before any
    // warning or error is set on it.
    bool icon;
  };
  const std::vector<tCase> cases = {
      {"Gerber", 1001, Maker<TWIGerberJobContainer>(),
       R"({"output_type": "gerber", "version": "RS274X", "format_specifier": {"integer": 2, "decimal": 6}})", true},
      {"Drill", 1003, Maker<TWIDrillJobContainer>(),
       R"({"output_type": "drill", "format_specifier": {"integer": 3, "decimal": 3}})", true},
      {"Assembly", 1011, Maker<TWIAssemblyJobContainer>(),
       R"({"output_type": "assembly", "filename_prefix": "CAMOutputs/Assembly"})", false},
      {"Drawings", 1009, Maker<TWIDrawingJobContainer>(), R"({"output_type": "drawing", "outputs": []})", false},
      {"Legacy", 1005, Maker<TWIOldCamJobContainer>(), "{}", false},
  };
  const QJsonObject given = Json(R"({"filename_prefix": "x", "outputs": [{"name": "kept"}]})");
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A new view for each case makes the container the first top-level item, which the check on
    // index 0 relies on.
    QTreeWidget view;
    Job* empty = c.make(QJsonObject(), &view);
    EXPECT_EQ(empty->type(), c.type);
    EXPECT_EQ(view.topLevelItem(0), empty);
    EXPECT_EQ(empty->text(0), QLatin1String(c.text));
    // The flags must equal ItemIsEnabled exactly, so a container that also became selectable,
    // editable or draggable would fail here.
    EXPECT_EQ(empty->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
    EXPECT_EQ(ShowsIcon(empty), c.icon);
    EXPECT_EQ(empty->toolTip(0), QString());
    QJsonObject expected = Json(c.defaults);
    // GetJson writes "outputs" even when there are no children, so the expected object needs an
    // empty array although most default texts leave the key out. For drawings the insert merely
    // replaces the same empty array.
    if (c.type != 1005)
      expected.insert(QStringLiteral("outputs"), QJsonArray());
    EXPECT_EQ(Text(empty->GetJson()), Text(expected));

    // No "output_type" and a stale "outputs": kept as they are, apart from the outputs
    // the children give.
    Job* full = c.make(given, &view);
    // For the given object the expected result is {"filename_prefix": "x", "outputs": []}: the
    // entry named "kept" is gone because no child stands for it, and no "output_type" or
    // "format_specifier" is filled in.
    QJsonObject kept = given;
    kept.insert(QStringLiteral("outputs"), QJsonArray());
    EXPECT_EQ(Text(full->GetJson()), c.type == 1005 ? QStringLiteral("{}") : Text(kept));
  }
}

// An empty object passed to SetJson merges the defaults into what is stored instead of replacing
// it. Here the digits go from 3 and 4 to 2 and 6, "X2" becomes "RS274X" and "output_type" is
// added, while the prefix and the job file flag survive because they have no default.
TEST(CamJobContainers, SetJsonWithAnEmptyObjectOverwritesOnlyTheDefaultKeys)
{
  QTreeWidget view;
  // The container lives on the stack and must be declared after the view. It is then destroyed
  // first and takes itself out of the tree; in the reverse order the view would delete an object
  // that was never allocated with new.
  TWIGerberJobContainer gerber(
      Json(R"({"filename_prefix": "CAMOutputs/GerberFiles", "format_specifier": {"integer": 3, "decimal": 4},
               "generate_job_file": true, "version": "X2"})"),
      &view);
  gerber.SetJson(QJsonObject());
  EXPECT_EQ(Text(gerber.GetJson()),
            Text(Json(R"({"filename_prefix": "CAMOutputs/GerberFiles", "format_specifier": {"integer": 2, "decimal": 6},
                          "generate_job_file": true, "version": "RS274X", "output_type": "gerber", "outputs": []})")));
  EXPECT_EQ(gerber.GetFilenamePrefix(), QStringLiteral("CAMOutputs/GerberFiles"));
  EXPECT_EQ(gerber.GetIntegerDigits(), 2);
  EXPECT_EQ(gerber.GetDecimalDigits(), 6);
  EXPECT_TRUE(gerber.GetGenerateJobFile());
  EXPECT_EQ(gerber.GetVersion(), QStringLiteral("RS274X"));
}

TEST(CamJobContainers, GetJsonListsTheChildrenInChildOrder)
{
  struct tCase {
    const char* what;
    QStringList names;
    // Child index to take out, or -1 when the case moves nothing.
    int moveFrom;
    // Index to insert at, counted after the moved child has been taken out.
    int moveTo;
    QStringList expected;
  };
  const std::vector<tCase> cases = {
      {"no children", {}, -1, -1, {}},
      {"three", {"a", "b", "c"}, -1, -1, {"a", "b", "c"}},
      {"last moved up", {"a", "b", "c"}, 2, 1, {"a", "c", "b"}},
      {"first moved to the end", {"a", "b", "c"}, 0, 2, {"b", "c", "a"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QTreeWidget view;
    // Outputs stored in the group never count.
    TWIAssemblyJobContainer container(Json(R"({"output_type": "assembly", "outputs": [{"name": "stale"}]})"), &view);
    // Constructing a detail with the container as its parent is what adds it as a child; no
    // separate call registers it, so the result of new can be dropped.
    for (const QString& name : c.names)
      new TWIBOMULPJobDetail(QJsonObject{{"type", "bom"}, {"name", name}}, &container);
    // Taking "a" from a, b, c leaves b, c, and inserting at 2 then appends it, giving b, c, a. The
    // order of the JSON must follow the tree, not the order in which the children were
    // constructed.
    if (c.moveFrom >= 0)
      container.insertChild(c.moveTo, container.takeChild(c.moveFrom));
    QStringList names;
    for (const QJsonValue& output : container.GetJson().value(QLatin1String("outputs")).toArray())
      names << output.toObject().value(QLatin1String("name")).toString();
    EXPECT_EQ(names, c.expected);
    // toArray() turns a missing value into an empty array, so the comparison of names alone would
    // pass for "no children" even if the key were absent. This check demands that the key is there
    // and holds an array.
    EXPECT_TRUE(container.GetJson().value(QLatin1String("outputs")).isArray());
  }
}

// The object holds the container's own keys as GetJson gives them, but its "outputs" has just the
// child passed in. The second child is used so that an implementation which simply takes the first
// one would fail.
TEST(CamJobContainers, GetJsonWithChildHoldsThatOutputAlone)
{
  QTreeWidget view;
  TWIDrillJobContainer drill(QJsonObject(), &view);
  new TWIAutoExcellonJobDetail(Json(R"({"type": "autodrills", "name": "Auto"})"), &drill);
  auto* second = new TWIExcellonJobDetail(Json(R"({"type": "excellon", "name": "Span"})"), &drill);
  const QJsonObject one = drill.GetJsonWithChild(second);
  EXPECT_EQ(Text(one), Text(Json(R"({"output_type": "drill", "format_specifier": {"integer": 3, "decimal": 3},
                                     "outputs": [{"type": "excellon", "name": "Span"}]})")));
  // The next GetJson builds the outputs from all children again.
  EXPECT_EQ(drill.GetJson().value(QLatin1String("outputs")).toArray().size(), 2);
}

// A getter answers 0 for a missing specifier, a specifier that is not an object, or a digit that
// is not a number. The setters change an existing specifier object but do nothing when there is
// none, so the first and last cases come back as they went in.
TEST(CamJobContainers, DigitsAreReadLenientlyAndNeverCreateTheSpecifier)
{
  struct tCase {
    const char* group;
    int integer;
    int decimal;
    const char* afterSetting; // after SetIntegerDigits(5) and SetDecimalDigits(4)
  };
  // Fractions are cut toward zero: 2.9 reads as 2 and -1.5 as -1. QJsonValue::toInt() would give
  // its default for both, so a getter that switched to it would return 0 and fail the third case.
  // The string "6" is not parsed as a number.
  const std::vector<tCase> cases = {
      {R"({"version": "RS274X"})", 0, 0, R"({"version": "RS274X"})"},
      {R"({"format_specifier": {"integer": 3, "decimal": "6"}})", 3, 0,
       R"({"format_specifier": {"integer": 5, "decimal": 4}})"},
      {R"({"format_specifier": {"integer": 2.9, "decimal": -1.5}})", 2, -1,
       R"({"format_specifier": {"integer": 5, "decimal": 4}})"},
      {R"({"format_specifier": [2, 6]})", 0, 0, R"({"format_specifier": [2, 6]})"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.group);
    QTreeWidget view;
    TWIGerberJobContainer gerber(Json(c.group), &view);
    EXPECT_EQ(gerber.GetIntegerDigits(), c.integer);
    EXPECT_EQ(gerber.GetDecimalDigits(), c.decimal);
    // Both setters run in every case, including those without a usable specifier, to show that
    // writing digits does not create or replace one.
    gerber.SetIntegerDigits(5);
    gerber.SetDecimalDigits(4);
    QJsonObject expected = Json(c.afterSetting);
    expected.insert(QStringLiteral("outputs"), QJsonArray());
    EXPECT_EQ(Text(gerber.GetJson()), Text(expected));
  }
}

// A value of the wrong type reads as if the key were missing: an empty string for 7 and true, and
// false for "yes". The setters then replace such values, so a wrongly typed key does not block a
// later write.
TEST(CamJobContainers, StringAndBoolKeysReadLeniently)
{
  QTreeWidget view;
  TWIGerberJobContainer gerber(Json(R"({"filename_prefix": 7, "version": true, "generate_job_file": "yes"})"), &view);
  EXPECT_EQ(gerber.GetFilenamePrefix(), QString());
  EXPECT_EQ(gerber.GetVersion(), QString());
  EXPECT_FALSE(gerber.GetGenerateJobFile());
  gerber.SetFilenamePrefix(QStringLiteral("CAMOutputs/GerberFiles"));
  gerber.SetVersion(QStringLiteral("RS274X"));
  gerber.SetGenerateJobFile(true);
  EXPECT_EQ(gerber.GetFilenamePrefix(), QStringLiteral("CAMOutputs/GerberFiles"));
  EXPECT_EQ(gerber.GetVersion(), QStringLiteral("RS274X"));
  EXPECT_TRUE(gerber.GetGenerateJobFile());
}

using MakeDetail = std::function<Job*(const QJsonObject&, QTreeWidgetItem*)>;

// The counterpart of Maker for details, which take a container item as parent instead of the view.
// The new detail belongs to that container and is deleted with it.
template <typename Detail>
MakeDetail DetailMaker()
{
  return [](const QJsonObject& output, QTreeWidgetItem* container) { return new Detail(output, container); };
}

// For a Gerber detail a non-empty name wins, then the file function inside "config", then an empty
// text. A DXF detail appends " (DXF)" even to an empty name, and a name that is a number, such as
// 3, counts as no name.
TEST(CamJobDetails, TypesTextsAndTheSnapshotOfTheOutput)
{
  struct tCase {
    const char* what;
    int type;
    MakeDetail make;
    const char* output;
    const char* text;
  };
  const std::vector<tCase> cases = {
      {"Gerber named", 1002, DetailMaker<TWIGerberJobDetail>(),
       R"({"name": "Top", "config": {"file_function": "Copper"}})", "Top"},
      {"Gerber unnamed", 1002, DetailMaker<TWIGerberJobDetail>(), R"({"name": "", "config": {"file_function": "Copper"}})",
       "Copper"},
      {"Gerber bare", 1002, DetailMaker<TWIGerberJobDetail>(), R"({"type": "gerber_layer"})", ""},
      {"Gerber config not an object", 1002, DetailMaker<TWIGerberJobDetail>(), R"({"config": "Copper"})", ""},
      {"Excellon", 1007, DetailMaker<TWIExcellonJobDetail>(), R"({"name": "Excellon 1 - 2"})", "Excellon 1 - 2"},
      {"automatic drills", 1008, DetailMaker<TWIAutoExcellonJobDetail>(), R"({"name": "Auto Drill"})", "Auto Drill"},
      {"DXF", 1010, DetailMaker<TWIDxfJobDetail>(), R"({"name": "Outline"})", "Outline (DXF)"},
      {"DXF unnamed", 1010, DetailMaker<TWIDxfJobDetail>(), R"({"type": "DXF"})", " (DXF)"},
      {"BOM", 1012, DetailMaker<TWIBOMULPJobDetail>(), R"({"name": "Bill of Material"})", "Bill of Material"},
      {"pick and place", 1013, DetailMaker<TWIPickAndPlaceJobDetail>(), R"({"name": 3})", ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QTreeWidget view;
    TWIDrawingJobContainer container(QJsonObject(), &view);
    // A first child is put in place so that the detail under test must land at index 1, which
    // shows that it is appended and not inserted in front.
    new TWIDxfJobDetail(QJsonObject(), &container);
    // The container is collapsed by hand so that the later check proves that adding a detail
    // expands it again.
    container.setExpanded(false);
    const QJsonObject output = Json(c.output);
    Job* detail = c.make(output, &container);
    EXPECT_EQ(detail->type(), c.type);
    EXPECT_EQ(container.indexOfChild(detail), 1);
    EXPECT_TRUE(container.isExpanded());
    EXPECT_EQ(detail->text(0), QString::fromUtf8(c.text));
    EXPECT_EQ(Text(detail->GetJson()), Text(output));
    // The snapshot stays as the output came.
    detail->SetJson(Json(R"({"name": "Changed", "config": {"file_function": "Soldermask"}})"));
    // The output as it was at construction is stored as item data under a role equal to the item's
    // own type number, for example role 1002 for a Gerber detail. SetJson changes the live JSON
    // and the text but must not touch this copy.
    EXPECT_EQ(Text(detail->data(0, c.type).toJsonObject()), Text(output));
    EXPECT_NE(detail->text(0), QString::fromUtf8(c.text));
  }
}

// Each detail starts from an empty object, so SetName has to create the "name" key as well as
// refresh the text of column 0. Both are checked, because updating one without the other would let
// the tree and the saved job disagree.
TEST(CamJobDetails, SetNameUpdatesTheText)
{
  QTreeWidget view;
  TWIDrillJobContainer drill(QJsonObject(), &view);
  TWIAssemblyJobContainer assembly(QJsonObject(), &view);
  auto* excellon = new TWIExcellonJobDetail(QJsonObject(), &drill);
  auto* autoDrill = new TWIAutoExcellonJobDetail(QJsonObject(), &drill);
  auto* bom = new TWIBOMULPJobDetail(QJsonObject(), &assembly);
  auto* pnp = new TWIPickAndPlaceJobDetail(QJsonObject(), &assembly);
  // The closures keep the concrete pointers on which SetName is called, while the Job pointer
  // beside each serves the checks that are the same for all four.
  const std::vector<std::pair<Job*, std::function<void(const QString&)>>> cases = {
      {excellon, [&](const QString& name) { excellon->SetName(name); }},
      {autoDrill, [&](const QString& name) { autoDrill->SetName(name); }},
      {bom, [&](const QString& name) { bom->SetName(name); }},
      {pnp, [&](const QString& name) { pnp->SetName(name); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first->type());
    c.second(QStringLiteral("Excellon 1 - 16"));
    EXPECT_EQ(c.first->text(0), QStringLiteral("Excellon 1 - 16"));
    EXPECT_EQ(c.first->GetJson().value(QLatin1String("name")).toString(), QStringLiteral("Excellon 1 - 16"));
  }
  EXPECT_EQ(autoDrill->GetName(), QStringLiteral("Excellon 1 - 16"));
  EXPECT_EQ(bom->GetName(), QStringLiteral("Excellon 1 - 16"));
  EXPECT_EQ(pnp->GetName(), QStringLiteral("Excellon 1 - 16"));
}

// A setter treats three situations differently. Without the key it first writes all five defaults,
// with a non-object value it starts from an empty object, and with an object it changes one key
// and leaves the rest, unknown keys such as "extra" included.
TEST(CamJobDetails, AdvancedOptionsAreEnsuredThenWritten)
{
  struct tCase {
    const char* what;
    const char* output;
    std::function<void(AdvancedOptionsJobDetail&)> set;
    // The expected "advanced_options" object alone; the other keys of the output are not compared.
    const char* options;
  };
  const std::vector<tCase> cases = {
      {"mirror without options", R"({"name": "a"})", [](AdvancedOptionsJobDetail& d) { d.SetMirror(true); },
       R"({"mirror": true, "rotate": false, "upside_down": false, "offset_x": 0, "offset_y": 0})"},
      {"mirror over a string", R"({"advanced_options": "x"})", [](AdvancedOptionsJobDetail& d) { d.SetMirror(true); },
       R"({"mirror": true})"},
      {"offset over null", R"({"advanced_options": null})", [](AdvancedOptionsJobDetail& d) { d.SetOffsetY(2.5); },
       R"({"offset_y": 2.5})"},
      {"rotate keeps the others", R"({"advanced_options": {"offset_x": 3, "extra": 1}})",
       [](AdvancedOptionsJobDetail& d) { d.SetRotate(true); }, R"({"offset_x": 3, "extra": 1, "rotate": true})"},
      {"upside down and offset x", "{}",
       [](AdvancedOptionsJobDetail& d) {
         // The first call finds no options and creates the five defaults with "upside_down" set.
         // The second finds that object and changes only "offset_x", so the defaults must not be
         // written again or the first value would be lost.
         d.SetUpsideDown(true);
         d.SetOffsetX(-1.25);
       },
       R"({"mirror": false, "rotate": false, "upside_down": true, "offset_x": -1.25, "offset_y": 0})"},
  };
  const std::vector<std::pair<const char*, MakeDetail>> kinds = {
      {"Gerber", DetailMaker<TWIGerberJobDetail>()},
      {"Excellon", DetailMaker<TWIExcellonJobDetail>()},
      {"automatic drills", DetailMaker<TWIAutoExcellonJobDetail>()},
  };
  // Each case runs against all three detail classes, 3 kinds times 5 cases, since they share this
  // behaviour through AdvancedOptionsJobDetail. The drill container serves as parent for the
  // Gerber detail too.
  for (const auto& kind : kinds)
    for (const tCase& c : cases) {
      SCOPED_TRACE(std::string(kind.first) + ": " + c.what);
      QTreeWidget view;
      TWIDrillJobContainer container(QJsonObject(), &view);
      // The maker returns a Job pointer, so the cast is needed to reach the option setters. It
      // gives null for a class that does not derive from AdvancedOptionsJobDetail, and the
      // assertion stops the test before the pointer is used.
      auto* detail = dynamic_cast<AdvancedOptionsJobDetail*>(kind.second(Json(c.output), &container));
      ASSERT_NE(detail, nullptr);
      c.set(*detail);
      EXPECT_EQ(Text(detail->GetJson().value(QLatin1String("advanced_options")).toObject()), Text(Json(c.options)));
    }
}

// Only a JSON true counts as set and only a JSON number as an offset: "true", 1 and "2" read as
// false, false and 0. Reading is kept apart from the setters, which may add the options object.
TEST(CamJobDetails, AdvancedOptionsReadLenientlyAndNeverChangeTheOutput)
{
  struct tCase {
    const char* output;
    bool mirror, rotate, upsideDown;
    double x, y;
  };
  const std::vector<tCase> cases = {
      {"{}", false, false, false, 0, 0},
      {R"({"advanced_options": "x"})", false, false, false, 0, 0},
      {R"({"advanced_options": {"mirror": true, "rotate": "true", "upside_down": 1, "offset_x": 1.5, "offset_y": "2"}})",
       true, false, false, 1.5, 0},
      {R"({"advanced_options": {"rotate": true, "upside_down": true, "offset_y": -3}})", false, true, true, 0, -3},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.output);
    QTreeWidget view;
    TWIGerberJobContainer container(QJsonObject(), &view);
    TWIGerberJobDetail* detail = new TWIGerberJobDetail(Json(c.output), &container);
    // The flags are read through a const Job, as code that knows only the base class would do, so
    // the Gerber detail has to override the base getters for the first and last cases to hold. The
    // offsets are read from the detail itself.
    const Job& job = *detail;
    EXPECT_EQ(job.GetMirror(), c.mirror);
    EXPECT_EQ(job.GetRotate(), c.rotate);
    EXPECT_EQ(job.GetUpsideDown(), c.upsideDown);
    EXPECT_EQ(detail->GetOffsetX(), c.x);
    EXPECT_EQ(detail->GetOffsetY(), c.y);
    // Compared after the getters have run: for "{}" the object must still be empty, so a getter
    // that created missing options would fail.
    EXPECT_EQ(Text(detail->GetJson()), Text(Json(c.output)));
  }
}

// These five items ignore flags and polarity even when their JSON holds them, and answer false
// three times and a positive polarity. That default is the opposite of a Gerber detail's, where a
// missing "polarity" means not positive.
TEST(CamJobDetails, OtherItemsKeepTheBaseAnswers)
{
  QTreeWidget view;
  TWIAssemblyJobContainer assembly(QJsonObject(), &view);
  TWIDrawingJobContainer drawings(QJsonObject(), &view);
  // Every value differs from the base answer, so an item that began to read its JSON would fail at
  // once.
  const QJsonObject flags = Json(R"({"advanced_options": {"mirror": true, "rotate": true, "upside_down": true},
                                     "polarity": "negative"})");
  const std::vector<Job*> items = {&assembly, &drawings, new TWIDxfJobDetail(flags, &drawings),
                                   new TWIBOMULPJobDetail(flags, &assembly),
                                   new TWIPickAndPlaceJobDetail(flags, &assembly)};
  for (Job* item : items) {
    SCOPED_TRACE(item->type());
    EXPECT_FALSE(item->GetMirror());
    EXPECT_FALSE(item->GetRotate());
    EXPECT_FALSE(item->GetUpsideDown());
    EXPECT_TRUE(item->IsPositivePolarity());
  }
}

// The range is always stored as an object with "from" and "to". An array such as [1, 16, 17] is
// dropped as a whole, whereas an existing object gets just these two keys replaced and keeps
// others such as "note".
TEST(CamJobDetails, LayerRangeReplacesWhatWasNotAnObject)
{
  struct tCase {
    const char* output;
    const char* layers;
  };
  const std::vector<tCase> cases = {
      {R"({"layers": [1, 16, 17]})", R"({"from": 1, "to": 16})"},
      {"{}", R"({"from": 1, "to": 16})"},
      {R"({"layers": {"from": 2, "to": 15, "note": "x"}})", R"({"from": 1, "to": 16, "note": "x"})"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.output);
    QTreeWidget view;
    TWIDrillJobContainer drill(QJsonObject(), &view);
    auto* excellon = new TWIExcellonJobDetail(Json(c.output), &drill);
    excellon->SetLayerRange(1, 16);
    EXPECT_EQ(Text(excellon->GetJson().value(QLatin1String("layers")).toObject()), Text(Json(c.layers)));
  }
}

// A real span sets both the name and the layer range, so 1 and 2 turn "Drill" with [1, 16] into
// "Excellon 1 - 2" with an object. With 0 as the start the output keeps its own name, and its
// layers stay an array.
TEST(CamJobDetails, AnExcellonOutputForASpanTakesTheSpanAndItsName)
{
  struct tCase {
    int from;
    int to;
    const char* text;
    const char* layers;
  };
  const std::vector<tCase> cases = {
      {1, 2, "Excellon 1 - 2", R"({"from": 1, "to": 2})"},
      {15, 16, "Excellon 15 - 16", R"({"from": 15, "to": 16})"},
      {0, 16, "Drill", R"([1, 16])"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    cCamWindow window;
    Job* excellon =
        window->AddExcellonOutput(Json(R"({"type": "excellon", "name": "Drill", "layers": [1, 16]})"), c.from, c.to);
    ASSERT_NE(excellon, nullptr);
    EXPECT_EQ(excellon->text(0), QLatin1String(c.text));
    const QJsonValue layers = excellon->GetJson().value(QLatin1String("layers"));
    // The layers may be an object or an array, and Text takes objects only. Parsing the expected
    // text as a document and comparing variants covers both shapes.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray(c.layers)).toVariant(), layers.toVariant());
  }
}

// The result lists 2 for "VIA", 0 for "PTH" and 1 for "NPTH", in that fixed order and neither by
// number nor by JSON key. All three set give {2, 0, 1}. A key counts only when it is a JSON true,
// so "VIA": "true" is left out, and an array under "drills" gives an empty list.
TEST(CamJobDetails, DrillTypesInViaPlatedNonPlatedOrder)
{
  struct tCase {
    const char* output;
    QList<int> types;
  };
  const std::vector<tCase> cases = {
      {R"({"drills": {"VIA": true, "PTH": true, "NPTH": false}})", {2, 0}},
      {R"({"drills": {"NPTH": true, "PTH": true, "VIA": true}})", {2, 0, 1}},
      {R"({"drills": {"NPTH": true, "VIA": "true"}})", {1}},
      {R"({"drills": [true, true, true]})", {}},
      {"{}", {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.output);
    QTreeWidget view;
    TWIDrillJobContainer drill(QJsonObject(), &view);
    EXPECT_EQ((new TWIExcellonJobDetail(Json(c.output), &drill))->GetDrillTypes(), c.types);
  }
}

// Wrongly typed and missing keys read alike, as an empty string or false, and the setters then
// write the proper type over them. Only the output format is changed to lower case; the
// placeholders in the filename format keep their capitals.
TEST(CamJobDetails, AssemblyKeysReadLenientlyAndFormatsAreStoredInLowerCase)
{
  QTreeWidget view;
  TWIAssemblyJobContainer assembly(QJsonObject(), &view);
  auto* bom = new TWIBOMULPJobDetail(Json(R"({"list_type": 1, "output_format": false})"), &assembly);
  auto* pnp = new TWIPickAndPlaceJobDetail(Json(R"({"filename_format": []})"), &assembly);
  EXPECT_FALSE(bom->GetListAttribute());
  EXPECT_EQ(bom->GetListType(), QString());
  EXPECT_EQ(bom->GetOutputFormat(), QString());
  EXPECT_EQ(bom->GetFilenameFormat(), QString());
  EXPECT_EQ(pnp->GetFilenameFormat(), QString());
  // A new BOM detail reports no schematic until SetSchematicAvailable is called with true.
  EXPECT_FALSE(bom->IsSchematicAvailable());

  bom->SetOutputFormat(QStringLiteral("CSV"));
  pnp->SetOutputFormat(QStringLiteral("CSV"));
  bom->SetListAttribute(true);
  bom->SetListType(QStringLiteral("values"));
  bom->SetFilenameFormat(QStringLiteral("%ASSEMBLYPREFIX/%N"));
  pnp->SetFilenameFormat(QStringLiteral("%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE"));
  EXPECT_EQ(bom->GetOutputFormat(), QStringLiteral("csv"));
  EXPECT_EQ(pnp->GetOutputFormat(), QStringLiteral("csv"));
  // The whole object is compared, so a setter that wrote an extra key would fail here. Nothing
  // about the schematic appears in it either: that state belongs to the item and is not saved with
  // the job.
  EXPECT_EQ(Text(bom->GetJson()),
            Text(Json(R"({"list_type": "values", "output_format": "csv", "list_attribute": true,
                          "filename_format": "%ASSEMBLYPREFIX/%N"})")));
  EXPECT_EQ(Text(pnp->GetJson()),
            Text(Json(R"({"filename_format": "%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE", "output_format": "csv"})")));
}

// Case is ignored, but the value must be a string that spells "positive". An empty string, a
// missing key and a boolean true are all taken as not positive, so a Gerber output without the key
// differs from items that keep the base answer.
TEST(CamJobDetails, OnlyAPositivePolarityInAnyCaseIsPositive)
{
  struct tCase {
    const char* output;
    bool positive;
  };
  const std::vector<tCase> cases = {
      {R"({"polarity": "positive"})", true},  {R"({"polarity": "Positive"})", true},
      {R"({"polarity": "POSITIVE"})", true},  {R"({"polarity": "negative"})", false},
      {R"({"polarity": ""})", false},         {"{}", false},
      {R"({"polarity": true})", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.output);
    QTreeWidget view;
    TWIGerberJobContainer gerber(QJsonObject(), &view);
    const Job* detail = new TWIGerberJobDetail(Json(c.output), &gerber);
    EXPECT_EQ(detail->IsPositivePolarity(), c.positive);
  }
}

// RememberValues walks into nested objects and stores their leaves under the bare key, so "layer"
// inside "config" is found as "layer". The object keys themselves are not stored, and
// "file_function" and "polarity" are left out although they are leaves.
TEST(CamJobDetails, TheValueMemoryKeepsLeavesButNotTheFileFunctionOrPolarity)
{
  QTreeWidget view;
  TWIGerberJobContainer gerber(QJsonObject(), &view);
  auto* detail = new TWIGerberJobDetail(
      Json(R"({"name": "A", "polarity": "positive", "config": {"file_function": "Copper", "layer": 1},
               "advanced_options": {"mirror": true}})"),
      &gerber);
  detail->RememberValues();
  struct tCase {
    const char* key;
    bool remembered;
    QJsonValue value;
  };
  const std::vector<tCase> first = {
      {"name", true, QJsonValue(QStringLiteral("A"))}, {"layer", true, QJsonValue(1)},
      {"mirror", true, QJsonValue(true)},              {"polarity", false, QJsonValue()},
      {"file_function", false, QJsonValue()},          {"config", false, QJsonValue()},
      {"advanced_options", false, QJsonValue()},
  };
  for (const tCase& c : first) {
    SCOPED_TRACE(c.key);
    // A marker value shows that a failed lookup leaves the caller's variable alone; a caller may
    // therefore fill in a fallback before asking.
    QJsonValue value(QStringLiteral("untouched"));
    EXPECT_EQ(detail->GetRememberedValue(QString::fromLatin1(c.key), value), c.remembered);
    EXPECT_EQ(value, c.remembered ? c.value : QJsonValue(QStringLiteral("untouched")));
  }

  // A later call overwrites what it meets again, in key order, and forgets nothing;
  // nulls are skipped. "options" comes after "name", "config" before "layers".
  detail->SetJson(Json(R"({"name": "B", "layers": [1, 17], "board_outline": null, "options": {"name": "C"},
                           "config": {"layers": 2}})"));
  detail->RememberValues();
  // Stored under bare keys, equal names from different depths share one entry and the last one
  // visited wins: "name" ends as "C" and not "B", and "layers" as [1, 17] and not 2. The array is
  // remembered whole, as a single leaf.
  const std::vector<tCase> second = {
      {"name", true, QJsonValue(QStringLiteral("C"))},
      {"layer", true, QJsonValue(1)},
      {"mirror", true, QJsonValue(true)},
      {"layers", true, QJsonValue(QJsonArray{1, 17})},
      {"board_outline", false, QJsonValue()},
  };
  // "layer" and "mirror" do not occur in the second object, so finding them proves that the first
  // call's entries are still there.
  for (const tCase& c : second) {
    SCOPED_TRACE(c.key);
    QJsonValue value;
    EXPECT_EQ(detail->GetRememberedValue(QString::fromLatin1(c.key), value), c.remembered);
    EXPECT_EQ(value, c.value);
  }
}

// Messages are joined with line breaks into the tooltip, and the warning replaces the container's
// own icon. An empty list clears the tooltip and also removes the own icon, which is not put back.
TEST(CamJobItemMarks, ErrorsShowTheWarningIconOrClearEveryIcon)
{
  struct tCase {
    const char* what;
    QStringList messages;
    const char* tooltip;
    bool icon;
  };
  const std::vector<tCase> cases = {
      {"two messages", {"a", "b"}, "a\nb", true},
      {"none", {}, "", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QTreeWidget view;
    TWIGerberJobContainer gerber(QJsonObject(), &view);
    ASSERT_TRUE(ShowsIcon(&gerber));
    // The pixmap is copied before SetErrors, because the label's content changes with that call
    // and the copy is what the warning is compared with.
    const QPixmap own = ItemLabel(&gerber)->pixmap(Qt::ReturnByValue);
    gerber.SetErrors(c.messages);
    EXPECT_EQ(gerber.toolTip(0), QString::fromLatin1(c.tooltip));
    EXPECT_EQ(ShowsIcon(&gerber), c.icon);
    QLabel* label = ItemLabel(&gerber);
    // Clearing the icon leaves the label in the cell and empties its pixmap, so the label must
    // exist in both cases.
    ASSERT_NE(label, nullptr);
    if (c.icon)
      EXPECT_NE(label->pixmap(Qt::ReturnByValue).toImage(), own.toImage());
    else
      EXPECT_TRUE(label->pixmap(Qt::ReturnByValue).isNull());
  }
}

// Unlike SetErrors with an empty list, taking back the stackup warning brings the drill
// container's setup icon back. The BOM detail has no icon of its own, so its label ends up empty
// once the schematic is available.
TEST(CamJobItemMarks, StackupWarningAndSchematicFlagSayWhatIsWrong)
{
  const QString stackup = QStringLiteral(
      "<p>Drill configuration does not include board stackup specified in DRC Layers.</p><p>Tip: Right click and "
      "select <b>Generate Excellon outputs based on PCB stackup</b> to fix this issue.</p>");
  // The reference icons are rendered at 15 by 15 because the comparison with the labels is pixel
  // by pixel, and an image of another size would not be equal.
  const QImage warning = QIcon(CamWarningIconPath()).pixmap(15, 15).toImage();
  const QImage setup = QIcon(CamSourceSetupIconPath()).pixmap(15, 15).toImage();
  // Icons that could not be loaded would give null images, and two equal icons would hide a
  // mix-up. These assertions stop the test before such a comparison could pass for the wrong
  // reason.
  ASSERT_FALSE(warning.isNull());
  ASSERT_FALSE(setup.isNull());
  ASSERT_NE(warning, setup);

  QTreeWidget view;
  TWIDrillJobContainer drill(QJsonObject(), &view);
  TWIAssemblyJobContainer assembly(QJsonObject(), &view);
  auto* bom = new TWIBOMULPJobDetail(QJsonObject(), &assembly);
  struct tCase {
    const char* what;
    std::function<void()> set;
    QTreeWidgetItem* item;
    QString tooltip;
    // The picture the label must show, or null when the label must be there without a picture.
    const QImage* icon;
  };
  // The rows depend on their order, since they act on the same two items. Each clearing row undoes
  // the mark set by the row before it, which is why the container and the detail are built once
  // outside the loop.
  const std::vector<tCase> cases = {
      {"drill warns", [&] { drill.SetStackupWarning(true); }, &drill, stackup, &warning},
      {"drill clears", [&] { drill.SetStackupWarning(false); }, &drill, QString(), &setup},
      {"no schematic", [&] { bom->SetSchematicAvailable(false); }, bom,
       QStringLiteral("<p>BOM requires schematic file</p>"), &warning},
      {"schematic", [&] { bom->SetSchematicAvailable(true); }, bom, QString(), nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    EXPECT_EQ(c.item->toolTip(0), c.tooltip);
    QLabel* label = ItemLabel(c.item);
    ASSERT_NE(label, nullptr);
    if (c.icon)
      EXPECT_EQ(label->pixmap(Qt::ReturnByValue).toImage(), *c.icon);
    else
      EXPECT_TRUE(label->pixmap(Qt::ReturnByValue).isNull());
  }
  EXPECT_TRUE(bom->IsSchematicAvailable());
  EXPECT_EQ(ItemLabel(&drill)->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

// Gerber containers and details, BOM and pick and place details each create a parser of their own
// class; the other items return null, which callers must allow for.
TEST(CamJobItemParsers, EachItemHandsOutANewParserOfItsKindOrNone)
{
  QTreeWidget view;
  TWIDrillJobContainer drill(QJsonObject(), &view);
  TWIDrawingJobContainer drawings(QJsonObject(), &view);
  TWIAssemblyJobContainer assembly(QJsonObject(), &view);
  TWIOldCamJobContainer legacy(QJsonObject(), &view);
  TWIGerberJobContainer gerber(QJsonObject(), &view);
  using IsKind = std::function<bool(JSONParser::IOutputParser*)>;
  const auto none = [](JSONParser::IOutputParser* parser) { return parser == nullptr; };
  // Builds a check for one parser class. The argument is a typed null pointer that is never
  // dereferenced: just its static type is used, because a lambda's template argument could not be
  // named conveniently at the call.
  const auto of = [](auto* kind) -> IsKind {
    using Kind = std::remove_pointer_t<decltype(kind)>;
    // A null parser makes the cast give null too, so an item that should have a parser but returns
    // none fails this check.
    return [](JSONParser::IOutputParser* parser) { return dynamic_cast<Kind*>(parser) != nullptr; };
  };
  const std::vector<std::pair<Job*, IsKind>> cases = {
      {&gerber, of(static_cast<JSONParser::GerberJsonParser*>(nullptr))},
      {&drill, none},
      {&drawings, none},
      {&assembly, none},
      {&legacy, none},
      {new TWIGerberJobDetail(QJsonObject(), &gerber), of(static_cast<JSONParser::cGerberDetailJsonParser*>(nullptr))},
      {new TWIExcellonJobDetail(QJsonObject(), &drill), none},
      {new TWIAutoExcellonJobDetail(QJsonObject(), &drill), none},
      {new TWIDxfJobDetail(QJsonObject(), &drawings), none},
      {new TWIBOMULPJobDetail(QJsonObject(), &assembly), of(static_cast<JSONParser::cBOMULPJsonParser*>(nullptr))},
      {new TWIPickAndPlaceJobDetail(QJsonObject(), &assembly),
       of(static_cast<JSONParser::cPickAndPlaceJsonParser*>(nullptr))},
      {new TWIOldCamJobDetail(QJsonObject(), &legacy), none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first->type());
    // Ownership passes to the caller with the unique_ptr, and the check gets a plain pointer that
    // is merely looked at.
    std::unique_ptr<JSONParser::IOutputParser> parser = c.first->CreateParser();
    EXPECT_TRUE(c.second(parser.get()));
    if (parser) {
      // Fresh: never parsed, and a second call makes another.
      EXPECT_FALSE(parser->IsValid());
      // The first parser is still alive while the second is created, so the two addresses can be
      // equal only if the same object were handed out twice.
      EXPECT_NE(c.first->CreateParser(), parser);
    }
  }
}

// A length is turned into whole internal units and then into the target unit, so what does not
// fill a unit is lost: 0.000001 mm becomes 0, and 0.00001 mm returns as 0.000009375 mm. Larger
// values come out as expected, with 1 mm giving 1/25.4 = 0.03937007874015748 in.
TEST(CamJobUnits, OffsetsPassThroughInternalUnits)
{
  struct tCase {
    const char* what;
    double offset;
    // Factories instead of converter objects: the window is given converters several times per
    // case, and each call makes a new one, so no object is passed in twice.
    std::function<IUnitConverter*()> from;
    std::function<IUnitConverter*()> to;
    double converted;
    const char* suffix;
  };
  const auto mm = [] { return static_cast<IUnitConverter*>(new MMConverter); };
  const auto inch = [] { return static_cast<IUnitConverter*>(new InchesConverter); };
  const std::vector<tCase> cases = {
      {"1 mm", 1, mm, inch, 0.03937007874015748, "in"},
      {"below one internal unit", 0.000001, mm, inch, 0, "in"},
      {"1 in", 1, inch, mm, 25.4, "mm"},
      {"quantised to internal units", 0.00001, mm, mm, 0.000009375, "mm"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cCamWindow window;
    // The same unit twice converts nothing; it names the unit of new outputs.
    window->SetUnitConverters(c.from(), c.from());
    Job* gerber = window->AddOutputFromJson(QJsonObject{{"type", "gerber_layer"}, {"name", "g"}});
    Job* excellon = window->AddOutputFromJson(QJsonObject{{"type", "excellon"}});
    Job* autoDrill = window->AddOutputFromJson(QJsonObject{{"type", "autodrills"}});
    // The drawing carries its offset from the start, so the last check can tell an untouched
    // length from one that was converted.
    const QJsonObject dxf{{"type", "DXF"}, {"advanced_options", QJsonObject{{"offset_x", c.offset}}}};
    Job* drawing = window->AddOutputFromJson(dxf);
    for (Job* item : {gerber, excellon, autoDrill}) {
      auto* detail = dynamic_cast<AdvancedOptionsJobDetail*>(item);
      // A new output takes the source unit, which is why the converters are set before the outputs
      // are added.
      EXPECT_EQ(detail->GetUnit(), window->GetUnitConverters().SourceSuffix());
      detail->SetOffsetX(c.offset);
      // The negated offset shows that the loss is symmetric around zero: -0.00001 mm must become
      // -0.000009375 mm, so rounding down toward minus infinity would fail.
      detail->SetOffsetY(-c.offset);
    }
    // With different units this call itself converts the offsets of the items in the tree, so they
    // are in the target unit by the time the final loop reads them.
    window->SetUnitConverters(c.from(), c.to());
    // Between equal units the window converts nothing; the items still pass what they
    // are given through internal units.
    if (window->GetUnitConverters().SourceSuffix() == window->GetUnitConverters().DisplaySuffix()) {
      // First proves that the window left the offsets alone, as 0.00001 is still 0.00001 here.
      // Without this check the explicit conversion below would hide a change made too early.
      for (Job* item : {gerber, excellon, autoDrill})
        EXPECT_DOUBLE_EQ(dynamic_cast<AdvancedOptionsJobDetail*>(item)->GetOffsetX(), c.offset) << item->type();
      // Only the top-level containers are called, and they pass the conversion on to their
      // details. Calling the details as well would convert them a second time.
      for (int i = 0; i < window.Tree()->topLevelItemCount(); ++i)
        dynamic_cast<Job*>(window.Tree()->topLevelItem(i))->ConvertUnits(window->GetUnitConverters());
    }
    for (Job* item : {gerber, excellon, autoDrill}) {
      auto* detail = dynamic_cast<AdvancedOptionsJobDetail*>(item);
      // The results come from floating-point arithmetic, so they are compared with
      // EXPECT_DOUBLE_EQ, which tolerates a difference of a few last digits in binary.
      EXPECT_DOUBLE_EQ(detail->GetOffsetX(), c.converted) << item->type();
      EXPECT_DOUBLE_EQ(detail->GetOffsetY(), -c.converted) << item->type();
      EXPECT_EQ(detail->GetUnit(), QLatin1String(c.suffix)) << item->type();
    }
    // Drawings keep their lengths.
    EXPECT_EQ(Text(drawing->GetJson()), Text(dxf));
  }
}

} // namespace JobItemsTest
