// Printing plain text into PDF files, read back by pdfinfo and pdftotext: lines split at
// every carriage return and line feed, wrapping, lines taller than the page, borders and
// the caption with its page numbers.
#include "print_fixture.h"
#include "qt_print.h"
#include "status_texts.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>

#include <gtest/gtest.h>

using PrintFixture::cPrinterSettingsScope;
using PrintFixture::ReadPdfInfo;

namespace PrintTextTest {

struct tWord {
  QString text;
  double x = 0;  // points from the left edge
  double y = 0;  // points from the top edge
};

// Every word with its top left corner, from pdftotext -bbox.
QVector<tWord> ReadWords(const QString& path)
{
  const cProcessResult run = RunProcess(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
  // A failed run is reported but does not stop here: the words may come back empty or partial, so
  // callers must check what they find in them.
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
  QVector<tWord> words;
  for (auto it = word.globalMatch(QString::fromUtf8(run.standardOutput)); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    words.push_back({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
  }
  return words;
}

// Gives the first exact match in the order of the vector, or nullptr. The pointer leads into the
// vector, which must outlive it and must not grow meanwhile.
const tWord* FindWord(const QVector<tWord>& words, const QString& text)
{
  for (const tWord& w : words)
    if (w.text == text)
      return &w;
  return nullptr;
}

class TextPrint : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    PrintFixture::SetPlainA4(EnsurePrintSetup());
    font.setPointSize(10);
  }
  QString Path(const QString& name) const { return folder.filePath(name); }
  bool Print(const QString& file, const QString& text, const QFont& with)
  {
    EnsurePrintSetup().setOutputFileName(Path(file));
    const bool ok = PrintText(QStringLiteral("/some/folder/script.scr"), text, with);
    // Cleared whether the print worked or not, because the setup is shared and would carry the
    // file name into the next print.
    EnsurePrintSetup().setOutputFileName(QString());
    return ok;
  }

  cPrinterSettingsScope scope;
  QTemporaryDir folder;
  QFont font{QStringLiteral("DejaVu Sans")};
};

}  // namespace PrintTextTest

using namespace PrintTextTest;

// The pair \r\n counts as two line ends, so "a\r\nb" puts b two lines below a, and \n\r\n\r puts
// it four lines below.
TEST_F(TextPrint, EveryCarriageReturnAndLineFeedEndsALine)
{
  EnsurePrintSetup().caption = false;
  const struct {
    const char* text;
    int lines;  // from a to b
  } cases[] = {
      {"a\nb", 1}, {"a\rb", 1}, {"a\r\nb", 2}, {"a\n\nb", 2}, {"a\n\r\n\rb", 4},
  };
  double line = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(Print(QStringLiteral("lines.pdf"), QLatin1String(c.text), font)) << c.text;
    const QVector<tWord> words = ReadWords(Path("lines.pdf"));
    const tWord* a = FindWord(words, QStringLiteral("a"));
    const tWord* b = FindWord(words, QStringLiteral("b"));
    ASSERT_TRUE(a && b) << c.text;
    // The first case, with its single line end, sets the height that the later cases are measured
    // by, so it has to stay first.
    if (line == 0)
      line = b->y - a->y;
    EXPECT_GT(line, 5) << "a 10 point line";
    EXPECT_NEAR(b->y - a->y, c.lines * line, 0.5) << c.text;
    EXPECT_NEAR(a->x, b->x, 0.5) << c.text;
  }
}

// One line is 409 characters, far wider than an A4 page at 10 points. Unwrapped, the 40 lines fit
// one page; wrapped, each takes several rows, which needs at least three pages.
TEST_F(TextPrint, WrapOnBreaksLongLinesOntoMorePages)
{
  QStringList words;
  for (int i = 0; i < 60; ++i)
    words << QStringLiteral("word%1").arg(i);
  QStringList lines;
  for (int i = 0; i < 40; ++i)
    lines << words.join(' ');
  const QString text = lines.join('\n');
  cPrintSetup& setup = EnsurePrintSetup();
  setup.wrap = false;
  ASSERT_TRUE(Print(QStringLiteral("cut.pdf"), text, font));
  setup.wrap = true;
  ASSERT_TRUE(Print(QStringLiteral("wrapped.pdf"), text, font));
  const int cut = ReadPdfInfo(Path("cut.pdf")).pages, wrapped = ReadPdfInfo(Path("wrapped.pdf")).pages;
  EXPECT_EQ(cut, 1);
  EXPECT_GE(wrapped, 3);
  // The caption counts the pages it was printed on.
  const QString last = PrintFixture::PdfText(Path("wrapped.pdf"));
  // arg fills both places, so for 3 pages this looks for "3 of 3", the caption of the last page.
  EXPECT_TRUE(last.contains(QStringLiteral("%1 of %1").arg(wrapped))) << last.toStdString();
  // Page one already carries the total, so the pages must be counted before the first is painted.
  EXPECT_TRUE(last.contains(QStringLiteral("1 of %1").arg(wrapped)));
  EXPECT_TRUE(last.contains(QDir::toNativeSeparators(QStringLiteral("/some/folder/script.scr"))));
}

