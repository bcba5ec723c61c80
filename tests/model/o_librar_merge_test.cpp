/*
 * Drives the update of one library from another: mapping single footprints and 3D packages, a
 * three-way merge of a local library with a base and a latest one, and the replacement of device
 * sets. Assets are paired by name or by URN, and the version at the end of the URN together with
 * the local-edits flag decides whether the user is asked. Answers are queued before the step that
 * opens the dialogs, and each step runs inside an undoable drawing so the tests can also look at
 * undo. The incoming libraries live in drawings of their own, so results must be copies that
 * belong to the local library.
 */
#include "model/o_librar.h"

#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "library/lbrupdate.h"
#include "library_objects.h"
#include "qt_print.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QString>
#include <QStringList>

using namespace LibraryObjects;
using TestObjects::tUndoableDrawing;

namespace o_librar_merge_test {

// Another version of a library: a document of the caller's, in a drawing of its own.
struct tLibraryDocument {
  // The library hangs in its own drawing as the root object, and this struct doesn't delete it.
  tLibraryDocument() { drawing.InstallRootObject(library); }
  oLibrary* library = new oLibrary;
  oDrawing drawing;
};

// Urn("symbol", 4, 2) ends in symbol:4/2. Two URNs that differ only in the last number name two
// versions of the same asset, and the tests rely on that to make an asset newer.
QString Urn(const char* kind, int id, int version)
{
  return QStringLiteral("urn:adsk.eagle:%1:%2/%3").arg(QLatin1String(kind)).arg(id).arg(version);
}

// A symbol with one pin; the length of its line tells the versions apart.
oSymbol* Symbol(oLibrary& library, const QString& name, const QString& urn, int32_t length = 1000, bool edited = false)
{
  oSymbol* symbol = AddSymbol(library, name);
  symbol->SetUrn(urn);
  AddPin(*symbol, QStringLiteral("A"));
  AddWire(*symbol, 0, 0, length, 0, 94);
  // Set last, so that nothing done while the symbol was being built decides the flag.
  symbol->SetLocallyModified(edited);
  return symbol;
}

// The set has no gates and no devices, so its description is what tells two versions apart. A test
// that needs a device with a footprint calls AddDeviceSet itself.
oDeviceSet* DeviceSet(oLibrary& library, const QString& name, const QString& urn, const QString& description = {},
                      bool edited = false)
{
  oDeviceSet* set = AddDeviceSet(library, name, {}, {});
  set->SetUrn(urn);
  set->SetDescription(description);
  set->SetLocallyModified(edited);
  return set;
}

// What a modal dialog showed before the test answered it.
struct tShown {
  QString title;
  QString text;
  bool checked = false;
};

// The texts a dialog shows besides its buttons.
QString LabelTexts(QWidget* dialog)
{
  QString text;
  for (const QGroupBox* group : dialog->findChildren<QGroupBox*>())
    text += group->title();
  for (const QLabel* label : dialog->findChildren<QLabel*>())
    text += label->text();
  return text;
}

// Records the dialog, then picks the option (a radio button) and confirms, or cancels
// when option is negative.
void ChooseOption(cModalDriver& driver, QList<tShown>& shown, int option)
{
  driver.Queue([&shown, option](QWidget* widget) {
    auto* dialog = static_cast<cDialog*>(widget);
    shown.append({dialog->windowTitle(), LabelTexts(dialog), false});
    if (option < 0) {
      dialog->reject();
      return;
    }
    dialog->findChildren<QRadioButton*>().value(option)->click();
    dialog->Ok();
  });
}

// Records the check-box dialog, sets its box and confirms, or cancels.
void AnswerCheckBox(cModalDriver& driver, QList<tShown>& shown, bool confirm, bool check = true,
                    const std::function<void()>& meanwhile = {})
{
  driver.Queue([&shown, confirm, check, meanwhile](QWidget* widget) {
    auto* dialog = static_cast<cDialog*>(widget);
    auto* box = dialog->findChild<QCheckBox*>();
    shown.append({dialog->windowTitle(), LabelTexts(dialog), box && box->isChecked()});
    if (meanwhile)
      meanwhile();
    if (box)
      box->setChecked(check);
    if (confirm)
      dialog->Ok();
    else
      dialog->reject();
  });
}

// Local copies are checked in either case; the argument decides only whether keeping the local
// asset is offered as a choice.
tUpdateOptions Interactive(bool offerRetain)
{
  tUpdateOptions options;
  options.checkLocalCopies = 1;
  options.offerRetain = offerRetain ? 1 : 0;
  return options;
}

} // namespace o_librar_merge_test

