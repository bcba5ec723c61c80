// The asset update manager against the library service fake: the cycle over the kinds,
// single updates, the sign-in, cancellation, failed answers and answers that come
// for a drawing the window no longer shows.
#include "webapi/usersession.h"
#include "operations/async/libraryassets.h"

#include "commands/undo.h"
#include "dialogs/u_dialog.h"
#include "editor/drawwindow.h"
#include "model/drawfile.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "webapi/webapi.h"

#include "../model/test_objects.h"
#include "dialog_driver.h"
#include "library_service_fake.h"
#include "message_answers.h"
#include "qt_print.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTemporaryFile>
#include <QUrl>
#include <QUrlQuery>
#include <QStringList>

#include <memory>


namespace assetupdatemanager_test {

QByteArray Contents()
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/editor/data/managed.lbr"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The library as the service exports it in a newer version: the URN of the asset goes
// from one version to the next and its first child element gets a description.
QByteArray Newer(const char* urnFrom, const char* urnTo, const char* description, QByteArray contents = Contents())
{
  const QByteArray from = QByteArray(urnFrom) + "\">";
  EXPECT_TRUE(contents.contains(from)) << urnFrom;
  contents.replace(from, QByteArray(urnTo) + "\">\n<description>" + description + "</description>");
  return contents;
}

// A library drawing shown in a window, so that the updates are recorded for undo.
struct tLibraryDrawing {
  tLibraryDrawing()
  {
    file.setFileTemplate(QDir::tempPath() + QStringLiteral("/managed-XXXXXX.lbr"));
    EXPECT_TRUE(file.open());
    file.write(Contents());
    file.close();
    drawing.reset(LoadDrawingFile(file.fileName(), cFileLocation(), false, true));
    EXPECT_TRUE(drawing);
    window.SetDrawing(drawing.get());
  }
  ~tLibraryDrawing() { window.SetDrawing(nullptr); }
  oLibrary* library() const { return drawing->GetLibrary(); }
  int Steps() { return window.GetUndoHandler().GetStepCount(); }
  QString Xml() const { return TestObjects::WrittenXml(*drawing); }

  QTemporaryFile file;
  std::unique_ptr<oDrawing> drawing;
  cDrawWindow window;
};

// Everything the manager reports, in order.
struct tHeard {
  explicit tHeard(cAssetUpdateManager& manager)
  {
    QObject::connect(&manager, &cAssetUpdateManager::NotifyUpdateInformation,
                     [this](const QString& info) { events << QStringLiteral("info: ") + info; });
    QObject::connect(&manager, &cAssetUpdateManager::AssetUpdated,
                     [this](oAny* asset) { events << QStringLiteral("updated: ") + asset->GetName(); });
    QObject::connect(&manager, &cAssetUpdateManager::AssetUpdateFailed,
                     [this](const QString& name) { events << QStringLiteral("failed: ") + name; });
    QObject::connect(&manager, &cAssetUpdateManager::AssetListUpdateFinished,
                     [this] { events << QStringLiteral("finished"); });
  }
  bool Has(const QString& event) const { return events.contains(event); }
  QStringList events;
};

QHash<int, QList<oAny*>> Kinds(std::initializer_list<std::pair<int, oAny*>> assets)
{
  QHash<int, QList<oAny*>> hash;
  for (const auto& entry : assets)
    hash[entry.first] << entry.second;
  return hash;
}

// The export requests, each as "<collection>/<id> v<version>".
QStringList Exports(const tLibraryServiceFake& service)
{
  QStringList list;
  for (const QString& path : service.Requests()) {
    const QUrl url(path);
    if (!url.path().endsWith(QLatin1String("/export")))
      continue;
    const QStringList parts = url.path().split(QLatin1Char('/'));
    list << parts.value(2) + QLatin1Char('/') + parts.value(3) + QStringLiteral(" v") +
              QUrlQuery(url).queryItemValue(QStringLiteral("version"));
  }
  return list;
}

} // namespace assetupdatemanager_test

using namespace assetupdatemanager_test;

