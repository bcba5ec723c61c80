// Pin lists pasted as text: which reading of the lines is chosen, which column holds
// the names, how names are cleaned and numbered against the symbol's own pins, what is
// refused without Shift, and the report of the renames.
#include "library/ClipboardPinGenerator.h"

#include "UI/textwindow.h"
#include "application/version.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_symbol.h"

#include "../model/library_objects.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace PinListTest {

// Shift held while it lives, through the window system as a key press would come.
struct tShiftHeld {
  QWindow window;
  tShiftHeld()
  {
    window.show();
    QTest::keyPress(&window, Qt::Key_Shift, Qt::ShiftModifier);
  }
  ~tShiftHeld() { QTest::keyRelease(&window, Qt::Key_Shift, Qt::NoModifier); }
};

struct tResult {
  QStringList pins; // the pin elements' attributes after "<pin", one text each
  std::vector<std::pair<QString, QString>> renames;
  QStringList existing;
  QString document;
};

tResult Convert(const QString& text, const oSymbol* symbol = nullptr)
{
  tResult result;
  ClipboardPinGenerator generator(text, symbol, &result.existing, [&](const QString& from, const QString& to) {
    result.renames.emplace_back(from, to);
  });
  result.document = generator.BuildSymbolXml();
  static const QRegularExpression pin(QStringLiteral("<pin  (.*?)/>"));
  for (QRegularExpressionMatchIterator it = pin.globalMatch(result.document); it.hasNext();)
    result.pins << it.next().captured(1);
  return result;
}

QString Pin(const char* name, const char* y, const char* more = "")
{
  return QStringLiteral("name=\"%1\" x=\"0.00\" y=\"%2\"%3").arg(QLatin1String(name), QLatin1String(y),
                                                                  QLatin1String(more));
}

using tPairs = std::vector<std::pair<QString, QString>>;

} // namespace PinListTest

using namespace PinListTest;

