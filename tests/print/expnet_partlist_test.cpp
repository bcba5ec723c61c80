// The part list of boards and schematics: read back by its columns, the ones the
// heading's words start.
#include "expnet_fixtures.h"

#include "model/o_board.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include <QList>
#include <QRegularExpression>

#include <vector>

using namespace ExportFixtures;

namespace PartListTest {

// The list after the header: the variant line, the heading, and each row cut into its
// fields at the columns where the heading's words begin (the last field is the rest of
// the line). A field that reaches into the next column shows as a cut field.
struct tParsedList {
  QString variantLine;
  bool variantLineEnded = false;
  QString heading;
  QList<int> columns;
  QList<QStringList> rows;
  QStringList lines;
  bool endsWithLineEnd = false;
};

tParsedList Parse(const QByteArray& bytes, const QString& source)
{
  tParsedList list;
  QStringList lines = CheckHeader(bytes, QStringLiteral("Partlist"), source, QString());
  list.endsWithLineEnd = !lines.isEmpty() && lines.last().isEmpty();
  if (list.endsWithLineEnd)
    lines.removeLast();
  list.lines = lines;
  if (lines.size() < 2)
    return list;
  list.variantLine = lines.takeFirst();
  list.variantLineEnded = lines.takeFirst().isEmpty();
  if (lines.isEmpty())
    return list;
  list.heading = lines.takeFirst();
  EXPECT_TRUE(!lines.isEmpty() && lines.takeFirst().isEmpty()) << "an empty line after the heading";
  // "Position (mm)" is one heading.
  const QRegularExpression word(QStringLiteral("(^|(?<= ))[^ (]"));
  for (auto match = word.globalMatch(list.heading); match.hasNext();)
    list.columns << int(match.next().capturedStart());
  for (const QString& line : lines) {
    QStringList fields;
    for (int i = 0; i < list.columns.size(); ++i) {
      const int start = list.columns[i];
      const int end = i + 1 < list.columns.size() ? list.columns[i + 1] : line.size();
      // A column's field is followed by at least one blank.
      if (i + 1 < list.columns.size())
        EXPECT_EQ(line.mid(end - 1, 1), QStringLiteral(" ")) << line.toStdString();
      fields << line.mid(start, end - start).trimmed();
    }
    list.rows << fields;
  }
  return list;
}

std::vector<tBoardElement> NamedElements(std::initializer_list<const char*> names)
{
  std::vector<tBoardElement> elements;
  for (const char* name : names)
    elements.push_back({name, "1k", "R0805", "2.54", "5.08", "", true});
  return elements;
}

} // namespace PartListTest

using namespace PartListTest;

