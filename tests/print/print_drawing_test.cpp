// Printing a drawing into PDF files, read back by pdfinfo, pdftoppm and pdftotext: the
// size and place of the printed board, the pages of a scale, the turn, black output,
// the layer passes, the sheets of schematics and module instances, the output file
// that only a finished print replaces, and the failures that leave it as it was.
#include "print_fixture.h"
#include "qt_print.h"
#include "seeded_board.h"
#include "status_texts.h"
#include "std_streams.h"

#include "dialogs/filedialog.h"
#include "editor/displaydevice.h"
#include "editor/drawingimages.h"
#include "editor/editorwindow.h"
#include "file_windows.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "output/anyplotdevice.h"
#include "settings.h"
#include "../application/window_cleanup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <set>

using PrintFixture::BoardText;
using PrintFixture::cPrinterSettingsScope;
using PrintFixture::InkedBox;
using PrintFixture::ReadPdfInfo;
using PrintFixture::RenderPdfPages;

namespace PrintDrawingTest {

// About 3.94 pixels per mm: A4's 210 mm are about 827 pixels and a board of 100 mm about 394.
constexpr double PixelsPerMm = 100 / 25.4;  // pdftoppm -r 100

// A pad, a via and a wire on each copper layer.
QByteArray PadBoard()
{
  // There is exactly one wire on layer 1 and one on layer 16, which the wire counts of the layer
  // test rely on. The pad sits at one end of the top wire and the via joins the two wires.
  return BoardText(60, 40, QByteArray(),
                   "<library name=\"fix\">\n<packages>\n<package name=\"P1\">\n"
                   "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"octagon\"/>\n"
                   "</package>\n</packages>\n</library>\n",
                   "<element name=\"P\" library=\"fix\" package=\"P1\" value=\"\" x=\"20\" y=\"20\"/>\n",
                   "<signal name=\"S\">\n<contactref element=\"P\" pad=\"1\"/>\n"
                   "<wire x1=\"20\" y1=\"20\" x2=\"40\" y2=\"20\" width=\"0.4\" layer=\"1\"/>\n"
                   "<via x=\"40\" y=\"20\" extent=\"1-16\" drill=\"0.6\"/>\n"
                   "<wire x1=\"40\" y1=\"20\" x2=\"40\" y2=\"10\" width=\"0.4\" layer=\"16\"/>\n"
                   "</signal>\n");
}

// These tests print without the dialog: they set the shared setup, call PrintDrawing and look at
// the files it wrote. SetUp puts the setup back to plain A4, as several tests leave their scale or
// caption in it.
class DrawingPrint : public ::testing::Test, protected PrintFixture::cDrawingFiles
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    PrintFixture::SetPlainA4(EnsurePrintSetup());
  }
  // The output name is cleared after the print, whether it worked or not, so a later PrintDrawing
  // in the same test does not write into this file again.
  bool Print(oDrawing* drawing, const QString& file)
  {
    EnsurePrintSetup().setOutputFileName(Path(file));
    const bool ok = PrintDrawing(drawing);
    EnsurePrintSetup().setOutputFileName(QString());
    return ok;
  }
  // Files of the folder other than the drawings.
  QStringList Leftovers() const
  {
    // Folders are listed too, so a print that creates a missing folder on its way shows up as well
    // as a stray temporary file.
    QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QString& f) {
                                 return f.endsWith(QLatin1String(".brd")) || f.endsWith(QLatin1String(".sch"));
                               }),
                files.end());
    return files;
  }

  cPrinterSettingsScope scope;
  cMessageAnswers answers;
};

// What the layer passes draw: the layer of every shape, and the copper layer whose
// second pass (its own objects hidden, pads and vias shown) is running, 0 for none.
class cPassSpy : public AnyPlotDevice
{
public:
  // The table is kept by reference and read again at each shape, since the passes work by changing
  // its flags. It has to outlive the spy.
  explicit cPassSpy(const cLayerInfo& table) : table(table) { mode = 2; }

  struct tCall {
    int layer;
    int copperPass;
  };
  // In the order drawn, one entry per shape. A pad printed with two copper layers is in here
  // twice.
  std::vector<tCall> calls;

