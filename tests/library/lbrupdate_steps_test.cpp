// A 3D package that comes into a library holding local versions of it or of its
// footprints: the decision (with the keep/replace question and its thumbnails), the
// replacement it leads to, and the apply steps of the single-asset mappers.
#include "library/lbrupdate.h"

#include "controls/iconset.h"
#include "editor/objectviewer.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"

#include "../model/library_objects.h"
#include "../model/undoable_drawing.h"
#include "dialog_driver.h"
#include "library_service_fake.h"
#include "message_answers.h"
#include "process_runner.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QRadioButton>

using namespace LibraryObjects;
using TestObjects::tUndoableDrawing;

namespace lbrupdate_steps_test {

// Tests vary only the trailing version: URNs that share the id are versions of one asset, so
// FootprintUrn(1, 2) and FootprintUrn(1, 3) are an older and a newer F.
QString FootprintUrn(int id, int version)
{
  return QStringLiteral("urn:velm.kelvo:footprint:%1/%2").arg(id).arg(version);
}

QString Package3dUrn(int id, int version)
{
  return QStringLiteral("urn:velm.kelvo:package:%1/%2").arg(id).arg(version);
}

// A picture of one flat colour survives scaling, so a test can read the middle pixel of a
// thumbnail at whatever size it is shown and still compare it exactly.
QByteArray Png(const QColor& colour)
{
  QImage image(QSize(64, 48), QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A target library in an undoable drawing and a source library in a drawing of its own:
// the incoming 3D package P lives in the source with its footprint F.
struct t3dTarget {
  // The incoming footprint is fixed at version 3 and only the 3D package's version varies, so a
  // local footprint version below or above 3 decides whether F counts as older or newer.
  t3dTarget(int incomingVersion, bool withFootprint = true)
  {
    sourceDrawing.InitNewDrawing(QStringLiteral("lbr"), emLibrary);
    source = sourceDrawing.GetLibrary();
    if (withFootprint)
      incomingFootprint = AddFootprint(*source, QStringLiteral("F"), FootprintUrn(1, 3), 500000);
    incoming = AddPackage3d(*source, QStringLiteral("P"), Package3dUrn(5, incomingVersion),
                            withFootprint ? QList<oPackage*>{incomingFootprint} : QList<oPackage*>{});
  }
  // The local versions: footprint F (other contents) and the 3D package at that version
  // (-1: none), used by a device of device set D.
  void AddLocals(int package3dVersion, int footprintVersion = 2)
  {
    // The contact position 100000 against 500000 in the incoming F makes the contents differ, so
    // the two footprints are never equal by accident.
    localFootprint = AddFootprint(*library, QStringLiteral("F"), FootprintUrn(1, footprintVersion), 100000);
    // With -1 the member local stays null, and the device set below then gets an empty list of 3D
    // packages.
    if (package3dVersion >= 0)
      local = AddPackage3d(*library, QStringLiteral("P"), Package3dUrn(5, package3dVersion), {localFootprint});
    set = AddDeviceSet(*library, QStringLiteral("D"), {}, {localFootprint},
                       local ? QList<oPackage3d*>{local} : QList<oPackage3d*>{});
  }
  // Needs AddLocals first, since set is null until then.
  oDevice* Device() const { return LibraryLists::Of<oDevice>(set->GetDevices()).first(); }

  // Must stay declared before d: members are initialised in order of declaration, and d is built
  // from this pointer.
  oLibrary* library = new oLibrary;
  tUndoableDrawing d{library};
  oDrawing sourceDrawing;
  oLibrary* source = nullptr;
  oPackage* incomingFootprint = nullptr;
  oPackage3d* incoming = nullptr;
  oPackage* localFootprint = nullptr;
  oPackage3d* local = nullptr;
  oDeviceSet* set = nullptr;
};

// Answers the next keep/replace question with the option (-1 cancels) and records its
// captions.
void AnswerKeepOrReplace(cModalDriver& driver, int option, QStringList& captions)
{
  // The handler runs later, when the code under test opens its dialog, so option is captured by
  // value while captions is a reference that must outlive that call.
  driver.Queue([&captions, option](QWidget* widget) {
    auto* dialog = static_cast<cDialog*>(widget);
    // Only non-empty labels directly under the strip are captions; labels nested inside the single
    // viewers have another parent and are skipped.
    if (auto* strip = dialog->findChild<cAssetThumbnailViewerArray*>())
      for (const QLabel* label : strip->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->parent() == strip)
          captions << label->text();
    // Cancelling returns before the lookup below, which would otherwise be given index -1.
    if (option < 0)
      return dialog->reject();
    // The option is the position of the radio button: 0 keeps the local version, 1 replaces it.
    dialog->findChildren<QRadioButton*>().value(option)->click();
    dialog->Ok();
  });
}

} // namespace lbrupdate_steps_test

using namespace lbrupdate_steps_test;

// Each row builds its local versions, queues the answers it expects to need, runs the decision
// once and compares the word, the dialogs shown, the message text and the mappers left in the copy
// record.
TEST(Package3dCopyDecision, WhatTheLocalVersionsLeadTo)
{
  enum eLocal { None, Equal, Newer, RetainedFootprint, PlainCopyOverOthers };
  struct tCase {
    const char* what;
    eLocal local;
    int updateMode;
    int keepOrReplace;  // the option chosen in the keep/replace question; -2: none expected
    int warningAnswer;  // 0: no warning expected
    int word;
  } const cases[] = {
    {"nothing local", None, 1, -2, 0, 0},
    {"an equal local one", Equal, 1, -2, 0, 0},
    {"a newer local one kept", Newer, 1, 0, 0, 0x0200},
    {"a newer local one, the question cancelled", Newer, 1, -1, 0, 0x1000},
    {"a newer local one replaced", Newer, 1, 1, mbYes, 0x0100},
    {"a footprint retained earlier", RetainedFootprint, 1, -2, mbYes, 0x0100},
    {"a plain copy over another footprint, refused", PlainCopyOverOthers, 0, -2, mbNo, 0x1000},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the Newer rows bring in version 5, which lies below the local 7; the others bring in 8,
    // above the local 6 or equal to the local 8.
    t3dTarget t(c.local == Newer ? 5 : 8);
    if (c.local == Equal) {
      // Equality needs the footprint to match as well: same URN version 3 and same contact
      // position 500000 as the incoming F.
      oPackage* same = AddFootprint(*t.library, QStringLiteral("F"), FootprintUrn(1, 3), 500000);
      t.local = AddPackage3d(*t.library, QStringLiteral("P"), Package3dUrn(5, 8), {same});
    } else if (c.local == Newer) {
      t.AddLocals(7);
    } else if (c.local == RetainedFootprint) {
      t.AddLocals(6);
      // The declined version equals the incoming footprint's version 3, which is what marks this
      // update as already rejected. No question about F is expected then, only the final warning.
      t.localFootprint->SetDeclinedVersion(3);
    } else if (c.local == PlainCopyOverOthers) {
      // Only the footprint is local here, so the warning is about overwriting F and not about
      // updating a 3D package.
      t.AddLocals(-1);
    }
    // Set beforehand so that the Newer rows can tell the outcomes apart: keeping the local version
    // clears the mark, while replacing or cancelling leaves it for now.
    if (t.local)
      t.local->SetUpdateAvailable(true);
    cModalDriver driver;
    QStringList captions;
    // Answers have to be queued before the decision, because its dialogs are modal and block until
    // something closes them.
    if (c.keepOrReplace != -2)
      AnswerKeepOrReplace(driver, c.keepOrReplace, captions);
    if (c.warningAnswer)
      t.d.answers.Answer(c.warningAnswer);
    tPackage3dCopy copy(t.incoming, t.library, c.updateMode);
    EXPECT_EQ(DecidePackage3dCopy(copy, 1), c.word);
    EXPECT_EQ(driver.Handled(), c.keepOrReplace == -2 ? 0 : 1);
    EXPECT_EQ(driver.TimedOut(), 0);
    // The captions carry each side's own version, 7 for the local package and 5 for the incoming
    // one, although the incoming one is labelled as new.
    if (c.keepOrReplace != -2)
      EXPECT_EQ(captions, (QStringList{"Local - P  (Version 7)", "New - P  (Version 5)"}));
    EXPECT_EQ(t.d.answers.Messages().size(), c.warningAnswer ? 1 : 0) << t.d.answers.Texts().join('|').toStdString();
    // value(0) yields an empty string when no message came, so rows without a warning do not index
    // past the end.
    const QString warning = t.d.answers.Texts().value(0);
    switch (c.local) {
    case Newer:
      // Keeping the local package stores the incoming version 5 as handled. After a cancel or a
      // replace decision the value is still -1.
      EXPECT_EQ(t.local->GetHandledVersion(), c.keepOrReplace == 0 ? 5 : -1);
      EXPECT_EQ(t.local->IsUpdateAvailable(), c.keepOrReplace != 0);
      if (c.keepOrReplace == 1) {
        EXPECT_EQ(warning, QStringLiteral("Updating 3D Package P to version 5.\n\nThis will also update the following "
                                          "footprint(s):\n\nF\n\nWould you like to proceed?"));
        // An assertion rather than an expectation, since the next line indexes the vector.
        ASSERT_EQ(copy.footprintMappers.size(), 1u);
        EXPECT_EQ(copy.footprintMappers[0]->GetAsset(), t.incomingFootprint);
      }
      break;
    case RetainedFootprint:
      EXPECT_EQ(warning, QStringLiteral("Updating 3D Package P to version 8.\n\nThe updated version of the 3D package "
                                        "will be modified to use the local versions of the following footprints (to "
                                        "which updates were rejected):\n\nF\n\nWould you like to proceed?"));
      EXPECT_EQ(copy.keptFootprints, QSet<oPackage*>{t.localFootprint});
      EXPECT_TRUE(copy.footprintMappers.empty()) << "a kept footprint is not overwritten";
      break;
    case PlainCopyOverOthers:
      EXPECT_EQ(warning, QStringLiteral("The following footprint(s) already exists in the library:\n\nF\n\nWould you "
                                        "like to overwrite them?\n\nNote: 3D packages will not be overwritten."));
      EXPECT_TRUE(copy.footprintMappers.empty());
      break;
    default:
      EXPECT_TRUE(copy.footprintMappers.empty());
    }
    // The decision changes nothing.
    EXPECT_EQ(NamesOf(t.library->GetPackages()), c.local == None ? QStringList() : QStringList{"F"});
    // The URN is asked for with version 0 yet finds the local package at 6, 7 or 8: with false as
    // second argument the version does not have to match.
    if (t.local)
      EXPECT_EQ(t.library->FindPackage3dByUrn(Package3dUrn(5, 0), false), t.local);
  }
}

TEST(Package3dCopyDecision, AFootprintKeptInItsMapperIsFoldedIntoTheKeptSet)
{
  // A newer local footprint of the same URN: its mapper asks, and the user retains it.
  t3dTarget t(8);
  // The local 3D package 6 is older than 8, so there is no keep/replace question; the local
  // footprint 9 is newer than 3, so its mapper asks.
  t.AddLocals(6, 9);
  // This answers the closing warning about kept footprints, which is a message box and separate
  // from the dialog handled by the driver.
  t.d.answers.Answer(mbYes);
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    auto* dialog = static_cast<cDialog*>(widget);
    const QList<QRadioButton*> options = dialog->findChildren<QRadioButton*>();
    // The count guards the index 2 used below; retaining is the third option.
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[2]->text(), QStringLiteral("Retain local footprint"));
    options[2]->click();
    dialog->Ok();
  });
  tPackage3dCopy copy(t.incoming, t.library, 1);
  EXPECT_EQ(DecidePackage3dCopy(copy, 1), 0x0100) << "the mapper's 0x0200 is dropped";
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(copy.keptFootprints, QSet<oPackage*>{t.localFootprint});
  EXPECT_TRUE(copy.footprintMappers.empty());
  // Retaining stores the incoming version, so the same footprint version counts as declined from
  // now on.
  EXPECT_EQ(t.localFootprint->GetDeclinedVersion(), 3);
}

