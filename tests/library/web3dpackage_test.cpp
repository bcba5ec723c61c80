// The library editor's 3D packages on the package generator's pages: the checks before
// a page opens, the page's address, what each of the page's reports leads to, and the
// replacement of a 3D package by a downloaded copy.
#include "analytics_recorder.h"
#include "library/web3dpackage.h"

#include "../editor/library_window.h"
#include "dialog_driver.h"
#include "library/packageweb.h"
#include "library_service_fake.h"
#include "message_answers.h"
#include "model/o_librar.h"
#include "model/o_package3d.h"
#include "url_catcher.h"
#include "webapi/googleanalytics.h"

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace {

const char* const Refusal = "This 3D package references a footprint with local edits. Please create a new version "
                            "of this managed library before editing the 3D package.";

// A library of one 3D package "R3D" of the asset 900, built on the footprint "SO8".
QByteArray DownloadedLibrary(const char* urn = "urn:velm.kelvo:package:900/1")
{
  // The footprint bears the name SO8, as does one in the test window's library, so importing this
  // file makes the library ask which of the two to keep. Only the URN of the 3D package can vary,
  // which lets a test deliver a package other than the one requested.
  return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\"><drawing><layers>"
                           "<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>"
                           "</layers><library><packages><package name=\"SO8\" urn=\"urn:velm.kelvo:footprint:700/3\">"
                           "<smd name=\"1\" x=\"-2.7\" y=\"1.905\" dx=\"1.6\" dy=\"0.6\" layer=\"1\"/></package>"
                           "</packages><packages3d><package3d name=\"R3D\" urn=\"") +
         urn +
         QByteArrayLiteral("\" type=\"model\"><packageinstances><packageinstance name=\"SO8\"/></packageinstances>"
                           "</package3d></packages3d></library></drawing></kelvo>\n");
}

// One page dialog as the flows opened it, and the answer given to it.
struct tPage {
  QString className;
  QString title;
  QUrl address;
  bool ok = false;
  bool cancel = false;
};

// Next is called once for each expected dialog, before the flow starts, since the flow blocks
// while a dialog is open. The queued functions capture this, so the object must stay alive and in
// place until the flow has returned. Afterwards shown lists the dialogs in the order they opened.
struct tPages {
  explicit tPages(cModalDriver& driver) : driver(driver) {}
  // The next dialog is recorded and answered: a page dialog by the report, any other
  // (or a page without report) is rejected.
  void Next(std::function<void(cMenuPackageWeb&)> report = nullptr)
  {
    driver.Queue([this, report](QWidget* dialog) {
      tPage page;
      // The meta object gives the class of the actual object, which tells the plain page from the
      // one with a description. The cast below succeeds for both, as the latter derives from the
      // former.
      page.className = QString::fromLatin1(dialog->metaObject()->className());
      page.title = dialog->windowTitle();
      if (auto* web = qobject_cast<cMenuPackageWeb*>(dialog)) {
        page.address = web->GetAddress();
        page.ok = web->GetOkButton() != nullptr;
        page.cancel = web->GetCancelButton() != nullptr;
        // Recorded before the report runs, because the report may close the page.
        shown << page;
        // With a report there is no rejection here, so the slots that the report calls have to end
        // the dialog themselves.
        if (report) {
          report(*web);
          return;
        }
      } else {
        shown << page;
      }
      static_cast<QDialog*>(dialog)->reject();
    });
  }
  cModalDriver& driver;
  QList<tPage> shown;
};

// A missing key gives an empty string, so comparing with a value also proves that the key is
// present.
QString Query(const QUrl& address, const char* key)
{
  return QUrlQuery(address).queryItemValue(QLatin1String(key));
}

