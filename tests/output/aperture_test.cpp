// The aperture table: its look-ups, the text form of an aperture and the wheel file,
// read from and written to real files.
#include "output/aperture.h"

#include "files.h"
#include "geometry/units.h"
#include "message_answers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace aperture_test {

// Lengths are counted in steps of 1/320000 mm. An inch is 25.4 * 320000 = 8128000 of them, so the
// fractions used below stay whole numbers: Inch / 100 is 81280.
constexpr int Mm = 320000;
constexpr int Inch = 8128000;

// One row expected after a read; size2 is 0 where the line gives a single size.
struct tEntry {
  const char* code;
  int shape;
  int size;
  int size2;
};

// Reading and writing wheels depend on a length format shared by the whole run, so TearDown resets
// it and no test inherits the unit or decimals of the one before.
class WheelFile : public testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so nothing is written without a valid
  // folder.
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  void TearDown() override { ResetCamLengthFormat(); }

  // The QFile closes as it goes out of scope, so the content is on disk before the caller hands
  // the path to a reader.
  QString Write(const QByteArray& content)
  {
    const QString path = folder.filePath(QStringLiteral("w%1.whl").arg(++files));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }

  QTemporaryDir folder;
  int files = 0;
};

TEST_F(WheelFile, ReadsCodesShapesAndSizes)
{
  // A repeated code is accepted as a round and draw pair of one size; another shape or size makes
  // it a duplicate. The two long lines stand around the length limit: "D19 round 1mm " has 14
  // characters, so 240 blanks and the semicolon make 255, which is read, while 250 blanks make
  // 265, which is refused.
  const struct {
    const char* name;
    QByteArray content;
    std::vector<tEntry> entries;
    const char* error; // with %1 for the file name; empty: read
  } cases[] = {
      {"one code as drawing and flash aperture",
       "D10 round 0.5mm\nd10 draw 0.5mm\n",
       {{"D10", apRound, Mm / 2, 0}, {"d10", apDraw, Mm / 2, 0}},
       ""},
      {"a repeated code of another shape",
       "D10 round 0.5mm\nD10 octagon 0.5mm\n",
       {},
       "Duplicate code in %1, line 2: D10"},
      {"a repeated code of another size",
       "D10 round 0.5mm\nD10 draw 0.6mm\n",
       {},
       "Duplicate code in %1, line 2: D10"},
      {"two sizes", "D11 rectangle 1mm x 2mm\n", {{"D11", apRectangle, Mm, 2 * Mm}}, ""},
      {"two sizes, x joined to the second", "D11 oval 1mm X2mm\n", {{"D11", apOval, Mm, 2 * Mm}}, ""},
      {"a fourth word without x", "D11 rectangle 1mm 2mm\n", {}, "Error in %1, line 1: D11"},
      {"a unit apart from its number", "D12 round 0.5 mm\n", {}, "Error in %1, line 1: D12"},
      {"a semicolon inside the code", "D13;old round 0.5mm\n", {{"D13;old", apRound, Mm / 2, 0}}, ""},
      {"a comment after a blank", "D13 round 0.5mm ;old\n", {{"D13", apRound, Mm / 2, 0}}, ""},
      {"a size without unit is inches", "D14 draw 0.01\n", {{"D14", apDraw, Inch / 100, 0}}, ""},
      {"empty file", "", {}, ""},
      {"comments and blank lines only", "; wheel\n\n   \n;D10 round 1mm\r\n", {}, ""},
      {"shape words in any case, CR LF lines",
       "D20 SQUARE 1mm\r\nD21 Thermal 1mm x 0.5mm\r\n",
       {{"D20", apSquare, Mm, 0}, {"D21", apThermal, Mm, Mm / 2}},
       ""},
      {"an unknown shape", "D10 round 1mm\n  D15 star 1mm\n", {}, "Error in %1, line 2:   D15"},
      {"a bad size", "D16 round big\n", {}, "Error in %1, line 1: D16"},
      {"a code longer than eight characters", "D12345678 round 1mm\n", {}, "Error in %1, line 1: D12345678"},
      {"a tab is no separator", "D17\tround 1mm\n", {}, "Error in %1, line 1: D17\tround"},
      {"too few words", "D18 round\n", {}, "Error in %1, line 1: D18"},
      {"a line longer than 255 characters",
       "D19 round 1mm " + QByteArray(250, ' ') + ";\n",
       {},
       "Error in %1, line 1: D19"},
      {"a line of 255 characters",
       "D19 round 1mm " + QByteArray(240, ' ') + ";\n",
       {{"D19", apRound, Mm, 0}},
       ""},
  };
  for (const auto& c : cases) {
    const QString path = Write(c.content);
    // Made anew for each case and before the read, so it holds the messages of this read alone.
    cMessageAnswers answers;
    cApertureTable table;
    // Something for the read to replace: after a successful read the count must match the file's
    // entries, which for an empty file means that OLD is gone too.
    table.Add(QStringLiteral("OLD"), 0, apDraw, 1, 0, 0, 0);
    const bool read = table.Read(path);
    if (*c.error) {
      EXPECT_FALSE(read) << c.name;
      // Comparing whole lists also proves that the read stops at one message. What the table holds
      // after a failed read is left open.
      EXPECT_EQ(answers.Texts(), QStringList{QString::fromLatin1(c.error).arg(path)}) << c.name;
      continue;
    }
    EXPECT_TRUE(read) << c.name;
    EXPECT_TRUE(answers.Texts().isEmpty()) << c.name << qPrintable(answers.Texts().join('|'));
    // Must be fatal, as the loop below indexes the expected entries by the table's count.
    ASSERT_EQ(table.GetCount(), int(c.entries.size())) << c.name;
    for (int i = 0; i < table.GetCount(); ++i) {
      const tEntry& e = c.entries[size_t(i)];
      EXPECT_EQ(table[i].code, QString::fromLatin1(e.code)) << c.name;
      EXPECT_EQ(table[i].shape, e.shape) << c.name;
      EXPECT_EQ(table[i].size, e.size) << c.name;
      EXPECT_EQ(table[i].size2, e.size2) << c.name;
      // Wheel apertures have category 0 and are not counted; other categories mark report entries.
      EXPECT_EQ(table[i].category, 0) << c.name;
      EXPECT_EQ(table[i].count, 0) << c.name;
    }
  }
}