TEST(AssetUpdateManager, ACycleTakesTheKindsInOrderWithOneUndoStepPerAsset)
{
  tLibraryServiceFake service;
  service.SetExportOfVersion(QStringLiteral("symbols"), QStringLiteral("500"), 3,
                             Newer("urn:velm.kelvo:symbol:500/2", "urn:velm.kelvo:symbol:500/3", "three"));
  // The device set's export holds the symbol's new version, as the service has it by then.
  service.SetExportOfVersion(
    QStringLiteral("components"), QStringLiteral("900"), 5,
    Newer("urn:velm.kelvo:component:900/4", "urn:velm.kelvo:component:900/5", "five",
          Newer("urn:velm.kelvo:symbol:500/2", "urn:velm.kelvo:symbol:500/3", "three")));
  tLibraryDrawing d;
  oSymbol* symbol = d.library()->FindSymbol(QStringLiteral("A1"));
  oDeviceSet* set = d.library()->FindDeviceSet(QStringLiteral("A"));
  ASSERT_TRUE(symbol && set);
  symbol->SetUpdateAvailable(true);
  symbol->SetLatestVersion(3);
  set->SetUpdateAvailable(true);
  set->SetLatestVersion(5);
  cAssetUpdateManager manager;
  manager.SetDrawing(d.drawing.get());
  tHeard heard(manager);
  cMessageAnswers answers;
  // The device set's replacement confirms the update with the user.
  cModalDriver driver(3000);
  QStringList dialogs;
  driver.Queue([&](QWidget* dialog) {
    dialogs << dialog->windowTitle();
    static_cast<cDialog*>(dialog)->Ok();
  });
  const int steps = d.Steps();
  // Given device set first: the kinds decide the order.
  manager.StartUpdate(Kinds({{cAssetUpdateManager::akDeviceSets, set}, {cAssetUpdateManager::akSymbols, symbol}}));
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Has(QStringLiteral("finished")); }, 10000))
    << heard.events.join('\n').toStdString();
  EXPECT_EQ(heard.events, (QStringList{"info: Updating A1...", "updated: A1", "info: Updating A...",
                                       "info: Successfully updated A1 to version 3.", "updated: A", "finished",
                                       "info: Successfully updated A to version 5."}));
  EXPECT_EQ(Exports(service), (QStringList{"symbols/500 v3", "components/900 v5"}));
  EXPECT_EQ(dialogs, QStringList{"Update Device"});
  EXPECT_EQ(driver.TimedOut(), 0);
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_TRUE(manager.GetFailedUrns().isEmpty());
  const oSymbol* newSymbol = d.library()->FindSymbol(QStringLiteral("A1"));
  const oDeviceSet* newSet = d.library()->FindDeviceSet(QStringLiteral("A"));
  ASSERT_TRUE(newSymbol && newSet);
  EXPECT_EQ(newSymbol->GetUrn(), QStringLiteral("urn:velm.kelvo:symbol:500/3"));
  EXPECT_EQ(newSymbol->GetDescription(), QStringLiteral("three"));
  EXPECT_EQ(newSet->GetUrn(), QStringLiteral("urn:velm.kelvo:component:900/5"));
  for (const oLibraryAsset* asset : {static_cast<const oLibraryAsset*>(newSymbol), static_cast<const oLibraryAsset*>(newSet)}) {
    EXPECT_FALSE(asset->IsUpdateAvailable()) << asset->GetName().toStdString();
    EXPECT_EQ(asset->GetLatestVersion(), -1);
  }
  EXPECT_EQ(d.Steps(), steps + 2) << "one undo step per asset";
  d.window.GetUndoHandler().Undo(false);
  EXPECT_EQ(d.library()->FindDeviceSet(QStringLiteral("A"))->GetUrn(), QStringLiteral("urn:velm.kelvo:component:900/4"));
  EXPECT_EQ(d.library()->FindSymbol(QStringLiteral("A1"))->GetUrn(), QStringLiteral("urn:velm.kelvo:symbol:500/3"));
}

TEST(AssetUpdateManager, WithNothingToUpdateOnlyTheNoticeComes)
{
  tLibraryServiceFake service;
  tLibraryDrawing d;
  cAssetUpdateManager manager;
  manager.SetDrawing(d.drawing.get());
  tHeard heard(manager);
  QHash<int, QList<oAny*>> empty;
  for (int kind = 0; kind < 4; ++kind)
    empty[kind];
  manager.StartUpdate(empty);
  RunPast(50);
  EXPECT_EQ(heard.events, QStringList{"info: All assets are updated!"});
  EXPECT_TRUE(Exports(service).isEmpty());
}