// Usage events are counted while they are in scope.
struct tUsage {
  // Hits left over from earlier code are dropped before recording starts, and the destructor drops
  // the rest and switches recording off. A test thus sees only the events of its own scope.
  tUsage()
  {
    AnalyticsRecorder().TakePendingHits();
    AnalyticsRecorder().SetEnabled(true);
  }
  ~tUsage()
  {
    AnalyticsRecorder().TakePendingHits();
    AnalyticsRecorder().SetEnabled(false);
  }
  // The actions of the "package3d" events sent.
  static QStringList Actions()
  {
    // Taking the hits also empties the list, so a second call returns just the events sent since
    // the first.
    QStringList actions;
    // From "t=event&ec=package3d&ea=forked%20public%20package" the third field is
    // "ea=forked%20public%20package". Cutting its first three characters and decoding the rest
    // gives "forked public package".
    for (const QString& hit : AnalyticsRecorder().TakePendingHits())
      if (hit.startsWith(QLatin1String("t=event&ec=package3d&ea=")))
        actions << QUrl::fromPercentEncoding(hit.section(QLatin1Char('&'), 2, 2).mid(3).toUtf8());
    return actions;
  }
};

oPackage3d* PackageP(const tLibraryWindow& lbr)
{
  return lbr.library()->FindPackage3d(QStringLiteral("P"));
}

} // namespace

TEST(Web3dPackage, EditingIsRefusedForAManagedFootprintWithLocalEditsViewingIsNot)
{
  tLibraryServiceFake service;
  tLibraryWindow lbr;
  tUsage usage;
  cMessageAnswers answers;
  cModalDriver driver;
  tPages pages(driver);
  oPackage3d* package3d = PackageP(lbr);
  ASSERT_NE(package3d, nullptr);
  // In the test window, footprint SO8 has a URN and local edits, and the two together cause the
  // refusal. The other tests with this window clear the edits first in order to get past this
  // check.
  EditPackage3d(package3d);
  EXPECT_EQ(answers.Texts(), QStringList{QLatin1String(Refusal)});
  EXPECT_EQ(driver.Handled(), 0) << "no page opens";
  EXPECT_TRUE(tUsage::Actions().isEmpty());

  // The library is no managed library the table of contents knows: hub -2.
  pages.Next();
  // Viewing skips the footprint check. It opens the plain page without buttons in mode 2, whereas
  // editing below uses mode 3 and the page with a description.
  ViewPackage3d(package3d);
  ASSERT_EQ(pages.shown.size(), 1);
  EXPECT_EQ(pages.shown[0].className, QStringLiteral("cMenuPackageWeb"));
  EXPECT_EQ(pages.shown[0].title, QStringLiteral("P"));
  EXPECT_FALSE(pages.shown[0].ok);
  EXPECT_FALSE(pages.shown[0].cancel);
  EXPECT_EQ(pages.shown[0].address.path(), QStringLiteral("/package-generator/v1/index.html"));
  // The asset id is the number before the slash in the package's URN: 800 from
  // "urn:velm.kelvo:package:800/1".
  EXPECT_EQ(Query(pages.shown[0].address, "assetid"), QStringLiteral("800"));
  EXPECT_EQ(Query(pages.shown[0].address, "mode"), QStringLiteral("2"));
  EXPECT_EQ(Query(pages.shown[0].address, "disableIpcForking"), QStringLiteral("false"));
  EXPECT_EQ(Query(pages.shown[0].address, "hub"), QStringLiteral("-2"));

  // A footprint of no managed library may carry changes.
  answers.Clear();
  // Only the URN is removed and the local edits stay, which shows that the edits alone don't block
  // editing.
  lbr.library()->FindPackage(QStringLiteral("SO8"))->SetUrn(QString());
  pages.Next();
  EditPackage3d(package3d);
  EXPECT_TRUE(answers.Texts().isEmpty());
  ASSERT_EQ(pages.shown.size(), 2);
  EXPECT_EQ(pages.shown[1].className, QStringLiteral("cMenuPackageWebWithDescription"));
  EXPECT_EQ(pages.shown[1].title, QStringLiteral("Editing package P"));
  EXPECT_TRUE(pages.shown[1].ok);
  EXPECT_EQ(Query(pages.shown[1].address, "mode"), QStringLiteral("3"));
  EXPECT_EQ(Query(pages.shown[1].address, "hub"), QStringLiteral("-2"));
  // The earlier call had emptied the recorder, so this covers both the viewing and the editing.
  // Only "edit" is there: viewing sends no event.
  EXPECT_EQ(tUsage::Actions(), QStringList{QStringLiteral("edit")});

  // Without a library there is no hub: -1.
  oPackage3d loose;
  loose.SetName(QStringLiteral("Loose"));
  loose.SetUrn(QStringLiteral("urn:velm.kelvo:package:801/2"));
  pages.Next();
  EditPackage3d(&loose);
  ASSERT_EQ(pages.shown.size(), 3);
  EXPECT_EQ(Query(pages.shown[2].address, "assetid"), QStringLiteral("801"));
  EXPECT_EQ(Query(pages.shown[2].address, "hub"), QStringLiteral("-1"));
  // A null package is ignored without a page, so the count stays at the three dialogs before it:
  // one view and two edits.
  EditPackage3d(nullptr);
  EXPECT_EQ(driver.Handled(), 3);
}

