/*
 * Drives the two preview widgets, one that paints a library object and one that shows a picture
 * fetched by address, and judges them by what they display: the brush texture of their background,
 * grabbed pixels, or the text and pixmap of a label. The object tests load a drawing first and
 * look packages up in it; these are plain pointers into the library, which therefore has to
 * outlive its use by the viewers. The thumbnail tests start a request against a test server and
 * run the event loop until a condition holds. The download manager is one shared instance, so they
 * ask it by address whether a transfer is still running.
 */
#include "editor/objectviewer.h"
#include "model/drawfile.h"
#include "model/layerset.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "operations/async/assetthumbnailmanager.h"
#include "application_sheet.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "layer_colours.h"
#include "screenshot.h"
#include "thumbnail_server.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLayoutItem>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QVBoxLayout>

#include <memory>

namespace ObjectViewerTest {

// A failed load is recorded here with the loader's report but does not stop the test, so the
// result can be null and each caller asserts it before use. The caller owns the drawing.
std::unique_ptr<oDrawing> LoadLibrary()
{
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(
      QStringLiteral("design.lbr"),
      QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.lbr"))), &report));
  EXPECT_TRUE(drawing) << qPrintable(report);
  return drawing;
}

// Names the Active colour group outright, because a brush looked up without a group follows the
// widget's current state and would differ for a disabled or inactive one.
QBrush Background(const QWidget& widget)
{
  return widget.palette().brush(QPalette::Active, widget.backgroundRole());
}

TEST(ObjectViewer, ItsPictureIsTheBackground)
{
  auto library = LoadLibrary();
  ASSERT_TRUE(library);
  oPackage* package = library->GetLibrary()->FindPackage(QStringLiteral("R0805"));
  ASSERT_TRUE(package);
  // The last two arguments fix the picture at 160 by 120, which is the texture size expected
  // below, while the size hint stays at 200 by 200.
  cObjectViewer viewer(nullptr, false, 160, 120);
  EXPECT_EQ(viewer.objectName(), QStringLiteral("ObjectViewer"));
  EXPECT_EQ(viewer.sizeHint(), QSize(200, 200));
  EXPECT_TRUE(viewer.autoFillBackground());
  const struct {
    const char* what;
    oAny* object;
    bool picture;
  } cases[] = {{"package", package, true}, {"nothing", nullptr, false}};
  // The order matters: the null object comes second, so it also proves that the package's picture
  // is taken away again and the half-transparent white returns.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    viewer.SetObject(c.object);
    const QBrush brush = Background(viewer);
    if (c.picture) {
      ASSERT_FALSE(brush.texture().isNull());
      EXPECT_EQ(brush.texture().size(), QSize(160, 120));
      const QImage image = brush.texture().toImage();
      EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white)) << "the white palette";
    } else {
      EXPECT_TRUE(brush.texture().isNull());
      EXPECT_EQ(brush.color(), QColor(255, 255, 255, 128));
    }
  }
}

