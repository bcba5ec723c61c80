/*
 * Checks how a 3D package compares, copies, duplicates and undoes its changes, in small libraries
 * built with the helpers of LibraryObjects. Tests that need undo or a board give their root object
 * to a tUndoableDrawing and make changes inside d.Step, so that one d.Undo covers them together.
 * The others use a library on the stack or a lone oPackage3d. Package pointers matter throughout:
 * a copy into a board refers to that board's packages, while a duplicate still refers to the
 * source's own.
 */
#include "model/o_package3d.h"

#include "library_objects.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "filelocation.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

using namespace LibraryObjects;
using TestObjects::tUndoableDrawing;

TEST(Package3d, EqualityIgnoresTheOrderOfItsPackages)
{
  oLibrary library;
  oPackage* a = AddPackage(library, QStringLiteral("A"));
  oPackage* b = AddPackage(library, QStringLiteral("B"));
  oPackage* c = AddPackage(library, QStringLiteral("C"));
  // Name, URN and packages are the same and only the list order is swapped, so nothing but that
  // order could make the two differ.
  oPackage3d* first = AddPackage3d(library, QStringLiteral("X"), QStringLiteral("urn:x:p3d:1/1"), {a, b});
  oPackage3d* second = AddPackage3d(library, QStringLiteral("X"), QStringLiteral("urn:x:p3d:1/1"), {b, a});
  EXPECT_TRUE(first->Equals(second));
  // Still two packages, one of them shared: a comparison of counts, or of one common entry, would
  // wrongly call {a, b} and {b, c} equal.
  second->SetPackages({b, c});
  EXPECT_FALSE(first->Equals(second));
  // The packages match again before the type changes, which leaves the type as the only reason for
  // the second refusal.
  second->SetPackages({a, b});
  second->SetType(QStringLiteral("model"));
  EXPECT_FALSE(first->Equals(second));
}

TEST(Package3d, CopiesIntoABoardBringTheirPackagesOrReuseEqualOnes)
{
  oLibrary source;
  // The embedded library is named after this file: /libs/bodies.lbr is found in the board as
  // "bodies".
  source.SetFileLocation(cFileLocation(QStringLiteral("/libs/bodies.lbr")));
  oPackage* package = AddPackage(source, QStringLiteral("SOT"));
  AddSmd(*package, QStringLiteral("1"), 0, 0);
  oPackage3d* body = AddPackage3d(source, QStringLiteral("BODY"), QStringLiteral("urn:x:p3d:1/4"), {package});
  auto* board = new oBoard;
  tUndoableDrawing d(board);
  oPackage3d* copy = nullptr;
  d.Step([&] { copy = body->CopyIntoDrawing(board, nullptr); });
  ASSERT_TRUE(copy);
  oLibrary* embedded = board->FindLibrary(cLibraryRef(QStringLiteral("bodies"), QString()));
  ASSERT_TRUE(embedded);
  EXPECT_EQ(copy->Parent(), embedded);
  // The list must point into the embedded library; a pointer left to the source would tie the
  // board to a package outside it.
  EXPECT_EQ(copy->GetPackages(), QList<oPackage*>{embedded->FindPackage(QStringLiteral("SOT"))});
  EXPECT_NE(copy->GetPackages().first(), package);
  // A second copy finds the equal 3D package already embedded and returns it, so the package count
  // below stays at 1.
  EXPECT_EQ(body->CopyIntoDrawing(board, nullptr), copy) << "an equal one of that URN";
  EXPECT_EQ(embedded->GetPackages().size(), 1);
}

