// The board exchange document as text: the number, rotation and hash conventions, the
// frame and order of its sections, the layer groups with their ids, the spline-aware
// outline paths and the raw outline, the colours and the hashes, each document read
// back by Qt's XML reader and by xmllint.
#include "cam_ui/processor/bxml.h"

#include "cam_ui/mfgpreviewcolors.h"
#include "checks/designrules.h"
#include "model/o_board.h"
#include "model/o_spline.h"

#include "bxml_board.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace BxmlDocumentTest {

using namespace BxmlTest;

tBxmlPolygon PolygonOf(const char* group, std::vector<std::pair<double, double>> pointsMm,
                       std::vector<double> bulges = {})
{
  tBxmlPolygon polygon;
  polygon.groupName = QString::fromLatin1(group);
  for (const auto& p : pointsMm)
    polygon.vertices.emplace_back(ClipperLib::cInt(std::llround(p.first * UnitsPerMm)), ClipperLib::cInt(std::llround(p.second * UnitsPerMm)));
  polygon.bulges = bulges.empty() ? std::vector<double>(polygon.vertices.size(), 0.0) : bulges;
  return polygon;
}

// The lines of the text between the line that is the opening and its "</g>".
QStringList GroupLines(const QString& document, const QString& opening)
{
  // The opening has to equal a whole line, attributes and quotes included. A group that isn't in
  // the document and a group with nothing in it both give an empty list, so callers check the size
  // before they index. The scan ends at the first closing line, which suits only groups that hold
  // no other group.
  const QStringList lines = document.split(QLatin1Char('\n'));
  const int start = lines.indexOf(opening);
  if (start < 0)
    return {};
  QStringList inside;
  for (int i = start + 1; i < lines.size() && lines[i] != QLatin1String("</g>"); ++i)
    inside << lines[i];
  return inside;
}

QString Attribute(const QString& line, const QString& name)
{
  // The blank in front of the name keeps a short name from matching the end of a longer one:
  // without it, looking for d would also hit id="...". The attribute therefore needs a space
  // before it in the line.
  const QString marker = QLatin1Char(' ') + name + QStringLiteral("=\"");
  const int at = line.indexOf(marker);
  // A missing attribute and an attribute with an empty value both compare equal to an empty
  // string, so a test that cares about presence has to look for the name itself.
  if (at < 0)
    return QString();
  const int start = at + marker.size();
  return line.mid(start, line.indexOf(QLatin1Char('"'), start) - start);
}

// Shares one temporary folder per test, used for the files that the lint reader gets. Tests that
// write a whole document pass it through CheckedElements, so a change that breaks the XML fails
// there even when the text compared line by line still matches.
class BxmlDocument : public ::testing::Test {
protected:
  // A fatal failure here makes the test framework skip the test body, so no test runs without a
  // usable folder.
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  // The document must read as XML for both readers; returns its elements.
  QList<tXmlElement> CheckedElements(const QString& document)
  {
    // Both readers get the same UTF-8 bytes, matching the encoding that the first line of the
    // document declares.
    const QByteArray bytes = document.toUtf8();
    QString error;
    const QList<tXmlElement> elements = ParseDocument(bytes, &error);
    EXPECT_EQ(error, QString()) << qPrintable(document.left(2000));
    // The counter is raised before use, giving d1.xml, d2.xml and so on, so a test that checks
    // several documents in a loop uses a new file name for each.
    EXPECT_EQ(LintDocument(folder, bytes, QStringLiteral("d%1.xml").arg(++written)), QString());
    return elements;
  }

  QTemporaryDir folder;
  int written = 0;
};