TEST(Package3dReplacement, RejectedFootprintsAreTakenOverAndEveryDeviceGetsTheNew3dPackage)
{
  t3dTarget t(8);
  t.AddLocals(6);
  t.localFootprint->SetDeclinedVersion(3);
  // A second user of the old 3D package shows that the replacement reaches devices in other device
  // sets too.
  oDeviceSet* second = AddDeviceSet(*t.library, QStringLiteral("E"), {}, {t.localFootprint}, {t.local});
  t.d.answers.Answer(mbYes);
  tPackage3dCopy copy(t.incoming, t.library, 1);
  // The replacement works from what the decision stored in copy, here the set of kept footprints,
  // so the decision has to come first.
  ASSERT_EQ(DecidePackage3dCopy(copy, 1), 0x0100);
  int word = 0;
  // The change runs as one undo step, which the Undo at the end takes back as a whole.
  t.d.Step([&] { word = ReplacePackage3dInLibrary(copy); });
  // The decision's 0x0100 is still in the word, and the replacement adds 0x0004.
  EXPECT_EQ(word, 0x0104);
  oPackage3d* now = t.library->FindPackage3dByUrn(Package3dUrn(5, 0), false);
  ASSERT_NE(now, nullptr);
  // The library holds a new object afterwards, so pointers to the old 3D package must not be taken
  // for the current one.
  EXPECT_NE(now, t.local);
  EXPECT_EQ(now->GetUrn(), Package3dUrn(5, 8));
  EXPECT_EQ(t.library->GetPackages3d().size(), 1) << "the old 3D package is gone";
  ASSERT_EQ(now->GetPackages().size(), 1);
  EXPECT_EQ(now->GetPackages()[0], t.library->FindPackage(QStringLiteral("F")));
  EXPECT_EQ(now->GetPackages()[0]->GetUrn(), FootprintUrn(1, 2)) << "the local footprint stays";
  EXPECT_EQ(NamesOf(t.library->GetPackages()), QStringList{"F"});
  for (oDeviceSet* set : {t.set, second}) {
    const oDevice* device = LibraryLists::Of<oDevice>(set->GetDevices()).first();
    EXPECT_EQ(device->GetPackages3d(), QList<oPackage3d*>{now}) << set->GetName().toStdString();
    EXPECT_TRUE(set->IsLocallyModified());
  }
  // The replacement also alters the object in the source library: its footprint reference moves
  // from version 3 to the kept version 2.
  EXPECT_EQ(t.incoming->GetPackages()[0]->GetUrn(), FootprintUrn(1, 2)) << "the incoming one refers to the kept one";

  t.d.Undo();
  // The very same pointer is back, so undo restores the old object itself and not a copy of it.
  EXPECT_EQ(t.library->GetPackages3d(), QList<oPackage3d*>{t.local});
  EXPECT_EQ(t.Device()->GetPackages3d(), QList<oPackage3d*>{t.local});
}

