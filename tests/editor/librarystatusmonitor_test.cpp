// The notice a board or schematic editor shows about its design's managed libraries,
// against a stand-in of the library service.
#include "webapi/usersession.h"
#include "signed_in_user.h"
#include "managed_toc_entry.h"
#include "Document/DocumentManager.h"
#include "dialog_driver.h"
#include "editor/editorwindow.h"
#include "editor/editorwindowcore.h"
#include "editor/librarystatusmonitor.h"
#include "library/lbrtoc.h"
#include "library/librarydialogs.h"
#include "library_service_fake.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_schema.h"
#include "screenshot.h"
#include "u_ctrl/bannernotification.h"
#include "wait_until.h"
#include "webapi/webapi.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace LibraryStatusTest {

// The asset type under which the fake service files a library; it is the same word that Urn puts
// before the id.
const char* const kType = "libraries";
// The three notices are compared as whole strings, markup included, so a change to a link or its
// style in the program has to be made here too. The link targets are those tried in the test of
// the banner links.
const QString kDownloadText = QStringLiteral(
  "Your design uses managed libraries that have not yet been downloaded. <a href=\"#open_lib_manager_download\" "
  "style=\"color: black;\"><b>Open Managed Libraries to download and use these libraries.</b></a>");
const QString kBothText = QStringLiteral(
  "Your design includes libraries that have updates or have not yet been downloaded. <a href=\"#open_lib_manager\" "
  "style=\"color: black;\"><b>Open Managed Libraries.</b></a>");
const QString kUpdateText = QStringLiteral(
  "Updates are available for managed libraries in your design. <a href=\"#open_lib_manager_update\" style=\"color: "
  "black;\"><b>Open Managed Libraries to Update</b></a>");

// Urn("201", 1) gives urn:kelvo.library:libraries:201/1. The version is the part after the slash,
// so two versions of one library share all that precedes it.
QString Urn(const QString& id, int version)
{
  return QStringLiteral("urn:kelvo.library:libraries:%1/%2").arg(id).arg(version);
}

// A schematic editor on a new design, the libraries of the table of contents put back
// afterwards.
struct tDesignEditor {
  tDesignEditor() : window(wkSchematic)
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    window.SetDocument(manager.CreateNewDocument(manager.FindTypeById("schematic")));
  }
  // The table of contents is shared by the whole test program, so entries left in it would reach
  // the next case. The body runs before the members are destroyed, while the window and the folder
  // still exist.
  ~tDesignEditor() { cLbrToc::Instance().Clear(); }

  // A library of the design: managed with a URN, local without.
  void Use(const QString& name, const QString& urn)
  {
    // The library is made for the schematic and then inserted in it; its reference alone, name and
    // URN, marks it as managed or local.
    oSchematic* schematic = window.GetDrawing()->GetSchematic();
    auto* library = new oLibrary(schematic);
    library->SetLibraryRef(cLibraryRef(name, urn));
    schematic->Insert(library);
  }
  // The table's entry of a managed library in a version, downloaded or not.
  void List(const QString& id, int version, bool downloaded)
  {
    cFileLocation location;
    location.kind = cFileLocation::flManagedItem;
    location.urn = Urn(id, version);
    location.displayName = id;
    location.baseName = id;
    location.number = version;
    // The path is recorded in both cases, but the file is created, empty, just for a downloaded
    // library.
    const QString file = folder.filePath(id + QStringLiteral(".lbr"));
    if (downloaded) {
      QFile out(file);
      EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    }
    AddManagedTocEntry(location, file, downloaded);
  }
  // Gives an empty string for a hidden banner, so a text left in the label does not count as a
  // notice. isHidden() asks for the banner's own state and does not depend on the window being on
  // screen, as isVisible() would.
  QString BannerText() const
  {
    cBannerNotification* banner = window.GetCore()->GetBanner();
    return banner->isHidden() ? QString() : banner->GetMessageLabel()->text();
  }
  cDesignEditorLibraryStatusMonitor* Monitor() const
  {
    return window.GetLibraryStatusMonitor();
  }

  // Declared before the window so that it is destroyed after it: the listed files outlast the
  // editor.
  QTemporaryDir folder;
  cEditorWindow window;
};

}  // namespace LibraryStatusTest

using namespace LibraryStatusTest;

