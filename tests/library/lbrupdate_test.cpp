// The pairing of old pads, pins and gates with new ones in a library update, the mode
// dialog that asks how, and the context that carries one update.
#include "library/lbrupdate.h"

#include "geometry/primitiv.h"
#include "model/o_instan.h"
#include "model/o_segmen.h"

#include "dialog_driver.h"
#include "message_answers.h"
#include "../model/library_objects.h"
#include "../model/test_schematic.h"
#include "../model/undoable_drawing.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <memory>

namespace lbrupdate_test {

using namespace LibraryObjects;
using tMap = QHash<QString, QString>;

// What the mode dialog showed when the test answered it.
struct tShown {
  // Texts are copied out of the dialog because its widgets no longer exist when the test checks
  // them.
  QString title;
  QStringList labels;
  QStringList enabled;
  QStringList checked;
};

tShown Record(QWidget* dialog)
{
  tShown shown;
  shown.title = dialog->windowTitle();
  for (const QLabel* label : dialog->findChildren<QLabel*>())
    shown.labels << label->text();
  // A button can be listed as both enabled and checked; with a single possible way, that button is
  // expected in both lists.
  for (const QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
    if (button->isEnabled())
      shown.enabled << button->text();
    if (button->isChecked())
      shown.checked << button->text();
  }
  return shown;
}

// Ask stands for rows in which no dialog may open, so nothing is queued for it; Confirm presses OK
// without touching the buttons.
enum eAnswer { Ask, Names, Coordinates, Confirm, Cancel };

// Answers the next mode dialog: a choice and OK, OK as it stands, or Cancel.
void Answer(cModalDriver& driver, eAnswer answer, QList<tShown>& shown)
{
  // shown is captured by reference and filled when the dialog opens, so the caller's list has to
  // outlive the call under test.
  driver.Queue([answer, &shown](QWidget* widget) {
    auto* dialog = qobject_cast<cLibraryUpdateDialog*>(widget);
    // The checked cast makes another kind of dialog fail here instead of being answered as if it
    // were the mode dialog.
    ASSERT_TRUE(dialog) << "a mode dialog";
    shown << Record(dialog);
    if (answer == Cancel)
      return dialog->reject();
    // Confirm falls through with nothing clicked and so tests the preselected way.
    if (answer == Names || answer == Coordinates)
      dialog->findChildren<QRadioButton*>().value(answer == Names ? 0 : 1)->click();
    dialog->Ok();
  });
}

// A null value becomes a null string, which is how a name without counterpart appears in a
// mapping; an empty literal gives an empty string, and both count as unmapped.
tMap Map(std::initializer_list<std::pair<const char*, const char*>> entries)
{
  tMap map;
  for (const auto& [key, value] : entries)
    map.insert(QLatin1String(key), value ? QString(QLatin1String(value)) : QString());
  return map;
}

// A free-standing library with a package whose contacts are listed as
// name, x, y, layer (0 for a through pad).
struct tContact {
  const char* name;
  int32_t x;
  int32_t y;
  int layer;
};

// The name comes from the number of packages already present, so the first one in a library is P0,
// the next P1 and so on.
oPackage* Package(oLibrary& library, std::initializer_list<tContact> contacts)
{
  oPackage* package = AddPackage(library, QStringLiteral("P%1").arg(library.GetPackages().size()));
  for (const tContact& contact : contacts)
    if (contact.layer == 0)
      AddPad(*package, QLatin1String(contact.name), contact.x, contact.y);
    else
      AddSmd(*package, QLatin1String(contact.name), contact.x, contact.y, contact.layer);
  return package;
}

// The update's word starts clean for each case outside a context.
struct tCleanWord {
  // The word is shared by all code of the update, so it is cleared on entry and again on exit;
  // otherwise a bit left by one case, such as 0x1000, would show up in the next.
  tCleanWord() { LibraryUpdateFlags() = 0; }
  ~tCleanWord() { LibraryUpdateFlags() = 0; }
};

} // namespace lbrupdate_test

using namespace lbrupdate_test;

// Complete means that there is at least one entry and each has a counterpart; identity means that
// no entry differs from its key. The empty map is therefore incomplete and yet an identity, and
// {1>2, 2>1} is complete without being an identity.
TEST(NameMapping, CompleteAndIdentity)
{
  struct tCase {
    tMap map;
    bool complete;
    bool identity;
  } const cases[] = {
      {{}, false, true},
      {Map({{"1", "1"}, {"2", "2"}}), true, true},
      {Map({{"1", "2"}, {"2", "1"}}), true, false},
      {Map({{"1", "1"}, {"2", nullptr}}), false, false},
      {Map({{"1", ""}}), false, false},
  };
  for (const tCase& test : cases) {
    EXPECT_EQ(IsCompleteMapping(test.map), test.complete) << QStringList(test.map.keys()).join(',').toStdString();
    EXPECT_EQ(IsIdentityMapping(test.map), test.identity) << QStringList(test.map.keys()).join(',').toStdString();
  }
}

