/*
 * Checks how component libraries are read from XML, looked up, edited with undo, copied and
 * written back. The file cases build text with LibraryDocument or DeviceDocument, or take a
 * fixture, and pass it to Load, which yields a drawing with its library or, when the reader
 * refuses the text, no drawing and a report naming the error. The embedded cases mostly use
 * ReadEmbedded, which feeds bare library elements to a schematic or board. Lookups, usage, removal
 * and copying run on libraries built in memory with the LibraryObjects helpers, and edits whose
 * undo is checked run inside a Step of tUndoableDrawing. The cases share no state, but within a
 * case the steps build on each other, so their order counts.
 */
#include "model/o_librar.h"

#include "file_contents.h"
#include "library_objects.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/parsexml.h"
#include "u_ctrl/commandtext.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <memory>

using namespace LibraryObjects;
using TestObjects::tUndoableDrawing;

namespace o_librar_test {

// The directory macro has to be a string literal, because it is joined to the literal after it at
// compile time; only the name is appended at run time, read as Latin-1.
QString DataPath(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name);
}

// A library file around the body of its <library> element.
QString LibraryDocument(const QString& body, const char* version = "9.6.2")
{
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
                        "<kelvo version=\"%1\">\n<drawing>\n<layers>\n"
                        "<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\"/>\n</layers>\n"
                        "<library>\n%2</library>\n</drawing>\n</kelvo>\n")
    .arg(QLatin1String(version), body);
}

// The outcome of one load. The drawing owns the library, so the pointer from Library() is good
// only as long as this object lives.
struct tLoaded {
  std::unique_ptr<oDrawing> drawing;
  // Filled for warnings as well as errors, so a text here does not mean that the load failed; an
  // empty drawing does.
  QString report;
  // Answers null for a refused file, which lets a case assert on the library alone and print the
  // report when that fails.
  oLibrary* Library() const { return drawing ? drawing->GetLibrary() : nullptr; }
};

// The name is handed on as the file name. No file of that name is opened here, but the library
// takes its own name from it, as parts from parts.lbr.
tLoaded Load(const QString& text, const QString& name = QStringLiteral("parts.lbr"))
{
  tLoaded loaded;
  // The loader returns a raw pointer that the unique_ptr takes over at once, so a case that stops
  // at a failed ASSERT still frees the drawing.
  loaded.drawing.reset(LoadDrawingFromXml(name, text, &loaded.report));
  return loaded;
}

// Reads the <library> elements of the text into the owner (a schematic or board), as
// their readers do; answers the reader's error or an empty text.
QString ReadEmbedded(oAny& owner, const QString& libraries)
{
  // An XML document has a single root, so the wrapper is what lets a case pass several library
  // elements in one text.
  cXmlReadContext reader(QStringLiteral("<libraries>") + libraries + QStringLiteral("</libraries>"));
  // Steps onto the wrapper itself; without it the loop would meet the wrapper as the first child
  // instead of the libraries.
  reader.readNextStartElement();
  // The loop also stops at the first error, so libraries read before it stay in the owner. The
  // cases count on that when they expect A to be held although its successor was refused.
  while (reader.ReadNextXmlChild())
    if (reader.isStartElement())
      ReadXmlLibrary(reader, &owner, cFileLocation());
  return reader.hasError() ? reader.errorString() : QString();
}

QStringList Names(const cObjectList& list)
{
  QStringList names;
  // The iterator wants a list it could change, hence the cast; the loop only reads. It ends at the
  // first null that Current() gives.
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    names << object->GetName();
  return names;
}

} // namespace o_librar_test

using namespace o_librar_test;

// Reads and rewrites a whole file. The comparison of the full text at the end catches changes in
// order, number format or blanks that the single checks before it would miss.
TEST(LibraryFile, FootprintsRoundTripByteForByte)
{
  const QByteArray fixture = ReadFileBytes(DataPath("footprints.lbr"));
  tLoaded loaded = Load(QString::fromUtf8(fixture), QStringLiteral("footprints.lbr"));
  ASSERT_TRUE(loaded.Library()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report, QString());
  oLibrary& library = *loaded.Library();
  // The name comes from the file name without its suffix: a library in a file of its own carries
  // no reference, as the next check confirms.
  EXPECT_EQ(library.GetName(), QStringLiteral("footprints"));
  EXPECT_FALSE(library.GetLibraryRef().IsSet());
  EXPECT_EQ(library.GetFileLocation().GetFilePath(), QStringLiteral("footprints.lbr"));
  ASSERT_EQ(library.GetPackages().size(), 3);
  const oPackage* sot = library.FindPackage(QStringLiteral("SOT"));
  ASSERT_TRUE(sot);
  EXPECT_EQ(sot->CountContacts(), 2);
  EXPECT_TRUE(sot->IsLocallyModified());
  EXPECT_EQ(sot->GetLibraryVersion(), 4);
  EXPECT_EQ(sot->GetVersionNumber(), 3);
  // Compared as std::string so that a failure prints the two texts and where they differ.
  EXPECT_EQ(loaded.drawing->WriteString().toUtf8().toStdString(), fixture.toStdString());
}

// Names are folded to upper case while reading, so sot is found as SOT and pad p1 as P1. When
// written, packages, symbols and devicesets appear even when empty, but an empty packages3d is
// dropped.
TEST(LibraryFile, NamesAreUpperCasedAndEmptyAssetListsAreWritten)
{
  tLoaded loaded = Load(LibraryDocument(QStringLiteral(
    "<packages>\n<package name=\"sot\">\n<smd name=\"p1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
    "</package>\n</packages>\n<packages3d>\n</packages3d>\n")));
  ASSERT_TRUE(loaded.Library()) << loaded.report.toStdString();
  const oPackage* package = loaded.Library()->FindPackage(QStringLiteral("SOT"));
  ASSERT_TRUE(package);
  EXPECT_TRUE(package->FindContact(QStringLiteral("P1")));
  // The name did change from sot to SOT, yet that must not count as a local modification, or
  // loading a file would mark its packages as edited.
  EXPECT_FALSE(package->IsLocallyModified()) << "reading is no edit";
  const QString written = loaded.drawing->WriteString();
  EXPECT_TRUE(written.contains(QStringLiteral("<library>\n<packages>\n<package name=\"SOT\">\n"
                                               "<smd name=\"P1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                                               "</package>\n</packages>\n<symbols>\n</symbols>\n"
                                               "<devicesets>\n</devicesets>\n</library>\n")))
    << written.toStdString();
  EXPECT_FALSE(written.contains(QStringLiteral("packages3d")));
}

