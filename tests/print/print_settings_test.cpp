// The print setup: paper names and free sizes, the "Printer." settings written and read
// back, and the check of the borders against the printer's unprintable margins.
#include "message_answers.h"
#include "print_fixture.h"
#include "qt_print.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

#include <gtest/gtest.h>

using PrintFixture::cPrinterSettingsScope;

namespace PrintSettingsTest {

// Millimetres of the printer's paper, to a hundredth.
QSizeF PaperMm(const QPrinter& printer)
{
  const QSizeF size = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
  return QSizeF(std::round(size.width() * 100) / 100, std::round(size.height() * 100) / 100);
}

}  // namespace PrintSettingsTest

using namespace PrintSettingsTest;

// Each case starts from a fresh setup on A5, a paper that no accepted case gives, so a refused
// text shows in the paper as well as in the return value. Letter case and outer blanks make no
// difference, and a free size comes back in millimetres: 7.3 in * 25.4 is 185.42.
TEST(PrintSettings, PaperNamesAndFreeSizes)
{
  const struct {
    const char* text;
    bool taken;
    const char* name;  // GetPaperName afterwards
    QPageSize::Unit unit;
    QSizeF size;  // in that unit
  } cases[] = {
      {"a4", true, "A4", QPageSize::Millimeter, {210, 297}},
      {"LEDGER", true, "Ledger", QPageSize::Millimeter, {431.8, 279.4}},
      {" 100x150MM ", true, "100x150mm", QPageSize::Millimeter, {100, 150}},
      {"7.3x9.1in", true, "185.42x231.14mm", QPageSize::Inch, {7.3, 9.1}},
      // A free size of a standard paper is that paper.
      {"8.5x11inch", true, "Letter", QPageSize::Inch, {8.5, 11}},
      {"4.x6in", true, "101.6x152.4mm", QPageSize::Inch, {4, 6}},
      // Neither a name nor a size with its unit: the paper stays A5.
      {"100x150", false, "A5", QPageSize::Millimeter, {148, 210}},
      {"Custom", false, "A5", QPageSize::Millimeter, {148, 210}},
      {"x150mm", false, "A5", QPageSize::Millimeter, {148, 210}},
      {"0x150mm", false, "A5", QPageSize::Millimeter, {148, 210}},
  };
  for (const auto& c : cases) {
    cPrintSetup printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A5));
    EXPECT_EQ(SetPaperByName(printer, QLatin1String(c.text)), c.taken) << c.text;
    EXPECT_EQ(GetPaperName(printer), QLatin1String(c.name)) << c.text;
    // Compared in the unit of the case, so the tolerance of 0.05 means 0.05 mm for a4 but 1.27 mm
    // for a size in inches.
    const QSizeF size = printer.pageLayout().pageSize().size(c.unit);
    EXPECT_NEAR(size.width(), c.size.width(), 0.05) << c.text;
    EXPECT_NEAR(size.height(), c.size.height(), 0.05) << c.text;
  }
}

TEST(PrintSettings, TheTableNamesQtsPapers)
{
  // Fatal, since row 30 is read next and a shorter table would be read past its end.
  ASSERT_EQ(PaperSizeCount, 31);
  EXPECT_EQ(PaperSizeTable[30].number, CustomPaper);
  EXPECT_STREQ(PaperSizeTable[30].name, "Custom");
  EXPECT_STREQ(PaperSizeTable[30].text, "");
  // The millimetres the text shows are those of Qt's paper of that number.
  static const QRegularExpression millimetres(QStringLiteral("(\\d+)x(\\d+) mm"));
  for (int row = 0; row < CustomPaper; ++row) {
    const tPaperSize& paper = PaperSizeTable[row];
    const QRegularExpressionMatch match = millimetres.match(QLatin1String(paper.text));
    ASSERT_TRUE(match.hasMatch()) << paper.name;
    // The row's number is cast straight to Qt's page size id, so the rows hold only as long as
    // both sides number the papers alike.
    const QSizeF size = QPageSize(QPageSize::PageSizeId(paper.number)).size(QPageSize::Millimeter);
    // The pattern captures whole millimetres, while Qt's sizes can have fractions, such as
    // Letter's 215.9 mm, hence the tolerance of 1.
    EXPECT_NEAR(size.width(), match.captured(1).toDouble(), 1.0) << paper.name;
    EXPECT_NEAR(size.height(), match.captured(2).toDouble(), 1.0) << paper.name;
  }
}