using namespace o_librar_merge_test;

// ---- mapping single assets ----

TEST(AssetMapping, AnEqualFootprintIsReturnedAndNoCandidateMakesACopy)
{
  auto* local = new oLibrary;
  oPackage* mine = AddFootprint(*local, QStringLiteral("SO8"), Urn("footprint", 1, 1));
  tUndoableDrawing d(local);
  tLibraryDocument other;
  oPackage* equal = AddFootprint(*other.library, QStringLiteral("SO8"), Urn("footprint", 1, 1));
  // Neither its name nor its URN is in the local library, so there is no candidate to compare it
  // with and no reason to ask.
  oPackage* fresh = AddFootprint(*other.library, QStringLiteral("DIP8"), Urn("footprint", 2, 1), 5000);

  bool kept = false;
  d.Step([&] { EXPECT_EQ(local->MapPackage(equal, Interactive(true), &kept), mine); });
  // Counted before the second step, which does record something. An equal footprint is handed back
  // as the local object itself.
  EXPECT_EQ(d.window.GetUndoHandler().GetStepCount(), 0) << "nothing recorded";
  EXPECT_FALSE(kept);

  oPackage* copy = nullptr;
  d.Step([&] { copy = local->MapPackage(fresh, Interactive(true), &kept); });
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, fresh);
  EXPECT_EQ(copy->GetLibrary(), local);
  EXPECT_TRUE(copy->Equals(fresh));
  EXPECT_FALSE(kept);
  EXPECT_EQ(NamesOf(local->GetPackages()), (QStringList{"SO8", "DIP8"}));
  EXPECT_TRUE(d.answers.Texts().isEmpty());
}

TEST(AssetMapping, AnEditedLocalFootprintIsBackedUpOverwrittenOrKept)
{
  // With option 0 the new footprint takes the name SO8 and stands before the backup. With option 1
  // the local one is replaced, and with option 2 it stays, so the names are the same and only the
  // checks below tell these two apart.
  const struct {
    int option;
    QStringList names;  // the local library's footprints afterwards
  } rows[] = {{0, {"SO8", "SO8-BACKUP"}}, {1, {"SO8"}}, {2, {"SO8"}}};
  for (const auto& row : rows) {
    auto* local = new oLibrary;
    // Same URN id as the incoming footprint but an older version, other content and the edits
    // flag: together these make the mapping ask.
    oPackage* mine = AddFootprint(*local, QStringLiteral("SO8"), Urn("footprint", 1, 1), 2000, true);
    oDeviceSet* set = AddDeviceSet(*local, QStringLiteral("IC"), {}, {mine});
    tUndoableDrawing d(local);
    tLibraryDocument other;
    oPackage* incoming = AddFootprint(*other.library, QStringLiteral("SO8"), Urn("footprint", 1, 2), 3000);
    cModalDriver driver;
    QList<tShown> shown;
    ChooseOption(driver, shown, row.option);
    bool kept = false;
    oPackage* result = nullptr;
    d.Step([&] { result = local->MapPackage(incoming, Interactive(true), &kept); });
    ASSERT_EQ(shown.size(), 1) << row.option;
    EXPECT_EQ(shown[0].title, QStringLiteral("Update footprint"));
    EXPECT_EQ(NamesOf(local->GetPackages()), row.names) << row.option;
    ASSERT_TRUE(result) << row.option;
    oDevice* device = LibraryLists::Of<oDevice>(set->GetDevices()).first();
    // Whichever footprint the mapping returns, the device that used the old one must point to it.
    EXPECT_EQ(device->GetPackage(), result) << row.option;
    EXPECT_EQ(kept, row.option == 2) << row.option;
    if (row.option == 2) {
      EXPECT_EQ(result, mine);
      // The refused version number comes from the incoming URN, which ends in /2, and is
      // remembered on the footprint.
      EXPECT_EQ(mine->GetDeclinedVersion(), 2);
      continue;
    }
    EXPECT_TRUE(result->Equals(incoming)) << row.option;
    if (row.option == 0) {
      // The backup gives up its URN, so the new footprint is the only one that carries it.
      EXPECT_EQ(mine->GetUrn(), QString()) << "the backup";
    }
    d.Undo();
    EXPECT_EQ(NamesOf(local->GetPackages()), QStringList{"SO8"}) << row.option;
    // The undo brings back the very same footprint object, not an equal copy of it.
    EXPECT_EQ(LibraryLists::Of<oDevice>(set->GetDevices()).first()->GetPackage(), mine) << row.option;
  }
}