TEST(PartListExport, BoardLists)
{
  const QString boardHeading =
      QStringLiteral("Part     Value          Package  Library  Position (mm)         Orientation");
  const struct {
    const char* what;
    std::vector<tBoardElement> elements;
    const char* unit;
    const char* variant;
    const char* heading;  // null: no heading at all
    QList<QStringList> rows;
  } cases[] = {
      {"a board without elements has the variant line only", {}, "mm", "", nullptr, {}},
      {"unpopulated elements and packages without contacts give the heading alone",
       {{"R1", "1k", "R0805", "0", "0", "", false}, {"L1", "", "LOGO", "0", "0", "", true}},
       "mm",
       "",
       "Part     Value          Package  Library  Position (mm)         Orientation",
       {}},
      {"names in natural order, the position in the grid's unit",
       NamedElements({"R10", "R2", "R1"}),
       "mil",
       "",
       "Part     Value          Package  Library  Position (mil)        Orientation",
       {{"R1", "1k", "R0805", "fix", "(100 200)", "R0"},
        {"R2", "1k", "R0805", "fix", "(100 200)", "R0"},
        {"R10", "1k", "R0805", "fix", "(100 200)", "R0"}}},
      {"a part name of 12 characters widens the Part column for every line",
       {{"CONNECTOR123", "SUB-D 9", "P3", "1.27", "-2.54", "MR90", true}, {"R1", "10k", "R0805", "0", "0", "R180", true}},
       "mm",
       "LITE",
       "Part         Value          Package  Library  Position (mm)         Orientation",
       {{"CONNECTOR123", "SUB-D 9", "P3", "fix", "(1.27 -2.54)", "MR90"},
        {"R1", "10k", "R0805", "fix", "(0 0)", "R180"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<oDrawing> drawing = Read(QStringLiteral("list.brd"), BoardXml(c.elements, {}, c.unit, c.variant));
    ASSERT_TRUE(drawing);
    bool written = false;
    const QByteArray bytes = ExportToBytes(ExportPartList, drawing->GetBoard(), &written);
    EXPECT_TRUE(written);
    const tParsedList list = Parse(bytes, QStringLiteral("list.brd"));
    EXPECT_TRUE(list.endsWithLineEnd);
    EXPECT_EQ(list.variantLine, QStringLiteral("Assembly variant: ") + QLatin1String(c.variant));
    EXPECT_TRUE(list.variantLineEnded);
    EXPECT_EQ(list.heading, c.heading ? QLatin1String(c.heading) : QString());
    EXPECT_EQ(list.rows, c.rows);
  }
  // The heading's words stand where the rows' columns start, at the minimum widths.
  EXPECT_EQ(boardHeading.indexOf(QLatin1String("Position")), 8 + 1 + 14 + 1 + 8 + 1 + 8 + 1);
}

TEST(PartListExport, ALongPositionPushesOnlyItsOwnOrientation)
{
  std::unique_ptr<oDrawing> drawing =
      Read(QStringLiteral("far.brd"), BoardXml({{"R1", "1k", "R0805", "1234.5625", "-1987.6875", "R90", true},
                                                {"R2", "1k", "R0805", "1", "2", "R270", true}}));
  ASSERT_TRUE(drawing);
  const QStringList lines = Lines(ExportToBytes(ExportPartList, drawing->GetBoard()));
  ASSERT_EQ(lines.size(), 6 + 6 + 1);
  // Never cut: the position's 22 characters and one blank, then the orientation.
  EXPECT_EQ(lines[10], QStringLiteral("R1       1k             R0805    fix      (1234.5625 -1987.6875) R90"));
  EXPECT_EQ(lines[11], QStringLiteral("R2       1k             R0805    fix      (1 2)                 R270"));
}

TEST(PartListExport, TheTwoRowsOfTheExampleByteForByte)
{
  std::unique_ptr<oDrawing> drawing = ReadFixture("example.brd");
  ASSERT_TRUE(drawing);
  const QByteArray bytes = ExportToBytes(ExportPartList, drawing->GetBoard());
  CheckHeader(bytes, QStringLiteral("Partlist"), QStringLiteral("example.brd"), QString());
  EXPECT_EQ(Body(bytes), QStringLiteral("Assembly variant: \n"
                                        "\n"
                                        "Part     Value          Package  Library  Position (mm)         Orientation\n"
                                        "\n"
                                        "C1       100n           C0805    passive  (12.7 5.08)           R90\n"
                                        "IC1      QUAD-NAND      DIL14    logic    (20.32 10.16)         MR180\n"));
}

TEST(PartListExport, SchematicListsWithModulesVariantsAndPartsWithoutPackage)
{
  std::unique_ptr<oDrawing> drawing = ReadFixture("parts.sch");
  ASSERT_TRUE(drawing);
  ASSERT_TRUE(drawing->GetSettings().currentVariant == QLatin1String("LITE"));
  oSchematic* schematic = drawing->GetSchematic();
  ASSERT_NE(AddUnplacedPart(schematic, QStringLiteral("IC3"), QStringLiteral("IC1")), nullptr);
  // The module's sheet as the edit object lists the whole schematic all the same.
  const oAny* moduleSheet = schematic->GetModules().First()->ToModule()->GetSheet(1);
  for (oAny* editObject : {static_cast<oAny*>(schematic->GetSheet(1)), const_cast<oAny*>(moduleSheet)}) {
    const tParsedList list = Parse(ExportToBytes(ExportPartList, editObject), QStringLiteral("parts.sch"));
    EXPECT_EQ(list.variantLine, QStringLiteral("Assembly variant: LITE"));
    // PULLUP_RES12 widens the Part column to 12.
    EXPECT_EQ(list.heading, QStringLiteral("Part         Value          Device     Package  Library  Sheet"));
    const QList<QStringList> rows = {
        // IC2 takes the technology of its variant entry; IC3 has no placed gate.
        {"IC1", "74HC00N", "74HC00N", "DIL14", "fix", "1"},
        {"IC2", "74LS01N", "74HC01N", "DIL14", "fix", "2"},
        {"IC3", "74HC00N", "74HC00N", "DIL14", "fix", "* none *"},
        // One row per module instance, with the value of the instance's module variant.
        {"M1:RM1", "1k", "R0805", "R0805", "fix", "AMP:1"},
        {"M2:RM1", "100R", "R0805", "R0805", "fix", "AMP:1"},
        {"PULLUP_RES12", "4k7", "R0805", "R0805", "fix", "2"},
        {"R1", "1k5", "R0805", "R0805", "fix", "1"},
        {"R2", "2k2", "R0805", "R0805", "fix", "1"},
        {"R10", "10k", "R0805", "R0805", "fix", "1"},
        {"S1", "SW", "SW", "TWO", "fix", "1"},
        // A device without package that is neither a supply nor external is listed.
        {"TP1", "TP", "TP", "* none *", "fix", "1"},
    };
    EXPECT_EQ(list.rows, rows);
    // Left out: the supplies GND1 and GND2, the external X1, LOGO1 without pins, R3 not populated
    // in LITE.
    for (const char* name : {"GND1", "GND2", "X1", "LOGO1", "R3"})
      EXPECT_FALSE(list.lines.join(QLatin1Char('\n')).contains(QLatin1String(name))) << name;
  }
}

TEST(PartListExport, ASchematicWithoutPartsAndObjectsOfOtherKinds)
{
  std::unique_ptr<oDrawing> drawing = Read(QStringLiteral("none.sch"), EmptySchematicXml());
  ASSERT_TRUE(drawing);
  const QByteArray bytes = ExportToBytes(ExportPartList, drawing->GetSchematic()->GetSheet(1));
  EXPECT_EQ(Body(bytes), QStringLiteral("Assembly variant: \n\n"
                                        "Part     Value          Device     Package  Library  Sheet\n\n"));
  // Anything but a sheet or a board writes nothing.
  bool written = true;
  EXPECT_EQ(ExportToBytes(ExportPartList, drawing->GetSchematic(), &written), QByteArray());
  EXPECT_FALSE(written);
}

TEST(PartListExport, TheListIsWrittenInLatin1)
{
  std::unique_ptr<oDrawing> drawing =
      Read(QStringLiteral("latin.brd"), BoardXml({{"C1", "4\xC2\xB5\x37", "R0805", "0", "0", "", true}}));
  ASSERT_TRUE(drawing);
  const QByteArray bytes = ExportToBytes(ExportPartList, drawing->GetBoard());
  EXPECT_TRUE(bytes.contains("C1       4\xB5\x37            R0805")) << bytes.constData();
  EXPECT_FALSE(bytes.contains("\xC2\xB5"));
}
