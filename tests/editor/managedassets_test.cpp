// The library editor's dealings with newer versions of a managed library's assets:
// the marks the service's reports set and clear, updating the marked assets, the check
// for a newer library and the reminder of local changes.
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "library/managedlibrarydialogs.h"
#include "library_service_fake.h"
#include "managed_window.h"
#include "message_answers.h"
#include "model/o_device.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "urns.h"
#include "model/o_symbol.h"
#include "operations/async/libraryassets.h"
#include "process_runner.h"
#include "screenshot.h"
#include "wait_until.h"
#include "controls/iconset.h"
#include "u_ctrl/bannernotification.h"
#include "editor/editorwindowcore.h"
#include "editor/liblistwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace ManagedAssetsTest {

// Matches the caption exactly, ampersand and dots included, among all actions below the window. A
// changed caption therefore shows up here as a null pointer, not as a disabled entry.
QAction* UpdateAllEntry(const tManagedWindow& w)
{
  for (QAction* action : w.window->findChildren<QAction*>())
    if (action->text() == QLatin1String("&Update all assets to latest version..."))
      return action;
  return nullptr;
}

// Fills in just the kind, the URN and the latest version. The folder fields keep the defaults of
// tLibraryInfo, so these reports say nothing about managed folders. A latest of -1 is passed for
// an asset whose versions are gone.
tLibraryInfo Report(const char* type, const char* urn, int latest)
{
  tLibraryInfo data;
  data.type = QString::fromLatin1(type);
  data.urn = QString::fromLatin1(urn);
  data.version = latest;
  return data;
}

// All steps act on one window and build on each other, so their order matters: the symbol marked
// in the fifth step must still be marked in the sixth, where only the footprint loses its mark.
TEST(ManagedAssets, ReportsMarkAndClearAssets)
{
  tManagedWindow w;
  oPackage* footprint = w.library()->FindPackage(QStringLiteral("R0603"));
  oSymbol* symbol = w.library()->FindSymbol(QStringLiteral("A1"));
  ASSERT_TRUE(footprint && symbol);
  QAction* updateAll = UpdateAllEntry(w);
  ASSERT_NE(updateAll, nullptr);
  EXPECT_FALSE(updateAll->isEnabled());
  // The symbol declined version 3 before: only a later one is offered.
  symbol->SetDeclinedVersion(3);
  // The expected values describe both assets after the step's report, not just the one it names. A
  // footprintLatest of -1 means that no newer version is recorded, which is also the state before
  // the first report and after the last.
  struct tStep {
    const char* name;
    tLibraryInfo report;
    bool footprintMarked;
    int footprintLatest;
    bool symbolMarked;
    bool entryEnabled;
  } steps[] = {
      {"the service has the footprint's own version", Report("footprint", "urn:velm.kelvo:footprint:600/3", 3), false,
       -1, false, false},
      {"the symbol's declined version", Report("symbol", "urn:velm.kelvo:symbol:500/3", 3), false, -1, false, false},
      {"a newer footprint", Report("footprint", "urn:velm.kelvo:footprint:600/4", 4), true, 4, false, true},
      {"a later report of the same", Report("footprint", "urn:velm.kelvo:footprint:600/4", 4), true, 4, false, true},
      {"a symbol above the declined version", Report("symbol", "urn:velm.kelvo:symbol:500/4", 4), true, 4, true,
       true},
      {"the footprint's versions are gone", Report("footprint", "urn:velm.kelvo:footprint:600", -1), false, -1, true,
       true},
  };
  for (const tStep& step : steps) {
    SCOPED_TRACE(step.name);
    w.window->LibraryAssetsData({step.report});
    EXPECT_EQ(footprint->IsUpdateAvailable(), step.footprintMarked);
    EXPECT_EQ(footprint->GetLatestVersion(), step.footprintLatest);
    EXPECT_EQ(symbol->IsUpdateAvailable(), step.symbolMarked);
    // One marked asset is enough for the entry. In the last step the footprint is cleared, but the
    // symbol's mark alone keeps the entry enabled.
    EXPECT_EQ(updateAll->isEnabled(), step.entryEnabled);
  }
  // Attaching the library again disables the entry until a report changes a mark.
  w.window->SetDocument(ManagedRef());
  w.window->SetDocument(w.document);
  EXPECT_FALSE(UpdateAllEntry(w)->isEnabled());
}

