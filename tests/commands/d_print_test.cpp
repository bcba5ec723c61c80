// PRINT on a schematic of five sheets and on a board: the options of a line, the file
// name rules, the sheet range, and the settings a line changes for one print only. The
// PDF files are read by pdfinfo.
#include "../application/window_cleanup.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "application/kelvoapp.h"
#include "editor/editorwindow.h"
#include "print/expimg.h"
#include "model/o_drawin.h"
#include "file_contents.h"
#include "file_dialog_answer.h"
#include "file_windows.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "print/print.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "screenshot.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace PrintTest {

QString ModelFixture(const char* name)
{
  // The folder is a macro that holds a string literal, so the compiler joins it with the text
  // after it.
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name);
}

// pdfinfo's page count and the first page's size line ("... pts (A3)"), empty when the
// file is no PDF.
struct tPdf {
  // Stays 0 when pdfinfo fails, for a missing file too. The tests use that to show that a refused
  // line wrote nothing.
  int pages = 0;
  QString size;
};
tPdf ReadPdf(const QString& path)
{
  tPdf pdf;
  const cProcessResult info = RunProcess(QStringLiteral("pdfinfo"), {path});
  if (info.exitCode != 0)
    return pdf;
  const QString text = QString::fromUtf8(info.standardOutput);
  const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
  // The dot does not match a line break, so the capture ends with the line and takes in the paper
  // name when pdfinfo prints one. For a file of several pages this line gives one size.
  const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+(.*)")).match(text);
  // An output without a page line leaves the capture empty, and toInt() turns that into 0.
  pdf.pages = pages.captured(1).toInt();
  pdf.size = size.captured(1).trimmed();
  return pdf;
}

class PrintCommand : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Windows left open by an earlier test are closed before this one opens its own, so that the
    // commands meet a known state.
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    QByteArray text = ReadFileBytes(ModelFixture("two_sheets.sch"));
    // Three empty sheets are put in front of the closing tag, which makes five out of the two in
    // the fixture. The sheet ranges and the page counts of the tests rest on that number.
    text.replace("</sheets>", "<sheet>\n</sheet>\n<sheet>\n</sheet>\n<sheet>\n</sheet>\n</sheets>");
    ASSERT_TRUE(WriteFileBytes(Path("five.sch"), text));
    // The board is just copied here. The tests that need it open it themselves or hand it to
    // another process.
    ASSERT_TRUE(WriteFileBytes(Path("board.brd"), ReadFileBytes(ModelFixture("design.brd"))));
    schematic = OpenFileEditorWindow(Path("five.sch"));
    ASSERT_NE(schematic, nullptr);
    // Nothing a test leaves behind reaches the next one.
    for (const char* key : {"Printer.Name", "Printer.Paper", "Printer.Orientation", "Printer.PageLimit",
                            "Printer.ScaleFactor", "Printer.Mirror", "Printer.Align.Hor", "Printer.Align.Ver"})
      KelvoRc.Remove(QLatin1String(key));
  }
  void TearDown() override
  {
    // Runs before the members are destroyed, so the windows are gone by the time the temporary
    // folder with their files is removed.
    CloseEditorWindowsAndPanel();
  }
  QString Path(const char* name) const { return QDir::cleanPath(folder.filePath(QLatin1String(name))); }
  void Type(cEditorWindow* window, const QString& line)
  {
    // Clears the messages first, so answers holds those of the last line typed. A check after
    // several lines speaks for the last one alone.
    answers.Clear();
    TypeCommandLine(window, line);
  }

  FileDialogContextHandler contexts;
  // Has to stand before the setting below, whose initial value is the path of this folder; members
  // are built in the order of their declaration.
  QTemporaryDir folder;
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cMessageAnswers answers;
  cEditorWindow* schematic = nullptr;
  cFileDialogAnswer dialogs;
  // A reference into dialogs, as is the next member, so both have to be declared after it.
  // Changing them changes what the file dialog has recorded and what it will answer.
  QStringList& asked = dialogs.asked;
  QString& dialogAnswer = dialogs.answer;
};

}  // namespace PrintTest