// The two maps alone settle the clear cases: one complete map wins, and equal complete maps give
// the names. Two complete maps that differ open the dialog, and two incomplete ones end in an
// error. Forcing opens the dialog even for a clear case, except where both maps are identities.
TEST(NameMapping, TheChoiceAsksOnlyWhereItIsNotClear)
{
  enum eResult { ByNames, ByCoordinates, None };
  struct tCase {
    const char* name;
    tMap names;
    tMap coordinates;
    // Forcing does not add a way: with names {1>none} and coordinates {1>A} the dialog opens, but
    // offers the coordinates only.
    bool force;
    eAnswer answer;  // Ask: no dialog expected
    eResult result;
    // Also true where neither map is complete, although the user then sees an error message and no
    // dialog.
    bool asked;
    int flags;
    QStringList enabled;  // the ways the dialog offered
  } const cases[] = {
      {"identical names and places", Map({{"1", "1"}, {"2", "2"}}), Map({{"1", "1"}, {"2", "2"}}), false, Ask,
       ByNames, false, 0, {}},
      {"identical names and places, forced", Map({{"1", "1"}, {"2", "2"}}), Map({{"1", "1"}, {"2", "2"}}), true, Ask,
       ByNames, false, 0, {}},
      {"equal but renamed maps", Map({{"1", "A"}, {"2", "B"}}), Map({{"1", "A"}, {"2", "B"}}), false, Ask, ByNames,
       false, 0, {}},
      {"renamed pads", Map({{"1", nullptr}, {"2", nullptr}}), Map({{"1", "A"}, {"2", "B"}}), false, Ask,
       ByCoordinates, false, 0, {}},
      {"moved pads", Map({{"1", "1"}, {"2", "2"}}), Map({{"1", nullptr}, {"2", "1"}}), false, Ask, ByNames, false, 0,
       {}},
      {"renamed pads, forced", Map({{"1", nullptr}}), Map({{"1", "A"}}), true, Confirm, ByCoordinates, true, 0,
       {"&Coordinates"}},
      {"equal renamed maps, forced: the agreed one", Map({{"1", "A"}}), Map({{"1", "A"}}), true, Names, ByNames, true,
       0, {"&Names", "&Coordinates"}},
      {"both complete, names chosen", Map({{"1", "1"}, {"2", "2"}}), Map({{"1", "2"}, {"2", "1"}}), false, Names,
       ByNames, true, 0, {"&Names", "&Coordinates"}},
      {"both complete, coordinates chosen", Map({{"1", "1"}, {"2", "2"}}), Map({{"1", "2"}, {"2", "1"}}), false,
       Coordinates, ByCoordinates, true, 0, {"&Names", "&Coordinates"}},
      {"both complete, cancelled", Map({{"1", "1"}, {"2", "2"}}), Map({{"1", "2"}, {"2", "1"}}), false, Cancel, None,
       true, 0x1000, {"&Names", "&Coordinates"}},
      {"neither complete", Map({{"1", nullptr}, {"2", "2"}}), Map({{"1", "1"}, {"2", nullptr}}), false, Ask, None,
       true, 0x1000, {}},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Has to come before the choice, which only adds bits to the shared word and would otherwise
    // be compared together with older ones.
    tCleanWord clean;
    cMessageAnswers answers;
    cModalDriver driver;
    QList<tShown> shown;
    // A row marked Ask leaves the driver without an answer, and the count of handled dialogs below
    // then has to be 0.
    if (test.answer != Ask)
      Answer(driver, test.answer, shown);
    bool asked = false;
    const tMap* chosen = ChooseNameMapping(QString(), QStringLiteral("package"), QStringLiteral("SO8@lib"),
                                           QStringLiteral("pads"), test.names, test.coordinates, test.force, &asked);
    // The result is compared by address: the function returns a pointer to one of the two maps
    // passed in, so equal maps are still told apart and the caller must keep them alive.
    EXPECT_EQ(chosen, test.result == ByNames ? &test.names : test.result == ByCoordinates ? &test.coordinates : nullptr);
    EXPECT_EQ(asked, test.asked);
    EXPECT_EQ(LibraryUpdateFlags(), test.flags);
    EXPECT_EQ(driver.Handled(), test.answer == Ask ? 0 : 1);
    // Filled only by an answered dialog, so rows without one skip these checks.
    if (!shown.isEmpty()) {
      EXPECT_EQ(shown[0].title, QStringLiteral("Update Library"));
      EXPECT_EQ(shown[0].enabled, test.enabled);
      EXPECT_TRUE(shown[0].labels.contains(
          QStringLiteral("A different version of package SO8@lib is already present in this file.")));
    }
    // No result without a dialog means that neither map was usable and a message is due. A
    // cancelled dialog also gives no result, but stays silent because the user has decided.
    const bool error = test.answer == Ask && test.result == None;
    EXPECT_EQ(answers.Texts(), error ? QStringList{"A different version of package SO8@lib is already present in "
                                                   "this file,\nbut the pads can't be mapped by names or coordinates!"}
                                     : QStringList());
  }
}

TEST(NameMapping, AGivenMessageIsTheHeading)
{
  tCleanWord clean;
  cMessageAnswers answers;
  // One incomplete map passed for both ways is the shortest road to the error text.
  const tMap names = Map({{"G1", nullptr}});
  // The given text takes the place of the standard sentence about a different version, and the
  // rest of the message follows after a comma. The last argument may be null when the caller does
  // not need to know whether the user was asked.
  EXPECT_EQ(ChooseNameMapping(QStringLiteral("Device set D changed"), QStringLiteral("device"), QStringLiteral("D"),
                              QStringLiteral("gates"), names, names, false, nullptr),
            nullptr);
  EXPECT_EQ(answers.Texts(), QStringList{"Device set D changed,\nbut the gates can't be mapped by names or coordinates!"});
}

TEST(NameMapping, SmdsMatchByPlaceOnlyOnTheirOwnSide)
{
  oLibrary library;
  // Old: a pad and an SMD on Top. New: the pad's place holds an SMD on Bottom, the
  // SMD's place one on Bottom too; a second new version keeps the SMD on Top.
  oPackage* old = Package(library, {{"1", 0, 0, 0}, {"2", 5000, 0, 1}});
  oPackage* flipped = Package(library, {{"A", 0, 0, 16}, {"B", 5000, 0, 16}});
  oPackage* kept = Package(library, {{"A", 0, 0, 0}, {"B", 5000, 0, 1}});
  struct tCase {
    const char* name;
    oPackage* incoming;
    tMap coordinates;
    bool chosen;
  } const cases[] = {
      {"SMD moved to the other side", flipped, Map({{"1", nullptr}, {"2", nullptr}}), false},
      {"same side", kept, Map({{"1", "A"}, {"2", "B"}}), true},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.name);
    tCleanWord clean;
    cMessageAnswers answers;
    // The flag selects the way: true pairs contacts by name, false by place. By name nothing
    // matches here, as 1 and 2 became A and B, so the outcome rests on the places alone.
    const tMap names = old->MapContactNames(test.incoming, true);
    const tMap coordinates = old->MapContactNames(test.incoming, false);
    EXPECT_EQ(coordinates, test.coordinates);
    const tMap* chosen = ChooseNameMapping(QString(), QStringLiteral("package"), QStringLiteral("P0"),
                                           QStringLiteral("pads"), names, coordinates, false, nullptr);
    EXPECT_EQ(chosen, test.chosen ? &coordinates : nullptr);
    // With the flipped package both maps are incomplete, which sets 0x1000; with the kept one 1>A
    // and 2>B are complete and the word stays 0.
    EXPECT_EQ(LibraryUpdateFlags(), test.chosen ? 0 : 0x1000);
  }
}

TEST(UpdateError, ShowsTheVersionAndCodeAndFails)
{
  tCleanWord clean;
  cMessageAnswers answers;
  // The function returns false so that a caller can report and fail in one statement; the shared
  // word gets 0x8000 as a side effect.
  EXPECT_FALSE(ReportUpdateError(401));
  EXPECT_EQ(answers.Texts(), QStringList{"Library update failed (error code 9.6.2-401)\nPlease contact Velmonte!"});
  EXPECT_EQ(LibraryUpdateFlags(), 0x8000);
}

