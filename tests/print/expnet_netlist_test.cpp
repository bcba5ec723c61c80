// The netlist of schematics (own sheets, module instances, implicit supply pins) and of
// boards, and the net script.
#include "expnet_fixtures.h"

#include "model/o_board.h"
#include "model/o_sheet.h"

#include <QMap>
#include <QStringList>

using namespace ExportFixtures;

namespace NetlistTest {

// A netlist read back: the net column's width as the heading shows it, the nets in
// file order, and each net's rows with the net column cut off.
struct tParsedNetlist {
  int netWidth = -1;
  QStringList order;
  QMap<QString, QStringList> rows;
  // Lines whose net column is neither the net's name nor blanks of the column's width.
  QStringList misaligned;
};

tParsedNetlist ParseNetlist(const QByteArray& bytes)
{
  tParsedNetlist parsed;
  const QStringList body = Lines(bytes).mid(6);
  if (body.size() < 2 || !body[0].startsWith(QLatin1String("Net ")))
    return parsed;
  parsed.netWidth = body[0].indexOf(QLatin1String("Part")) - 1;
  QString net;
  for (const QString& line : body.mid(2)) {
    if (line.isEmpty()) {
      net.clear();
      continue;
    }
    const QString column = line.left(parsed.netWidth);
    if (net.isEmpty()) {
      net = column.trimmed();
      parsed.order << net;
    } else if (column != QString(parsed.netWidth, QLatin1Char(' '))) {
      parsed.misaligned << line;
    }
    if (line.size() <= parsed.netWidth || line[parsed.netWidth] != QLatin1Char(' '))
      parsed.misaligned << line;
    parsed.rows[net] << line.mid(parsed.netWidth + 1);
  }
  return parsed;
}

// The fixture with more nets: sheet 1 gains N$10 and N$2 on R2 and a net of twelve
// characters on R3, sheet 2 a second N$1 on PULLUP_RES12; with a supply net, a third
// sheet with a net of fourteen characters on a supply symbol alone.
QByteArray PartsWithMoreNets(bool supplyOnlyNet)
{
  QByteArray xml = ReadFileBytes(FixturePath("parts.sch"));
  QByteArray sheet1 = "<net name=\"N$10\" class=\"0\">\n<segment>\n<pinref part=\"R2\" gate=\"G$1\" pin=\"1\"/>\n"
                      "</segment>\n</net>\n<net name=\"N$2\" class=\"0\">\n<segment>\n"
                      "<pinref part=\"R2\" gate=\"G$1\" pin=\"2\"/>\n</segment>\n</net>\n"
                      "<net name=\"LONG_NET_123\" class=\"0\">\n<segment>\n<pinref part=\"R3\" gate=\"G$1\" pin=\"1\"/>\n"
                      "</segment>\n</net>\n";
  if (supplyOnlyNet) {
    // On a sheet of its own, so that no implicit supply pin takes it for the supply GND.
    xml.replace("<part name=\"GND2\"", "<part name=\"GND3\" library=\"fix\" deviceset=\"GND\" device=\"\"/>\n"
                                      "<part name=\"GND2\"");
    xml.replace("</sheet>\n</sheets>\n</schematic>",
                "</sheet>\n<sheet>\n<plain>\n</plain>\n<instances>\n<instance part=\"GND3\" gate=\"1\" x=\"0\" "
                "y=\"0\"/>\n</instances>\n<busses>\n</busses>\n<nets>\n<net name=\"SUPPLY_ONLY_14\" class=\"0\">\n"
                "<segment>\n<pinref part=\"GND3\" gate=\"1\" pin=\"GND\"/>\n</segment>\n</net>\n</nets>\n</sheet>\n"
                "</sheets>\n</schematic>");
  }
  xml.replace("<net name=\"N$1\" class=\"0\">", sheet1 + "<net name=\"N$1\" class=\"0\">");
  xml.replace("<net name=\"AGND\" class=\"0\">",
              "<net name=\"N$1\" class=\"0\">\n<segment>\n<pinref part=\"PULLUP_RES12\" gate=\"G$1\" pin=\"2\"/>\n"
              "</segment>\n</net>\n<net name=\"AGND\" class=\"0\">");
  return xml;
}

} // namespace NetlistTest

using namespace NetlistTest;

TEST(NetlistExport, TheGndExampleByteForByte)
{
  std::unique_ptr<oDrawing> drawing = ReadFixture("gnd.sch");
  ASSERT_TRUE(drawing);
  const QByteArray bytes = ExportToBytes(ExportNetlist, drawing->GetSchematic()->GetSheet(1));
  CheckHeader(bytes, QStringLiteral("Netlist"), QStringLiteral("gnd.sch"), QString());
  // The supply symbol GND1 has no row; the pin VCC is wired to +5V, no implicit supply.
  EXPECT_EQ(Body(bytes), QStringLiteral("Net      Part     Pad      Pin        Sheet\n"
                                        "\n"
                                        "+5V      IC1      8        VCC        1\n"
                                        "\n"
                                        "GND      C1       2        2          1\n"
                                        "         IC1      4        GND        1\n"
                                        "\n"));
}

