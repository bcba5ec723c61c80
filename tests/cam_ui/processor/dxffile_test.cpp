// The DXF document in memory and its text: the header variables, polylines with their
// vertices and bulges, circles and lines, the numbers in output units, and the file
// as an independent DXF reader loads it.
#include "cam_ui/processor/dxffile.h"

#include "dxf_reader.h"
#include "output/regionwork.h"
#include "qt_print.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace DxfFileTest {

QStringList Lines(cDxfFile& file)
{
  // Each call builds the text anew, so two calls can differ in the creation date.
  return file.ToString().split(QLatin1Char('\n'));
}

// The lines of the ENTITIES section between its start and its ENDSEC group.
QStringList EntityLines(cDxfFile& file)
{
  // An entity group ends with the section's own "0" before ENDSEC, and the count `end - 1 - start`
  // drops that line too. In a fresh file ENTITIES is at index 25 and the last ENDSEC at 27, so
  // start is 26 and the result is empty. The last ENDSEC has to be searched for because the header
  // section closes with one as well.
  const QStringList lines = Lines(file);
  const int start = lines.indexOf(QStringLiteral("ENTITIES")) + 1;
  const int end = lines.lastIndexOf(QStringLiteral("ENDSEC"));
  return lines.mid(start, end - 1 - start);
}

// Nothing here ties the number of bulges to the number of points; the tests below pass mismatched
// counts on purpose.
cDxfPolyline Polyline(const QString& layer, std::vector<std::pair<int64_t, int64_t>> points,
                      std::vector<double> bulges = {})
{
  cDxfPolyline polyline;
  polyline.layerName = layer;
  polyline.points = std::move(points);
  polyline.bulges = std::move(bulges);
  return polyline;
}

// The eight-line group expected for one vertex without a bulge. Its layer is "0" whatever layer
// the polyline has, and a bulge, where written, follows as a 42 group after these lines.
QStringList Vertex(const QString& x, const QString& y)
{
  return {"0", "VERTEX", "8", "0", "10", x, "20", y, "30", "0"};
}

// Expected opening of a polyline on layer "p", so tests comparing with it must use that layer
// name. Group 66 announces that vertices follow and 70 with 1 marks the polyline as closed. The
// zeros here are the text "0.0", unlike the "0" a computed coordinate gives.
const QStringList PolylineHead = {"0", "POLYLINE", "66", "1", "8", "p", "10", "0.0", "20", "0.0", "30", "0.0", "70", "1"};

TEST(DxfFile, AFreshFileHoldsTheHeaderAndAnEmptyEntitiesSection)
{
  cDxfFile file;
  // The date in the text is taken while it is built, so the clock is read on both sides of the
  // call to bracket it.
  const double before = CurrentJulianDate();
  const QString text = file.ToString();
  const double after = CurrentJulianDate();
  // Without a final newline the split gives no empty last entry, which the count of 30 below
  // relies on.
  EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
  QStringList lines = text.split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 30) << qPrintable(text);
  const QString date = lines[15];
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{7}\\.\\d{8}$")).match(date).hasMatch()) << qPrintable(date);
  // The date is written with eight decimals, so rounding can move it slightly outside the bracket;
  // the 1e-8 of a day covers that.
  EXPECT_GE(date.toDouble(), before - 1e-8);
  EXPECT_LE(date.toDouble(), after + 1e-8);
  // The date has been checked on its own; a fixed word in its place lets the rest be compared as
  // one list.
  lines[15] = QStringLiteral("date");
  const QStringList expected = {"0",        "SECTION", "2",  "HEADER",   "9", "$ANGDIR", "70", "1",
                                "9",        "$AUNITS", "70", "0",        "9", "$TDCREATE", "40", "date",
                                "9",        "$INSUNITS", "70", "4",      "0", "ENDSEC",  "0",  "SECTION",
                                "2",        "ENTITIES", "0", "ENDSEC",   "0", "EOF"};
  EXPECT_EQ(lines, expected);
}

