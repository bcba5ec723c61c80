/*
 * Checks the colour tables behind the display, the swatches and fill patterns drawn from them,
 * their storage in the settings, and the docking of document panels. The tables are global: three
 * palettes of 128 entries, where loading or recomputing fills entries 64 to 127 with the highlight
 * colours of entries 0 to 63. Those highlights also depend on the global option variables. Tests
 * that change either begin with a tPaletteScope, which puts both back at the end, and stored
 * colours take effect only once LoadPalettes is called.
 */
#include "Document/DesignDocument.h"
#include "Document/DocumentView.h"
#include "editor/basewindow.h"
#include "editor/documentpanels.h"
#include "editor/palettes.h"
#include "kelvorc.h"
#include "optionvariables.h"
#include "scoped_setting.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QMainWindow>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace PaletteTest {

// Whether the pixel of a pattern bitmap is set.
bool IsSet(const QImage& pattern, int x, int y)
{
  // A set pixel of a bitmap is black once converted to an image, so dark means set.
  return qGray(pattern.pixel(x, y)) < 128;
}

} // namespace PaletteTest

TEST(LayerSwatch, BackgroundOutlineAndPatternOnEachPalette)
{
  using PaletteTest::IsSet;
  // The outermost ring of pixels shows the colour in each case; these values describe only what
  // lies inside it.
  enum Cover { All, Outline, Pattern };
  struct Case {
    int palette;
    int colour;
    int fill;
    Cover cover;  // which pixels inside the outline show the colour
  } cases[] = {
    {1, 4, 1, All},        // solid
    {1, 4, 0, Outline},    // no fill: the background inside the outline
    {0, 2, 3, Pattern},    // the pattern's set pixels, bit 0 leftmost
    {2, 7, 9, Pattern},
    {1, 200, 1, All},      // outside the palette: black
  };
  const int size = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.palette << "/" << c.colour << "/" << c.fill);
    const QImage image = MakeLayerSwatch(size, c.colour, c.fill, c.palette).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    // The swatch is expected to be opaque, while a palette entry may carry a lower alpha that
    // would make the comparison fail.
    QColor colour = PaletteColor(c.palette, c.colour, false);
    colour.setAlpha(255);
    const QColor background = PaletteColor(c.palette, 0, false);
    const QImage pattern = MakeFillPattern(c.fill, false, 1).toImage();
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
        bool coloured = edge || c.cover == All;
        // The 8 by 8 pattern repeats across the 16 pixel swatch. For pattern 3, row 3 is 0x10 with
        // its set bit at x = 4, so the swatch shows the colour at both (4,3) and (12,3).
        if (!edge && c.cover == Pattern)
          coloured = IsSet(pattern, x % 8, y % 8);
        ASSERT_EQ(image.pixelColor(x, y), coloured ? colour : background) << x << "," << y;
      }
  }
}

