// Image export through the Export Image dialog and straight from EXPORT IMAGE: the
// dialog's bound controls and what they keep, the pixel size a resolution gives, the
// formats of the extension list read back, and pictures too large to draw refused
// before anything is drawn.
#include "../application/window_cleanup.h"
#include "application_sheet.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "print/expimg.h"
#include "file_contents.h"
#include "file_dialog_answer.h"
#include "file_windows.h"
#include "message_answers.h"
#include "peak_probe.h"
#include "print_fixture.h"
#include "process_runner.h"
#include "scoped_setting.h"
#include "screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace ImageExportTest {

// Drawing units of an inch.
constexpr double UnitsPerInch = 8128000.0;

class ImageExport : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    saved = GetImageExportOptions();
  }
  void TearDown() override
  {
    CloseEditorWindowsAndPanel();
    GetImageExportOptions() = saved;
  }
  QString Path(const QString& name) const { return QDir::cleanPath(folder.filePath(name)); }
  // A board whose outline is width by height millimetres, open in its editor window.
  cEditorWindow* OpenBoard(double width, double height, const QString& name = QStringLiteral("board.brd"))
  {
    if (!WriteFileBytes(Path(name), PrintFixture::BoardText(width, height)))
      return nullptr;
    cEditorWindow* window = OpenFileEditorWindow(Path(name));
    answers.Clear();
    return window;
  }
  void Type(cEditorWindow* window, const QString& line)
  {
    answers.Clear();
    TypeCommandLine(window, line);
  }
  static cBox EditBox(cEditorWindow* window) { return window->GetDrawing()->GetCurrentObject()->GetBoundingBox(); }

  FileDialogContextHandler contexts;
  tImageExportOptions saved;
  QTemporaryDir folder;
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cMessageAnswers answers;
  cFileDialogAnswer dialogs;
};

}  // namespace ImageExportTest

using ImageExportTest::ImageExport;

TEST(ImageExportSize, ThePixelSizeIsTheAreaRoundedUpWithAPixelAroundIt)
{
  const struct {
    int width;  // drawing units
    int resolution;
    int pixels;
  } cases[] = {
      {8128000, 150, 152},      // one inch: exactly 150 dots, and the two of the edges
      {8128001, 150, 153},      // a hair more takes another pixel
      {8128000 / 2, 1, 3},      // half an inch at 1 dpi still covers one pixel
      {0, 2400, 2},             // nothing wide is the edges alone
  };
  for (const auto& c : cases) {
    const QSize size = ImagePixelSize(0, 0, c.width, c.width, c.resolution);
    EXPECT_EQ(size, QSize(c.pixels, c.pixels)) << c.width << " at " << c.resolution;
  }
}

TEST(ImageExportSize, OnlyPicturesAnImageCanHoldAreAllocated)
{
  const struct {
    QSize size;
    bool fits;
  } cases[] = {
      {QSize(1, 1), true},
      {QSize(1000, 1000), true},
      {QSize(0, 10), false},
      {QSize(10, -1), false},
      // Four bytes a pixel overflow 32 bits here, and a plain int product would wrap.
      {QSize(46341, 46341), false},
      {QSize(1000000000, 1), false},
      // A 1 m board at 2400 dpi.
      {QSize(94490, 94490), false},
  };
  for (const auto& c : cases)
    for (const bool monochrome : {false, true})
      EXPECT_EQ(CanAllocateImage(c.size, monochrome), c.fits)
          << c.size.width() << " x " << c.size.height() << (monochrome ? " monochrome" : "");
}