TEST_F(WheelFile, AMissingFileIsShownAndRefused)
{
  cMessageAnswers answers;
  cApertureTable table;
  EXPECT_FALSE(table.Read(folder.filePath(QStringLiteral("none.whl"))));
  EXPECT_EQ(answers.Messages().size(), 1);
}

TEST_F(WheelFile, WritesTheGeneratedHeaderAndOneLinePerEntry)
{
  ASSERT_TRUE(SetCamLengthUnit(QStringLiteral("INCH")));
  SetCamLengthDecimals(4);
  cApertureTable table;
  table.Add(QStringLiteral("D10"), 0, apDraw, Inch / 100, 0, 0, 0);
  table.Add(QStringLiteral("D11"), 0, apRectangle, Inch / 10, Inch / 20, 0, 0);
  // Ten characters, of which the written line keeps the first eight.
  table.Add(QStringLiteral("D123456789"), 0, apOctagon, Inch, 0, 0, 0);
  const QString path = folder.filePath(QStringLiteral("out.whl"));
  {
    // The block ends the writer's life before the file is opened again for reading.
    cFile file(path, "wb");
    ASSERT_TRUE(table.Write(&file));
  }
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The code fills nine columns and the shape ten, so the sizes line up. The second size appears
  // for the rectangle only.
  EXPECT_EQ(written.readAll(),
            QByteArray(";aperture wheel file generated by KELVO\n"
                       ";remove the above line to prevent this file from being overwritten!\n"
                       "\n"
                       "D10      draw      0.0100inch\n"
                       "D11      rectangle 0.1000inch x 0.0500inch\n"
                       "D1234567 octagon   1.0000inch\n"));

  // What was written reads back as it was.
  cMessageAnswers answers;
  // The two header lines and the blank one count for nothing, which leaves three entries. Four
  // decimals hold these sizes exactly: 0.0500inch is 406400 again.
  cApertureTable read;
  ASSERT_TRUE(read.Read(path));
  ASSERT_EQ(read.GetCount(), 3);
  EXPECT_EQ(read[1].size2, Inch / 20);
  EXPECT_EQ(read[2].code, QStringLiteral("D1234567"));

  // Closed before the call, so that Write has to report the failure through its result.
  cFile closed(QString(), "wb");
  closed.Close();
  EXPECT_FALSE(table.Write(&closed));
}

