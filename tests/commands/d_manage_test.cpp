// EDIT3D, CUSTOM3D and OVERRIDEREMOVE on a board (and on a linked schematic's part):
// dropping a custom 3D package, the up-to-date check and where each of its outcomes
// leads, the download and assignment of the edited package, and the upload of a new
// one, against the stand-in library service.
#include "commands/d_manage.h"

#include "attribute_windows.h"
#include "dialog_driver.h"
#include "edit_board.h"
#include "editor/basewindow.h"
#include "editor/windowfiles.h"
#include "file_contents.h"
#include "headless_run.h"
#include "editor/objectviewer.h"
#include "library/packageweb.h"
#include "library_service_fake.h"
#include "message_answers.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "operations/async/manageassetstatuscheck.h"
#include "operations/async/transactionmanager.h"
#include "process_runner.h"
#include "u_ctrl/parameterbar.h"
#include "screenshot.h"
#include "wait_until.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace ManageTest {

using EditBoard::tEditBoard;

// U1 shows the library's 3D package P3D (asset 800) of its managed footprint SO8
// (asset 700, version 3); U2 carries the custom 3D package 900/2 made for that
// footprint; R1 has neither.
const char* const ManageBoard = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="25" name="tNames" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain/>
<libraries>
<library name="fix">
<packages>
<package name="SO8" urn="urn:velm.kelvo:footprint:700/3">
<smd name="1" x="-2" y="0" dx="1.6" dy="0.6" layer="1"/>
<smd name="2" x="2" y="0" dx="1.6" dy="0.6" layer="1"/>
<wire x1="-1.5" y1="-1.5" x2="1.5" y2="-1.5" width="0.2" layer="21"/>
</package>
<package name="R0805">
<smd name="1" x="-1" y="0" dx="1.3" dy="1.5" layer="1"/>
<smd name="2" x="1" y="0" dx="1.3" dy="1.5" layer="1"/>
</package>
</packages>
<packages3d>
<package3d name="P3D" urn="urn:velm.kelvo:package:800/1" type="model">
<packageinstances>
<packageinstance name="SO8"/>
</packageinstances>
</package3d>
</packages3d>
</library>
</libraries>
<elements>
<element name="U1" library="fix" package="SO8" package3d_urn="urn:velm.kelvo:package:800/1" value="" x="10" y="20"/>
<element name="U2" library="fix" package="SO8" value="" x="30" y="20" override_package3d_urn="urn:velm.kelvo:package:900/2" override_package_urn="urn:velm.kelvo:footprint:700/3"/>
<element name="R1" library="fix" package="R0805" value="" x="10" y="40"/>
</elements>
<signals/>
</board>
</drawing>
</kelvo>
)";

// A downloaded library: the 3D package of the URN on the footprint "name" of that URN.
QByteArray OnlineLibrary(const char* package3dUrn, const char* footprintUrn, const char* footprintName = "SO8")
{
  // All three arguments go in with one arg call, and %3 fills both the footprint's name and its
  // packageinstance, so the instance refers to the footprint in the same library. With the default
  // name both read SO8, while passing "QFN" yields a valid library in which no SO8 exists.
  return QStringLiteral(
           "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\"><drawing><layers>"
           "<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/></layers>"
           "<library><packages><package name=\"%3\" urn=\"%2\">"
           "<smd name=\"1\" x=\"-2\" y=\"0\" dx=\"1.6\" dy=\"0.6\" layer=\"1\"/></package></packages>"
           "<packages3d><package3d name=\"Online3D\" urn=\"%1\" type=\"model\"><packageinstances>"
           "<packageinstance name=\"%3\"/></packageinstances></package3d></packages3d></library></drawing></kelvo>\n")
    .arg(QLatin1String(package3dUrn), QLatin1String(footprintUrn), QLatin1String(footprintName))
    .toUtf8();
}

// Drives the dialogs of a flow. Every dialog on top other than the flow's progress
// dialog is recorded once, as "<class>|<title>" (web pages with "|mode=<mode>"), and
// answered; the progress dialog is handed to its own answer on every poll.
struct tFlowDialogs {
  // The flow runs inside Type and its modal dialogs spin their own event loops, so a timer is what
  // gets the test's code run while a dialog is open. The lambda captures this, and the connection
  // goes with the timer, which is a member.
  tFlowDialogs()
  {
    QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
    timer.start(10);
  }
  // One tick looks at the topmost modal widget only. A progress dialog is served on every tick,
  // while another dialog is recorded and answered once, in a deferred call. Tests must therefore
  // create this object before typing the command that opens dialogs.
  void Poll()
  {
    QWidget* modal = QApplication::activeModalWidget();
    // While busy is set, an answer is already queued for the dialog on top, so no tick may start
    // another one.
    if (!modal || !modal->isVisible() || busy)
      return;
    // The progress dialog is left out of seen and handled, so the expected lists in the tests name
    // only the dialogs that ask something or show a page. Without an onProgress callback its OK
    // button is clicked once it is visible, which lets a finished flow end on its own.
    if (auto* progressDialog = qobject_cast<cProgressDialog*>(modal)) {
      progress = progressDialog;
      if (onProgress)
        onProgress(progressDialog);
      else if (progressDialog->GetOkButton() && progressDialog->GetOkButton()->isVisible())
        progressDialog->GetOkButton()->click();
      return;
    }
    // The entries are QPointers, which turn null when a dialog is destroyed. A later dialog
    // allocated at the same address is therefore still taken as new.
    for (const QPointer<QWidget>& known : handled)
      if (known == modal)
        return;
    handled << modal;
    // A typical entry is "UpdateDialog|Error". The class name comes from the meta object, so it is
    // that of the most derived class with its own Q_OBJECT.
    QString entry = QString::fromLatin1(modal->metaObject()->className()) + QLatin1Char('|') + modal->windowTitle();
    // The cast also accepts classes derived from cMenuPackageWeb, which is how the entries of
    // cMenuPackageWebWithDescription get their mode part. An editor page gives
    // "cMenuPackageWebWithDescription|Package Editor|mode=3".
    if (auto* web = qobject_cast<cMenuPackageWeb*>(modal)) {
      entry += QStringLiteral("|mode=") + QUrlQuery(web->GetAddress()).queryItemValue(QStringLiteral("mode"));
      pages << web->GetAddress();
    }
    seen << entry;
    // The answer runs from the event loop, not from this tick, and the dialog may be gone by then.
    // The QPointer shows that.
    QPointer<QWidget> target = modal;
    busy = true;
    QTimer::singleShot(0, [this, target] {
      // Cleared before the answer runs, so that ticks go on if the answer processes events itself.
      // The dialog is in handled by now and is not answered a second time.
      busy = false;
      if (!target)
        return;
      // Without an answer each dialog is rejected, which is how a test that only wants to see the
      // first dialog ends the flow.
      if (answer)
        answer(target);
      else
        static_cast<QDialog*>(target.data())->reject();
    });
  }