// One bad element refuses the whole file rather than being skipped.
TEST(LibraryFile, ErrorsRefuseTheFile)
{
  struct Case {
    const char* what;
    const char* body;
    const char* error;
  };
  const Case cases[] = {
    {"a package without name", "<packages>\n<package>\n</package>\n</packages>\n",
     "line 11, column 10: invalid/missing attribute 'name' in tag <package>"},
    {"a package name twice", "<packages>\n<package name=\"A\"/>\n<package name=\"a\"/>\n</packages>\n",
     "line 11, column 19: redefinition of name 'A' in tag <package>"},
    {"two SMDs of one name",
     "<packages>\n<package name=\"A\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
     "<smd name=\"1\" x=\"1\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n</package>\n</packages>\n",
     "line 12, column 51: redefinition of name '1' in tag <smd>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tLoaded loaded = Load(LibraryDocument(QLatin1String(c.body)));
    EXPECT_FALSE(loaded.drawing);
    EXPECT_TRUE(loaded.report.contains(QLatin1String(c.error))) << loaded.report.toStdString();
  }
}

// What the reader does not know is skipped with a warning and the load goes on, in contrast to a
// missing or repeated name.
TEST(LibraryFile, UnknownAttributesAndChildrenAreWarnings)
{
  const tLoaded loaded = Load(LibraryDocument(QStringLiteral(
    "<odd/>\n<packages colour=\"red\">\n<package name=\"A\" flavour=\"x\" library_version=\"v\">\n<odd/>\n"
    "</package>\n<odd/>\n</packages>\n")));
  ASSERT_TRUE(loaded.Library()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report.toStdString(),
            "Loading parts.lbr ...\n\nWarning(s):\n\n"
            "line 9: skipped unexpected tag <odd>\n"
            "line 10: unknown attribute 'colour' in tag <packages>\n"
            "line 11: invalid value 'v' for attribute 'library_version' in tag <package>\n"
            "line 11: unknown attribute 'flavour' in tag <package>\n"
            "line 12: skipped unexpected tag <odd>\n"
            "line 14: skipped unexpected tag <odd>\n\n");
  // A version that is no number leaves the package without one instead of giving it a default such
  // as 0.
  EXPECT_FALSE(loaded.Library()->FindPackage(QStringLiteral("A"))->HasLibraryVersion());
}

// Inside a schematic a library is identified by its reference, so the name is required and no two
// may match. A URN decides when present: one URN under two names clashes, while the name A with a
// URN and A without one are two libraries.
TEST(EmbeddedLibrary, NeedsAReferenceAndOnlyOneOfEach)
{
  struct Case {
    const char* what;
    const char* libraries;
    const char* error;  // empty: read without error
    const char* names;  // the libraries the schematic then holds
  };
  const char* const package = "<packages><package name=\"P\"/></packages>";
  // The names column also shows what stays behind: after a clash the first library is still held,
  // and a library without any content is dropped without an error.
  const Case cases[] = {
    {"no name", "<library urn=\"urn:x:library:1\">%1</library>",
     "Invalid/missing library reference in tag <library>", ""},
    {"the same name in another case", "<library name=\"A\">%1</library><library name=\"a\">%1</library>",
     "Redefinition of library 'a' in tag <library>", "A"},
    {"one URN under two names",
     "<library name=\"A\" urn=\"urn:x:library:1\">%1</library><library name=\"B\" urn=\"urn:x:library:1\">%1</library>",
     "Redefinition of library 'B (id: urn:x:library:1)' in tag <library>", "A"},
    {"one name with and without URN",
     "<library name=\"A\" urn=\"urn:x:library:1\">%1</library><library name=\"A\">%1</library>", "", "A A"},
    {"an empty library", "<library name=\"A\"><packages/><symbols/><devicesets/></library>", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh schematic for each case, since libraries left from the one before would clash with
    // the next A.
    oSchematic schematic;
    // QString::replace fills all markers, so both libraries of a pair get the same package and are
    // not dropped for being empty.
    const QString error = ReadEmbedded(schematic, QString::fromLatin1(c.libraries).replace(QLatin1String("%1"), QLatin1String(package)));
    EXPECT_EQ(error, QLatin1String(c.error));
    EXPECT_EQ(Names(schematic.GetLibraries()).join(QLatin1Char(' ')), QLatin1String(c.names));
  }
}

// When URNs are left out, libraries that differ only in their URN would become indistinguishable,
// so the writer gives them numbered aliases.
TEST(EmbeddedLibrary, OldFormatNumbersLibrariesOfOneNameAndLeavesUrnsOut)
{
  oSchematic schematic;
  // Four libraries in the order that forces the numbering: three named LIB with different URNs,
  // then one whose real name is LIB@1, the very alias the second of them receives.
  ASSERT_EQ(ReadEmbedded(schematic, QStringLiteral("<library name=\"LIB\" urn=\"urn:x:library:1\"><packages><package name=\"P\"/></packages></library>"
                                                   "<library name=\"LIB\" urn=\"urn:x:library:2\"><packages><package name=\"P\"/></packages></library>"
                                                   "<library name=\"LIB\" urn=\"urn:x:library:3\"><packages><package name=\"P\"/></packages></library>"
                                                   "<library name=\"LIB@1\"><packages><package name=\"P\"/></packages></library>")),
            QString());
  QString text;
  {
    cXmlWriter writer(&text);
    // Has to come before the writing, because the aliases are given out as the libraries are
    // written.
    writer.SetOmitAll();
    for (cObjectListIterator it(const_cast<cObjectList&>(schematic.GetLibraries())); oAny* library = it.Current();
         it.Next())
      library->WriteXml(writer);
    // The writer remembers its aliases, so references written later can name the same library.
    // Traced in order: LIB keeps its name, the second becomes LIB@1 and the third LIB@2. The one
    // really called LIB@1 finds 1 and 2 taken and gets LIB@3, the number being replaced and not
    // appended as in LIB@1@1.
    EXPECT_EQ(writer.GetLibraryAlias(QStringLiteral("LIB"), QStringLiteral("urn:x:library:3")), QStringLiteral("LIB@2"));
    EXPECT_EQ(writer.GetLibraryAlias(QStringLiteral("LIB@1"), QString()), QStringLiteral("LIB@3"));
  }
  QStringList names;
  // Only the opening tags matter here; their order in the text must match the order of reading.
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("<library")))
      names << line;
  EXPECT_EQ(names, (QStringList{"<library name=\"LIB\">", "<library name=\"LIB@1\">", "<library name=\"LIB@2\">",
                                "<library name=\"LIB@3\">"}));
}

// In the current format the URN is written beside the name, and no alias is needed to tell
// libraries apart.
TEST(EmbeddedLibrary, TheCurrentFormatWritesTheReferenceAndABoardWritesPackagesOnly)
{
  oBoard board;
  ASSERT_EQ(ReadEmbedded(board, QStringLiteral("<library name=\"rcl\" urn=\"urn:x:library:7\"><description>R &amp; C</description>"
                                               "<packages><package name=\"P\"/></packages></library>")),
            QString());
  // The name other matches nothing on the board, so the library can only be found by its URN.
  const oLibrary* library = board.FindLibrary(cLibraryRef(QStringLiteral("other"), QStringLiteral("urn:x:library:7")));
  ASSERT_TRUE(library);
  QString text;
  {
    cXmlWriter writer(&text);
    library->WriteXmlLibrary(writer, true);
    // The writer notes that URNs went into the text.
    EXPECT_TRUE(writer.WasUsed(xuOnlineLibraryIds));
  }
  // No symbols or devicesets lists follow the packages, unlike in a library file, where they are
  // written even when empty.
  EXPECT_EQ(text.toStdString(), "<library name=\"rcl\" urn=\"urn:x:library:7\">\n<description>R &amp; C</description>\n"
                                "<packages>\n<package name=\"P\">\n</package>\n</packages>\n</library>\n");
}

// With a URN on both sides only the URNs count, and exactly; with none the names are compared
// without regard to case. A URN on just one side makes the references unequal even under the same
// name.
TEST(LibraryReference, ComparesUrnsExactlyAndNamesIgnoringCase)
{
  const QString urn = QStringLiteral("urn:x:library:1");
  EXPECT_TRUE(cLibraryRef(QStringLiteral("rcl"), QString()) == cLibraryRef(QStringLiteral("RCL"), QString()));
  EXPECT_TRUE(cLibraryRef(QStringLiteral("a"), urn) == cLibraryRef(QStringLiteral("b"), urn));
  EXPECT_FALSE(cLibraryRef(QStringLiteral("a"), urn) == cLibraryRef(QStringLiteral("a"), QString()));
  EXPECT_FALSE(cLibraryRef(QStringLiteral("a"), urn) == cLibraryRef(QStringLiteral("a"), urn.toUpper()));
  EXPECT_EQ(FormatLibraryId(cLibraryRef(QStringLiteral("rcl"), QString())), QStringLiteral("rcl"));
  EXPECT_EQ(FormatLibraryId(cLibraryRef(QStringLiteral("rcl"), urn)), QStringLiteral("rcl (id: urn:x:library:1)"));
  // The prefix becomes the name of the first attribute and, with _urn added, of the second. An
  // empty prefix gives plain name and urn. The value is escaped, so a&b must come out as an
  // entity.
  EXPECT_EQ(cLibraryRef(QStringLiteral("a&b"), urn).WriteXmlAttributes(QStringLiteral("library"), false),
            QStringLiteral(" library=\"a&amp;b\" library_urn=\"urn:x:library:1\""));
  // With the flag set the URN is left out and the alias, when one is given, stands in for the
  // name; that is how the numbered names reach the old format.
  EXPECT_EQ(cLibraryRef(QStringLiteral("a"), urn).WriteXmlAttributes(QString(), true, QStringLiteral("a@1")),
            QStringLiteral(" name=\"a@1\""));
  const cLibraryRef managed(QStringLiteral("rcl"), QStringLiteral("urn:velm.kelvo:library:12"));
  EXPECT_EQ(managed.WriteXmlAttributes(QStringLiteral("library"), false),
            QStringLiteral(" library=\"rcl\" library_urn=\"urn:velm.kelvo:library:12\""));
  // Without an alias the real name is kept and only the URN goes.
  EXPECT_EQ(managed.WriteXmlAttributes(QStringLiteral("library"), true), QStringLiteral(" library=\"rcl\""));
  EXPECT_EQ(managed.WriteXmlAttributes(QString(), false),
            QStringLiteral(" name=\"rcl\" urn=\"urn:velm.kelvo:library:12\""));
}