TEST(BxmlConventions, LengthsRotationsEscapesAndHashes)
{
  // One millimetre is 320000 units, so 406400 gives 1.27 and a single unit gives 3.125e-06.
  // Numbers carry six significant digits: 123456789 / 320000 is 385.80246... and is written as
  // 385.802. Small and large values switch to exponent form, and negative zero loses its sign.
  const struct {
    double units;
    const char* text;
  } lengths[] = {{406400, "1.27"},   {320000, "1"},       {1, "3.125e-06"},   {0, "0"},
                 {-160000, "-0.5"},  {3.2e11, "1e+06"},   {32, "0.0001"},     {3.2, "1e-05"},
                 {123456789, "385.802"}, {-0.0, "0"}};
  for (const auto& c : lengths)
    EXPECT_EQ(BxmlLength(c.units).toStdString(), c.text) << c.units;
  EXPECT_EQ(BxmlReal(-0.414214).toStdString(), "-0.414214");
  // Not-a-number is written as 0, so the text nan never lands in a coordinate list.
  EXPECT_EQ(BxmlReal(std::nan("")).toStdString(), "0");

  // A full turn is 4096 steps: 1024 is 90 degrees and 256 is 22.5. Bit 0x1000 adds the M and bit
  // 0x4000 the S, with S in front when both are set. The angle is read from the bits below 0x1000.
  const struct {
    uint16_t word;
    const char* text;
  } rotations[] = {{0, "R0"}, {1024, "R90"}, {0x1000 | 2048, "MR180"}, {0x4000 | 0x1000 | 256, "SMR22.5"},
                   {0x4000 | 3072, "SR270"}};
  for (const auto& c : rotations)
    EXPECT_EQ(BxmlRotation(c.word).toStdString(), c.text) << c.word;

  // A fixed value pins the algorithm itself. The ids in the document are built from this hash, so
  // another algorithm would change them even if all the comparisons between hashes still held.
  EXPECT_EQ(cBxmlBoard::HashText(QStringLiteral("abc")), 367282811u);
  EXPECT_EQ(cBxmlBoard::HashText(QString()), 0u);
  EXPECT_EQ(cBxmlBoard::HashIdList({}), 0u);
  // The list hash is not the hash of the joined text, and the order counts.
  EXPECT_NE(cBxmlBoard::HashIdList({QStringLiteral("1"), QStringLiteral("2")}), cBxmlBoard::HashIdList({QStringLiteral("2"), QStringLiteral("1")}));
  EXPECT_NE(cBxmlBoard::HashIdList({QStringLiteral("12")}), cBxmlBoard::HashText(QStringLiteral("12")));

  // The braces matter: with round brackets around QString() the line would declare a function
  // instead of an object.
  const cBxmlBoard data{QString()};
  EXPECT_EQ(data.Escape(QStringLiteral("R&D <\"a'b\">")).toStdString(), "R&amp;D &lt;&quot;a&apos;b&quot;&gt;");
  // Text that is already escaped gets escaped again, so a string must pass through Escape exactly
  // once. The ampersand also can't be replaced after the other characters, or the one in &lt;
  // would itself turn into &amp;lt;.
  EXPECT_EQ(data.Escape(QStringLiteral("&amp;")).toStdString(), "&amp;amp;");
}