TEST(Package3dReplacement, AKeptFootprintThatCannotBeCopiedStopsEverything)
{
  struct tCase {
    const char* what;
    bool refuse;  // the copy asks (two local versions in the source) and is refused
    int word;
  } const cases[] = {
    {"the copy refused", true, 0x1000},
    {"the incoming 3D package outside any library", false, 0x8000},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    t3dTarget t(8);
    t.AddLocals(6);
    t.localFootprint->SetDeclinedVersion(3);
    tPackage3dCopy copy(t.incoming, t.library, 1);
    t.d.answers.Answer(mbYes);
    ASSERT_EQ(DecidePackage3dCopy(copy, 1), 0x0100);
    // Declared outside the branch because copy.newPackage3d is a plain pointer to it that is still
    // used by the replacement below.
    std::unique_ptr<oPackage3d> detached;
    if (c.refuse) {
      // The source holds another footprint of the kept one's URN, listed first: the
      // copy has two local versions and asks first.
      auto* other = new oPackage(t.source);
      other->SetName(QStringLiteral("G"));
      other->SetUrn(FootprintUrn(1, 1));
      AddSmd(*other, QStringLiteral("1"), 700000, 0);
      t.source->Add(other, t.incomingFootprint);
      // Queued only now, after the decision has used up the first answer, so that mbNo reaches the
      // question asked by the copy.
      t.d.answers.Answer(mbNo);
    } else {
      detached.reset(static_cast<oPackage3d*>(t.incoming->Duplicate()));
      // Without an owner the duplicate belongs to no library, which is the condition the second
      // row is about.
      detached->SetOwner(nullptr);
      copy.newPackage3d = detached.get();
    }
    EXPECT_EQ(ReplacePackage3dInLibrary(copy), c.word);
    // The kept footprint is brought over before the target is touched, so a failure there leaves
    // the 3D packages, the device and its set as they were.
    EXPECT_EQ(t.library->GetPackages3d(), QList<oPackage3d*>{t.local}) << "nothing applied";
    EXPECT_EQ(t.Device()->GetPackages3d(), QList<oPackage3d*>{t.local});
    EXPECT_FALSE(t.set->IsLocallyModified());
  }
}