TEST(Web3dPackage, EditingAndViewingTakeThePagesRequestsInTheirOwnOrder)
{
  tLibraryServiceFake service;
  service.SetExport(QStringLiteral("packages"), QStringLiteral("900"), DownloadedLibrary());
  tLibraryWindow lbr;
  // Without this, EditPackage3d would stop at its refusal and open no page.
  lbr.library()->FindPackage(QStringLiteral("SO8"))->SetLocallyModified(false);
  cMessageAnswers answers;
  // The page leaves two requests at once, in the same order for both flows. Which of them is
  // followed depends on the flow and not on the order of these calls.
  const auto both = [](cMenuPackageWeb& page) {
    page.slotOpenPackageFromWeb(QStringLiteral("901"), QStringLiteral("Fork of P"));
    page.slotReplaceWithPackage(QStringLiteral("900"));
  };
  {
    // Editing opens the requested package first, OK and Cancel, no hub; what it saved
    // is copied into the library window.
    tUsage usage;
    cModalDriver driver;
    tPages pages(driver);
    pages.Next(both);
    // This answers the second page, the one opened for asset 901. The URN reported here, version 3
    // included, is what the COPY command takes.
    pages.Next([](cMenuPackageWeb& page) { page.slotAssetSelected(QStringLiteral("urn:velm.kelvo:package:901/3")); });
    EditPackage3d(PackageP(lbr));
    ASSERT_EQ(pages.shown.size(), 2);
    EXPECT_EQ(pages.shown[1].className, QStringLiteral("cMenuPackageWeb"));
    EXPECT_EQ(pages.shown[1].title, QStringLiteral("Fork of P"));
    EXPECT_TRUE(pages.shown[1].ok);
    EXPECT_TRUE(pages.shown[1].cancel);
    EXPECT_EQ(Query(pages.shown[1].address, "assetid"), QStringLiteral("901"));
    EXPECT_EQ(Query(pages.shown[1].address, "mode"), QStringLiteral("3"));
    EXPECT_EQ(Query(pages.shown[1].address, "hub"), QStringLiteral("-1"));
    EXPECT_EQ(QueueTexts(lbr.window->GetQueue()),
              (QStringList{QStringLiteral("COPY"), QStringLiteral("urn:velm.kelvo:package:901/3"), QStringLiteral("EOL")}));
    EXPECT_EQ(tUsage::Actions(), (QStringList{QStringLiteral("edit"), QStringLiteral("forked")}));
    // Package P keeps its URN, so the request to replace it with 900 wasn't carried out in this
    // flow.
    EXPECT_EQ(PackageP(lbr)->GetUrn(), QStringLiteral("urn:velm.kelvo:package:800/1"));
  }
  // The COPY command from the first block is still in the queue and would fail the check for an
  // empty queue at the end of the next block.
  ClearCommandQueue(lbr.window->GetQueue());
  {
    // Viewing replaces first, then edits the copy.
    tUsage usage;
    cModalDriver driver;
    tPages pages(driver);
    pages.Next(both);
    pages.Next();
    ViewPackage3d(PackageP(lbr));
    ASSERT_EQ(pages.shown.size(), 2);
    EXPECT_EQ(pages.shown[1].className, QStringLiteral("cMenuPackageWebWithDescription"));
    EXPECT_EQ(Query(pages.shown[1].address, "assetid"), QStringLiteral("900"));
    EXPECT_EQ(tUsage::Actions(), (QStringList{QStringLiteral("forked public package"), QStringLiteral("edit")}));
    // No COPY command means that the request to open 901 was dropped once the replacement had been
    // made.
    EXPECT_TRUE(QueueTexts(lbr.window->GetQueue()).isEmpty());
  }
  // The library asks before the downloaded footprint overwrites its own, different one;
  // nothing failed.
  EXPECT_EQ(answers.Texts().filter(QStringLiteral("Error")), QStringList()) << answers.Texts().join('|').toStdString();
  // Comparing the filtered count with the total requires that whatever was asked is this one
  // question. No question at all would pass as well.
  EXPECT_EQ(answers.Texts().filter(QStringLiteral("already exists in the library")).size(), answers.Texts().size());
}