TEST(Package3d, InspectOnlyMarksAndTheP3dParameter)
{
  // Read-only only where the folder is known and the user neither owns it nor belongs
  // to it; without folder data the flags say nothing.
  struct tCase {
    // The expected value is present && !owner && !member, so {true, false, false} is the single
    // row that gives true.
    bool present, owner, member;
    bool readOnly;
  } const cases[] = {
    {false, false, false, false}, {false, true, false, false}, {false, false, true, false},
    {true, false, false, true},   {true, true, false, false},  {true, false, true, false},
    {true, true, true, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.present << c.owner << c.member);
    oPackage3d body;
    EXPECT_FALSE(body.IsInspectOnly()) << "a new one";
    oPackage3d::tManagedFolder folder;
    folder.id = 7;
    folder.present = c.present;
    folder.userIsOwner = c.owner;
    folder.userIsMember = c.member;
    body.SetManagedFolder(folder);
    EXPECT_EQ(body.IsInspectOnly(), c.readOnly);
  }
  QString name;
  EXPECT_TRUE(ParsePackage3dParameter(QStringLiteral("p3d=ABC"), name));
  EXPECT_EQ(name, QStringLiteral("ABC"));
  EXPECT_TRUE(ParsePackage3dParameter(QStringLiteral("P3D=x"), name));
  EXPECT_EQ(name, QStringLiteral("x"));
  // A text without "=" after the prefix is refused, and the caller's string must survive that,
  // hence a value set beforehand. The accepted calls above show that the prefix matches in either
  // case.
  name = QStringLiteral("kept");
  EXPECT_FALSE(ParsePackage3dParameter(QStringLiteral("P3DABC"), name));
  EXPECT_EQ(name, QStringLiteral("kept"));
}

TEST(Package3d, MarksCarryTheLibraryAndThePackages)
{
  oLibrary library;
  oPackage* package = AddPackage(library, QStringLiteral("SOT"));
  AddSmd(*package, QStringLiteral("1"), 0, 0);
  oPackage3d* body = AddPackage3d(library, QStringLiteral("BODY"), QStringLiteral("urn:x:p3d:1/1"), {package});
  // Nothing is selected beforehand: the call itself marks the body, tells the library that it
  // contains something selected and goes on to the contacts of the listed packages.
  body->PropagateMarks();
  EXPECT_EQ(body->GetFlags() & ofSelected, uint32_t(ofSelected));
  EXPECT_TRUE(library.HasFlags(ofContainsSelected));
  EXPECT_EQ(package->FindContact(QStringLiteral("1"))->GetFlags() & ofSelected, uint32_t(ofSelected));
}

TEST(Package3d, NamesDescriptionsAndUrnsChangeWithUndo)
{
  auto* library = new oLibrary;
  tUndoableDrawing d(library);
  oPackage3d* body = AddPackage3d(*library, QStringLiteral("BODY"), QStringLiteral("urn:x:p3d:1/1"));
  // The three changes share one step, so the single Undo below has to bring back name, URN and
  // description together.
  d.Step([&] {
    body->ChangeName(QStringLiteral("CASE"));
    body->ChangeUrn(QStringLiteral("urn:x:p3d:1@1/1"));
    body->ChangeDescription(QStringLiteral("A case"));
  });
  EXPECT_EQ(body->GetName(), QStringLiteral("CASE"));
  d.Undo();
  EXPECT_EQ(body->GetName(), QStringLiteral("BODY"));
  EXPECT_EQ(body->GetUrn(), QStringLiteral("urn:x:p3d:1/1"));
  EXPECT_EQ(body->GetDescription(), QString());
}

TEST(Package3d, ANewOneHasNoVersionsNoPackagesAndNoEdits)
{
  oPackage3d body;
  EXPECT_EQ(body.GetTypeName(), QStringLiteral("Package3d"));
  EXPECT_EQ(body.GetLibraryVersion(), -1) << "no library to take it from";
  EXPECT_EQ(body.GetLatestVersion(), -1);
  EXPECT_EQ(body.GetHandledVersion(), -1);
  EXPECT_TRUE(body.GetPackages().isEmpty());
  EXPECT_FALSE(body.IsLocallyModified());
  EXPECT_FALSE(body.IsUpdateAvailable());
  EXPECT_FALSE(body.GetManagedFolder().present);
}