TEST(LibraryStatus, TheNoticeTellsWhatTheServiceKnowsOfTheDesignsLibraries)
{
  struct Case {
    const char* name;
    std::function<void(tDesignEditor&, tLibraryServiceFake&)> setUp;
    // The exact number of requests the check may send. All managed libraries of a design go into
    // one request, and a design without any sends none.
    int requests;
    QString text;
  } cases[] = {
      {"local libraries only", [](tDesignEditor& editor, tLibraryServiceFake&) { editor.Use(QStringLiteral("rcl"), QString()); },
       0, QString()},
      {"a managed library the table does not know",
       [](tDesignEditor& editor, tLibraryServiceFake& service) {
         // Used in the design but not listed in the table, which counts as not downloaded even
         // though the service knows the same version.
         editor.Use(QStringLiteral("cloud"), Urn(QStringLiteral("101"), 2));
         service.SetAsset(QLatin1String(kType), QStringLiteral("101"), QStringLiteral("cloud"), 2);
       },
       1, kDownloadText},
      {"one outdated, one not downloaded",
       [](tDesignEditor& editor, tLibraryServiceFake& service) {
         // Library 201 is on disk in version 1 while the service has 3, so it is outdated; 202 is
         // listed without a file. Together they call for the combined notice instead of either
         // single one.
         editor.Use(QStringLiteral("old"), Urn(QStringLiteral("201"), 1));
         editor.List(QStringLiteral("201"), 1, true);
         service.SetAsset(QLatin1String(kType), QStringLiteral("201"), QStringLiteral("old"), 3);
         editor.Use(QStringLiteral("away"), Urn(QStringLiteral("202"), 1));
         editor.List(QStringLiteral("202"), 1, false);
       },
       1, kBothText},
      {"downloaded and up to date",
       [](tDesignEditor& editor, tLibraryServiceFake& service) {
         // Version 4 in the design, in the table and at the service: a request is still sent, but
         // there is nothing to tell.
         editor.Use(QStringLiteral("new"), Urn(QStringLiteral("301"), 4));
         editor.List(QStringLiteral("301"), 4, true);
         service.SetAsset(QLatin1String(kType), QStringLiteral("301"), QStringLiteral("new"), 4);
       },
       1, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The service is declared first so that it outlives the editor, whose monitor sends requests
    // to it.
    tLibraryServiceFake service;
    tDesignEditor editor;
    c.setUp(editor, service);
    editor.Monitor()->CheckLibrariesStatus();
    if (c.requests == 0) {
      // That no request comes cannot be waited for as an event, so the event loop runs for a while
      // and the count is checked afterwards.
      RunPast(200);
    } else {
      // At least the expected number ends the wait; a surplus request is caught by the exact
      // comparison below.
      EXPECT_TRUE(ProcessEventsUntil([&]() { return service.Requests().size() >= c.requests; }));
      // A busy machine handles the reply late: the notice is waited for, not a time.
      if (!c.text.isEmpty()) {
        EXPECT_TRUE(ProcessEventsUntil([&]() { return editor.BannerText() == c.text; }))
          << editor.BannerText().toStdString();
      }
      // Gives a late request or a wrong notice time to turn up. For the library that is up to
      // date, this is also when the reply gets handled.
      RunPast(200);
    }
    EXPECT_EQ(service.Requests().size(), c.requests) << service.Requests().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(editor.BannerText(), c.text);
    if (c.text == kBothText) {
      editor.window.resize(2400, 500);
      SaveScreenshot(&editor.window, QStringLiteral("librarystatus_schematic_notice"));
    }
  }
}

TEST(LibraryStatus, AnUpdateOnceFoundIsOfferedForTheLifeOfTheWindow)
{
  tLibraryServiceFake service;
  tDesignEditor editor;
  editor.Use(QStringLiteral("old"), Urn(QStringLiteral("401"), 1));
  editor.List(QStringLiteral("401"), 1, true);
  // The service offers version 2 while the design uses 1, so the first check finds an update.
  service.SetAsset(QLatin1String(kType), QStringLiteral("401"), QStringLiteral("old"), 2);
  editor.Monitor()->CheckLibrariesStatus();
  ASSERT_TRUE(ProcessEventsUntil([&]() { return editor.BannerText() == kUpdateText; }));
  // The service no longer offers anything newer, and the banner was closed.
  service.SetAsset(QLatin1String(kType), QStringLiteral("401"), QStringLiteral("old"), 1);
  // Without emptying the banner the next wait would be met at once by the old notice and would
  // prove nothing about the second check.
  editor.window.GetCore()->GetBanner()->SetMessage(QString(), false);
  editor.Monitor()->CheckLibrariesStatus();
  EXPECT_TRUE(ProcessEventsUntil([&]() { return editor.BannerText() == kUpdateText; }));
  // The remembered update does not spare the second check its request; the finding is kept
  // although the service now reports version 1.
  EXPECT_EQ(service.Requests().size(), 2);
  EXPECT_TRUE(editor.Monitor()->AreUpdatesAvailable());
}

TEST(LibraryStatus, AFailedRequestShowsNothing)
{
  tLibraryServiceFake service;
  tDesignEditor editor;
  editor.Use(QStringLiteral("cloud"), Urn(QStringLiteral("501"), 1));
  // Library 501 is not in the table, so a successful reply would bring up the download notice. The
  // failure alone keeps it away.
  service.SetFailure(QStringLiteral("/content/actions/multiResource"), 500);
  editor.Monitor()->CheckLibrariesStatus();
  ASSERT_TRUE(ProcessEventsUntil([&]() { return service.Requests().size() == 1; }));
  RunPast(200);
  EXPECT_EQ(editor.BannerText(), QString());
  // The monitor does not conclude from the table alone that a library is missing; without a usable
  // reply its state stays as it was.
  EXPECT_FALSE(editor.Monitor()->AreLibrariesNotDownloaded());
}

TEST(LibraryStatus, OnlyTheLibraryManagersLinksOpenItWithTheirFlags)
{
  struct Case {
    const char* link;
    bool opens;
    bool download;
    bool update;
  } cases[] = {
      {"#open_lib_manager", true, true, true},
      {"#open_lib_manager_download", true, true, false},
      {"#open_lib_manager_update", true, false, true},
      {"#open_lib_manag", false, false, false},
      {"update", false, false, false},
  };
  tDesignEditor editor;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    cModalDriver driver;
    // Both start as false, so the cases in which no dialog opens compare equal without the queued
    // step having run.
    bool download = false;
    bool update = false;
    // Queued before the link is followed, because the modal dialog holds up HandleBannerLink until
    // it is closed. The flags are read while the dialog still exists.
    driver.Queue([&](QWidget* dialog) {
      auto* manager = qobject_cast<cManageLibrariesDialog*>(dialog);
      ASSERT_TRUE(manager);
      download = manager->GetDownloadFlag();
      update = manager->GetUpdateFlag();
      manager->reject();
    });
    editor.window.HandleBannerLink(QLatin1String(c.link));
    EXPECT_EQ(driver.Handled(), c.opens ? 1 : 0);
    EXPECT_EQ(download, c.download);
    EXPECT_EQ(update, c.update);
  }
}

