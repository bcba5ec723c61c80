// The pin list of schematics (pins, pads, directions and nets, through module instances)
// and of boards (pads and signals).
#include "expnet_fixtures.h"

#include "model/o_board.h"
#include "model/o_module.h"
#include "model/o_sheet.h"

#include <QMap>
#include <QStringList>

using namespace ExportFixtures;

namespace PinListTest {

// The rows the list gives each part: the part's name, then its rows with the part
// column cut off, up to the empty line that ends the part.
QMap<QString, QStringList> RowsByPart(const QStringList& body, int partWidth)
{
  QMap<QString, QStringList> parts;
  QString part;
  for (const QString& line : body) {
    if (line.isEmpty()) {
      part.clear();
      continue;
    }
    if (part.isEmpty())
      part = line.left(partWidth).trimmed();
    parts[part] << line.mid(partWidth + 1);
  }
  return parts;
}

} // namespace PinListTest

using namespace PinListTest;

TEST(PinListExport, TheExampleOfOnePartAndOneElementByteForByte)
{
  std::unique_ptr<oDrawing> schematic = ReadFixture("ic1.sch");
  ASSERT_TRUE(schematic);
  const QByteArray pins = ExportToBytes(ExportPinList, schematic->GetSchematic()->GetSheet(1));
  CheckHeader(pins, QStringLiteral("Pinlist"), QStringLiteral("ic1.sch"), QString());
  // The power pin GND reaches the supply of its sheet without a wire.
  EXPECT_EQ(Body(pins), QStringLiteral("Part     Pad      Pin        Dir      Net\n"
                                       "\n"
                                       "IC1      1        A          in       N$1\n"
                                       "         2        B          in                *** unconnected ***\n"
                                       "         7        GND        pwr      GND\n"
                                       "         14       VCC        pwr      +5V\n"
                                       "\n"));

  std::unique_ptr<oDrawing> board = Read(
      QStringLiteral("r1.brd"), BoardXml({{"R1", "1k", "P3", "0", "0", "", true}},
                                         {{"GND", "R1", "1"}, {"VCC", "R1", "10"}}));
  ASSERT_TRUE(board);
  const QByteArray pads = ExportToBytes(ExportPinList, board->GetBoard());
  CheckHeader(pads, QStringLiteral("Pinlist"), QStringLiteral("r1.brd"), QString());
  EXPECT_EQ(Body(pads), QStringLiteral("Part     Pad      Net\n"
                                       "\n"
                                       "R1       1        GND\n"
                                       "         2                 *** unconnected ***\n"
                                       "         10       VCC\n"
                                       "\n"));
}

