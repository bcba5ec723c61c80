/*
 * Drives the shared thumbnail manager against a fake library service, or a small local HTTP
 * server, and checks what it signals for a given URN. A test attaches its listeners first, then
 * calls Download and runs the event loop until an image or an error is in. The manager is one
 * instance for the whole process, so listeners filter by URN and disconnect themselves when they
 * go. Where silence is expected, the loop runs for a fixed time instead and the listeners must
 * still be empty.
 */
#include "operations/async/assetthumbnailmanager.h"

#include "library_service_fake.h"
#include "local_http_server.h"
#include "wait_until.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

namespace AssetThumbnailManagerTest {

// The size is what the tests later recognise the picture by, so callers choose different ones,
// such as 2x2 and 3x1.
QByteArray Png(const QSize& size)
{
  // A QImage made from a size alone has uninitialised pixels, hence the fill before encoding.
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// What the manager said about one URN.
struct tHeard {
  // The lambdas hold this, so a listener must stay where it was built and not be copied or moved.
  explicit tHeard(const QString& urn)
  {
    cAssetThumbnailManager* manager = cAssetThumbnailManager::Instance();
    // There is no context object here, because the listener is no QObject. Qt therefore cannot end
    // the connection by itself, and the handle is kept for the destructor.
    connections << QObject::connect(manager, &cAssetThumbnailManager::DownloadComplete,
                                    [this, urn](const QImage& image, const QString& AssetUrn) {
                                      if (AssetUrn == urn)
                                        images << image;
                                    });
    connections << QObject::connect(
        manager, QOverload<const QString&, const QString&>::of(&cAssetThumbnailManager::DownloadError),
        [this, urn](const QString& error, const QString& AssetUrn) {
          if (AssetUrn == urn)
            errors << error;
        });
  }
  ~tHeard()
  {
    // The manager outlives the listener. A connection left in place would call into a destroyed
    // object at the next download of another test.
    for (const auto& c : connections)
      QObject::disconnect(c);
  }
  // Images and errors count alike, so a wait ends on either outcome and the checks after it tell
  // which one came.
  int Count() const { return images.size() + errors.size(); }
  QList<QImage> images;
  QStringList errors;
  QList<QMetaObject::Connection> connections;
};

TEST(AssetThumbnailManager, TwoViewersOfOneUrnShareOneRequestAndBothGetTheImage)
{
  tLibraryServiceFake service;
  service.SetThumbnail(QStringLiteral("5"), Png(QSize(2, 2)));
  const QString urn = QStringLiteral("urn:velm.kelvo:package:5/3");
  // Both are connected before the download starts, so neither can miss the signal.
  tHeard first(urn), second(urn);
  cAssetThumbnailManager* manager = cAssetThumbnailManager::Instance();
  manager->Download(urn);
  // No events run between the two calls, so the second one meets a download that is still running
  // and must join it.
  manager->Download(urn);
  EXPECT_TRUE(manager->IsDownloading(urn));
  // Waiting for the first listener is enough: one emission calls both, so the second has its image
  // by the time the loop returns.
  ASSERT_TRUE(ProcessEventsUntil([&] { return first.Count() > 0; }, 5000));
  ASSERT_EQ(first.images.size(), 1);
  EXPECT_EQ(first.images[0].size(), QSize(2, 2));
  EXPECT_EQ(second.images.size(), 1);
  EXPECT_FALSE(manager->IsDownloading(urn));
  EXPECT_EQ(service.CountRequests(QStringLiteral("/content/packages/5/thumbnail")), 1);
  // The URN's tail 5/3 is split at the slash: 5 becomes the package in the path, 3 the version in
  // the query.
  EXPECT_EQ(service.Recorded().last().path, QStringLiteral("/content/packages/5/thumbnail?version=3"));
}

TEST(AssetThumbnailManager, AUrnWithoutAssetIdIsAnErrorWithoutARequest)
{
  tLibraryServiceFake service;
  // Nothing stands between the last colon and the slash, so the asset ID is empty while the
  // version 5 is there.
  const QString urn = QStringLiteral("urn:velm.kelvo:package:/5");
  tHeard heard(urn);
  cAssetThumbnailManager::Instance()->Download(urn);
  RunPast(50);
  EXPECT_EQ(heard.errors, QStringList{QStringLiteral("Wrong URN. No asset ID defined")});
  EXPECT_TRUE(heard.images.isEmpty());
  EXPECT_TRUE(service.Recorded().isEmpty());
  EXPECT_FALSE(cAssetThumbnailManager::Instance()->IsDownloading(urn));
}

TEST(AssetThumbnailManager, ACancelledDownloadSaysNothing)
{
  tLibraryServiceFake service;
  // Held answers keep the download running for as long as the test needs, so the cancel cannot
  // lose a race against a quick reply.
  service.HoldAll(true);
  const QString urn = QStringLiteral("urn:velm.kelvo:package:6/1");
  tHeard heard(urn);
  cAssetThumbnailManager* manager = cAssetThumbnailManager::Instance();
  manager->Download(urn);
  ASSERT_TRUE(ProcessEventsUntil([&] { return service.HeldCount() == 1; }, 5000));
  manager->Cancel(urn);
  // Checked before any event runs: Cancel itself has to forget the URN.
  EXPECT_FALSE(manager->IsDownloading(urn));
  service.Release();
  // Gives a late answer time to arrive; if it still reached the manager's listeners, the count
  // below would show it.
  RunPast(100);
  EXPECT_EQ(heard.Count(), 0);
  // CancelAll drops every running one.
  service.HoldAll(true);
  const QString other = QStringLiteral("urn:velm.kelvo:package:7/1");
  tHeard otherHeard(other);
  manager->Download(urn);
  manager->Download(other);
  manager->CancelAll();
  EXPECT_FALSE(manager->IsDownloading(urn) || manager->IsDownloading(other));
  service.Release();
  RunPast(100);
  EXPECT_EQ(heard.Count() + otherHeard.Count(), 0);
}

// Data that is no picture still completes, with a null image; a failed request is an
// error with the network layer's text.
TEST(AssetThumbnailManager, NoPictureGivesANullImageAndAFailedRequestAnError)
{
  tLibraryServiceFake service;
  service.SetThumbnail(QStringLiteral("8"), "not a picture");
  // Package 8 has data that cannot be decoded. Package 9, further down, is not set up at all, so
  // its request fails.
  const QString urn = QStringLiteral("urn:velm.kelvo:package:8/1");
  tHeard heard(urn);
  cAssetThumbnailManager::Instance()->Download(urn);
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Count() > 0; }, 5000));
  ASSERT_EQ(heard.images.size(), 1);
  // Receivers of DownloadComplete must check for a null image, as completion says only that data
  // came.
  EXPECT_TRUE(heard.images[0].isNull());

  const QString missing = QStringLiteral("urn:velm.kelvo:package:9/1");
  tHeard failed(missing);
  cAssetThumbnailManager::Instance()->Download(missing);
  ASSERT_TRUE(ProcessEventsUntil([&] { return failed.Count() > 0; }, 5000));
  ASSERT_EQ(failed.errors.size(), 1);
  // The wording belongs to the network layer, so only its presence is checked.
  EXPECT_FALSE(failed.errors[0].isEmpty());
}