TEST(AssetMapping, ANew3dPackageGoesToTheDevicesOfItsFootprintThatHaveNone)
{
  // The new 3D package is handed out only if its URN id is new to the library and no other 3D
  // package there lists the footprint. Each of the last two rows breaks one of these conditions.
  const struct {
    const char* what;
    bool known;     // the library has the 3D package's URN already
    bool another;   // another 3D package of the library lists the footprint
    bool assigned;  // the device without 3D package gets the new one
  } rows[] = {
    {"new", false, false, true},
    {"known URN", true, false, false},
    {"another lists the footprint", false, true, false},
  };
  for (const auto& row : rows) {
    auto* local = new oLibrary;
    oPackage* footprint = AddFootprint(*local, QStringLiteral("SO8"), Urn("footprint", 1, 1));
    oPackage* other = AddFootprint(*local, QStringLiteral("DIP8"), Urn("footprint", 2, 1));
    // Lists DIP8 on purpose: if it listed SO8, each row would be a case of another 3D package
    // having the footprint.
    oPackage3d* body = AddPackage3d(*local, QStringLiteral("BODY"), Urn("package", 9, 1), {other});
    if (row.known)
      AddPackage3d(*local, QStringLiteral("OLD"), Urn("package", 5, 1));
    if (row.another)
      AddPackage3d(*local, QStringLiteral("ELSE"), Urn("package", 6, 1), {footprint});
    oDevice* bare = LibraryLists::Of<oDevice>(AddDeviceSet(*local, QStringLiteral("A"), {}, {footprint})->GetDevices())[0];
    oDevice* dressed =
      LibraryLists::Of<oDevice>(AddDeviceSet(*local, QStringLiteral("B"), {}, {footprint}, {body})->GetDevices())[0];
    tUndoableDrawing d(local);
    tLibraryDocument source;
    // The version is 2 while the local package OLD has 1, so the URN counts as known by its id
    // even though the versions differ.
    oPackage3d* incoming = AddPackage3d(*source.library, QStringLiteral("NEW"), Urn("package", 5, 2),
                                        {AddFootprint(*source.library, QStringLiteral("SO8"), Urn("footprint", 1, 1))});
    oPackage3d* result = nullptr;
    d.Step([&] { result = local->MapPackage3d(incoming, 1, 1, nullptr); });
    ASSERT_TRUE(result) << row.what;
    EXPECT_EQ(result->Parent(), local);
    // The list holds the local SO8, not the footprint of the source library, because the equal
    // footprint was mapped first.
    EXPECT_EQ(result->GetPackages(), QList<oPackage*>{footprint}) << row.what;
    EXPECT_EQ(bare->GetPackages3d(), row.assigned ? QList<oPackage3d*>{result} : QList<oPackage3d*>{}) << row.what;
    const QList<oPackage3d*> dressedBodies{body};
    // A device that already has a 3D package keeps it in each row.
    EXPECT_EQ(dressed->GetPackages3d(), dressedBodies) << row.what;
    EXPECT_TRUE(d.answers.Texts().isEmpty()) << row.what;
    d.Undo();
    EXPECT_TRUE(bare->GetPackages3d().isEmpty()) << row.what;
  }
}

