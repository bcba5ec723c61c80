#include "model/o_package3d.h"

#include "library_objects.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QString>

using namespace LibraryObjects;
using TestObjects::tUndoableDrawing;

TEST(Package3d, EqualityIgnoresTheOrderOfItsPackages)
{
  oLibrary library;
  oPackage* a = AddPackage(library, QStringLiteral("A"));
  oPackage* b = AddPackage(library, QStringLiteral("B"));
  oPackage* c = AddPackage(library, QStringLiteral("C"));
  oPackage3d* first = AddPackage3d(library, QStringLiteral("X"), QStringLiteral("urn:x:p3d:1/1"), {a, b});
  oPackage3d* second = AddPackage3d(library, QStringLiteral("X"), QStringLiteral("urn:x:p3d:1/1"), {b, a});
  EXPECT_TRUE(first->Equals(second));
  second->SetPackages({b, c});
  EXPECT_FALSE(first->Equals(second));
  second->SetPackages({a, b});
  second->SetType(QStringLiteral("model"));
  EXPECT_FALSE(first->Equals(second));
}

TEST(Package3d, CopiesIntoABoardBringTheirPackagesOrReuseEqualOnes)
{
  oLibrary source;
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
  EXPECT_EQ(copy->GetPackages(), QList<oPackage*>{embedded->FindPackage(QStringLiteral("SOT"))});
  EXPECT_NE(copy->GetPackages().first(), package);
  EXPECT_EQ(body->CopyIntoDrawing(board, nullptr), copy) << "an equal one of that URN";
  EXPECT_EQ(embedded->GetPackages().size(), 1);
}

TEST(Package3d, InspectOnlyMarksAndTheP3dParameter)
{
  oPackage3d body;
  EXPECT_FALSE(body.IsInspectOnly());
  body.viewFlags[2] = true;
  EXPECT_TRUE(body.IsInspectOnly());
  body.viewFlags[0] = true;
  EXPECT_FALSE(body.IsInspectOnly());
  QString name;
  EXPECT_TRUE(ParsePackage3dParameter(QStringLiteral("p3d=ABC"), name));
  EXPECT_EQ(name, QStringLiteral("ABC"));
  EXPECT_TRUE(ParsePackage3dParameter(QStringLiteral("P3D=x"), name));
  EXPECT_EQ(name, QStringLiteral("x"));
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