TEST(DxfFile, OnlyHeaderAndEntitiesAreEverModified)
{
  cDxfFile file;
  EXPECT_TRUE(file.GetHeaderSection()->IsModified());
  EXPECT_TRUE(file.GetEntitiesSection()->IsModified());
  // The casts give the braced list a single element type, which the loop needs to deduce it.
  for (cDxfSection* section : {static_cast<cDxfSection*>(file.GetClassesSection()),
                               static_cast<cDxfSection*>(file.GetTablesSection()),
                               static_cast<cDxfSection*>(file.GetBlocksSection()),
                               static_cast<cDxfSection*>(file.GetObjectsSection())}) {
    EXPECT_FALSE(section->IsModified());
    EXPECT_FALSE(section->Rebuild());
    EXPECT_TRUE(section->ToString().isEmpty());
  }
  // A section rebuilds for every text: two texts differ in the date at most.
  file.GetEntitiesSection()->AddCircle({0, 0, QStringLiteral("c"), 320});
  QStringList first = Lines(file);
  QStringList second = Lines(file);
  ASSERT_EQ(first.size(), second.size());
  // Index 15 is the date only while no project name is set; a name puts four more lines in front
  // of it.
  first[15] = second[15] = QString();
  EXPECT_EQ(first, second);
}

TEST(DxfFile, TheHeaderNamesTheUnitAndTheProject)
{
  struct Case {
    int32_t unit;
    QString project;
    QStringList expectedTail;  // from $TDCREATE's value on
  };
  // Unit 0 gives $INSUNITS 4, which is millimetres in DXF, and 1 gives 1, inches. The -3 shows
  // that a value other than 0 and 1 is written as inches too.
  const Case cases[] = {
      {0, QString(), {"9", "$INSUNITS", "70", "4", "0", "ENDSEC"}},
      {1, QString(), {"9", "$INSUNITS", "70", "1", "0", "ENDSEC"}},
      {-3, QString(), {"9", "$INSUNITS", "70", "1", "0", "ENDSEC"}},
  };
  for (const Case& c : cases) {
    cDxfFile file;
    file.SetUnit(c.unit);
    const QStringList lines = Lines(file);
    // Index 16 is the line right after the date at 15, so the slice covers the $INSUNITS variable
    // and the end of the header.
    EXPECT_EQ(lines.mid(16, 6), c.expectedTail) << c.unit;
    EXPECT_FALSE(lines.contains(QStringLiteral("$PROJECTNAME")));
  }
  cDxfFile file;
  file.GetHeaderSection()->SetProjectName(QStringLiteral("my board"));
  const QStringList lines = Lines(file);
  // The name goes between $AUNITS, which ends at index 11, and $TDCREATE, whose name moves from
  // index 13 to 17.
  EXPECT_EQ(lines.mid(12, 6), (QStringList{"9", "$PROJECTNAME", "1", "my board", "9", "$TDCREATE"}));
  // An empty name takes the variable out again instead of writing an empty value.
  file.GetHeaderSection()->SetProjectName(QString());
  EXPECT_FALSE(Lines(file).contains(QStringLiteral("$PROJECTNAME")));
}

TEST(DxfFile, CoordinatesAreWrittenInOutputUnitsInTheirShortestForm)
{
  struct Case {
    int32_t unit;
    int64_t x, y;
    QString xText, yText;
  };
  // One millimetre is 320000 internal units and one inch 8128000, so -4064000 in unit 1 gives
  // -0.5. The values also pin the number format: 100000 and 0.0001 stay plain, while 1000000
  // becomes 1e+06 and 5 / 320000 becomes 1.5625e-05. The 17 digits for 123456 are what it takes to
  // read back the very same double.
  const Case cases[] = {
      {1, 8128000, -4064000, "1", "-0.5"},
      {0, 320000, 16000, "1", "0.05"},
      {0, 123456, 0, "0.38580000000000003", "0"},
      {0, 5, -5, "1.5625e-05", "-1.5625e-05"},
      {0, 32000000000LL, 3200, "100000", "0.01"},
      {0, 320000000000LL, 32, "1e+06", "0.0001"},
      {0, 3200000000000LL, 32000, "1e+07", "0.1"},
      {1, 8128, 81280000, "0.001", "10"},
  };
  for (const Case& c : cases) {
    cDxfFile file;
    file.SetUnit(c.unit);
    file.GetEntitiesSection()->AddPolyline(Polyline(QStringLiteral("p"), {{c.x, c.y}}));
    EXPECT_EQ(EntityLines(file), (PolylineHead + Vertex(c.xText, c.yText) + QStringList{"0", "SEQEND"}))
        << c.unit << " " << c.x << " " << c.y;
  }
}