using PrintTest::PrintCommand;

TEST_F(PrintCommand, LinesEndedBySemicolonPrintAtOnce)
{
  // A row without a message prints. The range 5-2 is taken backwards and gives sheets 2 to 5, four
  // pages; 3-1200 ends at the last sheet and gives three. A paper of 100x50mm is 100 / 25.4 * 72 =
  // 283 points wide and 142 high. ".pdf" alone takes the name of the drawing, and "%N-%E%%"
  // becomes "five-sch%".
  const struct {
    const char* line;
    const char* message;
    const char* file;
    int pages;
    const char* size;
  } cases[] = {
      {"PRINT SHEETS 5-2 FILE o.pdf;", nullptr, "o.pdf", 4, "595 x 842 pts (A4)"},
      {"PRINT SHEETS 3-1200 FILE p.pdf;", nullptr, "p.pdf", 3, nullptr},
      {"PRINT SH all FILE all.pdf;", nullptr, "all.pdf", 5, nullptr},
      {"PRINT FILE one.pdf;", nullptr, "one.pdf", 1, nullptr},
      {"PRINT PAPER A3 LANDSCAPE FILE x.pdf;", nullptr, "x.pdf", 1, "1191 x 842 pts (A3)"},
      {"PRINT PA 100x50mm PO FILE free.pdf;", nullptr, "free.pdf", 1, "283 x 142 pts"},
      {"PRINT FILE .pdf;", nullptr, "five.pdf", 1, nullptr},
      {"PRINT FILE %N-%E%%.pdf;", nullptr, "five-sch%.pdf", 1, nullptr},
      {"PRINT SHEETS 0 FILE q.pdf;", "Invalid sheet range: '0'", "q.pdf", 0, nullptr},
      {"PRINT SHEETS 2- FILE q.pdf;", "Invalid sheet range: '2-'", "q.pdf", 0, nullptr},
      {"PRINT ALIGN TB FILE q.pdf;", "Invalid ALIGN option: TB", "q.pdf", 0, nullptr},
      {"PRINT P x FILE q.pdf;", "Invalid printer name: 'x'", "q.pdf", 0, nullptr},
      {"PRINT PAPER Z9 FILE q.pdf;", "Invalid paper: 'Z9'", "q.pdf", 0, nullptr},
      {"PRINT 0.0005 FILE q.pdf;", "Scale factor must be in the range 0.001...1000!", "q.pdf", 0, nullptr},
      {"PRINT nan FILE q.pdf;", "Scale factor must be in the range 0.001...1000!", "q.pdf", 0, nullptr},
      {"PRINT -1e20 FILE q.pdf;", "Invalid print option: -1e20", "q.pdf", 0, nullptr},
      {"PRINT xyz FILE q.pdf;", "Invalid print option: xyz", "q.pdf", 0, nullptr},
      {"PRINT FILE x.brd;", "Invalid suffix for output filename: x.brd", "x.brd", 0, nullptr},
      {"PRINT FILE %N%Q.pdf;", "Unknown placeholder '%Q' in print filename", "five%Q.pdf", 0, nullptr},
  };
  for (const auto& c : cases) {
    asked.clear();
    Type(schematic, QLatin1String(c.line));
    EXPECT_EQ(answers.Texts(), c.message ? QStringList{QLatin1String(c.message)} : QStringList()) << c.line;
    // Each row names its file or is refused before one is needed, so the file dialog must not
    // open.
    EXPECT_TRUE(asked.isEmpty()) << c.line;
    // Read for the refused rows as well: they expect 0 pages, which means that no PDF was left
    // under that name.
    const PrintTest::tPdf pdf = PrintTest::ReadPdf(Path(c.file));
    EXPECT_EQ(pdf.pages, c.pages) << c.line;
    if (c.size)
      EXPECT_EQ(pdf.size, QLatin1String(c.size)) << c.line;
    // Several rows share q.pdf. A file left by one of them would be taken for the output of the
    // next.
    QFile::remove(Path(c.file));
    EXPECT_EQ(schematic->GetCurrentCommand(), nullptr) << c.line;
  }
}