// The monitor asks the service for every kind of asset; a 3D package's report also
// brings the data of its folder.
TEST(ManagedAssets, MonitorReportsReachTheAssets)
{
  tLibraryServiceFake service;
  tLibraryServiceFake::tFolder folder;
  folder.id = 12;
  folder.owner = true;
  // The assets are registered before the window is made, because the window starts asking on its
  // own: nothing below triggers the requests. The versions 5 and 2 lie above the library's own, 3
  // for R0603 and 1 for Q, so both count as updates.
  service.SetAsset(QStringLiteral("footprint"), QStringLiteral("600"), QStringLiteral("R0603"), 5);
  service.SetAsset(QStringLiteral("package"), QStringLiteral("801"), QStringLiteral("Q"), 2, folder);
  tManagedWindow w;
  oPackage* footprint = w.library()->FindPackage(QStringLiteral("R0603"));
  oPackage3d* package3d = w.library()->FindPackage3d(QStringLiteral("Q"));
  // The answers arrive through the event loop, so the marks can't be read straight after the
  // window opens. Waiting for both together keeps the checks below independent of which answer
  // comes first.
  ASSERT_TRUE(ProcessEventsUntil([&] { return footprint->IsUpdateAvailable() && package3d->IsUpdateAvailable(); }));
  EXPECT_EQ(footprint->GetLatestVersion(), 5);
  EXPECT_EQ(package3d->GetLatestVersion(), 2);
  EXPECT_TRUE(package3d->GetManagedFolder().present);
  EXPECT_EQ(package3d->GetManagedFolder().id, 12);
  EXPECT_TRUE(package3d->GetManagedFolder().userIsOwner);
  // The service was given no asset for SO8, so it must stay unmarked although footprints were
  // asked for.
  EXPECT_FALSE(w.library()->FindPackage(QStringLiteral("SO8"))->IsUpdateAvailable());
  for (const char* type : {"symbol:", "footprint:", "component:", "package:"})
    EXPECT_TRUE(service.Requests().filter(QString::fromLatin1(type)).size() >= 1) << type;
}

// A 3D package's folder in a report decides between inspecting and editing it, as the
// row's own request does: a deleted folder gives the user no rights.
TEST(ManagedAssets, AReportedFolderMakesA3dPackageReadOnlyOrEditable)
{
  // The expected inspect is true when folder data is present and the user is neither owner nor
  // member, or the folder is deleted. Without folder data the package stays editable. The last row
  // shows that deletion outweighs both rights.
  struct tCase {
    const char* what;
    bool present, owner, member, deleted;
    bool inspect;
  } const cases[] = {
    {"no folder data", false, false, false, false, false},
    {"owner", true, true, false, false, false},
    {"member", true, false, true, false, false},
    {"neither", true, false, false, false, true},
    {"owner of a deleted folder", true, true, true, true, true},
  };
  // The rows share one window, so each report has to replace the rights the previous one left:
  // "neither" must turn the package read-only right after "member" had made it editable.
  tManagedWindow w;
  oPackage3d* package3d = w.library()->FindPackage3d(QStringLiteral("Q"));
  ASSERT_TRUE(package3d);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tLibraryInfo report;
    report.type = QStringLiteral("package");
    report.urn = GetUrnWithoutVersion(package3d->GetUrn());
    // The reported version is the package's own, so the report offers nothing newer and the folder
    // fields are all that can change the outcome.
    report.version = GetUrnVersion(package3d->GetUrn());
    report.hub = 12;
    // The folder id is 12 in the first row too. With this flag false the id must not count, and
    // the package must show no folder.
    report.hubInformationPresent = c.present;
    report.userIsOwner = c.owner;
    report.userIsMember = c.member;
    report.hubDeleted = c.deleted;
    w.window->LibraryAssetsData({report});
    EXPECT_EQ(package3d->GetManagedFolder().present, c.present);
    EXPECT_EQ(package3d->IsInspectOnly(), c.inspect);
  }
}