TEST(Palettes, FillPatternsInBothBitOrdersAndScaled)
{
  using PaletteTest::IsSet;
  // Pattern 3, one byte per row from the top.
  const uchar rows[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  struct Case {
    int index;
    bool msbFirst;
    int scale;
  } cases[] = {{3, false, 1}, {3, true, 1}, {3, false, 8}, {16, false, 1}, {16, true, 1}, {0, false, 1}, {1, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << (c.msbFirst ? " msb" : " lsb") << " x" << c.scale);
    const QImage pattern = MakeFillPattern(c.index, c.msbFirst, c.scale).toImage();
    ASSERT_EQ(pattern.size(), QSize(8 * c.scale, 8 * c.scale));
    for (int y = 0; y < pattern.height(); ++y)
      for (int x = 0; x < pattern.width(); ++x) {
        // Each pattern pixel becomes a square block of the scale's size. At scale 8 the image is
        // 64 pixels wide, and x from 56 to 63 all belong to pattern column 7.
        const int bx = x / c.scale, by = y / c.scale;
        // Pattern 1 is set everywhere. Patterns 0 and 16 keep this false and must come out empty
        // in whichever bit order they are made.
        bool set = c.index == 1;
        // The bit order decides from which side a row is read: 0x80 in the top row sets x = 7 with
        // the lowest bit first, and x = 0 with the highest bit first.
        if (c.index == 3)
          set = (rows[by] >> (c.msbFirst ? 7 - bx : bx)) & 1;
        ASSERT_EQ(IsSet(pattern, x, y), set) << x << "," << y;
      }
  }
  // The two bit orders of pattern 3 are the two diagonals.
  EXPECT_TRUE(IsSet(MakeFillPattern(3, false, 1).toImage(), 7, 0));
  EXPECT_TRUE(IsSet(MakeFillPattern(3, true, 1).toImage(), 0, 0));
}

TEST(DocumentPanels, WindowKindAndDocking)
{
  struct Case {
    int kind;
  } cases[] = {{wkBoard}, {wkLibrary}, {wkSchematic}};
  for (const Case& c : cases) {
    // The document outlives the window: the panel leaves the document's view list when
    // the window deletes it.
    DesignDocument document;
    cBaseWindow window(c.kind, QIcon(), 0);
    EXPECT_EQ(GetWindowKind(&window), c.kind);
    // Created without a parent. AddDocumentPanel hands it to the window, which then owns and
    // deletes it, and from which it takes its window kind.
    auto* panel = new DocumentPanelView(QStringLiteral("Sheets"), &document, nullptr);
    AddDocumentPanel(&window, panel, Qt::RightDockWidgetArea);
    EXPECT_EQ(panel->parent(), &window);
    EXPECT_EQ(panel->GetWindowKind(), c.kind);
    EXPECT_EQ(window.dockWidgetArea(panel), Qt::RightDockWidgetArea);
    EXPECT_EQ(panel->objectName(), QStringLiteral("Sheets")) << "the name of its saved state";
  }
  QMainWindow other;
  // A main window of another class and a null pointer both give -1 instead of a kind.
  EXPECT_EQ(GetWindowKind(&other), -1);
  EXPECT_EQ(GetWindowKind(nullptr), -1);
  AddDocumentPanel(&other, nullptr, Qt::LeftDockWidgetArea);  // nothing to dock
  EXPECT_TRUE(other.findChildren<QDockWidget*>().isEmpty());
}

namespace PaletteTest {

// Palette settings and tables of one test, put back afterwards.
class tPaletteScope
{
public:
  // Copies the tables and options before the test body can change them, so the scope has to be the
  // first thing a test creates.
  tPaletteScope() : options(OptionVariables) { std::memcpy(saved, DisplayPalettes, sizeof saved); }
  // The tables come back from the copy rather than by loading, so it does not matter that the
  // stored settings are released only after this body, when the members are destroyed.
  ~tPaletteScope()
  {
    std::memcpy(DisplayPalettes, saved, sizeof saved);
    OptionVariables = options;
  }
  // Entries 0 to 63 of the palette stored as these texts.
  void Store(int palette, const std::function<QString(int entry)>& text)
  {
    // Writes keys such as Palette.2.5. Only the lower half is stored, because the upper half is
    // derived from it on loading.
    for (int entry = 0; entry < 64; ++entry)
      settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Palette.%1.%2").arg(palette).arg(entry),
                                                          text(entry)));
  }

private:
  // Both copies use the size of this array, so it has to keep the same dimensions as
  // DisplayPalettes.
  QRgb saved[3][128];
  cOptionVariables options;
  std::vector<std::unique_ptr<cScopedSetting>> settings;
};

} // namespace PaletteTest

