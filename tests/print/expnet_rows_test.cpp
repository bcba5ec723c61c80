// Line breaks in the texts of a design against the text exports: names that hold one
// are given names without them by the reader, and the texts that may hold one (values,
// library names, attribute values) leave every export one row per object.
#include "expnet_fixtures.h"

#include "message_answers.h"
#include "routing/export_dsn.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace ExportFixtures;

namespace ExportRowsTest {

QByteArray Fixture(const char* path)
{
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/") + QLatin1String(path));
}

// The fixture with one text replaced; the replacement must be found.
QByteArray Replaced(const char* path, const QByteArray& from, const QByteArray& to)
{
  QByteArray xml = Fixture(path);
  EXPECT_TRUE(xml.contains(from)) << path << ": " << from.constData();
  return xml.replace(from, to);
}


// A name with a blank is refused; one with a line break or another control character
// comes from a file that must still open, so the load gives it a name without them,
// which every text export then writes on the one row of its object.
TEST(TextExportRows, ANameWithALineBreakOrAControlCharacterLoadsUnderANameWithoutThemAndOneWithABlankIsRefused)
{
  const struct {
    const char* what;
    const char* file;
    std::vector<std::pair<const char*, const char*>> edits;
    bool refused;
    // What the report says: the fix of the name, or the attribute it refuses.
    const char* report;
  } cases[] = {
      {"a net", "commands/data/update/pair.sch", {{"<net name=\"N$1\"", "<net name=\"N$1&#10;B1\""}}, false,
       " 'N$1<U+000A>B1' -> 'N$1_B1'"},
      {"a net, a blank", "commands/data/update/pair.sch", {{"<net name=\"N$1\"", "<net name=\"N$1 B1\""}}, true,
       "for attribute 'name' in tag <net>"},
      {"a part", "commands/data/update/pair.sch",
       {{"<part name=\"R1\"", "<part name=\"R1&#10;.control\""}, {"part=\"R1\"", "part=\"R1&#10;.control\""}}, false,
       " 'R1<U+000A>.CONTROL' -> 'R1_.CONTROL'"},
      {"an element", "commands/data/update/pair.brd",
       {{"<element name=\"R1\"", "<element name=\"R1&#13;X\""}, {"element=\"R1\"", "element=\"R1&#13;X\""}}, false,
       " 'R1<U+000D>X' -> 'R1_X'"},
      {"a signal", "commands/data/update/pair.brd", {{"<signal name=\"N$1\"", "<signal name=\"N$1&#9;X\""}}, false,
       " 'N$1<U+0009>X' -> 'N$1_X'"},
      {"a layer", "commands/data/update/pair.sch", {{"name=\"Nets\"", "name=\"Nets&#10;X\""}}, false,
       "control characters in the name 'Nets<U+000A>X' of layer 91 have been replaced by blanks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray xml = Fixture(c.file);
    for (const auto& edit : c.edits) {
      EXPECT_TRUE(xml.contains(edit.first)) << edit.first;
      xml.replace(edit.first, edit.second);
    }
    const QString name = QStringLiteral("case") + QString::fromLatin1(c.file).right(4);
    QString report;
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(name, QString::fromUtf8(xml), &report));
    EXPECT_TRUE(report.contains(QString::fromUtf8(c.report))) << report.toStdString();
    EXPECT_EQ(drawing == nullptr, c.refused) << report.toStdString();
    if (!drawing)
      continue;
    // The name is one word again: no export splits its row.
    EXPECT_FALSE(drawing->WriteString().contains(QStringLiteral("&#")));
    oAny* exported = drawing->GetSchematic() ? drawing->GetSchematic()->GetSheet(1) : static_cast<oAny*>(drawing->GetBoard());
    cMessageAnswers answers;
    const QString netlist = QString::fromLocal8Bit(ExportToBytes(ExportNetlist, exported));
    ASSERT_FALSE(netlist.isEmpty());
    for (const QString& line : netlist.split(QLatin1Char('\n'))) {
      const QString start = line.trimmed();
      for (const char* fragment : {"B1", "X", ".CONTROL"})
        EXPECT_FALSE(start.startsWith(QLatin1String(fragment))) << line.toStdString();
    }
  }
}

TEST(TextExportRows, EveryTextExportKeepsOneRowPerObject)
{
  // Every text of the pair that names no object holds line breaks whose next lines
  // would read as rows, elements or commands of their own.
  const auto broken = [](const char* file) {
    QByteArray xml = Fixture(file);
    xml.replace("\"rcl\"", "\"rcl&#10;X\"");
    xml.replace("value=\"1k\"", "value=\"1k&#10;.control&#13;&#10;2k\"");
    return xml;
  };
  std::unique_ptr<oDrawing> schematic = Read(QStringLiteral("pair.sch"), broken("commands/data/update/pair.sch"));
  std::unique_ptr<oDrawing> board = Read(QStringLiteral("pair.brd"), broken("commands/data/update/pair.brd"));
  std::unique_ptr<oDrawing> library = Read(
      QStringLiteral("rich.lbr"), Replaced("data/expnet/rich.lbr", "value=\"SN74HC00N\"", "value=\"SN74&#10;EDIT x;\""));
  ASSERT_TRUE(schematic && board && library);
  oAny* sheet = schematic->GetSchematic()->GetSheet(1);
  const auto dsn = [&board] {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("pair.dsn"));
    tDsnNameMap names;
    cDsnExport(board->GetBoard(), path, 1, &names, {}, {}).Write();
    return ReadFileBytes(path);
  };
  const struct {
    const char* what;
    std::function<QByteArray()> run;
    const char* row;  // the one row of R1, or of the attribute
  } cases[] = {
      {"schematic part list", [&] { return ExportToBytes(ExportPartList, sheet); }, "1k .control 2k"},
      {"board part list", [&] { return ExportToBytes(ExportPartList, board->GetBoard()); }, "1k .control 2k"},
      {"schematic netlist", [&] { return ExportToBytes(ExportNetlist, sheet); }, "R1"},
      {"board netlist", [&] { return ExportToBytes(ExportNetlist, board->GetBoard()); }, "R1"},
      {"net script", [&] { return ExportToBytes(ExportNetScript, schematic.get()); }, "'N$1'"},
      {"schematic pin list", [&] { return ExportToBytes(ExportPinList, sheet); }, "R1"},
      {"board pin list", [&] { return ExportToBytes(ExportPinList, board->GetBoard()); }, "R1"},
      {"SPICE deck", [&] { return ExportToBytes(ExportSpiceNetlist, sheet); }, "_R1 N_1 1k .control 2k"},
      {"library script", [&] { return ExportToBytes(ExportLibraryScript, library.get()); },
       "Attribute MPN 'SN74 EDIT x;' variable;"},
      {"router's DSN", dsn, "rcl_X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The deck's check finds no ground node in the pair.
    cMessageAnswers answers;
    const QString text = QString::fromLocal8Bit(c.run());
    ASSERT_FALSE(text.isEmpty());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
      const QString start = line.trimmed();
      for (const char* fragment : {"X", ".control", "2k", "EDIT"})
        EXPECT_FALSE(start.startsWith(QLatin1String(fragment)) && !start.startsWith(QLatin1String("X_")))
            << "a line of its own: " << line.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));
    EXPECT_TRUE(text.contains(QLatin1String(c.row))) << text.toStdString();
  }
}

}  // namespace ExportRowsTest