TEST_F(ImageExport, ClipboardByNameInAnyCaseAsksForNoFile)
{
  cEditorWindow* board = OpenBoard(30, 20);
  ASSERT_NE(board, nullptr);
  const cBox box = EditBox(board);
  const struct {
    const char* line;
    QImage::Format format;
  } cases[] = {
      {"EXPORT IMAGE CLIPBOARD 100", QImage::Format_RGB32},
      {"EXPORT IMAGE ClipBoard 120", QImage::Format_RGB32},
      {"EXPORT IMAGE MONOCHROME clipboard 80", QImage::Format_Mono},
  };
  for (const auto& c : cases) {
    QApplication::clipboard()->clear();
    cModalDriver driver(2000);
    Type(board, QLatin1String(c.line));
    EXPECT_EQ(driver.Handled(), 0) << c.line;
    EXPECT_TRUE(dialogs.asked.isEmpty()) << c.line;
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
    const QImage image = QApplication::clipboard()->image();
    EXPECT_EQ(image.format(), c.format) << c.line;
    EXPECT_EQ(image.size(),
              ImagePixelSize(box.left, box.bottom, box.right, box.top, GetImageExportOptions().resolution))
        << c.line;
    EXPECT_TRUE(GetImageExportOptions().clipboard);
  }
  // No file of that name either.
  EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*lipboard*")}).isEmpty());
}

TEST_F(ImageExport, FormatsAreTakenFromTheExtensionAndReadBack)
{
  cEditorWindow* board = OpenBoard(30, 20);
  ASSERT_NE(board, nullptr);
  const struct {
    const char* name;
    const char* readerFormat;  // null: refused
    const char* fileSays;
  } cases[] = {
      {"a.TIFF", "tiff", "TIFF image data"},
      {"b.tif", "tiff", "TIFF image data"},
      {"c.png", "png", "PNG image data"},
      {"d.bmp", "bmp", "PC bitmap"},
      {"e.ppm", "ppm", "Netpbm image data"},
      {"f.jpg", nullptr, nullptr},
      {"g.tiffx", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = Path(QLatin1String(c.name));
    Type(board, QStringLiteral("EXPORT IMAGE %1 60").arg(file));
    if (!c.readerFormat) {
      ASSERT_EQ(answers.Texts().size(), 1);
      EXPECT_TRUE(answers.Texts()[0].startsWith(QStringLiteral("Invalid image file type: '")))
          << answers.Texts()[0].toStdString();
      EXPECT_FALSE(QFile::exists(file));
      continue;
    }
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), QByteArray(c.readerFormat));
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
    const cProcessResult kind = RunProcess(QStringLiteral("file"), {QStringLiteral("-b"), file});
    EXPECT_TRUE(kind.standardOutput.contains(c.fileSays)) << kind.standardOutput.constData();
    // The last type used leads the list, and the list keeps each type once.
    const QString extension = QLatin1Char('.') + QString::fromLatin1(c.name).section(QLatin1Char('.'), -1);
    EXPECT_TRUE(GetImageExportOptions().extensions.startsWith(extension + QLatin1Char('.')) ||
                GetImageExportOptions().extensions == extension)
        << GetImageExportOptions().extensions.toStdString();
  }
  EXPECT_EQ(GetImageExportOptions().extensions.count(QStringLiteral(".tif.")), 1);
  EXPECT_EQ(GetImageExportOptions().extensions.count(QStringLiteral(".TIFF")), 1);
}

// A name typed without extension in the save dialog takes the chosen filter's one, as
// in any save dialog, and the picture is written there.
TEST_F(ImageExport, ANameTypedWithoutExtensionTakesTheChosenFiltersOne)
{
  cEditorWindow* board = OpenBoard(30, 20);
  ASSERT_NE(board, nullptr);
  QString offered;
  const cFileDialogContextHook previous = SetFileDialogContextHook([&](FileDialogContext& context) {
    offered = context.filters;
    for (const QString& entry : context.filters.split(QStringLiteral(";;")))
      if (entry.endsWith(QLatin1String("(*.png)")))
        context.selectedFilter = entry;
    return QStringList{Path(QStringLiteral("board"))};
  });
  QString name;
  const QString format = AskImageFileName(name, true);
  SetFileDialogContextHook(previous);
  EXPECT_TRUE(offered.contains(QLatin1String("(*.png)"))) << offered.toStdString();
  EXPECT_EQ(format, QStringLiteral("PNG"));
  EXPECT_EQ(name, Path(QStringLiteral("board.png")));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
}