TEST(Package3d, ADuplicateSharesThePackagesAndKeepsEveryField)
{
  oLibrary library;
  oPackage* a = AddPackage(library, QStringLiteral("A"));
  oPackage* b = AddPackage(library, QStringLiteral("B"));
  oPackage3d* body = AddPackage3d(library, QStringLiteral("BODY"), QStringLiteral("urn:x:p3d:1/4"), {a, b});
  body->SetType(QStringLiteral("model"));
  body->SetDescription(QStringLiteral("<b>case</b>"));
  body->SetLocallyModified(true);
  body->SetHasInstances(true);
  body->SetUpdateAvailable(true);
  // Three different numbers, 6, 5 and 3, so that a duplicate which mixed up two version fields
  // would fail below.
  body->SetLatestVersion(6);
  body->SetHandledVersion(5);
  body->SetLibraryVersion(3);
  oPackage3d::tManagedFolder folder;
  folder.id = 9;
  folder.userIsMember = true;
  folder.present = true;
  body->SetManagedFolder(folder);

  // The duplicate belongs to no library, so the caller has to delete it; the unique_ptr does that
  // here.
  std::unique_ptr<oAny> copy(body->Duplicate());
  const oPackage3d* twin = copy->ToPackage3d();
  ASSERT_TRUE(twin);
  EXPECT_NE(twin, body);
  EXPECT_EQ(twin->GetPackages(), (QList<oPackage*>{a, b})) << "the same pointers, not copies";
  EXPECT_EQ(twin->GetUrn(), body->GetUrn());
  EXPECT_EQ(twin->GetType(), QStringLiteral("model"));
  EXPECT_EQ(twin->GetDescription(), QStringLiteral("<b>case</b>"));
  EXPECT_TRUE(twin->IsLocallyModified());
  EXPECT_TRUE(twin->HasInstances());
  EXPECT_TRUE(twin->IsUpdateAvailable());
  EXPECT_EQ(twin->GetLatestVersion(), 6);
  EXPECT_EQ(twin->GetHandledVersion(), 5);
  EXPECT_EQ(twin->GetLibraryVersion(), 3);
  EXPECT_EQ(twin->GetManagedFolder().id, 9);
  EXPECT_TRUE(twin->GetManagedFolder().userIsMember);
  EXPECT_TRUE(twin->Equals(body));
  EXPECT_EQ(library.GetPackages3d().size(), 1) << "the library does not take the duplicate";
}

TEST(Package3d, SetNameIsImmediateAndRecordsNoUndo)
{
  auto* library = new oLibrary;
  tUndoableDrawing d(library);
  oPackage3d* body = AddPackage3d(*library, QStringLiteral("BODY"), QStringLiteral("urn:x:p3d:1/1"));
  // Unlike ChangeName, SetName bypasses the undo record even inside a step. The step is therefore
  // not counted, and the Undo below has nothing to take back.
  d.Step([&] { body->SetName(QStringLiteral("CASE")); });
  EXPECT_EQ(body->GetName(), QStringLiteral("CASE"));
  EXPECT_EQ(d.window.GetUndoHandler().GetStepCount(), 0);
  d.Undo();
  EXPECT_EQ(body->GetName(), QStringLiteral("CASE"));
}

TEST(Package3d, ItsOwnLibraryVersionWinsOverTheOwnersOne)
{
  // With own at -1 the version falls back to the library's 7 and ownEdits is ignored, as that flag
  // counts only together with a version of its own. With own at 5 both answers come from the 3D
  // package.
  struct tCase {
    int own;
    bool ownEdits;
    int version;
    bool edits;
  } const cases[] = {{-1, true, 7, false}, {5, true, 5, true}, {5, false, 5, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.own);
    oLibrary library;
    library.SetFileLocation(cFileLocation(QStringLiteral("urn:velm.kelvo:library:4/7"), 7, 0, QStringLiteral("parts")));
    oPackage3d* body = AddPackage3d(library, QStringLiteral("BODY"), QStringLiteral("urn:x:p3d:1/1"));
    body->SetLibraryVersion(c.own);
    body->SetLibraryLocallyModified(c.ownEdits);
    EXPECT_EQ(body->GetLibraryVersion(), c.version);
    EXPECT_EQ(body->IsLibraryLocallyModified(), c.edits);
  }
}