TEST(DxfFile, PolylinesWriteBulgesOnlyWhenEveryPointHasOne)
{
  const std::vector<std::pair<int64_t, int64_t>> square = {{0, 0}, {320000, 0}, {320000, 320000}, {0, 320000}};
  struct Case {
    const char* name;
    std::vector<std::pair<int64_t, int64_t>> points;
    std::vector<double> bulges;
    QStringList expected;
  };
  // These lines end with the second vertex, so a 42 group appended to them is that vertex's bulge.
  const QStringList corners = Vertex("0", "0") + Vertex("1", "0");
  const QStringList rest = Vertex("1", "1") + Vertex("0", "1") + QStringList{"0", "SEQEND"};
  // Two rules are at work. Bulges count only if there are exactly as many as points, so three or
  // five for four points are ignored as a whole. Of a matching list, a bulge is written only if
  // its size is above 0.000001: the two at exactly that size are left out, 0.0000011 is written.
  const Case cases[] = {
      {"no points", {}, {}, PolylineHead + QStringList{"0", "SEQEND"}},
      {"one bulge of four", square, {0, 1, 0, 0}, corners + QStringList{"42", "1"} + rest},
      {"negative bulge", square, {0, -0.5, 0, 0}, corners + QStringList{"42", "-0.5"} + rest},
      {"bulges at the threshold", square, {0.000001, -0.000001, 0.0000011, 0},
       Vertex("0", "0") + Vertex("1", "0") + Vertex("1", "1") +
           QStringList{"42", "1.1e-06"} + Vertex("0", "1") + QStringList{"0", "SEQEND"}},
      {"no bulges", square, {}, corners + rest},
      {"three bulges", square, {0, 1, 0}, corners + rest},
      {"five bulges", square, {0, 1, 0, 0, 1}, corners + rest},
  };
  for (const Case& c : cases) {
    cDxfFile file;
    file.GetEntitiesSection()->AddPolyline(Polyline(QStringLiteral("p"), c.points, c.bulges));
    QStringList expected = c.expected;
    // The case without points already carries the head in its expected list; the others leave it
    // out.
    if (!c.points.empty())
      expected = PolylineHead + expected;
    EXPECT_EQ(EntityLines(file), expected) << c.name;
  }
}

TEST(DxfFile, CirclesAndLinesFollowThePolylines)
{
  cDxfFile file;
  cDxfEntitiesSection* entities = file.GetEntitiesSection();
  // The records are added in the reverse of the expected order, so the result shows that the
  // output is grouped by kind and not by time of adding.
  entities->AddLine({0, 320000, 640000, 3200, QStringLiteral("l")});
  entities->AddCircle({320000, -160000, QStringLiteral("c"), 320000});
  entities->AddPolyline(Polyline(QStringLiteral("p"), {}));
  // The last number of a circle record is its diameter: 320000 is 1 mm and is written as radius
  // 0.5. The line's end (640000, 3200) becomes 2 and 0.01.
  const QStringList expected = PolylineHead + QStringList{"0", "SEQEND"} +
                               QStringList{"0", "CIRCLE", "8", "c", "10", "1", "20", "-0.5", "30", "0", "40", "0.5"} +
                               QStringList{"0", "LINE", "8", "l", "10", "0", "20", "1", "11", "2", "21", "0.01"};
  EXPECT_EQ(EntityLines(file), expected);
  // Group codes stand alone on their lines, unpadded.
  for (const QString& line : Lines(file))
    EXPECT_FALSE(line.startsWith(QLatin1Char(' '))) << qPrintable(line);
}