TEST(ObjectViewer, UnderTheProgramsStyleSheetItShowsItsPicture)
{
  tApplicationSheet sheet;
  auto library = LoadLibrary();
  ASSERT_TRUE(library);
  oPackage* package = library->GetLibrary()->FindPackage(QStringLiteral("R0805"));
  ASSERT_TRUE(package);
  const QColor smd = BlendedLayerColour(1, library.get(), 1);
  const QColor sheetGrey(0xEE, 0xEE, 0xEE);
  // The pixel counts below tell pads from the sheet's background by colour alone, so they would
  // mean nothing if the two colours were close.
  ASSERT_FALSE(NearColour(smd, sheetGrey));
  const struct {
    const char* what;
    int width, height;
  } cases[] = {{"fixed size", 160, 120}, {"in a layout", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    // Adding the viewer to the host's layout makes the host its parent, so the host deletes both
    // at the end of each round. A width and height of 0 leave the size to the layout.
    auto* viewer = new cObjectViewer(nullptr, false, c.width, c.height);
    layout->addWidget(viewer);
    host.resize(220, 180);
    host.show();
    // Lets the layout and the style sheet settle before the object is set, so the free viewer
    // already has its real size.
    QCoreApplication::processEvents();
    viewer->SetObject(package);
    // Grabbing paints the widget as the style sheet would have it. Reading the palette's brush is
    // not enough here, since a sheet can paint its own background over it.
    const QImage picture = viewer->grab().toImage();
    SaveScreenshot(viewer, QStringLiteral("object_viewer_style_sheet_%1").arg(c.width));
    // Both pads of 1.3 by 1.5 mm fill a good part of the picture.
    EXPECT_GT(CountNearColour(picture, picture.rect(), smd), picture.width() * picture.height() / 20) << smd.name().toStdString();
    // The white of the picture, not the sheet's grey, around them.
    const QRect inside = viewer->contentsRect().adjusted(2, 2, -2, -2);
    // More than half of the inner area must be white and less than a hundredth grey. The inset of
    // two pixels on each side keeps the widget's edge out of both counts.
    EXPECT_GT(CountNearColour(picture, inside, Qt::white), inside.width() * inside.height() / 2);
    EXPECT_LT(CountNearColour(picture, inside, sheetGrey), inside.width() * inside.height() / 100);
  }
}

TEST(ObjectViewer, FixedSizePaintsOnceOthersAtEveryResize)
{
  auto library = LoadLibrary();
  ASSERT_TRUE(library);
  oPackage* package = library->GetLibrary()->FindPackage(QStringLiteral("TO92"));
  ASSERT_TRUE(package);
  const struct {
    const char* what;
    int width, height;
    bool scaleBar;
    QSize resized, picture;
    bool keepsObject;
  } cases[] = {
      {"fixed", 120, 80, false, {150, 100}, {120, 80}, false},
      {"free", 0, 0, false, {150, 100}, {150, 100}, true},
      {"free and as low as its scale bar", 0, 0, true, {100, 21}, {100, 21}, true},
      {"free and lower", 0, 0, true, {100, 12}, {100, 12}, true},
  };
  // A fixed viewer paints in SetObject and lets the object go, so its picture stays 120 by 80
  // although the widget is resized to 150 by 100. A free one keeps the pointer because it needs
  // the object again for each new size. The last two rows make the scale bar viewer very low, down
  // to 12 pixels, and still expect a picture of exactly that size.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cObjectViewer viewer(nullptr, c.scaleBar, c.width, c.height);
    viewer.resize(200, 200);
    viewer.SetObject(package);
    EXPECT_EQ(viewer.GetObject() != nullptr, c.keepsObject);
    // Shown before the resize, because Qt holds back the resize event of a hidden widget until it
    // is shown.
    viewer.show();
    viewer.resize(c.resized);
    QCoreApplication::processEvents();
    EXPECT_EQ(Background(viewer).texture().size(), c.picture);
    viewer.hide();
  }
}

TEST(ObjectViewer, ADisabledViewerKeepsItsPicture)
{
  auto library = LoadLibrary();
  ASSERT_TRUE(library);
  cObjectViewer viewer(nullptr, false, 100, 100);
  viewer.setEnabled(false);
  // Background reads the Active group, so this checks that setting an object on a disabled viewer
  // leaves that group as it is without an object: no texture, only the half-transparent white.
  viewer.SetObject(library->GetLibrary()->FindPackage(QStringLiteral("R0805")));
  EXPECT_TRUE(Background(viewer).texture().isNull());
  EXPECT_EQ(Background(viewer).color(), QColor(255, 255, 255, 128));
}

