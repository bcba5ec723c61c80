// A footprint or symbol that comes into a library already holding a local version of
// it: the conflict test and the backup, the lookup of the local versions with the
// local-copy question, and the single-asset mapper's decision run.
#include "library/lbrupdate.h"

#include "controls/iconset.h"
#include "editor/objectviewer.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"

#include "../model/library_objects.h"
#include "../model/undoable_drawing.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "process_runner.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QString>
#include <QStringList>

using namespace LibraryObjects;
using TestObjects::tUndoableDrawing;

namespace lbrupdate_local_test {

// The version follows the last slash, so Urn(12, 5) yields urn:velm.kelvo:footprint:12/5. Two URNs
// with the same id and different versions denote the same asset here, and the expected message
// texts quote the URN without its version.
QString Urn(int id, int version)
{
  return QStringLiteral("urn:velm.kelvo:footprint:%1/%2").arg(id).arg(version);
}

// What an options dialog asked, as the test found it.
struct tAsked {
  QString title;
  QString question;
  QStringList options;
};

// Titles of all group boxes are joined without a separator, so comparing the question for equality
// works because the dialog has one titled group. The options keep the order in which Qt returns
// the child buttons, which is also the order Choose indexes.
tAsked Record(QWidget* dialog)
{
  tAsked asked{dialog->windowTitle(), {}, {}};
  for (const QGroupBox* group : dialog->findChildren<QGroupBox*>())
    asked.question += group->title();
  for (const QRadioButton* button : dialog->findChildren<QRadioButton*>())
    asked.options << button->text();
  return asked;
}

// Records the next options dialog and picks the option, or cancels for -1.
void Choose(cModalDriver& driver, QList<tAsked>& asked, int option)
{
  // The handler runs later, when the dialog opens inside the call under test. The option is
  // therefore copied, while the list is captured by reference and has to outlive that call.
  driver.Queue([&asked, option](QWidget* widget) {
    auto* dialog = static_cast<cDialog*>(widget);
    // Recording comes before any click or close, so the cancelled case is described as well and
    // the texts are those the user would see first.
    asked << Record(dialog);
    if (option < 0)
      return dialog->reject();
    // The index must exist in the dialog: value() gives a null pointer beyond the end. Option 2 is
    // therefore used just in cases that offer to retain the local copy.
    dialog->findChildren<QRadioButton*>().value(option)->click();
    dialog->Ok();
  });
}

// Local copies are checked in each result, so a test that wants no question has to reset
// checkLocalCopies itself. The kind is the word that appears in the titles, questions and option
// texts.
tUpdateOptions Asking(bool offerRetain)
{
  tUpdateOptions options;
  options.checkLocalCopies = 1;
  options.offerRetain = offerRetain ? 1 : 0;
  options.kind = QStringLiteral("footprint");
  return options;
}

} // namespace lbrupdate_local_test

using namespace lbrupdate_local_test;

// ---- the conflict test and the backup ----

