#include "Document/DesignDocument.h"
#include "Document/DocumentView.h"
#include "editor/basewindow.h"
#include "editor/documentpanels.h"
#include "editor/palettes.h"

#include <QImage>
#include <QMainWindow>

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