TEST(NetlistExport, NetsOfSheetsModulesAndSupplyPins)
{
  std::unique_ptr<oDrawing> drawing = Read(QStringLiteral("parts.sch"), PartsWithMoreNets(false));
  ASSERT_TRUE(drawing);
  oSchematic* schematic = drawing->GetSchematic();
  // No gate of IC3 is placed: its power pins have no sheet and yield nothing.
  ASSERT_NE(AddUnplacedPart(schematic, QStringLiteral("IC3"), QStringLiteral("IC1")), nullptr);
  const tParsedNetlist list = ParseNetlist(ExportToBytes(ExportNetlist, schematic->GetSheet(2)));
  // LONG_NET_123 sets the column for every line, the heading included.
  EXPECT_EQ(list.netWidth, 12);
  EXPECT_EQ(list.misaligned, QStringList());
  // Natural order; the supply net GND2 stands on is AGND, IC2's VCC has none.
  EXPECT_EQ(list.order, (QStringList{"+5V", "AGND", "GND", "LONG_NET_123", "M1:OUT", "M2:IN", "M2:OUT", "N$1", "N$2",
                                     "N$10", "VCC"}));
  const QString part = QStringLiteral("%1 %2 %3 %4");
  auto row = [&](const char* name, const char* pad, const char* pin, const char* sheet) {
    return part.arg(QString::fromLatin1(name).leftJustified(12), QString::fromLatin1(pad).leftJustified(8),
                    QString::fromLatin1(pin).leftJustified(10), QLatin1String(sheet));
  };
  const struct {
    const char* net;
    QStringList rows;
  } cases[] = {
      // One pin on two pads: two rows.
      {"+5V", {row("IC1", "14", "VCC", "1"), row("S1", "1", "P", "1"), row("S1", "2", "P", "1")}},
      // The power gate of IC2 is not placed: its pins join the supplies of sheet 2, where
      // gate A is, with no sheet of their own.
      {"AGND", {row("IC2", "7", "GND", "* none *"), row("PULLUP_RES12", "1", "1", "2")}},
      // IC1's GND pin joins the sheet's supply net without a wire; GND1 has no row.
      {"GND", {row("IC1", "7", "GND", "1"), row("R10", "1", "1", "1")}},
      {"LONG_NET_123", {row("R3", "1", "1", "1")}},
      // The module part under both instance names, on the module's sheet.
      {"M1:OUT", {row("M1:RM1", "2", "2", "AMP:1")}},
      {"M2:IN", {row("M2:RM1", "1", "1", "AMP:1")}},
      {"M2:OUT", {row("M2:RM1", "2", "2", "AMP:1")}},
      // The net of sheet 1 and the net of that name on sheet 2 are one; M1's port is on it.
      {"N$1",
       {row("IC1", "1", "A", "1"), row("M1:RM1", "1", "1", "AMP:1"), row("PULLUP_RES12", "2", "2", "2"),
        row("R1", "2", "2", "1")}},
      {"N$2", {row("R2", "2", "2", "1")}},
      {"N$10", {row("R2", "1", "1", "1")}},
      {"VCC", {row("IC2", "14", "VCC", "* none *")}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(list.rows.value(QLatin1String(c.net)), c.rows) << c.net;
}

TEST(NetlistExport, ANetOfSupplySymbolsOnlyIsLeftOutButWidensTheColumn)
{
  std::unique_ptr<oDrawing> drawing = Read(QStringLiteral("parts.sch"), PartsWithMoreNets(true));
  ASSERT_TRUE(drawing);
  const tParsedNetlist list = ParseNetlist(ExportToBytes(ExportNetlist, drawing->GetSchematic()->GetSheet(1)));
  EXPECT_EQ(list.netWidth, 14);
  EXPECT_EQ(list.misaligned, QStringList());
  EXPECT_FALSE(list.order.contains(QStringLiteral("SUPPLY_ONLY_14")));
  EXPECT_EQ(list.order.size(), 11);
}

TEST(NetlistExport, SameConnectionTwiceIsOneRow)
{
  QByteArray xml = ReadFileBytes(FixturePath("gnd.sch"));
  // C1's pin 2 once more in a second segment of GND, and GND again on a second sheet.
  xml.replace("</segment>\n</net>\n<net name=\"+5V\"",
              "</segment>\n<segment>\n<pinref part=\"C1\" gate=\"G$1\" pin=\"2\"/>\n</segment>\n</net>\n"
              "<net name=\"+5V\"");
  std::unique_ptr<oDrawing> drawing = Read(QStringLiteral("gnd.sch"), xml);
  ASSERT_TRUE(drawing);
  const tParsedNetlist list = ParseNetlist(ExportToBytes(ExportNetlist, drawing->GetSchematic()->GetSheet(1)));
  EXPECT_EQ(list.rows.value(QStringLiteral("GND")).size(), 2);
}

TEST(NetScriptExport, TheGndExampleAndQuotedNames)
{
  std::unique_ptr<oDrawing> drawing = ReadFixture("gnd.sch");
  ASSERT_TRUE(drawing);
  const QByteArray bytes = ExportToBytes(ExportNetScript, drawing.get());
  CheckHeader(bytes, QStringLiteral("NetScript"), QStringLiteral("gnd.sch"), QStringLiteral("# "));
  EXPECT_EQ(Body(bytes), QStringLiteral("Change Class 0;\n"
                                        "Signal '+5V'      'IC1'      '8' \\\n"
                                        "                  ;\n"
                                        "Change Class 0;\n"
                                        "Signal 'GND'      'C1'       '2' \\\n"
                                        "                  'IC1'      '4' \\\n"
                                        "                  ;\n"));

  QByteArray xml = ReadFileBytes(FixturePath("gnd.sch"));
  xml.replace("\"C1\"", "\"O'NEIL\"");
  xml.replace("<net name=\"GND\" class=\"0\">", "<net name=\"GND'X\" class=\"0\">");
  std::unique_ptr<oDrawing> quoted = Read(QStringLiteral("gnd.sch"), xml);
  ASSERT_TRUE(quoted);
  const QString body = Body(ExportToBytes(ExportNetScript, quoted.get()));
  EXPECT_TRUE(body.contains(QStringLiteral("Signal 'GND''X'   'IC1'      '4' \\\n"
                                           "                  'O''NEIL'  '2' \\\n")))
      << body.toStdString();
  // Supply symbols and parts without pads never reach the script.
  EXPECT_FALSE(body.contains(QLatin1String("GND1")));
}

TEST(BoardNetlistExport, ContactRowsInOrderAndSignalsWithoutContacts)
{
  QByteArray xml = BoardXml({{"R1", "1k", "P3", "0", "0", "", true}, {"CONNECTOR1", "", "P3", "10", "0", "", true}},
                            {{"VCC", "R1", "10"},
                             {"VCC", "CONNECTOR1", "2"},
                             {"VCC", "R1", "1"},
                             {"GND", "R1", "2"},
                             {"N$10", "CONNECTOR1", "1"},
                             {"N$2", "CONNECTOR1", "10"}});
  // A signal of wires and vias only: left out, its name still sets the net column.
  xml.replace("</signals>", "<signal name=\"WIRES_ONLY_NET\">\n<wire x1=\"0\" y1=\"0\" x2=\"5\" y2=\"0\" width=\"0.2\" "
                            "layer=\"1\"/>\n<via x=\"5\" y=\"0\" extent=\"1-16\" drill=\"0.6\"/>\n</signal>\n</signals>");
  std::unique_ptr<oDrawing> drawing = Read(QStringLiteral("r1.brd"), xml);
  ASSERT_TRUE(drawing);
  const QByteArray bytes = ExportToBytes(ExportNetlist, drawing->GetBoard());
  CheckHeader(bytes, QStringLiteral("Netlist"), QStringLiteral("r1.brd"), QString());
  EXPECT_EQ(Body(bytes), QStringLiteral("Net            Part       Pad\n"
                                        "\n"
                                        "GND            R1         2\n"
                                        "\n"
                                        "N$2            CONNECTOR1 10\n"
                                        "\n"
                                        "N$10           CONNECTOR1 1\n"
                                        "\n"
                                        "VCC            CONNECTOR1 2\n"
                                        "               R1         1\n"
                                        "               R1         10\n"
                                        "\n"));
}

TEST(NetlistExport, ObjectsOfOtherKindsWriteNothing)
{
  std::unique_ptr<oDrawing> schematic = ReadFixture("gnd.sch");
  ASSERT_TRUE(schematic);
  bool written = true;
  EXPECT_EQ(ExportToBytes(ExportNetlist, schematic->GetSchematic(), &written), QByteArray());
  EXPECT_FALSE(written);
  std::unique_ptr<oDrawing> board = Read(QStringLiteral("none.brd"), BoardXml({}));
  ASSERT_TRUE(board);
  EXPECT_EQ(ExportToBytes(ExportNetScript, board.get(), &written), QByteArray());
  EXPECT_FALSE(written);
}