TEST(AssetMapping, ACancelAfterTheFootprintMappersWereMadeFailsThe3dPackage)
{
  // The second footprint's question comes after the first footprint's mapper exists:
  // cancelling it must fail the copy, keeping the local footprint must not.
  for (int second : {-1, 2}) {
    auto* local = new oLibrary;
    oPackage* a = AddFootprint(*local, QStringLiteral("A"), Urn("footprint", 1, 1), 2000, true);
    oPackage* b = AddFootprint(*local, QStringLiteral("B"), Urn("footprint", 2, 1), 2000, true);
    tUndoableDrawing d(local);
    tLibraryDocument source;
    oPackage3d* incoming =
      AddPackage3d(*source.library, QStringLiteral("BODY"), Urn("package", 5, 1),
                   {AddFootprint(*source.library, QStringLiteral("A"), Urn("footprint", 1, 2), 3000),
                    AddFootprint(*source.library, QStringLiteral("B"), Urn("footprint", 2, 2), 3000)});
    cModalDriver driver;
    QList<tShown> shown;
    // Footprint A is overwritten in both rounds; only the answer for B varies.
    ChooseOption(driver, shown, 1);
    ChooseOption(driver, shown, second);
    bool kept = false;
    oPackage3d* result = nullptr;
    d.Step([&] { result = local->MapPackage3d(incoming, 1, 1, &kept); });
    EXPECT_EQ(shown.size(), 2) << second;
    EXPECT_TRUE(d.answers.Contains(QStringLiteral("This will also update the following footprint(s):\n\nA\nB\n")));
    // Stays false even when B is kept: it speaks of the 3D package, not of the footprints below
    // it.
    EXPECT_FALSE(kept);
    if (second < 0) {
      EXPECT_EQ(result, nullptr);
      EXPECT_TRUE(local->GetPackages3d().isEmpty());
      // A had already been answered with overwrite when B was cancelled. Finding the same two
      // objects shows that nothing is replaced until all the questions are settled.
      EXPECT_EQ(local->GetPackages(), (QList<oPackage*>{a, b})) << "no footprint replaced";
      continue;
    }
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetPackages().size(), 2);
    EXPECT_NE(result->GetPackages()[0], a) << "A was updated";
    EXPECT_EQ(result->GetPackages()[1], b) << "B was kept";
    // Keeping B is remembered as a refusal of version 2, as when a footprint is mapped on its own.
    EXPECT_EQ(b->GetDeclinedVersion(), 2);
  }
}

TEST(AssetMapping, ChangeLibraryRefChangesANameDifferingInCaseOnly)
{
  auto* library = new oLibrary;
  // Set before the library goes into the undoable drawing, so the starting value is not part of
  // the undo history.
  library->SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString()));
  tUndoableDrawing d(library);
  d.Step([&] { library->ChangeLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString())); });
  EXPECT_EQ(d.window.GetUndoHandler().GetStepCount(), 0);
  // An equal reference records nothing, but the comparison is case sensitive: going from rcl to
  // RCL is a change with an undo step.
  d.Step([&] { library->ChangeLibraryRef(cLibraryRef(QStringLiteral("RCL"), QString())); });
  EXPECT_EQ(library->GetLibraryRef().GetName(), QStringLiteral("RCL"));
  d.Undo();
  EXPECT_EQ(library->GetLibraryRef().GetName(), QStringLiteral("rcl"));
}

// ---- merging ----

namespace o_librar_merge_test {

// The three versions of a merge, each starting with the same symbol, footprint and
// device set.
struct tMerge {
  // The members below are initialised before this body runs, so the three libraries exist by now.
  // Symbol S and footprint P are equal in all of them and give the merge nothing to do, which lets
  // each test add just the assets it is about.
  tMerge()
  {
    for (oLibrary* library : {local, base.library, latest.library}) {
      Symbol(*library, QStringLiteral("S"), Urn("symbol", 1, 1));
      AddFootprint(*library, QStringLiteral("P"), Urn("footprint", 2, 1));
    }
  }
  // Call it once the libraries are filled and before Run, which uses the drawing made here. What
  // was added earlier is then the starting state and not an undo step.
  void Finish() { d = std::make_unique<tUndoableDrawing>(local); }
  // The merge runs as a single step, so one undo takes all of it back.
  bool Run()
  {
    bool merged = false;
    d->Step([&] { merged = local->Merge(base.library, latest.library); });
    return merged;
  }

  oLibrary* local = new oLibrary;
  tLibraryDocument base;
  tLibraryDocument latest;
  std::unique_ptr<tUndoableDrawing> d;
};

} // namespace o_librar_merge_test

TEST(LibraryMerge, NothingChangedMapsAndAsksNothing)
{
  tMerge m;
  for (oLibrary* library : {m.local, m.base.library, m.latest.library})
    DeviceSet(*library, QStringLiteral("D"), Urn("component", 3, 1));
  m.Finish();
  // Keeps the object pointers, so the comparison after the merge would also notice a symbol
  // replaced by an equal copy.
  const QList<oSymbol*> symbols = m.local->GetSymbols();
  cModalDriver driver;
  EXPECT_TRUE(m.Run());
  EXPECT_EQ(m.local->GetSymbols(), symbols);
  EXPECT_EQ(NamesOf(m.local->GetDeviceSets()), QStringList{"D"});
  EXPECT_EQ(m.d->window.GetUndoHandler().GetStepCount(), 0);
  EXPECT_TRUE(m.d->answers.Texts().isEmpty());
  // The driver has no answers queued; it is there to show that no dialog was opened.
  EXPECT_EQ(driver.Handled(), 0);
}