TEST_F(PrintCommand, OptionsOfALineApplyToItsPrintOnly)
{
  // A reference to the settings in use, not a copy, so the checks below see what each command
  // leaves behind.
  cPrintSetup& setup = EnsurePrintSetup();
  Type(schematic, QStringLiteral("PRINT MIRROR -2 ALIGN L S FILE m.pdf;"));
  EXPECT_EQ(PrintTest::ReadPdf(Path("m.pdf")).pages, 1);
  // The line ended with a semicolon and asked for a mirrored, solid print with a page limit and
  // left alignment. After the print all four are back at their former values.
  EXPECT_FALSE(setup.mirror);
  EXPECT_FALSE(setup.solid);
  EXPECT_EQ(setup.pageLimit, 0);
  EXPECT_EQ(setup.alignHorizontal, 0);

  // The dialog sees what the line set; Cancel puts it back and prints nothing, but the
  // paper named on the line stays stored.
  cModalDriver driver;
  // The page limit of -1, the alignments of 9 and the mirror flag start with values that the
  // checks reject, so these cannot pass by chance if the dialog does not open.
  struct {
    int pageLimit = -1;
    int horizontal = 9;
    int vertical = 9;
    bool solid = false;
    bool mirror = true;
    QString title;
  } seen;
  driver.Queue([&](QWidget* dialog) {
    // Copied while the dialog is open, because reject() puts the settings back before the command
    // returns.
    seen = {setup.pageLimit, setup.alignHorizontal, setup.alignVertical, setup.solid, setup.mirror,
            dialog->windowTitle()};
    SaveScreenshot(dialog, QStringLiteral("print_dialog"));
    static_cast<QDialog*>(dialog)->reject();
  });
  Type(schematic, QStringLiteral("PRINT -2 ALIGN L S - PAPER A5 FILE c.pdf"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(seen.title, QStringLiteral("Print"));
  // The option "-2" is a page limit of 2, not a negative number. In the same way "L" shows up as a
  // horizontal alignment of -1, with 0 for the vertical one.
  EXPECT_EQ(seen.pageLimit, 2);
  EXPECT_EQ(seen.horizontal, -1);
  EXPECT_EQ(seen.vertical, 0);
  EXPECT_FALSE(seen.solid);
  EXPECT_FALSE(seen.mirror);
  EXPECT_EQ(setup.pageLimit, 0);
  EXPECT_EQ(setup.alignHorizontal, 0);
  EXPECT_FALSE(QFile::exists(Path("c.pdf")));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Printer.Paper")), QStringLiteral("A5"));

  // Confirmed, it prints and keeps what the dialog left.
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
  Type(schematic, QStringLiteral("PRINT ALIGN BR FILE d.pdf"));
  // No paper is named on this line. The A5 stored by the cancelled print before it is still in
  // force, which gives 420 x 595 points.
  EXPECT_EQ(PrintTest::ReadPdf(Path("d.pdf")).size, QStringLiteral("420 x 595 pts (A5)"));
  // Unlike a line that ends with a semicolon, a confirmed dialog keeps its settings: R is stored
  // as 1 and B as -1.
  EXPECT_EQ(setup.alignHorizontal, 1);
  EXPECT_EQ(setup.alignVertical, -1);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
}

TEST_F(PrintCommand, FileWithoutANameAsksForIt)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
  // The print dialog is confirmed by the driver, while the name comes from the file dialog, which
  // is answered through this member.
  dialogAnswer = Path("chosen.pdf");
  Type(schematic, QStringLiteral("PRINT FILE"));
  EXPECT_EQ(asked, QStringList{"Print to file"});
  EXPECT_EQ(PrintTest::ReadPdf(Path("chosen.pdf")).pages, 1);
  // A cancelled file dialog prints nothing and ends the command.
  asked.clear();
  dialogAnswer.clear();
  Type(schematic, QStringLiteral("PRINT FILE;"));
  EXPECT_EQ(asked, QStringList{"Print to file"});
  // Still the one dialog of the first line: with the semicolon no print dialog opens, and just the
  // file name is asked for.
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(schematic->GetCurrentCommand(), nullptr);
}

TEST_F(PrintCommand, AFailedPrintIsAnError)
{
  // A folder with the name of the output makes the write fail whatever rights the test runs with.
  QDir(folder.path()).mkdir(QStringLiteral("taken.pdf"));
  Type(schematic, QStringLiteral("PRINT FILE taken.pdf;"));
  // An assertion, because the next line reads the first message and must not do so on an empty
  // list.
  ASSERT_EQ(answers.Texts().size(), 1);
  EXPECT_TRUE(answers.Texts()[0].startsWith(QStringLiteral("Can't write output file"))) << answers.Texts()[0].toStdString();
}

TEST_F(PrintCommand, TheBoardPrintsFromTheCommandLineOfAProcess)
{
  const QString board = Path("board.brd");
  const QString image = Path("x.png");
  // The windows stay open until the commands have run.
  cProcessOptions options;
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  // The name ".pdf" has to become board.pdf from the file that is opened, and both outputs must be
  // finished when QUIT ends the process.
  const cProcessResult run = RunKelvo(
    {QStringLiteral("-C"), QStringLiteral("PRINT FILE .pdf LANDSCAPE; EXPORT IMAGE %1 100; QUIT").arg(image), board},
    options);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const PrintTest::tPdf pdf = PrintTest::ReadPdf(Path("board.pdf"));
  EXPECT_EQ(pdf.pages, 1);
  EXPECT_EQ(pdf.size, QStringLiteral("842 x 595 pts (A4)"));
  QImage png(image);
  ASSERT_FALSE(png.isNull());
  // 100 dots per inch are 100 / 0.0254 = 3937.008 dots per metre, and the expected value is that
  // number rounded up.
  EXPECT_EQ(png.dotsPerMeterX(), 3938);
  // The board is loaded again in this process to work out the expected image size from its
  // bounding box, so no pixel counts are written into the test.
  const std::unique_ptr<oDrawing> loaded(Application::OpenDrawingFile(board, 1, 1));
  ASSERT_NE(loaded, nullptr);
  const cBox box = loaded->GetRootObject()->GetBoundingBox();
  EXPECT_EQ(png.size(), ImagePixelSize(box.left, box.bottom, box.right, box.top, 100));
}

TEST_F(PrintCommand, WindowPrintsTheVisibleAreaOnly)
{
  cEditorWindow* board = OpenFileEditorWindow(Path("board.brd"));
  ASSERT_NE(board, nullptr);
  // Dark pixels of the first page, rendered by pdftoppm.
  const auto inked = [this](const char* file) {
    const QString prefix = Path("page");
    // With -singlefile pdftoppm adds no page number to the name, so the image is page.png and each
    // call overwrites the last. At 20 dots per inch an A4 page is about 165 by 234 pixels, enough
    // to tell ink from none.
    const cProcessResult run = RunProcess(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"),
                                                                      QStringLiteral("-gray"), QStringLiteral("-png"),
                                                                      QStringLiteral("-singlefile"), Path(file), prefix});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QImage page(prefix + QStringLiteral(".png"));
    // An image that could not be read has no rows and would count 0 dark pixels, which is just
    // what the window print expects. This check keeps the two apart.
    EXPECT_FALSE(page.isNull()) << file;
    int count = 0;
    // Each comparison adds 0 or 1. The limit of 200 out of 255 also counts the grey edges of thin
    // lines, which are seldom black at this size.
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        count += qGray(page.pixel(x, y)) < 200;
    return count;
  };
  Type(board, QStringLiteral("PRINT FILE full.pdf;"));
  // Shows that the board does leave ink on the page; without it the 0 expected further down would
  // say nothing.
  EXPECT_GT(inked("full.pdf"), 0);
  // A view far beside the board shows nothing of it (nor a caption, which would ink
  // the page).
  Type(board, QStringLiteral("GRID MM; WINDOW (900 900) (910 910);"));
  Type(board, QStringLiteral("PRINT WINDOW -CAPTION FILE window.pdf;"));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  // An area with nothing in it still gives a page, so the print is blank and not left out.
  EXPECT_EQ(PrintTest::ReadPdf(Path("window.pdf")).pages, 1);
  EXPECT_EQ(inked("window.pdf"), 0);
  // The next print shows the whole board again.
  Type(board, QStringLiteral("PRINT FILE again.pdf;"));
  // The view is still far off the board here, so the ink proves that WINDOW held for its own print
  // only.
  EXPECT_GT(inked("again.pdf"), 0);
}