TEST(AssetUpdateManager, ARefusedStartFailsEachAssetInTurn)
{
  struct tCase {
    const char* what;
    bool signedIn;
    const char* reason;
  } const cases[] = {
    {"signed out", false, "User offline"},
    {"the same names already downloading", true, "Transaction pending"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tLibraryServiceFake service;
    service.HoldExports(true);
    tLibraryDrawing d;
    cAssetUpdateManager manager;
    manager.SetDrawing(d.drawing.get());
    oSymbol* symbol = d.library()->FindSymbol(QStringLiteral("A1"));
    oPackage* package = d.library()->FindPackage(QStringLiteral("SO8"));
    cMessageAnswers answers;
    // Signed out, each asset's start runs the go-online prompt, which is cancelled.
    cModalDriver driver;
    QStringList prompts;
    if (!c.signedIn)
      for (int i = 0; i < 2; ++i)
        driver.Queue([&prompts](QWidget* dialog) {
          prompts << dialog->windowTitle();
          static_cast<QDialog*>(dialog)->reject();
        });
    if (c.signedIn) {
      manager.UpdateOne(symbol);
      manager.UpdateOne(package);
      ASSERT_TRUE(ProcessEventsUntil([&] { return service.HeldCount() == 2; }, 5000));
    } else {
      cUserSession::Instance().SignOut();
    }
    tHeard heard(manager);
    manager.StartUpdate(Kinds({{cAssetUpdateManager::akSymbols, symbol}, {cAssetUpdateManager::akFootprints, package}}));
    const QString reason = QString::fromLatin1(c.reason);
    EXPECT_EQ(heard.events,
              (QStringList{"info: Update of A1 cannot be executed (" + reason + ")", "failed: A1",
                           "info: Update of SO8 cannot be executed (" + reason + ")", "failed: SO8", "finished"}));
    EXPECT_EQ(prompts.size(), c.signedIn ? 0 : 2) << "the go-online prompt, once per asset";
    if (!c.signedIn)
      EXPECT_EQ(prompts.first(), QStringLiteral("Going online..."));
    EXPECT_TRUE(answers.Messages().isEmpty());
    EXPECT_EQ(Exports(service).size(), c.signedIn ? 2 : 0);
    manager.CancelRunningUpdates();
  }
}

TEST(AssetUpdateManager, ACancelEndsTheRunningDownloadAndTheCycle)
{
  tLibraryServiceFake service;
  service.HoldExports(true);
  service.SetExportOfVersion(QStringLiteral("symbols"), QStringLiteral("500"), 3,
                             Newer("urn:velm.kelvo:symbol:500/2", "urn:velm.kelvo:symbol:500/3", "three"));
  tLibraryDrawing d;
  const QString before = d.Xml();
  oSymbol* symbol = d.library()->FindSymbol(QStringLiteral("A1"));
  symbol->SetLatestVersion(3);
  cAssetUpdateManager manager;
  manager.SetDrawing(d.drawing.get());
  tHeard heard(manager);
  manager.StartUpdate(Kinds({{cAssetUpdateManager::akSymbols, symbol},
                             {cAssetUpdateManager::akFootprints, d.library()->FindPackage(QStringLiteral("SO8"))}}));
  ASSERT_TRUE(ProcessEventsUntil([&] { return service.HeldCount() == 1; }, 5000));
  manager.CancelRunningUpdates();
  EXPECT_EQ(heard.events, (QStringList{"info: Updating A1...", "info: Update of A1 aborted by user request.",
                                       "failed: A1", "finished"}));
  EXPECT_FALSE(manager.IsUpdating());
  service.Release();
  RunPast(100);
  EXPECT_EQ(Exports(service), QStringList{"symbols/500 v3"}) << "no further request";
  EXPECT_EQ(d.Xml(), before);
  EXPECT_TRUE(manager.GetFailedUrns().isEmpty()) << "a cancel is no failure";
}

TEST(AssetUpdateManager, ASingle3dPackageUpdateClearsItsMark)
{
  tLibraryServiceFake service;
  service.SetExportOfVersion(QStringLiteral("packages"), QStringLiteral("801"), 2,
                             Newer("urn:velm.kelvo:package:801/1\" type=\"model", "urn:velm.kelvo:package:801/2\" type=\"model", "two"));
  tLibraryDrawing d;
  oPackage3d* package3d = d.library()->FindPackage3dByUrn(QStringLiteral("urn:velm.kelvo:package:801"), false);
  ASSERT_NE(package3d, nullptr);
  package3d->SetUpdateAvailable(true);
  package3d->SetLatestVersion(2);
  cAssetUpdateManager manager;
  manager.SetDrawing(d.drawing.get());
  tHeard heard(manager);
  manager.UpdateOne(package3d);
  ASSERT_TRUE(ProcessEventsUntil([&] { return heard.events.size() >= 3; }, 10000))
    << heard.events.join('\n').toStdString();
  EXPECT_EQ(heard.events,
            (QStringList{"info: Updating Q...", "updated: Q", "info: Successfully updated Q to version 2."}));
  EXPECT_EQ(Exports(service), QStringList{"packages/801 v2"});
  const oPackage3d* now = d.library()->FindPackage3dByUrn(QStringLiteral("urn:velm.kelvo:package:801"), false);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->GetUrn(), QStringLiteral("urn:velm.kelvo:package:801/2"));
  EXPECT_FALSE(now->IsUpdateAvailable());
  EXPECT_EQ(now->GetLatestVersion(), -1);
}