  // Gets each recorded dialog once. It has to close the dialog or make it close, because later
  // ticks skip a handled one and the command would keep waiting in it.
  std::function<void(QWidget*)> answer;
  // Gets the progress dialog on each tick while that is on top, so a callback must cope with being
  // called many times. It replaces the default click on OK, so it also has to end the dialog.
  std::function<void(cProgressDialog*)> onProgress;
  // Stays null when no progress dialog ever came to the top, which the test without a signed-in
  // user relies on.
  QPointer<cProgressDialog> progress;
  QStringList seen;
  // Addresses of the web pages in the order they appeared, kept whole so that tests can read
  // further query items such as assetid.
  QList<QUrl> pages;
  QList<QPointer<QWidget>> handled;
  QTimer timer;
  bool busy = false;
};

// The service that knows the assets of the fixture.
struct tManageService {
  // The versions agree with ManageBoard: 800/1 is the library's 3D package on U1 and 900/2 the
  // custom one on U2. A test that changes one of them has to keep the board in mind.
  tManageService()
  {
    service.SetAsset(QStringLiteral("packages"), QStringLiteral("800"), QStringLiteral("P3D"), 1);
    service.SetAsset(QStringLiteral("packages"), QStringLiteral("900"), QStringLiteral("Custom"), 2);
  }
  // Sets what the export of a package asset delivers. The up-to-date check compares this library
  // with the element, so the URNs inside it decide the outcome: for U2, 900/2 on footprint 700/3
  // means up to date.
  void Latest(const char* id, const QByteArray& library)
  {
    service.SetExport(QStringLiteral("packages"), QLatin1String(id), library);
  }
  // Uploads and new assets are the only POSTs the tests expect, so an empty list stands for
  // "nothing was sent up", and the list's order shows that an asset is created before its import.
  QStringList Posts() const { return service.RequestsOf("POST"); }
  // Pictures of the two packages, a box each.
  void Thumbnails()
  {
    for (const char* id : {"800", "900"}) {
      QImage picture(96, 96, QImage::Format_RGB32);
      picture.fill(QColor(40, 60, 90));
      QPainter painter(&picture);
      painter.fillRect(20, 30, 56, 36, QColor(200, 200, 210));
      // The painter has to be finished before the image is encoded, since it still holds the image
      // as its paint device.
      painter.end();
      QByteArray png;
      QBuffer buffer(&png);
      // QImage::save needs an open, writable device. The buffer writes straight into png, which
      // then holds the complete file.
      buffer.open(QIODevice::WriteOnly);
      picture.save(&buffer, "PNG");
      service.SetThumbnail(QLatin1String(id), png);
    }
  }
  tLibraryServiceFake service;
};

// A change made as the user's edits are: inside an undo step of the drawing.
void Edit(oDrawing* drawing, const std::function<void()>& change)
{
  // The step makes the change undoable and counted, so tests take their UndoSteps count after
  // calling this and not before.
  drawing->BeginUndoStep(QStringLiteral("test"));
  change();
  drawing->EndUndoStep();
}

QString Attributes(const oElement* element)
{
  // The three parts are the 3D package URN, the footprint URN and the edit flag. An element
  // without a custom package gives "||-", and U2 as loaded gives
  // "urn:velm.kelvo:package:900/2|urn:velm.kelvo:footprint:700/3|-".
  return element->GetOverridePackage3dUrn() + QLatin1Char('|') + element->GetOverridePackageUrn() +
         QLatin1Char('|') + (element->IsOverrideLocallyModified() ? QLatin1String("edited") : QLatin1String("-"));
}


TEST(ManageCommand, OverrideremoveClearsTheCustomPackageInOneStepAndAsksNothing)
{
  tManageService online;
  tEditBoard b(false, ManageBoard);
  tFlowDialogs dialogs;
  oElement* u2 = b.Element("U2");
  ASSERT_NE(u2, nullptr);
  // The edit flag is set as well, so the command has all three override values to clear. Snapshot
  // and step count follow this edit, which leaves exactly the command's own step to be found
  // later.
  Edit(b.drawing(), [u2] { u2->SetOverrideLocallyModified(true); });
  const QString before = b.BoardXml();
  const int steps = b.UndoSteps();
  // Counted after the board is open, so requests made up to here do not matter.
  const int requests = online.service.Requests().size();
  // (30 20) is the origin of U2, and the click in the same line picks it.
  b.Type(QStringLiteral("OVERRIDEREMOVE (30 20)"));
  EXPECT_EQ(Attributes(u2), QStringLiteral("||-"));
  EXPECT_EQ(b.UndoSteps(), steps + 1);
  EXPECT_TRUE(dialogs.seen.isEmpty());
  EXPECT_TRUE(b.answers.Texts().isEmpty());
  EXPECT_EQ(online.service.Requests().size(), requests) << "no network";
  ASSERT_NE(dynamic_cast<cCmdManage*>(b.running()), nullptr) << "the command stays for the next click";
  // A click beside everything and one on an element without a custom package change
  // nothing.
  const QString cleared = b.BoardXml();
  // No element of the board lies at (45 45), and (10 40) is R1, which has no override attributes.
  b.Type(QStringLiteral("(45 45)"));
  b.Type(QStringLiteral("(10 40)"));
  EXPECT_EQ(b.BoardXml(), cleared);
  // One Undo has to bring back all three values. It also shows that the two clicks without effect
  // left no step of their own, since Undo would then take back that one and the board would stay
  // cleared.
  b.canvas().GetUndoHandler().Undo(false);
  EXPECT_EQ(b.BoardXml(), before);
}

TEST(ManageCommand, OverrideremoveOnAnElementWithAPartClearsThePart)
{
  AttributeTest::tPair pair;
  ASSERT_TRUE(pair.IsLinked());
  oPart* part = pair.Part("R1");
  oElement* element = pair.Element("R1");
  ASSERT_TRUE(part && element);
  // The part gets package 5/1 and the element below gets 7/1. With different values on the two
  // sides, the checks can tell a change of the part from a change of the element alone.
  Edit(pair.schematicWindow->GetDrawing(), [part] {
    part->SetOverrides(QStringLiteral("urn:velm.kelvo:package:5/1"), QStringLiteral("urn:velm.kelvo:footprint:6/1"), true);
  });
  Edit(pair.boardWindow->GetDrawing(),
       [element] { element->SetOverridePackage3dUrn(QStringLiteral("urn:velm.kelvo:package:7/1")); });
  // Drops whatever the two edits may have brought up, so the final check on the texts covers only
  // the command and its undo.
  pair.answers.Clear();
  // The command is typed in the board window although the values to clear belong to the part in
  // the schematic.
  pair.Type(pair.boardWindow.get(), QStringLiteral("OVERRIDEREMOVE (20 60)"));
  EXPECT_TRUE(part->GetOverridePackage3dUrn().isEmpty());
  EXPECT_TRUE(part->GetOverridePackageUrn().isEmpty());
  EXPECT_FALSE(part->IsOverrideLocallyModified());
  // The command changes the part; the project repeats that on the board.
  EXPECT_TRUE(element->GetOverridePackage3dUrn().isEmpty());
  // Undo is called on the board window's log, and the schematic's part has to come back with it.
  pair.Log(pair.boardWindow.get()).Undo(false);
  EXPECT_EQ(part->GetOverridePackage3dUrn(), QStringLiteral("urn:velm.kelvo:package:5/1")) << "one step for both";
  EXPECT_TRUE(part->IsOverrideLocallyModified());
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << pair.answers.Texts().join('|').toStdString();
}