// This form of reading removes what it used from the caller's list, so that the caller can treat
// the rest as its own or as unknown.
TEST(LibraryReference, ReadingTakesItsAttributesOutOfTheList)
{
  cXmlReadContext reader(QStringLiteral("<part name=\"R1\" library=\"rcl\" library_urn=\"urn:x:l:1\"/>"));
  reader.readNextStartElement();
  QXmlStreamAttributes attributes = reader.attributes();
  cLibraryRef reference;
  EXPECT_TRUE(cLibraryRef::ReadXmlAttributes(reader, attributes, reference, QStringLiteral("library")));
  EXPECT_EQ(reference.GetName(), QStringLiteral("rcl"));
  EXPECT_EQ(reference.GetUrn(), QStringLiteral("urn:x:l:1"));
  // Asserted before the element is indexed, since access to an empty list would end the whole run.
  ASSERT_EQ(attributes.size(), 1);
  EXPECT_EQ(attributes[0].name(), QLatin1String("name"));
  // Without the name attribute nothing changes; a prefix makes it a warning.
  EXPECT_FALSE(cLibraryRef::ReadXmlAttributes(reader, attributes, reference, QStringLiteral("library")));
  EXPECT_EQ(reference.GetName(), QStringLiteral("rcl"));
  EXPECT_EQ(reader.GetWarnings(), QStringList{QStringLiteral("line 1: missing attribute 'library' in tag <part>")});
}

// The reader of elements and parts leaves the list alone and skips what the reference
// took: the indices must name exactly the reference's two attributes, wherever they stand.
TEST(LibraryReference, ReadingInPlaceTellsWhichAttributesItTook)
{
  // The last field lists the attributes that must remain, in their order in the tag.
  const struct {
    const char* tag;
    const char* prefix;
    bool named;
    const char* name;
    const char* urn;
    QStringList left;
  } cases[] = {
      {"<e name=\"R1\" library=\"rcl\" library_urn=\"urn:x:l:1\" value=\"1k\"/>", "library", true, "rcl",
       "urn:x:l:1", {"name", "value"}},
      {"<e library_urn=\"urn:x:l:2\" x=\"1\" library=\"rcl\"/>", "library", true, "rcl", "urn:x:l:2", {"x"}},
      {"<e library=\"rcl\"/>", "library", true, "rcl", "", {}},
      {"<part name=\"R1\" library=\"rcl\" deviceset=\"R\"/>", "library", true, "rcl", "", {"name", "deviceset"}},
      {"<e library=\"a\" libraryXurn=\"v\" xlibrary_urn=\"w\" library_ur=\"z\"/>", "library", true, "a", "",
       {"libraryXurn", "xlibrary_urn", "library_ur"}},
      {"<library name=\"a\" urn=\"u\" library=\"x\"/>", "", true, "a", "u", {"library"}},
      {"<e library_urn=\"urn:x:l:3\" name=\"R1\"/>", "library", false, "", "", {"library_urn", "name"}},
  };
  for (const auto& c : cases) {
    cXmlReadContext reader(QString::fromLatin1(c.tag));
    reader.readNextStartElement();
    // A const list, so the overload that reports indices is the one called and cannot remove
    // anything.
    const QXmlStreamAttributes attributes = reader.attributes();
    cLibraryRef reference;
    cLibraryRef::cTakenAttributes taken;
    EXPECT_EQ(cLibraryRef::ReadXmlAttributes(reader, attributes, reference, QLatin1String(c.prefix), taken), c.named)
        << c.tag;
    EXPECT_EQ(attributes.size(), reader.attributes().size()) << c.tag;
    // Collects what the indices did not name; an index off by one would show here as a wrong name
    // left over.
    QStringList left;
    for (int i = 0; i < attributes.size(); ++i)
      if (!taken.Contains(i))
        left << attributes.at(i).name().toString();
    EXPECT_EQ(left, c.left) << c.tag;
    EXPECT_EQ(reference.GetName(), QLatin1String(c.name)) << c.tag;
    EXPECT_EQ(reference.GetUrn(), QLatin1String(c.urn)) << c.tag;
    // The removing form agrees with the indices.
    QXmlStreamAttributes removed = reader.attributes();
    cLibraryRef again;
    cLibraryRef::ReadXmlAttributes(reader, removed, again, QLatin1String(c.prefix));
    QStringList kept;
    for (const QXmlStreamAttribute& attribute : removed)
      kept << attribute.name().toString();
    EXPECT_EQ(kept, c.left) << c.tag;
  }
}

// Three stages on one library, each overriding the one before: first only a file path, which gives
// the base name rcl, then a managed location with a URN, then a reference of the library's own.
TEST(LibraryReference, NamePairIsTheOwnReferenceElseTheFileLocations)
{
  oLibrary library;
  cFileLocation location(QStringLiteral("/libs/rcl.lbr"));
  library.SetFileLocation(location);
  EXPECT_TRUE(GetNamePair(&library) == cLibraryRef(QStringLiteral("rcl"), QString()));
  location.kind = cFileLocation::flManagedItem;
  location.urn = QStringLiteral("urn:x:library:5");
  library.SetFileLocation(location);
  EXPECT_EQ(GetNamePair(&library).GetUrn(), QStringLiteral("urn:x:library:5"));
  library.SetLibraryRef(cLibraryRef(QStringLiteral("own"), QString()));
  EXPECT_EQ(GetNamePair(&library).GetName(), QStringLiteral("own"));
  // The library's own reference replaces the pair as a whole. Its empty URN is not filled up from
  // the file location, which still has one.
  EXPECT_EQ(GetNamePair(&library).GetUrn(), QString());
}