TEST_F(PrintCommand, TheDialogStartsWithTheSheetsOfTheLine)
{
  // A range that covers all five sheets selects the button for all of them, while 2-3 selects the
  // one for a range. The two number fields follow the line in both cases.
  const struct {
    const char* line;
    const char* checked;
    int from, to;
  } cases[] = {
      {"PRINT SHEETS 1-5 FILE r.pdf", "allSheets", 1, 5},
      {"PRINT SHEETS 2-3 FILE r.pdf", "fromTo", 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A remembered "All" would win over the range (this run's earlier dialogs set it).
    cPrintDialog::RememberedSheetChoice() = 2;
    cModalDriver driver;
    QString checked;
    int from = 0, to = 0;
    driver.Queue([&](QWidget* dialog) {
      // At most one of the three buttons is expected to be on. If none is, the name stays empty
      // and the comparison after the dialog fails.
      for (const char* name : {"allSheets", "fromTo", "thisSheet"})
        if (auto* button = dialog->findChild<QRadioButton*>(QLatin1String(name)); button && button->isChecked())
          checked = QLatin1String(name);
      from = dialog->findChild<QSpinBox*>(QStringLiteral("fromSheet"))->value();
      to = dialog->findChild<QSpinBox*>(QStringLiteral("toSheet"))->value();
      // Cancelled, since the test is about the state in which the dialog opens. The check for
      // r.pdf confirms that nothing was printed.
      static_cast<QDialog*>(dialog)->reject();
    });
    Type(schematic, QLatin1String(c.line));
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(checked, QLatin1String(c.checked));
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
    EXPECT_FALSE(QFile::exists(Path("r.pdf")));
  }
}

// A run that finds no printer (no print server to ask, no network to browse, whatever
// this machine has) and is given no file prints nothing: PRINT; says why on standard
// error, and the run ends with 1.
TEST_F(PrintCommand, WithoutAPrinterTheCommandLineRunSaysWhyAndFails)
{
  const QString board = Path("board.brd");
  cProcessOptions options;
  // The process runs in the test folder, so a file it wrote under a relative name would show up in
  // the listing at the end.
  options.workingDirectory = folder.path();
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  // Neither this path nor the bus path below it exists, so the search for a print server or for
  // network printers has nothing to connect to.
  options.environment[QStringLiteral("CUPS_SERVER")] = Path("no-print-server");
  options.environment[QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS")] = QStringLiteral("unix:path=") + Path("no-bus");
  // PRINTER and LPDEST can name a default printer on Unix systems; both are emptied so that the
  // settings of the machine do not count.
  options.environment[QStringLiteral("PRINTER")] = QString();
  options.environment[QStringLiteral("LPDEST")] = QString();
  const QByteArray before = ReadFileBytes(board);
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), QStringLiteral("PRINT; QUIT"), board}, options);
  // With no printer the run has to end by itself and not wait for an answer that nobody gives.
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
  EXPECT_TRUE(run.standardError.contains("Not printed: no printer is available")) << run.standardError.toStdString();
  // The two files made by SetUp, in the order by name that entryList uses. A further entry would
  // be output of the print that must not happen.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("board.brd"), QStringLiteral("five.sch")}));
  EXPECT_EQ(ReadFileBytes(board), before);
}