TEST(Web3dPackage, AReplacementTakesTheDownloadedPackageInOneUndoStep)
{
  tLibraryServiceFake service;
  service.SetExport(QStringLiteral("packages"), QStringLiteral("900"), DownloadedLibrary());
  tLibraryWindow lbr;
  lbr.library()->FindPackage(QStringLiteral("SO8"))->SetLocallyModified(false);
  cMessageAnswers answers;
  tUsage usage;
  cModalDriver driver;
  tPages pages(driver);
  pages.Next([](cMenuPackageWeb& page) { page.slotReplaceWithPackage(QStringLiteral("900")); });
  // The second page belongs to the copy that replaced P. It is rejected without a report, which
  // ends the chain of pages.
  pages.Next();
  // Taken before the flow, so that the comparison below shows the package and its footprint
  // arriving as a single step that one undo reverts.
  const int steps = lbr.undoSteps();
  EditPackage3d(PackageP(lbr));
  // The library asks before the downloaded footprint overwrites its own, different one;
  // nothing failed.
  EXPECT_EQ(answers.Texts().filter(QStringLiteral("Error")), QStringList()) << answers.Texts().join('|').toStdString();
  EXPECT_EQ(answers.Texts().filter(QStringLiteral("already exists in the library")).size(), answers.Texts().size());
  oPackage3d* replaced = lbr.library()->FindPackage3dByUrn(QStringLiteral("urn:velm.kelvo:package:900/1"), true);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(lbr.library()->FindPackage3dByUrn(QStringLiteral("urn:velm.kelvo:package:800/1"), false), nullptr);
  EXPECT_EQ(lbr.undoSteps(), steps + 1);
  const QStringList exports = service.RequestsOf("GET").filter(QStringLiteral("/content/packages/900/export"));
  ASSERT_EQ(exports.size(), 1);
  // The page named only asset 900, yet the export is requested for version 1, which matches the
  // URN 900/1 found in the library above.
  EXPECT_EQ(QUrlQuery(QUrl(exports[0])).queryItemValue(QStringLiteral("version")), QStringLiteral("1"));
  ASSERT_EQ(pages.shown.size(), 2);
  EXPECT_EQ(Query(pages.shown[1].address, "assetid"), QStringLiteral("900")) << "the copy is edited next";
  EXPECT_EQ(tUsage::Actions(), (QStringList{QStringLiteral("edit"), QStringLiteral("forked public package"),
                                            QStringLiteral("edit")}));
}