TEST(LibraryMerge, ASymbolDeletedLocallyComesBackOnlyWhenChangedRemotelyAndWanted)
{
  // A symbol that is in the base but not in the local library was deleted locally. If the latest
  // version still has it unchanged, the deletion stands without a question. If it has moved on to
  // version 2, the user decides.
  const struct {
    int latestVersion;
    int answer;  // 0: no question expected
    bool back;
  } rows[] = {{1, 0, false}, {2, mbYes, true}, {2, mbNo, false}};
  for (const auto& row : rows) {
    tMerge m;
    Symbol(*m.base.library, QStringLiteral("T"), Urn("symbol", 4, 1));
    // The wire length follows the version, 1000 or 2000, so a new version also has new content.
    Symbol(*m.latest.library, QStringLiteral("T"), Urn("symbol", 4, row.latestVersion), 1000 * row.latestVersion);
    m.Finish();
    if (row.answer)
      m.d->answers.Answer(row.answer);
    EXPECT_TRUE(m.Run());
    EXPECT_EQ(NamesOf(m.local->GetSymbols()), (row.back ? QStringList{"S", "T"} : QStringList{"S"})) << row.answer;
    if (!row.answer) {
      EXPECT_TRUE(m.d->answers.Texts().isEmpty());
      // The merge works on the library passed as the latest version and takes the symbol out of
      // it, so a caller can't expect that document to stay as it was.
      EXPECT_EQ(NamesOf(m.latest.library->GetSymbols()), QStringList{"S"}) << "dropped from the latest version";
      continue;
    }
    EXPECT_EQ(m.d->answers.Texts(),
              QStringList{QStringLiteral("The symbol T (%1) was removed from the local version of the library, but "
                                         "the device has been modified in the remote version of the library. Would "
                                         "you like to continue the update and add the remote version of the symbol?")
                            .arg(Urn("symbol", 4, 1))});
  }
}

TEST(LibraryMerge, A3dPackageDeletedLocallyComesBackOnlyAtANewVersion)
{
  for (int version : {1, 2}) {
    tMerge m;
    AddPackage3d(*m.base.library, QStringLiteral("BODY"), Urn("package", 5, 1));
    AddPackage3d(*m.latest.library, QStringLiteral("BODY"), Urn("package", 5, version));
    m.Finish();
    EXPECT_TRUE(m.Run());
    // The version alone decides here: the 3D package returns at version 2 without the question a
    // symbol would raise.
    EXPECT_EQ(m.local->GetPackages3d().size(), version == 2 ? 1 : 0) << version;
    EXPECT_TRUE(m.d->answers.Texts().isEmpty());
  }
}

TEST(LibraryMerge, ConflictsAreCountedPerKind)
{
  tMerge m;
  for (int id : {11, 12, 13}) {
    const QString name = QStringLiteral("C%1").arg(id);
    // C11 is unchanged locally and updates silently; C12 and C13 carry local edits.
    Symbol(*m.local, name, Urn("symbol", id, 1), id == 11 ? 1000 : 2000, id != 11);
    Symbol(*m.base.library, name, Urn("symbol", id, 1));
    Symbol(*m.latest.library, name, Urn("symbol", id, 2), 3000);
  }
  AddFootprint(*m.local, QStringLiteral("F"), Urn("footprint", 21, 1), 2000, true);
  AddFootprint(*m.base.library, QStringLiteral("F"), Urn("footprint", 21, 1));
  AddFootprint(*m.latest.library, QStringLiteral("F"), Urn("footprint", 21, 2), 3000);
  m.Finish();
  cModalDriver driver;
  QList<tShown> shown;
  // Two symbols and one footprint are in conflict, each answered with overwrite. C11 must not use
  // up an answer.
  for (int i = 0; i < 3; ++i)
    ChooseOption(driver, shown, 1);
  EXPECT_TRUE(m.Run());
  QStringList titles;
  for (const tShown& dialog : shown)
    titles << dialog.title;
  // The total counts conflicts and not updates, so it is 2 for the symbols although three are
  // updated, and the footprints start again at 1. The order of the titles also shows that symbols
  // are handled before footprints.
  EXPECT_EQ(titles, (QStringList{"Update symbol (1 of 2)", "Update symbol (2 of 2)", "Update footprint (1 of 1)"}));
  EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Your local library contains a symbol C12 with local edits.")))
    << qPrintable(shown[0].text);
  for (const oSymbol* symbol : m.local->GetSymbols()) {
    if (symbol->GetName() == QStringLiteral("S"))
      continue;
    // The number in the name is the URN id: C12 must now carry id 12 at version 2.
    EXPECT_EQ(symbol->GetUrn(), Urn("symbol", symbol->GetName().mid(1).toInt(), 2)) << qPrintable(symbol->GetName());
  }
  EXPECT_EQ(m.local->FindPackage(QStringLiteral("F"))->GetUrn(), Urn("footprint", 21, 2));
}