TEST(DxfFile, ElementsAndEntitiesAsGroups)
{
  EXPECT_EQ(cDxfDataElement(10, 12.5).ToString(), QStringLiteral("10\n12.5"));
  EXPECT_EQ(cDxfDataElement(70, 1).ToString(), QStringLiteral("70\n1"));
  EXPECT_EQ(cDxfDataElement(0, QStringLiteral("EOF")).ToString(), QStringLiteral("0\nEOF"));
  // The element keeps the typed value next to its text form, so a double comes back as a double.
  EXPECT_EQ(cDxfDataElement(40, 0.0254).GetValue(), QVariant(0.0254));
  EXPECT_EQ(cDxfDataElement(40, 0.0254).GetGroupCode(), 40);

  cDxfSection section;
  EXPECT_TRUE(section.ToString().isEmpty());
  // An entity built directly takes numbers already in output units: 1 and 2 are written unscaled.
  // The diameter 3 is still halved to 1.5.
  section.AddEntity(cDxfTypeCircle(QStringLiteral("c"), 1, 2, 3));
  EXPECT_EQ(section.GetElements().size(), 6);
  EXPECT_EQ(section.ToString(), QStringLiteral("0\nCIRCLE\n8\nc\n10\n1\n20\n2\n30\n0\n40\n1.5"))
      << "an unmodified section keeps its elements";
  // The flag decides whether the text comes from the stored elements or from a rebuild. The base
  // class has nothing to rebuild from, so setting it loses the circle from the text.
  section.SetModified(true);
  EXPECT_TRUE(section.ToString().isEmpty()) << "a modified base section rebuilds to nothing";
}

// The entities' text is written from their records in runs on helper threads: it is
// the text of the elements a rebuild lists, on one thread as on several, in both units.
TEST(DxfFile, TheEntitiesTextIsTheTextOfTheElementsARebuildLists)
{
  using namespace DxfFileTest;
  struct tCase {
    const char* what;
    int polylines;
    bool bulges;
    bool circlesAndLines;
  };
  const tCase cases[] = {
      {"no records", 0, false, false},
      {"one polyline", 1, false, false},
      {"polylines with bulges, some too small to write", 3, true, false},
      {"circles and lines alone", 0, false, true},
      {"polylines in many runs, then circles and lines", 4000, true, true},
  };
  // How the polylines come: one by one, or in runs with the text a helper made of them
  // (between single ones), in the section's unit, in another one before the section
  // changed to its own, or in another one than the section's.
  enum tAdded { OneByOne, WithText, WithTextBeforeTheUnitChanged, WithTextInAnotherUnit };
  for (const int threads : {1, 4})
    for (const int unit : {0, 1})
      for (const tAdded added : {OneByOne, WithText, WithTextBeforeTheUnitChanged, WithTextInAnotherUnit})
        for (const tCase& c : cases) {
          SCOPED_TRACE(testing::Message()
                       << c.what << ", " << threads << " threads, unit " << unit << ", added " << int(added));
          // The thread count is a global setting and not one of the section, hence the reset after
          // the loops.
          SetCamWorkerThreads(threads);
          cDxfEntitiesSection section;
          const int other = 1 - unit;
          section.SetUnit(added == WithTextBeforeTheUnitChanged ? other : unit);
          // For polylines added one by one this picks the other unit, which has no effect since
          // their runs stay empty.
          const int textUnit = added == WithText ? unit : other;
          QList<cDxfPolyline> run;
          // Hands over the collected polylines with their ready text and the unit it was made in,
          // then starts a new run. It is also called with an empty run, which must add nothing to
          // the output.
          const auto addRun = [&] {
            section.AddPolylines(run, cDxfEntitiesSection::PolylinesText(run, 0, run.size(), textUnit),
                                 textUnit);
            run.clear();
          };
          for (int i = 0; i < c.polylines; ++i) {
            std::vector<std::pair<int64_t, int64_t>> points;
            std::vector<double> bulges;
            // Polylines have one to five points.
            for (int k = 0; k < 1 + i % 5; ++k) {
              points.emplace_back(int64_t(i) * 3125 + k * 977, -int64_t(k) * 320000 + i);
              // Even points get bulges from 0.25 up. Odd ones get 0.0000001 times i, which with
              // three polylines stays below the writing threshold and with 4000 passes it after
              // the first few, so both outcomes occur.
              bulges.push_back(k % 2 ? 0.0000001 * i : 0.25 + k);
            }
            const cDxfPolyline polyline = Polyline(QStringLiteral("layer %1").arg(i % 7), points,
                                                   c.bulges ? bulges : std::vector<double>{});
            if (added == OneByOne || i % 11 == 3) {
              // The pending run must go in before the single polyline, or the order would no
              // longer be that of i.
              addRun();
              section.AddPolyline(polyline);
              continue;
            }
            run.append(polyline);
            // The limit moves between 1 and 13 with i, so runs of different lengths meet.
            if (run.size() >= 1 + i % 13)
              addRun();
          }
          // Adds what the last iterations left below the limit.
          addRun();
          // This changes the unit only in the case that began with the other one. Text made
          // earlier for that unit must then not appear in the output.
          section.SetUnit(unit);
          if (c.circlesAndLines) {
            section.AddCircle({-3125, 6250, QStringLiteral("drills"), 25400});
            section.AddLine({0, 0, 3125000, -1, QStringLiteral("lines")});
          }
          // The text is taken before Rebuild fills the element list, so the two sides of the
          // comparison are produced separately.
          const QString written = section.ToString();
          ASSERT_TRUE(section.Rebuild());
          QStringList listed;
          for (const cDxfDataElement& element : section.GetElements())
            listed << element.ToString();
          EXPECT_EQ(written, listed.join(QLatin1Char('\n')));
          EXPECT_TRUE(written.startsWith(QStringLiteral("0\nSECTION\n2\nENTITIES\n")));
          EXPECT_TRUE(written.endsWith(QStringLiteral("\n0\nENDSEC")));
        }
  // Keeps the four threads of the last round from carrying over into later tests.
  SetCamWorkerThreads(0);
}