TEST(ManageCommand, TheUpToDateCheckTakesEachRowOfItsDecision)
{
  // Each row pairs an element with the library the service hands out as its latest, and optionally
  // an edit made beforehand. The row names the place where the flow must arrive.
  struct tCase {
    const char* what;
    const char* element;
    const char* latestId;
    QByteArray latest;
    // Runs on the fresh board before the snapshot is taken, so its change is part of the "before"
    // state.
    std::function<void(tEditBoard&)> prepare;
    const char* reached;  // the first dialog of the flow, or "push"
  };
  // These two match the board exactly: 900/2 on 700/3 for U2, and 800/1 on 700/3 for U1. The rows
  // that use them differ only in the local edits, so the edit flag alone decides between editor
  // and push or question.
  const QByteArray custom = OnlineLibrary("urn:velm.kelvo:package:900/2", "urn:velm.kelvo:footprint:700/3");
  const QByteArray library = OnlineLibrary("urn:velm.kelvo:package:800/1", "urn:velm.kelvo:footprint:700/3");
  const auto nothing = [](tEditBoard&) {};
  // For the footprint both the asset and the version count. Against the local 700/3, the online
  // 700/4 is a newer version and 701/3 another asset with the same version, and both lead U2 to
  // the error dialog. The same newer footprint on U1's library package gives "Out of Sync"
  // instead.
  const tCase cases[] = {
    {"custom, newer footprint", "U2", "900",
     OnlineLibrary("urn:velm.kelvo:package:900/3", "urn:velm.kelvo:footprint:700/4"), nothing, "UpdateDialog|Error"},
    {"custom, other footprint", "U2", "900",
     OnlineLibrary("urn:velm.kelvo:package:900/3", "urn:velm.kelvo:footprint:701/3"), nothing, "UpdateDialog|Error"},
    {"custom with edits", "U2", "900", custom,
     [](tEditBoard& b) { Edit(b.drawing(), [&b] { b.Element("U2")->SetOverrideLocallyModified(true); }); }, "push"},
    {"custom, up to date", "U2", "900", custom, nothing, "cMenuPackageWebWithDescription|Package Editor|mode=3"},
    {"library package with edits", "U1", "800", library,
     [](tEditBoard& b) { b.Element("U1")->GetPackage3d()->SetLocallyModified(true); }, "UpdateDialog|Update Required"},
    {"library package, newer footprint", "U1", "800",
     OnlineLibrary("urn:velm.kelvo:package:800/2", "urn:velm.kelvo:footprint:700/4"), nothing,
     "UpdateDialog|Out of Sync"},
    {"library package, up to date", "U1", "800", library, nothing,
     "cMenuPackageWebWithDescription|Package Editor|mode=3"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tManageService online;
    // Has to be set before the command runs, because the flow downloads the latest library first
    // and takes its decision from it.
    online.Latest(c.latestId, c.latest);
    tEditBoard b(false, ManageBoard);
    c.prepare(b);
    tFlowDialogs dialogs;
    const QString before = b.BoardXml();
    const QString at = QLatin1String(c.element) == QLatin1String("U1") ? QStringLiteral("(10 20)")
                                                                        : QStringLiteral("(30 20)");
    b.Type(QStringLiteral("EDIT3D ") + at);
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << b.answers.Texts().join('|').toStdString();
    const QStringList posts = online.Posts();
    // This row is the only one that may send a POST. It goes to the import of the existing asset
    // 900, with no POST to /content/packages before it.
    if (QLatin1String(c.reached) == QLatin1String("push")) {
      // Pushed without a question: an upload to the asset, no new asset, and the editor
      // on it afterwards.
      EXPECT_EQ(posts, QStringList{QStringLiteral("/content/packages/900/import")});
      EXPECT_EQ(dialogs.seen, QStringList{QStringLiteral("cMenuPackageWebWithDescription|Package Editor|mode=3")});
    } else {
      EXPECT_TRUE(posts.isEmpty()) << posts.join(' ').toStdString();
      // An assertion, because first() on an empty list is not allowed.
      ASSERT_FALSE(dialogs.seen.isEmpty());
      EXPECT_EQ(dialogs.seen.first(), QLatin1String(c.reached));
      EXPECT_EQ(dialogs.seen.size(), 1) << "closed without an action, the flow ends";
    }
    // Rows that end in an UpdateDialog open no page, so there is no address to look at.
    if (!dialogs.pages.isEmpty()) {
      // The page must open the asset the element already uses, 900 for U2 and 800 for U1, and not
      // a new one.
      EXPECT_EQ(QUrlQuery(dialogs.pages.last()).queryItemValue(QStringLiteral("assetid")), QLatin1String(c.latestId));
      EXPECT_EQ(QUrlQuery(dialogs.pages.last()).queryItemValue(QStringLiteral("disableIpcForking")), QStringLiteral("true"));
    }
    EXPECT_EQ(b.BoardXml(), before) << "nothing changes before the download";
    // The flow registers its transaction under this key. Even when it is ended by a rejected
    // dialog, no entry may be left behind for the next command to find.
    EXPECT_TRUE(cTransactionManager::Instance().GetEntries(QLatin1String(cCmdManage::TransactionKey())).isEmpty());
  }
}

TEST(ManageCommand, AFolderTheUserDoesNotBelongToIsOnlyInspected)
{
  tManageService online;
  tLibraryServiceFolder folder;
  // Only id and name are set, the other fields keep their defaults. The library itself is up to
  // date, so the same board with the plain asset would reach the editor with mode=3, and the
  // folder is the only reason for mode=2.
  folder.id = 5;
  folder.name = QStringLiteral("Team");
  online.service.SetAsset(QStringLiteral("packages"), QStringLiteral("900"), QStringLiteral("Custom"), 2, folder);
  online.Latest("900", OnlineLibrary("urn:velm.kelvo:package:900/2", "urn:velm.kelvo:footprint:700/3"));
  tEditBoard b(false, ManageBoard);
  tFlowDialogs dialogs;
  b.Type(QStringLiteral("EDIT3D (30 20)"));
  EXPECT_EQ(dialogs.seen, QStringList{QStringLiteral("cMenuPackageWeb|Package Inspect|mode=2")});
}

TEST(ManageCommand, TheEditedPackageIsDownloadedAndGivenToTheElement)
{
  // The asset 901 stands for what the user saves in the editor page. In the rows with a message
  // the element must keep 900/2 on 700/3, because the new package cannot be applied.
  struct tCase {
    const char* what;
    QByteArray saved;  // the library of the saved asset 901
    const char* attributes;
    const char* message;
  } cases[] = {
    {"the footprint is there",
     OnlineLibrary("urn:velm.kelvo:package:901/1", "urn:velm.kelvo:footprint:710/1"),
     "urn:velm.kelvo:package:901/1|urn:velm.kelvo:footprint:710/1|-", nullptr},
    {"the footprint is missing",
     OnlineLibrary("urn:velm.kelvo:package:901/1", "urn:velm.kelvo:footprint:710/1", "QFN"),
     "urn:velm.kelvo:package:900/2|urn:velm.kelvo:footprint:700/3|-",
     "Something went wrong, please remove Custom 3D Package or update your Managed 3D Package and try again"},
    {"no library", QByteArray("{}"), "urn:velm.kelvo:package:900/2|urn:velm.kelvo:footprint:700/3|-",
     "Something went wrong, please remove Custom 3D Package or update your Managed 3D Package and try again"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tManageService online;
    // Asset 900 is up to date, so the flow opens the editor without a question. 901 is fetched
    // later, once the page has reported it.
    online.Latest("900", OnlineLibrary("urn:velm.kelvo:package:900/2", "urn:velm.kelvo:footprint:700/3"));
    online.Latest("901", c.saved);
    tEditBoard b(false, ManageBoard);
    oElement* u2 = b.Element("U2");
    tFlowDialogs dialogs;
    // Calling the slot with a URN plays the part of the web page when it reports a saved asset.
    // The flow then continues with the download of 901/1.
    dialogs.answer = [](QWidget* dialog) {
      if (auto* page = qobject_cast<cMenuPackageWeb*>(dialog))
        page->slotAssetSelected(QStringLiteral("urn:velm.kelvo:package:901/1"));
      else
        static_cast<QDialog*>(dialog)->reject();
    };
    QString finalText;
    bool okShown = false;
    dialogs.onProgress = [&](cProgressDialog* progress) {
      // Read on each tick, since the label changes as the flow moves from step to step.
      finalText = progress->GetTextLabel() ? progress->GetTextLabel()->text() : QString();
      const bool done = finalText == QLatin1String("3D Package successfully added.");
      // Several ticks can see the success text before the dialog is gone. The buttons are checked
      // while the dialog is still open, and once okShown is true no further screenshot is taken.
      if (done && !okShown) {
        okShown = progress->GetOkButton()->isVisible() && !progress->GetCancelButton()->isVisible();
        SaveScreenshot(progress, QStringLiteral("manage_progress_success"));
      }
      // The failure leaves the dialog open with its last text.
      if (done || !b.answers.Texts().isEmpty())
        progress->reject();
    };
    const int steps = b.UndoSteps();
    b.Type(QStringLiteral("EDIT3D (30 20)"));
    // A failed assignment must leave the attributes and the undo list as they were, so the user
    // has nothing to take back.
    if (c.message) {
      EXPECT_EQ(b.answers.Texts(), QStringList{QLatin1String(c.message)});
      EXPECT_EQ(Attributes(u2), QLatin1String(c.attributes));
      EXPECT_EQ(b.UndoSteps(), steps) << "the empty step leaves nothing";
    } else {
      EXPECT_TRUE(b.answers.Texts().isEmpty()) << b.answers.Texts().join('|').toStdString();
      EXPECT_EQ(Attributes(u2), QLatin1String(c.attributes));
      EXPECT_EQ(b.UndoSteps(), steps + 1);
      EXPECT_TRUE(okShown);
      // Both URNs were set in one step: a single Undo leads from 901/1 on 710/1 back to 900/2 on
      // 700/3.
      b.canvas().GetUndoHandler().Undo(false);
      EXPECT_EQ(Attributes(u2), QStringLiteral("urn:velm.kelvo:package:900/2|urn:velm.kelvo:footprint:700/3|-"));
    }
  }
}

TEST(ManageCommand, AFailedDownloadEndsTheFlowWithItsReason)
{
  const struct {
    int status;
    // Null when the text is not fixed by the test. For status 500 it is only checked that the user
    // does not get the explanation meant for 403.
    const char* message;
  } cases[] = {
    {403, "Access Forbidden \u2013 It's possible that the asset was deleted or the current user lost access privileges"},
    {500, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    tManageService online;
    // Only the export of asset 900 fails. This is the download the flow starts with, so it must
    // stop before any question or page appears.
    online.service.SetFailure(QStringLiteral("/content/packages/900/export"), c.status);
    tEditBoard b(false, ManageBoard);
    tFlowDialogs dialogs;
    const QString before = b.BoardXml();
    b.Type(QStringLiteral("EDIT3D (30 20)"));
    // An assertion, because the checks below read the first text by index.
    ASSERT_EQ(b.answers.Texts().size(), 1);
    // The expected text has an en dash, which a QLatin1String would turn into wrong characters, so
    // it is decoded as UTF-8.
    if (c.message)
      EXPECT_EQ(b.answers.Texts()[0], QString::fromUtf8(c.message));
    else
      EXPECT_FALSE(b.answers.Texts()[0].startsWith(QLatin1String("Access Forbidden")));
    EXPECT_TRUE(dialogs.seen.isEmpty());
    EXPECT_EQ(b.BoardXml(), before);
  }
}

TEST(ManageCommand, ALatestDownloadWithoutAUsablePackageEndsTheFlow)
{
  // Well-formed XML with a library, but without any 3D package in it.
  const QByteArray noPackages =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\"><drawing><library><packages/>"
    "</library></drawing></kelvo>\n";
  // Here a 3D package with the right URN exists, but it has no packageinstance and so names no
  // footprint to compare with.
  const QByteArray emptyPackage =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\"><drawing><library><packages/><packages3d>"
    "<package3d name=\"X\" urn=\"urn:velm.kelvo:package:900/2\" type=\"model\"/></packages3d></library></drawing>"
    "</kelvo>\n";
  // The three bodies fail at different depths: no XML at all, no 3D package, and a 3D package
  // without a footprint. The user gets the same text for each of them.
  for (const QByteArray& latest : {QByteArray("not a library"), noPackages, emptyPackage}) {
    SCOPED_TRACE(latest.left(60).constData());
    tManageService online;
    online.Latest("900", latest);
    tEditBoard b(false, ManageBoard);
    tFlowDialogs dialogs;
    const QString before = b.BoardXml();
    b.Type(QStringLiteral("EDIT3D (30 20)"));
    EXPECT_EQ(b.answers.Texts(), QStringList{QStringLiteral("Latest download not a valid library")});
    EXPECT_TRUE(dialogs.seen.isEmpty());
    EXPECT_EQ(b.BoardXml(), before);
  }
}

TEST(ManageCommand, ANewCustomPackageGoesToTheOnlyFolderOrTheChosenOne)
{
  using tFolder = tLibraryServiceFolder;
  // With one folder the flow takes it without asking, so chosen is -1 and no folder dialog is
  // expected. With two folders the dialog comes before the editor.
  struct tCase {
    const char* what;
    const char* command;
    QList<tFolder> folders;
    // Counts in the sorted list and not in the order the service sends. The service sends Zeta,
    // then Alpha; the box shows Alpha, Zeta, so entry 1 is Zeta and the new asset must go to
    // folder 7.
    int chosen;  // the entry picked in the folder dialog, -1 without one
    const char* hub;
  } cases[] = {
    {"one folder", "CUSTOM3D (10 40)", {{5, "Team", true, false, false}}, -1, "5"},
    {"two folders", "CUSTOM3D (10 40)", {{7, "Zeta", true, false, false}, {6, "Alpha", false, true, false}}, 1, "7"},
    // Nothing to edit: EDIT3D makes a new one as CUSTOM3D does.
    {"EDIT3D without any 3D package", "EDIT3D (10 40)", {{5, "Team", true, false, false}}, -1, "5"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tManageService online;
    online.service.SetFolders(c.folders);
    // The id in this answer becomes part of the next request: the upload goes to
    // /content/packages/1000/import, and the editor opens with assetid 1000.
    online.service.SetCreateAnswer("{\"id\": \"1000\"}");
    tEditBoard b(false, ManageBoard);
    tFlowDialogs dialogs;
    QStringList offered;
    dialogs.answer = [&](QWidget* dialog) {
      // The combo box tells the folder dialog from the web page. The items are copied here because
      // the dialog may not exist any more when Type returns.
      if (auto* box = dialog->findChild<QComboBox*>()) {
        for (int i = 0; i < box->count(); ++i)
          offered << box->itemText(i);
        box->setCurrentIndex(c.chosen);
        static_cast<cDialog*>(dialog)->GetOkButton()->click();
        return;
      }
      // The editor page is closed without saving, so the flow ends after the upload and R1 gets no
      // custom package.
      static_cast<QDialog*>(dialog)->reject();
    };
    b.Type(QLatin1String(c.command));
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << b.answers.Texts().join('|').toStdString();
    QStringList expected;
    if (c.chosen >= 0)
      expected << QStringLiteral("cDialog|Managed Folder Selection");
    expected << QStringLiteral("cMenuPackageWebWithDescription|Package Editor|mode=3");
    EXPECT_EQ(dialogs.seen, expected);
    if (c.chosen >= 0)
      EXPECT_EQ(offered, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")})) << "sorted by name";
    // The order matters: the asset has to exist before its content can be imported.
    EXPECT_EQ(online.Posts(), (QStringList{QStringLiteral("/content/packages"), QStringLiteral("/content/packages/1000/import")}));
    for (const auto& request : online.service.Recorded()) {
      if (request.method != "POST")
        continue;
      if (request.path == QLatin1String("/content/packages")) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // Goes through QVariant so that the comparison holds whether the id is sent as a number or
        // as a string.
        EXPECT_EQ(body.value(QStringLiteral("hub")).toVariant().toString(), QLatin1String(c.hub));
        EXPECT_EQ(body.value(QStringLiteral("name")).toString(), QStringLiteral("R0805"));
      } else {
        // A new package is named after the element's footprint, here R0805, both in the asset's
        // name and in the file name of the upload.
        EXPECT_TRUE(request.body.contains("filename=\"R0805.lbr\"")) << request.body.left(300).constData();
        EXPECT_TRUE(request.body.contains("<package name=\"R0805\"")) << "the footprint goes up";
      }
    }
    ASSERT_FALSE(dialogs.pages.isEmpty());
    EXPECT_EQ(QUrlQuery(dialogs.pages.last()).queryItemValue(QStringLiteral("assetid")), QStringLiteral("1000"));
  }
}

TEST(ManageCommand, AnEmptyFolderListUploadsNothing)
{
  tManageService online;
  online.service.SetFolders({});
  tEditBoard b(false, ManageBoard);
  tFlowDialogs dialogs;
  // Starts as true, so the test also fails if the folder dialog does not come up and the lambda
  // does not get to read the button.
  bool okEnabled = true;
  dialogs.answer = [&](QWidget* dialog) {
    // The init-statement keeps the null check ahead of findChild, since a dialog of another class
    // gives a null pointer here.
    if (auto* folders = qobject_cast<cDialog*>(dialog); folders && folders->findChild<QComboBox*>())
      okEnabled = folders->GetOkButton()->isEnabled();
    static_cast<QDialog*>(dialog)->reject();
  };
  b.Type(QStringLiteral("CUSTOM3D (10 40)"));
  // With no folder at all the dialog is still shown, unlike the case of a single folder, but it
  // cannot be confirmed. The only way on is to cancel.
  EXPECT_EQ(dialogs.seen, QStringList{QStringLiteral("cDialog|Managed Folder Selection")});
  EXPECT_FALSE(okEnabled);
  EXPECT_TRUE(online.Posts().isEmpty());
}

TEST(ManageCommand, CancellingTheProgressDialogStopsAnUploadThatNeverFinishes)
{
  tManageService online;
  online.Latest("900", OnlineLibrary("urn:velm.kelvo:package:900/2", "urn:velm.kelvo:footprint:700/3"));
  // Each status poll takes one of these answers. They all say "processing", and 2000 of them are
  // far more than the test uses up, so the upload cannot end by itself before the cancel.
  for (int i = 0; i < 2000; ++i)
    online.service.QueueImportStatus("{\"status\": \"processing\", \"progress\": 1, \"total\": 4}");
  tEditBoard b(false, ManageBoard);
  // A custom package with local edits is pushed without a question, so the flow goes straight to
  // the upload that this test wants to interrupt.
  Edit(b.drawing(), [&b] { b.Element("U2")->SetOverrideLocallyModified(true); });
  tFlowDialogs dialogs;
  int bar = -1;
  dialogs.onProgress = [&](cProgressDialog* progress) {
    // Cancelling only after the second status request makes sure the flow is in the middle of
    // polling, with the upload itself behind it.
    if (online.service.CountRequests(QStringLiteral("/content/packages/900/import/status")) >= 2) {
      bar = progress->GetProgressBar() ? progress->GetProgressBar()->value() : -1;
      progress->GetCancelButton()->click();
    }
  };
  int canceled = 0;
  // Receiver for the connections below. It is declared after the counter and so destroyed before
  // it, which cuts the connections while the counter still exists.
  QObject watcher;
  // The sequence is created while Type is running, so it cannot be connected beforehand. The
  // dialogs' timer is used to look for it on each tick.
  QObject::connect(&dialogs.timer, &QTimer::timeout, &watcher, [&] {
    if (auto* command = dynamic_cast<cCmdManage*>(b.running()))
      if (cSequencedTransaction* sequence = command->GetSequence())
        if (!sequence->property("watched").toBool()) {
          sequence->setProperty("watched", true);
          QObject::connect(sequence, &cTransaction::Canceled, &watcher, [&canceled] { ++canceled; });
        }
  });
  b.Type(QStringLiteral("EDIT3D (30 20)"));
  EXPECT_EQ(canceled, 1);
  EXPECT_GE(bar, 10) << "the upload's share is done";
  // Taken after the cancel. Waiting for three poll intervals would show at least one more request
  // if the status check were still alive.
  const int polls = online.service.CountRequests(QStringLiteral("/content/packages/900/import/status"));
  RunPast(3 * cManageAssetStatusCheck::PollMs);
  EXPECT_EQ(online.service.CountRequests(QStringLiteral("/content/packages/900/import/status")), polls)
    << "no more polls";
  EXPECT_TRUE(cTransactionManager::Instance().GetEntries(QLatin1String(cCmdManage::TransactionKey())).isEmpty());
  // The cancel ends the whole flow, so the editor that follows a finished push does not open.
  EXPECT_TRUE(dialogs.seen.isEmpty());
}

// Runs the program as a separate process on a file, so it covers the command without a window to
// click in and the saved form of its result.
TEST(ManageCommand, OverrideremoveInAScriptWritesTheBoardWithoutTheOverride)
{
  QTemporaryDir work;
  // A directory of its own for the run, apart from the one with the board.
  QTemporaryDir home;
  const QString path = work.filePath(QStringLiteral("manage.brd"));
  ASSERT_TRUE(WriteFileBytes(path, ManageBoard));
  // The file may only be read once the process has ended, and the script's QUIT takes care of
  // that.
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("OVERRIDEREMOVE (30 20); WRITE; QUIT"), path},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QByteArray written = ReadFileBytes(path);
  EXPECT_FALSE(written.contains("override_package3d_urn")) << written.constData();
  // Needs its own check, because "override_package_urn" is not contained in
  // "override_package3d_urn".
  EXPECT_FALSE(written.contains("override_package_urn"));
  // Guards against clearing too much: U1 was not clicked, and its package3d_urn is no override.
  EXPECT_TRUE(written.contains("package3d_urn=\"urn:velm.kelvo:package:800/1\"")) << "U1 keeps its library package";
}

TEST(ManageCommand, TheQuestionsShowTheLocalAndTheOnlineColumns)
{
  struct tCase {
    const char* title;
    const char* element;
    const char* latestId;
    QByteArray latest;
    // Set on U1's library package only. The row with the custom package on U2 leaves it false.
    bool edits;  // the library's 3D package has local edits
    QStringList buttons;
    QStringList captions;
  };
  // The captions tell whether the 3D packages are compared too. Online 800/1 equals the local
  // version and leaves two footprint captions, while 800/2 adds the two captions for the 3D
  // package.
  const tCase cases[] = {
    {"Out of Sync", "U1", "800", OnlineLibrary("urn:velm.kelvo:package:800/2", "urn:velm.kelvo:footprint:700/4"), false,
     {"Add Custom 3D Package", "Open Library", "Cancel"},
     {"Local 3D Package: P3D", "Local Footprint: SO8", "Online 3D Package: ONLINE3D", "Online Footprint: SO8"}},
    // The managed package is the newest online: only the two footprints.
    {"Update Required", "U1", "800", OnlineLibrary("urn:velm.kelvo:package:800/1", "urn:velm.kelvo:footprint:700/3"),
     true, {"Push Changes", "Add Custom 3D Package", "Cancel"}, {"Local Footprint: SO8", "Online Footprint: SO8"}},
    {"Update Required", "U1", "800", OnlineLibrary("urn:velm.kelvo:package:800/2", "urn:velm.kelvo:footprint:700/3"),
     true, {"Push Changes", "Add Custom 3D Package", "Cancel"},
     {"Local 3D Package: P3D", "Local Footprint: SO8", "Online 3D Package: ONLINE3D", "Online Footprint: SO8"}},
    // The custom package's local caption names the footprint.
    {"Error", "U2", "900", OnlineLibrary("urn:velm.kelvo:package:900/3", "urn:velm.kelvo:footprint:700/4"), false,
     {"New Custom 3D Package", "Cancel"},
     {"Local 3D Package: SO8", "Local Footprint: SO8", "Online 3D Package: ONLINE3D", "Online Footprint: SO8"}},
  };
  // Keyed by the dialog's title, so both "Update Required" rows expect the same message although
  // they show different columns.
  const QMap<QString, QString> messages = {
    {"Out of Sync", "Your Local 3D Package is out of sync.  Would you like to update your 3D Package in your library or "
                    "create a new Custom 3D Package for this board?"},
    {"Update Required", "Would you like to push your changes or create a new Custom 3D Package for this board? (Pushed "
                        "changes will retain online 3D Package)"},
    {"Error", "Your Custom 3D Package online currently uses a different footprint. You may either add the Custom 3D "
              "Package from the web to a library of your choice or create a new Custom 3D Package (current 3D Model "
              "will be lost)"},
  };
  int shots = 0;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.title);
    tManageService online;
    online.Latest(c.latestId, c.latest);
    // The pictures must be in place before the dialog opens, since the "Out of Sync" row waits for
    // its two viewers to fill.
    online.Thumbnails();
    tEditBoard b(false, ManageBoard);
    if (c.edits)
      b.Element("U1")->GetPackage3d()->SetLocallyModified(true);
    tFlowDialogs dialogs;
    QStringList buttons, captions, tips;
    QString message;
    dialogs.answer = [&](QWidget* dialog) {
      if (auto* question = qobject_cast<UpdateDialog*>(dialog)) {
        // isVisibleTo asks whether a button would show when the dialog does, so buttons the dialog
        // hides for this question are left out.
        for (QPushButton* button : question->findChildren<QPushButton*>())
          if (button->isVisibleTo(question))
            buttons << button->text();
        message = question->GetMessageLabel()->text();
        // The column captions are picked out by their first word. The captions and tooltips are
        // collected in step, one tooltip for each caption.
        for (QLabel* label : question->findChildren<QLabel*>())
          if (label->text().startsWith(QLatin1String("Local ")) || label->text().startsWith(QLatin1String("Online "))) {
            captions << label->text();
            tips << label->toolTip();
          }
        // The counter is only touched for the "Out of Sync" title, since && stops before it
        // otherwise. The check after the loop that it is 1 proves that this branch was entered
        // once.
        if (QLatin1String(c.title) == QLatin1String("Out of Sync") && shots++ == 0) {
          // The thumbnails arrive asynchronously. Both viewers must have an image before the
          // screenshot is taken, with 5000 ms as the limit.
          ProcessEventsUntil([question] {
            int pictures = 0;
            for (cAssetThumbnailViewer* viewer : question->findChildren<cAssetThumbnailViewer*>())
              pictures += !viewer->GetImage().isNull();
            return pictures == 2;
          }, 5000);
          SaveScreenshot(question, QStringLiteral("manage_out_of_sync"));
        }
      }
      static_cast<QDialog*>(dialog)->reject();
    };
    b.Type(QStringLiteral("EDIT3D ") + (QLatin1String(c.element) == QLatin1String("U1") ? QStringLiteral("(10 20)")
                                                                                         : QStringLiteral("(30 20)")));
    ASSERT_EQ(dialogs.seen, QStringList{QStringLiteral("UpdateDialog|") + QLatin1String(c.title)});
    // The order of the buttons is not part of the test, so both lists are sorted. The captions
    // below are compared unsorted, so their order does count.
    buttons.sort();
    QStringList expectedButtons = c.buttons;
    expectedButtons.sort();
    EXPECT_EQ(buttons, expectedButtons);
    EXPECT_EQ(message, messages.value(QLatin1String(c.title)));
    QStringList expectedCaptions = c.captions;
    EXPECT_EQ(captions, expectedCaptions);
    // With all four captions the tooltips hold URNs. The expected package URN is the local one,
    // for example 800/1 although the service already offers 800/2.
    if (c.captions.size() == 4) {
      EXPECT_TRUE(tips.contains(QStringLiteral("urn:velm.kelvo:footprint:700/3"))) << tips.join('|').toStdString();
      EXPECT_TRUE(tips.contains(QString::fromLatin1(QLatin1String(c.latestId) == QLatin1String("800") ? "urn:velm.kelvo:package:800/1"
                                                                                       : "urn:velm.kelvo:package:900/2")))
        << "the managed URN";
    } else {
      // With the footprints alone the tooltips are plain descriptions and hold no URN.
      EXPECT_EQ(tips, (QStringList{QStringLiteral("Local Footprint"), QStringLiteral("Online Footprint")}));
    }
  }
  EXPECT_EQ(shots, 1);
}

TEST(ManageCommand, TheParameterBarsWordSwitchesARunningEdit3d)
{
  tManageService online;
  online.service.SetFolders({{5, "Team", true, false, false}});
  tEditBoard b(false, ManageBoard);
  tFlowDialogs dialogs;
  // Typed without a point, so the command keeps running and waits for a click. That gives the test
  // time to change its mode.
  b.Type(QStringLiteral("EDIT3D"));
  auto* command = dynamic_cast<cCmdManage*>(b.running());
  ASSERT_NE(command, nullptr);
  // The bar is built a moment after the command starts, and each build starts in the edit
  // mode: a build that came late would take back a word pressed before it.
  cParameterBar* bar = b.window->GetParameterBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(ProcessEventsUntil([bar]() { return !bar->IsRebuildPending(); }, 10000));
  EXPECT_EQ(command->GetMode(), 0) << "the bar's build starts in the edit mode";
  // Does what the parameter bar does for a pressed word: the mode is written to the drawing's
  // settings, then the command is told by an event. ProcessEvents works the queue off, so the new
  // mode can be checked as soon as press returns.
  const auto press = [&b](int word) {
    b.drawing()->GetSettings().package3dMode = word;
    QueueCommand(b.window->GetQueue(), new cEvent(evParameterChanged), false);
    b.window->ProcessEvents();
  };
  // "Remove Custom 3D Package": the next click drops U2's.
  press(2);
  EXPECT_EQ(command->GetMode(), 2);
  // Only a point is typed, so it goes to the running command as its click. In the edit mode the
  // same click would have started the check against the service.
  b.Type(QStringLiteral("(30 20)"));
  EXPECT_EQ(Attributes(b.Element("U2")), QStringLiteral("||-"));
  EXPECT_TRUE(online.Posts().isEmpty());
  // "Add a Custom 3d Package": U1's library package is not edited, a new one is made.
  press(1);
  b.Type(QStringLiteral("(10 20)"));
  // Two POSTs, first the new asset and then its import, with no question in between because the
  // service has just one folder.
  EXPECT_EQ(online.Posts(), (QStringList{QStringLiteral("/content/packages"), QStringLiteral("/content/packages/1000/import")}));
  // A rebuild still pending here could set the mode back to 0 and spoil the check below.
  EXPECT_FALSE(bar->IsRebuildPending());
  // A word the command does not know leaves its mode.
  press(7);
  // Mode 1 comes from the last valid word. The value 7 is ignored, and the command does not end
  // over it.
  EXPECT_EQ(command->GetMode(), 1);
  EXPECT_EQ(b.running(), command) << "still running";
}

TEST(ManageCommand, PushingALibraryPackagesChangesUploadsItWithItsFootprint)
{
  tManageService online;
  online.Latest("800", OnlineLibrary("urn:velm.kelvo:package:800/1", "urn:velm.kelvo:footprint:700/3"));
  tEditBoard b(false, ManageBoard);
  // Online and local URNs are equal, so this flag alone is what brings up the "Update Required"
  // question.
  b.Element("U1")->GetPackage3d()->SetLocallyModified(true);
  tFlowDialogs dialogs;
  // Only the question is confirmed. The editor page that follows the upload is closed without
  // saving.
  dialogs.answer = [](QWidget* dialog) {
    if (qobject_cast<UpdateDialog*>(dialog))
      ClickButton(dialog, QStringLiteral("Push Changes"));
    else
      static_cast<QDialog*>(dialog)->reject();
  };
  b.Type(QStringLiteral("EDIT3D (10 20)"));
  EXPECT_EQ(dialogs.seen, (QStringList{QStringLiteral("UpdateDialog|Update Required"),
                                       QStringLiteral("cMenuPackageWebWithDescription|Package Editor|mode=3")}));
  // An assertion that there is exactly one POST, so the loop below ends with the body of that one.
  ASSERT_EQ(online.Posts(), QStringList{QStringLiteral("/content/packages/800/import")}) << "no new asset";
  QByteArray body;
  for (const auto& request : online.service.Recorded())
    if (request.method == "POST")
      body = request.body;
  // The file is named after the 3D package here, P3D, and not after the footprint as for a new
  // package.
  EXPECT_TRUE(body.contains("filename=\"P3D.lbr\"")) << body.left(400).constData();
  // Both URNs must go up with the content, 800/1 for the 3D package and 700/3 for the footprint,
  // since the push updates an existing asset.
  EXPECT_TRUE(body.contains("urn=\"urn:velm.kelvo:package:800/1\"")) << body.constData();
  EXPECT_TRUE(body.contains("<package name=\"SO8\" urn=\"urn:velm.kelvo:footprint:700/3\"")) << body.constData();
}

TEST(ManageCommand, TheDesignManagersCustom3dGivesAPlacedGatesPartANewPackage)
{
  tManageService online;
  online.service.SetFolders({{5, "Team", true, false, false}});
  // Set before the command, because the flow exports asset 1000 after the page has reported it.
  // The library contains a footprint named R0805, so the download can be assigned to the part.
  online.Latest("1000", OnlineLibrary("urn:velm.kelvo:package:1000/1", "urn:velm.kelvo:footprint:1001/1", "R0805"));
  AttributeTest::tPair pair;
  oInstance* gate = pair.Gate("R1");
  ASSERT_NE(gate, nullptr);
  tFlowDialogs dialogs;
  // The page saves the new package.
  dialogs.answer = [](QWidget* dialog) {
    if (auto* page = qobject_cast<cMenuPackageWeb*>(dialog))
      page->slotAssetSelected(QStringLiteral("urn:velm.kelvo:package:1000/1"));
    else
      static_cast<QDialog*>(dialog)->reject();
  };
  // Starts the flow for a gate without a click. The result is expected on the part that the gate
  // belongs to, and the checks below look there.
  RunCustom3dCommand(pair.schematicWindow->GetDrawing(), gate);
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << pair.answers.Texts().join('|').toStdString();
  EXPECT_EQ(online.Posts(), (QStringList{QStringLiteral("/content/packages"), QStringLiteral("/content/packages/1000/import")}));
  EXPECT_EQ(dialogs.seen, QStringList{QStringLiteral("cMenuPackageWebWithDescription|Package Editor|mode=3")});
  oPart* part = pair.Part("R1");
  EXPECT_EQ(part->GetOverridePackage3dUrn(), QStringLiteral("urn:velm.kelvo:package:1000/1"));
  EXPECT_EQ(part->GetOverridePackageUrn(), QStringLiteral("urn:velm.kelvo:footprint:1001/1"));
  EXPECT_FALSE(part->IsOverrideLocallyModified());
}

TEST(ManageCommand, AManagedLibrarysFolderIsAskedForBeforeTheFolderList)
{
  // The folder of the library's own record is used only if the record is complete, the folder is
  // not deleted, and the user owns it or is a member. In the other rows the flow falls back to the
  // folder list.
  struct tCase {
    const char* what;
    const char* record;  // the service's record of library 55, null for none
    const char* hub;     // of the new asset, null when the folder list decides
  } cases[] = {
    {"owner of the folder",
     R"({"id": "55", "name": "fix", "hub": 9, "hub_name": "Nine", "hub_deleted": false, "is_hub_owner": true,
         "is_hub_member": false})", "9"},
    {"member of the folder",
     R"({"id": "55", "name": "fix", "hub": 9, "hub_name": "Nine", "hub_deleted": false, "is_hub_owner": false,
         "is_hub_member": true})", "9"},
    {"neither",
     R"({"id": "55", "name": "fix", "hub": 9, "hub_name": "Nine", "hub_deleted": false, "is_hub_owner": false,
         "is_hub_member": false})", nullptr},
    {"a deleted folder",
     R"({"id": "55", "name": "fix", "hub": 9, "hub_name": "Nine", "hub_deleted": true, "is_hub_owner": true,
         "is_hub_member": true})", nullptr},
    {"a folder without all of its data", R"({"id": "55", "name": "fix", "hub": 9, "is_hub_owner": true, "is_hub_member": true})",
     nullptr},
    {"no folder data", R"({"id": "55", "name": "fix"})", nullptr},
    {"unknown library", nullptr, nullptr},
  };
  QByteArray board(ManageBoard);
  // Gives the library a managed URN, and the next line gives each element the matching
  // library_urn. QByteArray::replace changes every occurrence, so U1, U2 and R1 are all covered.
  board.replace("<library name=\"fix\">", "<library name=\"fix\" urn=\"urn:velm.kelvo:library:55/2\">");
  board.replace("library=\"fix\" package=", "library=\"fix\" library_urn=\"urn:velm.kelvo:library:55/2\" package=");
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tManageService online;
    online.service.SetFolders({{5, "Team", true, false, false}});
    if (c.record)
      online.service.SetLibraryMetadataBody(QStringLiteral("55"), c.record);
    tEditBoard b(false, board.constData());
    // Checks the altered fixture first. If the URN did not reach the library, the rows that fall
    // back to folder 5 would prove nothing.
    ASSERT_EQ(b.Element("R1")->GetPackage()->GetLibrary()->GetLibraryRef().GetUrn(),
              QStringLiteral("urn:velm.kelvo:library:55/2"));
    tFlowDialogs dialogs;
    b.Type(QStringLiteral("CUSTOM3D (10 40)"));
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << b.answers.Texts().join('|').toStdString();
    EXPECT_EQ(online.service.CountRequests(QStringLiteral("/content/libraries/55")), 1);
    // Folder 9 from the record makes the folder list unnecessary, so it must not be requested.
    // When the record does not help it is requested exactly once.
    EXPECT_EQ(online.service.CountRequests(tLibraryServiceFake::FoldersPath()), c.hub ? 0 : 1);
    QString hub;
    for (const auto& request : online.service.Recorded())
      if (request.method == "POST" && request.path == QLatin1String("/content/packages"))
        hub = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("hub")).toVariant().toString();
    // In the fallback rows the hub is 5, the id of the single folder in the list. As it is the
    // only one, no folder dialog is expected in these rows either.
    EXPECT_EQ(hub, QLatin1String(c.hub ? c.hub : "5"));
    EXPECT_TRUE(dialogs.seen.filter(QStringLiteral("Managed Folder Selection")).isEmpty());
  }
}