// The list of the marked assets, kinds in their order, and what the run leaves.
TEST(ManagedAssets, UpdateAllListsMarkedAssetsAndChecksTheResult)
{
  // How far a run gets: NoList stops with a message before the list opens, Declined rejects the
  // list, Updated accepts it and lets the download finish, and Cancelled accepts it but stops the
  // progress dialog.
  enum eEnd { NoList, Declined, Updated, Cancelled };
  struct tCase {
    const char* name;
    bool markAll;
    eEnd end;
    const char* message;
  } cases[] = {
      {"nothing marked", false, NoList, "No assets to be updated!"},
      {"every kind marked, list declined", true, Declined, nullptr},
      {"the footprint updated", false, Updated, nullptr},
      {"the progress cancelled", false, Cancelled, "Not all assets were updated."},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tLibraryServiceFake service;
    QByteArray newer = ManagedLibraryContents();
    // Turns the library's footprint from version 3 into version 4 and gives it the description
    // "four". Finding that text in the window's library later shows that the content came from
    // this export and not merely the version number.
    newer.replace("urn:velm.kelvo:footprint:600/3\">", "urn:velm.kelvo:footprint:600/4\">\n<description>four</description>");
    service.SetExportOfVersion(QStringLiteral("footprints"), QStringLiteral("600"), 4, newer);
    // A held export is never answered while the run waits, so the progress dialog is still open
    // when the second handler comes to press Cancel.
    service.HoldExports(c.end == Cancelled);
    tManagedWindow w;
    oPackage* footprint = w.library()->FindPackage(QStringLiteral("R0603"));
    if (c.end != NoList) {
      footprint->SetUpdateAvailable(true);
      // The latest version has to be 4, the one the export above was registered for.
      footprint->SetLatestVersion(4);
    }
    // These marks carry no latest version. That is enough here, since the row declines the list
    // and nothing is fetched.
    if (c.markAll) {
      for (oSymbol* symbol : w.library()->GetSymbols())
        symbol->SetUpdateAvailable(true);
      for (oPackage3d* package3d : w.library()->GetPackages3d())
        package3d->SetUpdateAvailable(true);
      w.library()->FindDeviceSet(QStringLiteral("A"))->SetUpdateAvailable(true);
      w.library()->FindPackage(QStringLiteral("SO8"))->SetUpdateAvailable(true);
    }
    cMessageAnswers answers;
    cModalDriver driver;
    QString listed;
    // The handlers are queued before the slot is called, because its modal dialogs don't return
    // until something closes them. When nothing is marked no dialog opens, this handler stays
    // unused and the count of handled dialogs is 0.
    driver.Queue([&](QWidget* dialog) {
      for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text().startsWith(QLatin1String("<ul>")))
          listed = label->text();
      if (c.end == Declined)
        qobject_cast<QDialog*>(dialog)->reject();
      else
        qobject_cast<QDialog*>(dialog)->accept();
    });
    // The second handler meets the second dialog: the list is accepted first, then the progress is
    // cancelled. The order of the two Queue calls must stay as it is.
    if (c.end == Cancelled)
      driver.Queue([](QWidget* dialog) { qobject_cast<cProgressBarDialog*>(dialog)->GetCancelButton()->click(); });
    w.window->slotUpdateManagedAssets();
    EXPECT_EQ(driver.TimedOut(), 0);
    EXPECT_EQ(answers.Texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    if (c.end == NoList)
      EXPECT_EQ(driver.Handled(), 0);
    // The version shown is the one in the library, not the one on offer: R0603 reads 3 although 4
    // is its latest. The order goes by kind, not by marking, as the footprint SO8 was marked last
    // but comes before the 3D packages.
    if (c.markAll)
      EXPECT_EQ(listed, QStringLiteral("<ul><li>Symbol A1 (Version 2)</li>"
                                       "<li>Footprint R0603 (Version 3)</li><li>Footprint SO8 (Version 2)</li>"
                                       "<li>3D Package P (Version 1)</li><li>3D Package Q (Version 1)</li>"
                                       "<li>Device A (Version 4)</li></ul>"));
    else if (c.end != NoList)
      EXPECT_EQ(listed, QStringLiteral("<ul><li>Footprint R0603 (Version 3)</li></ul>"));
    // Looked up afresh by name, so that the checks don't rely on the earlier pointer surviving an
    // update of the library.
    oPackage* now = w.library()->FindPackage(QStringLiteral("R0603"));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetVersionNumber(), c.end == Updated ? 4 : 3);
    if (c.end == Updated)
      EXPECT_EQ(now->GetDescription(), QStringLiteral("four"));
    // The cancelled run counts one request as well: its export had already been asked for when
    // Cancel was pressed. An empty or declined list must cost no download.
    EXPECT_EQ(service.CountRequests(QStringLiteral("/content/footprints/600/export?type=kelvo&datamodel_version=")),
              c.end == Updated || c.end == Cancelled ? 1 : 0);
  }
}