  // The drawing calls drop their geometry; the layer is all that the checks need.
  void Line(int32_t, int32_t, int32_t, int32_t, int32_t, uint16_t layer, const QBrush&) override { Note(layer); }
  void Rectangle(int, int, int, int, uint16_t layer, uint8_t, cRotation) override { Note(layer); }
  void Circle(int, int, int, int, uint16_t layer) override { Note(layer); }
  void Arc(double, double, double, int, double, double, uint8_t, uint16_t layer, const QBrush&) override { Note(layer); }
  void Pie(int, int, int, uint16_t layer) override { Note(layer); }
  void Octagon(int, int, int, uint16_t layer, cRotation) override { Note(layer); }
  void Polygon(const cContour*, int, int, uint16_t layer, int) override { Note(layer); }
  void Text(int, uint8_t, int, const cTransformation&, const QString&, uint16_t layer, int, int,
            const QBrush&) override
  {
    Note(layer);
  }
  void Drill(int, int, int, uint16_t layer, uint8_t) override { Note(layer); }

  // A set, so a pass counts once however many shapes of the layer it draws.
  std::set<int> PassesOf(int layer) const
  {
    std::set<int> passes;
    for (const tCall& call : calls)
      if (call.layer == layer)
        passes.insert(call.copperPass);
    return passes;
  }
  // Counts the shapes themselves, so an object drawn in two passes counts twice. That is how a
  // wire repeated in the second pass would be caught.
  int CountOf(int layer) const
  {
    return int(std::count_if(calls.begin(), calls.end(), [layer](const tCall& c) { return c.layer == layer; }));
  }

private:
  // Looks at the flags of the copper layers at the moment a shape is drawn. The second pass of a
  // layer shows as 6 in the low three bits: 0x04 and 0x02 set, 0x01 cleared. A layer switched off
  // has no 0x04 and cannot match, and a layer with all three bits set gives 0. If several matched,
  // the highest would be noted.
  void Note(int layer)
  {
    int copperPass = 0;
    for (int l = 1; l <= 16; ++l)
      if ((table.flags[l] & 0x07) == 0x06)
        copperPass = l;
    // The low byte is the layer number; the upper bits of the 16-bit argument are dropped so the
    // counts compare plain numbers.
    calls.push_back({layer & 0xFF, copperPass});
  }

  const cLayerInfo& table;
};

}  // namespace PrintDrawingTest

using namespace PrintDrawingTest;