TEST_F(ImageExport, AResolutionOutOfRangeKeepsThePreviousOne)
{
  cEditorWindow* board = OpenBoard(30, 20);
  ASSERT_NE(board, nullptr);
  Type(board, QStringLiteral("EXPORT IMAGE %1 75").arg(Path(QStringLiteral("good.png"))));
  ASSERT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  for (const char* resolution : {"0", "2401", "x", "-5"}) {
    const QString file = Path(QStringLiteral("bad.png"));
    Type(board, QStringLiteral("EXPORT IMAGE %1 %2").arg(file, QLatin1String(resolution)));
    EXPECT_EQ(answers.Texts(),
              QStringList{QStringLiteral("Invalid image resolution: %1\n\nValid range [dpi]: 1..2400")
                              .arg(QLatin1String(resolution))});
    EXPECT_FALSE(QFile::exists(file)) << resolution;
    EXPECT_EQ(GetImageExportOptions().resolution, 75) << resolution;
  }
  // The next export without a resolution asks, showing the one kept, and draws at it.
  int shown = 0;
  cModalDriver driver;
  driver.Queue([&shown](QWidget* dialog) {
    shown = dialog->findChild<QSpinBox*>(QStringLiteral("resolution"))->value();
    static_cast<cImageDialog*>(dialog)->GetOkButton()->click();
  });
  Type(board, QStringLiteral("EXPORT IMAGE %1").arg(Path(QStringLiteral("again.png"))));
  EXPECT_EQ(shown, 75);
  const cBox box = EditBox(board);
  EXPECT_EQ(QImage(Path(QStringLiteral("again.png"))).size(),
            ImagePixelSize(box.left, box.bottom, box.right, box.top, 75));
}