TEST(PinListPaste, RowsOfTextBecomePinsAndRenames)
{
  const struct {
    const char* what;
    const char* text;
    QStringList pins;
    tPairs renames;
  } cases[] = {
      {"one word a line", "VCC\nGND\nRESET\nA0\n",
       {Pin("VCC", "0.00"), Pin("GND", "-2.54"), Pin("RESET", "-5.08"), Pin("A0", "-7.62")},
       {}},
      {"number and name refused without Shift", "1 VCC\n2 GND\n3 PA0", {}, {}},
      {"a tab list under an attribute header", "name\tdirection\tlength\nVCC\tPWR\tShort\nRESET\tIn\tMiddle\n",
       {Pin("VCC", "-2.54", " length=\"short\" direction=\"pwr\""),
        Pin("RESET", "-5.08", " length=\"middle\" direction=\"in\"")},
       {}},
      {"a repeated name", "GND\nGND\nGND",
       {Pin("GND@1", "0.00"), Pin("GND@2", "-2.54"), Pin("GND@3", "-5.08")},
       {{"GND", "GND@1"}, {"GND", "GND@2"}, {"GND", "GND@3"}}},
      {"lower case and spaces", "reset\nPin 1\nA / B\n",
       {Pin("RESET", "0.00"), Pin("PIN_1", "-2.54"), Pin("A/B", "-5.08")},
       {{"reset", "RESET"}, {"Pin 1", "PIN_1"}}},
      {"line ends only", "\r\n\n\r", {}, {}},
      {"a row of spaces keeps its place", "A\n   \nB", {Pin("A", "0.00"), Pin("B", "-5.08")}, {}},
      {"SYNC and RX are an attribute header", "SYNC RX\n1 2 3\n4 5 6\n",
       {Pin("1", "-2.54"), Pin("4", "-5.08")},
       {}},
      {"XTAL1 heads a one-column list", "XTAL1\nXTAL2\nRESET", {Pin("XTAL2", "-2.54"), Pin("RESET", "-5.08")}, {}},
      {"an attribute header without names", "pin,direction,length\nA,in,short\nB,out,short\n", {}, {}},
      {"rows without a name under a header", "name,direction\n,in\nB,out\n,in\nC,in\n",
       {Pin("B", "-5.08", " direction=\"out\""), Pin("C", "-10.16", " direction=\"in\"")},
       {}},
      {"prose", "this is a sentence\nand another one\n", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const tResult result = Convert(QLatin1String(c.text));
    EXPECT_EQ(result.pins, c.pins) << result.document.toStdString();
    EXPECT_EQ(result.renames, c.renames);
    EXPECT_TRUE(result.existing.isEmpty());
    EXPECT_EQ(result.document.isEmpty(), c.pins.isEmpty());
  }
}

TEST(PinListPaste, ShiftTakesAnyTableAndFindsTheNameColumn)
{
  const QString text = QStringLiteral("1 VCC\n2 GND\n3 PA0");
  {
    ClipboardPinGenerator generator(text, nullptr, nullptr, nullptr);
    ASSERT_NE(generator.GetBestTable(), nullptr);
    EXPECT_EQ(generator.GetBestTable()->separator, QStringLiteral(" "));
    EXPECT_DOUBLE_EQ(generator.GetBestTable()->GetScore(), 100.0);
    EXPECT_EQ(generator.GetBestTable()->modeCells, 2);
    EXPECT_EQ(generator.GetBestTable()->ColumnOf(QStringLiteral("name")), 1)
        << "plain numbers fail, supply names do not break uniqueness";
    EXPECT_TRUE(generator.IsRejected());
  }
  tShiftHeld shift;
  ASSERT_TRUE(ClipboardPinGenerator::IsForced());
  const tResult result = Convert(text);
  EXPECT_EQ(result.pins, (QStringList{Pin("VCC", "0.00"), Pin("GND", "-2.54"), Pin("PA0", "-5.08")}));
}

TEST(PinListPaste, ReadingsScoreTheirRegularity)
{
  const struct {
    const char* text;
    const char* separator;
    double score;
    int modeCells;
  } cases[] = {
      {"VCC\nGND\nRESET\nA0", " ", 100 / std::log(2.0), 1},
      {"A B\nC D", "\t", 100 / std::log(4.0), 1}, // the tab reading of two words a line
      {"A\n   \nB", " ", 100.0 * 2 / 3 / std::log(4.0 / 3), 1},
      {"A\tB\nC\tD\nE", "\t", 100.0 * 2 / 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QStringList lines = QString::fromLatin1(c.text).split(QLatin1Char('\n'));
    const PinListTable table(lines, QLatin1String(c.separator));
    EXPECT_NEAR(table.GetScore(), c.score, 1e-9);
    EXPECT_EQ(table.modeCells, c.modeCells);
  }
  // A,,B: three cells, the middle one empty.
  const PinListTable comma({QStringLiteral("A,,B")}, QStringLiteral(","));
  EXPECT_EQ(comma.Row(0), (QStringList{"A", "", "B"}));
  // Ties keep the earlier separator: one word a line reads alike in all three.
  ClipboardPinGenerator tie(QStringLiteral("A\nB"), nullptr, nullptr, nullptr);
  EXPECT_EQ(tie.GetBestTable()->separator, QStringLiteral(" "));
}

TEST(PinListPaste, HeadersAndTheNameColumn)
{
  const struct {
    const char* text;
    const char* separator;
    int kind;
    int nameColumn;
  } cases[] = {
      {"Pin Name\tType\n1\tVCC\n2\tGND", "\t", PinListTable::hkAttributes, 1}, // Name, and y in Type
      {"Pin\tBank\n1\tA\n2\tB", "\t", PinListTable::hkPinTable, 1},
      {"VCC\nGND", "\t", PinListTable::hkNone, 0},
      {"a\tB1\nb\tB2\nc\tB3", "\t", PinListTable::hkNone, 1},       // names fail the strict and lenient tests
      {"P1\tx1\ty1\nP2\tx2\ty2", "\t", PinListTable::hkAttributes, 0}, // x1 and y1 hit x and y
      {"1\t2\n1\t3\n2\t4", "\t", PinListTable::hkNone, 1},          // column 0 repeats
      {"Gnd\nVcc\nAbc\nDef", "\t", PinListTable::hkNone, 0},        // too many far ones: the fallback
      {"   \nA", " ", PinListTable::hkNone, -1},                    // no word in the first row: no columns
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const PinListTable table(QString::fromLatin1(c.text).split(QLatin1Char('\n')), QLatin1String(c.separator));
    EXPECT_EQ(table.GetHeaderKind(), c.kind);
    EXPECT_EQ(table.ColumnOf(QStringLiteral("name")), c.nameColumn);
  }
}

TEST(PinListPaste, NameAndNumberTestsStrictAndLenient)
{
  const struct {
    const char* column;
    bool strictName, lenientName, strictNumber, lenientNumber;
  } cases[] = {
      {"A\nB\nC", true, true, false, false},
      {"1\n22\n333", true, true, true, true},
      {"Pa0\nPB1\nPC2\nPD3", false, true, false, true},   // one near of four rows
      {"Pa0\nPb1\nPC2\nPD3", false, false, false, true},  // two near: above 0.35 of four
      {"12345\n1", true, true, false, false},              // five digits are no number
      {"A1B2\nC3", true, true, false, false},              // two numbers in a cell
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    const PinListTable table(QString::fromLatin1(c.column).split(QLatin1Char('\n')), QStringLiteral("\t"));
    EXPECT_EQ(table.IsNameColumn(0, true), c.strictName);
    EXPECT_EQ(table.IsNameColumn(0, false), c.lenientName);
    EXPECT_EQ(table.IsNumberColumn(0, true), c.strictNumber);
    EXPECT_EQ(table.IsNumberColumn(0, false), c.lenientNumber);
  }
  const struct {
    const char* a;
    const char* b;
    int distance;
  } distances[] = {{"", "", 0}, {"abc", "ABC", 3}, {"kitten", "sitting", 3}, {"Pa0", "PA0", 1}, {"", "ab", 2}};
  for (const auto& d : distances)
    EXPECT_EQ(EditDistance(QLatin1String(d.a), QLatin1String(d.b)), d.distance) << d.a << " " << d.b;
}

TEST(PinListPaste, NamesContinueAboveTheSymbolsOwnPins)
{
  const struct {
    QStringList symbolPins;
    const char* text;
    QStringList names;
    QStringList existing;
  } cases[] = {
      {{"GND"}, "GND", {"GND@2"}, {"GND"}},
      {{"GND"}, "GND\nGND\nGND", {"GND@2", "GND@3", "GND@4"}, {"GND", "GND", "GND"}},
      {{"GND@1", "GND@5", "A", "B", "C"}, "GND", {"GND@6"}, {}},
      {{"VCC"}, "GND\nRESET", {"GND", "RESET"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LibraryObjects::tEditedSymbol symbol(c.symbolPins);
    const tResult result = Convert(QLatin1String(c.text), symbol.symbol);
    QStringList names;
    for (const QString& pin : result.pins)
      names << pin.section(QLatin1Char('"'), 1, 1);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(result.existing, c.existing);
  }
  // Without a list the symbol's plain name is not counted.
  LibraryObjects::tEditedSymbol symbol({QStringLiteral("GND")});
  ClipboardPinGenerator generator(QStringLiteral("GND"), symbol.symbol, nullptr, nullptr);
  EXPECT_TRUE(generator.BuildSymbolXml().contains(QLatin1String("name=\"GND\"")));
}

TEST(PinListPaste, TheDocumentIsExactlyTheLibraryText)
{
  const tResult result = Convert(QStringLiteral("A&B\nC"));
  const QString expected =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <!DOCTYPE kelvo SYSTEM \"kelvo.dtd\"> <kelvo version=\"") +
      GetVersionString() +
      QStringLiteral(
          "\"> <drawing> <settings> <setting alwaysvectorfont=\"no\"/> <setting verticaltext=\"up\"/> </settings> "
          "<grid altunit=\"inch\" altunitdist=\"inch\" altdistance=\"0.01\" display=\"yes\" multiple=\"1\" "
          "style=\"lines\" unit=\"inch\" unitdist=\"inch\" distance=\"0.1\"/> <library> <description>Generated "
          "from pin list on clipboard</description> <packages> </packages> <symbols> <symbol name=\"PinList\"> "
          "<pin  name=\"A&amp;B\" x=\"0.00\" y=\"0.00\"/>\n<pin  name=\"C\" x=\"0.00\" y=\"-2.54\"/> </symbol> "
          "</symbols> <devicesets> </devicesets> </library> </drawing> </kelvo>");
  EXPECT_EQ(result.document.toStdString(), expected.toStdString());
  // The program's own reader takes it.
  oDrawing* drawing = LoadDrawingFromXml(QStringLiteral("pins.lbr"), result.document, nullptr);
  ASSERT_NE(drawing, nullptr);
  const oSymbol* symbol = drawing->GetLibrary()->FindSymbol(QStringLiteral("PINLIST"));
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->CountPins(), 2);
  EXPECT_NE(symbol->FindPin(QStringLiteral("A&B")), nullptr);
  delete drawing;
}

TEST(PinListPaste, TheReportListsBothSectionsInOrder)
{
  PinListPasteReport report;
  EXPECT_FALSE(report.HasChanges());
  EXPECT_EQ(report.GetSymbolName(), QStringLiteral("Untitled"));
  report.Show(); // nothing to show
  EXPECT_EQ(FindTextWindow(QStringLiteral("Untitled.rpt")), nullptr);

  report.AddPastedPinChange(QStringLiteral("reset"), QStringLiteral("RESET"));
  EXPECT_EQ(report.FormatPreexistingChanges(), QString()) << "one section alone";
  for (const char* renamed : {"GND@2", "GND@3", "GND@4"})
    report.AddPastedPinChange(QStringLiteral("GND"), QLatin1String(renamed));
  report.AddPreexistingPinChange(QStringLiteral("GND"), QStringLiteral("GND@9"));
  report.AddPreexistingPinChange(QStringLiteral("GND"), QStringLiteral("GND@1")); // replaces
  const QString expected = QStringLiteral(
      "Pre-existing pin name changes: \n\nGND => GND@1\n\n"
      "Pasted pin name changes: \n\nGND => GND@4\nGND => GND@3\nGND => GND@2\nreset => RESET\n\n");
  EXPECT_EQ((report.FormatPreexistingChanges() + report.FormatPastedChanges()).toStdString(),
            expected.toStdString());
  const QString text = report.BuildText();
  EXPECT_TRUE(text.startsWith(QLatin1String("KELVO pin list paste report\n\nDate: ")));
  EXPECT_TRUE(text.contains(QLatin1String("\nSymbol: Untitled\n\nKelvo does not support duplicate pin names")));
  EXPECT_TRUE(text.endsWith(QLatin1String("requirements.\n\n\n") + expected));

  report.Show();
  // The window is named as a file beside the working folder, which is never written.
  const QString named = QDir::current().absoluteFilePath(QStringLiteral("Untitled.rpt"));
  QWidget* window = FindTextWindow(named);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsTextWindowReadOnly(window));
  EXPECT_TRUE(GetTextWindowText(window).endsWith(expected));
  EXPECT_FALSE(QFile::exists(named));
  SaveScreenshot(window, "pin_list_paste_report");
  delete window;
}

TEST(PinListPaste, DISABLED_BenchmarkTwoThousandRows)
{
  // 2,000 pins under an attribute header, every tenth a repeated GND.
  QString text = QStringLiteral("name\tdirection\tlength\n");
  for (int i = 0; i < 2000; ++i)
    text += (i % 10 == 0 ? QStringLiteral("GND") : QStringLiteral("P%1").arg(i)) + QStringLiteral("\tio\tshort\n");
  QElapsedTimer clock;
  clock.start();
  int cells = 0;
  for (int round = 0; round < 5; ++round)
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      cells += line.split(QLatin1Char('\t')).size();
  const qint64 reference = std::max<qint64>(1, clock.nsecsElapsed());
  clock.restart();
  int pins = 0;
  for (int round = 0; round < 5; ++round) {
    ClipboardPinGenerator generator(text, nullptr, nullptr, nullptr);
    pins += generator.BuildSymbolXml().count(QLatin1String("<pin "));
  }
  const qint64 measured = clock.nsecsElapsed();
  EXPECT_EQ(pins, 5 * 2000);
  EXPECT_GT(cells, 0);
  std::printf("pin list of 2000 rows: %.1f times the plain split of its lines and cells\n",
              double(measured) / double(reference));
}