TEST(LocalAssetConflicts, OnlyAnOlderCleanVersionOfTheSameAssetGoesSilently)
{
  // Each row describes the local footprint; the incoming one stays version 5 of asset 12. The rows
  // separate the edits mark from a real difference: version 3 marked as edited still gives way
  // silently when its contents equal the incoming ones, and asks once localX moves them apart.
  struct tCase {
    const char* what;
    int localId, localVersion;  // id 0: no URN
    bool edited;
    int32_t localX;  // 0 is the incoming contents
    bool ask;
    const char* phrase;
  } const cases[] = {
    {"v3 clean against v5", 12, 3, false, 0, false, ""},
    {"v3 edited and different against v5", 12, 3, true, 500000, true, "with local edits"},
    {"v3 edited but alike against v5", 12, 3, true, 0, false, ""},
    {"v5 against v5", 12, 5, false, 0, true, "at a newer version"},
    {"v7 against v5", 12, 7, false, 0, true, "at a newer version"},
    {"v7 edited against v5", 12, 7, true, 0, true, "with local edits"},
    {"another URN", 13, 3, false, 0, true, "with a different URN"},
    {"no URN", 0, 0, false, 0, true, "with a different URN"},
  };
  // Source and local footprints share the name SO8, so they live in separate libraries. The
  // incoming one is built once, as the test passes it as a const pointer and needs the same one
  // for each row.
  oLibrary source;
  const oPackage* incoming = AddFootprint(source, QStringLiteral("SO8"), Urn(12, 5));
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    oLibrary local;
    const oPackage* mine =
      AddFootprint(local, QStringLiteral("SO8"), c.localId ? Urn(c.localId, c.localVersion) : QString(), c.localX, c.edited);
    // A marker instead of an empty string shows that the text is written on a conflict and left
    // alone otherwise. For version 3 clean against 5 it must still read "untouched" afterwards.
    QString phrase = QStringLiteral("untouched");
    EXPECT_EQ(DescribeLocalConflict(mine, incoming, &phrase), c.ask);
    EXPECT_EQ(phrase, c.ask ? QLatin1String(c.phrase) : QStringLiteral("untouched"));
    // The text is optional: a null pointer must give the same decision as the call before it.
    EXPECT_EQ(DescribeLocalConflict(mine, incoming, nullptr), c.ask) << "without a text";
  }
  EXPECT_FALSE(DescribeLocalConflict(nullptr, incoming, nullptr)) << "no local asset";
}

TEST(LocalAssetConflicts, ABackupTakesTheFirstFreeNameOfItsKindAndUndoesInOneStep)
{
  auto* library = new oLibrary;
  oPackage* x = AddFootprint(*library, QStringLiteral("X"), Urn(12, 3), 0, true);
  // The update mark and the latest version are set so that the backup has something to clear and
  // the undo something to restore. With their defaults the later checks would pass even if neither
  // was touched.
  x->SetUpdateAvailable(true);
  x->SetLatestVersion(7);
  // With X-BACKUP and X-BACKUP2 taken, the search has to go past the plain suffix and the number 2
  // before it reaches 3.
  AddFootprint(*library, QStringLiteral("X-BACKUP"), QString());
  AddFootprint(*library, QStringLiteral("X-BACKUP2"), QString());
  // A symbol is no footprint: its name is free for the backup.
  AddSymbol(*library, QStringLiteral("X-BACKUP3"));
  tUndoableDrawing d(library);

  // The name, the URN and the update state all change inside this one step. The footprints were
  // added before the undoable drawing took the library, so they do not count as steps.
  d.Step([&] { BackupLocalAsset(x); });
  EXPECT_EQ(x->GetName(), QStringLiteral("X-BACKUP3"));
  // Without a URN the backup is no longer found as a local version of asset 12, and no update can
  // be offered for it; the latest version goes back to -1 with it.
  EXPECT_EQ(x->GetUrn(), QString());
  EXPECT_FALSE(x->IsUpdateAvailable());
  EXPECT_EQ(x->GetLatestVersion(), -1);
  EXPECT_TRUE(x->IsLocallyModified()) << "the backup keeps its edits mark";
  EXPECT_EQ(d.window.GetUndoHandler().GetStepCount(), 1);

  // The backup renames the object in place and makes no copy, so x is still the same footprint
  // after the undo and can be checked directly.
  d.Undo();
  EXPECT_EQ(x->GetName(), QStringLiteral("X"));
  EXPECT_EQ(x->GetUrn(), Urn(12, 3));
  EXPECT_TRUE(x->IsUpdateAvailable());
  EXPECT_EQ(x->GetLatestVersion(), 7);
  EXPECT_EQ(NamesOf(library->GetPackages()), (QStringList{"X", "X-BACKUP", "X-BACKUP2"}));
}