TEST_F(DrawingPrint, TheBoardOnPaper)
{
  oDrawing* board = Load(QStringLiteral("board.brd"), BoardText(100, 50));
  const struct {
    const char* name;
    double scale;
    bool rotate, black, caption;
    int pages;
    double inkWidth, inkHeight;  // mm on the first page
    bool coloured;
  } cases[] = {
      {"scale 1, centred", 1, false, false, false, 1, 100, 50, true},
      {"rotated", 1, true, false, false, 1, 50, 100, true},
      {"black", 1, false, true, false, 1, 100, 50, false},
  };
  for (const auto& c : cases) {
    cPrintSetup& setup = EnsurePrintSetup();
    // All four fields are set for each case, because the setup carries over what the case before
    // it left.
    setup.scale = c.scale;
    setup.rotate = c.rotate;
    setup.black = c.black;
    setup.caption = c.caption;
    // The names become file names without blanks or commas: "scale 1, centred" prints into
    // scale_1_centred.pdf.
    const QString file = QStringLiteral("%1.pdf").arg(QString::fromLatin1(c.name).replace(' ', '_').remove(','));
    ASSERT_TRUE(Print(board, file)) << c.name << answers.Texts().join('\n').toStdString();
    const PrintFixture::tPdfInfo info = ReadPdfInfo(Path(file));
    EXPECT_EQ(info.pages, c.pages) << c.name;
    // The paper stays portrait for the rotated case too: rotate turns the drawing on the page, not
    // the page.
    EXPECT_EQ(info.size, QStringLiteral("595 x 842 pts (A4)")) << c.name;
    const QVector<QImage> pages = RenderPdfPages(Path(file));
    ASSERT_EQ(pages.size(), c.pages) << c.name;
    const QImage& page = pages[0];
    const QRect ink = InkedBox(page);
    // Half a millimetre either way, whole pixels of the rendering aside.
    const double tolerance = 0.5 * PixelsPerMm + 1;
    EXPECT_NEAR(ink.width(), c.inkWidth * PixelsPerMm, tolerance) << c.name;
    EXPECT_NEAR(ink.height(), c.inkHeight * PixelsPerMm, tolerance) << c.name;
    // Centring is checked by equal blank space on both sides: the columns left of the ink against
    // those right of it, where the last column is width - 1.
    EXPECT_NEAR(ink.left(), page.width() - 1 - ink.right(), 2) << c.name;
    EXPECT_NEAR(ink.top(), page.height() - 1 - ink.bottom(), 2) << c.name;
    EXPECT_EQ(PrintFixture::ColouredPixels(page) > 0, c.coloured) << c.name;
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
}

TEST_F(DrawingPrint, AScaleOverSeveralPagesShowsEachItsPart)
{
  // Centred on A4 below a caption band of 5 mm; per page the board's span in mm, left,
  // right, top, bottom.
  const struct {
    // Across: of 420 mm, 300 are used, so the board starts at 60 and runs on to 150 of the second
    // sheet. Downwards (297 - 5 - 150) / 2 = 71. Down: (594 - 5 - 400) / 2 = 94.5 are free above,
    // so the upper sheet shows 202.5 mm and the lower one the remaining 197.5.
    const char* name;
    double width, height, scale;
    int across, down;
    QVector<QRectF> pages;
  } cases[] = {
      // 300 mm on two sheets of 210: 60 mm free on the left of the first sheet.
      {"across", 100, 50, 3, 2, 1, {QRectF(QPointF(60, 71), QPointF(210, 221)), QRectF(QPointF(0, 71), QPointF(150, 221))}},
      // 400 mm high on two: the bottom row comes first.
      {"down", 50, 100, 4, 1, 2, {QRectF(QPointF(5, 0), QPointF(205, 197.5)), QRectF(QPointF(5, 94.5), QPointF(205, 297))}},
  };
  for (const auto& c : cases) {
    const QString name = QLatin1String(c.name);
    // The outline's width is divided by the scale, so it prints 0.5 mm wide in both cases and
    // shifts the measured edges by the same amount.
    oDrawing* board = Load(name + ".brd", BoardText(c.width, c.height, {}, {}, {}, {}, 0.5 / c.scale));
    cPrintSetup& setup = EnsurePrintSetup();
    setup.scale = c.scale;
    setup.caption = true;
    cPageLayout layout;
    // The layout depends on the printer's resolution and margins, so it is computed for a PDF
    // printer made from the same setup. The page counts are thus checked before the print that
    // must match them.
    std::unique_ptr<QPrinter> pdf(CreatePdfPrinter(setup));
    ComputePageLayout(layout, board->GetRootObject(), setup, pdf.get(), QString());
    ASSERT_EQ(layout.pagesAcross, c.across) << c.name;
    ASSERT_EQ(layout.pagesDown, c.down) << c.name;
    ASSERT_TRUE(Print(board, name + ".pdf")) << c.name;
    EXPECT_EQ(ReadPdfInfo(Path(name + ".pdf")).pages, c.pages.size()) << c.name;
    const QVector<QImage> pages = RenderPdfPages(Path(name + ".pdf"));
    ASSERT_EQ(pages.size(), c.pages.size()) << c.name;
    for (int i = 0; i < pages.size(); ++i) {
      // The outline's colour; the caption is black.
      const QRect ink = PrintFixture::ColouredBox(pages[i]);
      const QRectF& span = c.pages[i];
      const double tolerance = 3;
      // A board that runs over the sheet's edge is cut there, so the expected edge is held to the
      // image. A span starting at 0 gives pixel 0, not -1, and one ending at 210 mm gives the last
      // column.
      EXPECT_NEAR(ink.left(), std::max(0.0, span.left() * PixelsPerMm - 1), tolerance) << c.name << " page " << i + 1;
      EXPECT_NEAR(ink.right(), std::min(pages[i].width() - 1.0, span.right() * PixelsPerMm), tolerance) << c.name << " page " << i + 1;
      EXPECT_NEAR(ink.top(), std::max(0.0, span.top() * PixelsPerMm - 1), tolerance) << c.name << " page " << i + 1;
      EXPECT_NEAR(ink.bottom(), std::min(pages[i].height() - 1.0, span.bottom() * PixelsPerMm), tolerance) << c.name << " page " << i + 1;
    }
    // The caption starts at the left edge of the bottom row: the first page only.
    for (int page = 1; page <= pages.size(); ++page) {
      // Page numbers count from 1 here. First and last are the same, so the text of a single page
      // is read, and "-" sends it to standard output.
      const cProcessResult text =
        RunProcess("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), Path(name + ".pdf"), "-"});
      const QString shown = QString::fromUtf8(text.standardOutput);
      EXPECT_EQ(shown.contains(name + ".brd"), page == 1) << c.name << " page " << page;
      // The scale is a whole number, so arg() writes it without decimals and the pattern gives
      // f=3.00 or f=4.00.
      EXPECT_EQ(shown.contains(QStringLiteral("f=%1.00").arg(c.scale)), page == 1) << c.name << " page " << page;
    }
  }
}

TEST_F(DrawingPrint, TextsGoOnTheirOwnPage)
{
  // A red text at 80 mm: at scale 3 on the second sheet, 90 mm from its left edge.
  oDrawing* board = Load(QStringLiteral("text.brd"),
                         BoardText(100, 50, "<text x=\"80\" y=\"20\" size=\"5\" layer=\"1\">T</text>\n"));
  // The board becomes 300 mm wide with 60 mm free on its left. The text is then at 60 + 80 x 3 =
  // 300 mm, which is 210 on the first sheet and 90 on the second.
  EnsurePrintSetup().scale = 3;
  ASSERT_TRUE(Print(board, QStringLiteral("text.pdf")));
  const QVector<QImage> pages = RenderPdfPages(Path("text.pdf"));
  ASSERT_EQ(pages.size(), 2);
  // The outline has a colour of its own and appears on both sheets, so the text is found by its
  // red and not by colour in general.
  const auto red = [](const QImage& page) {
    QRect box;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QRgb p = page.pixel(x, y);
        if (qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100)
          box |= QRect(x, y, 1, 1);
      }
    return box;
  };
  EXPECT_TRUE(red(pages[0]).isEmpty());
  const QRect text = red(pages[1]);
  ASSERT_FALSE(text.isEmpty());
  // 3 mm either way, more than for the outlines, since the letter need not start exactly at the
  // text's origin.
  EXPECT_NEAR(text.left(), 90 * PixelsPerMm, 3 * PixelsPerMm);
}

// With copper visible, pads and vias are drawn in the second pass of each visible copper layer and
// in no other, so they lie on top of the wires. Wires are drawn once, in their own layer's first
// pass.
TEST_F(DrawingPrint, PadsAndViasGoWithEveryCopperLayer)
{
  oDrawing* board = Load(QStringLiteral("pads.brd"), PadBoard());
  const struct {
    std::set<int> visible;
    std::set<int> padPasses, viaPasses;
    int topWires, bottomWires;
  } cases[] = {
      {{1, 16, 17, 18}, {1, 16}, {1, 16}, 1, 1},
      {{1, 17, 18}, {1}, {1}, 1, 0},
      // Without copper the pads and vias print on their own.
      {{17, 18}, {0}, {0}, 0, 0},
  };
  for (const auto& c : cases) {
    cLayerInfo& table = board->GetSettings().GetLayerInfo();
    // Layer 20 is in none of the sets and so is always switched off, which the count of 0 further
    // down tests. A hidden layer loses 0x04 and keeps its other flags.
    for (int layer : {1, 16, 17, 18, 20})
      table.flags[layer] = uint8_t(c.visible.count(layer) ? (table.flags[layer] | 0x0F) : (table.flags[layer] & ~0x04));
    // Taken after the case's own changes, so the comparison at the end sees those of the print
    // alone.
    const cLayerInfo before = table;
    cPassSpy spy(table);
    {
      // The block ends the context before the flags are compared, so its clean-up is part of what
      // is checked. The device is declared first and so outlives the context that uses it.
      cDisplayDevice device;
      cPrintContext context(board, EnsurePrintSetup(), &device);
      ASSERT_EQ(context.GetObject(), board->GetRootObject());
      ASSERT_TRUE(PrintObjectLayers(spy, context.GetObject(), false, 0, 1));
    }
    // The number of visible layers, 4, 3 or 2, names the case in a failure message.
    EXPECT_EQ(spy.PassesOf(17), c.padPasses) << c.visible.size();
    EXPECT_EQ(spy.PassesOf(18), c.viaPasses) << c.visible.size();
    EXPECT_EQ(spy.CountOf(1), c.topWires) << c.visible.size();
    EXPECT_EQ(spy.CountOf(16), c.bottomWires) << c.visible.size();
    EXPECT_EQ(spy.CountOf(20), 0);
    // The passes and the context leave the flags as they found them.
    EXPECT_EQ(std::memcmp(table.flags, before.flags, sizeof table.flags), 0);
  }
}

TEST_F(DrawingPrint, ThePrintContextPutsTheLayerTablesBack)
{
  oDrawing* board = Load(QStringLiteral("pads.brd"), PadBoard());
  oDrawing* schematic =
    Load(QStringLiteral("modules.sch"), ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/modules.sch")));
  // Only the layers of the printed kind of drawing are usable.
  const struct {
    oDrawing* drawing;
    std::set<int> usable, unusable;
  } cases[] = {
      {board, {1, 16, 20, 80, 120}, {88, 95, 99}},
      {schematic, {88, 95, 99, 120}, {1, 16, 80}},
  };
  cPrintSetup& setup = EnsurePrintSetup();
  // Solid printing sets the fill of the layers to 1 while the context is open, for layer 200 just
  // as for 20.
  setup.solid = true;
  for (const auto& c : cases) {
    cLayerInfo& table = c.drawing->GetSettings().GetLayerInfo();
    const cLayerInfo before = table;
    {
      cDisplayDevice device;
      cPrintContext context(c.drawing, setup, &device);
      ASSERT_NE(context.GetObject(), nullptr);
      for (int layer : c.usable)
        EXPECT_TRUE(table.flags[layer] & lfUsable) << layer;
      for (int layer : c.unusable)
        EXPECT_FALSE(table.flags[layer] & lfUsable) << layer;
      EXPECT_EQ(table.fill[20], 1);
      EXPECT_EQ(table.fill[200], 1);
      // A change made while the context is open must vanish as well. This shows that the whole
      // table is put back, not just the entries the context itself altered.
      table.colour[1] = 77;
    }
    EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0);
  }
}

TEST_F(DrawingPrint, SheetsModulesAndInstances)
{
  // Sheets of one drawing are counted here without modules, and the second drawing has one module,
  // AMP, placed twice as A1 and A2.
  QByteArray three = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/two_sheets.sch"));
  three.replace("</sheets>", "<sheet>\n<plain>\n<wire x1=\"0\" y1=\"0\" x2=\"20\" y2=\"0\" width=\"0.1524\" "
                             "layer=\"94\"/>\n</plain>\n</sheet>\n</sheets>");
  oDrawing* sheets = Load(QStringLiteral("three.sch"), three);
  oDrawing* modules =
    Load(QStringLiteral("modules.sch"), ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/modules.sch")));
  ASSERT_NE(sheets->GetSchematic(), nullptr);
  ASSERT_NE(modules->GetSchematic(), nullptr);
  oSheet* top = modules->GetSchematic()->GetSheet(1);
  oModule* amp = modules->GetSchematic()->GetModules().First()->ToModule();
  ASSERT_NE(amp, nullptr);
  oSheet* ampSheet = amp->GetSheet(1);
  const struct {
    const char* name;
    oDrawing* drawing;
    // The sheet being shown when the print starts. For a sheet of a module the range 1 to 1 counts
    // that module's sheets, not the schematic's.
    oAny* current;
    int first, last;
    bool all, hierarchy;
    cSheetID preview;
    QStringList captions;  // page by page
    QStringList status;    // the page texts, in order
  } cases[] = {
      {"range 2-3", sheets, sheets->GetSchematic()->GetSheet(1), 2, 3, false, false, {},
       {"(Sheet: 2/3)", "(Sheet: 3/3)"}, {"Sheet 2, page 1 of 1", "Sheet 3, page 1 of 1"}},
      {"all sheets", modules, top, 1, 999, true, false, {}, {"(Sheet: 1/1)", "(AMP: Sheet: 1/1)"},
       {"Sheet 1, page 1 of 1", "Sheet 1, page 1 of 1"}},
      {"all sheets with hierarchy", modules, top, 1, 999, true, true, {},
       {"(Sheet: 1/1)", "(AMP - A1: Sheet: 1/1)", "(AMP - A2: Sheet: 1/1)"}, {}},
      {"module sheet with hierarchy", modules, ampSheet, 1, 1, false, true, {},
       {"(AMP - A1: Sheet: 1/1)", "(AMP - A2: Sheet: 1/1)"}, {}},
      {"module sheet alone", modules, ampSheet, 1, 1, false, false, {}, {"(AMP: Sheet: 1/1)"}, {}},
      // The preview's sheet goes before the current one.
      {"preview sheet", modules, top, 1, 1, false, false, cSheetID(1, QStringLiteral("AMP")), {"(AMP: Sheet: 1/1)"}, {}},
  };
  for (const auto& c : cases) {
    // Set before the print and compared after it: the print may show other sheets on its way but
    // has to return to this one.
    c.drawing->SetCurrentObject(c.current);
    cPrintSetup& setup = EnsurePrintSetup();
    setup.firstSheet = c.first;
    setup.lastSheet = c.last;
    setup.allSheets = c.all;
    setup.hierarchy = c.hierarchy;
    setup.previewSheet = c.preview;
    setup.caption = true;
    const QString file = QStringLiteral("%1.pdf").arg(QString::fromLatin1(c.name).replace(' ', '_'));
    cStatusTexts status;
    ASSERT_TRUE(Print(c.drawing, file)) << c.name;
    // The preview's sheet has priority over the current one, so leaving it set would redirect
    // later prints of this setup.
    setup.previewSheet = cSheetID();
    EXPECT_EQ(ReadPdfInfo(Path(file)).pages, c.captions.size()) << c.name;
    for (int page = 1; page <= c.captions.size(); ++page) {
      const cProcessResult text =
        RunProcess("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), Path(file), "-"});
      // simplified() turns line breaks and runs of blanks into single blanks, since pdftotext may
      // split a caption at any gap.
      EXPECT_TRUE(QString::fromUtf8(text.standardOutput).simplified().contains(c.captions[page - 1]))
        << c.name << " page " << page << ": " << text.standardOutput.toStdString();
    }
    // The page texts are picked out by " of "; the opening and closing texts do not contain it.
    const QStringList pageTexts = status.texts.filter(QStringLiteral(" of "));
    // An empty list means that the texts of this case are not compared, not that none may appear.
    if (!c.status.isEmpty()) {
      EXPECT_EQ(pageTexts, c.status) << c.name;
    }
    // value() gives an empty text for an index outside the list, so a print without any status
    // text fails the comparison instead of stopping the program.
    EXPECT_EQ(status.texts.value(0), QStringLiteral("...")) << c.name;
    EXPECT_EQ(status.texts.value(status.texts.size() - 1), QStringLiteral("done")) << c.name;
    // The temporary module objects are gone: the drawing shows what it showed.
    EXPECT_EQ(c.drawing->GetCurrentObject(), c.current) << c.name;
  }
}

// The print goes to a file beside the target, named after it with the process number added, and is
// moved over the target at the end. The target thus holds either the old content or the complete
// new one.
TEST_F(DrawingPrint, TheTargetIsReplacedOnlyByAFinishedPrint)
{
  oDrawing* board = Load(QStringLiteral("board.brd"), BoardText(100, 50));
  const QString target = Path("OUT.PDF");
  const QString temporary = target + '.' + QString::number(QCoreApplication::applicationPid());
  ASSERT_TRUE(WriteFileBytes(target, "old"));
  // Removing the old file first would leave no file at all if the move then failed.
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_DELETE | IN_MOVED_TO), 0);
  QStringList seen;
  // Starts as true, so a hook that never ran is noticed as well as a second print that was let
  // through.
  bool inner = true;
  // The hook is called from within the running print, when the page is announced. That is the one
  // chance to see the target still old, the temporary file present and a nested print refused.
  const cStatusTextHook previous = SetStatusTextHook([&](const QString& text) {
    if (!text.startsWith(QLatin1String("Page 1")))
      return;
    seen << QString::fromLatin1(ReadFileBytes(target)) << (QFile::exists(temporary) ? "temporary" : "none");
    inner = PrintDrawing(board);
  });
  const bool printed = Print(board, QStringLiteral("OUT.PDF"));
  // The hook refers to local variables, so it has to be gone before they are; the later prints
  // must not call it either.
  SetStatusTextHook(previous);
  EXPECT_TRUE(printed);
  EXPECT_EQ(seen, (QStringList{"old", "temporary"}));
  EXPECT_FALSE(inner) << "a print during a print";
  EXPECT_EQ(ReadPdfInfo(target).pages, 1);
  EXPECT_FALSE(QFile::exists(temporary));
  QStringList events;
  char buffer[4096];
  // One read can return several events. Each is a header followed by len bytes of name with its
  // padding, so the step to the next is the sum of both.
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
    for (char* p = buffer; p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      events << QStringLiteral("%1 %2").arg(event->mask & IN_DELETE ? "deleted" : "moved").arg(event->name);
      p += sizeof(inotify_event) + event->len;
    }
  close(watch);
  // A move over an existing file is reported once, under the new name. A deletion of the old
  // target or of the temporary file would add a second entry.
  EXPECT_EQ(events, QStringList{QStringLiteral("moved OUT.PDF")});
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
}

// Three failures at different places: the file cannot be created, it cannot be moved onto the
// target, or there is no area to print on. All give the same single message and the same last
// status text.
TEST_F(DrawingPrint, AFailedPrintLeavesTheTargetAndNoTemporaryFile)
{
  oDrawing* board = Load(QStringLiteral("board.brd"), BoardText(100, 50));
  const struct {
    const char* name;
    const char* file;
    bool folderTarget;
    int borderLeft;
  } cases[] = {
      {"missing folder", "missing/out.pdf", false, 0},
      {"target is a folder", "taken.pdf", true, 0},
      {"borders leave no room", "room.pdf", false, 300 * 320000},
  };
  for (const auto& c : cases) {
    answers.Clear();
    const QString target = Path(QLatin1String(c.file));
    if (c.folderTarget) {
      ASSERT_TRUE(QDir(folder.path()).mkpath(target));
      // The folder is given content so that a print removing or replacing it would be noticed.
      ASSERT_TRUE(WriteFileBytes(target + "/inside", "kept"));
    }
    EnsurePrintSetup().borderLeft = c.borderLeft;
    cStatusTexts status;
    EXPECT_FALSE(Print(board, QLatin1String(c.file))) << c.name;
    // Put back at once, or the following print would fail for this reason instead of its own.
    EnsurePrintSetup().borderLeft = 0;
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Can't write output file '%1'").arg(QDir::toNativeSeparators(target))})
      << c.name;
    EXPECT_EQ(status.texts.value(status.texts.size() - 1), QStringLiteral("canceled")) << c.name;
    // The target's folder was made by the test and is expected; a temporary file beside it, or a
    // newly made "missing" folder, is not.
    EXPECT_EQ(Leftovers(), c.folderTarget ? QStringList{QLatin1String(c.file)} : QStringList()) << c.name;
    if (c.folderTarget) {
      EXPECT_EQ(ReadFileBytes(target + "/inside"), QByteArray("kept"));
      QDir(target).removeRecursively();
    }
  }
  // Nothing to print at all.
  cStatusTexts status;
  // A null drawing is refused in the ordinary way, with false and the closing status text, and not
  // by a crash.
  EXPECT_FALSE(PrintDrawing(nullptr));
  EXPECT_EQ(status.texts.value(status.texts.size() - 1), QStringLiteral("canceled"));
}

// No file and no printer: an empty printer name leaves the setup without one, whatever
// this machine has. Nothing is printed, and the status line and standard error say why.
TEST_F(DrawingPrint, WithoutAPrinterTheStatusLineAndStandardErrorSayWhy)
{
  oDrawing* board = Load(QStringLiteral("board.brd"), BoardText(100, 50));
  cPrintSetup& setup = EnsurePrintSetup();
  setup.setOutputFileName(QString());
  setup.setPrinterName(QString());
  const QString reason = QStringLiteral("Not printed: no printer is available");
  cStatusTexts status;
  // Captures what is written from here on, so it is created before the print.
  cStderrCapture errors;
  EXPECT_FALSE(PrintDrawing(board));
  const QString said = QString::fromLocal8Bit(errors.Text());
  EXPECT_EQ(status.texts.value(status.texts.size() - 1), reason) << status.texts.join('|').toStdString();
  EXPECT_TRUE(said.contains(reason)) << said.toStdString();
  // No message box appears: the status line and standard error are the only places that give the
  // reason.
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
  EXPECT_EQ(Leftovers(), QStringList());
  // The setup is left as it was, not held by a print that never began: a file to print
  // into needs no printer.
  EXPECT_TRUE(Print(board, QStringLiteral("file.pdf"))) << answers.Texts().join('\n').toStdString();
  EXPECT_EQ(ReadPdfInfo(Path("file.pdf")).pages, 1);
}

TEST_F(DrawingPrint, AStopAtTheSecondPageWritesNothing)
{
  // Other windows left open could take part in what follows, so the test starts and ends without
  // them.
  CloseEditorWindowsAndPanel();
  FileDialogContextHandler contexts;
  ASSERT_TRUE(WriteFileBytes(Path("board.brd"), BoardText(100, 50)));
  cEditorWindow* window = OpenFileEditorWindow(Path("board.brd"));
  ASSERT_NE(window, nullptr);
  cStatusTexts status;
  // The new hook takes the place of the one before it, so it adds the texts to the list itself.
  // Cancelling at this text stops the print after one page is done, when a partly written file
  // exists.
  const cStatusTextHook previous = SetStatusTextHook([&](const QString& text) {
    status.texts << text;
    if (text.startsWith(QLatin1String("Page 2 of 2")))
      window->slotCancelCommand();
  });
  // Scale 3 makes the 100 mm board 300 mm wide, so it needs two sheets and there is a second page
  // to stop at.
  TypeCommandLine(window, QStringLiteral("PRINT 3 FILE stop.pdf;"));
  SetStatusTextHook(previous);
  // Without this text the cancellation would never have been triggered, and a missing file would
  // prove nothing.
  EXPECT_TRUE(status.texts.contains(QStringLiteral("Page 2 of 2"))) << status.texts.join('|').toStdString();
  EXPECT_TRUE(status.texts.contains(QStringLiteral("canceled"))) << status.texts.join('|').toStdString();
  EXPECT_FALSE(QFile::exists(Path("stop.pdf")));
  EXPECT_EQ(Leftovers(), QStringList());
  // A stopped print reports the same message as one that could not be written.
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("Can't write output file '%1'").arg(QDir::toNativeSeparators(Path("stop.pdf")))});
  CloseEditorWindowsAndPanel();
}