TEST(UpdateOptions, TheDefaultAsksBeforeReplacingBothCandidates)
{
  // answer is what the test replies to the question, and declined is what the callback must
  // return: true only when the user says no.
  struct tCase {
    bool interactive;
    int answer;  // 0: no question expected
    bool declined;
  } const cases[] = {{true, mbNo, true}, {true, mbYes, false}, {false, 0, false}};
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.interactive);
    tUpdateOptions options;
    EXPECT_EQ(options.mode, 1);
    EXPECT_EQ(options.checkLocalCopies, 0);
    EXPECT_EQ(options.count, 0u);
    if (!test.interactive)
      options.SetInteractive(false);
    // Copied after the switch to show that the callback travels with the options: the copy asks,
    // or stays silent, just as the original would.
    const tUpdateOptions copy = options;
    cMessageAnswers answers;
    if (test.answer)
      answers.Answer(test.answer);
    // Without interaction the callback returns false at once, so both candidates are replaced
    // without a question.
    EXPECT_EQ(copy.declined(QStringLiteral("footprint SO8"), QStringLiteral("'SO8'\n'SO8-X'")), test.declined);
    EXPECT_EQ(answers.Texts(),
              test.answer ? QStringList{"Retaining local footprint SO8.\n\nWill replace both assets in the latest "
                                        "version of the library:\n'SO8'\n'SO8-X'\n\nProceed?"}
                          : QStringList());
  }
}

// ---- the mode dialog ----

TEST(LibraryUpdateDialog, BothWaysNeedAChoiceBeforeOk)
{
  // With both ways possible the dialog preselects none, so that the user has to make a deliberate
  // choice.
  cLibraryUpdateDialog dialog(QStringLiteral("A different version of symbol S is already present in this file"),
                              QStringLiteral("symbol"), QStringLiteral("S"), QStringLiteral("pins"), true, true);
  const tShown shown = Record(&dialog);
  EXPECT_EQ(shown.title, QStringLiteral("Update Library"));
  EXPECT_EQ(shown.labels, (QStringList{"A different version of symbol S is already present in this file.",
                                       "Since there are differences in the pins, they will be replaced by...",
                                       "Ok to update with new version?"}));
  EXPECT_EQ(shown.enabled, (QStringList{"&Names", "&Coordinates"}));
  EXPECT_TRUE(shown.checked.isEmpty());
  // 0 means not chosen yet; the other values seen in these tests are 1 for names, 2 for
  // coordinates and -1 where no way exists.
  EXPECT_EQ(dialog.GetMode(), 0);

  const QImage picture = SaveScreenshot(&dialog, QStringLiteral("library-update-dialog"));
  EXPECT_GT(picture.width(), 200);
  EXPECT_GT(picture.height(), 100);
  // The corner pixel serves as background, and pixels of another colour are counted as ink. A
  // dialog that was laid out but not painted would give a count near 0.
  const QRgb ground = picture.pixel(1, 1);
  int ink = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      ink += picture.pixel(x, y) != ground;
  EXPECT_GT(ink, 500) << "texts and buttons are drawn";

  cModalDriver driver;
  QStringList errors;
  // Starts at a value that the dialog does not report in these tests, so a handler that never ran
  // cannot pass for a result.
  int modeAfterOk = -2;
  bool openAfterOk = false;
  driver.Queue([&](QWidget* widget) {
    auto* shownDialog = static_cast<cLibraryUpdateDialog*>(widget);
    // Created inside the handler so that it catches the message raised by the first Ok while the
    // mode dialog is still running.
    cMessageAnswers answers;
    shownDialog->Ok();
    errors = answers.Texts();
    // Ok without a choice must only show the message; the dialog stays open and can still be
    // completed.
    openAfterOk = shownDialog->isVisible();
    shownDialog->findChildren<QRadioButton*>().value(1)->click();
    modeAfterOk = shownDialog->GetMode();
    shownDialog->Ok();
  });
  // Runs the queued handler: a refused OK, a click on the second button and an accepted OK, so the
  // mode goes from 0 to 2.
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(errors, QStringList{"Please select a replacement mode!"});
  EXPECT_TRUE(openAfterOk);
  EXPECT_EQ(modeAfterOk, 2);
  EXPECT_EQ(dialog.GetMode(), 2);
}

// With one way left the dialog selects it and OK works straight away. With none there is nothing
// to choose, so the mode is -1, the sentence about the replacement is left out and OK is accepted
// all the same.
TEST(LibraryUpdateDialog, OneOrNoWayIsTakenAtOnce)
{
  struct tCase {
    bool names;
    bool coordinates;
    int mode;
    QStringList enabled;
    QStringList checked;
    // Two labels instead of three when no way is possible, because only the heading and the
    // closing question remain.
    int labels;
  } const cases[] = {
      {true, false, 1, {"&Names"}, {"&Names"}, 3},
      {false, true, 2, {"&Coordinates"}, {"&Coordinates"}, 3},
      {false, false, -1, {}, {}, 2},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.mode);
    cLibraryUpdateDialog dialog(QStringLiteral("Heading"), QStringLiteral("device"), QStringLiteral("D"),
                                QStringLiteral("gates"), test.names, test.coordinates);
    const tShown shown = Record(&dialog);
    EXPECT_EQ(shown.enabled, test.enabled);
    EXPECT_EQ(shown.checked, test.checked);
    EXPECT_EQ(shown.labels.size(), test.labels);
    EXPECT_EQ(shown.labels.last(), QStringLiteral("Ok to update with new version?"));
    EXPECT_EQ(dialog.GetMode(), test.mode);
    // Catches a complaint about a missing selection, which must not appear in these three cases.
    cMessageAnswers answers;
    cModalDriver driver;
    driver.Queue([](QWidget* widget) { static_cast<cDialog*>(widget)->Ok(); });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(answers.Texts().isEmpty());
  }
}

// ---- the update context ----

namespace lbrupdate_test {

// A schematic with the embedded library "rcl" (symbol S with pins 1 and 2, package
// R0805, device set R) and a new version of that library beside it.
struct tUpdate : TestSchematic::tSchematicDrawing {
  oLibrary* embedded = nullptr;
  oSymbol* symbol = nullptr;
  oPackage* package = nullptr;
  oDeviceSet* r = nullptr;
  oDeviceSet* c = nullptr;
  oLibrary incoming;
  oSymbol* newSymbol = nullptr;
  oPackage* newPackage = nullptr;