TEST(ManageCommand, ANewPackageForAnEditedManagedFootprintTakesTheFootprintWithoutItsUrn)
{
  tManageService online;
  online.service.SetFolders({{5, "Team", true, false, false}});
  tEditBoard b(false, ManageBoard);
  // Marks the footprint as edited, not the 3D package. Its content no longer matches the asset
  // 700/3, so the upload must not carry that URN.
  b.Element("U1")->GetPackage()->SetLocallyModified(true);
  tFlowDialogs dialogs;
  b.Type(QStringLiteral("CUSTOM3D (10 20)"));
  QByteArray upload;
  // Looks for the import of the new asset by its path, because the request that creates the asset
  // is also a POST.
  for (const auto& request : online.service.Recorded())
    if (request.path == QLatin1String("/content/packages/1000/import"))
      upload = request.body;
  // An empty body would pass the check for the missing URN below, so the test stops here if no
  // upload was made.
  ASSERT_FALSE(upload.isEmpty());
  EXPECT_TRUE(upload.contains("filename=\"SO8.lbr\""));
  EXPECT_TRUE(upload.contains("<package name=\"SO8\"")) << upload.constData();
  EXPECT_FALSE(upload.contains("urn:velm.kelvo:footprint:700")) << "goes up as a new asset";
}