// Package, symbol and device set share one name on purpose, so each lookup shows which kind it
// prefers.
TEST(LibraryLookups, ByNameByUrnAndByFileName)
{
  oDrawing drawing;
  auto* library = new oLibrary;
  drawing.InstallRootObject(library);
  oPackage* package = AddPackage(*library, QStringLiteral("NE555"));
  oSymbol* symbol = AddSymbol(*library, QStringLiteral("NE555"));
  oDeviceSet* set = AddDeviceSet(*library, QStringLiteral("NE555"), {symbol}, {package});
  package->SetUrn(QStringLiteral("urn:x:footprint:1/3"));
  // Differs from the first package only in the version after the slash, 4 instead of 3, to
  // separate lookups that heed the version from those that do not.
  oPackage* newer = AddPackage(*library, QStringLiteral("NEWER"));
  newer->SetUrn(QStringLiteral("urn:x:footprint:1/4"));
  symbol->SetUrn(QStringLiteral("nourn"));

  EXPECT_EQ(library->FindPackage(QStringLiteral("ne555")), nullptr) << "names compare exactly";
  // Among the three of that name the package is the one found.
  EXPECT_EQ(library->FindAssetByName(QStringLiteral("NE555")), package);
  // The symbol holds exactly this text, but a text that does not have the form of a URN matches
  // nothing.
  EXPECT_EQ(library->FindAssetByUrn(QStringLiteral("nourn"), false), nullptr) << "not a URN";
  // With true the version has to agree, which picks the newer package; the urn prefix itself may
  // be in capitals.
  EXPECT_EQ(library->FindAssetByUrn(QStringLiteral("URN:x:footprint:1/4"), true), newer);
  // With false the version is ignored, so the first package in the list wins although the second
  // matches better.
  EXPECT_EQ(library->FindAssetByUrn(QStringLiteral("urn:x:footprint:1/4"), false), package);
  EXPECT_EQ(library->FindPackageByUrn(QStringLiteral("urn:x:footprint:1/5"), true), nullptr);
  // Even with true, a URN without version has nothing to compare and the first one with the same
  // base is taken.
  EXPECT_EQ(library->FindPackageByUrn(QStringLiteral("urn:x:footprint:1"), true), package) << "no version given";

  QString kind;
  // The suffix selects the kind, which is handed back in the last argument; suffix and name may be
  // in either case, as the name is folded before the exact comparison.
  EXPECT_EQ(library->FindAssetByFileName(QStringLiteral("NE555.dev"), kind), set);
  EXPECT_EQ(kind, QStringLiteral("Device"));
  EXPECT_EQ(library->FindAssetByFileName(QStringLiteral("ne555.DEV"), kind), set);
  // Without a suffix the kind of the object being edited decides, here a symbol, although package
  // and set have the same name.
  drawing.SetCurrentObject(symbol);
  EXPECT_EQ(library->FindAssetByFileName(QStringLiteral("NE555"), kind), symbol);
  EXPECT_EQ(kind, QStringLiteral("Symbol"));
  // No 3D package of that name: the edited kind is asked for the whole name.
  EXPECT_EQ(library->FindAssetByFileName(QStringLiteral("NE555.p3d"), kind), nullptr);
  AddSymbol(*library, QStringLiteral("NE555.P3D"));
  // Falling back to the edited kind uses the whole name, suffix included and folded, so a symbol
  // really called NE555.P3D is found.
  EXPECT_EQ(library->FindAssetByFileName(QStringLiteral("NE555.p3d"), kind), library->FindSymbol("NE555.P3D"));
  oPackage3d* body = AddPackage3d(*library, QStringLiteral("NE555"), QStringLiteral("urn:x:p3d:2/1"));
  // Once there is a 3D package NE555 the suffix takes precedence again over the symbol with the
  // full name.
  EXPECT_EQ(library->FindAssetByFileName(QStringLiteral("NE555.p3d"), kind), body);
  EXPECT_EQ(kind, QStringLiteral("3D Package"));
  drawing.SetCurrentObject(nullptr);
  EXPECT_EQ(library->FindAssetByFileName(QStringLiteral("NE555"), kind), nullptr) << "nothing is edited";
  oLibrary loose;
  EXPECT_EQ(loose.FindAssetByFileName(QStringLiteral("X.dev"), kind), nullptr) << "outside a drawing";

  // Searches all kinds; version 7 is asked for, but with false the body with version 1 is good
  // enough.
  EXPECT_EQ(library->FindAnyAssetByUrn(QStringLiteral("urn:x:p3d:2/7"), false, kind), body);
  EXPECT_EQ(kind, QStringLiteral("3D Package"));
  EXPECT_EQ(library->FindPackage3dByUrn(QStringLiteral("urn:x:p3d:2/7"), true), nullptr);
}

// Who uses what is worked out from the device sets and 3D packages, not stored in the asset.
TEST(LibraryLookups, UsersOfAnAssetAndTheDeviceVariants)
{
  oLibrary library;
  oPackage* so8 = AddPackage(library, QStringLiteral("SO8"));
  oPackage* dil8 = AddPackage(library, QStringLiteral("DIL8"));
  oSymbol* amp = AddSymbol(library, QStringLiteral("AMP"));
  oPackage3d* body = AddPackage3d(library, QStringLiteral("BODY"), QStringLiteral("urn:x:p3d:1/1"), {so8});
  // Both gates use AMP, yet the set must appear only once in the list of users below.
  oDeviceSet* lm358 = AddDeviceSet(library, QStringLiteral("LM358*?"), {amp, amp}, {so8, dil8}, {body});
  oDeviceSet* other = AddDeviceSet(library, QStringLiteral("OTHER"), {amp}, {dil8});
  EXPECT_EQ(library.GetDeviceSetsUsingPackage(dil8), (QList<oDeviceSet*>{lm358, other}));
  EXPECT_EQ(library.GetDeviceSetsUsingSymbol(amp), (QList<oDeviceSet*>{lm358, other}));
  EXPECT_EQ(library.GetDeviceSetsUsingPackage3d(body), QList<oDeviceSet*>{lm358});
  EXPECT_EQ(library.GetPackages3dOfPackage(so8), QList<oPackage3d*>{body});
  EXPECT_TRUE(library.GetPackages3dOfPackage(dil8).isEmpty());
  // The asterisk stands for the technology and the question mark for the device name. LM358*? with
  // an empty technology and device SO8 gives LM358SO8; OTHER has no markers, so the device name is
  // appended: OTHERDIL8.
  QStringList names;
  for (const tDeviceVariant& variant : library.GetDeviceVariants())
    names << variant.fullName;
  EXPECT_EQ(names, (QStringList{"LM358SO8", "LM358DIL8", "OTHERDIL8"}));
}

// An asset counts as used when something else in the library refers to it: a symbol through a
// gate, a package through a device or a 3D package, a 3D package only through a device.
TEST(LibraryUsage, WhatTheLibraryCountsAsUsed)
{
  oLibrary library;
  oPackage* used = AddPackage(library, QStringLiteral("USED"));
  oPackage* listed = AddPackage(library, QStringLiteral("LISTED"));
  oPackage* loose = AddPackage(library, QStringLiteral("LOOSE"));
  oSymbol* symbol = AddSymbol(library, QStringLiteral("S"));
  oSymbol* unused = AddSymbol(library, QStringLiteral("U"));
  // Lists a package but is in no device: it makes LISTED used without being used itself.
  oPackage3d* body = AddPackage3d(library, QStringLiteral("B"), QStringLiteral("urn:x:p3d:1/1"), {listed});
  oPackage3d* spare = AddPackage3d(library, QStringLiteral("C"), QStringLiteral("urn:x:p3d:2/1"));
  AddDeviceSet(library, QStringLiteral("D"), {symbol}, {used});
  // Placed on the unused symbol, so the layer check further down shows that usage of the symbol
  // plays no part.
  AddWire(*unused, 0, 0, 1000, 0, 94);
  EXPECT_TRUE(symbol->IsInOwner());
  EXPECT_FALSE(unused->IsInOwner());
  EXPECT_TRUE(used->IsInOwner());
  EXPECT_TRUE(listed->IsInOwner()) << "a 3D package lists it";
  EXPECT_FALSE(loose->IsInOwner());
  EXPECT_FALSE(body->IsInOwner());
  EXPECT_FALSE(spare->IsInOwner());
  // A layer is in use when a symbol or a package has something on it, used or not.
  oLayer layer94, layer1;
  layer94.SetNumber(94);
  layer1.SetNumber(1);
  EXPECT_TRUE(library.ContainsObject(&layer94, false));
  EXPECT_FALSE(library.ContainsObject(&layer1, false));
  AddWire(*loose, 0, 0, 1000, 0, 1);
  EXPECT_TRUE(library.ContainsObject(&layer1, false));
  // The device's 3D packages count too.
  oDeviceSet* set = library.FindDeviceSet(QStringLiteral("D"));
  // Replaces the device's list; nothing else has to be told, as the next line finds the 3D package
  // used at once.
  static_cast<oDevice*>(set->GetDevices().First())->SetPackages3d({spare});
  EXPECT_TRUE(spare->IsInOwner());
}