class PrintSettingsStore : public ::testing::Test
{
protected:
  cPrinterSettingsScope scope;
};

// The values pass through KelvoRc in two steps: first the stored texts are checked key by key,
// then a setup loaded anew is checked against what those texts can still express. The four borders
// differ from each other, so a mix-up of two sides would show.
TEST_F(PrintSettingsStore, WrittenAndReadBack)
{
  cPrintSetup& setup = EnsurePrintSetup();
  setup.borderLeft = 1344000;   // 4.2 mm
  setup.borderRight = 1600031;  // a little over 5 mm: stored cut, not rounded
  setup.borderTop = 0;
  setup.borderBottom = 3200000;
  setup.alignHorizontal = -1;
  setup.alignVertical = 1;
  setup.scale = 0.123456789;
  setup.calibrateX = 1.05;
  setup.calibrateY = 0.95;
  setup.pageLimit = 3;
  setup.rotate = setup.mirror = setup.solid = setup.hierarchy = true;
  setup.upsideDown = setup.black = setup.wrap = setup.caption = false;
  setup.customWidth = 32000000;
  setup.setPageSize(QPageSize(QPageSize::A3));
  setup.setPageOrientation(QPageLayout::Landscape);
  // The suffix is in capitals, yet the save takes the file for a PDF and stores only FILE:.pdf,
  // without folder or base name.
  setup.setOutputFileName(QDir::temp().filePath(QStringLiteral("printed.PDF")));
  SavePrintSettings(setup);
  // Borders are stored in steps of 32 drawing units: 1344000 / 32 = 42000, and 1600031 / 32 =
  // 50000.97 is cut to 50000. The scale is kept to six significant digits, and flags become 0 or
  // 1.
  const QMap<QString, QString> expected = {
      {"Border.Left", "42000"}, {"Border.Right", "50000"}, {"Border.Top", "0"},       {"Border.Bottom", "100000"},
      {"Align.Hor", "-1"},      {"Align.Ver", "1"},         {"ScaleFactor", "0.123457"}, {"Calibrate.X", "1.05"},
      {"Calibrate.Y", "0.95"},  {"PageLimit", "3"},         {"Rotate", "1"},           {"Upsidedown", "0"},
      {"Mirror", "1"},          {"Black", "0"},             {"Solid", "1"},            {"Wrap", "0"},
      {"Caption", "0"},         {"Hierarchy", "1"},         {"Name", "FILE:.pdf"},     {"Paper", "A3"},
      {"Orientation", "1"},
  };
  for (auto it = expected.cbegin(); it != expected.cend(); ++it)
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Printer.") + it.key()), it.value()) << it.key().toStdString();
  // The custom size only reaches the settings as a paper.
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Printer.Custom.Width")));
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Printer.Custom.Height")));

  // The next start reads them back; the PDF file is only known by its kind.
  ResetPrintSetup();
  const cPrintSetup& again = EnsurePrintSetup();
  EXPECT_EQ(again.outputFileName(), QStringLiteral(".pdf"));
  EXPECT_EQ(again.borderLeft, 1344000);
  EXPECT_EQ(again.borderRight, 1600000);
  EXPECT_EQ(again.borderBottom, 3200000);
  EXPECT_EQ(again.alignHorizontal, -1);
  EXPECT_EQ(again.alignVertical, 1);
  // The stored text is all that is left of the scale, so the rounded 0.123457 returns instead of
  // 0.123456789.
  EXPECT_DOUBLE_EQ(again.scale, 0.123457);
  EXPECT_DOUBLE_EQ(again.calibrateX, 1.05);
  EXPECT_EQ(again.pageLimit, 3);
  EXPECT_TRUE(again.rotate && again.mirror && again.solid && again.hierarchy);
  EXPECT_FALSE(again.upsideDown || again.black || again.wrap || again.caption);
  EXPECT_EQ(GetPaperName(again), QStringLiteral("A3"));
  EXPECT_EQ(again.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_FALSE(again.allSheets);
  EXPECT_EQ(again.previewSheet.number, 0);
  // The width of a new setup, 210 mm * 320000, and not the 32000000 set before the save.
  EXPECT_EQ(again.customWidth, 67200000);
}

// The prefix FILE: is what marks a stored name as a file, and the text after it becomes the output
// file whatever its suffix. A name without the prefix that fits no printer leaves the output file
// empty.
TEST_F(PrintSettingsStore, OutputFilesOtherThanPdfAreNotRestored)
{
  const QString printerFile = QDir::temp().filePath(QStringLiteral("job.prn"));
  const struct {
    const char* stored;
    QString output;
  } cases[] = {
      {"FILE:.pdf", QStringLiteral(".pdf")},
      {"FILE:/a/b.prn", QStringLiteral("/a/b.prn")},
      // What a save of a printer file leaves: a path, which names no printer.
      {nullptr, QString()},
      {"No such printer", QString()},
  };
  for (const auto& c : cases) {
    if (c.stored) {
      KelvoRc.Set(QStringLiteral("Printer.Name"), QLatin1String(c.stored));
    } else {
      cPrintSetup& setup = EnsurePrintSetup();
      setup.setOutputFileName(printerFile);
      SavePrintSettings(setup);
      EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Printer.Name")), printerFile);
    }
    // Drops the setup in memory so that the next call reads the store. After a saved printer file
    // the old setup would still answer with printerFile, not with the empty name that loading
    // gives.
    ResetPrintSetup();
    EXPECT_EQ(EnsurePrintSetup().outputFileName(), c.output) << (c.stored ? c.stored : "saved printer file");
  }
}

// A stored name decides alone: for Z9 the paper stays at the A4 set beforehand, although the
// number 8 beside it would give A3. The number counts only while no name is stored.
TEST_F(PrintSettingsStore, PaperFromTheStoredNumberWithoutAName)
{
  const struct {
    const char* paper;
    const char* size;
    const char* name;
  } cases[] = {
      {nullptr, "8", "A3"},
      {nullptr, "30", "100x50mm"},  // the custom size
      {"Letter", "8", "Letter"},     // a name goes first
      {"Z9", "8", "A4"},             // a bad name leaves the paper as it was
  };
  for (const auto& c : cases) {
    KelvoRc.RemoveWithPrefix(QStringLiteral("Printer."));
    // Stored lengths count 10000 to the millimetre, so 1000000 by 500000 is the 100x50mm paper of
    // the second case.
    KelvoRc.SetInt(QStringLiteral("Printer.Custom.Width"), 1000000);
    KelvoRc.SetInt(QStringLiteral("Printer.Custom.Height"), 500000);
    KelvoRc.Set(QStringLiteral("Printer.PaperSize"), QLatin1String(c.size));
    if (c.paper)
      KelvoRc.Set(QStringLiteral("Printer.Paper"), QLatin1String(c.paper));
    cPrintSetup setup;
    setup.setPageSize(QPageSize(QPageSize::A4));
    LoadPrintSettings(setup);
    EXPECT_EQ(GetPaperName(setup), QLatin1String(c.name)) << c.size;
    EXPECT_TRUE(setup.fullPage());
  }
}

// A PDF printer stands in for a printer with margins it cannot print on.
class PrinterBorders : public ::testing::Test
{
protected:
  void SetUp() override
  {
    setup.setOutputFormat(QPrinter::PdfFormat);
    setup.setPageSize(QPageSize(QPageSize::A4));
    // 4.23 mm lies between two tenths, so the checks can tell rounding from plain conversion: 42 *
    // 32000 = 1344000 units, where 4.23 * 320000 would be 1353600.
    setup.setPageMargins(QMarginsF(4.23, 4.23, 4.23, 4.23), QPageLayout::Millimeter);
    setup.setFullPage(true);
  }
  int Stored(const char* side) { return KelvoRc.GetInt(QStringLiteral("Printer.Border.") + side, -1, false); }

  cPrinterSettingsScope scope;
  cPrintSetup setup;
  cMessageAnswers answers;
};

// A border of 0 counts as not set and is raised without a question. A border above 0 but below the
// margin, such as 2 mm against 4.2 mm, leads to the question; Yes then raises zeros and small ones
// alike, while No leaves all four as they are and stores nothing.
TEST_F(PrinterBorders, RaisedToTheMarginsRoundedToATenthOfAMillimetre)
{
  constexpr int mm = 320000;
  const struct {
    const char* name;
    int left, right, top, bottom;  // before, in drawing units
    int answer;                    // to the question, 0 when none is expected
    int expected[4];               // left, right, top, bottom afterwards
    bool stored;
  } cases[] = {
      {"none set", 0, 0, 0, 0, 0, {42 * 32000, 42 * 32000, 42 * 32000, 42 * 32000}, true},
      {"larger ones stay", 5 * mm, 6 * mm, 7 * mm, 8 * mm, 0, {5 * mm, 6 * mm, 7 * mm, 8 * mm}, true},
      {"a smaller one, No", 2 * mm, 0, 0, 0, mbNo, {2 * mm, 0, 0, 0}, false},
      {"a smaller one, Yes", 0, 0, 0, 2 * mm, mbYes, {42 * 32000, 42 * 32000, 42 * 32000, 42 * 32000}, true},
  };
  for (const auto& c : cases) {
    // Without this, the No case would find the 50000 that the case before it stored for the left
    // border, and not -1.
    KelvoRc.RemoveWithPrefix(QStringLiteral("Printer."));
    answers.Clear();
    if (c.answer)
      answers.Answer(c.answer);
    setup.borderLeft = c.left;
    setup.borderRight = c.right;
    setup.borderTop = c.top;
    setup.borderBottom = c.bottom;
    CheckPrinterBorders(setup, false);
    const QStringList asked =
      c.answer ? QStringList{"The selected printer's borders are larger than the current values.\n\nAccept the larger values?"}
               : QStringList();
    EXPECT_EQ(answers.Texts(), asked) << c.name;
    EXPECT_EQ(setup.borderLeft, c.expected[0]) << c.name;
    EXPECT_EQ(setup.borderRight, c.expected[1]) << c.name;
    EXPECT_EQ(setup.borderTop, c.expected[2]) << c.name;
    EXPECT_EQ(setup.borderBottom, c.expected[3]) << c.name;
    EXPECT_EQ(Stored("Left"), c.stored ? c.expected[0] / 32 : -1) << c.name;
    EXPECT_EQ(Stored("Bottom"), c.stored ? c.expected[3] / 32 : -1) << c.name;
    EXPECT_TRUE(setup.fullPage()) << c.name;
  }
  EXPECT_EQ(Stored("Left"), 42000);
}

// On a turn left and top change places, and so do right and bottom. All four values lie above the
// margin of 4.2 mm, so they are neither raised nor asked about and only the swap shows.
TEST_F(PrinterBorders, TurnWithThePaper)
{
  constexpr int mm = 320000;
  setup.borderLeft = 10 * mm;
  setup.borderTop = 20 * mm;
  setup.borderRight = 30 * mm;
  setup.borderBottom = 40 * mm;
  setup.setPageOrientation(QPageLayout::Landscape);
  CheckPrinterBorders(setup, true);
  EXPECT_TRUE(answers.Texts().isEmpty());
  EXPECT_EQ(setup.borderLeft, 20 * mm);
  EXPECT_EQ(setup.borderTop, 10 * mm);
  EXPECT_EQ(setup.borderRight, 40 * mm);
  EXPECT_EQ(setup.borderBottom, 30 * mm);
  // 10 mm is 3200000 units, and 3200000 / 32 gives 100000: the border is stored as it is after the
  // swap, since the top was 20 mm before it.
  EXPECT_EQ(Stored("Top"), 100000);
  // Without a turn they stay where they are.
  CheckPrinterBorders(setup, false);
  EXPECT_EQ(setup.borderLeft, 20 * mm);
  EXPECT_EQ(setup.borderTop, 10 * mm);
}