TEST_F(ImageExport, TheDialogShowsTheSizeAndExportsWhatItWasGiven)
{
  // One inch wide: 150 dpi show 150, the picture is 152 pixels wide.
  cEditorWindow* board = OpenBoard(25.4, 12.7);
  ASSERT_NE(board, nullptr);
  const cBox box = EditBox(board);
  ASSERT_EQ(box.right - box.left, 8128000) << "the outline's lines add nothing to its box";
  GetImageExportOptions().clipboard = true;
  GetImageExportOptions().resolution = 150;
  QString sizeText, fileTitle;
  bool fileEnabledWithClipboard = true;
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    auto* images = qobject_cast<cImageDialog*>(dialog);
    ASSERT_NE(images, nullptr);
    fileTitle = dialog->windowTitle();
    sizeText = images->GetSizeField()->text();
    fileEnabledWithClipboard = images->GetFileEdit()->isEnabled() || images->GetBrowseButton()->isEnabled();
    SaveScreenshot(dialog, QStringLiteral("export_image_dialog_one_inch"));
    // Clipboard off: the file edit comes back; a typed name is exported.
    dialog->findChild<QCheckBox*>(QStringLiteral("clipboard"))->setChecked(false);
    EXPECT_TRUE(images->GetFileEdit()->isEnabled());
    images->GetFileEdit()->setText(Path(QStringLiteral("typed.png")));
    images->GetOkButton()->click();
  });
  Type(board, QStringLiteral("EXPORT IMAGE"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(fileTitle, QStringLiteral("Export Image"));
  EXPECT_EQ(sizeText, QStringLiteral("150 x 75"));
  EXPECT_FALSE(fileEnabledWithClipboard);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  const QImage typed(Path(QStringLiteral("typed.png")));
  EXPECT_EQ(typed.size(), QSize(152, 77));
  EXPECT_EQ(typed.dotsPerMeterX(), 5906);
  EXPECT_EQ(typed.dotsPerMeterY(), 5906);
  EXPECT_FALSE(GetImageExportOptions().clipboard);
}

// After File > Export > Image the window's status line tells where the picture went:
// the file the dialog's name became, or the clipboard.
TEST_F(ImageExport, TheStatusLineSaysWhereTheImageWent)
{
  tApplicationSheet sheet;
  cEditorWindow* board = OpenBoard(25.4, 12.7);
  ASSERT_NE(board, nullptr);
  board->resize(1000, 700);
  board->show();
  QApplication::processEvents();
  const auto statusLine = [board] {
    auto* label = board->findChild<QLabel*>(QStringLiteral("StatusMessage"));
    return label && label->isVisible() ? label->text() : QString();
  };
  const struct {
    bool clipboard;
    const char* typed;
    const char* shown;  // the file in the status line; empty for the clipboard
  } cases[] = {
      {false, "shown.png", "shown.png"},
      {true, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clipboard ? "clipboard" : c.typed);
    GetImageExportOptions().clipboard = false;
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) {
      auto* images = qobject_cast<cImageDialog*>(dialog);
      ASSERT_NE(images, nullptr);
      dialog->findChild<QCheckBox*>(QStringLiteral("clipboard"))->setChecked(c.clipboard);
      if (c.typed)
        images->GetFileEdit()->setText(Path(QLatin1String(c.typed)));
      images->GetOkButton()->click();
    });
    Type(board, QStringLiteral("EXPORT IMAGE"));
    QApplication::processEvents();
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
    const QString expected = c.shown ? QStringLiteral("Image written to %1").arg(QDir::toNativeSeparators(Path(QLatin1String(c.shown))))
                                     : QStringLiteral("Image copied to the clipboard");
    EXPECT_TRUE(statusLine().contains(expected)) << statusLine().toStdString();
    if (c.shown)
      EXPECT_FALSE(QImage(Path(QLatin1String(c.shown))).isNull());
    SaveScreenshot(board, c.clipboard ? QStringLiteral("export_image_status_clipboard")
                                      : QStringLiteral("export_image_status_file"));
  }
}

TEST_F(ImageExport, TheDialogRefusesNothingToWriteToAndKeepsTheAreaOnCancel)
{
  cEditorWindow* board = OpenBoard(25.4, 12.7);
  ASSERT_NE(board, nullptr);
  GetImageExportOptions().clipboard = false;
  GetImageExportOptions().area = 0;
  GetImageExportOptions().resolution = 100;
  QString firstSize, windowSize;
  bool stayedOpen = false;
  int resolutionAfterCancel = 0;
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    auto* images = qobject_cast<cImageDialog*>(dialog);
    ASSERT_NE(images, nullptr);
    firstSize = images->GetSizeField()->text();
    // OK with neither a name nor the clipboard: said, and the dialog stays.
    images->GetFileEdit()->clear();
    images->GetOkButton()->click();
    stayedOpen = dialog->isVisible();
    // A resolution typed and then cancelled is not kept; the area chosen is.
    dialog->findChild<QSpinBox*>(QStringLiteral("resolution"))->setValue(300);
    auto* area = dialog->findChild<QComboBox*>(QStringLiteral("area"));
    area->setCurrentIndex(1);
    emit area->activated(1);
    windowSize = images->GetSizeField()->text();
    images->GetCancelButton()->click();
  });
  // A script that a dialog's Cancel stops must not be running here.
  Type(board, QStringLiteral("EXPORT IMAGE"));
  resolutionAfterCancel = GetImageExportOptions().resolution;
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(firstSize, QStringLiteral("100 x 50"));
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(answers.Contains(QStringLiteral("Specify a filename or select Clipboard!")));
  EXPECT_NE(windowSize, firstSize) << "the size follows the area chosen";
  EXPECT_EQ(GetImageExportOptions().area, 1);
  EXPECT_EQ(resolutionAfterCancel, 100);
  EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.png")}).isEmpty());
}