// Below a schematic a library holds only what is needed, so removing a device set also removes
// what it alone had used, and an emptied library goes too.
TEST(LibraryRemoval, TakesAlongWhatNothingUsesBelowASchematic)
{
  auto* schematic = new oSchematic;
  tUndoableDrawing d(schematic);
  auto* library = new oLibrary(schematic);
  library->SetLibraryRef(cLibraryRef(QStringLiteral("lib"), QString()));
  oPackage* package = AddPackage(*library, QStringLiteral("P"));
  oPackage* kept = AddPackage(*library, QStringLiteral("KEPT"));
  oSymbol* symbol = AddSymbol(*library, QStringLiteral("S"));
  oPackage3d* body = AddPackage3d(*library, QStringLiteral("B"), QStringLiteral("urn:x:p3d:1/1"), {package, kept});
  // No device uses this one, and yet it has to survive the first step: only what the removed set
  // had used is considered.
  AddPackage3d(*library, QStringLiteral("C"), QStringLiteral("urn:x:p3d:2/1"), {kept});
  oDeviceSet* set = AddDeviceSet(*library, QStringLiteral("D"), {symbol}, {package}, {body});
  // Inserted when complete and outside any Step, so no undo in this case can take the library's
  // initial content away.
  schematic->Insert(library);

  // The chain: without D, symbol S and body B lose their only user and go; with B gone nothing
  // refers to P, so it goes as well. KEPT was also in B but is still listed by C, so it stays.
  d.Step([&] { library->RemoveChild(set); });
  EXPECT_EQ(library->GetDeviceSets().size(), 0);
  EXPECT_EQ(library->GetSymbols().size(), 0);
  EXPECT_EQ(Names(*const_cast<cObjectList*>(&schematic->GetLibraries())).size(), 1);
  QStringList left;
  for (oPackage* p : library->GetPackages())
    left << p->GetName();
  EXPECT_EQ(left, QStringList{"KEPT"}) << "C still lists it";
  EXPECT_EQ(library->GetPackages3d().size(), 1);
  // One undo must bring back the whole chain, not just the device set that was asked for.
  d.Undo();
  EXPECT_EQ(library->GetDeviceSets().size(), 1);
  EXPECT_EQ(library->GetPackages().size(), 2);
  EXPECT_EQ(library->GetPackages3d().size(), 2);

  // Removing everything removes the library itself.
  d.Step([&] {
    // Uses the pointer from before the undo, so undoing has to restore the very same object and
    // not a copy.
    library->RemoveChild(set);
    // Looked up after the set has gone, because C is still there at that point. Removing it frees
    // KEPT, the last asset, which empties the library.
    library->RemoveChild(library->FindPackage3d(QStringLiteral("C")));
  });
  EXPECT_TRUE(schematic->GetLibraries().IsEmpty());
  d.Undo();
  EXPECT_EQ(schematic->GetLibraries().Count(), 1);
}

// The same removal in a library that is itself the root of the drawing: unused assets are
// legitimate content there and stay until removed by name.
TEST(LibraryRemoval, ALibraryFileRemovesOnlyWhatIsAsked)
{
  auto* library = new oLibrary;
  tUndoableDrawing d(library);
  oPackage* package = AddPackage(*library, QStringLiteral("P"));
  oSymbol* symbol = AddSymbol(*library, QStringLiteral("S"));
  oDeviceSet* set = AddDeviceSet(*library, QStringLiteral("D"), {symbol}, {package});
  d.Step([&] { library->RemoveChild(set); });
  EXPECT_EQ(library->GetPackages().size(), 1);
  EXPECT_EQ(library->GetSymbols().size(), 1);
  d.Step([&] {
    library->RemoveChild(package);
    library->RemoveChild(symbol);
  });
  // An emptied root library stays in place, unlike an embedded one, so the drawing is not left
  // without its root.
  EXPECT_TRUE(library->Empty());
  EXPECT_EQ(d.drawing.GetLibrary(), library);
}

// When an asset with the same name but other content comes in, the one already there is renamed,
// not the newcomer. Equal content or the library's own object needs no room.
TEST(LibraryCopy, RenameClashingPackageMakesRoomUnlessTheyAreEqual)
{
  auto* library = new oLibrary;
  tUndoableDrawing d(library);
  oPackage* pad = AddPackage(*library, QStringLiteral("PAD"));
  AddSmd(*pad, QStringLiteral("1"), 0, 0);
  // Takes the first free number, so the rename further down has to go on to 2.
  AddPackage(*library, QStringLiteral("PAD@1"));
  oLibrary source;
  oPackage* incoming = AddPackage(source, QStringLiteral("PAD"));
  AddSmd(*incoming, QStringLiteral("1"), 0, 0);
  EXPECT_FALSE(library->RenameClashingPackage(incoming)) << "equal";
  EXPECT_FALSE(library->RenameClashingPackage(pad)) << "its own";
  // Makes the two packages differ; up to here they were equal and no rename was due.
  AddSmd(*incoming, QStringLiteral("2"), 1000, 0);
  d.Step([&] { EXPECT_TRUE(library->RenameClashingPackage(incoming)); });
  EXPECT_EQ(pad->GetName(), QStringLiteral("PAD@2"));
  d.Undo();
  EXPECT_EQ(pad->GetName(), QStringLiteral("PAD"));

  // The names B and B2 do not clash, but the URNs are the same apart from the version, and for 3D
  // packages that is what counts.
  oPackage3d* mine = AddPackage3d(*library, QStringLiteral("B"), QStringLiteral("urn:x:p3d:1/3"));
  oPackage3d* theirs = AddPackage3d(source, QStringLiteral("B2"), QStringLiteral("urn:x:p3d:1/4"));
  EXPECT_TRUE(library->RenameClashingPackage3d(theirs));
  // The number goes before the slash: base 1 with version 4 becomes 1@1/4, taking the version from
  // the incoming URN and not the 3 it had.
  EXPECT_EQ(mine->GetUrn(), QStringLiteral("urn:x:p3d:1@1/4")) << "numbered from the incoming URN";
}

// A copied device set still points at the source library's objects. The maps, from source object
// to target object, say what to put in their place, and each object the set uses must be in them.
TEST(LibraryCopy, AddDeviceSetCopyBindsThroughTheMapsAndRefusesIncompleteOnes)
{
  oLibrary source;
  oPackage* package = AddPackage(source, QStringLiteral("P"));
  oSmd* pad = AddSmd(*package, QStringLiteral("1"), 0, 0);
  oSymbol* symbol = AddSymbol(source, QStringLiteral("S"));
  auto* pin = new oPin(symbol);
  pin->SetName(QStringLiteral("A"));
  symbol->Insert(pin);
  oPackage3d* body = AddPackage3d(source, QStringLiteral("B"), QStringLiteral("urn:x:p3d:1/1"), {package});
  oDeviceSet* set = AddDeviceSet(source, QStringLiteral("D"), {symbol}, {package}, {body});
  oDevice* device = static_cast<oDevice*>(set->GetDevices().First());
  oDevice::tConnect connect;
  connect.pads = {pad};
  // Binds pin A of the gate to pad 1 in the source, so the copy has a connection that must be
  // moved to the new pin and pad.
  device->AddConnect(static_cast<oGate*>(set->GetGates().First()), pin, connect);

  auto* target = new oLibrary;
  tUndoableDrawing d(target);
  oPackage* newPackage = AddPackage(*target, QStringLiteral("P"));
  AddSmd(*newPackage, QStringLiteral("1"), 0, 0);
  oSymbol* newSymbol = AddSymbol(*target, QStringLiteral("S"));
  auto* newPin = new oPin(newSymbol);
  newPin->SetName(QStringLiteral("A"));
  newSymbol->Insert(newPin);
  oPackage3d* newBody = AddPackage3d(*target, QStringLiteral("B"), QStringLiteral("urn:x:p3d:1/1"), {newPackage});
  // The maps use the objects' addresses as keys; that the names are the same on both sides plays
  // no part in finding the partner.
  const QHash<const oSymbol*, oSymbol*> symbols{{symbol, newSymbol}};
  const QHash<const oPackage*, oPackage*> packages{{package, newPackage}};
  const QHash<const oPackage3d*, oPackage3d*> bodies{{body, newBody}};

  // Kept in a unique_ptr because a refused copy stays with the caller. On success the library
  // takes it, and then a second owner would free it twice.
  std::unique_ptr<oDeviceSet> refused(static_cast<oDeviceSet*>(set->Duplicate()));
  // The empty map lacks the 3D package of the device. The check comes before any change, so
  // neither the library nor the copy is left half bound.
  EXPECT_EQ(target->AddDeviceSetCopy(set, refused.get(), symbols, packages, {}), nullptr);
  EXPECT_TRUE(target->GetDeviceSets().isEmpty());
  EXPECT_EQ(refused->GetGates().Count(), 1) << "untouched";

  auto* copy = static_cast<oDeviceSet*>(set->Duplicate());
  copy->SetOwner(nullptr);
  // A failing ASSERT inside the lambda leaves only the lambda; the case goes on with the lines
  // below.
  d.Step([&] { ASSERT_EQ(target->AddDeviceSetCopy(set, copy, symbols, packages, bodies), copy); });
  EXPECT_EQ(target->GetDeviceSets(), QList<oDeviceSet*>{copy});
  ASSERT_EQ(copy->GetGates().Count(), 1);
  EXPECT_EQ(static_cast<oGate*>(copy->GetGates().First())->GetSymbol(), newSymbol);
  auto* copied = static_cast<oDevice*>(copy->GetDevices().First());
  EXPECT_EQ(copied->GetPackage(), newPackage);
  EXPECT_EQ(copied->GetPackages3d(), QList<oPackage3d*>{newBody});
  // The fields are gate, pin, route and pads, separated by tabs; the route 0 is the default and 1
  // means any.
  EXPECT_EQ(copied->GetConnectLines(), QStringList{"G1\tA\t0\t1"});
  // Asks with the contact of the new package, which works only if the connection was bound to this
  // library's pad and not to the source's.
  EXPECT_EQ(copied->FindPinOfPad(newPackage->FindContact(QStringLiteral("1"))), QStringLiteral("A")) << "bound here";
  EXPECT_EQ(static_cast<oGate*>(set->GetGates().First())->GetSymbol(), symbol) << "the source keeps its own";
  EXPECT_NE(copy->GetGates().First(), set->GetGates().First());
  EXPECT_TRUE(d.answers.Texts().isEmpty());
}