TEST(LocalAssetConflicts, TheRetainConfirmationAsksWithoutAMessageKind)
{
  tUpdateOptions options;
  cMessageAnswers answers;
  answers.Answer(mbNo);
  // The callback answers whether the user declined, so No gives true and Yes gives false. The
  // second argument is the list of the two local versions that the message shows.
  EXPECT_TRUE(options.declined(QStringLiteral("SO8"), QStringLiteral("'SO8' ...")));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages()[0].flags, mbYes | mbNo) << "Yes and No, no kind";
  answers.Answer(mbYes);
  EXPECT_FALSE(options.declined(QStringLiteral("SO8"), QString()));
  // Without interaction the confirmation counts as given: it returns false as for Yes. No answer
  // is queued for this call, and the message count stays at the two from before.
  options.SetInteractive(false);
  EXPECT_FALSE(options.declined(QStringLiteral("SO8"), QString()));
  EXPECT_EQ(answers.Messages().size(), 2) << "the silent form asks nothing";
}

// ---- the lookup of local versions and the local-copy question ----

TEST(LocalCopyLookup, ANameMatchAndAUrnMatchAreBothFoundAndPreferUrnDecides)
{
  // The two local footprints are each half a match for the incoming SO8 of asset 12: one has the
  // name but asset 40, the other has the asset but the name SOIC8.
  oLibrary library;
  oPackage* byName = AddFootprint(library, QStringLiteral("SO8"), Urn(40, 1));
  oPackage* byUrn = AddFootprint(library, QStringLiteral("SOIC8"), Urn(12, 2));
  oLibrary source;
  const oPackage* incoming = AddFootprint(source, QStringLiteral("SO8"), Urn(12, 5));
  // The preference swaps which candidate is primary and which is second. The text does not follow
  // it: the name match is listed first in both passes.
  for (const bool preferUrn : {true, false}) {
    SCOPED_TRACE(preferUrn);
    oLibraryAsset* primary = nullptr;
    oLibraryAsset* second = nullptr;
    QString text;
    library.FindReplacedAsset(incoming, QStringLiteral("footprint"), preferUrn, primary, second, &text);
    EXPECT_EQ(primary, preferUrn ? static_cast<oLibraryAsset*>(byUrn) : byName);
    EXPECT_EQ(second, preferUrn ? static_cast<oLibraryAsset*>(byName) : byUrn);
    EXPECT_EQ(text, QStringLiteral("'SO8' (same name as the new footprint)\n'SOIC8' (same URN, "
                                   "urn:velm.kelvo:footprint:12, as the new footprint)"));
  }

  // One object found both ways, or a new asset without URN: one candidate.
  struct tCase {
    const char* what;
    QString urn;
    const oPackage* primary;
  } const cases[] = {
    {"no URN: by name only", QString(), byName},
    {"the URN's asset has the name too", Urn(40, 9), byName},
    {"a URN alone", Urn(12, 9), byUrn},
  };
  // Versions play no part in a URN match: asset 40 in version 9 finds the local 40/1, and that
  // object also has the name SO8, so both searches end at one footprint.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    oLibrary other;
    // The incoming name is NEW for the last case, since SO8 would add a name match and turn it
    // into a case of two candidates.
    const oPackage* fresh = AddFootprint(other, c.primary == byUrn ? QStringLiteral("NEW") : QStringLiteral("SO8"), c.urn);
    oLibraryAsset* primary = nullptr;
    // The second candidate starts as a valid pointer, so the null expected below proves that the
    // lookup clears it. The text, in contrast, stays as it was, because it is written for two
    // candidates.
    oLibraryAsset* second = byName;
    QString text = QStringLiteral("untouched");
    library.FindReplacedAsset(fresh, QStringLiteral("footprint"), true, primary, second, &text);
    EXPECT_EQ(primary, c.primary);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(text, QStringLiteral("untouched"));
  }
}