TEST(LibraryMerge, AFailedDeviceSetUpdatePutsTheCandidatesFlagsBack)
{
  tMerge m;
  // The name match carries no URN: the merge clears its flag before the update.
  oDeviceSet* byName = DeviceSet(*m.local, QStringLiteral("D"), QString(), QString(), true);
  // The incoming set matches this one by URN and the other by name, so both are up for replacement
  // and both carry edits.
  oDeviceSet* byUrn = DeviceSet(*m.local, QStringLiteral("OTHER"), Urn("component", 3, 1), QStringLiteral("mine"), true);
  DeviceSet(*m.base.library, QStringLiteral("D"), Urn("component", 3, 1));
  DeviceSet(*m.latest.library, QStringLiteral("D"), Urn("component", 3, 2), QStringLiteral("new"));
  m.Finish();
  cModalDriver driver;
  QList<tShown> shown;
  // Starts as true so that the check below fails if the callback never runs.
  bool flagDuringUpdate = true;
  // Cancels the dialog, and reads the flag while it is open, after the merge has cleared it and
  // before the failure puts it back.
  AnswerCheckBox(driver, shown, false, true, [&] { flagDuringUpdate = byName->IsLocallyModified(); });
  EXPECT_FALSE(m.Run());
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].title, QStringLiteral("Update Device"));
  EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Two devices will be replaced:\n"))) << qPrintable(shown[0].text);
  EXPECT_FALSE(flagDuringUpdate);
  EXPECT_TRUE(byName->IsLocallyModified());
  EXPECT_TRUE(byUrn->IsLocallyModified());
  // A cancelled update leaves both sets in place and in order.
  EXPECT_EQ(NamesOf(m.local->GetDeviceSets()), (QStringList{"D", "OTHER"}));
}

