/*
 * Checks what library assets remember about their origin: the URN with its version and edit mark,
 * the version of the library they came from, and what copying does to both. Each test builds
 * symbols or packages in small libraries, changes them and reads the state back through the
 * getters. Where undo matters, or where an edit should set the mark, the library sits in a drawing
 * and the edit runs as a step of it. A version of -1 stands for none throughout.
 */
#include "model/o_libraryasset.h"

#include "library_objects.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

using namespace LibraryObjects;
using TestObjects::tUndoableDrawing;

TEST(LibraryAsset, UrnVersionsAndTheEditsMark)
{
  struct Case {
    const char* urn;
    const char* stored;
    bool marked;
    int version;
  };
  // A trailing plus is cut from the stored URN and becomes the mark. The version is the number
  // after the slash, read up to the first character that is no digit: "1/12b" gives 12. Without a
  // digit there, or without a slash, it is -1.
  const Case cases[] = {
    {"urn:velm.kelvo:symbol:1/3+", "urn:velm.kelvo:symbol:1/3", true, 3},
    {"urn:velm.kelvo:symbol:1/3", "urn:velm.kelvo:symbol:1/3", false, 3},
    {"urn:velm.kelvo:symbol:1/12b", "urn:velm.kelvo:symbol:1/12b", false, 12},
    {"urn:velm.kelvo:symbol:1/", "urn:velm.kelvo:symbol:1/", false, -1},
    {"urn:velm.kelvo:symbol:1/x", "urn:velm.kelvo:symbol:1/x", false, -1},
    {"urn:velm.kelvo:symbol:1", "urn:velm.kelvo:symbol:1", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.urn);
    oSymbol symbol;
    symbol.SetUrn(QLatin1String(c.urn));
    EXPECT_EQ(symbol.GetUrn(), QLatin1String(c.stored));
    EXPECT_EQ(symbol.IsLocallyModified(), c.marked);
    EXPECT_EQ(symbol.GetVersionNumber(), c.version);
  }
  // Clearing the URN leaves the mark alone.
  oSymbol symbol;
  symbol.SetUrn(QStringLiteral("urn:x:s:1/2+"));
  symbol.SetUrn(QString());
  EXPECT_TRUE(symbol.GetUrn().isEmpty());
  EXPECT_TRUE(symbol.IsLocallyModified());
}

TEST(LibraryAsset, LibraryVersionIsTheAssetsOwnElseItsLibrarys)
{
  oLibrary library;
  oPackage* package = AddPackage(library, QStringLiteral("P"));
  EXPECT_EQ(package->GetLibraryVersion(), -1) << "an empty location has no version";
  cFileLocation location(QStringLiteral("/libs/managed.lbr"));
  location.number = 9;
  location.flag = 1;
  library.SetFileLocation(location);
  // The package has no version of its own yet, so both answers come from the library's location: 9
  // from its number, the modified state from its flag.
  EXPECT_EQ(package->GetLibraryVersion(), 9);
  EXPECT_TRUE(package->IsLibraryLocallyModified());
  package->SetLibraryVersion(4);
  // With its own version set, the package no longer asks the location, so the flag there stops
  // counting as well.
  EXPECT_EQ(package->GetLibraryVersion(), 4);
  EXPECT_FALSE(package->IsLibraryLocallyModified());
  oPackage loose;
  EXPECT_EQ(loose.GetLibraryVersion(), -1);
  EXPECT_FALSE(loose.IsLibraryLocallyModified());
}

TEST(LibraryAsset, RenameAndDescriptionAreUndoableAndSkipTheSameValue)
{
  auto* library = new oLibrary;
  tUndoableDrawing d(library);
  oSymbol* symbol = AddSymbol(*library, QStringLiteral("OPAMP"));
  d.Step([&] { symbol->ChangeName(QStringLiteral("OPAMP")); });
  EXPECT_FALSE(d.window.GetUndoHandler().CanUndo()) << "nothing recorded";
  // A change of case alone is a real rename and makes an undo step.
  d.Step([&] { symbol->ChangeName(QStringLiteral("opamp")); });
  EXPECT_EQ(symbol->GetName(), QStringLiteral("opamp"));
  d.Step([&] { symbol->ChangeDescription(QStringLiteral("An <b>amplifier</b>")); });
  // Two steps were recorded, so the first undo takes back the description and the second the name.
  d.Undo();
  EXPECT_EQ(symbol->GetDescription(), QString());
  d.Undo();
  EXPECT_EQ(symbol->GetName(), QStringLiteral("OPAMP"));
  d.Redo();
  EXPECT_EQ(symbol->GetName(), QStringLiteral("opamp"));
}

TEST(LibraryAsset, EqualityAndSamenessOfAssets)
{
  oLibrary library;
  oSymbol* a = AddSymbol(library, QStringLiteral("S"));
  oSymbol* b = AddSymbol(library, QStringLiteral("S"));
  EXPECT_TRUE(a->Equals(b));
  EXPECT_FALSE(a->IsSameAsset(b)) << "without URNs never the same asset";
  a->SetUrn(QStringLiteral("urn:x:symbol:1/3"));
  // Neither the upper case prefix nor the version after the slash matters to IsSameAsset, while
  // Equals fails on the differing URNs.
  b->SetUrn(QStringLiteral("URN:x:symbol:1/4"));
  EXPECT_FALSE(a->Equals(b));
  EXPECT_TRUE(a->IsSameAsset(b)) << "another version of the same asset";
  b->SetUrn(QStringLiteral("urn:x:symbol:1/3"));
  // The URNs now agree, so the edit mark alone makes the two unequal.
  b->SetLocallyModified(true);
  EXPECT_FALSE(a->Equals(b));
  EXPECT_TRUE(a->IsSameAsset(b));
  AddWire(*b, 0, 0, 100, 0, 94);
  EXPECT_FALSE(a->IsSameAsset(b)) << "the children differ";
  oPackage package;
  package.SetName(QStringLiteral("S"));
  package.SetUrn(QStringLiteral("urn:x:symbol:1/3"));
  // Name and URN match here, so only the type tells them apart, whichever side is asked.
  EXPECT_FALSE(a->Equals(&package));
  EXPECT_FALSE(package.IsSameAsset(a));
}