// The target has no library yet, so the first copy creates one named after the source's file, with
// its description; later copies find it by that reference.
TEST(LibraryCopy, CopyIntoDrawingFindsOrMakesTheEmbeddedLibrary)
{
  oLibrary source;
  source.SetFileLocation(cFileLocation(QStringLiteral("/libs/rcl.lbr")));
  source.SetDescription(QStringLiteral("Resistors"));
  oPackage* package = AddPackage(source, QStringLiteral("R0805"));
  AddSmd(*package, QStringLiteral("1"), 0, 0);
  oBoard board;
  oPackage* copy = package->CopyIntoDrawing(&board, nullptr);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, package);
  oLibrary* embedded = copy->GetLibrary();
  ASSERT_TRUE(embedded);
  EXPECT_EQ(embedded->Parent(), &board);
  EXPECT_EQ(embedded->GetName(), QStringLiteral("rcl"));
  EXPECT_EQ(embedded->GetDescription(), QStringLiteral("Resistors"));
  // Compared in another case on purpose: without a URN the name alone identifies the library,
  // whatever its case.
  EXPECT_TRUE(embedded->GetLibraryRef() == cLibraryRef(QStringLiteral("RCL"), QString()));
  EXPECT_EQ(package->CopyIntoDrawing(&board, nullptr), copy) << "an equal package is reused";
  // From here the source differs from the package embedded before, so the next call must give a
  // new one instead of reusing it, but still within the same library.
  AddSmd(*package, QStringLiteral("2"), 1000, 0);
  EXPECT_NE(package->CopyIntoDrawing(&board, nullptr), copy);
  EXPECT_EQ(board.GetLibraries().Count(), 1);
}

// The escaped text of the symbol is read as a plain >NAME and escaped again when written, which
// the search for the whole block confirms.
TEST(LibraryFile, SymbolsAreReadAndWrittenWithTheirDrawing)
{
  const QString symbols = QStringLiteral(
    "<symbols>\n<symbol name=\"R\" urn=\"urn:x:symbol:4/1\">\n<description>Resistor</description>\n"
    "<wire x1=\"-2.54\" y1=\"0\" x2=\"2.54\" y2=\"0\" width=\"0.254\" layer=\"94\"/>\n"
    "<text x=\"0\" y=\"1\" size=\"1.778\" layer=\"95\">&gt;NAME</text>\n</symbol>\n</symbols>\n");
  tLoaded loaded = Load(LibraryDocument(symbols));
  ASSERT_TRUE(loaded.Library()) << loaded.report.toStdString();
  const oSymbol* symbol = loaded.Library()->FindSymbol(QStringLiteral("R"));
  ASSERT_TRUE(symbol);
  EXPECT_TRUE(symbol->HasText(QStringLiteral(">NAME"), Qt::CaseSensitive));
  EXPECT_EQ(symbol->GetDescription(), QStringLiteral("Resistor"));
  EXPECT_TRUE(loaded.drawing->WriteString().contains(QStringLiteral("<packages>\n</packages>\n") + symbols));
  // A second symbol of the name is refused.
  const tLoaded twice = Load(LibraryDocument(QStringLiteral("<symbols>\n<symbol name=\"R\"/>\n<symbol name=\"r\"/>\n</symbols>\n")));
  EXPECT_FALSE(twice.drawing);
  EXPECT_TRUE(twice.report.contains(QStringLiteral("redefinition of name 'R' in tag <symbol>"))) << twice.report.toStdString();
}

// Takes the way through a complete schematic file, where the reader's position and the library's
// error have to arrive in the report.
TEST(EmbeddedLibrary, SchematicFilesReadTheirLibrariesThroughTheLibraryReader)
{
  const QString text = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n<kelvo version=\"9.6.2\">\n"
    "<drawing>\n<schematic>\n<libraries>\n<library name=\"rcl\" urn=\"urn:x:library:9\">\n<packages>\n"
    "<package name=\"R0805\"/>\n</packages>\n</library>\n<library>\n</library>\n</libraries>\n"
    "<sheets>\n<sheet/>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
  tLoaded loaded = Load(text, QStringLiteral("s.sch"));
  EXPECT_FALSE(loaded.drawing);
  EXPECT_TRUE(loaded.report.contains(QStringLiteral("line 13, column 10: Invalid/missing library reference in tag <library>")))
    << loaded.report.toStdString();
  loaded = Load(QString(text).replace(QStringLiteral("<library>\n</library>\n"), QString()), QStringLiteral("s.sch"));
  ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
  // The empty name shows that the URN suffices to find the library.
  const oLibrary* library = loaded.drawing->GetSchematic()->FindLibrary(cLibraryRef(QString(), QStringLiteral("urn:x:library:9")));
  ASSERT_TRUE(library);
  EXPECT_TRUE(library->FindPackage(QStringLiteral("R0805")));
}

// Covers the references between assets: the gates' symbols, the devices' packages and 3D packages
// must be the very objects of this library, hence the comparison of pointers.
TEST(LibraryFile, SymbolsWithPinsAndDeviceSetsRoundTripByteForByte)
{
  const QByteArray fixture = ReadFileBytes(DataPath("devices.lbr"));
  tLoaded loaded = Load(QString::fromUtf8(fixture), QStringLiteral("devices.lbr"));
  ASSERT_TRUE(loaded.Library()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report.toStdString(), std::string());
  const oLibrary& library = *loaded.Library();
  const oDeviceSet* lm358 = library.FindDeviceSet(QStringLiteral("LM358*?"));
  ASSERT_TRUE(lm358);
  EXPECT_EQ(lm358->GetPrefix(), QStringLiteral("IC"));
  EXPECT_TRUE(lm358->GetUserValue());
  EXPECT_EQ(lm358->GetGateCount(), 2);
  EXPECT_EQ(lm358->GetPinCount(), 6);
  EXPECT_EQ(lm358->FindDevice(QStringLiteral("D"))->FindPackage3dByUrn(QStringLiteral("urn:velm.kelvo:package:77/9"), false),
            library.FindPackage3d(QStringLiteral("SO8-BODY")));
  // The levels come back as a set of bits, one for each level that occurs among the gates.
  EXPECT_EQ(lm358->GetGateAddLevels(), (1 << addMust) | (1 << addNext));
  EXPECT_EQ(lm358->FindGate(QStringLiteral("A"))->GetSymbol(), library.FindSymbol(QStringLiteral("AMP")));
  EXPECT_EQ(lm358->FindDevice(QStringLiteral("D"))->GetPackage(), library.FindPackage(QStringLiteral("SO8")));
  EXPECT_EQ(lm358->FindDevice(QString(""))->GetPackage(), library.FindPackage(QStringLiteral("SO8")));
  // A device without package is valid and answers null.
  EXPECT_EQ(lm358->FindDevice(QStringLiteral("NP"))->GetPackage(), nullptr);
  const oDevice* d = lm358->FindDevice(QStringLiteral("D"));
  // Several pads on one pin are listed with blanks between them; the 1 before them says that any
  // of them may be routed.
  EXPECT_EQ(d->GetConnectLines(), (QStringList{"A\t+IN\t1\t1 2", "B\tOUT\t0\t2"}));
  EXPECT_EQ(d->GetPackages3d(), QList<oPackage3d*>{library.FindPackage3d(QStringLiteral("SO8-BODY"))});
  EXPECT_EQ(d->GetTechnologies(), (QStringList{"", "LS"}));
  // Starts as false, so that true can only come from the call.
  bool variable = false;
  EXPECT_EQ(d->GetAttributeValue(QStringLiteral("LS"), QStringLiteral("MF"), false, &variable), QStringLiteral("ACME"));
  EXPECT_TRUE(variable);
  EXPECT_EQ(loaded.drawing->WriteString().toUtf8().toStdString(), fixture.toStdString());
}