  tUpdate()
  {
    embedded = new oLibrary(Schematic());
    // The incoming library gets this same reference below, which is what makes it a new version of
    // this one and not a different library.
    embedded->SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString()));
    Schematic()->Insert(embedded);
    symbol = LibraryObjects::AddSymbol(*embedded, QStringLiteral("S"));
    AddPin(*symbol, QStringLiteral("1"), 0, 0);
    // The new S has this pin at 508000, so S differs between the libraries while its pin names
    // stay the same.
    AddPin(*symbol, QStringLiteral("2"), 254000, 0);
    package = LibraryObjects::AddPackage(*embedded, QStringLiteral("R0805"));
    AddSmd(*package, QStringLiteral("1"), 0, 0);
    r = AddDeviceSet(*embedded, QStringLiteral("R"), {symbol}, {package});
    // SC and the device set C are built alike on both sides and serve as the unchanged counterpart
    // to S and R.
    oSymbol* sc = LibraryObjects::AddSymbol(*embedded, QStringLiteral("SC"));
    AddPin(*sc, QStringLiteral("1"), 0, 0);
    // The null entry gives C a device without a package, so C does not depend on a footprint.
    c = AddDeviceSet(*embedded, QStringLiteral("C"), {sc}, {nullptr});

    incoming.SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString()));
    newSymbol = LibraryObjects::AddSymbol(incoming, QStringLiteral("S"));
    AddPin(*newSymbol, QStringLiteral("1"), 0, 0);
    AddPin(*newSymbol, QStringLiteral("2"), 508000, 0);
    newPackage = LibraryObjects::AddPackage(incoming, QStringLiteral("R0805"));
    AddSmd(*newPackage, QStringLiteral("1"), 0, 0);
    // The second contact exists only in the new package, which makes the two R0805 differ.
    AddSmd(*newPackage, QStringLiteral("2"), 200000, 0);
    AddDeviceSet(incoming, QStringLiteral("R"), {newSymbol}, {newPackage});
    oSymbol* newSc = LibraryObjects::AddSymbol(incoming, QStringLiteral("SC"));
    AddPin(*newSc, QStringLiteral("1"), 0, 0);
    AddDeviceSet(incoming, QStringLiteral("C"), {newSc}, {nullptr});
  }
  // Gives the incoming counterpart of an embedded device set of the same name; the result belongs
  // to the incoming library.
  oDeviceSet* New(const char* name) { return incoming.FindDeviceSet(QLatin1String(name)); }
};

} // namespace lbrupdate_test

// Only one update can be active at a time. The first context owns the global state, a second one
// reports an error and stays invalid, and its destructor must leave that state alone until the
// owner ends.
TEST(LibraryUpdateContext, ASecondContextIsRefusedAndLeavesTheFirstOneAlone)
{
  tUpdate u;
  cMessageAnswers answers;
  // Marks left over from earlier work, one on a symbol and one on a pin of the incoming library;
  // the context has to clear both sides before it sets its own.
  u.symbol->SetFlags(ofInUse);
  u.newSymbol->FindPin(QStringLiteral("2"))->SetFlags(ofInUse);
  // Held by pointer so that the test can end the update at a chosen moment, after the refused
  // context is gone.
  auto first = std::make_unique<tLibraryUpdateContext>(u.Schematic(), u.embedded, &u.incoming, true);
  EXPECT_TRUE(first->IsValid());
  EXPECT_EQ(ActiveLibraryUpdate, first.get());
  EXPECT_TRUE(SingleAssetUpdate);
  EXPECT_FALSE(u.symbol->HasFlags(ofInUse)) << "the in-use marks start cleared";
  EXPECT_FALSE(u.newSymbol->FindPin(QStringLiteral("2"))->HasFlags(ofInUse));
  EXPECT_TRUE(answers.Texts().isEmpty());
  {
    tLibraryUpdateContext second(u.Schematic(), u.embedded, &u.incoming, false);
    EXPECT_FALSE(second.IsValid());
    EXPECT_EQ(answers.Texts(), QStringList{"Library update failed (error code 9.6.2-864)\nPlease contact Velmonte!"});
    int word = 0;
    // A refused context fails here without analysing the pair, and the word it hands out contains
    // the error bit 0x8000.
    EXPECT_FALSE(second.Prepare(u.r, u.incoming.FindDeviceSet(QStringLiteral("R")), &word));
    EXPECT_EQ(second.deviceSetUpdates.Size(), 0) << "nothing analysed";
    EXPECT_EQ(word & 0x8000, 0x8000);
  }
  // The second context was destroyed at the end of the block above; had it reset the pointer, the
  // running update would have lost its context.
  EXPECT_EQ(ActiveLibraryUpdate, first.get()) << "the refused context's end is not the update's end";
  EXPECT_TRUE(SingleAssetUpdate);
  first.reset();
  EXPECT_EQ(ActiveLibraryUpdate, nullptr);
  EXPECT_FALSE(SingleAssetUpdate);
  tLibraryUpdateContext third(u.Schematic(), u.embedded, &u.incoming, false);
  EXPECT_TRUE(third.IsValid());
  // The refused context had left 0x8000 in the shared word, so a clean word shows that the new
  // context resets it.
  EXPECT_EQ(LibraryUpdateFlags(), 0) << "a new update starts with a clean word";
}