TEST(LibraryMerge, OneUndoGivesBackTheLibraryAsWritten)
{
  // The local set made the same change as the latest version, so the merge clears its
  // edits flag before the update; the undo must bring the flag back with the set.
  const struct {
    int localVersion;
    bool asked;  // a newer local version asks, and the set is backed up
    QStringList names;
  } rows[] = {
    {1, false, {"D"}},
    {3, true, {"D-BACKUP", "D"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.localVersion);
    tMerge m;
    DeviceSet(*m.local, QStringLiteral("D"), Urn("component", 3, row.localVersion), QStringLiteral("new"), true);
    DeviceSet(*m.base.library, QStringLiteral("D"), Urn("component", 3, 1));
    DeviceSet(*m.latest.library, QStringLiteral("D"), Urn("component", 3, 2), QStringLiteral("new"));
    m.Finish();
    const QString before = m.d->drawing.WriteString();
    // Makes sure the flag is in the text to begin with; without it, the comparison after the undo
    // could not notice a lost flag.
    ASSERT_TRUE(before.contains(QLatin1String("locally_modified=\"yes\""))) << before.toStdString();
    cModalDriver driver;
    QList<tShown> shown;
    if (row.asked)
      AnswerCheckBox(driver, shown, true);
    EXPECT_TRUE(m.Run());
    EXPECT_EQ(shown.size(), row.asked ? 1 : 0);
    EXPECT_TRUE(m.d->answers.Texts().isEmpty());
    EXPECT_EQ(NamesOf(m.local->GetDeviceSets()), row.names);
    EXPECT_EQ(m.local->FindDeviceSet(QStringLiteral("D"))->GetUrn(), Urn("component", 3, 2));
    const QString merged = m.d->drawing.WriteString();
    m.d->Undo();
    // The whole drawing is compared as text, so names, URNs, order and flags are all covered at
    // once; the redo is checked in the same way.
    EXPECT_EQ(m.d->drawing.WriteString().toStdString(), before.toStdString());
    m.d->Redo();
    EXPECT_EQ(m.d->drawing.WriteString().toStdString(), merged.toStdString());
  }
}

TEST(LibraryMerge, AFailedSymbolMappingEndsTheMergeBeforeTheDeviceSets)
{
  tMerge m;
  Symbol(*m.local, QStringLiteral("C"), Urn("symbol", 7, 1), 2000, true);
  Symbol(*m.base.library, QStringLiteral("C"), Urn("symbol", 7, 1));
  Symbol(*m.latest.library, QStringLiteral("C"), Urn("symbol", 7, 2), 3000);
  // A name match without URN is the case where the merge clears the flag before a device set
  // update. Finding the flag still set and only one dialog shown means that the device sets were
  // not reached.
  oDeviceSet* set = DeviceSet(*m.local, QStringLiteral("D"), QString(), QString(), true);
  DeviceSet(*m.base.library, QStringLiteral("D"), Urn("component", 3, 1));
  DeviceSet(*m.latest.library, QStringLiteral("D"), Urn("component", 3, 2), QStringLiteral("new"));
  m.Finish();
  cModalDriver driver;
  QList<tShown> shown;
  ChooseOption(driver, shown, -1);
  EXPECT_FALSE(m.Run());
  EXPECT_EQ(shown.size(), 1);
  EXPECT_TRUE(set->IsLocallyModified());
  EXPECT_EQ(m.local->FindSymbol(QStringLiteral("C"))->GetUrn(), Urn("symbol", 7, 1));
}

TEST(LibraryMerge, ADeviceSetRemovedInTheLatestVersionGoesUnlessItsEditsAreKept)
{
  // The set is in the base and missing from the latest library, so it was removed there. Without
  // local edits it goes silently; with edits, yes keeps it and no lets it go.
  const struct {
    bool edited;
    int answer;  // 0: no question expected
    bool stays;
  } rows[] = {{false, 0, false}, {true, mbYes, true}, {true, mbNo, false}};
  for (const auto& row : rows) {
    tMerge m;
    DeviceSet(*m.local, QStringLiteral("D"), Urn("component", 3, 1), QString(), row.edited);
    DeviceSet(*m.base.library, QStringLiteral("D"), Urn("component", 3, 1));
    m.Finish();
    if (row.answer)
      m.d->answers.Answer(row.answer);
    EXPECT_TRUE(m.Run());
    EXPECT_EQ(m.local->GetDeviceSets().size(), row.stays ? 1 : 0) << row.answer;
    EXPECT_EQ(m.d->answers.Texts().size(), row.answer ? 1 : 0);
  }
}

// ---- updating a device set ----

TEST(DeviceSetUpdate, LocalEditsAreAskedAboutAndBackedUp)
{
  // A backup takes the first free name: D-BACKUP, or D-BACKUP2 if that one exists. Cancelling
  // gives back null and leaves both the set and the undo history alone.
  const struct {
    bool confirm;
    bool backupTaken;  // a set named D-BACKUP is there already
    QStringList names;
  } rows[] = {
    {true, false, {"D-BACKUP", "D"}},
    {true, true, {"D-BACKUP", "D-BACKUP2", "D"}},
    {false, false, {"D"}},
  };
  for (const auto& row : rows) {
    auto* local = new oLibrary;
    if (row.backupTaken)
      DeviceSet(*local, QStringLiteral("D-BACKUP"), QString());
    oDeviceSet* mine = DeviceSet(*local, QStringLiteral("D"), Urn("component", 3, 1), QStringLiteral("mine"), true);
    tUndoableDrawing d(local);
    tLibraryDocument source;
    oDeviceSet* incoming = DeviceSet(*source.library, QStringLiteral("D"), Urn("component", 3, 2));
    cModalDriver driver;
    QList<tShown> shown;
    AnswerCheckBox(driver, shown, row.confirm);
    oDeviceSet* result = nullptr;
    d.Step([&] { result = local->UpdateDeviceSet(incoming); });
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("Update Device"));
    // The version in the text is the last number of the incoming URN.
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Updating to device D (Version 2).\n\n"))) << qPrintable(shown[0].text);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Your local library contains a device with local edits.")));
    // The backup box is ticked when the dialog opens, so keeping a copy is what the user gets by
    // just confirming.
    EXPECT_TRUE(shown[0].checked);
    EXPECT_EQ(NamesOf(local->GetDeviceSets()), row.names) << row.confirm;
    if (!row.confirm) {
      EXPECT_EQ(result, nullptr);
      EXPECT_EQ(mine->GetUrn(), Urn("component", 3, 1));
      EXPECT_EQ(d.window.GetUndoHandler().GetStepCount(), 0);
      continue;
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetUrn(), Urn("component", 3, 2));
    // The old set is the last but one of the expected names, with the new set behind it. It is the
    // same object, renamed and without its URN.
    EXPECT_EQ(mine->GetName(), row.names[row.names.size() - 2]);
    EXPECT_EQ(mine->GetUrn(), QString());
  }
}

