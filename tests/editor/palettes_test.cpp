#include "Document/DesignDocument.h"
#include "Document/DocumentView.h"
#include "editor/basewindow.h"
#include "editor/documentpanels.h"
#include "editor/palettes.h"
#include "optionvariables.h"
#include "scoped_setting.h"

#include <QImage>
#include <QMainWindow>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

TEST(LayerSwatch, ColourAndFillOnTheBackground)
{
  const cPalette& palette = GetDefaultPalette();
  const QColor background = palette.front();
  enum Cover { All, None, Some };
  struct Case {
    int colour;
    int fill;
    QColor colourSeen;
    Cover cover;  // how much of the square shows the colour
  } cases[] = {
    {4, 1, palette[4], All},                // solid
    {4, 0, palette[4], None},               // no fill: only the background
    {2, 3, palette[2], Some},               // lines leave the background between them
    {99, 1, QColor(Qt::black), All},        // outside the palette
  };
  for (const Case& c : cases) {
    const QImage image = MakeLayerSwatch(16, c.colour, c.fill, palette).toImage();
    ASSERT_EQ(image.size(), QSize(16, 16));
    int coloured = 0, other = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QColor pixel(image.pixel(x, y));
        if (pixel == c.colourSeen)
          ++coloured;
        else if (pixel == background)
          ++other;
      }
    EXPECT_EQ(coloured + other, 256) << "nothing but colour and background";
    EXPECT_EQ(coloured == 256, c.cover == All) << c.colour << "/" << c.fill;
    EXPECT_EQ(coloured == 0, c.cover == None) << c.colour << "/" << c.fill;
  }
  EXPECT_EQ(MakeLayerSwatch(9, 1, 1, palette).size(), QSize(9, 9));
}

TEST(DocumentPanels, WindowKindAndDocking)
{
  struct Case {
    int kind;
  } cases[] = {{wkBoard}, {wkLibrary}, {wkSchematic}};
  for (const Case& c : cases) {
    cBaseWindow window(c.kind, QIcon(), 0);
    EXPECT_EQ(GetWindowKind(&window), c.kind);
    DesignDocument document;
    auto* panel = new DocumentPanelView(QStringLiteral("Sheets"), &document, nullptr);
    AddDocumentPanel(&window, panel, Qt::RightDockWidgetArea);
    EXPECT_EQ(panel->parent(), &window);
    EXPECT_EQ(panel->GetWindowKind(), c.kind);
    EXPECT_EQ(window.dockWidgetArea(panel), Qt::RightDockWidgetArea);
    EXPECT_EQ(panel->objectName(), QStringLiteral("Sheets")) << "the name of its saved state";
  }
  QMainWindow other;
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
  tPaletteScope() : options(OptionVariables) { std::memcpy(saved, DisplayPalettes, sizeof saved); }
  ~tPaletteScope()
  {
    std::memcpy(DisplayPalettes, saved, sizeof saved);
    OptionVariables = options;
  }
  // Entries 0 to 63 of the palette stored as these texts.
  void Store(int palette, const std::function<QString(int entry)>& text)
  {
    for (int entry = 0; entry < 64; ++entry)
      settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Palette.%1.%2").arg(palette).arg(entry),
                                                          text(entry)));
  }

private:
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
  LoadPalettes();
  EXPECT_EQ(DisplayPalettes[2][0], 0xFF102030u);
  EXPECT_EQ(DisplayPalettes[2][1], 0xB4102031u);
  EXPECT_EQ(DisplayPalettes[2][50], 0x64102062u);
  EXPECT_EQ(DisplayPalettes[0][5], 0x80112233u);
  EXPECT_EQ(DisplayPalettes[0][6], 0x00445566u);
  EXPECT_EQ(DisplayPalettes[0][0], 0xFF445566u) << "the background is always opaque";
  EXPECT_EQ(DisplayPalettes[1][0], 0xFFFFFFFFu);
  for (int palette = 0; palette < 3; ++palette)
    for (int entry = 0; entry < 64; ++entry)
      ASSERT_EQ(DisplayPalettes[palette][entry + 64], HighlightColor(DisplayPalettes[palette][entry]))
        << palette << "/" << entry;
}

TEST(Palettes, HighlightColoursFollowTheHighlightOptions)
{
  PaletteTest::tPaletteScope scope;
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
  EXPECT_EQ(contrast.value(), 255);
  EXPECT_EQ(HighlightColor(grey), grey);

  ClearPalettesSaved();
  DisplayPalettes[2][9] = red;
  RecomputeHighlightColours();
  EXPECT_EQ(DisplayPalettes[2][73], HighlightColor(red));
  EXPECT_TRUE(ArePalettesSaved());
}