TEST(ApertureTable, DescribesApertures)
{
  // Oval and annulus show the second size even when it is 0, whereas the square drops the one it
  // is given. With AUTO the trailing zeros go, so 0.5mm is shown despite four decimals.
  const struct {
    const char* unit;
    int decimals;
    int shape;
    int size, size2;
    const char* text;
  } cases[] = {
      {"MM", 3, apRound, Mm / 2, 0, "round     0.500mm"},
      {"MM", 2, apSquare, Mm, Mm, "square    1.00mm"},
      {"INCH", 4, apDraw, Inch / 100, 0, "draw      0.0100inch"},
      {"MM", 1, apOval, Mm, 2 * Mm, "oval      1.0mm x 2.0mm"},
      {"MM", 1, apAnnulus, Mm, 0, "annulus   1.0mm x 0.0mm"},
      {"AUTO", 4, apRound, Mm / 2, 0, "round     0.5mm"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetCamLengthUnit(QString::fromLatin1(c.unit)));
    SetCamLengthDecimals(c.decimals);
    EXPECT_EQ(cApertureTable::Describe(c.shape, c.size, c.size2), QString::fromLatin1(c.text)) << c.text;
  }
  // There is no fixture here to reset the shared format.
  ResetCamLengthFormat();
}

TEST(ApertureTable, SortsCodesInNaturalOrderKeepingEqualCodesInPlace)
{
  cApertureTable table;
  for (const char* code : {"D2", "D10", "D1", "D1"})
    table.Add(QString::fromLatin1(code), 0, apRound, 1, 0, 0, 0);
  // Marks the later of the two D1 entries, so that the sizes 1 and 2 after sorting show that equal
  // codes kept their order. Plain text order would also put D10 before D2.
  table[3].size = 2;
  table.SortByCode();
  QStringList codes;
  for (int i = 0; i < table.GetCount(); ++i)
    codes << table[i].code;
  EXPECT_EQ(codes.join(' '), QStringLiteral("D1 D1 D2 D10"));
  EXPECT_EQ(table[0].size, 1);
  EXPECT_EQ(table[1].size, 2);
}

TEST(ApertureTable, AddsAndCountsEntries)
{
  cApertureTable table;
  EXPECT_EQ(table.Add(QStringLiteral("D10"), 0, apRound, 100, 0, 0, 0), 0);
  // Apertures are never merged; report entries of one request are counted.
  EXPECT_EQ(table.Add(QStringLiteral("D11"), 0, apRound, 100, 0, 0, 0), 1);
  // Category 4 makes this a report entry. The same request again returns index 2 and raises its
  // count to 2; a different last argument, 7, opens a new row at index 3.
  EXPECT_EQ(table.Add(QString(), 0, apDraw, 50, 0, 4, 0), 2);
  EXPECT_EQ(table.Add(QString(), 0, apDraw, 50, 0, 4, 0), 2);
  EXPECT_EQ(table.Add(QString(), 0, apDraw, 50, 0, 4, 7), 3);
  EXPECT_EQ(table.Add(QStringLiteral("TOOLONGCODE"), 0, apDraw, 1, 0, 0, 0), 4);
  EXPECT_EQ(table[2].count, 2);
  EXPECT_EQ(table[3].count, 1);
  EXPECT_EQ(table[0].count, 0);
  EXPECT_EQ(table[4].code, QStringLiteral("TOOLONGC"));
  EXPECT_TRUE(table.HasCategory(4));
  EXPECT_FALSE(table.HasCategory(1));

  // D10 and D11 are alike but for their codes, and the first one is returned.
  EXPECT_EQ(table.FindExact(apRound, 100, 0, 0), 0);
  // Rows 2 and 3 share shape and size, so the last argument decides between them.
  EXPECT_EQ(table.FindExact(apDraw, 50, 0, 7), 3);
  EXPECT_EQ(table.FindExact(apDraw, 50, 0, 1), -1);
  EXPECT_EQ(table.FindExact(apOctagon, 100, 0, 0), -1);
}