TEST(Palettes, LoadingGivesOldColoursTheirTransparency)
{
  PaletteTest::tPaletteScope scope;
  // Written before colours had alpha: six digits everywhere.
  scope.Store(2, [](int entry) { return QStringLiteral("0x%1").arg(0x102030 + entry, 6, 16, QLatin1Char('0')); });
  // One eight-digit value keeps every stored alpha of its palette.
  scope.Store(0, [](int entry) { return entry == 5 ? QStringLiteral("0x80112233") : QStringLiteral("0x445566"); });
  // The white palette's background stays white whatever is stored.
  scope.Store(1, [](int entry) { return entry == 0 ? QStringLiteral("0xFF000000") : QString(); });
  // With six digits throughout, palette 2 gets an alpha by entry: FF for 0, B4 for 1 and 64 for
  // 50. In palette 0 the eight digits of entry 5 turn this off, so the six-digit entry 6 is taken
  // literally and ends with alpha 0.
  LoadPalettes();
  EXPECT_EQ(DisplayPalettes[2][0], 0xFF102030u);
  EXPECT_EQ(DisplayPalettes[2][1], 0xB4102031u);
  EXPECT_EQ(DisplayPalettes[2][50], 0x64102062u);
  EXPECT_EQ(DisplayPalettes[0][5], 0x80112233u);
  EXPECT_EQ(DisplayPalettes[0][6], 0x00445566u);
  EXPECT_EQ(DisplayPalettes[0][0], 0xFF445566u) << "the background is always opaque";
  EXPECT_EQ(DisplayPalettes[1][0], 0xFFFFFFFFu);
  // Checks the link between the halves after the alpha has been settled: the highlight must come
  // from the final colour, not from the stored text.
  for (int palette = 0; palette < 3; ++palette)
    for (int entry = 0; entry < 64; ++entry)
      ASSERT_EQ(DisplayPalettes[palette][entry + 64], HighlightColor(DisplayPalettes[palette][entry]))
        << palette << "/" << entry;
}

TEST(Palettes, HighlightColoursFollowTheHighlightOptions)
{
  PaletteTest::tPaletteScope scope;
  // Pure red has hue 0, which makes a turn of the hue easy to read off. The grey has equal
  // channels and therefore no hue to turn.
  const QRgb red = 0xCC600000u;
  const QRgb grey = 0xCC808080u;
  OptionVariables.highContrast = false;
  OptionVariables.highlightValue = 128;
  const QColor normal = QColor::fromRgba(HighlightColor(red));
  EXPECT_NEAR(normal.hsvHue(), 10, 1) << "turned by 10 degrees";
  EXPECT_EQ(normal.alpha(), 255);
  EXPECT_EQ(HighlightColor(grey), grey) << "greyish colours stay";
  OptionVariables.highlightValue = 200;
  EXPECT_GT(QColor::fromRgba(HighlightColor(red)).value(), normal.value()) << "lighter";

  OptionVariables.highContrast = true;
  OptionVariables.hueValue = -175;
  const QColor contrast = QColor::fromRgba(HighlightColor(red));
  EXPECT_NEAR(contrast.hsvHue(), 185, 1) << "0 - 175 brought into 0..360";
  // Full brightness is expected although the red itself has a value of only 0x60.
  EXPECT_EQ(contrast.value(), 255);
  EXPECT_EQ(HighlightColor(grey), grey);

  // Cleared first so that the last check proves RecomputeHighlightColours sets the flag. Entry 9
  // has its highlight at 9 + 64 = 73.
  ClearPalettesSaved();
  DisplayPalettes[2][9] = red;
  RecomputeHighlightColours();
  EXPECT_EQ(DisplayPalettes[2][73], HighlightColor(red));
  EXPECT_TRUE(ArePalettesSaved());
}