TEST(LibraryAsset, EditsMarkOnlyTheAssetsOfALibraryFile)
{
  {
    // Here the library is the root of the drawing, so adding a child marks the symbol. Below, the
    // same edit is made in a library inside a schematic and leaves no mark.
    auto* library = new oLibrary;
    tUndoableDrawing d(library);
    oSymbol* symbol = AddSymbol(*library, QStringLiteral("S"));
    d.Step([&] { symbol->Add(new oWire); });
    EXPECT_TRUE(symbol->IsLocallyModified());
  }
  auto* schematic = new oSchematic;
  tUndoableDrawing d(schematic);
  auto* library = new oLibrary(schematic);
  library->SetLibraryRef(cLibraryRef(QStringLiteral("lib"), QString()));
  schematic->Insert(library);
  oSymbol* symbol = AddSymbol(*library, QStringLiteral("S"));
  d.Step([&] { symbol->Add(new oWire); });
  EXPECT_FALSE(symbol->IsLocallyModified());
}

TEST(LibraryAsset, CopiesIntoLibrariesKeepWhatTheTargetNeeds)
{
  oLibrary source;
  cFileLocation location(QStringLiteral("/libs/managed.lbr"));
  location.number = 5;
  source.SetFileLocation(location);
  oSymbol* symbol = AddSymbol(source, QStringLiteral("S"));
  symbol->SetUrn(QStringLiteral("urn:x:symbol:1/3"));
  oPackage* package = AddPackage(source, QStringLiteral("P"));
  package->SetUrn(QStringLiteral("urn:x:footprint:1/3"));

  oLibrary file;
  oSymbol* first = AddSymbol(file, QStringLiteral("FIRST"));
  EXPECT_TRUE(symbol->CopyIntoLibrary(&file, nullptr, false)->GetUrn().isEmpty());
  EXPECT_EQ(package->CopyIntoLibrary(&file, nullptr)->GetUrn(), package->GetUrn()) << "footprints keep it";
  // The qualified call runs the base class function even where oSymbol has its own.
  oSymbol* kept = static_cast<oSymbol*>(symbol->oLibraryAsset::CopyIntoLibrary(&file, first, true));
  EXPECT_EQ(kept->GetUrn(), symbol->GetUrn());
  EXPECT_EQ(file.GetSymbols().first(), kept) << "in front of the given one";
  EXPECT_EQ(kept->GetLibraryVersion(), -1) << "a library file records no library version";

  oLibrary embedded;
  embedded.SetLibraryRef(cLibraryRef(QStringLiteral("managed"), QStringLiteral("urn:x:library:1")));
  // The last argument is false as in the first copy, which lost its URN, but a library with a
  // reference keeps it and also records the source's version, 5.
  oSymbol* copy = symbol->CopyIntoLibrary(&embedded, first, false);
  EXPECT_EQ(copy->GetUrn(), symbol->GetUrn());
  EXPECT_EQ(copy->GetOwnLibraryVersion(), 5);
  EXPECT_EQ(embedded.GetSymbols(), QList<oSymbol*>{copy}) << "an insertion point of another library is ignored";
  EXPECT_EQ(symbol->CopyIntoLibrary(&embedded, nullptr, false), copy) << "an equal symbol is reused";
}

TEST(LibraryAsset, DetachedCopiesForgetTheirManagedState)
{
  oLibrary library;
  oPackage* package = AddPackage(library, QStringLiteral("P"));
  AddSmd(*package, QStringLiteral("1"), 0, 0);
  package->SetUrn(QStringLiteral("urn:x:footprint:1/3+"));
  package->SetLibraryVersion(4);
  package->SetLibraryLocallyModified(true);
  package->SetUpdateAvailable(true);
  package->SetLatestVersion(7);
  package->SetDeclinedVersion(6);
  std::unique_ptr<oLibraryAsset> copy(package->DetachedCopy());
  ASSERT_TRUE(copy->ToPackage());
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_TRUE(copy->GetUrn().isEmpty());
  EXPECT_FALSE(copy->IsLocallyModified());
  EXPECT_FALSE(copy->IsUpdateAvailable());
  EXPECT_FALSE(copy->HasLibraryVersion());
  EXPECT_EQ(copy->GetLatestVersion(), -1);
  EXPECT_EQ(copy->GetDeclinedVersion(), -1);
  // This flag is still set although the library version it went with is gone.
  EXPECT_TRUE(copy->GetOwnLibraryLocallyModified());
  EXPECT_EQ(copy->ToPackage()->CountContacts(), 1);
  // The contacts are copied too: same name, different object.
  EXPECT_NE(copy->ToPackage()->FindContact(QStringLiteral("1")), package->FindContact(QStringLiteral("1")));
}