TEST(ApertureTable, FindsTheNearestDrawAperture)
{
  cApertureTable table;
  EXPECT_EQ(table.FindNearestDraw(100), -1);
  table.Add(QStringLiteral("D10"), 0, apRound, 90, 0, 0, 0);
  // A draw aperture of size 0 is passed over, as is the round one above although its 90 is close
  // to 100.
  table.Add(QStringLiteral("D11"), 0, apDraw, 0, 0, 0, 0);
  EXPECT_EQ(table.FindNearestDraw(100), -1) << "no draw aperture with a size";
  table.Add(QStringLiteral("D12"), 0, apDraw, 200, 0, 0, 0);
  table.Add(QStringLiteral("D13"), 0, apDraw, 150, 0, 0, 0);
  table.Add(QStringLiteral("D14"), 0, apDraw, 80, 0, 0, 0);
  table.Add(QStringLiteral("D15"), 0, apDraw, 80, 0, 0, 0);
  // The choice is the largest draw aperture not above the wanted size, not the closest: 199 gets
  // 150 although 200 is only 1 away. Below the smallest, as for 79 or 1, the smallest is taken. Of
  // the two with size 80 the first wins.
  const struct {
    int size;
    int index;
  } cases[] = {{100, 4}, {80, 4}, {79, 4}, {1, 4}, {150, 3}, {199, 3}, {1000, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(table.FindNearestDraw(c.size), c.index) << c.size;
}

TEST(ApertureTable, FitsWheelAperturesWithinTheTolerances)
{
  cApertureTable table;
  table.Add(QStringLiteral("D10"), 0, apDraw, 210, 0, 0, 0);
  table.Add(QStringLiteral("D11"), 0, apDraw, 190, 0, 0, 0);
  table.Add(QStringLiteral("D12"), 0, apRound, 205, 0, 0, 0);
  table.Add(QStringLiteral("D13"), 0, apRectangle, 100, 50, 0, 0);
  table.Add(QStringLiteral("D14"), 0, apRectangle, 104, 48, 0, 0);
  table.Add(QStringLiteral("D15"), 0, apRectangle, 98, 52, 0, 0);
  // A report entry of exactly 200 would be the perfect fit at index 6 if it were considered.
  table.Add(QString(), 0, apDraw, 200, 0, 1, 0);
  const struct {
    const char* name;
    // Tolerances are fractions: plus limits how much larger the aperture may be, minus how much
    // smaller. For 170 the nearest draw aperture, 190, is 20 off where 0.1 allows 17.
    double flashPlus, flashMinus, drawPlus, drawMinus;
    // Ties differ by the number of sizes. For a draw of 200, 210 and 190 are both 10 off and the
    // first wins. For a rectangle of 99 x 51, 100 x 50 and 98 x 52 are both off by 1 and 1, and
    // the later wins.
    int shape, size, size2;
    int index;
  } cases[] = {
      {"no tolerance, no fit", 0, 0, 0, 0, apDraw, 200, 0, -1},
      {"report entries take no part", 0.1, 0.1, 0.1, 0.1, apDraw, 200, 0, 0},
      {"equal differences: the first", 0, 0, 0.1, 0.1, apDraw, 200, 0, 0},
      {"only smaller allowed", 0, 0, 0, 0.1, apDraw, 200, 0, 1},
      {"only larger allowed", 0, 0, 0.1, 0, apDraw, 200, 0, 0},
      {"outside the tolerance", 0, 0, 0.1, 0.1, apDraw, 170, 0, -1},
      {"flash tolerances for flash shapes", 0.1, 0.1, 0, 0, apRound, 200, 0, 2},
      {"draw tolerances not for flashes", 0, 0, 0.1, 0.1, apRound, 200, 0, -1},
      {"both sizes within, neither difference larger", 0.1, 0.1, 0, 0, apRectangle, 100, 50, 3},
      {"equal differences: the later", 0.1, 0.1, 0, 0, apRectangle, 99, 51, 5},
      {"second size out of tolerance", 0.05, 0.05, 0, 0, apRectangle, 100, 40, -1},
  };
  for (const auto& c : cases) {
    // The table keeps its tolerances between look-ups, so each case sets all four.
    table.SetTolerances(c.flashPlus, c.flashMinus, c.drawPlus, c.drawMinus);
    EXPECT_EQ(table.FindBestFit(c.shape, c.size, c.size2), c.index) << c.name;
  }
}

} // namespace aperture_test