// The polylines' text writes each coordinate and bulge as its element does, whatever
// its size and sign: short decimals and exponent forms, values at the edges of where
// the one changes to the other, and the layer name as it stands.
TEST(DxfFile, APolylinesTextWritesEveryNumberAsItsElementDoes)
{
  using namespace DxfFileTest;
  // A fixed seed keeps the input the same from run to run, so a failing line can be reproduced.
  std::mt19937_64 random(298);
  // Draws evenly over the logarithm, so each power of ten between the bounds is equally likely. An
  // even draw from 1 to 1e15 would fall above 1e14 nine times out of ten and hardly touch small
  // numbers.
  const auto magnitude = [&random](double low, double high) {
    return std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(random));
  };
  QList<cDxfPolyline> polylines;
  for (int i = 0; i < 600; ++i) {
    std::vector<std::pair<int64_t, int64_t>> points;
    std::vector<double> bulges;
    for (int k = 0; k < 1 + i % 9; ++k) {
      const double sign = random() % 2 ? -1 : 1;
      // The factor k % 3 makes y zero at every third point, the first included, so plain zeros are
      // covered too.
      points.emplace_back(int64_t(sign * magnitude(1, 1e15)), int64_t(-sign * magnitude(1, 1e7)) * (k % 3));
      double bulge = sign * magnitude(1e-7, 1e7);
      // Round ones, ones that print in full and ones at the edge of the exponent form.
      if (k % 4 == 1)
        bulge = std::round(bulge * 1000) / 1000;
      // Exact powers of ten from 1e-12 to 1e11, which include sizes at and below the bulge
      // threshold.
      if (k % 5 == 2)
        bulge = sign * std::pow(10.0, int(random() % 24) - 12);
      bulges.push_back(bulge);
    }
    // One bulge fewer than points, so these polylines have to be written without bulges.
    if (i % 7 == 3)
      bulges.pop_back();
    // Every fifth layer name contains a space, which must reach the text unchanged.
    polylines.append(Polyline(i % 5 ? QStringLiteral("%1_copper").arg(i % 17) : QStringLiteral("top elements"),
                              points, bulges));
  }
  for (const int unit : {0, 1}) {
    SCOPED_TRACE(unit);
    cDxfEntitiesSection section;
    section.SetUnit(unit);
    // All polylines go in as a single run whose text is in the section's own unit.
    section.AddPolylines(polylines, cDxfEntitiesSection::PolylinesText(polylines, 0, polylines.size(), unit), unit);
    const QStringList written = section.ToString().split(QLatin1Char('\n'));
    ASSERT_TRUE(section.Rebuild());
    QStringList listed;
    for (const cDxfDataElement& element : section.GetElements())
      listed << element.ToString();
    // An element's text holds two lines, code and value; joining and splitting again gives one
    // entry per line, as in the written list.
    const QStringList expected = listed.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    ASSERT_EQ(written.size(), expected.size());
    for (int line = 0; line < written.size(); ++line)
      ASSERT_EQ(written[line], expected[line]) << "line " << line;
    // Both forms are there.
    EXPECT_GT(written.filter(QRegularExpression(QStringLiteral("^-?\\d(\\.\\d+)?e[-+]\\d+$"))).size(), 10);
    // Together with the count above this makes sure the random input really produced both number
    // forms; otherwise the comparison could pass without testing one of them.
    EXPECT_GT(written.filter(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d+$"))).size(), 10);
  }
}

TEST(DxfFile, EzdxfReadsWhatWasAdded)
{
  if (!DxfReaderTest::EzdxfAvailable())
    GTEST_SKIP() << DxfReaderTest::MissingEzdxf;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (int32_t unit : {0, 1}) {
    // Internal units per output unit, used below to turn the added records into the values the
    // reader should return.
    const double scale = unit == 0 ? 320000.0 : 8128000.0;
    cDxfFile file;
    file.SetUnit(unit);
    file.GetHeaderSection()->SetProjectName(QStringLiteral("demo"));
    cDxfEntitiesSection* entities = file.GetEntitiesSection();
    entities->AddPolyline(Polyline(QStringLiteral("outline"), {{0, 0}, {3200000, 0}, {3200000, 1600000}, {0, 1600000}}));
    // A DXF bulge is the tangent of a quarter of the arc's angle: 0.4142 is a quarter circle and
    // -1 a clockwise half circle. The 0 between them is not written, and the reader has to return
    // it as 0.
    entities->AddPolyline(
        Polyline(QStringLiteral("1_copper"), {{100, 200}, {300, 200}, {300, 400}}, {0.414213562373095, 0, -1}));
    entities->AddCircle({640000, 320000, QStringLiteral("drills_PTH"), 256000});
    entities->AddLine({0, 0, 320000, 320000, QStringLiteral("l")});
    const QString path = folder.filePath(QStringLiteral("u%1.dxf").arg(unit));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.ToString().toUtf8());
    // Closing flushes the buffered text to disk before the reader opens the path.
    out.close();

    QString error;
    const QJsonObject read = DxfReaderTest::ReadDxf(path, &error);
    ASSERT_FALSE(read.isEmpty()) << qPrintable(error);
    EXPECT_EQ(read["insunits"].toInt(), unit == 0 ? 4 : 1);
    const QJsonArray list = read["entities"].toArray();
    ASSERT_EQ(list.size(), 4);
    // Polylines come first in the file, in the order they were added, so they take indices 0 and 1
    // and leave the circle at 2 and the line at 3.
    int index = 0;
    for (const cDxfPolyline& polyline : entities->GetPolylines()) {
      const QJsonObject e = list[index++].toObject();
      EXPECT_EQ(e["type"].toString(), QStringLiteral("POLYLINE"));
      EXPECT_EQ(e["layer"].toString(), polyline.layerName.toString());
      EXPECT_TRUE(e["closed"].toBool());
      const QJsonArray vertices = e["vertices"].toArray();
      ASSERT_EQ(vertices.size(), int(polyline.points.size()));
      for (int i = 0; i < vertices.size(); ++i) {
        const QJsonArray v = vertices[i].toArray();
        EXPECT_NEAR(v[0].toDouble(), polyline.points[i].first / scale, 1e-9);
        EXPECT_NEAR(v[1].toDouble(), polyline.points[i].second / scale, 1e-9);
        // The outline was added without bulges, so its list must not be indexed; straight segments
        // read as 0.
        EXPECT_NEAR(v[2].toDouble(), polyline.bulges.empty() ? 0 : polyline.bulges[i], 1e-9);
      }
    }
    const QJsonObject circle = list[2].toObject();
    EXPECT_EQ(circle["type"].toString(), QStringLiteral("CIRCLE"));
    EXPECT_EQ(circle["layer"].toString(), QStringLiteral("drills_PTH"));
    EXPECT_NEAR(circle["center"].toArray()[0].toDouble(), 640000 / scale, 1e-9);
    EXPECT_NEAR(circle["center"].toArray()[1].toDouble(), 320000 / scale, 1e-9);
    // The circle was added with diameter 256000, so the radius is half of it.
    EXPECT_NEAR(circle["radius"].toDouble(), 128000 / scale, 1e-9);
    const QJsonObject line = list[3].toObject();
    EXPECT_EQ(line["type"].toString(), QStringLiteral("LINE"));
    EXPECT_NEAR(line["end"].toArray()[0].toDouble(), 320000 / scale, 1e-9);
  }
}

}  // namespace DxfFileTest
