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
  struct Case {
    int colour;
    int fill;
    QColor corner;    // pixel (0, 0)
    QColor neighbour; // pixel (1, 0)
  } cases[] = {
    {4, 1, palette[4], palette[4]},          // solid
    {4, 0, background, background},          // no fill: only the background
    {2, 3, palette[2], background},          // vertical lines leave gaps across
    {99, 1, QColor(Qt::black), QColor(Qt::black)},  // outside the palette
  };
  for (const Case& c : cases) {
    const QImage image = MakeLayerSwatch(16, c.colour, c.fill, palette).toImage();
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(QColor(image.pixel(0, 0)), c.corner) << c.colour << "/" << c.fill;
    EXPECT_EQ(QColor(image.pixel(1, 0)), c.neighbour) << c.colour << "/" << c.fill;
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