TEST(SingleAssetApply, BothCandidatesAreReplacedByOneCopyAtTheFirstPlace)
{
  t3dTarget t(8);
  // This candidate matches by URN id 1 under another name; byName below matches by the name F
  // under another URN. X matches neither and marks the position between them.
  oPackage* first = AddFootprint(*t.library, QStringLiteral("SOIC"), FootprintUrn(1, 1), 200000);
  AddFootprint(*t.library, QStringLiteral("X"), FootprintUrn(9, 1), 300000);
  oPackage* byName = AddFootprint(*t.library, QStringLiteral("F"), FootprintUrn(4, 1), 100000);
  oDeviceSet* a = AddDeviceSet(*t.library, QStringLiteral("A"), {}, {first});
  oDeviceSet* b = AddDeviceSet(*t.library, QStringLiteral("B"), {}, {byName});
  tUpdateOptions options;
  // With both candidates present an interactive run would ask before replacing them.
  options.SetInteractive(false);
  options.mode = 0;
  cMapSinglePackage mapper(t.incomingFootprint, t.library, options);
  // The mask keeps the bits 0x8000, 0x2000, 0x1000, 0x0200 and 0x0100, so the check demands the
  // last one, forbids the other four and ignores the rest of the word.
  ASSERT_EQ(mapper.Run() & 0xb300, 0x0100);
  int word = 0;
  t.d.Step([&] { word = mapper.Apply(); });
  EXPECT_EQ(word, 0x0104);
  EXPECT_EQ(NamesOf(t.library->GetPackages()), (QStringList{"F", "X"})) << "one copy, at the first candidate's place";
  const oPackage* copy = t.library->FindPackage(QStringLiteral("F"));
  EXPECT_EQ(copy->GetUrn(), FootprintUrn(1, 3));
  for (const oDeviceSet* set : {a, b})
    EXPECT_EQ(LibraryLists::Of<oDevice>(set->GetDevices()).first()->GetPackage(), copy) << set->GetName().toStdString();

  // Apply without a candidate.
  oLibrary empty;
  // With no candidate Run has nothing to decide and returns 0; calling Apply all the same is an
  // error and yields 0x8000.
  cMapSinglePackage nothing(t.incomingFootprint, &empty, options);
  EXPECT_EQ(nothing.Run(), 0);
  EXPECT_EQ(nothing.Apply(), 0x8000);
  EXPECT_TRUE(empty.GetPackages().isEmpty());
}

