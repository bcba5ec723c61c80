// The drill table: its look-ups, its orders and the rack file, read from real files.
#include "output/drill.h"

#include "cam_file_fixture.h"
#include "geometry/units.h"
#include "message_answers.h"

#include <gtest/gtest.h>

namespace drill_test {

// Exercises cDrillRack from two sides. The RackFile tests write small files, read them with Read
// and compare either the resulting tools or the one message a refusal raises. The DrillRack tests
// fill racks through Add and check counting, look-up by exact or tolerated diameter, both sort
// orders and the text for a diameter. Diameters are whole internal units throughout, so they
// compare exactly. Messages are observed through a cMessageAnswers that is created before the Read
// it watches.
constexpr int Mm = 320000;
// 25.4 * 320000 = 8128000, which makes a mil 8128 units; both are whole numbers, so inch cases
// need no rounding.
constexpr int Inch = 8128000;

class RackFile : public output_test::CamFileFolder {
protected:
  RackFile() : CamFileFolder("r%1.drl") {}
};

TEST_F(RackFile, LinesAreReadOrRefusedWithTheirLineAndFirstWord)
{
  // A number without a unit counts as inches: 0.032 * 8128000 = 260096. The unit ignores case but
  // must touch its number. Only a space ends the code, so "T6;x" keeps its semicolon and the tab
  // in T10 makes one long word. The error text keeps the blanks in front of the word.
  const struct {
    const char* content;
    bool read;
    int count;        // tools read
    int diameter;     // of the last tool
    const char* code; // of the last tool
    const char* error;
  } cases[] = {
      {"T01 0.8mm\n", true, 1, 256000, "T01", nullptr},
      {"T2 0.032\n", true, 1, 260096, "T2", nullptr},
      {"T4 1.2mm ; comment\n", true, 1, 384000, "T4", nullptr},
      {"; a rack\n\n   \nT5 40mil\r\n", true, 1, 40 * 8128, "T5", nullptr},
      {"T6;x 1mm\n", true, 1, Mm, "T6;x", nullptr},
      {"T7 1.0MM\n", true, 1, Mm, "T7", nullptr},
      {"T1 1mm\nT1 1mm\n", true, 2, Mm, "T1", nullptr},
      {"", true, 0, 0, nullptr, nullptr},
      {"T001234 1.0mm\n", false, 0, 0, nullptr, "line 1: T001234"},
      {"T1 1mm\nT3 1.0 mm\n", false, 0, 0, nullptr, "line 2: T3"},
      {"T8\n", false, 0, 0, nullptr, "line 1: T8"},
      {"  T9 wide\n", false, 0, 0, nullptr, "line 1:   T9"},
      {"T10\t1mm\n", false, 0, 0, nullptr, "line 1: T10\t1mm"},
      {"T11 1furlong\n", false, 0, 0, nullptr, "line 1: T11"},
  };
  for (const auto& c : cases) {
    const QString path = Write(c.content);
    cDrillRack rack;
    // A tool left from before must be gone after a successful read; otherwise every count below
    // would be one too high, and the empty file would not give 0.
    rack.Add(QStringLiteral("OLD"), 0, 1, 0);
    cMessageAnswers answers;
    EXPECT_EQ(rack.Read(path), c.read) << c.content;
    if (c.read) {
      EXPECT_TRUE(answers.Texts().isEmpty()) << c.content << qPrintable(answers.Texts().join('|'));
      // Fatal on purpose, because the index c.count - 1 below is valid only when the count is
      // right.
      ASSERT_EQ(rack.GetCount(), c.count) << c.content;
      if (c.count > 0) {
        EXPECT_EQ(rack[c.count - 1].diameter, c.diameter) << c.content;
        EXPECT_EQ(rack[c.count - 1].code, QString::fromLatin1(c.code)) << c.content;
        EXPECT_EQ(rack[c.count - 1].category, 0) << c.content;
        EXPECT_EQ(rack[c.count - 1].count, 0) << c.content;
      }
    } else {
      ASSERT_EQ(answers.Texts().size(), 1) << c.content;
      EXPECT_EQ(answers.Texts()[0], QStringLiteral("Error in %1, %2").arg(path, QString::fromLatin1(c.error)))
          << c.content;
    }
  }
}

TEST_F(RackFile, LinesLongerThanTheBufferAreErrors)
{
  // 8 bytes up to the semicolon, 247 of comment and the line feed make 256, the longest line still
  // accepted.
  const QByteArray comment = "T1 1mm ;" + QByteArray(247, 'c') + "\n";
  ASSERT_EQ(comment.size(), 256);
  cDrillRack rack;
  cMessageAnswers answers;
  EXPECT_TRUE(rack.Read(Write(comment)));
  // Inserting at position 8 lengthens the comment, not the tool, to 257 bytes. The short line
  // before it shows that the error carries the number of the long line.
  const QString path = Write("T1 1mm\n" + QByteArray(comment).insert(8, 'c'));
  EXPECT_FALSE(rack.Read(path));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Error in %1, line 2: T1").arg(path)});
}

TEST_F(RackFile, AMissingFileIsReportedByTheFileService)
{
  cDrillRack rack;
  cMessageAnswers answers;
  EXPECT_FALSE(rack.Read(folder.filePath(QStringLiteral("none.drl"))));
  ASSERT_EQ(answers.Texts().size(), 1);
  EXPECT_TRUE(answers.Texts()[0].contains(QStringLiteral("none.drl")));
}

TEST(DrillRack, CodesAreCutAndReportEntriesCountUp)
{
  cDrillRack rack;
  EXPECT_EQ(rack.Add(QStringLiteral("T123456"), 0, Mm, 0), 0);
  EXPECT_EQ(rack[0].code, QStringLiteral("T1234"));
  // A tool of the same diameter is a tool of its own; a report entry is counted.
  EXPECT_EQ(rack.Add(QStringLiteral("T2"), 0, Mm, 0), 1);
  cDrillRack report;
  // An entry without a code is merged by diameter: the second Add returns index 0 again and raises
  // count to 2, while used stays 3 and category stays 1 from the first. Category 2 is found only
  // through the entry of 2 mm.
  EXPECT_EQ(report.Add(QString(), 3, Mm, 1), 0);
  EXPECT_EQ(report.Add(QString(), 0, Mm, 2), 0);
  EXPECT_EQ(report.Add(QString(), 0, 2 * Mm, 2), 1);
  EXPECT_EQ(report.GetCount(), 2);
  EXPECT_EQ(report[0].count, 2);
  EXPECT_EQ(report[0].used, 3);
  EXPECT_EQ(report[0].category, 1);
  EXPECT_EQ(report[1].count, 1);
  EXPECT_TRUE(report.HasCategory(1));
  EXPECT_TRUE(report.HasCategory(2));
  EXPECT_FALSE(rack.HasCategory(1));
  EXPECT_EQ(rack.FindExact(Mm), 0);
  EXPECT_EQ(rack.FindExact(2 * Mm), -1);
}

TEST(DrillRack, BestFitKeepsWithinEachTolerance)
{
  cDrillRack rack;
  rack.Add(QStringLiteral("T1"), 0, 256000, 0); // 0.8 mm
  rack.Add(QStringLiteral("T2"), 0, 272000, 0); // 0.85 mm
  rack.Add(QStringLiteral("T3"), 0, 272000, 0); // 0.85 mm again
  rack.Add(QStringLiteral("T4"), 0, 320000, 0); // 1.0 mm
  // Tolerances are fractions of the diameter asked for, not of the tool: 3200 / 259200 = 0.01235
  // lies between 0.0123 and 0.0124. With plus alone, 256000 gives the 0.85 mm tool, not the equal
  // 0.8 mm one.
  const struct {
    double plus, minus;
    int diameter;
    int expected;
  } cases[] = {
      {0, 0, 256000, -1},                               // no tolerance: no fit at all
      {0.05, 0.05, 259200, 0},                          // 0.81 mm: 0.8 mm is nearer than 0.85 mm
      {0.05, 0, 259200, 1},                             // only larger tools: the first 0.85 mm
      {0, 0.05, 259200, 0},                             // only smaller tools
      {0, 0.0123, 259200, -1},                          // 0.01 mm is 1.234 % of 0.81 mm
      {0, 0.0124, 259200, 0},   {0.0625, 0, 256000, 1}, // exactly on the limit counts
      {0, 0.0123, 300000, -1},                          // 0.9375 mm: 0.85 mm is 9 % away
      {0.1, 0, 300000, 3},                              // 1.0 mm is 6.7 % larger
      {0.05, 0.05, 300000, -1},                         // neither within 5 %
      {0.2, 0.2, 296000, 1}, // 0.925 mm: 0.85 mm and 1.0 mm equally near; the first wins
  };
  for (const auto& c : cases) {
    rack.SetTolerances(c.plus, c.minus);
    EXPECT_EQ(rack.FindBestFit(c.diameter), c.expected) << c.plus << " " << c.minus << " " << c.diameter;
  }
}

TEST(DrillRack, SortsByCodeInNaturalOrderAndByDiameter)
{
  cDrillRack rack;
  rack.Add(QStringLiteral("T10"), 0, 3 * Mm, 0);
  rack.Add(QStringLiteral("T2"), 0, Mm, 0);
  rack.Add(QStringLiteral("T1"), 0, 2 * Mm, 0);
  rack.Add(QStringLiteral("T1"), 0, Mm / 2, 0);
  rack.SortByCode();
  const auto codes = [&] {
    QStringList list;
    for (int i = 0; i < rack.GetCount(); ++i)
      list << QStringLiteral("%1:%2").arg(rack[i].code).arg(rack[i].diameter);
    return list.join(QLatin1Char(' '));
  };
  // T2 comes before T10 because digits compare as numbers. The two T1 tools keep the order in
  // which they were added, so the larger stays first.
  EXPECT_EQ(codes(), QStringLiteral("T1:640000 T1:160000 T2:320000 T10:960000"));
  rack.Add(QStringLiteral("T0"), 0, Mm, 0);
  rack.SortByDiameter();
  // Equal diameters keep their previous order too: T2 stays ahead of T0, which was added last.
  EXPECT_EQ(codes(), QStringLiteral("T1:160000 T2:320000 T0:320000 T1:640000 T10:960000"));
}

TEST(DrillRack, DescribesDiametersInThePlotUnits)
{
  const struct {
    const char* units;
    int decimals;
    int diameter;
    const char* text;
  } cases[] = {
      {"MM", 4, 256000, "0.8000mm"},
      {"INCH", 3, Inch / 40, "0.025inch"},
      {"AUTO", 4, 256000, "0.8mm"},
      {"AUTO", 4, 10 * 8128, "10mil"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetCamLengthUnit(QString::fromLatin1(c.units)));
    SetCamLengthDecimals(c.decimals);
    EXPECT_EQ(cDrillRack::Describe(c.diameter), QString::fromLatin1(c.text)) << c.units;
  }
  // Unit and decimals are set outside the rack and would carry over into later tests.
  ResetCamLengthFormat();
}

} // namespace drill_test