TEST(PinListExport, SchematicRowsOfGatesPadsModulesAndPartsWithoutPackage)
{
  std::unique_ptr<oDrawing> drawing = ReadFixture("parts.sch");
  ASSERT_TRUE(drawing);
  oSchematic* schematic = drawing->GetSchematic();
  ASSERT_NE(AddUnplacedPart(schematic, QStringLiteral("IC3"), QStringLiteral("IC1")), nullptr);
  const QStringList body = Lines(ExportToBytes(ExportPinList, schematic->GetSheet(1))).mid(6);
  // PULLUP_RES12 widens the part column for every line.
  ASSERT_FALSE(body.isEmpty());
  EXPECT_EQ(body[0], QStringLiteral("Part         Pad      Pin        Dir      Net"));
  // The blank after the direction column and the net field: eight blanks and the mark.
  const QString unconnected = QStringLiteral("          *** unconnected ***");
  const QString unused = QStringLiteral("          ***   unused    ***");
  const QMap<QString, QStringList> parts = RowsByPart(body.mid(2), 12);
  const struct {
    const char* part;
    QStringList rows;
  } cases[] = {
      // The gate P is not placed: its power pins take the supplies of sheet 2, where
      // gate A is (the supply GND2 joins AGND there; VCC has none and keeps its name),
      // its other pin is unused.
      {"IC2",
       {"1        A          in      " + unconnected, "2        B          in      " + unconnected,
        "7        GND        pwr      AGND", "8        EN         in      " + unused,
        "14       VCC        pwr      VCC"}},
      // No gate placed anywhere: every pin is unused, no supply is looked up.
      {"IC3",
       {"1        A          in      " + unused, "2        B          in      " + unused,
        "7        GND        pwr     " + unused, "14       VCC        pwr     " + unused}},
      // One pin on two pads: a row for each.
      {"S1", {"1        P          pas      +5V", "2        P          pas      +5V"}},
      // A device without package: the pad "* none *".
      {"TP1", {"* none * P          pas     " + unconnected}},
      // A part of a module that is placed twice, with the nets of each instance path:
      // the port IN of M1 is wired to N$1, that of M2 to nothing.
      {"M1:RM1", {"1        1          pas      N$1", "2        2          pas      M1:OUT"}},
      {"M2:RM1", {"1        1          pas      M2:IN", "2        2          pas      M2:OUT"}},
      {"R1", {"1        1          pas     " + unconnected, "2        2          pas      N$1"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parts.value(QLatin1String(c.part)), c.rows) << c.part;
  // Parts in natural order; supplies, external devices and parts without pins are not
  // listed; "???" never reaches the file.
  QStringList order;
  for (const QString& line : body.mid(2))
    if (!line.isEmpty() && !line.startsWith(QLatin1Char(' ')))
      order << line.left(12).trimmed();
  EXPECT_EQ(order, (QStringList{"IC1", "IC2", "IC3", "M1:RM1", "M2:RM1", "PULLUP_RES12", "R1", "R2", "R3", "R10", "S1",
                                "TP1"}));
  EXPECT_FALSE(body.join(QLatin1Char('\n')).contains(QLatin1String("???")));
  for (const char* name : {"GND1", "GND2", "X1", "LOGO1"})
    EXPECT_FALSE(parts.contains(QLatin1String(name))) << name;
}

TEST(PinListExport, BoardRowsInPadOrderAndTheElementColumn)
{
  std::unique_ptr<oDrawing> drawing =
      Read(QStringLiteral("pads.brd"),
           BoardXml({{"CONNECTOR1", "", "P3", "0", "0", "", true},
                     {"U2", "", "AB", "0", "0", "", false},
                     {"L1", "", "LOGO", "0", "0", "", true},
                     {"R10", "", "R0805", "0", "0", "", true}},
                    {{"A", "U2", "B1"}, {"B", "U2", "A1"}, {"CLK", "CONNECTOR1", "2"}}));
  ASSERT_TRUE(drawing);
  const QByteArray bytes = ExportToBytes(ExportPinList, drawing->GetBoard());
  // The Part column stays 8 wide: the long name pushes its own first row only; pads
  // 1, 2, 10 and A1, B1 in that order; the unpopulated U2 is listed; L1 without pads
  // is its name alone, without an empty line after it.
  EXPECT_EQ(Body(bytes), QStringLiteral("Part     Pad      Net\n"
                                        "\n"
                                        "CONNECTOR1 1                 *** unconnected ***\n"
                                        "         2        CLK\n"
                                        "         10                *** unconnected ***\n"
                                        "\n"
                                        "L1      \n"
                                        "R10      1                 *** unconnected ***\n"
                                        "         2                 *** unconnected ***\n"
                                        "\n"
                                        "U2       A1       B\n"
                                        "         B1       A\n"
                                        "\n"));
}

TEST(PinListExport, EmptyDesignsAndObjectsOfOtherKinds)
{
  std::unique_ptr<oDrawing> schematic = Read(QStringLiteral("none.sch"), EmptySchematicXml());
  ASSERT_TRUE(schematic);
  EXPECT_EQ(Body(ExportToBytes(ExportPinList, schematic->GetSchematic()->GetSheet(1))),
            QStringLiteral("Part     Pad      Pin        Dir      Net\n\n"));
  std::unique_ptr<oDrawing> board = Read(QStringLiteral("none.brd"), BoardXml({}));
  ASSERT_TRUE(board);
  EXPECT_EQ(Body(ExportToBytes(ExportPinList, board->GetBoard())), QStringLiteral("Part     Pad      Net\n\n"));
  bool written = true;
  EXPECT_EQ(ExportToBytes(ExportPinList, schematic->GetSchematic(), &written), QByteArray());
  EXPECT_FALSE(written);
}