// Records are keyed by the pair of old and new object. Asking again for a pair returns the stored
// record and moves the list's cursor to it, so callers can look up freely without creating
// duplicates.
TEST(LibraryUpdateContext, FindOrAddKeepsOneRecordPerPair)
{
  tUpdate u;
  tLibraryUpdateContext context(u.Schematic(), u.embedded, &u.incoming, false);
  tPackageUpdate* first = context.FindOrAddPackageUpdate(context.packageUpdates, u.package, u.newPackage);
  // A null new object is a key of its own, so the same old package now has two records.
  tPackageUpdate* other = context.FindOrAddPackageUpdate(context.packageUpdates, u.package, nullptr);
  // The cursor stands on the record just added, index 1 of two.
  EXPECT_EQ(context.packageUpdates.cursor, 1);
  EXPECT_EQ(context.FindOrAddPackageUpdate(context.packageUpdates, u.package, u.newPackage), first);
  EXPECT_EQ(context.packageUpdates.cursor, 0) << "the cursor stands on the record found";
  EXPECT_NE(other, first);
  EXPECT_EQ(context.packageUpdates.Size(), 2);
  // The old package has one contact and the new one has two, so the old object cannot stand in for
  // the new one.
  EXPECT_FALSE(first->keepOld) << "the footprints differ";

  // Equal objects of libraries of one reference need no copy.
  oLibrary twin;
  // Written in capitals on purpose: the references rcl and RCL count as the same library.
  twin.SetLibraryRef(cLibraryRef(QStringLiteral("RCL"), QString()));
  oPackage* same = AddPackage(twin, QStringLiteral("R0805"));
  AddSmd(*same, QStringLiteral("1"), 0, 0);
  // Same reference and same contents, one contact at the origin, so the old package can stay and
  // nothing has to be copied.
  EXPECT_TRUE(context.FindOrAddPackageUpdate(context.packageUpdates, u.package, same)->keepOld);
  twin.SetLibraryRef(cLibraryRef(QStringLiteral("other"), QString()));
  // The contents are still equal; the differing reference alone is enough to require a copy.
  EXPECT_FALSE(context.FindOrAddPackageUpdate(context.packageUpdates, same, u.package)->keepOld);

  oPin* pin = u.symbol->FindPin(QStringLiteral("1"));
  // The last argument turns off the pin mapping, so the record starts with an empty list of pairs
  // and the test can add one itself.
  tSymbolUpdate* made = context.FindOrAddSymbolUpdate(context.symbolUpdates, u.symbol, u.newSymbol, false);
  tPinPair* pair = tLibraryUpdateContext::FindOrAddPinPair(made->pinPairs, pin, u.newSymbol->FindPin(QStringLiteral("1")));
  tSymbolUpdate* symbols = context.FindOrAddSymbolUpdate(context.symbolUpdates, u.symbol, u.newSymbol, false);
  EXPECT_EQ(symbols, made);
  EXPECT_EQ(context.symbolUpdates.Size(), 1);
  // The pair added through the first lookup is found through the second, because both return the
  // same record; the list still holds one pair.
  EXPECT_EQ(tLibraryUpdateContext::FindOrAddPinPair(symbols->pinPairs, pin, u.newSymbol->FindPin(QStringLiteral("1"))),
            pair);
  EXPECT_EQ(symbols->pinPairs.Size(), 1);
  EXPECT_TRUE(symbols->mappable);
  // Pin 2 lies at 254000 in the old symbol and at 508000 in the new one.
  EXPECT_FALSE(symbols->identical);
}

TEST(LibraryUpdateContext, OnlyAMovedPinIsRecorded)
{
  tUpdate u;
  tLibraryUpdateContext context(u.Schematic(), u.embedded, &u.incoming, false);
  // Pin 1 is at the origin in both symbols, so the instance's placement moves both ends alike and
  // there is nothing to record.
  const tPinPair unmoved{u.symbol->FindPin(QStringLiteral("1")), u.newSymbol->FindPin(QStringLiteral("1"))};
  const tPinPair moved{u.symbol->FindPin(QStringLiteral("2")), u.newSymbol->FindPin(QStringLiteral("2"))};
  oAny* segment = u.AddNet(QStringLiteral("N1"))->GetChildLists().front()->First();
  // A rotation together with an offset makes sure that a place taken from the symbol without the
  // instance's placement cannot match by chance.
  const cTransformation placed(cRotation(cRotation::QuarterTurn), 1000000, 2000000);
  context.RecordMovedContact(segment, unmoved, placed);
  EXPECT_EQ(context.movedContacts.Size(), 0);
  context.RecordMovedContact(segment, moved, placed);
  ASSERT_EQ(context.movedContacts.Size(), 1);
  const tMovedContact* record = context.movedContacts.At(0);
  // The expected places go through the same transformation as the recorded ones: 254000 and 508000
  // are the x values of pin 2 in the old and the new symbol.
  int32_t oldX = 254000, oldY = 0, newX = 508000, newY = 0;
  placed.TransformPoint(oldX, oldY);
  placed.TransformPoint(newX, newY);
  EXPECT_EQ(record->counter, 0);
  EXPECT_EQ(record->segment, segment);
  EXPECT_EQ(QPoint(record->oldX, record->oldY), QPoint(oldX, oldY));
  EXPECT_EQ(QPoint(record->newX, record->newY), QPoint(newX, newY));
  EXPECT_NE(QPoint(oldX, oldY), QPoint(254000, 0)) << "the place is the instance's, not the symbol's";
}

// The whole-library pass walks both libraries and makes records only for objects that differ,
// without asking anything. S and R0805 differ, SC does not.
TEST(LibraryUpdateContext, TheWholeLibraryPairsWhatDiffers)
{
  tUpdate u;
  tLibraryUpdateContext context(u.Schematic(), u.embedded, &u.incoming, false);
  cMessageAnswers answers;
  context.PrepareWholeLibrary();
  ASSERT_EQ(context.symbolUpdates.Size(), 1) << "SC is the same on both sides";
  EXPECT_EQ(context.symbolUpdates.At(0)->oldSymbol, u.symbol);
  EXPECT_EQ(context.symbolUpdates.At(0)->newSymbol, u.newSymbol);
  // Pins are paired only when a lookup asks for the mapping, so this pass leaves the list empty.
  EXPECT_EQ(context.symbolUpdates.At(0)->pinPairs.Size(), 0) << "no pin mapping here";
  ASSERT_EQ(context.packageUpdates.Size(), 1);
  EXPECT_EQ(context.packageUpdates.At(0)->newObject, u.newPackage);
  EXPECT_TRUE(answers.Texts().isEmpty());
}

TEST(LibraryUpdateContext, PrepareNamesTheSubjectAndHandsOutTheWord)
{
  tUpdate u;
  cMessageAnswers answers;
  tLibraryUpdateContext context(u.Schematic(), u.embedded, &u.incoming, false);
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int word = -1;
  EXPECT_TRUE(context.Prepare(u.c, u.New("C"), &word));
  EXPECT_EQ(word, 0);
  EXPECT_EQ(context.subjectName, QStringLiteral("C"));
  // A second pair in the same context adds a record but does not rename the update.
  EXPECT_TRUE(context.Prepare(u.r, u.New("R"), &word));
  EXPECT_EQ(context.subjectName, QStringLiteral("C")) << "the first pair names the update";
  ASSERT_EQ(context.deviceSetUpdates.Size(), 2);
  EXPECT_TRUE(context.deviceSetUpdates.At(0)->identical);
  // R differs because both its symbol and its package changed, although its name is the same.
  EXPECT_FALSE(context.deviceSetUpdates.At(1)->identical);
  // The pointer for the word is optional; here only the number of records matters.
  EXPECT_TRUE(context.Prepare(u.r, u.New("R")));
  EXPECT_EQ(context.deviceSetUpdates.Size(), 2) << "a pair is prepared once";
}