TEST(LibraryFile, DeviceSetErrorsRefuseTheFile)
{
  struct Case {
    const char* what;
    const char* body;
    const char* error;
  };
  const char* const symbol = "<symbols>\n<symbol name=\"S\"/>\n</symbols>\n";
  // References are resolved as soon as they are read, so a symbol that follows the device sets is
  // undefined for a gate. Names are compared after folding, so D and d clash. A device without a
  // name attribute counts as one with an empty name, and two of those clash as well.
  const Case cases[] = {
    {"a set name twice", "<devicesets>\n<deviceset name=\"D\"/>\n<deviceset name=\"d\"/>\n</devicesets>\n",
     "redefinition of name 'D' in tag <deviceset>"},
    {"a set without name", "<devicesets>\n<deviceset/>\n</devicesets>\n",
     "invalid/missing attribute 'name' in tag <deviceset>"},
    {"a symbol defined later",
     "<devicesets>\n<deviceset name=\"D\">\n<gates>\n<gate name=\"G\" symbol=\"LATER\" x=\"0\" y=\"0\"/>\n</gates>\n"
     "</deviceset>\n</devicesets>\n<symbols>\n<symbol name=\"LATER\"/>\n</symbols>\n",
     "attribute 'symbol' references undefined object 'LATER' in tag <gate>"},
    {"a gate name twice",
     "%1<devicesets>\n<deviceset name=\"D\">\n<gates>\n<gate name=\"G\" symbol=\"S\" x=\"0\" y=\"0\"/>\n"
     "<gate name=\"G\" symbol=\"S\" x=\"0\" y=\"0\"/>\n</gates>\n</deviceset>\n</devicesets>\n",
     "redefinition of name 'G' in tag <gate>"},
    {"a gate without symbol",
     "%1<devicesets>\n<deviceset name=\"D\">\n<gates>\n<gate name=\"G\" x=\"0\" y=\"0\"/>\n</gates>\n</deviceset>\n"
     "</devicesets>\n",
     "invalid/missing attribute 'symbol' in tag <gate>"},
    {"a device name twice",
     "<devicesets>\n<deviceset name=\"D\">\n<devices>\n<device name=\"\"/>\n<device/>\n</devices>\n</deviceset>\n"
     "</devicesets>\n",
     "redefinition of name '' in tag <device>"},
    {"a package that is not there",
     "<devicesets>\n<deviceset name=\"D\">\n<devices>\n<device name=\"X\" package=\"NONE\"/>\n</devices>\n"
     "</deviceset>\n</devicesets>\n",
     "attribute 'package' references undefined object 'NONE' in tag <device>"},
    {"a repeated pin name",
     "<symbols>\n<symbol name=\"S\">\n<pin name=\"A\" x=\"0\" y=\"0\"/>\n<pin name=\"a\" x=\"1\" y=\"0\"/>\n</symbol>\n"
     "</symbols>\n",
     "redefinition of name 'A' in tag <pin>"},
    {"a pin without name", "<symbols>\n<symbol name=\"S\">\n<pin x=\"0\" y=\"0\"/>\n</symbol>\n</symbols>\n",
     "invalid/missing attribute 'name' in tag <pin>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Not done with arg, which complains at run time when a text has no marker; several of these
    // bodies have none.
    const tLoaded loaded = Load(LibraryDocument(QString::fromLatin1(c.body).replace(QLatin1String("%1"), QLatin1String(symbol))));
    EXPECT_FALSE(loaded.drawing);
    EXPECT_TRUE(loaded.report.contains(QLatin1String(c.error))) << loaded.report.toStdString();
  }
}

// An empty package value is only a warning and leaves the device without package, whereas a name
// that is not found refuses the file.
TEST(LibraryFile, DevicesWithoutNameOrWithAnEmptyPackage)
{
  const tLoaded loaded = Load(LibraryDocument(QStringLiteral(
    "<devicesets>\n<deviceset name=\"R\">\n<devices>\n<device name=\"\" package=\"\"/>\n</devices>\n</deviceset>\n"
    "</devicesets>\n")));
  ASSERT_TRUE(loaded.Library()) << loaded.report.toStdString();
  EXPECT_TRUE(loaded.report.contains(QStringLiteral("invalid value '' for attribute 'package' in tag <device>")))
    << loaded.report.toStdString();
  const oDevice* device = loaded.Library()->FindDeviceSet(QStringLiteral("R"))->FindDevice(QString(""));
  ASSERT_TRUE(device);
  EXPECT_EQ(device->GetPackage(), nullptr);
  // Set name, empty device name and empty technology together leave just R.
  EXPECT_EQ(device->GetFullName(QString(), false), QStringLiteral("R"));
  // The bad package attribute is not written again, and a device without technologies gets the one
  // with the empty name.
  EXPECT_TRUE(loaded.drawing->WriteString().contains(
    QStringLiteral("<devices>\n<device name=\"\">\n<technologies>\n<technology name=\"\"/>\n</technologies>\n"
                   "</device>\n</devices>\n")));
}

namespace o_librar_test {

// A library of a package with pads 1 to 3, a symbol with pins A and B and a device set
// whose device holds the given children.
QString DeviceDocument(const QString& deviceChildren)
{
  // Packages and symbols come before the device set, since gates and devices look them up while
  // being read. The children go into the device at the marker before the text is framed by
  // LibraryDocument.
  return LibraryDocument(QStringLiteral(
    "<packages>\n<package name=\"P\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
    "<smd name=\"2\" x=\"1\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n<smd name=\"3\" x=\"2\" y=\"0\" dx=\"1\" dy=\"1\" "
    "layer=\"1\"/>\n</package>\n</packages>\n<symbols>\n<symbol name=\"S\">\n<pin name=\"A\" x=\"0\" y=\"0\"/>\n"
    "<pin name=\"B\" x=\"1\" y=\"0\"/>\n</symbol>\n</symbols>\n<devicesets>\n<deviceset name=\"D\">\n<gates>\n"
    "<gate name=\"G\" symbol=\"S\" x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n<device name=\"\" package=\"P\">\n%1"
    "</device>\n</devices>\n</deviceset>\n</devicesets>\n").arg(deviceChildren));
}

} // namespace o_librar_test

// Pads are given as one attribute with names separated by blanks: several blanks between them are
// accepted, one in front is not. Gate and pin names are folded like the names they refer to.
TEST(LibraryFile, ConnectsAndTechnologiesOfDevices)
{
  struct Case {
    const char* what;
    const char* children;
    const char* error;  // empty: read; then lines, the connect lines read
    const char* lines;
  };
  const Case cases[] = {
    {"two blanks", "<connects>\n<connect gate=\"G\" pin=\"A\" pad=\"1  3\"/>\n</connects>\n", "", "G\tA\t0\t1 3"},
    {"route any", "<connects>\n<connect gate=\"g\" pin=\"b\" pad=\"2\" route=\"any\"/>\n</connects>\n", "", "G\tB\t1\t2"},
    {"a leading blank", "<connects>\n<connect gate=\"G\" pin=\"A\" pad=\" 1\"/>\n</connects>\n",
     "invalid/missing attribute 'pad' in tag <connect>", ""},
    {"no such pad", "<connects>\n<connect gate=\"G\" pin=\"A\" pad=\"1 9\"/>\n</connects>\n",
     "invalid/missing attribute 'pad' in tag <connect>", ""},
    {"no such gate", "<connects>\n<connect gate=\"X\" pin=\"A\" pad=\"1\"/>\n</connects>\n",
     "invalid/missing attribute 'gate' in tag <connect>", ""},
    {"no such pin", "<connects>\n<connect gate=\"G\" pin=\"X\" pad=\"1\"/>\n</connects>\n",
     "invalid/missing attribute 'pin' in tag <connect>", ""},
    {"a pin twice",
     "<connects>\n<connect gate=\"G\" pin=\"A\" pad=\"1\"/>\n<connect gate=\"G\" pin=\"A\" pad=\"2\"/>\n</connects>\n",
     "redefinition of name 'pin' in tag <connect>", ""},
    {"a technology twice", "<technologies>\n<technology name=\"LS\"/>\n<technology name=\"ls\"/>\n</technologies>\n",
     "redefinition of name 'LS' in tag <technology>", ""},
    {"an attribute without name",
     "<technologies>\n<technology name=\"\">\n<attribute value=\"1\"/>\n</technology>\n</technologies>\n",
     "invalid/missing attribute 'name' in tag <attribute>", ""},
    {"an attribute twice",
     "<technologies>\n<technology>\n<attribute name=\"A\"/>\n<attribute name=\"a\"/>\n</technology>\n</technologies>\n",
     "redefinition of name 'A' in tag <attribute>", ""},
    {"a 3D package that is not there",
     "<package3dinstances>\n<package3dinstance package3d_urn=\"urn:x:p3d:1/1\"/>\n</package3dinstances>\n",
     "attribute 'package3d_urn' references undefined object 'urn:x:p3d:1/1' in tag <package3dinstance>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tLoaded loaded = Load(DeviceDocument(QLatin1String(c.children)));
    // Tests the first character: an empty string literal means that no error is expected.
    if (*c.error) {
      EXPECT_FALSE(loaded.drawing);
      EXPECT_TRUE(loaded.report.contains(QLatin1String(c.error))) << loaded.report.toStdString();
      continue;
    }
    ASSERT_TRUE(loaded.Library()) << loaded.report.toStdString();
    const oDevice* device = loaded.Library()->FindDeviceSet(QStringLiteral("D"))->FindDevice(QString(""));
    EXPECT_EQ(device->GetConnectLines(), QStringList{QLatin1String(c.lines)});
  }
}

// Sorted when written: the empty technology comes before LS, and attribute A before B although b
// was read first. The constant flag appears only for no, since yes is the default and is left out.
TEST(LibraryFile, TechnologiesAreWrittenInOrderWithTheirConstantFlags)
{
  const tLoaded loaded = Load(DeviceDocument(QStringLiteral(
    "<technologies>\n<technology name=\"ls\">\n<attribute name=\"b\" value=\"2\" constant=\"no\"/>\n"
    "<attribute name=\"a\" value=\"1\" constant=\"yes\"/>\n</technology>\n<technology name=\"\"/>\n"
    "</technologies>\n")));
  ASSERT_TRUE(loaded.Library()) << loaded.report.toStdString();
  EXPECT_TRUE(loaded.drawing->WriteString().contains(QStringLiteral(
    "<technologies>\n<technology name=\"\"/>\n<technology name=\"LS\">\n<attribute name=\"A\" value=\"1\"/>\n"
    "<attribute name=\"B\" value=\"2\" constant=\"no\"/>\n</technology>\n</technologies>\n")))
    << loaded.drawing->WriteString().toStdString();
  // Technologies without technology children leave the empty one in place.
  const tLoaded none = Load(DeviceDocument(QStringLiteral("<technologies>\n</technologies>\n")));
  // The empty list must not remove the technology with the empty name, or the device would have
  // none at all.
  ASSERT_TRUE(none.Library());
  EXPECT_EQ(none.Library()->FindDeviceSet(QStringLiteral("D"))->FindDevice(QString(""))->GetTechnologies(),
            QStringList{""});
}

// For a 3D package the URN is required and must be unique, while the name may be missing. A
// package listed twice is only ignored with a warning, but one that does not exist refuses the
// file.
TEST(LibraryFile, Packages3dNeedAUrnAndListTheirPackagesOnce)
{
  struct Case {
    const char* what;
    const char* packages3d;
    const char* error;
    const char* warning;
  };
  const Case cases[] = {
    {"no URN", "<package3d name=\"B\"/>\n", "invalid/missing attribute 'urn' in tag <package3d>", ""},
    {"one URN twice", "<package3d urn=\"urn:x:p3d:1/1\"/>\n<package3d urn=\"urn:x:p3d:1/1\"/>\n",
     "redefinition of name 'urn:x:p3d:1/1' in tag <package3d>", ""},
    {"no name", "<package3d urn=\"urn:x:p3d:1/1\"/>\n", "", ""},
    {"a package twice",
     "<package3d urn=\"urn:x:p3d:1/1\">\n<packageinstances>\n<packageinstance name=\"p\" extra=\"1\"/>\n"
     "<packageinstance name=\"P\"/>\n</packageinstances>\n</package3d>\n",
     "", "ignoring redefinition of P in tag <packageinstance>"},
    {"a package that is not there",
     "<package3d urn=\"urn:x:p3d:1/1\">\n<packageinstances>\n<packageinstance name=\"Q\"/>\n</packageinstances>\n"
     "</package3d>\n",
     "attribute 'name' references undefined object 'Q' in tag <packageinstance>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tLoaded loaded = Load(LibraryDocument(QStringLiteral("<packages>\n<package name=\"P\"/>\n</packages>\n"
                                                               "<packages3d>\n%1</packages3d>\n")
                                                  .arg(QLatin1String(c.packages3d))));
    if (*c.error) {
      EXPECT_FALSE(loaded.drawing);
      EXPECT_TRUE(loaded.report.contains(QLatin1String(c.error))) << loaded.report.toStdString();
      continue;
    }
    ASSERT_TRUE(loaded.Library()) << loaded.report.toStdString();
    if (*c.warning) {
      EXPECT_TRUE(loaded.report.contains(QLatin1String(c.warning))) << loaded.report.toStdString();
      EXPECT_TRUE(loaded.report.contains(QStringLiteral("unknown attribute 'extra' in tag <packageinstance>")));
      // The entries p and P fold to the same name, so the package is held once.
      EXPECT_EQ(loaded.Library()->GetPackages3d().first()->GetPackages().size(), 1);
    }
  }
}