TEST(LocalCopyQuestion, TheOptionsTitleAndTextFollowTheOptions)
{
  oLibrary local;
  const oPackage* mine = AddFootprint(local, QStringLiteral("SO8"), Urn(12, 3), 500000, true);
  oLibrary source;
  const oPackage* incoming = AddFootprint(source, QStringLiteral("SO8"), Urn(12, 5));
  // The title gets its counter when both index and count are nonzero: 2 and 5 give "(2 of 5)",
  // while 3 and 0 or 0 and 3 give none. Option 0 backs up, 1 overwrites and 2 retains.
  struct tCase {
    const char* what;
    bool offerRetain;
    uint32_t index, count;
    int option;  // -1 cancels
    bool confirmed, backup, retain;
    const char* title;
  } const cases[] = {
    {"backup", true, 2, 5, 0, true, true, false, "Update footprint (2 of 5)"},
    {"overwrite", true, 0, 0, 1, true, false, false, "Update footprint"},
    {"retain", true, 1, 1, 2, true, false, true, "Update footprint (1 of 1)"},
    {"no retain offered", false, 3, 0, 1, true, false, false, "Update footprint"},
    {"cancelled", true, 0, 3, -1, false, false, false, "Update footprint"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tUpdateOptions options = Asking(c.offerRetain);
    options.index = c.index;
    options.count = c.count;
    cModalDriver driver;
    QList<tAsked> asked;
    Choose(driver, asked, c.option);
    // Starting from the opposite value catches a backup flag that is not written for a confirmed
    // answer.
    bool backup = !c.backup;
    bool retain = false;
    EXPECT_EQ(options.ConfirmLocalCopyUpdate(mine, incoming, backup, retain), c.confirmed);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QLatin1String(c.title));
    EXPECT_EQ(asked[0].question,
              QStringLiteral("Your local library contains a footprint SO8 with local edits. Would you like to:"));
    QStringList expected{QStringLiteral("Update footprint and backup your local copy"),
                         QStringLiteral("Update footprint and overwrite your local copy")};
    // The retain option comes last, so the indices of the other two are the same whether it is
    // offered or not.
    if (c.offerRetain)
      expected << QStringLiteral("Retain local footprint");
    EXPECT_EQ(asked[0].options, expected);
    // After a cancel the two output values are not compared, because the caller has nothing to
    // carry out then.
    if (c.confirmed) {
      EXPECT_EQ(backup, c.backup);
      EXPECT_EQ(retain, c.retain);
    }
  }
}

TEST(LocalCopyQuestion, NothingIsAskedWithoutCheckingOrWithoutAConflict)
{
  oLibrary local;
  const oPackage* edited = AddFootprint(local, QStringLiteral("SO8"), Urn(12, 3), 500000, true);
  const oPackage* older = AddFootprint(local, QStringLiteral("DIP8"), Urn(14, 3));
  oLibrary source;
  const oPackage* incoming = AddFootprint(source, QStringLiteral("SO8"), Urn(12, 5));
  const oPackage* newer = AddFootprint(source, QStringLiteral("DIP8"), Urn(14, 5));
  // Each row removes one of the two conditions for a question. The first has a real conflict,
  // version 3 with edits against 5, but no checking; the second is checked, but a clean version 3
  // may give way to 5.
  struct tCase {
    const char* what;
    uint8_t check;
    const oPackage* mine;
    const oPackage* theirs;
  } const cases[] = {
    {"local copies not checked", 0, edited, incoming},
    {"an older clean version", 1, older, newer},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tUpdateOptions options = Asking(true);
    options.checkLocalCopies = c.check;
    cModalDriver driver;
    // Both flags start as true to show that they are treated differently when nothing is asked:
    // backup is reset to false, and retain keeps the caller's value.
    bool backup = true;
    bool retain = true;
    EXPECT_TRUE(options.ConfirmLocalCopyUpdate(c.mine, c.theirs, backup, retain));
    EXPECT_FALSE(backup);
    EXPECT_TRUE(retain) << "left as it was";
    EXPECT_EQ(driver.Handled(), 0);
  }
}