TEST(SingleAssetApply, ARetainedCandidateIsNeitherPairedNorAskedAbout)
{
  t3dTarget t(8);
  // The local footprint 9 is newer than the incoming 3, which triggers the local-copy question; no
  // 3D package is involved.
  t.AddLocals(-1, 9);
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    auto* dialog = static_cast<cDialog*>(widget);
    dialog->findChildren<QRadioButton*>().value(2)->click();
    dialog->Ok();
  });
  tUpdateOptions options;
  options.checkLocalCopies = 1;
  // Adds the third choice, the one that the handler above clicks.
  options.offerRetain = 1;
  cMapSinglePackage mapper(t.incomingFootprint, t.library, options);
  EXPECT_EQ(mapper.Run(), 0x0200);
  EXPECT_EQ(driver.Handled(), 1) << "the local-copy question only: no merge dialog";
  EXPECT_EQ(mapper.GetRetainedAsset(), t.localFootprint);
  EXPECT_EQ(t.localFootprint->GetDeclinedVersion(), 3);
  EXPECT_EQ(t.Device()->GetPackage(), t.localFootprint);
}

TEST(DevicePackageStep, TheSamePackageIsNoChange)
{
  t3dTarget t(8);
  t.AddLocals(-1);
  tPackageChange change(t.localFootprint, t.Device());
  // The step count is taken first because even an empty recorded step would raise it.
  const int before = t.d.window.GetUndoHandler().GetStepCount();
  t.d.Step([&] { EXPECT_EQ(ApplyDevicePackage(change), 0x0100); });
  EXPECT_EQ(t.Device()->GetPackage(), t.localFootprint);
  EXPECT_EQ(t.d.window.GetUndoHandler().GetStepCount(), before) << "nothing was recorded";
}