TEST_F(DrawingPrint, FromTheCommandLineInLandscape)
{
  ASSERT_TRUE(WriteFileBytes(Path("board.brd"), BoardText(100, 50)));
  cProcessOptions options;
  // The command gives the PDF a relative name, which leads into the test's folder through the
  // working directory.
  options.workingDirectory = folder.path();
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  // Run as a separate process, with QUIT as the last command so that it ends by itself and gives
  // an exit code.
  const cProcessResult run =
    RunKelvo({QStringLiteral("-C"), QStringLiteral("PRINT FILE out.pdf LANDSCAPE; QUIT"), Path("board.brd")}, options);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const PrintFixture::tPdfInfo info = ReadPdfInfo(Path("out.pdf"));
  EXPECT_EQ(info.pages, 1);
  // LANDSCAPE turns the paper, so width and height change places here, unlike with the setup's
  // rotate.
  EXPECT_EQ(info.size, QStringLiteral("842 x 595 pts (A4)"));
  const QVector<QImage> pages = RenderPdfPages(Path("out.pdf"));
  ASSERT_EQ(pages.size(), 1);
  EXPECT_GT(pages[0].width(), pages[0].height());
  EXPECT_FALSE(InkedBox(pages[0]).isEmpty());
  // The board's file name can only come from the caption, so the caption is printed without being
  // asked for in the command.
  EXPECT_TRUE(PrintFixture::PdfText(Path("out.pdf")).contains(QStringLiteral("board.brd")));
  EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("out.pdf")});
}

