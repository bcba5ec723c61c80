#include "model/o_librar.h"
#include "operations/async/libraryassets.h"
#include "operations/async/transactionmanager.h"

#include "../model/library_objects.h"
#include "library_service_fake.h"
#include "wait_until.h"

#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace LibraryAssetMonitorTest {

using namespace LibraryObjects;

// The monitor's pause between passes, shortened for the test.
struct tShortPause {
  explicit tShortPause(int ms) : old(LibraryAssetMonitor::PauseMs) { LibraryAssetMonitor::PauseMs = ms; }
  ~tShortPause() { LibraryAssetMonitor::PauseMs = old; }
  int old;
};

// The asset list requests of the monitor, as pairs per request.
QList<QStringList> Batches(const tLibraryServiceFake& service)
{
  QList<QStringList> batches;
  for (const auto& request : service.Recorded()) {
    const QString prefix = QStringLiteral("/content/actions/multiResource?");
    if (!request.path.startsWith(prefix))
      continue;
    batches << request.path.mid(prefix.size()).split(QLatin1Char('&'), Qt::SkipEmptyParts);
  }
  return batches;
}

// A library of symbols, packages, 3D packages and device sets with URNs.
void AddCloudAssets(oLibrary& library, int count, int first = 0)
{
  for (int i = first; i < first + count; ++i) {
    const QString id = QString::number(1000 + i);
    switch (i % 4) {
    case 0:
      AddSymbol(library, QStringLiteral("S%1").arg(i))
          ->SetUrn(QStringLiteral("urn:velm.kelvo:symbol:%1/1").arg(id));
      break;
    case 1:
      AddPackage(library, QStringLiteral("P%1").arg(i))
          ->SetUrn(QStringLiteral("urn:velm.kelvo:footprint:%1/1").arg(id));
      break;
    case 2:
      AddPackage3d(library, QStringLiteral("M%1").arg(i),
                   QStringLiteral("urn:velm.kelvo:package:%1/1").arg(id));
      break;
    default: {
      auto* set = new oDeviceSet(&library);
      set->SetName(QStringLiteral("D%1").arg(i));
      set->SetUrn(QStringLiteral("urn:velm.kelvo:component:%1/1").arg(id));
      library.Insert(set);
    }
    }
  }
}

TEST(LibraryAssetMonitor, PassesGoInBatchesOfAHundredAndTheNextPassSeesNewAssets)
{
  tShortPause pause(300);
  tLibraryServiceFake service;
  oLibrary library;
  AddCloudAssets(library, 250);
  AddSymbol(library, QStringLiteral("local")); // no URN: not asked for
  service.SetAsset(QStringLiteral("symbol"), QStringLiteral("1000"), QStringLiteral("S0"), 4);
  QObject owner;
  auto* monitor = new LibraryAssetMonitor(&owner, &library);
  QList<QList<tLibraryInfo>> reports;
  QObject::connect(monitor, &LibraryAssetMonitor::LibraryAssetData,
                   [&](const QList<tLibraryInfo>& data) { reports << data; });
  monitor->Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return Batches(service).size() == 3; }, 5000));
  QList<QStringList> batches = Batches(service);
  EXPECT_EQ(batches[0].size(), 100);
  EXPECT_EQ(batches[1].size(), 100);
  EXPECT_EQ(batches[2].size(), 50);
  // Symbols first, then footprints, 3D packages and device sets.
  EXPECT_EQ(batches[0].first(), QStringLiteral("symbol:1000"));
  EXPECT_EQ(batches[0][63], QStringLiteral("footprint:1001"));
  EXPECT_TRUE(batches[2].last().startsWith(QLatin1String("component:")));
  ASSERT_TRUE(ProcessEventsUntil([&] { return reports.size() == 3; }, 5000));
  ASSERT_EQ(reports[0].size(), 1);
  EXPECT_EQ(reports[0][0].name, QStringLiteral("S0"));
  // Then a pause before the next pass, which collects the library again.
  RunPast(100);
  EXPECT_EQ(Batches(service).size(), 3) << "the pause";
  AddCloudAssets(library, 1, 250);
  ASSERT_TRUE(ProcessEventsUntil([&] { return Batches(service).size() == 6; }, 5000));
  batches = Batches(service);
  EXPECT_EQ(batches[3].size(), 100);
  EXPECT_EQ(batches[5].size(), 51);
  EXPECT_TRUE(batches[3].contains(QStringLiteral("symbol:1248")));
  EXPECT_TRUE(batches[4].contains(QStringLiteral("package:1250")))
      << "added during the pause, among the 3D packages";
  delete monitor;
}

TEST(LibraryAssetMonitor, ALibraryWithoutUrnsAsksNothing)
{
  tShortPause pause(50);
  tLibraryServiceFake service;
  oLibrary library;
  AddSymbol(library, QStringLiteral("local"));
  QObject owner;
  auto* monitor = new LibraryAssetMonitor(&owner, &library);
  monitor->Start();
  RunPast(300);
  EXPECT_TRUE(Batches(service).isEmpty());
  // Once an asset is there, the next check asks for it.
  AddCloudAssets(library, 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return Batches(service).size() == 1; }, 5000));
  EXPECT_EQ(Batches(service)[0], QStringList{QStringLiteral("symbol:1000")});
}

// A failed batch is not sent again: after the pause the pass goes on with the next.
TEST(LibraryAssetMonitor, AFailedBatchIsNotResentAndThePassGoesOn)
{
  tShortPause pause(300);
  tLibraryServiceFake service;
  service.SetFailure(QStringLiteral("/content/actions/multiResource"), 500);
  oLibrary library;
  AddCloudAssets(library, 150);
  QObject owner;
  auto* monitor = new LibraryAssetMonitor(&owner, &library);
  monitor->Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return Batches(service).size() == 1; }, 5000));
  RunPast(100);
  EXPECT_EQ(Batches(service).size(), 1) << "waits after a failure";
  service.SetFailure(QStringLiteral("/content/actions/multiResource"), 0);
  ASSERT_TRUE(ProcessEventsUntil([&] { return Batches(service).size() == 2; }, 5000));
  EXPECT_EQ(Batches(service)[1].size(), 50) << "the next range, not the failed one";
}

TEST(LibraryAssetMonitor, DeletingTheMonitorStopsEverything)
{
  tShortPause pause(50);
  tLibraryServiceFake service;
  oLibrary library;
  AddCloudAssets(library, 3);
  QObject owner;
  auto* monitor = new LibraryAssetMonitor(&owner, &library);
  int reports = 0;
  QObject::connect(monitor, &LibraryAssetMonitor::LibraryAssetData, [&] { ++reports; });
  monitor->Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return reports == 1; }, 5000));
  delete monitor;
  const int sent = Batches(service).size();
  RunPast(300);
  EXPECT_EQ(Batches(service).size(), sent);
  EXPECT_TRUE(cTransactionManager::Instance()
                  .GetEntries(QLatin1String(LibraryAssetMonitor::TransactionKey))
                  .isEmpty());
}

} // namespace LibraryAssetMonitorTest