// An address of the web is fetched as it is, with the progress relayed in percent.
TEST(AssetThumbnailManager, AnHttpAddressStillLoadsAndItsProgressIsRelayed)
{
  const QByteArray png = Png(QSize(3, 1));
  tHttpServer server(
      [&](const tHttpRequest&) { return HttpReply("200 OK", "Content-Type: image/png\r\n", png); });
  const QString address = server.Url(QStringLiteral("/t.png"));
  // For a web address the address itself takes the place of the URN in the signals.
  tHeard heard(address);
  QList<int> progress;
  const auto connection =
      QObject::connect(cAssetThumbnailManager::Instance(),
                       QOverload<int, const QString&>::of(&cAssetThumbnailManager::DownloadProgress),
                       [&](int percent, const QString& urn) {
                         if (urn == address)
                           progress << percent;
                       });
  cAssetThumbnailManager::Instance()->Download(address);
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Count() > 0; }, 5000));
  QObject::disconnect(connection);
  ASSERT_EQ(heard.images.size(), 1);
  EXPECT_EQ(heard.images[0].size(), QSize(3, 1));
  ASSERT_FALSE(progress.isEmpty());
  // How many steps come before depends on how the data arrives, so only the last value is fixed.
  EXPECT_EQ(progress.last(), 100);
}

} // namespace AssetThumbnailManagerTest