// Pins the exact element text, ids included. A path is a list of x, y and bulge triples, so four
// corners give twelve numbers. The circle is handed over with its diameter, 0.8 mm, and written
// with its radius, 0.4.
TEST_F(BxmlDocument, CopperPathsAndDrillCirclesCarryTheirHashedIds)
{
  cBxmlBoard data{QString()};
  data.AddPolygon(PolygonOf("1_copper", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
  data.AddCircle({int32_t(2.54 * UnitsPerMm), int32_t(1.27 * UnitsPerMm), QStringLiteral("drills_PTH"), int32_t(0.8 * UnitsPerMm)});
  data.SetOutlineDetected(true);
  const QString document = data.WriteDocument();
  CheckedElements(document);

  const QStringList copper = GroupLines(document, QStringLiteral("<g id=\"1_copper\">"));
  ASSERT_EQ(copper.size(), 1);
  EXPECT_EQ(copper[0].toStdString(), "<copper d=\"0 0 0 10 0 0 10 5 0 0 5 0\" id=\"1304419078\"/>");
  const QStringList drills = GroupLines(document, QStringLiteral("<g id=\"drills_PTH\">"));
  ASSERT_EQ(drills.size(), 1);
  EXPECT_EQ(drills[0].toStdString(), "<circle cx=\"2.54\" cy=\"1.27\" r=\"0.4\" id=\"136265473\"/>");
  // An odd diameter keeps its half unit in the radius.
  cBxmlBoard odd{QString()};
  // A diameter of 1 unit has a radius of 0.5 units, and 0.5 / 320000 is 1.5625e-06. Halving in
  // whole numbers would write 0 here.
  odd.AddCircle({0, 0, QStringLiteral("drills_PTH"), 1});
  EXPECT_EQ(Attribute(odd.WriteDrillCircles(QStringLiteral("drills_PTH")), QStringLiteral("r")).toStdString(),
            "1.5625e-06");
}

TEST_F(BxmlDocument, GroupsFollowCaseFreeOrderAndJoinSpellingsThatDifferInCase)
{
  cBxmlBoard data{QString()};
  for (const char* group : {"29_copper", "1_copper_VCC", "1_copper", "16_copper", "1_copper_polygon", "1_COPPER"})
    data.AddPolygon(PolygonOf(group, {{0, 0}, {1, 0}, {1, 1}}));
  data.AddCircle({0, 0, QStringLiteral("1_Copper"), 320});
  QStringList order;
  for (const QVariant& group : data.GetGroupNames())
    order << group.toString();
  // 16_copper comes before 1_copper because the digit 6 sorts below the underscore; the numbers
  // are compared as text. The polygon group comes before VCC only because case is ignored, since a
  // plain comparison puts capital V before small p.
  EXPECT_EQ(order, (QStringList{"16_copper", "1_copper", "1_copper_polygon", "1_copper_VCC", "29_copper"}));
  // The later spellings joined the group of the first.
  EXPECT_EQ(data.GetPolygonGroups().at(QStringLiteral("1_copper")).size(), 2u);
  // The lookup ignores case as well: the circle was added as 1_Copper and is found under a third
  // spelling.
  EXPECT_EQ(data.GetCircleGroups().at(QStringLiteral("1_COPPER")).size(), 1u);
  EXPECT_EQ(data.GetPolygonGroups().begin()->first.toString(), QStringLiteral("16_copper"));

  data.SetOutlineDetected(true);
  const QString document = data.WriteDocument();
  // This local list hides the fixture's counter of the same name. CheckedElements still counts
  // with the member.
  QStringList written;
  for (const tXmlElement& element : CheckedElements(document))
    if (element.name == QLatin1String("g") && element.attributes.contains(QStringLiteral("id")) && element.depth == 2)
      written << element.attributes.value(QStringLiteral("id"));
  EXPECT_EQ(written.mid(0, 5), (QStringList{"16_copper", "1_copper", "1_copper_polygon", "1_copper_VCC", "29_copper"}));
  // Paths first, then circles, in one group and one id list.
  const QStringList one = GroupLines(document, QStringLiteral("<g id=\"1_copper\">"));
  ASSERT_EQ(one.size(), 3);
  EXPECT_TRUE(one[0].startsWith(QLatin1String("<copper ")));
  EXPECT_TRUE(one[2].startsWith(QLatin1String("<circle ")));
  // Two equal polygons in one group are both written, with the same id, because the id depends
  // only on the path text and the group. Ids are therefore not unique within a group, and the list
  // below holds the repeated one twice.
  EXPECT_EQ(one[0], one[1]);
  const tBxmlHashEntry& entry = data.GetGroupHashes().at(QStringLiteral("1_copper"));
  EXPECT_EQ(entry.ids, (QStringList{Attribute(one[0], "id"), Attribute(one[1], "id"), Attribute(one[2], "id")}));
  // The same path text in another group gets another id.
  EXPECT_NE(Attribute(one[0], "id"), Attribute(GroupLines(document, QStringLiteral("<g id=\"29_copper\">")).value(0), "id"));
}

TEST_F(BxmlDocument, BulgesAreWrittenOnlyWhenEveryVertexHasOneAndTheyAreNotTiny)
{
  // The bulge is the third number of its vertex. In the second case 0.0000005 and -0.0000009
  // become 0 while 0.000002 stays, so the limit lies between the last two in size. In the last two
  // cases there are four or two bulges for three vertices, and the whole list is dropped rather
  // than used in part.
  const struct {
    std::vector<double> bulges;
    const char* d;
  } cases[] = {
      {{0, -0.414214, 0}, "0 0 0 1 0 -0.414214 1 1 0"},
      {{0.0000005, 0.000002, -0.0000009}, "0 0 0 1 0 2e-06 1 1 0"},
      {{0.5, 0.5, 0.5, 0.5}, "0 0 0 1 0 0 1 1 0"},
      {{0.5, 0.5}, "0 0 0 1 0 0 1 1 0"},
  };
  for (const auto& c : cases) {
    cBxmlBoard data{QString()};
    tBxmlPolygon polygon = PolygonOf("1_copper", {{0, 0}, {1, 0}, {1, 1}});
    polygon.bulges = c.bulges;
    data.AddPolygon(polygon);
    EXPECT_EQ(Attribute(QLatin1Char(' ') + data.WriteCopperPaths(QStringLiteral("1_copper")), QStringLiteral("d")).toStdString(),
              c.d);
  }
}

TEST_F(BxmlDocument, TheFrameHoldsEverySectionInOrderAndEndsWithoutLineFeed)
{
  // An empty revision must leave the attribute out altogether, and an undetected outline must show
  // up as a group marked invalid even when the board holds no geometry.
  const struct {
    const char* revision;
    bool detected;
    bool revisionAttribute;
  } cases[] = {{"", true, false}, {"0b4e2f4c-0d7a-4d0e-9a52-5c3c1c7a9e11", true, true}, {"", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.revision);
    cBxmlBoard data(QString::fromLatin1(c.revision));
    data.SetName(QStringLiteral("board"));
    data.SetOutlineDetected(c.detected);
    // The rules are passed by address, so they are kept in scope until the document has been
    // written.
    cDesignRules rules;
    data.SetDesignRules(&rules);
    const QString document = data.WriteDocument();
    const QStringList lines = document.split(QLatin1Char('\n'));
    EXPECT_FALSE(document.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(lines.value(0), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The blank after the bracket is part of the expected text; trimming it in the writer fails
    // this line.
    EXPECT_EQ(lines.value(1), QStringLiteral("<pcb version=\"0.1\"> "));
    EXPECT_EQ(lines.last(), QStringLiteral("</pcb>"));
    EXPECT_EQ(lines.value(lines.size() - 2), QStringLiteral("</g>"));
    EXPECT_EQ(Attribute(lines.value(2), QStringLiteral("latestrevisionid")), QString::fromLatin1(c.revision));
    // Attribute can't tell a missing attribute from an empty one, so the name itself is looked for
    // here.
    EXPECT_EQ(lines.value(2).contains(QLatin1String("latestrevisionid")), c.revisionAttribute);
    EXPECT_EQ(Attribute(lines.value(2), QStringLiteral("unit")), QStringLiteral("mm"));
    // Sixteen copper layers have fifteen isolation layers between them, hence the two counts.
    EXPECT_EQ(Attribute(lines.value(2), QStringLiteral("data-copper")).split(QLatin1Char(' ')).size(), 16);
    EXPECT_EQ(Attribute(lines.value(2), QStringLiteral("data-isolate")).split(QLatin1Char(' ')).size(), 15);
    EXPECT_EQ(Attribute(lines.value(2), QStringLiteral("data-copper")).split(QLatin1Char(' ')).value(0),
              BxmlLength(rules.mtCopper[0]));
    // Without groups and with a detected outline the first section leaves an empty line.
    if (c.detected)
      EXPECT_EQ(lines.value(3), QString());
    else
      EXPECT_EQ(lines.value(3), QStringLiteral("<g id=\"outline\" valid=\"false\">"));
    const int silkscreen = lines.indexOf(QStringLiteral("<silkscreen>"));
    ASSERT_GT(silkscreen, 2);
    EXPECT_EQ(lines.mid(silkscreen, 4),
              (QStringList{"<silkscreen>", "</silkscreen>", "<position>", "</position>"}));
    EXPECT_EQ(lines.value(silkscreen + 4), QStringLiteral("<colors>"));
    const int libraries = lines.indexOf(QStringLiteral("<libraries>"));
    EXPECT_EQ(lines.value(libraries + 1), QStringLiteral("</libraries>"));
    EXPECT_EQ(lines.value(libraries + 2), QStringLiteral("<hashes name=\"board\">"));
    EXPECT_EQ(lines.value(libraries + 3), QStringLiteral("</hashes>"));
    const QList<tXmlElement> elements = CheckedElements(document);
    QStringList top;
    // Depth 2 is the level of the sections: they sit inside the group that is closed on the last
    // line but one, which sits inside the root element. Only the end of the list is compared,
    // because an undetected outline adds its own group in front.
    for (const tXmlElement& element : elements)
      if (element.depth == 2)
        top << element.name;
    EXPECT_TRUE(top.join(' ').endsWith(QLatin1String("silkscreen position colors libraries hashes")))
        << qPrintable(top.join(' '));
  }
}

// Checks the round trip: the characters must be escaped in the text and come back unchanged from
// the reader.
TEST_F(BxmlDocument, NamesRevisionsAndLayerSetupsWithMarkupCharactersStayWellFormed)
{
  cBxmlBoard data(QStringLiteral("rev\"<1>"));
  data.SetName(QStringLiteral("R&D \"A\" <B>"));
  data.SetOutlineDetected(true);
  data.AddPolygon(PolygonOf("1_copper", {{0, 0}, {1, 0}, {1, 1}}));
  const QString document = data.WriteDocument();
  const QList<tXmlElement> elements = CheckedElements(document);
  QStringList names;
  for (const tXmlElement& element : elements)
    if (element.attributes.contains(QStringLiteral("name")))
      names << element.attributes.value(QStringLiteral("name"));
  // The board name is written in two places, and both must be escaped.
  EXPECT_EQ(names, (QStringList{"R&D \"A\" <B>", "R&D \"A\" <B>"}));
  // Any name written without escaping would leave a bare ampersand and so this piece of text.
  EXPECT_FALSE(document.contains(QLatin1String("R&D")));
  int revisions = 0;
  for (const tXmlElement& element : elements) {
    if (element.attributes.contains(QStringLiteral("latestrevisionid"))) {
      EXPECT_EQ(element.attributes.value(QStringLiteral("latestrevisionid")), QStringLiteral("rev\"<1>"));
      ++revisions;
    }
  }
  EXPECT_EQ(revisions, 1);
}

// The colours are set in one order and written in another: the second one set is the silkscreen,
// which comes fourth in the document, and the third is the background, which comes second. Every
// colour has its own numbers, so a swap shows. Opacity is alpha / 255: 51 gives 0.2 and 128 gives
// 0.501961.
TEST_F(BxmlDocument, ColoursComeInTheirDocumentOrder)
{
  cBxmlBoard data{QString()};
  QStringList defaults;
  for (const QString& line : data.WriteColors().split(QLatin1Char('\n')))
    defaults << line;
  EXPECT_EQ(defaults.value(1).toStdString(),
            "<g id=\"soldermaskcolor\" fill=\"rgb(0,128,0)\" fill-opacity=\"0.784314\"/>");
  data.SetColors({QColor(1, 2, 3, 0), QColor(4, 5, 6, 255), QColor(7, 8, 9, 51), QColor(10, 11, 12, 255),
                  QColor(13, 14, 15, 128)});
  const QStringList lines = data.WriteColors().split(QLatin1Char('\n'));
  EXPECT_EQ(lines, (QStringList{"<colors>",
                                "<g id=\"soldermaskcolor\" fill=\"rgb(1,2,3)\" fill-opacity=\"0\"/>",
                                "<g id=\"backgroundcolor\" fill=\"rgb(7,8,9)\" fill-opacity=\"0.2\"/>",
                                "<g id=\"coppercolor\" fill=\"rgb(10,11,12)\" fill-opacity=\"1\"/>",
                                "<g id=\"silkscreencolor\" fill=\"rgb(4,5,6)\" fill-opacity=\"1\"/>",
                                "<g id=\"substratecolor\" fill=\"rgb(13,14,15)\" fill-opacity=\"0.501961\"/>",
                                "</colors>"}));
}

// Recomputes the group hashes from the ids that were read back from the document, instead of
// asking the board object. A reader of the document can do the same, and this holds only while the
// listed ids keep the order of the lines.
TEST_F(BxmlDocument, EveryLayerGroupHashIsTheListHashOfTheIdsOnItsLines)
{
  cBxmlBoard data{QString()};
  data.SetName(QStringLiteral("h"));
  data.AddPolygon(PolygonOf("1_copper", {{0, 0}, {3, 0}, {3, 2}}));
  data.AddPolygon(PolygonOf("1_copper", {{5, 0}, {6, 0}, {6, 1}}));
  data.AddCircle({320000, 0, QStringLiteral("1_copper"), 64000});
  data.AddCircle({0, 0, QStringLiteral("drills_NPTH"), 640000});
  data.AddPolygon(PolygonOf("holes", {{1, 1}, {2, 1}, {2, 2}, {1, 1}}));
  data.SetOutlineDetected(true);
  const QString document = data.WriteDocument();
  const QList<tXmlElement> elements = CheckedElements(document);

  QMap<QString, QStringList> idsOnLines;
  // The elements are walked in document order, so a shape at depth 3 belongs to the last group
  // seen at depth 2.
  QString group;
  for (const tXmlElement& element : elements) {
    if (element.depth == 2 && element.name == QLatin1String("g") && element.attributes.contains(QStringLiteral("id")))
      group = element.attributes.value(QStringLiteral("id"));
    else if (element.depth == 3 && (element.name == QLatin1String("copper") || element.name == QLatin1String("circle")))
      idsOnLines[group] << element.attributes.value(QStringLiteral("id"));
  }
  int checked = 0;
  for (int i = 0; i < elements.size(); ++i)
    if (elements[i].attributes.contains(QStringLiteral("layer")) && elements[i].attributes.contains(QStringLiteral("hash"))) {
      const QString layer = elements[i].attributes.value(QStringLiteral("layer"));
      // The id list stands on the element that directly follows the one with the layer and the
      // hash. At the end of the list value() gives an empty element instead of reading past it.
      const QStringList ids = elements.value(i + 1).attributes.value(QStringLiteral("hashids")).split(QLatin1Char(' '));
      EXPECT_EQ(ids, idsOnLines.value(layer)) << qPrintable(layer);
      EXPECT_EQ(elements[i].attributes.value(QStringLiteral("hash")), QString::number(cBxmlBoard::HashIdList(ids)));
      ++checked;
    }
  // Without this count the test would pass if the loop found no hash entries at all. The three are
  // 1_copper, drills_NPTH and holes.
  EXPECT_EQ(checked, 3);
  EXPECT_EQ(idsOnLines.value(QStringLiteral("1_copper")).size(), 3);
}

// ---- outline paths with splines, and the raw outline

std::shared_ptr<const oSpline> SplineOf(tPoint p0, tPoint p1, tPoint p2, tPoint p3)
{
  auto spline = std::make_shared<oSpline>();
  const tPoint points[4] = {p0, p1, p2, p3};
  for (int i = 0; i < 4; ++i)
    spline->SetControlPoint(points[i], i);
  return spline;
}

// Rounds to whole units as PolygonOf does, so the same millimetre values give identical integers
// in the spline table and in the contour.
tPoint At(double x, double y)
{
  return tPoint(int32_t(std::lround(x * UnitsPerMm)), int32_t(std::lround(y * UnitsPerMm)));
}

// C opens a cubic run after the vertex it starts from, followed by two control points and the end
// point, and M returns to plain vertices. The inner polyline point, such as 11 5, disappears from
// the path. Walked backwards, the run starts at 10 10 and its control points change places: 11 7
// comes before 11 3. A last vertex that repeats the first is dropped, but a spline that closes the
// contour keeps it as its end point.
TEST_F(BxmlDocument, OutlinePathsPutSplineRunsBackAsCubicSegments)
{
  // A square of 10 mm whose right side is a spline through (10,3) and (10,7), with the
  // polyline (10,0) (11,5) (10,10) standing for it.
  const std::shared_ptr<const oSpline> right = SplineOf(At(10, 0), At(11, 3), At(11, 7), At(10, 10));
  const std::vector<tPoint> rightLine = {At(10, 0), At(11, 5), At(10, 10)};
  // The top side as a second spline from (10,10) to (0,10).
  const std::shared_ptr<const oSpline> top = SplineOf(At(10, 10), At(7, 11), At(3, 11), At(0, 10));
  const std::vector<tPoint> topLine = {At(10, 10), At(5, 11), At(0, 10)};
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> contour;
    bool withTop;
    const char* d;
  } cases[] = {
      {"forward, closed with the first vertex",
       {{0, 0}, {10, 0}, {11, 5}, {10, 10}, {0, 10}, {0, 0}},
       false,
       "0 0 0 10 0 0 C 11 3 0 11 7 0 10 10 0 M 0 10 0"},
      {"reverse",
       {{0, 0}, {0, 10}, {10, 10}, {11, 5}, {10, 0}},
       false,
       "0 0 0 0 10 0 10 10 0 C 11 7 0 11 3 0 10 0 0 M"},
      {"starting on the spline",
       {{10, 0}, {11, 5}, {10, 10}, {0, 10}, {0, 0}},
       false,
       "10 0 0 C 11 3 0 11 7 0 10 10 0 M 0 10 0 0 0 0"},
      {"two splines in a row",
       {{0, 0}, {10, 0}, {11, 5}, {10, 10}, {5, 11}, {0, 10}, {0, 0}},
       true,
       "0 0 0 10 0 0 C 11 3 0 11 7 0 10 10 0 C 7 11 0 3 11 0 0 10 0 M"},
      {"a closing spline",
       {{0, 10}, {0, 0}, {10, 0}, {11, 5}, {10, 10}, {5, 11}, {0, 10}},
       true,
       "0 10 0 0 0 0 10 0 0 C 11 3 0 11 7 0 10 10 0 C 7 11 0 3 11 0 0 10 0 M"},
      {"no spline touched",
       {{0, 0}, {5, 0}, {5, 5}, {0, 0}},
       false,
       "0 0 0 5 0 0 5 5 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cBxmlBoard data{QString()};
    // The key is the polyline that stands for the curve and the value is the spline to write in
    // its place.
    tBxmlSplineTable table;
    table.emplace(rightLine, right);
    if (c.withTop)
      table.emplace(topLine, top);
    data.SetSplineTable(table);
    data.AddPolygon(PolygonOf("outline", c.contour));
    data.SetOutlineDetected(true);
    const QString line = data.WriteOutlinePaths(QStringLiteral("outline"));
    const QString d = Attribute(QLatin1Char(' ') + line, QStringLiteral("d"));
    EXPECT_EQ(d.toStdString(), c.d);
    // The id is the hash of the opening text, the path and then the group name, with no closing
    // quote in between. The name is what separates equal paths in different groups.
    EXPECT_EQ(Attribute(line, QStringLiteral("id")), QString::number(cBxmlBoard::HashText(QStringLiteral("<copper d=\"") + d +
                                                                                 QStringLiteral("outline"))));
    EXPECT_EQ(data.GetGroupHashes().at(QStringLiteral("outline")).ids, QStringList{Attribute(line, QStringLiteral("id"))});
  }
}

// The raw outline keeps its separate objects, in the order wires, circles, splines. A curve of 0
// gives a line. For 90 degrees from (0,0) to (10,0) the radius is 10 / (2 sin 45°) = 7.07107 and
// the centre is (5,5), so the ends lie at 225 and 315 degrees, written in radians as 3.92699 and
// 5.49779. Circles here carry a diameter, unlike the drill circles with their radius.
TEST_F(BxmlDocument, AnUndetectedOutlineIsWrittenRawAfterItsHoles)
{
  const struct {
    const char* name;
    bool detected;
    bool holes;
    bool objects;
    QStringList tail;
  } cases[] = {
      {"nothing at all", false, false, false, {"<g id=\"outline\" valid=\"false\">", "</g>"}},
      {"holes and objects",
       false,
       true,
       true,
       {"<g id=\"holes\">", "<circle cx=\"1\" cy=\"2\" diameter=\"3\"/>", "</g>", "<g id=\"outline\" valid=\"false\">",
        "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\"/>",
        "<arc cx=\"5\" cy=\"5\" r=\"7.07107\" start=\"3.92699\" end=\"5.49779\"/>",
        "<arc cx=\"5\" cy=\"5\" r=\"7.07107\" start=\"3.92699\" end=\"5.49779\"/>",
        "<circle cx=\"4\" cy=\"4\" diameter=\"2\"/>", "<spline n=\"4\" controlPoints=\"0 0 1 1 2 1 3 0\"/>", "</g>"}},
      {"detected", true, true, true, {}},
  };
  // The last case adds the same holes and objects as the one before it and expects no lines from
  // them: once the outline counts as detected, the raw data stays out of the document.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cBxmlBoard data{QString()};
    data.SetOutlineDetected(c.detected);
    if (c.holes)
      data.AddOutlineHole({320000, 640000, 960000});
    if (c.objects) {
      data.AddOutlineWire({0, 0, 3200000, 0, 0});
      data.AddOutlineWire({0, 0, 3200000, 0, 90});
      // The reversed arc has its ends exchanged and its curve negated: the same arc.
      data.AddOutlineWire({3200000, 0, 0, 0, -90});
      data.AddOutlineCircle({1280000, 1280000, 640000});
      tBxmlOutlineSpline spline;
      spline.points = {At(0, 0), At(1, 1), At(2, 1), At(3, 0)};
      data.AddOutlineSpline(spline);
    }
    // This polygon gives the copper group that takes up the first three lines, its opening, one
    // path and its end. The comparison below skips them, which also shows that the raw outline
    // comes after the layer groups.
    data.AddPolygon(PolygonOf("1_copper", {{0, 0}, {1, 0}, {1, 1}}));
    const QStringList lines = data.WriteLayerGroups().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.mid(3), c.tail);
    CheckedElements(data.WriteDocument());
  }
}

} // namespace BxmlDocumentTest