TEST(Palettes, ColoursWithHighlightAndInMonochrome)
{
  PaletteTest::tPaletteScope scope;
  OptionVariables.highlightValue = 128;
  struct Case {
    int palette, index;
    bool highlight;
    int entry;  // the table entry seen
  } cases[] = {
    {0, 5, false, 5}, {1, 5, true, 69}, {2, 0, true, 64}, {1, 63, true, 127}, {1, 69, false, 69},
  };
  // Highlighting adds 64 to the index, so 5 reads entry 69 and 63 reads the last one, 127. An
  // index already in the upper half is used as it is when no highlight is asked for.
  for (const Case& c : cases)
    EXPECT_EQ(PaletteColor(c.palette, c.index, c.highlight), QColor::fromRgba(DisplayPalettes[c.palette][c.entry]))
      << c.palette << "/" << c.index << (c.highlight ? " highlighted" : "");
  EXPECT_EQ(PaletteColor(3, 1, false), QColor(Qt::black)) << "no such palette";
  EXPECT_EQ(PaletteColor(1, 128, false), QColor(Qt::black)) << "no such entry";

  // A highlight value of 0 never uses the highlight half.
  OptionVariables.highlightValue = 0;
  // The index must now be used without the 64 added, even though a highlight is requested.
  for (int palette = 0; palette < 3; ++palette)
    for (int index : {0, 1, 17, 63})
      EXPECT_EQ(PaletteColor(palette, index, true), QColor::fromRgba(DisplayPalettes[palette][index])) << index;

  // Monochrome output: the background and one ink, on white or black.
  OptionVariables.highlightValue = 128;
  struct Mono {
    int palette, index;
    QColor seen;
  } mono[] = {
    {0, 0, Qt::black}, {0, 4, Qt::white}, {0, 63, Qt::white},
    {1, 0, Qt::white}, {1, 4, Qt::black}, {2, 0, Qt::white}, {2, 9, Qt::black},
  };
  // Each row runs with and without highlight, which must make no difference in monochrome.
  // PaletteColorFor takes the index before the palette, the reverse of PaletteColor.
  for (const Mono& m : mono)
    for (bool highlight : {false, true})
      EXPECT_EQ(PaletteColorFor(m.index, m.palette, true, highlight), m.seen) << m.palette << "/" << m.index;
  EXPECT_EQ(PaletteColorFor(4, 1, false, true), PaletteColor(1, 4, true)) << "in colour, the palette's";
}

TEST(Palettes, SavingWritesEveryEntryOfTheThreePalettes)
{
  PaletteTest::tPaletteScope scope;
  const QString prefix = QStringLiteral("Palette.");
  // Whatever the store held is put back afterwards.
  std::vector<std::pair<QString, QString>> before;
  // GetList returns the names without the prefix, so it is added again to read each value and to
  // restore it later.
  for (const QString& rest : KelvoRc.GetList(prefix))
    before.emplace_back(prefix + rest, KelvoRc.GetString(prefix + rest));
  // Starting from an empty group makes the count of 3 * 128 = 384 measure only what SavePalettes
  // wrote.
  KelvoRc.RemoveWithPrefix(prefix);
  ClearPalettesSaved();
  // An alpha of 0 leaves no leading digits, which is the case where the text shrinks to six.
  DisplayPalettes[2][77] = 0x00123456u;
  SavePalettes();
  const QStringList saved = KelvoRc.GetList(prefix);
  EXPECT_EQ(saved.size(), 3 * 128);
  EXPECT_TRUE(ArePalettesSaved());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Palette.2.77")), QStringLiteral("0x123456")) << "at least six digits";
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Palette.0.127")),
            QString::asprintf("0x%06X", unsigned(DisplayPalettes[0][127])));
  // Only the first 64 entries of each palette are read back.
  DisplayPalettes[2][77] = 0;
  // The store still holds 0x123456 for entry 77, but loading must ignore it and derive the entry
  // from 77 - 64 = 13.
  LoadPalettes();
  EXPECT_EQ(DisplayPalettes[2][77], HighlightColor(DisplayPalettes[2][13]));
  // Removing everything first also drops keys that did not exist before the test. The checks above
  // do not end the test when they fail, so this restoring is still reached.
  KelvoRc.RemoveWithPrefix(prefix);
  for (const auto& entry : before)
    KelvoRc.Set(entry.first, entry.second);
}