// The prefix keeps it out of normal runs; it needs --gtest_also_run_disabled_tests. It measures
// how long the PDF print takes against drawing the same board into an image.
TEST_F(DrawingPrint, DISABLED_BenchmarkSeededBoard)
{
  oDrawing* board = Load(QStringLiteral("seeded.brd"), MakeSeededBoardText(7, 2000, 4).toUtf8());
  cPrintSetup& setup = EnsurePrintSetup();
  setup.caption = false;
  const cBox box = board->GetRootObject()->GetBoundingBox();
  // About 4000 pixels across at the PDF's 1200 dpi.
  setup.scale = 4000.0 / 1200 * 8128000 / (double(box.right) - box.left);
  std::unique_ptr<QPrinter> pdf(CreatePdfPrinter(setup));
  cPageLayout layout;
  ComputePageLayout(layout, board->GetRootObject(), setup, pdf.get(), QString());
  QElapsedTimer timer;
  timer.start();
  ASSERT_TRUE(Print(board, QStringLiteral("seeded.pdf")));
  // restart() returns the time so far and begins again, so the rendering is measured on its own.
  const qint64 printed = timer.restart();
  // The image has the pixel size of the print's layout, which makes the two times comparable.
  const cImage image = RenderObjectImage(board->GetRootObject(), layout.printWidth, layout.printHeight, false, false,
                                         false, false, 1, false, cLayerSet(), 0, 0, 0, 0, false);
  const qint64 rendered = timer.elapsed();
  ASSERT_FALSE(image.isNull());
  // Rendering may take less than a millisecond and then measures 0; the ratio is given as 0 in
  // that case rather than divided by it.
  std::printf("print to PDF %lld ms, image of %d x %d pixels %lld ms, ratio %.2f\n", printed, layout.printWidth,
              layout.printHeight, rendered, rendered ? double(printed) / rendered : 0.0);
}