TEST(ManageCommand, OpenLibraryQueuesTheLibraryBesideTheBoard)
{
  tManageService online;
  // Both the 3D package and the footprint are newer online than on the board, which leads to the
  // "Out of Sync" question with its "Open Library" button.
  online.Latest("800", OnlineLibrary("urn:velm.kelvo:package:800/2", "urn:velm.kelvo:footprint:700/4"));
  tEditBoard b(false, ManageBoard);
  // The board's library "fix" as a file beside it, its name needing quotes.
  const QString library = b.dir.filePath(QStringLiteral("fix.lbr"));
  ASSERT_TRUE(WriteFileBytes(library, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\"><drawing>"
                                      "<library><packages/></library></drawing></kelvo>\n"));
  tFlowDialogs dialogs;
  dialogs.answer = [](QWidget* dialog) {
    if (qobject_cast<UpdateDialog*>(dialog))
      ClickButton(dialog, QStringLiteral("Open Library"));
    else
      static_cast<QDialog*>(dialog)->reject();
  };
  // The window works the queued OPEN off: the library opens in a window of its own.
  b.Type(QStringLiteral("EDIT3D (10 20)"));
  EXPECT_EQ(dialogs.seen, QStringList{QStringLiteral("UpdateDialog|Out of Sync")});
  EXPECT_TRUE(b.answers.Texts().isEmpty()) << b.answers.Texts().join('|').toStdString();
  // The window is looked up by the absolute path of the file, which shows that the library beside
  // the board was opened and not another one of the same name.
  cBaseWindow* opened = FindWindowForFile(QFileInfo(library).absoluteFilePath(), false);
  EXPECT_NE(opened, nullptr);
  // Closes the library's window so it does not stay open for later tests. If the check above
  // failed the pointer is null, and deleting that does nothing.
  delete opened;
}

TEST(ManageCommand, WithoutASignedInUserTheFlowEndsAfterThePrompt)
{
  // No tManageService is created here, unlike in the tests above, so there is no service and no
  // signed-in user for the flow.
  tEditBoard b(false, ManageBoard);
  tFlowDialogs dialogs;
  const QString before = b.BoardXml();
  b.Type(QStringLiteral("EDIT3D (30 20)"));
  // The go-online prompt, cancelled, ends the flow.
  EXPECT_EQ(dialogs.seen, QStringList{QStringLiteral("cLoginMessageDialog|Going online...")});
  EXPECT_TRUE(b.answers.Texts().isEmpty());
  EXPECT_TRUE(dialogs.progress.isNull()) << "the progress dialog never shows";
  EXPECT_EQ(b.BoardXml(), before);
}

} // namespace ManageTest