// An empty instance list and no list at all are kept apart, and each is written as it was read.
TEST(LibraryFile, Packages3dRoundTripWithAnEmptyInstanceList)
{
  const QString packages3d = QStringLiteral(
    "<packages3d>\n<package3d name=\"A\" urn=\"urn:x:p3d:1/1\" locally_modified=\"yes\" library_version=\"3\">\n"
    "<packageinstances>\n</packageinstances>\n</package3d>\n<package3d name=\"B\" urn=\"urn:x:p3d:2/1\" type=\"empty\">\n"
    "</package3d>\n</packages3d>\n");
  const tLoaded loaded =
    Load(LibraryDocument(QStringLiteral("<packages>\n<package name=\"P\">\n</package>\n</packages>\n") + packages3d));
  ASSERT_TRUE(loaded.Library()) << loaded.report.toStdString();
  EXPECT_TRUE(loaded.drawing->WriteString().contains(packages3d)) << loaded.drawing->WriteString().toStdString();
  const oPackage3d* a = loaded.Library()->FindPackage3d(QStringLiteral("A"));
  EXPECT_TRUE(a->HasInstances());
  EXPECT_EQ(a->GetLibraryVersion(), 3);
  // Unlike A, this one had no packageinstances element, which HasInstances remembers; the number
  // of packages is zero in both.
  EXPECT_FALSE(loaded.Library()->FindPackage3d(QStringLiteral("B"))->HasInstances());
}