TEST(LocalCopyQuestion, ScreenshotOfBothPreviews)
{
  // The icons are loaded from the folder of the program's binary, before the dialog that is to be
  // captured is built.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  // The previews draw with the layers of the library's drawing.
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("lbr"), emLibrary);
  oLibrary& library = *drawing.GetLibrary();
  oPackage* mine = AddFootprint(library, QStringLiteral("SO8"), Urn(12, 3), 0, true);
  AddSmd(*mine, QStringLiteral("2"), 1270000, 0);
  AddWire(*mine, -1000000, -1500000, 2300000, -1500000, 21);
  oDrawing other;
  other.InitNewDrawing(QStringLiteral("lbr"), emLibrary);
  oPackage* incoming = AddFootprint(*other.GetLibrary(), QStringLiteral("SO8"), Urn(12, 5), 0);
  // The pads of the two footprints are placed differently, and the local one also has a wire, so
  // the captured picture shows two distinguishable previews.
  AddSmd(*incoming, QStringLiteral("2"), 0, 2540000);
  AddSmd(*incoming, QStringLiteral("3"), 2540000, 2540000);

  cModalDriver driver;
  QStringList captions;
  QList<QImage> previews;
  QImage picture;
  driver.Queue([&](QWidget* dialog) {
    dialog->resize(640, 560);
    picture = SaveScreenshot(dialog, QStringLiteral("local-copy-question"));
    // The viewers and labels are searched below the preview row, which keeps the dialog's other
    // labels out of the captions. If the row is missing, the lists stay empty and the size check
    // after the call reports it.
    auto* row = dialog->findChild<cObjectViewerArray*>();
    if (row) {
      for (cObjectViewer* viewer : row->findChildren<cObjectViewer*>())
        previews << viewer->grab().toImage();
      // Caption and tooltip are joined into one string, so a single lookup proves that the version
      // text and the full URN belong to the same label.
      for (const QLabel* label : row->findChildren<QLabel*>())
        captions << label->text() + QLatin1Char('|') + label->toolTip();
    }
    static_cast<cDialog*>(dialog)->reject();
  });
  // The question is asked directly with a given phrase, without the conflict test. The handler
  // rejects the dialog, hence -1 instead of an option index.
  EXPECT_EQ(Asking(true).AskLocalCopyUpdate(mine, incoming, QStringLiteral("with local edits")), -1);
  ASSERT_EQ(driver.Handled(), 1);
  EXPECT_GE(picture.width(), 480);
  EXPECT_GE(picture.height(), 240);
  ASSERT_EQ(previews.size(), 2);
  for (const QImage& preview : previews) {
    ASSERT_GT(preview.width(), 100);
    ASSERT_GT(preview.height(), 100);
    // Eight pixels are cut off on each side so that a frame around the viewer does not count as
    // drawing. An empty preview would otherwise pass.
    EXPECT_GT(CountInk(preview.copy(preview.rect().adjusted(8, 8, -8, -8))), 200) << "the preview draws its footprint";
  }
  EXPECT_TRUE(captions.contains(QStringLiteral("Local - SO8  (Version 3 + Edits)|") + Urn(12, 3)))
    << captions.join(';').toStdString();
  EXPECT_TRUE(captions.contains(QStringLiteral("New - SO8  (Version 5)|") + Urn(12, 5)));
}

// ---- the mapper's decision run ----

namespace lbrupdate_local_test {

// A target library in a drawing of its own, with footprints of the caller's, and a
// source library holding the incoming SO8 in version 5.
struct tTarget {
  // The body runs after the member initializers, so the source library exists when the incoming
  // footprint is added to it.
  tTarget() { incoming = AddFootprint(source, QStringLiteral("SO8"), Urn(12, 5)); }
  // This has to stay ahead of the drawing, which takes the pointer in its initializer; members are
  // initialized in the order of declaration.
  oLibrary* library = new oLibrary;
  tUndoableDrawing d{library};
  oLibrary source;
  oPackage* incoming = nullptr;
};

} // namespace lbrupdate_local_test

TEST(SingleAssetMapper, WithoutALocalVersionOrWithAnEqualOneNothingIsDecided)
{
  // DescribeLocalConflict reports version 5 against version 5 as a conflict, yet the mapper must
  // not ask here: it has to recognize an equal local asset before it comes to that question.
  for (const bool equal : {false, true}) {
    SCOPED_TRACE(equal);
    tTarget t;
    if (equal)
      AddFootprint(*t.library, QStringLiteral("SO8"), Urn(12, 5));
    cModalDriver driver;
    cMapSinglePackage mapper(t.incoming, t.library, Asking(true));
    EXPECT_EQ(mapper.Run(), 0);
    EXPECT_EQ(mapper.GetRetainedAsset(), nullptr);
    EXPECT_EQ(driver.Handled(), 0);
    EXPECT_TRUE(t.d.answers.Messages().isEmpty());
    EXPECT_EQ(t.library->GetPackages().size(), equal ? 1 : 0) << "the caller copies";
  }
}