// A device set is left alone only if the library reference and the contents both agree; a
// difference in either brings a copy into the schematic. The record's new object is then
// redirected, so later steps work on objects of the drawing.
TEST(LibraryUpdateContext, CopyingBringsInOnlyWhatChanged)
{
  struct tCase {
    const char* name;
    const char* reference;  // of the new library
    const char* set;        // the pair prepared
    bool copied;
  } const cases[] = {
      {"the same reference, an identical set", "rcl", "C", false},
      {"the same reference, a changed set", "rcl", "R", true},
      {"another reference, an identical set", "other", "C", true},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.name);
    tUpdate u;
    cMessageAnswers answers;
    // Changed before the context is made, since the comparison of references decides whether an
    // identical set may stay.
    u.incoming.SetLibraryRef(cLibraryRef(QLatin1String(test.reference), QString()));
    oDeviceSet* old = u.embedded->FindDeviceSet(QLatin1String(test.set));
    // Both counts are taken before the copy, as an unchanged set must add neither a library nor a
    // device set.
    const int libraries = u.Schematic()->GetLibraries().Count();
    const int sets = u.embedded->GetDeviceSets().size();
    tLibraryUpdateContext context(u.Schematic(), u.embedded, &u.incoming, false);
    ASSERT_TRUE(context.Prepare(old, u.New(test.set)));
    u.Step([&] { EXPECT_TRUE(context.CopyNewObjectsIntoDrawing()); });
    const tDeviceSetUpdate* record = context.deviceSetUpdates.At(0);
    // Bit 0x1 reports that something was copied into the drawing.
    EXPECT_EQ(LibraryUpdateFlags() & 0x1, test.copied ? 0x1 : 0);
    if (!test.copied) {
      // With nothing to copy the record points back at the old set, so later steps can use
      // newDeviceSet in both cases.
      EXPECT_EQ(record->newDeviceSet, old);
      EXPECT_EQ(u.Schematic()->GetLibraries().Count(), libraries);
      EXPECT_EQ(u.embedded->GetDeviceSets().size(), sets);
      continue;
    }
    ASSERT_TRUE(record->newDeviceSet);
    EXPECT_NE(record->newDeviceSet, u.New(test.set)) << "the record points at the drawing's copy";
    const oLibrary* target = record->newDeviceSet->GetLibrary();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->Parent(), u.Schematic());
    // For the third row this is the library other, which the schematic did not have before; for
    // the second it is rcl.
    EXPECT_EQ(target->GetName(), QLatin1String(test.reference));
  }
}

// ---- pins of an updated symbol ----

namespace lbrupdate_test {

// Old symbol pins as name, x; marked ones are reached by the drawing.
struct tPinAt {
  const char* name;
  int32_t x;
  // Sets the in-use mark, which makes a pin required: it must find a counterpart, while an
  // unmarked one may lack it.
  bool marked;
};

// All pins lie on y 0, so the x value alone decides whether two pins match by place.
oSymbol* Symbol(oLibrary& library, const char* name, std::initializer_list<tPinAt> pins)
{
  oSymbol* symbol = AddSymbol(library, QLatin1String(name));
  for (const tPinAt& pin : pins)
    AddPin(*symbol, QLatin1String(pin.name), pin.x, 0)->SetFlags(pin.marked ? ofInUse : 0);
  return symbol;
}

// Writes each pair as old>new in the order of the records, so a comparison also checks the order
// in which pairs were added.
QStringList Pairs(const tSymbolUpdate* update)
{
  QStringList pairs;
  for (const std::unique_ptr<tPinPair>& pair : update->pinPairs.records)
    pairs << pair->oldPin->GetName() + QLatin1String(">") + pair->newPin->GetName();
  return pairs;
}

} // namespace lbrupdate_test

// The mapping is judged by the reached pins alone. Pin 1 matches by name and by place, so names
// are taken without a question, and unreached pins are then paired by the same way where they can
// be.
TEST(SymbolPinMapping, UnreachedPinsAreNotTestedButStillPaired)
{
  tUpdate u;
  tLibraryUpdateContext context(u.Schematic(), u.embedded, &u.incoming, false);
  cMessageAnswers answers;
  cModalDriver driver;
  // Declared after the context, and its symbols belong to neither library of the update; the
  // lookup takes symbols directly, so the test can shape the pins freely.
  oLibrary scratch;
  oSymbol* old = Symbol(scratch, "OLD", {{"1", 0, true}, {"2", 100000, false}, {"3", 200000, false}});
  oSymbol* fresh = Symbol(scratch, "NEW", {{"1", 0, false}, {"2", 700000, false}});
  tSymbolUpdate* update = context.FindOrAddSymbolUpdate(context.symbolUpdates, old, fresh, true);
  // Pin 2 moved from 100000 to 700000 and is still paired, because the chosen way is by names.
  EXPECT_EQ(Pairs(update), (QStringList{"1>1", "2>2"})) << "pin 3 has no counterpart and is not needed";
  EXPECT_TRUE(update->mappable);
  EXPECT_TRUE(update->mappedByNames);
  EXPECT_EQ(driver.Handled(), 0);
  EXPECT_TRUE(answers.Texts().isEmpty());
  EXPECT_EQ(LibraryUpdateFlags(), 0);
}

TEST(SymbolPinMapping, ASecondLookupAsksNothingAndAddsOnlyMissingPairs)
{
  tUpdate u;
  tLibraryUpdateContext context(u.Schematic(), u.embedded, &u.incoming, false);
  cMessageAnswers answers;
  cModalDriver driver;
  QList<tShown> shown;
  oLibrary scratch;
  // 1 and 2 trade places: both ways work, and the user takes the places.
  oSymbol* old = Symbol(scratch, "OLD", {{"1", 0, true}, {"2", 100000, true}, {"3", 200000, false}});
  // By name this gives 1>1 and 2>2, by place 1>2 and 2>1. Both are complete and they differ, so
  // the user has to decide.
  oSymbol* fresh = Symbol(scratch, "NEW", {{"1", 100000, false}, {"2", 0, false}, {"3", 900000, false}});
  Answer(driver, Coordinates, shown);
  tSymbolUpdate* update = context.FindOrAddSymbolUpdate(context.symbolUpdates, old, fresh, true);
  ASSERT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(shown[0].labels.contains(
      QStringLiteral("A different version of symbol OLD is already present in this file.")));
  EXPECT_EQ(Pairs(update), (QStringList{"1>2", "2>1"})) << "pin 3 is not at its place in the new symbol";
  // The way is stored with the symbol, and later lookups follow it instead of asking again.
  EXPECT_FALSE(update->mappedByNames);

  // Pin 4 is reached now; the second lookup maps by places again, without asking.
  AddPin(*old, QStringLiteral("4"), 300000, 0)->SetFlags(ofInUse);
  // Pin 4 has no namesake in the new symbol and is found only at x 300000, so 4>X proves that the
  // stored way by places is used.
  AddPin(*fresh, QStringLiteral("X"), 300000, 0);
  EXPECT_EQ(context.FindOrAddSymbolUpdate(context.symbolUpdates, old, fresh, true), update);
  // Still the one dialog from the first lookup.
  EXPECT_EQ(driver.Handled(), 1);
  // The earlier pairs are neither repeated nor replaced; only 4>X is appended.
  EXPECT_EQ(Pairs(update), (QStringList{"1>2", "2>1", "4>X"}));
  EXPECT_TRUE(update->mappable);
  EXPECT_TRUE(answers.Texts().isEmpty());
}