TEST(Package3dCopyDecision, ScreenshotOfTheKeepOrReplaceQuestion)
{
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  tLibraryServiceFake service;
  // The fake serves the picture for package id 5, which both versions share, so both viewers show
  // the same image.
  service.SetThumbnail(QStringLiteral("5"), Png(QColor(40, 120, 200)));
  t3dTarget t(5);
  t.AddLocals(7);
  cModalDriver driver;
  QImage picture;
  QList<QImage> thumbnails;
  int stripHeight = 0;
  driver.Queue([&](QWidget* widget) {
    auto* strip = widget->findChild<cAssetThumbnailViewerArray*>();
    ASSERT_NE(strip, nullptr);
    const QList<cAssetThumbnailViewer*> viewers = strip->findChildren<cAssetThumbnailViewer*>();
    // The thumbnails arrive through the event loop, so the handler waits up to 5000 ms until both
    // viewers have one.
    ProcessEventsUntil(
      [&] {
        return std::all_of(viewers.begin(), viewers.end(),
                           [](const cAssetThumbnailViewer* viewer) { return !viewer->GetImage().isNull(); });
      },
      5000);
    widget->resize(560, 480);
    // The condition is never true, so this simply runs events for 50 ms and lets the layout follow
    // the new size before anything is measured.
    ProcessEventsUntil([] { return false; }, 50);
    stripHeight = strip->height();
    // A group-box title never wraps, so a long question there runs past the dialog's edge.
    const QLabel* question = nullptr;
    for (const QLabel* label : widget->findChildren<QLabel*>())
      if (label->text().startsWith(QStringLiteral("Your local library contains a newer version")))
        question = label;
    ASSERT_NE(question, nullptr) << "the question is shown by a label that can wrap";
    EXPECT_TRUE(question->text().endsWith(QLatin1Char(':')));
    EXPECT_TRUE(question->wordWrap());
    // The label's position is relative to its parent, so it is mapped to the dialog before the two
    // rectangles are compared.
    const QRect inDialog(question->mapTo(widget, QPoint(0, 0)), question->size());
    EXPECT_TRUE(widget->rect().contains(inDialog)) << "the question lies inside the dialog";
    EXPECT_LE(question->heightForWidth(question->width()), question->height()) << "every line of it is shown";
    // Copied while the dialog is still open, since the viewers are gone once it has closed.
    for (const cAssetThumbnailViewer* viewer : viewers)
      thumbnails << viewer->GetImage();
    picture = SaveScreenshot(widget, QStringLiteral("keep-or-replace-3d-package"));
    static_cast<cDialog*>(widget)->reject();
  });
  tPackage3dCopy copy(t.incoming, t.library, 1);
  EXPECT_EQ(DecidePackage3dCopy(copy, 1), 0x1000);
  // Stops here if the handler never ran, because the values it fills would still be empty.
  ASSERT_EQ(driver.Handled(), 1);
  EXPECT_GE(stripHeight, 200);
  ASSERT_EQ(thumbnails.size(), 2);
  for (const QImage& image : thumbnails)
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(40, 120, 200))
      << "the served thumbnail is shown";
  EXPECT_GE(picture.height(), 200);
  // One request per viewer: local and incoming version ask for the same package id separately.
  EXPECT_EQ(service.CountRequests(QStringLiteral("/content/packages/5/thumbnail")), 2);
}