TEST(SingleAssetMapper, TwoLocalVersionsAreConfirmedFirst)
{
  // The result words are 0x1000 when the user stops the run and 0x0200 when the local version is
  // retained. The confirmation comes before the dialog, so the declined case expects no local-copy
  // question at all.
  struct tCase {
    const char* what;
    int confirmation;  // the answer to "Retaining local ..."
    int option;        // of the first local-copy question; -2: none expected
    int word;
    bool retained;
  } const cases[] = {
    {"declined", mbNo, -2, 0x1000, false},
    {"the primary retained", mbYes, 2, 0x0200, true},
    {"the primary's question cancelled", mbYes, -1, 0x1000, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tTarget t;
    oPackage* byName = AddFootprint(*t.library, QStringLiteral("SO8"), Urn(40, 1), 100000);
    // Asset 12 is local in version 7, newer than the incoming 5. That makes it a conflict and so
    // leads to the local-copy question once the confirmation is given.
    oPackage* byUrn = AddFootprint(*t.library, QStringLiteral("SOIC8"), Urn(12, 7), 200000);
    t.d.answers.Answer(c.confirmation);
    cModalDriver driver;
    QList<tAsked> asked;
    if (c.option != -2)
      Choose(driver, asked, c.option);
    cMapSinglePackage mapper(t.incoming, t.library, Asking(true));
    EXPECT_EQ(mapper.Run(), c.word);
    ASSERT_EQ(t.d.answers.Messages().size(), 1);
    EXPECT_TRUE(t.d.answers.Messages()[0].text.startsWith(QStringLiteral("Retaining local SO8.\n\nWill replace both")));
    EXPECT_TRUE(t.d.answers.Contains(QStringLiteral("'SOIC8' (same URN, urn:velm.kelvo:footprint:12, as the new footprint)")));
    EXPECT_EQ(asked.size(), c.option == -2 ? 0 : 1) << "the second candidate is not asked about";
    if (!asked.isEmpty())
      EXPECT_TRUE(asked[0].question.contains(QStringLiteral("SOIC8"))) << "the URN's one is primary";
    EXPECT_EQ(mapper.GetRetainedAsset(), c.retained ? byUrn : nullptr);
    // Retaining leaves a trace: the incoming version 5 is stored as declined on the local
    // footprint that was kept.
    if (c.retained)
      EXPECT_EQ(byUrn->GetDeclinedVersion(), 5);
    // Whatever the answers in these cases, both local footprints stay under their names, and the
    // checks on the library hold after a retain as well as after a cancel.
    EXPECT_EQ(NamesOf(t.library->GetPackages()), (QStringList{"SO8", "SOIC8"})) << "nothing mapped";
    EXPECT_EQ(byName->GetUrn(), Urn(40, 1));
  }
}

TEST(SingleAssetMapper, OptionsWithAnEmptyConfirmationStillAsk)
{
  tTarget t;
  AddFootprint(*t.library, QStringLiteral("SO8"), Urn(40, 1), 100000);
  AddFootprint(*t.library, QStringLiteral("SOIC8"), Urn(12, 7), 200000);
  tUpdateOptions options = Asking(true);
  // The default callback is replaced by an empty one. The mapper must then still put the question,
  // which the answer No and the word 0x1000 below confirm.
  options.declined = tUpdateOptions::tDeclined();
  t.d.answers.Answer(mbNo);
  cMapSinglePackage mapper(t.incoming, t.library, options);
  EXPECT_EQ(mapper.Run(), 0x1000);
  EXPECT_TRUE(t.d.answers.Contains(QStringLiteral("Retaining local SO8.")));
  EXPECT_EQ(t.library->GetPackages().size(), 2);
}