TEST(ObjectViewer, ColumnsOfTitledPreviews)
{
  auto library = LoadLibrary();
  ASSERT_TRUE(library);
  oPackage* package = library->GetLibrary()->FindPackage(QStringLiteral("R0805"));
  cObjectViewerArray array(nullptr, true);
  const cLayerSet layers{1, 21, 25, cLayerSet::BSEND};
  // Set before the first column is added, as the new viewer is expected to have these layers as
  // soon as AddObjectColumn returns it.
  SetArrayLayers(&array, layers);
  cObjectViewer* viewer = AddObjectColumn(&array, package, QStringLiteral("Footprint"), QStringLiteral("R0805 tip"));
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->GetLayers(), layers) << "the array's layers";
  EXPECT_FALSE(viewer->HasFixedSize());
  EXPECT_EQ(viewer->GetObject(), package);
  AddThumbnailAndObjectColumn(&array, package, QStringLiteral("Object"), QStringLiteral("object tip"),
                              QStringLiteral("urn:test:none"), QStringLiteral("Thumbnail"),
                              QStringLiteral("thumbnail tip"));
  // The array's layout holds one item per column, and each item is a layout of its own. The second
  // column stacks four widgets: title and viewer of the thumbnail, then title and viewer of the
  // object.
  QLayout* row = array.layout();
  ASSERT_EQ(row->count(), 2);
  QLayout* combined = row->itemAt(1)->layout();
  ASSERT_TRUE(combined);
  ASSERT_EQ(combined->count(), 4);
  const struct {
    const char* kind;
    const char* title;
    const char* tip;
  } order[] = {{"QLabel", "Thumbnail", "thumbnail tip"},
               {"cAssetThumbnailViewer", nullptr, nullptr},
               {"QLabel", "Object", "object tip"},
               {"cObjectViewer", nullptr, nullptr}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    QWidget* widget = combined->itemAt(i)->widget();
    ASSERT_TRUE(widget);
    EXPECT_STREQ(widget->metaObject()->className(), order[i].kind);
    // The cast gives null for the two viewers, so the null titles and tips in their rows are never
    // read.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_EQ(label->text(), QString::fromLatin1(order[i].title));
      EXPECT_EQ(label->toolTip(), QString::fromLatin1(order[i].tip));
    }
  }
  QLayout* first = row->itemAt(0)->layout();
  ASSERT_TRUE(first);
  EXPECT_EQ(qobject_cast<QLabel*>(first->itemAt(0)->widget())->text(), QStringLiteral("Footprint"));
  array.resize(500, 260);
  SaveScreenshot(&array, QStringLiteral("object_viewer_columns"));
}

// ---- thumbnails

TEST(AssetThumbnailViewer, MessagesOfItsOwnAddressOnly)
{
  cAssetThumbnailViewer viewer;
  viewer.SetAddress(QStringLiteral("urn:a"));
  const struct {
    const char* what;
    std::function<void()> report;
    const char* text;
  } cases[] = {
      {"unknown size", [&] { viewer.ShowProgress(-1, QStringLiteral("urn:a")); },
       "Downloading Thumbnail... (Unknown progress)"},
      {"42 percent", [&] { viewer.ShowProgress(42, QStringLiteral("urn:a")); }, "Downloading Thumbnail... (42%)"},
      {"progress of another", [&] { viewer.ShowProgress(7, QStringLiteral("urn:b")); },
       "Downloading Thumbnail... (42%)"},
      {"error", [&] { viewer.ShowError(QStringLiteral("Host not found"), QStringLiteral("urn:a")); },
       "Error downloading thumbnail: Host not found.<br> <a href=\"#retry_thumbnail_download\">Retry</a>"},
      {"picture of another", [&] { viewer.ShowImage(QImage(4, 4, QImage::Format_RGB32), QStringLiteral("urn:b")); },
       "Error downloading thumbnail: Host not found.<br> <a href=\"#retry_thumbnail_download\">Retry</a>"},
  };
  // The rows share one viewer and build on each other. A report for urn:b must leave the text of
  // the row before it, so 7 percent of the other address still reads 42%. The picture of urn:b
  // must neither replace the error text nor be stored.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.report();
    EXPECT_EQ(viewer.GetLabel()->text(), QString::fromLatin1(c.text));
    EXPECT_TRUE(viewer.GetImage().isNull());
  }
}