TEST(SymbolPinMapping, AReachedPinWithoutCounterpartStopsTheSymbolForGood)
{
  struct tCase {
    const char* name;
    // In the second run pin 2 is unreached at first and becomes reached between two lookups, when
    // the way has already been fixed.
    bool secondRun;
    const char* message;
  } const cases[] = {
      {"first run", false,
       "Pin 2 in the old version of symbol OLD can't be\nmapped to any pin in the new version of this symbol."},
      {"second run by places", true,
       "Pin 2 in the old version of symbol OLD can't be\nmapped by coordinates to any pin in the new version of this "
       "symbol."},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.name);
    tUpdate u;
    tLibraryUpdateContext context(u.Schematic(), u.embedded, &u.incoming, false);
    cMessageAnswers answers;
    cModalDriver driver;
    oLibrary scratch;
    oSymbol* old = Symbol(scratch, "OLD", {{"1", 0, true}, {"2", 100000, test.secondRun ? false : true}});
    // The new symbol renamed 1; its pin 2 lies elsewhere, or it has none.
    oSymbol* fresh = Symbol(scratch, "NEW", {{"A", 0, false}, {test.secondRun ? "2" : "Z", 500000, false}});
    tSymbolUpdate* update = context.FindOrAddSymbolUpdate(context.symbolUpdates, old, fresh, true);
    if (test.secondRun) {
      // Old pin 1 has no namesake, so the first lookup settles on places. Pin 2 lies at 100000
      // against 500000 and is left out, which is allowed while it is unreached.
      EXPECT_EQ(Pairs(update), (QStringList{"1>A"})) << "by places, pin 2 unreached";
      old->FindPin(QStringLiteral("2"))->SetFlags(ofInUse);
      // The new symbol does have a pin named 2, but the way by places stands, so this lookup fails
      // and the message says that it was tried by coordinates.
      context.FindOrAddSymbolUpdate(context.symbolUpdates, old, fresh, true);
    }
    EXPECT_EQ(answers.Texts(), QStringList{QLatin1String(test.message)});
    // An unmappable pin sets 0x2000, a different bit from the 0x1000 of a cancelled choice.
    EXPECT_EQ(LibraryUpdateFlags() & 0x2000, 0x2000);
    EXPECT_FALSE(update->mappable);
    const int pairs = update->pinPairs.Size();
    // Emptied so that the check after the next lookup sees only new messages.
    answers.Clear();
    context.FindOrAddSymbolUpdate(context.symbolUpdates, old, fresh, true);
    EXPECT_TRUE(answers.Texts().isEmpty()) << "a failed symbol is not mapped again";
    EXPECT_EQ(update->pinPairs.Size(), pairs);
    // Without a usable way there is nothing to choose from, so the failure shows a message but no
    // mode dialog.
    EXPECT_EQ(driver.Handled(), 0);
  }
}

TEST(SymbolPinMapping, ARefusedChoiceLeavesTheSymbolUnmapped)
{
  tUpdate u;
  // The last argument makes this a single-asset update, which forces the question even for a clear
  // mapping.
  tLibraryUpdateContext context(u.Schematic(), u.embedded, &u.incoming, true);
  cMessageAnswers answers;
  cModalDriver driver;
  QList<tShown> shown;
  oLibrary scratch;
  // Pin 1 is found only at its place: clear, but a single-asset update asks.
  oSymbol* old = Symbol(scratch, "OLD", {{"1", 0, true}});
  oSymbol* renamed = Symbol(scratch, "REN", {{"B", 0, false}});
  Answer(driver, Cancel, shown);
  // By name pin 1 finds nothing, by place it finds B. The context of a whole library would take
  // the places silently; here the dialog opens and is cancelled.
  tSymbolUpdate* update = context.FindOrAddSymbolUpdate(context.symbolUpdates, old, renamed, true);
  EXPECT_EQ(driver.Handled(), 1) << "forced by the single-asset update";
  EXPECT_EQ(LibraryUpdateFlags() & 0x1000, 0x1000);
  EXPECT_FALSE(update->mappable);
  // Cancelling leaves no partial mapping behind: the symbol is marked as unmappable and has no
  // pairs.
  EXPECT_EQ(update->pinPairs.Size(), 0);
}

// ---- the single-asset mappers ----

namespace lbrupdate_test {

// A library in a drawing of its own with footprint OLD (pads 1, 2 and 3 in a row) and a
// device set whose device connects pins 1 and 2 to pads 1 and 2; pad 3 is free. The
// incoming OLD of another library has pads 1 and 2 elsewhere.
struct tTargetLibrary {
  tTargetLibrary()
  {
    old = AddPackage(*library, QStringLiteral("OLD"));
    // Puts pads 1, 2 and 3 at x 1000000, 2000000 and 3000000, all clear of the incoming pads at
    // 5000000 and 6000000, so no pair can form by place.
    for (int i = 1; i <= 3; ++i)
      AddPad(*old, QString::number(i), i * 1000000, 0);
    symbol = AddSymbol(*library, QStringLiteral("S"));
    AddPin(*symbol, QStringLiteral("1"), 0, 0);
    AddPin(*symbol, QStringLiteral("2"), 254000, 0);
    oDeviceSet* set = AddDeviceSet(*library, QStringLiteral("D"), {symbol}, {old});
    // Tab-separated entries that begin with gate and pin and end with the pad: pin 1 of G1 goes to
    // pad 1 and pin 2 to pad 2. Pad 3 appears in none and is therefore free.
    LibraryLists::Of<oDevice>(set->GetDevices()).first()->SetConnects({"G1\t1\t0\t1", "G1\t2\t0\t2"});
    incoming = AddPackage(source, QStringLiteral("OLD"));
    AddPad(*incoming, QStringLiteral("1"), 5000000, 0);
    AddPad(*incoming, QStringLiteral("2"), 6000000, 0);
  }
  oLibrary source;
  oPackage* incoming = nullptr;
  // Must come before drawing, which is initialised from this pointer.
  oLibrary* library = new oLibrary;
  TestObjects::tUndoableDrawing drawing{library};
  oPackage* old = nullptr;
  oSymbol* symbol = nullptr;
};

} // namespace lbrupdate_test