// There are as many pages as lines: a line that fits no page still gets one, with no blank page
// before or after it, and the next line starts a new page.
TEST_F(TextPrint, ALineTallerThanThePageTakesOnePage)
{
  QFont huge = font;
  huge.setPixelSize(20000);  // 423 mm at 1200 dpi
  const struct {
    const char* text;
    int pages;
  } cases[] = {{"X", 1}, {"X\nY", 2}, {"X\nY\nZ", 3}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Print(QStringLiteral("tall.pdf"), QLatin1String(c.text), huge)) << c.text;
    EXPECT_EQ(ReadPdfInfo(Path("tall.pdf")).pages, c.pages) << c.text;
  }
}

TEST_F(TextPrint, BordersAndCaption)
{
  // About 2.83 points to the millimetre, so the left border of 30 mm is expected at x = 85 points.
  constexpr double PointsPerMm = 72 / 25.4;
  cPrintSetup& setup = EnsurePrintSetup();
  setup.borderLeft = 30 * 320000;
  setup.borderTop = 20 * 320000;
  setup.borderBottom = 40 * 320000;
  const struct {
    bool caption;
    bool numbered;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    setup.caption = c.caption;
    ASSERT_TRUE(Print(QStringLiteral("borders.pdf"), QStringLiteral("alpha\nbeta"), font));
    const QVector<tWord> words = ReadWords(Path("borders.pdf"));
    const tWord* first = FindWord(words, QStringLiteral("alpha"));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->x, 30 * PointsPerMm, 2);
    EXPECT_NEAR(first->y, 20 * PointsPerMm, 2);
    // The caption's baseline lies a fifth of its band above the bottom border, and it
    // starts at the left border.
    QVector<tWord> caption;
    // The caption is searched for between 252 and 257 mm below the top edge, about 714 to 728
    // points.
    for (const tWord& w : words)
      if (w.y > (297 - 40 - 5) * PointsPerMm && w.y < (297 - 40) * PointsPerMm)
        caption << w;
    EXPECT_EQ(FindWord(caption, QStringLiteral("of")) != nullptr, c.numbered);
    EXPECT_EQ(!caption.isEmpty() && caption.back().text == QStringLiteral("/some/folder/script.scr"), c.caption);
    EXPECT_EQ(words.size(), caption.size() + 2) << "nothing but the caption below the body";
    if (!caption.isEmpty()) {
      EXPECT_NEAR(caption[0].x, 30 * PointsPerMm, 2);
    }
  }
}

// The hook starts a second print from inside the first, at the moment page one is reported. The
// inner one must fail without a status text, a file or a page of its own, and the outer one must
// still finish.
TEST_F(TextPrint, OneAtATime)
{
  // Starts as true, so the check at the end also fails if the hook never reached the nested call.
  bool inner = true;
  QStringList during;
  cStatusTexts status;
  const cStatusTextHook previous = SetStatusTextHook([&](const QString& text) {
    status.texts << text;
    if (text != QLatin1String("Page 1 of 1"))
      return;
    inner = PrintText(QString(), QStringLiteral("other"), font);
    // A text print writes its file at once, under its own name.
    during = QDir(folder.path()).entryList(QDir::Files);
  });
  const bool printed = Print(QStringLiteral("one.pdf"), QStringLiteral("text"), font);
  // The hook holds references to locals of this test, so it has to be taken out before they go.
  SetStatusTextHook(previous);
  EXPECT_TRUE(printed);
  EXPECT_FALSE(inner);
  EXPECT_EQ(during, QStringList{QStringLiteral("one.pdf")});
  EXPECT_EQ(status.texts, (QStringList{"...", "Page 1 of 1", "done"}));
  EXPECT_EQ(ReadPdfInfo(Path("one.pdf")).pages, 1);
}