TEST(AssetThumbnailViewer, DownloadsShowsAndFollowsItsSize)
{
  tThumbnailServer server;
  cAssetThumbnailViewer viewer;
  viewer.resize(200, 200);
  viewer.show();
  const QString address = server.Url("/thumb.png");
  RequestThumbnail(&viewer, address);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !viewer.GetImage().isNull(); }));
  EXPECT_EQ(viewer.GetImage().size(), QSize(40, 20));
  EXPECT_FALSE(cAssetThumbnailManager::Instance()->IsDownloading(address));
  // The served picture is 40 by 20, so at the label's full width the pixmap has to be half as high
  // as it is wide.
  const QSize first = viewer.GetLabel()->pixmap(Qt::ReturnByValue).size();
  EXPECT_EQ(first.width(), viewer.GetLabel()->width()) << "scaled to the label, keeping its shape";
  EXPECT_EQ(first.height(), first.width() / 2);
  SaveScreenshot(&viewer, QStringLiteral("asset_thumbnail_viewer"));
  // Narrower but taller: the width now limits a picture twice as wide as high, so it must shrink
  // despite the extra height.
  viewer.resize(100, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(viewer.GetLabel()->pixmap(Qt::ReturnByValue).width(), viewer.GetLabel()->width()) << "shown again at the new size";
  EXPECT_LT(viewer.GetLabel()->pixmap(Qt::ReturnByValue).width(), first.width());
  ClearThumbnail(&viewer);
  EXPECT_TRUE(viewer.GetImage().isNull());
  EXPECT_TRUE(viewer.GetLabel()->text().isEmpty());
}

TEST(AssetThumbnailViewer, AnErrorOffersARetryThatStartsAgain)
{
  tThumbnailServer server;
  cAssetThumbnailViewer viewer;
  viewer.show();
  const QString address = server.Url("/missing.png");
  RequestThumbnail(&viewer, address);
  const auto failed = [&] { return viewer.GetLabel()->text().startsWith(QStringLiteral("Error downloading thumbnail: ")); };
  ASSERT_TRUE(ProcessEventsUntil(failed));
  EXPECT_TRUE(viewer.GetLabel()->text().endsWith(
      QStringLiteral(".<br> <a href=\"#retry_thumbnail_download\">Retry</a>")));
  EXPECT_EQ(server.Requests("/missing.png"), 1);
  // The link's target differs from the one in the message, which shows that following a link
  // retries whatever its target is.
  viewer.ErrorLinkActivated(QStringLiteral("#anything"));
  EXPECT_TRUE(cAssetThumbnailManager::Instance()->IsDownloading(address));
  // The second wait relies on this: with the old message still in place it would end at once,
  // before the new request had failed.
  EXPECT_FALSE(failed()) << "the message gives way";
  ASSERT_TRUE(ProcessEventsUntil(failed));
  EXPECT_EQ(server.Requests("/missing.png"), 2);
}

TEST(AssetThumbnailViewer, HidingCancelsTheDownload)
{
  tThumbnailServer server;
  cAssetThumbnailViewer viewer;
  viewer.show();
  const QString address = server.Url("/slow.png");
  RequestThumbnail(&viewer, address);
  // Waits for a progress text so that the download is under way when the viewer is hidden.
  const bool seen = ProcessEventsUntil([&] { return viewer.GetLabel()->text().startsWith(QStringLiteral("Downloading Thumbnail... (")); });
  ASSERT_TRUE(seen);
  cAssetThumbnailManager* manager = cAssetThumbnailManager::Instance();
  EXPECT_TRUE(manager->IsDownloading(address));
  viewer.hide();
  // No events are processed since hide(), so the cancelling has to happen within that call.
  EXPECT_FALSE(manager->IsDownloading(address));
  viewer.show();
  EXPECT_FALSE(manager->IsDownloading(address)) << "showing again does not restart it";
  // Reports of the address no longer reach the hidden viewer's label.
  const QString before = viewer.GetLabel()->text();
  // Emitted by hand, as the cancelled download sends no more reports. Had the viewer still been
  // listening for this address, its label would now read 50%.
  emit manager->DownloadProgress(50, QString(address));
  EXPECT_EQ(viewer.GetLabel()->text(), before);
  EXPECT_EQ(server.Requests("/slow.png"), 1);
}

} // namespace ObjectViewerTest