TEST(LibraryStatus, ASignedOutUserIsNotCheckedUntilTheConnectionChanges)
{
  tLibraryServiceFake service;
  tDesignEditor editor;
  editor.Use(QStringLiteral("cloud"), Urn(QStringLiteral("601"), 1));
  // The service could answer from the start, so the empty request list below is due to the
  // signed-out user.
  service.SetAsset(QLatin1String(kType), QStringLiteral("601"), QStringLiteral("cloud"), 1);
  cWebAPI& api = cWebAPI::Instance();
  cUserSession::Instance().SignOut();
  editor.Monitor()->CheckLibrariesStatus();
  RunPast(200);
  EXPECT_TRUE(service.Requests().isEmpty());
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"));
  // The monitor has to react to this signal by itself: CheckLibrariesStatus is not called again.
  // Library 601 is missing from the table, hence the download notice.
  emit api.ConnectionChanged();
  EXPECT_TRUE(ProcessEventsUntil([&]() { return editor.BannerText() == kDownloadText; }));
  // The number of checks after signing in is left open; that at least one request was sent is
  // enough.
  EXPECT_GE(service.Requests().size(), 1);
}

TEST(LibraryStatus, ACheckStartedWhileOneRunsAsksAgainAndEachReplyCounts)
{
  tLibraryServiceFake service;
  tDesignEditor editor;
  editor.Use(QStringLiteral("cloud"), Urn(QStringLiteral("701"), 1));
  service.SetAsset(QLatin1String(kType), QStringLiteral("701"), QStringLiteral("cloud"), 1);
  // No events are processed between the two calls, so the second starts before any reply to the
  // first can be handled.
  editor.Monitor()->CheckLibrariesStatus();
  editor.Monitor()->CheckLibrariesStatus();
  EXPECT_TRUE(ProcessEventsUntil([&]() { return service.Requests().size() == 2; }));
  EXPECT_TRUE(ProcessEventsUntil([&]() { return editor.BannerText() == kDownloadText; }));
  // The notice may already stem from the first reply. Running on lets the second be handled too,
  // which must neither hide the notice nor send a third request.
  RunPast(200);
  EXPECT_EQ(service.Requests().size(), 2);
  EXPECT_EQ(editor.BannerText(), kDownloadText);
}