// Only contacts that a device connects have to find a counterpart. Free ones are moved to the
// ignored set, and where the library has no devices the function returns false and leaves its
// output arguments untouched.
TEST(SingleAssetMapping, UnconnectedPadsAreSetAsideAndALibraryWithoutDevicesNeedsNoPairing)
{
  tTargetLibrary target;
  cMapSinglePackage mapper(target.incoming, target.library, tUpdateOptions());
  tMap names, coordinates;
  QSet<QString> ignored;
  ASSERT_TRUE(mapper.BuildMappingsForUpdate(target.old, names, coordinates, ignored));
  EXPECT_EQ(names, Map({{"1", "1"}, {"2", "2"}})) << "pad 3 has no counterpart, but nothing connects it";
  // Connected pads without a match stay in the map with an empty value, which makes the way by
  // coordinates incomplete.
  EXPECT_EQ(coordinates, Map({{"1", nullptr}, {"2", nullptr}}));
  EXPECT_EQ(ignored, QSet<QString>{QStringLiteral("3")});

  // The same pins of the symbol: pin 2 is connected, and nothing else is there.
  oSymbol* newSymbol = AddSymbol(target.source, QStringLiteral("S"));
  AddPin(*newSymbol, QStringLiteral("1"), 0, 0);
  cMapSingleSymbol symbols(newSymbol, target.library, tUpdateOptions());
  // Pin 2 is connected to pad 2, so it cannot be set aside like pad 3 and keeps both maps
  // incomplete.
  ASSERT_TRUE(symbols.BuildMappingsForUpdate(target.symbol, names, coordinates, ignored));
  EXPECT_EQ(names, Map({{"1", "1"}, {"2", nullptr}}));
  EXPECT_EQ(coordinates, Map({{"1", "1"}, {"2", nullptr}}));

  oLibrary bare;
  oPackage* lonely = AddPackage(bare, QStringLiteral("OLD"));
  cMapSinglePackage nothing(target.incoming, &bare, tUpdateOptions());
  // Filled with an entry that no mapping would produce, so a changed output would be noticed.
  tMap untouched = Map({{"x", "y"}});
  QSet<QString> none;
  EXPECT_FALSE(nothing.BuildMappingsForUpdate(lonely, untouched, untouched, none));
  EXPECT_EQ(untouched, Map({{"x", "y"}}));
  EXPECT_TRUE(none.isEmpty());
}

// Names would pair pads 1 and 2, but the places do not agree and pad 3 has no counterpart, so the
// mapper lets the user confirm. Accepting allows Apply, rejecting ends the run with 0x1000.
TEST(SingleAssetMapping, TheMergeDialogDecidesAnUnclearPairing)
{
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    tTargetLibrary target;
    cMapSinglePackage mapper(target.incoming, target.library, tUpdateOptions());
    cModalDriver driver;
    QStringList title;
    // Stays -1 if the dialog never opens, which differs from a dialog whose rows are all hidden.
    int visibleRows = -1;
    driver.Queue([&](QWidget* widget) {
      title << widget->windowTitle();
      auto* table = widget->findChild<QTableWidget*>();
      visibleRows = 0;
      // The rows are counted by visibility and not by number, since the row of an ignored pad is
      // hidden and not left out; a missing table gives 0.
      for (int row = 0; table && row < table->rowCount(); ++row)
        visibleRows += !table->isRowHidden(row);
      if (accept)
        static_cast<cDialog*>(widget)->Ok();
      else
        static_cast<cDialog*>(widget)->reject();
    });
    const int flags = mapper.Run();
    EXPECT_EQ(title, QStringList{"Map Pads of Footprint"});
    EXPECT_EQ(visibleRows, 2) << "the free pad 3 is hidden";
    EXPECT_EQ(flags, accept ? 0x100 : 0x1000);
    if (accept) {
      // Both bits of 0x104 have to be set; other bits in the word are ignored.
      EXPECT_EQ(mapper.Apply() & 0x104, 0x104);
      // The device is fetched again from the library after Apply, because the replacement changes
      // the package it refers to.
      const oDevice* device = LibraryLists::Of<oDevice>(target.library->FindDeviceSet(QStringLiteral("D"))->GetDevices()).first();
      ASSERT_TRUE(device->GetPackage());
      EXPECT_EQ(device->GetPackage()->FindContact(QStringLiteral("1"))->GetName(), QStringLiteral("1"));
      // The connection has to survive the exchange: pin 2 still leads to pad 2, now in the new
      // package.
      EXPECT_EQ(device->GetPadNamesOfPin(device->GetDeviceSet()->FindGate(QStringLiteral("G1")),
                                         target.symbol->FindPin(QStringLiteral("2"))),
                QStringList{"2"});
    }
  }
}

// A mapper is identified by its asset and its target library. When an equal one is already listed,
// the new one is dropped and the listed one returned, so callers must go on with the returned
// pointer and not with the mapper they passed in.
TEST(SingleAssetMapping, AMapperIsListedOncePerAssetAndTarget)
{
  oLibrary source, target, other;
  oPackage* a = AddPackage(source, QStringLiteral("A"));
  oPackage* b = AddPackage(source, QStringLiteral("B"));
  // The list owns the mappers, so the pointers returned below are valid only as long as the list
  // holds them.
  std::vector<std::unique_ptr<cMapSinglePackage>> list;
  const tUpdateOptions options;
  cMapSinglePackage* first = AddMapperOnce(list, std::make_unique<cMapSinglePackage>(a, &target, options));
  EXPECT_EQ(AddMapperOnce(list, std::make_unique<cMapSinglePackage>(a, &target, options)), first);
  EXPECT_NE(AddMapperOnce(list, std::make_unique<cMapSinglePackage>(a, &other, options)), first);
  EXPECT_NE(AddMapperOnce(list, std::make_unique<cMapSinglePackage>(b, &target, options)), first);
  // Of four mappers offered, the repeated pair of A and target is not added, which leaves three.
  EXPECT_EQ(list.size(), 3u);
}