TEST_F(ImageExport, TheWindowAreaOfAMirroredViewIsOrdered)
{
  cEditorWindow* board = OpenBoard(30, 20);
  ASSERT_NE(board, nullptr);
  cDrawWindow* canvas = board->GetDrawWindow();
  for (const bool mirrored : {false, true}) {
    canvas->SetMirrored(mirrored);
    GetImageExportOptions().area = 1;
    UpdateImageArea(canvas);
    const tImageExportOptions& options = GetImageExportOptions();
    EXPECT_LT(options.x1, options.x2) << (mirrored ? "mirrored" : "plain");
    EXPECT_LT(options.y1, options.y2) << (mirrored ? "mirrored" : "plain");
    int32_t left = 0, right = 0, bottom = 0, top = 0;
    canvas->GetViewRect(left, right, bottom, top);
    EXPECT_EQ(options.x1, std::min(left, right));
    EXPECT_EQ(options.x2, std::max(left, right));
  }
  canvas->SetMirrored(false);
}

// The drawing device sizes its layer buffers by the picture before anything is drawn,
// so a picture no image can hold is refused before that, in colour and in one bit.
TEST_F(ImageExport, APictureTooLargeIsRefusedBeforeItIsDrawn)
{
  cEditorWindow* board = OpenBoard(1000, 1000);
  ASSERT_NE(board, nullptr);
  for (const char* options : {"", "MONOCHROME "}) {
    SCOPED_TRACE(options);
    const QString file = Path(QStringLiteral("huge.png"));
    const cPeakProbe probe;
    Type(board, QStringLiteral("EXPORT IMAGE %1%2 2400").arg(QLatin1String(options), file));
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Bitmap allocation failed")});
    EXPECT_FALSE(QFile::exists(file));
    // A one-bit picture of this size alone would take over a gigabyte.
    EXPECT_LT(probe.Added(), 256 * 1024) << probe.Added() << " kB";
  }
  // The same board at a resolution it fits is exported.
  Type(board, QStringLiteral("EXPORT IMAGE %1 10").arg(Path(QStringLiteral("fits.png"))));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  EXPECT_EQ(QImage(Path(QStringLiteral("fits.png"))).width(), int(std::ceil(1000 / 25.4 * 10)) + 2);
}

TEST_F(ImageExport, ACommandLineRunWritesThePng)
{
  const QString file = Path(QStringLiteral("copy.brd"));
  ASSERT_TRUE(WriteFileBytes(file, PrintFixture::BoardText(50, 30)));
  const std::unique_ptr<oDrawing> drawing = PrintFixture::LoadDrawing(file);
  ASSERT_TRUE(drawing && drawing->GetCurrentObject());
  const cBox box = drawing->GetCurrentObject()->GetBoundingBox();
  const int width = int(std::ceil((box.right - box.left) / ImageExportTest::UnitsPerInch * 100)) + 2;
  const int height = int(std::ceil((box.top - box.bottom) / ImageExportTest::UnitsPerInch * 100)) + 2;

  cProcessOptions options;
  options.home = folder.path();
  options.workingDirectory = folder.path();
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), QStringLiteral("EXPORT IMAGE out.png 100; QUIT"), file}, options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QString out = Path(QStringLiteral("out.png"));
  const cProcessResult kind = RunProcess(QStringLiteral("file"), {QStringLiteral("-b"), out});
  EXPECT_TRUE(kind.standardOutput.startsWith(
      QStringLiteral("PNG image data, %1 x %2,").arg(width).arg(height).toLatin1()))
      << kind.standardOutput.constData();
  EXPECT_FALSE(run.standardError.contains("Bitmap allocation failed"));
  EXPECT_FALSE(run.standardError.contains("rejected")) << "no dialog was needed";
  // Nothing but the picture and the board (and what the run keeps of its home).
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("out.png.~~~"))));
  EXPECT_EQ(QImage(out).dotsPerMeterX(), int(std::ceil(100 * 39.37007874015748)));
}