// In all four cases the user gets one message, P keeps its URN, no undo step is added and the
// editing page opens again. The cases fail at successive stages: during the download, on opening
// the file, and on looking up the package in it.
TEST(Web3dPackage, AFailedOrCancelledReplacementLeavesTheLibraryAlone)
{
  struct tCase {
    const char* what;
    // Prepares the fake service before the window opens. An empty function leaves it without an
    // export for 900, which is the failure of that case.
    std::function<void(tLibraryServiceFake&)> prepare;
    bool cancel;  // the loading dialog is cancelled
    const char* message;
  } cases[] = {
    {"cancelled", [](tLibraryServiceFake& s) { s.HoldExports(true); }, true,
     "Error retrieving package 'urn:velm.kelvo:package:900/1': "},
    {"no such asset", [](tLibraryServiceFake&) {}, false, "Error retrieving package 'urn:velm.kelvo:package:900/1': "},
    {"no library", [](tLibraryServiceFake& s) { s.SetExport(QStringLiteral("packages"), QStringLiteral("900"), "{}"); },
     false, "Error opening 3D package file."},
    {"another package",
     [](tLibraryServiceFake& s) {
       // The file itself is valid but holds 902/1, so the search for 900/1 in it finds nothing.
       s.SetExport(QStringLiteral("packages"), QStringLiteral("900"), DownloadedLibrary("urn:velm.kelvo:package:902/1"));
     },
     false, "Error fetching newly created 3D package from web."},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tLibraryServiceFake service;
    c.prepare(service);
    tLibraryWindow lbr;
    lbr.library()->FindPackage(QStringLiteral("SO8"))->SetLocallyModified(false);
    cMessageAnswers answers;
    cModalDriver driver;
    tPages pages(driver);
    pages.Next([](cMenuPackageWeb& page) { page.slotReplaceWithPackage(QStringLiteral("900")); });
    // The held export keeps the loading dialog open between the two pages, so it needs an answer
    // of its own. It isn't a package page and is therefore rejected, which cancels the download.
    if (c.cancel)
      pages.Next();
    pages.Next();
    const int steps = lbr.undoSteps();
    EditPackage3d(PackageP(lbr));
    ASSERT_EQ(answers.Texts().size(), 1);
    // Only the beginning is compared, since the retrieval messages go on with a reason after the
    // colon.
    EXPECT_TRUE(answers.Texts()[0].startsWith(QLatin1String(c.message))) << answers.Texts()[0].toStdString();
    EXPECT_EQ(PackageP(lbr)->GetUrn(), QStringLiteral("urn:velm.kelvo:package:800/1"));
    EXPECT_EQ(lbr.undoSteps(), steps);
    // Three dialogs when cancelled: the page, the loading dialog and the page again. The other
    // cases show just the two pages.
    ASSERT_EQ(pages.shown.size(), c.cancel ? 3 : 2);
    if (c.cancel) {
      EXPECT_EQ(pages.shown[1].className, QStringLiteral("cLoadingDialog"));
    }
    EXPECT_EQ(pages.shown.last().className, QStringLiteral("cMenuPackageWebWithDescription")) << "edited again";
  }
}

TEST(Web3dPackage, ThePackagePageOpensInTheBrowser)
{
  tLibraryServiceFake service;
  // Has to exist before the call, so that the address is caught here and doesn't reach a real
  // browser.
  tUrlCatcher browser;
  OpenPackage3dPage(QStringLiteral("urn:velm.kelvo:package:800/1"), QStringLiteral("SO 8/x"));
  ASSERT_EQ(browser.opened.size(), 1);
  // The path joins the asset number and the name with a dash. The slash in "SO 8/x" has to become
  // %2F, or it would start another path segment. FullyEncoded is needed for the comparison, since
  // the default form of toString shows %20 as a space.
  EXPECT_EQ(browser.opened[0].toString(QUrl::FullyEncoded), service.Url() + QStringLiteral("/packages/800-SO%208%2Fx"));
}