TEST(DeviceSetUpdate, ANameMatchAndAUrnMatchAreBothReplaced)
{
  auto* local = new oLibrary;
  // Matches by name only, as its URN has id 9; the set below matches only by id 3. Neither has
  // local edits, so it is the double replacement that makes the dialog appear.
  DeviceSet(*local, QStringLiteral("D"), Urn("component", 9, 1));
  DeviceSet(*local, QStringLiteral("OLD"), Urn("component", 3, 1));
  tUndoableDrawing d(local);
  tLibraryDocument source;
  oDeviceSet* incoming = DeviceSet(*source.library, QStringLiteral("D"), Urn("component", 3, 2));
  cModalDriver driver;
  QList<tShown> shown;
  // Confirms with the box cleared, so no backup may be left behind.
  AnswerCheckBox(driver, shown, true, false);
  oDeviceSet* result = nullptr;
  d.Step([&] { result = local->UpdateDeviceSet(incoming); });
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Two devices will be replaced:\n'D' (same name as the new device)\n"
                                                    "'OLD' (same URN, urn:adsk.eagle:component:3, as the new device)\n")))
    << qPrintable(shown[0].text);
  ASSERT_TRUE(result);
  EXPECT_EQ(local->GetDeviceSets(), QList<oDeviceSet*>{result}) << "both removed without backup";
}

TEST(DeviceSetUpdate, WithoutConflictsTheSetIsReplacedSilently)
{
  auto* local = new oLibrary;
  DeviceSet(*local, QStringLiteral("D"), Urn("component", 3, 1));
  tUndoableDrawing d(local);
  tLibraryDocument source;
  oDeviceSet* incoming = DeviceSet(*source.library, QStringLiteral("D"), Urn("component", 3, 2));
  cModalDriver driver;
  oDeviceSet* result = nullptr;
  // The entry point for assets in general leads to the same device set update; the cast is valid
  // because a device set went in.
  d.Step([&] { result = static_cast<oDeviceSet*>(local->UpdateAsset(incoming, true)); });
  ASSERT_TRUE(result);
  EXPECT_EQ(local->GetDeviceSets(), QList<oDeviceSet*>{result});
  EXPECT_EQ(driver.Handled(), 0);
  EXPECT_TRUE(d.answers.Texts().isEmpty());
  d.Undo();
  EXPECT_EQ(local->GetDeviceSets().size(), 1);
  EXPECT_EQ(local->GetDeviceSets()[0]->GetUrn(), Urn("component", 3, 1));
}

TEST(DeviceSetUpdate, ADeclinedFootprintStaysAndTheNewSetUsesIt)
{
  auto* local = new oLibrary;
  oPackage* mine = AddFootprint(*local, QStringLiteral("P"), Urn("footprint", 2, 1), 2000, true);
  // Version 2 was refused earlier, and the incoming footprint is exactly that version. The refusal
  // holds without a new question; the user only gets a message that names the footprint.
  mine->SetDeclinedVersion(2);
  DeviceSet(*local, QStringLiteral("D"), Urn("component", 3, 1));
  tUndoableDrawing d(local);
  tLibraryDocument source;
  oPackage* theirs = AddFootprint(*source.library, QStringLiteral("P"), Urn("footprint", 2, 2), 3000);
  oDeviceSet* incoming = AddDeviceSet(*source.library, QStringLiteral("D"), {}, {theirs});
  incoming->SetUrn(Urn("component", 3, 2));
  oDeviceSet* result = nullptr;
  d.Step([&] { result = local->UpdateDeviceSet(incoming); });
  ASSERT_TRUE(result);
  ASSERT_EQ(d.answers.Texts().size(), 1);
  EXPECT_TRUE(d.answers.Texts()[0].contains(
    QStringLiteral("(to which updates were rejected):\n\nFootprints\nP\n")))
    << qPrintable(d.answers.Texts()[0]);
  EXPECT_EQ(local->GetPackages(), QList<oPackage*>{mine});
  // The device copied from the source library has to point to the local footprint and not to the
  // one it came with, which belongs to another document.
  EXPECT_EQ(LibraryLists::Of<oDevice>(result->GetDevices())[0]->GetPackage(), mine);
}