TEST(ManagedAssets, LocalChangesTip)
{
  // The tip needs all of it at once: a managed library, local changes, write access and the
  // setting at "0". The other rows each take away at least one of these.
  struct tCase {
    const char* name;
    bool managed;
    bool modified;
    bool editable;
    const char* setting;
    bool shown;
  } cases[] = {
      {"managed with local changes", true, true, true, "0", true},
      {"managed without local changes", true, false, true, "0", false},
      {"a local library", false, false, true, "0", false},
      {"read-only", true, true, false, "0", false},
      {"tips switched off", true, true, true, "1", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the window is built, because the banner's text is checked right after
    // construction. Being declared first, the setting also outlives the window.
    cScopedSetting tips("Lbr.ManagedShutUpTips", c.setting);
    tManagedWindowOptions options;
    options.managed = c.managed;
    options.locallyModified = c.modified;
    options.editable = c.editable;
    tManagedWindow w(options);
    const cBannerNotification* banner = w.window->GetCore()->GetBanner();
    EXPECT_EQ(banner->GetMessageLabel()->text().contains(QLatin1String("Your managed library has local changes.")),
              c.shown);
  }
  // Hiding the banner stores the box: ticked, the tip stays away from then on.
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked ? "ticked" : "not ticked");
    cScopedSetting tips("Lbr.ManagedShutUpTips", "0");
    tManagedWindowOptions options;
    options.locallyModified = true;
    {
      tManagedWindow w(options);
      cBannerNotification* banner = w.window->GetCore()->GetBanner();
      QCheckBox* box = banner->findChild<QCheckBox*>();
      ASSERT_NE(box, nullptr);
      box->setChecked(ticked);
      banner->CloseAction();
      EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Lbr.ManagedShutUpTips")), ticked ? "1" : "0");
      // The handler went with the first hiding.
      KelvoRc.Set(QStringLiteral("Lbr.ManagedShutUpTips"), QStringLiteral("0"));
      // The setting was put back to "0" just before. If the first hiding had left its handler
      // attached, the ticked box would write "1" again here.
      banner->CloseAction();
      EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Lbr.ManagedShutUpTips")), "0");
      KelvoRc.Set(QStringLiteral("Lbr.ManagedShutUpTips"), ticked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Opened after the first window is gone and with the stored choice put back, as the check
    // above had overwritten it. It stands for the next time the user opens the library.
    tManagedWindow again(options);
    // This window is never shown, so isVisible() would be false in both cases. isVisibleTo() tells
    // whether the banner would appear once the window does.
    EXPECT_EQ(again.window->GetCore()->GetBanner()->isVisibleTo(again.window), !ticked);
  }
}

// Only a managed library is checked for a newer version, and only a newer one is offered.
TEST(ManagedAssets, LibraryUpdateCheck)
{
  // An offered of -1 means that no update dialog may open.
  struct tCase {
    const char* name;
    bool managed;
    int newest; // on the service; the window's copy is version 5
    int offered;
  };
  const tCase cases[] = {
    {"local", false, 7, -1},
    {"managed, newer on the service", true, 7, 7},
    {"managed, up to date", true, 5, -1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tLibraryServiceFake service;
    int offered = -1;
    cModalDriver driver;
    if (c.offered != -1)
      driver.Queue([&](QWidget* dialog) {
        // Any other dialog leaves offered at -1, so the wait below fails. It is rejected all the
        // same, or its modal loop would hold up the test.
        if (auto* update = qobject_cast<cUpdateManagedLibraryDialog*>(dialog))
          offered = update->GetOfferedVersion();
        static_cast<QDialog*>(dialog)->reject();
      });
    tManagedWindowOptions options;
    options.managed = c.managed;
    options.checkForUpdates = true;
    options.urn = c.managed ? QStringLiteral("urn:velm.kelvo:library:2900/5") : QString();
    QList<int> versions;
    // The service lists the versions 1 to newest: a newest of 7 gives two versions above the
    // window's 5, and the dialog must offer 7, not 6.
    for (int version = 1; version <= c.newest; ++version)
      versions << version;
    service.SetLibraryMetadata(QStringLiteral("2900"), QStringLiteral("managed"), versions);
    tManagedWindow w(options);
    if (c.offered != -1) {
      EXPECT_TRUE(ProcessEventsUntil([&] { return offered != -1; }));
    } else {
      // The asset list is answered; by then a check would have been asked too.
      EXPECT_TRUE(ProcessEventsUntil([&] { return service.CountRequests(QStringLiteral("/content/actions/multiResource?")) >= 1; }));
      if (c.managed)
        EXPECT_TRUE(ProcessEventsUntil([&] { return service.CountRequests(QStringLiteral("/content/libraries/2900")) == 1; }));
      // That no dialog opens can't be waited for, so the event loop runs a little longer to give a
      // late dialog or a second request time to show in the counts below.
      RunPast(50);
    }
    EXPECT_EQ(service.CountRequests(QStringLiteral("/content/libraries/2900")), c.managed ? 1 : 0);
    // The library is checked through its own address only and must not turn up among the assets
    // asked for by kind.
    EXPECT_EQ(service.Requests().filter(QStringLiteral("library:")).size(), 0);
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(driver.Handled(), c.offered != -1 ? 1 : 0);
  }
}

TEST(ManagedAssets, Screenshot)
{
  cScopedSetting tips("Lbr.ManagedShutUpTips", "0");
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  tManagedWindowOptions options;
  options.locallyModified = true;
  tManagedWindow w(options);
  w.window->LibraryAssetsData({Report("footprint", "urn:velm.kelvo:footprint:600/4", 4)});
  w.window->resize(1200, 640);
  w.window->show();
  // The footprint row carries the update mark.
  QTreeWidget* footprints = w.window->GetCore()->GetList(1);
  QTreeWidgetItem* row = nullptr;
  // Column 0 holds the asset's name and column 1 the update mark, whose tooltip and icon are
  // checked below.
  for (int i = 0; i < footprints->topLevelItemCount(); ++i)
    if (footprints->topLevelItem(i)->text(0) == QLatin1String("R0603"))
      row = footprints->topLevelItem(i);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->toolTip(1), QStringLiteral("Update footprint to latest version"));
  EXPECT_FALSE(row->icon(1).isNull());
  const QImage image = SaveScreenshot(w.window, QStringLiteral("library_editor_managed_assets"));
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(w.window->GetCore()->GetBanner()->isVisible());
}

} // namespace ManagedAssetsTest