TEST(AssetUpdateManager, AFailedOrUnusableAnswerFailsTheAssetAndChangesNothing)
{
  enum eAnswer { ServerError, NotALibrary, WithoutTheAsset };
  struct tCase {
    const char* what;
    eAnswer answer;
    bool notice;  // "Error updating ..." is shown
  } const cases[] = {
    {"a 500 answer", ServerError, true},
    {"an answer that is no library", NotALibrary, false},
    {"a library without the asset", WithoutTheAsset, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tLibraryServiceFake service;
    QByteArray answer = Newer("urn:velm.kelvo:symbol:500/2", "urn:velm.kelvo:symbol:500/3", "three");
    if (c.answer == ServerError)
      service.SetFailure(QStringLiteral("/content/symbols"), 500);
    else if (c.answer == NotALibrary)
      answer = "<html>maintenance</html>";
    else
      answer.replace("urn:velm.kelvo:symbol:500/3", "urn:velm.kelvo:symbol:501/3");
    service.SetExportOfVersion(QStringLiteral("symbols"), QStringLiteral("500"), 3, answer);
    tLibraryDrawing d;
    const QString before = d.Xml();
    oSymbol* symbol = d.library()->FindSymbol(QStringLiteral("A1"));
    symbol->SetLatestVersion(3);
    cMessageAnswers answers;
    cAssetUpdateManager manager;
    manager.SetDrawing(d.drawing.get());
    tHeard heard(manager);
    manager.StartUpdate(Kinds({{cAssetUpdateManager::akSymbols, symbol}}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Has(QStringLiteral("finished")); }, 10000));
    QStringList expected{"info: Updating A1..."};
    if (c.notice)
      expected << "info: Error updating A1. Please try again.";
    expected << "failed: A1" << "finished";
    EXPECT_EQ(heard.events, expected);
    EXPECT_EQ(manager.GetFailedUrns(), QStringList{"urn:velm.kelvo:symbol:500/2"});
    EXPECT_EQ(answers.Messages().size(), c.answer == NotALibrary ? 1 : 0) << "the parse report";
    EXPECT_EQ(d.Xml(), before);
  }
}

TEST(AssetUpdateManager, AnAnswerForADrawingNoLongerShownFailsAndChangesNothing)
{
  for (const bool toNone : {false, true}) {
    SCOPED_TRACE(toNone ? "the window shows no drawing" : "the window shows another drawing");
    tLibraryServiceFake service;
    service.HoldExports(true);
    service.SetExportOfVersion(QStringLiteral("symbols"), QStringLiteral("500"), 3,
                               Newer("urn:velm.kelvo:symbol:500/2", "urn:velm.kelvo:symbol:500/3", "three"));
    service.SetExportOfVersion(QStringLiteral("footprints"), QStringLiteral("700"), 3,
                               Newer("urn:velm.kelvo:footprint:700/2", "urn:velm.kelvo:footprint:700/3", "three"));
    tLibraryDrawing first, second;
    const QString firstBefore = first.Xml(), secondBefore = second.Xml();
    oSymbol* symbol = first.library()->FindSymbol(QStringLiteral("A1"));
    oPackage* package = first.library()->FindPackage(QStringLiteral("SO8"));
    symbol->SetLatestVersion(3);
    package->SetLatestVersion(3);
    cAssetUpdateManager manager;
    manager.SetDrawing(first.drawing.get());
    tHeard heard(manager);
    // Two single updates: the change of drawing ends the newer one at once, the older
    // one's answer comes later.
    manager.UpdateOne(symbol);
    manager.UpdateOne(package);
    ASSERT_TRUE(ProcessEventsUntil([&] { return service.HeldCount() == 2; }, 5000));
    manager.SetDrawing(toNone ? nullptr : second.drawing.get());
    service.Release();
    ASSERT_TRUE(ProcessEventsUntil([&] { return heard.Has(QStringLiteral("failed: A1")); }, 5000))
      << heard.events.join('\n').toStdString();
    EXPECT_EQ(heard.events, (QStringList{"info: Updating A1...", "info: Updating SO8...",
                                         "info: Update of SO8 aborted by user request.", "failed: SO8",
                                         "info: Error updating A1. Please try again.", "failed: A1"}));
    EXPECT_EQ(manager.GetFailedUrns(), QStringList{"urn:velm.kelvo:symbol:500/2"});
    EXPECT_EQ(first.Xml(), firstBefore);
    EXPECT_EQ(second.Xml(), secondBefore);
  }
}
